// Find, Find Next and Replace on an offscreen editor: searching up and
// down with case and whole words, going on from the other end of the
// document as the search scope says, single replacement (also in a style
// of another code page), Replace All over one or two passes (the second
// stopping where the first began, each replacement one undo step), and
// searches and replacements inside table cells.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/BusyCursor.h"
#include "platform/gui/tests/RecordingMessages.h"
#include "richtext/actions/find/RPAFindActions.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RPLinearPositions.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class FindActions : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        panel.SetDefaultControl(editor.get());
        find = &list.Add(std::make_unique<TrvActionFind>());
        findNext = &list.Add(std::make_unique<TrvActionFindNext>());
        replace = &list.Add(std::make_unique<TrvActionReplace>());
    }
    void TearDown() override {
        RPASettings().SearchScope = rpssAskUser;
        panel.SetDefaultControl(nullptr);
        EditorTest::TearDown();
    }
    // One paragraph per text, the caret at the flat-text offset Caret.
    void Document(std::initializer_list<const char*> Paragraphs, int32_t Caret) {
        Start(Paragraphs, 0, 1);
        RPSetCaretLinearOffset(*editor, Caret);
    }
    std::string Text() { return rtl::Utf16ToUtf8(RPGetLinearTextRange(*editor, 0, -1)); }
    std::string Selected() { return editor->GetInnermostEditor().GetSelText(); }
    void Find(const std::string& What, gui::TFindOptions Options) {
        ASSERT_TRUE(find->Execute(nullptr));
        find->GetDialog()->SetFindText(What);
        find->GetDialog()->SetOptions(Options);
        find->GetDialog()->FindNextClick();
    }
    // Replace All with the replace dialog.
    void ReplaceAll(const std::string& What, const std::string& With, gui::TFindOptions Options) {
        ASSERT_TRUE(replace->Execute(nullptr));
        TrvaReplaceDialog& dialog = *replace->GetDialog();
        dialog.SetFindText(What);
        dialog.SetReplaceText(With);
        dialog.SetOptions(Options);
        dialog.ReplaceAllClick();
    }
    TRPAControlPanel panel;
    RecordingMessages boxes;
    gui::TActionList list;
    TrvActionFind* find = nullptr;
    TrvActionFindNext* findNext = nullptr;
    TrvActionReplace* replace = nullptr;
};

TEST_F(FindActions, SearchesFollowDirectionCaseAndWholeWords) {
    using gui::frDown, gui::frMatchCase, gui::frWholeWord;
    struct Case {
        int32_t caret;
        gui::TFindOptions options;
        const char* what;
        int32_t found; // flat-text offset of the match, -1 none
    } cases[] = {
        {0, {frDown}, "cat", 0},
        {1, {frDown}, "cat", 4},
        {7, {}, "cat", 4},                    // up
        {0, {frDown, frMatchCase}, "Cat", 8}, // "cat" and "Cat" differ
        {0, {frDown}, "Cat", 0},              // they do not
        {0, {frDown, frWholeWord}, "at", -1}, // only inside words
        {0, {frDown, frWholeWord}, "scatter", 16},
    };
    RPASettings().SearchScope = rpssFromCursor;
    for (const Case& c : cases) {
        Document({"cat cat Cat and scatter"}, c.caret);
        boxes.Texts.clear();
        Find(c.what, c.options);
        if (c.found < 0) {
            EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Search string '" +
                                                            std::string(c.what) + "' not found."})
                << c.what;
            continue;
        }
        int32_t start = 0, length = 0;
        RPGetSelectionLinearBounds(*editor, start, length);
        EXPECT_EQ(std::min(start, start + length), c.found) << c.what << " from " << c.caret;
        EXPECT_TRUE(boxes.Texts.empty()) << c.what;
    }
}

