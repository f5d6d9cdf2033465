// The B-tree of one index: an empty tree, record numbers, every search mode
// at leaf boundaries and at the ends, root split and collapse, moves across
// leaves, range collection, read-ahead filling, the non-unique index with
// its hidden record identifier, and failures that must not corrupt the tree.
#include "udbIndexTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace udb;
using namespace udbtest;

namespace {

std::vector<TFieldSpec> IntegerKey() {
    return {{data::ftInteger}};
}

// One text field of 87 bytes: entries of exactly 100 bytes, 20 to a leaf
// after a split.
std::vector<TFieldSpec> HundredByteKey() {
    return {{data::ftString, 87}};
}

std::string Name(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "k%04d", i);
    return text;
}

std::vector<uint8_t> NamedRecord(TIndexHarness& h, int i) {
    std::vector<uint8_t> record = h.NewRecord(uint32_t(i) + 1);
    h.SetText(record, 0, Name(i));
    return record;
}

std::vector<uint8_t> ReadNode(TIndexStorage& storage, uint32_t address) {
    std::vector<uint8_t> block(IndexNodeSize);
    storage.IO().ReadBlock(address, IndexNodeSize, block.data());
    return block;
}

size_t AllocatedBlocks(TIndexStorage& storage) {
    std::vector<uint32_t> blocks;
    storage.IO().ListAllocatedBlocks(blocks);
    return blocks.size();
}

} // namespace

TEST(IndexTree, ANewIndexIsOneEmptyLeafAtTheRoot) {
    TIndexStorage storage(false);
    TIndexHarness h(IntegerKey(), storage.IO());
    EXPECT_NE(h.Root, 0u);
    EXPECT_EQ(h.Depth, 1u);
    EXPECT_EQ(h.Tree.RecordCount(true), 0);
    for (int mode = smLess; mode <= smNearest; ++mode)
        EXPECT_NE(h.SearchInt(1, mode), 0) << "mode " << mode;
    EXPECT_EQ(h.Tree.GetAddressOfRecNo(1), 0u);
    EXPECT_FALSE(h.Tree.Next());
    EXPECT_FALSE(h.Tree.Prior());
    EXPECT_EQ(h.Tree.GetRecNo(), 0);
    EXPECT_EQ(ErrorCode([&] { h.Tree.GetCurrentKeyBuf(); }), UDBERR_INTERNAL);
    EXPECT_EQ(ErrorCode([&] { h.Tree.Delete(); }), UDBERR_INTERNAL);
}

TEST(IndexTree, KeysInsertedInOrderAreNumberedInOrder) {
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "disk" : "memory");
        TIndexStorage storage(onDisk);
        TIndexHarness h(IntegerKey(), storage.IO());
        const int n = 2000;
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(h.AddInt(i), 0);
        EXPECT_GE(h.Depth, 2u);
        EXPECT_EQ(h.Tree.RecordCount(true), n);
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(h.Tree.GetAddressOfRecNo(i), uint32_t(i) + 1000) << i;
            ASSERT_EQ(h.SearchInt(i, smEqual), 0);
            ASSERT_EQ(h.Tree.GetRecNo(), i);
        }
        EXPECT_EQ(h.Tree.GetAddressOfRecNo(0), 1001u);
        EXPECT_EQ(h.Tree.GetAddressOfRecNo(-5), 1001u);
        EXPECT_EQ(h.Tree.GetAddressOfRecNo(n + 1), uint32_t(n) + 1000);
    }
}

