// Laying out only the paragraphs around an edit: later draw items move
// and are renumbered, hyperlink areas follow their draw items, the height
// follows the content, and an unchanged line count repaints only a strip.
#include "EditTestSupport.h"

#include "platform/gui/Controls.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/model/RPItem.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class PartialFormatTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        for (int32_t i = 0; i < 6; ++i) {
            Data().AddText("paragraph " + std::to_string(i), 0, i % 2 ? 1 : 0);
            Data().AddText(" link", 3, -1);
        }
        editor->Flags |= rpdfBuildJumps;
        editor->FormatDocument();
    }
    // Every hyperlink area stands on a draw item of a hyperlink item.
    void CheckJumps(int32_t Count) {
        TRPEditRPData& d = Data();
        ASSERT_EQ(d.Jumps.Count(), Count);
        for (int32_t j = 0; j < d.Jumps.Count(); ++j) {
            const TRPJumpInfo& jump = *d.Jumps.GetItem(j);
            const TRPDrawLineInfo& drawItem = *d.DrawLines.GetItem(jump.DrawItemNo);
            EXPECT_EQ(d.GetItemStyle(drawItem.ItemNo), 3) << j;
            EXPECT_EQ(jump.Top, drawItem.Top) << j;
        }
    }
};

TEST_F(PartialFormatTest, HyperlinkAreasFollowAnEditThatAddsLines) {
    TRPEditRPData& d = Data();
    const int32_t height = d.LayoutHeight;
    d.SetRawItemText(2, "a paragraph long enough to need a second line and a third line too");
    d.FormatParasAroundDrawItems(2, 3, 0, false);
    EXPECT_GT(d.LayoutHeight, height);
    CheckJumps(6);
    const std::vector<std::string> partial = Layout(d);
    d.Format(false);
    EXPECT_EQ(partial, Layout(d));
}

TEST_F(PartialFormatTest, DeletingAParagraphRenumbersWhatFollows) {
    TRPEditRPData& d = Data();
    const int32_t height = d.LayoutHeight;
    int32_t firstDraw = 0, first = 0, last = 0;
    d.ItemToFirstDrawItem(2, firstDraw);
    // As editing operations do: the paragraphs around the deleted one too.
    d.ExpandDrawItemsToParas(firstDraw, firstDraw + 1, first, last);
    bool widest = false;
    d.UndoableDeleteItem(3, widest);
    d.UndoableDeleteItem(2, widest);
    d.FormatParasAroundDrawItems(first, last, -2, false);
    EXPECT_LT(d.LayoutHeight, height);
    CheckJumps(5);
    const std::vector<std::string> partial = Layout(d);
    d.Format(false);
    EXPECT_EQ(partial, Layout(d));
}

// Controls below an edit move with it, and a control the edit lays out
// again is placed: both stand where a full layout puts them, also after
// several edits (the placed draw items are kept in step, not looked up).
TEST_F(PartialFormatTest, ControlsFollowEditsAboveThem) {
    TRPEditRPData& d = Data();
    const auto addControl = [&](int32_t At) {
        auto item = std::make_unique<TRPControlItemInfo>();
        auto button = std::make_unique<gui::TButton>();
        button->SetBounds(0, 0, 40, 20);
        gui::TControl& control = *button;
        item->Control = std::move(button);
        d.InsertItemAt(At, {}, std::move(item));
        return &control;
    };
    gui::TControl* below = addControl(d.GetItemCount());
    gui::TControl* inside = addControl(5);
    editor->FormatDocument();
    const auto places = [&] { return std::make_pair(below->Tag, inside->Tag); };
    const std::string longText = "a paragraph long enough to need a second line and a third line";
    for (int32_t round = 0; round < 3; ++round) {
        d.SetRawItemText(2, round % 2 ? "short" : longText + " " + std::to_string(round));
        d.FormatParasAroundDrawItems(2, 6, 0, false);
        const auto partial = places();
        d.Format(false);
        EXPECT_EQ(partial, places()) << round;
    }
}

} // namespace
