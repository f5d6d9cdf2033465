// Sub-documents: a document that belongs to an item (a note's text)
// instead of a view. It keeps its own list markers and numbered sequences,
// and forwards every question about its environment (settings, events,
// the style sheet) to the real root of the document its item lives in. It
// saves itself as a whole RPF document and loads itself from one.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

class TRPSubData : public TCustomRPData {
public:
    // MainDocument becomes the real root of the document holding MainItem.
    TRPSubData(TCustomRPItemInfo* AMainItem, TCustomRPData* AMainDocument);
    ~TRPSubData() override;
    RTL_DECLARE_CLASS;

    TCustomRPItemInfo* MainItem; // the item owning this document, not owned
    TCustomRPData* MainDocument; // not owned; nil while the item has no document
    uint16_t Flags = 0x412;

    // The real root of the document holding the item, when there is one.
    void SetMainDocument(TCustomRPData* Document);

    uint16_t GetFlags() const override { return Flags; }
    void SetFlags(uint16_t Value) override { Flags = Value; }
    TCustomRPData* GetParentData() const override { return MainDocument; }
    TCustomRPData* GetRootData() const override;
    TCustomRPData* GetRealParentData() const override { return MainDocument; }
    TCustomRPData* GetRealRootData() const override;
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}
    TRPSeqList* GetSeqList(bool AllowCreate) override;
    TRPMarkerList* GetMarkerList(bool AllowCreate) override;
    void DestroySeqList() override;
    void DestroyMarkerList() override;
    // The style maps of a read belong to the real root.
    void FreeRPFStyleMaps() override;

    // Every item re-enters this document (after undo brought the holder
    // back) or leaves it into an undo record.
    void ReattachAllItems();
    void DetachAllItems(TRPUndoInfo* UndoInfo);
    // The whole document as RPF (no background colour) and back: loading
    // clears the document first and answers the reader's success. A copy
    // always keeps the bodies of pictures and controls, whatever the RPF
    // options say, so that a copied note loses nothing.
    bool SaveNoteRPF(rtl::TStream& Stream, bool ForCopy = false);
    bool LoadNoteRPF(rtl::TStream& Stream);
    // While a copy is saved; the notes inside save their texts as copies.
    bool IsSavingCopy() const { return savingCopy_; }
    TRPFOptions GetRPFOptions() const override;

private:
    std::unique_ptr<TRPSeqList> seqList_;
    std::unique_ptr<TRPMarkerList> markerList_;
    bool savingCopy_ = false;
};

} // namespace richtext
