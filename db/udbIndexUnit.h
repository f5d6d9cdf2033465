// B-tree indexes: the stored form of index nodes and key entries, keys built
// from records and from values and compared per field type, sort order, null
// order and direction; the B-tree of one index (searches in six modes, record
// numbers in key order, insertion with splits, deletion with balancing and
// merging, range collection); and the index definitions with the manager
// that opens a table's indexes. The root of a tree never moves. Damaged
// nodes and definitions fail with the engine's corruption and limit codes,
// never a crash, an endless walk or a huge allocation.
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "udbBlockUse.h"
#include "udbCommon.h"
#include "udbDataUnit.h"
#include "udbInterfaceUnit.h"
#include "udbNodeHead.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- Stored form ----
//
// Node: 32-bit leaf flag (1 leaf, 0 interior), 32-bit bytes used in the entry
// area, next and prior leaf addresses, then the entries packed from byte 16.
// Entry: 16-bit length (always the index's MaximumKeySize), 32-bit subtree
// count (interior) or 0 (leaf), 32-bit child or record address, the null
// bitmap (first key field in the high bit of the first byte; a set bit means
// the field has a value), then the values of the non-null key fields: a text
// as a 16-bit byte count and its bytes, any other type in its data size.

constexpr int32_t IndexNodeSize = 4096; // the only node size
enum : int32_t {
    EntryLengthOffset = 0,
    EntryCountOffset = 2,
    EntryAddressOffset = 6,
    EntryBitmapOffset = 10,
};
// A search key unpacks at most this many key fields.
constexpr int32_t MaxKeyFieldCount = 32;
// The text comparison reads at most 255 bytes of a text.
constexpr int32_t MaxKeyTextSize = 255;
// The data-set layer's range and scratch key buffers hold 500 bytes.
constexpr int32_t MaxKeyBufferSize = 500;
// More levels than a 32-bit count of records can need.
constexpr int32_t MaxTreeDepth = 32;
// The hidden trailing key field that keeps the keys of a non-unique index
// distinct: the record identifier from the record header.
extern const char* const RecordIdKeyFieldName;

enum : int32_t {
    UDBERR_INDEXCORRUPT = 0x2305,     // 8965 "Index is corrupt"
    UDBERR_KEYSIZE = 0x2582,          // 9602 "Key size too large"
    UDBERR_TOOMANYKEYFIELDS = 0x2583, // 9603 "Too many fields in index"
    UDBERR_FIELDLENGTH = 0x2586,      // 9606 "The field length is invalid"
    UDBERR_KEYVIOL = 0x2601,          // 9729 "Key violation "
    UDBERR_OUTOFRANGE = 0x2701,       // 9985 "Number out of range (e.g field no)"
    UDBERR_NOSUCHINDEX = 0x270D,      // 9997 "Index does not exist"
    UDBERR_INVALIDFIELDTYPE = 0x2710, // 10000 "Invalid field type"
};

// Search modes of TBTree::SearchKey.
enum : int32_t {
    smLess = 0,           // the last entry less than the key
    smLessOrEqual = 1,    // the last entry not greater than the key
    smEqual = 2,          // an entry equal to the key (the first of equals)
    smGreaterOrEqual = 3, // the first entry not less than the key
    smGreater = 4,        // the first entry greater than the key
    smNearest = 5,        // the first not less, else the last entry
};

// Per key field: 1 compare the value, 0 the key sorts before every entry
// with the same leading fields, 2 after them. Empty: compare every field.
using TForceList = std::vector<int32_t>;
// A text comparison of a sort order (CompareAnsiKeys, CompareAsciiKeys).
using TCompareKeysFunc = int (*)(const uint8_t*, const uint8_t*, int32_t, bool, bool, int32_t);

// ---- Key fields ----

