// The document-wide lists of a tree: list markers and numbered sequences
// in document order, kept by the tree's real root and renumbered as items
// enter and leave them, and the list information of paragraphs.
#include "richtext/model/CRPData.h"

#include "platform/rtl/CodePage.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"

#include <algorithm>

namespace richtext {

namespace {
// Text items (StyleNo 0 or more) are never markers or sequence items; they
// make up most of a document, and ruling them out first spares a failing
// type cast for each of them.
template <class TNumbered> TNumbered* AsNumbered(TCustomRPItemInfo* Item) {
    return Item && Item->StyleNo < 0 ? dynamic_cast<TNumbered*>(Item) : nullptr;
}
} // namespace

TRPSeqList* TCustomRPData::GetSeqList(bool AllowCreate) {
    if (TCustomRPData* r = ForwardRealRoot()) return r->GetSeqList(AllowCreate);
    if (!seqList_ && AllowCreate) seqList_ = std::make_unique<TRPSeqList>();
    return seqList_.get();
}

TRPMarkerList* TCustomRPData::GetMarkerList(bool AllowCreate) {
    if (TCustomRPData* r = ForwardRealRoot()) return r->GetMarkerList(AllowCreate);
    if (!markerList_ && AllowCreate) markerList_ = std::make_unique<TRPMarkerList>();
    return markerList_.get();
}

void TCustomRPData::DestroySeqList() {
    if (TCustomRPData* r = ForwardRealRoot())
        r->DestroySeqList();
    else
        seqList_.reset();
}

void TCustomRPData::DestroyMarkerList() {
    if (TCustomRPData* r = ForwardRealRoot())
        r->DestroyMarkerList();
    else
        markerList_.reset();
}

// ---- sequences ----

void TCustomRPData::AddSeqToList(int32_t ItemNo) {
    auto* item = AsNumbered<TRPSeqItemInfo>(GetItem(ItemNo));
    if (!item) return;
    // A document outside any list (a table cell read before its table is
    // in a document) leaves the item to be listed when the table arrives.
    TRPSeqList* found = GetSeqList(true);
    if (!found) return;
    TRPSeqList& list = *found;
    if (item->GetIndexInList(&list) >= 0) return;
    RPInsertSeqInList(list, *item, FindPrevSeqItem(ItemNo));
    RPRenumberSequence(list, item->GetIndexInList(&list));
}

void TCustomRPData::RemoveSeqFromList(TCustomRPItemInfo& Item, bool Clearing) {
    auto* item = AsNumbered<TRPSeqItemInfo>(&Item);
    TRPSeqList* list = item ? GetSeqList(false) : nullptr;
    if (!list || !list->Contains(item)) return;
    if (Clearing) {
        // Nothing is renumbered, so the entry is only crossed out.
        list->CrossOut(item);
        if (list->IsEmpty()) DestroySeqList();
        return;
    }
    const int32_t index = item->GetIndexInList(list);
    list->Delete(index);
    if (list->IsEmpty()) {
        DestroySeqList();
        return;
    }
    // The items of the removed item's name count again from where it was.
    const std::string name = rtl::AnsiLowerCase(item->SeqName);
    for (int32_t k = index; k < list->Count(); ++k)
        if (rtl::AnsiLowerCase(list->GetItem(k)->SeqName) == name) {
            RPRenumberSequence(*list, k);
            break;
        }
}

TRPSeqItemInfo* TCustomRPData::FindPrevSeqItem(int32_t ItemNo) {
    return static_cast<TRPSeqItemInfo*>(FindPrevItemOfClass(ItemNo, TRPSeqItemInfo::StaticClass()));
}

int32_t TCustomRPData::FindLastSeqByNames(int32_t ListPosition,
                                          const std::vector<std::string>& Names) {
    TRPSeqList* list = GetSeqList(false);
    if (!list) return -1;
    for (int32_t k = list->Count() - 1; k > ListPosition; --k)
        for (const std::string& name : Names)
            if (rtl::AnsiSameText(list->GetItem(k)->SeqName, name)) return k;
    return -1;
}

// ---- markers ----

void TCustomRPData::AddMarkerToList(int32_t ItemNo) {
    auto* marker = AsNumbered<TRPMarkerItemInfo>(GetItem(ItemNo));
    if (!marker) return;
    // As for sequences: a document outside any list leaves the marker to
    // be listed when its table arrives.
    TRPMarkerList* found = GetMarkerList(true);
    if (!found) return;
    TRPMarkerList& list = *found;
    if (marker->GetIndexInList(&list) >= 0) return;
    RPInsertMarkerInList(list, *marker, FindPrevMarker(ItemNo));
    if (const TRPStyle* style = GetRPStyle())
        RPRenumberMarkers(list, marker->GetIndexInList(&list), *style);
}

void TCustomRPData::RemoveMarkerFromList(TCustomRPItemInfo& Item, bool Clearing) {
    auto* marker = AsNumbered<TRPMarkerItemInfo>(&Item);
    TRPMarkerList* list = marker ? GetMarkerList(false) : nullptr;
    if (!list || !list->Contains(marker)) return;
    if (Clearing) {
        // Nothing is renumbered, so the entry is only crossed out.
        list->CrossOut(marker);
        if (list->IsEmpty()) DestroyMarkerList();
        return;
    }
    const int32_t index = marker->GetIndexInList(list);
    list->Delete(index);
    if (list->IsEmpty()) {
        DestroyMarkerList();
        return;
    }
    const TRPStyle* style = GetRPStyle();
    if (!style) return;
    // The markers of the removed marker's list count again from where it was.
    for (int32_t k = index; k < list->Count(); ++k)
        if (list->GetItem(k)->ListNo == marker->ListNo) {
            RPRenumberMarkers(*list, k, *style);
            break;
        }
}

void TCustomRPData::RemoveFromLists(TCustomRPItemInfo& Item, bool Clearing) {
    RemoveSeqFromList(Item, Clearing);
    RemoveMarkerFromList(Item, Clearing);
    std::unique_ptr<TRPStoreSubRPData> store;
    for (TCustomRPData* sub = Item.GetSubRPData(store, rpdpFirst); sub;
         sub = Item.GetSubRPData(store, rpdpNext))
        for (int32_t i = 0; i < sub->GetItemCount(); ++i)
            if (TCustomRPItemInfo* inner = sub->GetItem(i)) RemoveFromLists(*inner, Clearing);
}

void TCustomRPData::RenumberMarkersFrom(int32_t ItemNo, bool AllowCreateList) {
    auto* marker = AsNumbered<TRPMarkerItemInfo>(GetItem(ItemNo));
    TRPMarkerList* list = marker ? GetMarkerList(AllowCreateList) : nullptr;
    const TRPStyle* style = GetRPStyle();
    if (list && style) RPRenumberMarkers(*list, marker->GetIndexInList(list), *style);
}

TRPMarkerItemInfo* TCustomRPData::FindPrevMarker(int32_t ItemNo) {
    return static_cast<TRPMarkerItemInfo*>(
        FindPrevItemOfClass(ItemNo, TRPMarkerItemInfo::StaticClass()));
}

int32_t TCustomRPData::FindLastMarkerOfLists(int32_t ListPosition, const TRPIntegerList& ListNos) {
    TRPMarkerList* list = GetMarkerList(false);
    if (!list) return -1;
    for (int32_t k = list->Count() - 1; k > ListPosition; --k)
        if (ListNos.IndexOf(list->GetItem(k)->ListNo) >= 0) return k;
    return -1;
}

int32_t TCustomRPData::SetItemListInfo(int32_t ItemNo, int32_t ListNo, bool Reset, int32_t ParaNo,
                                       int32_t StartFrom, int32_t Level) {
    const int32_t count = GetItemCount();
    int32_t position = count;
    if (ItemNo >= 0 && ItemNo < count) {
        position = GetFirstParaItem(ItemNo);
        if (GetItem(position)->GetBoolProperty(iqOccupiesLine)) return -1;
        if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(GetItem(position))) {
            marker->ListNo = ListNo;
            marker->Level = TRPMarkerItemInfo::ClampLevel(Level);
            marker->StartFrom = StartFrom;
            marker->Reset = Reset;
            // Its place in the list may hold markers of another list now.
            RemoveMarkerFromList(*marker, false);
            AddMarkerToList(position);
            return position;
        }
    }
    std::unique_ptr<TRPMarkerItemInfo> marker =
        TRPMarkerItemInfo::CreateWith(this, ListNo, Level, StartFrom, Reset);
    if (position < count) {
        TCustomRPItemInfo& next = *GetItem(position);
        marker->ParaNo = next.ParaNo;
        // The paragraph's page break moves to the marker that now starts it.
        marker->SetPageBreakBefore(next.GetPageBreakBefore());
        next.SetContinuesPrevItem(true);
    } else {
        marker->ParaNo = ParaNo >= 0 ? ParaNo : (count > 0 ? GetItem(count - 1)->ParaNo : 0);
    }
    std::string text;
    marker->BeforeInsert(this, text, false);
    TRPMarkerItemInfo* inserted = marker.get();
    items_->Insert(position, std::move(text), std::move(marker));
    inserted->AfterInsert(this, position);
    AddMarkerToList(position);
    return position;
}

