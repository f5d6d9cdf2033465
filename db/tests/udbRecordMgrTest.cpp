/*
 * Checks how records are held, moved and cached, from the record manager down to its blob list and
 * the read-ahead buffer. The record tests share the 105-byte layout of SampleLayout, which must be
 * in place before Open, and run first on an in-memory interface and then on a database file. Blob
 * entries carry a NeedsReload flag that the manager raises when the current record changes. The
 * read-ahead tests call Setup before adding items, then check buffer reuse, searches by address
 * and expiry.
 */
#include "udbTestSupport.h"

#include "db/udbDataUnit.h"

#include <cstring>

using namespace udb;
using namespace udbtest;
using data::TFieldType;

namespace {

// Int1, Str1 (40), Memo1, Date1, Blob1: record size 14 + 5 + 4 + 42 + 16 + 8 + 16.
void SampleLayout(TRecordMgr& records) {
    records.Fields.FormatVersion = 3;
    AddField(records.Fields, "Int1", data::ftInteger);
    AddField(records.Fields, "Str1", data::ftString, 40);
    AddField(records.Fields, "Memo1", data::ftMemo);
    AddField(records.Fields, "Date1", data::ftDateTime);
    AddField(records.Fields, "Blob1", data::ftBlob);
    // The offsets are laid out after the last field is added, and the resulting size is then
    // copied to the manager, which sizes its record buffer by it.
    records.Fields.SetDefaultOffsets();
    records.SetRecordSize(records.Fields.RecordSize);
}

// Filling the whole record with one value makes a misplaced byte show up in a comparison. The
// status byte is set afterwards because the fill would otherwise overwrite it.
std::vector<uint8_t> Record(const TRecordMgr& records, uint8_t fill) {
    std::vector<uint8_t> record(records.GetRecordSize(), fill);
    record[RecordStatusOffset] = RecordStatusLive;
    return record;
}

} // namespace

TEST(RecordMgr, OpensWithABlobEntryPerBlobField) {
    TRecordMgr records;
    // A refused Open must leave the manager closed, without a buffer, so that the layout can still
    // be set afterwards.
    EXPECT_EQ(ErrorCode([&] { records.Open(nullptr); }), 8576);
    EXPECT_TRUE(records.RecordBuffer.empty());
    SampleLayout(records);
    EXPECT_EQ(records.GetRecordSize(), 105);
    TMemoryIOInterface io;
    io.BlockSize = 105;
    records.Open(&io);
    EXPECT_EQ(records.RecordBuffer, std::vector<uint8_t>(105, 0));
    ASSERT_EQ(records.Blobs.Count(), 2);
    // FieldIndex is the position in the field list: Memo1 is 2 and Blob1 is 4. Memos therefore get
    // a blob entry too.
    EXPECT_EQ(records.Blobs.Items(0)->FieldIndex, 2);
    EXPECT_EQ(records.Blobs.Items(1)->FieldIndex, 4);
    EXPECT_TRUE(records.Blobs.Items(0)->NeedsReload);
    EXPECT_EQ(records.Fields.RecordSize, 105);
    // The size is locked while the manager is open, because the buffer already has 105 bytes.
    // After Close the same call succeeds.
    EXPECT_THROW(records.SetRecordSize(10), EAssertionFailed);
    records.Close();
    // Close also drops the field definitions, so a layout must be built again before another Open.
    EXPECT_EQ(records.Fields.Count(), 0);
    EXPECT_EQ(records.Blobs.Count(), 0);
    EXPECT_NO_THROW(records.SetRecordSize(10));
}

