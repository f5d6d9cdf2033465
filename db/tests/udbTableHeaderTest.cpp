/*
 * Checks the map from table identifiers to header addresses, and the headers it leads to, through
 * the manager's calls and by reading the file's bytes directly. The fixture creates a database
 * with an empty map, and connections made by Connect() then meet through that file; one test uses
 * a memory interface instead. Changed headers reach the file when they are last closed, which
 * raises a change counter that other connections use to decide whether their cached pages still
 * hold.
 */
#include "udbTestSupport.h"

#include "db/udbDataUnit.h"

using namespace udb;
using namespace udbtest;

namespace {

constexpr int32_t P = DefaultPageSize;

// A database with a table-identifier map and the table-header interface of
// one connection.
class TableHeaders : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "headers.udb";
    uint32_t mapAddress = 0;

    // Members are destroyed in reverse order: the manager, then the interface it was opened on,
    // then the disk manager that interface points to. Keep them declared this way round.
    struct Connection {
        std::unique_ptr<TDiskMgr> disk;
        TDiskIOInterface headers;
        TTableHeaderMgr mgr;
    };

    // Also called again by the damage test after it deletes the file, so everything a fresh
    // database needs, mapAddress included, must be set here.
    void SetUp() override {
        CreateDatabaseFile(path, {});
        auto disk = OpenDatabase(path);
        std::vector<uint8_t> zeros(2 * P, 0);
        mapAddress = static_cast<uint32_t>(disk->AllocatePages(0, 0, zeros.data(), 2, 1));
    }
    std::unique_ptr<Connection> Connect() {
        auto c = std::make_unique<Connection>();
        c->disk = OpenDatabase(path);
        c->headers.DiskMgr = c->disk.get();
        c->headers.BlockSize = 256;
        c->headers.Usage = BlockUsageHeaders;
        c->headers.GlobalHeaderItem = ghiTableHeaderFirstEmpty;
        c->headers.Open();
        c->mgr.MapAddress = mapAddress;
        c->mgr.BaseTableId = 1;
        c->mgr.Open(&c->headers);
        return c;
    }
    // Reads the file, not the manager's copy. The count is in 4-byte numbers, two per table:
    // identifiers at even positions, header addresses at odd ones, so 6 covers three tables.
    std::vector<uint32_t> MapOnDisk(int32_t entries) {
        std::vector<uint8_t> bytes = FileBytes(path, mapAddress, 4 * entries);
        std::vector<uint32_t> map;
        for (int32_t i = 0; i < entries; ++i)
            map.push_back(LoadBlockInt(&bytes[4 * i]));
        return map;
    }
    uint32_t HeaderItemOnDisk(uint32_t address, int32_t item) {
        return LoadBlockInt(FileBytes(path, address + item, 4).data());
    }
};

} // namespace

TEST_F(TableHeaders, IdentifiersAreTheSmallestFreeOnes) {
    auto c = Connect();
    EXPECT_EQ(c->mgr.AddTable(1), 1);
    EXPECT_EQ(c->mgr.AddTable(1), 2);
    c->mgr.DeleteTable(1);
    EXPECT_EQ(c->mgr.AddTable(1), 1);
    EXPECT_EQ(ErrorCode([&] { c->mgr.DeleteTable(7); }), 8579);
}

TEST_F(TableHeaders, SystemManagersStartAt1024InMemoryToo) {
    TMemoryIOInterface memory;
    memory.BlockSize = 4096;
    std::vector<uint8_t> zeros(TableMapSize, 0);
    TTableHeaderMgr mgr;
    mgr.MapAddress = memory.AllocateNewAddress(TableMapSize, zeros.data());
    mgr.BaseTableId = 1024;
    mgr.Open(&memory);
    EXPECT_EQ(mgr.AddTable(2), 1024);
    EXPECT_EQ(mgr.AddTable(0), 1025);
    TTableHeader* header = mgr.OpenTable(1024);
    EXPECT_EQ(header->GetIndexCount(), 2u);
    EXPECT_EQ(header->GetChangeCount(), 1u);
    header->SetIndexRoot(1, 77);
    mgr.CloseTable(header);
    EXPECT_EQ(mgr.OpenTable(1024)->GetIndexRoot(1), 77u);
    // Ends the opening made just above, whose pointer was not kept, before the table is deleted.
    mgr.CloseAll();
    mgr.DeleteTable(1024);
    EXPECT_EQ(ErrorCode([&] { mgr.OpenTable(1024); }), 8581);
}

