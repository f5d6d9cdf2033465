// Painting a table: backgrounds, rules, the five border styles with their
// light and dark sides, corners, hidden sides and the editor's grid, the
// selection colour over pictures and the border event; and PNG goldens of
// tables with every border style, merged cells and backgrounds (kept in
// tests/data; a differing picture is written to build/artifacts, and
// QV_UPDATE_GOLDENS=1 writes the goldens anew).
#include "richtext/table/tests/TableTestSupport.h"

#include "richtext/table/RPTablePainter.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

// The ground the tables are painted on; no colour of theirs.
constexpr gui::TColor kGround = 0x963264;

// A fresh bitmap filled with the ground colour, so a pixel the painter leaves alone reads back as
// kGround. Tests that compare two settings usually take a new Surface for each, since pixels of an
// earlier paint would otherwise remain.
struct Surface {
    Surface(int32_t width, int32_t height) : bitmap(width, height) {
        canvas().Brush.Color = kGround;
        canvas().Brush.Style = gui::bsSolid;
        canvas().FillRect({0, 0, width, height});
    }
    gui::TCanvas& canvas() { return bitmap.Canvas(); }
    gui::TColor At(int32_t x, int32_t y) { return canvas().GetPixel(x, y); }
    gui::TBitmap bitmap;
};

// Turns a colour constant into the plain value that GetPixel gives back. System colours such as
// clBtnShadow have to pass through here before a comparison, while plain ones such as clRed are
// compared directly.
gui::TColor RGBOf(gui::TColor color) {
    return gui::ColorToRGB(color);
}

// A document of a colour of its own.
class TColoredRPData : public TRecordingRPData {
public:
    using TRecordingRPData::TRecordingRPData;
    // The test changes this between two paints to see how the border reacts to the colour behind
    // the table.
    gui::TColor Color = gui::clNone;
    gui::TColor GetColor() const override { return Color; }
};

} // namespace

// Tests add a table, paint it through PaintOn and then probe single pixels. The table is painted
// at the origin, so its layout coordinates are also bitmap coordinates and a width or cell
// position can serve directly as a pixel index.
class TablePaint : public TableTest {
protected:
    // Lays the document out and paints the table at its corner.
    void PaintOn(Surface& s, TRPTableItemInfo& t, bool editable = false) {
        // The layout has to come before the painting. It also fills in FormattingInfo and the cell
        // positions, so tests read those only after PaintOn has run.
        Format(400);
        // The flag is set or cleared on each call, so one table can be painted first as in an
        // editor and then as in a viewer. Other state bits, such as rptsHasSelection, are left as
        // the test set them.
        t.TableState = editable ? t.TableState | rptsInEditor : t.TableState & ~rptsInEditor;
        doc->Editable = editable;
        t.Paint(0, 0, s.canvas(), {0, 0, 400, 300}, false, false, rpcmColor, &sheet);
    }
    // A table without spacing and background, its own border Width wide.
    TRPTableItemInfo* Bordered(TRPTableBorderStyle style, int32_t width) {
        return AddTable(1, 1, [=](TRPTableItemInfo& t) {
            // With no background of its own the table lets the ground show through, so a pixel
            // inside or beside the border can be told from a painted one.
            t.Color = gui::clNone;
            t.BorderStyle = style;
            t.BorderWidth = width;
            t.BorderColor = gui::clRed;
            t.BorderLightColor = gui::clYellow;
            t.BestWidth = 40;
            t.Options.Include(rptoIgnoreContentHeight);
            t.GetCell(0, 0)->BestHeight = 20;
        });
    }
};