int32_t TCustomRPData::GetItemListInfo(int32_t ItemNo, int32_t& ListNo, int32_t& Level,
                                       int32_t& StartFrom, bool& Reset) const {
    const int32_t position = GetFirstParaItem(ItemNo);
    auto* marker = dynamic_cast<TRPMarkerItemInfo*>(GetItem(position));
    if (!marker) return -1;
    ListNo = marker->ListNo;
    Level = marker->Level;
    StartFrom = marker->StartFrom;
    Reset = marker->Reset;
    return position;
}

// ---- finding earlier items across nested documents ----

TCustomRPItemInfo* TCustomRPData::FindPrevItemOfClassIn(TCustomRPData& RPData, int32_t ItemNo,
                                                        rtl::TPersistentClass ItemClass) {
    for (int32_t i = std::min(ItemNo, RPData.GetItemCount() - 1); i >= 0; --i) {
        TCustomRPItemInfo* item = RPData.GetItem(i);
        if (!item) continue;
        if (item->InheritsFrom(ItemClass)) return item;
        std::unique_ptr<TRPStoreSubRPData> store;
        for (TCustomRPData* sub = item->GetSubRPData(store, rpdpLast); sub;
             sub = item->GetSubRPData(store, rpdpPrev))
            if (TCustomRPItemInfo* found =
                    FindPrevItemOfClassIn(*sub, sub->GetItemCount() - 1, ItemClass))
                return found;
    }
    return nullptr;
}

