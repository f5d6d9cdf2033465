// What the editor fuzz targets do to the chat's message editor as the user
// does it: one editing step at a time, drawn from the input's bytes and
// sent through the editor's own events, the check that what the editor
// would send reads back, and undoing or redoing every step.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/xml/fuzz/FuzzEditor.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace richtext::fuzzing {

// What the editor reports for its developers during a run (a caret out of
// step with the layout, a failed paint): any report ends the run once its
// steps are done, so that the report shows with the input's last state.
class ReportsFail {
public:
    ReportsFail() {
        rtl::LogErrorSink = [this](std::string_view Message) { reports_.emplace_back(Message); };
    }
    ~ReportsFail() {
        rtl::LogErrorSink = nullptr;
        for (const std::string& report : reports_)
            std::fprintf(stderr, "reported: %s\n", report.c_str());
        if (!reports_.empty()) std::abort();
    }
    ReportsFail(const ReportsFail&) = delete;
    ReportsFail& operator=(const ReportsFail&) = delete;

private:
    std::vector<std::string> reports_;
};

inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the editor would send after an edit reads back as a body. A cell
// being edited holds its items in its editor, so the check waits until it
// closes.
inline void CheckSendable(ChatEditor& Edited) {
    if (Edited.edit.GetInplaceEditor()) return;
    ChatEditor copy(Edited.width, Edited.height);
    if (!copy.Load(Edited.Save())) std::abort();
}

// Undoes (or redoes) every step, as the shortcut does; with a cell's
// editor open, its own steps go first, then the document's.
inline void UndoOrRedoAll(ChatEditor& Edited, bool Redo) {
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

class EditingScript {
public:
    EditingScript(const uint8_t* Bytes, size_t Size, int32_t Width, int32_t Height)
        : width_(Width), height_(Height) {
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < Size; ++i)
            hash = (hash ^ Bytes[i]) * 16777619u;
        rng_.seed(hash);
    }
    int32_t Pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng_); }
    QPoint Point() { return {Pick(width_), Pick(height_)}; }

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
    Qt::KeyboardModifiers Modifiers(bool WithCtrl) {
        Qt::KeyboardModifiers modifiers;
        if (Pick(3) == 0) modifiers |= Qt::ShiftModifier;
        if (WithCtrl && Pick(4) == 0) modifiers |= Qt::ControlModifier;
        return modifiers;
    }

    int32_t width_, height_;
    std::mt19937 rng_;
};

} // namespace richtext::fuzzing
