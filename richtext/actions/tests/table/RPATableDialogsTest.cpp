// The table dialogs driven as a user drives them: the insert-table
// dialog's width codes and enabling, the number dialog through
// RPAInputInteger (OK and Cancel), the split dialog's groups, the table
// border dialog's styles, widths and colours, the background dialog's
// picture and placement, and their translated captions.
#include "../controls/ControlTestSupport.h"
#include "../controls/PictureChoices.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageService.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/actions/dialogs/RPIntegerForm.h"
#include "richtext/actions/dialogs/RPSplitForm.h"
#include "richtext/actions/dialogs/RPTableBackForm.h"
#include "richtext/actions/dialogs/RPTableBrdrForm.h"
#include "richtext/actions/framework/RPAInputInteger.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QPainter>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace gui;

namespace {

class TableDialogs : public ControlTest {
protected:
    // The modal handler and the language are set outside the fixture object, so whatever a test
    // changed here would carry over into the next one. Both go back to their defaults before the
    // base class tears down.
    void TearDown() override {
        SetModalHandler(nullptr);
        RPASelectLanguage("English (US)");
        ControlTest::TearDown();
    }
    // Types Text over the spin edit's text and leaves it.
    static void Type(TRPSpinEdit& Edit, const char* Text) {
        // The text is emptied first because key clicks add to what is there: typing 7 into a box
        // that holds 4 would otherwise leave both digits.
        Edit.SetText("");
        QTest::keyClicks(Edit.Widget(), Text);
    }
};

TEST_F(TableDialogs, InsertTableWidthCodes) {
    TfrmInsTable form;
    EXPECT_EQ(form.GetCaption(), "Insert Table");
    // One number carries the whole choice: 0 sizes to the contents, a negative number is a
    // percentage of the width, and a positive number is a width in the second unit of the combo.
    EXPECT_EQ(form.GetBestWidth(), 0) << "autosize at start";
    EXPECT_FALSE(form.seWidth->GetEnabled());
    EXPECT_FALSE(form.cmbWidthType->GetEnabled());
    EXPECT_EQ(form.cmbWidthType->GetItemIndex(), 0);
    EXPECT_EQ(form.cmbWidthType->GetText(), "percent");

    form.Show();
    // A real mouse click, rather than setting the checked state, runs the same path as a user's
    // choice, and that path has to enable the width box and its unit.
    QTest::mouseClick(form.rbFitManual->Widget(), Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_TRUE(form.rbFitManual->GetChecked());
    EXPECT_TRUE(form.seWidth->GetEnabled()) << "the click opens the custom size";
    Type(*form.seWidth, "150");
    // With percent chosen, the typed 150 is limited to 100 and then negated, which gives -100.
    EXPECT_EQ(form.GetBestWidth(), -100) << "150 percent is the whole width";
    // The same typed 150 now comes back as a positive 150, so the limit of 100 belongs to
    // percentages alone and reading the value did not rewrite the text.
    form.cmbWidthType->SetItemIndex(1);
    EXPECT_EQ(form.GetBestWidth(), 150);
    QTest::mouseClick(form.rbFitWindow->Widget(), Qt::LeftButton, {}, QPoint(5, 9));
    // Fitting the window shares the code -100 with a manual 100 percent, so the number alone does
    // not tell the two apart.
    EXPECT_EQ(form.GetBestWidth(), -100);
    EXPECT_FALSE(form.seWidth->GetEnabled());
    form.Hide();

    // The way back: the sign picks the unit and the size without its sign fills the box. So -40
    // becomes "40" with item 0, and 220 selects item 1.
    form.SetBestWidth(-40);
    EXPECT_TRUE(form.rbFitManual->GetChecked());
    EXPECT_EQ(form.seWidth->GetText(), "40");
    EXPECT_EQ(form.cmbWidthType->GetItemIndex(), 0);
    EXPECT_EQ(form.GetBestWidth(), -40);
    form.SetBestWidth(220);
    EXPECT_EQ(form.cmbWidthType->GetItemIndex(), 1);
    EXPECT_EQ(form.GetBestWidth(), 220);
    form.SetBestWidth(0);
    EXPECT_TRUE(form.rbFitContents->GetChecked());
    EXPECT_FALSE(form.seWidth->GetEnabled());

    // The counts keep within 1..100 columns and 1..500 rows.
    form.SetColCount(250);
    form.SetRowCount(900);
    EXPECT_EQ(form.GetColCount(), 100);
    EXPECT_EQ(form.GetRowCount(), 500);
}

TEST_F(TableDialogs, InputIntegerAnswersOnlyOnOk) {
    int32_t shown = 0;
    // The handler takes the place of the modal loop: it works the dialog and returns the result
    // the user would have closed it with. The first run cancels, the second accepts.
    SetModalHandler([&](TForm& f) {
        auto& dialog = dynamic_cast<TfrmInteger&>(f);
        ++shown;
        EXPECT_EQ(dialog.GetCaption(), "How many");
        EXPECT_EQ(dialog.lbl->GetCaption(), "&Rows:");
        // This holds in both runs only because the cancelled first run leaves the caller's value
        // at 4, although 7 had been typed.
        EXPECT_EQ(dialog.GetValue(), 4);
        dialog.Show();
        Type(*dialog.se, "7");
        dialog.Hide();
        return shown == 1 ? int32_t(mrCancel) : int32_t(mrOk);
    });
    // The variable is both input and output: it fills the dialog and is written back only when the
    // call returns true.
    int32_t value = 4;
    EXPECT_FALSE(RPAInputInteger("How many", "&Rows:", value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(RPAInputInteger("How many", "&Rows:", value));
    EXPECT_EQ(value, 7);
    // Out of 1..100 it keeps to the limits.
    SetModalHandler([](TForm& f) {
        // The 1000 is set from code, not typed, and is still cut to 100, so the limit does not
        // depend on keyboard input.
        dynamic_cast<TfrmInteger&>(f).SetValue(1000);
        return int32_t(mrOk);
    });
    EXPECT_TRUE(RPAInputInteger("How many", "&Rows:", value));
    EXPECT_EQ(value, 100);
}

TEST_F(TableDialogs, SplitShowsTheGroupOfItsChoice) {
    TfrmRPSplit form;
    EXPECT_EQ(form.GetCaption(), "Split");
    EXPECT_TRUE(form.rbSplit->GetChecked());
    EXPECT_TRUE(form.panSplit->GetVisible());
    EXPECT_FALSE(form.panUnmerge->GetVisible());
    EXPECT_EQ(form.seColumns->GetValue(), 2);
    EXPECT_EQ(form.seRows->GetValue(), 2);
    form.Show();
    QTest::mouseClick(form.rbUnmerge->Widget(), Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_TRUE(form.rbUnmerge->GetChecked());
    // The two panels take turns: choosing one radio button shows its panel and hides the other,
    // and clicking back reverses that.
    EXPECT_FALSE(form.panSplit->GetVisible());
    EXPECT_TRUE(form.panUnmerge->GetVisible());
    QTest::mouseClick(form.rbSplit->Widget(), Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_TRUE(form.panSplit->GetVisible());
    form.Hide();
}

// What GetBorder gives: style, light colour, colour, width.
struct Border {
    // The starting values are markers. GetBorder fills its arguments by reference, so a field that
    // still holds its marker afterwards was left alone by the call.
    TRPTableBorderStyle Style = rptbRaised;
    TColor Light = clYellow;
    TColor Color = clGreen;
    int32_t Width = 7;
};
// Each call starts from a fresh Border, so nothing from an earlier reading can hide a field that
// GetBorder skipped.
Border Read(const TfrmRPTableBrdr& Form) {
    Border b;
    Form.GetBorder(b.Style, b.Light, b.Color, b.Width);
    return b;
}

TEST_F(TableDialogs, TableBorderStylesAndWidths) {
    {
        // No width: None, nothing chosen, and OK gives no border.
        TfrmRPTableBrdr form;
        // Width 0 wins over the style: a coloured lowered border is passed in, yet the dialog
        // opens on None.
        form.SetBorder(rptbLoweredColor, clRed, clBlue, 0);
        form.Show();
        // Activation follows Show and is called by hand. It completes the setup, as the over-wide
        // border further down shows: its width stays unselected until this call.
        form.FormActivate();
        EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpabtNone);
        EXPECT_EQ(richtext::testing::BlankPictureChoices(form), std::vector<std::string>{});
        EXPECT_EQ(form.cmbBorderWidth->GetItemIndex(), -1);
        const Border b = Read(form);
        EXPECT_EQ(b.Width, 0);
        EXPECT_EQ(b.Style, rptbRaised) << "the rest stays";
        EXPECT_EQ(b.Color, clGreen);
    }
    {
        // Sunken of 3 with the automatic colours; a red shadow makes it a
        // coloured sunken border.
        TfrmRPTableBrdr form;
        // The plain lowered style carries no colours of its own, so the red and blue passed here
        // are dropped and the combos show the automatic pair instead.
        form.SetBorder(rptbLowered, clRed, clBlue, 3);
        form.Show();
        form.FormActivate();
        EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpabtSunken);
        EXPECT_EQ(form.cmbBorderWidth->GetText(), "3");
        EXPECT_EQ(form.cmbBorderColor->GetChosenColor(), clWindowText);
        EXPECT_EQ(form.cmbBorderLightColor->GetChosenColor(), clBtnFace);
        EXPECT_EQ(form.lblTableBorderColor->GetCaption(), "Shadow &color:");
        Border b = Read(form);
        EXPECT_EQ(b.Style, rptbLowered);
        EXPECT_EQ(b.Width, 3);
        // Changing one of the two colours is enough: the light colour stays at clBtnFace, but the
        // style read back turns from rptbLowered into rptbLoweredColor.
        form.cmbBorderColor->SetChosenColor(clRed);
        form.cmbColorChange();
        b = Read(form);
        EXPECT_EQ(b.Style, rptbLoweredColor);
        EXPECT_EQ(b.Color, clRed);
        EXPECT_EQ(b.Light, clBtnFace);
        // Flat hides the light colour and names the colour plainly.
        form.rgBorderType->SetItemIndex(rpabtFlat);
        EXPECT_FALSE(form.cmbBorderLightColor->GetVisible());
        EXPECT_FALSE(form.lblTableBorderLightColor->GetVisible());
        EXPECT_EQ(form.lblTableBorderColor->GetCaption(), "&Color:");
        b = Read(form);
        EXPECT_EQ(b.Style, rptbColor);
        // The yellow is the marker from Border, which shows that GetBorder does not write the
        // light colour for a flat border.
        EXPECT_EQ(b.Light, clYellow) << "a flat border keeps the light colour";
        // None clears the width; choosing a width again makes it sunken.
        form.rgBorderType->SetItemIndex(rpabtNone);
        EXPECT_EQ(form.cmbBorderWidth->GetItemIndex(), -1);
        // Item i stands for width i + 1, so item 4 reads back as width 5.
        form.cmbBorderWidth->SetItemIndex(4);
        form.cmbBorderWidthClick();
        EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpabtSunken);
        EXPECT_EQ(Read(form).Width, 5);
    }
    {
        // Wider than the list: the first width once the dialog opens.
        TfrmRPTableBrdr form;
        // Unlike the plain lowered style above, a coloured style keeps what is passed: the first
        // colour returns as the light one and the second as the main one.
        form.SetBorder(rptbRaisedColor, clRed, clBlue, 12);
        EXPECT_EQ(form.cmbBorderWidth->GetItemIndex(), -1);
        form.Show();
        form.FormActivate();
        EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpabtRaised);
        const Border b = Read(form);
        EXPECT_EQ(b.Width, 1);
        EXPECT_EQ(b.Style, rptbRaisedColor);
        EXPECT_EQ(b.Color, clBlue);
        EXPECT_EQ(b.Light, clRed);
    }
}

TEST_F(TableDialogs, BorderWidthItemsShowNestedFrames) {
    TfrmRPTableBrdr form;
    form.SetBorder(rptbColor, clRed, clBlue, 2);
    form.Show();
    form.FormActivate();
    // The image is not filled beforehand, so the white expected past the last frame has to come
    // from the item's own painting.
    QImage image(60, 30, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    for (int32_t item : {0, 2}) {
        form.cmbBorderWidthDrawItem(item, canvas, {0, 0, 60, 30}, false);
        // Item i draws i + 1 frames inside a 4-pixel margin, in the colour.
        for (int32_t i = 0; i <= item + 1; ++i)
            EXPECT_EQ(PixelAt(image, 30, 4 + i), i <= item ? clBlue : clWhite) << item << " " << i;
    }
    // The closed list shows the chosen width the same way.
    const QImage closed = Picture(*form.cmbBorderWidth);
    bool framed = false;
    // Blue at any height in this column will do, because the check is that a frame is drawn, not
    // where it sits in the closed box.
    for (int y = 0; y < closed.height() && !framed; ++y)
        framed = PixelAt(closed, closed.width() / 3, y) == clBlue;
    EXPECT_TRUE(framed);
}

// Answers every message box with OK and keeps its caption and text, so error paths run without a
// user and can be counted afterwards.
struct RecordedBoxes : TMessageService {
    std::vector<std::string> Texts;
    TModalResult MessageDlg(const std::string& Text, const std::string& Caption, TMsgDlgType Type,
                            uint32_t) override {
        Texts.push_back(Caption + ": " + Text);
        EXPECT_EQ(Type, mtError);
        return mrOk;
    }
};

TEST_F(TableDialogs, BackgroundPictureAndPlacement) {
    RecordedBoxes boxes;
    SetMessageService(&boxes);
    const std::string folder = richtext::testing::TempPath("rptableback", "files");
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/tile.bmp", broken = folder + "/broken.bmp",
                      saved = folder + "/saved.bmp";
    // Width and height differ, so a later check of 7 or 5 cannot pass with the two swapped.
    TBitmap(7, 5).SaveToFile(picture);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // dialog tries to load it.
    std::ofstream(broken) << "no picture here";
    // A copy left by an earlier run would satisfy the existence check below even if saving did
    // nothing.
    std::filesystem::remove(saved);
    std::string next;
    std::vector<std::string> filters;
    // Open and save both arrive here. The handler notes the filter, supplies the name held in
    // next, and acts as a cancelled dialog while next is empty.
    SetFileDialogHandler([&](TOpenDialog& Dialog) {
        filters.push_back(Dialog.Filter);
        Dialog.FileName = next;
        return !next.empty();
    });

    TfrmRPTableBack form;
    form.OpenFilter = "Bitmaps (*.bmp)|*.bmp";
    EXPECT_EQ(form.GetCaption(), "Background");
    form.SetBackground(clRed, rpbsColor, nullptr);
    EXPECT_EQ(form.rg->GetItemIndex(), rpabgNone);
    EXPECT_EQ(richtext::testing::BlankPictureChoices(form), std::vector<std::string>{});
    EXPECT_FALSE(form.btnSave->GetEnabled());
    EXPECT_FALSE(form.btnClear->GetEnabled());
    EXPECT_TRUE(form.btnOk->GetEnabled());
    // A placement without a picture cannot be confirmed.
    form.rg->SetItemIndex(rpabgCenter);
    EXPECT_FALSE(form.btnOk->GetEnabled());
    form.rg->SetItemIndex(rpabgNone);
    // Save without a picture only beeps.
    form.btnSaveClick();
    EXPECT_EQ(messages.Beeps, 1);
    // The handler records a filter whenever it runs, so an empty list means no file dialog was
    // opened.
    EXPECT_TRUE(filters.empty());

    // Opening a picture while None is chosen switches to tiles.
    next = picture;
    form.btnOpenClick();
    // An ASSERT stops the test here, since the next line dereferences the picture.
    ASSERT_NE(form.GetPicture(), nullptr);
    EXPECT_EQ(form.GetPicture()->GetWidth(), 7);
    EXPECT_EQ(form.rg->GetItemIndex(), rpabgTiles);
    EXPECT_TRUE(form.btnSave->GetEnabled());
    EXPECT_TRUE(form.btnOk->GetEnabled());
    // A file without a picture says so and keeps the picture.
    next = broken;
    form.btnOpenClick();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "Error: " + RPAGetMessage(228));
    ASSERT_NE(form.GetPicture(), nullptr);
    EXPECT_EQ(form.GetPicture()->GetWidth(), 7);
    // Saving offers the picture's own format.
    next = saved;
    form.btnSaveClick();
    EXPECT_EQ(filters.back(), "Bitmaps (*.bmp)|*.bmp");
    EXPECT_TRUE(std::filesystem::exists(saved));
    // A file that cannot be written is reported, not thrown at the click.
    next = folder + "/no such folder/saved.bmp";
    form.btnSaveClick();
    EXPECT_EQ(boxes.Texts.size(), 2u);

    form.rg->SetItemIndex(rpabgStretched);
    // The style starts at a different value, so rpbsStretched can only have come from
    // GetBackground.
    TRPItemBackgroundStyle style = rpbsColor;
    std::unique_ptr<TGraphic> copy;
    form.GetBackground(style, copy);
    EXPECT_EQ(style, rpbsStretched);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), form.GetPicture()) << "a copy of its own";
    EXPECT_EQ(copy->GetHeight(), 5);
    EXPECT_EQ(copy->ClassType(), form.GetPicture()->ClassType());

