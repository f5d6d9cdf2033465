// Mouse scripts on the view, offscreen: clicks, drags, Shift-clicks,
// double clicks, margin clicks, and clicks on hyperlinks with the view's
// events they raise.
#include "LayoutTestSupport.h"
#include "richtext/view/RichPane.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Gives the tests public access to ClientWidget(), the widget that the simulated mouse and key
// events are sent to.
class TestPane : public TRichPane {
public:
    QWidget* Client() const { return ClientWidget(); }
};

// Each test gets a fresh, shown pane whose events go into the records below, acts through Press,
// Drag and Click, and then compares those records with the selection. Text has to be added and
// FormatDocument called before At is used, because At reads the laid-out draw items.
class RichPaneMouse : public GuiTest {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built, so this comes ahead of
        // the pane.
        gui::EnsureWidgetApplication();
        GuiTest::SetUp();
        FillLayoutSheet(sheet);
        // Selections must be able to begin and end inside a word; the drags below expect pieces
        // such as "pha be".
        sheet.SelectionMode = rpsmChar;
        pane = std::make_unique<TestPane>();
        pane->SetStyle(&sheet);
        pane->SetBounds(0, 0, 400, 200);
        pane->OnSelect = [this](TCustomRichPane&) { ++selects; };
        pane->OnJump = [this](TCustomRichPane&, int32_t id) { jumps.push_back(id); };
        pane->OnRPMouseMove = [this](TCustomRichPane&, int32_t id) { hovers.push_back(id); };
        pane->OnRPDblClick = [this](TCustomRichPane&, const std::string& word, int32_t) {
            words.push_back(word);
        };
        pane->Widget()->show();
        // A pane that never gets exposed ends SetUp with a fatal failure, and the test body is
        // then skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane->Widget()));
    }
    const TRPDrawLineInfo& D(int32_t i) const { return *pane->RPData().DrawLines.GetItem(i); }
    // The client point of the caret after Chars characters of a draw item.
    QPoint At(int32_t drawItem, int32_t chars) {
        const TRPDrawLineInfo& d = D(drawItem);
        const std::string shown =
            pane->RPData().DrawLines.GetDrawItemText(drawItem, pane->RPData());
        // The one-pixel bitmap only lends a canvas for measuring. The item's own text style is
        // applied to it first, as otherwise the width would come from another font than the one
        // laid out.
        gui::TBitmap surface(1, 1);
        sheet.ApplyTextStyle(surface.Canvas(), pane->GetItemStyle(d.ItemNo), false, 0, false,
                             rpbdUnspecified);
        // The prefix is cut by bytes, so chars equals characters only for the plain ASCII texts
        // used here. At(0, 8) on "alpha beta gamma" measures "alpha be".
        const int32_t x = d.Left + RPTextWidth(shown.substr(0, chars), surface.Canvas(), 0);
        return QPoint(x - pane->HScrollPos, d.Top + d.Height / 2 - pane->VScrollPos);
    }
    // Leaves the button held down, which is what makes the following move in Drag extend a
    // selection.
    void Press(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(pane->Client(), Qt::LeftButton, mods, p);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        QTest::mouseMove(pane->Client(), to);
        QTest::mouseRelease(pane->Client(), Qt::LeftButton, {}, to);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(pane->Client(), Qt::LeftButton, mods, p);
    }

    // The records outlive the view, which may report while it goes.
    int32_t selects = 0;
    std::vector<int32_t> jumps, hovers;
    std::vector<std::string> words;
    TRPStyle sheet;
    // Declared after the sheet, so it is destroyed before the style it was given by address.
    std::unique_ptr<TestPane> pane;
};

TEST_F(RichPaneMouse, ClicksDragsAndShiftClicksSelect) {
    pane->AddText("alpha beta gamma", 0, 0);
    pane->AddText("second line", 0, 0);
    pane->FormatDocument();
    // Characters 2 to 8 of "alpha beta gamma" are "pha be".
    Drag(At(0, 2), At(0, 8));
    EXPECT_EQ(pane->GetSelText(), "pha be");
    EXPECT_GT(selects, 0);
    // The Shift-click keeps the anchor of the drag at 2 and moves only the other end, from 8 to
    // 14.
    Click(At(0, 14), Qt::ShiftModifier);
    EXPECT_EQ(pane->GetSelText(), "pha beta gam");
    // A plain click leaves a caret and no selection.
    Click(At(0, 3));
    EXPECT_FALSE(pane->SelectionExists());
    // A click in the left margin takes the whole line.
    Click(QPoint(2, At(1, 0).y()));
    EXPECT_EQ(pane->GetSelText(), "second line");
    int32_t s = 0, so = 0, e = 0, eo = 0;
    pane->GetSelectionBounds(s, so, e, eo, true);
    // Bounds are pairs of item and offset, and text offsets count from 1: the 11 characters of
    // "second line" in item 1 run from offset 1 to 12.
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({1, 1, 1, 12}));
}

