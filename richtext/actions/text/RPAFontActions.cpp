/*
 * Applies font settings to the selection's text styles, either five attributes at once or just
 * those a set of valid properties names. With UserInterface on, ExecuteTarget first loads the
 * current or shared values and shows a dialog, and cancelling it ends the action before
 * ConvertSelection, which leads to ApplyConversion. Font carries the result between these steps in
 * both actions, so the extended one copies Values.Font out to it after gathering and after the
 * dialog, and back again when applying.
 */
#include "richtext/actions/text/RPAFontActions.h"

#include "platform/gui/FontDialog.h"
#include "richtext/actions/dialogs/RPFontForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionFonts, TrvActionTextStyles);
RTL_DEFINE_CLASS(TrvActionFontEx, TrvActionFonts);

TrvActionFonts::TrvActionFonts() {
    MessageId = 162;
}

bool TrvActionFonts::AskFont() {
    gui::TFontDialog dialog;
    // The dialog edits its own copy, so cancelling leaves Font as it was.
    dialog.Font.Assign(Font);
    if (!dialog.Execute()) return false;
    Font.Assign(dialog.Font);
    return true;
}

void TrvActionFonts::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (UserInterface) {
        TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
        // The dialog opens on the effective current style of the innermost editor, while the
        // conversion below is given the outer control.
        const TFontInfo& current =
            *inner.GetStyle()->GetTextStyles().GetItem(inner.GetEffectiveCurTextStyle());
        Font.SetName(current.FontName);
        Font.SetSize(current.Size);
        Font.SetColor(current.Color);
        Font.SetStyle(current.Style);
        Font.SetCharset(current.Charset);
        if (!AskFont()) return;
    }
    ConvertSelection(*edit, 0);
}

void TrvActionFonts::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    Info.FontName = Font.GetName();
    Info.Size = Font.GetSize();
    Info.Color = Font.GetColor();
    Info.Style = Font.GetStyle();
    Info.Charset = Font.GetCharset();
}

TrvActionFontEx::TrvActionFontEx() {
    Values.ValidProperties = RPAllFontExProperties;
}

namespace {
struct TGatherWalk : TRPAWalkData {
    explicit TGatherWalk(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    // Below zero until a text item has been visited, which is how the gathering tells the first
    // style from later ones.
    int32_t LastStyleNo = -1;
};
} // namespace

void TrvActionFontEx::GatherSelection(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    Values.ValidProperties = RPAllFontExProperties;
    int32_t first = 0, last = 0;
    RPAGetTrimmedSelection(inner, first, last);
    TGatherWalk walk(*inner.GetStyle());
    WalkItems(inner.RPData(), inner, first, last, walk);
    if (walk.LastStyleNo < 0) { // no text selected: the caret's style
        Values.TakeFirst(
            *inner.GetStyle()->GetTextStyles().GetItem(inner.GetEffectiveCurTextStyle()));
    }
    Font.Assign(Values.Font);
}

void TrvActionFontEx::VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit&,
                                TRPAWalkData& UserData) {
    auto& walk = static_cast<TGatherWalk&>(UserData);
    const int32_t styleNo = RPData.GetItem(ItemNo)->StyleNo;
    // Items that are not text have negative style numbers. Neighbours in one style add nothing:
    // for styles 3, 3, 5 the first is taken, the second skipped and the third intersected.
    if (styleNo < 0 || styleNo == walk.LastStyleNo) return;
    const TFontInfo& style = *walk.Sheet.GetTextStyles().GetItem(styleNo);
    if (walk.LastStyleNo < 0)
        Values.TakeFirst(style);
    else
        Values.Intersect(style);
    walk.LastStyleNo = styleNo;
}

bool TrvActionFontEx::ContinueWalk(TRPAWalkData&) {
    return !Values.ValidProperties.Empty();
}

void TrvActionFontEx::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (UserInterface) {
        GatherSelection(*edit);
        TfrmRPFont dialog;
        dialog.ColorDialog = RPASettings().ColorDialog;
        TRPAFontDialogValues shown;
        RPAFillFontDialog(Values, shown);
        std::string sample = edit->GetInnermostEditor().GetSelText();
        // Only the first line serves as the sample; without a line break find_first_of gives npos
        // and substr keeps the whole text.
        sample = sample.substr(0, sample.find_first_of("\r\n"));
        dialog.SampleText = sample;
        dialog.SetDialogValues(shown);
        dialog.FormActivate();
        // Cancelling skips the conversion, but Values and Font keep what was gathered.
        if (dialog.ShowModal() != gui::mrOk) return;
        RPAReadFontDialog(dialog.GetDialogValues(), Values);
        Font.Assign(Values.Font);
    }
    ConvertSelection(*edit, 0);
}

void TrvActionFontEx::ApplyConversion(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    // Font wins over Values.Font, so a caller working without the dialog sets the font there and
    // the choice of properties in Values.
    Values.Font.Assign(Font);
    Values.ApplyTo(Info);
}

} // namespace richtext
