// Mouse scripts on the ruler (96 dpi, centimetres, page from 10, margins
// 2.54 cm at 106 and 730): dragging indents, margins, tabs and table
// markers with their limits, adding and removing tabs, clicks, double
// clicks, hints, cursors and the tab alignment menu. The ruler is painted
// after every event, as its window would do.
#include "ruler/tests/RulerTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace ruler;
using namespace ruler_test;
using gui::TShiftState;

namespace {

// Plays mouse input straight into a ruler and checks the resulting values, the order of its
// callbacks and what it asks of its host. The host below stands in for the window: it keeps the
// latest cursors and menu position and every hint text. The fixture turns callbacks into strings
// in one list, so a test can compare a whole sequence. Its Press, Move and Release helpers paint
// after the event and keep the picture for pixel checks. Tests that change tabs, indents or the
// table directly call Paint() before they press, and those that care about the sequence clear the
// list first.
struct RecordingHost : TRulerHost {
    TCursor screenCursor = gui::crDefault, controlCursor = gui::crDefault;
    std::vector<std::string> hints;
    int menuX = -1, menuY = -1;
    void SetScreenCursor(TCursor c) override { screenCursor = c; }
    void SetControlCursor(TCursor c) override { controlCursor = c; }
    void ActivateHint(const std::string& text) override { hints.push_back(text); }
    void PopupTabMenu(int32_t x, int32_t y) override { menuX = x, menuY = y; }
};

// A number at the end of an event string is the enum value or index passed to the callback:
// "indentClick1" is itFirst, "marginClick2" is mtLeft and "tabClick0" is the first tab. Reordering
// those enums would change the expected strings.
class RulerMouse : public GuiTest {
protected:
    TRuler r;
    RecordingHost host;
    std::vector<std::string> events;
    // The picture from the latest Paint(). Pixel checks see the ruler as it was after the last
    // helper call.
    QImage shown;

    void SetUp() override {
        GuiTest::SetUp();
        r.Resize(900, 25);
        r.SetHost(&host);
        r.OnIndentChanged = [this](TCustomRuler&) { events.push_back("indent"); };
        r.OnMarginChanged = [this](TCustomRuler&) { events.push_back("margin"); };
        r.OnTabChanged = [this](TCustomRuler&) { events.push_back("tab"); };
        r.OnTableColumnChanged = [this](TCustomRuler&) { events.push_back("column"); };
        r.OnRulerItemRelease = [this](TCustomRuler&) { events.push_back("release"); };
        r.OnIndentClick = [this](TCustomRuler&, TIndentType i) {
            events.push_back("indentClick" + std::to_string(i));
        };
        r.OnIndentDblClick = [this](TCustomRuler&, TIndentType i) {
            events.push_back("indentDbl" + std::to_string(i));
        };
        r.OnTabClick = [this](TCustomRuler&, int i) {
            events.push_back("tabClick" + std::to_string(i));
        };
        r.OnMarginClick = [this](TCustomRuler&, TMarginType m) {
            events.push_back("marginClick" + std::to_string(m));
        };
        r.OnTableColumnClick = [this](TCustomRuler&, int c) {
            events.push_back("columnClick" + std::to_string(c));
        };
        r.OnTableBorderClick = [this](TCustomRuler&, TBorderType b) {
            events.push_back("borderClick" + std::to_string(b));
        };
        Paint();
    }
    void Paint() { shown = Render(r); }
    void Press(int x, int y, TShiftState s = {}, gui::TMouseButton b = gui::mbLeft) {
        r.MouseDown(b, s, x, y);
        Paint();
    }
    // Moves carry no shift state, so a drag with Shift depends on the state given at the press.
    void Move(int x, int y) {
        r.MouseMove({}, x, y);
        Paint();
    }
    void Release(int x, int y, gui::TMouseButton b = gui::mbLeft) {
        r.MouseUp(b, {}, x, y);
        Paint();
    }
    // Goes through the midpoint and then to the end before releasing, so a drag gets two moves and
    // the release comes where the last move left off.
    void Drag(int x0, int y0, int x1, int y1, TShiftState s = {}) {
        Press(x0, y0, s);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Release(x1, y1);
    }
    // The x a marker points at, 4 pixels right of its left edge: the First marker with Left 102
    // stands at 106.
    int HotSpot(TIndentType t) const { return r.Indent(t).Left + 4; }
};

constexpr double Near = 1e-9;
// Half a pixel in centimetres, about 0.013, for positions that pass through whole pixels.
constexpr double HalfPixel = 0.5 * 2.54 / 96;

} // namespace

