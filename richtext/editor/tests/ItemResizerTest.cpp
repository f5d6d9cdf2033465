// The item resizer driven by the mouse on an offscreen editor: a click
// selects a picture and shows its handles in place of the caret, drags on
// each handle with and without Shift and Ctrl give the sizes the frame
// rules give, one Undo takes a resize back, and Escape during a drag
// records nothing.
#include "EditTestSupport.h"

#include "platform/gui/Controls.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/model/RPGraphicItem.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Drives the resizing of a picture and of a control with synthetic mouse events and checks the
// resulting size, undo list and document. The fixture puts a TestEdit in place of the base
// fixture's editor and sends the events to its client widget. A test fills the document, selects
// item 1 so that Data().Resizer exists, and then calls Drag, which asks that resizer where the
// handle is. Handle positions are relative to the item's top left corner, and OnPicture turns them
// into client coordinates from the formatted layout, so FormatDocument has to come first.
class TestEdit : public TRichPaneEdit {
public:
    QWidget* Client() const { return ClientWidget(); }
};

class ItemResizerTest : public EditorTest {
protected:
    // DragsOnEveryHandle also calls this inside its loop to start over, so client must be set anew
    // together with editor.
    void SetUp() override {
        EditorTest::SetUp();
        gui::RegisterGraphicClasses(); // as the application does at start
        auto e = std::make_unique<TestEdit>();
        e->SetStyle(&sheet);
        e->SetBounds(0, 0, 260, 300); // as the copies the layout is checked against
        // Read before the move below, which leaves e null.
        client = e->Client();
        editor = std::move(e);
        editor->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->Widget()));
    }
    // "ab", a picture, "cd" in one paragraph.
    void Fill(int32_t Width, int32_t Height) {
        // The picture becomes item 1, between the texts 0 and 2; the helpers below rely on that
        // index.
        editor->Clear();
        Data().AddText("ab", 0, 0);
        auto picture = TRPGraphicItemInfo::CreateWith(
            &Data(), std::make_unique<gui::TBitmap>(Width, Height), rpvaBaseline);
        // Without spacing the drawn item is as large as the image, which PictureSize needs when it
        // falls back to the drawn size.
        picture->Spacing = 0;
        picture->SetContinuesPrevItem(true);
        Data().AddItem({}, std::move(picture));
        Data().AppendRawText("cd", 0, -1, {});
        editor->FormatDocument();
    }
    // Looked up afresh for each use, because a resize or an undo changes the layout. Item 1 must
    // exist and be formatted, or d stays -1.
    const TRPDrawLineInfo& PictureDrawItem() {
        int32_t d = -1;
        Data().ItemToFirstDrawItem(1, d);
        return *Data().DrawLines.GetItem(d);
    }
    // A point of the picture in client coordinates.
    QPoint OnPicture(int32_t X, int32_t Y) {
        // Draw items are placed in document coordinates, so the scroll position is subtracted. X
        // and Y may be negative or exceed the picture, as they do for handles that sit outside it.
        const TRPDrawLineInfo& d = PictureDrawItem();
        return {d.Left + X - editor->HScrollPos, d.Top + Y - editor->VScrollPos};
    }
    void ClickPicture() {
        const TRPDrawLineInfo& d = PictureDrawItem();
        QTest::mouseClick(client, Qt::LeftButton, {}, OnPicture(d.Width / 2, d.Height / 2));
    }
    // An extra property of 0 means that no explicit size is set, and the drawn size stands in for
    // it. That is how a 40 x 40 picture reads before its first resize and after the undo.
    std::pair<int32_t, int32_t> PictureSize() {
        int32_t w = 0, h = 0;
        Data().GetItemExtraIntProperty(1, rpeipImageWidth, w);
        Data().GetItemExtraIntProperty(1, rpeipImageHeight, h);
        return {w == 0 ? PictureDrawItem().Width : w, h == 0 ? PictureDrawItem().Height : h};
    }
    // Takes a handle at its drawn centre and moves it by DX, DY.
    void Drag(int32_t Handle, int32_t DX, int32_t DY, Qt::KeyboardModifiers Keys,
              bool Release = true) {
        const gui::TPoint c = Data().Resizer->HandleCentre(Handle, true);
        const QPoint from = OnPicture(c.X, c.Y), to = from + QPoint(DX, DY);
        QTest::mousePress(client, Qt::LeftButton, Keys, from);
        // QTest::mouseMove takes no modifiers, so mouseEvent sends the move with Keys held.
        QTest::mouseEvent(QTest::MouseMove, client, Qt::NoButton, Keys, to);
        if (Release) QTest::mouseRelease(client, Qt::LeftButton, Keys, to);
    }

    QWidget* client = nullptr;
};

