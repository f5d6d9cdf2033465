// The ruler bound to an offscreen editor: it follows the caret paragraph
// (indents, tab stops, list level) and the editor's margins, and what is
// dragged on it with real mouse events reaches the document, each change
// one undo step that gives the document's RPF bytes back.
#include "ruler/RPRuler.h"
#include "ruler/RPALocalizeRuler.h"
#include "ruler/RulerControl.h"

#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/tests/EditTestSupport.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

using namespace ruler;
using namespace richtext;
using namespace richtext::testing;

namespace {

class RPRulerTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Paragraph style 4: indented, with a left and a centre tab stop.
        TParaInfo& tabbed = *sheet.GetParaStyles().Add();
        tabbed.LeftIndent = 48;
        tabbed.FirstIndent = -24;
        tabbed.Tabs.Add()->SetPosition(48);
        TRPTabInfo& centre = *tabbed.Tabs.Add();
        centre.SetPosition(96);
        centre.Align = rptaCenter;
        editor->SetBounds(0, 0, 816, 300);
        editor->LeftMargin = editor->RightMargin = 96;
        control = std::make_unique<TRulerControl>(std::make_unique<TRPRuler>());
        control->SetBounds(0, 0, 900, 25);
        control->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control->Widget()));
        R().SetRichPaneEdit(editor.get());
    }
    void TearDown() override { R().SetRichPaneEdit(nullptr); }

    // Paragraphs of the given styles, laid out, the caret in the first.
    void Start(std::initializer_list<int32_t> ParaStyles) {
        editor->Clear();
        for (int32_t style : ParaStyles)
            Data().AddText("paragraph text", 0, style);
        editor->FormatDocument();
        editor->SetBounds(0, 0, 816, 301); // a resize: the ruler reads the margins
        MoveCaret(0, 0);
    }
    // The caret placed from code announces its paragraph as moving keys
    // do; the ruler places its marks when it paints.
    void MoveCaret(int32_t ItemNo, int32_t Offset) {
        Data().SetCaretAtItem(ItemNo, Offset);
        editor->DoCurParaStyleChanged();
        control->Refresh();
    }
    TRPRuler& R() { return static_cast<TRPRuler&>(control->Ruler()); }
    QWidget* Client() { return control->ClientWidget(); }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Client(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Client(), (from + to) / 2);
        QTest::mouseMove(Client(), to);
        QTest::mouseRelease(Client(), Qt::LeftButton, {}, to);
        control->Refresh();
    }
    const TParaInfo& CaretParaStyle() {
        return *sheet.GetParaStyles().GetItem(Data().GetItemPara(editor->GetCaretItemNo()));
    }
    // One undo step gives the document's bytes back.
    void ExpectOneUndoStep(const std::string& Before, const char* What) {
        EXPECT_EQ(Data().UndoList.Count(), 1) << What;
        editor->Undo();
        EXPECT_EQ(Rpf(*editor), Before) << What;
    }

    std::unique_ptr<TRulerControl> control;
};

constexpr double Near = 1e-9;
const double P = 96 / 2.54; // pixels per centimetre

} // namespace