TEST_F(TablePaint, ALoweredBorderIsNestedRingsDarkAboveLightBelow) {
    TRPTableItemInfo* t = Bordered(rptbLowered, 3);
    Surface s(100, 100);
    PaintOn(s, *t);
    const int32_t w = t->FormattingInfo.Width, h = t->FormattingInfo.Height;
    // Probing at the middle of each side keeps clear of the corners, where dark and light sides
    // meet.
    const int32_t midX = w / 2, midY = h / 2;
    // Ring k lies k pixels in from each edge. For k = 2 the dark sides are at x = 2 and y = 2, the
    // light ones at w - 3 and h - 3.
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(s.At(k, midY), RGBOf(gui::clBtnShadow)) << k;
        EXPECT_EQ(s.At(midX, k), RGBOf(gui::clBtnShadow)) << k;
        EXPECT_EQ(s.At(w - 1 - k, midY), RGBOf(gui::clBtnHighlight)) << k;
        EXPECT_EQ(s.At(midX, h - 1 - k), RGBOf(gui::clBtnHighlight)) << k;
    }
    // A border 3 wide covers x = 0 to 2, so x = 3 is the first pixel inside it. The next check
    // takes x = w, the first pixel to the right of the table.
    EXPECT_EQ(s.At(3, midY), kGround);
    EXPECT_EQ(s.At(w, midY), kGround);
}

// A light side in the same colour as the page would vanish, so the painter falls back to clBtnFace
// there. The dark sides keep their colour.
TEST_F(TablePaint, RaisedLightSidesStayVisibleOnTheirOwnColour) {
    auto colored = std::make_unique<TColoredRPData>(&sheet);
    // The plain pointer is taken before ownership moves to doc. It lets the test change the colour
    // later and stays valid as long as doc holds this document.
    TColoredRPData* page = colored.get();
    // The document is replaced before the table is made, so that the table is added to the
    // coloured one, and the margins are set up again for it.
    doc = std::move(colored);
    SetUpMargins();
    TRPTableItemInfo* t = Bordered(rptbRaised, 1);
    Surface s(100, 100);
    PaintOn(s, *t);
    EXPECT_EQ(s.At(0, 10), RGBOf(gui::clBtnHighlight));
    page->Color = gui::clBtnHighlight;
    // This paints over the first picture without clearing it. The pixel at x = 0 still holds the
    // highlight colour, so finding clBtnFace there proves that the side was drawn again.
    PaintOn(s, *t);
    EXPECT_EQ(s.At(0, 10), RGBOf(gui::clBtnFace));
    EXPECT_EQ(s.At(t->FormattingInfo.Width - 1, 10), RGBOf(gui::clBtnShadow));
}

TEST_F(TablePaint, OverlappingCornersAndHiddenSides) {
    TRPTableItemInfo* t = Bordered(rptbColor, 2);
    // Only with the top hidden does pixel (1, 0) tell the two corner modes apart. A visible red
    // top would cover it in both.
    t->VisibleBorders->Top = false;
    Surface plain(100, 100);
    PaintOn(plain, *t);
    // Without overlap the second pass of the left side starts lower.
    EXPECT_EQ(plain.At(0, 0), gui::clRed);
    // The left side is drawn in two passes, at x = 0 and x = 1. The second begins at y = 1, so (1,
    // 0) stays ground and (1, 1) is red.
    EXPECT_EQ(plain.At(1, 0), kGround);
    EXPECT_EQ(plain.At(1, 1), gui::clRed);
    t->Options.Include(rptoOverlappingCorners);
    Surface overlap(100, 100);
    PaintOn(overlap, *t);
    // With overlapping corners the second pass begins at y = 0 like the first, although the top
    // side itself is still not drawn.
    EXPECT_EQ(overlap.At(1, 0), gui::clRed);
    EXPECT_EQ(overlap.At(t->FormattingInfo.Width / 2, 0), kGround); // the top is hidden
}

TEST_F(TablePaint, ColouredThreeDStylesUseTheTablesColours) {
    // Bordered sets BorderColor to red and BorderLightColor to yellow. Raised puts the light
    // colour on the left and the dark on the right, and lowered swaps them.
    for (auto [style, topLeft, bottomRight] :
         {std::tuple{rptbRaisedColor, gui::clYellow, gui::clRed},
          std::tuple{rptbLoweredColor, gui::clRed, gui::clYellow}}) {
        doc->Clear();
        TRPTableItemInfo* t = Bordered(style, 1);
        Surface s(100, 100);
        PaintOn(s, *t);
        EXPECT_EQ(s.At(0, 10), topLeft);
        EXPECT_EQ(s.At(t->FormattingInfo.Width - 1, 10), bottomRight);
    }
}

