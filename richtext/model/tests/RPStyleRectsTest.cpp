// Paragraph borders, backgrounds and tab stops, and the next tab stop.
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"

#include "platform/gui/tests/GuiTestSupport.h"

#include <QPainter>

using namespace richtext;

namespace {

// Both axes get the same resolution. Lengths scale by device over screen, so 96 and 192 double
// them, and the origin is passed on as the left margin.
TRPScreenDeviceInfo Resolution(int32_t screen, int32_t device, int32_t origin = 0) {
    TRPScreenDeviceInfo info;
    info.ppixScreen = info.ppiyScreen = screen;
    info.ppixDevice = info.ppiyDevice = device;
    info.LeftMargin = origin;
    return info;
}

void AddTab(TRPTabInfos& tabs, int32_t position, TRPTabAlign align = rptaLeft,
            std::string leader = {}) {
    // Setting the position may move the stop within the sorted collection. The alignment and the
    // leader are set through the same pointer, which still refers to this stop, and not through an
    // index.
    TRPTabInfo* tab = tabs.Add();
    tab->SetPosition(position);
    tab->Align = align;
    tab->Leader = std::move(leader);
}

// Reads the positions in collection order without sorting them, so the expected vectors also check
// the order.
std::vector<int32_t> Positions(const TRPTabInfos& tabs) {
    std::vector<int32_t> p;
    for (int32_t i = 0; i < tabs.Count(); ++i)
        p.push_back(tabs.GetItem(i)->GetPosition());
    return p;
}

} // namespace

TEST(RPBorders, TotalWidthOfEachKind) {
    struct Case {
        TRPBorderStyle style;
        int32_t width, internal, total;
    };
    // Totals count lines and gaps. Double is 2 * 2 + 3 = 7 and triple 3 * 2 + 2 * 3 = 12. The
    // thick kinds have one line of double width and one gap: 3 * 1 + 1 = 4 and 3 * 2 + 1 = 7. With
    // no style the widths do not count, and a single line ignores the inner gap.
    const Case cases[] = {{rpbNone, 3, 3, 0},        {rpbSingle, 3, 1, 3},
                          {rpbDouble, 2, 3, 7},      {rpbTriple, 2, 3, 12},
                          {rpbThickInside, 1, 1, 4}, {rpbThickOutside, 2, 1, 7}};
    for (const Case& c : cases) {
        TRPBorder b;
        b.Style = c.style;
        b.Width = c.width;
        b.InternalWidth = c.internal;
        EXPECT_EQ(b.GetTotalWidth(), c.total) << c.style;
    }
}

TEST(RPBorders, MaskedEqualityAndSelectedCopies) {
    TRPBorder a, b;
    b.Color = gui::clRed;
    b.BorderOffsets.Left = 4;
    b.VisibleBorders.Top = false;
    EXPECT_FALSE(a.IsEqual(b));
    // The hidden top side is not excused here, and one difference left over is enough to make the
    // borders unequal.
    EXPECT_FALSE(a.IsEqualExcept(b, {rppiBorder_Color, rppiBorder_BO_Left}));
    EXPECT_TRUE(a.IsEqualExcept(b, {rppiBorder_Color, rppiBorder_BO_Left, rppiBorder_Vis_Top}));
    // Offsets and visible sides are copied side by side. The colour differs too, but it is not
    // listed and keeps its default.
    a.AssignSelectedProperties(b, {rppiBorder_BO_Left, rppiBorder_Vis_Top});
    EXPECT_EQ(a.BorderOffsets.Left, 4);
    EXPECT_FALSE(a.VisibleBorders.Top);
    EXPECT_EQ(a.Color, gui::clWindowText);
    TRPBorder c;
    c.Assign(b);
    EXPECT_TRUE(c.IsEqual(b));
}

TEST(RPBorders, SimilarityCountsSidesPresentInBothOrNeither) {
    TRPBorder none1, none2, single, other;
    // No lines anywhere: four sides "present in neither".
    EXPECT_EQ(none1.GetSimilarity(none2), 4 * 20000);
    // Each of the four sides is now present in one border only, which turns the +80000 above into
    // -80000.
    single.Style = rpbSingle;
    EXPECT_EQ(single.GetSimilarity(none1), -4 * 20000);
    other.Style = rpbSingle;
    // Hiding one side outweighs three that match: 18000 + 300 - 20000 = -1700.
    other.VisibleBorders.Left = false;
    // Three sides in both: colour 3000, widths 1000 + 1000, style 1000, each
    // offset W(0, 0, 100) = 100; the left side is in one only.
    EXPECT_EQ(single.GetSimilarity(other), 3 * (3000 + 2000 + 1000) + 3 * 100 - 20000);
}

