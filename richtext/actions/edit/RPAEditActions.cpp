/*
 * Routes each editing command either to a focused edit box or to the rich editor. The update step
 * decides whether a command is enabled, and the execute step then tries the box first and turns to
 * the editor only when the target is no box. Both steps reach a box through one function driven by
 * number codes, so the query code and the action code of a command have to agree. Redo, Select All
 * and Character Case know the editor only.
 */
#include "richtext/actions/edit/RPAEditActions.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Controls.h"
#include "platform/gui/EditBoxCommands.h"
#include "richtext/actions/dialogs/RPPasteFormatForm.h"
#include "richtext/actions/edit/RPCharCase.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvCustomEditAction, TrvAction);
RTL_DEFINE_CLASS(TrvActionUndo, TrvCustomEditAction);
RTL_DEFINE_CLASS(TrvActionRedo, TrvAction);
RTL_DEFINE_CLASS(TrvActionCut, TrvCustomEditAction);
RTL_DEFINE_CLASS(TrvActionCopy, TrvCustomEditAction);
RTL_DEFINE_CLASS(TrvActionPaste, TrvCustomEditAction);
RTL_DEFINE_CLASS(TrvActionPasteSpecial, TrvActionPaste);
RTL_DEFINE_CLASS(TrvActionSelectAll, TrvAction);
RTL_DEFINE_CLASS(TrvActionCharCase, TrvAction);

namespace {

// A plain function, since UpdateFor takes its test as a bare function pointer; a lambda fits there
// only without captures.
bool EditorCanPaste(TCustomRichPaneEdit& Edit) {
    return Edit.CanPaste();
}

bool EditorHasSelection(TCustomRichPaneEdit& Edit) {
    return Edit.SelectionExists();
}

} // namespace

// Codes 0 to 3 ask and their answer counts; codes 4 to 7 act and answer true whatever came of it.
// Code 0 has to be asked before the others, as UpdateFor and RunOnEditBox do through
// IsEditBoxTarget. Code 2 looks at the clipboard alone, not at Control.
bool RPAEditBoxOperation(gui::TWinControl& Control, int32_t Code) {
    switch (Code) {
    case 0:
        return gui::EditBoxServes(Control);
    case 1:
        return gui::EditBoxHasSelection(Control);
    case 2:
        return gui::ClipboardHasText();
    case 3:
        return gui::EditBoxCanUndo(Control);
    case 4:
        gui::EditBoxCopy(Control);
        return true;
    case 5:
        gui::EditBoxCut(Control);
        return true;
    case 6:
        gui::EditBoxPaste(Control);
        return true;
    case 7:
        gui::EditBoxUndo(Control);
        return true;
    default:
        return true;
    }
}

bool TrvCustomEditAction::IsEditBoxTarget(gui::TWinControl* Target) {
    return Target && RPAEditBoxOperation(*Target, 0);
}

// The base class is asked first; a box is the second chance. A chosen control that is null or no
// TWinControl becomes null in the cast, which IsEditBoxTarget answers with false.
bool TrvCustomEditAction::HandlesTarget(gui::TWinControl* Target) {
    if (TrvAction::HandlesTarget(Target)) return true;
    auto* chosen = dynamic_cast<gui::TWinControl*>(ChosenControl(Target));
    return IsEditBoxTarget(chosen);
}

// The order decides: the master switch beats everything, then a box is judged by Code, and only
// then is the editor looked up. No editor means disabled, and Test is never called on null.
void TrvCustomEditAction::UpdateFor(gui::TWinControl* Target, int32_t Code,
                                    bool (*Test)(TCustomRichPaneEdit&)) {
    if (!ActionsAllowed()) {
        SetEnabled(false);
    } else if (IsEditBoxTarget(Target)) {
        SetEnabled(RPAEditBoxOperation(*Target, Code));
    } else {
        TCustomRichPaneEdit* edit = GetControl(Target);
        SetEnabled(edit && Test(*edit));
    }
}

// The answer tells that a box took the command, not that the command changed something; the result
// of the operation is dropped. Callers use false as the sign to go on to the editor.
bool TrvCustomEditAction::RunOnEditBox(gui::TWinControl* Target, int32_t Code) {
    if (!IsEditBoxTarget(Target)) return false;
    RPAEditBoxOperation(*Target, Code);
    return true;
}

TrvActionUndo::TrvActionUndo() {
    MessageId = 46;
}

// Code 3 asks the box whether it can undo; its counterpart in ExecuteTarget is code 7.
void TrvActionUndo::UpdateTarget(gui::TWinControl* Target) {
    UpdateFor(Target, 3, [](TCustomRichPaneEdit& Edit) { return Edit.GetUndoType() != ugtNone; });
}

