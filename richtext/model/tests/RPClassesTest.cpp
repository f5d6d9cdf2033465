/*
 * Tests the building blocks under the document model: the owning list, the integer and colour
 * lists, the memory stream, the similarity measures and the theme function table. Each test builds
 * the objects it needs, so the tests can run in any order. Counted makes ownership visible by
 * logging its own destruction, and the limits of int32_t serve to show that sorting, stream
 * positions and scores do not wrap around.
 */
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPMapWht.h"
#include "richtext/model/RPXPTheme.h"

#include <gtest/gtest.h>
#include <limits>

using namespace richtext;

namespace {
// Writes its value to the log when destroyed, so the order of the log is the order of freeing. The
// log must outlive the object; without one the destructor does nothing.
struct Counted {
    explicit Counted(int v, std::vector<int>* freed = nullptr) : value(v), log(freed) {}
    ~Counted() {
        if (log) log->push_back(value);
    }
    int value;
    std::vector<int>* log;
};
// Negative when the item lies before the key, zero on a match. Subtraction is enough for the small
// values used here but would overflow for values far apart.
int CompareCounted(const Counted& c, int key) {
    return c.value - key;
}
} // namespace

TEST(RPList, OwnsItsObjectsAndFreesThemInIndexOrder) {
    std::vector<int> freed;
    {
        // The inner scope ends the lives of the list and of the kept object while freed is still
        // there to record them.
        TRPList<Counted> list;
        for (int v : {1, 2, 3, 4})
            list.Add(std::make_unique<Counted>(v, &freed));
        list.DeleteAndFree(1);
        EXPECT_EQ(freed, (std::vector<int>{2}));
        // Ownership passes to the caller: the object leaves the list but nothing is logged until
        // kept itself is destroyed.
        std::unique_ptr<Counted> kept = list.DeleteWithoutFreeing(0);
        EXPECT_EQ(kept->value, 1);
        EXPECT_EQ(list.Count(), 2);
        freed.clear();
        list.Clear();
        EXPECT_EQ(freed, (std::vector<int>{3, 4}));
        list.Add(std::make_unique<Counted>(5, &freed));
        EXPECT_THROW(list.GetItem(1), rtl::EListError);
    }
    EXPECT_EQ(freed, (std::vector<int>{3, 4, 1, 5})); // the kept object went first
}

TEST(RPList, FindSortedSearchesBinarilyAndNeverCallsCompareOnAnEmptyList) {
    TRPList<Counted> list;
    int calls = 0;
    EXPECT_EQ(list.FindSorted(3,
                              [&](const Counted& c, int k) {
                                  ++calls;
                                  return CompareCounted(c, k);
                              }),
              -1);
    EXPECT_EQ(calls, 0);
    for (int v : {1, 3, 5, 7, 9})
        list.Add(std::make_unique<Counted>(v));
    // Odd keys are in the list at key / 2, so 5 is found at 2 and 9 at 4. Even keys, with 0 and 10
    // beyond both ends, must give -1.
    for (int key = 0; key <= 10; ++key)
        EXPECT_EQ(list.FindSorted(key, CompareCounted), key % 2 == 1 ? key / 2 : -1) << key;
}

TEST(RPIntegerList, FillCopyAddUniqueAndSort) {
    TRPIntegerList filled = TRPIntegerList::CreateFilled(3, 7);
    EXPECT_EQ(filled.Items(), (std::vector<int32_t>{7, 7, 7}));
    TRPIntegerList copy = TRPIntegerList::CreateCopy(filled);
    copy.SetItem(1, 5);
    EXPECT_EQ(filled.GetItem(1), 7);
    // The copy holds 7, 5, 7: a 5 is found at index 1 and not added again, while 9 is new and goes
    // to the end at index 3.
    EXPECT_EQ(copy.AddUnique(5), 1);
    EXPECT_EQ(copy.AddUnique(9), 3);
    copy.Insert(0, -2);
    // Fill replaces the whole contents and takes the value first and the count second, the reverse
    // of CreateFilled.
    copy.Fill(1, 2);
    EXPECT_EQ(copy.Items(), (std::vector<int32_t>{1, 1}));
    EXPECT_THROW(copy.GetItem(2), rtl::EListError);
    EXPECT_THROW(copy.Insert(3, 0), rtl::EListError);

    // Values more than 2^31 apart: a comparison by subtraction would wrap.
    TRPIntegerList wide;
    for (int32_t v :
         {std::numeric_limits<int32_t>::max(), 0, std::numeric_limits<int32_t>::min(), -5})
        wide.Add(v);
    wide.Sort();
    EXPECT_EQ(wide.Items(), (std::vector<int32_t>{std::numeric_limits<int32_t>::min(), -5, 0,
                                                  std::numeric_limits<int32_t>::max()}));
}

TEST(RPColorList, NeverAddsClNone) {
    TRPColorList colors;
    // -1 means nothing was added, so the result must be checked before it is used as an index.
    EXPECT_EQ(colors.AddUnique(gui::clNone), -1);
    EXPECT_EQ(colors.Count(), 0);
    EXPECT_EQ(colors.AddUnique(gui::clRed), 0);
    EXPECT_EQ(colors.AddUnique(gui::clRed), 0);
}

