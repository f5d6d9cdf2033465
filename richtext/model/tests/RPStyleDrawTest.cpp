// Text styles on a canvas: the font they set, the colours of each draw
// state and colour mode, and where a drawn run puts its ink (pixel checks
// with tolerances on an offscreen image).
#include "richtext/model/RPStyle.h"

#include "platform/gui/tests/GuiTestSupport.h"

#include <QPainter>

using namespace richtext;

namespace {

// The box ends at x = 270 and y = 50 inside a 300 by 70 image, which leaves a white margin on
// every side where stray ink can be detected.
constexpr int kLeft = 10, kTop = 10, kWidth = 260, kHeight = 40;

// Fixture that draws one run with a text style and then examines the pixels. A test changes a
// style in sheet, calls Draw, and asks Ink, Count, SolidRows or InkCentre about regions of the
// image. Clear whitens the image between drawings but leaves styles and sheet settings as they
// are, so changes add up within a test.
class RPStyleDrawTest : public GuiTest {
protected:
    TRPStyle sheet;
    ImageCanvas surface{300, 70};
    // Bound to an object owned by surface, so surface has to be declared first.
    gui::TCanvas& canvas = *surface.canvas;

    TFontInfo& Style(int32_t no) { return *sheet.GetTextStyles().GetItem(no); }

    // Applies the style and draws the text in the test's box.
    void Draw(int32_t styleNo, std::string_view text, TRPTextDrawStates states = {},
              int32_t spaceBefore = 0, bool printing = false, bool justify = false,
              TRPColorMode mode = rpcmColor) {
        // The font and the colours are put on the canvas first, because DrawTextStyleText is
        // called for a canvas already prepared with the same style, states and mode.
        sheet.ApplyTextStyle(canvas, styleNo, false, 0, false, rpbdUnspecified);
        sheet.ApplyTextStyleColor(canvas, styleNo, states, mode, printing);
        sheet.DrawTextStyleText(text, canvas, styleNo, spaceBefore, kLeft, kTop, kWidth, kHeight,
                                states, rpbdUnspecified, mode, justify, printing, nullptr, 0, 0);
        // The painter is let go so that the image can afterwards be read, or filled by Clear,
        // without a painter still active on it.
        canvas.ReleasePainter();
    }

    void Clear() {
        canvas.ReleasePainter();
        surface.image.fill(Qt::white);
    }
    QColor At(int x, int y) const { return surface.image.pixelColor(x, y); }
    static bool Dark(const QColor& c) { return c.lightness() < 128; }
    // Expected colours may be system colours such as clHighlight, so they are resolved to RGB
    // before the channels are compared. The tolerance holds for each channel: with 40, clRed
    // accepts red from 215 and green and blue up to 40, which allows for softened glyph edges.
    static bool Near(const QColor& c, gui::TColor expected, int tolerance = 40) {
        gui::TColor rgb = gui::ColorToRGB(expected);
        return std::abs(c.red() - gui::GetRValue(rgb)) <= tolerance &&
               std::abs(c.green() - gui::GetGValue(rgb)) <= tolerance &&
               std::abs(c.blue() - gui::GetBValue(rgb)) <= tolerance;
    }
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    int Count(const QRect& r, const std::function<bool(const QColor&)>& test) const {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (test(At(x, y))) ++n;
        return n;
    }
    int Ink(const QRect& r) const { return Count(r, Dark); }
    // Rows of the box whose pixels between x0 and x1 are nearly all dark.
    std::vector<int> SolidRows(int x0, int x1) const {
        std::vector<int> rows;
        for (int y = 0; y < surface.image.height(); ++y) {
            // A QRect made from two points includes both, so x1 - 1 makes the range run from x0 up
            // to but not including x1.
            int dark = Ink(QRect(QPoint(x0, y), QPoint(x1 - 1, y)));
            if (dark >= (x1 - x0) * 9 / 10) rows.push_back(y);
        }
        return rows;
    }
    // Mean x of the ink in the rows [y0, y1].
    double InkCentre(int y0, int y1) const {
        double sum = 0;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < surface.image.width(); ++x)
                if (Dark(At(x, y))) {
                    sum += x;
                    ++n;
                }
        // -1 stands for no ink at all; a real mean cannot be negative.
        return n ? sum / n : -1;
    }
    // Measures style 0 as it is at the moment of the call, so it must be called after a change of
    // size. It leaves that style's font on the canvas but draws nothing, so the image keeps its
    // last drawing.
    int Ascent() {
        sheet.ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
        int ascent = canvas.GetTextMetrics().tmAscent;
        canvas.ReleasePainter();
        return ascent;
    }
    QRect Box() const { return QRect(kLeft, kTop, kWidth, kHeight); }
};

} // namespace

