// One index node in memory: loading with validation, the cursor, entry
// insertion and removal, bisection, and the splits, balancing and merges
// that keep the tree's nodes filled.
#include "udbIndexUnit.h"

#include <algorithm>
#include <cstring>

namespace udb {

// Binds the node to its tree and storage and empties it. MaxKeySize is copied here, so the tree's
// entry size must be settled first. Address 0 stands for "no block held", which works because Load
// refuses 0 as a link.
void TNode::Setup(TBTree* tree, TBaseIOInterface* io, int32_t size) {
    UDB_ASSERT(tree != nullptr && io != nullptr, "Node buffers not assigned");
    UDB_ASSERT(tree->MaxKeySize > 0, "MaxKeySize is 0");
    Tree = tree;
    IOInterface = io;
    NodeSize = size;
    MaxKeySize = tree->MaxKeySize;
    Buffer.assign(size, 0);
    Unshare();
    Address = 0;
    Cursor = 0;
}

void TNode::CheckOpen() const {
    if (Buffer.empty())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.CheckOpen", "Node Buffer not allocated", this);
}

// Copy on write: while the node reads from a shared block, the first change copies that block into
// Buffer and drops the share, so other holders of the block do not see the change. A pointer into
// the bytes taken before the first change may therefore point at the old block.
uint8_t* TNode::MutableBytes() {
    if (Shared) {
        std::memcpy(Buffer.data(), Shared->Bytes.data(), NodeSize);
        Unshare();
    }
    return Buffer.data();
}

// Checks the structure, not the key values. With entries of 20 bytes a used size of 60 passes as
// three entries, while 50 is refused because it would cut an entry in two.
void TNode::Validate(const char* caller) {
    uint32_t leaf = LoadBlockInt(Bytes() + NodeLeafOffset);
    uint32_t used = LoadBlockInt(Bytes() + NodeUsedOffset);
    // The comparison is unsigned, so a huge stored size fails here instead of turning negative in
    // Used(). The entry loop runs only after this test has passed, which keeps its reads inside
    // the node.
    bool whole = leaf <= 1 && used <= uint32_t(NodeSize - NodeHeaderSize) &&
                 used % uint32_t(MaxKeySize) == 0;
    for (uint32_t offset = 0; whole && offset < used; offset += MaxKeySize)
        whole = LoadBlockWord(Entries() + offset) == MaxKeySize;
    if (!whole)
        RaiseUdbError(UDBERR_INDEXCORRUPT, caller,
                      "Index node " + rtl::IntToStr(int64_t(Address)) + " is damaged", this);
}

void TNode::ReadNode(uint32_t address) {
    TBlockRead read{address, NodeSize, Buffer.data()};
    read.HeadSize = NodeHeaderSize;
    read.Extent = NodeExtent;
    // Entries of fixed-size values only are read whole: a read in part
    // would decipher the same bytes, and a page read again would decipher
    // them once more.
    if (Tree->EntriesHavePadding()) {
        read.Use = this;
        EntryRead.assign(size_t((NodeSize - NodeHeaderSize) / MaxKeySize), 0);
    }
    IOInterface->ReadBlocks(&read, 1);
    // A node holds nothing after its entries (every change clears the bytes
    // it frees), and an enciphered node's page holds stale cipher bytes
    // there, which decipher to noise: they read as zero.
    const int32_t extent = NodeExtent(Buffer.data(), NodeSize);
    std::fill(Buffer.begin() + extent, Buffer.end(), 0);
}

// An entry's padding is never read: every comparison and key copy reads a
// value through its bitmap and counts (TEntryReader), Validate reads only
// the heads, and the bytes that splits, merges and parent updates copy
// whole are read the same way wherever they land. The engine writes every
// entry with zero padding (its key buffers start cleared), so padding read
// as zero is what the file holds, and a file whose padding differs reads
// the same keys. A damaged count or bitmap is clamped to its entry here and
// refused by the reader of the key.
void TNode::NextRanges(const uint8_t* block, std::vector<TByteRange>& ranges) {
    // Each call asks only for the bytes beyond those asked for before. If 12 bytes of an entry are
    // known and 30 are needed, the range starts at byte 12 with length 18, and the known length
    // becomes 30; the same need adds nothing the next time.
    const int32_t entries = (NodeExtent(block, NodeSize) - NodeHeaderSize) / MaxKeySize;
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t start = NodeHeaderSize + i * MaxKeySize;
        int32_t& known = EntryRead[size_t(i)];
        const int32_t upTo = Tree->EntryReadUpTo(block + start, known);
        if (upTo <= known) continue;
        ranges.push_back({start + known, upTo - known});
        known = upTo;
    }
}