TEST_F(TablePaint, GridLinesOnlyInAnEditor) {
    auto table = [&] { return AddTable(1, 2, [](TRPTableItemInfo& t) { t.Color = gui::clNone; }); };
    TRPTableItemInfo* t = table();
    const gui::TColor grid = RGBOf(gui::clBtnFace);
    // Counts grid-coloured pixels along the table's top row. It reads the width from the last
    // layout, so it may be called only after the table has been painted.
    auto gridPixels = [&](Surface& s) {
        int32_t n = 0;
        for (int32_t x = 0; x < t->FormattingInfo.Width; ++x)
            n += s.At(x, 0) == grid;
        return n;
    };
    Surface editor(400, 100), view(400, 100), readOnly(400, 100), hidden(400, 100);
    PaintOn(editor, *t, true);
    // More than 10 pixels means that a line is there, and fewer than the full width means that it
    // has gaps.
    EXPECT_GT(gridPixels(editor), 10); // dotted
    EXPECT_LT(gridPixels(editor), t->FormattingInfo.Width);
    PaintOn(view, *t, false);
    EXPECT_EQ(gridPixels(view), 0);
    // An editor that is read-only (the help window) shows none either.
    Format(400);
    // PaintOn always changes the editor flag and Editable together. This case needs the flag on
    // and Editable off, so it sets them by hand and calls Paint itself.
    t->TableState |= rptsInEditor;
    doc->Editable = false;
    t->Paint(0, 0, readOnly.canvas(), {0, 0, 400, 300}, false, false, rpcmColor, &sheet);
    EXPECT_EQ(gridPixels(readOnly), 0);
    t->Options.Include(rptoHideGridLines);
    // The state is the same as in the first case, which did show grid lines, so the option alone
    // must account for their absence.
    PaintOn(hidden, *t, true);
    EXPECT_EQ(gridPixels(hidden), 0);
}

TEST_F(TablePaint, NoGridLineWhereTheNeighbourDrawsTheFacingBorder) {
    TRPTableItemInfo* t = AddTable(2, 1, [](TRPTableItemInfo& t) {
        t.Color = gui::clNone;
        t.CellBorderWidth = 1;
        t.CellBorderStyle = rptbColor;
        t.CellBorderColor = gui::clBlue;
        t.CellVSpacing = -1;
        // The lower cell's own top is hidden, so in an editor this is a side where a grid line
        // might be drawn. The upper cell's bottom border already occupies that place and must win.
        t.GetCell(1, 0)->VisibleBorders->Top = false;
    });
    Surface s(400, 100);
    PaintOn(s, *t, true);
    // The line between the cells is the upper cell's bottom, solid blue.
    const TRPTableCellData& lower = *t->GetCell(1, 0);
    const int32_t y = lower.Top - 1;
    // Each pixel is checked, because a dotted grid line over the border would spoil only some of
    // them. Two pixels at either end are left out to avoid the corners.
    for (int32_t x = lower.Left + 2; x < lower.Left + lower.Width - 2; ++x)
        ASSERT_EQ(s.At(x, y), gui::clBlue) << x;
}

TEST_F(TablePaint, TheBorderEventMayDrawInstead) {
    TRPTableItemInfo* t = Bordered(rptbColor, 2);
    int32_t calls = 0;
    // The handler is called once for each border. DoDefault is passed by reference, and setting it
    // to false stops the painter from drawing that border itself.
    t->OnDrawBorder = [&](TRPTableItemInfo&, gui::TCanvas&, int32_t, int32_t, int32_t, int32_t,
                          int32_t, gui::TColor, gui::TColor, gui::TColor, TRPTableBorderStyle, bool,
                          const TRPBooleanRect*, int32_t, int32_t, bool& DoDefault) {
        ++calls;
        DoDefault = false;
    };
    Surface s(100, 100);
    PaintOn(s, *t, true);
    EXPECT_EQ(calls, 2); // the table's border and the cell's
    // The table was painted as in an editor, so an untouched top row shows that neither the border
    // nor a grid line was drawn there.
    for (int32_t x = 0; x < t->FormattingInfo.Width; ++x)
        ASSERT_EQ(s.At(x, 0), kGround) << x;
}

