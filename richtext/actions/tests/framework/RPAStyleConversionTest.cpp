// The style-conversion bases: the selection's styles are mapped to equal
// existing styles or to appended copies, never changed in place; protected
// styles stay; the panel's events are asked and their answers checked; one
// undo step per action; the editor's own handler is back afterwards.
#include "richtext/editor/tests/EditTestSupport.h"

#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAParaStyles.h"
#include "richtext/actions/framework/RPATextStyles.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

// Bold on (UserData 1) or off (0); raises for UserData 2.
class TBoldAction : public TrvActionTextStyles {
public:
    void ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t,
                         int32_t UserData) override {
        if (UserData == 2) throw rtl::Exception("refused");
        if (UserData == 1)
            Info.Style.Include(gui::fsBold);
        else
            Info.Style.Exclude(gui::fsBold);
    }
};

class TCentreAction : public TrvActionParaStyles {
public:
    void ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) override {
        Info.Alignment = rpaCenter;
    }
};

class StyleConversion : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Data().AddText("hello", 0, 0);
        Data().AddText("world", 1, 0);
        Data().AddText("next", 0, 0);
        editor->FormatDocument();
        bold.SetControl(editor.get());
        centre.SetControl(editor.get());
    }
    void TearDown() override {
        RPAEvents().OnStyleNeeded = nullptr;
        RPAEvents().OnAddStyle = nullptr;
        EditorTest::TearDown();
    }
    int32_t TextStyles() const { return sheet.GetTextStyles().Count(); }
    // Converts the selection; answers the undo steps it took.
    int32_t Bold(int32_t UserData) {
        const int32_t steps = Data().UndoList.Count();
        bold.ConvertSelection(*editor, UserData);
        return Data().UndoList.Count() - steps;
    }
    TBoldAction bold;
    TCentreAction centre;
};

TEST_F(StyleConversion, EqualStylesAreReusedAndNewOnesAppendedOnce) {
    const int32_t before = TextStyles();
    editor->SetSelectionBounds(0, 1, 1, 6);
    EXPECT_EQ(Bold(1), 1);
    // Each style of the selection got its own bold copy (the caret's, at
    // the selection's end, first).
    const int32_t boldPlain = Data().GetItemStyle(0), boldBig = Data().GetItemStyle(1);
    EXPECT_EQ(boldBig, before);
    EXPECT_EQ(boldPlain, before + 1);
    EXPECT_TRUE(sheet.GetTextStyles().GetItem(boldPlain)->Style.Contains(gui::fsBold));
    EXPECT_FALSE(sheet.GetTextStyles().GetItem(boldPlain)->Standard);
    EXPECT_FALSE(sheet.GetTextStyles().GetItem(0)->Style.Contains(gui::fsBold));
    // The same change again: the same styles, nothing appended.
    Bold(1);
    EXPECT_EQ(Data().GetItemStyle(0), boldPlain);
    EXPECT_EQ(TextStyles(), before + 2);
    // Taking bold away finds the styles the text came from.
    Bold(0);
    EXPECT_EQ(Data().GetItemStyle(0), 0);
    EXPECT_EQ(Data().GetItemStyle(1), 1);
    EXPECT_EQ(TextStyles(), before + 2);
    // The third paragraph was never touched, and undo goes back step by step.
    EXPECT_EQ(Data().GetItemStyle(2), 0);
    editor->Undo();
    EXPECT_EQ(Data().GetItemStyle(0), boldPlain);
}

TEST_F(StyleConversion, ProtectedStylesKeepTheirNumbers) {
    TFontInfo& locked = *sheet.GetTextStyles().Add();
    locked.Assign(*sheet.GetTextStyles().GetItem(0));
    locked.Protection.Include(rpprStyleProtect);
    const int32_t lockedNo = TextStyles() - 1;
    TFontInfo& sticky = *sheet.GetTextStyles().Add();
    sticky.Assign(*sheet.GetTextStyles().GetItem(1));
    sticky.Protection.Include(rpprDoNotAutoSwitch);
    const int32_t stickyNo = TextStyles() - 1;
    editor->Clear();
    Data().AddText("lock", lockedNo, 0);
    Data().AddText("stick", stickyNo, 0);
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 1, 1, 6);
    bold.ConvertSelection(*editor, 1);
    EXPECT_EQ(Data().GetItemStyle(0), lockedNo);
    // A style that may not switch by itself changes inside a selection...
    EXPECT_NE(Data().GetItemStyle(1), stickyNo);
    EXPECT_EQ(TextStyles(), stickyNo + 2);
    // ...but not as the caret's current style (not applied to text).
    for (bool appliedToText : {false, true}) {
        int32_t converted = stickyNo;
        bold.StyleConversion(*editor, stickyNo, 1, appliedToText, converted);
        EXPECT_EQ(converted == stickyNo, !appliedToText);
    }
}

