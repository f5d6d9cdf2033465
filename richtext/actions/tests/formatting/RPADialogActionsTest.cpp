// The font, paragraph, border and background commands with their dialogs:
// each dialog opens on a selection whose formatting differs (open values
// where it differs), the user's changes reach the document's styles in
// one undo step, and Cancel changes nothing.
#include "ActionTestSupport.h"
#include "platform/gui/ColorDialog.h"

#include "richtext/actions/color/RPABackgroundAction.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/dialogs/RPFontForm.h"
#include "richtext/actions/dialogs/RPParaBorderForm.h"
#include "richtext/actions/dialogs/RPParaForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/para/RPAParagraphActions.h"
#include "richtext/actions/text/RPAFontActions.h"

#include <functional>

using namespace richtext;
using namespace richtext::testing;
using gui::cbChecked;
using gui::cbGrayed;
using gui::cbUnchecked;

namespace {

// Runs the commands that open a dialog and plays the user's part in code. A test calls Answer to
// set up the reply, then Run; the action fills its form, the handler inspects or changes it and
// returns OK or Cancel, and the action writes the result to the styles or the editor. Most tests
// run twice on the same document, first cancelling to check what the form shows, then accepting to
// check what is written. The reply stays in force until the next Answer or TearDown.
class DialogActions : public ActionTest {
protected:
    // Both hooks are global and can refer to a finished test's variables, so they are cleared
    // before the editor goes.
    void TearDown() override {
        gui::SetModalHandler(nullptr);
        RPAEvents().OnMarginsChanged = nullptr;
        ActionTest::TearDown();
    }
    // The next modal dialog of class D is answered by Answer (OK) or, with
    // none, cancelled; Inspect sees it first.
    template <class D>
    void Answer(std::function<void(D&)> Inspect, std::function<void(D&)> Change) {
        // Both functions are copied into the handler, because it runs long after Answer has
        // returned.
        gui::SetModalHandler([=, this](gui::TForm& form) {
            auto* dialog = dynamic_cast<D*>(&form);
            EXPECT_NE(dialog, nullptr);
            // A form of another class fails the test and is cancelled, and it isn't counted in
            // opened.
            if (!dialog) return int32_t(gui::mrCancel);
            ++opened;
            // Inspect comes before Change, so it sees the form just as the action filled it.
            if (Inspect) Inspect(*dialog);
            if (!Change) return int32_t(gui::mrCancel);
            Change(*dialog);
            return int32_t(gui::mrOk);
        });
    }
    // A second paragraph style for "next": a left indent of 30, borders.
    void MixParagraphs(int32_t FirstIndent = 0) {
        // The new style goes to item 2, the only item of the second paragraph. The left indent,
        // border style, border width and left side differ from style 0, while the first-line
        // indent is written to both so that it stays shared.
        TParaInfo& other = *sheet.GetParaStyles().Add();
        other.LeftIndent = 30;
        other.FirstIndent = FirstIndent;
        sheet.GetParaStyles().GetItem(0)->FirstIndent = FirstIndent;
        other.Border.Style = rpbDouble;
        other.Border.Width = 2;
        other.Border.VisibleBorders.Left = false;
        Data().GetItem(2)->ParaNo = ParaStyleCount() - 1;
        editor->FormatDocument();
    }
    // Counts the forms that reached a handler, so a test can prove that its inspection really ran.
    int opened = 0;
};

TEST_F(DialogActions, FontDialogShowsWhatTheTextSharesAndAppliesTheChanges) {
    // "world" is bold and of another size; both share the font name.
    sheet.GetTextStyles().GetItem(1)->Style.Include(gui::fsBold);
    // The items now differ in vertical shift, 20 against 0, besides bold.
    sheet.GetTextStyles().GetItem(1)->VShift = 20;
    editor->FormatDocument();
    TrvActionFontEx font;
    Select(0, 1, 1, 6);
    // Taken after the styles were prepared, so it is the state that Cancel and undo must return
    // to.
    const std::string before = Rpf(*editor);
    const std::string name = TextStyle(0).FontName;
    // Both colour combos ask for more colours through the panel's dialog.
    gui::TColorDialog programDialog;
    // Points to a local dialog, so it is set back to null after the run.
    RPASettings().ColorDialog = &programDialog;
    Answer<TfrmRPFont>(
        [&](TfrmRPFont& d) {
            EXPECT_EQ(d.cmbColor->ColorDialog, &programDialog);
            EXPECT_EQ(d.cmbUnderlineColor->ColorDialog, &programDialog);
            EXPECT_EQ(d.cbB->GetState(), cbGrayed) << "bold and not bold";
            EXPECT_EQ(d.cbI->GetState(), cbUnchecked);
            EXPECT_EQ(d.cmbFont->GetText(), name);
            // The shifts 0 and 20 have no common value, so the field is left open and neither
            // direction is checked.
            EXPECT_TRUE(d.seShift->GetIndeterminate());
            EXPECT_FALSE(d.rbUp->GetChecked());
            EXPECT_FALSE(d.rbDown->GetChecked());
            EXPECT_EQ(d.SampleText, "hello world");
        },
        nullptr);
    EXPECT_EQ(Run(font), 0) << "Cancel";
    RPASettings().ColorDialog = nullptr;
    // Without this check, a run that opened no dialog would also pass as a Cancel.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Rpf(*editor), before);

    Answer<TfrmRPFont>(nullptr, [](TfrmRPFont& d) {
        d.FormActivate();
        d.cbI->SetState(cbChecked);
        // Entry 0 comes before the underline kinds, so a kind's entry is its value plus 1. The
        // click handler is called by hand after the index is set from code.
        d.cmbUnderline->SetItemIndex(1 + rputDotted);
        d.cmbUnderline->OnClick(*d.cmbUnderline);
        d.seCharScale->SetValue(150);
    });
    EXPECT_EQ(Run(font), 1) << "one undo step";
    // The three changed settings reach both items, although their styles differ in other ways.
    for (int32_t item : {0, 1}) {
        const TFontInfo& s = TextStyle(item);
        EXPECT_TRUE(s.Style.Contains(gui::fsItalic));
        EXPECT_TRUE(s.Style.Contains(gui::fsUnderline));
        EXPECT_EQ(s.UnderlineType, rputDotted);
        EXPECT_EQ(s.CharScale, 150);
    }
    // What differed stays each item's own.
    EXPECT_FALSE(TextStyle(0).Style.Contains(gui::fsBold));
    EXPECT_TRUE(TextStyle(1).Style.Contains(gui::fsBold));
    EXPECT_EQ(TextStyle(0).VShift, 0);
    EXPECT_EQ(TextStyle(1).VShift, 20);
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), before);
}

