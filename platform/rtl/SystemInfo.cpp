/*
 * Reads facts about the host through POSIX calls and reports a failed name or version lookup as an
 * empty string or false. The functions keep no state of their own, and the two tick counts share
 * one clock.
 */
#include "SystemInfo.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace rtl {

std::string GetLoggedOnUserName() {
    char buffer[1024];
    struct passwd entry, *found = nullptr;
    // A zero return with found still null means no matching entry, so both are tested before the
    // environment is tried.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable)) return value;
    return {};
}

std::string GetComputerName() {
    // The zeroed last byte is kept out of the call, so a cut-off name still ends.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool GetOSVersionInfo(TOSVersionInfo& info) {
    struct utsname names;
    if (::uname(&names) != 0) return false;
    info = {};
    // "6.8.0-45-generic" gives 6, 8 and 0; numbers that do not parse keep the 0 set above.
    std::sscanf(names.release, "%d.%d.%d", &info.Major, &info.Minor, &info.Build);
    info.CSDVersion = names.sysname;
    return true;
}

int GetLastOSError() {
    return errno;
}

std::string SysErrorMessage(int code) {
    if (code == 0) return {};
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

uint64_t GetTickCount64() {
    // The coarse clock is the system tick itself: a third of the cost of
    // the precise one, which a cursor would pay on every move it makes.
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint32_t GetTickCount() {
    return static_cast<uint32_t>(GetTickCount64());
}

void Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace rtl
