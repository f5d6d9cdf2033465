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
    uint64_t start = GetTickCount64();
    Sleep(30);
    EXPECT_GE(GetTickCount64() - start, 30u);
}