TEST(RPMemoryStream, GrowsInLargeStepsAndKeepsPositionRules) {
    TRPMemoryStream s;
    EXPECT_EQ(s.Write("", 0), 0);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Write("x", 1), 1);
    // The first byte written already reserves 256 KB, so capacity says nothing about size.
    EXPECT_EQ(s.Capacity(), 262144);
    EXPECT_EQ(s.Size(), 1);

    TRPMemoryStream t;
    std::string hundred(100, 'a');
    t.WriteString(hundred);
    // Writing left the position at 100; cutting the stream to 10 bytes must pull it back to the
    // new end.
    t.SetSize(10);
    EXPECT_EQ(t.Position(), 10);
    EXPECT_EQ(t.Size(), 10);
    // A negative position is accepted, but reading and writing there transfer nothing and return
    // 0.
    t.SetPosition(-1);
    EXPECT_EQ(t.Write("b", 1), 0);
    char c;
    EXPECT_EQ(t.Read(&c, 1), 0);
    EXPECT_EQ(t.Seek(-2, rtl::TSeekOrigin::soEnd), 8);
    t.Clear();
    EXPECT_EQ(t.Capacity(), 0);
    EXPECT_EQ(t.Memory(), nullptr);
}

TEST(RPMemoryStream, GapsAndGrowthAreZeroNeverStaleBytes) {
    TRPMemoryStream s;
    s.WriteString("secret-secret-secret");
    s.SetSize(2); // the buffer still holds the old bytes behind the end
    // The position may lie past the end. Writing at 6 leaves bytes 2 to 5 as a gap, which must be
    // zeroed because the buffer still holds the old text there.
    s.SetPosition(6);
    s.WriteString("!");
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(s.DataString(), std::string("se\0\0\0\0!", 7));
    s.SetSize(10);
    EXPECT_EQ(s.DataString(), std::string("se\0\0\0\0!\0\0\0", 10));
    s.SetPosition(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.Write("x", 1), 0); // beyond what a 32-bit size can hold
}

TEST(RPMapWht, WeightedSimilarity) {
    // The ordinary rows follow weight * (1 - |a - b| / |a|): 4 and 5 give 10 * (1 - 1/4) = 7.5.
    // Where a is 0 the divisor is 1, so 0 and 3 give 10 * (1 - 3) = -20. Scores below the int32_t
    // range stop at its minimum.
    struct Case {
        int32_t a, b, weight, expected;
    } cases[] = {
        {0, 0, 10, 10},
        {10, 5, 10, 5},
        {10, 20, 10, 0},
        {4, 5, 10, 8}, // 7.5 rounds to the even 8
        {4, 7, 10, 2}, // 2.5 rounds to the even 2
        {0, 3, 10, -20},
        {1, std::numeric_limits<int32_t>::max(), 10000, std::numeric_limits<int32_t>::min()},
        {0, std::numeric_limits<int32_t>::min(), 50000, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 10, -10}};
    for (const Case& c : cases)
        EXPECT_EQ(RPWeightedSimilarity(c.a, c.b, c.weight), c.expected)
            << c.a << " " << c.b << " " << c.weight;
}

TEST(RPMapWht, ColorSimilarity) {
    // Two absent colours count as equal and score 3 * 10 + 5, while one absent colour scores 0
    // whatever the other is.
    EXPECT_EQ(RPColorSimilarity(gui::clNone, gui::clNone, 10, 5), 35);
    EXPECT_EQ(RPColorSimilarity(gui::clNone, gui::clRed, 10, 5), 0);
    // Each channel that differs fully costs one weight: black and white differ in three, red and
    // blue below in two.
    EXPECT_EQ(RPColorSimilarity(gui::clBlack, gui::clWhite, 10, 5), -30);
    EXPECT_EQ(RPColorSimilarity(gui::clBlack, gui::clWindowText, 10, 5), 5); // resolved
    EXPECT_EQ(RPColorSimilarity(gui::clWhite, gui::clWindow, 10, 5), 5);
    EXPECT_EQ(RPColorSimilarity(gui::clRed, gui::clBlue, 3333, 3000), -3333 * 2 + 3000);
    EXPECT_EQ(RPColorSimilarity(gui::clBlack, gui::clWhite, std::numeric_limits<int32_t>::max(), 0),
              std::numeric_limits<int32_t>::min());
}

TEST(RPXPTheme, NoThemeLibraryOnThisPlatform) {
    RPLoadThemeAPI();
    // Loading without a library is no failure: the table stays empty, so callers must test an
    // entry before they call it, and freeing must work all the same.
    EXPECT_EQ(RPThemeAPI().Library, nullptr);
    EXPECT_FALSE(RPThemeAPI().IsThemeActive);
    EXPECT_FALSE(RPThemeAPI().DrawThemeBackground);
    RPFreeThemeAPI();
}