// A node that already holds this address is not read again; only its cursor goes back to 0. A
// caller that wants the block as stored must call Forget first, as LoadSpare in the tree does.
void TNode::Load(uint32_t address) {
    CheckOpen();
    if (address == 0) RaiseUdbError(UDBERR_INDEXCORRUPT, "TNode.Load", "An index link is 0", this);
    if (address != Address) {
        Address = 0; // a failed read leaves nothing to trust
        Shared = IOInterface->ShareBlock(address, NodeSize);
        if (!Shared) ReadNode(address);
        // Set before Validate, whose message names the address. If validation fails it goes back
        // to 0, so the next Load of the same address reads again instead of accepting the damaged
        // bytes.
        Address = address;
        // A shared block is checked again only after it was written.
        if (!Shared || !Shared->Checked) {
            try {
                Validate("TNode.Load");
            } catch (...) {
                Address = 0;
                throw;
            }
            if (Shared) Shared->Checked = true;
        }
    }
    Cursor = 0;
}

// Ties the node to a block without reading it: under a new address the content starts as zeros,
// while under the same address it is kept. SplitNode uses this for the block it is about to fill.
void TNode::SetAddress(uint32_t address) {
    CheckOpen();
    if (address != Address) {
        Unshare();
        std::fill(Buffer.begin(), Buffer.end(), 0);
        Address = address;
    }
    Cursor = 0;
}

void TNode::Write() {
    CheckOpen();
    IOInterface->WriteBlock(Address, NodeSize, Bytes());
}

// Empties the node in memory but keeps its address and its leaf flag, which has to be read before
// the bytes are wiped. The links to the neighbours are lost too.
void TNode::Clear() {
    CheckOpen();
    bool leaf = IsLeaf();
    // Must come before SetLeaf: with a share still in place, MutableBytes would copy the old block
    // back over the zeros.
    Unshare();
    std::fill(Buffer.begin(), Buffer.end(), 0);
    SetLeaf(leaf);
    Cursor = 0;
}

// Takes the whole block, header and links included, but not the address. CollapseRoot relies on
// this to put a child's content at the root's own address.
void TNode::CopyFrom(const TNode& other) {
    CheckOpen();
    Unshare();
    std::memcpy(Buffer.data(), other.Bytes(), NodeSize);
    Cursor = 0;
}

void TNode::SetLeaf(bool flag) {
    StoreBlockInt(MutableBytes() + NodeLeafOffset, flag ? 1 : 0);
}

bool TNode::IsLeaf() const {
    return LoadBlockInt(Bytes() + NodeLeafOffset) == 1;
}

int32_t TNode::Used() const {
    return static_cast<int32_t>(LoadBlockInt(Bytes() + NodeUsedOffset));
}

void TNode::SetUsed(int32_t used) {
    StoreBlockInt(MutableBytes() + NodeUsedOffset, static_cast<uint32_t>(used));
}

// An exact fit already counts as full. With a 4096-byte node, a 16-byte header and 20-byte
// entries, 4060 used bytes are full (4060 + 20 + 16 = 4096) and 4040 are not. A node that is not
// full thus has room for one more entry, which lets the tree insert first and split afterwards.
bool TNode::IsFull() const {
    return Used() + MaxKeySize + NodeHeaderSize >= NodeSize;
}

bool TNode::IsUnderfull() const {
    return Used() + NodeHeaderSize < NodeSize / 2;
}

uint32_t TNode::GetNext() const {
    return LoadBlockInt(Bytes() + NodeNextOffset);
}

