// Typing into a real editor window on a private X server: another program
// (xdotool) types Czech text and a character beyond U+FFFF through the
// keyboard, Alt keys type nothing, and an input method's commit lands at
// the caret.
#include "EditTestSupport.h"
#include "XvfbEditorSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditorXvfbTest : public EditorTest {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (!CanTypeWithXdotool()) GTEST_SKIP() << "xdotool or xmodmap is not installed";
        EditorTest::SetUp();
        ASSERT_TRUE(ShowFocused(*editor));
    }
    std::string Text() { return DocumentText(Data()); }
    static void Run(const std::string& Command) {
        RunWhileLooping(Command);
        QTest::qWait(100);
    }
    static void Type(const std::string& Text) {
        TypeWithXdotool(Text);
        QTest::qWait(100);
    }
};

TEST_F(EditorXvfbTest, TypedCzechAndABeyondThePlaneCharacterReachTheDocument) {
    const std::string typed = "Příliš žluťoučký kůň úpěl ďábelské ódy \U0001F600!";
    Type(typed);
    EXPECT_EQ(Text(), typed);
    // Backwards through the typing: the last character first, the pair as
    // one.
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(Text(), "Příliš žluťoučký kůň úpěl ďábelské ódy ");
    Run("xdotool key Return BackSpace Return");
    Type("Šťáva");
    EXPECT_EQ(Text(), "Příliš žluťoučký kůň úpěl ďábelské ódy \nŠťáva");
}

// Alt with a letter belongs to the menus and types nothing; Alt+Backspace
// undoes the typing and deletes nothing besides.
TEST_F(EditorXvfbTest, AltKeysTypeNothing) {
    Type("abc");
    Run("xdotool key alt+s alt+1 alt+space");
    EXPECT_EQ(Text(), "abc");
    Run("xdotool key alt+BackSpace");
    EXPECT_EQ(Text(), "ab");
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