    // Clear returns to None.
    form.btnClearClick();
    EXPECT_EQ(form.rg->GetItemIndex(), rpabgNone);
    EXPECT_FALSE(form.btnSave->GetEnabled());
    EXPECT_FALSE(form.btnClear->GetEnabled());
    // The variable copy still holds the earlier bitmap, so a null afterwards shows that
    // GetBackground resets its output instead of leaving it untouched.
    form.GetBackground(style, copy);
    EXPECT_EQ(style, rpbsColor);
    EXPECT_EQ(copy, nullptr);

    // A centred picture comes back centred.
    TBitmap bitmap(3, 3);
    form.SetBackground(clNone, rpbsCentered, &bitmap);
    EXPECT_EQ(form.rg->GetItemIndex(), rpabgCenter);
    EXPECT_TRUE(form.btnClear->GetEnabled());
    // The handler and the service refer to locals of this test, so both are detached before those
    // locals go out of scope.
    SetFileDialogHandler(nullptr);
    SetMessageService(nullptr);
}

TEST_F(TableDialogs, CaptionsFollowTheLanguage) {
    // The language is chosen before the forms are built, so the captions they take while being
    // constructed are already the Czech ones.
    RPASelectLanguage("Czech");
    TfrmInsTable insert;
    TfrmRPSplit split;
    TfrmInteger number;
    EXPECT_EQ(insert.GetCaption(), RPAGetMessage(372));
    EXPECT_EQ(insert.gbSize->GetCaption(), RPAGetPaddedMessage(373));
    EXPECT_EQ(insert.cmbWidthType->Items().GetString(1), RPAGetMessage(217));
    EXPECT_EQ(insert.btnCancel->GetCaption(), RPAGetMessage(209));
    EXPECT_EQ(split.cbUnmergeCols->GetCaption(), RPAGetMessage(590));
    EXPECT_EQ(number.btnOk->GetCaption(), RPAGetMessage(208));
    // If the lookup fell back to English, the comparisons above would still pass; this line rules
    // that out for the insert caption.
    EXPECT_NE(RPAGetMessage(372), "Insert Table");
}

} // namespace
