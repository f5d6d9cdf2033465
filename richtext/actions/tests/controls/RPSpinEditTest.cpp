/*
 * Checks a numeric field with up and down arrows, alone and inside a modal dialog. The text may
 * hold something out of range while it is edited; reading the value bounds it, and losing the
 * focus rewrites the text to match. Keys and arrows change the value by steps, and refused input
 * is counted through the fixture's beep counter, which adds up over a test. The last test runs
 * real modal loops and drives them from timers.
 */
#include "richtext/actions/controls/RPSpinEdit.h"

#include "ControlTestSupport.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/Forms.h"

#include <QTest>
#include <QTimer>

using namespace richtext;
using namespace gui;

namespace {

class SpinEditTest : public ControlTest {};

// Reading never trusts the text: too large gives the maximum, too small the minimum, and text that
// is no number gives 0.
TEST_F(SpinEditTest, ValuesAreBoundedOnEveryRead) {
    TRPSpinEdit spin; // 0 .. 1000, whole numbers
    spin.SetText("1500");
    EXPECT_EQ(spin.GetValue(), 1000) << "a dialog reading it on OK sees the limit";
    spin.SetText("-3");
    EXPECT_EQ(spin.GetValue(), 0);
    spin.SetText("abc");
    EXPECT_EQ(spin.GetValue(), 0);

    // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4. Writing is bounded as
    // well, so 2000 is shown as 1000.
    const struct {
        double Written;
        const char* Shown;
    } rounding[] = {{2.5, "2"}, {3.5, "4"}, {7, "7"}, {2000, "1000"}};
    for (const auto& c : rounding) {
        spin.SetValue(c.Written);
        EXPECT_EQ(spin.GetText(), c.Shown) << c.Written;
    }

    // Equal limits switch the bounding off, they do not pin the value to 0.
    spin.MinValue = spin.MaxValue = 0; // no limits
    spin.SetValue(-5000);
    EXPECT_EQ(spin.GetValue(), -5000);

    spin.IntegerValue = false;
    spin.Digits = 2;
    spin.SetValue(1.234);
    EXPECT_EQ(spin.GetText(), "1.23");
}

TEST_F(SpinEditTest, LeavingRewritesAndBlankMeansIndeterminate) {
    TRPSpinEdit spin;
    spin.SetText("1500");
    spin.Widget()->show();
    spin.SetFocus();
    QFocusEvent out(QEvent::FocusOut);
    // sendEvent delivers the event before it returns, so the rewritten text can be checked on the
    // next line.
    QApplication::sendEvent(spin.Widget(), &out);
    EXPECT_EQ(spin.GetText(), "1000");

    spin.SetText("");
    EXPECT_TRUE(spin.GetIndeterminate());
    QApplication::sendEvent(spin.Widget(), &out);
    EXPECT_EQ(spin.GetText(), "") << "a blank stays blank";
    // Ending the indeterminate state needs a number to show, and the blank becomes 0.
    spin.SetIndeterminate(false);
    EXPECT_EQ(spin.GetText(), "0");
}

TEST_F(SpinEditTest, KeysArrowsAndRefusedCharacters) {
    TRPSpinEdit spin;
    spin.Increment = 2;
    spin.SetValue(10);
    QTest::keyClick(spin.Widget(), Qt::Key_Up);
    EXPECT_EQ(spin.GetValue(), 12);
    QTest::keyClick(spin.Widget(), Qt::Key_PageDown);
    EXPECT_EQ(spin.GetValue(), 0) << "12 - 20, bounded";
    spin.UpDown().OnClick(spin.UpDown(), btNext);
    EXPECT_EQ(spin.GetValue(), 2);

    spin.SetText("");
    // The 4 and the 5 are accepted, the x and the point are dropped with a beep each, hence two
    // beeps.
    QTest::keyClicks(spin.Widget(), "4x.5");
    EXPECT_EQ(spin.GetText(), "45") << "letters and, for whole numbers, the point are refused";
    EXPECT_EQ(messages.Beeps, 2);

    spin.SetReadOnly(true);
    // Read-only also blocks stepping by key: the value stays and the refusal adds the third beep.
    QTest::keyClick(spin.Widget(), Qt::Key_Up);
    EXPECT_EQ(spin.GetValue(), 45);
    EXPECT_EQ(messages.Beeps, 3);
}

// Too low a field is raised to fit its font's text with a quarter line of
// air inside the border; a taller one keeps its height, arrows included.
TEST_F(SpinEditTest, HeightIsRaisedToFitTheFont) {
    TRPSpinEdit spin;
    for (const int32_t fontHeight : {-11, -24}) {
        spin.Font.SetHeight(fontHeight);
        // The expected height is measured with the field's own font, so the test holds whichever
        // font is installed. A text height of 16 would give 4 + 16 + 4 + 2 = 26, and arrows 22
        // high.
        TCanvas measure;
        measure.Font.Assign(spin.Font);
        const int32_t text = measure.GetTextMetrics().tmHeight;
        const int32_t least = 4 + text + text / 4 + 2;
        spin.SetBounds(0, 0, 70, 5);
        EXPECT_EQ(spin.GetHeight(), least) << fontHeight;
        EXPECT_EQ(spin.UpDown().GetHeight(), least - 4) << fontHeight;
    }
    spin.SetBounds(0, 0, 70, 60);
    EXPECT_EQ(spin.GetHeight(), 60);
}

// A dialog's numeric field leaves Enter and Escape to the dialog: typing a
// number and pressing Enter closes it with OK, Escape with Cancel, and
// neither beeps. Without a default button Enter comes to the field, which
// refuses it.
TEST_F(SpinEditTest, EnterAndEscapePressTheDialogsButtons) {
    TForm dialog;
    auto field = std::make_unique<TRPSpinEdit>();
    // The dialog takes ownership of the controls; the references taken before the move stay valid
    // as long as the dialog lives.
    TRPSpinEdit& spin = *field;
    dialog.InsertControl(std::move(field));
    auto button = std::make_unique<TButton>();
    TButton& ok = *button;
    ok.ModalResult = mrOk;
    ok.SetDefault(true);
    dialog.InsertControl(std::move(button));
    auto cancel = std::make_unique<TButton>();
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    dialog.InsertControl(std::move(cancel));
    dialog.ActiveControl = &spin;

    const struct {
        Qt::Key Key;
        int32_t Result;
    } cases[] = {{Qt::Key_Return, mrOk}, {Qt::Key_Enter, mrOk}, {Qt::Key_Escape, mrCancel}};
    for (const auto& c : cases) {
        // Each round starts blank, otherwise the typed 3 would be added to the digits of the round
        // before.
        spin.SetText("");
        // ShowModal blocks, so the typing is queued first and runs once the modal loop handles
        // events. The captured locals outlive it because ShowModal returns only after the run has
        // ended.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(spin.Widget(), "3");
            QTest::keyClick(spin.Widget(), c.Key);
            // If the key did not close the dialog, -1 ends the run, and the comparison below fails
            // instead of the test hanging.
            if (dialog.GetModalResult() == 0) dialog.SetModalResult(-1); // never hang
        });
        EXPECT_EQ(dialog.ShowModal(), c.Result) << c.Key;
        EXPECT_EQ(spin.AsInteger(), 3);
    }
    EXPECT_EQ(messages.Beeps, 0);

    ok.SetDefault(false);
    QTimer::singleShot(0, [&] {
        QTest::keyClick(spin.Widget(), Qt::Key_Return);
        // The refused Enter has left the dialog open, so the timer has to end the run itself.
        EXPECT_EQ(dialog.GetModalResult(), 0);
        dialog.SetModalResult(mrCancel);
    });
    dialog.ShowModal();
    EXPECT_EQ(messages.Beeps, 1);
}

} // namespace