class TKeyFieldItem : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    // Copies every published property and the field number; a text field
    // without a size marker fails the consistency check.
    void Assign(const rtl::TPersistent& Source) override;

    // LinkedFieldIndex when set, else PhysicalFieldNo.
    int32_t FieldNumber() const {
        return LinkedFieldIndex >= 0 ? LinkedFieldIndex : PhysicalFieldNo;
    }
    bool IsText() const { return DataType == data::ftString || DataType == data::ftWideString; }

    std::string FieldName;
    data::TFieldType DataType = data::ftUnknown;
    int32_t FieldSize = 0;
    bool CaseInsensitive = false;
    bool Descending = false;
    bool IsVariable = false;
    int32_t RecBufOffset = 0;     // the field's data in the record
    int32_t NullFlagOffset = 0;   // 0: the value is always present (record header items)
    int32_t SizeMarkerOffset = 0; // text fields only
    int32_t PhysicalFieldNo = 0;
    std::string IndexName;
    bool Hidden = false;
    int32_t KeyIndex = 0;
    int32_t LinkedFieldIndex = -1; // FieldIndex of the table field of that name
};

class TKeyFields : public rtl::TCollection {
public:
    TKeyFields() : TCollection(TKeyFieldItem::StaticClass()) {}

    TKeyFieldItem* Add() { return static_cast<TKeyFieldItem*>(TCollection::Add()); }
    TKeyFieldItem* Items(int32_t index) const {
        return static_cast<TKeyFieldItem*>(GetItem(index));
    }
    void Assign(const rtl::TPersistent& Source) override;
    // By FieldName, ignoring case; nullptr when none.
    TKeyFieldItem* FindKeyField(const std::string& name) const;
    int32_t CountForIndex(const std::string& indexName) const;
    // 10 + the stored sizes of the fields' values: without the null bitmap.
    int32_t KeySize() const;

    int32_t NullBitmapSize = 0;
};

// The stored size of a key field's value at its largest: a text's count and
// bytes, any other type's data size.
int32_t KeyValueSize(const TKeyFieldItem& field);
// The null bitmap size of a key of fieldCount fields: fieldCount div 8 + 1.
int32_t NullBitmapSizeFor(int32_t fieldCount);
// Refuses key fields and sizes that the node format and the search buffers
// cannot hold: no or more than 32 key fields, a type that is not a key type,
// a text longer than 255 bytes, entries larger than 500 bytes or smaller than
// their fields, a node size other than 4096.
void CheckIndexLayout(const std::string& indexName, const TKeyFields& keyFields,
                      int32_t maximumKeySize, int32_t keyDataOffset, uint32_t indexPageSize);

// ---- Search keys and nodes ----

// One key value as a comparison reads it: where its bytes are, how many.
struct TKeyValue {
    const uint8_t* Data = nullptr;
    int32_t Size = 0;
    bool Present = false;
};

// The tree's search key unpacked once, so that probing a node compares
// native values without re-reading the key's layout.
class TOptimizedSearchKey {
public:
    std::array<TKeyValue, MaxKeyFieldCount> Values{};
    std::array<int32_t, MaxKeyFieldCount> Force{}; // force value - 1: non-zero decides
};

class TBTree;

// A key search costs about as much as walking this many index entries.
constexpr size_t EntriesPerSearch = 16;

// The entries a range walk met, kept in the order of the addresses it
// collected while there are no more than Limit of them, so that the rows
// read from those addresses can be held against the keys that named them.
struct TCollectedEntries {
    explicit TCollectedEntries(size_t limit) : Limit(limit) {}
    // As many entries as rows of a table of recordCount that cost no more
    // to look up than walking the whole index.
    static TCollectedEntries WorthChecking(int32_t recordCount) {
        return TCollectedEntries(size_t(std::max(recordCount, 0)) / EntriesPerSearch);
    }
    size_t Limit;
    size_t Size = 0; // bytes of one entry
    std::vector<uint8_t> Bytes;
    bool Whole = true; // false once the run outgrew Limit
    size_t Count() const { return Size ? Bytes.size() / Size : 0; }
    const uint8_t* At(size_t i) const { return Bytes.data() + i * Size; }
};

