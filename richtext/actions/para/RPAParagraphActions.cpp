/*
 * Runs the two paragraph dialogs on what the selected paragraphs have in common. ExecuteTarget
 * gathers the selection into Values, lets AskUser show and read back the dialog, and then converts
 * the selection, where ApplyConversion hands Values to each style it is given. ValidProperties
 * ties the steps together: after gathering it marks which values the dialog may show, and after
 * the dialog which ones were given. A control left blank or grey is not marked, so a setting the
 * paragraphs do not share is not presented as a choice of the user.
 */
#include "richtext/actions/para/RPAParagraphActions.h"

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioButton.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPParaBorderForm.h"
#include "richtext/actions/dialogs/RPParaForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RichPane.h"

#include <cmath>

namespace richtext {

RTL_DEFINE_CLASS(TrvActionGatheringParaStyles, TrvActionParaStyles);
RTL_DEFINE_CLASS(TrvActionParagraph, TrvActionGatheringParaStyles);
RTL_DEFINE_CLASS(TrvActionParaBorder, TrvActionGatheringParaStyles);

namespace {
// State of one gathering pass. It keeps a reference to the style sheet, so the sheet must outlive
// the walk.
struct TGatherWalk : TRPAWalkData {
    explicit TGatherWalk(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    // -1 means that no paragraph has been seen yet; VisitItem uses this to choose TakeFirst over
    // Intersect.
    int32_t LastParaNo = -1;
};
} // namespace

// With UserInterface off, nothing is gathered and the conversion uses Values as the caller left
// them. With it on, a cancelled dialog ends the command before any paragraph is changed, though
// Values then holds what was gathered.
void TrvActionGatheringParaStyles::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (UserInterface) {
        GatherSelection(*edit);
        if (!AskUser(*edit)) return;
    }
    ConvertSelection(*edit, 0);
}

// Works on the innermost editor, so with the caret in a table cell the cell's own selection is
// read. ResetValues has to come first, because TakeFirst and Intersect build on the state it
// leaves.
void TrvActionGatheringParaStyles::GatherSelection(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    ResetValues(*inner.GetStyle());
    int32_t first = 0, last = 0;
    RPAGetTrimmedSelection(inner, first, last);
    TGatherWalk walk(*inner.GetStyle());
    if (inner.SelectionExists())
        WalkItems(inner.RPData(), inner, first, last, walk);
    else
        VisitItem(inner.RPData(), first, inner, walk);
}

// Only a change of paragraph style number leads to work. Items with the numbers 3, 3, 5 give
// TakeFirst for 3, nothing for the second 3 and Intersect for 5.
void TrvActionGatheringParaStyles::VisitItem(TCustomRPData& RPData, int32_t ItemNo,
                                             TCustomRichPaneEdit&, TRPAWalkData& UserData) {
    // The cast is unchecked, so this method must be called only with the walk data that
    // GatherSelection creates.
    auto& walk = static_cast<TGatherWalk&>(UserData);
    const int32_t paraNo = RPData.GetItemPara(ItemNo);
    // Only the number just before is remembered: in the order 3, 5, 3 the last item is intersected
    // again.
    if (paraNo == walk.LastParaNo) return;
    const TParaInfo& style = *walk.Sheet.GetParaStyles().GetItem(paraNo);
    if (walk.LastParaNo < 0)
        TakeFirst(style);
    else
        Intersect(style);
    walk.LastParaNo = paraNo;
}

TrvActionParagraph::TrvActionParagraph() {
    MessageId = 84;
}

// Fills only the controls whose values are valid, shows the dialog, then rebuilds Values from the
// controls. Before confirmation Values is only read, so Cancel leaves it as gathered.
bool TrvActionParagraph::AskUser(TCustomRichPaneEdit& Edit) {
    TRPAParagraphValues& v = Values;
    const TRPAParaProperties valid = v.ValidProperties;
    TfrmRPPara dialog;
    auto number = [](TRPSpinEdit& edit, int32_t value) { edit.SetValue(value); };
    if (valid.Contains(rpapAlignment)) dialog.gbAlignment->SetItemIndex(v.Alignment);
    // The sign goes to the radio buttons and the size to the field: -24 checks rbNegative and
    // shows 24. A zero indent checks neither button.
    if (valid.Contains(rpapFirstIndent)) {
        dialog.rbPositive->SetChecked(v.FirstIndent > 0);
        dialog.rbNegative->SetChecked(v.FirstIndent < 0);
        number(*dialog.seFirstLineIndent, std::abs(v.FirstIndent));
    }
    // Indents may reach into the page margins, not past them.
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    // With a left margin of 20 the smallest left indent is -20, which puts the text at the edge of
    // the page.
    dialog.seLeftIndent->MinValue = -inner.LeftMargin;
    dialog.seRightIndent->MinValue = -inner.RightMargin;
    dialog.rp->LeftMargin = inner.LeftMargin / 2;
    dialog.rp->RightMargin = inner.RightMargin / 2;
    if (valid.Contains(rpapLeftIndent)) number(*dialog.seLeftIndent, v.LeftIndent);
    if (valid.Contains(rpapRightIndent)) number(*dialog.seRightIndent, v.RightIndent);
    if (valid.Contains(rpapSpaceBefore)) number(*dialog.seSpaceBefore, v.SpaceBefore);
    if (valid.Contains(rpapSpaceAfter)) number(*dialog.seSpaceAfter, v.SpaceAfter);
    if (valid.Contains(rpapLineSpacing)) {
        // The first three entries are fixed spacings and the last takes a free value as a
        // multiple: 150 selects entry 1, while 130 selects entry 3 and shows 1.3.
        const int32_t entry = v.LineSpacing == 100   ? 0
                              : v.LineSpacing == 150 ? 1
                              : v.LineSpacing == 200 ? 2
                                                     : 3;
        dialog.cmbLineSpacing->SetItemIndex(entry);
        if (entry == 3) dialog.seLineSpacingValue->SetValue(v.LineSpacing / 100.0);
    } else {
        // Paragraphs with different spacings also get the free entry, but no number is filled in.
        // If the field is still indeterminate afterwards, the spacing is not read back.
        dialog.cmbLineSpacing->SetItemIndex(3);
    }
    if (valid.Contains(rpapKeepLinesTogether))
        dialog.cbKeepLinesTogether->SetChecked(v.KeepLinesTogether);
    if (valid.Contains(rpapKeepWithNext)) dialog.cbKeepWithNext->SetChecked(v.KeepWithNext);
    if (valid.Contains(rpapTabs))
        dialog.SetTabs(v.Tabs);
    else
        dialog.HideTabs();
    dialog.FormActivate();
    if (dialog.ShowModal() != gui::mrOk) return false;

    TRPAParaProperties& read = v.ValidProperties;
    // From here on the set means what the user gave, not what was shared. As a reference it
    // changes Values directly, and each control read below adds its own member.
    read = {};
    if (dialog.gbAlignment->GetItemIndex() >= 0) {
        read.Include(rpapAlignment);
        // The index is cast straight to the enumeration, so the buttons of the group must stay in
        // the order of TRPAlignment.
        v.Alignment = static_cast<TRPAlignment>(dialog.gbAlignment->GetItemIndex());
    }
    // An indeterminate field leaves both the set and the old value alone, so that property does
    // not count as given.
    auto take = [&](TRPAParaProperty p, const TRPSpinEdit& edit, int32_t& value) {
        if (edit.GetIndeterminate()) return;
        read.Include(p);
        value = static_cast<int32_t>(edit.AsInteger());
    };
    take(rpapLeftIndent, *dialog.seLeftIndent, v.LeftIndent);
    take(rpapRightIndent, *dialog.seRightIndent, v.RightIndent);
    take(rpapSpaceBefore, *dialog.seSpaceBefore, v.SpaceBefore);
    take(rpapSpaceAfter, *dialog.seSpaceAfter, v.SpaceAfter);
    take(rpapFirstIndent, *dialog.seFirstLineIndent, v.FirstIndent);
    // The field holds only the size, so the sign is put back here: 24 with rbNegative checked
    // becomes -24. This must follow the take call that reads the size.
    if (read.Contains(rpapFirstIndent) && dialog.rbNegative->GetChecked())
        v.FirstIndent = -v.FirstIndent;
    // The order must match the entries chosen when the dialog was filled, where 100, 150 and 200
    // are 0, 1 and 2.
    static const int32_t fixedSpacing[3] = {100, 150, 200};
    const int32_t entry = dialog.cmbLineSpacing->GetItemIndex();
    if (entry >= 0 && entry < 3) {
        read.Include(rpapLineSpacing);
        v.LineSpacing = fixedSpacing[entry];
    } else if (entry == 3 && !dialog.seLineSpacingValue->GetIndeterminate()) {
        read.Include(rpapLineSpacing);
        // Rounding matters because decimal fractions are not exact in binary: 1.15 times 100 comes
        // out just under 115, and cutting it off would give 114.
        v.LineSpacing =
            static_cast<int32_t>(std::lround(dialog.seLineSpacingValue->GetValue() * 100));
    }
    // Grey stands for paragraphs that differ; such a box is skipped, so it is not taken for an
    // unchecked one.
    auto flag = [&](TRPAParaProperty p, const gui::TCheckBox& box, bool& value) {
        if (box.GetState() == gui::cbGrayed) return;
        read.Include(p);
        value = box.GetChecked();
    };
    flag(rpapKeepLinesTogether, *dialog.cbKeepLinesTogether, v.KeepLinesTogether);
    flag(rpapKeepWithNext, *dialog.cbKeepWithNext, v.KeepWithNext);
    // Tabs count as given only after an edit in the dialog. The list of single stops to delete is
    // needed only when not all stops are deleted.
    if (dialog.TabsChanged) {
        read.Include(rpapTabs);
        v.Tabs.Assign(dialog.Tabs);
        v.DeleteAllTabs = dialog.AllTabsDeleted;
        if (!v.DeleteAllTabs) v.TabsToDelete.Assign(dialog.DeletedTabs);
    }
    return true;
}

void TrvActionParagraph::ResetValues(const TRPStyle& Sheet) {
    // Tab stops are not offered while tabs are typed as spaces.
    Values.Reset(Sheet.SpacesInTab <= 0);
}

void TrvActionParagraph::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Values.ApplyTo(Info);
}

