// The formatting dialogs driven as a user would: the four-sides values
// and their "equal" switch, the font dialog's corrections and coupled
// controls, the paragraph dialog's indents, line spacing and tab stops,
// the border dialog's switch to a single line and its sample, and the
// background dialog's picture handling.
#include "../controls/ControlTestSupport.h"
#include "../controls/PictureChoices.h"
#include "RecordedBoxes.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageService.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/dialogs/RPFillColorForm.h"
#include "richtext/actions/dialogs/RPFontForm.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPParaBorderForm.h"
#include "richtext/actions/dialogs/RPParaForm.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RichPane.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <cstdio>

using namespace richtext;
using namespace gui;

namespace {

// Handlers and the message service are set by single tests but cleared here for all of them,
// because the lambdas may capture locals that are gone once the test body ends.
class FormattingDialogs : public ControlTest {
protected:
    void TearDown() override {
        SetModalHandler(nullptr);
        SetFileDialogHandler(nullptr);
        SetMessageService(nullptr);
        ControlTest::TearDown();
    }
    // The rows of Image holding Color, as the first and one past the last.
    static std::pair<int, int> RowsWith(const QImage& Image, TColor Color) {
        // Both stay -1 when the colour is absent, so callers check the first value before
        // measuring. A band on rows 5 to 8 gives {5, 9}, which makes the height a plain
        // subtraction.
        int first = -1, last = -1;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (PixelAt(Image, x, y) == ColorToRGB(Color)) {
                    if (first < 0) first = y;
                    last = y + 1;
                    // One match settles the row, so the rest of it is skipped.
                    break;
                }
        return {first, last};
    }
};

TEST_F(FormattingDialogs, FourSidesValuesAndTheEqualSwitch) {
    TfrmRPFourSides form;
    EXPECT_EQ(form.GetCaption(), RPAGetMessage(343));
    // Four values are followed by four flags in the same order. A side whose flag is false shows
    // as indeterminate instead of as its number, so the zeros here are not displayed.
    form.SetValues(5, 0, 0, 0, true, false, false, false);
    EXPECT_EQ(form.seLeft->GetText(), "5");
    EXPECT_TRUE(form.seTop->GetIndeterminate());
    EXPECT_TRUE(form.seBottom->GetIndeterminate());
    EXPECT_FALSE(form.cbEqual->GetChecked());

    form.Show();
    form.SetValues(1, 2, 3, 5, true, true, true, true);
    form.cbEqual->SetChecked(true);
    // Equalising takes the average by integer division: 1 + 2 + 3 + 5 = 11, and 11 div 4 = 2 with
    // the remainder dropped. The sum of the sides is therefore not preserved.
    form.cbEqualClick();
    for (TRPSpinEdit* e : {form.seLeft, form.seTop, form.seRight, form.seBottom})
        EXPECT_EQ(e->GetText(), "2") << "11 div 4";
    // While the sides are coupled an edit in one box reaches the other three, and that includes
    // clearing it.
    form.seRight->SetIndeterminate(true);
    for (TRPSpinEdit* e : {form.seLeft, form.seTop, form.seBottom})
        EXPECT_TRUE(e->GetIndeterminate()) << "clearing one clears all";
    // A value typed into one cleared box fills all four again, so the flags come back true and the
    // sum is 4 * 7 = 28.
    form.seTop->SetValue(7);
    int32_t l, t, r, b;
    bool lv, tv, rv, bv;
    form.GetValues(l, t, r, b, lv, tv, rv, bv);
    EXPECT_TRUE(lv && tv && rv && bv);
    EXPECT_EQ(l + t + r + b, 28);
    form.Hide();

    TfrmRPSpacing spacing;
    EXPECT_EQ(spacing.GetCaption(), RPAGetMessage(564));
    EXPECT_EQ(spacing.lblTop->GetCaption(), RPAGetMessage(569));
    EXPECT_EQ(spacing.seTop->MinValue, -1);
    EXPECT_EQ(spacing.seTop->MaxValue, 30);
}

TEST_F(FormattingDialogs, FillColourPaddingOpensTheFourSidesDialog) {
    TfrmRPFillColor fill;
    TRPRect padding;
    padding.Left = 3;
    TRPBooleanRect sides(true);
    sides.Top = false;
    fill.SetPadding(padding, sides);
    // The handler runs in place of the modal loop: it checks what the padding button passed on,
    // edits it and answers OK. The cast to a reference throws if some other form is opened.
    SetModalHandler([](TForm& form) {
        auto& four = dynamic_cast<TfrmRPFourSides&>(form);
        EXPECT_EQ(four.seLeft->GetText(), "3");
        // Top was excluded from the sides, so its box starts without a value. Typing 9 is what
        // makes the side count, and the checks after the click see both the flag and the number.
        EXPECT_TRUE(four.seTop->GetIndeterminate());
        four.seTop->SetValue(9);
        return int32_t(mrOk);
    });
    fill.btnPadding->Click();
    TRPBooleanRect back;
    // The rectangle that supplied the input is reused for the result, so the 9 in Top can only
    // come from the dialog's answer.
    fill.GetPadding(padding, back);
    EXPECT_TRUE(back.Top);
    EXPECT_EQ(padding.Top, 9);
}

TEST_F(FormattingDialogs, FontDialogCorrectsAndCouplesItsControls) {
    TfrmRPFont form;
    form.SetDialogValues(TRPAFontDialogValues());
    // Held by reference: the checks below read the style again after each change of a control, so
    // they rely on the dialog updating this same style object in place.
    const TFontInfo& sample = *form.rps.GetTextStyles().GetItem(0);
    EXPECT_EQ(sample.FontName, "Arial") << "no font chosen";
    EXPECT_EQ(sample.CharScale, 100) << "open scaling";

    // Numbers are pulled into 1 to 100 and the box is rewritten: "0" becomes 1 and "250" becomes
    // 100. Text that is no number stays as typed, while the sample falls back to size 10.
    struct {
        const char *typed, *shown;
        int32_t size;
    } sizes[] = {{"0", "1", 1}, {"250", "100", 100}, {"ab", "ab", 10}};
    for (const auto& c : sizes) {
        form.cmbSize->SetText(c.typed);
        EXPECT_EQ(form.cmbSize->GetText(), c.shown);
        EXPECT_EQ(sample.Size, c.size);
    }

    form.seSpacing->SetValue(50);
    EXPECT_TRUE(form.rbExp->GetChecked()) << "a value picks Expanded";
    form.rbCond->SetChecked(true);
    // This handler also serves the switch to Condensed. The 50 accepted for Expanded is over the
    // limit there, so the box is cut to 20; the box keeps a positive amount and the style gets the
    // sign, -20.
    form.rbExpClick();
    EXPECT_EQ(form.seSpacing->GetText(), "20") << "condensed by at most 20";
    EXPECT_EQ(sample.CharSpacing, -20);

    // With no direction picked, a value selects Down, and the style stores a downward shift as a
    // negative number: 5 becomes -5. Clearing the value releases the direction again.
    form.seShift->SetValue(5);
    EXPECT_TRUE(form.rbDown->GetChecked());
    EXPECT_EQ(sample.VShift, -5);
    form.seShift->SetIndeterminate(true);
    EXPECT_FALSE(form.rbDown->GetChecked());

    // The first underline entry leaves nothing to colour, so the colour combo is both disabled and
    // emptied.
    form.cmbUnderline->SetItemIndex(0);
    form.cmbUnderlineClick();
    EXPECT_FALSE(form.cmbUnderlineColor->GetEnabled());
    EXPECT_TRUE(form.cmbUnderlineColor->GetIndeterminate());

    // A grey box turns checked on its first click.
    form.cbB->SetState(cbGrayed);
    // The handler is called directly with the box already grey, so the step from grey to checked
    // is the handler's own work. The sample must turn bold in the same call.
    form.cbB->OnClick(*form.cbB);
    EXPECT_EQ(form.cbB->GetState(), cbChecked);
    EXPECT_TRUE(sample.Style.Contains(fsBold));
}

// The sample is a table of one cell as high as its view, with the sample
// line in the cell's middle at every size.
TEST_F(FormattingDialogs, FontSampleLineStandsInTheMiddleOfItsCell) {
    TfrmRPFont form;
    form.SetDialogValues(TRPAFontDialogValues());
    ASSERT_EQ(form.rp->RPData().GetItemCount(), 1);
    EXPECT_EQ(form.rp->RPData().GetItem(0)->StyleNo, rpsTable);
    // Starts at 0, so the first size just has to give some band; the second must then be taller
    // than the first.
    int previousBand = 0;
    for (const char* size : {"8", "20"}) {
        form.cmbSize->SetText(size);
        const QImage sample = Picture(*form.rp);
        const auto [top, bottom] = RowsWith(sample, clInfoBk); // the sample text's background
        ASSERT_GE(top, 0) << size;
        // Compares the free rows above the text with those below it. In a view 60 high with a band
        // {20, 41} these are 20 and 19; up to 3 pixels of difference are accepted.
        EXPECT_LE(std::abs(top - (sample.height() - bottom)), 3) << size;
        EXPECT_GT(bottom - top, previousBand) << "a larger size, a taller line";
        previousBand = bottom - top;
    }
}

TEST_F(FormattingDialogs, ParagraphDialogIndentsAndLineSpacing) {
    TfrmRPPara form;
    form.FormActivate();
    // The lower limit of the left indent acts as the margin. A hanging first line of 20 starts at
    // the left indent minus 20, which may not fall below -5, so the indent is raised from 0 to 15.
    form.seLeftIndent->MinValue = -5;
    form.seLeftIndent->SetValue(0);
    form.rbNegative->SetChecked(true);
    form.seFirstLineIndent->SetValue(20);
    EXPECT_EQ(form.seLeftIndent->GetText(), "15") << "a hanging line stops at the margin";

    // A first line indent of zero has no direction, so both buttons are released. The next
    // positive value then picks Positive instead of returning to the earlier hanging choice.
    form.seFirstLineIndent->SetValue(0);
    EXPECT_FALSE(form.rbNegative->GetChecked());
    EXPECT_FALSE(form.rbPositive->GetChecked());
    form.seFirstLineIndent->SetValue(5);
    EXPECT_TRUE(form.rbPositive->GetChecked());

    // The list and the value box follow each other. Entry 3 puts 3 into the box, entry 0 empties
    // it, and typing 2.5 moves the list back to entry 3.
    form.cmbLineSpacing->SetItemIndex(3);
    form.cmbLineSpacingClick();
    EXPECT_EQ(form.seLineSpacingValue->GetValue(), 3);
    form.cmbLineSpacing->SetItemIndex(0);
    form.cmbLineSpacingClick();
    EXPECT_TRUE(form.seLineSpacingValue->GetIndeterminate());
    form.seLineSpacingValue->SetValue(2.5);
    EXPECT_EQ(form.cmbLineSpacing->GetItemIndex(), 3);
    // The style holds the spacing as a percentage, so 2.5 lines are stored as 250.
    EXPECT_EQ(form.rps.GetParaStyles().GetItem(1)->LineSpacing, 250);
}

TEST_F(FormattingDialogs, ParagraphDialogTabStops) {
    TfrmRPPara form;
    TRPTabInfos tabs(nullptr);
    for (int32_t position : {10, 30})
        tabs.Add()->SetPosition(position);
    tabs.GetItem(1)->Leader = "-";
    form.SetTabs(tabs);
    form.lstTabs->SetItemIndex(1);
    // Picking a stop loads its position and leader into the controls. The steps below depend on
    // this, since Set and Delete work on the position shown in seTabPos.
    form.lstTabsClick();
    EXPECT_EQ(form.GetLeaderIndex(), 2) << "the dashes entry";

    // Setting at an existing position changes that stop.
    form.rgTabAlign->SetItemIndex(rptaRight);
    form.btnSetClick();
    // A count still at 2 shows that the stop at 30 was replaced and not doubled.
    ASSERT_EQ(form.Tabs.Count(), 2);
    EXPECT_EQ(form.Tabs.GetItem(1)->Align, rptaRight);

    // Deletes 30, the position loaded from the list, and then 10. The label lists the deleted
    // positions in ascending order, not in the order of deletion.
    form.btnDeleteClick();
    form.seTabPos->SetValue(10);
    form.btnDeleteClick();
    EXPECT_EQ(form.lblDelTabList->GetCaption(), "10; 30.");
    EXPECT_EQ(form.Tabs.Count(), 0);
    // Deleting all is recorded even with no stops left in the list: the label changes from single
    // positions to one message, and the button goes off because it has nothing more to do.
    form.btnDeleteAllClick();
    EXPECT_EQ(form.lblDelTabList->GetCaption(), RPAGetMessage(550));
    EXPECT_FALSE(form.btnDeleteAll->GetEnabled());
    EXPECT_TRUE(form.TabsChanged);

    form.seTabPos->SetIndeterminate(true);
    EXPECT_FALSE(form.btnSet->GetEnabled());
    // Calls the handler although its button is disabled, so the handler's own check for a missing
    // position is tested as well.
    form.btnSetClick();
    EXPECT_EQ(messages.Beeps, 1) << "no position: a beep";
}

// Each entry of the tab list shows its tab's alignment picture before its
// position: the stem at the left, the right or the middle of the foot.
TEST_F(FormattingDialogs, TabListShowsEachTabsPicture) {
    TfrmRPPara form;
    TRPTabInfos tabs(nullptr);
    const struct {
        TRPTabAlign Align;
        int Stem; // the stem's first column from the entry's left
    } entries[] = {{rptaLeft, 2}, {rptaRight, 9}, {rptaCenter, 5}};
    for (const auto& e : entries) {
        TRPTabInfo& tab = *tabs.Add();
        // Count already includes the tab just added, so the positions are 10, 20 and 30.
        tab.SetPosition(10 * tabs.Count());
        tab.Align = e.Align;
    }
    form.SetTabs(tabs);
    form.lstTabs->SetItemIndex(0);
    // The list has to be on the active page and the pending events handled before the grab, or the
    // entries would not be laid out and painted yet.
    form.pc->SetActivePage(form.ts2);
    form.Show();
    QApplication::processEvents();
    auto* list = static_cast<QListWidget*>(form.lstTabs->Widget());
    const QImage image = list->viewport()->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        EXPECT_GE(r.height(), 20);
        // The first entry was selected above, so it is painted in the highlight colour. The pixel
        // near the right end lies past the text and shows the plain background.
        const TColor back = i == 0 ? clHighlight : clWindow;
        EXPECT_EQ(PixelAt(image, r.right() - 2, r.center().y()), ColorToRGB(back)) << i;
        // Above the foot only the stem is drawn.
        const int y = r.center().y() - 2;
        std::vector<int> stem;
        // Any pixel that differs from the entry's background counts as stem. The 14 columns are
        // enough for the rightmost one, at columns 9 and 10, and the expected result is exactly
        // two adjacent columns.
        for (int x = r.left(); x < r.left() + 14; ++x)
            if (PixelAt(image, x, y) != ColorToRGB(back)) stem.push_back(x - r.left());
        EXPECT_EQ(stem, (std::vector<int>{entries[i].Stem, entries[i].Stem + 1})) << i;
    }
    form.Hide();
}

