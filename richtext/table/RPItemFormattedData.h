// A formatted document that lives inside an item (a table cell) instead of
// a view, and the list that holds such documents. The document has no
// view of its own: it takes its flags and its parent from its list,
// reports no margins and no scrolling, and passes the questions a view
// would answer on to the document at the root of its tree.
#pragma once

#include "richtext/view/CRPFData.h"

#include <cstdint>

namespace richtext {

class TRPItemFormattedData;

// An owning list of sub-documents; every document in it reports the
// list's Flags as its own.
class TRPDataList : public TRPList<TRPItemFormattedData> {
public:
    uint16_t Flags = 0x412;
    // The document that contains the list's owner; none here.
    virtual TCustomRPData* GetParentData() const { return nullptr; }
};

class TRPItemFormattedData : public TCustomRPFormattedData {
public:
    explicit TRPItemFormattedData(TRPDataList* AList) : List(AList) {}

    // The list holding the document; nil while it is detached.
    TRPDataList* List = nullptr;

    uint16_t GetFlags() const override { return List ? List->Flags : 0x412; }
    // Raises ERichPaneError: a sub-document's flags are its list's.
    void SetFlags(uint16_t Value) override;
    TCustomRPData* GetParentData() const override { return List ? List->GetParentData() : nullptr; }
    TCustomRPData* GetRealParentData() const override { return GetParentData(); }
    TCustomRPData* GetRootData() const override;
    TCustomRPData* GetRealRootData() const override;

    int32_t GetHScrollRange() const override { return 0; }
    int32_t GetVScrollRange() const override { return 0; }
    int32_t GetLeftMargin() const override { return 0; }
    int32_t GetRightMargin() const override { return 0; }
    int32_t GetTopMargin() const override { return 0; }
    int32_t GetBottomMargin() const override { return 0; }
    int32_t GetMinTextWidth() const override { return 0; }
    int32_t GetMaxTextWidth() const override { return 0; }
    void AdjustScrollRange(int32_t, int32_t, bool) override {}
    void AdjustVScrollUnits() override {}
    void VScrollTo(int32_t, bool) override {}
    void HScrollTo(int32_t) override {}
    int32_t GetVScrollStep() const override { return 0; }
    TRPBackground* GetBackground() override { return nullptr; }

    // The rectangle, moved by this document's origin, made visible by the
    // root when the root is a formatted document.
    void MakeRectVisible(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    std::string DoURLNeeded(int32_t ItemNo) override;
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}
    bool IsAssignedOnCheckpointVisible() const override { return false; }
    void DoCheckpointVisible(TRPCPInfo*) override {}
    int32_t GetFirstVisibleItem() const override { return 0; }
    int32_t GetLastVisibleItem() const override { return GetItemCount() - 1; }
};

} // namespace richtext