TEST_F(TablePaint, SelectionColourOverCellPictures) {
    gui::TBitmap picture(4, 4);
    picture.Canvas().Brush.Color = gui::clLime;
    picture.Canvas().FillRect({0, 0, 4, 4});
    TRPTableItemInfo* t =
        AddTable(1, 1, [&](TRPTableItemInfo& t) { t.GetCell(0, 0)->SetBackgroundImage(&picture); });
    // The selection is set up by hand as the single cell (0, 0), without going through any
    // selecting code.
    t->TableState |= rptsHasSelection;
    t->SelStartRow = t->SelStartCol = 0;
    // This is a reference and not a copy, so the Left and Top read further down are those of the
    // latest layout.
    const TRPTableCellData& cell = *t->GetCell(0, 0);
    doc->Focused = true;
    // With clNone as the selection colour nothing is laid over the cell, so the lime picture stays
    // visible even though the cell is selected.
    sheet.SelColor = gui::clNone;
    Surface withPicture(400, 100);
    PaintOn(withPicture, *t);
    EXPECT_EQ(withPicture.At(cell.Left + 1, cell.Top + 1), gui::clLime);
    sheet.SelColor = gui::clNavy;
    Surface selected(400, 100);
    PaintOn(selected, *t);
    EXPECT_EQ(selected.At(cell.Left + 1, cell.Top + 1), gui::clNavy);
    // Without the focus the selected cells take the inactive colour.
    doc->Focused = false;
    // SelColor is still navy here, so finding teal shows that the focus decides which of the two
    // colours is used.
    sheet.InactiveSelColor = gui::clTeal;
    Surface inactive(400, 100);
    PaintOn(inactive, *t);
    EXPECT_EQ(inactive.At(cell.Left + 1, cell.Top + 1), gui::clTeal);
}

// Choosing the colour style keeps a loaded picture for a later style, but
// only the colour shows, for the table and for its cells.
TEST_F(TablePaint, TheColourStyleHidesAKeptPicture) {
    gui::TBitmap picture(4, 4);
    // Blue is used for nothing else in this table, so a picture that showed through would fail
    // both colour checks at the end.
    picture.Canvas().Brush.Color = gui::clBlue;
    picture.Canvas().FillRect({0, 0, 4, 4});
    TRPTableItemInfo* t = AddTable(1, 1, [&](TRPTableItemInfo& t) {
        t.Color = gui::clYellow;
        t.SetBackgroundImage(&picture);
        // The style is set after the picture, which is the order under test: switching to the
        // colour style must not drop what was loaded.
        t.SetBackgroundStyle(rpbsColor);
        TRPTableCellData& cell = *t.GetCell(0, 0);
        cell.Color = gui::clRed;
        cell.SetBackgroundImage(&picture);
        cell.SetBackgroundStyle(rpbsColor);
    });
    const TRPTableCellData& cell = *t->GetCell(0, 0);
    // If the pictures had been dropped, the colour checks below would pass without proving
    // anything.
    ASSERT_TRUE(t->GetBackgroundImage() && cell.GetBackgroundImage());
    Surface s(400, 100);
    PaintOn(s, *t);
    EXPECT_EQ(s.At(0, 0), gui::clYellow);
    EXPECT_EQ(s.At(cell.Left + 1, cell.Top + 1), gui::clRed);
}

TEST_F(TablePaint, ARowThatStartsAPageShowsTheBreakWherePageBreaksAreShown) {
    TRPTableItemInfo* t = AddTable(3, 1, [](TRPTableItemInfo& t) {
        t.Color = gui::clNone;
        // The spacing leaves room between the rows, so the break line can be told apart from the
        // cells above and below it.
        t.CellVSpacing = 6;
        t.Rows->GetRow(2)->PageBreakBefore = true;
    });
    sheet.PageBreakColor = gui::clRed;
    // Paints with the option on or off and returns each y at which column x = 20 is red. Nothing
    // else in the table is set to red, so a hit is the page break line.
    const auto breakRows = [&](bool shown) {
        TRPOptions options = doc->GetOptions();
        if (shown)
            options.Include(rpoShowPageBreaks);
        else
            options.Exclude(rpoShowPageBreaks);
        doc->SetOptions(options);
        Surface s(400, 200);
        PaintOn(s, *t);
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < t->FormattingInfo.Height; ++y)
            if (s.At(20, y) == gui::clRed) rows.push_back(y);
        return rows;
    };
    EXPECT_TRUE(breakRows(false).empty());
    const std::vector<int32_t> rows = breakRows(true);
    // This has to stop the test on failure, because rows[0] is read next and must exist.
    ASSERT_EQ(rows.size(), 1u);
    // Between the second and the third row.
    EXPECT_GT(rows[0], t->GetCell(1, 0)->Top + t->GetCell(1, 0)->Height);
    EXPECT_LT(rows[0], t->GetCell(2, 0)->Top);
}

