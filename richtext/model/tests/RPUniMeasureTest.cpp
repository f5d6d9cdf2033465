/*
 * Checks measuring, caret and drawing functions on code-page bytes and on raw UTF-16, comparing
 * results with one another instead of with fixed pixel counts, so the metrics of the font in use
 * need not be known. Each test first measures the whole text; narrower limits, single characters,
 * caret positions or drawn pixels are then judged by that result. The fixture builds a new canvas
 * for each test, and a test that needs another charset sets it before it measures, since the bytes
 * are read through it.
 */
#include "richtext/model/RPUni.h"

#include "platform/gui/tests/GuiTestSupport.h"

#include <QPainter>

using namespace richtext;

namespace {
std::string Raw(std::u16string_view w) {
    return RPWideStringToRaw(w);
}
} // namespace

class RPUniMeasure : public GuiTest {
protected:
    // The surface has to exist before canvas() is called, because that accessor dereferences it.
    void SetUp() override {
        GuiTest::SetUp();
        surface = std::make_unique<ImageCanvas>(300, 40);
        canvas().Font.SetName("Liberation Sans");
        canvas().Font.SetSize(10);
    }
    gui::TCanvas& canvas() { return *surface->canvas; }
    std::unique_ptr<ImageCanvas> surface;
};

TEST_F(RPUniMeasure, ExtentsOfBothTextFormsAddUpToTheWidth) {
    canvas().Font.SetCharset(gui::EASTEUROPE_CHARSET);
    // The literal is split after \xb9 because the next letter, e, is a hex digit and would be read
    // as part of the escape.
    std::string ansi = "P\xf8\xed\xb9"
                       "ern\xec \x9elu\x9dou\xe8k\xfd"; // cp1250
    std::string uni = RPAnsiToUnicode(1250, ansi);
    for (auto [text, options] : {std::pair{ansi, uint8_t(0)}, std::pair{uni, rpioUnicode}}) {
        std::vector<int32_t> extents;
        int32_t fit = -1;
        // The limit of 100000 is far wider than the text, so fit must reach the character count
        // and extents must hold one running total per character.
        RPGetTextFit(canvas(), text, 100000, options, fit, extents);
        int32_t width = RPTextWidth(text, canvas(), options);
        ASSERT_EQ(static_cast<int32_t>(extents.size()), RPTextLength(text, options));
        EXPECT_EQ(fit, RPTextLength(text, options));
        EXPECT_LE(std::abs(extents.back() - width), 1);
        int32_t sum = 0;
        // Character positions count from 1 here, unlike the indexes into extents.
        for (int32_t i = 1; i <= RPTextLength(text, options); ++i)
            sum += RPTextWidth(RPCopyChars(text, i, 1, options), canvas(), options);
        EXPECT_LE(std::abs(sum - width), 1);
    }
    EXPECT_EQ(RPTextWidth(ansi, canvas(), 0), RPTextWidth(uni, canvas(), rpioUnicode));
}

TEST_F(RPUniMeasure, FitIsTheLongestPrefixThatFits) {
    std::string text = Raw(u"Wrap this line");
    std::vector<int32_t> extents;
    int32_t fit = 0;
    RPGetTextFit(canvas(), text, 100000, rpioUnicode, fit, extents);
    // The limits sit on the edges of the comparison. If the first four extents were 5, 9, 12 and
    // 20, a limit of 19 would fit three characters and 20 would fit four, since a character ending
    // exactly on the limit still counts. The inner call fills its own vector e, which keeps
    // extents intact as the reference.
    for (int32_t max : {0, extents[0], extents[3] - 1, extents[3], extents.back()}) {
        std::vector<int32_t> e;
        RPGetTextFit(canvas(), text, max, rpioUnicode, fit, e);
        int32_t expected = 0;
        while (expected < static_cast<int32_t>(extents.size()) && extents[expected] <= max)
            ++expected;
        EXPECT_EQ(fit, expected) << max;
    }
    // The vector still holds the 14 extents of the earlier text, so this also shows that the call
    // empties it.
    RPGetTextFit(canvas(), "", 50, 0, fit, extents);
    EXPECT_EQ(fit, 0);
    EXPECT_TRUE(extents.empty());
}

TEST_F(RPUniMeasure, ZeroWidthCharactersTakeNoWidth) {
    std::string plain = Raw(u"abc"), marked = Raw(u"a\u200bb\u2060c\u200d");
    EXPECT_EQ(RPTextWidth(marked, canvas(), rpioUnicode),
              RPTextWidth(plain, canvas(), rpioUnicode));
    std::vector<int32_t> extents;
    int32_t fit = 0;
    RPGetTextFit(canvas(), marked, 100000, rpioUnicode, fit, extents);
    // Index 1 belongs to U+200B, which must add nothing to the extent of the a before it.
    EXPECT_EQ(extents[1], extents[0]);
    EXPECT_EQ(extents.back(), RPTextWidth(plain, canvas(), rpioUnicode));
}

