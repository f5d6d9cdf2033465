/*
 * Drives the fill colour dialog through its public controls, without a modal loop. The tests pin
 * down how a colour reaches the label, that OK refuses to close while nothing is chosen, and that
 * padding depends on the selected target. The form's NoColor flag decides whether Color counts as
 * a choice, so the tests either clear it or check that a pick cleared it. Message boxes go to a
 * recorder owned by the fixture, and a handler stands in for the colour dialog.
 */
#include "richtext/actions/dialogs/RPFillColorForm.h"

#include "../controls/ControlTestSupport.h"
#include "RecordedBoxes.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPColorGrid.h"
#include "richtext/actions/lang/RPALanguages.h"

using namespace richtext;
using namespace gui;

namespace {

class FillColorFormTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        SetMessageService(&boxes);
    }
    void TearDown() override {
        // The service was given a pointer to the fixture's own member, so it is detached before
        // the fixture is destroyed.
        SetMessageService(nullptr);
        SetColorDialogHandler(nullptr);
        ControlTest::TearDown();
    }
    RecordedBoxes boxes;
};

TEST_F(FillColorFormTest, ColourNamesInTheLabel) {
    TfrmRPFillColor form;
    EXPECT_EQ(form.GetCaption(), "Fill Color");
    EXPECT_EQ(form.lblColor->GetCaption(), "");
    form.SetColor(RGB(1, 2, 3));
    EXPECT_EQ(form.lblColor->GetCaption(), "") << "no colour yet: nothing shown";
    EXPECT_TRUE(form.rpcg->GetIndeterminate());

    // SetColor does not lift the no-colour state by itself; the flag has to be cleared first for
    // the label to follow.
    form.NoColor = false;
    form.SetColor(RGB(1, 2, 3));
    EXPECT_EQ(form.lblColor->GetCaption(), "RGB(1,2,3)");
    EXPECT_EQ(form.Color, RGB(1, 2, 3));
    form.SetColor(RPAColors()[4].Color);
    EXPECT_EQ(form.lblColor->GetCaption(), RPAColors()[4].Name);

    // The grid's first cell is "no colour", named by message 245.
    form.Show();
    form.rpcg->SelectCell(0, 0);
    // Picking "no colour" is a choice in its own right: the flag is cleared although Color becomes
    // clNone.
    EXPECT_FALSE(form.NoColor);
    EXPECT_EQ(form.Color, clNone);
    EXPECT_EQ(form.lblColor->GetCaption(), RPAGetMessage(245));
    form.Hide();
}

TEST_F(FillColorFormTest, OkNeedsAColour) {
    TfrmRPFillColor form;
    form.btnOk->Click();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], RPAGetMessage(306));
    EXPECT_EQ(form.GetModalResult(), mrNone) << "the dialog stays open";
    EXPECT_EQ(form.GetOkButton(), form.btnOk);

    SetColorDialogHandler([](TColor& c) {
        EXPECT_EQ(c, TColor(0x0000FFFF));
        c = RGB(200, 100, 0);
        return true;
    });
    form.btnColor->Click();
    EXPECT_FALSE(form.NoColor);
    EXPECT_EQ(form.Color, RGB(200, 100, 0));
    form.btnOk->Click();
    EXPECT_EQ(form.GetModalResult(), mrOk);
}

TEST_F(FillColorFormTest, PaddingOnlyForParagraphs) {
    TfrmRPFillColor form;
    form.cmb->Items().Add("paragraph", rpfctParagraph);
    form.cmb->Items().Add("cell", rpfctCell);
    form.cmb->SetItemIndex(1);
    form.FormActivate();
    EXPECT_FALSE(form.btnPadding->GetEnabled());
    form.cmb->SetItemIndex(0);
    // Selecting an index in code is followed by the click handler, which brings the button in line
    // with the new target.
    form.cmbClick();
    EXPECT_TRUE(form.btnPadding->GetEnabled());
    EXPECT_EQ(form.SelectedTarget(), rpfctParagraph);

    TRPRect padding;
    padding.Left = 3;
    padding.Bottom = 7;
    TRPBooleanRect sides(true);
    sides.Top = false;
    form.SetPadding(padding, sides);
    TRPRect back;
    TRPBooleanRect backSides;
    form.GetPadding(back, backSides);
    EXPECT_TRUE(back.IsEqual(padding));
    EXPECT_TRUE(backSides.IsEqual(sides));
}

} // namespace
