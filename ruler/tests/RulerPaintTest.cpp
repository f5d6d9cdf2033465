// The painted ruler at 96 pixels per inch, centimetres, zoom 100, probed
// pixel by pixel: band, margins and grips, scale numbers and ticks, default
// tab ticks, tab glyphs, indent markers, level buttons and table markers.
#include "ruler/tests/RulerTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace ruler;
using namespace ruler_test;
using gui::TColor;

namespace {

class RulerPaint : public GuiTest {
protected:
    TRuler r;
    void SetUp() override {
        GuiTest::SetUp();
        r.Resize(900, 25); // both margins in view: the page ends at 10 + 816
    }
    // The scale font's digit height, as the ruler measures it.
    int DigitHeight() {
        QImage scratch(1, 1, QImage::Format_RGB32);
        gui::TCanvas c(&scratch);
        c.Font.Assign(r.Font());
        return c.TextHeight(u"0123456789");
    }
    // A number drawn alone where the scale draws it (centred on x).
    std::string NumberAlone(const char16_t* text, int x, gui::TRect box,
                            TColor background = gui::clWindow) {
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        image.fill(gui::ToQColor(background));
        {
            gui::TCanvas c(&image);
            c.Font.Assign(r.Font());
            c.Brush.Style = gui::bsClear;
            const int H = c.TextHeight(u"0123456789");
            c.TextOut(x - c.TextWidth(text) / 2, (18 - 2 - H) / 2 + 2, text);
        }
        return DarkMap(image, box);
    }
};

} // namespace

TEST_F(RulerPaint, BandMarginsAndGrips) {
    r.SetFirstIndent(5); // the markers away from the margins
    r.SetRightIndent(5);
    const QImage img = Render(r);
    EXPECT_EQ(At(img, 300, 14), RGBOf(gui::clWindow));
    EXPECT_EQ(At(img, 300, 16), RGBOf(gui::cl3DLight)); // the sunken edge
    // Left margin area 11..105 between rows 4 and 14, its grip 104..108.
    EXPECT_EQ(At(img, 60, 4), RGBOf(gui::clInfoBk));
    EXPECT_EQ(At(img, 60, 14), RGBOf(gui::clInfoBk));
    EXPECT_NE(At(img, 60, 15), RGBOf(gui::clInfoBk));
    EXPECT_EQ(At(img, 103, 14), RGBOf(gui::clInfoBk));
    EXPECT_EQ(At(img, 104, 14), RGBOf(gui::clBtnShadow));
    EXPECT_EQ(At(img, 108, 14), RGBOf(gui::clBtnShadow));
    EXPECT_EQ(At(img, 109, 14), RGBOf(gui::clWindow));
    // Right margin from 731 to the page end, its grip 728..732.
    EXPECT_EQ(At(img, 727, 14), RGBOf(gui::clWindow));
    EXPECT_EQ(At(img, 728, 14), RGBOf(gui::clBtnShadow));
    EXPECT_EQ(At(img, 733, 14), RGBOf(gui::clInfoBk));
    EXPECT_EQ(At(img, 825, 14), RGBOf(gui::clInfoBk));
    // Past the page end (827) the band is button face, with an etched edge.
    EXPECT_EQ(At(img, 860, 14), RGBOf(gui::clBtnFace));
    EXPECT_EQ(At(img, 826, 14), RGBOf(gui::clBtnShadow));
    EXPECT_EQ(At(img, 860, 16), RGBOf(gui::clBtnHighlight));
    EXPECT_EQ(r.MarginPos(mtLeft), 106);
    EXPECT_EQ(r.MarginPos(mtRight), 730);
}

TEST_F(RulerPaint, NoGripInTheMarginColour) {
    r.MarginSettings.SetGripColor(r.GetMarginColor());
    r.SetFirstIndent(5);
    r.SetRightIndent(5);
    const QImage img = Render(r);
    EXPECT_EQ(At(img, 104, 14), RGBOf(gui::clInfoBk));
    EXPECT_EQ(At(img, 728, 14), RGBOf(gui::clWindow));
}

