// Structure operations of a document and of a tree of nested documents:
// moving all items of one document to another, joining and normalising
// text items, walking the items of a tree, finding the item that holds
// another and comparing positions in nested documents.
#include "richtext/model/CRPData.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"

namespace richtext {

// ---- moving items ----

void TCustomRPData::AppendItemsFrom(TCustomRPData* Source) {
    if (!Source || Source == this) return;
    if (TagsArePChars() != Source->TagsArePChars())
        throw ERichPaneError("Can't assign RichPane to RichPane - tags types mismatch");
    const int32_t first = GetItemCount();
    for (int32_t i = 0; i < Source->GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *Source->GetItem(i);
        // The source's numbering lists must not keep items it gives away.
        Source->RemoveSeqFromList(item, true);
        Source->RemoveMarkerFromList(item, true);
        std::unique_ptr<TCustomRPItemInfo> moved = Source->items_->TakeItem(i);
        if (moved->GetContinuesPrevItem()) moved->ParaNo = -1;
        AddItem(Source->GetRawItemText(i), std::move(moved));
    }
    if (TRPCPInfo* pending = Source->NotAddedCP) {
        Source->NotAddedCP = nullptr;
        if (!NotAddedCP) {
            NotAddedCP = pending;
            ++CPCount;
        } else {
            delete pending;
        }
    }
    Source->items_->Delete(0, Source->GetItemCount());
    Source->FirstCP = Source->LastCP = nullptr;
    Source->CPCount = 0;
    const uint32_t emptying = Source->State & rpstEmptyingAfterMove;
    Source->State |= rpstEmptyingAfterMove;
    Source->Clear();
    Source->State = (Source->State & ~rpstEmptyingAfterMove) | emptying;
    for (int32_t i = first; i < GetItemCount(); ++i) {
        AddSeqToList(i);
        AddMarkerToList(i);
    }
}

// ---- joining text items ----

namespace {
bool IsTextItem(const TCustomRPItemInfo* item) {
    return item && item->StyleNo >= 0;
}

// Whether dropping an item in favour of another loses its tag or hint.
bool LosesTagOrHint(const TCustomRPItemInfo& dropped, const TCustomRPItemInfo& kept,
                    bool tagsAreText) {
    const bool tagLost =
        !(dropped.Tag == TRPTag()) && !RPAreTagsEqual(dropped.Tag, kept.Tag, tagsAreText);
    return tagLost || (!dropped.Hint.empty() && dropped.Hint != kept.Hint);
}
} // namespace

bool TCustomRPData::CanJoinItems(int32_t ItemNo, const TCustomRPItemInfo* First, bool Forced,
                                 const TCustomRPItemInfo* Second) const {
    if (!IsTextItem(First) || !IsTextItem(Second)) return false;
    const std::string& text1 = GetRawItemText(ItemNo);
    const std::string& text2 = GetRawItemText(ItemNo + 1);
    if ((text1.empty() || text2.empty()) && (Forced || Second->GetContinuesPrevItem())) {
        // The join keeps the non-empty item's text, style, tag and hint;
        // an empty item whose tag, hint or checkpoint would be lost stays.
        const bool firstGoes = text1.empty() && !text2.empty();
        const TCustomRPItemInfo& dropped = firstGoes ? *First : *Second;
        const TCustomRPItemInfo& kept = firstGoes ? *Second : *First;
        if (LosesTagOrHint(dropped, kept, TagsArePChars())) return false;
        if (First->Checkpoint && Second->Checkpoint) return false;
        // A checkpoint of a second item after a non-empty text would move.
        if (Second->Checkpoint && !text1.empty()) return false;
        return true;
    }
    if (First->StyleNo != Second->StyleNo) return false;
    if (!Forced && !Second->GetContinuesPrevItem()) return false;
    if (RPIsUnicodeText(First->ItemOptions) != RPIsUnicodeText(Second->ItemOptions)) return false;
    if (First->Hint != Second->Hint || !RPAreTagsEqual(First->Tag, Second->Tag, TagsArePChars()) ||
        Second->Checkpoint)
        return false;
    if (text1.empty()) return true;
    if (!text2.empty()) {
        const TRPStyle* style = GetRPStyle();
        if (style) {
            const TRPProtectOptions& p =
                style->GetTextStyles().GetItem(GetEffectiveStyle(*First))->Protection;
            if (p.Contains(rpprModifyProtect) || p.Contains(rpprConcateProtect)) return false;
        }
    }
    return true;
}

void TCustomRPData::JoinItems(int32_t ItemNo) {
    TCustomRPItemInfo& first = *GetItem(ItemNo);
    TCustomRPItemInfo& second = *GetItem(ItemNo + 1);
    const std::string& text1 = GetRawItemText(ItemNo);
    const std::string& text2 = GetRawItemText(ItemNo + 1);
    if (text1.empty() && !text2.empty()) {
        // The empty item takes over what its text needs to be read right.
        first.StyleNo = second.StyleNo;
        first.ItemOptions = (first.ItemOptions & ~rpioUnicode) | (second.ItemOptions & rpioUnicode);
        first.Tag = second.Tag;
        first.Hint = second.Hint;
    }
    if (second.Checkpoint && !first.Checkpoint) {
        first.Checkpoint = second.Checkpoint;
        first.Checkpoint->ItemInfo = &first;
        second.Checkpoint = nullptr;
    }
    SetRawItemText(ItemNo, text1 + text2);
    FreeItem(items_->TakeItem(ItemNo + 1), false);
    items_->Delete(ItemNo + 1, 1);
}

void TCustomRPData::NormalizeItems(int32_t First, int32_t Last) {
    First = std::max(First, 0);
    Last = std::min(Last, GetItemCount() - 1);
    if (First > Last) return;
    for (int32_t c = Last; c > First; --c) {
        NormalizeSubDocuments(c);
        if (CanJoinItems(c - 1, GetItem(c - 1), false, GetItem(c))) JoinItems(c - 1);
    }
    NormalizeSubDocuments(First);
}

void TCustomRPData::NormalizeSubDocuments(int32_t ItemNo) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    std::unique_ptr<TRPStoreSubRPData> store;
    // NormalizeItems of a sub-document also normalises the sub-documents
    // of its items.
    for (TCustomRPData* sub = item.GetSubRPData(store, rpdpFirst); sub;
         sub = item.GetSubRPData(store, rpdpNext))
        sub->NormalizeItems(0, sub->GetItemCount() - 1);
}

