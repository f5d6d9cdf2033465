/*
 * Checks what the base dialog does for the dialogs built on it: captions, charset and code page
 * taken from the chosen language, mirroring for right-to-left scripts, the help button, modal
 * results and the static accessors to controls. A test picks the language first and builds the
 * sample dialog afterwards, since the checks look at the state right after construction. Language,
 * help callback and modal handler are shared by the whole program, so they are put back after use.
 */
#include "richtext/actions/dialogs/RPBaseForm.h"

#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/rtl/CodePage.h"

#include <QPushButton>

using namespace richtext;
using namespace gui;

namespace {

class BaseFormTest : public ControlTest {
protected:
    // The language outlives the test, so it is reset here even when a check has failed.
    void TearDown() override {
        RPASelectLanguage("English (US)");
        ControlTest::TearDown();
    }
    // Reads the caption from the Qt widget and not from the control, so it shows what the user
    // sees after the ANSI bytes were converted to Unicode.
    static std::u16string Shown(const TButton& button) {
        return static_cast<QPushButton*>(button.Widget())->text().toStdU16String();
    }
};

TEST_F(BaseFormTest, CzechDialogsShowCzechCaptionsUnmirrored) {
    RPASelectLanguage("Czech");
    SampleDialog dialog;
    EXPECT_EQ(dialog.Font.GetCharset(), EASTEUROPE_CHARSET);
    EXPECT_EQ(dialog.TextCodePage(), 1250);
    // Messages are bytes in the language's code page; the expected caption is decoded with 1250 to
    // compare it with the Unicode text of the widget.
    EXPECT_EQ(Shown(dialog.Cancel), rtl::AnsiToUnicode(RPAGetMessage(209), 1250));
    EXPECT_EQ(dialog.Colour.TransparentCaption, RPAGetMessage(245));
    EXPECT_EQ(dialog.Colour.AutoCaption, RPAGetMessage(246));
    EXPECT_EQ(dialog.Group.GetCaption(), RPAGetPaddedMessage(6));
    EXPECT_FALSE(dialog.GetRightToLeft());
    EXPECT_EQ(dialog.Left.GetBoundsRect().Left, 10);
    EXPECT_EQ(dialog.Left.GetAlignment(), taLeftJustify);
    EXPECT_EQ(dialog.GetOkButton(), &dialog.Ok);
    EXPECT_EQ(dialog.GetCancelButton(), &dialog.Cancel);
}

TEST_F(BaseFormTest, ACyrillicLanguageShowsItsOwnLetters) {
    RPASelectLanguage("Russian");
    SampleDialog dialog;
    EXPECT_EQ(dialog.TextCodePage(), 1251);
    const std::u16string cancel = Shown(dialog.Cancel);
    EXPECT_EQ(cancel, rtl::AnsiToUnicode(RPAGetMessage(209), 1251));
    // Equality alone would also hold for a message left in English. At least one character must
    // lie in the Cyrillic block, 0x400 to 0x4FF.
    EXPECT_TRUE(std::any_of(cancel.begin(), cancel.end(),
                            [](char16_t c) { return c >= 0x400 && c < 0x500; }));
}

TEST_F(BaseFormTest, ArabicScriptLanguagesMirrorTheDialog) {
    RPASelectLanguage("Farsi");
    // The positions below are worth checking only if the language really has the Arabic charset,
    // so the test stops here otherwise.
    ASSERT_EQ(RPALanguageCharset(), ARABIC_CHARSET);
    SampleDialog dialog;
    EXPECT_TRUE(dialog.GetRightToLeft());
    // Mirroring turns a left edge into parent width - left - width: 662 - 10 - 100 = 552. The
    // inner control is mirrored within its group, which is 300 wide: 300 - 20 - 100 = 180.
    EXPECT_EQ(dialog.Left.GetBoundsRect().Left, 662 - 10 - 100);
    EXPECT_EQ(dialog.Group.GetBoundsRect().Left, 662 - 250 - 300);
    EXPECT_EQ(dialog.Inner.GetBoundsRect().Left, 300 - 20 - 100) << "mirrored at every level";
    EXPECT_EQ(dialog.Left.GetAlignment(), taRightJustify);
    EXPECT_EQ(dialog.Check.GetAlignment(), taRightJustify);
    // Left alignment turns into right alignment, while centred text has no side to change.
    EXPECT_EQ(dialog.Centred.GetAlignment(), taCenter);
}

TEST_F(BaseFormTest, HelpTakesCancelsPlaceAndOkMovesOneStep) {
    SampleDialog dialog;
    std::string file;
    int32_t topic = 0;
    // OnHelp is static and this handler captures locals by reference, so it has to be cleared
    // before the test returns.
    TfrmRPBase::OnHelp = [&](const std::string& f, int32_t t) {
        file = f;
        topic = t;
    };
    dialog.HelpFile = "editor.hlp";
    dialog.HelpContext = 42;
    dialog.AddHelpButton();
    ASSERT_NE(dialog.HelpButton(), nullptr);
    // The buttons stand 90 apart: help gets 490, Cancel moves to 400 and OK to 310.
    EXPECT_EQ(dialog.HelpButton()->GetBoundsRect().Left, 490);
    EXPECT_EQ(dialog.Cancel.GetBoundsRect().Left, 400);
    EXPECT_EQ(dialog.Ok.GetBoundsRect().Left, 310);
    EXPECT_EQ(dialog.HelpButton()->GetCaption(), RPAGetMessage(215));
    dialog.HelpButton()->Click();
    EXPECT_EQ(file, "editor.hlp");
    EXPECT_EQ(topic, 42);
    TfrmRPBase::OnHelp = nullptr;
}

TEST_F(BaseFormTest, ModalRunsEndWithTheButtonsResult) {
    SampleDialog dialog;
    // The handler captures this pointer by reference, so pointing it at another button changes
    // what the next modal run presses.
    TButton* press = &dialog.Ok;
    // A modal run that presses one button of the dialog and ends.
    TModalHandler before = SetModalHandler([&](TForm& form) {
        press->Click();
        return form.GetModalResult();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    press = &dialog.Cancel;
    // The same dialog is run again, so the result of the first run must not leak into the second.
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    SetModalHandler(before);
}

TEST_F(BaseFormTest, AccessorsReachTheControls) {
    SampleDialog dialog;
    TfrmRPBase::SetCheckBoxState(dialog.Check, cbGrayed);
    // Grayed is a third state that does not count as checked.
    EXPECT_EQ(TfrmRPBase::GetCheckBoxState(dialog.Check), cbGrayed);
    EXPECT_FALSE(TfrmRPBase::GetCheckBoxChecked(dialog.Check));
    TfrmRPBase::SetRadioChecked(dialog.Radio, true);
    EXPECT_TRUE(TfrmRPBase::GetRadioChecked(dialog.Radio));
    TfrmRPBase::SetControlText(dialog.Left, "Nadpis");
    EXPECT_EQ(TfrmRPBase::GetControlText(dialog.Left), "Nadpis");

    TComboBox& combo = Place<TComboBox>(dialog, 10, 200, 100, 22);
    combo.Items().Add("a");
    combo.Items().Add("b");
    TfrmRPBase::SetListIndex(combo, 1);
    EXPECT_EQ(TfrmRPBase::GetListIndex(combo), 1);
    EXPECT_EQ(TfrmRPBase::GetListItems(combo), (std::vector<std::string>{"a", "b"}));

    TPageControl& pages = Place<TPageControl>(dialog, 10, 240, 200, 100);
    pages.AddPage("one");
    TTabSheet& two = pages.AddPage("two");
    TfrmRPBase::SetActivePage(pages, &two);
    EXPECT_EQ(TfrmRPBase::GetPageIndex(pages), 1);
    TfrmRPBase::HideTabSheet(two);
    EXPECT_FALSE(TfrmRPBase::IsTabVisible(two));

    TEdit& edit = Place<TEdit>(dialog, 10, 350, 100, 22);
    edit.SetText("abcdef");
    // Start 2 and length 3 select "cde"; replacing the selection with X turns "abcdef" into
    // "abXf".
    TfrmRPBase::SetEditSelStart(edit, 2);
    TfrmRPBase::SetEditSelLength(edit, 3);
    TfrmRPBase::SetEditSelText(edit, "X");
    EXPECT_EQ(TfrmRPBase::GetControlText(edit), "abXf");
}

} // namespace
