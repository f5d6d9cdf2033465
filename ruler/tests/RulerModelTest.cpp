// The ruler's model: units and conversions, the clamping setters, tabs,
// the printer's page size and the table editor's cell arithmetic.
#include "ruler/Ruler.h"

#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace ruler;

namespace {

// Checks the ruler's arithmetic through its setters and getters alone, with no host and no mouse.
// GoogleTest builds a new fixture for every test, so the ruler `r` starts from its defaults and
// the four counters start at zero. SetUp hooks the counters to the ruler's change callbacks, and a
// test then sets values, reads them back and, where it matters, compares a counter. Tests that
// need other starting conditions build a second ruler of their own. The table tests fill the
// editor that belongs to `r` and follow what one moved separator does to its neighbours.
class RulerModel : public GuiTest {
protected:
    TRuler r;
    int indentEvents = 0, marginEvents = 0, tabEvents = 0, columnEvents = 0;
    void SetUp() override {
        GuiTest::SetUp();
        r.OnIndentChanged = [this](TCustomRuler&) { ++indentEvents; };
        r.OnMarginChanged = [this](TCustomRuler&) { ++marginEvents; };
        r.OnTabChanged = [this](TCustomRuler&) { ++tabEvents; };
        r.OnTableColumnChanged = [this](TCustomRuler&) { ++columnEvents; };
    }
    // The tab is added first and positioned afterwards, so SetPosition is what brings it to its
    // sorted place.
    void AddTab(TRulerFloat position) { r.Tabs().Add().SetPosition(position); }
    std::vector<TRulerFloat> TabPositions() {
        std::vector<TRulerFloat> v;
        for (int i = 0; i < r.Tabs().Count(); ++i)
            v.push_back(r.Tabs()[i].GetPosition());
        return v;
    }
};

// Tolerance for values that went through a unit or pixel conversion. Values that are stored or
// clamped to a plain number are compared with EXPECT_EQ.
constexpr double Near = 1e-9;

} // namespace

TEST_F(RulerModel, StartsAsALetterPageInCentimetres) {
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(r.Height(), 25);
    EXPECT_NEAR(r.GetPageWidth(), 21.59, Near);
    EXPECT_NEAR(r.GetPageHeight(), 27.94, Near);
    EXPECT_NEAR(r.GetLeftMargin(), 2.54, Near);
    // Scales are per program unit, here the centimetre: 96 pixels to the inch give about 37.8
    // pixels per centimetre.
    EXPECT_NEAR(r.PixelsPerUnit(), 96 / 2.54, Near);
    EXPECT_NEAR(r.PointsPerUnit(), 72 / 2.54, Near);
    EXPECT_EQ(r.MarkerGap(), 12);
    EXPECT_NEAR(r.GetDefaultTabWidth(), 1.27, Near);
    EXPECT_EQ(r.GetInset(), 10);
    TRuler owned(true);
    EXPECT_EQ(owned.GetLeftMargin(), 0);
}

TEST_F(RulerModel, MarginsAreClampedToThePage) {
    struct Case {
        TMarginType margin;
        TRulerFloat value, expected;
    };
    // A margin runs from 0 up to the page size less the opposite margin, which is 2.54 by default:
    // 21.59 - 2.54 = 19.05 across and 27.94 - 2.54 = 25.4 down. Each case takes a fresh ruler,
    // since a margin left by an earlier case would shift the limit of the opposite one.
    for (const Case& c : {Case{mtLeft, -1, 0}, Case{mtLeft, 30, 19.05}, Case{mtRight, 30, 19.05},
                          Case{mtTop, 30, 25.4}, Case{mtBottom, -0.5, 0}, Case{mtLeft, 3, 3}}) {
        TRuler fresh;
        fresh.SetMargin(c.margin, c.value);
        EXPECT_NEAR(fresh.GetMargin(c.margin), c.expected, Near)
            << c.margin << " " << double(c.value);
    }
}