TEST_F(FindActions, WrappingFollowsTheSearchScope) {
    struct Case {
        TRPASearchScope scope;
        gui::TModalResult answer;
        int32_t caret;
        bool down;
        std::vector<std::string> boxes;
        bool found;
    } cases[] = {
        {rpssAskUser,
         gui::mrYes,
         5,
         true,
         {"The end of the document is reached, continue from the beginning?"},
         true},
        {rpssAskUser,
         gui::mrNo,
         5,
         true,
         {"The end of the document is reached, continue from the beginning?",
          "Search string 'one' not found."},
         false},
        {rpssAskUser,
         gui::mrYes,
         1,
         false,
         {"The beginning of the document is reached, continue from the end?"},
         false},
        {rpssGlobal, gui::mrYes, 5, true, {}, true},
        {rpssFromCursor, gui::mrYes, 5, true, {"Search string 'one' not found."}, false},
        // From the very beginning there is nothing to wrap to.
        {rpssAskUser, gui::mrYes, 0, true, {"Search string 'xyz' not found."}, false},
    };
    for (const Case& c : cases) {
        Document({"one two three"}, c.caret);
        RPASettings().SearchScope = c.scope;
        boxes.Answer = c.answer;
        boxes.Texts.clear();
        const std::string what = c.caret == 0 ? "xyz" : "one";
        if (!c.down) {
            // Searching up for a word before the caret that is not there.
            Find("three", {});
        } else {
            Find(what, {gui::frDown});
        }
        EXPECT_EQ(boxes.Texts, c.boxes) << c.scope << " " << c.caret;
        if (c.found) {
            EXPECT_EQ(Selected(), "one");
        }
    }
    // A wrap that still finds nothing puts the caret back.
    Document({"one two three"}, 6);
    RPASettings().SearchScope = rpssGlobal;
    Find("four", {gui::frDown});
    EXPECT_EQ(RPGetCaretLinearOffset(*editor), 6);
}

TEST_F(FindActions, FindNextRepeatsTheLastSearchOrOpensTheDialog) {
    Document({"ab ab ab"}, 0);
    EXPECT_TRUE(findNext->Execute(nullptr));
    ASSERT_NE(find->GetDialog(), nullptr);
    EXPECT_TRUE(find->GetDialog()->Showing());
    find->GetDialog()->SetFindText("ab");
    find->GetDialog()->SetOptions({gui::frDown});
    for (int32_t expected : {0, 3, 6}) {
        EXPECT_TRUE(findNext->Execute(nullptr));
        int32_t start = 0, length = 0;
        RPGetSelectionLinearBounds(*editor, start, length);
        EXPECT_EQ(start, expected);
    }
    // Opening Replace closes Find, and the other way round.
    EXPECT_TRUE(replace->Execute(nullptr));
    EXPECT_FALSE(find->GetDialog()->Showing());
    EXPECT_TRUE(find->Execute(nullptr));
    EXPECT_FALSE(replace->GetDialog()->Showing());
    gui::TActionList alone;
    TrvActionFindNext& orphan = alone.Add(std::make_unique<TrvActionFindNext>());
    EXPECT_THROW(orphan.Execute(nullptr), rtl::Exception);
}

TEST_F(FindActions, ReplaceReplacesAMatchingSelectionAndFindsTheNext) {
    Document({"Dog dog"}, 0);
    editor->SetSelectionBounds(0, 1, 0, 4);
    std::vector<std::string> replacing;
    replace->OnReplacing = [&](TrvAction&, TCustomRichPaneEdit& Edit, const std::string& New) {
        EXPECT_EQ(&Edit, editor.get());
        replacing.push_back(New);
    };
    ASSERT_TRUE(replace->Execute(nullptr));
    TrvaReplaceDialog& dialog = *replace->GetDialog();
    dialog.SetFindText("dog");
    dialog.SetReplaceText("cat");
    dialog.SetOptions({gui::frDown});
    // Without match case the selection "Dog" is the text searched for.
    dialog.ReplaceClick();
    EXPECT_EQ(Text(), "cat dog");
    EXPECT_EQ(Selected(), "dog");
    dialog.ReplaceClick();
    EXPECT_EQ(Text(), "cat cat");
    EXPECT_EQ(replacing, (std::vector<std::string>{"cat", "cat"}));
}