TEST_F(StyleConversion, ThePanelsAnswerIsUsedOnlyWhenItIsAStyle) {
    std::vector<int32_t> added;
    RPAEvents().OnAddStyle = [&](TrvAction& sender, TCustomRPInfo& info) {
        EXPECT_EQ(&sender, &bold);
        added.push_back(info.GetIndex());
    };
    int32_t answer = 1;
    RPAEvents().OnStyleNeeded = [&](TrvAction&, TRPStyle& s, TCustomRPInfo& info, int32_t& no) {
        EXPECT_EQ(&s, &sheet);
        EXPECT_TRUE(static_cast<TFontInfo&>(info).Style.Contains(gui::fsBold));
        no = answer;
    };
    editor->SetSelectionBounds(0, 1, 0, 6);
    bold.ConvertSelection(*editor, 1);
    EXPECT_EQ(Data().GetItemStyle(0), 1);
    EXPECT_TRUE(added.empty());
    // A number outside the sheet is no answer: the action finds or adds.
    for (int32_t bad : {TextStyles(), 1000, -7}) {
        answer = bad;
        editor->SetSelectionBounds(2, 1, 2, 5);
        bold.ConvertSelection(*editor, 1);
        EXPECT_GE(Data().GetItemStyle(2), 0);
        EXPECT_LT(Data().GetItemStyle(2), TextStyles());
    }
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(StyleConversion, TheEditorsOwnHandlerComesBackAlsoAfterAFailure) {
    int calls = 0;
    editor->OnStyleConversion = [&](TCustomRichPaneEdit&, int32_t, int32_t, bool, int32_t&) {
        ++calls;
    };
    editor->SetSelectionBounds(0, 1, 0, 6);
    const int32_t before = TextStyles();
    EXPECT_THROW(bold.ConvertSelection(*editor, 2), rtl::Exception);
    EXPECT_EQ(TextStyles(), before);
    bold.ConvertSelection(*editor, 1);
    EXPECT_EQ(calls, 0);
    editor->ConvertTextStyles(0);
    EXPECT_GT(calls, 0);
}

TEST_F(StyleConversion, AReadOnlyEditorConvertsNothing) {
    editor->SetReadOnly(true);
    editor->SetSelectionBounds(0, 1, 1, 6);
    const int32_t before = TextStyles();
    bold.ConvertSelection(*editor, 1);
    centre.ConvertSelection(*editor, 0);
    EXPECT_EQ(TextStyles(), before);
    EXPECT_EQ(Data().GetItemStyle(0), 0);
    EXPECT_EQ(Data().GetItemPara(0), 0);
}

TEST_F(StyleConversion, ParagraphsMapToEqualStylesAndProtectedOnesStay) {
    const int32_t paras = sheet.GetParaStyles().Count();
    TParaInfo& locked = *sheet.GetParaStyles().Add();
    locked.Options.Include(rppaoStyleProtect);
    editor->Clear();
    Data().AddText("one", 0, 0);
    Data().AddText("two", 0, paras);
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 1, 1, 2);
    const int32_t steps = Data().UndoList.Count();
    centre.SetControl(editor.get());
    EXPECT_TRUE(centre.Execute(nullptr));
    EXPECT_EQ(Data().UndoList.Count(), steps + 1);
    // Style 3 of the editor's sheet is the centred copy of style 0.
    EXPECT_EQ(Data().GetItemPara(0), 3);
    EXPECT_EQ(Data().GetItemPara(1), paras);
    EXPECT_EQ(sheet.GetParaStyles().Count(), paras + 1);
    EXPECT_EQ(centre.MessageId, 84);
}

} // namespace
