// The context menu: its entries for plain text, a picture and a table
// (with and without a cell selection), separators never first, last or
// doubled, the later of two actions of one class, and the spelling part
// with its limit, its escaped suggestions and its clicks.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/popup/RPAPopupMenu.h"
#include "richtext/table/RPTableItem.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

// An action that stands in for a class of the given name.
class TNamedAction : public TrvAction {
public:
    // Each object builds its own class record with the given name and TrvAction's class as parent.
    // ClassType hands out a pointer into the object itself, so the record lasts just as long as
    // the action does.
    explicit TNamedAction(std::string_view Name) : ref_{Name, TrvAction::StaticClass(), nullptr} {}
    rtl::TPersistentClass ClassType() const override { return &ref_; }

private:
    rtl::TClassRef ref_;
};

// Each name starts with the nine letters "TrvAction", which Entries cuts off. Cut, Copy and Paste
// are missing here because SetUp adds the real actions for them.
const char* const kStandIns[] = {"TrvActionFontEx",
                                 "TrvActionParagraph",
                                 "TrvActionParaList",
                                 "TrvActionItemProperties",
                                 "TrvActionTableInsertRowsAbove",
                                 "TrvActionTableInsertRowsBelow",
                                 "TrvActionTableInsertColLeft",
                                 "TrvActionTableInsertColRight",
                                 "TrvActionTableDeleteCols",
                                 "TrvActionTableDeleteRows",
                                 "TrvActionFillColor",
                                 "TrvActionTableMergeCells",
                                 "TrvActionTableSplitCells",
                                 "TrvActionTableProperties",
                                 "TrvActionInsertHyperlink"};

class PopupMenu : public EditorTest {
protected:
    // The menu gets a plain pointer to the list, which the fixture goes on owning. The text
    // becomes item 0, and its eleven characters take the offsets 1 to 11, so "wrold" starts at 7
    // and the end of the text is 12.
    void SetUp() override {
        EditorTest::SetUp();
        list = std::make_unique<gui::TActionList>();
        list->Add(std::make_unique<TrvActionCut>());
        list->Add(std::make_unique<TrvActionCopy>());
        list->Add(std::make_unique<TrvActionPaste>());
        for (const char* name : kStandIns)
            list->Add(std::make_unique<TNamedAction>(name));
        menu.SetActionList(list.get());
        menu.PopupComponent = editor.get();
        Data().AddText("hello wrold", 0, 0);
        editor->FormatDocument();
    }
    // The entries: an action's class name without "TrvAction", "-", or a
    // click item's caption.
    std::string Entries() {
        // The menu is built anew on each call, so the answer follows the caret, the selection and
        // the handlers set at that moment.
        menu.BuildMenu();
        std::string out;
        for (const auto& item : menu.Items.Items()) {
            if (!out.empty()) out += ' ';
            // A separator or click item has no action and shows its caption. For an action,
            // substr(9) turns "TrvActionCut" into "Cut"; a class name shorter than nine letters
            // would make it throw.
            out += item->Action ? item->Action->ClassName().substr(9) : item->Caption;
        }
        return out;
    }
    // Declared before the menu and so destroyed after it: the menu still finds its list alive
    // while it is torn down.
    std::unique_ptr<gui::TActionList> list;
    TRPAPopupMenu menu;
};

TEST_F(PopupMenu, PlainTextGetsTheClipboardFontParagraphAndLinkCommands) {
    Data().SetCaretAtItem(0, 2);
    EXPECT_EQ(Entries(), "Cut Copy Paste - FontEx Paragraph ParaList - InsertHyperlink");
    // Missing actions leave no separator first, last or doubled.
    auto small = std::make_unique<gui::TActionList>();
    small->Add(std::make_unique<TNamedAction>("TrvActionParaList"));
    // With the caret in plain text this action gets no entry, and the separator that would have
    // set it apart must go with it.
    small->Add(std::make_unique<TNamedAction>("TrvActionItemProperties"));
    menu.SetActionList(small.get());
    EXPECT_EQ(Entries(), "ParaList");
    // A destroyed list is forgotten: the menu is empty.
    small.reset();
    EXPECT_EQ(menu.GetActionList(), nullptr);
    // The fixture's own list still exists but was replaced by SetActionList, so the menu has
    // nothing left to build from.
    EXPECT_EQ(Entries(), "");
}

TEST_F(PopupMenu, TheLaterOfTwoActionsOfAClassIsUsed) {
    // SetUp has already added a TrvActionCopy, so the list now holds two actions of that class.
    auto& later = list->Add(std::make_unique<TrvActionCopy>());
    later.SetCaption("later");
    menu.BuildMenu();
    // Cut is entry 0, so Copy is entry 1. Comparing addresses tells the two objects apart, which
    // their shared class name could not.
    EXPECT_EQ(menu.Items.Items()[1]->Action, &later);
    EXPECT_EQ(menu.Items.Items()[1]->ShownCaption(), "later");
}

TEST_F(PopupMenu, APictureAddsItemProperties) {
    // Offset 12 lies behind the last of the eleven characters, so the picture goes in after the
    // text and becomes item 1.
    Data().SetCaretAtItem(0, 12);
    editor->InsertPicture("p", std::make_unique<gui::TBitmap>(4, 4), rpvaBaseline);
    editor->FormatDocument();
    Data().SetCaretAtItem(1, 1);
    EXPECT_EQ(Entries(), "Cut Copy Paste - FontEx Paragraph ParaList - ItemProperties - "
                         "InsertHyperlink");
}