// One node block in memory. A block that the interface shares (memory
// tables) is read in place and copied into Buffer only when the node is
// changed; it is checked once after each write of it, not at every visit.
class TNode : public TUdbObject, private TBlockUse {
public:
    void Setup(TBTree* tree, TBaseIOInterface* io, int32_t size);
    // Reads the block unless it is already here; a damaged node (bad leaf
    // flag, used bytes beyond the node or not whole entries, an entry of
    // another length) is refused with the corruption code.
    void Load(uint32_t address);
    // Takes the address without reading, clearing the buffer when it differs.
    void SetAddress(uint32_t address);
    // Forgets the block, so that the next Load reads it again; the bytes
    // stay readable until then.
    void Forget() { Address = 0; }
    // The node's bytes: the shared block or Buffer.
    const uint8_t* Bytes() const { return Shared ? Shared->Bytes.data() : Buffer.data(); }
    // The bytes to change: Buffer, holding the shared block's bytes first.
    uint8_t* MutableBytes();
    void Write();
    void Clear();
    void CopyFrom(const TNode& other);

    void SetLeaf(bool flag);
    bool IsLeaf() const;
    int32_t Used() const;
    bool IsEmpty() const { return Used() == 0; }
    bool IsFull() const;
    bool IsUnderfull() const;
    int32_t EntryCount() const { return Used() / MaxKeySize; }
    uint32_t GetNext() const;
    void SetNext(uint32_t address);
    uint32_t GetPrior() const;
    void SetPrior(uint32_t address);

    bool First();
    bool Last();
    bool Next();
    bool Prior();
    void ForceCursorToPhysicalKey();
    const uint8_t* GetCurrentKey() const;
    uint32_t GetRecordAddress() const;
    void CopyCurrentKey(uint8_t* dest) const;

    // The entry starting at offset (an entry boundary inside the node).
    const uint8_t* EntryAt(int32_t offset) const;
    uint8_t* MutableEntryAt(int32_t offset);
    uint32_t EntryAddress(int32_t offset) const;
    uint32_t EntrySubtreeCount(int32_t offset) const;

    // Mode 0: the last entry start at or before offset; 1: offset when an
    // entry starts there, else -1; 2: the first entry start at or after it,
    // -1 beyond the used bytes.
    int32_t FindKeyPos(int32_t mode, int32_t offset) const;
    void InsertKey(int32_t offset, const uint8_t* entry);
    void DeleteKey(int32_t offset);
    void ReplaceKey(int32_t offset, const uint8_t* entry);
    void ReadKey(int32_t offset, uint8_t* dest) const;

    // Bisection with the tree's search key over the first fieldCount key
    // fields. Leaf: offset is the first entry not less than the key (greater
    // with afterEqual), or the used bytes; the result compares the key with
    // that entry, or with the last one. Interior: offset is the child whose
    // range holds that entry. An empty node gives offset 0 and 1.
    int32_t Search(int32_t fieldCount, bool afterEqual, int32_t& offset);

    // Moves the entries from the one holding the middle byte on into next,
    // whose block is at newAddress; leaves are relinked.
    void SplitNode(TNode& next, uint32_t newAddress);
    // This node is the left one: -1 when both together are small enough to
    // merge, 0 when they hold the same bytes, 1 after moving entries.
    int32_t BalanceNodes(TNode& right);
    // Takes other's entries after (append) or before this node's.
    void MergeNodes(TNode& other, bool append);
    // Leaf entries below the entries starting at or before upTo (all for -1).
    int64_t CountKeys(int32_t upTo = -1) const;
    // The entry where the running count of leaf entries reaches count, and
    // the count before it.
    uint32_t ChildByCount(int64_t count, int64_t& before) const;
    // Of the entries beside offset, the one with the smaller subtree.
    int32_t SmallerNeighbour(int32_t offset) const;
    // Rewrites one chain link in the 16-byte header of another leaf.
    void RelinkLeaf(uint32_t address, int32_t linkOffset, uint32_t target);

