// Stand-ins for an item that holds sub-documents (a table's cells) and for
// its sub-documents, so that nested positions can be built without tables.
#pragma once

#include "richtext/model/tests/RPViewStandIns.h"

#include <memory>
#include <vector>

namespace richtext::testing {

// Named ahead because cell and container refer to each other; the body of GetParentInfo has to
// wait until the container is complete.
class TStandInContainerItem;

// Which cell of a container is meant.
class TStandInCellStore : public TRPStoreSubRPData {
public:
    explicit TStandInCellStore(int32_t AIndex) : Index(AIndex) {}
    int32_t Index;
    std::unique_ptr<TRPStoreSubRPData> Duplicate() const override {
        return std::make_unique<TStandInCellStore>(Index);
    }
    // The cast is unchecked, so only positions that come from the same kind of container may be
    // compared.
    int32_t Compare(const TRPStoreSubRPData& Other) const override {
        return Index - static_cast<const TStandInCellStore&>(Other).Index;
    }
};

// A cell: a document that belongs to an item of another document.
class TStandInCellData : public TCustomRPData {
public:
    // The cell owns neither: the holder owns the cell, and both references must stay valid for the
    // cell's whole life.
    TStandInCellData(TCustomRPData& AParent, TStandInContainerItem& AHolder, int32_t AIndex)
        : Parent(AParent), Holder(AHolder), Index(AIndex) {}
    // Clearing must happen here, since virtual calls made from the base destructor would no longer
    // reach the overrides below, such as those that lead to the root.
    ~TStandInCellData() override { Clear(); }

    TCustomRPData& Parent;
    TStandInContainerItem& Holder;
    int32_t Index;

    TCustomRPData* GetParentData() const override { return &Parent; }
    // Passed on to the parent, so a cell nested in another cell reaches the outermost document.
    TCustomRPData* GetRootData() const override { return Parent.GetRootData(); }
    TCustomRPData* GetRealParentData() const override { return &Parent; }
    TCustomRPData* GetRealRootData() const override { return Parent.GetRealRootData(); }
    int32_t GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const override;
    uint16_t GetFlags() const override { return 0; }
    void SetFlags(uint16_t) override {}
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}
};

// An item holding cells, enumerated by position as a table's are.
class TStandInContainerItem : public TRPRectItemInfo {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TStandInContainerItem, TRPRectItemInfo>("TStandInContainerItem");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // Held by pointer so that the references AddCell returns stay valid when the vector grows.
    std::vector<std::unique_ptr<TStandInCellData>> Cells;

    TStandInCellData& AddCell(TCustomRPData& Parent) {
        // The size before the push is the index of the new cell.
        Cells.push_back(
            std::make_unique<TStandInCellData>(Parent, *this, static_cast<int32_t>(Cells.size())));
        return *Cells.back();
    }

    // Store carries the position both ways: the caller starts with rpdpFirst or rpdpLast and hands
    // the same store back to move on, until a null result ends the walk and empties it.
    TCustomRPData* GetSubRPData(std::unique_ptr<TRPStoreSubRPData>& Store,
                                TRPSubDataPosition Position) override {
        const int32_t count = static_cast<int32_t>(Cells.size());
        // Null for an empty store, in which case a step to the next or previous cell finds
        // nothing.
        const auto* current = dynamic_cast<TStandInCellStore*>(Store.get());
        int32_t index = -1;
        switch (Position) {
        case rpdpFirst:
            index = 0;
            break;
        case rpdpLast:
            index = count - 1;
            break;
        case rpdpNext:
            index = current ? current->Index + 1 : -1;
            break;
        case rpdpPrev:
            index = current ? current->Index - 1 : -1;
            break;
        default:
            break;
        }
        // Also covers a container without cells, where first gives 0 and last gives -1.
        if (index < 0 || index >= count) {
            Store.reset();
            return nullptr;
        }
        // This frees the old position, so current must not be used after it.
        Store = std::make_unique<TStandInCellStore>(index);
        return Cells[index].get();
    }
};

// The item number is looked up on each call, so it stays right when items before the holder come
// or go.
inline int32_t TStandInCellData::GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const {
    Store = std::make_unique<TStandInCellStore>(Index);
    return Parent.GetItemNo(&Holder);
}

} // namespace richtext::testing
