// The editor's deleting keys and breaks: the selection, the character or
// word before or after the caret, a new paragraph or line. The document
// data does the work inside one undo group; the control asks permission
// and announces the change.
#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditRPData.h"

namespace richtext {

bool TCustomRichPaneEdit::CanDeleteSelection() {
    return GetInnermostEditor().EditData().CanDeleteSelection();
}

void TCustomRichPaneEdit::DeleteSelection() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->DeleteSelection();
    if (!SelectionExists() || !RequestEdit(false)) return;
    if (EditData().DeleteSelection()) Change();
    Update();
}

void TCustomRichPaneEdit::DoBackspace(bool Ctrl) {
    if (!RequestTypingEdit()) return;
    EditData().BackspaceAtCaret(Ctrl, false, false);
    Change();
}

void TCustomRichPaneEdit::DoDelete(bool Ctrl) {
    if (!RequestTypingEdit()) return;
    EditData().DeleteAtCaret(Ctrl, false);
    Change();
}

void TCustomRichPaneEdit::DoEnter(bool Shift) {
    if (!RequestEdit(false) || !EditData().InsertParagraphBreak(Shift)) return;
    Update();
    Change();
}

} // namespace richtext
