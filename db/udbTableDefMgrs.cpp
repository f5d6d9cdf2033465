// The table-definition managers: one shared, connection-counted definition
// per open table, and the creation, deletion and restructuring of tables in
// the file's table-identifier maps or in memory. The rebuilding of a
// table's indexes from its records is here too.
#include "udbTableMgrUnit.h"

#include "platform/rtl/CodePage.h"

namespace udb {

// A true result makes RestructureTableDef rebuild the whole set of indexes, not just those whose
// state matched. States {0, 1} give false, {0, 3} gives true, and an empty list gives false.
bool TRestructureRequest::IndexesChanged() const {
    for (int32_t state : IndexChangeStates)
        if (state >= 2 && state <= 5) return true;
    return false;
}

// ---- rebuilding indexes ----

namespace {

// The address is what an index stores beside a key, and the bytes are what the key is cut from.
struct TStoredRecord {
    uint32_t Address;
    std::vector<uint8_t> Bytes;
};

// Copies every record of the table into memory, so the cost grows with the table. Listed blocks
// that do not carry this table's identifier, compared as 16 bits, are left out. The result stays
// usable after the header and the index nodes are replaced.
std::vector<TStoredRecord> LiveRecords(const TTableDef& def) {
    std::vector<uint32_t> blocks;
    def.RecordInterface->ListAllocatedBlocks(blocks);
    std::vector<TStoredRecord> records;
    for (uint32_t address : blocks) {
        TStoredRecord record{address, std::vector<uint8_t>(def.RecordSize)};
        def.RecordInterface->ReadBlock(address, def.RecordSize, record.Bytes.data());
        if (IsTableRecord(record.Bytes.data(), static_cast<uint16_t>(def.TableID)))
            records.push_back(std::move(record));
    }
    return records;
}

// Gives every index of def a new empty tree in nodes and header (freeing
// the nodes nodes held for the table) and enters every record's key.
void FillIndexes(TTableDef& def, TBaseIOInterface& nodes, TTableHeader& header,
                 const std::vector<TStoredRecord>& records) {
    // The comparison, definitions, key fields, node storage and header are all set before
    // CreateIndexes, which builds the empty trees from them.
    TIndexManager indexes;
    indexes.SetCompareString(CompareStringFor(def.SortOrder));
    indexes.Assign(def.InternalIndexDefs);
    indexes.AssignKeyFields(def.KeyFields);
    indexes.SetIOInterface(&nodes);
    indexes.SetTableHeader(&header);
    indexes.CreateIndexes();
    indexes.Open();
    for (int32_t i = 0; i < indexes.Count(); ++i) {
        TIndexItem& index = *indexes.Items(i);
        // One index is filled completely before the next, each from the same in-memory copies.
        for (const TStoredRecord& record : records) {
            // SearchKey looks for the key just set, and 0 means the tree already has it. The
            // search must come before AddKey, or the record would find its own key. With the key
            // values 5, 7, 7 the third record ends the build.
            index.SetKeyFromRecord(record.Bytes.data(), def.RecordSize);
            if (index.SearchKey(smEqual) == 0)
                RaiseUdbErrorFmt(UDBERR_KEYVIOL, "TDiskTableDefMgr.RestructureTableDef",
                                 UdbResString(SUdbIndexName), nullptr, {index.IndexName});
            index.AddKey(record.Address);
        }
    }
    // This puts the roots only into the header's buffer. RestructureTableDef writes the real
    // header afterwards, while the header of a trial build is simply dropped.
    indexes.WriteRootsToHeader();
    indexes.Close();
}

// The new indexes of def built in memory: fails as the real build would.
void TrialIndexes(TTableDef& def, const std::vector<TStoredRecord>& records) {
    // Node storage and header are locals that vanish on return, so the table's own nodes and
    // header stay as they are. An exception from FillIndexes passes straight to the caller.
    int32_t count = def.InternalIndexDefs.Count();
    TMemoryIOInterface trial;
    trial.BlockSize = IndexNodeSize;
    TTableHeader scratch;
    scratch.InitializeBuffer(HeaderBlockSize(count));
    scratch.SetIndexCount(static_cast<uint32_t>(count));
    // The records are the table's: so many keys may go in.
    scratch.SetLastRecordId(def.TableHeader->GetLastRecordId());
    FillIndexes(def, trial, scratch, records);
}

} // namespace

// ---- the base ----

TBaseTableDefMgr::~TBaseTableDefMgr() = default;

// Closes the interfaces but gives no table headers back. The managers that open headers go through
// CloseAllShared in their own Clear instead.
void TBaseTableDefMgr::Clear() {
    for (auto& def : TableDefs)
        def->CloseInterfaces();
    TableDefs.clear();
}

// Appends to Strings without emptying it first. It names only the definitions held here, so a disk
// table that has not been created or opened through this manager is missing.
void TBaseTableDefMgr::ListTableNames(std::vector<std::string>& Strings) const {
    for (const auto& def : TableDefs)
        Strings.push_back(def->TableName);
}

// Returns -1 when no definition has the identifier. A position is good only until a definition is
// removed, because erasing moves the later ones down.
int32_t TBaseTableDefMgr::IndexOfTableId(int32_t TableId) const {
    for (size_t i = 0; i < TableDefs.size(); ++i)
        if (TableDefs[i]->TableID == TableId) return static_cast<int32_t>(i);
    return -1;
}

// The comparison ignores case, so Orders and ORDERS count as one table, also in the duplicate
// checks of CreateTableDef.
int32_t TBaseTableDefMgr::IndexOfTableName(const std::string& Name) const {
    for (size_t i = 0; i < TableDefs.size(); ++i)
        if (rtl::AnsiSameText(TableDefs[i]->TableName, Name)) return static_cast<int32_t>(i);
    return -1;
}

// Returns null for an unknown name. The list keeps ownership, and the pointer survives the adding
// of other definitions because each one is a separate heap object.
TTableDef* TBaseTableDefMgr::SharedDef(const std::string& Name) const {
    int32_t i = IndexOfTableName(Name);
    return i < 0 ? nullptr : TableDefs[static_cast<size_t>(i)].get();
}

// The copy in the list owns its interfaces, while a connected caller's definition only borrows the
// pointers. The returned reference stays valid until that entry is removed or the list is cleared.
TTableDef& TBaseTableDefMgr::AddSharedDef(const TTableDef& Def) {
    auto shared = std::make_unique<TTableDef>();
    shared->Assign(Def);
    shared->InternalTable = Def.InternalTable;
    shared->OwnsInterfaces = true;
    TableDefs.push_back(std::move(shared));
    return *TableDefs.back();
}

// Finds the entry by its address, which still works after ReleaseForDelete has set the identifier
// to 0. Erasing destroys the definition, so the caller must not touch Shared afterwards.
void TBaseTableDefMgr::RemoveSharedDef(TTableDef& Shared) {
    for (auto it = TableDefs.begin(); it != TableDefs.end(); ++it)
        if (it->get() == &Shared) {
            // The erase invalidates the iterator, so the loop has to end here.
            TableDefs.erase(it);
            return;
        }
}

void TBaseTableDefMgr::ReleaseForDelete(TTableDef& Def, TTableHeaderMgr& Headers,
                                        const char* caller) {
    // Without a shared definition there is nothing to close, and only Def's own pointers are
    // cleared below.
    int32_t i = IndexOfTableId(Def.TableID);
    if (i >= 0) {
        TTableDef& shared = *TableDefs[static_cast<size_t>(i)];
        // Def's own connection is the one given up; any other one keeps the
        // table in use, and then nothing changes.
        if (shared.ConnectionCount > 1) RaiseUdbError(UDBERR_OBJECTINUSE, caller, Def.TableName);
        // Reached with a count of 0 or 1; a count of 2 has already raised an error above. The
        // interfaces are closed before the header is handed back, and the entry is destroyed last.
        shared.ConnectionCount = 0;
        shared.CloseInterfaces();
        if (shared.TableHeader) Headers.CloseTable(shared.TableHeader);
        shared.TableHeader = nullptr;
        shared.TableID = 0;
        RemoveSharedDef(shared);
    }
    // These pointers were borrowed from the shared definition and would now dangle. Def.TableID is
    // left alone, because the memory manager still passes it to DeleteTable after this call.
    Def.IndexInterface = Def.BlobInterface = Def.RecordInterface = nullptr;
    Def.TableHeader = nullptr;
}

// Connection counts are not consulted, so a definition that is still connected must not use its
// borrowed interfaces after this. Headers is null when the manager was never initialized, and then
// only interfaces are closed.
void TBaseTableDefMgr::CloseAllShared(TTableHeaderMgr* Headers) {
    for (auto& def : TableDefs) {
        def->CloseInterfaces();
        if (def->TableHeader && Headers) Headers->CloseTable(def->TableHeader);
        def->TableHeader = nullptr;
    }
    if (Headers) Headers->CloseAll();
    TableDefs.clear();
}

// ---- tables in memory ----

TMemoryTableDefMgr::~TMemoryTableDefMgr() {
    // Clear uses members of this class, which no longer exist when the base destructor runs.
    Clear();
}

void TMemoryTableDefMgr::Initialize() {
    Clear();
    if (HeaderMgr) return;
    if (!HeaderInterface) {
        HeaderInterface = std::make_unique<TMemoryIOInterface>();
        HeaderInterface->BlockSize = IndexNodeSize;
    }
    HeaderMgr = std::make_unique<TTableHeaderMgr>();
    // The identifier map of memory tables is a zeroed block in HeaderInterface. Its address must
    // be known before Open is called on the header manager.
    std::vector<uint8_t> map(TableMapSize, 0);
    HeaderMgr->MapAddress = HeaderInterface->AllocateNewAddress(TableMapSize, map.data());
    HeaderMgr->BaseTableId = IsSystem ? 1024 : 1;
    HeaderMgr->Open(HeaderInterface.get());
}

// All refusals come before AddTable, so a rejected call leaves the map unchanged. No index roots
// are made here, unlike for a table in the file.
int32_t TMemoryTableDefMgr::CreateTableDef(const std::string& Name, TTableDef& Def) {
    const char* caller = "MemoryTableDefMgr.CreateTableDef";
    if (!Def.Memory) RaiseUdbError(UDBERR_INVALIDOBJECT, caller, Name);
    if (SharedDef(Name)) RaiseUdbError(UDBERR_OBJECTEXISTS, caller, Name);
    if (!HeaderMgr) RaiseUdbError(UDBERR_NOTINITIALIZED, caller);
    int32_t id = HeaderMgr->AddTable(Def.InternalIndexDefs.Count());
    TTableDef& shared = AddSharedDef(Def);
    shared.TableID = Def.TableID = id;
    // The flag is the identifier shifted up by four bits, so table 3 gets 48.
    shared.OwnerFlag = static_cast<uint32_t>(id) * 16;
    return 0;
}

void TMemoryTableDefMgr::OpenTableDefConnection(const std::string& Name, TTableDef& Def) {
    TTableDef* shared = SharedDef(Name);
    if (!shared)
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, "TMemoryTableDefMgr.OpenTableDefConnection", Name);
    // Only the first connection opens the interfaces; later ones share them. They also stay open
    // when the count falls back to zero, so a reconnection finds the same data.
    if (!shared->InterfacesOpen) {
        if (!shared->TableHeader) shared->TableHeader = HeaderMgr->OpenTable(shared->TableID);
        shared->InternalOpen(nullptr);
    }
    // The caller receives the whole definition, since a memory table is described nowhere but in
    // this list. The interfaces and the header are then lent to it as plain pointers.
    Def.Assign(*shared);
    Def.IndexInterface = shared->IndexInterface;
    Def.BlobInterface = shared->BlobInterface;
    Def.RecordInterface = shared->RecordInterface;
    Def.TableHeader = shared->TableHeader;
    // Counted last, so a failed open leaves the count as it was.
    ++shared->ConnectionCount;
}

