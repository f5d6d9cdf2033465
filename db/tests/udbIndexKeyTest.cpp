/*
 * Exercises the index tree from its single nodes up to whole keys: how nodes fill, split, merge
 * and balance, how cursors move in them, which damaged blocks are refused, and how field values
 * become keys that compare in the right order. Records made by a harness are turned into entries,
 * which go into the tree through Add or straight into a node, and the results are read back
 * through searches, tree walks or the raw blocks. Every test has its own in-memory storage. The
 * node tests rest on entries of exactly 100 bytes, so their byte counts can be worked out by hand.
 */
#include "udbIndexTestSupport.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <random>

using namespace udb;
using namespace udbtest;
using data::TFieldType;

namespace {

// One text field of 87 bytes: entries of exactly 100 bytes.
std::vector<TFieldSpec> HundredByteKey() {
    // An entry takes 10 bytes, 1 byte of null bitmap and 2 bytes of text length before the text:
    // 10 + 1 + 2 + 87 = 100. Changing the 87 upsets the used-byte figures in the node tests.
    return {{data::ftString, 87}};
}

// Zero padding makes text order equal number order: k0009 sorts before k0010, which "k9" and "k10"
// would not do. It holds up to 9999.
std::string Name(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "k%04d", i);
    return text;
}

// Builds an entry as the tree would, then stores the address itself. Record i gets the address i +
// 1, because 0 does not count as a record address; the tests rely on this shift when they read
// addresses back.
std::vector<uint8_t> TextEntry(TIndexHarness& h, int i) {
    std::vector<uint8_t> record = h.NewRecord(uint32_t(i) + 1);
    h.SetText(record, 0, Name(i));
    std::vector<uint8_t> entry(h.MaxKeySize);
    h.Tree.BuildEntryFromRecord(entry.data(), record.data(), h.RecordSize);
    StoreBlockInt(entry.data() + EntryAddressOffset, uint32_t(i) + 1);
    return entry;
}

// Appends each entry at the end of the used bytes without any search, so the keys are in order
// only because from + i rises. Two nodes filled as neighbours must be given adjoining ranges, such
// as 0 to 6 and 7 to 12.
void Fill(TIndexHarness& h, TNode& node, int from, int count) {
    node.Clear();
    node.SetLeaf(true);
    for (int i = 0; i < count; ++i)
        node.InsertKey(node.Used(), TextEntry(h, from + i).data());
}

// The key built from a record whose only field is set by set (or null).
std::vector<uint8_t> KeyOf(TIndexHarness& h,
                           const std::function<void(std::vector<uint8_t>&)>& set) {
    // If set is empty, the new record is used as it comes, with its field null.
    std::vector<uint8_t> record = h.NewRecord(1);
    if (set) set(record);
    std::vector<uint8_t> key(h.MaxKeySize);
    h.Tree.BuildEntryFromRecord(key.data(), record.data(), h.RecordSize);
    return key;
}

// Adds Count records named in order, then damages the root node on disk.
void AddAndDamageRoot(TIndexHarness& h, TIndexStorage& storage, int count,
                      const std::function<void(std::vector<uint8_t>&)>& damage) {
    // A failed ASSERT here leaves only this helper, not the calling test.
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> record = h.NewRecord(i + 1);
        h.SetText(record, 0, Name(i));
        ASSERT_EQ(h.Add(record), 0);
    }
    std::vector<uint8_t> block(IndexNodeSize);
    storage.IO().ReadBlock(h.Root, IndexNodeSize, block.data());
    damage(block);
    storage.IO().WriteBlock(h.Root, IndexNodeSize, block.data());
    // The tree may still hold the root as it was before the damage. Dropping its nodes makes the
    // next search read the block from storage again.
    h.Tree.InvalidateNodes();
}

} // namespace

