// Paragraph and text styles applied to the selection or the caret's
// paragraph, through the editor's conversion routine: the items and their
// styles after each case, the layout made in parts equal to a full one, and
// one Undo and Redo giving back the RPF bytes from before and after.
#include "EditTestSupport.h"

#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPLabelItem.h"
#include "richtext/model/RPUni.h"

#include <functional>
#include <tuple>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Base of both groups of tests. It answers the editor's conversion routine with a predictable rule
// and logs the questions, so a test can check both the styles that result and what was asked.
class EditStylesTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The user data names the new style; the paragraph conversion
        // (user data 2) moves every paragraph style one up.
        editor->CurStyleConversion = [this](TCustomRichPaneEdit&, int32_t Old, int32_t Para,
                                            int32_t User, bool Text, int32_t& New, bool Whole) {
            // Logged before it is answered. For whole paragraphs, user data 2 turns style 1 into 2
            // and wraps 3 to 0, while a value such as 7 returns the old style, which makes a
            // conversion that changes nothing.
            calls.push_back({Old, Para, User, Text, Whole});
            // Paragraph conversions come whole and not applied to text.
            New = Text || !Whole ? User : (User == 2 ? (Old + 1) % 4 : Old);
        };
    }
    struct Call {
        int32_t Old, Para, User;
        bool Text, Whole;
    };

    // Writes the selection as "item:offset-item:offset". With false the bounds come in the
    // direction of selecting, so a backwards selection reads "1:6-1:1".
    std::string Selected() {
        int32_t a = -1, ao = 0, b = -1, bo = 0;
        Data().GetSelectionBounds(a, ao, b, bo, false);
        return std::to_string(a) + ":" + std::to_string(ao) + "-" + std::to_string(b) + ":" +
               std::to_string(bo);
    }
    // B is the moving end and gets the caret; it may lie before A, which is how the backwards case
    // is made.
    void Select(int32_t A, int32_t AO, int32_t B, int32_t BO) {
        Data().SetCaretAtItem(B, BO);
        Data().SetSelectionBounds(A, AO, B, BO);
    }
    // SetUp does not empty this log. A test that counts entries has to start with a new fixture or
    // clear it first.
    std::vector<Call> calls;
};

// ---- paragraph styles ----

class ParaStyles : public EditStylesTest {
protected:
    // Makes three paragraphs: items 0 to 2 with paragraph style 0, items 3 and 4 with style 1, and
    // item 5 with style 0. Neighbours within a paragraph differ in text style, so they stay
    // separate items and the indexes used by the tests hold.
    void SetUp() override {
        EditStylesTest::SetUp();
        TRPEditRPData& d = Data();
        d.AddText("one ", 0, 0);
        d.AppendRawText("two ", 1, -1, {});
        d.AppendRawText("three", 0, -1, {});
        d.AddText("alpha beta", 0, 1);
        d.AppendRawText("gamma", 1, -1, {});
        d.AddText("last", 0, 0);
        editor->FormatDocument();
    }
};