void TMemoryTableDefMgr::CloseTableDefConnection(int32_t TableId) {
    int32_t i = IndexOfTableId(TableId);
    if (i < 0)
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, "MemoryTableDefMgr.CloseTableDefConnection",
                      rtl::IntToStr(TableId));
    // The data stays until the table is deleted or the manager cleared.
    TTableDef& shared = *TableDefs[static_cast<size_t>(i)];
    // A surplus close is ignored, and the count stops at zero.
    if (shared.ConnectionCount > 0) --shared.ConnectionCount;
}

void TMemoryTableDefMgr::DeleteTableDef(TTableDef& Def) {
    if (!HeaderMgr) RaiseUdbError(UDBERR_NOTINITIALIZED, "TMemoryTableDefMgr.DeleteTableDef");
    // Raises if another connection remains, before the map entry is touched.
    ReleaseForDelete(Def, *HeaderMgr, "TMemoryTableDefMgr.DeleteTableDef");
    HeaderMgr->DeleteTable(Def.TableID);
    Def.TableID = 0;
}

// The request is not looked at: a memory table is refused whatever it asks for.
void TMemoryTableDefMgr::RestructureTableDef(TTableDef& Def, const TRestructureRequest&) {
    RaiseUdbError(UDBERR_TABLETYPE, "TMemoryTableDefMgr.RestructureTableDef", Def.TableName);
}

