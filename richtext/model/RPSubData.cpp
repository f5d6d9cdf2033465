// Sub-documents: their place under the main document, their own marker
// and sequence lists, and their RPF form.
#include "richtext/model/RPSubData.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"

namespace richtext {

RTL_DEFINE_CLASS(TRPSubData, TCustomRPData);

TRPSubData::TRPSubData(TCustomRPItemInfo* AMainItem, TCustomRPData* AMainDocument)
    : MainItem(AMainItem), MainDocument(nullptr) {
    SetMainDocument(AMainDocument);
}

// Clearing here, and not in the base destructor, lets virtual calls made for the items still reach
// this class, and the marker and sequence lists still exist.
TRPSubData::~TRPSubData() {
    Clear();
}

void TRPSubData::SetMainDocument(TCustomRPData* Document) {
    // The given document may itself be nested, so its real root is stored.
    MainDocument = Document ? Document->GetRealRootData() : nullptr;
    // A document is never its own main document.
    if (MainDocument == this) MainDocument = nullptr;
}

TCustomRPData* TRPSubData::GetRootData() const {
    // Without a main document the sub-document is its own root.
    return MainDocument ? MainDocument->GetRealRootData() : const_cast<TRPSubData*>(this);
}

TCustomRPData* TRPSubData::GetRealRootData() const {
    return GetRootData();
}

TRPSeqList* TRPSubData::GetSeqList(bool AllowCreate) {
    if (!seqList_ && AllowCreate) seqList_ = std::make_unique<TRPSeqList>();
    return seqList_.get();
}

TRPMarkerList* TRPSubData::GetMarkerList(bool AllowCreate) {
    // The link to the preceding list is set once, at creation. Without AllowCreate a missing list
    // is answered with null.
    if (!markerList_ && AllowCreate) {
        markerList_ = std::make_unique<TRPMarkerList>();
        markerList_->PrecedingMarkerList = GetPrevMarkerList();
    }
    return markerList_.get();
}

void TRPSubData::DestroySeqList() {
    seqList_.reset();
}

void TRPSubData::DestroyMarkerList() {
    markerList_.reset();
}

void TRPSubData::FreeRPFStyleMaps() {
    if (TCustomRPData* root = ForwardRealRoot()) root->FreeRPFStyleMaps();
}

void TRPSubData::ReattachAllItems() {
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->ReattachToDocument(i, *this);
}

void TRPSubData::DetachAllItems(TRPUndoInfo* UndoInfo) {
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->DetachFromDocument(i, *this, UndoInfo);
}

bool TRPSubData::SaveNoteRPF(rtl::TStream& Stream, bool ForCopy) {
    // GetRPFOptions consults the flag while the document is being written; the earlier value is
    // put back so that an enclosing save keeps its own setting.
    const bool saving = savingCopy_;
    savingCopy_ = ForCopy;
    const bool saved = SaveRPFToStream(Stream, false, gui::clNone, nullptr, nullptr);
    savingCopy_ = saving;
    return saved;
}

TRPFOptions TRPSubData::GetRPFOptions() const {
    TRPFOptions options = TCustomRPData::GetRPFOptions();
    if (savingCopy_) {
        options.Include(rpfoSavePicturesBody);
        options.Include(rpfoSaveControlsBody);
    }
    return options;
}

bool TRPSubData::LoadNoteRPF(rtl::TStream& Stream) {
    // The old content is gone before reading starts, so a failed read does not bring it back. The
    // colour just satisfies the reader's parameter and is dropped.
    Clear();
    gui::TColor color = gui::clNone;
    return InsertRPFFromStream(Stream, 0, false, nullptr, nullptr, color);
}

} // namespace richtext
