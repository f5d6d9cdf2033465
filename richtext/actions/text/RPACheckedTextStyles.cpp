/*
 * Works out the enabled and checked state of a text-style action whose subclass supplies
 * StyleQualifies. UpdateTarget tests the caret's style, or, when a table is partially selected,
 * walks the items with a TQualifyWalk that VisitItem and ContinueWalk share. The first text item
 * that fails clears the flag, and ContinueWalk then reports that nothing more can change the
 * answer.
 */
#include "richtext/actions/text/RPACheckedTextStyles.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionCheckedTextStyles, TrvActionTextStyles);

namespace {
struct TQualifyWalk : TRPAWalkData {
    explicit TQualifyWalk(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    // Only ever falls to false, so a walk that meets no text items leaves the action checked.
    bool Checked = true;
};
} // namespace

void TrvActionCheckedTextStyles::UpdateTarget(gui::TWinControl* Target) {
    try {
        TCustomRichPaneEdit* edit = GetControl(Target);
        const bool enabled = ActionsAllowed() && edit && edit->GetStyle();
        SetEnabled(enabled);
        if (!enabled) return SetChecked(false);
        TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
        TRichPaneRPData& data = inner.RPData();
        if (dynamic_cast<TRPTableItemInfo*>(data.PartiallySelectedItem)) {
            TQualifyWalk walk(*inner.GetStyle());
            WalkItems(data, inner, 0, data.GetItemCount() - 1, walk);
            return SetChecked(walk.Checked);
        }
        SetChecked(StyleQualifies(
            *inner.GetStyle()->GetTextStyles().GetItem(inner.GetEffectiveCurTextStyle())));
    } catch (const std::exception&) {
        SetEnabled(false);
    }
}

void TrvActionCheckedTextStyles::VisitItem(TCustomRPData& RPData, int32_t ItemNo,
                                           TCustomRichPaneEdit&, TRPAWalkData& UserData) {
    auto& walk = static_cast<TQualifyWalk&>(UserData);
    const int32_t styleNo = RPData.GetItem(ItemNo)->StyleNo;
    // A negative StyleNo is no index into the text styles, so such items are passed over and
    // cannot clear the flag.
    if (styleNo >= 0 && !StyleQualifies(*walk.Sheet.GetTextStyles().GetItem(styleNo)))
        walk.Checked = false;
}

bool TrvActionCheckedTextStyles::ContinueWalk(TRPAWalkData& UserData) {
    return static_cast<TQualifyWalk&>(UserData).Checked;
}

} // namespace richtext