TEST_F(RPStyleDrawTest, ApplyToCanvasLeavesAnEqualFontAlone) {
    TFontInfo& s = Style(1);
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    EXPECT_EQ(canvas.Font.GetStyle(), gui::TFontStyles{gui::fsBold});
    EXPECT_EQ(canvas.Font.GetSize(), 10);
    // The first call has already set the bold 10 point font, so a second one with the same values
    // must not assign it again; any assignment that signals a change is counted.
    int changes = 0;
    canvas.Font.OnChange = [&] { ++changes; };
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    EXPECT_EQ(changes, 0);
    // The handler refers to the local counter, while the canvas outlives this function, so it is
    // removed before the counter goes away.
    canvas.Font.OnChange = nullptr;
}

TEST_F(RPStyleDrawTest, CharScaleRebuildsTheFontWiderAndScriptsAreSmaller) {
    TFontInfo s;
    s.Size = 20;
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    // The average width has to be taken at the normal scale, since the scaled width is computed
    // from it: an average of 8 would give 8 * 150 / 100 = 12.
    const int32_t average = canvas.GetTextMetrics().tmAveCharWidth;
    const int32_t height = canvas.Font.GetHeight();
    s.CharScale = 150;
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    EXPECT_EQ(canvas.Font.GetWidth(), average * 150 / 100);
    EXPECT_EQ(canvas.Font.GetHeight(), height);
    // A scale of any size a file may give: the width ends at the extent.
    s.CharScale = INT32_MAX;
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    // The average times INT32_MAX does not fit in 32 bits once the average is above 1, so a
    // wrapped product would show up here as some other width.
    EXPECT_EQ(canvas.Font.GetWidth(), gui::kMaxExtent);

    s.CharScale = 100;
    s.SubSuperScriptType = rpsssSubscript;
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    // Back at 100 percent the explicit width is gone; 0 lets the font use its natural width.
    EXPECT_EQ(canvas.Font.GetWidth(), 0);
    // Heights can be negative, as for fonts set by character height, so sizes are compared by
    // absolute value.
    EXPECT_LT(std::abs(canvas.Font.GetHeight()), std::abs(height));
    EXPECT_GT(std::abs(canvas.Font.GetHeight()), std::abs(height) / 3);
    s.ApplyToCanvas(canvas, rpbdUnspecified, true, 0, false); // script ignored
    EXPECT_EQ(canvas.Font.GetHeight(), height);
    s.ApplyToCanvas(canvas, rpbdUnspecified, false, 9, false); // script height given
    // A given script height is used as it is, with a minus sign for character height, instead of
    // being derived from the style's size.
    EXPECT_EQ(canvas.Font.GetHeight(), -9);
}

TEST_F(RPStyleDrawTest, PixelsPerInchOverrideOnlyWhenAsked) {
    TFontInfos& styles = sheet.GetTextStyles();
    styles.PixelsPerInchOverride = 192;
    Style(0).ApplyToCanvas(canvas, rpbdUnspecified, false, 0, true);
    // 10 points at 192 pixels per inch are 10 * 192 / 72 = 26.67, which MulDiv rounds to 27.
    // FillLogFont must reach the same value below.
    EXPECT_EQ(canvas.Font.GetHeight(), -rtl::MulDiv(10, 192, 72));
    // The last argument decides whether the override counts; with false the size is again 10 by
    // the canvas's own resolution.
    Style(0).ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
    EXPECT_EQ(canvas.Font.GetSize(), 10);
    gui::TLogFont lf;
    Style(0).FillLogFont(lf, canvas, true);
    EXPECT_EQ(lf.lfHeight, -27);
    EXPECT_EQ(lf.lfWeight, gui::FW_NORMAL);
}

