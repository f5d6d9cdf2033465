// The B-tree of one index: the path from the root to the current leaf,
// searches, moves in key order, record numbers, insertion with splits and
// deletion with balancing, merging and root collapse, range collection and
// read-ahead filling.
#include "udbIndexUnit.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {

// The spare node holds a block only for one operation, so that it never
// keeps a copy that another node has changed since.
class TForgetOnExit {
public:
    explicit TForgetOnExit(TNode& node) : node_(node) {}
    // Runs when an exception leaves the operation too, so a block loaded halfway through a failed
    // walk is dropped as well.
    ~TForgetOnExit() { node_.Forget(); }
    TForgetOnExit(const TForgetOnExit&) = delete;
    TForgetOnExit& operator=(const TForgetOnExit&) = delete;

private:
    TNode& node_;
};

} // namespace

TBTree::TBTree() = default;
TBTree::~TBTree() = default;

void TBTree::CheckOpen(const char* caller) const {
    if (!Opened) RaiseUdbError(UDBERR_INTERNAL, caller, "The index is not open", this);
}

// Closes first, so that opening again drops the old path, and sets Opened last, so that a check
// that fails leaves the index closed.
void TBTree::Open() {
    const char* caller = "TBTree.Open";
    Close();
    if (!CompareString)
        RaiseUdbError(UDBERR_INTERNAL, caller, "No sort order function assigned", this);
    if (!IOInterface || !RootRef || !DepthRef)
        RaiseUdbError(UDBERR_INTERNAL, caller, "The index storage is not assigned", this);
    std::string name = KeyFields.Count() ? KeyFields.Items(0)->IndexName : std::string();
    CheckIndexLayout(name, KeyFields, MaxKeySize, KeyFields.NullBitmapSize, NodeSize);
    if (IOInterface->BlockSize != NodeSize)
        RaiseUdbError(UDBERR_INTERNAL, caller, "The index blocks are not of the node size", this);
    Layout.clear();
    for (int32_t i = 0; i < KeyFields.Count(); ++i) {
        const TKeyFieldItem& field = *KeyFields.Items(i);
        Layout.push_back({field.DataType, field.IsText() ? 0 : CoreDataSize(field.DataType),
                          field.CaseInsensitive, field.Descending});
    }
    // The buffers start as zeros, which gives shorter values zero padding in the entries built
    // here.
    TargetKey.assign(MaxKeySize + 1, 0);
    ScratchKey.assign(MaxKeySize + 1, 0);
    EntryKey.assign(MaxKeySize + 1, 0);
    SpareNode.Setup(this, IOInterface, NodeSize);
    ForceList.clear();
    Opened = true;
}

void TBTree::Close() {
    Path.clear();
    InsertPositions.clear();
    // Positioned says that the path in memory leads to the current entry, PathValid that an insert
    // position is known, and HasCurrent that the leaf's cursor stands on an entry. An empty tree
    // after a search has only PathValid set.
    Positioned = PathValid = HasCurrent = false;
    Opened = false;
}

void TBTree::CreateRoot() {
    const char* caller = "TBTree.CreateRoot";
    if (!IOInterface || !RootRef || !DepthRef)
        RaiseUdbError(UDBERR_INTERNAL, caller, "The index storage is not assigned", this);
    // Every path that reads or writes a node uses 4096 bytes.
    if (NodeSize != IndexNodeSize || IOInterface->BlockSize != IndexNodeSize)
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, "The node size is not 4096", this);
    // An empty leaf is all zeros apart from its leaf flag: no used bytes and no neighbours.
    std::vector<uint8_t> leaf(NodeSize, 0);
    StoreBlockInt(leaf.data() + NodeLeafOffset, 1);
    *RootRef = IOInterface->AllocateNewAddress(NodeSize, leaf.data());
    *DepthRef = 1;
    // The new root may take the block of a node held here.
    InvalidateNodes();
    // InvalidateNodes leaves HasCurrent alone, but a key of the former tree must not be looked up
    // again in the new one.
    HasCurrent = false;
}

// Drops the blocks held in memory but keeps HasCurrent, so the next move, GetRecNo or Delete goes
// through RefreshPath and finds its key again in the tree as it is now.
void TBTree::InvalidateNodes() {
    for (auto& node : Path)
        node->Forget();
    SpareNode.Forget();
    Positioned = PathValid = false;
}

// Copies as many bytes as the key's own length word says; bytes of the destination beyond that
// stay as they were. Without a destination the key becomes the target of the next search.
void TBTree::CopyKey(const uint8_t* source, uint8_t* dest) {
    const char* caller = "TBTree.CopyKey";
    CheckOpen(caller);
    if (!source) RaiseUdbError(UDBERR_INTERNAL, caller, "SrcBuf is unassigned", this);
    int32_t length = LoadBlockWord(source);
    if (length > MaxKeySize) RaiseUdbError(UDBERR_INTERNAL, caller, "KeySize out of range", this);
    std::memcpy(dest ? dest : TargetKey.data(), source, length);
}

