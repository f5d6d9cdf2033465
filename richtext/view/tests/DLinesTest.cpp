#include "richtext/view/DLines.h"

#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Draw items whose ItemNo tells them apart.
TRPDrawLines Numbered(int32_t count) {
    TRPDrawLines lines;
    for (int32_t i = 0; i < count; ++i)
        lines.Add(TRPDrawLineInfo::CreateEx(0, i, 1, 1, i, 255));
    return lines;
}

std::unique_ptr<TRPDrawLineInfo> Tagged(int32_t itemNo) {
    return TRPDrawLineInfo::CreateEx(0, 0, 1, 1, itemNo, 0);
}

std::vector<int32_t> ItemNos(const TRPDrawLines& lines) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < lines.Count(); ++i)
        result.push_back(lines.GetItem(i)->ItemNo);
    return result;
}

} // namespace

TEST(DrawLines, ReserveRefillsInPlaceAndDropsOrInsertsTheRest) {
    struct Case {
        int32_t reserved;
        int32_t inserted;
        std::vector<int32_t> expected;
    };
    // Draw items 0..7; slots 2..(2 + reserved - 1) are redone with draw
    // items numbered 100, 101, ...
    const Case cases[] = {
        {5, 3, {0, 1, 100, 101, 102, 7}},
        {2, 4, {0, 1, 100, 101, 102, 103, 4, 5, 6, 7}},
        {3, 3, {0, 1, 100, 101, 102, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        TRPDrawLines lines = Numbered(8);
        lines.ReserveRange(2, 2 + c.reserved - 1);
        for (int32_t k = 0; k < c.inserted; ++k)
            lines.InsertAt(2 + k, Tagged(100 + k));
        lines.DropReserved();
        EXPECT_EQ(ItemNos(lines), c.expected) << c.reserved << " " << c.inserted;
        EXPECT_EQ(lines.GetFreedCount(), 0);
    }
}

TEST(DrawLines, DeletingTheLastInsertedReservesItsSlotAgain) {
    TRPDrawLines lines = Numbered(6);
    lines.ReserveRange(1, 3);
    lines.InsertAt(1, Tagged(100));
    lines.InsertAt(2, Tagged(101));
    lines.DeleteAt(2);
    EXPECT_EQ(lines.Count(), 6);
    EXPECT_EQ(lines.GetFirstFreedIndex(), 2);
    EXPECT_EQ(lines.GetFreedCount(), 2);
    lines.DropReserved();
    EXPECT_EQ(ItemNos(lines), (std::vector<int32_t>{0, 100, 4, 5}));
}

TEST(DrawLines, ReservedSlotsAreEmptyAndReadingOneIsRefused) {
    TRPDrawLines lines = Numbered(4);
    lines.ReserveRange(1, 2);
    EXPECT_TRUE(lines.IsReserved(1));
    EXPECT_THROW(lines.GetItem(1), ERichPaneError);
    EXPECT_THROW(lines.GetItem(2), ERichPaneError);
    EXPECT_EQ(lines.GetItem(3)->ItemNo, 3);
    // Only the first reserved slot may be filled, only the slot before the
    // reserve given back.
    EXPECT_THROW(lines.InsertAt(2, Tagged(9)), ERichPaneError);
    EXPECT_THROW(lines.DeleteAt(3), ERichPaneError);
    EXPECT_THROW(lines.GetItem(4), ERichPaneError);
}

class DrawLineTexts : public LayoutTest {};

TEST_F(DrawLineTexts, TextOfADrawItemCountsCharactersNotBytes) {
    const int32_t n = UnicodeText(u"abcdefgh");
    TRPDrawLines lines;
    auto d = TRPDrawLineInfo::CreateEx(0, 0, 1, 1, n, 255);
    d->TextOffset = 4;
    d->CharCount = 3;
    lines.Add(std::move(d));
    EXPECT_EQ(lines.GetDrawItemText(0, *doc), RPWideStringToRaw(u"def"));
    // Sub-texts are cut at the draw item's end.
    EXPECT_EQ(lines.GetDrawItemSubText(0, *doc, 3, 5), RPWideStringToRaw(u"f"));
    EXPECT_EQ(lines.GetDrawItemSubText(0, *doc, 2, 1), RPWideStringToRaw(u"e"));
}

// The gap and the lazily taken tail shifts against a plain list: random
// reserves and refills, inserts, deletes and tail shifts, with reads
// between them at random places (a read takes the shifts at once), always
// give the draw items the plain list holds.
TEST(DrawLines, LazyTailShiftsAndTheGapMatchAPlainList) {
    std::mt19937 rng(7);
    const auto pick = [&](int32_t n) {
        return std::uniform_int_distribution<int32_t>(0, std::max(n - 1, 0))(rng);
    };
    struct TPlain {
        int32_t Top, ItemNo;
    };
    TRPDrawLines lines;
    std::vector<TPlain> plain;
    int32_t next = 0;
    const auto add = [&](int32_t Index) {
        lines.InsertAt(Index, TRPDrawLineInfo::CreateEx(0, next, 1, 1, next, 0));
        plain.insert(plain.begin() + Index, {next, next});
        ++next;
    };
    for (int32_t i = 0; i < 40; ++i)
        add(i);
    for (int32_t step = 0; step < 3000; ++step) {
        const int32_t count = static_cast<int32_t>(plain.size());
        switch (pick(5)) {
        case 0: { // a partial reformat: reserve, refill, drop the rest
            if (count == 0) break;
            const int32_t first = pick(count);
            const int32_t last = first + pick(std::min(4, count - first));
            lines.ReserveRange(first, last);
            plain.erase(plain.begin() + first, plain.begin() + last + 1);
            for (int32_t k = 0, n = pick(7); k < n; ++k)
                add(first + k);
            lines.DropReserved();
            break;
        }
        case 1: {
            const int32_t from = pick(count + 1);
            const int32_t dy = pick(21) - 10, items = pick(5) - 2;
            lines.ShiftTail(from, dy, items);
            for (size_t i = static_cast<size_t>(from); i < plain.size(); ++i) {
                plain[i].Top += dy;
                plain[i].ItemNo += items;
            }
            break;
        }
        case 2:
            add(pick(count + 1));
            break;
        case 3:
            if (count == 0) break;
            {
                const int32_t at = pick(count);
                lines.DeleteAt(at);
                plain.erase(plain.begin() + at);
            }
            break;
        default:
            for (int32_t k = 0; k < 3 && count > 0; ++k) {
                const int32_t at = pick(count);
                ASSERT_EQ(lines.GetItem(at)->Top, plain[static_cast<size_t>(at)].Top) << step;
            }
            break;
        }
        ASSERT_EQ(lines.Count(), static_cast<int32_t>(plain.size())) << step;
    }
    for (int32_t i = 0; i < lines.Count(); ++i) {
        EXPECT_EQ(lines.GetItem(i)->Top, plain[static_cast<size_t>(i)].Top) << i;
        EXPECT_EQ(lines.GetItem(i)->ItemNo, plain[static_cast<size_t>(i)].ItemNo) << i;
    }
}