// Setting the value a property already has must be silent, so two equal calls count as one change.
TEST_F(RulerModel, AnEqualValueFiresNoEvent) {
    r.SetLeftMargin(3);
    r.SetLeftMargin(3);
    r.SetFirstIndent(1);
    r.SetFirstIndent(1);
    EXPECT_EQ(marginEvents, 1);
    EXPECT_EQ(indentEvents, 1);
}

TEST_F(RulerModel, ClampedFirstIndentKeepsTheOtherLines) {
    r.SetLeftIndent(2);
    // What the clamp cuts off the first indent goes into the left indent, so the other lines land
    // where the full request would have put them. Here -1 becomes 0 and the left indent drops from
    // 2 to 1. Next, 20 becomes 16.51 and the left indent grows by 3.49 to 4.49, which keeps the
    // sum at 21.
    r.SetFirstIndent(-1);
    EXPECT_EQ(r.GetFirstIndent(), 0);
    EXPECT_NEAR(r.GetLeftIndent(), 1, Near);
    r.SetFirstIndent(20); // past the text width of 16.51
    EXPECT_NEAR(r.GetFirstIndent(), 16.51, Near);
    EXPECT_NEAR(r.GetFirstIndent() + r.GetLeftIndent(), 20 + 1, Near);
    // Without keeping within margins the first line may reach the page edge.
    TRuler free;
    // With an empty option set the lower limit is the page edge, which lies one left margin (2.54)
    // before the text, so -3 stops at -2.54.
    free.IndentSettings.SetOptions({});
    free.SetFirstIndent(-3);
    EXPECT_NEAR(free.GetFirstIndent(), -2.54, Near);
}

// The left indent is an offset from the first line, so the other lines stand at first + left. That
// sum is what gets clamped: with the first line at 1, a request of -5 stops at -1 (sum 0), and 50
// stops at 13.51 (sum 14.51, where the right indent of 2 begins).
TEST_F(RulerModel, LeftIndentIsRelativeToTheFirstLine) {
    r.SetFirstIndent(1);
    r.SetLeftIndent(-1); // a hanging first line, the others at the margin
    EXPECT_NEAR(r.GetFirstIndent() + r.GetLeftIndent(), 0, Near);
    r.SetLeftIndent(-5);
    EXPECT_NEAR(r.GetLeftIndent(), -1, Near);
    r.SetRightIndent(2);
    r.SetLeftIndent(50); // not past the right indent
    EXPECT_NEAR(r.GetFirstIndent() + r.GetLeftIndent(), 16.51 - 2, Near);
}

TEST_F(RulerModel, RightIndentStaysRightOfTheFirstLine) {
    r.SetFirstIndent(4);
    r.SetRightIndent(-1);
    EXPECT_EQ(r.GetRightIndent(), 0);
    // The largest right indent is the text width less the first indent: 16.51 - 4 = 12.51.
    r.SetRightIndent(15);
    EXPECT_NEAR(r.GetRightIndent(), 21.59 - 2.54 - 2.54 - 4, Near);
}

TEST_F(RulerModel, ChangingTheProgramUnitKeepsPhysicalSizes) {
    AddTab(5.08);
    r.SetFirstIndent(1.27);
    // Changing the unit rewrites the stored numbers so that lengths on paper stay the same: 2.54
    // cm becomes 1 inch, and the tab at 5.08 cm becomes 2. The same margin then reads 72 in
    // points, compared more loosely because it has been converted twice.
    r.SetUnitsProgram(ruInches);
    EXPECT_NEAR(r.GetLeftMargin(), 1, Near);
    EXPECT_NEAR(r.GetPageWidth(), 8.5, Near);
    EXPECT_NEAR(r.Tabs()[0].GetPosition(), 2, Near);
    EXPECT_NEAR(r.GetFirstIndent(), 0.5, Near);
    EXPECT_NEAR(r.PixelsPerUnit(), 96, Near);
    EXPECT_NEAR(r.GetDefaultTabWidth(), 0.5, Near);
    r.SetUnitsProgram(ruPoints);
    EXPECT_NEAR(r.GetLeftMargin(), 72, 1e-6);
}