// The target key exists in two forms: Search compares through the optimized one, while Insert
// copies its entry from TargetKey. Both must describe the same key, so the optimized form is made
// again after each new key.
void TBTree::SetKeyFromRecord(const uint8_t* record, int32_t recordSize,
                              const TForceList* forceList) {
    ConstructKeyBufFromRecord(record, recordSize, forceList);
    OptimizeKeyFromEntry(TargetKey.data());
}

void TBTree::SetKeyFromEntry(const uint8_t* entry, const TForceList* forceList) {
    CheckOpen("TBTree.SetKeyFromEntry");
    StartKey(forceList);
    CopyKey(entry);
    OptimizeKeyFromEntry(TargetKey.data());
}

void TBTree::SetKeyFromVariants(const std::vector<rtl::TVariant>& values,
                                const TForceList* forceList) {
    ConstructKeyBufFromVariants(values, forceList);
    OptimizeKeyFromEntry(TargetKey.data());
}

// Insert copies TargetKey whole into the leaf, so the record's address must be in place before
// Insert is called.
void TBTree::SetKeyAddress(uint32_t address) {
    CheckOpen("TBTree.SetKeyAddress");
    StoreBlockInt(TargetKey.data() + EntryAddressOffset, address);
}

// ---- The path ----

int32_t TBTree::CheckedDepth(const char* caller) const {
    // A root address or depth of 0 means that no root has been created. That is reported as an
    // internal error, while a depth above the limit is reported as damage before the path is sized
    // from it.
    if (*RootRef == 0 || *DepthRef == 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Not initialized", this);
    if (*DepthRef > uint32_t(MaxTreeDepth))
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                      "Index depth out of range: " + rtl::IntToStr(int64_t(*DepthRef)), this);
    return static_cast<int32_t>(*DepthRef);
}

// Level 0 is the root and level depth - 1 the leaves. At depth 3, levels 0 and 1 must be inner
// nodes and level 2 a leaf.
void TBTree::CheckNodeKind(TNode& node, int32_t level, int32_t depth, const char* caller) const {
    bool leaf = level == depth - 1;
    // Only the root may be empty, and only when it is the one leaf.
    bool fits = node.IsLeaf() == leaf && (!node.IsEmpty() || (level == 0 && leaf));
    if (!fits) {
        // Forgetting the node clears its address, which the message names.
        const uint32_t address = node.Address;
        // Without this the node would keep its address, and a later Load of the same block would
        // skip reading and validating it.
        node.Forget();
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                      "Index node " + rtl::IntToStr(int64_t(address)) + " does not fit its level",
                      this);
    }
}

// Loads the node that the level above points to, so the parent must be loaded and its
// InsertPositions element set first. Levels are therefore filled from the root down. Level 0 takes
// its address from RootRef.
void TBTree::LoadPathNode(int32_t level) {
    const char* caller = "TBTree.LoadPathNode";
    TNode& node = *Path[level];
    const uint8_t* parentEntry =
        level > 0 ? Path[level - 1]->EntryAt(InsertPositions[level - 1]) : nullptr;
    node.Load(parentEntry ? LoadBlockInt(parentEntry + EntryAddressOffset) : *RootRef);
    CheckNodeKind(node, level, static_cast<int32_t>(Path.size()), caller);
    // With every count on the path matching its node, a walk that comes
    // back to a node (a link to an ancestor or an earlier sibling) counts
    // it again, so the root's count bounds every walk; the table bounds
    // the root's count.
    int64_t keys = node.CountKeys();
    // A child must hold exactly the number of keys its parent states. The root has no parent and
    // is held to the table's record count, provided KeyLimit is assigned.
    bool fits = parentEntry ? keys == LoadBlockInt(parentEntry + EntryCountOffset)
                            : !KeyLimit || keys <= KeyLimit();
    if (!fits) {
        const uint32_t address = node.Address;
        node.Forget();
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                      parentEntry ? "Index node " + rtl::IntToStr(int64_t(address)) +
                                        " does not hold the keys its parent counts"
                                  : std::string("The index holds more keys than its table has "
                                                "records"),
                      this);
    }
}

void TBTree::LoadSpare(uint32_t address, int32_t level, int32_t depth, const char* caller) {
    // Load keeps a node whose address matches, so forgetting first makes sure the block is fetched
    // as last written.
    SpareNode.Forget();
    SpareNode.Load(address);
    CheckNodeKind(SpareNode, level, depth, caller);
}

// Makes the path as long as the tree is deep and loads the root; FindKey loads the rest. Nodes
// already in the path are reused, so a block that the next search meets again on the same level
// need not be read again. The flags are cleared first, so a failure here leaves no position
// behind.
void TBTree::ResetPath() {
    const char* caller = "TBTree.ResetPath";
    CheckOpen(caller);
    Positioned = PathValid = HasCurrent = false;
    int32_t depth = CheckedDepth(caller);
    InsertPositions.assign(depth, 0);
    while (int32_t(Path.size()) < depth) {
        Path.push_back(std::make_unique<TNode>());
        Path.back()->Setup(this, IOInterface, NodeSize);
    }
    Path.resize(depth);
    UDB_ASSERT(Path.size() == InsertPositions.size(), "Node and InsertPos List not in sync");
    SpareNode.Forget();
    LoadPathNode(0);
}