// Paragraph styles reach whole paragraphs however little of them is selected. From 1:2 to 3:3 the
// selection touches two paragraphs in part, yet all five of their items get style 3 and "last"
// keeps its own.
TEST_F(ParaStyles, CasesOfSelectionCaretAndConversion) {
    struct Case {
        const char* name;
        int32_t a, ao, b, bo; // selection; a -1: caret at b, bo
        // With mode 0 the value is the new paragraph style itself; with mode 2 it is the user data
        // handed to the conversion routine, so value 2 there turns styles 0 and 1 into 1 and 2.
        int32_t value, mode;
        const char* items;
        // Zero where no item's style changes, whether the style was there already or the routine
        // returned the old one.
        int32_t records;
    };
    const Case cases[] = {
        {"caret paragraph", -1, 0, 1, 2, 2, 0,
         "one /0/2 +two /1/2 +three/0/2 alpha beta/0/1 +gamma/1/1 last/0/0", 1},
        {"middle to middle", 1, 2, 3, 3, 3, 0,
         "one /0/3 +two /1/3 +three/0/3 alpha beta/0/3 +gamma/1/3 last/0/0", 1},
        {"style it has", -1, 0, 5, 2, 0, 0,
         "one /0/0 +two /1/0 +three/0/0 alpha beta/0/1 +gamma/1/1 last/0/0", 0},
        {"converted", 0, 1, 4, 2, 2, 2,
         "one /0/1 +two /1/1 +three/0/1 alpha beta/0/2 +gamma/1/2 last/0/0", 1},
        {"routine keeps", 0, 1, 5, 2, 7, 2,
         "one /0/0 +two /1/0 +three/0/0 alpha beta/0/1 +gamma/1/1 last/0/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to give each case a new editor, with the starting document and no undo
        // groups from the case before.
        SetUp();
        if (c.a < 0)
            Data().SetCaretAtItem(c.b, c.bo);
        else
            Select(c.a, c.ao, c.b, c.bo);
        const std::string selection = Selected();
        std::string after;
        // The selection is read inside the operation, because Recorded goes on to undo and redo,
        // which may move it.
        const int32_t records = Recorded(ugtPara, [&] {
            Data().ApplyParaStyleCore(c.value, c.mode);
            after = Selected();
        });
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(Items(), c.items);
        if (c.a >= 0) {
            EXPECT_EQ(after, selection);
        }
    }
}

TEST_F(ParaStyles, CaretParagraphUndoGivesEachItemItsOwnStyle) {
    // Items of one paragraph with different styles cannot be built through
    // the editor; the undo record keeps each item's own old value anyway.
    Data().GetItem(1)->ParaNo = 3;
    editor->FormatDocument();
    Data().SetCaretAtItem(2, 2);
    EXPECT_EQ(Recorded(ugtPara, [&] { Data().ApplyParaStyleCore(1, 0); }), 1);
    EXPECT_EQ(editor->GetCurParaStyleNo(), 1);
    // Recorded left the change redone, so this Undo starts from style 1 on all three items. Item 1
    // must return to 3, not to the 0 of its neighbours.
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Data().GetItemPara(0), 0);
    EXPECT_EQ(Data().GetItemPara(1), 3);
    EXPECT_EQ(Data().GetItemPara(2), 0);
}

TEST_F(ParaStyles, ConversionRoutineIsAskedWithTheParagraphStyle) {
    Data().SetCaretAtItem(3, 1);
    Recorded(ugtPara, [&] { Data().ApplyParaStyleCore(2, 2); });
    ASSERT_EQ(calls.size(), 2u);
    // The item at the caret has text style 0 and paragraph style 1, so a 1 here proves that the
    // paragraph style is what gets passed as the old one.
    EXPECT_EQ(calls[0].Old, 1);
    EXPECT_EQ(calls[0].Para, 1);
    EXPECT_EQ(calls[0].User, 2);
    EXPECT_FALSE(calls[0].Text);
    EXPECT_TRUE(calls[0].Whole);
}

// ---- text styles ----

class TextStyles : public EditStylesTest {};