// Every picture choice of the formatting dialogs shows its picture, also
// where the picture area is wide and low above a one-line caption. Only
// the background's "None" is an empty page.
TEST_F(FormattingDialogs, EveryPictureChoiceShowsItsPicture) {
    TfrmRPPara para;
    TfrmRPFont font;
    TfrmRPParaBrdr border;
    TfrmRPBack background;
    const struct {
        TForm& Form;
        // Captions of the choices expected to have no picture, written with the ampersand that
        // marks the access key.
        std::vector<std::string> Blank;
    } dialogs[] = {{para, {}}, {font, {}}, {border, {}}, {background, {"&None"}}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Form.GetCaption());
        EXPECT_EQ(richtext::testing::BlankPictureChoices(d.Form), d.Blank);
    }
}

TEST_F(FormattingDialogs, BorderDialogTurnsNoneIntoSingleAndShowsTheSample) {
    TfrmRPParaBrdr form;
    form.rgBorderType->SetItemIndex(rpbNone);
    form.FormActivate();
    // Entry 1 is the line two pixels wide. Choosing a width while the type is None implies that a
    // border is wanted, so the dialog moves to Single and checks all four sides.
    form.cmbWidth->SetItemIndex(1);
    form.cmbWidthClick();
    EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpbSingle);
    // Entry i is a line i + 1 pixels wide, in the border's colour.
    form.cmbColor->SetChosenColor(gui::clBlue);
    for (int32_t i = 0; i < form.cmbWidth->Items().GetCount(); ++i)
        EXPECT_EQ(LineSampleHeight(*form.cmbWidth, i, gui::clBlue), i + 1) << "entry " << i;
    for (TCheckBox* side : {form.btnLeft, form.btnTop, form.btnRight, form.btnBottom})
        EXPECT_EQ(side->GetState(), cbChecked);
    form.btnTop->SetChecked(false);
    // SetChecked is followed by the handler, which must not take a released side as a reason to go
    // back to None.
    form.btnClick(*form.btnTop);
    EXPECT_EQ(form.rgBorderType->GetItemIndex(), rpbSingle) << "releasing keeps the kind";

    // The key is sent to the form and not to the button, so this covers the form's own shortcut.
    // Left goes straight from checked to unchecked because grey is no longer among its states.
    QTest::keyClick(form.Widget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(form.btnLeft->GetState(), cbUnchecked);
    EXPECT_FALSE(form.btnLeft->GetAllowGrayed());

    // Width 2 and offset 3 on the left: padding 10 covers them, 1 does not.
    TRPRect offsets, padding;
    offsets.Left = 3;
    form.SetBorderOffsets(offsets, TRPBooleanRect(true));
    // The indent is the larger of the padding and the room the border takes, width 2 + offset 3 =
    // 5. Padding 10 therefore gives 10, and padding 1 gives 5.
    for (auto [pad, indent] : {std::pair{10, 10}, std::pair{1, 5}}) {
        padding.Left = pad;
        form.SetPadding(padding, TRPBooleanRect(true));
        form.UpdateSample();
        EXPECT_EQ(form.rps.GetParaStyles().GetItem(0)->LeftIndent, indent);
    }
    // The single line chosen above leaves this box off. Changing the type is enough to switch it
    // on; no handler is called in between.
    EXPECT_FALSE(form.seIW->GetEnabled());
    form.rgBorderType->SetItemIndex(rpbDouble);
    EXPECT_TRUE(form.seIW->GetEnabled());

    // The side buttons belong to the first page's settings and follow page changes made in code
    // too.
    form.PageControl1->SetActivePage(form.ts2);
    EXPECT_FALSE(form.btnLeft->GetVisible());
    form.PageControl1->SetActivePage(form.ts1);
    EXPECT_TRUE(form.btnLeft->GetVisible());
}

