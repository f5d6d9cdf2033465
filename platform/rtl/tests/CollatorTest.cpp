/*
 * Checks that Czech collation orders and equates UTF-16 strings as expected with and without case,
 * and that the reported process id stays right across a fork.
 */
#include "platform/rtl/Collator.h"
#include "platform/rtl/ProcessId.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using rtl::TCollationStrength;
using rtl::TCollator;

namespace {
int Compare(const TCollator& collator, std::u16string_view a, std::u16string_view b) {
    return collator.Compare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
}
} // namespace

TEST(Collator, CzechOrderWithAndWithoutCase) {
    TCollator cased("cs", TCollationStrength::CaseSensitive);
    TCollator caseless("cs", TCollationStrength::IgnoreCase);
    EXPECT_EQ(cased.Name(), "cs");
    EXPECT_NE(cased.Version(), 0u);
    // The first letters alone would put c before h; Czech treats "ch" as one letter after h, so
    // "hrad" comes first.
    EXPECT_EQ(Compare(cased, u"hrad", u"chata"), -1); // ch sorts after h
    EXPECT_EQ(Compare(cased, u"čapka", u"dům"), -1);
    EXPECT_NE(Compare(cased, u"Abc", u"abc"), 0);
    EXPECT_EQ(Compare(caseless, u"Abc", u"abc"), 0);
    EXPECT_NE(Compare(caseless, u"abc", u"ábc"), 0); // accents still count
}

TEST(ProcessId, IsThisProcessAndAChildsOwnAfterAFork) {
    EXPECT_EQ(rtl::CurrentProcessId(), uint32_t(getpid()));
    pid_t child = fork();
    // The child reports through its exit code and leaves by _exit, so it neither runs the
    // remaining tests nor flushes output buffers copied from the parent.
    if (child == 0) _exit(rtl::CurrentProcessId() == uint32_t(getpid()) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(rtl::CurrentProcessId(), uint32_t(getpid()));
}