TEST_F(TablePaint, CellsPaintTheirOwnText) {
    TRPTableItemInfo* t = AddTable(1, 2, [](TRPTableItemInfo& t) {
        t.Color = gui::clNone;
        SetCellText(t, 0, 1, "WWWW");
    });
    Surface s(400, 100);
    PaintOn(s, *t);
    // Pixels off the ground inside a cell, away from its borders.
    auto inked = [&](const TRPTableCellData& cell) {
        // The count leaves out 3 pixels along each edge of the cell. As the table has no
        // background colour, what differs from the ground in there is the cell's content.
        int count = 0;
        for (int32_t y = cell.Top + 3; y < cell.Top + cell.Height - 3; ++y)
            for (int32_t x = cell.Left + 3; x < cell.Left + cell.Width - 3; ++x)
                if (s.At(x, y) != kGround) ++count;
        return count;
    };
    // The first cell is empty and must stay clean, which also shows that the second cell's text
    // does not spill into it.
    EXPECT_EQ(inked(*t->GetCell(0, 0)), 0);
    EXPECT_GT(inked(*t->GetCell(0, 1)), 20) << "the text of the second cell, inside it";
}

TEST_F(TablePaint, RulesBetweenRowsAndColumns) {
    TRPTableItemInfo* t = AddTable(2, 2, [](TRPTableItemInfo& t) {
        t.Color = gui::clNone;
        t.VRuleWidth = 1;
        t.VRuleColor = gui::clRed;
        t.HRuleWidth = 1;
        t.HRuleColor = gui::clBlue;
        t.CellHSpacing = 4;
        t.CellVSpacing = 4;
    });
    Surface s(400, 100);
    PaintOn(s, *t);
    const TRPTableItemFormattingInfo& info = t->FormattingInfo;
    // The gap before a column or row is 4 wide, so going back 2 from the start of item 1 lands in
    // its middle, where the rule runs.
    const int32_t x = info.ColStarts.GetItem(1) - 2, y = info.RowStarts.GetItem(1) - 2;
    EXPECT_EQ(s.At(x, 4), gui::clRed);
    EXPECT_EQ(s.At(10, y), gui::clBlue);
}

namespace {

// One picture to compare. Name also forms the file names of the golden and of the differing
// picture, so it must be unique in the list. The field order matters, because the entries are
// filled in by position.
struct Golden {
    const char* Name;
    std::function<void(TRPTableItemInfo&)> Setup;
    int32_t Rows, Cols;
};

} // namespace

