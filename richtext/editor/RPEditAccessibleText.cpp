/*
 * Passes edit commands from outside on to one editor and answers whether they are available. It
 * holds the editor by reference, so the editor must outlive it. A next undo or redo group of type
 * ugtNone means there is nothing to do.
 */
#include "richtext/editor/RPEditAccessibleText.h"

#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

TRPEditAccessibleText::TRPEditAccessibleText(TCustomRichPaneEdit& Editor)
    : TRPAccessibleText(Editor), editor_(Editor) {}

void TRPEditAccessibleText::EditCut() {
    editor_.CutSelection();
}

void TRPEditAccessibleText::EditPaste() {
    editor_.Paste();
}

void TRPEditAccessibleText::EditClear() {
    editor_.DeleteSelection();
}

void TRPEditAccessibleText::EditUndo() {
    editor_.Undo();
}

void TRPEditAccessibleText::EditRedo() {
    if (EditCanRedo()) editor_.Redo();
}

bool TRPEditAccessibleText::EditCanUndo() {
    return editor_.GetUndoType() != ugtNone;
}

bool TRPEditAccessibleText::EditCanRedo() {
    return editor_.GetRedoType() != ugtNone;
}

bool TRPEditAccessibleText::EditCanPaste() {
    // The read-only test comes first, so CanPaste is not even asked for such an editor.
    return !editor_.GetReadOnly() && editor_.CanPaste();
}

} // namespace richtext