// The selection must follow its text through splits and joins. From 0:3 to 1:3 it covers "cde" and
// "fg"; restyled, they merge into "cdefg" as item 1 behind "ab", and the selection becomes
// 1:1-1:6. Where "fg" takes the style of "abcde" it joins that item and moves to 0:6-0:8.
TEST_F(TextStyles, SplitsConvertsAndRejoins) {
    struct Case {
        const char* name;
        int32_t a, ao, b, bo, style;
        const char* items;
        const char* selection;
    };
    const Case cases[] = {
        {"two items, inside both", 0, 3, 1, 3, 3, "ab/0/0 +cdefg/3/0 +hijk/1/0", "1:1-1:6"},
        {"backwards", 1, 3, 0, 3, 3, "ab/0/0 +cdefg/3/0 +hijk/1/0", "1:6-1:1"},
        {"whole first item", 0, 1, 0, 6, 3, "abcde/3/0 +fghijk/1/0", "0:1-0:6"},
        {"middle of one item", 1, 2, 1, 4, 3, "abcde/0/0 +f/1/0 +gh/3/0 +ijk/1/0", "2:1-2:3"},
        {"end of one item", 1, 4, 1, 7, 3, "abcde/0/0 +fgh/1/0 +ijk/3/0", "2:1-2:4"},
        {"start of one item", 0, 1, 0, 3, 3, "ab/3/0 +cde/0/0 +fghijk/1/0", "0:1-0:3"},
        {"joins with the neighbour", 1, 1, 1, 3, 0, "abcdefg/0/0 +hijk/1/0", "0:6-0:8"},
        {"the style it has", 0, 2, 0, 4, 0, "abcde/0/0 +fghijk/1/0", "0:2-0:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Data().AddText("abcde", 0, 0);
        Data().AppendRawText("fghijk", 1, -1, {});
        // Has the same text style as "fghijk" but starts a paragraph, so it must never merge with
        // it, and it stays unchanged in all cases.
        Data().AddText("next", 1, 0);
        editor->FormatDocument();
        Select(c.a, c.ao, c.b, c.bo);
        std::string selection;
        const int32_t records = Recorded(ugtTextStyle, [&] {
            Data().ApplyStyleConversion(c.style, 0, false);
            selection = Selected();
        });
        EXPECT_EQ(Items(), std::string(c.items) + " next/1/0");
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(records == 0, std::string(c.name) == "the style it has");
    }
}

// Splitting copies the tag: after "cd" is restyled, all three parts still carry 7. With the option
// on, the restyled part alone loses it and the ends keep theirs.
TEST_F(TextStyles, TagsGoOnlyWhenTheEditorAsks) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        SetUp();
        if (clear) editor->EditorOptions.Include(rpoClearTagOnStyleApp);
        Data().AppendRawText("abcdef", 0, 0, TRPTag{7, {}});
        editor->FormatDocument();
        Select(0, 3, 0, 5);
        Recorded(ugtTextStyle, [&] { Data().ApplyStyleConversion(1, 0, false); });
        // An ASSERT, since the tag checks below index three items and make no sense without the
        // split.
        ASSERT_EQ(Items(), "ab/0/0 +cd/1/0 +ef/0/0");
        EXPECT_EQ(Data().GetItemTag(0).Number, 7);
        EXPECT_EQ(Data().GetItemTag(1).Number, clear ? 0 : 7);
        EXPECT_EQ(Data().GetItemTag(2).Number, 7);
    }
}

TEST_F(TextStyles, WholeParagraphsAndEveryItemOfTheRange) {
    Data().AddText("ab", 0, 0);
    Data().AppendRawText("cd", 1, -1, {});
    Data().AddText("ef", 1, 0);
    Data().AddText("gh", 1, 0);
    editor->FormatDocument();
    // Starts inside "ab" and ends inside "ef". The true passed below widens this to whole
    // paragraphs, so "a" and "f" change too, "ab" and "cd" merge, and "gh" stays as it was.
    Select(0, 2, 2, 2);
    Recorded(ugtTextStyle, [&] { Data().ApplyStyleConversion(3, 0, true); });
    EXPECT_EQ(Items(), "abcd/3/0 ef/3/0 gh/1/0");
    for (const Call& call : calls)
        EXPECT_TRUE(call.Whole && call.Text && call.User == 3);
}