TCustomRPItemInfo* TCustomRPData::FindPrevItemOfClass(int32_t ItemNo,
                                                      rtl::TPersistentClass ItemClass) {
    if (TCustomRPItemInfo* found = FindPrevItemOfClassIn(*this, ItemNo - 1, ItemClass))
        return found;
    TCustomRPData* data = this;
    // One step per level of the tree; a deeper walk would be a loop.
    for (int32_t levels = 0; levels < 10000; ++levels) {
        std::unique_ptr<TRPStoreSubRPData> store;
        const int32_t holderNo = data->GetParentInfo(store);
        TCustomRPData* parent = data->GetRealParentData();
        if (holderNo < 0 || !parent || parent == data || holderNo >= parent->GetItemCount())
            return nullptr;
        TCustomRPItemInfo& holder = *parent->GetItem(holderNo);
        if (store)
            for (TCustomRPData* sub = holder.GetSubRPData(store, rpdpPrev); sub;
                 sub = holder.GetSubRPData(store, rpdpPrev))
                if (TCustomRPItemInfo* found =
                        FindPrevItemOfClassIn(*sub, sub->GetItemCount() - 1, ItemClass))
                    return found;
        if (TCustomRPItemInfo* found = FindPrevItemOfClassIn(*parent, holderNo - 1, ItemClass))
            return found;
        data = parent;
    }
    return nullptr;
}

} // namespace richtext