TEST(IndexTree, EachSearchModeLandsWhereItsRuleSaysAcrossLeavesAndAtTheEnds) {
    TIndexStorage storage(false);
    TIndexHarness h(IntegerKey(), storage.IO());
    for (int i = 0; i < 1000; ++i) // the even numbers 0 to 1998
        ASSERT_EQ(h.AddInt(2 * i), 0);
    ASSERT_EQ(h.Depth, 2u);
    // The first key of the second leaf, and the last one of the first.
    std::vector<uint8_t> root = ReadNode(storage, h.Root);
    const uint8_t* second = root.data() + NodeHeaderSize + h.MaxKeySize;
    int32_t boundary = int32_t(LoadBlockInt(second + EntryBitmapOffset + 1));
    ASSERT_GT(boundary, 0);

    const int none = -1;
    struct Case {
        int32_t key;
        int mode;
        int found; // the key found, or none
    } cases[] = {
        {boundary - 1, smGreaterOrEqual, boundary}, // past the first leaf's last key
        {boundary - 1, smGreater, boundary},
        {boundary - 1, smNearest, boundary},
        {boundary - 1, smLess, boundary - 2},
        {boundary - 1, smLessOrEqual, boundary - 2},
        {boundary, smLess, boundary - 2},
        {boundary, smLessOrEqual, boundary},
        {boundary, smEqual, boundary},
        {boundary - 2, smGreater, boundary},
        {boundary - 1, smEqual, none},
        {0, smLess, none}, // nothing is less than the smallest key
        {0, smLessOrEqual, 0},
        {-7, smGreaterOrEqual, 0},
        {-7, smLessOrEqual, none},
        {1998, smGreater, none},
        {1998, smGreaterOrEqual, 1998},
        {5000, smGreaterOrEqual, none}, // beyond every key
        {5000, smLess, 1998},
        {5000, smNearest, 1998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " mode " + std::to_string(c.mode));
        int32_t r = h.SearchInt(c.key, c.mode);
        if (c.found == none) {
            EXPECT_NE(r, 0);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(h.Tree.GetRecordAddress(), uint32_t(c.found) + 1000);
        EXPECT_EQ(h.Tree.GetRecNo(), c.found / 2 + 1);
    }
    // Beyond every key the comparison itself is the answer: positive.
    EXPECT_GT(h.SearchInt(5000, smGreaterOrEqual), 0);
    EXPECT_EQ(h.SearchInt(0, smLess), -1);
    EXPECT_EQ(h.SearchInt(1998, smGreater), -1);
}

TEST(IndexTree, DeletingDownToOneChildCollapsesItIntoTheRoot) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    uint32_t root = h.Root;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
    ASSERT_EQ(h.Depth, 2u);
    ASSERT_EQ(AllocatedBlocks(storage), 3u);
    int left = 40;
    while (h.Depth > 1) {
        ASSERT_TRUE(h.Remove(NamedRecord(h, --left)));
    }
    EXPECT_EQ(h.Root, root);
    EXPECT_EQ(AllocatedBlocks(storage), 1u);
    std::vector<uint8_t> block = ReadNode(storage, root);
    EXPECT_EQ(LoadBlockInt(block.data()), 1u); // the root is a leaf again
    EXPECT_EQ(LoadBlockInt(block.data() + NodeNextOffset), 0u);
    EXPECT_EQ(LoadBlockInt(block.data() + NodePriorOffset), 0u);
    EXPECT_EQ(h.Tree.RecordCount(true), left);
    std::vector<uint32_t> expected;
    for (int i = 0; i < left; ++i)
        expected.push_back(uint32_t(i) + 1);
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run(), expected);
}

TEST(IndexTree, NextAndPriorCrossLeavesAndStopAtTheEnds) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
    ASSERT_GE(h.Depth, 2u);
    h.Tree.SetKeyFromRecord(NamedRecord(h, 0).data(), h.RecordSize);
    ASSERT_EQ(h.Tree.SearchKey(smEqual), 0);
    EXPECT_FALSE(h.Tree.Prior());
    for (int i = 1; i < 100; ++i) {
        ASSERT_TRUE(h.Tree.Next());
        ASSERT_EQ(h.Tree.GetRecordAddress(), uint32_t(i) + 1);
        ASSERT_EQ(h.Tree.GetRecNo(), i + 1);
    }
    EXPECT_FALSE(h.Tree.Next());
    EXPECT_EQ(h.Tree.GetRecordAddress(), 100u);
    // After the nodes were dropped the cursor is found again by its key.
    h.Tree.InvalidateNodes();
    ASSERT_TRUE(h.Tree.Prior());
    EXPECT_EQ(h.Tree.GetRecordAddress(), 99u);
}