TEST_F(TextStyles, CodePagesBetweenEightBitAndUtf16) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t from, to;
        const char* items;
        bool newStyle; // a Unicode twin of the 8-bit style was made
    };
    const Case cases[] = {
        {"8-bit to UTF-16", u"\u010Dap", 0, 2, "u:\u010Dap/2/0", false},
        {"UTF-16 that fits", u"\u010Dap", 2, 0, "\u010Dap/0/0", false},
        // Characters the code page lacks stay UTF-16 instead of "?".
        {"UTF-16 that does not fit", u"\u4E2D\u6587x", 2, 1, "u:\u4E2D\u6587x/4/0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Stored as the from style demands: as 8-bit text under style 0, as UTF-16 under style 2.
        Data().AppendUnicodeTextWithTag(c.text, c.from, 0, {});
        editor->FormatDocument();
        // One past the last character, counted in UTF-16 units.
        Select(0, 1, 0, static_cast<int32_t>(c.text.size()) + 1);
        Recorded(
            ugtTextStyle, [&] { Data().ApplyStyleConversion(c.to, 0, false); }, !c.newStyle);
        std::string expected = c.items;
        // The table is written in UTF-8, but Items gives 8-bit text in its raw bytes. Just the
        // part before the first slash is converted; entries with "u:" are UTF-8 on both sides.
        if (expected.rfind("u:", 0) != 0)
            expected = rtl::Utf8ToAnsi(expected.substr(0, expected.find('/'))) +
                       expected.substr(expected.find('/'));
        EXPECT_EQ(Items(), expected);
        if (c.newStyle) {
            // The added style follows the four the sheet had. It copies the font of style 1, the
            // style asked for, and not that of style 2, which the text came from.
            const TFontInfo& twin = *sheet.GetTextStyles().GetItem(4);
            EXPECT_TRUE(twin.Unicode);
            EXPECT_EQ(twin.FontName, sheet.GetTextStyles().GetItem(1)->FontName);
            EXPECT_EQ(twin.Size, sheet.GetTextStyles().GetItem(1)->Size);
        }
    }
}

TEST_F(TextStyles, WithoutSelectionOnlyAnEmptyCaretItemChanges) {
    Data().AddText("text", 0, 0);
    Data().AddText("", 0, 0);
    editor->FormatDocument();
    // The caret is in the empty paragraph, whose item holds no text to select but still takes the
    // style, with one record.
    Data().SetCaretAtItem(1, 1);
    EXPECT_EQ(Recorded(ugtTextStyle, [&] { Data().ApplyStyleConversion(1, 0, false); }), 1);
    EXPECT_EQ(Items(), "text/0/0 /1/0");
    EXPECT_EQ(editor->GetCurTextStyleNo(), 1);
    Data().SetCaretAtItem(0, 2);
    const int32_t groups = Data().UndoList.Count();
    // Drops the questions asked by the first conversion, so that the count below covers the second
    // one alone.
    calls.clear();
    Data().ApplyStyleConversion(3, 0, false);
    EXPECT_EQ(Data().UndoList.Count(), groups);
    // Only the caret's current style was asked, as not applied to text.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].Text);
    EXPECT_EQ(Items(), "text/0/0 /1/0");
    EXPECT_EQ(editor->GetCurTextStyleNo(), 3);
}

TEST_F(TextStyles, ALabelConvertsItsTextStyleRecorded) {
    Data().AddText("see ", 0, 0);
    std::unique_ptr<TRPLabelItemInfo> label = TRPLabelItemInfo::CreateWith(&Data(), 0, "label");
    // Has to be set while the label is still owned here; the next line moves it into the document.
    label->SetContinuesPrevItem(true);
    Data().AddItem("", std::move(label));
    Data().AppendRawText(" after", 0, -1, {});
    editor->FormatDocument();
    Select(0, 1, 2, 7);
    Recorded(ugtTextStyle, [&] { Data().ApplyStyleConversion(1, 0, false); });
    // A label's text style is kept apart from its item style, so it is read from the item itself,
    // here after Recorded's Redo and below after one more Undo.
    EXPECT_EQ(Data().GetItem(1)->GetAssociatedTextStyleNo(), 1);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Data().GetItem(1)->GetAssociatedTextStyleNo(), 0);
}

} // namespace

