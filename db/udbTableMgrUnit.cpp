// TTableDef itself: copying, clearing, its block interfaces and the sample
// definition. Its stream form is udbTableDefStream.cpp, the check of a
// stored definition udbTableDefLayout.cpp, the managers udbTableDefMgrs.cpp.
#include "udbTableMgrUnit.h"

#include "platform/rtl/CodePage.h"

#include <cstring>

namespace udb {

// The length comes from text.size(), not from a terminator, so scrambled text holding zero bytes
// still turns back into the full name.
std::string ScrambledTableName(const std::string& text) {
    std::string out(text.size(), '\0');
    auto* key = reinterpret_cast<const uint8_t*>(UdbXorKey);
    XorScramble(reinterpret_cast<const uint8_t*>(text.data()),
                reinterpret_cast<uint8_t*>(out.data()), key, 0,
                static_cast<int32_t>(std::strlen(UdbXorKey)), static_cast<int32_t>(text.size()));
    return out;
}

TTableDef::TTableDef() = default;

TTableDef::~TTableDef() {
    // A shared definition frees its interfaces; a client only forgets them.
    CloseInterfaces();
}

RTL_DEFINE_CLASS(TTableDef, rtl::TComponent);

// The table header, connection count and ownership of interfaces stay the target's own. A source
// of another class is left to the base class.
void TTableDef::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TTableDef*>(&Source);
    if (!source) return TComponent::Assign(Source);
    if (source == this) return;
    TableID = source->TableID;
    TableName = source->TableName;
    Version = source->Version;
    OS = source->OS;
    CreationDate = source->CreationDate;
    CreatedBy = source->CreatedBy;
    Encrypted = source->Encrypted;
    EncryptionLevel = source->EncryptionLevel;
    Password = source->Password;
    Memory = source->Memory;
    KeyFields.Assign(source->KeyFields);
    InternalFields.Assign(source->InternalFields);
    InternalIndexDefs.Assign(source->InternalIndexDefs);
    RecordSize = source->RecordSize;
    UsesBlobs = source->UsesBlobs;
    DefaultBlobSize = source->DefaultBlobSize;
    SortOrder = source->SortOrder;
    AltName = source->AltName;
    Privileges = source->Privileges;
    BlobCompression = source->BlobCompression;
}

void TTableDef::Clear() {
    // An owner's interfaces would stay alive behind the cleared pointers. In other definitions the
    // pointers are borrowed, so dropping them frees nothing.
    if (OwnsInterfaces) RaiseUdbError(UDBERR_INVALIDOBJECT, "TTableDef.Clear");
    IndexInterface = BlobInterface = RecordInterface = nullptr;
    TableHeader = nullptr;
    ConnectionCount = 0;
    InterfacesOpen = false;
    TableID = 0;
    OwnerFlag = 0;
    TableName.clear();
    Version.clear();
    OS.clear();
    CreationDate = 0;
    CreatedBy.clear();
    Password.clear();
    Memory = false;
    RecordSize = 0;
    UsesBlobs = false;
    BlobCompression = false;
    KeyFields.Clear();
    InternalFields.Clear();
    // Zero makes the next InternalOpen lay out the fields afresh; a leftover size would be taken
    // for an existing layout.
    InternalFields.RecordSize = 0;
    InternalIndexDefs.Clear();
    EncryptionLevel = encNone;
    DefaultBlobSize = 512;
}

int32_t TTableDef::PageFlags() const {
    switch (EncryptionLevel) {
    case encStrong:
        return pfCached | pfEnciphered;
    case encWeak:
        return pfCached | pfScrambled;
    default:
        return pfCached;
    }
}

// The fields do not follow Version by themselves, so this must run again after Version changes.
void TTableDef::ApplyFormatVersion() {
    InternalFields.FormatVersion = TrailingDigitsValue(Version);
}

// The receiving index is chosen once, so all key fields with an unknown index name go to the same
// one. With indexes A and B and key fields naming A and X, B has no key fields and X becomes B.
// When each index has key fields nothing changes; the answer is true either way.
bool TTableDef::AssignDefaultIndexName() {
    TInternalIndexDef* unkeyed = nullptr;
    for (int32_t i = 0; i < InternalIndexDefs.Count() && !unkeyed; ++i)
        if (KeyFields.CountForIndex(InternalIndexDefs.Items(i)->IndexName) == 0)
            unkeyed = InternalIndexDefs.Items(i);
    if (unkeyed)
        for (int32_t i = 0; i < KeyFields.Count(); ++i)
            if (!InternalIndexDefs.FindIndexDef(KeyFields.Items(i)->IndexName))
                KeyFields.Items(i)->IndexName = unkeyed->IndexName;
    return true;
}