TEST_F(RPRulerTest, TheRulerShowsTheEditorsMarginsAndTheCaretParagraph) {
    Start({0, 4});
    EXPECT_NEAR(R().GetLeftMargin(), 2.54, Near);
    EXPECT_NEAR(R().GetRightMargin(), 2.54, Near);
    EXPECT_NEAR(R().GetPageWidth(), (Data().WrapWidth + 192) / P, Near);
    EXPECT_NEAR(R().GetFirstIndent(), 0, Near);
    EXPECT_EQ(R().Tabs().Count(), 0);

    // The caret moves into the indented paragraph with its tab stops.
    MoveCaret(1, 3);
    EXPECT_NEAR(R().GetFirstIndent(), 0.635, Near);
    EXPECT_NEAR(R().GetLeftIndent(), 0.635, Near);
    EXPECT_NEAR(R().GetRightIndent(), 0, Near);
    ASSERT_EQ(R().Tabs().Count(), 2);
    EXPECT_NEAR(R().Tabs()[0].GetPosition(), 1.27, Near);
    EXPECT_EQ(R().Tabs()[0].GetAlign(), taLeftAlign);
    EXPECT_NEAR(R().Tabs()[1].GetPosition(), 2.54, Near);
    EXPECT_EQ(R().Tabs()[1].GetAlign(), taCenterAlign);
    // Reading the editor writes nothing back.
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(RPRulerTest, TheRulersPageScrollsWithTheEditor) {
    editor->MinTextWidth = 2000;
    Start({0});
    ASSERT_GT(editor->HScrollMax, 0);
    editor->SetHScrollPos(30);
    EXPECT_EQ(R().GetInset(), -30);
    EXPECT_EQ(R().GuideOffset(), -30);
    editor->SetHScrollPos(0);
    EXPECT_EQ(R().GetInset(), 0);
}

TEST_F(RPRulerTest, TheCaretMovedByKeysTakesTheRulerAlong) {
    Start({0, 4});
    editor->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Widget()));
    QTest::keyClick(editor->ClientWidget(), Qt::Key_Down);
    ASSERT_EQ(editor->GetCaretItemNo(), 1);
    EXPECT_NEAR(R().GetFirstIndent(), 0.635, Near);
    EXPECT_EQ(R().Tabs().Count(), 2);
    QTest::keyClick(editor->ClientWidget(), Qt::Key_Up);
    EXPECT_NEAR(R().GetFirstIndent(), 0, Near);
    EXPECT_EQ(R().Tabs().Count(), 0);
}

TEST_F(RPRulerTest, DraggedIndentsAndTabsBecomeTheParagraphsStyleInOneUndoStep) {
    struct Case {
        const char* name;
        QPoint from, to;
        int32_t first, left, right;
        std::vector<std::pair<int32_t, TRPTabAlign>> tabs;
    };
    // The page starts at the ruler's left edge (inset 0), the text at 96.
    const Case cases[] = {
        {"first indent", {96, 3}, {134, 3}, 38, 0, 0, {}},
        {"hanging indent", {96, 16}, {144, 16}, -48, 48, 0, {}},
        {"right indent", {-1, 16}, {-25, 16}, 0, 0, 24, {}},
        {"new tab", {300, 12}, {300, 12}, 0, 0, 0, {{204, rptaLeft}}},
    };
    for (const Case& c : cases) {
        Start({0, 0});
        const std::string before = Rpf(*editor);
        int tabChanges = 0;
        R().OnTabChanged = [&](TCustomRuler&) { ++tabChanges; };
        // The right indent's mark sits at the end of the text width.
        const int32_t shift =
            c.from.x() < 0 ? (R().IndentRect(itRight).Left + R().IndentRect(itRight).Right) / 2 + 1
                           : 0;
        Drag(c.from + QPoint(shift, 0), c.to + QPoint(shift, 0));
        const TParaInfo& s = CaretParaStyle();
        EXPECT_EQ(s.FirstIndent, c.first) << c.name;
        EXPECT_EQ(s.LeftIndent, c.left) << c.name;
        EXPECT_EQ(s.RightIndent, c.right) << c.name;
        ASSERT_EQ(s.Tabs.Count(), static_cast<int32_t>(c.tabs.size())) << c.name;
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            EXPECT_EQ(s.Tabs.GetItem(i)->GetPosition(), c.tabs[i].first) << c.name;
            EXPECT_EQ(s.Tabs.GetItem(i)->Align, c.tabs[i].second) << c.name;
        }
        // The other paragraph keeps its style; tabs report as indents.
        EXPECT_EQ(Data().GetItemPara(1), 0) << c.name;
        EXPECT_EQ(tabChanges, 0) << c.name;
        ExpectOneUndoStep(before, c.name);
        R().OnTabChanged = nullptr;
    }
}