void TNode::SetNext(uint32_t address) {
    StoreBlockInt(MutableBytes() + NodeNextOffset, address);
}

uint32_t TNode::GetPrior() const {
    return LoadBlockInt(Bytes() + NodePriorOffset);
}

void TNode::SetPrior(uint32_t address) {
    StoreBlockInt(MutableBytes() + NodePriorOffset, address);
}

// ---- Cursor ----

bool TNode::First() {
    Cursor = 0;
    return !IsEmpty();
}

bool TNode::Last() {
    Cursor = FindKeyPos(0, Used());
    return !IsEmpty();
}

// On the last entry the cursor stays where it is and the answer is false; the tree then moves to
// the next leaf.
bool TNode::Next() {
    if (Cursor + MaxKeySize >= Used()) return false;
    Cursor += MaxKeySize;
    return true;
}

bool TNode::Prior() {
    if (Cursor <= 0) return false;
    // Taking one byte off and rounding down gives the entry before: with 20-byte entries, cursor
    // 40 becomes 39 and then 20. A cursor just past the end lands on the last entry.
    Cursor = FindKeyPos(0, Cursor - 1);
    return true;
}

void TNode::ForceCursorToPhysicalKey() {
    if (IsEmpty())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.ForceCursorToPhysicalKey", "Node is empty", this);
    // A search may leave the cursor at Used(), the place where a key would be appended; this pulls
    // it back to the last entry so that it can be read.
    if (Cursor >= Used()) Cursor = Used() - MaxKeySize;
}

const uint8_t* TNode::GetCurrentKey() const {
    if (Cursor < 0 || Cursor >= Used())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.GetCurrentKey", "Node cursor out of range", this);
    return Entries() + Cursor;
}

uint32_t TNode::GetRecordAddress() const {
    if (Cursor < 0 || Cursor >= Used())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.GetRecordAddress", "Node cursor out of range", this);
    return EntryAddress(Cursor);
}

void TNode::CopyCurrentKey(uint8_t* dest) const {
    if (Cursor < 0 || Cursor >= Used())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.CopyCurrentKey", "Cursor is out of range", this);
    std::memcpy(dest, Entries() + Cursor, MaxKeySize);
}

// ---- Entries ----

const uint8_t* TNode::EntryAt(int32_t offset) const {
    // The limit is the node's capacity, not Used(), so a caller that needs a live entry must
    // compare with Used() itself.
    UDB_ASSERT(offset >= 0 && offset + MaxKeySize <= NodeSize - NodeHeaderSize,
               "Entry offset outside the node");
    return Entries() + offset;
}

uint8_t* TNode::MutableEntryAt(int32_t offset) {
    EntryAt(offset); // checks the offset
    return MutableEntries() + offset;
}

uint32_t TNode::EntryAddress(int32_t offset) const {
    return LoadBlockInt(EntryAt(offset) + EntryAddressOffset);
}

uint32_t TNode::EntrySubtreeCount(int32_t offset) const {
    return LoadBlockInt(EntryAt(offset) + EntryCountOffset);
}

// Mode 0 rounds down to an entry and stops at the last one, mode 1 accepts only the exact start of
// an existing entry, and mode 2 rounds up to a place for insertion, the end included. With 20-byte
// entries and 60 used, offset 45 gives 40, -1 and 60 in turn; offset 61 gives 40, -1 and -1.
int32_t TNode::FindKeyPos(int32_t mode, int32_t offset) const {
    int32_t used = Used();
    switch (mode) {
    case 0:
        if (used == 0 || offset < 0) return 0;
        return std::min(offset / MaxKeySize, used / MaxKeySize - 1) * MaxKeySize;
    case 1:
        return offset >= 0 && offset < used && offset % MaxKeySize == 0 ? offset : -1;
    case 2:
        if (offset > used) return -1;
        if (offset <= 0) return 0;
        return (offset + MaxKeySize - 1) / MaxKeySize * MaxKeySize;
    default:
        UdbAssertFailed(("FIndKeyPos error: " + rtl::IntToStr(mode)).c_str());
    }
}