// Takes the tree just below and then just over the split limit. With 39 entries 3900 + 100 + 16 =
// 4016 is still under 4096, so the depth stays 1; the fortieth entry brings the sum to 4116 and
// the root splits.
TEST(IndexNodes, AHundredByteKeyFillsANodeAfterFortyEntriesAndSplitsInTheMiddle) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    // All byte figures below depend on this size, so the test stops here if it differs.
    ASSERT_EQ(h.MaxKeySize, 100);
    uint32_t root = h.Root;
    for (int i = 0; i < 39; ++i) {
        std::vector<uint8_t> record = h.NewRecord(i + 1);
        h.SetText(record, 0, Name(i));
        ASSERT_EQ(h.Add(record), 0);
    }
    EXPECT_EQ(h.Depth, 1u);
    std::vector<uint8_t> record = h.NewRecord(40);
    h.SetText(record, 0, Name(39));
    ASSERT_EQ(h.Add(record), 0);
    // U = 4000 and 4000 + 100 + 16 >= 4096: the root split at byte 2000.
    EXPECT_EQ(h.Depth, 2u);
    // The root keeps its block address through the split. Its entries move to two new children and
    // the old block becomes the interior node above them, so whoever stored the root address need
    // not be told.
    EXPECT_EQ(h.Root, root);
    std::vector<uint8_t> block(IndexNodeSize);
    storage.IO().ReadBlock(root, IndexNodeSize, block.data());
    // The first integer of a node is its leaf flag, now 0. The 200 used bytes are two entries of
    // 100, one for each child, and their counts of 20 and 20 add up to the 40 records.
    EXPECT_EQ(LoadBlockInt(block.data()), 0u);
    ASSERT_EQ(LoadBlockInt(block.data() + NodeUsedOffset), 200u);
    EXPECT_EQ(LoadBlockInt(block.data() + NodeHeaderSize + EntryCountOffset), 20u);
    EXPECT_EQ(LoadBlockInt(block.data() + NodeHeaderSize + 100 + EntryCountOffset), 20u);
    EXPECT_EQ(TTreeWalk(h.Tree, storage.IO()).Run().size(), 40u);
}

// Works on two nodes that belong to no tree path, refilled before each case. BalanceNodes answers
// -1 when the contents of both fit in a third of a node and should be merged, 1 when it has moved
// entries, and 0 when there was nothing to even out.
TEST(IndexNodes, UnderfullNeighboursMergeUpToAThirdOfANodeAndBalanceBeyond) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    TNode left, right;
    left.Setup(&h.Tree, &storage.IO(), IndexNodeSize);
    right.Setup(&h.Tree, &storage.IO(), IndexNodeSize);

    Fill(h, left, 0, 19);
    EXPECT_TRUE(left.IsUnderfull()); // 1900 + 16 < 2048
    // 2100 + 16 = 2116 is no longer below half a node, 2048.
    Fill(h, left, 0, 21);
    EXPECT_FALSE(left.IsUnderfull());

    Fill(h, left, 0, 7);
    Fill(h, right, 7, 6);
    EXPECT_EQ(left.BalanceNodes(right), -1); // 1300 <= 1365.33
    left.MergeNodes(right, true);
    EXPECT_EQ(left.EntryCount(), 13);

    // One entry more than before, 1400 bytes, exceeds 4096 / 3, so the nodes are balanced instead
    // of merged. Each ends up with half of the 1400 bytes.
    Fill(h, left, 0, 8);
    Fill(h, right, 8, 6);
    EXPECT_EQ(left.BalanceNodes(right), 1);
    EXPECT_EQ(left.Used(), 700);
    EXPECT_EQ(right.Used(), 700);
    EXPECT_EQ(LoadBlockInt(right.EntryAt(0) + EntryAddressOffset), 8u); // key 7 moved over
    // Here the entries move the other way. Half the difference is (1200 - 300) / 2 = 450, and the
    // entry that starts at byte 400 contains that point and moves as a whole. So five entries go
    // over: 300 + 500 = 800 on the left, 1200 - 500 = 700 on the right.
    Fill(h, left, 0, 3);
    Fill(h, right, 3, 12);
    EXPECT_EQ(left.BalanceNodes(right), 1);
    EXPECT_EQ(left.Used(), 800); // the right node's entries up to byte 450 moved
    EXPECT_EQ(right.Used(), 700);
    Fill(h, left, 0, 7);
    Fill(h, right, 7, 7);
    EXPECT_EQ(left.BalanceNodes(right), 0);
}

