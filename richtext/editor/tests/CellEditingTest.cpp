// In-place cell editing driven through the widgets as a user drives it:
// clicks open a cell editor over the cell, Tab walks the cells and appends
// a row at the end, the caret keys leave a cell for the next one or the
// table, typing in a cell is undone from the document, the editor stays
// over its cell when the document is laid out again and comes back as it
// was when its cell is unmerged, the click after the opening one is a
// double click, a double click on a word in a cell selects it, live
// spelling waits while a cell's items change hands, and
// the table paints the edited cell hatched while its editor scrolls and
// the editor's content in the cell in a picture, a new line in a nested
// or a numbered cell keeps the editor open, and links read into a cell
// go through the outer editor's handler.
#include "EditTestSupport.h"

#include "platform/gui/Beep.h"
#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/RPMarker.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace richtext;
using namespace richtext::testing;

namespace {

class CellEditing : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor->SetVisible(true);
        StartWithTable();
    }
    // "before", a 2x2 table of "ab", "cd", "ef", "gh", and "after".
    void StartWithTable() {
        editor->Clear();
        Data().AddText("before", 0, 0);
        auto made = TRPTableItemInfo::CreateWith(2, 2, &Data());
        table = made.get();
        const char* texts[2][2] = {{"ab", "cd"}, {"ef", "gh"}};
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c) {
                table->GetCell(r, c)->Clear();
                table->GetCell(r, c)->AddText(texts[r][c], 0, 0);
            }
        made->ParaNo = 0;
        Data().AddItem({}, std::move(made));
        Data().AddText("after", 0, 0);
        editor->FormatDocument();
    }

    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    TRPTableInplaceEdit* CellEditor() {
        return dynamic_cast<TRPTableInplaceEdit*>(editor->GetInplaceEditor());
    }
    std::pair<int32_t, int32_t> EditedCell() {
        TRPTableInplaceEdit* e = CellEditor();
        return e ? std::make_pair(e->Row, e->Col) : std::make_pair(-1, -1);
    }
    // The centre of a cell in the editor's client area.
    QPoint CellCentre(int32_t Row, int32_t Col) {
        int32_t left = 0, top = 0;
        EXPECT_TRUE(Data().GetItemClientCoords(1, left, top));
        const TRPTableCellData& cell = *table->GetCell(Row, Col);
        return {left + cell.Left + cell.Width / 2, top + cell.Top + cell.Height / 2};
    }
    // A click before the cell's text: the caret at its start.
    void ClickCell(int32_t Row, int32_t Col) {
        const TRPTableCellData& cell = *table->GetCell(Row, Col);
        const int32_t start = cell.Width / 2 - table->CellHPadding - 1;
        QTest::mouseClick(editor->ClientWidget(), Qt::LeftButton, {},
                          CellCentre(Row, Col) - QPoint(start, 0));
        Pump();
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = {}) {
        ASSERT_NE(CellEditor(), nullptr);
        QTest::keyClick(CellEditor()->ClientWidget(), K, Modifiers);
        Pump();
    }
    void Type(const char* Text) {
        ASSERT_NE(CellEditor(), nullptr);
        QTest::keyClicks(CellEditor()->ClientWidget(), Text);
        Pump();
    }
    // The text of a cell whose items are back in it.
    std::string CellText(int32_t Row, int32_t Col) {
        const TRPTableCellData& cell = *table->GetCell(Row, Col);
        std::string text;
        for (int32_t i = 0; i < cell.GetItemCount(); ++i)
            text += cell.GetRawItemText(i);
        return text;
    }
    std::string EditorText() {
        TRPEditRPData& d = CellEditor()->EditData();
        std::string text;
        for (int32_t i = 0; i < d.GetItemCount(); ++i)
            text += d.GetRawItemText(i);
        return text;
    }
    void CloseByClickingBefore() {
        QTest::mouseClick(editor->ClientWidget(), Qt::LeftButton, {}, QPoint(12, 8));
        Pump();
    }

    // The control the editor's window gives the keyboard to (the window
    // itself is never active offscreen).
    bool HasFocus(gui::TWinControl& Control) {
        QWidget* focus = editor->Widget()->window()->focusWidget();
        return focus && (focus == Control.Widget() || focus == Control.ClientWidget());
    }

    TRPTableItemInfo* table = nullptr;
};

