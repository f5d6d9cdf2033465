// The editor's context menu: rebuilt from the actions of ActionList each
// time it pops up (see TRPAPopupMenuHelper), with the spelling events the
// application may attach.
#pragma once

#include "platform/gui/Menus.h"
#include "richtext/actions/popup/IRPAPopupMenu.h"
#include "richtext/actions/popup/RPAPopupMenuHelper.h"

namespace richtext {

// Declared ahead because the event types below pass the menu as Sender before the class is
// defined.
class TRPAPopupMenu;
using TRPALiveSpellGetSuggestionsEvent =
    std::function<void(TRPAPopupMenu& Sender, TCustomRichPaneEdit& Edit, const std::string& Word,
                       int32_t StyleNo, std::vector<std::string>& Suggestions)>;
using TRPALiveSpellWordEvent = std::function<void(TRPAPopupMenu& Sender, TCustomRichPaneEdit& Edit,
                                                  const std::string& Word, int32_t StyleNo)>;
using TRPALiveSpellIgnoreAllEvent = TRPALiveSpellWordEvent;
using TRPALiveSpellAddEvent = TRPALiveSpellWordEvent;
using TRPALiveSpellReplaceEvent =
    std::function<void(TRPAPopupMenu& Sender, TCustomRichPaneEdit& Edit, const std::string& Word,
                       const std::string& Correction, int32_t StyleNo)>;

// The builder's interface is inherited privately: the helper receives it from the constructor,
// while outside code sees only the members made public here.
class TRPAPopupMenu : public gui::TPopupMenu, private IRPAPopupMenu {
public:
    TRPAPopupMenu() : helper_(*this) {}

    // The control the menu pops up for.
    gui::TWinControl* PopupComponent = nullptr;
    // Fills the Suggestions vector for the misspelled word; the menu shows them in the order
    // given, up to the maximum count.
    TRPALiveSpellGetSuggestionsEvent OnLiveSpellGetSuggestions;
    // Called before the word's misspelling marks are removed from the document. The same holds for
    // OnLiveSpellAdd.
    TRPALiveSpellIgnoreAllEvent OnLiveSpellIgnoreAll;
    TRPALiveSpellAddEvent OnLiveSpellAdd;
    // Called with the word and the chosen correction before the correction is inserted into the
    // editor.
    TRPALiveSpellReplaceEvent OnLiveSpellWordReplace;

    gui::TActionList* GetActionList() override { return actionList_; }
    void SetActionList(gui::TActionList* Value) override;
    // Zero or less means no limit.
    int32_t GetMaxSuggestionsCount() override { return maxSuggestions_; }
    void SetMaxSuggestionsCount(int32_t Value) override { maxSuggestions_ = Value; }

    // Builds the menu, then opens it at the screen point.
    void Popup(int32_t X, int32_t Y);
    // Builds the menu without showing it.
    void BuildMenu() { helper_.BuildMenu(); }

private:
    // IRPAPopupMenu
    TCustomRichPaneEdit* GetRichPaneEdit() override;
    void ClearItems() override { Items.Clear(); }
    void AddActionItem(gui::TAction& Action, const std::string& Caption) override;
    void AddSeparator() override;
    void DeleteLastSeparator() override;
    // The text still has its ampersands escaped for display, so the helper unescapes it before
    // using it as a correction.
    std::string GetItemCaption(const gui::TMenuItem& Item) override { return Item.ShownCaption(); }
    void AddClickItem(const std::string& Caption, bool IsDefault,
                      std::function<void(gui::TMenuItem&)> OnClick) override;
    // The builder asks this and the two similar methods first, and adds no spelling items if no
    // handler is attached to any of them.
    bool IsGetSuggestionsAssigned() override { return bool(OnLiveSpellGetSuggestions); }
    void DoGetSuggestions(TCustomRichPaneEdit& Edit, const std::string& Word, int32_t StyleNo,
                          std::vector<std::string>& Suggestions) override;
    void DoWordReplace(TCustomRichPaneEdit& Edit, const std::string& Word,
                       const std::string& Correction, int32_t StyleNo) override;
    bool IsIgnoreAllAssigned() override { return bool(OnLiveSpellIgnoreAll); }
    void DoIgnoreAll(TCustomRichPaneEdit& Edit, const std::string& Word, int32_t StyleNo) override;
    bool IsAddAssigned() override { return bool(OnLiveSpellAdd); }
    void DoAdd(TCustomRichPaneEdit& Edit, const std::string& Word, int32_t StyleNo) override;

    // Forgets the action list when it is destroyed.
    class TListWatch : public rtl::TComponent {
    public:
        explicit TListWatch(TRPAPopupMenu& Menu) : menu_(Menu) {}
        void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    private:
        TRPAPopupMenu& menu_;
    };
    // Registered with the current list by SetActionList, so the menu hears of the list's
    // destruction without being the list's owner.
    TListWatch watch_{*this};
    // Not owned; null means that BuildMenu leaves the menu empty. Change it through SetActionList,
    // or the watch stays on the wrong list.
    gui::TActionList* actionList_ = nullptr;
    int32_t maxSuggestions_ = 0;
    // Being the last member, it is constructed after the others and destroyed before them.
    TRPAPopupMenuHelper helper_;
};

} // namespace richtext
