// Where a point of a drag lies in the document tree: the hit test gives a
// draw item, and an item with a sub-document there (a table cell) passes
// the point on in that document's coordinates.
#include "richtext/model/RPItemBase.h"
#include "richtext/view/CRPFData.h"

namespace richtext {

void TCustomRPFormattedData::FindItemAtPoint(int32_t X, int32_t Y, bool Strict,
                                             TCustomRPFormattedData*& RPData, int32_t& ItemNo,
                                             int32_t& Offs, bool& OnContainer) {
    RPData = nullptr;
    ItemNo = -1;
    Offs = 0;
    OnContainer = false;
    int32_t drawItemNo = -1, drawOffs = 0;
    FindDrawItemAt(X, Y, drawItemNo, drawOffs, Strict);
    if (drawItemNo < 0) return;
    DrawItemToItem(drawItemNo, drawOffs, ItemNo, Offs);
    int32_t left = 0, top = 0;
    GetItemCoords(ItemNo, left, top);
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    if (auto* sub = dynamic_cast<TCustomRPFormattedData*>(item.GetSubRPDataAt(X - left, Y - top))) {
        int32_t ownX = 0, ownY = 0, subX = 0, subY = 0;
        GetContentOrigin(ownX, ownY);
        sub->GetContentOrigin(subX, subY);
        sub->FindItemAtPoint(X + ownX - subX, Y + ownY - subY, Strict, RPData, ItemNo, Offs,
                             OnContainer);
        return;
    }
    RPData = this;
    OnContainer = item.GetBoolProperty(iqEnterable);
}

} // namespace richtext
