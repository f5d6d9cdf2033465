/*
 * Connects the menu builder's interface to the platform's popup menu. Each Popup has the helper
 * rebuild the items through the Add and Delete methods here, and only then opens the menu. Clicks
 * go back to the helper, which reports spelling choices through the Do methods to the events the
 * application attached.
 */
#include "richtext/actions/popup/RPAPopupMenu.h"

#include "platform/gui/Action.h"
#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

// The list is not owned, only watched. The watch must leave the old list before the pointer
// changes; a null Value just detaches the menu.
void TRPAPopupMenu::SetActionList(gui::TActionList* Value) {
    if (actionList_ == Value) return;
    if (actionList_) actionList_->RemoveFreeNotification(&watch_);
    actionList_ = Value;
    if (Value) Value->FreeNotification(&watch_);
}

void TRPAPopupMenu::TListWatch::Notification(rtl::TComponent& AComponent,
                                             rtl::TOperation Operation) {
    // Notices about other components are ignored. The cast makes both sides of the comparison
    // base-class addresses.
    if (Operation == rtl::opRemove &&
        &AComponent == static_cast<rtl::TComponent*>(menu_.actionList_))
        menu_.actionList_ = nullptr;
}

void TRPAPopupMenu::Popup(int32_t X, int32_t Y) {
    helper_.BuildMenu();
    gui::TPopupMenu::Popup({X, Y});
}

TCustomRichPaneEdit* TRPAPopupMenu::GetRichPaneEdit() {
    // Gives null both when no component is set and when it is another kind of control, so callers
    // must test the result.
    return dynamic_cast<TCustomRichPaneEdit*>(PopupComponent);
}

void TRPAPopupMenu::AddActionItem(gui::TAction& Action, const std::string& Caption) {
    Items.AddAction(Action, Caption);
}

// Dropping a leading or repeated separator here lets the builder ask for one before every group,
// even if the group before it came out empty.
void TRPAPopupMenu::AddSeparator() {
    const auto& items = Items.Items();
    if (items.empty() || items.back()->Caption == "-") return;
    Items.Add("-");
}

void TRPAPopupMenu::DeleteLastSeparator() {
    const auto& items = Items.Items();
    if (!items.empty() && items.back()->Caption == "-") Items.Delete(items.size() - 1);
}

void TRPAPopupMenu::AddClickItem(const std::string& Caption, bool IsDefault,
                                 std::function<void(gui::TMenuItem&)> OnClick) {
    gui::TMenuItem& item = Items.Add(Caption);
    item.Default = IsDefault;
    // The handler keeps the address of the item, so the item must stay in place while the menu
    // grows.
    item.OnClick = [&item, OnClick = std::move(OnClick)] { OnClick(item); };
}

void TRPAPopupMenu::DoGetSuggestions(TCustomRichPaneEdit& Edit, const std::string& Word,
                                     int32_t StyleNo, std::vector<std::string>& Suggestions) {
    // Calling an empty std::function throws, hence the test here and in the other Do methods.
    // Without a handler the list stays as it was passed.
    if (OnLiveSpellGetSuggestions)
        OnLiveSpellGetSuggestions(*this, Edit, Word, StyleNo, Suggestions);
}

void TRPAPopupMenu::DoWordReplace(TCustomRichPaneEdit& Edit, const std::string& Word,
                                  const std::string& Correction, int32_t StyleNo) {
    if (OnLiveSpellWordReplace) OnLiveSpellWordReplace(*this, Edit, Word, Correction, StyleNo);
}

void TRPAPopupMenu::DoIgnoreAll(TCustomRichPaneEdit& Edit, const std::string& Word,
                                int32_t StyleNo) {
    if (OnLiveSpellIgnoreAll) OnLiveSpellIgnoreAll(*this, Edit, Word, StyleNo);
}

void TRPAPopupMenu::DoAdd(TCustomRichPaneEdit& Edit, const std::string& Word, int32_t StyleNo) {
    if (OnLiveSpellAdd) OnLiveSpellAdd(*this, Edit, Word, StyleNo);
}

} // namespace richtext
