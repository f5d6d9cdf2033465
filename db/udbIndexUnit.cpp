// Index definitions, the live index items with their trees, and the index
// manager that opens, empties and finds a table's indexes.
#include "udbIndexUnit.h"

#include "platform/rtl/CodePage.h"

namespace udb {

namespace {}

const char* const RecordIdKeyFieldName = "_RecordId";

// ---- Definitions ----

RTL_DEFINE_CLASS(TInternalIndexDef, rtl::TCollectionItem);

void TInternalIndexDef::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TInternalIndexDef*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    IndexSequence = source->IndexSequence;
    IndexName = source->IndexName;
    Unique = source->Unique;
    Primary = source->Primary;
    Hidden = source->Hidden;
    Maintained = source->Maintained;
    Memory = source->Memory;
    MaximumKeySize = source->MaximumKeySize;
    KeyDataOffset = source->KeyDataOffset;
    IndexPageSize = source->IndexPageSize;
    IndexKeyType = source->IndexKeyType;
}

// The scan returns the first match in collection order, so of two definitions whose names differ
// only in case the later one is never found.
TInternalIndexDef* TInternalIndexDefs::FindIndexDef(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->IndexName, name)) return Items(i);
    return nullptr;
}

// The work is done on own, a private list of this index's fields in table order. That lets
// CheckIndexLayout raise before the table's list or the definition has been touched.
void PrepareIndexDef(TInternalIndexDef& def, TKeyFields& tableKeyFields) {
    TKeyFields own;
    bool hasHidden = false;
    for (int32_t i = 0; i < tableKeyFields.Count(); ++i) {
        const TKeyFieldItem& field = *tableKeyFields.Items(i);
        if (!rtl::AnsiSameText(field.IndexName, def.IndexName)) continue;
        own.Add()->Assign(field);
        hasHidden = hasHidden || field.Hidden;
    }
    TKeyFieldItem* id = nullptr;
    // The hasHidden test keeps a second call from adding a second identifier field. An index
    // without key fields gets none either, so the layout check below still sees it as empty and
    // refuses it.
    if (!def.Unique && !def.Primary && !hasHidden && own.Count() > 0) {
        id = own.Add();
        id->FieldName = RecordIdKeyFieldName;
        id->DataType = data::ftInteger;
        id->FieldSize = 4;
        id->RecBufOffset = RecordIdOffset;
        id->NullFlagOffset = 0; // the record identifier is never null
        // No table field stands behind this one, so FieldNumber() answers -1 for it as long as it
        // is not linked.
        id->PhysicalFieldNo = -1;
        id->IndexName = def.IndexName;
        id->Hidden = true;
        // The item is already in own, so with two visible fields the count is 3 and the identifier
        // gets KeyIndex 2.
        id->KeyIndex = own.Count() - 1;
    }
    // The sizes are taken after the identifier was added, because it needs its own bit and bytes.
    // Seven visible fields plus the identifier make 8, and 8 div 8 + 1 gives a 2-byte bitmap.
    int32_t keyDataOffset = NullBitmapSizeFor(own.Count());
    // KeySize() already holds the 10 bytes before the bitmap. One 4-byte field plus the 4-byte
    // identifier give 10 + 8 = 18, and a 1-byte bitmap makes the entry 19 bytes.
    int32_t maximumKeySize = own.KeySize() + keyDataOffset;
    CheckIndexLayout(def.IndexName, own, maximumKeySize, keyDataOffset, IndexNodeSize);
    // Only a definition that passed changes anything.
    if (id) tableKeyFields.Add()->Assign(*id);
    def.IndexPageSize = IndexNodeSize;
    def.KeyDataOffset = keyDataOffset;
    def.MaximumKeySize = maximumKeySize;
}

void LinkKeyFieldsToFields(TKeyFields& keyFields, const TInternalFields& fields) {
    for (int32_t i = 0; i < keyFields.Count(); ++i) {
        TKeyFieldItem& key = *keyFields.Items(i);
        const TInternalFieldItem* field = fields.FindField(key.FieldName);
        // A miss also overwrites an earlier link; FieldNumber() then falls back to
        // PhysicalFieldNo.
        key.LinkedFieldIndex = field ? field->FieldIndex : -1;
    }
}

