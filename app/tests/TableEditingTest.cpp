// Tables in the message editor driven on a private X server by another
// program's mouse and keys (xdotool), as a user drives them: typing in the
// cells of a table made with the size picker, a row inserted below and
// everything undone step by step; cells selected by dragging made bold in
// one step, copied (another program reads their text) and pasted as a
// table; a font picked in the font box while a cell is edited, and the text
// typed then goes into the cell. On paper (PDFs read back with pdftotext):
// a table made in the maximised window prints and previews every cell, and
// rows joined by a merged cell three pages tall print every line once.
#include "EditingPaneFixture.h"

#include "platform/gui/PrinterPaper.h"
#include "platform/gui/tests/DesktopTestSupport.h"

#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/dialogs/RPTableSizeForm.h"
#include "richtext/actions/preview/RPPreviewForm.h"
#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/editor/tests/XvfbEditorSupport.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <sstream>

using namespace chatapp;
using namespace apptest;
using richtext::TRPTableCellData;
using richtext::TRPTableInplaceEdit;
using richtext::TRPTableItemInfo;

namespace {

class TableEditingTest : public EditingPaneTest {
protected:
    void SetUp() override {
        EditingPaneTest::SetUp();
        if (IsSkipped()) return;
        if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    }

    static void Xdo(const std::string& Args) { RunWhileLooping("xdotool " + Args); }
    // ASCII text typed key by key.
    static void Type(const std::string& Text) { Xdo("type --delay 30 '" + Text + "'"); }
    static void Key(const std::string& Keys) { Xdo("key " + Keys); }
    static std::string At(QPoint P) { return std::to_string(P.x()) + " " + std::to_string(P.y()); }
    // The screen point of a point in a control's client area.
    static QPoint OnScreen(gui::TWinControl& Control, int32_t X, int32_t Y) {
        return Control.ClientWidget()->mapToGlobal(QPoint(X, Y));
    }
    static void Click(QPoint P) { Xdo("mousemove " + At(P) + " click 1"); }