TEST_F(RulerPaint, AbsoluteScaleCentresOneAtOneCentimetre) {
    const QImage img = Render(r);
    const gui::TRect box{40, 2, 57, 17};
    EXPECT_EQ(DarkMap(img, box), NumberAlone(u"1", 48, box));
    EXPECT_NE(DarkMap(img, box), NumberAlone(u"2", 48, box));
    // The page start has no number.
    EXPECT_EQ(DarkMap(img, {12, 2, 18, 17}).find('#'), std::string::npos);
}

TEST_F(RulerPaint, RelativeScaleCountsFromTheMargin) {
    r.SetOptions(r.GetOptions() + TRulerOptions{roScaleRelativeToMargin});
    const QImage img = Render(r);
    // "1" a centimetre each side of the margin at 106, "0" on it.
    EXPECT_EQ(DarkMap(img, {60, 2, 77, 17}), NumberAlone(u"1", 68, {60, 2, 77, 17}));
    EXPECT_EQ(DarkMap(img, {136, 2, 153, 17}), NumberAlone(u"1", 144, {136, 2, 153, 17}));
    EXPECT_EQ(DarkMap(img, {98, 2, 115, 17}).find('#') != std::string::npos, true);
}

TEST_F(RulerPaint, HalfLabelTicksAreLongExceptForPicasAndPoints) {
    const int H = DigitHeight();
    const int halfAt = (18 - 2 - H / 3) / 2 + 2, shortAt = (18 - 2 - H / 5) / 2 + 2;
    ASSERT_LT(halfAt, shortAt);
    struct Case {
        TRulerUnits units;
        int halfTick, shortTick; // x of the first half-label tick and of a short tick
        bool longHalf;
    };
    for (const Case& c : {Case{ruCentimeters, 29, 20, true}, Case{ruInches, 58, 46, true},
                          Case{ruPoints, 34, 26, false}, Case{ruPicas, 58, 42, false}}) {
        r.SetUnitsDisplay(c.units);
        const QImage img = Render(r);
        EXPECT_EQ(Dark(img, c.halfTick, halfAt), c.longHalf) << c.units;
        EXPECT_TRUE(Dark(img, c.halfTick, shortAt)) << c.units;
        EXPECT_TRUE(Dark(img, c.shortTick, shortAt)) << c.units;
        EXPECT_FALSE(Dark(img, c.shortTick, halfAt)) << c.units;
        EXPECT_FALSE(Dark(img, c.halfTick + 1, shortAt)) << c.units;
    }
}

TEST_F(RulerPaint, ZoomChangesLabelAndTickSteps) {
    const int H = DigitHeight();
    const int shortAt = (18 - 2 - H / 5) / 2 + 2;
    r.SetZoom(50); // every 2 cm a label, every 0.5 cm a tick
    QImage img = Render(r);
    EXPECT_EQ(DarkMap(img, {40, 2, 53, 17}), NumberAlone(u"2", 48, {40, 2, 53, 17}, gui::clInfoBk));
    for (int x : {20, 29, 38})
        EXPECT_TRUE(Dark(img, x, shortAt)) << x;
    r.SetZoom(200); // every 1 cm a label, every 0.25 cm a tick
    img = Render(r);
    EXPECT_EQ(DarkMap(img, {78, 2, 95, 17}), NumberAlone(u"1", 86, {78, 2, 95, 17}));
    for (int x : {29, 48, 67})
        EXPECT_TRUE(Dark(img, x, shortAt)) << x;
}

TEST_F(RulerPaint, DefaultTabTicksRunBetweenLeftIndentAndEndMargin) {
    auto ticks = [&] {
        const QImage img = Render(r);
        std::vector<int> xs;
        for (int x = 0; x < r.Width(); ++x)
            if (At(img, x, 17) == RGBOf(gui::clBtnShadow) &&
                At(img, x, 16) == RGBOf(gui::clBtnShadow) &&
                At(img, x, 15) != RGBOf(gui::clBtnShadow))
                xs.push_back(x);
        return xs;
    };
    std::vector<int> xs = ticks();
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), 154); // one 1.27 cm step after the margin at 106
    EXPECT_EQ(xs.back(), 682);  // the next would be the end margin at 730
    EXPECT_EQ(xs.size(), 12u);
    r.SetFirstIndent(3); // first line at 3 cm: ticks begin past the left indent
    EXPECT_EQ(ticks().front(), 106 + 48 * 3);
    r.TabSettings.SetOptions({toShowDefaultTabs});
    EXPECT_EQ(ticks().front(), 154);
}

