// Facts about the running system that the engines record or show: the
// logged-on user and the computer, the operating-system version, the text of
// the last system error, a monotonic millisecond clock and sleeping.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

// Names in UTF-8; empty when the system cannot tell.
std::string GetLoggedOnUserName();
std::string GetComputerName();

struct TOSVersionInfo {
    int PlatformId = 0; // 0: not a Windows platform
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    std::string CSDVersion; // the kernel's name here
};
bool GetOSVersionInfo(TOSVersionInfo& info);

// The error code of the last failed system call of this thread, and the
// system's text for a code (empty for 0).
int GetLastOSError();
std::string SysErrorMessage(int code);

// Milliseconds since an arbitrary start, never going backwards, advancing
// a system tick at a time (at most 10 ms); the 32-bit form wraps after about
// 49.7 days.
uint32_t GetTickCount();
uint64_t GetTickCount64();
void Sleep(uint32_t milliseconds);

} // namespace rtl