    TRPTableItemInfo* Table(int32_t Nth = 0) {
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (auto* table = dynamic_cast<TRPTableItemInfo*>(Data().GetItem(i)))
                if (Nth-- == 0) return table;
        return nullptr;
    }
    TRPTableInplaceEdit* CellEditor() {
        return dynamic_cast<TRPTableInplaceEdit*>(Editor().GetInplaceEditor());
    }
    bool EditingCell(int32_t Row, int32_t Col) {
        TRPTableInplaceEdit* e = CellEditor();
        return e && e->Row == Row && e->Col == Col;
    }
    // The text of a cell, from its editor while it is open.
    std::string CellText(TRPTableItemInfo& T, int32_t Row, int32_t Col) {
        const richtext::TCustomRPData& data =
            EditingCell(Row, Col) && CellEditor()->Table == &T
                ? static_cast<const richtext::TCustomRPData&>(CellEditor()->RPData())
                : *T.GetCell(Row, Col);
        std::string text;
        for (int32_t i = 0; i < data.GetItemCount(); ++i)
            text += data.GetRawItemText(i);
        return text;
    }
    // A screen point just inside the start of a cell's content.
    QPoint InCell(TRPTableItemInfo& T, int32_t Row, int32_t Col) {
        int32_t left = 0, top = 0;
        EXPECT_TRUE(Editor().EditData().GetItemClientCoords(T.GetOwnItemNo(), left, top));
        const TRPTableCellData& cell = *T.GetCell(Row, Col);
        return OnScreen(Editor(), left + cell.Left + T.CellHPadding + 2,
                        top + cell.Top + cell.Height / 2);
    }
    // Presses in one cell and releases in another, over the cells between.
    void DragCells(TRPTableItemInfo& T, int32_t FromRow, int32_t FromCol, int32_t ToRow,
                   int32_t ToCol) {
        Xdo("mousemove " + At(InCell(T, FromRow, FromCol)) + " mousedown 1 mousemove " +
            At(InCell(T, ToRow, FromCol)) + " mousemove " + At(InCell(T, ToRow, ToCol)) +
            " mouseup 1");
    }
    bool CellIsBold(TRPTableItemInfo& T, int32_t Row, int32_t Col) {
        const TRPTableCellData& cell = *T.GetCell(Row, Col);
        for (int32_t i = 0; i < cell.GetItemCount(); ++i)
            if (!form->RPStyle1.GetTextStyles()
                     .GetItem(cell.GetItemStyle(i))
                     ->Style.Contains(gui::fsBold))
                return false;
        return true;
    }
    // Printing needs no print server: the tests print to PDF files.
    static bool CanReadPdf() {
        return !gui::DefaultPrinterPaperSize() && !RunOnDisplay("command -v pdftotext").empty();
    }
    static std::string PdfText(const std::string& Pdf) {
        return RunOnDisplay("pdftotext -layout '" + Pdf + "' -");
    }
    // The words of one small letter (the cells' texts), in reading order.
    static std::string OneLetterWords(const std::string& Text) {
        std::string letters;
        std::istringstream words(Text);
        for (std::string word; words >> word;)
            if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') letters += word;
        return letters;
    }
    static void ClickOn(QWidget& Widget) { Click(Widget.mapToGlobal(Widget.rect().center())); }
    // Quick Print from the tool bar, into Pdf.
    void QuickPrintTo(const std::string& Pdf) {
        gui::TPrinter& printer = form->RPPrint1.Printer;
        printer.SetOutputFile(Pdf);
        ClickOn(*FindButton(*form->ToolBar1, actions->rpActionQuickPrint1)->Widget());
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(Pdf)); }));
        printer.SetOutputFile("");
    }
    // A 3 x 3 table from the tool bar's size picker, swept with the mouse;
    // its first cell's editor opens.
    void InsertTableFromToolBar() {
        richtext::TrvActionInsertTable& insert = *actions->rpActionInsertTable1;
        form->ToolButton12->ClickArrow();
        ASSERT_NE(insert.SizePicker(), nullptr);
        gui::TWinControl& grid = insert.SizePicker()->Grid();
        Xdo("mousemove " + At(OnScreen(grid, 5, 5)) + " mousemove " + At(OnScreen(grid, 40, 40)) +
            " mousemove " + At(OnScreen(grid, 75, 75)) + " click 1");
        ASSERT_TRUE(WaitFor([&] { return Table() != nullptr && EditingCell(0, 0); }));
    }
    // A paragraph, a 3 x 3 table of "a".."i" and a paragraph after it.
    TRPTableItemInfo& StartWithTable() {
        Editor().Clear();
        Data().AddText("Cells:", 0, 0);
        auto made = richtext::testing::LetteredTable(Data());
        TRPTableItemInfo& table = *made;
        made->ParaNo = 0;
        Data().AddItem({}, std::move(made));
        Data().AddText("after", 0, 0);
        Editor().FormatDocument();
        Editor().ClearUndo();
        return table;
    }
};