// Moves to the neighbouring leaf through the tree and uses the leaf links as a check. It climbs to
// the lowest level that has another entry in the direction of travel, steps there, and comes down
// along the near edge. At depth 3, when the leaf is the last under its parent, the root moves one
// entry on and levels 1 and 2 are loaded at offset 0. At the end of the tree it answers false and
// the path stays.
bool TBTree::StepLeaf(bool forward) {
    const char* caller = "TBTree.StepLeaf";
    try {
        int32_t last = static_cast<int32_t>(Path.size()) - 1;
        // Both addresses are read now because the same node object will hold the next leaf after
        // the descent.
        uint32_t from = Leaf().Address;
        uint32_t link = forward ? Leaf().GetNext() : Leaf().GetPrior();
        // The key at the edge left behind: keys run on in order across the
        // step, or the walk has come back to a leaf it passed (a search
        // only ever uses ScratchKey after its own descent).
        if (!Leaf().IsEmpty())
            std::memcpy(ScratchKey.data(), Leaf().EntryAt(forward ? Leaf().Used() - MaxKeySize : 0),
                        MaxKeySize);
        // An empty leaf is allowed only as the root, where this loop does not run, so ScratchKey
        // holds a real key whenever it is compared below.
        for (int32_t level = last - 1; level >= 0; --level) {
            TNode& node = *Path[level];
            int32_t position = InsertPositions[level];
            // This level already stands on its outermost entry, so the step must come from a level
            // higher up.
            if (forward ? position + MaxKeySize >= node.Used() : position <= 0) continue;
            position += forward ? MaxKeySize : -MaxKeySize;
            InsertPositions[level] = node.Cursor = position;
            for (int32_t below = level + 1; below <= last; ++below) {
                LoadPathNode(below);
                TNode& child = *Path[below];
                InsertPositions[below] = child.Cursor = forward ? 0 : child.Used() - MaxKeySize;
            }
            TNode& reached = Leaf();
            // Two neighbouring leaves must name each other: the old leaf's link has to equal the
            // address reached through the tree, and the new leaf has to point back.
            uint32_t back = forward ? reached.GetPrior() : reached.GetNext();
            if (reached.Address != link || back != from)
                RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                              "The leaf chain does not match the tree at " +
                                  rtl::IntToStr(int64_t(from)),
                              this);
            const uint8_t* edge = reached.EntryAt(forward ? 0 : reached.Used() - MaxKeySize);
            // CompareKeys answers 1 when its second key sorts after the first. Going forward the
            // new edge must sort after the key left behind, going back before it; an equal key is
            // refused as well.
            if (CompareKeys(0, nullptr, ScratchKey.data(), edge, nullptr) != (forward ? 1 : -1))
                RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                              "The keys are out of order at " +
                                  rtl::IntToStr(int64_t(reached.Address)),
                              this);
            return true;
        }
        if (link != 0)
            RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                          "The leaf chain goes on past the end of the tree", this);
        return false;
    } catch (...) {
        // After a failure halfway, the levels may belong to different leaves, so no position may
        // be taken from them.
        Positioned = PathValid = HasCurrent = false;
        throw;
    }
}

// Finds the current entry again after the nodes were invalidated, using the key still held by the
// leaf. It replaces the target key, so a key set by the caller before a move is gone afterwards.
void TBTree::RefreshPath() {
    TNode& leaf = Leaf();
    leaf.CopyCurrentKey(TargetKey.data());
    uint32_t address = LoadBlockInt(TargetKey.data() + EntryAddressOffset);
    // The list belongs to the former target key; the key taken from the leaf is compared without
    // it.
    ForceList.clear();
    OptimizeKeyFromEntry(TargetKey.data());
    // The record address must match too: an equal key that leads to another record is not the same
    // position.
    if (FindKey(0, true) != 0 || GetRecordAddress() != address) {
        Positioned = PathValid = HasCurrent = false;
        UdbLog.Log("BTree", "Failure of internal refresh to cursor");
        RaiseUdbError(UDBERR_INTERNAL, "TBTree.RefreshPath",
                      "Failure of internal refresh to cursor", this);
    }
}

// ---- Searching and moving ----

int32_t TBTree::FindKey(int32_t fieldCount, bool forceCursor, bool afterEqual) {
    // Descends from the root and leaves the whole path in InsertPositions. The result is negative
    // when the key sorts before the entry reached, 0 when it equals it, and positive when it sorts
    // after every entry. An empty tree answers -1 with PathValid set but not Positioned.
    ResetPath();
    if (Path[0]->IsEmpty()) {
        PathValid = true; // an insertion goes to the empty root
        return -1;
    }
    int32_t last = static_cast<int32_t>(Path.size()) - 1;
    int32_t result = 0;
    for (int32_t level = 0; level <= last; ++level) {
        TNode& node = *Path[level];
        int32_t offset;
        result = node.Search(fieldCount, afterEqual, offset);
        // Must be stored before the next level is loaded, because LoadPathNode reads the child's
        // address from this position.
        InsertPositions[level] = offset;
        if (level < last) LoadPathNode(level + 1);
    }
    PathValid = Positioned = true;
    // The entry sought may begin the next leaf: every entry of this one is
    // before it.
    if (InsertPositions[last] == Leaf().Used() && StepLeaf(true))
        result = CompareToOptimizedKey(fieldCount, Leaf().EntryAt(0));
    // Only the cursor is pulled back to the last entry; InsertPositions keeps the place after it,
    // so an insertion following this search still appends.
    if (forceCursor) Leaf().ForceCursorToPhysicalKey();
    HasCurrent = Leaf().Cursor < Leaf().Used();
    return result;
}