// ---- walking a tree ----

bool TCustomRPData::EnumItemsIn(TCustomRPData& RPData, const TRPEnumItemsProc& Proc) {
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        bool go = true;
        Proc(RPData, i, go);
        if (!go) return false;
        TCustomRPItemInfo& item = *RPData.GetItem(i);
        std::unique_ptr<TRPStoreSubRPData> store;
        for (TCustomRPData* sub = item.GetSubRPData(store, rpdpFirst); sub;
             sub = item.GetSubRPData(store, rpdpNext))
            if (!EnumItemsIn(*sub, Proc)) return false;
    }
    return true;
}

bool TCustomRPData::EnumItems(const TRPEnumItemsProc& Proc) {
    return EnumItemsIn(*this, Proc);
}

bool TCustomRPData::ItemContains(TCustomRPItemInfo& Holder, const TCustomRPItemInfo* Item) {
    std::unique_ptr<TRPStoreSubRPData> store;
    for (TCustomRPData* sub = Holder.GetSubRPData(store, rpdpFirst); sub;
         sub = Holder.GetSubRPData(store, rpdpNext))
        for (int32_t i = 0; i < sub->GetItemCount(); ++i)
            if (sub->GetItem(i) == Item || ItemContains(*sub->GetItem(i), Item)) return true;
    return false;
}

int32_t TCustomRPData::FindItemOrContainer(int32_t StartItemNo, const TCustomRPItemInfo* Item) {
    for (int32_t i = std::max(StartItemNo, 0); i < GetItemCount(); ++i)
        if (GetItem(i) == Item || ItemContains(*GetItem(i), Item)) return i;
    return -1;
}

// ---- comparing positions ----

namespace {
// A place in a document: an item and, when it lies in a sub-document of
// that item, which one.
struct Place {
    TCustomRPData* data;
    int32_t itemNo;
    std::unique_ptr<TRPStoreSubRPData> sub;
};

// Moves a place to the item holding its document; False at the top.
bool ClimbOneLevel(Place& place) {
    TCustomRPData* parent = place.data->GetRealParentData();
    if (!parent || parent == place.data) return false;
    std::unique_ptr<TRPStoreSubRPData> store;
    const int32_t holder = place.data->GetParentInfo(store);
    if (holder < 0) return false;
    place.data = parent->GetSourceRPData();
    place.itemNo = holder;
    place.sub = std::move(store);
    return true;
}
} // namespace

int32_t TCustomRPData::ComparePositions(int32_t ItemNo, TCustomRPData& Other, int32_t OtherItemNo) {
    Place here{GetSourceRPData(), ItemNo, nullptr};
    TCustomRPData* const otherStart = Other.GetSourceRPData();
    Place there{otherStart, OtherItemNo, nullptr};
    // Each climb takes one level; a tree deeper than this is a loop.
    for (int32_t levels = 0; there.data != here.data; ++levels) {
        while (there.data != here.data && ClimbOneLevel(there)) {
        }
        if (there.data == here.data) break;
        if (levels > 10000 || !ClimbOneLevel(here))
            throw ERichPaneError("Error when comparing positions in the document");
        there = Place{otherStart, OtherItemNo, nullptr};
    }
    if (here.itemNo != there.itemNo) return here.itemNo - there.itemNo;
    if (here.sub && there.sub) return here.sub->Compare(*there.sub);
    // A position inside an item comes after the item itself.
    return (here.sub ? 1 : 0) - (there.sub ? 1 : 0);
}

} // namespace richtext