TEST_F(TableEditingTest, UndoAfterEditingATableKeepsEveryRowAndTheProgram) {
    Editor().Clear();
    Editor().FormatDocument();
    Click(OnScreen(Editor(), 20, 10));
    Type("T:");
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return Data().GetItemCount() == 2; }));
    ASSERT_NO_FATAL_FAILURE(InsertTableFromToolBar());
    TRPTableItemInfo& table = *Table();
    ASSERT_EQ(table.GetRowCount(), 3);
    ASSERT_EQ(table.GetColCount(), 3);
    // a .. i with Tab between the cells.
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t row = i / 3, col = i % 3;
        ASSERT_TRUE(WaitFor([&] { return EditingCell(row, col); })) << i;
        Type(std::string(1, static_cast<char>('a' + i)));
        ASSERT_TRUE(WaitFor([&] { return CellText(table, row, col) == std::string(1, 'a' + i); }));
        if (i < 8) Key("Tab");
    }
    // Into "b", to its end, "XYZ"; then a row below it from the menu.
    Click(InCell(table, 0, 1));
    ASSERT_TRUE(WaitFor([&] { return EditingCell(0, 1); }));
    Key("End");
    Type("XYZ");
    ASSERT_TRUE(WaitFor([&] { return CellText(table, 0, 1) == "bXYZ"; }));
    FindItem(*form->mitTable, actions->rpActionTableInsertRowsBelow1)->Click();
    ASSERT_TRUE(WaitFor([&] { return table.GetRowCount() == 4; }));

    // Ctrl+Z four times: the row goes, then the typing a character at a
    // time, and no row that was there before.
    Key("ctrl+z");
    ASSERT_TRUE(WaitFor([&] { return table.GetRowCount() == 3; }));
    for (const char* text : {"bXY", "bX", "b"}) {
        Key("ctrl+z");
        ASSERT_TRUE(WaitFor([&] { return CellText(table, 0, 1) == text; })) << text;
    }
    ASSERT_EQ(table.GetRowCount(), 3);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(CellText(table, i / 3, i % 3), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(Data().GetRawItemText(0), "T:");
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(TableEditingTest, SelectedCellsAreMadeBoldCopiedAndPastedAsATable) {
    if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    TRPTableItemInfo& table = StartWithTable();
    Click(OnScreen(Editor(), 20, 10));
    // Dragged from the first cell to the middle one.
    richtext::TRPCellRect selected;
    const auto twoByTwo = [&] {
        return !CellEditor() && table.GetSelectionBounds(false, selected) && selected.Row == 0 &&
               selected.Col == 0 && selected.RowCount == 2 && selected.ColCount == 2;
    };
    DragCells(table, 0, 0, 1, 1);
    ASSERT_TRUE(WaitFor(twoByTwo));

    // Ctrl+B: the four cells are bold, as one step that undo and redo
    // take back and forth.
    const std::string plain = Dump(Data());
    const int32_t steps = Editor().EditData().UndoList.Count();
    Key("ctrl+b");
    ASSERT_TRUE(WaitFor([&] {
        return CellIsBold(table, 0, 0) && CellIsBold(table, 0, 1) && CellIsBold(table, 1, 0) &&
               CellIsBold(table, 1, 1);
    }));
    EXPECT_FALSE(CellIsBold(table, 0, 2));
    EXPECT_FALSE(CellIsBold(table, 2, 0));
    EXPECT_EQ(Editor().EditData().UndoList.Count(), steps + 1);
    const std::string bold = Dump(Data());
    Key("ctrl+z");
    ASSERT_TRUE(WaitFor([&] { return !CellIsBold(table, 1, 1); }));
    EXPECT_EQ(Dump(Data()), plain);
    EXPECT_FALSE(CellIsBold(table, 0, 0));
    Key("ctrl+y");
    ASSERT_TRUE(WaitFor([&] { return CellIsBold(table, 1, 1); }));
    EXPECT_EQ(Dump(Data()), bold);

    // Ctrl+C: another program reads the cells' text; pasted after the
    // table they arrive as a table of their own.
    DragCells(table, 0, 0, 1, 1);
    ASSERT_TRUE(WaitFor(twoByTwo));
    Key("ctrl+c");
    std::string text;
    ASSERT_TRUE(WaitFor([&] {
        text = ReadClipboardWithXclip("-t text/plain");
        return !text.empty();
    }));
    for (const char* cell : {"a", "b", "d", "e"})
        EXPECT_NE(text.find(cell), std::string::npos) << text;
    for (const char* cell : {"c", "f", "g"})
        EXPECT_EQ(text.find(cell), std::string::npos) << text;
    const int32_t after = Data().GetItemCount() - 1;
    int32_t left = 0, top = 0;
    ASSERT_TRUE(Editor().EditData().GetItemClientCoords(after, left, top));
    Click(OnScreen(Editor(), left + 60, top + 5));
    ASSERT_TRUE(WaitFor([&] { return !table.HasInnerSelection(); }));
    Key("End ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return Table(1) != nullptr; }));
    TRPTableItemInfo& pasted = *Table(1);
    ASSERT_EQ(pasted.GetRowCount(), 2);
    ASSERT_EQ(pasted.GetColCount(), 2);
    EXPECT_EQ(CellText(pasted, 0, 0), "a");
    EXPECT_EQ(CellText(pasted, 0, 1), "b");
    EXPECT_EQ(CellText(pasted, 1, 0), "d");
    EXPECT_EQ(CellText(pasted, 1, 1), "e");
    EXPECT_TRUE(CellIsBold(pasted, 1, 1));
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(TableEditingTest, TextTypedAfterPickingAFontGoesIntoTheOpenCell) {
    const std::vector<std::string> fonts = form->cmbFont->Items().Strings();
    ASSERT_GE(fonts.size(), 2u);
    const std::string current = form->RPStyle1.GetTextStyles().GetItem(0)->FontName;
    const std::string other = fonts[0] == current ? fonts[1] : fonts[0];
    TRPTableItemInfo& table = StartWithTable();
    Click(InCell(table, 1, 1));
    ASSERT_TRUE(WaitFor([&] { return EditingCell(1, 1); }));
    Key("End");
    // The font picked in the box: its text replaced and Enter.
    Focus(*form->cmbFont);
    auto& box = static_cast<QComboBox&>(*form->cmbFont->Widget());
    box.lineEdit()->clear();
    QTest::keyClicks(&box, QString::fromStdString(other));
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !box.lineEdit()->hasFocus(); }));
    // The typing goes on in the cell, in the font picked.
    Type("xyz");
    ASSERT_TRUE(WaitFor([&] { return CellText(table, 1, 1) == "exyz"; })) << CellText(table, 1, 1);
    ASSERT_TRUE(EditingCell(1, 1));
    richtext::TRPEditRPData& cell = CellEditor()->EditData();
    const int32_t typed = cell.GetItemCount() - 1;
    EXPECT_EQ(cell.GetRawItemText(typed), "xyz");
    EXPECT_EQ(form->RPStyle1.GetTextStyles().GetItem(cell.GetItemStyle(typed))->FontName, other);
    EXPECT_EQ(Data().GetRawItemText(0), "Cells:");
    EXPECT_EQ(Data().GetRawItemText(2), "after");
}