TEST_F(DialogActions, ParagraphDialogKeepsWhatDiffersAndAppliesTheChanges) {
    // Both hang their first line: filling that in moves no open indent.
    MixParagraphs(-10);
    TrvActionParagraph paragraph;
    // The selection ends inside "next". Paragraph settings apply to whole paragraphs, so the
    // second one is changed in full.
    Select(0, 1, 2, 3);
    const std::string before = Rpf(*editor);
    Answer<TfrmRPPara>(
        [](TfrmRPPara& d) {
            // The left indents are 0 and 30, so the field stays open. The shared first-line indent
            // of -10 is split in two: the negative button and the size 10.
            EXPECT_TRUE(d.seLeftIndent->GetIndeterminate());
            EXPECT_TRUE(d.rbNegative->GetChecked());
            EXPECT_EQ(d.seFirstLineIndent->GetText(), "10");
            EXPECT_FALSE(d.seRightIndent->GetIndeterminate());
            EXPECT_EQ(d.gbAlignment->GetItemIndex(), rpaLeft);
            EXPECT_EQ(d.cmbLineSpacing->GetItemIndex(), 0);
            EXPECT_EQ(d.cbKeepWithNext->GetState(), cbUnchecked);
            EXPECT_TRUE(TfrmRPBase::IsTabVisible(*d.ts2));
        },
        nullptr);
    EXPECT_EQ(Run(paragraph), 0);
    EXPECT_EQ(Rpf(*editor), before);

    Answer<TfrmRPPara>(nullptr, [](TfrmRPPara& d) {
        d.FormActivate();
        d.gbAlignment->SetItemIndex(rpaCenter);
        d.seSpaceBefore->SetValue(12);
        d.cmbLineSpacing->SetItemIndex(3);
        // Called by hand after the index is set. It fills in the starting value of 3, which is
        // stored as 300 because line spacing is kept in hundredths.
        d.cmbLineSpacingClick();
        // Hanging by 3 stays within the page margin of 5: no indent moves.
        d.seFirstLineIndent->SetValue(3);
        // The sign comes from this button and the size from the field, so 3 is stored as -3.
        d.rbNegative->SetChecked(true);
        d.rbFLClick();
        d.seTabPos->SetValue(40);
        // Setting the position alone adds nothing; this click puts the tab stop at 40 into the
        // list.
        d.btnSetClick();
    });
    EXPECT_EQ(Run(paragraph), 1);
    for (int32_t item : {0, 2}) {
        const TParaInfo& p = ParaStyle(item);
        EXPECT_EQ(p.Alignment, rpaCenter);
        EXPECT_EQ(p.SpaceBefore, 12);
        EXPECT_EQ(p.LineSpacing, 300) << "Multiple opens at 3";
        EXPECT_EQ(p.FirstIndent, -3);
        // Stops the test if there is no tab stop, since the next line reads the first one.
        ASSERT_EQ(p.Tabs.Count(), 1);
        EXPECT_EQ(p.Tabs.GetItem(0)->GetPosition(), 40);
    }
    // The left indent was left open in the form, so each paragraph keeps its own, 0 and 30.
    EXPECT_EQ(ParaStyle(0).LeftIndent, 0);
    EXPECT_EQ(ParaStyle(2).LeftIndent, 30);
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), before);
}