    TBTree* Tree = nullptr;
    std::vector<uint8_t> Buffer;
    TBaseIOInterface* IOInterface = nullptr; // not owned
    uint32_t Address = 0;
    int32_t NodeSize = 0;
    int32_t MaxKeySize = 0;
    int32_t Cursor = 0; // byte offset of the current entry in the entry area

private:
    void CheckOpen() const;
    const uint8_t* Entries() const { return Bytes() + NodeHeaderSize; }
    uint8_t* MutableEntries() { return MutableBytes() + NodeHeaderSize; }
    // Drops the shared block for Buffer, without taking its bytes.
    void Unshare() { Shared.reset(); }
    // The block read in place, when the interface shares it.
    std::shared_ptr<TMemoryBlock> Shared;
    void SetUsed(int32_t used);
    void Validate(const char* caller);
    // Reads the block at address into Buffer; an enciphered one only as far
    // as its header and entries, the rest cleared, and the first time its
    // page is read only the bytes its entries use (NextRanges).
    void ReadNode(uint32_t address);
    // Each entry a step further: its head and bitmap with the first text
    // count, then each text count up to the end of its values.
    void NextRanges(const uint8_t* block, std::vector<TByteRange>& ranges) override;
    // Per entry slot, the bytes of it read so far.
    std::vector<int32_t> EntryRead;
    void MoveBlock(int32_t start, int32_t delta, bool forward);
};

// An active modifier limits a search to the leading key fields: KeyFieldCount
// of them, or those before the first hidden one when it is 0 or less.
class TSearchModifier {
public:
    int32_t KeyFieldCount = 0;
    bool Active = false;
};

// The B-tree of one index.
class TBTree : public TUdbObject {
public:
    TBTree();
    ~TBTree() override;
    TBTree(const TBTree&) = delete;
    TBTree& operator=(const TBTree&) = delete;

    // Checks the layout, allocates the key buffers and the nodes.
    void Open();
    void Close();
    bool IsOpen() const { return Opened; }
    // A new empty root leaf: Root and Depth 1.
    void CreateRoot();
    // Every node forgets its block; the current entry is found again by its
    // key before the next move.
    void InvalidateNodes();

    void CopyKey(const uint8_t* source, uint8_t* dest = nullptr);
    // The record is recordSize bytes long; key fields and text sizes that do
    // not fit it are refused as corrupt.
    void SetKeyFromRecord(const uint8_t* record, int32_t recordSize,
                          const TForceList* forceList = nullptr);
    void SetKeyFromEntry(const uint8_t* entry, const TForceList* forceList = nullptr);
    // Element i is the value of key field i; missing, empty and null values
    // make null fields. A text longer than its field is refused.
    void SetKeyFromVariants(const std::vector<rtl::TVariant>& values,
                            const TForceList* forceList = nullptr);
    // The entry of a record's key, without its address.
    void BuildEntryFromRecord(uint8_t* dest, const uint8_t* record, int32_t recordSize);
    void SetKeyAddress(uint32_t address);

    // Descends to the leaf entry for the search key: the first entry not
    // less than it (greater with afterEqual), or the last entry when every
    // entry is less. Answers the sign of key - entry there; -1 when empty.
    int32_t FindKey(int32_t fieldCount, bool forceCursor, bool afterEqual = false);
    // 0 when an entry satisfying mode was found.
    int32_t SearchKey(int32_t mode, const TSearchModifier* modifier = nullptr);
    // Inserts the search key with its record address at the place the last
    // search found; an equal key is a key violation.
    int32_t Insert();
    // Deletes the entry under the cursor.
    int32_t Delete();
    bool Next();
    bool Prior();

    int32_t RecordCount(bool checkRoot);
    int32_t GetRecNo();
    uint32_t GetAddressOfRecNo(int32_t recNo);
    uint32_t GetRecordAddress();
    const uint8_t* GetCurrentKeyBuf();
    int CompareCurrentKey(const TForceList* forceList, const uint8_t* key);
    // Record addresses and numbers from the cursor on (backwards for search
    // types 0 and 1) up to and including endAddress or the end of the index;
    // entries, when given, keeps the entries that named them.
    void CollectRange(int32_t fieldCount, bool& done, TCompoundList& list, bool reverse,
                      int32_t searchType, uint32_t endAddress,
                      TCollectedEntries* entries = nullptr);
    // Entries of the current leaf around the cursor, in key order.
    int32_t FillReadAhead(int32_t direction, int32_t count, TReadAheadBuffer& buffer);