int32_t TBTree::SearchKey(int32_t mode, const TSearchModifier* modifier) {
    CheckOpen("TBTree.SearchKey");
    int32_t fieldCount = 0;
    if (modifier && modifier->Active) {
        // A limited comparison uses the given number of leading fields; with none given, the
        // fields up to the first hidden one are compared.
        fieldCount = modifier->KeyFieldCount;
        if (fieldCount <= 0)
            while (fieldCount < KeyFields.Count() && !KeyFields.Items(fieldCount)->Hidden)
                ++fieldCount;
    }
    // Where equal keys (under a limited comparison) run, the modes that want
    // the last of them search past them.
    bool afterEqual = mode == smLessOrEqual || mode == smGreater;
    // The cursor is forced onto an entry, so a positive answer means that it stands on the last
    // entry of the tree and the key lies beyond it.
    int32_t r = FindKey(fieldCount, true, afterEqual);
    // Only an empty tree leaves the search without a position, and there is nothing to move to.
    if (!Positioned) return r;
    switch (mode) {
    case smLess:
        // Among 10, 20, 30: key 20 lands on 20 and steps back to 10; key 25 lands on 30 with a
        // negative result and steps back to 20; key 40 stands on 30, which is already the answer.
        // A failed step back means that no smaller key exists.
        if (r == 0)
            r = Prior() ? 0 : -1;
        else if (r < 0)
            r = Prior() ? 0 : r;
        else
            r = 0;
        break;
    case smLessOrEqual:
        // The search went past equal keys, so a negative result stands on the first greater entry
        // and one step back gives the last equal or smaller one. With 0 or a positive result the
        // cursor was pulled back to the last entry, which already fits.
        r = r >= 0 || Prior() ? 0 : r;
        break;
    case smGreaterOrEqual:
        // A positive result stands on the last entry with the key beyond it, so Next fails and the
        // result stays positive: nothing is great enough.
        r = r <= 0 || Next() ? 0 : r;
        break;
    case smGreater:
        // A negative result already stands on the first greater entry, since equal ones were
        // passed. A result of 0 means that the equal keys run to the end of the tree, where Next
        // fails and the answer becomes -1.
        if (r < 0)
            r = 0;
        else if (r == 0)
            r = Next() ? 0 : -1;
        else
            r = Next() ? 0 : r;
        break;
    case smNearest:
        // Past every entry, the last one is the nearest.
        if (r > 0) Next();
        r = 0;
        break;
    default: // smEqual and unknown modes answer the comparison itself
        break;
    }
    return r;
}

// Moves one entry on in key order. At the end it answers false and leaves the cursor on the last
// entry, so Prior afterwards gives the entry before that one.
bool TBTree::Next() {
    CheckOpen("TBTree.Next");
    if (!Positioned) {
        // After InvalidateNodes the current key is searched for again; after an insertion or
        // deletion there is no current key, and a move answers false until a new search.
        if (!HasCurrent) return false;
        RefreshPath();
    }
    TNode& leaf = Leaf();
    if (leaf.Next()) {
        // The last element of InsertPositions follows the leaf's cursor, so the path names the
        // same entry on every level.
        InsertPositions.back() = leaf.Cursor;
        return true;
    }
    return StepLeaf(true);
}

// The mirror of Next: on the first entry of the tree it answers false and the cursor stays.
bool TBTree::Prior() {
    CheckOpen("TBTree.Prior");
    if (!Positioned) {
        if (!HasCurrent) return false;
        RefreshPath();
    }
    TNode& leaf = Leaf();
    if (leaf.Prior()) {
        InsertPositions.back() = leaf.Cursor;
        return true;
    }
    return StepLeaf(false);
}

// ---- Counting ----

int32_t TBTree::CheckedCount(int64_t count, const char* caller) const {
    // Counts are added up in 64 bits and leave as 32-bit numbers; a sum above 2147483647 is
    // refused rather than wrapped to a negative count.
    if (count > INT32_MAX)
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, "The subtree counts are out of range", this);
    return static_cast<int32_t>(count);
}

// Adds up the counts in the root's entries, so no other level is needed. When the path has to be
// built again, the current position and key are given up.
int32_t TBTree::RecordCount(bool checkRoot) {
    const char* caller = "TBTree.RecordCount";
    CheckOpen(caller);
    if (!PathValid || Path.empty() || (checkRoot && Path[0]->Address != *RootRef)) ResetPath();
    TNode& root = *Path[0];
    if (root.Address != *RootRef) UdbLog.AddCount("ROOTADDRNOTVALID", 1);
    return CheckedCount(root.CountKeys(), caller);
}