// The whole window wide, a table from the tool bar takes cells as wide as
// the editor; on paper and in the preview it is narrowed to the page, so
// that its right-hand column (c, f, i) is printed too.
TEST_F(TableEditingTest, ATableAsWideAsTheMaximisedWindowPrintsAndPreviewsEveryCell) {
    if (!CanReadPdf()) GTEST_SKIP() << "a printer is installed or pdftotext is missing";
    form->SetWindowState(gui::wsMaximized);
    ASSERT_TRUE(WaitFor([&] { return form->GetWindowState() == gui::wsMaximized; }));
    ClickOn(*FindButton(*form->ToolBar1, actions->rpActionNew1)->Widget());
    Click(OnScreen(Editor(), 20, 10));
    ASSERT_NO_FATAL_FAILURE(InsertTableFromToolBar());
    TRPTableItemInfo& table = *Table();
    ASSERT_EQ(table.GetColCount(), 3);
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_TRUE(WaitFor([&] { return EditingCell(i / 3, i % 3); })) << i;
        Type(std::string(1, static_cast<char>('a' + i)));
        if (i < 8) Key("Tab");
    }
    ASSERT_TRUE(WaitFor([&] { return CellText(table, 2, 2) == "i"; }));
    // Wider than the text of an A5 page (108 mm between its margins).
    const int32_t tableWidth = table.GetCell(0, 2)->Left + table.GetCell(0, 2)->Width;
    gui::TPrinter& printer = form->RPPrint1.Printer;
    printer.SetPaperSizeMM(148, 210);
    richtext::TRPFinally a4([&] { printer.SetPaperSizeMM(210, 297); });
    ASSERT_GT(tableWidth, 108 * 96 / 25.4) << "the window is too narrow to show the fault";

    QTemporaryDir folder;
    const std::string quick = folder.filePath("quick.pdf").toStdString();
    QuickPrintTo(quick);
    EXPECT_EQ(OneLetterWords(PdfText(quick)), "abcdefghi") << PdfText(quick);

    // The preview shows the same page (its picture goes to the artifacts);
    // its Print button prints it through the print dialog.
    const QString previewed = folder.filePath("preview.pdf");
    bool previewShown = false;
    // The preview window runs its own event loop without being the
    // application's modal widget: it is looked for among the windows.
    auto* lookout = new QTimer;
    QObject::connect(lookout, &QTimer::timeout, [&, lookout] {
        richtext::TfrmRPPreview* window = nullptr;
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->isVisible())
                if (auto* preview = dynamic_cast<richtext::TfrmRPPreview*>(
                        gui::TWinControl::ControlOfWidget(shown)))
                    window = preview;
        if (!window) return;
        lookout->stop();
        lookout->deleteLater();
        previewShown = true;
        QWidget& preview = *window->Widget();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        SaveArtifact(preview, "chat_print_preview_table.png");
        WhenModalShows<QPrintDialog>([&](QPrintDialog& dialog) {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            for (QLineEdit* box : dialog.findChildren<QLineEdit*>())
                if (box->isVisible() && box->text().endsWith(".pdf")) {
                    ClickOn(*box);
                    Xdo("key ctrl+a type --delay 0 '" + previewed.toStdString() + "'");
                    WaitFor([&] { return box->text() == previewed; });
                }
            Key("Return");
        });
        ClickOn(*window->btnPrint->Widget());
    });
    lookout->start(20);
    ClickOn(*FindButton(*form->ToolBar1, actions->rpActionPrintPreview1)->Widget());
    EXPECT_TRUE(previewShown);
    ASSERT_TRUE(QFile::exists(previewed));
    EXPECT_EQ(OneLetterWords(PdfText(previewed.toStdString())), "abcdefghi");
    EXPECT_TRUE(messages.Texts.empty());
}

