/*
 * Chooses the editor an action works on and walks the items of its document. GetControl and
 * HandlesTarget both start from ChosenControl, so they judge the same candidate, but one that is
 * no editor makes the first throw and the second answer false. WalkItems and WalkSubDocuments call
 * each other to descend into nested documents, handing UserData along and asking ContinueWalk
 * whether to go on.
 */
#include "richtext/actions/framework/RPAAction.h"

#include "platform/rtl/InvalidCast.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvAction, TrvCustomAction);

TrvAction::~TrvAction() {
    // Going through SetControl withdraws the free notification, so the editor does not keep a
    // pointer to a destroyed action.
    SetControl(nullptr);
}

void TrvAction::SetControl(TCustomRichPaneEdit* Value) {
    if (control_ == Value) return;
    if (control_) control_->RemoveFreeNotification(this);
    control_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TrvAction::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvCustomAction::Notification(AComponent, Operation);
    // The editor is already being destroyed here, so the pointer is just dropped. With no control
    // the cast gives null, which never equals the address of AComponent.
    if (Operation == rtl::opRemove && &AComponent == static_cast<rtl::TComponent*>(control_))
        control_ = nullptr;
}

rtl::TComponent* TrvAction::ChosenControl(gui::TWinControl* Target) const {
    if (control_) return control_;
    if (TCustomRichPaneEdit* panelDefault = RPASettings().DefaultControl) return panelDefault;
    return Target;
}

TCustomRichPaneEdit* TrvAction::GetControl(gui::TWinControl* Target) {
    rtl::TComponent* chosen = ChosenControl(Target);
    if (!chosen) return nullptr;
    auto* edit = dynamic_cast<TCustomRichPaneEdit*>(chosen);
    if (!edit) throw rtl::EInvalidCast("Invalid class typecast");
    // A cell's editor stands for the editor of the whole document.
    return &edit->GetRootEditor();
}

bool TrvAction::HandlesTarget(gui::TWinControl* Target) {
    return dynamic_cast<TCustomRichPaneEdit*>(ChosenControl(Target)) != nullptr;
}

bool TrvAction::ActionsAllowed() const {
    return RPASettings().ActionsEnabled && !Disabled;
}

void TrvAction::UpdateTarget(gui::TWinControl* /*Target*/) {
    SetEnabled(ActionsAllowed());
}

bool TrvAction::WalkSubDocuments(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                                 TRPAWalkData& UserData) {
    TCustomRPItemInfo& item = *RPData.GetItem(ItemNo);
    // Carries the position from one GetSubRPData call to the next, so one store must serve the
    // whole loop.
    std::unique_ptr<TRPStoreSubRPData> store;
    for (TCustomRPData* sub = item.GetSubRPData(store, rpdpFirst); sub;
         sub = item.GetSubRPData(store, rpdpNext)) {
        WalkItems(*sub, View, 0, sub->GetItemCount() - 1, UserData);
        // WalkItems returns nothing, so a stop inside the sub-document is noticed by asking again.
        // The false answer also keeps the caller from visiting the item that holds it.
        if (!ContinueWalk(UserData)) return false;
    }
    return true;
}

void TrvAction::WalkItems(TCustomRPData& RPData, TCustomRichPaneEdit& View, int32_t FirstItemNo,
                          int32_t LastItemNo, TRPAWalkData& UserData) {
    // For data that is not formatted the first cast gives null and the plain item loop below runs.
    auto* formatted = dynamic_cast<TCustomRPFormattedData*>(&RPData);
    if (auto* table = formatted ? dynamic_cast<TRPTableItemInfo*>(formatted->PartiallySelectedItem)
                                : nullptr) {
        std::unique_ptr<TRPStoreSubRPData> store;
        for (TCustomRPData* cell = table->GetSubRPData(store, rpdpFirst); cell;
             cell = table->GetSubRPData(store, rpdpNext)) {
            const auto& place = static_cast<const TRPTableStoreSubRPData&>(*store);
            // With only cells (0,1) and (1,1) of a 2 x 2 table selected, just those two are
            // walked. FirstItemNo and LastItemNo play no part in this branch, and the table item
            // itself is not visited.
            if (!table->IsCellSelected(place.Row, place.Col)) continue;
            WalkItems(*cell, View, 0, cell->GetItemCount() - 1, UserData);
            if (!ContinueWalk(UserData)) return;
        }
        return;
    }
    // An empty document arrives as the range 0 to -1 and visits nothing.
    for (int32_t itemNo = FirstItemNo; itemNo <= LastItemNo && ContinueWalk(UserData); ++itemNo) {
        if (!WalkSubDocuments(RPData, itemNo, View, UserData)) return;
        VisitItem(RPData, itemNo, View, UserData);
    }
}

} // namespace richtext