TEST_F(RPStyleDrawTest, DirectionKeepsTheCharacterSpacing) {
    TFontInfo s;
    s.CharSpacing = 3;
    for (TRPBiDiMode mode : {rpbdUnspecified, rpbdLeftToRight, rpbdRightToLeft}) {
        s.BiDiMode = mode;
        // The spacing is zeroed before each round, so the 3 found afterwards must come from this
        // call and not from the previous direction.
        canvas.SetTextCharacterExtra(0);
        s.ApplyToCanvas(canvas, rpbdUnspecified, false, 0, false);
        EXPECT_EQ(canvas.GetTextCharacterExtra(), 3) << mode;
    }
    // This relies on right-to-left being the last mode in the loop.
    EXPECT_EQ(canvas.GetTextAlign() & gui::TA_RTLREADING, gui::TA_RTLREADING);
    s.BiDiMode = rpbdUnspecified;
    s.ApplyBiDiMode(canvas, rpbdLeftToRight); // the default direction decides
    // Equality with TA_LEFT also proves that the reading flag left by the loop has been removed.
    EXPECT_EQ(canvas.GetTextAlign(), gui::TA_LEFT);
}

TEST_F(RPStyleDrawTest, ColoursOfEachDrawState) {
    TFontInfo s;
    s.Color = gui::clRed;
    s.BackColor = gui::clYellow;
    s.HoverColor = gui::clNone;
    s.HoverBackColor = gui::clAqua;
    s.HoverEffects = {rpheUnderline};
    // Returns the text and background colours that ApplyColor leaves on the canvas, with a clear
    // brush reported as clNone. The font style is emptied first, so an underline seen after a call
    // was added by that call.
    auto colours = [&](TRPTextDrawStates states, bool printing = false,
                       TRPColorMode mode = rpcmColor) {
        canvas.Font.SetStyle({});
        s.ApplyColor(canvas, sheet, mode, printing, states);
        return std::pair(canvas.Font.GetColor(),
                         canvas.Brush.Style == gui::bsClear ? gui::clNone : canvas.Brush.Color);
    };
    EXPECT_EQ(colours({}), std::pair(gui::clRed, gui::clYellow));
    EXPECT_EQ(colours({rptsSelected, rptsControlFocused}),
              std::pair(gui::clHighlightText, gui::clHighlight));
    sheet.InactiveSelColor = gui::clGray;
    sheet.InactiveSelTextColor = gui::clNone;
    // Without focus the inactive selection colours apply, and clNone for the text means that the
    // style's own red is kept.
    EXPECT_EQ(colours({rptsSelected}), std::pair(gui::clRed, gui::clGray));
    EXPECT_EQ(colours({rptsHover}), std::pair(gui::clRed, gui::clAqua));
    EXPECT_TRUE(canvas.Font.GetStyle().Contains(gui::fsUnderline));
    sheet.HoverColor = gui::clBlue;
    // The style's HoverColor is clNone, so the sheet's colour steps in; the hover background still
    // comes from the style.
    EXPECT_EQ(colours({rptsHover}), std::pair(gui::clBlue, gui::clAqua));
    // Colour modes apply to printing only.
    EXPECT_EQ(colours({}, false, rpcmBlackOnWhite), std::pair(gui::clRed, gui::clYellow));
    // Black on white drops the yellow background entirely instead of turning it white.
    EXPECT_EQ(colours({}, true, rpcmBlackOnWhite), std::pair(gui::clBlack, gui::clNone));
    s.Color = gui::clWindowText;
    s.BackColor = gui::clWindow;
    // Window colours depend on the screen's settings, so for the printer they become plain black
    // and white.
    EXPECT_EQ(colours({}, true, rpcmPrinterColor), std::pair(gui::clBlack, gui::clWhite));
    s.Color = gui::clRed;
    s.BackColor = gui::clNone;
    TColor gray = colours({}, true, rpcmGrayScale).first;
    EXPECT_EQ(gui::GetRValue(gray), gui::GetBValue(gray));
}