TEST_F(PopupMenu, ATableGetsRowColumnCellAndTableCommands) {
    auto made = TRPTableItemInfo::CreateWith(2, 3, &Data());
    // The plain pointer is taken before the document receives ownership through the move, and is
    // used for the selections further down.
    TRPTableItemInfo* table = made.get();
    made->ParaNo = 0;
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    // Offset 0 puts the caret in front of the table with no cell selected, so the row and column
    // commands stay out.
    Data().SetCaretAtItem(1, 0);
    const std::string common = "Cut Copy Paste - FontEx Paragraph ParaList - ";
    EXPECT_EQ(Entries(), common + "FillColor TableSplitCells TableProperties - InsertHyperlink");
    // One whole column: it covers every row, so its columns may go.
    table->Select(0, 1, 1, 0);
    // The last two arguments of Select count the rows and columns beyond the first cell: (0, 1, 1,
    // 0) is rows 0 and 1 of column 1. That is both rows but one of three columns, hence
    // TableDeleteCols without TableDeleteRows, and two cells can be merged.
    EXPECT_EQ(Entries(), common + "TableInsertRowsAbove TableInsertRowsBelow - "
                                  "TableInsertColLeft TableInsertColRight TableDeleteCols - "
                                  "FillColor TableMergeCells TableProperties - InsertHyperlink");
    // One whole row: its rows may go.
    table->Select(1, 0, 0, 2);
    // Row 1 with two more columns covers all three columns but one of the two rows, so the delete
    // command changes sides.
    EXPECT_EQ(Entries(), common + "TableInsertRowsAbove TableInsertRowsBelow - "
                                  "TableInsertColLeft TableInsertColRight TableDeleteRows - "
                                  "FillColor TableMergeCells TableProperties - InsertHyperlink");
}

TEST_F(PopupMenu, AMisspelledWordGetsItsSuggestionsFirst) {
    // Start 7 and length 5 mark "wrold"; the caret at offset 9 below stands inside it.
    Data().GetItem(0)->AddMisspelling(7, 5);
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 9);
    // Without spelling events the spelling part adds nothing.
    EXPECT_EQ(Entries(), "Cut Copy Paste - FontEx Paragraph ParaList - InsertHyperlink");
    std::string replaced, ignored;
    menu.OnLiveSpellGetSuggestions = [](TRPAPopupMenu&, TCustomRichPaneEdit&,
                                        const std::string& word, int32_t style,
                                        std::vector<std::string>& suggestions) {
        EXPECT_TRUE(word == "wrold" || word == "teh") << word;
        EXPECT_EQ(style, 0);
        // Five suggestions against a limit of three show the cut, and the second one holds a "&"
        // to test the escaping.
        suggestions = {"world", "w&rld", "wold", "would", "word"};
    };
    menu.OnLiveSpellWordReplace = [&](TRPAPopupMenu&, TCustomRichPaneEdit&, const std::string& w,
                                      const std::string& correction,
                                      int32_t) { replaced = w + ">" + correction; };
    menu.OnLiveSpellIgnoreAll = [&](TRPAPopupMenu&, TCustomRichPaneEdit&, const std::string& w,
                                    int32_t) { ignored = w; };
    menu.SetMaxSuggestionsCount(3);
    // The limit keeps "world", "w&rld" and "wold". The "&" is doubled in the caption because a
    // menu takes a single one as the mark of an access key.
    EXPECT_EQ(Entries(), "world w&&rld wold - " + RPAGetMessage(644) +
                             " - Cut Copy Paste - FontEx Paragraph ParaList - InsertHyperlink");
    EXPECT_TRUE(menu.Items.Items()[0]->Default);
    // A suggestion with "&" is inserted as it is.
    menu.Items.Items()[1]->Click();
    // The handler receives the suggestion itself and not the caption "w&&rld" that was clicked.
    EXPECT_EQ(replaced, "wrold>w&rld");
    EXPECT_EQ(Data().GetRawItemText(0), "hello w&rld");
    // Ignore All drops the word's marks everywhere.
    editor->Clear();
    Data().AddText("teh teh", 0, 0);
    // The two words start at offsets 1 and 5; the caret will stand in the first.
    Data().GetItem(0)->AddMisspelling(1, 3);
    Data().GetItem(0)->AddMisspelling(5, 3);
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 2);
    menu.BuildMenu();
    // Three suggestions take the entries 0 to 2 and a separator entry 3, so entry 4 is the command
    // that ignores the word.
    menu.Items.Items()[4]->Click();
    EXPECT_EQ(ignored, "teh");
    int32_t start = 0, length = 0;
    // Offset 6 is inside the second "teh", which the caret was not in: its mark went along with
    // the first.
    EXPECT_FALSE(Data().GetItem(0)->GetMisspellingAt(6, start, length));
}

TEST_F(PopupMenu, MenuCaptionsEscapeAndUnescape) {
    // Each of the three "&" is doubled, which gives six.
    EXPECT_EQ(RPAEscapeMenuCaption("a&b&&"), "a&&b&&&&");
    EXPECT_EQ(RPAUnescapeMenuCaption("a&&b&&&&"), "a&b&&");
    // A "&" that is not one of a pair is dropped, at the end of the text too.
    EXPECT_EQ(RPAUnescapeMenuCaption("&Open &"), "Open ");
}

TEST_F(PopupMenu, PoppingUpShowsTheBuiltMenu) {
    // BuildMenu is not called here, so the entries found below come from Popup itself.
    menu.Popup(20, 30);
    EXPECT_EQ(menu.LastPopupPos().X, 20);
    EXPECT_FALSE(menu.Items.Items().empty());
}

} // namespace
