/*
 * Runs real programs through the child process functions and checks lookup, argument passing, the
 * time limit and the life of temporary folders. The tests need a working "sh" in the path.
 */
#include "platform/rtl/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

TEST(ChildProcess, ProgramsAreFoundInThePathAndRunToTheirEnd) {
    const std::string shell = rtl::FindProgram("sh");
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(rtl::FindProgram(shell), shell);
    EXPECT_EQ(rtl::FindProgram("no-such-program-here"), "");

    // Arguments reach the program as they are: no shell splits them.
    const rtl::TChildProcessResult result =
        rtl::RunChildProcess(shell, {"-c", "exit $#", "name", "one two", "three"}, 10000);
    // After -c and its script, "name" becomes $0, so $# counts "one two" and "three": 2. Splitting
    // at the blank would give 3.
    EXPECT_TRUE(result.Started);
    EXPECT_FALSE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, 2);

    EXPECT_FALSE(rtl::RunChildProcess("/no/such/program", {}, 1000).Started);
}

TEST(ChildProcess, AProgramPastItsTimeIsEndedWithWhatItStarted) {
    const auto start = std::chrono::steady_clock::now();
    // The shell starts a child of its own; both go.
    const rtl::TChildProcessResult result =
        rtl::RunChildProcess(rtl::FindProgram("sh"), {"-c", "sleep 30; exit 0"}, 200);
    // The "exit 0" after sleep keeps the shell from replacing itself with sleep, so there really
    // is a second process to end.
    EXPECT_TRUE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, -1);
    // Well above the 200 ms limit, well below the 30 s that waiting for sleep would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ChildProcess, TemporaryFoldersAreNewPrivateAndRemoved) {
    namespace fs = std::filesystem;
    // Declared outside the block so the path outlives the folder object.
    std::string kept;
    {
        const rtl::TTempFolder a("qvtest");
        const rtl::TTempFolder b("qvtest");
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(fs::is_directory(a.Path()));
        EXPECT_EQ(fs::status(a.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(a.Path() + "/inner");
        kept = a.Path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

} // namespace
