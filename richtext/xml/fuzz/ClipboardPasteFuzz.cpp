// Feeds arbitrary bytes to the chat's message editor as a block that
// another program put on the clipboard: RTF when they begin with a brace,
// the editor's own document format otherwise. The user clicks into a
// message of paragraphs in several styles and a table (a click into a
// cell opens the cell's editor), may select from there with Shift and a
// click, pastes with Ctrl+V and goes on editing. No step may throw or
// show an error, what the editor would send must read back after every
// step, and undoing every step must give back the message as it was,
// also after redoing them all.
#include "richtext/model/RPClasses.h"
#include "richtext/xml/fuzz/EditingScript.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace richtext;
using namespace richtext::fuzzing;

namespace {

constexpr int32_t kWidth = 260, kHeight = 300;

// A short message the user is writing: Czech words, one of them bold, a
// centred paragraph, a table with an empty cell, and Hebrew.
const char kMessage[] =
    "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><document>"
    "<text>Dobr&#253; den, </text><text br=\"0\" textstyleno=\"7\">tu&#269;n&#283;</text>"
    "<text br=\"0\"> a d&#225;l</text>"
    "<text parastyleno=\"1\">Na st&#345;ed</text>"
    "<table rows=\"2\" cols=\"2\"><row><cell><text>a1</text></cell><cell><text>b1 b1</text>"
    "</cell></row><row><cell><text>a2</text></cell><cell><text/></cell></row></table>"
    "<utext textstyleno=\"6\">&#1513;&#1500;&#1493;&#1501; world</utext>"
    "<text>konec</text></document></book>";

// The items of a body, without the style sheet a paste may have added to.
std::string DocumentOf(const std::string& Body) {
    const size_t start = Body.find("<document");
    return start == std::string::npos ? Body : Body.substr(start);
}

// What leaves the editor once every cell's editor is closed, as a click
// outside the table closes it.
std::string SentDocument(ChatEditor& Edited) {
    Edited.edit.EditData().CloseInplaceEditor();
    Pump();
    CheckSendable(Edited);
    return DocumentOf(Edited.Save());
}

// RTF as it is; the editor's own format as its clipboard block.
void PutOnClipboard(const std::string& Bytes) {
    auto* mime = new QMimeData;
    if (!Bytes.empty() && Bytes[0] == '{') {
        mime->setData(QString::fromLatin1(RPClipboardFormatRTF), QByteArray::fromStdString(Bytes));
    } else {
        mime->setData(QString::fromLatin1(RPClipboardFormatRPF),
                      QByteArray::fromStdString(RPClipboardRPFBlock(Bytes)));
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CheckUndoneAll(ChatEditor& Edited, const std::string& Original) {
    UndoOrRedoAll(Edited, false);
    if (SentDocument(Edited) != Original) {
        std::fprintf(stderr, "undone:\n%s\noriginal:\n%s\n", DocumentOf(Edited.Save()).c_str(),
                     Original.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    SetUpProcess();
    ReportsFail reports;

    ChatEditor edited(kWidth, kHeight);
    if (!edited.Load(kMessage)) std::abort();
    TRichPaneEdit& editor = edited.edit;
    editor.EditData().SetCaretAtItem(0, 0);
    editor.ClearUndo();
    const std::string original = DocumentOf(edited.Save());
    PutOnClipboard(std::string(reinterpret_cast<const char*>(bytes), size));

    EditingScript script(bytes, size, kWidth, kHeight);
    QTest::mouseClick(editor.ClientWidget(), Qt::LeftButton, {}, script.Point());
    if (script.Pick(2))
        QTest::mouseClick(editor.ClientWidget(), Qt::LeftButton, Qt::ShiftModifier, script.Point());
    Pump();
    QTest::keyClick(editor.GetInnermostEditor().ClientWidget(), Qt::Key_V, Qt::ControlModifier);
    Pump();
    CheckSendable(edited);
    for (int32_t step = 0; step < 8; ++step) {
        script.Step(editor);
        CheckSendable(edited);
    }
    CheckUndoneAll(edited, original);
    UndoOrRedoAll(edited, true);
    CheckUndoneAll(edited, original);
    return 0;
}