// ---- Index items ----

TIndexItem::TIndexItem() : Tree(std::make_unique<TBTree>()) {}
TIndexItem::~TIndexItem() = default;

RTL_DEFINE_CLASS(TIndexItem, rtl::TCollectionItem);

// The Tree is not copied in either case: each item keeps its own, which has to be opened
// separately.
void TIndexItem::Assign(const rtl::TPersistent& Source) {
    if (auto* def = dynamic_cast<const TInternalIndexDef*>(&Source)) {
        IndexSequence = def->IndexSequence;
        IndexName = def->IndexName;
        Unique = def->Unique;
        Primary = def->Primary;
        Hidden = def->Hidden;
        Maintained = def->Maintained;
        Memory = def->Memory;
        MaximumKeySize = def->MaximumKeySize;
        KeyDataOffset = def->KeyDataOffset;
        IndexPageSize = def->IndexPageSize;
        IndexKeyType = def->IndexKeyType;
        // A definition carries no key fields, so AssignKeyFields must run on the manager before
        // this item can be opened. Root and Depth keep their values here.
        KeyFields.Clear();
    } else if (auto* item = dynamic_cast<const TIndexItem*>(&Source)) {
        IndexSequence = item->IndexSequence;
        IndexName = item->IndexName;
        Unique = item->Unique;
        Primary = item->Primary;
        Hidden = item->Hidden;
        Maintained = item->Maintained;
        Memory = item->Memory;
        MaximumKeySize = item->MaximumKeySize;
        KeyDataOffset = item->KeyDataOffset;
        IndexPageSize = item->IndexPageSize;
        IndexKeyType = item->IndexKeyType;
        KeyFields.Assign(item->KeyFields);
        Root = item->Root;
        Depth = item->Depth;
    } else {
        TCollectionItem::Assign(Source);
    }
}

// The result is nullptr when the item belongs to no collection or to one of another class;
// PrepareTree turns that into an error.
TIndexManager* TIndexItem::Manager() const {
    return dynamic_cast<TIndexManager*>(Collection());
}

// Open and CreateEmpty both start here, since the tree reaches blocks, sort order and root only
// through what is set below.
void TIndexItem::PrepareTree() {
    TIndexManager* manager = Manager();
    if (!manager || !manager->IOInterface)
        RaiseUdbError(UDBERR_INTERNAL, "TIndexItem.Open", "IO Interface is unassigned");
    Tree->IOInterface = manager->IOInterface;
    Tree->CompareString = manager->CompareString;
    // Clamping keeps a stored size above INT32_MAX from turning negative in the signed NodeSize.
    Tree->NodeSize = static_cast<int32_t>(std::min<uint32_t>(IndexPageSize, INT32_MAX));
    // The tree works directly on this item's Root and Depth, so a new root shows up here at once,
    // and a root reread from the header reaches an open tree without reopening it.
    Tree->RootRef = &Root;
    Tree->DepthRef = &Depth;
    // Every record got the next record identifier; one more is being added
    // while its keys go in.
    Tree->KeyLimit = [manager]() -> int64_t {
        // The limit is computed at each call, so it grows with the table: a last identifier of 100
        // allows 101 keys. Widening to 64 bits before adding keeps the sum from overflowing.
        return manager->TableHeader ? int64_t(manager->TableHeader->GetLastRecordId()) + 1
                                    : INT32_MAX;
    };
}

void TIndexItem::Open() {
    PrepareTree();
    // Even an empty tree has a root block and Depth 1, so a zero means the roots were neither
    // created nor read from the header.
    if (Root == 0 || Depth == 0)
        RaiseUdbError(UDBERR_INTERNAL, "TIndexItem.Open", "Not initialized");
    // The tree gets its own copy of the key fields, so later changes to the item's list do not
    // reach it. Fields, bitmap size and entry size must all be in place before Tree->Open(), which
    // checks them as one layout.
    Tree->KeyFields.Assign(KeyFields);
    Tree->KeyFields.NullBitmapSize = KeyDataOffset;
    Tree->MaxKeySize = MaximumKeySize;
    Tree->Open();
    KeyScratch.assign(MaximumKeySize + 1, 0);
}