TEST(IndexTree, FillReadAheadTakesTheCurrentLeafAroundTheCursor) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    for (int i = 0; i < 40; ++i) // two leaves of twenty
        ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
    TReadAheadBuffer buffer;
    buffer.Setup(h.RecordSize, MaxKeyBufferSize, 1000);
    auto fill = [&](int key, int direction, int count) {
        buffer.Reset();
        h.Tree.SetKeyFromRecord(NamedRecord(h, key).data(), h.RecordSize);
        EXPECT_EQ(h.Tree.SearchKey(smEqual), 0);
        int32_t n = h.Tree.FillReadAhead(direction, count, buffer);
        EXPECT_EQ(n, buffer.Count());
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < n; ++i) {
            TReadAheadBufferItem& item = *buffer.Items(i);
            EXPECT_EQ(item.RecordAddress, uint32_t(item.RecNo)); // record i + 1 is key i
            EXPECT_EQ(LoadBlockInt(item.KeyBuffer + EntryAddressOffset), item.RecordAddress);
            numbers.push_back(item.RecNo);
        }
        return numbers;
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(fill(2, 1, 10), (V{1, 2, 3})); // backwards, ending with the cursor's
    EXPECT_EQ(fill(2, 2, 4), (V{3, 4, 5, 6}));
    EXPECT_EQ(fill(4, 3, 4), (V{3, 4, 5, 6}));
    EXPECT_EQ(fill(2, 3, 10), (V{1, 2, 3, 4, 5, 6, 7}));
    // Only the current leaf, which ends with key 19.
    EXPECT_EQ(fill(17, 2, 10), (V{18, 19, 20}));
    TReadAheadBuffer small;
    small.Setup(h.RecordSize, h.MaxKeySize - 1, 1000);
    EXPECT_EQ(ErrorCode([&] { h.Tree.FillReadAhead(2, 3, small); }), UDBERR_INTERNAL);
}

TEST(IndexTree, CollectRangeGathersTheAddressesOfAKeyRange) {
    TIndexStorage storage(false);
    TIndexHarness h({{data::ftInteger}, {data::ftString, 87}}, storage.IO());
    // Keys (a, b) with a = 1 to 5 and b = 0 to 39: 200 entries of 100
    // bytes over several leaves; record a * 100 + b.
    for (int a = 1; a <= 5; ++a)
        for (int b = 0; b < 40; ++b) {
            std::vector<uint8_t> record = h.NewRecord(uint32_t(a * 100 + b));
            h.SetValue<int32_t>(record, 0, a);
            h.SetText(record, 1, Name(b));
            ASSERT_EQ(h.Add(record), 0);
        }
    ASSERT_GE(h.Depth, 2u);
    TForceList before{1, 0};
    auto collect = [&](int a, int mode, bool reverse, uint32_t end) {
        h.Tree.SetKeyFromVariants({rtl::TVariant(a)}, &before);
        EXPECT_EQ(h.Tree.SearchKey(mode == smEqual ? smGreaterOrEqual : mode), 0);
        TCompoundList list;
        bool done = true;
        h.Tree.CollectRange(1, done, list, reverse, mode, end);
        EXPECT_FALSE(done);
        return list;
    };
    TCompoundList equal = collect(3, smEqual, false, 0);
    ASSERT_EQ(equal.Count(), 40);
    for (int b = 0; b < 40; ++b) {
        EXPECT_EQ(equal.KeyAt(b), 300 + b);
        EXPECT_EQ(equal.ValueAt(b), 81 + b);
    }
    TCompoundList upTo = collect(4, smGreater, false, 402);
    EXPECT_EQ(upTo.Count(), 3);
    EXPECT_EQ(upTo.KeyAt(2), 402);
    TCompoundList toEnd = collect(5, smGreaterOrEqual, false, 0);
    EXPECT_EQ(toEnd.Count(), 40);
    // Backwards from the last entry before a = 2, back to record 103.
    TCompoundList back = collect(2, smLess, false, 103);
    ASSERT_EQ(back.Count(), 37);
    EXPECT_EQ(back.KeyAt(0), 139);
    EXPECT_EQ(back.ValueAt(0), 40);
    EXPECT_EQ(back.KeyAt(36), 103);
    TCompoundList reversed = collect(2, smLess, true, 103);
    ASSERT_EQ(reversed.Count(), 37);
    EXPECT_EQ(reversed.KeyAt(0), 103);
    EXPECT_EQ(reversed.ValueAt(0), 4);
    EXPECT_EQ(reversed.KeyAt(36), 139);
}