// Shifts everything from start to the end of the entries by delta bytes, up to open a gap or down
// to close one. The used size is read here but not changed, so callers must call SetUsed
// afterwards, not before.
void TNode::MoveBlock(int32_t start, int32_t delta, bool forward) {
    int32_t used = Used();
    uint8_t* entries = MutableEntries();
    if (forward) {
        UDB_ASSERT(used + delta <= NodeSize - NodeHeaderSize, "Move block beyond the node");
        std::memmove(entries + start + delta, entries + start, used - start);
    } else {
        if (start < delta)
            RaiseUdbError(UDBERR_INTERNAL, "TNode.MoveBlock",
                          "Move block error - Start Pos - Delta are out of range", this);
        std::memmove(entries + start - delta, entries + start, used - start);
        // Keeps the rule that the bytes after the last entry are zero, which ReadNode also
        // establishes after a load.
        std::memset(entries + used - delta, 0, delta);
    }
}

void TNode::InsertKey(int32_t offset, const uint8_t* entry) {
    CheckOpen();
    int32_t used = Used();
    // Mode 2 returns the offset unchanged only for an entry boundary from 0 up to and including
    // the end, so appending is allowed while a place inside an entry or past the end is refused.
    if (FindKeyPos(2, offset) != offset || used + MaxKeySize > NodeSize - NodeHeaderSize)
        RaiseUdbError(UDBERR_INTERNAL, "TNode.InsertKey",
                      "Insert position out of range: " + rtl::IntToStr(offset), this);
    MoveBlock(offset, MaxKeySize, true);
    std::memcpy(MutableEntries() + offset, entry, MaxKeySize);
    SetUsed(used + MaxKeySize);
}

void TNode::DeleteKey(int32_t offset) {
    CheckOpen();
    if (FindKeyPos(1, offset) != offset)
        RaiseUdbError(UDBERR_INTERNAL, "TNode.DeleteKey",
                      "Delete position out of range: " + rtl::IntToStr(offset), this);
    int32_t length = LoadBlockWord(Entries() + offset);
    if (length == 0 || length > MaxKeySize)
        RaiseUdbError(UDBERR_INTERNAL, "TNode.DeleteKey",
                      "Invalid key size in Delete key: " + rtl::IntToStr(length), this);
    // The block moved starts after the deleted entry. For the last entry nothing is left to move,
    // and only its bytes are cleared.
    MoveBlock(offset + length, length, false);
    SetUsed(Used() - length);
}

void TNode::ReplaceKey(int32_t offset, const uint8_t* entry) {
    CheckOpen();
    // The new entry must carry MaxKeySize as its length word, or Validate would refuse the whole
    // node on its next load.
    if (FindKeyPos(1, offset) != offset || LoadBlockWord(entry) != MaxKeySize)
        RaiseUdbError(UDBERR_INTERNAL, "TNode.ReplaceKey",
                      "Replace position out of range: " + rtl::IntToStr(offset), this);
    std::memcpy(MutableEntries() + offset, entry, MaxKeySize);
}

void TNode::ReadKey(int32_t offset, uint8_t* dest) const {
    CheckOpen();
    if (offset < 0 || offset >= Used())
        RaiseUdbError(UDBERR_INTERNAL, "TNode.ReadKey",
                      "ReadPos is out of range: " + rtl::IntToStr(offset), this);
    // The offset may point inside an entry; it is rounded down to the entry's start.
    std::memcpy(dest, Entries() + FindKeyPos(0, offset), MaxKeySize);
}