int32_t TBTree::GetRecNo() {
    const char* caller = "TBTree.GetRecNo";
    CheckOpen(caller);
    // Record numbers start at 1; 0 means that there is no current key. The number is the keys in
    // all subtrees left of the path, plus the entries before the cursor, plus one. With root
    // counts 5, 7 and 4, the third entry of the second child is 5 + 2 + 1 = 8.
    if (!Positioned) {
        if (!HasCurrent) return 0;
        RefreshPath();
    }
    int64_t before = 0;
    // On the first entry nothing lies to the left. The test is needed because CountKeys takes a
    // negative offset as a request for the whole node.
    for (size_t level = 0; level + 1 < Path.size(); ++level)
        if (InsertPositions[level] > 0)
            before += Path[level]->CountKeys(InsertPositions[level] - MaxKeySize);
    return CheckedCount(before + Leaf().Cursor / MaxKeySize + 1, caller);
}

uint32_t TBTree::GetAddressOfRecNo(int32_t recNo) {
    const char* caller = "TBTree.GetAddressOfRecNo";
    CheckOpen(caller);
    int32_t depth = CheckedDepth(caller);
    TForgetOnExit forget(SpareNode);
    // The reverse of GetRecNo: at each level the keys before the chosen entry are taken off, so 8
    // over counts 5, 7, 4 becomes 3 in the second child. Numbers below 1 give the first record,
    // and numbers past the end give the last.
    int64_t remaining = std::max(recNo, 0);
    uint32_t address = *RootRef;
    for (int32_t level = 0; level < depth; ++level) {
        LoadSpare(address, level, depth, caller);
        if (SpareNode.IsEmpty()) return 0;
        int64_t before;
        address = SpareNode.ChildByCount(remaining, before);
        remaining -= before;
    }
    // A leaf entry points at its record; none there is a damaged node,
    // never "no record".
    if (address == 0)
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, "invalid address returned from searchbyrecno",
                      this);
    return address;
}

uint32_t TBTree::GetRecordAddress() {
    CheckOpen("TBTree.GetRecordAddress");
    if (Path.empty() || !Leaf().IsLeaf())
        RaiseUdbError(UDBERR_INTERNAL, "TBTree.GetRecordAddress",
                      "Attempt to read record address from non-leaf node", this);
    return Leaf().GetRecordAddress();
}

// The pointer leads into the leaf's own bytes, so it holds only until the leaf is changed or
// another block is loaded into it.
const uint8_t* TBTree::GetCurrentKeyBuf() {
    if (!Opened || !PathValid)
        RaiseUdbError(UDBERR_INTERNAL, "TBTree.GetCurrentKeyBuf", "CurrentKeyCursor is invalid",
                      this);
    return Leaf().GetCurrentKey();
}

int TBTree::CompareCurrentKey(const TForceList* forceList, const uint8_t* key) {
    return CompareKeys(0, forceList, GetCurrentKeyBuf(), key, nullptr);
}

// ---- Changing the tree ----

void TBTree::EndChange(bool forgetNodes) {
    // After a change the old position no longer counts, and HasCurrent goes with it, so callers
    // must search again. The nodes can stay when each was written as it now stands in memory.
    Positioned = PathValid = HasCurrent = false;
    SpareNode.Forget();
    if (!forgetNodes) return;
    for (size_t level = 1; level < Path.size(); ++level)
        Path[level]->Forget();
}

// Brings a parent's entry in line with its child: the key count, and everything from the bitmap on
// from the child's first entry. The entry's address stays, as it is the link to the child. The
// child must be in its final state, and the parent is changed in memory only. An empty child
// leaves the old key.
void TBTree::UpdateChildEntry(TNode& parent, int32_t offset, const TNode& child) {
    uint8_t* entry = parent.MutableEntryAt(offset);
    StoreBlockInt(entry + EntryCountOffset, static_cast<uint32_t>(CheckedCount(
                                                child.CountKeys(), "TBTree.UpdateChildEntry")));
    if (!child.IsEmpty())
        std::memcpy(entry + EntryBitmapOffset, child.EntryAt(0) + EntryBitmapOffset,
                    MaxKeySize - EntryBitmapOffset);
}

// Checks the place against its neighbours in this leaf before any block changes. For 25 at offset
// 40 among 10, 20, 30 with 20-byte entries, 20 must compare as 1 and 30 as -1. An equal key on
// either side is a key violation.
void TBTree::CheckInsertPosition(int32_t at) {
    const char* caller = "TBTree.Insert";
    TNode& leaf = Leaf();
    if (leaf.FindKeyPos(2, at) != at)
        RaiseUdbError(UDBERR_INTERNAL, caller, "The insert position is out of range", this);
    auto side = [&](int32_t offset, int wanted) {
        int c = CompareKeys(0, nullptr, leaf.EntryAt(offset), TargetKey.data(), nullptr);
        if (c == 0) RaiseUdbError(UDBERR_KEYVIOL, caller, {}, this);
        if (c != wanted)
            RaiseUdbError(UDBERR_INTERNAL, caller, "The key does not belong at its insert position",
                          this);
    };
    if (at > 0) side(at - MaxKeySize, 1);
    if (at < leaf.Used()) side(at, -1);
}