TEST(IndexTree, EqualVisibleKeysAreKeptApartByTheHiddenRecordIdentifier) {
    TIndexStorage storage(false);
    TIndexHarness h(IntegerKey(), storage.IO(), soANSI, /*unique*/ false);
    ASSERT_EQ(h.Tree.KeyFields.Count(), 2);
    EXPECT_TRUE(h.Tree.KeyFields.Items(1)->Hidden);
    auto record = [&](int32_t value, uint32_t id) {
        std::vector<uint8_t> r = h.NewRecord(id);
        h.SetValue<int32_t>(r, 0, value);
        return r;
    };
    // Delivery times of three messages at the same moment, between others.
    for (auto [value, id] : {std::pair{5, 7u}, {4, 1u}, {5, 3u}, {6, 2u}, {5, 9u}})
        ASSERT_EQ(h.Add(record(value, id)), 0);
    EXPECT_EQ(h.Tree.RecordCount(true), 5);
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run(), (std::vector<uint32_t>{1, 3, 7, 9, 2}));
    // Searches by the visible field alone skip the identifier.
    TSearchModifier visible;
    visible.Active = true;
    struct Case {
        int mode;
        uint32_t found;
    } cases[] = {{smEqual, 3}, {smGreaterOrEqual, 3}, {smLessOrEqual, 9},
                 {smLess, 1},  {smGreater, 2},        {smNearest, 3}};
    for (const Case& c : cases) {
        h.Tree.SetKeyFromVariants({rtl::TVariant(5)});
        ASSERT_EQ(h.Tree.SearchKey(c.mode, &visible), 0) << "mode " << c.mode;
        EXPECT_EQ(h.Tree.GetRecordAddress(), c.found) << "mode " << c.mode;
    }
    // The same through force values on the hidden field.
    TForceList first{1, 0}, last{1, 2};
    h.Tree.SetKeyFromVariants({rtl::TVariant(5)}, &first);
    ASSERT_EQ(h.Tree.SearchKey(smGreaterOrEqual), 0);
    EXPECT_EQ(h.Tree.GetRecordAddress(), 3u);
    h.Tree.SetKeyFromVariants({rtl::TVariant(5)}, &last);
    ASSERT_EQ(h.Tree.SearchKey(smLessOrEqual), 0);
    EXPECT_EQ(h.Tree.GetRecordAddress(), 9u);
    // A record's own key finds that record, and deleting it keeps the others.
    ASSERT_TRUE(h.Remove(record(5, 7)));
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run(), (std::vector<uint32_t>{1, 3, 9, 2}));
    // A second record with the same identifier is a key violation.
    EXPECT_EQ(ErrorCode([&] { h.Add(record(5, 9)); }), UDBERR_KEYVIOL);
}

TEST(IndexTree, AUniqueIndexRefusesAnEqualKeyAndStaysAsItWas) {
    TIndexStorage storage(true);
    TIndexHarness h(IntegerKey(), storage.IO());
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(h.AddInt(i), 0);
    std::vector<uint32_t> before = TTreeWalk(h.Tree, storage.IO()).Run();
    for (int key : {0, 250, 499})
        EXPECT_EQ(ErrorCode([&] { h.AddInt(key); }), UDBERR_KEYVIOL) << key;
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run(), before);
    EXPECT_EQ(h.Tree.RecordCount(true), 500);
}