TEST_F(DialogActions, BorderDialogKeepsWhatDiffersAndAppliesTheChanges) {
    MixParagraphs();
    TrvActionParaBorder border;
    Select(0, 1, 2, 3);
    const std::string before = Rpf(*editor);
    Answer<TfrmRPParaBrdr>(
        [](TfrmRPParaBrdr& d) {
            // An index of -1 means nothing is chosen, because the two paragraphs disagree.
            EXPECT_EQ(d.rgBorderType->GetItemIndex(), -1) << "none and double";
            EXPECT_EQ(d.cmbWidth->GetItemIndex(), -1);
            // The left side is hidden in one style and visible in the other, hence grayed; the top
            // is visible in both, hence checked.
            EXPECT_EQ(d.btnLeft->GetState(), cbGrayed);
            EXPECT_EQ(d.btnTop->GetState(), cbChecked);
            EXPECT_FALSE(d.NoColor) << "both without a background";
        },
        nullptr);
    EXPECT_EQ(Run(border), 0);
    EXPECT_EQ(Rpf(*editor), before);

    Answer<TfrmRPParaBrdr>(nullptr, [](TfrmRPParaBrdr& d) {
        d.FormActivate();
        EXPECT_NE(d.cmbColor->ColorDialog, nullptr) << "the dialog the form asks with";
        d.rgBorderType->SetItemIndex(rpbSingle);
        // Entry 2 stands for a width of 3, as the check after the run shows.
        d.cmbWidth->SetItemIndex(2);
        d.cmbWidthClick();
        d.NoColor = false;
        d.SetColor(gui::clYellow);
        TRPRect padding;
        padding.Left = padding.Top = padding.Right = padding.Bottom = 4;
        d.SetPadding(padding, TRPBooleanRect(true));
    });
    EXPECT_EQ(Run(border), 1);
    for (int32_t item : {0, 2}) {
        const TParaInfo& p = ParaStyle(item);
        EXPECT_EQ(p.Border.Style, rpbSingle);
        EXPECT_EQ(p.Border.Width, 3);
        // The second paragraph had its left side hidden, so this also shows that the differing
        // value was replaced.
        EXPECT_TRUE(p.Border.VisibleBorders.Left) << "choosing a kind shows every side";
        // The colour is stored in its plain RGB form, so the expected value is converted the same
        // way.
        EXPECT_EQ(p.Background.Color, gui::ColorToRGB(gui::clYellow));
        EXPECT_EQ(p.Background.BorderOffsets.Left, 4);
        // The first paragraph starts at 0 and has to be raised to clear the padding of 4. The
        // second already stands at 30, which is enough, so it stays at 30 and doesn't become 34.
        EXPECT_GE(p.LeftIndent, 4) << "the text keeps clear of the padding";
    }
    EXPECT_EQ(ParaStyle(2).LeftIndent, 30);
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), before);
}