TrvActionParaBorder::TrvActionParaBorder() {
    MessageId = 108;
}

// Follows the same pattern as the paragraph dialog, but offsets, padding and visible borders are
// tracked for each side, so the paragraphs may share the left border and differ in the top one.
bool TrvActionParaBorder::AskUser(TCustomRichPaneEdit&) {
    TRPAParaBorderValues& v = Values;
    const TRPAParaBorderProperties valid = v.ValidProperties;
    TfrmRPParaBrdr dialog;
    dialog.ColorDialog = RPASettings().ColorDialog;
    // The list covers widths 1 to 6 at indexes 0 to 5. A shared width of 8 selects nothing, and if
    // the user leaves it so, the width is not read back.
    if (valid.Contains(rpabBorderWidth))
        dialog.cmbWidth->SetItemIndex(
            v.Border.Width >= 1 && v.Border.Width <= 6 ? v.Border.Width - 1 : -1);
    if (valid.Contains(rpabBorderColor)) dialog.cmbColor->SetChosenColor(v.Border.Color);
    // NoColor is cleared only for a shared background; the read-back skips the colour while
    // NoColor is set.
    if (valid.Contains(rpabBackgroundColor)) {
        dialog.NoColor = false;
        dialog.SetColor(v.Background.Color);
    }
    if (valid.Contains(rpabBorderStyle)) dialog.rgBorderType->SetItemIndex(v.Border.Style);
    if (valid.Contains(rpabInternalWidth)) dialog.seIW->SetValue(v.Border.InternalWidth);
    // Counts on the members for left, top, right and bottom being consecutive in that order, so
    // Left + 2 is the right side. The include step below needs the same order.
    auto known = [&](TRPAParaBorderProperty Left) {
        TRPBooleanRect sides;
        sides.Left = valid.Contains(Left);
        sides.Top = valid.Contains(static_cast<TRPAParaBorderProperty>(Left + 1));
        sides.Right = valid.Contains(static_cast<TRPAParaBorderProperty>(Left + 2));
        sides.Bottom = valid.Contains(static_cast<TRPAParaBorderProperty>(Left + 3));
        return sides;
    };
    dialog.SetBorderOffsets(v.Border.BorderOffsets, known(rpabOffsetLeft));
    dialog.SetPadding(v.Background.BorderOffsets, known(rpabPaddingLeft));
    // A side the paragraphs do not share stays grey.
    const TRPBooleanRect& visible = v.Border.VisibleBorders;
    const struct {
        TRPAParaBorderProperty member;
        gui::TCheckBox* side;
        bool shown;
    } sides[] = {{rpabVisibleLeft, dialog.btnLeft, visible.Left},
                 {rpabVisibleTop, dialog.btnTop, visible.Top},
                 {rpabVisibleRight, dialog.btnRight, visible.Right},
                 {rpabVisibleBottom, dialog.btnBottom, visible.Bottom}};
    for (const auto& s : sides)
        if (valid.Contains(s.member)) {
            // A side with a known state can no longer be turned grey, so it is read back as
            // plainly on or off.
            s.side->SetAllowGrayed(false);
            s.side->SetChecked(s.shown);
        }
    dialog.FormActivate();
    if (dialog.ShowModal() != gui::mrOk) return false;

    TRPAParaBorderProperties& read = v.ValidProperties;
    read = {};
    if (dialog.cmbWidth->GetItemIndex() >= 0) {
        read.Include(rpabBorderWidth);
        // Reverses the shift made when filling the list: index 0 is width 1.
        v.Border.Width = dialog.cmbWidth->GetItemIndex() + 1;
    }
    if (!dialog.cmbColor->GetIndeterminate()) {
        read.Include(rpabBorderColor);
        v.Border.Color = dialog.cmbColor->GetChosenColor();
    }
    if (!dialog.NoColor) {
        read.Include(rpabBackgroundColor);
        v.Background.Color = dialog.Color;
    }
    if (dialog.rgBorderType->GetItemIndex() >= 0) {
        read.Include(rpabBorderStyle);
        // The cast needs the buttons of the group to be in the order of TRPBorderStyle.
        v.Border.Style = static_cast<TRPBorderStyle>(dialog.rgBorderType->GetItemIndex());
    }
    if (!dialog.seIW->GetIndeterminate()) {
        read.Include(rpabInternalWidth);
        v.Border.InternalWidth = static_cast<int32_t>(dialog.seIW->AsInteger());
    }
    auto include = [&](TRPAParaBorderProperty Left, const TRPBooleanRect& sides) {
        const bool set[4] = {sides.Left, sides.Top, sides.Right, sides.Bottom};
        for (int32_t i = 0; i < 4; ++i)
            if (set[i]) read.Include(static_cast<TRPAParaBorderProperty>(Left + i));
    };
    // Used for the offsets and then again for the padding, so the first include must run before
    // GetPadding is called with it.
    TRPBooleanRect sidesRead;
    dialog.GetBorderOffsets(v.Border.BorderOffsets, sidesRead);
    include(rpabOffsetLeft, sidesRead);
    dialog.GetPadding(v.Background.BorderOffsets, sidesRead);
    include(rpabPaddingLeft, sidesRead);
    TRPBooleanRect& shown = v.Border.VisibleBorders;
    // A side still grey is left out, so paragraphs that differ there are not forced to agree.
    auto side = [&](TRPAParaBorderProperty member, const gui::TCheckBox& box, bool& value) {
        if (box.GetState() == gui::cbGrayed) return;
        read.Include(member);
        value = box.GetChecked();
    };
    side(rpabVisibleLeft, *dialog.btnLeft, shown.Left);
    side(rpabVisibleTop, *dialog.btnTop, shown.Top);
    side(rpabVisibleRight, *dialog.btnRight, shown.Right);
    side(rpabVisibleBottom, *dialog.btnBottom, shown.Bottom);
    return true;
}

// Starts with all properties marked as shared; the gathering that follows decides which stay. The
// values themselves are not cleared here.
void TrvActionParaBorder::ResetValues(const TRPStyle&) {
    Values.ValidProperties = RPAllParaBorderProperties;
}

void TrvActionParaBorder::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Values.ApplyTo(Info);
}

} // namespace richtext