TEST(IndexTree, AFailedRefreshRaisesAndTheNextChangeCannotUseTheStalePath) {
    TIndexStorage storage(false);
    TIndexHarness h(IntegerKey(), storage.IO());
    TIndexHarness other(IntegerKey(), storage.IO());
    other.Tree.RootRef = &h.Root; // a second connection to the same index
    other.Tree.DepthRef = &h.Depth;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(h.AddInt(i), 0);
    ASSERT_EQ(h.SearchInt(500, smEqual), 0);
    // The other connection deletes the current key; this one is told that
    // its nodes may have changed.
    ASSERT_EQ(other.SearchInt(500, smEqual), 0);
    other.Tree.Delete();
    h.Tree.InvalidateNodes();
    size_t logged = UdbLog.GetLines().size();
    std::string message;
    EXPECT_EQ(ErrorCode([&] { h.Tree.Next(); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("Failure of internal refresh to cursor"), std::string::npos);
    EXPECT_GT(UdbLog.GetLines().size(), logged);
    // Neither an insertion nor a deletion runs on the stale path.
    h.Tree.SetKeyFromVariants({rtl::TVariant(2000)});
    h.Tree.SetKeyAddress(3000);
    EXPECT_EQ(ErrorCode([&] { h.Tree.Insert(); }), UDBERR_INTERNAL);
    EXPECT_EQ(ErrorCode([&] { h.Tree.Delete(); }), UDBERR_INTERNAL);
    std::vector<uint32_t> walk = TTreeWalk(h.Tree, storage.IO()).Run();
    EXPECT_EQ(walk.size(), 999u);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), 1500u), 0);
    // A fresh search works again.
    ASSERT_EQ(h.AddInt(2000), 0);
    EXPECT_EQ(h.Tree.RecordCount(true), 1000);
}

TEST(IndexTree, ABrokenLeafChainIsReportedNotFollowed) {
    struct Case {
        const char* name;
        int32_t link;  // NodeNextOffset or NodePriorOffset
        bool toItself; // else to the root
    } cases[] = {
        {"next to itself", NodeNextOffset, true},
        {"next to the root", NodeNextOffset, false},
        {"prior to itself", NodePriorOffset, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIndexStorage storage(false);
        TIndexHarness h(HundredByteKey(), storage.IO());
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
        // Keys inserted in order fill three leaves of twenty; the middle one
        // is under the root's second entry.
        std::vector<uint8_t> root = ReadNode(storage, h.Root);
        uint32_t leaf = LoadBlockInt(root.data() + NodeHeaderSize + 100 + EntryAddressOffset);
        std::vector<uint8_t> block = ReadNode(storage, leaf);
        StoreBlockInt(block.data() + c.link, c.toItself ? leaf : h.Root);
        storage.IO().WriteBlock(leaf, IndexNodeSize, block.data());
        h.Tree.InvalidateNodes();
        bool forward = c.link == NodeNextOffset;
        h.Tree.SetKeyFromRecord(NamedRecord(h, 25).data(), h.RecordSize); // keys 20 to 39 there
        ASSERT_EQ(h.Tree.SearchKey(smEqual), 0);
        TCompoundList list;
        bool done;
        EXPECT_EQ(ErrorCode([&] {
                      h.Tree.CollectRange(0, done, list, false,
                                          forward ? smGreaterOrEqual : smLessOrEqual, 0);
                  }),
                  UDBERR_INDEXCORRUPT);
        EXPECT_EQ(ErrorCode([&] {
                      for (int i = 0; i < 60; ++i)
                          if (!(forward ? h.Tree.Next() : h.Tree.Prior())) break;
                  }),
                  UDBERR_INDEXCORRUPT);
    }
}

// A node that does not fit its place in the tree is named by its own
// address in the error, whichever check refuses it.
TEST(IndexTree, ANodeThatDoesNotFitItsPlaceIsNamed) {
    struct Case {
        const char* name;
        bool inRoot; // else in the middle leaf
        int32_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"a leaf marked interior", false, NodeLeafOffset, 0, " does not fit its level"},
        {"a parent that counts a key more than its leaf holds", true,
         NodeHeaderSize + 100 + EntryCountOffset, 21, " does not hold the keys its parent counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIndexStorage storage(false);
        TIndexHarness h(HundredByteKey(), storage.IO());
        for (int i = 0; i < 60; ++i) // three leaves of twenty
            ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
        std::vector<uint8_t> root = ReadNode(storage, h.Root);
        uint32_t leaf = LoadBlockInt(root.data() + NodeHeaderSize + 100 + EntryAddressOffset);
        uint32_t damaged = c.inRoot ? h.Root : leaf;
        std::vector<uint8_t> block = ReadNode(storage, damaged);
        StoreBlockInt(block.data() + c.offset, c.value);
        storage.IO().WriteBlock(damaged, IndexNodeSize, block.data());
        h.Tree.InvalidateNodes();
        h.Tree.SetKeyFromRecord(NamedRecord(h, 25).data(), h.RecordSize);
        std::string message;
        EXPECT_EQ(ErrorCode([&] { h.Tree.SearchKey(smEqual); }, &message), UDBERR_INDEXCORRUPT);
        EXPECT_NE(message.find("Index node " + std::to_string(leaf) + c.message), std::string::npos)
            << message;
    }
}

// A walk finds its row in the read-ahead window by the record's address, so
// a window in which a damaged leaf names one record twice, even far apart,
// is refused.
TEST(IndexTree, FillReadAheadRefusesARecordNamedTwice) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
    std::vector<uint8_t> block = ReadNode(storage, h.Root);
    StoreBlockInt(block.data() + NodeHeaderSize + 1 * 100 + EntryAddressOffset,
                  LoadBlockInt(block.data() + NodeHeaderSize + 15 * 100 + EntryAddressOffset));
    storage.IO().WriteBlock(h.Root, IndexNodeSize, block.data());
    h.Tree.InvalidateNodes();
    TReadAheadBuffer buffer;
    buffer.Setup(h.RecordSize, MaxKeyBufferSize, 1000);
    h.Tree.SetKeyFromRecord(NamedRecord(h, 8).data(), h.RecordSize);
    ASSERT_EQ(h.Tree.SearchKey(smEqual), 0);
    EXPECT_EQ(ErrorCode([&] { h.Tree.FillReadAhead(3, 20, buffer); }), UDBERR_INDEXCORRUPT);
    // A window that holds only one of the two entries is sound.
    EXPECT_EQ(h.Tree.FillReadAhead(2, 4, buffer), 4);
}

