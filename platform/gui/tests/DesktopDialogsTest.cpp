// The desktop's dialogs as the user meets them: message boxes and the find
// and replace dialogs in the language the program set (Qt's translations
// and the application's own button captions), and the font dialog closed
// with OK changing only what the user changed.
#include "DesktopTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DesktopLanguage.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace gui;

namespace {

class DesktopDialogs : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }
    void TearDown() override {
        SetDesktopLanguage("en");
        SetMessageButtonCaptions(nullptr);
    }
};

std::string Utf8(const std::string& Ansi) {
    return rtl::AnsiToUtf8(Ansi);
}

TEST_F(DesktopDialogs, MessageBoxesAndTheFindDialogsSpeakTheLanguageSet) {
    ASSERT_TRUE(SetDesktopLanguage("cs")) << "Qt's Czech translations are not installed";
    // Yes and No from Qt's translation, Cancel from the application's.
    SetMessageButtonCaptions([](uint32_t button) {
        return button == mbCancel ? std::u16string(u"Storno") : std::u16string();
    });
    std::vector<std::string> shown;
    WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            shown.push_back(button->text().toStdString());
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageService().MessageDlg(rtl::Utf8ToAnsi("Uložit změny?"), "qvChat",
                                          mtConfirmation, mbYes | mbNo | mbCancel),
              mrNo);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"&Ano", "&Ne", "Storno"}));

    TReplaceDialog replace;
    EXPECT_EQ(Utf8(replace.GetCaption()), "Nahradit");
    EXPECT_EQ(Utf8(replace.btnFindNext->GetCaption()), "Na&jít další");
    EXPECT_EQ(Utf8(replace.btnReplaceAll->GetCaption()), "Nahradit &vše");
    EXPECT_EQ(Utf8(replace.lblReplace->GetCaption()), "Nahradit &čím:");

    SetDesktopLanguage("en");
    TFindDialog find;
    EXPECT_EQ(find.GetCaption(), "Find");
    EXPECT_EQ(find.btnCancel->GetCaption(), "Cancel");
}

// Escape in the Find dialog, which runs beside its window, closes it as
// its Cancel button does; a window without a cancel button stays.
TEST_F(DesktopDialogs, EscapeClosesTheFindDialogButNoMainWindow) {
    TFindDialog find;
    find.Execute();
    ASSERT_TRUE(find.Widget()->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : find.Widget(),
                    Qt::Key_Escape);
    EXPECT_FALSE(find.Widget()->isVisible());

    TForm window;
    window.Show();
    QTest::keyClick(window.Widget(), Qt::Key_Escape);
    EXPECT_TRUE(window.Widget()->isVisible());
}

// A message box may name what another user sent (a link's target): Qt
// would take markup in it for rich text and fetch the pictures it names.
TEST_F(DesktopDialogs, AMessageBoxShowsItsTextAsWritten) {
    const std::string text = "Cannot go to \"<img src=\"/etc/x.png\"><b>x</b>\"";
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        format = box.textFormat();
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageService().MessageDlg(text, "", mtWarning, mbOK), mrOk);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.toStdString(), text);
}

TEST_F(DesktopDialogs, TheFontDialogChangesOnlyWhatTheUserChanged) {
    struct Case {
        const char* what;
        std::function<void(QFontDialog&)> user;
        int32_t size;
    };
    const Case cases[] = {
        {"OK at once", [](QFontDialog& d) { d.accept(); }, 10},
        {"another size",
         [](QFontDialog& d) {
             QFont font = d.currentFont();
             font.setPointSize(14);
             d.setCurrentFont(font);
             d.accept();
         },
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Arial is rarely installed here: the dialog shows another family
        // and none of its styles need be called bold italic.
        TFontDialog dialog;
        dialog.Font.SetName("Arial");
        dialog.Font.SetSize(10);
        dialog.Font.SetStyle(TFontStyles{fsBold, fsItalic});
        WhenModalShows<QFontDialog>(c.user);
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Font.GetName(), "Arial");
        EXPECT_EQ(dialog.Font.GetSize(), c.size);
        EXPECT_EQ(dialog.Font.GetStyle(), (TFontStyles{fsBold, fsItalic}));
    }
    TFontDialog cancelled;
    cancelled.Font.SetName("Arial");
    WhenModalShows<QFontDialog>([](QFontDialog& d) { d.reject(); });
    EXPECT_FALSE(cancelled.Execute());
}

} // namespace