TEST(RecordMgr, AFieldOutsideTheRecordIsADamagedDefinition) {
    struct Case {
        const char* name;
        std::function<void(TInternalFieldItem&)> damage;
    };
    // Each entry spoils one value of Str1. Data from offset 100 cannot hold 40 characters within
    // 105 bytes. A size marker at 104 starts inside the record but is wider than one byte, so it
    // runs past the end.
    const Case cases[] = {
        {"data past the end", [](TInternalFieldItem& f) { f.DataOffset = 100; }},
        {"negative size", [](TInternalFieldItem& f) { f.FieldSize = -5; }},
        {"null flag in the record header", [](TInternalFieldItem& f) { f.NullFlagOffset = 3; }},
        {"size marker past the end", [](TInternalFieldItem& f) { f.SizeMarkerOffset = 104; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case keeps one damaged value from hiding the effect of the next.
        TRecordMgr records;
        SampleLayout(records);
        c.damage(*records.Fields.Items(1));
        TMemoryIOInterface io;
        EXPECT_EQ(ErrorCode([&] { records.Open(&io); }), UDBERR_CORRUPTFILE);
        EXPECT_TRUE(records.RecordBuffer.empty());
    }
}

TEST(RecordMgr, RecordsMoveBetweenBlocksAndTheCurrentRecord) {
    TempFolder folder;
    CreateDatabaseFile(folder.Path + "records.udb", {});
    auto disk = OpenDatabase(folder.Path + "records.udb");
    TRecordMgr records;
    SampleLayout(records);
    TDiskIOInterface io;
    io.DiskMgr = disk.get();
    io.BlockSize = records.GetRecordSize();
    io.TableId = 4;
    io.Usage = BlockUsageRecords;
    io.Flags = pfCached | pfScrambled;
    io.FirstEmptyValid = true;
    io.Open();
    records.Open(&io);

    std::vector<uint8_t> a = Record(records, 0xA1), b = Record(records, 0xB2);
    uint32_t first = records.AppendRecord(a.data());
    uint32_t second = records.AppendRecord(b.data());
    // Records lie back to back, so the second address is the first plus the record size of 105.
    EXPECT_EQ(second, first + 105);
    EXPECT_EQ(records.RecordBuffer, b);
    // The flags are cleared by hand so that a later true can come just from the call under test.
    for (int i = 0; i < records.Blobs.Count(); ++i)
        records.Blobs.Items(i)->NeedsReload = false;

    std::vector<uint8_t> read(105);
    // With false as the last argument, the record goes to the caller's buffer alone. With true it
    // also becomes the current record, and the blob entries turn stale because they belong to the
    // previous one.
    records.ReadRecord(first, read.data(), false);
    EXPECT_EQ(read, a);
    EXPECT_EQ(records.RecordBuffer, b);
    EXPECT_FALSE(records.Blobs.Items(0)->NeedsReload);
    records.ReadRecord(first, read.data(), true);
    EXPECT_EQ(records.RecordBuffer, a);
    EXPECT_TRUE(records.Blobs.Items(0)->NeedsReload);

    records.WriteRecord(second, a.data());
    records.ReadRecord(second, read.data(), false);
    EXPECT_EQ(read, a);
    std::vector<uint8_t> copy(105);
    records.CopyCurrentRecord(copy.data());
    EXPECT_EQ(copy, a);

    records.Blobs.Items(1)->NeedsReload = false;
    // Deleting puts the record's address at the head of the empty list, and the following append
    // takes that place instead of growing the table.
    records.DeleteRecord(first);
    EXPECT_TRUE(records.Blobs.Items(1)->NeedsReload);
    EXPECT_EQ(io.FirstEmpty, first);
    EXPECT_EQ(records.AppendRecord(b.data()), first);
}

// An entry is found by tag and field index together. A new entry answers to tag 0, and a search
// with an unknown tag returns null rather than falling back to that untagged entry.
TEST(BlobCache, BlobsAreFoundByFieldAndTag) {
    TBlobMgr blobs;
    TBlob* untagged = blobs.Add();
    untagged->FieldIndex = 3;
    TBlob* tagged = blobs.Add();
    tagged->FieldIndex = 3;
    tagged->BufferTag = 8192;
    TBlob* other = blobs.Add();
    other->FieldIndex = 5;
    other->BufferTag = 8192;
    EXPECT_EQ(blobs.FindBlob(0, 3), untagged);
    EXPECT_EQ(blobs.FindBlob(8192, 3), tagged);
    EXPECT_EQ(blobs.FindBlob(8192, 5), other);
    EXPECT_EQ(blobs.FindBlob(4096, 3), nullptr);
    EXPECT_EQ(blobs.FindBlob(0, 4), nullptr);
    blobs.MarkAllStale();
    EXPECT_TRUE(untagged->NeedsReload && tagged->NeedsReload && other->NeedsReload);
}

// Reset empties the item list but keeps the allocated pairs, so the next item gets the same two
// pointers. PairCount therefore stays 2 while the cursor, which counts the pairs in use, is 1.
// FreeBuffers sets both to 0.
TEST(ReadAhead, BufferPairsAreReusedAfterAReset) {
    TReadAheadBuffer buffer;
    buffer.Setup(105, 20, 10000);
    TReadAheadBufferItem* first = buffer.AddItem();
    TReadAheadBufferItem* second = buffer.AddItem();
    EXPECT_NE(first->RecordBuffer, second->RecordBuffer);
    uint8_t* firstRecord = first->RecordBuffer;
    uint8_t* firstKey = first->KeyBuffer;
    std::memset(firstRecord, 7, 105); // whole buffers are the caller's
    std::memset(firstKey, 7, 20);
    buffer.Reset();
    EXPECT_EQ(buffer.Count(), 0);
    TReadAheadBufferItem* again = buffer.AddItem();
    EXPECT_EQ(again->RecordBuffer, firstRecord);
    EXPECT_EQ(again->KeyBuffer, firstKey);
    EXPECT_EQ(buffer.PairCount(), 2);
    EXPECT_EQ(buffer.GetCursor(), 1);
    buffer.FreeBuffers();
    EXPECT_EQ(buffer.PairCount(), 0);
    EXPECT_EQ(buffer.GetCursor(), 0);
}

// An address without a neighbour and an address that is not in the buffer both give null, so a
// caller cannot tell the two apart from NextAfter or PriorBefore.
TEST(ReadAhead, NeighboursByAddress) {
    TReadAheadBuffer buffer;
    buffer.Setup(8, 8, 10000);
    for (uint32_t address : {100u, 200u, 300u}) {
        TReadAheadBufferItem* item = buffer.AddItem();
        item->RecordAddress = address;
        item->RecNo = static_cast<int32_t>(address / 100);
    }
    EXPECT_EQ(buffer.FindByAddress(200)->RecNo, 2);
    EXPECT_EQ(buffer.NextAfter(200)->RecNo, 3);
    EXPECT_EQ(buffer.PriorBefore(200)->RecNo, 1);
    EXPECT_EQ(buffer.NextAfter(300), nullptr);
    EXPECT_EQ(buffer.PriorBefore(100), nullptr);
    EXPECT_EQ(buffer.NextAfter(999), nullptr);
    EXPECT_EQ(buffer.PriorBefore(999), nullptr);
    EXPECT_EQ(buffer.FindByAddress(999), nullptr);
    EXPECT_EQ(buffer.LastItem()->RecNo, 3);
    // Index 2 is the item with address 300, the last one.
    buffer.Delete(2);
    EXPECT_EQ(buffer.LastItem()->RecNo, 2);
    // The item found last is gone: the next search must not trust it.
    EXPECT_EQ(buffer.FindByAddress(300), nullptr);
    EXPECT_EQ(buffer.NextAfter(200), nullptr);
}

TEST(ReadAhead, WalksAndJumpsFindTheirRows) {
    TReadAheadBuffer buffer;
    buffer.Setup(8, 8, 10000);
    constexpr int32_t rows = 40;
    for (int32_t i = 0; i < rows; ++i)
        buffer.AddItem()->RecordAddress = 1000 + 7 * static_cast<uint32_t>(i);
    auto address = [](int32_t i) { return 1000 + 7 * static_cast<uint32_t>(i); };
    // The last row is left out because it has no successor; the backward loop leaves out row 0 for
    // the same reason.
    for (int32_t i = 0; i + 1 < rows; ++i)
        ASSERT_EQ(buffer.NextAfter(address(i))->RecordAddress, address(i + 1));
    for (int32_t i = rows - 1; i > 0; --i)
        ASSERT_EQ(buffer.PriorBefore(address(i))->RecordAddress, address(i - 1));
    // The order mixes long jumps in both directions with near steps (22, 21, 23), so a search that
    // starts from the item found last is tried on both sides of it.
    for (int32_t i : {17, 3, 39, 0, 22, 21, 23})
        EXPECT_EQ(buffer.FindByAddress(address(i)), buffer.Items(i)) << i;
}

TEST(ReadAhead, LifetimeOnTheSixtyFourBitClock) {
    TReadAheadBuffer buffer;
    buffer.Setup(8, 8, 10000);
    EXPECT_FALSE(buffer.IsFresh(0)); // empty
    struct Case {
        uint64_t fill;
        uint64_t now;
        bool fresh;
    };
    // The limit is inclusive: filled at 5000 with a lifetime of 10000, the buffer is fresh at
    // 15000 and stale at 15001. In the wrap cases the ages are 9 and 10006, although a 32-bit
    // clock would show a time smaller than the fill time.
    const Case cases[] = {
        {5000, 15000, true},
        {5000, 15001, false},
        // Across the point where a 32-bit tick count wraps.
        {0xFFFFFFFFull - 5, 0x100000000ull + 3, true},
        {0xFFFFFFFFull - 5, 0x100000000ull + 10000, false},
    };
    for (const Case& c : cases) {
        // An empty buffer is not fresh whatever its fill time, so each case needs an item, and
        // Reset removes it again.
        buffer.AddItem();
        buffer.FillTime = c.fill;
        EXPECT_EQ(buffer.IsFresh(c.now), c.fresh) << c.fill << " " << c.now;
        buffer.Reset();
    }
}