// The border sample's three paragraphs sit in one cell that fills the
// view (the table itself in the "Outside" style); every change lays them
// out again inside it.
TEST_F(FormattingDialogs, BorderSampleIsOneCellLaidOutAgainOnEveryChange) {
    TfrmRPParaBrdr form;
    form.FormActivate();
    ASSERT_EQ(form.rp->RPData().GetItemCount(), 1);
    auto& table = dynamic_cast<TRPTableItemInfo&>(*form.rp->RPData().GetItem(0));
    EXPECT_EQ(table.ParaNo, 1);
    EXPECT_EQ(table.GetCell(0, 0)->GetItemCount(), 3);
    // The cell is given the height of the view, which is what makes it fill the sample.
    EXPECT_EQ(table.GetCell(0, 0)->BestHeight, form.rp->GetHeight());
    // Finds the leftmost dark column, scanning column by column. The outer 4 pixels are left out
    // so that an edge of the view does not count as ink, and -1 means that nothing dark was found.
    const auto firstInkColumn = [&] {
        const QImage sample = Picture(*form.rp);
        for (int x = 4; x < sample.width() - 4; ++x)
            for (int y = 4; y < sample.height() - 4; ++y)
                if (sample.pixelColor(x, y).lightness() < 100) return x;
        return -1;
    };
    const int before = firstInkColumn();
    ASSERT_GE(before, 0);
    TRPRect padding;
    padding.Left = 20;
    form.SetPadding(padding, TRPBooleanRect(true));
    form.UpdateSample();
    // A left padding of 20 has to move the ink to the right. Asking for 15 leaves a few pixels of
    // room, but still fails if the sample was not laid out again.
    EXPECT_GE(firstInkColumn() - before, 15);
}