// Nodes of an enciphered file read the first time are deciphered only as far
// as their entries use them: texts empty, of one byte, of the full width and
// null, null integers and the hidden record identifier give exactly the bytes
// a whole read gives, and so do the reads after it. A damaged text count
// reads no further than its own entry and is refused when the key is read.
TEST(IndexTree, EncipheredNodesReadInPartHoldWhatAWholeReadHolds) {
    TIndexStorage storage(true, true);
    TIndexHarness h({{data::ftString, 20}, {data::ftInteger}}, storage.IO(), soANSI, false);
    const std::string texts[] = {"", "x", std::string(20, 'w'), "mid"};
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> record = h.NewRecord(uint32_t(i) + 1);
        if (i % 5 != 4) h.SetText(record, 0, texts[i % 4]);
        if (i % 7 != 0) h.SetValue<int32_t>(record, 1, i * 37 % 101);
        ASSERT_EQ(h.Add(record), 0);
        records.push_back(std::move(record));
    }
    TUdbFile& file = *storage.Disk()->UdbFile;
    int64_t deciphered = 0;
    CountDeciphered(file, deciphered);
    std::vector<uint32_t> nodes;
    storage.IO().ListAllocatedBlocks(nodes);
    ASSERT_GT(nodes.size(), 4u);
    std::map<uint32_t, std::vector<uint8_t>> whole;
    int64_t used = 0;
    for (uint32_t address : nodes) {
        whole[address] = ReadNode(storage, address);
        used += NodeHeaderSize + LoadBlockInt(whole[address].data() + NodeUsedOffset);
    }
    auto forget = [&] {
        file.PageCache.InvalidateTable(5);
        h.Tree.InvalidateNodes();
        deciphered = 0;
    };
    forget();
    TNode node;
    node.Setup(&h.Tree, &storage.IO(), IndexNodeSize);
    for (int pass = 0; pass < 3; ++pass) {
        for (uint32_t address : nodes) {
            node.Forget();
            node.Load(address);
            EXPECT_TRUE(
                std::equal(node.Bytes(), node.Bytes() + IndexNodeSize, whole[address].begin()))
                << "node " << address << " pass " << pass;
        }
        if (pass == 0) {
            EXPECT_LT(deciphered, used * 3 / 4); // the padding stayed enciphered
        }
    }
    forget();
    for (const std::vector<uint8_t>& record : records) {
        h.Tree.SetKeyFromRecord(record.data(), h.RecordSize);
        ASSERT_EQ(h.Tree.SearchKey(smEqual), 0);
        EXPECT_EQ(h.Tree.GetRecordAddress(), ReadRecordInt(record.data(), RecordIdOffset));
    }
    // The first entry of a leaf says its text runs far past it.
    uint32_t leaf = 0;
    for (uint32_t address : nodes)
        if (LoadBlockInt(whole[address].data() + NodeLeafOffset) == 1 &&
            (whole[address][NodeHeaderSize + EntryBitmapOffset] & 0x80))
            leaf = address;
    ASSERT_NE(leaf, 0u);
    std::vector<uint8_t> damaged = whole[leaf];
    StoreBlockWord(damaged.data() + NodeHeaderSize + EntryBitmapOffset + 1, 0xFFFF);
    storage.IO().WriteBlock(leaf, IndexNodeSize, damaged.data());
    forget();
    node.Forget();
    node.Load(leaf);
    EXPECT_TRUE(std::equal(node.Bytes(), node.Bytes() + IndexNodeSize, damaged.begin()));
    EXPECT_EQ(ErrorCode([&] {
                  h.Tree.CompareKeys(0, nullptr, node.EntryAt(0), node.EntryAt(h.MaxKeySize),
                                     nullptr);
              }),
              UDBERR_INDEXCORRUPT);
}