// --- Tabs --------------------------------------------------------------------

TEST_F(RulerMouse, AClickBetweenTheMarginsAddsALeftTab) {
    Press(300, 12);
    EXPECT_EQ(r.Tabs().Count(), 1);
    EXPECT_TRUE(events.empty()); // reported on release
    Release(300, 12);
    ASSERT_EQ(r.Tabs().Count(), 1);
    EXPECT_EQ(r.Tabs()[0].GetAlign(), taLeftAlign);
    // 290 is the click at 300 less the page's start at 10. That is about 7.67 cm from the page
    // edge, or 5.13 cm from the margin.
    EXPECT_NEAR(r.Tabs()[0].GetPosition(), 290 / (96 / 2.54) - 2.54, Near);
    // The order matters to listeners: first the change, then the release, then the click on the
    // new tab.
    EXPECT_EQ(events, (std::vector<std::string>{"tab", "release", "tabClick0"}));
    EXPECT_TRUE(Dark(shown, 300, 10)); // its glyph
}

TEST_F(RulerMouse, SnappedTabsLandOnQuarterCentimetresFromTheMargin) {
    r.TabSettings.SetOptions(r.TabSettings.GetOptions() + TTabOptions{toSnapToRuler});
    Press(300, 8);
    Release(300, 8);
    // The same click without snapping gives about 5.13, and the nearest quarter is 5.25.
    EXPECT_NEAR(r.Tabs()[0].GetPosition(), 5.25, HalfPixel);
}

TEST_F(RulerMouse, AClickOnAMarginAddsATabOnlyWhenEnabled) {
    // x 50 lies in the left margin, between the page's start at 10 and the margin at 106. With the
    // default setting this counts as a click on the margin. Once enabled it adds a tab, whose
    // position is negative because positions count from the margin. When disabled, even a click
    // between the margins adds nothing.
    Press(50, 8);
    Release(50, 8);
    EXPECT_EQ(r.Tabs().Count(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"marginClick2"}));
    r.TabSettings.AddTabOnLeftClick = taEnabled;
    Press(50, 8);
    Release(50, 8);
    EXPECT_EQ(r.Tabs().Count(), 1);
    EXPECT_LT(r.Tabs()[0].GetPosition(), 0);
    r.TabSettings.AddTabOnLeftClick = taDisabled;
    Press(300, 8);
    Release(300, 8);
    EXPECT_EQ(r.Tabs().Count(), 1);
}

TEST_F(RulerMouse, NoTabBeyondMaxTabs) {
    // Fills the list to its default limit. At 0.1 cm apart the tabs end near x 223, so the press
    // at 600 meets none of them and would otherwise add a new one.
    for (int i = 0; i < 32; ++i)
        r.Tabs().Add().SetPosition(0.1L * i);
    Paint();
    events.clear();
    Press(600, 8);
    Release(600, 8);
    EXPECT_EQ(r.Tabs().Count(), 32);
    EXPECT_EQ(r.DragKind(), diNone);
}

TEST_F(RulerMouse, DraggingATabMovesIt) {
    r.Tabs().Add().SetPosition(2.54);
    Paint();
    events.clear();
    // A tab at 2.54 cm stands 96 pixels after the margin, at 202. Moving it 48 pixels adds 1.27
    // cm.
    Drag(202, 12, 250, 12);
    EXPECT_NEAR(r.Tabs()[0].GetPosition(), 2.54 + 48 / (96 / 2.54), Near);
    EXPECT_EQ(events, (std::vector<std::string>{"tab", "release", "tabClick0"}));
}