// Bisects for the boundary between entries before the key and the rest, and leaves the cursor at
// the answer. The result is negative when the key sorts before the entry it was compared with, 0
// when equal and positive when after. Among 10, 20, 30 in a leaf, key 20 gives entry 1 and result
// 0; with afterEqual it gives entry 2 and a negative result.
int32_t TNode::Search(int32_t fieldCount, bool afterEqual, int32_t& offset) {
    CheckOpen();
    int32_t n = EntryCount();
    if (n == 0) {
        offset = Cursor = 0;
        return 1;
    }
    // The first entry that the key does not sort after; the comparisons
    // with the entries on both sides of the boundary are kept.
    int32_t low = 0, high = n;
    // These starting values do not reach the caller: n is above 0 here, and whichever result is
    // returned was set when its side of the boundary moved.
    int resultHigh = 0, resultLow = 1;
    while (low < high) {
        int32_t middle = (low + high) / 2;
        int c = Tree->CompareToOptimizedKey(fieldCount, Entries() + middle * MaxKeySize);
        if (c < 0 || (c == 0 && !afterEqual)) {
            high = middle;
            resultHigh = c;
        } else {
            low = middle + 1;
            resultLow = c;
        }
    }
    int result;
    if (IsLeaf()) {
        offset = low * MaxKeySize;
        result = low < n ? resultHigh : resultLow;
    } else {
        // A parent entry carries the first key of its child, so the descent takes the last entry
        // before the boundary. With children starting at 10, 20 and 30, key 25 goes to the second;
        // key 5 sorts before all of them and goes to the first.
        offset = (low > 0 ? low - 1 : 0) * MaxKeySize;
        result = low > 0 ? resultLow : resultHigh;
    }
    Cursor = offset;
    return result;
}

// ---- Tree shape ----

void TNode::RelinkLeaf(uint32_t address, int32_t linkOffset, uint32_t target) {
    // Changes one link of a leaf directly in storage by reading and writing its header alone. The
    // leaf flag is tested before the write, so a wrong link cannot alter an inner node.
    uint8_t header[NodeHeaderSize];
    IOInterface->ReadBlockHeader(address, NodeHeaderSize, header);
    if (LoadBlockInt(header + NodeLeafOffset) != 1)
        RaiseUdbError(UDBERR_INDEXCORRUPT, "TNode.RelinkLeaf",
                      "The leaf chain leads to a node that is no leaf", this);
    StoreBlockInt(header + linkOffset, target);
    IOInterface->WriteBlockHeader(address, NodeHeaderSize, header);
}

// Keeps the lower half here and moves the upper half to next. With 20-byte entries and 100 used
// bytes, 50 rounds down to 40: two entries stay and three move. Both halves change in memory only
// and the caller must write them; the leaf that follows is relinked in storage at once.
void TNode::SplitNode(TNode& next, uint32_t newAddress) {
    int32_t used = Used();
    if (used == 0) RaiseUdbError(UDBERR_INTERNAL, "TNode.SplitNode", "Node is empty", this);
    if (NodeSize < used + NodeHeaderSize)
        RaiseUdbError(UDBERR_INTERNAL, "TNode.SplitNode", "Node is overfull", this);
    int32_t split = FindKeyPos(0, used / 2);
    UDB_ASSERT(split > 0, "A node of one entry cannot split");
    next.SetAddress(newAddress);
    // The copied header gives the new node the same leaf flag; its used size is corrected right
    // below.
    std::memcpy(next.MutableBytes(), Bytes(), NodeHeaderSize);
    std::memcpy(next.MutableEntries(), Entries() + split, used - split);
    next.SetUsed(used - split);
    std::memset(MutableEntries() + split, 0, used - split);
    SetUsed(split);
    if (IsLeaf()) {
        uint32_t oldNext = GetNext();
        next.SetNext(oldNext);
        next.SetPrior(Address);
        if (oldNext != 0) RelinkLeaf(oldNext, NodePriorOffset, newAddress);
        SetNext(newAddress);
    }
}