TEST_F(RichPaneMouse, AViewBeingDestroyedReportsNoSelection) {
    pane->AddText("alpha beta gamma", 0, 0);
    pane->FormatDocument();
    Drag(At(0, 2), At(0, 8));
    ASSERT_TRUE(pane->SelectionExists());
    // Taken once the drag has reported its own changes. The handler is still set during the reset,
    // so a report from the destructor would raise the count.
    const int32_t before = selects;
    pane.reset();
    EXPECT_EQ(selects, before);
}

TEST_F(RichPaneMouse, OnMouseDownSeesTheClickTheDocumentTook) {
    pane->AddText("alpha beta gamma", 0, 0);
    pane->FormatDocument();
    // Puts the caret at offset 3 first, so that a handler called before the document took the next
    // press would read 3 and not 9.
    Click(At(0, 2));
    int32_t offset = -1;
    pane->OnMouseDown = [&](gui::TCustomControl&, gui::TMouseButton, gui::TShiftState, int32_t,
                            int32_t) {
        int32_t s = 0, so = 0, e = 0, eo = 0;
        pane->GetSelectionBounds(s, so, e, eo, true);
        offset = so;
    };
    Press(At(0, 8));
    // Eight characters lie before the pressed point and offsets count from 1, hence 9.
    EXPECT_EQ(offset, 9);
}

TEST_F(RichPaneMouse, ADoubleClickSelectsTheWordWhereItHappened) {
    pane->AddText("alpha beta gamma", 0, 0);
    pane->FormatDocument();
    // Wherever the pointer has gone by then, the word is the event's.
    QCursor::setPos(pane->Client()->mapToGlobal(At(0, 13)));
    // Character 8 is inside "beta" while the real pointer stands over "gamma", so a word looked up
    // by pointer position would be the wrong one.
    QTest::mouseDClick(pane->Client(), Qt::LeftButton, {}, At(0, 8));
    EXPECT_EQ(pane->GetSelText(), "beta");
    EXPECT_EQ(words, std::vector<std::string>({"beta"}));
}

TEST_F(RichPaneMouse, ClicksOnHyperlinksRaiseOnJumpWithTheirNumbers) {
    pane->AddText("see ", 0, 0);
    // Paragraph number -1 adds the item to the current paragraph, so all four items follow one
    // another there.
    pane->AddText("the link", 3, -1);
    pane->AddText(" or ", 0, -1);
    pane->AddText("another", 3, -1);
    // Set ahead of FormatDocument, which numbers the links in order from here: item 1 becomes 100
    // and item 3 becomes 101.
    pane->RPData().FirstJumpNo = 100;
    pane->FormatDocument();
    QTest::mouseMove(pane->Client(), At(1, 2));
    EXPECT_EQ(pane->GetCursor(), sheet.GetTextStyles().GetItem(3)->JumpCursor);
    QTest::mouseMove(pane->Client(), At(0, 2));
    EXPECT_EQ(pane->GetCursor(), pane->Cursor);
    // Entering the link reports its number, and leaving it for plain text reports -1.
    EXPECT_EQ(hovers, std::vector<int32_t>({100, -1}));
    Click(At(3, 3));
    Click(At(1, 3));
    // A drag from one link to the other selects and activates nothing.
    Drag(At(1, 2), At(3, 2));
    // The clicks went to item 3 first and then to item 1. The drag adds no third entry, although
    // it begins and ends on links.
    EXPECT_EQ(jumps, std::vector<int32_t>({101, 100}));
    EXPECT_EQ(pane->GetSelText(), "e link or an");
}

TEST_F(RichPaneMouse, FocusByAClickLeavesTheItemsAndTabMovesOn) {
    pane->AddText("plain ", 0, 0);
    pane->AddText("link", 3, -1);
    pane->AddText(" more", 0, -1);
    pane->FormatDocument();
    Click(At(0, 2));
    EXPECT_TRUE(pane->Client()->hasFocus());
    // The click gave the widget the focus without choosing an item, so Tab starts from nothing and
    // reaches item 1, the only link.
    EXPECT_EQ(pane->RPData().FocusedItemIndex, -1);
    QTest::keyClick(pane->Client(), Qt::Key_Tab);
    EXPECT_EQ(pane->RPData().FocusedItemIndex, 1);
    // The flag of a click stops one move only.
    pane->RPData().FocusedItemIndex = -1;
    // Set by hand to imitate a click. The first MoveFocus uses the flag up, returning null and
    // leaving the index at -1, and the second one finds the link.
    pane->RPData().State |= rpstMouseFocus;
    EXPECT_EQ(pane->RPData().MoveFocus(false, pane.get()), nullptr);
    EXPECT_EQ(pane->RPData().FocusedItemIndex, -1);
    EXPECT_FALSE(pane->RPData().State & rpstMouseFocus);
    pane->RPData().MoveFocus(false, pane.get());
    EXPECT_EQ(pane->RPData().FocusedItemIndex, 1);
}

} // namespace
