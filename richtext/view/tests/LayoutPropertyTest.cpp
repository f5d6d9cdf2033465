// Random documents at random widths: every item's text is shown by its
// draw items once, in order, leaving out only the spaces a line break
// swallowed; every other item has one draw item; and no line is wider than
// the layout unless it holds a single piece that cannot break.
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

class LayoutProperty : public LayoutTest {
protected:
    std::mt19937 random{77031};

    int32_t Pick(int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); }

    std::string Words() {
        static const char* const words[] = {"a",     "to", "the", "layout",
                                            "width", "Wm", "iii", "unbreakablewordthatgoeson",
                                            "x,y",   "--"};
        std::string text;
        const int32_t n = 1 + Pick(12);
        for (int32_t i = 0; i < n; ++i) {
            if (i) text += Pick(6) == 0 ? "  " : " ";
            text += words[Pick(10)];
        }
        if (Pick(4) == 0) text += " ";
        return text;
    }

    void BuildRandomDocument() {
        std::vector<int32_t> paras = {0};
        for (TRPAlignment a : {rpaCenter, rpaRight, rpaJustify})
            paras.push_back(AddPara([&](TParaInfo& p) {
                p.Alignment = a;
                p.LeftIndent = Pick(30);
                p.FirstIndent = Pick(40) - 10;
                p.RightIndent = Pick(20);
            }));
        const int32_t items = 10 + Pick(30);
        for (int32_t i = 0; i < items; ++i) {
            const int32_t para = Pick(3) == 0 ? paras[Pick(4)] : -1;
            switch (Pick(9)) {
            case 0:
                Picture(5 + Pick(60), 5 + Pick(30), static_cast<TRPVAlign>(Pick(5)), para);
                break;
            case 1:
                if (para == -1 && doc->GetItemCount() > 0) Tab();
                break;
            case 2:
                if (doc->GetItemCount() > 0) LineBreakText(Words(), Pick(2));
                break;
            case 3:
                UnicodeText(u"Wort\u00ADtren\u00ADnung und mehr", para);
                break;
            default:
                Text(Words(), Pick(2), para);
            }
        }
    }

    // Checks one layout; fails with the width in the message.
    void CheckLayout(int32_t width) {
        const int32_t left = doc->LeftMargin;
        const int32_t right = doc->LeftMargin + doc->LayoutWidth;
        std::vector<int32_t> next(doc->GetItemCount(), -1); // the next uncovered character
        std::vector<int32_t> nonText(doc->GetItemCount(), 0);
        for (int32_t i = 0; i < Count(); ++i) {
            const TRPDrawLineInfo& d = D(i);
            if (doc->GetItemStyle(d.ItemNo) < 0) {
                ++nonText[d.ItemNo];
                continue;
            }
            const std::string& text = doc->GetRawItemText(d.ItemNo);
            const uint8_t options = doc->GetItemOptions(d.ItemNo);
            int32_t& expected = next[d.ItemNo];
            if (expected < 0) expected = 1;
            // Characters left out before this piece: spaces swallowed where
            // a line ends.
            for (; expected < d.TextOffset; ++expected) {
                EXPECT_TRUE(RPIsSpaceAt(text, expected, options))
                    << "width " << width << " draw item " << i;
                EXPECT_TRUE(d.LineStart)
                    << "width " << width << " draw item " << i << " skips text mid-line";
            }
            ASSERT_EQ(d.TextOffset, expected) << "width " << width << " draw item " << i;
            expected += d.CharCount;
        }
        for (int32_t item = 0; item < doc->GetItemCount(); ++item) {
            if (doc->GetItemStyle(item) < 0) {
                EXPECT_EQ(nonText[item], 1) << "width " << width << " item " << item;
                continue;
            }
            const std::string& text = doc->GetRawItemText(item);
            const uint8_t options = doc->GetItemOptions(item);
            for (int32_t c = std::max(next[item], 1); c <= RPTextLength(text, options); ++c)
                EXPECT_TRUE(RPIsSpaceAt(text, c, options))
                    << "width " << width << " item " << item << " character " << c;
        }
        for (const auto& line : Lines()) {
            if (line.size() == 1) continue;
            for (int32_t i : line) {
                EXPECT_GE(D(i).Left, left) << "width " << width << " draw item " << i;
                EXPECT_LE(D(i).Left + D(i).Width, right) << "width " << width << " draw item " << i;
            }
        }
    }
};

} // namespace

TEST_F(LayoutProperty, RandomDocumentsAtRandomWidths) {
    for (int32_t round = 0; round < 12; ++round) {
        doc->Clear();
        FillLayoutSheet(sheet);
        BuildRandomDocument();
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t width = 40 + Pick(600);
            Format(width);
            CheckLayout(width);
            if (HasFailure()) return;
        }
    }
}