// Zero and negative widths are dropped, not clamped: the last good value stays, first the default
// 1.27 and then 2.
TEST_F(RulerModel, DefaultTabWidthIgnoresNonPositiveValues) {
    r.SetDefaultTabWidth(0);
    EXPECT_NEAR(r.GetDefaultTabWidth(), 1.27, Near);
    r.SetDefaultTabWidth(2);
    r.SetDefaultTabWidth(-1);
    EXPECT_EQ(r.GetDefaultTabWidth(), 2);
}

TEST_F(RulerModel, TabsStaySortedAndMaxTabsCutsTheTail) {
    for (TRulerFloat p : {3.0L, 1.0L, 2.0L, 5.0L, 4.0L})
        AddTab(p);
    EXPECT_EQ(TabPositions(), (std::vector<TRulerFloat>{1, 2, 3, 4, 5}));
    // Moving a tab sorts the list again, so an index does not keep naming the same tab: after this
    // call Tabs()[0] is the one at 2. SetMaxTabs then drops from the far end, leaving 2 and 3.
    r.Tabs()[0].SetPosition(4.5);
    EXPECT_EQ(TabPositions(), (std::vector<TRulerFloat>{2, 3, 4, 4.5, 5}));
    r.SetMaxTabs(2);
    EXPECT_EQ(TabPositions(), (std::vector<TRulerFloat>{2, 3}));
    EXPECT_GT(tabEvents, 0);
}

TEST_F(RulerModel, TabOptionsWithoutAdvancedTabsMakeEveryTabLeftAligned) {
    AddTab(1);
    r.TabSettings.SetOptions({toAdvancedTabs});
    r.Tabs()[0].SetAlign(taDecimalAlign);
    // Replacing the options with a set that lacks toAdvancedTabs resets the alignment stored in
    // existing tabs, not just that of new ones.
    r.TabSettings.SetOptions({toShowDefaultTabs});
    EXPECT_EQ(r.Tabs()[0].GetAlign(), taLeftAlign);
}

TEST_F(RulerModel, RightToLeftSwapsLeftAndRightTabGlyphsAndMargins) {
    AddTab(1);
    r.SetLeftMargin(1);
    r.SetRightMargin(2);
    r.SetBiDiModeRuler(bmRightToLeft);
    EXPECT_EQ(r.Tabs()[0].DisplayAlign(), taRightAlign);
    // Read from right to left, the starting side is the right one, so the start margin is the
    // right margin.
    EXPECT_EQ(r.StartMargin(), 2);
    // A span of 10 pixels at 100 is mirrored in the 600 pixel width: its far end becomes its
    // start, and the extra 1 accounts for pixels being counted from 0, which gives 489. Mirroring
    // twice returns the first value: 37 to 562 and back to 37.
    EXPECT_EQ(r.LogicalX(100, 10), 600 - 100 - 10 - 1);
    EXPECT_EQ(r.LogicalX(r.LogicalX(37, 0), 0), 37);
}

TEST_F(RulerModel, TurningTheRulerSwapsItsSize) {
    r.SetRulerType(rtVertical);
    EXPECT_EQ(r.Width(), 25);
    EXPECT_EQ(r.Height(), 600);
}

TEST_F(RulerModel, WithoutPrinterOptionsThePageIsLetter) {
    class NoPrinter : public TRuler {
    public:
        NoPrinter() : TRuler(true) {}
    } loaded;
    // With no options set, Loaded() puts the letter size in place of the page width of 10 stored
    // while loading.
    loaded.SetOptions({});
    loaded.BeginLoading();
    loaded.SetPageWidth(10);
    loaded.Loaded();
    EXPECT_NEAR(loaded.GetPageWidth(), 21.59, Near);
    EXPECT_NEAR(loaded.GetPageHeight(), 27.94, Near);
}