TEST_F(FindActions, AReplacementInAOneByteStyleKeepsItsCharacters) {
    TFontInfo& baltic = *sheet.GetTextStyles().Add();
    baltic.Assign(*sheet.GetTextStyles().GetItem(0));
    baltic.Charset = 186; // windows-1257
    const int32_t styleNo = sheet.GetTextStyles().Count() - 1;
    Document({"dog"}, 0);
    Data().GetItem(0)->StyleNo = styleNo;
    editor->FormatDocument();
    editor->SetSelectionBounds(0, 1, 0, 4);
    ASSERT_TRUE(replace->Execute(nullptr));
    TrvaReplaceDialog& dialog = *replace->GetDialog();
    dialog.SetFindText("dog");
    dialog.SetReplaceText("\x9E"); // "ž" in the sheet's windows-1250
    dialog.ReplaceClick();
    ASSERT_EQ(Data().GetItemCount(), 1);
    EXPECT_EQ(Data().GetItemStyle(0), styleNo);
    EXPECT_EQ(Data().GetRawItemText(0), "\xFE"); // "ž" in windows-1257
}

TEST_F(FindActions, ReplaceAllCountsBothPassesAndStopsWhereItBegan) {
    struct Case {
        const char* name;
        TRPASearchScope scope;
        gui::TModalResult answer;
        int32_t caret;
        bool down;
        const char* result;
        std::vector<std::string> boxes;
    } cases[] = {
        // The second pass must not find "cat" in the first pass's "cats".
        {"wrap down",
         rpssAskUser,
         gui::mrYes,
         4,
         true,
         "cats cats. cats",
         {"2 strings replaced.\nThe end of the document is reached, continue from the "
          "beginning?",
          "3 strings replaced."}},
        {"wrap up",
         rpssAskUser,
         gui::mrYes,
         4,
         false,
         "cats cats. cats",
         {"1 string replaced.\nThe beginning of the document is reached, continue from the end?",
          "3 strings replaced."}},
        {"no wrap",
         rpssAskUser,
         gui::mrNo,
         4,
         true,
         "cat cats. cats",
         {"2 strings replaced.\nThe end of the document is reached, continue from the "
          "beginning?"}},
        {"global", rpssGlobal, gui::mrYes, 4, true, "cats cats. cats", {"3 strings replaced."}},
        {"from cursor",
         rpssFromCursor,
         gui::mrYes,
         4,
         true,
         "cat cats. cats",
         {"2 strings replaced."}},
    };
    for (const Case& c : cases) {
        Document({"cat cat. cat"}, c.caret);
        RPASettings().SearchScope = c.scope;
        boxes.Answer = c.answer;
        boxes.Texts.clear();
        int32_t started = 0, ended = 0;
        replace->OnReplaceAllStart = [&](TrvAction&, TCustomRichPaneEdit&) { ++started; };
        bool busyThroughout = true;
        replace->OnReplaceAllEnd = [&](TrvAction&, TCustomRichPaneEdit&) {
            ++ended;
            busyThroughout = busyThroughout && gui::TBusyCursor::Showing();
        };
        replace->OnReplacing = [&](TrvAction&, TCustomRichPaneEdit&, const std::string&) {
            busyThroughout = busyThroughout && gui::TBusyCursor::Showing();
        };
        ReplaceAll("cat", "cats", c.down ? gui::TFindOptions{gui::frDown} : gui::TFindOptions{});
        EXPECT_EQ(Text(), c.result) << c.name;
        EXPECT_EQ(boxes.Texts, c.boxes) << c.name;
        EXPECT_EQ(started, ended) << c.name;
        EXPECT_TRUE(busyThroughout) << c.name << ": the hourglass shows while replacing";
        EXPECT_FALSE(gui::TBusyCursor::Showing()) << c.name;
        replace->OnReplaceAllStart = replace->OnReplaceAllEnd = nullptr;
        replace->OnReplacing = nullptr;
    }
    // A second pass that replaces nothing puts the caret where it began.
    Document({"dog cat"}, 5);
    RPASettings().SearchScope = rpssAskUser;
    boxes.Answer = gui::mrYes;
    ReplaceAll("cat", "cow", {gui::frDown});
    EXPECT_EQ(Text(), "dog cow");
    EXPECT_EQ(RPGetCaretLinearOffset(*editor), 7);
}

// Each replacement is one step of its own: Undo gives back the found text
// of the last one whole, Redo replaces it again.
TEST_F(FindActions, ReplaceAllIsUndoneOneWholeReplacementAtATime) {
    Document({"cat and cat"}, 0);
    RPASettings().SearchScope = rpssGlobal;
    ReplaceAll("cat", "cow", {gui::frDown});
    EXPECT_EQ(Text(), "cow and cow");
    for (const char* left : {"cow and cat", "cat and cat"}) {
        editor->Undo();
        EXPECT_EQ(Text(), left);
    }
    editor->Redo();
    EXPECT_EQ(Text(), "cow and cat");
}