// Must be called on the left node of the pair. It answers -1 when both together fill no more than
// a third of a node and should merge, 0 when they are equal and nothing moves, and 1 after moving
// entries. With 20-byte entries, 600 and 900 bytes have the half 750; the missing 150 round up to
// 160, giving 760 and 740.
int32_t TNode::BalanceNodes(TNode& right) {
    int32_t left = Used(), rightUsed = right.Used();
    if (left + rightUsed <= NodeSize / 3.0) return -1;
    if (left == rightUsed) return 0;
    int32_t half = (left + rightUsed) / 2;
    if (half <= left) {
        int32_t start = FindKeyPos(0, half);
        int32_t moved = left - start;
        right.MoveBlock(0, moved, true);
        std::memcpy(right.MutableEntries(), Entries() + start, moved);
        right.SetUsed(rightUsed + moved);
        std::memset(MutableEntries() + start, 0, moved);
        SetUsed(start);
    } else {
        int32_t moved = right.FindKeyPos(2, half - left);
        UDB_ASSERT(left + moved <= NodeSize - NodeHeaderSize, "Balance beyond the node");
        std::memcpy(MutableEntries() + left, right.Entries(), moved);
        SetUsed(left + moved);
        // Comes after the copy, since it overwrites the entries that were just handed to the left
        // node.
        right.MoveBlock(moved, moved, false);
        right.SetUsed(rightUsed - moved);
    }
    return 1;
}

// Takes all entries of other, a right neighbour when append is set and a left one otherwise. The
// other node is neither cleared nor released, which is left to the caller. For leaves, this node
// takes over the outer link of the other, and the leaf beyond is pointed back here.
void TNode::MergeNodes(TNode& other, bool append) {
    int32_t used = Used(), otherUsed = other.Used();
    if (used + otherUsed + MaxKeySize > NodeSize)
        UdbAssertFailed(rtl::Format("Invalid parameters for MergeNodes (size too large): size1 %d "
                                    "size2 %d key %d",
                                    {used, otherUsed, MaxKeySize})
                            .c_str());
    if (append) {
        std::memcpy(MutableEntries() + used, other.Entries(), otherUsed);
    } else {
        MoveBlock(0, otherUsed, true);
        std::memcpy(MutableEntries(), other.Entries(), otherUsed);
    }
    SetUsed(used + otherUsed);
    if (!IsLeaf()) return;
    if (append) {
        uint32_t next = other.GetNext();
        SetNext(next);
        if (next != 0) RelinkLeaf(next, NodePriorOffset, Address);
    } else {
        uint32_t prior = other.GetPrior();
        SetPrior(prior);
        if (prior != 0) RelinkLeaf(prior, NodeNextOffset, Address);
    }
}

int64_t TNode::CountKeys(int32_t upTo) const {
    int32_t n = EntryCount();
    // upTo is the offset of the last entry to include: with 20-byte entries, 40 counts three. An
    // offset outside the used range, negative ones included, counts the whole node.
    if (upTo >= 0 && upTo < Used()) n = upTo / MaxKeySize + 1;
    if (IsLeaf()) return n;
    int64_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        count += EntrySubtreeCount(i * MaxKeySize);
    return count;
}

// Finds the entry under which the key number count, starting from 1, lies, and returns in before
// how many keys precede that entry. With subtree counts 5, 7 and 4, count 8 picks the second entry
// and before is 5, so the search goes on below for key 3.
uint32_t TNode::ChildByCount(int64_t count, int64_t& before) const {
    int32_t n = EntryCount();
    int64_t sum = 0;
    before = 0;
    for (int32_t i = 0; i < n; ++i) {
        int64_t add = IsLeaf() ? 1 : EntrySubtreeCount(i * MaxKeySize);
        // The last entry also answers a count beyond the total, so 0 is returned for an empty node
        // or when the entry itself holds 0.
        if (sum + add >= count || i == n - 1) {
            before = sum;
            return EntryAddress(i * MaxKeySize);
        }
        sum += add;
    }
    return 0;
}

// Chooses by the number of keys below each neighbour, not by bytes used; on a tie the entry after
// wins. A lone entry has no neighbour and gives -1.
int32_t TNode::SmallerNeighbour(int32_t offset) const {
    if (IsLeaf() || IsEmpty()) return -1;
    bool hasBefore = offset >= MaxKeySize;
    bool hasAfter = offset + MaxKeySize < Used();
    if (hasBefore && hasAfter)
        return EntrySubtreeCount(offset - MaxKeySize) < EntrySubtreeCount(offset + MaxKeySize)
                   ? offset - MaxKeySize
                   : offset + MaxKeySize;
    if (hasBefore) return offset - MaxKeySize;
    if (hasAfter) return offset + MaxKeySize;
    return -1;
}

} // namespace udb