TEST_F(RulerModel, LoadingStoresValuesUnclamped) {
    // Between BeginLoading and Loaded the setters store what they are given, out of range or not,
    // and fire no events. Loaded is left out here so that the raw values can be read.
    r.BeginLoading();
    r.SetLeftMargin(-4);
    r.SetFirstIndent(-7);
    EXPECT_EQ(r.GetLeftMargin(), -4);
    EXPECT_EQ(r.GetFirstIndent(), -7);
    EXPECT_EQ(marginEvents + indentEvents, 0);
}

// --- Table editor arithmetic -------------------------------------------------

namespace {
// Replaces all the cells as one batch between BeginUpdate and EndUpdate. A negative width marks a
// cell as merged with the one before it.
void FillCells(TRulerTableEditor& te, std::initializer_list<TRulerFloat> widths) {
    te.Cells().BeginUpdate();
    te.Cells().Clear();
    for (TRulerFloat w : widths)
        te.Cells().Add().SetCellWidth(w);
    te.Cells().EndUpdate();
}
} // namespace

TEST_F(RulerModel, CellPositionsSumBordersAndSpacing) {
    TRulerTableEditor& te = r.TableEditor();
    te.BorderHSpacing = 0.2;
    te.CellBorderWidth = 0.1;
    te.CellHSpacing = 0.4;
    FillCells(te, {2, -1, 3});
    // Each visible cell adds its width plus 0.2 + 0.4, and the 0.2 at either end cancels out: the
    // first separator is at 2 + 0.6 = 2.6, the last at 5 + 2 * 0.6 = 6.2. The merged cell adds
    // nothing, so it shares the position of cell 0.
    EXPECT_NEAR(te.CellPosition(0), 0.2 + 0.2 + 2 + 0.4 - 0.2, Near);
    EXPECT_NEAR(te.CellPosition(1), te.CellPosition(0), Near); // merged: no width of its own
    EXPECT_NEAR(te.CellPosition(2), 0.2 + 2 * (0.2 + 0.4) + 5 - 0.2, Near);
    EXPECT_EQ(te.NextVisibleCell(0), 2);
    EXPECT_EQ(te.PrevVisibleCell(2), 0);
    EXPECT_EQ(te.PrevVisibleCell(0), -1);
    EXPECT_EQ(te.LastVisibleCell(), 2);
}

TEST_F(RulerModel, MovingASeparatorTakesWidthFromTheNextVisibleCell) {
    TRulerTableEditor& te = r.TableEditor();
    FillCells(te, {2, 3, 4});
    // Filling the cells may already have counted events, so the count restarts before the move.
    columnEvents = 0;
    // The separator goes from 2 to 2.5. Column 0 gains 0.5 and column 1 loses it, so their common
    // end stays at 5.
    te.Cells()[0].SetPosition(2.5);
    EXPECT_NEAR(te.Cells()[0].GetCellWidth(), 2.5, Near);
    EXPECT_NEAR(te.Cells()[1].GetCellWidth(), 2.5, Near);
    EXPECT_NEAR(te.CellPosition(1), 5, Near); // the columns after it stay
    EXPECT_NEAR(te.SizeDelta, 0.5, Near);
    EXPECT_EQ(te.ChangedColumn, 0);
    EXPECT_EQ(columnEvents, 1);
}

TEST_F(RulerModel, ASeparatorMovedPastItsNeighbourLeavesItEmptyNotMerged) {
    TRulerTableEditor& te = r.TableEditor();
    FillCells(te, {2, 1, -1, 4});
    // The move needs 3 from a neighbour that is only 1 wide. Its width stops at 0, because a
    // negative one would turn it into a merged cell.
    te.Cells()[0].SetPosition(5);
    EXPECT_EQ(te.Cells()[1].GetCellWidth(), 0); // not negative: not merged
    EXPECT_EQ(te.Cells()[2].GetCellWidth(), -1);
    EXPECT_EQ(te.ChangedColumn, 0);
    // Cell 1 is followed by merged cell 2, so the change is reported for the last cell of the pair
    // and the width is taken from cell 3: 4 - 1 = 3.
    te.Cells()[1].SetPosition(te.Cells()[1].GetPosition() + 1);
    EXPECT_EQ(te.ChangedColumn, 2); // advanced over the merged cell
    EXPECT_NEAR(te.Cells()[3].GetCellWidth(), 3, Near);
}