    // Key buffers in the entry format.
    void ConstructKeyBufFromRecord(const uint8_t* record, int32_t recordSize,
                                   const TForceList* forceList);
    void ConstructKeyBufFromVariants(const std::vector<rtl::TVariant>& values,
                                     const TForceList* forceList);
    // The sign of key - entry over the first fieldCount key fields (all for
    // 0 or less), forceList belonging to the key and secondForceList to the
    // entry.
    int CompareKeys(int32_t fieldCount, const TForceList* forceList, const uint8_t* entry,
                    const uint8_t* key, const TForceList* secondForceList) const;
    int CompareToOptimizedKey(int32_t fieldCount, const uint8_t* entry) const;
    // The value an entry holds for a key field (absent when it holds none).
    TKeyValue EntryValue(const uint8_t* entry, int32_t field) const;
    // How far an entry's bytes are to be read, given that its first known
    // bytes are read: up to the first text count not among them, else to the
    // end of its values, at most the whole entry. Before its bitmap is read
    // every field counts as present.
    int32_t EntryReadUpTo(const uint8_t* entry, int32_t known) const;
    // Whether an entry may end before its fixed size: only a text key
    // leaves padding that a read in part need not decipher.
    bool EntriesHavePadding() const;
    void OptimizeKeyFromEntry(const uint8_t* entry);

    TBaseIOInterface* IOInterface = nullptr;  // not owned
    std::vector<std::unique_ptr<TNode>> Path; // root first
    std::vector<int32_t> InsertPositions;
    TForceList ForceList;
    TNode SpareNode;
    int32_t NodeSize = IndexNodeSize;
    uint32_t* RootRef = nullptr;  // the index item's Root
    uint32_t* DepthRef = nullptr; // the index item's Depth
    TKeyFields KeyFields;
    int32_t MaxKeySize = 0;
    std::vector<uint8_t> TargetKey;
    std::vector<uint8_t> ScratchKey;
    std::vector<uint8_t> EntryKey;
    bool Positioned = false;
    bool PathValid = false;
    TCompareKeysFunc CompareString = nullptr;
    // The most keys the index can hold (the records its table can have);
    // a tree that claims more, or whose subtree counts disagree with their
    // nodes, is damaged, so that no walk over it outlasts the table.
    std::function<int64_t()> KeyLimit;
    TOptimizedSearchKey OptimizedKey;

private:
    struct TFieldLayout {
        data::TFieldType Type;
        int32_t FixedSize; // the data size of non-text values
        bool CaseInsensitive;
        bool Descending;
    };

    void CheckOpen(const char* caller) const;
    int32_t FieldLimit(int32_t fieldCount) const;
    int CompareValues(const TFieldLayout& field, const TKeyValue& key,
                      const TKeyValue& entry) const;
    void StartKey(const TForceList* forceList);
    void ResetPath();
    TNode& Leaf() { return *Path.back(); }
    // The root and depth to walk, checked.
    int32_t CheckedDepth(const char* caller) const;
    // Loads a node of the path (the root, or the child of the entry at the
    // stored position of the level above) and checks that it is what its
    // level needs and holds the keys its parent's entry counts.
    void LoadPathNode(int32_t level);
    // Loads a node into the spare node, always from the block.
    void LoadSpare(uint32_t address, int32_t level, int32_t depth, const char* caller);
    void CheckNodeKind(TNode& node, int32_t level, int32_t depth, const char* caller) const;
    // Moves the path to the next or prior leaf; false at the end.
    bool StepLeaf(bool forward);
    void RefreshPath();
    // Sets a parent entry to its child's first key and subtree count.
    void UpdateChildEntry(TNode& parent, int32_t offset, const TNode& child);
    void CheckInsertPosition(int32_t at);
    // Unlinks an empty non-root node from the leaf chain and frees it.
    void RemoveNode(TNode& node);
    void CollapseRoot();
    // Drops the path and the current entry after a change of the tree; the
    // nodes below the root forget their blocks when some may be freed.
    void EndChange(bool forgetNodes);
    int32_t CheckedCount(int64_t count, const char* caller) const;