TEST_F(RulerMouse, ATabDraggedOffTheRulerIsRemoved) {
    r.Tabs().Add().SetPosition(2.54);
    Paint();
    events.clear();
    Press(202, 12);
    // The control is 25 pixels high, so y 30 is outside it. The tab is only marked here and stays
    // in the list until the release.
    Move(210, 30); // below the control
    EXPECT_TRUE(r.Tabs()[0].Deleting);
    EXPECT_EQ(host.screenCursor, r.TabSettings.GetDeleteCursor());
    EXPECT_EQ(At(shown, 210, 15), RGBOf(gui::clBtnFace)); // drawn in the face colour
    Release(210, 30);
    EXPECT_EQ(r.Tabs().Count(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"tab", "release"})); // no click
    EXPECT_EQ(host.screenCursor, gui::crDefault);
}

TEST_F(RulerMouse, ATabDraggedBackOntoTheRulerStays) {
    r.Tabs().Add().SetPosition(2.54);
    Paint();
    Press(202, 12);
    Move(210, 30);
    // Coming back inside clears the mark, so only the place of the release decides whether the tab
    // goes.
    Move(220, 12);
    EXPECT_FALSE(r.Tabs()[0].Deleting);
    Release(220, 12);
    EXPECT_EQ(r.Tabs().Count(), 1);
}

TEST_F(RulerMouse, TheTabMenuSetsTheAlignment) {
    r.TabSettings.SetOptions(r.TabSettings.GetOptions() + TTabOptions{toAdvancedTabs});
    r.Tabs().Add().SetPosition(2.54);
    Paint();
    Press(203, 12, {}, gui::mbRight);
    Release(203, 12, gui::mbRight);
    // The right press just asks the host for a menu at the mouse position. The choice comes back
    // later through TabAlignMenuClick as an index into TabMenuItems, and is applied to the tab
    // that TabMenuTag() names.
    EXPECT_EQ(host.menuX, 203);
    EXPECT_EQ(r.TabMenuTag(), 0);
    ASSERT_EQ(TabMenuItems.size(), 5u);
    EXPECT_EQ(r.RulerTexts.GetText(TabMenuItems[1].TextIndex), "Center align");
    r.TabAlignMenuClick(1);
    EXPECT_EQ(r.Tabs()[0].GetAlign(), taCenterAlign);
}

// --- Indents -----------------------------------------------------------------

TEST_F(RulerMouse, DraggingTheFirstMarkerKeepsTheOtherLines) {
    Drag(106, 3, 154, 3);
    EXPECT_NEAR(r.GetFirstIndent(), 1.27, Near);
    // The left indent is relative to the first line, so it must fall by the 1.27 the first line
    // gained for the other lines to stay at the margin.
    EXPECT_NEAR(r.GetLeftIndent(), -1.27, Near);
    EXPECT_EQ(events.back(), "indentClick1");
}

TEST_F(RulerMouse, IndentDragsWriteTheirValues) {
    struct Case {
        TIndentType marker;
        int x, y, to;
        double first, left, right;
    };
    // The height picks the marker where several share one x: 3 is First, 15 Left or Right, 21
    // Both. Each drag covers 48 pixels, 1.27 cm. Both changes only the first indent, since the
    // left indent is relative and the other lines follow by themselves.
    for (const Case& c :
         {Case{itLeft, 106, 15, 154, 0, 1.27, 0}, Case{itBoth, 106, 21, 154, 1.27, 0, 0},
          Case{itRight, 730, 15, 682, 0, 0, 1.27}}) {
        // A new ruler for each case keeps one drag from changing where the next must press. It has
        // no host and is rendered once before the mouse events.
        TRuler t;
        t.Resize(900, 25);
        Render(t);
        t.MouseDown(gui::mbLeft, {}, c.x, c.y);
        t.MouseMove({}, c.to, c.y);
        t.MouseUp(gui::mbLeft, {}, c.to, c.y);
        EXPECT_NEAR(t.GetFirstIndent(), c.first, Near) << c.marker;
        EXPECT_NEAR(t.GetLeftIndent(), c.left, Near) << c.marker;
        EXPECT_NEAR(t.GetRightIndent(), c.right, Near) << c.marker;
    }
}

