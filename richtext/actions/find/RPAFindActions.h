// Find, Find Next and Replace: the modeless find and replace dialogs search
// the editor from its caret, wrap around the document's end as the control
// panel's SearchScope says and report through message boxes; Replace All
// counts its replacements over both passes, and a second pass after a wrap
// stops where the first one began.
#pragma once

#include "platform/gui/FindDialog.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/framework/RPALink.h"

#include <functional>
#include <memory>
#include <string>

namespace richtext {

class TrvActionFind;
class TrvActionReplace;

using TRPAReplacingEvent =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Editor, const std::string& NewText)>;

// The find dialog of a Find action, owned by the action.
class TrvaFindDialog : public gui::TFindDialog {
public:
    TrvActionFind* Action = nullptr;
};

// The replace dialog of a Replace action, owned by the action.
class TrvaReplaceDialog : public gui::TReplaceDialog {
public:
    TrvActionReplace* Action = nullptr;
};

// What Find and Replace share: the editor being searched, remembered until
// it is destroyed, and enabling for an editor.
class TrvCustomSearchAction : public TrvAction {
public:
    RTL_DECLARE_CLASS;
    TCustomRichPaneEdit* GetSearchedEditor() const { return edit_.Linked(); }
    void UpdateTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

protected:
    void SetSearchedEditor(TCustomRichPaneEdit* Edit) { edit_.Set(*this, Edit); }

private:
    TRPALink<TCustomRichPaneEdit> edit_;
};

class TrvActionFind : public TrvCustomSearchAction {
public:
    TrvActionFind();
    RTL_DECLARE_CLASS;

    // The linked Replace action, else the first one of the same list.
    TrvActionReplace* GetActionReplace() const { return actionReplace_.Get(*this); }
    void SetActionReplace(TrvActionReplace* Value) { actionReplace_.Set(*this, Value); }

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    // The dialog's Find Next (and Find Next's own search).
    void SearchNext();
    TrvaFindDialog* GetDialog() const { return dialog_.get(); }

private:
    TRPALink<TrvActionReplace> actionReplace_;
    std::unique_ptr<TrvaFindDialog> dialog_;
};

class TrvActionFindNext : public TrvAction {
public:
    TrvActionFindNext();
    RTL_DECLARE_CLASS;

    // The linked Find action, else the first one of the same list.
    TrvActionFind* GetActionFind() const { return actionFind_.Get(*this); }
    void SetActionFind(TrvActionFind* Value) { actionFind_.Set(*this, Value); }
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;
    // Repeats the last search; opens the find dialog when there was none.
    // rtl::Exception without a Find action.
    void ExecuteTarget(gui::TWinControl* Target) override;

private:
    TRPALink<TrvActionFind> actionFind_;
};

class TrvActionReplace : public TrvCustomSearchAction {
public:
    TrvActionReplace();
    RTL_DECLARE_CLASS;

    bool ShowReplaceAllSummary = true;
    TRPAReplacingEvent OnReplacing;
    TRPAEditEvent OnReplaceAllStart;
    TRPAEditEvent OnReplaceAllEnd;
    TrvActionFind* GetActionFind() const { return actionFind_.Get(*this); }
    void SetActionFind(TrvActionFind* Value) { actionFind_.Set(*this, Value); }

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    void SearchNext();
    // The dialog's Replace and Replace All.
    void DoReplace();
    TrvaReplaceDialog* GetDialog() const { return dialog_.get(); }

private:
    void DoReplacing(TCustomRichPaneEdit& Edit, const std::string& NewText);
    // Replaces the selection; answers how much longer the flat text grew.
    int32_t ReplaceSelection(TCustomRichPaneEdit& Edit, bool Down);
    void ReplaceAll();
    TRPALink<TrvActionFind> actionFind_;
    std::unique_ptr<TrvaReplaceDialog> dialog_;
};

// Closes the open dialog of a Find or Replace action.
void RPACloseDialog(TrvAction* Action);

} // namespace richtext