// The item's key fields go too, so opening it again needs AssignKeyFields first. Root and Depth
// stay.
void TIndexItem::Close() {
    Tree->Close();
    Tree->KeyFields.Clear();
    KeyFields.Clear();
    KeyScratch.clear();
}

// CreateRoot fills Root and Depth through the references set by PrepareTree. The tree is closed
// again afterwards, and the item's KeyFields are untouched, so Open can follow.
void TIndexItem::CreateEmpty() {
    Root = 0;
    Depth = 0;
    PrepareTree();
    Tree->CreateRoot();
    Tree->Close();
}

// The key must already be built and searched for: this call only puts the address into it, and
// Insert uses the place the last search found.
int32_t TIndexItem::AddKey(uint32_t recordAddress) {
    Tree->SetKeyAddress(recordAddress);
    return Tree->Insert();
}

void TIndexItem::CheckFoundNames(uint32_t address, const char* caller) {
    if (GetRecordAddress() == address) return;
    RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                  "Index " + IndexName + " names another record under the key of the record at " +
                      rtl::IntToStr(int64_t(address)));
}

// At most one of the loops runs, and a count of 0 succeeds without moving. Steps made before a
// failure are not undone: MoveBy(-2) with one entry before the cursor moves back once and answers
// false.
bool TIndexItem::MoveBy(int32_t count) {
    for (; count > 0; --count)
        if (!Tree->Next()) return false;
    for (; count < 0; ++count)
        if (!Tree->Prior()) return false;
    return true;
}

// ---- Index manager ----

void TIndexManager::Assign(const rtl::TPersistent& Source) {
    if (auto* manager = dynamic_cast<const TIndexManager*>(&Source)) {
        // Without this test, Clear() would empty the source before it is copied.
        if (manager == this) return;
        Clear();
        for (int32_t i = 0; i < manager->Count(); ++i)
            Add()->Assign(*manager->Items(i));
    } else if (auto* defs = dynamic_cast<const TInternalIndexDefs*>(&Source)) {
        Clear();
        for (int32_t i = 0; i < defs->Count(); ++i)
            Add()->Assign(*defs->Items(i));
    } else {
        TCollection::Assign(Source);
    }
}

void TIndexManager::AssignKeyFields(const TKeyFields& keyFields) {
    const char* caller = "TIndexManager.AssignKeyFields";
    // Starting from empty lists lets the call be repeated without doubling the fields.
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->KeyFields.Clear();
    for (int32_t i = 0; i < keyFields.Count(); ++i) {
        const TKeyFieldItem& field = *keyFields.Items(i);
        TIndexItem* index = FindIndex(field.IndexName);
        if (!index) RaiseUdbError(UDBERR_NOSUCHINDEX, caller, field.IndexName);
        if (field.DataType == data::ftString && field.SizeMarkerOffset == 0)
            RaiseUdbError(UDBERR_INTERNAL, caller, "KeyBuffers invalid");
        index->KeyFields.Add()->Assign(field);
    }
    // Each index must have received at least one field, which catches definitions and key fields
    // that do not belong together.
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->KeyFields.Count() == 0)
            RaiseUdbError(UDBERR_INTERNAL, caller, "KeyBuffers invalid");
}

// Items, key fields, interface and table header must be set beforehand. Roots are read first
// because TIndexItem::Open refuses a zero Root or Depth.
void TIndexManager::Open() {
    if (!CompareString)
        RaiseUdbError(UDBERR_INTERNAL, "TIndexManager.Open", "Sort function not assinged");
    ReadRootsFromHeader(true);
    NonHiddenCount = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->Open();
        if (!Items(i)->Hidden) ++NonHiddenCount;
    }
}

// Items are closed while the interface is still set, then removed. Before the next Open the
// manager needs its items, key fields and interface again; the header, comparison and current name
// remain.
void TIndexManager::Close() {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->Close();
    Clear();
    NonHiddenCount = 0;
    IOInterface = nullptr;
}