TEST_F(RPRulerTest, RulerValuesConvertToEditorPixelsOnTheStartSide) {
    // Paragraph style 5: right to left.
    sheet.GetParaStyles().Add()->BiDiMode = rpbdRightToLeft;
    struct Case {
        const char* name;
        int32_t paraStyle;
        TTabAlign align;
        int32_t left, right;
        TRPTabAlign stop;
    };
    const Case cases[] = {
        {"left to right", 0, taCenterAlign, 0, 19, rptaCenter},
        {"right to left", 5, taDecimalAlign, 19, 0, rptaLeft},
        {"word bar", 0, taWordBarAlign, 0, 19, rptaLeft},
    };
    for (const Case& c : cases) {
        Start({c.paraStyle});
        EXPECT_EQ(R().IsRightToLeft(), c.paraStyle == 5) << c.name;
        // The first line indented by 1 cm, the others at the margin, the
        // end side at 0.5 cm.
        R().SetFirstIndent(1);
        R().SetLeftIndent(-1);
        R().SetRightIndent(0.5);
        TTab& tab = R().Tabs().Add();
        tab.SetPosition(2.54);
        tab.SetAlign(c.align);
        const TParaInfo& s = CaretParaStyle();
        EXPECT_EQ(s.FirstIndent, 38) << c.name;
        EXPECT_EQ(s.LeftIndent, c.left) << c.name;
        EXPECT_EQ(s.RightIndent, c.right) << c.name;
        ASSERT_EQ(s.Tabs.Count(), 1) << c.name;
        EXPECT_EQ(s.Tabs.GetItem(0)->GetPosition(), 96) << c.name;
        EXPECT_EQ(s.Tabs.GetItem(0)->Align, c.stop) << c.name;
        EXPECT_EQ(s.BiDiMode, sheet.GetParaStyles().GetItem(c.paraStyle)->BiDiMode) << c.name;
    }
}

TEST_F(RPRulerTest, RepeatedDragsToTheSameValuesReuseTheStyle) {
    Start({0, 0});
    Drag({96, 3}, {134, 3});
    const int32_t styles = sheet.GetParaStyles().Count();
    const int32_t made = Data().GetItemPara(0);
    MoveCaret(1, 0);
    Drag({96, 3}, {134, 3});
    EXPECT_EQ(Data().GetItemPara(1), made);
    EXPECT_EQ(sheet.GetParaStyles().Count(), styles);
}

