// Laying out only the paragraphs around an edit: later draw items move
// and are renumbered, hyperlink areas follow their draw items, the height
// follows the content, an unchanged line count repaints only a strip, and
// typing measures with the text styles and resolution of the moment.
#include "EditTestSupport.h"

#include "platform/gui/Controls.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/model/RPItem.h"
#include "richtext/table/RPTableItem.h"

#include <functional>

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

// The draw items from item 1 on and the caret, from the top of item 0.
std::vector<std::string> TypedParagraph(TRPEditRPData& d) {
    std::vector<std::string> out;
    const int32_t top = d.DrawLines.GetItem(0)->Top;
    for (int32_t i = 0; i < d.DrawLines.Count(); ++i) {
        const TRPDrawLineInfo& x = *d.DrawLines.GetItem(i);
        if (x.ItemNo < 1) continue;
        out.push_back(std::to_string(x.Left) + "," + std::to_string(x.Top - top) + " " +
                      std::to_string(x.Width) + "x" + std::to_string(x.Height) + " text " +
                      std::to_string(x.TextOffset) + "+" + std::to_string(x.CharCount));
    }
    const gui::TPoint caret = d.GetCaretClientPoint();
    out.push_back("caret " + std::to_string(caret.X) + "," + std::to_string(caret.Y - top));
    return out;
}

// The editor keeps its font metrics from key to key: a change of a text
// style, of the sheet's resolution or of the canvas's between two keys must
// reach the next layout as it reaches an editor that never measured before.
TEST(TypingAfterStyleChanges, LaysOutAsAFreshEditor) {
    gui::EnsureWidgetApplication();
    struct Case {
        const char* Name;
        std::function<void(TRPStyle&, TRichPaneEdit&)> Change;
    };
    const std::vector<Case> cases = {
        {"font size", [](TRPStyle& s, TRichPaneEdit&) { s.GetTextStyles().GetItem(1)->Size = 22; }},
        {"font name",
         [](TRPStyle& s, TRichPaneEdit&) {
             s.GetTextStyles().GetItem(1)->FontName = "DejaVu Serif";
         }},
        {"bold",
         [](TRPStyle& s, TRichPaneEdit&) {
             s.GetTextStyles().GetItem(1)->Style = gui::TFontStyles{gui::fsBold};
         }},
        {"spacing",
         [](TRPStyle& s, TRichPaneEdit&) { s.GetTextStyles().GetItem(1)->CharSpacing = 3; }},
        {"vertical shift",
         [](TRPStyle& s, TRichPaneEdit&) { s.GetTextStyles().GetItem(1)->VShift = 40; }},
        {"superscript",
         [](TRPStyle& s, TRichPaneEdit&) {
             s.GetTextStyles().GetItem(1)->SubSuperScriptType = rpsssSuperScript;
         }},
        // A new resolution changes every style and the wrap width: the
        // document is laid out anew before typing goes on.
        {"sheet resolution",
         [](TRPStyle& s, TRichPaneEdit& e) {
             e.Flags |= rpdfUseStylePPI;
             s.GetTextStyles().PixelsPerInchOverride = 150;
             e.FormatDocument();
         }},
        {"canvas resolution",
         [](TRPStyle&, TRichPaneEdit& e) {
             e.FormatCanvas().SetPixelsPerInch(144, 144);
             e.FormatDocument();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRPStyle sheet;
        FillLayoutSheet(sheet);
        const auto make = [&] {
            auto e = std::make_unique<TRichPaneEdit>();
            e->SetStyle(&sheet);
            e->SetBounds(0, 0, 260, 300);
            return e;
        };
        std::unique_ptr<TRichPaneEdit> editor = make();
        TRPEditRPData& d = editor->EditData();
        d.AddText("first paragraph in the plain style", 0, 0);
        d.AddText("the second one, in the large style, long enough to wrap", 1, 0);
        d.AddText(" and a plain end", 0, -1);
        d.AddText("third", 0, 0);
        editor->FormatDocument();
        d.SetCaretAtItem(1, 4);
        editor->TypeText(u"ab");
        c.Change(sheet, *editor);
        d.SetCaretAtItem(1, 6);
        editor->TypeText(u"cd");

        std::unique_ptr<TRichPaneEdit> fresh = make();
        c.Change(sheet, *fresh);
        rtl::TMemoryStream stream;
        ASSERT_TRUE(editor->SaveRPFToStream(stream, false));
        stream.Seek(0, rtl::TSeekOrigin::soBeginning);
        ASSERT_TRUE(fresh->LoadRPFFromStream(stream));
        fresh->FormatDocument();
        fresh->EditData().SetCaretAtItem(1, 8);
        // The typed paragraph was laid out again below the unchanged one:
        // its lines (with the plain text beside the changed style) and the
        // caret after the typed text are those of the fresh layout.
        EXPECT_EQ(TypedParagraph(d), TypedParagraph(fresh->EditData()));
    }
}

} // namespace

// A table taller than the layout can count, between a paragraph and the
// last one: a line added above it would move the lines below it past the
// extent, so the edit lays out as the whole document does, within it.
TEST_F(PartialFormatTest, AnEditAboveLinesAtTheExtentLaysOutAsAWhole) {
    TRPEditRPData& d = Data();
    auto table = TRPTableItemInfo::CreateWith(300, 1, &d);
    for (int32_t r = 0; r < 300; ++r)
        table->GetCell(r, 0)->BestHeight = 1000000;
    table->ParaNo = 0;
    d.AddItem({}, std::move(table));
    d.AddText("below the table", 0, 0);
    editor->FormatDocument();
    const int32_t last = d.DrawLines.Count() - 1;
    EXPECT_EQ(d.DrawLines.GetItem(last)->Top, gui::kMaxExtent);

    d.SetRawItemText(2, "a paragraph long enough to need a second line and a third line too");
    d.FormatParasAroundDrawItems(2, 3, 0, false);
    EXPECT_EQ(d.DrawLines.GetItem(d.DrawLines.Count() - 1)->Top, gui::kMaxExtent);
    const std::vector<std::string> partial = Layout(d);
    d.Format(false);
    EXPECT_EQ(partial, Layout(d));
}