    bool Opened = false;
    // The leaf's buffer holds the current entry at its cursor, even when
    // the path must be found again.
    bool HasCurrent = false;
    std::vector<TFieldLayout> Layout;
    // The record addresses of the read-ahead window being filled, sorted.
    std::vector<uint32_t> WindowAddresses;
};

// ---- Index definitions ----

class TInternalIndexDef : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    int32_t IndexSequence = 0; // the index's slot in the table header
    std::string IndexName;
    bool Unique = false;
    bool Primary = false;
    bool Hidden = false;
    bool Maintained = false;
    bool Memory = false;
    int32_t MaximumKeySize = 0;
    int32_t KeyDataOffset = 0; // the null bitmap size
    uint32_t IndexPageSize = IndexNodeSize;
    TIndexKeyType IndexKeyType = ikFixed;
};

class TInternalIndexDefs : public rtl::TCollection {
public:
    TInternalIndexDefs() : TCollection(TInternalIndexDef::StaticClass()) {}
    TInternalIndexDef* Add() { return static_cast<TInternalIndexDef*>(TCollection::Add()); }
    TInternalIndexDef* Items(int32_t index) const {
        return static_cast<TInternalIndexDef*>(GetItem(index));
    }
    // By IndexName, ignoring case; nullptr when none.
    TInternalIndexDef* FindIndexDef(const std::string& name) const;
};

// Completes a new index definition from its key fields among the table's:
// an index that is neither unique nor primary gets a hidden trailing key
// field holding the record identifier (so its keys stay distinct while
// searches limited to the visible fields ignore it), and the definition gets
// the node size, null bitmap size and entry size, checked as an opened index
// checks them.
void PrepareIndexDef(TInternalIndexDef& def, TKeyFields& tableKeyFields);

// LinkedFieldIndex of each key field := FieldIndex of the table field of the
// same name, -1 when none.
void LinkKeyFieldsToFields(TKeyFields& keyFields, const TInternalFields& fields);

// ---- Live indexes ----

class TIndexManager;

class TIndexItem : public rtl::TCollectionItem {
public:
    TIndexItem();
    ~TIndexItem() override;
    RTL_DECLARE_CLASS;
    // From a TInternalIndexDef (key fields emptied) or another TIndexItem
    // (key fields, Root and Depth copied).
    void Assign(const rtl::TPersistent& Source) override;

    TIndexManager* Manager() const;
    void Open();
    void Close();
    // A new empty tree: Root and Depth of a single empty leaf.
    void CreateEmpty();

    void SetKeyFromRecord(const uint8_t* record, int32_t recordSize,
                          const TForceList* forceList = nullptr) {
        Tree->SetKeyFromRecord(record, recordSize, forceList);
    }
    void SetKeyFromEntry(const uint8_t* entry, const TForceList* forceList = nullptr) {
        Tree->SetKeyFromEntry(entry, forceList);
    }
    void BuildEntryFromRecord(uint8_t* dest, const uint8_t* record, int32_t recordSize) {
        Tree->BuildEntryFromRecord(dest, record, recordSize);
    }
    int32_t SearchKey(int32_t mode, const TSearchModifier* modifier = nullptr) {
        return Tree->SearchKey(mode, modifier);
    }
    bool Next() { return Tree->Next(); }
    bool Prior() { return Tree->Prior(); }
    uint32_t GetRecordAddress() { return Tree->GetRecordAddress(); }
    // Raises the corruption error unless the entry found names the record
    // at address: a record whose key was damaged into another row's finds
    // that row's entry, and a move to the record would show that row.
    void CheckFoundNames(uint32_t address, const char* caller);
    const uint8_t* GetCurrentKeyBuf() { return Tree->GetCurrentKeyBuf(); }
    int32_t RecordCount(bool checkRoot = false) { return Tree->RecordCount(checkRoot); }
    int32_t GetRecNo() { return Tree->GetRecNo(); }
    uint32_t GetAddressOfRecNo(int32_t recNo) { return Tree->GetAddressOfRecNo(recNo); }
    int CompareCurrentKey(const TForceList* forceList, const uint8_t* key) {
        return Tree->CompareCurrentKey(forceList, key);
    }
    void CollectRange(int32_t fieldCount, bool& done, TCompoundList& list, bool reverse,
                      int32_t searchType, uint32_t endAddress,
                      TCollectedEntries* entries = nullptr) {
        Tree->CollectRange(fieldCount, done, list, reverse, searchType, endAddress, entries);
    }
    int32_t FillReadAhead(int32_t direction, int32_t count, TReadAheadBuffer& buffer) {
        return Tree->FillReadAhead(direction, count, buffer);
    }
    void InvalidateNodes() { Tree->InvalidateNodes(); }
    TKeyValue EntryValue(const uint8_t* entry, int32_t field) const {
        return Tree->EntryValue(entry, field);
    }
    int32_t Delete() { return Tree->Delete(); }
    // Over all key fields: the sign of key - entry.
    int CompareKeys(const uint8_t* key, const uint8_t* entry, const TForceList* secondForceList,
                    const TForceList* forceList) const {
        return Tree->CompareKeys(0, forceList, entry, key, secondForceList);
    }
    // Inserts the search key with this record address.
    int32_t AddKey(uint32_t recordAddress);
    // Count steps forward (backward when negative); false at the first that
    // fails.
    bool MoveBy(int32_t count);