TEST_F(RPRulerTest, TheRightMarginDragSetsTheEditorsMarginAndTextWidth) {
    Start({0});
    const int32_t marginPos = R().MarginPos(mtRight);
    const int32_t page = Rnd(R().GetPageWidth() * P);
    Drag({marginPos, 8}, {marginPos - 38, 8});
    EXPECT_EQ(editor->RightMargin, 96 + 38);
    EXPECT_EQ(editor->LeftMargin, 96);
    EXPECT_EQ(editor->MaxTextWidth, page - 96 - 134);
    EXPECT_EQ(editor->MinTextWidth, page - 96 - 134);
    // Read back from the editor: a whole number of pixels.
    EXPECT_NEAR(R().GetRightMargin(), 134 / P, Near);
    // Margins are the view's, not the document's: no undo step.
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(RPRulerTest, ATopMarginChangeKeepsTheTextInView) {
    TRPRuler vertical;
    vertical.SetRulerType(rtVertical);
    vertical.SetRichPaneEdit(editor.get());
    Start({0});
    for (int i = 0; i < 60; ++i)
        Data().AddText("paragraph text", 0, 0);
    editor->FormatDocument();
    editor->SetBounds(0, 0, 816, 300); // the ruler reads the new height
    ASSERT_GT(editor->GetDocumentHeight(), 600);
    EXPECT_NEAR(vertical.GetTopMargin(), 5 / P, Near);
    EXPECT_NEAR(vertical.GetPageHeight(), editor->GetDocumentHeight() / P, Near);
    auto offset = [&] { return editor->VScrollPos * editor->VScrollStep; };
    // Scrolled to 200, a top margin 10 pixels taller scrolls to 190.
    editor->ScrollTo(200);
    ASSERT_EQ(offset(), 200);
    vertical.SetTopMargin(15 / P);
    EXPECT_EQ(editor->TopMargin, 15);
    EXPECT_EQ(offset(), 190);
    // At the top a shrinking margin does not scroll.
    editor->ScrollTo(0);
    vertical.SetTopMargin(5 / P);
    EXPECT_EQ(editor->TopMargin, 5);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(Data().UndoList.Count(), 0);
    vertical.SetRichPaneEdit(nullptr);
}

TEST_F(RPRulerTest, AMarginDragTheEditorDoesNotTakeStaysOnTheRuler) {
    struct Case {
        const char* name;
        std::function<void(TRPRuler&, TRichPaneEdit&)> setUp;
        int32_t editorMargin;
        bool modified;
    };
    const Case cases[] = {
        {"margins not followed",
         [](TRPRuler& r, TRichPaneEdit&) { r.SetRPRulerOptions({rproAutoAdjustInset}); }, 96,
         false},
        {"saved with the document, refused",
         [](TRPRuler&, TRichPaneEdit& e) {
             e.RPFOptions.Include(rpfoSaveLayout);
             e.OnChanging = [](auto&, bool& can) { can = false; };
         },
         96, false},
        {"saved with the document, taken",
         [](TRPRuler&, TRichPaneEdit& e) { e.RPFOptions.Include(rpfoSaveLayout); }, 134, true},
    };
    for (const Case& c : cases) {
        editor = MakeEditor();
        editor->SetBounds(0, 0, 816, 300);
        editor->LeftMargin = editor->RightMargin = 96;
        R().SetRichPaneEdit(editor.get());
        R().SetRPRulerOptions({rproAutoAdjustInset, rproAutoAdjustMargins});
        Start({0});
        c.setUp(R(), *editor);
        const int32_t marginPos = R().MarginPos(mtRight);
        Drag({marginPos, 8}, {marginPos - 38, 8});
        EXPECT_EQ(editor->RightMargin, c.editorMargin) << c.name;
        EXPECT_NEAR(R().GetRightMargin(), 134 / P, 1e-6) << c.name;
        EXPECT_EQ(editor->Modified, c.modified) << c.name;
    }
}

TEST_F(RPRulerTest, AListParagraphsIndentsAndLevelsChangeItsListStyle) {
    // List style 1 numbers on two levels; both paragraphs use it.
    TRPListInfo& numbered = *sheet.GetListStyles().Add();
    for (int i = 0; i < 2; ++i) {
        TRPListLevel& level = *numbered.Levels.Add();
        level.ListType = rplstDecimal;
        level.LeftIndent = 48;
        level.FirstIndent = -24;
    }
    Start({0, 0});
    Data().SetItemListInfo(0, 1, false, 0, 0, 0);
    Data().SetItemListInfo(2, 1, false, 0, 0, 0);
    editor->FormatDocument();
    MoveCaret(1, 0);
    ASSERT_TRUE(R().ListEditor().GetActive());
    EXPECT_NEAR(R().GetFirstIndent(), 0.635, Near);
    EXPECT_NEAR(R().GetLeftIndent(), 0.635, Near);

    const std::string before = Rpf(*editor);
    Drag({96 + 24, 3}, {96 + 72, 3}); // the first line to 72
    int32_t list = 0, level = 0, startFrom = 0;
    bool reset = false;
    Data().GetItemListInfo(0, list, level, startFrom, reset);
    ASSERT_NE(list, 1);
    const TRPListLevel& changed = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
    EXPECT_EQ(changed.LeftIndent, 48);
    EXPECT_EQ(changed.FirstIndent, 24);
    // The other paragraph of the old list keeps its indents.
    Data().GetItemListInfo(2, list, level, startFrom, reset);
    EXPECT_EQ(list, 1);
    ExpectOneUndoStep(before, "list indent");

    // A level button's release shifts the level as one step.
    editor->ClearUndo();
    const std::string unshifted = Rpf(*editor);
    R().DoLevelButtonUp(+1);
    Data().GetItemListInfo(0, list, level, startFrom, reset);
    EXPECT_EQ(level, 1);
    ExpectOneUndoStep(unshifted, "level");
}

TEST_F(RPRulerTest, ADraggedMarkDrawsAGuideLineAcrossTheEditor) {
    Start({0});
    editor->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Widget()));
    R().LineStyle = gui::psSolid;
    auto darkRows = [&](int x) {
        const QImage shot = editor->ClientWidget()->grab().toImage();
        int rows = 0;
        for (int y = 0; y < shot.height(); ++y)
            rows += qGray(shot.pixel(x, y)) < 64;
        return rows;
    };
    // A new tab at 300 is selected and dragged on: the line follows it.
    QTest::mousePress(Client(), Qt::LeftButton, {}, {300, 12});
    EXPECT_EQ(R().GuideLinePos(), 300);
    QTest::mouseMove(Client(), {320, 12});
    EXPECT_EQ(R().GuideLinePos(), 320);
    EXPECT_EQ(darkRows(320), editor->ClientHeight());
    EXPECT_LT(darkRows(300), editor->ClientHeight());
    // Off the ruler the tab would go: the line hides, and comes back.
    QTest::mouseMove(Client(), {320, 60});
    EXPECT_EQ(R().GuideLinePos(), -1);
    QTest::mouseMove(Client(), {330, 12});
    EXPECT_EQ(R().GuideLinePos(), 330);
    QTest::mouseRelease(Client(), Qt::LeftButton, {}, {330, 12});
    EXPECT_EQ(R().GuideLinePos(), -1);
    EXPECT_LT(darkRows(330), editor->ClientHeight());
}