// Uses one leaf with entries at bytes 0, 100 and 200 and the addresses 1, 2 and 3. Byte 300 is the
// end of the used part, where no entry lies.
TEST(IndexNodes, EntryPositionsAndCursorMoves) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    TNode node;
    node.Setup(&h.Tree, &storage.IO(), IndexNodeSize);
    Fill(h, node, 0, 3);
    // The first argument selects how a byte offset is matched. 0 gives the start of the entry
    // around it, held to the last entry, so 999 gives 200. 1 accepts only an exact start. 2 goes
    // on to the next start, with the end at 300 still allowed and anything past it answered by -1.
    EXPECT_EQ(node.FindKeyPos(0, 150), 100);
    EXPECT_EQ(node.FindKeyPos(0, 999), 200);
    EXPECT_EQ(node.FindKeyPos(1, 100), 100);
    EXPECT_EQ(node.FindKeyPos(1, 150), -1);
    EXPECT_EQ(node.FindKeyPos(2, 150), 200);
    EXPECT_EQ(node.FindKeyPos(2, 300), 300);
    EXPECT_EQ(node.FindKeyPos(2, 301), -1);
    EXPECT_TRUE(node.Last());
    EXPECT_EQ(node.Cursor, 200);
    // The failed Next leaves the cursor on the last entry. Prior therefore lands on byte 100 and
    // address 2; had Next moved to 300, it would have landed on address 3.
    EXPECT_FALSE(node.Next());
    EXPECT_TRUE(node.Prior());
    EXPECT_EQ(node.GetRecordAddress(), 2u);
    // A cursor at the end is a possible position but has no key to read. ForceCursorToPhysicalKey
    // pulls it back to the last entry, which an empty node cannot offer, hence the error after
    // Clear below.
    node.Cursor = 300;
    EXPECT_EQ(ErrorCode([&] { node.GetCurrentKey(); }), UDBERR_INTERNAL);
    node.ForceCursorToPhysicalKey();
    EXPECT_EQ(node.Cursor, 200);
    EXPECT_EQ(node.CountKeys(), 3);
    // The entry at the given byte is counted too, so 100 gives 2.
    EXPECT_EQ(node.CountKeys(100), 2);
    int64_t before;
    // Finds the entry holding the n-th key, counted from 1, and sets before to the number of keys
    // ahead of it. Key 2 lies in the second entry with one key ahead; a number too small or too
    // large ends at the first or last entry.
    EXPECT_EQ(node.ChildByCount(0, before), 1u);
    EXPECT_EQ(node.ChildByCount(2, before), 2u);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(node.ChildByCount(9, before), 3u);
    std::vector<uint8_t> entry(100);
    EXPECT_EQ(ErrorCode([&] { node.ReadKey(300, entry.data()); }), UDBERR_INTERNAL);
    node.Clear();
    EXPECT_EQ(ErrorCode([&] { node.ForceCursorToPhysicalKey(); }), UDBERR_INTERNAL);
    // A node without Setup has neither tree nor storage to load from.
    TNode unset;
    EXPECT_EQ(ErrorCode([&] { unset.Load(1); }), UDBERR_INTERNAL);
}

