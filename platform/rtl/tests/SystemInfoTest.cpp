#include "platform/rtl/SystemInfo.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace rtl;

TEST(SystemInfo, NamesOfUserAndComputer) {
    EXPECT_FALSE(GetLoggedOnUserName().empty());
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(GetComputerName(), host);
}

TEST(SystemInfo, VersionAndErrorTexts) {
    TOSVersionInfo info;
    ASSERT_TRUE(GetOSVersionInfo(info));
    EXPECT_GT(info.Major, 0);
    EXPECT_EQ(info.CSDVersion, "Linux");
    EXPECT_EQ(SysErrorMessage(0), "");
    EXPECT_FALSE(SysErrorMessage(ENOENT).empty());
    errno = EACCES;
    EXPECT_EQ(GetLastOSError(), EACCES);
}

TEST(SystemInfo, SleepAdvancesTheMonotonicClock) {
    // The count moves a system tick at a time: it may show up to one tick
    // less than the time slept.
    uint64_t start = GetTickCount64();
    Sleep(30);
    EXPECT_GE(GetTickCount64() - start, 20u);
    start = GetTickCount64();
    Sleep(100);
    const uint64_t slept = GetTickCount64() - start;
    EXPECT_GE(slept, 90u);
    EXPECT_LT(slept, 5000u);
}