TEST_F(TableHeaders, DeletingMovesTheFollowingPairsDown) {
    auto c = Connect();
    for (int i = 0; i < 3; ++i)
        c->mgr.AddTable(1);
    std::vector<uint32_t> before = MapOnDisk(6);
    c->mgr.DeleteTable(1);
    std::vector<uint32_t> after = MapOnDisk(2000);
    // The pairs (1, a1) (2, a2) (3, a3) become (2, a2) (3, a3) (0, 0); identifiers stay with their
    // addresses.
    EXPECT_EQ(std::vector<uint32_t>(after.begin(), after.begin() + 6),
              (std::vector<uint32_t>{2, before[3], 3, before[5], 0, 0}));
    EXPECT_TRUE(std::all_of(after.begin() + 4, after.end(), [](uint32_t v) { return v == 0; }));
    // The released header block is the next one handed out.
    EXPECT_EQ(c->mgr.AddTable(1), 1);
    // Pairs are not sorted by identifier: the map now reads 2, 3, 1, so the new table's address is
    // the sixth number.
    EXPECT_EQ(MapOnDisk(6)[5], before[1]);
}

TEST_F(TableHeaders, OpenHeadersAreSharedAndWrittenBackWhenLastClosed) {
    auto c = Connect();
    int32_t id = c->mgr.AddTable(2);
    uint32_t address = MapOnDisk(2)[1];
    EXPECT_EQ(HeaderItemOnDisk(address, thiChangeCount), 1u);
    EXPECT_EQ(HeaderItemOnDisk(address, thiHeaderSize), 256u);
    EXPECT_EQ(HeaderItemOnDisk(address, thiIndexCount), 2u);

    TTableHeader* first = c->mgr.OpenTable(id);
    TTableHeader* second = c->mgr.OpenTable(id);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->OpenCount, 2);
    first->SetLastRecordId(0);
    EXPECT_FALSE(first->Dirty); // the value it already held
    first->SetLastRecordId(41);
    first->SetIndexDepth(1, 3);
    EXPECT_TRUE(first->Dirty);
    // One of two openings remains, so the header stays in memory and the file keeps the old record
    // id.
    c->mgr.CloseTable(first);
    EXPECT_EQ(c->mgr.Count(), 1);
    EXPECT_EQ(HeaderItemOnDisk(address, thiLastRecordId), 0u);
    c->mgr.CloseTable(second);
    EXPECT_EQ(c->mgr.Count(), 0);
    EXPECT_EQ(HeaderItemOnDisk(address, thiLastRecordId), 41u);
    // Two items were changed but written back once, so the counter goes from 1 to 2, not 3.
    EXPECT_EQ(HeaderItemOnDisk(address, thiChangeCount), 2u);
    // Index slots start at byte 48 and take 6 bytes each; the depth is the 2-byte number at offset
    // 4 of a slot, low byte first. Slot 1 has it at 48 + 6 + 4 = 58.
    EXPECT_EQ(FileBytes(path, address + 48 + 6 + 4, 2), (std::vector<uint8_t>{3, 0}));
    EXPECT_EQ(ErrorCode([&] { c->mgr.CloseTable(nullptr); }), 8581);
}

TEST_F(TableHeaders, ItemsMustLieWhollyInsideTheHeader) {
    auto c = Connect();
    TTableHeader* header = c->mgr.OpenTable(c->mgr.AddTable(1));
    // 252 + 4 = 256 just fits; 253 + 4 and, for a 2-byte word, 255 + 2 both reach 257.
    EXPECT_NO_THROW(header->InternalGetHdrItemDWord(252));
    EXPECT_EQ(ErrorCode([&] { header->InternalGetHdrItemDWord(253); }), 8581);
    EXPECT_EQ(ErrorCode([&] { header->InternalGetHdrItemWord(255); }), 8581);
    EXPECT_EQ(ErrorCode([&] { header->InternalGetHdrItemDWord(-1); }), 8581);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { header->InternalSetHdrItemDWord(254, 1); }, &message), 8581);
    EXPECT_NE(message.find("Table header: The offset value is out of range"), std::string::npos);
    EXPECT_EQ(ErrorCode([&] { header->GetIndexRoot(1); }), 8581); // one index: slot 0 only
    EXPECT_EQ(ErrorCode([&] { header->SetIndexDepth(-1, 1); }), 8581);
    EXPECT_FALSE(header->Dirty);

    header->SetItem28(5);
    header->ResizeBuffer(256, false);
    EXPECT_EQ(header->GetItem28(), 5u);
    // Clearing wipes item 28, yet the header size must still read 256 afterwards.
    header->ResizeBuffer(256, true);
    EXPECT_EQ(header->GetItem28(), 0u);
    EXPECT_EQ(header->GetHeaderSize(), 256u);
}

TEST_F(TableHeaders, TooManyIndexesFailBeforeAnythingIsAllocated) {
    auto c = Connect();
    // 34 slots end at 48 + 34 * 6 = 252, within the 256-byte block; 35 would end at 258.
    c->mgr.AddTable(34);
    std::vector<uint8_t> headerBefore = FileBytes(path, GlobalHeaderOffset, GlobalHeaderSize);
    std::vector<uint32_t> mapBefore = MapOnDisk(2000);
    EXPECT_THROW(c->mgr.AddTable(35), rtl::Exception);
    EXPECT_EQ(FileBytes(path, GlobalHeaderOffset, GlobalHeaderSize), headerBefore);
    EXPECT_EQ(MapOnDisk(2000), mapBefore);
}