TEST_F(RulerPaint, ATinyDefaultTabWidthStillEnds) {
    r.SetDefaultTabWidth(1e-300L);
    const QImage img = Render(r); // finishes: a step of at least a pixel
    EXPECT_EQ(At(img, 500, 17), RGBOf(gui::clBtnShadow));
}

TEST_F(RulerPaint, TabGlyphs) {
    struct Case {
        TTabAlign align;
        std::vector<std::pair<int, int>> on, off; // relative to the hot spot at x 202, top 10
    };
    const std::vector<Case> cases{
        {taLeftAlign, {{0, 0}, {0, 5}, {5, 5}, {1, 0}, {5, 4}}, {{6, 5}, {0, 6}, {-1, 3}}},
        {taRightAlign, {{1, 0}, {1, 5}, {-4, 5}, {0, 4}, {-4, 4}}, {{-5, 5}, {2, 3}}},
        {taCenterAlign, {{-3, 5}, {4, 5}, {0, 0}, {1, 0}, {0, 3}}, {{5, 5}, {2, 0}}},
        {taDecimalAlign, {{3, 1}, {4, 2}, {-3, 4}}, {{5, 1}, {2, 1}}},
        {taWordBarAlign, {{0, 0}, {1, 5}}, {{0, 6}, {2, 3}, {-1, 3}}}};
    for (const Case& c : cases) {
        TRuler t;
        t.Resize(900, 25);
        t.TabSettings.DefaultTabAlign = c.align;
        t.TabSettings.SetOptions({toAdvancedTabs});
        t.Tabs().Add().SetPosition(2.54);
        const QImage img = Render(t);
        for (auto [dx, dy] : c.on)
            EXPECT_TRUE(Dark(img, 202 + dx, 10 + dy)) << c.align << " " << dx << "," << dy;
        for (auto [dx, dy] : c.off)
            EXPECT_FALSE(Dark(img, 202 + dx, 10 + dy)) << c.align << " " << dx << "," << dy;
        EXPECT_EQ(t.Tabs()[0].Left + t.Tabs()[0].Offset(), 202);
    }
}

TEST_F(RulerPaint, IndentMarkers) {
    r.SetFirstIndent(1.27);
    r.SetLeftIndent(-1.27);
    r.SetRightIndent(2.54);
    const QImage img = Render(r);
    // First marker points down at 106 + 48, Left and Both at the margin.
    EXPECT_EQ(r.Indent(itFirst).Left, 150);
    EXPECT_EQ(At(img, 150, 0), RGBOf(gui::clBlack));
    EXPECT_EQ(At(img, 154, 7), RGBOf(gui::clBlack)); // the tip
    EXPECT_EQ(At(img, 151, 1), RGBOf(gui::clWhite)); // highlight
    EXPECT_EQ(At(img, 155, 2), RGBOf(gui::clBtnFace));
    EXPECT_EQ(r.Indent(itLeft).Left, 102);
    EXPECT_EQ(At(img, 106, 11), RGBOf(gui::clBlack)); // tip of the up marker
    EXPECT_EQ(At(img, 107, 16), RGBOf(gui::clBtnFace));
    EXPECT_EQ(r.Indent(itBoth).Top, 18);
    EXPECT_EQ(At(img, 102, 18), RGBOf(gui::clBlack));
    EXPECT_EQ(At(img, 110, 24), RGBOf(gui::clBlack));
    EXPECT_EQ(At(img, 105, 21), RGBOf(gui::clBtnFace));
    // Right marker 2.54 cm inside the end margin at 730.
    EXPECT_EQ(r.Indent(itRight).Left, 730 - 96 - 4);
    EXPECT_EQ(At(img, 730 - 96, 11), RGBOf(gui::clBlack));
}

TEST_F(RulerPaint, RightToLeftPutsTheFirstLineLeftOfTheRightMargin) {
    r.SetBiDiModeRuler(bmRightToLeft);
    r.SetFirstIndent(1.27);
    const QImage img = Render(r);
    EXPECT_EQ(r.MarginPos(mtRight), 793);
    EXPECT_EQ(r.Indent(itFirst).Left + 4, 793 - 48);
    EXPECT_EQ(At(img, 745, 7), RGBOf(gui::clBlack));
    EXPECT_EQ(At(img, 850, 14), RGBOf(gui::clInfoBk)); // the start margin on the right
    EXPECT_EQ(At(img, 40, 14), RGBOf(gui::clBtnFace)); // past the page end, on the left
}

