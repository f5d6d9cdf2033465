// What the context menu's builder needs of a menu: its editor and action
// list, adding and removing its items, and raising its spelling events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {
class TAction;
class TActionList;
class TMenuItem;
} // namespace gui

namespace richtext {

class TCustomRichPaneEdit;

class IRPAPopupMenu {
public:
    virtual ~IRPAPopupMenu() = default;
    // The editor the menu pops up for, or nil.
    virtual TCustomRichPaneEdit* GetRichPaneEdit() = 0;
    virtual gui::TActionList* GetActionList() = 0;
    virtual void SetActionList(gui::TActionList* Value) = 0;
    virtual int32_t GetMaxSuggestionsCount() = 0;
    virtual void SetMaxSuggestionsCount(int32_t Value) = 0;
    virtual void ClearItems() = 0;
    // A non-empty Caption replaces the action's caption.
    virtual void AddActionItem(gui::TAction& Action, const std::string& Caption) = 0;
    // Never first, never after another separator.
    virtual void AddSeparator() = 0;
    virtual void DeleteLastSeparator() = 0;
    virtual std::string GetItemCaption(const gui::TMenuItem& Item) = 0;
    virtual void AddClickItem(const std::string& Caption, bool IsDefault,
                              std::function<void(gui::TMenuItem&)> OnClick) = 0;
    virtual bool IsGetSuggestionsAssigned() = 0;
    virtual void DoGetSuggestions(TCustomRichPaneEdit& Edit, const std::string& Word,
                                  int32_t StyleNo, std::vector<std::string>& Suggestions) = 0;
    virtual void DoWordReplace(TCustomRichPaneEdit& Edit, const std::string& Word,
                               const std::string& Correction, int32_t StyleNo) = 0;
    virtual bool IsIgnoreAllAssigned() = 0;
    virtual void DoIgnoreAll(TCustomRichPaneEdit& Edit, const std::string& Word,
                             int32_t StyleNo) = 0;
    virtual bool IsAddAssigned() = 0;
    virtual void DoAdd(TCustomRichPaneEdit& Edit, const std::string& Word, int32_t StyleNo) = 0;
};

} // namespace richtext