TEST_F(RulerModel, RowsGrowWithoutShrinkingTheirNeighbours) {
    TRulerTableEditor& te = r.TableEditor();
    te.Rows().Add().SetRowHeight(1);
    te.Rows().Add().SetRowHeight(2);
    // Unlike a column, a row takes nothing from the next one: row 0 grows to 1.5, row 1 keeps its
    // 2 and the rows together get taller.
    te.Rows()[0].SetPosition(1.5);
    EXPECT_NEAR(te.Rows()[0].GetRowHeight(), 1.5, Near);
    EXPECT_NEAR(te.Rows()[1].GetRowHeight(), 2, Near);
    EXPECT_EQ(te.ChangedRow, 0);
}

TEST_F(RulerModel, TableModeSavesAndRestoresTheIndents) {
    TRulerTableEditor& te = r.TableEditor();
    r.SetFirstIndent(1);
    te.SetActive(true);
    // While the table is active its first indent is the ruler's own. Leaving table mode brings
    // back the value from before SetActive(true).
    te.SetFirstIndent(0.5);
    EXPECT_NEAR(r.GetFirstIndent(), 0.5, Near);
    te.SetActive(false);
    EXPECT_NEAR(r.GetFirstIndent(), 1, Near);

    // An editor that is never visible stays inactive whatever SetActive asks for.
    te.SetVisible(tevNever);
    te.SetActive(true);
    EXPECT_FALSE(te.GetActive());
}

TEST_F(RulerModel, TableLeftMovesTheWholeTable) {
    TRulerTableEditor& te = r.TableEditor();
    te.SetTableWidth(10);
    // Position and width are independent: moving the table keeps its width, and resizing it keeps
    // its left edge.
    te.SetTableLeft(2);
    EXPECT_EQ(te.GetTableWidth(), 10);
    te.SetTableWidth(12);
    EXPECT_EQ(te.GetTableLeft(), 2);
}

TEST_F(RulerModel, TextsHaveEnglishDefaultsAndReportChanges) {
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::HintIndentFirst), "First Indent");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::MenuTabWordBar), "Word Bar align");
    int changed = -1;
    r.RulerTexts.OnChange = [&](int i) { changed = i; };
    r.RulerTexts.SetText(TRulerTexts::HintRowMove, "x");
    // The callback receives the index of the changed text, so a listener can update just that one.
    EXPECT_EQ(changed, TRulerTexts::HintRowMove);
}

TEST_F(RulerModel, ZoomStaysWithinItsRange) {
    // Zoom is held between 1 and 10000. The lower limit also keeps the conversion from pixels to
    // units finite, as the next check shows.
    r.SetZoom(0);
    EXPECT_EQ(r.GetZoom(), 1);
    EXPECT_TRUE(std::isfinite(static_cast<double>(r.ZoomedPixelsToUnits(10))));
    r.SetZoom(20000);
    EXPECT_EQ(r.GetZoom(), 10000);
}

TEST_F(RulerModel, AssigningTabsCopiesTheirPositions) {
    AddTab(2);
    r.Tabs()[0].SetColor(gui::clRed);
    TRuler other;
    // Assign makes the second ruler's list match the first, including the colour of the tab and
    // not just its position.
    other.Tabs().Assign(r.Tabs());
    ASSERT_EQ(other.Tabs().Count(), 1);
    EXPECT_EQ(other.Tabs()[0].GetPosition(), 2);
    EXPECT_EQ(other.Tabs()[0].GetColor(), gui::clRed);
}
