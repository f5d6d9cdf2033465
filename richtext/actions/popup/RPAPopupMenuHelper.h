// Builds the editor's context menu from an action list for the place of
// the caret: spelling suggestions for a misspelled word (when the menu has
// a suggestions handler), the clipboard, font and paragraph commands, item
// properties on pictures, lines and controls, the table commands inside a
// table, and the hyperlink command. Actions are found by exact class name.
#pragma once

#include "richtext/actions/popup/IRPAPopupMenu.h"

#include <string_view>

namespace richtext {

class TRPAPopupMenuHelper {
public:
    explicit TRPAPopupMenuHelper(IRPAPopupMenu& Menu) : menu_(Menu) {}

    void BuildMenu();
    // The last action of the list whose class is exactly ClassName.
    gui::TAction* FindAction(std::string_view ClassName) const;
    // An empty name adds a separator; an action the list lacks adds nothing.
    void AddAction(std::string_view ClassName);
    // The handler's suggestions, at most MaxSuggestionsCount (0: all).
    std::vector<std::string> GetSuggestions(const std::string& Word, int32_t StyleNo);

    void SuggestionClick(gui::TMenuItem& Item);
    void IgnoreAllClick();
    void AddClick();

private:
    void AddSpellingItems(TCustomRichPaneEdit& Edit);
    void AddTableItems(TCustomRichPaneEdit& Edit);
    using TWordEvent = void (IRPAPopupMenu::*)(TCustomRichPaneEdit&, const std::string&, int32_t);
    // Raises the event for the misspelled word at the caret, then drops the
    // word's marks.
    void ForgetWord(TWordEvent Event);
    // Drops the word's misspelling marks from the whole document.
    static void ClearWordMisspelling(TCustomRichPaneEdit& Edit, const std::string& Word);
    IRPAPopupMenu& menu_;
    int32_t wordStyleNo_ = -1;
};

// A text shown as a menu caption: each "&" doubled, so none of them marks
// an accelerator; and back.
std::string RPAEscapeMenuCaption(std::string_view Text);
std::string RPAUnescapeMenuCaption(std::string_view Caption);

} // namespace richtext