TEST_F(RPStyleDrawTest, BlackAndWhitePrinting) {
    struct Case {
        TColor text, back, expectedText, expectedBack;
    };
    // With a background, the lighter of the two colours turns white and the other black, which
    // keeps the text readable. Without one, text prints black, as red does, unless it is white
    // already.
    const Case cases[] = {
        {gui::clNavy, gui::clYellow, gui::clBlack, gui::clWhite}, // dark on light
        {gui::clYellow, gui::clNavy, gui::clWhite, gui::clBlack}, // light on dark
        {gui::clRed, gui::clNone, gui::clBlack, gui::clNone},     // no background
        {gui::clWhite, gui::clNone, gui::clWhite, gui::clNone},
        {gui::clWindow, gui::clNone, gui::clWhite, gui::clNone}, // white on paper
    };
    for (const Case& c : cases) {
        TFontInfo s;
        s.Color = c.text;
        s.BackColor = c.back;
        s.ApplyColor(canvas, sheet, rpcmBlackAndWhite, true, {});
        EXPECT_EQ(canvas.Font.GetColor(), c.expectedText) << c.text;
        EXPECT_EQ(canvas.Brush.Style == gui::bsClear ? gui::clNone : canvas.Brush.Color,
                  c.expectedBack);
    }
}

TEST_F(RPStyleDrawTest, PlainTextPutsInkInItsBoxOnly) {
    Draw(0, "Hello");
    EXPECT_GT(Ink(Box()), 40);
    // The strip left of the box is checked over the full height of the image, and the next check
    // starts 60 pixels into the box, beyond the end of this short word.
    EXPECT_EQ(Ink(QRect(0, 0, kLeft, 70)), 0);
    EXPECT_EQ(Ink(QRect(kLeft + 60, 0, 200, 70)), 0);
}

TEST_F(RPStyleDrawTest, BoldHasMoreInkAndItalicSlants) {
    Style(0).Size = 28;
    Draw(0, "IIIIII");
    const int normal = Ink(Box());
    const int ascent = Ascent();
    auto slant = [&] {
        return InkCentre(kTop + 2, kTop + ascent / 2) -
               InkCentre(kTop + ascent / 2, kTop + ascent - 1);
    };
    // Taken before Clear, while the upright drawing is still in the image.
    const double slantNormal = slant();
    Clear();
    Style(0).Style = {gui::fsBold};
    Draw(0, "IIIIII");
    // Bold must add more than a quarter: 400 dark pixels would have to become more than 500.
    EXPECT_GT(Ink(Box()), normal * 5 / 4);
    Clear();
    Style(0).Style = {gui::fsItalic};
    Draw(0, "IIIIII");
    EXPECT_NEAR(slantNormal, 0, 0.5);
    EXPECT_GT(slant(), 2.0);
}

TEST_F(RPStyleDrawTest, UnderlineStrikeOutAndOverlineLines) {
    // Only blanks: every line seen comes from a decoration.
    const std::string blanks(8, ' ');
    Draw(0, blanks);
    EXPECT_EQ(Ink(Box()), 0);
    const int ascent = Ascent();
    sheet.ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
    // The width is measured with the undecorated font, which the call above has just applied.
    const int width = canvas.TextWidth(std::u16string(8, u' '));
    auto lines = [&](gui::TFontStyles style, TRPFontStyles styleEx) {
        Clear();
        Style(0).Style = style;
        Style(0).StyleEx = styleEx;
        Draw(0, blanks);
        // Two pixels at either end are left out, so soft line ends do not spoil the nine-tenths
        // test of SolidRows.
        return SolidRows(kLeft + 2, kLeft + width - 2);
    };
    std::vector<int> under = lines({gui::fsUnderline}, {});
    ASSERT_FALSE(under.empty());
    // The baseline lies at kTop + ascent. An underline may start there or lower, while a
    // strike-out has to stay above it and below the top third of the ascent.
    EXPECT_GE(under.front(), kTop + ascent);
    std::vector<int> strike = lines({gui::fsStrikeOut}, {});
    ASSERT_FALSE(strike.empty());
    EXPECT_GT(strike.front(), kTop + ascent / 3);
    EXPECT_LT(strike.back(), kTop + ascent);
    std::vector<int> over = lines({}, {rpfsOverline});
    ASSERT_FALSE(over.empty());
    EXPECT_EQ(over.front(), kTop);
    // The overline runs over the whole width of the run.
    EXPECT_TRUE(Dark(At(kLeft + kWidth - 2, kTop)));
}

