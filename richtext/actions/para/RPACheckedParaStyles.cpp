/*
 * Sets the checked state of a paragraph action from the formatting at the selection. UpdateTarget
 * tests the caret's paragraph style directly or, for selected table cells, starts a walk whose
 * callbacks VisitItem and ContinueWalk share their result in a TPassWalk.
 */
#include "richtext/actions/para/RPACheckedParaStyles.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionCheckedParaStyles, TrvActionParaStyles);

namespace {
// AllPass starts true and only ever falls to false, so the order of the items does not matter. The
// callbacks cast to this type unchecked, so a walk that reaches them must carry it.
struct TPassWalk : TRPAWalkData {
    explicit TPassWalk(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    bool AllPass = true;
};
} // namespace

void TrvActionCheckedParaStyles::UpdateTarget(gui::TWinControl* Target) {
    try {
        TrvActionParaStyles::UpdateTarget(Target);
        TCustomRichPaneEdit* edit = GetControl(Target);
        if (!edit || !edit->GetStyle()) return SetChecked(false);
        TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
        TRichPaneRPData& data = inner.RPData();
        bool allPass = true;
        if (dynamic_cast<TRPTableItemInfo*>(data.PartiallySelectedItem)) {
            TPassWalk walk(*inner.GetStyle());
            WalkItems(data, inner, 0, data.GetItemCount() - 1, walk);
            allPass = walk.AllPass;
        } else {
            allPass = ParaQualifies(
                *inner.GetStyle()->GetParaStyles().GetItem(inner.GetCurParaStyleNo()));
        }
        SetChecked(allPass == CheckedWhenAllPass());
    } catch (const std::exception&) {
        SetEnabled(false);
    }
}

void TrvActionCheckedParaStyles::VisitItem(TCustomRPData& RPData, int32_t ItemNo,
                                           TCustomRichPaneEdit&, TRPAWalkData& UserData) {
    auto& walk = static_cast<TPassWalk&>(UserData);
    if (!ParaQualifies(*walk.Sheet.GetParaStyles().GetItem(RPData.GetItemPara(ItemNo))))
        walk.AllPass = false;
}

// One failure settles the answer, so the remaining items need no visit.
bool TrvActionCheckedParaStyles::ContinueWalk(TRPAWalkData& UserData) {
    return static_cast<TPassWalk&>(UserData).AllPass;
}

} // namespace richtext
