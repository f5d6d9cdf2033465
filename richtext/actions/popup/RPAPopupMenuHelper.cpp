/*
 * Fills the context menu for the caret's position and carries out its spelling commands. BuildMenu
 * puts spelling items first, then the editing commands, then those for a picture, break or table
 * at the caret, and takes actions by class name from the application's list. The spelling items
 * call back into this helper, which looks up the misspelled word again at the click. Ignoring or
 * adding a word ends by removing its marks throughout the document, including nested cells.
 */
#include "richtext/actions/popup/RPAPopupMenuHelper.h"

#include "platform/gui/Action.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/CodePage.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

// Doubles each ampersand so that it is shown and not taken as an accelerator mark: "R&D" becomes
// "R&&D". RPAUnescapeMenuCaption reverses this.
std::string RPAEscapeMenuCaption(std::string_view Text) {
    std::string out;
    for (char ch : Text) {
        if (ch == '&') out += '&';
        out += ch;
    }
    return out;
}

std::string RPAUnescapeMenuCaption(std::string_view Caption) {
    std::string out;
    // At an ampersand the index moves on and the next character is copied as it is: "R&&D" gives
    // "R&D" and "&Cut" gives "Cut". A lone ampersand at the end is dropped.
    for (size_t i = 0; i < Caption.size(); ++i) {
        // "&&" is one "&"; a single "&" only marks the accelerator.
        if (Caption[i] == '&' && ++i >= Caption.size()) break;
        out += Caption[i];
    }
    return out;
}

gui::TAction* TRPAPopupMenuHelper::FindAction(std::string_view ClassName) const {
    gui::TActionList* list = menu_.GetActionList();
    if (!list) return nullptr;
    // Searches from the end, so of several actions of one class the last in the list is used. The
    // name must match exactly; an action of a derived class is not found.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (list->GetAction(i).ClassName() == ClassName) return &list->GetAction(i);
    return nullptr;
}

// An empty name stands for a separator, which lets the name lists below include their own. An
// action missing from the list is left out without notice.
void TRPAPopupMenuHelper::AddAction(std::string_view ClassName) {
    if (ClassName.empty()) {
        menu_.AddSeparator();
    } else if (gui::TAction* action = FindAction(ClassName)) {
        menu_.AddActionItem(*action, {});
    }
}

std::vector<std::string> TRPAPopupMenuHelper::GetSuggestions(const std::string& Word,
                                                             int32_t StyleNo) {
    std::vector<std::string> suggestions;
    if (TCustomRichPaneEdit* edit = menu_.GetRichPaneEdit())
        menu_.DoGetSuggestions(*edit, Word, StyleNo, suggestions);
    const int32_t limit = menu_.GetMaxSuggestionsCount();
    // With a limit of 5 and 8 suggestions the first 5 remain, so the handler should put the best
    // ones first.
    if (limit > 0 && suggestions.size() > static_cast<size_t>(limit))
        suggestions.resize(static_cast<size_t>(limit));
    return suggestions;
}

void TRPAPopupMenuHelper::BuildMenu() {
    menu_.ClearItems();
    // Without an action list the menu stays empty, and even the spelling items are not added.
    if (!menu_.GetActionList()) return;
    TCustomRichPaneEdit* edit = menu_.GetRichPaneEdit();
    if (edit) AddSpellingItems(*edit);
    for (std::string_view name : {"TrvActionCut", "TrvActionCopy", "TrvActionPaste", "",
                                  "TrvActionFontEx", "TrvActionParagraph", "TrvActionParaList"})
        AddAction(name);
    if (edit) {
        const int32_t style = edit->GetCurrentItemStyle();
        if (style == rpsBreak || style == rpsPicture || style == rpsComponent ||
            style == rpsHotPicture) {
            menu_.AddSeparator();
            AddAction("TrvActionItemProperties");
        }
        AddTableItems(*edit);
    }
    menu_.AddSeparator();
    AddAction("TrvActionInsertHyperlink");
    // If the hyperlink action is not in the list, the separator before it would be left at the end
    // of the menu.
    menu_.DeleteLastSeparator();
}

void TRPAPopupMenuHelper::AddSpellingItems(TCustomRichPaneEdit& Edit) {
    std::string word;
    if (!menu_.IsGetSuggestionsAssigned() && !menu_.IsIgnoreAllAssigned() && !menu_.IsAddAssigned())
        return;
    // Stores the word's style number in a member, because SuggestionClick passes it to the replace
    // event later.
    if (!Edit.GetMisspellingAtCaret(false, word, wordStyleNo_)) return;
    const std::vector<std::string> suggestions = GetSuggestions(word, wordStyleNo_);
    // The callbacks hold this helper's address, so it must stay in place and alive as long as the
    // items can be clicked.
    for (const std::string& suggestion : suggestions)
        menu_.AddClickItem(RPAEscapeMenuCaption(suggestion), true,
                           [this](gui::TMenuItem& Item) { SuggestionClick(Item); });
    if (!suggestions.empty()) menu_.AddSeparator();
    if (menu_.IsIgnoreAllAssigned())
        menu_.AddClickItem(RPAGetMessage(644), false,
                           [this](gui::TMenuItem&) { IgnoreAllClick(); });
    if (menu_.IsAddAssigned())
        menu_.AddClickItem(RPAGetMessage(645), false, [this](gui::TMenuItem&) { AddClick(); });
    // If neither command above was added, the menu already ends in a separator and this one is
    // dropped.
    menu_.AddSeparator();
}