TEST_F(TableHeaders, ANewChangeCounterDropsTheTablesCachedPages) {
    auto c = Connect();
    int32_t id = c->mgr.AddTable(1);
    std::vector<uint8_t> page(P, 1);
    c->disk->AllocatePages(id, pfCached, page.data(), 1, BlockUsageRecords);
    auto cachedPagesOf = [&](int32_t table) {
        TCacheMgr& cache = c->disk->UdbFile->PageCache;
        int count = 0;
        for (int32_t i = 0; i < cache.Count(); ++i)
            count += cache.GetPage(i).TableId == table && cache.GetPage(i).State != cpsEmpty;
        return count;
    };
    ASSERT_EQ(cachedPagesOf(id), 1);
    TTableHeader* header = c->mgr.OpenTable(id);
    // This connection had not opened the header before, so its counter counts as new and the page
    // cached earlier is dropped.
    EXPECT_EQ(cachedPagesOf(id), 0);
    // Re-reading an unchanged header keeps them; another writer's change drops them.
    c->disk->AllocatePages(id, pfCached, page.data(), 1, BlockUsageRecords);
    header->ReadHeader();
    EXPECT_EQ(cachedPagesOf(id), 1);
    auto other = Connect();
    TTableHeader* theirs = other->mgr.OpenTable(id);
    theirs->SetLastAutoInc(9);
    other->mgr.CloseTable(theirs);
    header->ReadHeader();
    EXPECT_EQ(cachedPagesOf(id), 0);
    EXPECT_EQ(header->GetLastAutoInc(), 9u);
}

TEST_F(TableHeaders, MapChangesHoldTheHeaderLock) {
    auto a = Connect();
    auto b = Connect(); // reads the map while it is still empty
    EXPECT_EQ(a->mgr.AddTable(1), 1);
    // b's copy of the map is out of date by now. AddTable must read the map again, or b would hand
    // out 1 a second time and overwrite a's pair.
    EXPECT_EQ(b->mgr.AddTable(1), 2);
    std::vector<uint32_t> map = MapOnDisk(6);
    EXPECT_EQ(map[0], 1u);
    EXPECT_EQ(map[2], 2u);
    EXPECT_NE(map[1], map[3]);

    a->disk->LockHeaderForWrite();
    EXPECT_EQ(ErrorCode([&] { b->mgr.AddTable(1); }), UDBERR_LOCKTIMEOUT);
    EXPECT_EQ(ErrorCode([&] { b->mgr.DeleteTable(1); }), UDBERR_LOCKTIMEOUT);
    a->disk->UnlockHeader();
    // Calls that time out change nothing in the map and leave b without the lock.
    EXPECT_EQ(MapOnDisk(6), map);
    EXPECT_FALSE(b->disk->HeaderLocked);
}

TEST_F(TableHeaders, DamagedHeadersAndMapsAreRefused) {
    struct Case {
        const char* name;
        int32_t mapEntry; // -1: damage the header instead
        int32_t offset;
        uint32_t value;
        int32_t code;
    };
    const Case cases[] = {
        {"header size beyond the block", -1, thiHeaderSize, 5000, UDBERR_CORRUPTHEADER},
        {"header size too small", -1, thiHeaderSize, 12, UDBERR_CORRUPTHEADER},
        {"another table's header", -1, thiTableId, 9, UDBERR_CORRUPTHEADER},
        {"too many index slots", -1, thiIndexCount, 100, UDBERR_CORRUPTHEADER},
        {"header address in page 0", 1, 0, 1024, UDBERR_CORRUPTFILE},
        {"header address past the file", 1, 0, 0x7FFF0000, UDBERR_CORRUPTFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous connection went out of scope with its loop pass, so each case starts from a
        // new file.
        std::filesystem::remove(path);
        SetUp();
        auto conn = Connect();
        int32_t id = conn->mgr.AddTable(1);
        uint32_t address = MapOnDisk(2)[1];
        std::vector<uint8_t> value(4);
        StoreBlockInt(value.data(), c.value);
        // Map entry 1 is the first table's header address, at mapAddress + 4; a negative entry
        // patches the header itself.
        PatchFile(path, c.mapEntry < 0 ? address + c.offset : mapAddress + 4 * c.mapEntry, value);
        EXPECT_EQ(ErrorCode([&] { conn->mgr.OpenTable(id); }), c.code);
        EXPECT_EQ(conn->mgr.Count(), 0);
    }

    auto c = Connect();
    std::vector<uint8_t> outOfRange(4);
    StoreBlockInt(outOfRange.data(), 1 + 5000);
    PatchFile(path, mapAddress, outOfRange);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { c->mgr.AddTable(1); }, &message), UDBERR_CORRUPTFILE);
    EXPECT_NE(message.find("TableID out of range"), std::string::npos);
}