TEST(IndexNodes, DamagedNodesAreRefusedWhenLoaded) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case changes one value of an interior root, so that a single check has to catch it. 150
    // used bytes would be one and a half entries, and 8000 is more than the 4096 bytes of a node.
    const Case cases[] = {
        {"entry length 0", [](std::vector<uint8_t>& b) { StoreBlockWord(&b[NodeHeaderSize], 0); }},
        {"used bytes not whole entries",
         [](std::vector<uint8_t>& b) { StoreBlockInt(&b[NodeUsedOffset], 150); }},
        {"used bytes beyond the node",
         [](std::vector<uint8_t>& b) { StoreBlockInt(&b[NodeUsedOffset], 8000); }},
        {"leaf flag neither 0 nor 1", [](std::vector<uint8_t>& b) { StoreBlockInt(&b[0], 7); }},
        {"a leaf above the leaf level", [](std::vector<uint8_t>& b) { StoreBlockInt(&b[0], 1); }},
        {"an empty interior root",
         [](std::vector<uint8_t>& b) { StoreBlockInt(&b[NodeUsedOffset], 0); }},
        {"a child link of 0",
         [](std::vector<uint8_t>& b) {
             StoreBlockInt(&b[NodeHeaderSize + EntryAddressOffset], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIndexStorage storage(false);
        TIndexHarness h(HundredByteKey(), storage.IO());
        // 100 records are well past the fortieth, at which the root splits, so the root is an
        // interior node here. The cases about a leaf above the leaf level and about a child link
        // depend on that.
        AddAndDamageRoot(h, storage, 100, c.damage);
        std::vector<uint8_t> record = h.NewRecord(1);
        h.SetText(record, 0, Name(0));
        h.Tree.SetKeyFromRecord(record.data(), h.RecordSize);
        // Searching by key and finding by record number descend the tree in different ways, and
        // both must refuse the root.
        EXPECT_EQ(ErrorCode([&] { h.Tree.SearchKey(smEqual); }), UDBERR_INDEXCORRUPT);
        EXPECT_EQ(ErrorCode([&] { h.Tree.GetAddressOfRecNo(1); }), UDBERR_INDEXCORRUPT);
    }
}

TEST(IndexNodes, ALeafEntryWithoutARecordIsRefusedByRecordNumber) {
    TIndexStorage storage(false);
    TIndexHarness h(HundredByteKey(), storage.IO());
    // Three records fit in the root, which is then the tree's one leaf.
    AddAndDamageRoot(h, storage, 3, [](std::vector<uint8_t>& b) {
        // In a leaf this place holds the record's address, in an interior node the child link.
        // Neither may be 0.
        StoreBlockInt(&b[NodeHeaderSize + EntryAddressOffset], 0);
    });
    EXPECT_EQ(ErrorCode([&] { h.Tree.GetAddressOfRecNo(1); }), UDBERR_INDEXCORRUPT);
}

// Compares a low, a high and a null key for each type, once ascending and once descending.
// CompareKeys answers 1 here when the first key sorts before the second, so low against high gives
// 1 ascending and -1 descending. Null behaves as the smallest value and turns round with the
// direction.
TEST(IndexKeys, EachTypeOrdersItsValuesWithNullFirstAscendingAndLastDescending) {
    struct Case {
        const char* name;
        TFieldSpec spec;
        std::function<void(TIndexHarness&, std::vector<uint8_t>&)> low, high;
    };
    auto text = [](const char* s) {
        return [s](TIndexHarness& h, std::vector<uint8_t>& r) { h.SetText(r, 0, s); };
    };
    auto wide = [](const char16_t* s) {
        return [s](TIndexHarness& h, std::vector<uint8_t>& r) { h.SetWide(r, 0, s); };
    };
    // The type of v decides what SetValue stores, so the casts in the table must match the width
    // of the field: int16_t for a smallint, double for dates and times.
    auto number = [](auto v) {
        return [v](TIndexHarness& h, std::vector<uint8_t>& r) { h.SetValue(r, 0, v); };
    };
    const Case cases[] = {
        {"smallint -1 before 0", {data::ftSmallint}, number(int16_t(-1)), number(int16_t(0))},
        {"word 0 before 65535", {data::ftWord}, number(uint16_t(0)), number(uint16_t(65535))},
        {"integer", {data::ftInteger}, number(int32_t(-70000)), number(int32_t(3))},
        {"autoinc", {data::ftAutoInc}, number(int32_t(1)), number(int32_t(2))},
        {"boolean", {data::ftBoolean}, number(uint8_t(0)), number(uint8_t(1))},
        {"float", {data::ftFloat}, number(-1.5), number(2.25)},
        {"currency", {data::ftCurrency}, number(0.01), number(0.02)},
        {"bcd", {data::ftBCD}, number(int64_t(-10000)), number(int64_t(5))},
        {"date", {data::ftDate}, number(36526.0), number(36527.0)},
        {"time", {data::ftTime}, number(0.25), number(0.5)},
        {"datetime", {data::ftDateTime}, number(36526.5), number(36526.75)},
        {"ansi prefix first", {data::ftString, 20}, text("ab"), text("abc")},
        {"ansi case", {data::ftString, 20}, text("abc"), text("ABC")},
        {"wide prefix first", {data::ftWideString, 40}, wide(u"ab"), wide(u"abc")},
    };
    for (const Case& c : cases) {
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (descending ? " descending" : ""));
            TIndexStorage storage(false);
            TFieldSpec spec = c.spec;
            // The direction is part of the key field, so each direction needs a tree of its own.
            spec.Descending = descending;
            TIndexHarness h({spec}, storage.IO());
            auto set = [&](auto& fill) {
                return KeyOf(h, [&](std::vector<uint8_t>& r) { fill(h, r); });
            };
            // The null key comes from KeyOf without a setter, which leaves the field of the new
            // record null.
            std::vector<uint8_t> low = set(c.low), high = set(c.high), null = KeyOf(h, nullptr);
            int order = descending ? -1 : 1;
            EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, low.data(), high.data(), nullptr), order);
            EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, high.data(), low.data(), nullptr), -order);
            EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, low.data(), low.data(), nullptr), 0);
            EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, null.data(), low.data(), nullptr), order);
            EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, null.data(), null.data(), nullptr), 0);
        }
    }
}