TEST_F(RulerMouse, TheLeftMarkerTakesTheBothMarkerAndTheBothMarkerTheFirst) {
    // The first line stands at 106 + 48 = 154 and the other lines at 106, so the markers are apart
    // and it shows which ones move together.
    r.SetFirstIndent(1.27);
    r.SetLeftIndent(-1.27); // a hanging paragraph: the other lines at the margin
    Paint();
    Press(106, 15);
    Move(130, 15);
    EXPECT_EQ(r.Indent(itBoth).Left, r.Indent(itLeft).Left);
    EXPECT_EQ(HotSpot(itFirst), 154); // the first line stays
    Release(130, 15);
    Press(130, 21); // the Both marker, now at 130
    Move(150, 21);
    EXPECT_EQ(HotSpot(itFirst), 174); // moved by the same 20 pixels
    EXPECT_EQ(HotSpot(itLeft), 150);
    Release(150, 21);
    // Measured from the margin at 106: the first line at 174 is 68 pixels in, the other lines at
    // 150 are 44.
    EXPECT_NEAR(r.GetFirstIndent(), 68 / (96 / 2.54), Near);
    EXPECT_NEAR(r.GetFirstIndent() + r.GetLeftIndent(), 44 / (96 / 2.54), Near);
}

TEST_F(RulerMouse, IndentsKeepAMarkerGapAndStayWithinTheMargins) {
    Press(106, 3);
    Move(800, 3);
    // However far the mouse goes, the First marker stops 12 pixels short of the Right one, so the
    // two never overlap.
    EXPECT_EQ(r.Indent(itFirst).Left, r.Indent(itRight).Left - r.MarkerGap());
    Move(20, 3);
    EXPECT_EQ(HotSpot(itFirst), 106);
    Release(20, 3);
    EXPECT_EQ(r.GetFirstIndent(), 0);
    // Leaves out the option that keeps indents within the margins, so the same drag now passes the
    // margin at 106 and follows the mouse to 20.
    r.IndentSettings.SetOptions({ioShowFirstIndent, ioShowLeftIndent, ioShowRightIndent});
    Press(106, 3);
    Move(20, 3);
    EXPECT_EQ(HotSpot(itFirst), 20);
}

TEST_F(RulerMouse, AReleaseAwayFromTheMarkerFiresNoClick) {
    Press(106, 3);
    Move(150, 3);
    // The release is at the marker's x but below it. The new indent is kept and reported, and only
    // the click is missing.
    Release(150, 20);
    EXPECT_EQ(events, (std::vector<std::string>{"indent", "release"}));
}

TEST_F(RulerMouse, ADoubleClickNamesTheIndentPressedFirst) {
    Press(106, 3);
    Release(106, 3);
    // The second press carries ssDouble. After its release the last event is the double click, not
    // another "indentClick1".
    Press(106, 3, {gui::ssDouble});
    Release(106, 3);
    EXPECT_EQ(events.back(), "indentDbl1");
}

TEST_F(RulerMouse, GhostMarkersStayWhileAnIndentIsDragged) {
    r.SetOptions(r.GetOptions() + TRulerOptions{roItemsShowLastPos});
    Press(106, 3);
    Move(200, 3);
    // 102 is the left edge of the First marker before the drag (106 - 4). The outline is drawn
    // there while the marker itself is at 200, and is gone after the release.
    EXPECT_EQ(At(shown, 102, 0), RGBOf(gui::clBtnShadow)); // the ghost's outline
    Release(200, 3);
    EXPECT_NE(At(shown, 102, 0), RGBOf(gui::clBtnShadow));
}

// --- Margins -----------------------------------------------------------------

TEST_F(RulerMouse, DraggingAMarginGripSetsTheMargin) {
    Drag(106, 8, 144, 8);
    // The grip ends 134 pixels from the page's start, about 3.55 cm. The right margin is measured
    // from the other edge, so its drag is checked as the page width less 682 pixels.
    EXPECT_NEAR(r.GetLeftMargin(), 134 / (96 / 2.54), Near);
    EXPECT_EQ(events, (std::vector<std::string>{"margin", "release", "marginClick2"}));
    events.clear();
    Drag(730, 8, 692, 8);
    EXPECT_NEAR(r.GetRightMargin(), 21.59 - 682 / (96 / 2.54), Near);
}