TEST_F(RPRulerTest, AnEditorDestroyedFirstLeavesTheRulerUnbound) {
    Start({0});
    editor.reset();
    EXPECT_EQ(R().GetRichPaneEdit(), nullptr);
    Drag({96, 3}, {134, 3}); // reaches no editor
    EXPECT_NEAR(R().GetFirstIndent(), 38 / P, 1e-6);
    editor = MakeEditor();
}

TEST_F(RPRulerTest, AnUnboundRulerChangesNothing) {
    Start({0});
    R().SetRichPaneEdit(nullptr);
    const std::string before = Rpf(*editor);
    Drag({96, 3}, {134, 3});
    EXPECT_EQ(Rpf(*editor), before);
    EXPECT_FALSE(editor->OnCurParaStyleChanged);
}

TEST_F(RPRulerTest, TheRulerGoingFirstLeavesTheEditorItsHandlers) {
    int moves = 0;
    editor->OnCaretMove = [&](TCustomRichPaneEdit&) { ++moves; };
    {
        TRPRuler other;
        other.SetRichPaneEdit(editor.get());
        Start({0, 0});
        Data().SetCaretAtItem(1, 0);
        EXPECT_GT(moves, 0); // the ruler passes the event on
    }
    moves = 0;
    Data().SetCaretAtItem(0, 0);
    EXPECT_GT(moves, 0);
}

TEST(RPALocalizeRulerTest, TheTextsComeFromTheCurrentLanguage) {
    TRuler r;
    RPASelectLanguage("English (US)");
    RPALocalizeRuler(r);
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::HintIndentFirst), "First Line Indent");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::HintLevelDec), "Promote One Level");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::HintRowMove), "Resize Table Row");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::MenuTabRight), "Right Aligned Tab");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::HintTabDecimal), "-");
    EXPECT_EQ(r.RulerTexts.GetText(TRulerTexts::MenuTabWordBar), "-");
    // Another language's texts arrive in UTF-8 whatever its code page.
    RPASelectLanguage("Czech");
    RPALocalizeRuler(r);
    const std::string czech = r.RulerTexts.GetText(TRulerTexts::HintMarginLeft);
    RPASelectLanguage("English (US)");
    EXPECT_NE(czech, "Left Margin");
    EXPECT_FALSE(czech.empty());
    EXPECT_EQ(rtl::Utf16ToUtf8(rtl::Utf8ToUtf16(czech)), czech);
}