void TMemoryTableDefMgr::Clear() {
    // The tables and headers go first, because they live in the block storage that is closed next.
    CloseAllShared(HeaderMgr.get());
    if (HeaderInterface) HeaderInterface->Close();
}

// ---- tables in the file ----

TDiskTableDefMgr::TDiskTableDefMgr(TBaseIOInterface* HeaderInterface, uint32_t MapAddress,
                                   bool IsSystem)
    : MapAddress(MapAddress), HeaderInterface(HeaderInterface) {
    // The parameter hides the member of the same name, so the assignment needs the explicit this.
    this->IsSystem = IsSystem;
}

TDiskTableDefMgr::~TDiskTableDefMgr() {
    Clear();
}

void TDiskTableDefMgr::Initialize() {
    const char* caller = "TDiskTableDefMgr.InternalInitHeaderMgr";
    Clear();
    if (!HeaderInterface) RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller);
    if (MapAddress == 0) RaiseUdbError(UDBERR_NOTINITIALIZED, caller);
    if (HeaderMgr) return;
    // The manager is built in a local and stored only once Open has succeeded. After a failure
    // HeaderMgr stays null, and the other methods report that it is not initialized.
    auto headers = std::make_unique<TTableHeaderMgr>();
    headers->MapAddress = MapAddress;
    headers->BaseTableId = IsSystem ? 1024 : 1;
    headers->Open(HeaderInterface);
    HeaderMgr = std::move(headers);
}