TEST_F(RulerMouse, TheLeftMarginStopsBeforeTheIndentsMeetTheRightMarker) {
    // A right indent of 15 cm brings the Right marker to about x 163, close enough for the left
    // margin to run into it.
    r.SetRightIndent(15);
    Paint();
    const int right = r.Indent(itRight).Left;
    Press(106, 8);
    Move(700, 8);
    // The indents at the margin travel with it, so the margin has to stop a marker gap before the
    // point of the Right marker, which is its left edge plus 4.
    EXPECT_EQ(r.MarginPos(mtLeft), right + 4 - r.MarkerGap());
    Release(700, 8);
}

TEST_F(RulerMouse, HoverHintsAndCursors) {
    // The program's own hint is replaced while the mouse is over an item and must return once it
    // leaves, along with the default cursor.
    r.Hint = "own";
    r.MouseMove({}, 50, 8); // margin area
    EXPECT_TRUE(host.hints.empty());
    r.MouseMove({}, 106, 8); // left grip
    EXPECT_EQ(host.hints, (std::vector<std::string>{"Left margin"}));
    EXPECT_EQ(host.controlCursor, gui::crSizeWE);
    // Straight onto the First marker the window gets the new hint; moving
    // on over the marker does not show it again.
    r.MouseMove({}, 106, 3);
    r.MouseMove({}, 107, 3);
    EXPECT_EQ(r.Hint, "First Indent");
    EXPECT_EQ(host.hints, (std::vector<std::string>{"Left margin", "First Indent"}));
    r.MouseMove({}, 300, 8);
    EXPECT_EQ(r.Hint, "own");
    EXPECT_EQ(host.hints.back(), "own");
    EXPECT_EQ(host.controlCursor, gui::crDefault);
}

// --- Lists -------------------------------------------------------------------

TEST_F(RulerMouse, LevelButtonsReportTheirDirection) {
    // The direction arrives through a virtual method, so a small subclass records it.
    struct LevelRuler : TRuler {
        std::vector<int> ups;
        void DoLevelButtonUp(int d) override { ups.push_back(d); }
    } t;
    t.Resize(900, 25);
    t.ListEditor().SetActive(true);
    Render(t);
    const int both = t.Indent(itBoth).Left;
    // With the list editor active, the level buttons lie 8 pixels to either side of the Both
    // marker. The 4 aims at the middle of each: the left one reports -1, the right one 1. Neither
    // starts a drag.
    for (int x : {both - 8 + 4, both + 8 + 4}) {
        t.MouseDown(gui::mbLeft, {}, x, 21);
        t.MouseUp(gui::mbLeft, {}, x, 21);
    }
    EXPECT_EQ(t.ups, (std::vector<int>{-1, 1}));
    EXPECT_EQ(t.DragKind(), diNone);
}

// --- Tables ------------------------------------------------------------------

namespace {
// Columns of 2.54, 2.54 and 5.08 cm from the margin: borders at 106 and 490,
// separators at 202 and 298; the caret in the last cell.
void MakeTable(TRuler& t) {
    TRulerTableEditor& te = t.TableEditor();
    te.Cells().BeginUpdate();
    for (TRulerFloat w : {2.54L, 2.54L, 5.08L})
        te.Cells().Add().SetCellWidth(w);
    te.Cells().EndUpdate();
    te.SetTableWidth(10.16);
    // The paragraph's indents are laid out inside the current cell. Choosing the last one keeps
    // them away from the separator at 202, whose range they would otherwise limit.
    te.CellIndex = 2;
    te.SetActive(true);
}
} // namespace

