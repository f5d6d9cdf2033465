// Feeds arbitrary bytes to the chat's message editor as a received body
// that the user pasted into it, then edits it as the user does: clicks,
// drags, caret keys, typing in several scripts, deleting, new lines,
// copying and pasting, undo and redo, each through the editor's own
// events, and text and paragraph styles as the tool bar applies them; then
// it undoes and redoes every step. No step may fail, throw or show an
// error, and after every step the body the editor would send must read
// back. The script is drawn from the bytes, so that the same input always
// edits the same way.
#include "richtext/xml/fuzz/EditingScript.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace richtext;
using namespace richtext::fuzzing;

namespace {

constexpr int32_t kWidth = 260, kHeight = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::SetUpProcess();
    ReportsFail reports;

    // Each input pastes only what it copied itself.
    QGuiApplication::clipboard()->clear();
    ChatEditor edited(kWidth, kHeight);
    if (!edited.Load(std::string(reinterpret_cast<const char*>(bytes), size))) return 0;
    TRichPaneEdit& editor = edited.edit;
    editor.EditData().SetCaretAtItem(0, 0);
    editor.ClearUndo();

    EditingScript script(bytes, size, kWidth, kHeight);
    for (int32_t step = 0; step < 24; ++step) {
        script.Step(editor);
        CheckSendable(edited);
    }
    // Every step undoes and redoes, and what is sent after each reads back.
    UndoOrRedoAll(edited, true);
    UndoOrRedoAll(edited, false);
    UndoOrRedoAll(edited, true);
    return 0;
}
