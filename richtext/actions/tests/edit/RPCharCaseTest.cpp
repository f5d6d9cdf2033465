// Character case: the cycle mixed -> lower -> upper -> title -> lower over
// items of both kinds, words that began before the selection, texts whose
// length a case change would alter, one undo step and the selection kept.
#include "richtext/editor/tests/EditTestSupport.h"

#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/edit/RPCharCase.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class CharCase : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        action.SetControl(editor.get());
    }
    // Runs the action; answers the undo steps it took.
    int32_t Cycle() {
        const int32_t steps = Data().UndoList.Count();
        action.Execute(nullptr);
        return Data().UndoList.Count() - steps;
    }
    TrvActionCharCase action;
};

TEST_F(CharCase, TwoWordsCycleThroughLowerUpperAndTitleCase) {
    Data().AddText("heLLo wOrld", 0, 0);
    // The second item is UTF-16 text of a Unicode style.
    Data().AddText(RPWideStringToRaw(u" \u010D\u00E9sky"), 2, -1);
    editor->FormatDocument();
    editor->SetSelectionBounds(1, 7, 0, 1); // made right to left
    const char* steps[][2] = {{"hello world", " \\u010D\\u00E9sky"},
                              {"HELLO WORLD", " \\u010C\\u00C9SKY"},
                              {"Hello World", " \\u010C\\u00E9sky"},
                              {"hello world", " \\u010D\\u00E9sky"}};
    for (const auto& step : steps) {
        EXPECT_EQ(Cycle(), 1);
        EXPECT_EQ(Dump(Data()), std::string("P'") + step[0] + "' +'" + step[1] + "'s2");
        int32_t a = -1, ao = 0, b = -1, bo = 0;
        editor->GetSelectionBounds(a, ao, b, bo, false);
        EXPECT_EQ((std::vector<int32_t>{a, ao, b, bo}), (std::vector<int32_t>{1, 7, 0, 1}));
    }
    editor->Undo();
    EXPECT_EQ(Data().GetRawItemText(0), "Hello World");
}

TEST_F(CharCase, AWordBegunBeforeTheSelectionGoesOnInTitleCase) {
    Data().AddText("abc DEF", 0, 0);
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 2, 0, 8); // "bc DEF": neither all lower nor all upper
    Cycle();
    Cycle();
    EXPECT_EQ(Data().GetRawItemText(0), "aBC DEF");
    Cycle(); // title: "b" goes on the word "a" began
    EXPECT_EQ(Data().GetRawItemText(0), "abc Def");
    editor->SetSelectionBounds(0, 1, 0, 8);
    Cycle();
    Cycle();
    Cycle();
    EXPECT_EQ(Data().GetRawItemText(0), "Abc Def");
}

TEST_F(CharCase, NoLetterAndAPictureChangeNothing) {
    Data().AddText("12 34", 0, 0);
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 1, 0, 6);
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(Data().GetRawItemText(0), "12 34");
    EXPECT_EQ(Data().UndoList.Count(), 0);
    editor->Clear();
    editor->InsertHLine(1, blsSolid, gui::clBlack);
    editor->FormatDocument();
    editor->SelectAll();
    EXPECT_EQ(Cycle(), 0);
}

TEST_F(CharCase, CaseChangesKeepEveryCharacterInItsPlace) {
    // "ß" has no one-character upper case, "ŉ" none within its code unit.
    const std::u16string wide = u"stra\u00DFe \u0149x";
    EXPECT_EQ(RPRawToWideString(RPChangeTextCase("", RPWideStringToRaw(wide), true, 0, rpctUpper)),
              u"STRA\u00DFE \u0149X");
    const std::string ansi = rtl::Utf8ToAnsi("straße");
    EXPECT_EQ(rtl::AnsiToUtf8(RPChangeTextCase("", ansi, false, rtl::CP_ANSI, rpctUpper)),
              "STRAßE");
    // A selection ending after the "ß" keeps its end on the same character.
    Data().AddText(ansi + " x", 0, 0);
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 1, 0, 7);
    Cycle();
    int32_t a = -1, ao = 0, b = -1, bo = 0;
    editor->GetSelectionBounds(a, ao, b, bo, true);
    EXPECT_EQ(bo, 7);
    EXPECT_EQ(rtl::AnsiToUtf8(editor->GetSelText()), "STRAßE");
}

TEST_F(CharCase, TheScanStopsWhenBothCasesWereSeen) {
    bool noLower = true, noUpper = true;
    EXPECT_TRUE(RPScanTextCase("12", false, rtl::CP_ANSI, noLower, noUpper));
    EXPECT_TRUE(RPScanTextCase("ab", false, rtl::CP_ANSI, noLower, noUpper));
    EXPECT_FALSE(noLower);
    EXPECT_FALSE(RPScanTextCase("C", false, rtl::CP_ANSI, noLower, noUpper));
}

} // namespace