// While a cell is edited in place the ruler shows the table: its width,
// the caret row's columns (a merged cell's second column without a
// separator, its own width taken from the row below); a column drag
// resizes the table's column, and the table keeps its automatic width.
TEST_F(RPRulerTest, AnOpenCellEditorPutsTheRulerIntoTableMode) {
    editor->Clear();
    Data().AddText("before", 0, 0);
    auto made = TRPTableItemInfo::CreateWith(2, 3, &Data());
    made->Rows->MergeCells({0, 1, 1, 2}, false, false);
    made->ParaNo = 0;
    TRPTableItemInfo& t = *made;
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    editor->SetBounds(0, 0, 816, 301);
    MoveCaret(0, 1);
    EXPECT_FALSE(R().TableEditor().GetActive());

    t.EditCell(0, 1);
    ASSERT_NE(editor->GetInplaceEditor(), nullptr);
    editor->DoCurParaStyleChanged();
    TRulerTableEditor& e = R().TableEditor();
    ASSERT_TRUE(e.GetActive());
    EXPECT_EQ(e.CellIndex, 1);
    EXPECT_EQ(e.RowIndex, 0);
    ASSERT_EQ(e.Cells().Count(), 3);
    EXPECT_NEAR(e.Cells()[0].GetCellWidth(), t.GetCell(0, 0)->Width / P, Near);
    EXPECT_NEAR(e.Cells()[1].GetCellWidth(), t.GetCell(0, 1)->Width / P, Near);
    EXPECT_EQ(e.Cells()[2].GetCellWidth(), -1);
    EXPECT_NEAR(e.Cells()[2].ColumnWidth, t.GetCell(1, 2)->Width / P, Near);
    EXPECT_NEAR(e.GetTableWidth(), (t.GetWidth() - 2 * t.BorderWidth) / P, Near);

    const int32_t before = t.GetCell(1, 0)->Width;
    e.ChangedColumn = 0;
    e.SizeDelta = 20 / P;
    R().DoTableColumnChanged();
    EXPECT_NEAR(t.GetCell(1, 0)->Width, before + 20, 1);
    EXPECT_EQ(t.BestWidth, 0); // an automatic width stays automatic
    EXPECT_TRUE(e.GetActive());
    t.DestroyEditor(true);
    editor->DoCurParaStyleChanged();
    EXPECT_FALSE(R().TableEditor().GetActive());
}

// Dragging a column separator of the table on the ruler with the mouse
// widens the column by the distance dragged and narrows the next one, and
// a row separator moved on a vertical ruler makes the row taller; each is
// one undo step of the editor that holds the table, and undo gives back
// the sizes and the document's bytes.
TEST_F(RPRulerTest, RulerColumnAndRowChangesAreOneUndoStepEach) {
    editor->Clear();
    Data().AddText("before", 0, 0);
    auto made = TRPTableItemInfo::CreateWith(2, 3, &Data());
    made->ParaNo = 0;
    TRPTableItemInfo& t = *made;
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    editor->SetBounds(0, 0, 816, 301);
    const std::string before = Rpf(*editor); // (saving closes a cell editor)
    t.EditCell(0, 0);
    ASSERT_NE(editor->GetInplaceEditor(), nullptr);
    editor->DoCurParaStyleChanged();
    control->Refresh();
    TRulerTableEditor& e = R().TableEditor();
    ASSERT_TRUE(e.GetActive());
    ASSERT_EQ(e.Cells().Count(), 3);
    const std::vector<int32_t> widths = {t.GetCell(1, 0)->Width, t.GetCell(1, 1)->Width,
                                         t.GetCell(1, 2)->Width};
    // The separator's height beside the cell's indent marks.
    const int32_t x = e.Cells()[0].Left + 4;
    int32_t y = 1;
    for (int index = -1; R().HitTest(x, y, index), index != 0 && y < 18;)
        ++y;
    Drag({x, y}, {x + 30, y});
    EXPECT_NEAR(t.GetCell(1, 0)->Width, widths[0] + 30, 1);
    EXPECT_NEAR(t.GetCell(1, 1)->Width, widths[1] - 30, 1);
    EXPECT_EQ(t.GetCell(1, 2)->Width, widths[2]);
    EXPECT_EQ(Data().UndoList.Count(), 1);
    // With a cell open the outer editor undoes once the event is over.
    editor->Undo();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Rpf(*editor), before);
    EXPECT_EQ(t.GetCell(1, 0)->Width, widths[0]);
    EXPECT_EQ(t.GetCell(1, 1)->Width, widths[1]);

    // A row separator moved on a vertical ruler: the row grows, one step.
    TRPRuler vertical;
    vertical.SetRulerType(rtVertical);
    vertical.SetRichPaneEdit(editor.get());
    t.EditCell(0, 0);
    editor->DoCurParaStyleChanged();
    ASSERT_TRUE(vertical.TableEditor().GetActive());
    const int32_t height = t.GetCell(0, 0)->Height;
    TRulerRow& row = vertical.TableEditor().Rows()[0];
    row.SetPosition(row.GetPosition() + 12 / P);
    EXPECT_NEAR(t.GetCell(0, 0)->Height, height + 12, 1);
    EXPECT_EQ(Data().UndoList.Count(), 1);
    editor->Undo();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Rpf(*editor), before);
    EXPECT_EQ(t.GetCell(0, 0)->Height, height);
    vertical.SetRichPaneEdit(nullptr);
}