// Stores "ABC" and searches for "abc". The same record then goes into a second tree whose field
// differs only in being case-sensitive; both have the same record layout, which is what allows the
// reuse.
TEST(IndexKeys, CaseInsensitiveFieldsFindTheOtherCaseUnderBothSortOrders) {
    for (TSortOrder order : {soANSI, soASCII}) {
        SCOPED_TRACE(order == soANSI ? "ANSI" : "ASCII");
        TIndexStorage storage(false);
        TFieldSpec spec{data::ftString, 20};
        spec.CaseInsensitive = true;
        TIndexHarness h({spec}, storage.IO(), order);
        std::vector<uint8_t> record = h.NewRecord(7);
        h.SetText(record, 0, "ABC");
        ASSERT_EQ(h.Add(record), 0);
        h.Tree.SetKeyFromVariants({rtl::TVariant("abc")});
        EXPECT_EQ(h.Tree.SearchKey(smEqual), 0);
        EXPECT_EQ(h.Tree.GetRecordAddress(), 7u);
        // A case-sensitive field tells them apart.
        TIndexStorage other(false);
        TIndexHarness exact({{data::ftString, 20}}, other.IO(), order);
        ASSERT_EQ(exact.Add(record), 0);
        exact.Tree.SetKeyFromVariants({rtl::TVariant("abc")});
        EXPECT_NE(exact.Tree.SearchKey(smEqual), 0);
    }
}

// Enters the texts in shuffled order and walks the tree. Some neighbours show the rule: cz comes
// before č, so č is a letter after all of c, and hz comes before ch. But á stands between a and b.
TEST(IndexKeys, CzechTextSortsByTheCzechCollation) {
    // In key order; ch is a letter of its own after h.
    const char* ordered[] = {"",  "a",  "á",  "b",   "c", "cz", "č", "čá", "d", "ď", "e", "é", "ě",
                             "h", "hz", "ch", "cha", "i", "r",  "ř", "s",  "š", "t", "z", "ž"};
    std::vector<std::string> texts;
    // The literals are UTF-8, while the text fields hold ANSI bytes.
    for (const char* t : ordered)
        texts.push_back(rtl::Utf8ToAnsi(t));
    TIndexStorage storage(false);
    TIndexHarness h({{data::ftString, 20}}, storage.IO());
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The fixed seed repeats the same order of insertion on each run, so a failure can be
    // reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
        // The address is the text's place in the list plus 1, so a correct walk reads 1, 2, 3 and
        // so on.
        std::vector<uint8_t> record = h.NewRecord(i + 1);
        h.SetText(record, 0, texts[i]);
        ASSERT_EQ(h.Add(record), 0) << ordered[i];
    }
    std::vector<uint32_t> walk = TTreeWalk(h.Tree, storage.IO()).Run();
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < texts.size(); ++i)
        expected.push_back(uint32_t(i) + 1);
    EXPECT_EQ(walk, expected);
}