TEST_F(RPStyleDrawTest, CustomUnderlineInItsOwnColourOverTheWholeWidth) {
    Style(0).Style = {gui::fsUnderline};
    Style(0).UnderlineColor = gui::clRed;
    Draw(0, "ab");
    const int ascent = Ascent();
    int red = Count(QRect(kLeft, kTop + ascent, kWidth, kHeight - ascent),
                    [](const QColor& c) { return Near(c, gui::clRed); });
    // The text "ab" is far narrower than the box, so 234 red pixels out of 260 can only come from
    // a line that runs on past the text.
    EXPECT_GE(red, kWidth * 9 / 10);
    EXPECT_TRUE(canvas.Font.GetStyle().Contains(gui::fsUnderline)); // put back on the font
    Clear();
    Style(0).UnderlineType = rputDouble;
    Draw(0, "  ");
    std::vector<int> rows;
    for (int y = kTop; y < kTop + kHeight; ++y)
        if (Near(At(kLeft + kWidth / 2, y), gui::clRed)) rows.push_back(y);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_GT(rows.back() - rows.front(), 1); // two separate lines
}

TEST_F(RPStyleDrawTest, ScriptsAreSmaller) {
    // Draws an H, which has no descender, and returns its height from the first to the last row
    // with ink, both included.
    auto inkHeight = [&](TRPSubSuperScriptType type) {
        Clear();
        Style(0).SubSuperScriptType = type;
        Style(0).Size = 24;
        Draw(0, "H");
        int top = -1, bottom = -1;
        for (int y = 0; y < surface.image.height(); ++y)
            if (Ink(QRect(0, y, 300, 1)) > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
        return bottom - top + 1;
    };
    const int normal = inkHeight(rpsssNormal);
    for (TRPSubSuperScriptType type : {rpsssSubscript, rpsssSuperScript}) {
        int script = inkHeight(type);
        // For a normal height of 24 the script must be less than 20 and more than 8 pixels high.
        EXPECT_LT(script, normal * 5 / 6) << type;
        EXPECT_GT(script, normal / 3) << type;
    }
}

TEST_F(RPStyleDrawTest, TextAndBackgroundColours) {
    Style(0).Color = gui::clRed;
    Style(0).BackColor = gui::clYellow;
    Draw(0, "HHHH");
    EXPECT_GT(Count(Box(), [](const QColor& c) { return Near(c, gui::clRed, 60); }), 30);
    // The flat fill next to the corner is compared with a tolerance of 5, unlike the glyphs above,
    // whose edges blend into the background. The row at kTop - 2 shows that the fill stops at the
    // box.
    EXPECT_TRUE(Near(At(kLeft + 1, kTop + 1), gui::clYellow, 5));
    EXPECT_FALSE(Near(At(kLeft + 1, kTop - 2), gui::clYellow, 5));
}

TEST_F(RPStyleDrawTest, SelectionColours) {
    Draw(0, "HHHH", {rptsSelected, rptsControlFocused});
    // Selected and focused together give the highlight colours; selected alone, further down,
    // takes the sheet's inactive ones.
    EXPECT_TRUE(Near(At(kLeft + 1, kTop + 1), gui::clHighlight, 5));
    EXPECT_GT(Count(Box(), [](const QColor& c) { return Near(c, gui::clWhite, 30); }), 30);
    Clear();
    sheet.InactiveSelColor = gui::clSilver;
    sheet.InactiveSelTextColor = gui::clNone;
    Style(0).Color = gui::clRed;
    Draw(0, "HHHH", {rptsSelected});
    EXPECT_TRUE(Near(At(kLeft + 1, kTop + 1), gui::clSilver, 5));
    EXPECT_GT(Count(Box(), [](const QColor& c) { return Near(c, gui::clRed, 60); }), 30);
}

TEST_F(RPStyleDrawTest, SpaceBeforeIsFilledAndUnderlined) {
    Style(0).BackColor = gui::clYellow;
    Style(0).Style = {gui::fsUnderline};
    Draw(0, "ab", {}, 20);
    // The 20 pixels before the text belong to the run: x = 15 lies within them and must already
    // have the background colour.
    EXPECT_TRUE(Near(At(kLeft + 5, kTop + 2), gui::clYellow, 5));
    const int ascent = Ascent();
    EXPECT_GT(Ink(QRect(kLeft, kTop + ascent, 20, kHeight - ascent)), 15);
}

TEST_F(RPStyleDrawTest, SpecialCharactersAreMarkedInTheMiddleOfTheirCells) {
    sheet.ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
    // The width of one blank is the cell width from which the position of each dot is worked out
    // below.
    const int space = canvas.TextWidth(u" ");
    Draw(0, "   ", {rptsSpecialCharacters});
    EXPECT_GT(Ink(Box()), 0);
    // Each dot lies inside its own blank's cell.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(Ink(QRect(kLeft + i * space, kTop, space, kHeight)), 0) << i;
    Clear();
    Draw(0, "\xA0", {rptsSpecialCharacters}); // a non-breaking space: a degree sign
    EXPECT_GT(Ink(Box()), 0);
    Clear();
    RPVisibleSpecialChars = {};
    Draw(0, "   ", {rptsSpecialCharacters});
    EXPECT_EQ(Ink(Box()), 0);
    // The set is global, so it is filled again for the tests that run after this one. The check
    // before it is an EXPECT, which lets the function go on to this line even when it fails.
    RPVisibleSpecialChars = {rpscSpace, rpscNBSP, rpscSoftHyphen, rpscParagraph};
}

TEST_F(RPStyleDrawTest, PrintingJustifiesAcrossTheWidth) {
    // Scans the columns from the right over the whole height and returns the first one with ink.
    auto rightmostInk = [&] {
        for (int x = surface.image.width() - 1; x >= 0; --x)
            if (Ink(QRect(x, 0, 1, surface.image.height())) > 0) return x;
        return -1;
    };
    Draw(0, "abc");
    EXPECT_LT(rightmostInk(), kLeft + 40);
    Clear();
    // The difference to the box's width is spread over the characters: the
    // last one starts two thirds of the way across.
    Draw(0, "abc", {}, 0, true, true);
    EXPECT_GT(rightmostInk(), kLeft + kWidth / 2);
    // The last character is also followed by its share of the extra space, so the ink ends well
    // short of the right edge: c starts near 10 + 260 * 2 / 3 = 183.
    EXPECT_LT(rightmostInk(), kLeft + kWidth - 20);
    Clear();
    Draw(0, "a", {}, 0, true, true); // a single character is never spread
    EXPECT_LT(rightmostInk(), kLeft + 20);
}

TEST_F(RPStyleDrawTest, AHandlerMayTakeOverTheDrawing) {
    int calls = 0;
    sheet.OnDrawStyleText = [&](TRPStyle& sender, std::string_view s, gui::TCanvas&, int32_t no,
                                int32_t, int32_t, int32_t, int32_t, int32_t, TRPTextDrawStates,
                                bool& doDefault) {
        ++calls;
        EXPECT_EQ(&sender, &sheet);
        EXPECT_EQ(s, "skip");
        EXPECT_EQ(no, 0);
        EXPECT_EQ(sender.DrawingItemNo, 0);
        // Clearing doDefault suppresses the built-in drawing, so the image stays free of ink after
        // the single call.
        doDefault = false;
    };
    Draw(0, "skip");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ink(Box()), 0);
    bool applied = false;
    sheet.OnApplyStyle = [&](TRPStyle&, gui::TCanvas&, int32_t, bool& doDefault) {
        applied = true;
        doDefault = false;
    };
    // The size 30 is a marker: style 1 has size 10, so finding 30 afterwards shows that the
    // handler replaced the setting of the font altogether.
    canvas.Font.SetSize(30);
    sheet.ApplyTextStyle(canvas, 1, false, 0, false, rpbdUnspecified);
    EXPECT_TRUE(applied);
    EXPECT_EQ(canvas.Font.GetSize(), 30);
}