namespace {

// A picture standing in for an item with sub-documents (a table).
class SubDocItem : public TRPGraphicItemInfo {
public:
    // Not owned, and used without a check, so it must be set before a conversion can reach the
    // item.
    std::vector<std::tuple<int32_t, bool, int32_t>>* Calls = nullptr;
    // Notes the arguments instead of converting, which shows whether the editor passed the call on
    // and with what scope.
    void ApplyConversionToSubDocs(int32_t UserData, bool InnerSelectionOnly,
                                  int32_t Mode) override {
        Calls->emplace_back(UserData, InnerSelectionOnly, Mode);
    }
};

TEST_F(ParaStyles, ItemsWithSubDocumentsConvertOnlyWhenSelected) {
    std::vector<std::tuple<int32_t, bool, int32_t>> conversions;
    editor->Clear();
    Data().AddText("a", 0, 0);
    auto item = std::make_unique<SubDocItem>();
    item->Image = std::make_unique<gui::TBitmap>(10, 10);
    item->Calls = &conversions;
    item->SetContinuesPrevItem(true);
    // Taken before the move, as the pointer is empty afterwards; the test needs the object again
    // to mark it as partially selected.
    SubDocItem& table = *item;
    Data().AddItem({}, std::move(item));
    Data().AppendRawText("b", 0, -1, {});
    editor->FormatDocument();
    // The caret at the item: its paragraph changes, its insides do not.
    Data().SetCaretAtItem(1, 0);
    Data().ApplyParaStyleCore(1, 0);
    EXPECT_TRUE(conversions.empty());
    EXPECT_EQ(Data().GetItemPara(1), 1);
    // A selection over it converts inside it too.
    Select(0, 1, 2, 2);
    Data().ApplyParaStyleCore(2, 0);
    ASSERT_EQ(conversions.size(), 1u);
    // False asks for the whole inside of the item, since the selection runs over it and not within
    // it.
    EXPECT_EQ(conversions[0], std::make_tuple(2, false, 0));
    // A selection inside it: the item does all the work.
    Data().PartiallySelectedItem = &table;
    Data().ApplyParaStyleCore(3, 4);
    Data().ApplyStyleConversion(1, RPTextStylesConversion, false);
    // Reset before the next ASSERT, which could leave the test with the pointer still set.
    Data().PartiallySelectedItem = nullptr;
    ASSERT_EQ(conversions.size(), 3u);
    EXPECT_EQ(conversions[1], std::make_tuple(3, true, 4));
    EXPECT_EQ(conversions[2], std::make_tuple(1, true, RPTextStylesConversion));
    // Still 2 from the step before: with the selection inside the item, the paragraph around it
    // was not given style 3.
    EXPECT_EQ(Data().GetItemPara(1), 2);
}

} // namespace

namespace {

TEST_F(ParaStyles, APageBreakAfterAnEditIsAStepOfItsOwn) {
    Data().SetCaretAtItem(0, 2);
    Recorded(ugtPara, [&] { Data().ApplyParaStyleCore(2, 0); });
    const int32_t groups = Data().UndoList.Count();
    // The start of the second paragraph, so the break becomes a property of item 3 and no item is
    // added; the indexes below stay valid.
    Data().SetCaretAtItem(3, 1);
    Data().InsertPageBreak();
    EXPECT_TRUE(Data().GetItem(3)->GetPageBreakBefore());
    ASSERT_EQ(Data().UndoList.Count(), groups + 1);
    Data().UndoList.Undo(Data());
    EXPECT_FALSE(Data().GetItem(3)->GetPageBreakBefore());
    // The single Undo took back the page break alone, and the paragraph style applied before it is
    // still there.
    EXPECT_EQ(Data().GetItemPara(0), 2);
}

} // namespace