TEST(RPBackgrounds, EqualityAndSimilarity) {
    TRPBackgroundRect a, b;
    EXPECT_TRUE(a.IsEqual(b));
    b.Color = gui::clYellow;
    b.BorderOffsets.Top = 2;
    // Excusing the colour does not cover the offsets; the top offset needs its own property.
    EXPECT_FALSE(a.IsEqualExcept(b, {rppiBackground_Color}));
    EXPECT_TRUE(a.IsEqualExcept(b, {rppiBackground_Color, rppiBackground_BO_Top}));
    // Comparing a background with itself gives the full score, 80000 for the colour and 100 for
    // each equal offset, together 80400.
    EXPECT_EQ(a.GetSimilarity(a), 30000 + 50000 + 4 * 100);
    a.AssignSelectedProperties(b, {rppiBackground_Color});
    EXPECT_EQ(a.Color, gui::clYellow);
    EXPECT_EQ(a.BorderOffsets.Top, 0);
}

TEST(RPRects, SidesAndRectangles) {
    TRPRect r;
    r.Left = 1;
    r.Top = 2;
    r.Right = 3;
    r.Bottom = 4;
    gui::TRect rect{10, 10, 20, 20};
    r.InflateRect(rect);
    // The left and top values are subtracted and the right and bottom ones added, so the rectangle
    // grows outwards: 10 - 1 = 9, 10 - 2 = 8, 20 + 3 = 23, 20 + 4 = 24.
    EXPECT_EQ(rect, (gui::TRect{9, 8, 23, 24}));
    gui::TRect scaled{10, 10, 20, 20};
    // At twice the screen resolution the sides count as 2, 4, 6 and 8 pixels before the rectangle
    // grows by them.
    r.InflateRectScaled(scaled, Resolution(96, 192));
    EXPECT_EQ(scaled, (gui::TRect{8, 6, 26, 28}));
    gui::TRect padding{0, 5, 0, 0};
    r.ExtendRect(padding);
    // Takes the larger value for each side instead of adding: the top keeps its 5 against 2, and
    // the other sides rise from 0 to 1, 3 and 4.
    EXPECT_EQ(padding, (gui::TRect{1, 5, 3, 4}));
    EXPECT_TRUE(r.IsEqualExcept(TRPRect{}, true, true, true, true));
    // The last side is not excused and has 4 against 0, so the rectangles differ.
    EXPECT_FALSE(r.IsEqualExcept(TRPRect{}, true, true, true, false));

    TRPBooleanRect sides(false);
    EXPECT_TRUE(sides.IsAllEqual(false));
    sides.SetValues(true, false, true, false);
    EXPECT_TRUE(sides.IsEqualToValues(true, false, true, false));
    TRPBooleanRect all;
    // Only the second side is selected and becomes false. The last one is false in the source as
    // well, but it is not selected and keeps its default of true.
    all.AssignSelectedSides(sides, false, true, false, false);
    EXPECT_TRUE(all.IsEqualToValues(true, false, true, true));
}