int32_t TDiskTableDefMgr::CreateTableDef(const std::string& Name, TTableDef& Def) {
    const char* caller = "TDiskTableDefMgr.CreateTableDef";
    if (Def.Memory) RaiseUdbError(UDBERR_INVALIDOBJECT, caller, Name);
    if (SharedDef(Name)) RaiseUdbError(UDBERR_OBJECTEXISTS, caller, Name);
    if (!HeaderMgr) RaiseUdbError(UDBERR_NOTINITIALIZED, caller);
    int32_t id = HeaderMgr->AddTable(Def.InternalIndexDefs.Count());
    TTableDef& shared = AddSharedDef(Def);
    shared.TableID = id;
    shared.OwnerFlag = static_cast<uint32_t>(id) * 16;
    try {
        CreateIndexRoots(shared);
    } catch (...) {
        // No half-made table stays in the map.
        RemoveSharedDef(shared);
        HeaderMgr->DeleteTable(id);
        throw;
    }
    // Set only on success, so a failed creation leaves the caller's identifier as it was. The
    // shared definition remains in the list, unconnected, for the first OpenTableDefConnection to
    // find.
    Def.TableID = id;
    return 0;
}

// Gives each index an empty tree consisting of one leaf, and records its root and depth in the
// table's header. The table must already be in the map. The header and node interface are given
// back on success and on failure alike.
void TDiskTableDefMgr::CreateIndexRoots(TTableDef& Def) {
    TTableHeader* header = HeaderMgr->OpenTable(Def.TableID);
    TDiskIOInterface nodes;
    nodes.DiskMgr = HeaderInterface->DiskMgr;
    nodes.GlobalHeaderItem = ghiIndexNodeFirstEmpty;
    nodes.BlockSize = IndexNodeSize;
    nodes.Usage = BlockUsageIndexNodes;
    nodes.TableId = static_cast<uint16_t>(Def.TableID);
    nodes.Flags = Def.PageFlags();
    try {
        nodes.Open();
        // An empty leaf is all zeros except for the leaf mark, and the same buffer serves for
        // every index.
        std::vector<uint8_t> leaf(IndexNodeSize, 0);
        StoreBlockInt(leaf.data() + NodeLeafOffset, 1);
        for (int32_t i = 0; i < Def.InternalIndexDefs.Count(); ++i) {
            // The slot is the definition's IndexSequence, not its place in the list: a first
            // definition with sequence 2 gets its root in slot 2.
            int32_t slot = Def.InternalIndexDefs.Items(i)->IndexSequence;
            header->SetIndexRoot(slot, nodes.AllocateNewAddress(IndexNodeSize, leaf.data()));
            header->SetIndexDepth(slot, 1);
        }
        header->WriteHeader();
    } catch (...) {
        // The error goes on to CreateTableDef, which takes the table out of the map again.
        nodes.Close();
        HeaderMgr->CloseTable(header);
        throw;
    }
    nodes.Close();
    HeaderMgr->CloseTable(header);
}