TEST_F(FormattingDialogs, BackgroundPictureOpenClearAndFailure) {
    const std::string bmp = ::testing::TempDir() + "back-test.bmp";
    // The dialog loads the picture from disk by name, so a real file is needed.
    TBitmap(4, 4).SaveToFile(bmp);
    // Captured by reference: changing this string later makes the same handler pick another file.
    std::string answer = bmp;
    SetFileDialogHandler([&](TOpenDialog& dialog) {
        const bool save = dialog.Kind() == fdkSave;
        std::string& name = dialog.FileName;
        EXPECT_FALSE(save);
        name = answer;
        return true;
    });
    TfrmRPBack form;
    // Starting from entry 0 makes the automatic move to the tiled entry, index 2, visible.
    form.rg->SetItemIndex(0);
    form.btnOpenClick();
    EXPECT_EQ(form.FileName, bmp);
    EXPECT_EQ(form.rp->GetBackgroundStyle(), bsTiled) << "a picture is tiled at first";
    EXPECT_EQ(form.rg->GetItemIndex(), 2);
    EXPECT_TRUE(form.btnClear->GetEnabled());
    form.btnClearClick();
    EXPECT_EQ(form.FileName, "");
    EXPECT_EQ(form.rg->GetItemIndex(), 2) << "the placement stays";
    EXPECT_FALSE(form.btnSave->GetEnabled());
    // Called although Save is disabled. With no picture the handler beeps and stops, and the file
    // dialog handler would fail the test if a save dialog were opened.
    form.btnSaveClick();
    EXPECT_EQ(messages.Beeps, 1);

    RecordedBoxes boxes;
    // Message boxes are redirected from here on, so the failed load below can be read as text and
    // counted.
    SetMessageService(&boxes);
    answer = ::testing::TempDir() + "missing-picture.bmp";
    form.btnOpenClick();
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], RPAGetMessage(228));
    std::remove(bmp.c_str());
}

} // namespace
