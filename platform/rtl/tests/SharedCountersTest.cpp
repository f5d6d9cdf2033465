/*
 * Checks counters kept in a page of a file, mapped through separate handles and used from two
 * processes at once. The fixture makes a zero-filled file of a chosen size, so counts start at 0,
 * and removes it afterwards. Map takes a handle and a byte offset, and refuses a page that isn't
 * wholly in the file.
 */
#include "platform/rtl/SharedCounters.h"
#include "platform/rtl/Streams.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace rtl;

class SharedCounters : public ::testing::Test {
protected:
    // The process id keeps test runs going on at the same time from sharing a file.
    std::string name = (std::filesystem::temp_directory_path() /
                        ("qv_shared_counters_" + std::to_string(getpid())))
                           .string();
    void MakeFile(int32_t size) {
        THandle h = FileCreate(name);
        std::vector<uint8_t> zeros(size, 0);
        ASSERT_EQ(FileWrite(h, zeros.data(), size), size);
        FileClose(h);
    }
    THandle Open() { return FileOpen(name, fmOpenReadWrite | fmShareDenyNone); }
    void TearDown() override { std::filesystem::remove(name); }
};

TEST_F(SharedCounters, TwoHandlesAndAnotherProcessSeeOneCount) {
    // Two pages, so that the mapping at offset PageBytes lies wholly inside the file.
    MakeFile(2 * TSharedCounters::PageBytes);
    THandle a = Open(), b = Open();
    TSharedCounters first, second;
    ASSERT_TRUE(first.Map(a, TSharedCounters::PageBytes));
    ASSERT_TRUE(second.Map(b, TSharedCounters::PageBytes));
    first.Increment(3);
    first.Increment(3 + TSharedCounters::Count); // the same counter
    EXPECT_EQ(second.Load(3), 2u);
    EXPECT_EQ(second.Load(4), 0u);
    pid_t child = fork();
    if (child == 0) {
        for (int i = 0; i < 1000; ++i)
            second.Increment(3);
        // Leaves without running the fixture's TearDown, which would remove the file the parent
        // still uses.
        _exit(0);
    }
    for (int i = 0; i < 1000; ++i)
        first.Increment(3);
    int status = 0;
    // The child must be done before the count is read: 2 from above plus 1000 from each process
    // makes 2002. A lost update would show as less.
    waitpid(child, &status, 0);
    EXPECT_EQ(first.Load(3), 2002u);
    EXPECT_EQ(second.Increment(3), 2003u); // the count this increase made
    // The counts live in the file: a later mapping finds them.
    first.Unmap();
    second.Unmap();
    TSharedCounters again;
    ASSERT_TRUE(again.Map(a, TSharedCounters::PageBytes));
    EXPECT_EQ(again.Load(3), 2003u);
    FileClose(a);
    FileClose(b);
}

TEST_F(SharedCounters, APageTheFileDoesNotHoldIsNotMapped) {
    // One byte short of a page, so even offset 0 is refused.
    MakeFile(TSharedCounters::PageBytes - 1);
    THandle h = Open();
    TSharedCounters counters;
    EXPECT_FALSE(counters.Map(h, 0));
    EXPECT_FALSE(counters.Map(h, 100)); // not on a page boundary
    EXPECT_FALSE(counters.Map(0, 0));
    // Without a mapping, counting does nothing and answers 0; a first real increase would answer
    // 1.
    EXPECT_EQ(counters.Increment(0), 0u);
    EXPECT_EQ(counters.Load(0), 0u);
    FileClose(h);
}