// Inserts TargetKey at the place the last search found, so the search must have been made for this
// same key. The work goes from the leaf to the root: each level refreshes its child's entry, takes
// in an entry left over from a split below, and splits in turn if that fills it.
int32_t TBTree::Insert() {
    const char* caller = "TBTree.Insert";
    CheckOpen(caller);
    if (!PathValid) RaiseUdbError(UDBERR_INTERNAL, caller, "The insert position is unknown", this);
    int32_t last = static_cast<int32_t>(Path.size()) - 1;
    int32_t at = InsertPositions[last];
    CheckInsertPosition(at);
    // ScratchKey carries the entry waiting to be inserted at the current level: first the new key,
    // later the entry for a node made by a split. A leaf entry has no subtree, so its count is 0.
    std::memcpy(ScratchKey.data(), TargetKey.data(), MaxKeySize);
    StoreBlockInt(ScratchKey.data() + EntryCountOffset, 0);
    try {
        bool pending = true;
        for (int32_t level = last; level >= 0; --level) {
            TNode& node = *Path[level];
            // Needed without a split too, since the child's count has grown and its first key may
            // be new. It runs before the insertion below, which lands after this entry and so does
            // not move it.
            if (level < last) UpdateChildEntry(node, InsertPositions[level], *Path[level + 1]);
            if (pending) {
                pending = false;
                node.InsertKey(at, ScratchKey.data());
                if (node.IsFull()) {
                    SpareNode.Forget();
                    // The new block is allocated with zeros and gets its real content by the Write
                    // after the split. Forgetting the spare first makes SplitNode start from an
                    // empty node.
                    std::fill(SpareNode.Buffer.begin(), SpareNode.Buffer.end(), 0);
                    uint32_t address =
                        IOInterface->AllocateNewAddress(NodeSize, SpareNode.Buffer.data());
                    node.SplitNode(SpareNode, address);
                    SpareNode.Write();
                    // The new node's entry goes to the parent, after this node's.
                    std::memcpy(ScratchKey.data(), SpareNode.EntryAt(0), MaxKeySize);
                    StoreBlockInt(ScratchKey.data() + EntryCountOffset,
                                  static_cast<uint32_t>(SpareNode.CountKeys()));
                    StoreBlockInt(ScratchKey.data() + EntryAddressOffset, address);
                    // At the root there is no parent to insert into; the value is then unused, and
                    // the split is completed after the loop.
                    at = level > 0 ? InsertPositions[level - 1] + MaxKeySize : -1;
                    pending = true;
                }
            }
            node.Write();
        }
        if (pending) {
            // The root split: its left half moves to a new node and the root,
            // at its old address, becomes the parent of both halves.
            TNode& root = *Path[0];
            // At this point the root holds only the lower half, so its bytes, links included,
            // become the new left node as they are.
            uint32_t left = IOInterface->AllocateNewAddress(NodeSize, root.Bytes());
            if (root.IsLeaf()) {
                // The split set this link to the root's address, which is about to hold the
                // parent; the left neighbour now lives at the new address.
                SpareNode.SetPrior(left);
                SpareNode.Write();
            }
            // The left entry is built before Clear wipes the root. Clear keeps the leaf flag, so
            // it has to be taken off separately. Keeping the root at its address means that
            // RootRef need not change; only the depth grows.
            std::memcpy(EntryKey.data(), root.EntryAt(0), MaxKeySize);
            StoreBlockInt(EntryKey.data() + EntryCountOffset,
                          static_cast<uint32_t>(root.CountKeys()));
            StoreBlockInt(EntryKey.data() + EntryAddressOffset, left);
            root.Clear();
            root.SetLeaf(false);
            root.InsertKey(0, EntryKey.data());
            root.InsertKey(MaxKeySize, ScratchKey.data());
            root.Write();
            *DepthRef += 1;
        }
    } catch (...) {
        // Nodes may hold changes that were not written, so those below the root are forgotten and
        // read again from storage.
        EndChange(true);
        throw;
    }
    EndChange(false);
    return 0;
}

// Takes a node out of the tree's storage. For a leaf, its two neighbours are first linked to each
// other, so the chain no longer leads to the block when it is released. The parent's entry is left
// to the caller.
void TBTree::RemoveNode(TNode& node) {
    if (node.IsLeaf()) {
        uint32_t prior = node.GetPrior(), next = node.GetNext();
        if (prior != 0) node.RelinkLeaf(prior, NodeNextOffset, next);
        if (next != 0) node.RelinkLeaf(next, NodePriorOffset, prior);
    }
    IOInterface->ReleaseBlock(node.Address, NodeSize);
    node.Forget();
}