TEST_F(DialogActions, BackgroundDialogWritesColourPlacementAndMargins) {
    TrvActionBackground background;
    // With no colour of its own, the editor makes the form fall back to the white of the style
    // sheet.
    editor->Color = gui::clNone;
    sheet.Color = gui::clWhite;
    editor->SetBackgroundStyle(bsTopLeft);
    int margins = 0, applied = 0, changed = 0;
    RPAEvents().OnMarginsChanged = [&](TrvAction&, TCustomRichPaneEdit&) { ++margins; };
    RPAEvents().OnBackgroundChange = [&](TrvAction&, TCustomRichPaneEdit&) { ++changed; };
    background.OnBackgroundApplied = [&](TrvActionBackground&, TCustomRichPaneEdit&) { ++applied; };
    Answer<TfrmRPBack>(
        [](TfrmRPBack& d) {
            EXPECT_EQ(d.rp->Color, gui::clWhite) << "the style sheet's colour";
            EXPECT_EQ(d.cmbColor->GetChosenColor(), gui::clWhite);
            // The form has no entry for a corner and shows the centred one in its place. This
            // matters on OK, when an untouched entry must not be written back.
            EXPECT_EQ(d.rg->GetItemIndex(), 4) << "a corner shows as centred";
            EXPECT_FALSE(d.btnSave->GetEnabled());
        },
        nullptr);
    EXPECT_EQ(Run(background), 0);
    EXPECT_EQ(editor->Color, gui::clNone);
    EXPECT_EQ(changed, 0);

    // Only the colour: the corner placement and the margins stay.
    Answer<TfrmRPBack>(nullptr, [](TfrmRPBack& d) {
        d.cmbColor->SetChosenColor(gui::clAqua);
        // Called by hand after the colour is set from code, to let the form take it over.
        d.cmbColorColorChange();
    });
    Run(background);
    EXPECT_EQ(editor->Color, gui::clAqua);
    // The form showed a centred placement, yet the corner survives because the user didn't touch
    // it.
    EXPECT_EQ(editor->GetBackgroundStyle(), bsTopLeft);
    EXPECT_EQ(margins, 0);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(changed, 1);

    Answer<TfrmRPBack>(nullptr, [](TfrmRPBack& d) {
        d.rg->SetItemIndex(2);
        // The margins are read from the form's preview editor, so changing one there is how the
        // test sets it.
        d.rp->LeftMargin = 40;
    });
    Run(background);
    EXPECT_EQ(editor->GetBackgroundStyle(), bsTiled);
    EXPECT_EQ(editor->LeftMargin, 40);
    // Raised once, for the run that changed a margin; the colour-only run before it left the
    // counter at 0.
    EXPECT_EQ(margins, 1);
    // Cleared here because the handler refers to a local counter and TearDown resets only the
    // margins event.
    RPAEvents().OnBackgroundChange = nullptr;
}

} // namespace