// TableHeader must be set even for a definition that does not own its interfaces, which then
// returns without building any. For an owner the record size is settled first, because it becomes
// the block size of the record interface.
void TTableDef::InternalOpen(TDiskMgr* DiskMgr) {
    if (!TableHeader) RaiseUdbError(UDBERR_NOTINITIALIZED, TableName + "TableDef.InternalOpen");
    if (!OwnsInterfaces) return;
    LinkKeyFieldsToFields(KeyFields, InternalFields);
    if (InternalFields.RecordSize == 0) InternalFields.SetDefaultOffsets();
    RecordSize = InternalFields.RecordSize;
    UDB_ASSERT(!ownIndex_ && !ownBlob_ && !ownRecord_, "Table interfaces are already open");

    if (Memory) {
        auto memory = [](int32_t blockSize) {
            auto io = std::make_unique<TMemoryIOInterface>();
            io->BlockSize = blockSize;
            return io;
        };
        ownIndex_ = memory(IndexNodeSize);
        ownBlob_ = memory(DefaultBlobSize);
        ownRecord_ = memory(RecordSize);
    } else {
        auto disk = [DiskMgr](int32_t blockSize) {
            auto io = std::make_unique<TDiskIOInterface>();
            io->DiskMgr = DiskMgr;
            io->BlockSize = blockSize;
            return io;
        };
        // One interface serves all indexes of the table, so the first index definition sets the
        // page size for the rest.
        ownIndex_ = disk(InternalIndexDefs.Count() > 0
                             ? static_cast<int32_t>(InternalIndexDefs.Items(0)->IndexPageSize)
                             : IndexNodeSize);
        ownIndex_->GlobalHeaderItem = ghiIndexNodeFirstEmpty;
        ownBlob_ = disk(DefaultBlobSize);
        // Blob and record chains start from this table's own header, while index nodes use a
        // global header item.
        ownBlob_->FirstEmpty = TableHeader->GetBlobFirstEmpty();
        ownRecord_ = disk(RecordSize);
        ownRecord_->FirstEmpty = TableHeader->GetRecordFirstEmpty();
    }
    const std::pair<TBaseIOInterface*, uint16_t> uses[] = {{ownIndex_.get(), BlockUsageIndexNodes},
                                                           {ownBlob_.get(), BlockUsageBlobs},
                                                           {ownRecord_.get(), BlockUsageRecords}};
    for (auto [io, usage] : uses) {
        io->TableId = static_cast<uint16_t>(TableID);
        io->Usage = usage;
        io->Flags = PageFlags();
    }
    IndexInterface = ownIndex_.get();
    BlobInterface = ownBlob_.get();
    RecordInterface = ownRecord_.get();

    if (Memory) {
        // An in-memory table starts empty: one leaf root per index.
        std::vector<uint8_t> leaf(IndexNodeSize, 0);
        // The 1 marks the node as a leaf, and depth 1 below says the root is the only level.
        // SetIndexRoot refuses a slot beyond the header's index count, so the header must already
        // have room for each IndexSequence.
        StoreBlockInt(leaf.data() + NodeLeafOffset, 1);
        for (int32_t i = 0; i < InternalIndexDefs.Count(); ++i) {
            int32_t slot = InternalIndexDefs.Items(i)->IndexSequence;
            TableHeader->SetIndexRoot(
                slot, IndexInterface->AllocateNewAddress(IndexNodeSize, leaf.data()));
            TableHeader->SetIndexDepth(slot, 1);
        }
        TableHeader->WriteHeader();
    }
    IndexInterface->Open();
    if (UsesBlobs) BlobInterface->Open();
    RecordInterface->Open();
    // Set last: if a step above throws, CloseInterfaces still frees the interfaces but does not
    // call Close on them.
    InterfacesOpen = true;
}

// Can be called again or before InternalOpen: the flags and null checks then leave nothing to
// close. Close runs before the owned objects are destroyed.
void TTableDef::CloseInterfaces() {
    if (InterfacesOpen && OwnsInterfaces) {
        for (auto* io : {ownIndex_.get(), ownBlob_.get(), ownRecord_.get()})
            if (io) io->Close();
    }
    if (OwnsInterfaces) {
        ownIndex_.reset();
        ownBlob_.reset();
        ownRecord_.reset();
    }
    IndexInterface = BlobInterface = RecordInterface = nullptr;
    InterfacesOpen = false;
}

// Adds to what is already there, so it expects an empty definition. The data areas follow each
// other without gaps: Int1 at 20 for 4 bytes, Str1 at 24 for 40, Date1 at 64 for 8.
void TTableDef::DebugSetDefs() {
    TInternalIndexDef* one = InternalIndexDefs.Add();
    one->IndexName = "one";
    one->IndexSequence = 0;
    one->Primary = true;
    TInternalIndexDef* two = InternalIndexDefs.Add();
    two->IndexName = "two";
    two->IndexSequence = 1;
    two->Unique = true;
    two->Hidden = true;

    struct Sample {
        const char* Name;
        data::TFieldType Type;
        int32_t NullFlag, Data, Size, Number;
        bool Variable;
    };
    const Sample samples[] = {{"Int1", data::ftInteger, 8, 20, 4, 0, false},
                              {"Str1", data::ftString, 9, 24, 40, 1, true},
                              {"Date1", data::ftDateTime, 10, 64, 8, 2, false}};
    for (const Sample& s : samples) {
        TInternalFieldItem* field = InternalFields.Add();
        field->FieldName = s.Name;
        field->SetDataType(s.Type);
        field->FieldSize = s.Size;
        field->NullFlagOffset = s.NullFlag;
        field->DataOffset = s.Data;
        field->FieldIndex = field->FieldNo = s.Number;
        field->IsVariable = s.Variable;
    }
    RecordSize = 101;

    // Offsets and types are copied straight from the sample. The order of the calls sets the order
    // within each key: Int1, Str1, Date1 for "one", Str1, Int1 for "two".
    auto key = [&](const Sample& s, const char* index) {
        TKeyFieldItem* item = KeyFields.Add();
        item->FieldName = s.Name;
        item->DataType = s.Type;
        item->FieldSize = s.Size;
        item->RecBufOffset = s.Data;
        item->NullFlagOffset = s.NullFlag;
        item->PhysicalFieldNo = s.Number;
        item->IndexName = index;
    };
    key(samples[0], "one");
    key(samples[1], "one");
    key(samples[2], "one");
    key(samples[1], "two");
    key(samples[0], "two");
    // Five key fields give 5 / 8 + 1 = 1 byte; eight would already give 2.
    KeyFields.NullBitmapSize = KeyFields.Count() / 8 + 1;
}

} // namespace udb