TEST_F(RulerMouse, DraggingAColumnSeparatorNarrowsTheNextColumn) {
    MakeTable(r);
    Paint();
    events.clear();
    // 48 pixels are 1.27 cm: column 0 grows to 3.81 and column 1 shrinks to 1.27, so the table
    // keeps its width.
    Drag(202, 8, 250, 8);
    TRulerTableEditor& te = r.TableEditor();
    EXPECT_NEAR(te.Cells()[0].GetCellWidth(), 3.81, Near);
    EXPECT_NEAR(te.Cells()[1].GetCellWidth(), 1.27, Near);
    EXPECT_NEAR(te.Cells()[2].GetCellWidth(), 5.08, Near);
    // Left is the left edge of a separator's zone, 4 pixels before the line: 298 - 4 = 294.
    EXPECT_EQ(te.Cells()[1].Left, 294); // the separator after it stays
    EXPECT_NEAR(te.SizeDelta, 1.27, Near);
    EXPECT_NEAR(te.GetTableWidth(), 10.16, Near);
    EXPECT_EQ(events, (std::vector<std::string>{"column", "release", "columnClick0"}));
}

TEST_F(RulerMouse, WithShiftTheColumnsAfterMoveAndTheTableGrows) {
    MakeTable(r);
    Paint();
    // Shift is given at the press alone. The later separator and the right border then move by the
    // same 48 pixels while the drag is still going on, before any width is written.
    Press(202, 8, {gui::ssShift});
    Move(250, 8);
    EXPECT_EQ(r.TableEditor().Cells()[1].Left, 294 + 48);
    EXPECT_EQ(r.TableEditor().BorderX(btRight), 486 + 48);
    Release(250, 8);
    TRulerTableEditor& te = r.TableEditor();
    EXPECT_NEAR(te.GetTableWidth(), 10.16 + 1.27, Near);
    EXPECT_NEAR(te.Cells()[0].GetCellWidth(), 3.81, Near);
    EXPECT_TRUE(te.ResizeTable);            // for whoever resizes the document's table
    EXPECT_EQ(te.DragPos, te.DragStartPos); // no shift remains
}

TEST_F(RulerMouse, ASeparatorKeepsAMarkerGapFromItsNeighbours) {
    MakeTable(r);
    Paint();
    Press(202, 8);
    Move(600, 8);
    // Both limits compare left edges: 294 - 12 = 282 towards the next separator, 102 + 12 = 114
    // from the left border. A column can thus not be dragged to nothing.
    EXPECT_EQ(r.TableEditor().Cells()[0].Left, 294 - r.MarkerGap());
    Move(50, 8);
    EXPECT_EQ(r.TableEditor().Cells()[0].Left, 102 + r.MarkerGap());
    Release(50, 8);
}

TEST_F(RulerMouse, ASeparatorStaysClearOfTheCurrentCellsIndents) {
    MakeTable(r);
    r.TableEditor().CellIndex = 0;
    Paint();
    const int right = r.Indent(itFirst).Left; // the first line at the cell's start
    Press(202, 8);
    Move(50, 8);
    // The first 4 goes from the marker's left edge to its point, the second goes back from the
    // separator's line to its left edge. The gap is then added between the two.
    EXPECT_EQ(r.TableEditor().Cells()[0].Left, right + 4 - 4 + r.MarkerGap());
    Release(50, 8);
}

TEST_F(RulerMouse, TheRightBorderResizesTheLastColumn) {
    MakeTable(r);
    Paint();
    events.clear();
    // The last column has no neighbour to take width from, so the table grows with it: 5.08
    // becomes 6.35 and 10.16 becomes 11.43.
    Drag(490, 8, 538, 8);
    TRulerTableEditor& te = r.TableEditor();
    EXPECT_NEAR(te.GetTableWidth(), 10.16 + 1.27, Near);
    EXPECT_NEAR(te.Cells()[2].GetCellWidth(), 5.08 + 1.27, Near);
    EXPECT_NEAR(te.Cells()[0].GetCellWidth(), 2.54, Near);
    EXPECT_EQ(events, (std::vector<std::string>{"column", "release", "borderClick3"}));
}

TEST_F(RulerMouse, AMergedCellHasNoSeparator) {
    TRulerTableEditor& te = r.TableEditor();
    // The pair of 5.08 and -1 counts as one column that ends 7.62 cm after the margin, at x 394.
    for (TRulerFloat w : {2.54L, 5.08L, -1.0L, 2.54L})
        te.Cells().Add().SetCellWidth(w);
    te.SetTableWidth(10.16);
    te.SetActive(true);
    Paint();
    EXPECT_EQ(te.ColumnAt(202, 8), 0);
    // The separator belongs to the first cell of the pair, not to the merged one. HitTest has to
    // give the same index, since a press relies on it.
    EXPECT_EQ(te.ColumnAt(394, 8), 1); // after the merged pair
    int index;
    EXPECT_EQ(r.HitTest(394, 8, index), Zone(hzTableColumn));
    EXPECT_EQ(index, 1);
    // Inside the merged pair there is nothing to grab, so the answer is -1.
    EXPECT_EQ(te.ColumnAt(298, 8), -1);
}