// A force of 1 compares the field's value, 0 puts the key before all values of that field and 2
// after them. The record addresses spell the pair: (2, 1) is 21.
TEST(IndexKeys, ForceValuesPlaceTheKeyBeforeOrAfterEveryEntryWithItsLeadingFields) {
    TIndexStorage storage(false);
    TIndexHarness h({{data::ftInteger}, {data::ftInteger}}, storage.IO());
    const int pairs[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}};
    for (auto& p : pairs) {
        std::vector<uint8_t> record = h.NewRecord(p[0] * 10 + p[1]);
        h.SetValue<int32_t>(record, 0, p[0]);
        h.SetValue<int32_t>(record, 1, p[1]);
        ASSERT_EQ(h.Add(record), 0);
    }
    TForceList before{1, 0}, after{1, 2};
    // By value (2, 99) would come after (2, 2), and the search would find 31. The force 0 makes 99
    // irrelevant and the first entry with a leading 2 is found. In the same way (2, -5) with force
    // 2 finds 22 and not 12.
    h.Tree.SetKeyFromVariants({rtl::TVariant(2), rtl::TVariant(99)}, &before);
    EXPECT_EQ(h.Tree.SearchKey(smGreaterOrEqual), 0);
    EXPECT_EQ(h.Tree.GetRecordAddress(), 21u);
    h.Tree.SetKeyFromVariants({rtl::TVariant(2), rtl::TVariant(-5)}, &after);
    EXPECT_EQ(h.Tree.SearchKey(smLessOrEqual), 0);
    EXPECT_EQ(h.Tree.GetRecordAddress(), 22u);
    // Two search keys compare by their own forces.
    std::vector<uint8_t> key(h.Tree.TargetKey);
    // Both sides are the same key, so only the force lists can make a difference. Limited to the
    // first field, where both forces are 1, the comparison gives 0.
    EXPECT_EQ(h.Tree.CompareKeys(0, &before, key.data(), key.data(), &after), -1);
    EXPECT_EQ(h.Tree.CompareKeys(1, &before, key.data(), key.data(), &after), 0);
}

// Gives one value for two key fields. The bitmap is 0x80, the same as when null is passed for the
// second field, and the key equals the one built from a record with that field null.
TEST(IndexKeys, ValuesBeyondTheGivenOnesAreNull) {
    TIndexStorage storage(false);
    TIndexHarness h({{data::ftInteger}, {data::ftString, 10}}, storage.IO());
    h.Tree.SetKeyFromVariants({rtl::TVariant(5)});
    const uint8_t* key = h.Tree.TargetKey.data();
    EXPECT_EQ(key[EntryBitmapOffset], 0x80);
    std::vector<uint8_t> entry =
        KeyOf(h, [&](std::vector<uint8_t>& r) { h.SetValue<int32_t>(r, 0, 5); });
    EXPECT_EQ(h.Tree.CompareKeys(0, nullptr, entry.data(), key, nullptr), 0);
    h.Tree.SetKeyFromVariants({rtl::TVariant(5), rtl::TVariant::Null()});
    EXPECT_EQ(h.Tree.TargetKey[EntryBitmapOffset], 0x80);
}