TEST_F(TablePaint, GoldenPictures) {
    // A teal quarter in the upper left of a yellow tile makes the pattern uneven, so a shifted or
    // mirrored tile changes the picture.
    gui::TBitmap tile(6, 6);
    tile.Canvas().Brush.Color = gui::clYellow;
    tile.Canvas().FillRect({0, 0, 6, 6});
    tile.Canvas().Brush.Color = gui::clTeal;
    tile.Canvas().FillRect({0, 0, 3, 3});
    auto styled = [](TRPTableBorderStyle style) {
        // The style is captured by value because the returned function outlives the call that made
        // it.
        return [style](TRPTableItemInfo& t) {
            t.BorderStyle = style;
            t.CellBorderStyle = style;
            t.BorderWidth = 3;
            t.CellBorderWidth = 2;
            t.BorderColor = gui::clNavy;
            t.BorderLightColor = gui::clAqua;
            t.CellBorderColor = gui::clMaroon;
            t.CellBorderLightColor = gui::clYellow;
            t.Color = gui::clSilver;
            t.BestWidth = 150;
        };
    };
    const std::vector<Golden> goldens = {
        {"raised", styled(rptbRaised), 2, 2},
        {"lowered", styled(rptbLowered), 2, 2},
        {"color", styled(rptbColor), 2, 2},
        {"raisedcolor", styled(rptbRaisedColor), 2, 2},
        {"loweredcolor", styled(rptbLoweredColor), 2, 2},
        {"merged_backgrounds",
         [&](TRPTableItemInfo& t) {
             // Starts from the common settings and then overrides some: the width goes from 150 to
             // 180 and the cell borders from 2 to 1. Calling this later would undo those changes.
             styled(rptbColor)(t);
             t.BestWidth = 180;
             t.CellBorderWidth = 1;
             t.SetBackgroundImage(&tile);
             t.SetBackgroundStyle(rpbsTiled);
             // The arguments are row, column, number of rows and number of columns. Cell (0, 0)
             // takes in (1, 0), and the next call lets (0, 1) take in (0, 2). The cells changed
             // below are ones that remain after both merges.
             Merge(t, 0, 0, 2, 1);
             Merge(t, 0, 1, 1, 2);
             t.GetCell(0, 1)->Color = gui::clWhite;
             t.GetCell(1, 2)->SetBackgroundImage(&tile);
             t.GetCell(1, 2)->SetBackgroundStyle(rpbsStretched);
             t.GetCell(2, 0)->VisibleBorders->Right = false;
             t.VRuleWidth = 1;
             t.VRuleColor = gui::clRed;
             t.CellHSpacing = 6;
         },
         3, 3},
    };
    // Only the presence of the variable counts, so even the value 0 turns updating on.
    const bool update = std::getenv("QV_UPDATE_GOLDENS") != nullptr;
    for (const Golden& g : goldens) {
        doc->Clear();
        TRPTableItemInfo* t = AddTable(g.Rows, g.Cols, g.Setup);
        Surface s(200, 100);
        PaintOn(s, *t, true);
        // Both pictures are brought to the same pixel format, since QImage treats images of
        // different formats as unequal.
        const QImage actual = s.bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
        const std::string file = std::string(RP_TABLE_TEST_DATA_DIR) + "/" + g.Name + ".png";
        // Writing comes before loading, so an update run compares the picture with the file it has
        // just saved.
        if (update) actual.save(QString::fromStdString(file));
        // A golden that does not exist loads as a null image. That differs from the painted one,
        // so the test fails and still writes the actual picture.
        const QImage golden =
            QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
        if (golden != actual) {
            fs::create_directories(RP_ARTIFACTS_DIR);
            actual.save(QString::fromStdString(std::string(RP_ARTIFACTS_DIR) + "/table_" + g.Name +
                                               ".actual.png"));
            // This does not end the test, so the remaining pictures are still compared in the same
            // run.
            ADD_FAILURE() << g.Name << " differs from its golden picture";
        }
    }
}

// The dragged border's line: dots at 0, 2, 4, 8, 10 and 12 for a line from
// 0 to 10, since the end is tested only where a group of three starts.
TEST_F(TablePaint, DottedLines) {
    Surface s(20, 20);
    s.canvas().Pen.Color = gui::clBlack;
    s.canvas().Pen.Style = gui::psSolid;
    s.canvas().Pen.Width = 1;
    // The vertical line takes x, then its start and end, while the horizontal one takes its start
    // and end, then y.
    DrawDottedVLine(s.canvas(), 3, 0, 10);
    DrawDottedHLine(s.canvas(), 0, 10, 17);
    std::vector<int32_t> vertical, horizontal;
    // The two scans cross at (3, 17) without disturbing each other: the vertical dots end at 12,
    // and the horizontal ones fall on even x only.
    for (int32_t i = 0; i < 20; ++i) {
        if (RGBOf(s.At(3, i)) == 0) vertical.push_back(i);
        if (RGBOf(s.At(i, 17)) == 0) horizontal.push_back(i);
    }
    EXPECT_EQ(vertical, std::vector<int32_t>({0, 2, 4, 8, 10, 12}));
    EXPECT_EQ(horizontal, vertical);
}