void TDiskTableDefMgr::OpenTableDefConnection(const std::string& Name, TTableDef& Def) {
    if (!HeaderMgr)
        RaiseUdbError(UDBERR_NOTINITIALIZED, "TDiskTableDefMgr.OpenTableDefConnection", Name);
    TTableDef* shared = SharedDef(Name);
    // When nobody has the table open, the shared definition is copied from Def, which must
    // therefore already hold the table's full definition and identifier.
    if (!shared) shared = &AddSharedDef(Def);
    if (!shared->InterfacesOpen) {
        try {
            if (!shared->TableHeader) shared->TableHeader = HeaderMgr->OpenTable(shared->TableID);
            shared->InternalOpen(HeaderInterface->DiskMgr);
        } catch (...) {
            // A definition nobody could open is not kept.
            if (shared->ConnectionCount == 0) {
                shared->CloseInterfaces();
                if (shared->TableHeader) HeaderMgr->CloseTable(shared->TableHeader);
                RemoveSharedDef(*shared);
            }
            throw;
        }
    }
    // Only the pointers are lent. Unlike for memory tables, the rest of Def stays as the caller
    // supplied it.
    Def.IndexInterface = shared->IndexInterface;
    Def.BlobInterface = shared->BlobInterface;
    Def.RecordInterface = shared->RecordInterface;
    Def.TableHeader = shared->TableHeader;
    ++shared->ConnectionCount;
}

void TDiskTableDefMgr::CloseTableDefConnection(int32_t TableId) {
    int32_t i = IndexOfTableId(TableId);
    if (i < 0)
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, "TDiskTableDefMgr.CloseTableDefConnection",
                      rtl::IntToStr(TableId));
    TTableDef& shared = *TableDefs[static_cast<size_t>(i)];
    // With two connections the count falls to 1 and everything stays open. The last close, from 1
    // to 0, gives up the interfaces, the header and the shared definition.
    if (--shared.ConnectionCount > 0) return;
    shared.CloseInterfaces();
    if (shared.TableHeader) HeaderMgr->CloseTable(shared.TableHeader);
    shared.TableHeader = nullptr;
    RemoveSharedDef(shared);
}