TEST(IndexKeys, ValuesAndRecordsThatDoNotFitTheKeyAreRefused) {
    TIndexStorage storage(false);
    TIndexHarness h({{data::ftString, 10}, {data::ftSmallint}}, storage.IO());
    // Eleven characters are refused rather than cut, while ten fill the field exactly. 40000 is
    // over the smallint limit of 32767.
    EXPECT_EQ(ErrorCode([&] { h.Tree.SetKeyFromVariants({rtl::TVariant("0123456789x")}); }),
              UDBERR_KEYSIZE);
    EXPECT_EQ(ErrorCode([&] { h.Tree.SetKeyFromVariants({rtl::TVariant("0123456789")}); }), 0);
    EXPECT_EQ(ErrorCode([&] {
                  h.Tree.SetKeyFromVariants({rtl::TVariant("a"), rtl::TVariant(40000)});
              }),
              UDBERR_OUTOFRANGE);
    // Records are checked as well: a stored length of 11 in a field of 10, or a buffer one byte
    // short, counts as a corrupt file. The last line shows that the same record passes at its full
    // size.
    std::vector<uint8_t> record = h.NewRecord(1);
    h.SetText(record, 0, "abc");
    StoreBlockWord(record.data() + h.Key(0).SizeMarkerOffset, 11); // beyond the field
    EXPECT_EQ(ErrorCode([&] { h.Tree.SetKeyFromRecord(record.data(), h.RecordSize); }),
              UDBERR_CORRUPTFILE);
    h.SetText(record, 0, "abc");
    h.SetValue<int16_t>(record, 1, 7);
    EXPECT_EQ(ErrorCode([&] { h.Tree.SetKeyFromRecord(record.data(), h.RecordSize - 1); }),
              UDBERR_CORRUPTFILE);
    EXPECT_EQ(ErrorCode([&] { h.Tree.SetKeyFromRecord(record.data(), h.RecordSize); }), 0);
}

// Calls the layout check directly, with key fields that belong to no tree. The numbers passed are
// the entry size, the offset of the key data (the bytes of null bitmap) and the node size.
TEST(IndexKeys, LayoutsTheNodesAndSearchBuffersCannotHoldAreRefused) {
    auto keys = [](std::vector<TFieldSpec> specs) {
        auto fields = std::make_unique<TKeyFields>();
        for (const TFieldSpec& s : specs) {
            TKeyFieldItem& key = *fields->Add();
            key.FieldName = "Field";
            key.DataType = s.Type;
            key.FieldSize = s.TextSize;
            key.SizeMarkerOffset = 20;
        }
        return fields;
    };
    auto check = [](const TKeyFields& fields, int32_t m, int32_t k, uint32_t p) {
        return ErrorCode([&] { CheckIndexLayout("i", fields, m, k, p); });
    };
    auto text255 = keys({{data::ftString, 255}});
    // The longest text allowed: 10 + 1 + 2 + 255 = 268. In the next two lines the sizes add up as
    // well, so the refusal is due to the text length alone.
    EXPECT_EQ(check(*text255, 268, 1, 4096), 0);
    EXPECT_EQ(check(*keys({{data::ftString, 256}}), 269, 1, 4096), UDBERR_FIELDLENGTH);
    EXPECT_EQ(check(*keys({{data::ftWideString, 300}}), 313, 1, 4096), UDBERR_FIELDLENGTH);
    EXPECT_EQ(check(*keys({{data::ftBlob}}), 30, 1, 4096), UDBERR_INVALIDFIELDTYPE);
    auto wide = keys({{data::ftString, 255}, {data::ftString, 255}});
    // Each text is within 255, but 10 + 1 + 2 * 257 = 525 is over the 500 bytes an entry may take.
    EXPECT_EQ(check(*wide, 525, 1, 4096), UDBERR_KEYSIZE);
    EXPECT_EQ(check(*text255, 268, 1, 8192), UDBERR_INDEXCORRUPT);
    EXPECT_EQ(check(*text255, 268, 2, 4096), UDBERR_INDEXCORRUPT);
    EXPECT_EQ(check(*text255, 267, 1, 4096), UDBERR_INDEXCORRUPT);
    EXPECT_EQ(check(*keys({}), 12, 1, 4096), UDBERR_INTERNAL);
    // 33 null bits need five bytes of bitmap, hence the offset 5.
    EXPECT_EQ(check(*keys(std::vector<TFieldSpec>(33, {data::ftBoolean})), 60, 5, 4096),
              UDBERR_TOOMANYKEYFIELDS);
}