void TIndexManager::CreateIndexes() {
    const char* caller = "TIndexManager.CreateIndexes";
    if (!IOInterface) RaiseUdbError(UDBERR_INTERNAL, caller, "IO Interface is unassigned");
    UDB_ASSERT(TableHeader != nullptr, "IndexManager table header = nil");
    // The old trees go first: every node block of the table's indexes.
    IOInterface->Empty(true);
    if (IOInterface->DiskMgr) {
        // The value is reread after Empty and before the first CreateEmpty, so that the new roots
        // are not made with one from before the emptying.
        IOInterface->FirstEmpty =
            IOInterface->DiskMgr->GlobalHdr->GlobalInterfaceGetHdrItem(ghiIndexNodeFirstEmpty);
        IOInterface->FirstEmptyValid = true;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TIndexItem& index = *Items(i);
        index.CreateEmpty();
        // The slot is IndexSequence, not the position in this collection: an item at position 0
        // with sequence 3 writes slot 3.
        TableHeader->SetIndexRoot(index.IndexSequence, index.Root);
        TableHeader->SetIndexDepth(index.IndexSequence, static_cast<uint16_t>(index.Depth));
    }
}

void TIndexManager::ReadRootsFromHeader(bool invalidate) {
    // A table without indexes may come here with no table header set.
    if (Count() == 0) return;
    UDB_ASSERT(TableHeader != nullptr, "IndexManager table header = nil");
    for (int32_t i = 0; i < Count(); ++i) {
        TIndexItem& index = *Items(i);
        // An open tree must drop its loaded nodes, or it would go on reading the old contents
        // under the new root.
        if (invalidate && index.Tree->IsOpen()) index.InvalidateNodes();
        index.Root = TableHeader->GetIndexRoot(index.IndexSequence);
        index.Depth = TableHeader->GetIndexDepth(index.IndexSequence);
    }
}

void TIndexManager::WriteRootsToHeader() {
    UDB_ASSERT(Count() == 0 || TableHeader != nullptr, "IndexManager table header = nil");
    for (int32_t i = 0; i < Count(); ++i) {
        TIndexItem& index = *Items(i);
        TableHeader->SetIndexRoot(index.IndexSequence, index.Root);
        // The header stores 16 bits, which is ample for a depth limited to MaxTreeDepth, 32.
        TableHeader->SetIndexDepth(index.IndexSequence, static_cast<uint16_t>(index.Depth));
    }
}

// LastFound is only a hint: the bounds and name tests make a stale value harmless after items were
// removed or replaced. This const method writes it, so calls from several threads need the same
// locking as a change.
TIndexItem* TIndexManager::FindIndex(const std::string& name) const {
    // A cursor asks with the name it was given: the same bytes, mostly.
    if (LastFound < Count() && (Items(LastFound)->IndexName == name ||
                                rtl::AnsiSameText(Items(LastFound)->IndexName, name)))
        return Items(LastFound);
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(Items(i)->IndexName, name)) {
            LastFound = i;
            return Items(i);
        }
    return nullptr;
}

// SetCurrentIndexName does not check the name, so an unknown one is first reported here. The
// result is never nullptr.
TIndexItem* TIndexManager::CurrentIndex() const {
    TIndexItem* index = FindIndex(CurrentIndexName);
    if (!index) RaiseUdbError(UDBERR_NOSUCHINDEX, "TIndexManager.CurrentIndex", CurrentIndexName);
    return index;
}

TIndexItem* TIndexManager::FindIndexForFields(const std::vector<std::string>& fieldNames,
                                              bool caseSensitiveOnly) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TKeyFields& keys = Items(i)->KeyFields;
        // Longer indexes qualify, so City and Name also match an index on City, Name and the
        // hidden identifier. An empty list of names matches the first index.
        if (keys.Count() < int32_t(fieldNames.size())) continue;
        bool match = true;
        for (size_t k = 0; match && k < fieldNames.size(); ++k) {
            const TKeyFieldItem& key = *keys.Items(static_cast<int32_t>(k));
            // Only the compared leading fields count for caseSensitiveOnly; a case-insensitive
            // field after them does not rule the index out. Descending is not considered.
            match = rtl::AnsiSameText(key.FieldName, fieldNames[k]) &&
                    !(caseSensitiveOnly && key.CaseInsensitive);
        }
        if (match) return Items(i);
    }
    return nullptr;
}

} // namespace udb