// The handle centres lie 3 pixels inside the picture: 3, 3 at the top left, and 40 - 3 = 37 by 40
// / 2 = 20 at the right middle. A selection that takes in the "b" as well as the picture removes
// the resizer.
TEST_F(ItemResizerTest, AClickSelectsThePictureAndOnlyItShowsHandles) {
    Fill(40, 40);
    EXPECT_FALSE(Data().Resizer);
    ClickPicture();
    ASSERT_TRUE(Data().Resizer);
    EXPECT_EQ(Data().Resizer->ItemNo, 1);
    EXPECT_EQ(Data().Resizer->HandleCentre(0, true), (gui::TPoint{3, 3}));
    EXPECT_EQ(Data().Resizer->HandleCentre(5, true), (gui::TPoint{37, 20}));
    Data().SetSelectionBounds(0, 1, 1, 1);
    Data().AfterSelectionChange(false);
    EXPECT_FALSE(Data().Resizer);
}

// The handles stand in for the caret: neither the control's caret nor an
// application's is drawn while they are shown.
TEST_F(ItemResizerTest, TheHandlesHideTheCaret) {
    editor->SetFocus();
    QApplication::processEvents();
    // With interval 0 the control's own caret is checked through CaretShown; with 1000 the caret
    // is the one OnDrawCustomCaret would draw, counted in drawn.
    for (const int32_t interval : {0, 1000}) {
        SCOPED_TRACE(interval);
        editor->CustomCaretInterval = interval;
        Fill(40, 40);
        int drawn = 0;
        editor->OnDrawCustomCaret = [&](auto&, gui::TCanvas&, const gui::TRect&) { ++drawn; };
        const auto caretSeen = [&] {
            // The count restarts and a repaint is forced, so that an earlier drawing is not taken
            // for a current one.
            drawn = 0;
            editor->Invalidate();
            editor->Update();
            return interval > 0 ? drawn > 0 : editor->CaretShown();
        };
        Data().SetCaretAtItem(0, 2);
        if (!editor->Focused()) GTEST_SKIP() << "no focus offscreen";
        // Shows that the caret can be seen at all; without this the check after the click would
        // prove nothing.
        EXPECT_TRUE(caretSeen());
        ClickPicture();
        ASSERT_TRUE(Data().Resizer);
        EXPECT_FALSE(caretSeen());
        Data().SetCaretAtItem(0, 2);
        ASSERT_FALSE(Data().Resizer);
        EXPECT_TRUE(caretSeen());
    }
}

// At a width of 10 the handles move 3 pixels outside on both axes, although the height of 40 is
// the same as in the test above: -3, -3 at the top left and 10 + 3, 40 + 3 at the bottom right.
TEST_F(ItemResizerTest, HandlesOfANarrowPictureSitOutside) {
    Fill(10, 40);
    ClickPicture();
    ASSERT_TRUE(Data().Resizer);
    EXPECT_EQ(Data().Resizer->HandleCentre(0, true), (gui::TPoint{-3, -3}));
    EXPECT_EQ(Data().Resizer->HandleCentre(2, true), (gui::TPoint{13, 43}));
}

// Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the edge middles clockwise
// from the top. A corner keeps proportions and the larger change leads: -10, -20 on handle 0 asks
// for 50 x 60 and gives 60 x 60. Ctrl moves the opposite edge as well, so 10 on handle 5 adds 20.
// Dragging the left edge 60 to the right would leave 40 - 60 = -20, and the width stops at 2.
TEST_F(ItemResizerTest, DragsOnEveryHandle) {
    struct Case {
        const char* name;
        int32_t handle, dx, dy;
        Qt::KeyboardModifiers keys;
        int32_t width, height;
    };
    const Case cases[] = {
        {"bottom-right keeps proportions", 2, 20, 10, {}, 60, 60},
        {"right-middle: width only", 5, 20, 10, {}, 60, 40},
        {"right-middle with Shift", 5, 20, 0, Qt::ShiftModifier, 60, 60},
        {"right-middle with Ctrl mirrors the left edge", 5, 10, 0, Qt::ControlModifier, 60, 40},
        {"left-middle past the right edge", 7, 60, 0, {}, 2, 40},
        {"top-left, height leads", 0, -10, -20, {}, 60, 60},
        {"top-middle", 4, 0, -10, {}, 40, 50},
        {"bottom-middle with Ctrl", 6, 0, 10, Qt::ControlModifier, 40, 60},
        {"top-right", 1, 10, -10, {}, 50, 50},
        {"bottom-left with Ctrl", 3, -5, 5, Qt::ControlModifier, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case, so that no size or undo group carries over from the one
        // before.
        SetUp();
        Fill(40, 40);
        ClickPicture();
        ASSERT_TRUE(Data().Resizer);
        const std::string before = Rpf(*editor);
        const int32_t groups = Data().UndoList.Count();
        Drag(c.handle, c.dx, c.dy, c.keys);
        EXPECT_EQ(PictureSize(), std::make_pair(c.width, c.height));
        // The whole drag is one undo group, however many mouse events it took.
        ASSERT_EQ(Data().UndoList.Count(), groups + 1);
        EXPECT_EQ(Data().UndoList.GetLastGroupType(), ugtModifyItem);
        CheckLayout("resized");
        const std::string after = Rpf(*editor);
        Data().UndoList.Undo(Data());
        EXPECT_EQ(PictureSize(), std::make_pair(40, 40));
        // PictureSize gives 40 x 40 both for an unset size and for an explicit 40, so the Rpf
        // strings are compared too.
        EXPECT_EQ(Rpf(*editor), before);
        CheckLayout("undone");
        Data().RedoList.Redo(Data());
        EXPECT_EQ(Rpf(*editor), after);
    }
}

TEST_F(ItemResizerTest, EscapeDuringADragRecordsNothing) {
    Fill(40, 40);
    ClickPicture();
    ASSERT_TRUE(Data().Resizer);
    const std::string before = Rpf(*editor);
    const int32_t groups = Data().UndoList.Count();
    Drag(2, 30, 30, {}, false);
    ASSERT_TRUE(Data().Resizer->Dragging);
    // The handle is taken at 37 and moved to 67, yet the frame's edge is at 40 + 30 = 70: the 3
    // pixels between the pointer and the edge are kept.
    EXPECT_EQ(Data().Resizer->FrameRight, 70);
    EXPECT_TRUE(Data().CancelResizing());
    // The second call finds no drag left to cancel and says so.
    EXPECT_FALSE(Data().CancelResizing());
    // The button is still down after the cancel, so its release arrives later. It must not apply
    // the frame, and it leaves the resizer in place with both flags cleared for the next drag.
    QTest::mouseRelease(client, Qt::LeftButton, {}, OnPicture(67, 67));
    EXPECT_EQ(Data().UndoList.Count(), groups);
    EXPECT_EQ(Rpf(*editor), before);
    EXPECT_EQ(PictureSize(), std::make_pair(40, 40));
    ASSERT_TRUE(Data().Resizer);
    EXPECT_FALSE(Data().Resizer->Dragging);
    EXPECT_FALSE(Data().Resizer->Cancelled);
}

TEST_F(ItemResizerTest, ARefusedChangeResizesNothing) {
    // OnChanging and ReadOnly are asked before the drag's size is applied.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        Fill(40, 40);
        ClickPicture();
        ASSERT_TRUE(Data().Resizer);
        const std::string before = Rpf(*editor);
        const int32_t groups = Data().UndoList.Count();
        int asked = 0;
        // Set after Fill and the click, so that asked counts the drag alone.
        editor->OnChanging = [&](TCustomRichPaneEdit&, bool& Allow) {
            ++asked;
            Allow = false;
        };
        editor->SetReadOnly(readOnly);
        Drag(2, 30, 30, {});
        // ReadOnly is tested first and ends the matter, so the handler is not asked then;
        // otherwise it is asked once for the whole drag.
        EXPECT_EQ(asked, readOnly ? 0 : 1);
        EXPECT_EQ(Rpf(*editor), before);
        EXPECT_EQ(Data().UndoList.Count(), groups);
        EXPECT_FALSE(editor->Modified);
        // The handler refers to this round's asked and must not outlive it; both refusals are
        // lifted before the next Fill.
        editor->OnChanging = nullptr;
        editor->SetReadOnly(false);
    }
}

TEST_F(ItemResizerTest, AControlTakesTheSizeAndUndoGivesTheOldBack) {
    editor->Clear();
    Data().AddText("ab", 0, 0);
    auto item = std::make_unique<TRPControlItemInfo>();
    auto button = std::make_unique<gui::TButton>();
    button->SetBounds(0, 0, 60, 24);
    // Taken before the button moves into the item, which owns it from then on; the reference is
    // good as long as the item lives.
    gui::TControl& control = *button;
    item->Control = std::move(button);
    item->Resizable = true;
    item->SetContinuesPrevItem(true);
    Data().AddItem({}, std::move(item));
    editor->FormatDocument();
    // Selected by its bounds, 0 to 1 of item 1, and not by a click, which the button would take.
    Data().SetSelectionBounds(1, 0, 1, 1);
    Data().AfterSelectionChange(false);
    ASSERT_TRUE(Data().Resizer);
    // Controls take the mouse themselves: their handles sit outside.
    EXPECT_TRUE(Data().Resizer->HandlesOutside);
    const int32_t width = control.GetWidth();
    Drag(5, 20, 0, {});
    // The size is read from the control itself, so undo and redo have to reach the live button and
    // not just the item's record.
    EXPECT_EQ(control.GetWidth(), width + 20);
    EXPECT_EQ(control.GetHeight(), 24);
    EXPECT_EQ(Data().UndoList.GetLastGroupType(), ugtModifyItem);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(control.GetWidth(), width);
    Data().RedoList.Redo(Data());
    EXPECT_EQ(control.GetWidth(), width + 20);
}

} // namespace