// While an inner root has a single entry, its child's content moves up into the root's address and
// the tree loses one level. It loops because that child may itself have just one entry.
void TBTree::CollapseRoot() {
    TNode& root = *Path[0];
    while (*DepthRef > 1 && root.EntryCount() == 1) {
        uint32_t child = root.EntryAddress(0);
        LoadSpare(child, 1, static_cast<int32_t>(*DepthRef), "TBTree.Delete");
        root.CopyFrom(SpareNode);
        if (root.IsLeaf()) {
            // A leaf that becomes the root is the only leaf, so it has no neighbours.
            root.SetNext(0);
            root.SetPrior(0);
        }
        root.Write();
        // The child's block is released only after its content has been written at the root's
        // address.
        IOInterface->ReleaseBlock(child, NodeSize);
        SpareNode.Forget();
        *DepthRef -= 1;
    }
}

// Removes the current entry and works up from the leaf to the root. While pending is set, the
// entry at del must go from the level being handled; it is set again when a node disappears and
// its parent has to lose an entry. The current key is gone afterwards, so a new search is needed
// before moving on.
int32_t TBTree::Delete() {
    const char* caller = "TBTree.Delete";
    CheckOpen(caller);
    if (!Positioned) {
        if (!HasCurrent) RaiseUdbError(UDBERR_INTERNAL, caller, "No current key to delete", this);
        RefreshPath();
    }
    int32_t last = static_cast<int32_t>(Path.size()) - 1;
    int32_t del = Leaf().Cursor;
    if (del >= Leaf().Used())
        RaiseUdbError(UDBERR_INTERNAL, caller, "No current key to delete", this);
    try {
        bool pending = true;
        for (int32_t level = last; level >= 0; --level) {
            TNode& node = *Path[level];
            TNode* parent = level > 0 ? Path[level - 1].get() : nullptr;
            int32_t position = level > 0 ? InsertPositions[level - 1] : 0;
            if (pending) {
                pending = false;
                node.DeleteKey(del);
                if (parent && node.IsEmpty()) {
                    // Possible under a parent of one entry, which has no
                    // neighbour to balance with: the node goes entirely.
                    RemoveNode(node);
                    del = position;
                    pending = true;
                    // Skips the update of the parent's entry and the write below, because this
                    // node's block has just been released.
                    continue;
                }
                // The root has no parent and may run low, and a parent of one entry offers no
                // neighbour, so both cases leave the node as it is.
                if (parent && parent->EntryCount() > 1 && node.IsUnderfull()) {
                    int32_t neighbour = parent->SmallerNeighbour(position);
                    LoadSpare(parent->EntryAddress(neighbour), level, last + 1, caller);
                    bool right = position < neighbour;
                    // BalanceNodes must be called on the left node of the two, and which one that
                    // is depends on the neighbour's side.
                    int32_t b = right ? node.BalanceNodes(SpareNode) : SpareNode.BalanceNodes(node);
                    if (b < 0) {
                        // The neighbour's entries come into this node, whichever side they were
                        // on, so this node's address survives and the neighbour's entry is the one
                        // to delete from the parent.
                        node.MergeNodes(SpareNode, right);
                        IOInterface->ReleaseBlock(SpareNode.Address, NodeSize);
                        del = neighbour;
                        pending = true;
                    } else if (b > 0) {
                        SpareNode.Write();
                        // The neighbour's count has changed, and so has its first key when it lies
                        // to the right, so its parent entry must be refreshed along with this
                        // node's.
                        UpdateChildEntry(*parent, neighbour, SpareNode);
                    }
                    SpareNode.Forget();
                }
            }
            // Done before the next round deletes the neighbour's entry from the parent; if that
            // entry lies before this one, the deletion would shift this position.
            if (parent) UpdateChildEntry(*parent, position, node);
            node.Write();
        }
        CollapseRoot();
    } catch (...) {
        EndChange(true);
        throw;
    }
    EndChange(true);
    return 0;
}

// ---- Ranges and read-ahead ----

