/*
 * Links a document inside an item to the tree above it: root lookups climb parent by parent, and a
 * document without a parent counts as its own root. Visibility and URL requests go to that root,
 * so both forwarding methods must first rule out that the root is the document itself.
 */
#include "richtext/table/RPItemFormattedData.h"

namespace richtext {

void TRPItemFormattedData::SetFlags(uint16_t) {
    throw ERichPaneError("This method is not supported for TRPItemFormattedData");
}

TCustomRPData* TRPItemFormattedData::GetRootData() const {
    TCustomRPData* parent = GetParentData();
    return parent ? parent->GetRootData() : const_cast<TRPItemFormattedData*>(this);
}

TCustomRPData* TRPItemFormattedData::GetRealRootData() const {
    TCustomRPData* parent = GetRealParentData();
    return parent ? parent->GetRealRootData() : const_cast<TRPItemFormattedData*>(this);
}

void TRPItemFormattedData::MakeRectVisible(int32_t Left, int32_t Top, int32_t Width,
                                           int32_t Height) {
    TCustomRPFormattedData* root = GetFormattedRoot();
    // Without the comparison a detached document would call itself without end.
    if (!root || root == this) return;
    int32_t x = 0, y = 0;
    GetOrigin(x, y);
    root->MakeRectVisible(Left + x, Top + y, Width, Height);
}

std::string TRPItemFormattedData::DoURLNeeded(int32_t ItemNo) {
    TCustomRPData* root = GetRootData();
    return root && root != this ? root->DoURLNeeded(ItemNo) : std::string();
}

} // namespace richtext