TEST_F(RPUniMeasure, CaretPositionsOfRightToLeftTextAreMonotoneInVisualOrder) {
    // "ab", a blank, three Hebrew letters, a blank, "cd".
    std::u16string w = u"ab \u05d0\u05d1\u05d2 cd";
    std::string text = Raw(w);
    int32_t width = RPTextWidth(text, canvas(), rpioUnicode);
    std::vector<int32_t> positions;
    ASSERT_TRUE(RPGetCaretPositions(canvas(), text, positions, width, rpioUnicode));
    // There is one caret more than there are characters: positions[i] lies before character i and
    // positions[i + 1] after it.
    ASSERT_EQ(positions.size(), w.size() + 1);
    gui::TCharacterPlacement placement;
    ASSERT_TRUE(canvas().GetCharacterPlacement(w, gui::GCP_REORDER, placement));
    // Walking the characters in visual order, the caret after each one moves
    // right for left-to-right text and left for right-to-left text.
    std::vector<int32_t> byVisual(w.size());
    // Order leads from a logical index to a visual place, and this loop inverts it. The first
    // Hebrew letter, logical 3, stands at visual place 5, so byVisual[5] becomes 3.
    for (size_t i = 0; i < w.size(); ++i)
        byVisual[placement.Order[i]] = static_cast<int32_t>(i);
    std::vector<int32_t> xs;
    // The caret after a right-to-left character is at the left edge of its cell, and after a
    // left-to-right one at the right edge. Taking 1 off the right edge gives a pixel inside the
    // character's own cell.
    for (int32_t i : byVisual)
        xs.push_back(placement.Class[i] == gui::GCPCLASS_RTL ? positions[i + 1]
                                                             : positions[i + 1] - 1);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // The Hebrew letters: the first in logical order stands rightmost.
    EXPECT_GT(positions[4], positions[5]);
    EXPECT_GT(positions[5], positions[6]);

    int32_t left = 0, right = 0;
    // Characters 4 to 6, counted from 1, are the Hebrew letters. Their carets run leftwards, yet
    // the bounds must come back with left below right.
    ASSERT_TRUE(RPGetCharRangeBounds(canvas(), text, 4, 3, width, rpioUnicode, left, right));
    EXPECT_LT(left, right);
    // Five characters from 8 on would end at 12, but the text has nine, so the range is refused.
    EXPECT_FALSE(RPGetCharRangeBounds(canvas(), text, 8, 5, width, rpioUnicode, left, right));
    // A width that differs from the measured one is refused as well.
    EXPECT_FALSE(RPGetCaretPositions(canvas(), text, positions, width + 5, rpioUnicode));
}

TEST_F(RPUniMeasure, RightToLeftRangesDrawOnlyTheirCells) {
    std::u16string w = u"ab\u05d0\u05d1\u05d2";
    std::string text = Raw(w);
    int32_t width = RPTextWidth(text, canvas(), rpioUnicode);
    int32_t height = canvas().GetTextMetrics().tmHeight;
    canvas().Font.SetColor(gui::clBlack);
    canvas().Brush.Color = gui::clYellow;
    EXPECT_FALSE(
        RPDrawBiDiTextRange(10, 5, width, false, 3, 3, rpioUnicode, canvas(), text, height));
    // The first Hebrew letter (logical 3) stands at the right end.
    ASSERT_TRUE(RPDrawBiDiTextRange(10, 5, width, true, 3, 3, rpioUnicode, canvas(), text, height));
    canvas().Painter();
    QImage& image = surface->image;
    // Setting the alpha bits leaves just the colour to compare. Row 5 is the top row of the drawn
    // range.
    auto yellow = [&](int x) { return (image.pixel(x, 5) | 0xFF000000u) == qRgb(255, 255, 0); };
    // The text covers the pixels from 10 to 10 + width - 1. The last one belongs to the first
    // Hebrew letter, pixel 10 to the a, and 10 + width lies just outside.
    EXPECT_TRUE(yellow(10 + width - 1));
    EXPECT_FALSE(yellow(10));
    EXPECT_FALSE(yellow(10 + width));
}

TEST_F(RPUniMeasure, DoubleByteCharactersShareTheirExtentBetweenTheirBytes) {
    canvas().Font.SetCharset(gui::SHIFTJIS_CHARSET);
    std::string text = "a\x82\xa0"
                       "b"; // a, HIRAGANA A, b in code page 932
    std::vector<int32_t> extents;
    int32_t fit = 0;
    RPGetTextFit(canvas(), text, 100000, 0, fit, extents);
    // Extents in a code page count bytes: one for a, two for the kana and one for b.
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(extents[1], extents[2]);
    EXPECT_GT(extents[1], extents[0]);
    EXPECT_EQ(extents[3], RPTextWidth(text, canvas(), 0));
    // One pixel less than the kana needs leaves room for the a alone.
    RPGetTextFit(canvas(), text, extents[2] - 1, 0, fit, extents);
    EXPECT_EQ(fit, 1); // never half a character
}