// "before", a table of the cells "red fox, fox" and "fox den", "fox after".
void FoxTable(TRPEditRPData& Data) {
    Data.AddText("before", 0, 0);
    auto made = TRPTableItemInfo::CreateWith(1, 2, &Data);
    made->Rows->ForEachCell([](TRPTableCellData& cell, int32_t, int32_t c) {
        cell.Clear();
        cell.AddText(c == 0 ? "red fox, fox" : "fox den", 0, 0);
    });
    Data.AddItem({}, std::move(made));
    Data.AddText("fox after", 0, 0);
}

TEST_F(FindActions, SearchesAndReplacementsReachTableCells) {
    FoxTable(Data());
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 1);
    RPASettings().SearchScope = rpssAskUser;
    // The match opens its cell's editor with the match selected.
    Find("fox", {gui::frDown});
    TCustomRichPaneEdit* cell = editor->GetInplaceEditor();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetSelText(), "fox");
    ASSERT_TRUE(replace->Execute(nullptr));
    TrvaReplaceDialog& dialog = *replace->GetDialog();
    dialog.SetFindText("FOX");
    dialog.SetReplaceText("cat");
    dialog.SetOptions({gui::frDown});
    dialog.ReplaceClick();
    EXPECT_EQ(rtl::Utf16ToUtf8(RPGetLinearTextRange(*cell, 0, -1)), "red cat, fox");
    EXPECT_EQ(cell->GetSelText(), "fox");
    // Replace All from the cell goes on through the next cell and the rest
    // of the document, then offers to go on from the document's start.
    boxes.Texts.clear();
    boxes.Answer = gui::mrNo;
    dialog.ReplaceAllClick();
    EXPECT_EQ(Text(), "before\r\rred cat, cat\rcat den\r\rcat after");
    EXPECT_EQ(boxes.Texts,
              std::vector<std::string>{"3 strings replaced.\nThe end of the document is reached, "
                                       "continue from the beginning?"});
}

TEST_F(FindActions, ASearchFromACellGoesOnThroughTheDocument) {
    FoxTable(Data());
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 1);
    RPASettings().SearchScope = rpssAskUser;
    boxes.Answer = gui::mrNo;
    // Where a match is: in the cell of that text at that offset, or after
    // the table ("") with the cell's editor closed.
    struct Match {
        const char* cell;
        int32_t start;
    };
    const auto expectMatch = [this](const Match& match) {
        TCustomRichPaneEdit* cell = editor->GetInplaceEditor();
        if (*match.cell == 0) {
            EXPECT_EQ(cell, nullptr);
            EXPECT_EQ(editor->GetSelText(), "fox");
            return;
        }
        ASSERT_NE(cell, nullptr) << match.cell << " " << match.start;
        EXPECT_EQ(rtl::Utf16ToUtf8(RPGetLinearTextRange(*cell, 0, -1)), match.cell);
        int32_t start = 0, length = 0;
        RPGetSelectionLinearBounds(*cell, start, length);
        EXPECT_EQ(std::min(start, start + length), match.start) << match.cell;
        EXPECT_EQ(cell->GetSelText(), "fox");
    };
    // Down: both matches of the first cell, the second cell, then the text
    // after the table.
    for (const Match& match :
         {Match{"red fox, fox", 4}, Match{"red fox, fox", 9}, Match{"fox den", 0}, Match{"", 0}}) {
        Find("fox", {gui::frDown});
        expectMatch(match);
    }
    EXPECT_TRUE(boxes.Texts.empty());
    // Up from inside the second cell: back through the first cell; the
    // text before the table has none, and inside a cell nothing wraps.
    Find("den", {});
    for (const Match& match :
         {Match{"fox den", 0}, Match{"red fox, fox", 9}, Match{"red fox, fox", 4}}) {
        Find("fox", {});
        expectMatch(match);
    }
    Find("fox", {});
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Search string 'fox' not found."});
}

} // namespace
