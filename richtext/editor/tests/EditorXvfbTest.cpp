// Typing into a real editor window on a private X server: another program
// (xdotool) types Czech text and a character beyond U+FFFF through the
// keyboard, and an input method's commit lands at the caret.
#include "EditTestSupport.h"
#include "platform/gui/tests/XvfbServer.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditorXvfbTest : public EditorTest {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        EditorTest::SetUp();
        QWidget* window = editor->Widget();
        window->show();
        window->activateWindow();
        editor->SetFocus();
        for (int i = 0; i < 200 && !editor->Focused(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(editor->Focused());
    }
    // The document's text, paragraphs on lines of their own.
    std::string Text() {
        std::string out;
        TRPEditRPData& d = Data();
        for (int32_t i = 0; i < d.GetItemCount(); ++i) {
            if (i > 0 && d.GetItem(i)->IsParaStart()) out += "\n";
            const std::string& raw = d.GetRawItemText(i);
            out += RPIsUnicodeText(d.GetItemOptions(i)) ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                                                        : rtl::AnsiToUtf8(raw);
        }
        return out;
    }
    // Runs xdotool on the display while this program's event loop runs.
    static void Xdotool(const std::string& Args) {
        std::atomic<bool> finished = false;
        std::thread typist([&] {
            RunOnDisplay("xdotool " + Args);
            finished = true;
        });
        while (!finished)
            QTest::qWait(5);
        typist.join();
        QTest::qWait(100);
    }
};

TEST_F(EditorXvfbTest, TypedCzechAndABeyondThePlaneCharacterReachTheDocument) {
    const std::string typed = "Příliš žluťoučký kůň úpěl ďábelské ódy \U0001F600!";
    Xdotool("type --delay 120 '" + typed + "'");
    EXPECT_EQ(Text(), typed);
    // Backwards through the typing: the last character first, the pair as
    // one.
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(Text(), "Příliš žluťoučký kůň úpěl ďábelské ódy ");
}

TEST_F(EditorXvfbTest, AnInputMethodCommitLandsAtTheCaret) {
    editor->Clear();
    Data().AddText("ab", 0, 0);
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 2);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("ďó"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(Text(), "aďób");
    EXPECT_EQ(editor->GetCaretOffset(), 4);
}

} // namespace