void TBTree::CollectRange(int32_t fieldCount, bool& done, TCompoundList& list, bool reverse,
                          int32_t searchType, uint32_t endAddress, TCollectedEntries* entries) {
    const char* caller = "TBTree.CollectRange";
    CheckOpen(caller);
    done = false;
    if (!Positioned || Leaf().Cursor >= Leaf().Used()) return;
    // Only these two search types walk towards smaller keys; all others walk forward from the
    // current entry.
    bool backward = searchType == smLess || searchType == smLessOrEqual;
    int32_t recNo = GetRecNo();
    // Marks where this call's entries begin, so that the reversal at the end leaves earlier ones
    // in place.
    size_t first = list.Keys.size();
    // The walk runs in the spare node along the leaf chain; the path stays.
    TForgetOnExit forget(SpareNode);
    SpareNode.Forget();
    // CopyFrom does not take over the address, so the leaf being walked is remembered in current,
    // which the link check needs.
    SpareNode.CopyFrom(Leaf());
    uint32_t current = Leaf().Address;
    // A chain that runs in a circle yields more keys than the table has
    // records.
    int64_t keysLeft = KeyLimit ? KeyLimit() : INT32_MAX;
    int32_t position = Leaf().Cursor;
    if (entries) entries->Size = size_t(MaxKeySize);
    for (;;) {
        const uint8_t* entry = SpareNode.EntryAt(position);
        // An equality range ends at the first entry whose leading fields differ from the target
        // key; that entry is not added.
        if (!backward && searchType == smEqual &&
            CompareKeys(fieldCount, nullptr, entry, TargetKey.data(), nullptr) != 0)
            break;
        // With a limit of 3, three entries pass and the fourth raises the error, so the walk ends
        // even if the links form a circle.
        if (--keysLeft < 0)
            RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                          "The leaf chain holds more keys than its table has records", this);
        uint32_t address = LoadBlockInt(entry + EntryAddressOffset);
        list.Add(address, recNo);
        if (entries && entries->Whole) {
            // The entries are kept either completely or not at all. With a limit of 2, the third
            // entry clears Whole and the bytes gathered so far, and later entries are no longer
            // copied.
            entries->Whole = entries->Count() < entries->Limit;
            if (entries->Whole)
                entries->Bytes.insert(entries->Bytes.end(), entry, entry + MaxKeySize);
            else
                entries->Bytes.clear();
        }
        recNo += backward ? -1 : 1;
        // Tested after the entry was added, so the range includes the entry with the end address.
        if (address == endAddress) break;
        if (backward ? position > 0 : position + MaxKeySize < SpareNode.Used()) {
            position += backward ? -MaxKeySize : MaxKeySize;
            continue;
        }
        uint32_t link = backward ? SpareNode.GetPrior() : SpareNode.GetNext();
        if (link == 0) break;
        SpareNode.Forget();
        SpareNode.Load(link);
        uint32_t back = backward ? SpareNode.GetNext() : SpareNode.GetPrior();
        // The next leaf must be a leaf, hold entries and point back at the one just left;
        // otherwise the links cannot be followed further.
        if (!SpareNode.IsLeaf() || SpareNode.IsEmpty() || back != current)
            RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                          "The leaf chain is broken at " + rtl::IntToStr(int64_t(link)), this);
        current = link;
        position = backward ? SpareNode.Used() - MaxKeySize : 0;
    }
    if (backward && reverse) {
        // Addresses and record numbers are reversed alike, so each address keeps its own number.
        std::reverse(list.Keys.begin() + first, list.Keys.end());
        std::reverse(list.Values.begin() + first, list.Values.end());
        // The entries are kept in the walk's order only.
        if (entries) {
            entries->Bytes.clear();
            entries->Whole = false;
        }
    }
}

int32_t TBTree::FillReadAhead(int32_t direction, int32_t count, TReadAheadBuffer& buffer) {
    const char* caller = "TBTree.FillReadAhead";
    CheckOpen(caller);
    if (!Positioned || count <= 0) return 0;
    TNode& leaf = Leaf();
    int32_t cursor = leaf.Cursor / MaxKeySize, n = leaf.EntryCount();
    if (cursor >= n) return 0;
    // The window stays within the current leaf. With 10 entries, the cursor at 4 and a count of 6,
    // direction 1 takes entries 0 to 4, direction 3 takes 1 to 6, and any other direction takes 4
    // to 9.
    int32_t first = cursor, last = std::min(n - 1, cursor + count - 1);
    if (direction == 1) {
        first = std::max(0, cursor - count + 1);
        last = cursor;
    } else if (direction == 3) {
        first = std::max(0, cursor - count / 2);
        last = std::min(n - 1, cursor + count / 2 - 1);
    }
    // Direction 3 with a count of 1 ends here, because half of 1 is 0 and the window closes before
    // the cursor.
    if (last < first) return 0;
    if (buffer.GetKeyBufferSize() < MaxKeySize)
        RaiseUdbError(UDBERR_INTERNAL, caller, "The read-ahead key buffers are too small", this);
    // A walk finds its row in the window by the record's address, so the
    // window must hold each record once, which a damaged leaf that names
    // one record from two entries, near or far apart, does not.
    WindowAddresses.clear();
    for (int32_t i = first; i <= last; ++i)
        WindowAddresses.push_back(leaf.EntryAddress(i * MaxKeySize));
    // Sorting puts equal addresses side by side, however far apart their entries are. This happens
    // before any item is added, so a refused window adds nothing to the buffer.
    std::sort(WindowAddresses.begin(), WindowAddresses.end());
    if (std::adjacent_find(WindowAddresses.begin(), WindowAddresses.end()) != WindowAddresses.end())
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller, "Read ahead buffer has duplicate records", this);
    int32_t recNo = GetRecNo();
    for (int32_t i = first; i <= last; ++i) {
        int32_t offset = i * MaxKeySize;
        TReadAheadBufferItem* item = buffer.AddItem();
        item->RecordAddress = leaf.EntryAddress(offset);
        std::memcpy(item->KeyBuffer, leaf.EntryAt(offset), MaxKeySize);
        // The record number is looked up once for the cursor and derived for the rest: with number
        // 104 at entry 4, entry 1 gets 104 - 4 + 1 = 101.
        item->RecNo = recNo - cursor + i;
    }
    return last - first + 1;
}

} // namespace udb