TEST(RPTabs, KeptSortedAndFoundByPosition) {
    TRPTabInfos tabs(nullptr);
    EXPECT_EQ(tabs.Find(10), -1);
    AddTab(tabs, 30);
    AddTab(tabs, 10);
    AddTab(tabs, 20);
    EXPECT_EQ(Positions(tabs), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(tabs.Find(20), 1);
    // Find wants an exact position. For 25, between two stops, it returns -1 and not the place
    // where such a stop would go.
    EXPECT_EQ(tabs.Find(25), -1);
    // Moving a stop before its predecessor moves it in the collection.
    tabs.GetItem(2)->SetPosition(5);
    EXPECT_EQ(Positions(tabs), (std::vector<int32_t>{5, 10, 20}));

    TRPIntegerList gone;
    gone.Add(10);
    // No stop is at 99; a position without a stop is passed over and the others are still handled.
    gone.Add(99);
    tabs.DeleteAtPositions(gone);
    EXPECT_EQ(Positions(tabs), (std::vector<int32_t>{5, 20}));
    EXPECT_EQ(tabs.GetItem(1)->GetDisplayName(), "left at 20");
    tabs.GetItem(1)->Leader = ".";
    tabs.GetItem(1)->Align = rptaCenter;
    // The display name repeats the leader six times in brackets; without a leader the brackets are
    // left out.
    EXPECT_EQ(tabs.GetItem(1)->GetDisplayName(), "center at 20 (......)");
}

TEST(RPTabs, IntersectAddFromAndSimilarity) {
    TRPTabInfos own(nullptr), other(nullptr);
    AddTab(own, 10);
    AddTab(own, 20, rptaRight);
    AddTab(other, 10);
    AddTab(other, 20);
    // A stop stays only if the other collection has one with the same position and alignment. At
    // 20 one stop is right aligned and the other left aligned, so it goes.
    own.IntersectWith(other);
    EXPECT_EQ(Positions(own), (std::vector<int32_t>{10}));
    AddTab(other, 5, rptaCenter, "-");
    // The stop at 10 is in both collections and is not doubled. Those at 5 and 20 are added in
    // their sorted places, together with alignment and leader.
    own.AddFrom(other);
    EXPECT_EQ(Positions(own), (std::vector<int32_t>{5, 10, 20}));
    EXPECT_EQ(own.GetItem(0)->Leader, "-");
    EXPECT_TRUE(own.IsEqual(other));
    // Three equal pairs: (200 + 100 + 50) + 800 each, less 400 per stop.
    EXPECT_EQ(own.GetSimilarity(other), 3 * 350 + 3 * 800 - 400 * 6);
    TRPTabInfos dot(nullptr), comma(nullptr);
    AddTab(dot, 10, rptaLeft, ".");
    AddTab(comma, 10, rptaLeft, ",");
    EXPECT_FALSE(dot.IsEqual(comma));
}

TEST(RPTabs, NextTabStop) {
    TRPStyle sheet;
    std::string leader;
    TRPTabAlign align;
    const TRPScreenDeviceInfo same = Resolution(96, 96);
    // Takes the left indent before the right one, the reverse of GetNextTabStop, so that most
    // calls can leave the right indent out. The alignment and the leader are results that land in
    // the variables above.
    auto next = [&](int32_t x, int32_t left, const TRPScreenDeviceInfo& info, int32_t para = 0,
                    TRPBiDiMode mode = rpbdUnspecified, int32_t right = 0) {
        return sheet.GetNextTabStop(para, x, right, left, mode, info, align, leader);
    };
    EXPECT_EQ(next(0, 0, same), 48);
    // The result must lie beyond x, so a position that is already on a stop goes on to the next
    // one.
    EXPECT_EQ(next(48, 0, same), 96);
    EXPECT_EQ(next(5, 20, same), 20); // the indent comes first
    EXPECT_EQ(next(20, 20, same), 48);
    // The default interval is scaled as well: 48 * 192 / 96 = 96 device pixels.
    EXPECT_EQ(next(0, 0, Resolution(96, 192)), 96);
    EXPECT_EQ(next(100, 0, Resolution(96, 96, 30)), 126); // 96 after the origin at 30
    // A preview below half the screen's resolution: the default interval
    // scales to 0 pixels and is taken as 1.
    sheet.DefTabWidth = 1;
    EXPECT_EQ(next(7, 0, Resolution(96, 40)), 8);
    // A width of 0 is also taken as 1 pixel, so the next stop still lies beyond x: 7 + 1 = 8.
    sheet.DefTabWidth = 0;
    EXPECT_EQ(next(7, 0, same), 8);
    sheet.DefTabWidth = 48;

    TParaInfo& para = *sheet.GetParaStyles().GetItem(1);
    AddTab(para.Tabs, 30, rptaRight, ".");
    AddTab(para.Tabs, 60, rptaCenter);
    EXPECT_EQ(next(0, 0, same, 1), 30);
    EXPECT_EQ(align, rptaRight);
    EXPECT_EQ(leader, ".");
    EXPECT_EQ(next(30, 0, same, 1), 60);
    EXPECT_EQ(align, rptaCenter);
    EXPECT_EQ(next(0, 40, same, 1), 30);  // a stop before the indent
    EXPECT_EQ(next(35, 40, same, 1), 40); // the indent before the next stop
    // The stop found by the call before was right aligned with a "." leader. An indent has
    // neither, so both results must be reset and not left over from the last call.
    EXPECT_EQ(align, rptaLeft);
    EXPECT_EQ(leader, "");
    // Default stops that are not beyond x are passed over: 48 lies before 60, so 96 is the next
    // one.
    EXPECT_EQ(next(60, 0, same, 1), 96);                // after the last stop: the default ones
    EXPECT_EQ(next(10, 0, Resolution(96, 192), 1), 60); // stops scaled to the device
}

class RPBackgroundDrawTest : public GuiTest {};

TEST_F(RPBackgroundDrawTest, BackgroundsFillIncludingTheirEdgesUnlessNoneOrBlackAndWhite) {
    for (TRPColorMode mode :
         {rpcmColor, rpcmPrinterColor, rpcmGrayScale, rpcmBlackAndWhite, rpcmBlackOnWhite}) {
        TRPBackgroundRect none;
        ImageCanvas surface(20, 20);
        none.Draw({2, 2, 10, 10}, *surface.canvas, mode);
        // The painter is released before the pixels are read from the image, here and in the cases
        // below.
        surface.canvas->ReleasePainter();
        EXPECT_EQ(surface.image.pixelColor(5, 5), QColor(Qt::white)) << mode;
    }
    TRPBackgroundRect red;
    red.Color = gui::clRed;
    ImageCanvas surface(20, 20);
    red.Draw({2, 2, 10, 10}, *surface.canvas, rpcmColor);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(surface.image.pixelColor(10, 10), QColor(Qt::red));
    // The right and bottom edges belong to the filled area: pixel 10 is red and 11 is still white.
    EXPECT_EQ(surface.image.pixelColor(11, 11), QColor(Qt::white));
    // Drawing leaves the brush clear on the canvas, so shapes drawn afterwards are not filled
    // unless they set a brush themselves.
    EXPECT_EQ(surface.canvas->Brush.Style, gui::bsClear);
    ImageCanvas gray(20, 20);
    red.Draw({2, 2, 10, 10}, *gray.canvas, rpcmGrayScale);
    gray.canvas->ReleasePainter();
    QColor g = gray.image.pixelColor(5, 5);
    // Equal red and blue parts are enough to show that the red has been turned into a grey.
    EXPECT_EQ(g.red(), g.blue());
    ImageCanvas bw(20, 20);
    red.Draw({2, 2, 10, 10}, *bw.canvas, rpcmBlackAndWhite);
    bw.canvas->ReleasePainter();
    EXPECT_EQ(bw.image.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(RPBackgroundDrawTest, BordersDrawTheirVisibleSidesAroundTheOffsetRectangle) {
    TRPBorder border;
    border.Style = rpbSingle;
    border.Color = gui::clBlue;
    // The offsets move the lines from 10 and 30 out to 8 and 32, which is where the pixels below
    // are probed. The centre stays white because a border does not fill its inside.
    border.BorderOffsets.SetAll(2);
    border.VisibleBorders.Right = false;
    ImageCanvas surface(40, 40);
    border.Draw({10, 10, 30, 30}, *surface.canvas);
    surface.canvas->ReleasePainter();
    auto blue = [&](int x, int y) { return surface.image.pixelColor(x, y) == QColor(Qt::blue); };
    EXPECT_TRUE(blue(20, 8));   // top, two pixels out
    EXPECT_TRUE(blue(8, 20));   // left
    EXPECT_TRUE(blue(20, 32));  // bottom
    EXPECT_FALSE(blue(32, 20)); // the right side is hidden
    EXPECT_FALSE(blue(20, 20));

    border.Style = rpbDouble;
    border.BorderOffsets.SetAll(0);
    // With a line width of 1 and a gap of 2 the second line lies 3 pixels further out: the top
    // lines are at 10 and 10 - 3 = 7, and row 8 falls into the gap.
    border.InternalWidth = 2;
    ImageCanvas twice(40, 40);
    // The border is still blue, so a black line can only come from the colour mode.
    border.DrawScaled({10, 10, 30, 30}, *twice.canvas, rpcmBlackOnWhite, Resolution(96, 96));
    twice.canvas->ReleasePainter();
    // Two lines three pixels apart, in black for the black-on-white mode.
    EXPECT_EQ(twice.image.pixelColor(20, 10), QColor(Qt::black));
    EXPECT_EQ(twice.image.pixelColor(20, 7), QColor(Qt::black));
    EXPECT_EQ(twice.image.pixelColor(20, 8), QColor(Qt::white));
}