void TRPAPopupMenuHelper::AddTableItems(TCustomRichPaneEdit& Edit) {
    // The innermost table that holds the caret, from the whole document's
    // editor down through the cell editors.
    TRPTableItemInfo* table = nullptr;
    // Each deeper editor may replace the table found so far, so the last match is the innermost.
    // For a table nested in a cell, the outer one is found first and then replaced.
    for (TCustomRichPaneEdit* editor = &Edit.GetRootEditor(); editor;
         editor = editor->GetInplaceEditor()) {
        TRPEditRPData& data = editor->EditData();
        const int32_t itemNo = data.GetCaretItemNo();
        if (auto* found =
                itemNo >= 0 ? dynamic_cast<TRPTableItemInfo*>(data.GetItem(itemNo)) : nullptr)
            table = found;
    }
    if (!table) return;
    menu_.AddSeparator();
    TRPCellRect cells;
    if (table->GetSelectionBounds(true, cells)) {
        for (std::string_view name :
             {"TrvActionTableInsertRowsAbove", "TrvActionTableInsertRowsBelow", "",
              "TrvActionTableInsertColLeft", "TrvActionTableInsertColRight"})
            AddAction(name);
        // Deleting columns needs a selection of full height, and deleting rows one of full width.
        // In a table of 4 rows and 3 columns, a selection of 4 rows by 1 column offers only the
        // column command.
        if (cells.RowCount == table->GetRowCount()) AddAction("TrvActionTableDeleteCols");
        if (cells.ColCount == table->GetColCount()) AddAction("TrvActionTableDeleteRows");
        menu_.AddSeparator();
        // An open cell editor colours its text, not the cells.
        TRPCellRect multi;
        if (table->GetSelectionBounds(false, multi)) AddAction("TrvActionFillColor");
    } else {
        AddAction("TrvActionFillColor");
    }
    // Only one of the two is offered: splitting appears whenever the selected cells cannot be
    // merged.
    AddAction(table->CanMergeSelectedCells(true) ? "TrvActionTableMergeCells"
                                                 : "TrvActionTableSplitCells");
    AddAction("TrvActionTableProperties");
}

// Looks the word up again, since the caret or text may have changed since the menu was built, and
// does nothing if no misspelling is there now. The correction is taken from the item's caption, so
// the escaping must be undone first.
void TRPAPopupMenuHelper::SuggestionClick(gui::TMenuItem& Item) {
    TCustomRichPaneEdit* edit = menu_.GetRichPaneEdit();
    std::string word;
    int32_t styleNo = -1;
    if (!edit || !edit->GetMisspellingAtCaret(true, word, styleNo)) return;
    const std::string correction = RPAUnescapeMenuCaption(menu_.GetItemCaption(Item));
    menu_.DoWordReplace(*edit, word, correction, wordStyleNo_);
    edit->InsertText(correction, false);
}

void TRPAPopupMenuHelper::IgnoreAllClick() {
    ForgetWord(&IRPAPopupMenu::DoIgnoreAll);
}

void TRPAPopupMenuHelper::AddClick() {
    ForgetWord(&IRPAPopupMenu::DoAdd);
}

// Common path of both commands, which differ only in the event passed as a member pointer. The
// application is told first, then the marks of the word are cleared.
void TRPAPopupMenuHelper::ForgetWord(TWordEvent Event) {
    TCustomRichPaneEdit* edit = menu_.GetRichPaneEdit();
    std::string word;
    int32_t styleNo = -1;
    if (!edit || !edit->GetMisspellingAtCaret(false, word, styleNo)) return;
    (menu_.*Event)(*edit, word, styleNo);
    ClearWordMisspelling(*edit, word);
}

namespace {

// Goes through one document and, by recursion, the documents nested in its items, such as table
// cells.
void ClearIn(TCustomRPData& Data, const std::string& Word) {
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *Data.GetItem(i);
        // Passed to both the first and the next call, so it has to live across the whole inner
        // loop.
        std::unique_ptr<TRPStoreSubRPData> store;
        for (TCustomRPData* sub = item.GetSubRPData(store, rpdpFirst); sub;
             sub = item.GetSubRPData(store, rpdpNext))
            ClearIn(*sub, Word);
        const int32_t style = Data.GetItemStyle(i);
        // A negative style is not a text style. The test comes after the recursion because tables
        // have such styles too and their cells still need a visit.
        if (style < 0) continue;
        // Unicode items keep their text as raw wide characters, so the word is converted with the
        // style's code page first; otherwise the comparison would mix two encodings.
        const std::string raw =
            RPIsUnicodeText(item.ItemOptions)
                ? RPWideStringToRaw(rtl::AnsiToUnicode(Word, Data.GetStyleCodePage(style)))
                : Word;
        item.RemoveMisspelledWord(Data.GetRawItemText(i), raw);
    }
}

} // namespace

void TRPAPopupMenuHelper::ClearWordMisspelling(TCustomRichPaneEdit& Edit, const std::string& Word) {
    // Starts at the root editor, so the word is also cleared outside the cell being edited, and
    // one repaint covers it all.
    ClearIn(Edit.GetRootEditor().RPData(), Word);
    Edit.GetRootEditor().Invalidate();
}

} // namespace richtext
