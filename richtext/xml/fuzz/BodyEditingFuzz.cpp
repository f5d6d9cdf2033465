// Feeds arbitrary bytes to the chat's message editor as a received body
// that the user pasted into it, then edits it as the user does: clicks,
// drags, caret keys, typing in several scripts, deleting, new lines,
// copying and pasting, undo and redo, each through the editor's own
// events, and text and paragraph styles as the tool bar applies them; then
// it undoes and redoes every step. No step may fail, throw or show an
// error, and after every step the body the editor would send must read
// back. The script is drawn from the bytes, so that the same input always
// edits the same way.
#include "platform/rtl/SysUtils.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/xml/fuzz/FuzzEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

using namespace richtext;

namespace {

constexpr int32_t kWidth = 260, kHeight = 300;

using Editor = fuzzing::ChatEditor;

void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the editor would send after an edit reads back as a body. A cell
// being edited holds its items in its editor, so the check waits until it
// closes.
void CheckSendable(Editor& Edited) {
    if (Edited.edit.GetInplaceEditor()) return;
    Editor copy(kWidth, kHeight);
    if (!copy.Load(Edited.Save())) std::abort();
}

// Undoes (or redoes) every step, as the shortcut does; with a cell's
// editor open, its own steps go first, then the document's.
void UndoOrRedoAll(Editor& Edited, bool Redo) {
    TRichPaneEdit& editor = Edited.edit;
    auto left = [&] {
        const TRPEditRPData& data = editor.EditData();
        TCustomRichPaneEdit* inner = editor.GetInplaceEditor();
        const bool innerLeft =
            inner && (Redo ? inner->GetRedoType() : inner->GetUndoType()) != ugtNone;
        return innerLeft || (Redo ? data.RedoList.Count() : data.UndoList.Count()) > 0;
    };
    for (int32_t guard = 0; left(); ++guard) {
        if (guard == 10000) std::abort();
        Redo ? editor.Redo() : editor.Undo();
        Pump();
        CheckSendable(Edited);
    }
}

class Script {
public:
    Script(const uint8_t* Bytes, size_t Size) {
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < Size; ++i)
            hash = (hash ^ Bytes[i]) * 16777619u;
        rng_.seed(hash);
    }
    int32_t Pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng_); }

    // One thing the user does, to the editor that has the keyboard (a
    // cell's editor while one is open).
    void Step(TRichPaneEdit& Root) {
        TCustomRichPaneEdit& focused = Root.GetInnermostEditor();
        QWidget* keys = focused.ClientWidget();
        QWidget* mouse = Root.ClientWidget();
        static const Qt::Key caretKeys[] = {Qt::Key_Left,   Qt::Key_Right,   Qt::Key_Up,
                                            Qt::Key_Down,   Qt::Key_Home,    Qt::Key_End,
                                            Qt::Key_PageUp, Qt::Key_PageDown};
        static const char16_t* typed[] = {u"a",
                                          u"word ",
                                          u"\u010d\u0159",
                                          u"\u05e9\u05dc\u05d5\u05dd",
                                          u"\u0645\u0631\u062d\u0628\u0627",
                                          u"\u4e2d\u6587",
                                          u"e\u0301",
                                          u"\U0001F600",
                                          u"\u0e2a\u0e27\u0e31\u0e2a"};
        switch (Pick(12)) {
        case 0:
        case 1:
            QTest::mouseClick(mouse, Qt::LeftButton, Modifiers(false), Point());
            break;
        case 2: {
            const QPoint from = Point(), to = Point();
            QTest::mousePress(mouse, Qt::LeftButton, {}, from);
            QTest::mouseMove(mouse, (from + to) / 2);
            QTest::mouseMove(mouse, to);
            QTest::mouseRelease(mouse, Qt::LeftButton, {}, to);
            break;
        }
        case 3:
            QTest::keyClick(keys, caretKeys[Pick(8)], Modifiers(true));
            break;
        case 4:
            QTest::keyClick(keys, Pick(2) ? Qt::Key_Backspace : Qt::Key_Delete,
                            Pick(3) ? Qt::NoModifier : Qt::ControlModifier);
            break;
        case 5:
            QTest::keyClick(keys, Qt::Key_Return, Pick(3) ? Qt::NoModifier : Qt::ShiftModifier);
            break;
        case 6:
        case 7:
            Type(keys, typed[Pick(9)]);
            break;
        case 8: {
            static const int copyKeys[] = {Qt::Key_C, Qt::Key_X, Qt::Key_V};
            QTest::keyClick(keys, Qt::Key(copyKeys[Pick(3)]), Qt::ControlModifier);
            break;
        }
        case 9: {
            TRPStyle& sheet = *focused.GetStyle();
            if (Pick(2))
                focused.ApplyTextStyle(Pick(sheet.GetTextStyles().Count()));
            else
                focused.ApplyParaStyle(Pick(sheet.GetParaStyles().Count()));
            break;
        }
        default:
            QTest::keyClick(keys, Pick(2) ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            break;
        }
        Pump();
    }

private:
    // One key event per character, carrying its text as a keyboard or an
    // input method sends it (a surrogate pair is one character).
    static void Type(QWidget* Keys, std::u16string_view Text) {
        const QString text = QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, Keys, Qt::Key_unknown, text.mid(i, length),
                                Qt::NoModifier);
            i += length - 1;
        }
    }
    QPoint Point() { return {Pick(kWidth), Pick(kHeight)}; }
    Qt::KeyboardModifiers Modifiers(bool WithCtrl) {
        Qt::KeyboardModifiers modifiers;
        if (Pick(3) == 0) modifiers |= Qt::ShiftModifier;
        if (WithCtrl && Pick(4) == 0) modifiers |= Qt::ControlModifier;
        return modifiers;
    }

    std::mt19937 rng_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::SetUpProcess();
    static std::vector<std::string> reports;
    reports.clear();
    rtl::LogErrorSink = [](std::string_view Message) { reports.emplace_back(Message); };

    // Each input pastes only what it copied itself.
    QGuiApplication::clipboard()->clear();
    Editor edited(kWidth, kHeight);
    if (!edited.Load(std::string(reinterpret_cast<const char*>(bytes), size))) return 0;
    TRichPaneEdit& editor = edited.edit;
    editor.EditData().SetCaretAtItem(0, 0);
    editor.ClearUndo();

    Script script(bytes, size);
    for (int32_t step = 0; step < 24; ++step) {
        script.Step(editor);
        CheckSendable(edited);
    }
    // Every step undoes and redoes, and what is sent after each reads back.
    UndoOrRedoAll(edited, true);
    UndoOrRedoAll(edited, false);
    UndoOrRedoAll(edited, true);
    for (const std::string& report : reports)
        std::fprintf(stderr, "reported: %s\n", report.c_str());
    if (!reports.empty()) std::abort();
    return 0;
}