TEST_F(RulerPaint, LevelButtonsBesideTheBothMarker) {
    r.ListEditor().SetActive(true);
    QImage img = Render(r);
    const int both = r.Indent(itBoth).Left;
    EXPECT_EQ(At(img, both - 8 + 8, 18), RGBOf(gui::clBlack)); // decrease: (x+8, y)
    EXPECT_EQ(At(img, both + 8 + 0, 18), RGBOf(gui::clBlack)); // increase: (x, y)
    EXPECT_EQ(At(img, both + 8 + 7, 18), RGBOf(gui::clWindow));
    r.ListEditor().SetLevelGraphic(lgType2);
    img = Render(r);
    EXPECT_EQ(At(img, both + 8 + 6, 21), RGBOf(gui::clBlack)); // the arrow
    r.ListEditor().SetOptions({leoAdjustable});
    img = Render(r);
    EXPECT_EQ(At(img, both + 8 + 6, 21), RGBOf(gui::clWindow));
}

TEST_F(RulerPaint, TableBordersAndColumnSeparators) {
    TRulerTableEditor& te = r.TableEditor();
    for (TRulerFloat w : {2.54L, 2.54L, 5.08L})
        te.Cells().Add().SetCellWidth(w);
    te.SetTableWidth(10.16);
    te.SetActive(true);
    const QImage img = Render(r);
    // Borders at the margin (106) and 4 inches on (490); separators at 202 and 298.
    EXPECT_EQ(te.BorderX(btLeft), 102);
    EXPECT_EQ(te.BorderX(btRight), 486);
    EXPECT_EQ(te.Cells()[0].Left, 198);
    EXPECT_EQ(te.Cells()[1].Left, 294);
    EXPECT_EQ(At(img, 486, 5), RGBOf(gui::clBlack));     // frame of the right border
    EXPECT_EQ(At(img, 488, 5), RGBOf(gui::clBtnShadow)); // a dot of its grip
    EXPECT_EQ(At(img, 489, 5), RGBOf(gui::clBtnFace));
    EXPECT_EQ(At(img, 198 + 3, 8), RGBOf(gui::clBtnShadow)); // the bracket's stem
    EXPECT_EQ(At(img, 198 + 5, 8), RGBOf(gui::clBtnShadow));
    EXPECT_EQ(At(img, 198 + 4, 8), RGBOf(gui::clBtnFace));
    // The current cell (0) holds the indents: its content starts past the border.
    EXPECT_EQ(r.Indent(itFirst).Left, te.CellRect(0).Left - 4);
    EXPECT_EQ(te.CellRect(0).Left, 102 + 4);
    EXPECT_EQ(te.CellRect(0).Right, 198 + 4);
}

TEST_F(RulerPaint, VerticalRulerShowsTopMarginAndRows) {
    r.SetRulerType(rtVertical);
    r.Font().SetOrientation(900);
    TRulerTableEditor& te = r.TableEditor();
    te.Rows().Add().SetRowHeight(1.27);
    te.Rows().Add().SetRowHeight(1.27);
    te.SetTableHeight(2.54);
    te.SetActive(true);
    const QImage img = Render(r);
    EXPECT_EQ(At(img, 12, 60), RGBOf(gui::clInfoBk)); // top margin 11..105
    EXPECT_EQ(At(img, 12, 300), RGBOf(gui::clWindow));
    EXPECT_EQ(r.MarginPos(mtTop), 106);
    EXPECT_EQ(te.Rows()[0].Top, 102 + 48);
    EXPECT_EQ(At(img, 5, 150), RGBOf(gui::clBlack)); // the row marker's frame
    // The numbers are turned: "1" stands taller than wide near y = 48.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 38; y < 59; ++y)
        for (int x = 0; x < 25; ++x)
            if (Dark(img, x, y) && At(img, x, y) == RGBOf(gui::clBlack) && y != 48) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, right - left - 4);
}