    int32_t IndexSequence = 0;
    std::string IndexName;
    bool Unique = false;
    bool Primary = false;
    bool Hidden = false;
    bool Maintained = false;
    bool Memory = false;
    TKeyFields KeyFields;
    int32_t MaximumKeySize = 0;
    int32_t KeyDataOffset = 0;
    uint32_t IndexPageSize = IndexNodeSize;
    uint32_t Root = 0;
    uint32_t Depth = 0;
    std::unique_ptr<TBTree> Tree;
    TIndexKeyType IndexKeyType = ikFixed;
    std::vector<uint8_t> KeyScratch; // MaximumKeySize + 1 bytes while open

private:
    void PrepareTree();
};

class TIndexManager : public rtl::TCollection {
public:
    TIndexManager() : TCollection(TIndexItem::StaticClass()) {}

    TIndexItem* Add() { return static_cast<TIndexItem*>(TCollection::Add()); }
    TIndexItem* Items(int32_t index) const { return static_cast<TIndexItem*>(GetItem(index)); }

    // From another TIndexManager (copies of its items) or a
    // TInternalIndexDefs (one item per definition).
    void Assign(const rtl::TPersistent& Source) override;
    // Gives each index its key fields, in the order they are listed.
    void AssignKeyFields(const TKeyFields& keyFields);
    void Open();
    void Close();
    // Frees every node of the table's indexes and gives each a new empty
    // root, stored in the table header.
    void CreateIndexes();
    void ReadRootsFromHeader(bool invalidate);
    void WriteRootsToHeader();

    // By IndexName, ignoring case (names are unique); nullptr when none.
    TIndexItem* FindIndex(const std::string& name) const;
    TIndexItem* CurrentIndex() const;
    // The first index whose leading key fields are these, in this order.
    TIndexItem* FindIndexForFields(const std::vector<std::string>& fieldNames,
                                   bool caseSensitiveOnly) const;

    void SetCurrentIndexName(const std::string& name) { CurrentIndexName = name; }
    void SetCompareString(TCompareKeysFunc compare) { CompareString = compare; }
    void SetIOInterface(TBaseIOInterface* io) { IOInterface = io; }
    void SetTableHeader(TTableHeader* header) { TableHeader = header; }

    TBaseIOInterface* IOInterface = nullptr; // not owned
    int32_t NonHiddenCount = 0;
    TTableHeader* TableHeader = nullptr; // not owned
    std::string CurrentIndexName;
    TCompareKeysFunc CompareString = nullptr;

private:
    // Where FindIndex found an index last: a walk asks for its index by
    // name on every move, so that place is tried first.
    mutable int32_t LastFound = 0;
};

// The text comparison of a sort order.
TCompareKeysFunc CompareStringFor(TSortOrder sortOrder);

} // namespace udb