void TDiskTableDefMgr::DeleteTableDef(TTableDef& Def) {
    if (!HeaderMgr) RaiseUdbError(UDBERR_NOTINITIALIZED, "TDiskTableDefMgr.DeleteTableDef");
    int32_t id = Def.TableID;
    ReleaseForDelete(Def, *HeaderMgr, "TDiskTableDefMgr.DeleteTableDef");
    // The table's pages go with it: a later table given the same identifier
    // must not find the old records, nodes and blobs as its own.
    HeaderInterface->DiskMgr->FreeTablePages(id, 0, false);
    // The identifier is given back only after its pages have been freed.
    HeaderMgr->DeleteTable(id);
    Def.TableID = 0;
}

void TDiskTableDefMgr::RestructureTableDef(TTableDef& Def, const TRestructureRequest& Request) {
    const char* caller = "TDiskTableDefMgr.RestructureTableDef";
    if (Def.Memory) RaiseUdbError(UDBERR_INVALIDOBJECT, caller, Def.TableName);
    if (!Def.TableHeader || !Def.RecordInterface || !Def.IndexInterface)
        RaiseUdbError(UDBERR_NOTINITIALIZED, caller, Def.TableName);
    bool recordsChanged = Request.RecordsChanged;
    // New record layouts always need new indexes, since keys are cut from the record bytes.
    bool indexesChanged = recordsChanged || Request.IndexesChanged();
    int32_t count = Def.InternalIndexDefs.Count();
    int32_t headerSize = HeaderBlockSize(count);
    // Kept records keep their keys: the new indexes are built from them
    // (left empty they would hide every row), and tried in memory first so
    // that a key violation changes nothing.
    std::vector<TStoredRecord> records;
    if (indexesChanged && !recordsChanged) {
        // Keys are read at the offsets held in the key fields, so these are tied to the table
        // fields before any key is built.
        LinkKeyFieldsToFields(Def.KeyFields, Def.InternalFields);
        records = LiveRecords(Def);
        TrialIndexes(Def, records);
    }
    TTableHeader& header = *Def.TableHeader;
    // Values the request does not supply are taken from the old header now, before the buffer is
    // resized, and stored again afterwards.
    uint32_t lastAutoInc = Request.LastAutoInc.value_or(header.GetLastAutoInc());
    uint32_t item28 = Request.Item28.value_or(header.GetItem28());
    uint32_t item32 = Request.Item32.value_or(header.GetItem32());
    if (indexesChanged) {
        uint32_t id = header.GetTableId();
        header.ResizeBuffer(headerSize, recordsChanged);
        header.SetTableId(id);
        // The stored count is at least 1, even for a table without indexes.
        header.SetIndexCount(static_cast<uint32_t>(std::max(count, 1)));
    }
    header.SetLastAutoInc(lastAutoInc);
    header.SetItem28(item28);
    header.SetItem32(item32);
    // On this path no records were collected, so the indexes below are built empty, matching the
    // emptied table.
    if (recordsChanged) Def.RecordInterface->Empty(false);
    if (indexesChanged) {
        // The remembered start of the empty-node list is dropped before the trees are rebuilt.
        Def.IndexInterface->FirstEmpty = 0;
        Def.IndexInterface->FirstEmptyValid = false;
        FillIndexes(Def, *Def.IndexInterface, header, records);
    }
    // Written once, after the kept values and the new index roots are all in the buffer.
    header.WriteHeader();
}

void TDiskTableDefMgr::Clear() {
    // The header manager object itself is kept, so a later Initialize does not build another.
    CloseAllShared(HeaderMgr.get());
}

} // namespace udb
