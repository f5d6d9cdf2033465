// The editor's deleting keys and breaks: the selection, the character or
// word before or after the caret, a new paragraph or line. The document
// data does the work inside one undo group; the control asks permission
// and announces the change.
#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditRPData.h"

namespace richtext {

// Until the document data deletes, a selection cannot be deleted and
// typing over one is refused.
bool TCustomRichPaneEdit::CanDeleteSelection() {
    return !SelectionExists();
}

void TCustomRichPaneEdit::DeleteSelection() {
    EditData().Beep();
}

void TCustomRichPaneEdit::DoBackspace(bool /*Ctrl*/) {
    EditData().Beep();
}

void TCustomRichPaneEdit::DoDelete(bool /*Ctrl*/) {
    EditData().Beep();
}

void TCustomRichPaneEdit::DoEnter(bool Shift) {
    if (!RequestEdit(false) || !EditData().InsertParagraphBreak(Shift)) return;
    Update();
    Change();
}

} // namespace richtext