TEST_F(RulerMouse, RowsAndTheTopMarginOnAVerticalRuler) {
    r.SetRulerType(rtVertical);
    TRulerTableEditor& te = r.TableEditor();
    te.Rows().Add().SetRowHeight(1.27);
    te.Rows().Add().SetRowHeight(1.27);
    te.SetTableHeight(2.54);
    te.SetActive(true);
    r.OnTableRowChanged = [this](TCustomRuler&) { events.push_back("row"); };
    Paint();
    events.clear();
    // A vertical ruler reads y as the horizontal one reads x: the top margin is at 106 and the
    // first row ends 48 pixels lower, at 154. The row grows without Shift, the next row keeps its
    // height and the table gets taller.
    Drag(12, 154, 12, 202); // the first row separator, 1.27 cm down
    EXPECT_NEAR(te.Rows()[0].GetRowHeight(), 2.54, Near);
    EXPECT_NEAR(te.Rows()[1].GetRowHeight(), 1.27, Near);
    EXPECT_NEAR(te.GetTableHeight(), 3.81, Near);
    EXPECT_EQ(events.front(), "row");
    Drag(12, 106, 12, 144); // the top margin's grip
    EXPECT_NEAR(r.GetTopMargin(), 134 / (96 / 2.54), Near);
}

TEST_F(RulerMouse, TheLeftBorderMovesTheWholeTable) {
    // The hit test never offers the left border; the table editor still
    // drags it when asked.
    MakeTable(r);
    Paint();
    TRulerTableEditor& te = r.TableEditor();
    te.Press(Zone(hzLeftBorder), -1, false, 106, 8);
    te.Drag(130, 8);
    Paint();
    EXPECT_EQ(te.BorderX(btRight), 486 + 24); // the right border follows
    // The drag began in the table editor, yet the release goes through the ruler, which writes the
    // result and ends the drag. The 24 pixels moved are 0.635 cm.
    r.MouseUp(gui::mbLeft, {}, 130, 8);
    EXPECT_NEAR(te.GetTableLeft(), 0.635, Near);
    EXPECT_NEAR(te.GetTableWidth(), 10.16, Near);
    EXPECT_EQ(r.DragKind(), diNone);
}

TEST_F(RulerMouse, RightToLeftMirrorsIndentsInsideTheCurrentCell) {
    MakeTable(r);
    r.SetBiDiModeRuler(bmRightToLeft);
    r.TableEditor().SetFirstIndent(0.635); // 24 pixels from the cell's start side
    Paint();
    const TRect cell = r.TableEditor().CellRect(2);
    // The first line now starts from the right side of the cell, so its 24 pixels are taken off
    // the right edge, and the right indent of 0 lies at the left edge.
    EXPECT_EQ(HotSpot(itFirst), cell.Right - 24);
    EXPECT_EQ(HotSpot(itRight), cell.Left);
    EXPECT_EQ(r.TableEditor().BorderX(btLeft),
              r.MarginPos(mtLeft) - 4); // from the physical left margin
}

TEST_F(RulerMouse, AShiftDragReleasedBeforeARepaintStillGrowsTheTable) {
    MakeTable(r);
    Paint();
    // Calls the ruler directly because the helpers paint after each event. The release has to take
    // the new width from the drag itself and not from positions that a repaint would have brought
    // up to date.
    r.MouseDown(gui::mbLeft, {gui::ssShift}, 202, 8);
    r.MouseMove({}, 250, 8);
    r.MouseUp(gui::mbLeft, {}, 250, 8); // no paint in between
    EXPECT_NEAR(r.TableEditor().GetTableWidth(), 10.16 + 1.27, Near);
}
