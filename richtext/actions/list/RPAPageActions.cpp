/*
 * Inserts and removes page breaks and switches the display of special characters. UpdateTarget
 * derives the enabled or checked state from the editor, and ExecuteTarget looks the editor up
 * again before acting. Inserting works on the outer editor and is off while a cell editor is open,
 * whereas removing asks and changes the innermost editor, where the caret is.
 */
#include "richtext/actions/list/RPAPageActions.h"

#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionInsertPageBreak, TrvAction);
RTL_DEFINE_CLASS(TrvActionRemovePageBreak, TrvAction);
RTL_DEFINE_CLASS(TrvActionShowSpecialCharacters, TrvAction);

TrvActionInsertPageBreak::TrvActionInsertPageBreak() {
    MessageId = 76;
}

void TrvActionInsertPageBreak::UpdateTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    // Tables are never cut by a page break of their own.
    SetEnabled(ActionsAllowed() && edit && !edit->GetInplaceEditor());
}

void TrvActionInsertPageBreak::ExecuteTarget(gui::TWinControl* Target) {
    if (TCustomRichPaneEdit* edit = GetControl(Target)) edit->InsertPageBreak();
}

TrvActionRemovePageBreak::TrvActionRemovePageBreak() {
    MessageId = 78;
}

void TrvActionRemovePageBreak::UpdateTarget(gui::TWinControl* Target) {
    try {
        TCustomRichPaneEdit* edit = GetControl(Target);
        if (!ActionsAllowed() || !edit) {
            SetEnabled(false);
            return;
        }
        TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
        const int32_t itemNo = inner.GetCaretItemNo();
        // The sign is tested first, so GetPageBreakBefore is not asked about a negative item
        // number.
        SetEnabled(itemNo >= 0 && inner.GetPageBreakBefore(itemNo));
    } catch (const std::exception&) {
        SetEnabled(false);
    }
}

void TrvActionRemovePageBreak::ExecuteTarget(gui::TWinControl* Target) {
    if (TCustomRichPaneEdit* edit = GetControl(Target))
        edit->GetInnermostEditor().RemovePageBreak();
}

TrvActionShowSpecialCharacters::TrvActionShowSpecialCharacters() {
    MessageId = 202;
}

void TrvActionShowSpecialCharacters::UpdateTarget(gui::TWinControl* Target) {
    TrvAction::UpdateTarget(Target);
    TCustomRichPaneEdit* edit = GetControl(Target);
    SetChecked(edit && edit->Options.Contains(rpoShowSpecialCharacters));
}

void TrvActionShowSpecialCharacters::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    // The outer editor alone decides the new state. Each nested editor is set to it and not
    // flipped by itself, so one that differed falls into line.
    const bool show = !edit->Options.Contains(rpoShowSpecialCharacters);
    for (TCustomRichPaneEdit* e = edit; e; e = e->GetInplaceEditor()) {
        if (show)
            e->Options.Include(rpoShowSpecialCharacters);
        else
            e->Options.Exclude(rpoShowSpecialCharacters);
        // Showing or hiding these characters changes the layout, so each editor in the chain is
        // formatted anew after its option is set.
        e->ReformatDocument();
    }
}

} // namespace richtext