// Rows joined by a merged cell three pages tall at the top of a table
// whose rows may not split (a later row starts a page of its own) are cut
// over the pages, not clipped at the first page's bottom.
TEST_F(TableEditingTest, MergedRowsThreePagesTallPrintEveryLineOnceWhereRowsMayNotSplit) {
    if (!CanReadPdf()) GTEST_SKIP() << "a printer is installed or pdftotext is missing";
    TRPTableItemInfo& table = StartWithTable();
    table.PrintOptions.Exclude(richtext::rptoRowsSplit);
    table.MergeCells(0, 0, 1, 2, false);
    table.Rows->GetRow(2)->PageBreakBefore = true;
    // A5 holds about 40 lines of the editor's text a page.
    TRPTableCellData& merged = *table.GetCell(0, 0);
    merged.Clear();
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 120; ++i) {
        lines.push_back("Merged line " + std::to_string(1000 + i));
        merged.AddText(lines.back(), 0, 0);
    }
    Editor().FormatDocument();
    gui::TPrinter& printer = form->RPPrint1.Printer;
    printer.SetPaperSizeMM(148, 210);
    richtext::TRPFinally a4([&] { printer.SetPaperSizeMM(210, 297); });
    Click(OnScreen(Editor(), 20, 10));

    QTemporaryDir folder;
    const std::string pdf = folder.filePath("merged.pdf").toStdString();
    QuickPrintTo(pdf);
    const std::string text = PdfText(pdf);
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 4) << "three pages and one more";
    for (const std::string& line : lines) {
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
    EXPECT_EQ(OneLetterWords(text), "bcefghi");
}

} // namespace