// The widest item of a cell deleted in its editor: the table, and the
// document with it, narrow to the window at once while the editor stays
// open; undoing the deletion widens them again.
TEST_F(CellEditing, DeletingTheWidestPictureOfACellNarrowsTheTable) {
    const int32_t narrow = Data().LayoutWidth;
    auto picture = TRPGraphicItemInfo::CreateWith(
        table->GetCell(0, 0), std::make_unique<gui::TBitmap>(2000, 20), rpvaBaseline);
    picture->ParaNo = 0;
    table->GetCell(0, 0)->AddItem({}, std::move(picture));
    editor->FormatDocument();
    ASSERT_GT(Data().LayoutWidth, 2000);
    ClickCell(0, 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(Data().LayoutWidth, narrow);
    EXPECT_LE(table->GetWidth(), narrow);
    Type("x");
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_GT(Data().LayoutWidth, 2000);
    CloseByClickingBefore();
    EXPECT_GT(Data().LayoutWidth, 2000);
}

// A character in a taller font makes the row taller and the editor is
// laid out again over the grown cell: the typing goes on after it.
TEST_F(CellEditing, TypingThatMakesTheCellTallerKeepsTheCaret) {
    TFontInfo& big = *sheet.GetTextStyles().Add();
    big.FontName = "DejaVu Sans";
    big.Size = 30;
    ClickCell(0, 0);
    Key(Qt::Key_End);
    const int32_t height = table->GetCell(0, 0)->Height;
    CellEditor()->ApplyTextStyle(sheet.GetTextStyles().Count() - 1);
    Type("x");
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_GT(table->GetCell(0, 0)->Height, height);
    Type("yz");
    EXPECT_EQ(EditorText(), "abxyz");
}

// A line added in a table's cell inside an edited cell makes both cells
// taller: the outer cell's editor is laid out again with the inner one
// open, and the typing goes on in the inner one.
TEST_F(CellEditing, ANewLineInANestedCellKeepsItsEditorOpen) {
    TRPTableCellData& outer = *table->GetCell(1, 1);
    auto made = TRPTableItemInfo::CreateWith(1, 1, &outer);
    TRPTableItemInfo& nested = *made;
    nested.GetCell(0, 0)->Clear();
    nested.GetCell(0, 0)->AddText("in", 0, 0);
    made->ParaNo = 0;
    outer.AddItem({}, std::move(made));
    editor->FormatDocument();
    ClickCell(1, 1);
    ASSERT_NE(CellEditor(), nullptr);
    TRPEditRPData& cellData = CellEditor()->EditData();
    int32_t left = 0, top = 0;
    ASSERT_TRUE(cellData.GetItemClientCoords(cellData.GetItemCount() - 1, left, top));
    const TRPTableCellData& inner = *nested.GetCell(0, 0);
    QTest::mouseClick(CellEditor()->ClientWidget(), Qt::LeftButton, {},
                      QPoint(left + inner.Left + inner.Width - 3, top + inner.Top + 4));
    Pump();
    TCustomRichPaneEdit* innerEditor = CellEditor()->GetInplaceEditor();
    ASSERT_NE(innerEditor, nullptr);
    const int32_t height = table->GetCell(1, 1)->Height;
    QTest::keyClick(innerEditor->ClientWidget(), Qt::Key_Return);
    Pump();
    ASSERT_EQ(CellEditor()->GetInplaceEditor(), innerEditor);
    QTest::keyClicks(innerEditor->ClientWidget(), "x");
    Pump();
    EXPECT_GT(table->GetCell(1, 1)->Height, height);
    EXPECT_EQ(innerEditor->EditData().GetItemCount(), 2);
    EXPECT_EQ(innerEditor->EditData().GetRawItemText(1), "x");
}

// A new numbered line in a cell renumbers the list on in the cells after
// it: the whole document is laid out again with the cell's editor open,
// and the typing goes on in it.
TEST_F(CellEditing, ANewNumberedLineInACellRenumbersTheCellsAfterIt) {
    TRPListLevel& level = *sheet.GetListStyles().Add()->Levels.Add();
    level.ListType = rplstDecimal;
    level.FormatString = "%0:s.";
    const int32_t list = sheet.GetListStyles().Count() - 1;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            table->GetCell(r, c)->SetItemListInfo(0, list, false, 0, 0, 0);
    editor->FormatDocument();
    ClickCell(0, 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Return);
    ASSERT_NE(CellEditor(), nullptr);
    Type("x");
    EXPECT_EQ(EditorText(), "abx");
    auto number = [&](int32_t Row, int32_t Col) {
        const auto& marker =
            dynamic_cast<const TRPMarkerItemInfo&>(*table->GetCell(Row, Col)->GetItem(0));
        return marker.MarkerText;
    };
    EXPECT_EQ(number(1, 1), "5.");
}

// The editor's document painted into a picture of the view (special
// mode, where the editor's window is missing) and the hatch behind an
// editor that scrolls, read from the pixels of the edited cell.
TEST_F(CellEditing, TheEditedCellShowsTheEditorsTextInAPictureAndAHatchWhileItScrolls) {
    table->CellBorderColor = gui::clRed;
    ClickCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    int32_t left = 0, top = 0;
    ASSERT_TRUE(Data().GetItemClientCoords(1, left, top));
    const TRPTableCellData& cell = *table->GetCell(0, 0);
    const gui::TRect box = gui::Bounds(left + cell.Left, top + cell.Top, cell.Width, cell.Height);
    const int32_t width = editor->ClientWidth(), height = editor->ClientHeight();
    auto paint = [&](bool SpecialMode) {
        gui::TBitmap bitmap(width, height);
        bitmap.Canvas().Brush.Color = gui::clWhite;
        bitmap.Canvas().FillRect({0, 0, width, height});
        Data().PaintDocument(bitmap.Canvas(), {0, 0, width, height}, false, false, SpecialMode,
                             false);
        return bitmap.ToImage();
    };
    auto count = [&](const QImage& Image, auto Wanted) {
        int n = 0;
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                n += Wanted(Image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    auto dark = [](const QColor& c) { return c.lightness() < 100; };
    auto red = [](const QColor& c) { return c == QColor(255, 0, 0); };

    // "ab" is in the editor: the cell itself holds nothing to paint.
    EXPECT_EQ(count(paint(false), dark), 0);
    const QImage picture = paint(true);
    EXPECT_GT(count(picture, dark), 10) << "the editor's text stands in the cell";
    EXPECT_EQ(count(picture, red), 0);

    QDir().mkpath(RP_ARTIFACTS_DIR);
    auto save = [&](const QImage& Image, const char* Name) {
        Image.copy(box.Left - 4, box.Top - 4, box.Width() + 8, box.Height() + 8)
            .scaled((box.Width() + 8) * 4, (box.Height() + 8) * 4)
            .save(QString(RP_ARTIFACTS_DIR "/%1.png").arg(Name));
    };
    save(picture, "cell-editor-text-in-picture");

    CellEditor()->Scrollable = true;
    const QImage hatched = paint(false);
    save(hatched, "cell-editor-scrolling-hatch");
    // Forward diagonals in the border colour on the window's colour (the
    // box's edge pixels carry the grid).
    int lines = 0;
    for (int y = box.Top + 1; y + 2 < box.Bottom; ++y)
        for (int x = box.Left + 1; x + 2 < box.Right; ++x) {
            if (!red(hatched.pixelColor(x, y))) {
                EXPECT_EQ(hatched.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
                continue;
            }
            ++lines;
            EXPECT_TRUE(red(hatched.pixelColor(x + 1, y + 1))) << x << "," << y;
            EXPECT_FALSE(red(hatched.pixelColor(x + 1, y))) << x << "," << y;
        }
    EXPECT_GT(lines, box.Width() * box.Height() / 16);
    CellEditor()->Scrollable = false;
}

TEST_F(CellEditing, AClickOpensAnEditorOverTheCellWithItsItems) {
    ClickCell(1, 0);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(EditedCell(), std::make_pair(1, 0));
    EXPECT_EQ(EditorText(), "ef");
    EXPECT_EQ(table->GetCell(1, 0)->GetItemCount(), 0);
    int32_t left = 0, top = 0;
    Data().GetItemClientCoords(1, left, top);
    const TRPTableCellData& cell = *table->GetCell(1, 0);
    EXPECT_EQ(CellEditor()->GetLeft(), left + cell.Left);
    EXPECT_EQ(CellEditor()->GetWidth(), cell.Width);
    EXPECT_TRUE(HasFocus(*CellEditor()));
    CloseByClickingBefore();
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(CellText(1, 0), "ef");
    EXPECT_EQ(table->EditedRow, -1);
    // The opening click places the caret where it is: after the text.
    QTest::mouseClick(editor->ClientWidget(), Qt::LeftButton, {}, CellCentre(1, 0));
    Pump();
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(CellEditor()->GetCaretItemNo(), 0);
    EXPECT_EQ(CellEditor()->GetCaretOffset(), CellEditor()->EditData().GetItemEndOffset(0));
}

TEST_F(CellEditing, TabWalksTheCellsAndAppendsARowAtTheEnd) {
    ClickCell(0, 0);
    const std::vector<std::pair<int32_t, int32_t>> walk = {{0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (const auto& cell : walk) {
        Type("x");
        Key(Qt::Key_Tab);
        EXPECT_EQ(EditedCell(), cell);
    }
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(EditorText(), "");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(EditedCell(), std::make_pair(1, 1));
    CloseByClickingBefore();
    EXPECT_EQ(CellText(0, 0), "xab");
    EXPECT_EQ(CellText(1, 1), "xgh");
    EXPECT_EQ(CellText(2, 1), "");
    // The row came as one step of the document, after the last cell's
    // typing.
    editor->Undo();
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(CellText(1, 1), "xgh");
    editor->Undo();
    Pump();
    EXPECT_EQ(EditedCell(), std::make_pair(1, 1));
    EXPECT_EQ(EditorText(), "gh");
    EXPECT_EQ(CellText(1, 0), "xef");
}

// What is written while a cell is edited holds the cell's new text.
TEST_F(CellEditing, SavingWritesTheEditedCellsText) {
    ClickCell(1, 1);
    Type("new ");
    rtl::TMemoryStream stream;
    ASSERT_TRUE(editor->SaveRPFToStream(stream, false));
    EXPECT_EQ(CellText(1, 1), "new gh");
    stream.Seek(0, rtl::TSeekOrigin::soBeginning);
    std::unique_ptr<TRichPaneEdit> copy = MakeEditor();
    ASSERT_TRUE(copy->LoadRPFFromStream(stream));
    auto* loaded = dynamic_cast<TRPTableItemInfo*>(copy->GetItem(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCell(1, 1)->GetRawItemText(0), "new gh");
}

TEST_F(CellEditing, ShiftTabInTheFirstCellBeepsAndStays) {
    int beeps = 0;
    gui::SetBeepHandler([&](uint32_t) { ++beeps; });
    TRPFinally unhook([] { gui::SetBeepHandler(nullptr); });
    ClickCell(0, 0);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(EditedCell(), std::make_pair(0, 0));
    EXPECT_EQ(beeps, 1);
}

TEST_F(CellEditing, TypingInACellIsUndoneFromTheDocument) {
    ClickCell(1, 1);
    Type("xyz");
    EXPECT_EQ(EditorText(), "xyzgh");
    // In the cell the cell's own steps are undone first.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditorText(), "xygh");
    CloseByClickingBefore();
    EXPECT_EQ(CellText(1, 1), "xygh");
    EXPECT_EQ(Data().UndoList.Count(), 1);
    // Undone from the document, the cell's editor opens again on the cell
    // and takes its steps back one at a time.
    editor->Undo();
    Pump();
    EXPECT_EQ(EditedCell(), std::make_pair(1, 1));
    EXPECT_EQ(EditorText(), "xgh");
    EXPECT_EQ(Data().UndoList.Count(), 0);
    editor->Undo();
    Pump();
    EXPECT_EQ(EditorText(), "gh");
    editor->Redo();
    Pump();
    EXPECT_EQ(EditorText(), "xgh");
    // An open editor with nothing of its own to undo closes, and the
    // document's last step (the edited cell's) opens it again.
    ClickCell(0, 1);
    editor->Undo();
    Pump();
    EXPECT_EQ(EditedCell(), std::make_pair(1, 1));
    EXPECT_EQ(EditorText(), "gh");
    CloseByClickingBefore();
    EXPECT_EQ(CellText(1, 1), "gh");
    EXPECT_EQ(CellText(0, 1), "cd");
}

TEST_F(CellEditing, CaretKeysLeaveTheCellForTheNextOrTheTable) {
    struct Case {
        int32_t Row, Col;
        Qt::Key Key;
        bool AtEnd;
        std::pair<int32_t, int32_t> Next; // (-1, -1): out of the table
        int32_t OuterOffset;              // the caret's offset after the table item
    };
    const Case cases[] = {
        {0, 0, Qt::Key_Right, true, {0, 1}, 0},   {0, 1, Qt::Key_Right, true, {1, 0}, 0},
        {1, 0, Qt::Key_Left, false, {0, 1}, 0},   {0, 1, Qt::Key_Down, true, {1, 1}, 0},
        {1, 1, Qt::Key_Right, true, {-1, -1}, 1}, {0, 0, Qt::Key_Left, false, {-1, -1}, 0},
        {0, 1, Qt::Key_Up, false, {-1, -1}, 0},   {1, 1, Qt::Key_Down, true, {-1, -1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Row << ',' << c.Col << " key " << c.Key);
        ClickCell(c.Row, c.Col);
        ASSERT_NE(CellEditor(), nullptr);
        TRPEditRPData& d = CellEditor()->EditData();
        const int32_t last = d.GetItemCount() - 1;
        const int32_t offs = c.AtEnd ? d.GetItemEndOffset(last) : d.GetItemStartOffset(0);
        d.SetCaretAtItem(c.AtEnd ? last : 0, offs);
        Key(c.Key);
        EXPECT_EQ(EditedCell(), c.Next);
        if (c.Next.first < 0) {
            EXPECT_EQ(Data().GetCaretItemNo(), 1);
            EXPECT_EQ(Data().GetCaretOffset(), c.OuterOffset);
            EXPECT_TRUE(HasFocus(*editor));
        } else {
            // Going back the caret lands at the cell's end, else at its start.
            TRPEditRPData& next = CellEditor()->EditData();
            const bool back = c.Key == Qt::Key_Left || c.Key == Qt::Key_Up;
            EXPECT_EQ(next.GetCaretOffset(),
                      back ? next.GetItemEndOffset(next.GetItemCount() - 1) : 1);
            CloseByClickingBefore();
        }
    }
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(table->GetCell(r, c)->GetItemCount(), 1);
}

TEST_F(CellEditing, CtrlHomeLeavesForTheDocumentsStart) {
    ClickCell(1, 1);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(Data().GetCaretItemNo(), 0);
    EXPECT_EQ(Data().GetCaretOffset(), 1);
}

TEST_F(CellEditing, TheEditorFollowsItsCellThroughReformatting) {
    ClickCell(0, 1);
    Type("wide words here");
    auto placed = [&] {
        int32_t left = 0, top = 0;
        Data().GetItemClientCoords(1, left, top);
        const TRPTableCellData& cell = *table->GetCell(0, 1);
        const int32_t v = cell.GetExtraVOffset();
        return CellEditor()->GetBoundsRect() == gui::TRect{left + cell.Left, top + cell.Top + v,
                                                           left + cell.Left + cell.Width,
                                                           top + cell.Top + cell.Height};
    };
    EXPECT_TRUE(placed());
    for (int32_t width : {160, 420, 260}) {
        SCOPED_TRACE(width);
        editor->SetBounds(0, 0, width, 300);
        editor->ReformatDocument();

        ASSERT_NE(CellEditor(), nullptr);
        EXPECT_EQ(EditedCell(), std::make_pair(0, 1));
        EXPECT_TRUE(placed());
        EXPECT_EQ(EditorText(), "wide words herecd");
    }
    // Closed around a change that lays the table out anew, the editor
    // opens again on its cell with its selection.
    CellEditor()->SetSelectionBounds(0, 3, 0, 7);
    table->CloseEditorForReformat();
    EXPECT_EQ(CellEditor(), nullptr);
    EXPECT_EQ(CellText(0, 1), "wide words herecd");
    editor->ReformatDocument();
    table->ReopenEditorAfterReformat();
    ASSERT_NE(CellEditor(), nullptr);
    int32_t s = 0, so = 0, e = 0, eo = 0;
    CellEditor()->RPData().GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({0, 3, 0, 7}));
    EXPECT_TRUE(placed());
}

// Unmerging the cell being edited opens its editor again as it was: the
// same selection, without asking the application a second time.
TEST_F(CellEditing, UnmergingTheEditedCellKeepsItsEditorAndSelection) {
    table->MergeCells(0, 0, 2, 1, false);
    table->GetCell(0, 0)->Clear();
    table->GetCell(0, 0)->AddText("Hello world", 0, 0);
    table->Changed();
    editor->FormatDocument();
    ClickCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    CellEditor()->SetSelectionBounds(0, 2, 0, 6); // "ello"
    int asked = 0;
    table->OnCellEditing = [&](TRPTableItemInfo&, int32_t, int32_t, bool, bool&) { ++asked; };
    table->UnmergeSelectedCells(false, true);
    ASSERT_NE(table->GetCell(0, 1), nullptr);
    ASSERT_NE(CellEditor(), nullptr);
    EXPECT_EQ(EditedCell(), std::make_pair(0, 0));
    int32_t s = 0, so = 0, e = 0, eo = 0;
    CellEditor()->RPData().GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({0, 2, 0, 6}));
    EXPECT_EQ(asked, 0);
    table->OnCellEditing = nullptr;
}

// Deleting rows or columns reopens editing in a remaining cell, asking
// the application once; a refusal keeps every cell closed.
TEST_F(CellEditing, DeletingRowsOrColumnsAsksOnceBeforeEditingAgain) {
    for (const bool refuse : {false, true}) {
        for (const bool rows : {true, false}) {
            StartWithTable();
            ClickCell(1, 1);
            ASSERT_NE(CellEditor(), nullptr);
            int asked = 0;
            table->OnCellEditing = [&](TRPTableItemInfo&, int32_t, int32_t, bool, bool& allow) {
                ++asked;
                allow = !refuse;
            };
            if (rows)
                table->DeleteRows(0, 1, false);
            else
                table->DeleteCols(0, 1, false);
            EXPECT_EQ(asked, 1) << rows << refuse;
            EXPECT_EQ(CellEditor() != nullptr, !refuse) << rows << refuse;
            // The edited cell (1, 1) moved up or left with the deletion.
            if (!refuse) {
                EXPECT_EQ(EditedCell(), rows ? std::make_pair(0, 1) : std::make_pair(1, 0));
            }
            table->OnCellEditing = nullptr;
        }
    }
}

// Restyled text reaches the open editor when the document is reformatted
// (as the special characters' switch does), also when the editor's cell
// keeps its size and nothing else would lay the editor out again.
TEST_F(CellEditing, ReformattingLaysTheOpenEditorOutAgainAtItsSize) {
    table->GetCell(0, 0)->BestHeight = 60;
    table->Changed();
    editor->FormatDocument();
    ClickCell(0, 1);
    ASSERT_NE(CellEditor(), nullptr);
    const int32_t width = CellEditor()->GetWidth(), cellHeight = CellEditor()->GetHeight();
    const int32_t height = CellEditor()->RPData().LayoutHeight;
    sheet.GetTextStyles().GetItem(0)->Size = 24;
    editor->ReformatDocument();
    ASSERT_NE(CellEditor(), nullptr);
    ASSERT_EQ(CellEditor()->GetWidth(), width);
    ASSERT_EQ(CellEditor()->GetHeight(), cellHeight);
    EXPECT_GT(CellEditor()->RPData().LayoutHeight, height);
}

TEST_F(CellEditing, TheClickAfterTheOpeningOneIsADoubleClick) {
    table->GetCell(0, 0)->Clear();
    table->GetCell(0, 0)->AddText("one two", 0, 0);
    editor->FormatDocument();
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        ClickCell(0, 0);
        ASSERT_NE(CellEditor(), nullptr);
        if (!quick) CellEditor()->CreationClickTime = 1;       // long ago
        const QPoint inCell(6, CellEditor()->GetHeight() / 2); // on "one"
        QTest::mouseClick(CellEditor()->ClientWidget(), Qt::LeftButton, {}, inCell);
        Pump();
        int32_t s = 0, so = 0, e = 0, eo = 0;
        CellEditor()->RPData().GetSelectionBounds(s, so, e, eo, true);
        EXPECT_EQ(so != eo, quick) << so << ' ' << eo;
        CloseByClickingBefore();
    }
}

// A double click on a word of a closed cell, as the window system
// delivers it (press, release, then the second press as the double click
// to whatever holds the mouse), opens the cell's editor with the word
// selected, also in a read-only editor.
TEST_F(CellEditing, ADoubleClickOnAWordInACellSelectsIt) {
    table->GetCell(0, 0)->Clear();
    table->GetCell(0, 0)->AddText("hello world", 0, 0);
    table->Changed();
    editor->FormatDocument();
    const TRPTableCellData& cell = *table->GetCell(0, 0);
    const TRPDrawLineInfo& line = *cell.DrawLines.GetItem(0);
    const QPoint onWorld = CellCentre(0, 0) - QPoint(cell.Width / 2, cell.Height / 2) +
                           QPoint(line.Left + line.Width * 4 / 5, line.Top + line.Height / 2);
    // A window of its own, which routes the events as the window system does.
    editor->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Widget()));
    QWidget* client = editor->ClientWidget();
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        editor->SetReadOnly(readOnly);
        QTest::mouseDClick(client->window()->windowHandle(), Qt::LeftButton, {},
                           client->mapTo(client->window(), onWorld));
        Pump();
        ASSERT_NE(CellEditor(), nullptr);
        EXPECT_EQ(CellEditor()->GetSelText(), "world");
        EXPECT_FALSE(table->HasInnerSelection());
        CloseByClickingBefore();
    }
}

// An open cell editor shows a change of its cell's or its table's colour
// at once.
TEST_F(CellEditing, TheOpenEditorFollowsItsCellsColour) {
    table->Color = gui::clNone;
    ClickCell(0, 1);
    ASSERT_NE(CellEditor(), nullptr);
    table->SetCellIntProperty("Color", gui::clYellow, 0, 1);
    EXPECT_EQ(CellEditor()->Color, gui::clYellow);
    EXPECT_FALSE(CellEditor()->DrawParentBackground);
    table->SetCellIntProperty("Color", gui::clNone, 0, 1);
    table->SetIntProperty("Color", gui::clAqua);
    EXPECT_EQ(CellEditor()->Color, gui::clAqua);
    table->SetIntProperty("Color", gui::clNone);
    EXPECT_EQ(CellEditor()->Color, Data().GetColor());
    EXPECT_TRUE(CellEditor()->DrawParentBackground);
}

// The text and the RPF of cells selected in the table, and those of the
// selection in an open cell editor, are what copying takes.
TEST_F(CellEditing, CopyingTakesTheSelectedCellsOrTheOpenCellsSelection) {
    table->Select(0, 0, 1, 0);
    EXPECT_EQ(editor->GetSelText(), "ab\r\nef\r\n");
    rtl::TMemoryStream stream;
    ASSERT_TRUE(editor->SaveRPFToStream(stream, true));
    stream.SetPosition(0);
    std::unique_ptr<TRichPaneEdit> copy = MakeEditor();
    ASSERT_TRUE(copy->LoadRPFFromStream(stream));
    ASSERT_EQ(copy->GetItemCount(), 1);
    auto* copied = dynamic_cast<TRPTableItemInfo*>(copy->GetItem(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetRowCount(), 2);
    EXPECT_EQ(copied->GetColCount(), 1);
    EXPECT_EQ(copied->GetCell(1, 0)->GetRawItemText(0), "ef");

    ClickCell(1, 1);
    ASSERT_NE(CellEditor(), nullptr);
    CellEditor()->SetSelectionBounds(0, 1, 0, 2);
    EXPECT_EQ(editor->GetSelText(), "g");
}

// A style applied to cells selected in the table, or to a selection that
// holds the whole table, reaches the cells' text as one step.
TEST_F(CellEditing, StylesReachTheSelectedCellsAndAWhollySelectedTable) {
    table->Select(0, 0, 0, 1);
    editor->ApplyTextStyle(1);
    EXPECT_EQ(table->GetCell(0, 0)->GetItemStyle(0), 1);
    EXPECT_EQ(table->GetCell(0, 1)->GetItemStyle(0), 1);
    EXPECT_EQ(table->GetCell(1, 0)->GetItemStyle(0), 0);
    EXPECT_EQ(Data().UndoList.Count(), 1);
    editor->Undo();
    EXPECT_EQ(table->GetCell(0, 0)->GetItemStyle(0), 0);

    table->Deselect();
    editor->SelectAll();
    editor->ApplyParaStyle(2);
    EXPECT_EQ(Data().GetItemPara(0), 2);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(table->GetCell(r, c)->GetItemPara(0), 2) << r << ',' << c;
    EXPECT_EQ(Data().UndoList.Count(), 1);
    editor->Undo();
    EXPECT_EQ(table->GetCell(1, 1)->GetItemPara(0), 0);
    EXPECT_EQ(Data().GetItemPara(0), 0);
}

// RTF pasted into a cell is read with the settings of the editor holding
// the table.
TEST_F(CellEditing, RTFInACellIsReadWithTheOuterEditorsSettings) {
    RPInstallRTFReader();
    ClickCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    editor->GetRTFReadProperties().TextStyleMode = rprsAddIfNeeded;
    const int32_t styles = sheet.GetTextStyles().Count();
    rtl::TMemoryStream rtf(
        std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                    "\\f0\\fs30\\cf1 odd}"));
    ASSERT_TRUE(editor->InsertRTFStream(rtf));
    EXPECT_EQ(sheet.GetTextStyles().Count(), styles + 1);
    TRPEditRPData& cell = CellEditor()->EditData();
    bool found = false;
    for (int32_t i = 0; i < cell.GetItemCount(); ++i)
        found = found || cell.GetRawItemText(i) == "odd";
    EXPECT_TRUE(found);
}

// A link in RTF pasted into a cell reaches the outer editor's handler,
// which gives the link its text style and tag.
TEST_F(CellEditing, LinksReadIntoACellGoThroughTheOuterEditorsHandler) {
    RPInstallRTFReader();
    std::vector<std::string> targets;
    editor->OnReadHyperlink = [&](TCustomRichPane&, const std::string& Target, const std::string&,
                                  TRPLoadFormat, int32_t& StyleNo, TRPTag& Tag, std::string&) {
        targets.push_back(Target);
        StyleNo = 3;
        Tag.Number = 42;
    };
    ClickCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    rtl::TMemoryStream rtf(std::string("{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK "
                                       "\"http://example.org/\"}{\\fldrslt the link}}}"));
    ASSERT_TRUE(editor->InsertRTFStream(rtf));
    EXPECT_EQ(targets, std::vector<std::string>({"http://example.org/"}));
    TRPEditRPData& cell = CellEditor()->EditData();
    int32_t link = -1;
    for (int32_t i = 0; i < cell.GetItemCount(); ++i)
        if (cell.GetRawItemText(i) == "the link") link = i;
    ASSERT_GE(link, 0);
    EXPECT_EQ(cell.GetItemStyle(link), 3);
    EXPECT_EQ(cell.GetItemTag(link).Number, 42);
}

// An editor that counts the times live spelling is held.
class SpellCountingEditor : public TRichPaneEdit {
public:
    int Pauses = 0;
    void LiveSpellingPause() override { ++Pauses; }
};

TEST_F(CellEditing, ItemsChangingHandsHoldLiveSpelling) {
    SpellCountingEditor counting;
    counting.SetStyle(&sheet);
    counting.SetBounds(0, 0, 260, 300);
    counting.SetVisible(true);
    counting.EditData().AddText("x", 0, 0);
    auto made = TRPTableItemInfo::CreateWith(1, 2, &counting.EditData());
    TRPTableItemInfo& t = *made;
    made->ParaNo = 0;
    counting.EditData().AddItem({}, std::move(made));
    counting.FormatDocument();
    t.EditCell(0, 0);
    EXPECT_EQ(counting.Pauses, 1);
    t.EditCell(0, 1); // closing one cell and opening the next
    EXPECT_EQ(counting.Pauses, 3);
    t.DestroyEditor(true);
    EXPECT_EQ(counting.Pauses, 4);
}

// The outer editor answers for the open cell's editor: the current styles
// it is given are the ones it reads back.
TEST_F(CellEditing, TheCurrentStylesAreTheOpenCellsOnes) {
    table->EditCell(0, 0);
    ASSERT_NE(CellEditor(), nullptr);
    const int32_t text = sheet.GetTextStyles().Count() - 1;
    const int32_t para = sheet.GetParaStyles().Count() - 1;
    editor->SetCurTextStyle(text);
    editor->SetCurParaStyle(para);
    EXPECT_EQ(CellEditor()->GetCurTextStyleNo(), text);
    EXPECT_EQ(editor->GetCurTextStyleNo(), text);
    EXPECT_EQ(editor->GetCurParaStyleNo(), para);
}

} // namespace