void TrvActionUndo::ExecuteTarget(gui::TWinControl* Target) {
    if (!RunOnEditBox(Target, 7)) GetControl(Target)->Undo();
}

TrvActionRedo::TrvActionRedo() {
    MessageId = 48;
}

// No box code exists for redo, so this bypasses UpdateFor and must test ActionsAllowed itself.
void TrvActionRedo::UpdateTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    SetEnabled(ActionsAllowed() && edit && edit->GetRedoType() != ugtNone);
}

void TrvActionRedo::ExecuteTarget(gui::TWinControl* Target) {
    GetControl(Target)->Redo();
}

TrvActionCut::TrvActionCut() {
    MessageId = 36;
}

void TrvActionCut::UpdateTarget(gui::TWinControl* Target) {
    UpdateFor(Target, 1, EditorHasSelection);
}

void TrvActionCut::ExecuteTarget(gui::TWinControl* Target) {
    if (!RunOnEditBox(Target, 5)) GetControl(Target)->CutSelection();
}

TrvActionCopy::TrvActionCopy() {
    MessageId = 38;
}

void TrvActionCopy::UpdateTarget(gui::TWinControl* Target) {
    UpdateFor(Target, 1, EditorHasSelection);
}

void TrvActionCopy::ExecuteTarget(gui::TWinControl* Target) {
    if (!RunOnEditBox(Target, 4)) GetControl(Target)->CopySelection();
}

TrvActionPaste::TrvActionPaste() {
    MessageId = 40;
}

// The box is handled ahead of UpdateFor, which would disable it while ActionsAllowed is false.
// UpdateFor is therefore reached only without a box, where EditorCanPaste decides and code 2 goes
// unused.
void TrvActionPaste::UpdateTarget(gui::TWinControl* Target) {
    if (IsEditBoxTarget(Target))
        SetEnabled(RPAEditBoxOperation(*Target, 2));
    else
        UpdateFor(Target, 2, EditorCanPaste);
}

void TrvActionPaste::ExecuteTarget(gui::TWinControl* Target) {
    if (RunOnEditBox(Target, 6)) return;
    TCustomRichPaneEdit& edit = *GetControl(Target);
    RPAWithPictureLoader(edit, [&] {
        edit.Paste();
        return true;
    });
}

TrvActionPasteSpecial::TrvActionPasteSpecial() {
    MessageId = 42;
}

// Goes straight to the editor without RunOnEditBox, and does nothing when there is none.
void TrvActionPasteSpecial::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    constexpr int MsgRichPaneFormat = 225;
    TfrmRPList dialog;
    dialog.Init(RPASettings().RPFLocalizable ? RPAGetMessage(MsgRichPaneFormat)
                                             : RPASettings().RPFormatTitle);
    if (dialog.lst->Items().GetCount() == 0 || dialog.ShowModal() != gui::mrOk) return;
    // RTF is read under the picture loader, as in the ordinary Paste; the other formats call the
    // editor directly. A format without a case pastes nothing.
    switch (dialog.SelectedFormat()) {
    case rppfDocument:
        edit->PasteDoc();
        break;
    case rppfRTF:
        RPAWithPictureLoader(*edit, [&] {
            edit->PasteRTF();
            return true;
        });
        break;
    case rppfText:
        edit->PasteText();
        break;
    case rppfUnicodeText:
        edit->PasteUnicodeText();
        break;
    case rppfBitmap:
        edit->PasteBitmap(false);
        break;
    case rppfMetafile:
        edit->PasteMetafile(false);
        break;
    default:
        break;
    }
}

TrvActionSelectAll::TrvActionSelectAll() {
    MessageId = 44;
}

void TrvActionSelectAll::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit& edit = *GetControl(Target);
    edit.SelectAll();
    if (edit.CanFocus()) edit.SetFocus();
    edit.Invalidate();
}

TrvActionCharCase::TrvActionCharCase() {
    MessageId = 200;
}

void TrvActionCharCase::UpdateTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    SetEnabled(ActionsAllowed() && edit && edit->SelectionExists());
}

// Both flags false means mixed case and gives lower; only lower-case letters give upper; only
// upper-case letters give title. So "Hello" becomes "hello", then "HELLO", then "Hello". Without
// letters it returns before RPChangeCharCase opens an undo step.
void TrvActionCharCase::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit& edit = *GetControl(Target);
    bool noLower = true, noUpper = true;
    RPGetSelectionCase(edit, noLower, noUpper);
    if (noLower && noUpper) return;
    RPChangeCharCase(edit, noLower ? rpctTitle : noUpper ? rpctUpper : rpctLower);
}

} // namespace richtext