// Nodes written outside a change are enciphered whole (zeros past their
// entries included), as every file written before kept them; those a
// change commits only as far as their entries go, the rest holding stale
// cipher bytes. Both read the same: after inserts that split and deletes
// that merge, in both forms side by side, the tree walks whole, every key
// is found, and a loaded node holds zeros past its entries.
TEST(IndexTree, NodesEncipheredWholeOrAsFarAsUsedReadTheSame) {
    TIndexStorage storage(true, true);
    TIndexHarness h(HundredByteKey(), storage.IO());
    TDiskMgr& disk = *storage.Disk();
    for (int i = 0; i < 600; i += 2) // the whole-page form
        ASSERT_EQ(h.Add(NamedRecord(h, i)), 0);
    auto inChange = [&](const std::function<void()>& change) {
        disk.BeginChange();
        change();
        disk.EndChange();
    };
    for (int i = 1; i < 600; i += 2)
        inChange([&] { ASSERT_EQ(h.Add(NamedRecord(h, i)), 0); });
    std::vector<uint32_t> expected;
    for (int i = 0; i < 600; ++i) {
        if (i % 3 == 0 || i >= 400)
            expected.push_back(uint32_t(i) + 1);
        else
            inChange([&] { ASSERT_TRUE(h.Remove(NamedRecord(h, i))); });
    }
    ASSERT_GT(h.Depth, 1u);

    disk.UdbFile->PageCache.InvalidateTable(5);
    h.Tree.InvalidateNodes();
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run(), expected);
    for (uint32_t id : expected) {
        h.Tree.SetKeyFromRecord(NamedRecord(h, int(id) - 1).data(), h.RecordSize);
        ASSERT_EQ(h.Tree.SearchKey(smEqual), 0) << Name(int(id) - 1);
        EXPECT_EQ(h.Tree.GetRecordAddress(), id);
    }
    std::vector<uint32_t> nodes;
    storage.IO().ListAllocatedBlocks(nodes);
    TNode node;
    node.Setup(&h.Tree, &storage.IO(), IndexNodeSize);
    int staleTails = 0;
    for (uint32_t address : nodes) {
        const std::vector<uint8_t> raw = ReadNode(storage, address);
        const int32_t extent = NodeExtent(raw.data(), IndexNodeSize);
        staleTails += std::any_of(raw.begin() + extent, raw.end(), [](uint8_t b) { return b; });
        node.Forget();
        node.Load(address);
        EXPECT_TRUE(std::all_of(node.Bytes() + extent, node.Bytes() + IndexNodeSize,
                                [](uint8_t b) { return b == 0; }))
            << "node " << address;
    }
    EXPECT_GT(staleTails, 0); // the changes cut the cipher short
}
