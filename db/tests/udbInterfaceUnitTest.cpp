/*
 * Checks how blocks are handed out, freed, listed and refused, first by the interface that carves
 * them from pages of a database file, then by the one that keeps them in memory under handles. The
 * disk tests share a fixture that makes a fresh file and builds interfaces over one connection.
 * Free disk blocks form a chain of runs: FirstEmpty names the first run, and each run's header
 * names the next one and its own length. A table's interface holds that chain head itself, while a
 * global chain keeps it in the file's global header, where several connections meet. The tests
 * therefore compare returned addresses with both the in-memory head and the bytes on disk.
 */
#include "udbTestSupport.h"

#include "db/udbInterfaceUnit.h"

#include <cstring>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int32_t P = DefaultPageSize;

// Declaration order matters: path is built from folder, and disk, declared last, is destroyed
// first, while the folder still exists.
class DiskBlocks : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "blocks.udb";
    std::unique_ptr<TDiskMgr> disk;

    void SetUp() override {
        TUdbCreateOptions options;
        options.MasterKey = "heslo";
        CreateDatabaseFile(path, options);
        disk = OpenDatabase(path);
        disk->SetMasterKey("heslo");
    }

    // A table's own chain (records of table 5), loaded as empty.
    std::unique_ptr<TDiskIOInterface> TableInterface(int32_t blockSize, int32_t flags = pfCached) {
        auto io = std::make_unique<TDiskIOInterface>();
        io->DiskMgr = disk.get();
        io->BlockSize = blockSize;
        io->TableId = 5;
        io->Usage = BlockUsageRecords;
        io->Flags = flags;
        // Declares the chain head known, so that the interface starts with no free run. Without it
        // a release on a table's own chain is refused, as RefusalsLeaveTheChainAlone shows.
        io->FirstEmptyValid = true;
        io->Open();
        return io;
    }
    // Table 0 selects header blocks and any other table index nodes. FirstEmptyValid is not set
    // here, because the chain head comes from the given item of the global header.
    std::unique_ptr<TDiskIOInterface> GlobalInterface(int32_t item, uint16_t tableId,
                                                      int32_t blockSize) {
        auto io = std::make_unique<TDiskIOInterface>();
        io->DiskMgr = disk.get();
        io->BlockSize = blockSize;
        io->TableId = tableId;
        io->Usage = tableId == 0 ? BlockUsageHeaders : BlockUsageIndexNodes;
        io->GlobalHeaderItem = item;
        io->Open();
        return io;
    }
    // The result holds page addresses in the file, not page numbers, so a whole-page node's own
    // address can be compared with it directly.
    std::vector<int64_t> PagesOf(int32_t tableId, int32_t usage) {
        std::vector<int64_t> pages;
        disk->MapPageMgr->ListPagesOfOwner(tableId, usage, pages, true);
        return pages;
    }
    // The free-run header (next, count) of the block at address.
    std::pair<uint32_t, uint32_t> Run(TBaseIOInterface& io, uint32_t address) {
        std::vector<uint8_t> block(io.BlockSize);
        io.ReadBlock(address, io.BlockSize, block.data());
        // The header sits in bytes 8 to 15 of a run's first block. The eight bytes before it must
        // be zero in a free block, which is one of the checks DamagedFreeRunsAreRefused provokes.
        return {LoadBlockInt(block.data() + 8), LoadBlockInt(block.data() + 12)};
    }
    // Reads the file itself rather than asking the connection, so a chain head that was changed
    // only in memory would be noticed.
    uint32_t GlobalItemOnDisk(int32_t item) {
        return LoadBlockInt(FileBytes(path, GlobalHeaderOffset + item, 4).data());
    }
};

std::vector<uint8_t> Block(int32_t size, uint8_t value) {
    return std::vector<uint8_t>(size, value);
}

} // namespace

TEST_F(DiskBlocks, SmallBlocksFillAPageAndFormRuns) {
    auto io = TableInterface(256);
    std::vector<uint8_t> data = Block(256, 0xA5);
    uint32_t first = io->AllocateNewAddress(256, data.data());
    EXPECT_EQ(first % P, 0u);
    EXPECT_EQ(io->FirstEmpty, first + 256);
    // A page holds sixteen blocks of 256 bytes. One was handed out, so a single run of 15 remains
    // with no run after it.
    EXPECT_EQ(Run(*io, first + 256), std::make_pair(0u, 15u));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(io->AllocateNewAddress(256, data.data()), first + 256u * i);
    // The sixteenth block used up the run, so the next request has to take a new page.
    EXPECT_EQ(io->FirstEmpty, 0u);
    EXPECT_EQ(PagesOf(5, BlockUsageRecords).size(), 1u);
    uint32_t seventeenth = io->AllocateNewAddress(256, data.data());
    EXPECT_NE(seventeenth / P, first / P);
    EXPECT_EQ(PagesOf(5, BlockUsageRecords).size(), 2u);
    std::vector<uint32_t> blocks;
    io->ListAllocatedBlocks(blocks);
    // The listing covers whole pages, free blocks included: two pages of 16 give 32, although only
    // 17 were handed out.
    EXPECT_EQ(blocks.size(), 32u);

    // 600 bytes are three blocks: one run in front of the previous first run.
    uint32_t previous = io->FirstEmpty;
    io->ReleaseBlock(first + 256, 600);
    EXPECT_EQ(io->FirstEmpty, first + 256);
    EXPECT_EQ(Run(*io, first + 256), std::make_pair(previous, 3u));
    // Blocks come from the front of the first run. Once its three are gone, the head moves on to
    // the run its header named, which is the rest of the second page.
    for (uint32_t expected : {first + 256, first + 512, first + 768, previous})
        EXPECT_EQ(io->AllocateNewAddress(256, data.data()), expected);
    std::vector<uint8_t> back(256);
    io->ReadBlock(first + 512, 256, back.data());
    EXPECT_EQ(back, data);
}

TEST_F(DiskBlocks, PageSizedReleasesGoBackToTheMaps) {
    auto io = TableInterface(2 * P);
    std::vector<uint8_t> data = Block(2 * P, 1);
    uint32_t address = io->AllocateNewAddress(2 * P, data.data());
    EXPECT_EQ(PagesOf(5, BlockUsageRecords).size(), 2u);
    // A release of whole pages forms no run: the pages leave the table and the chain head stays
    // zero.
    io->ReleaseBlock(address, 2 * P);
    EXPECT_TRUE(PagesOf(5, BlockUsageRecords).empty());
    EXPECT_EQ(io->FirstEmpty, 0u);
}

TEST_F(DiskBlocks, PageGroupsAreSizedByTheBlockSize) {
    // 3000-byte blocks fit best in three pages, whatever a request asks for.
    auto io = TableInterface(3000);
    std::vector<uint8_t> data = Block(3000, 7);
    // One page would waste 1096 of 4096 bytes and two would waste 2192 of 8192, but three hold
    // four blocks and waste only 288 of 12288. The request for 100 bytes still uses one full
    // block, leaving a run of three.
    uint32_t address = io->AllocateNewAddress(100, data.data());
    EXPECT_EQ(PagesOf(5, BlockUsageRecords).size(), 3u);
    EXPECT_EQ(Run(*io, address + 3000).second, 3u);
    std::vector<uint32_t> blocks;
    io->ListAllocatedBlocks(blocks);
    EXPECT_EQ(blocks,
              (std::vector<uint32_t>{address, address + 3000, address + 6000, address + 9000}));
}

TEST_F(DiskBlocks, RefusalsLeaveTheChainAlone) {
    auto io = TableInterface(256);
    std::vector<uint8_t> data = Block(512, 0);
    uint32_t first = io->AllocateNewAddress(256, data.data());
    std::string message;
    EXPECT_EQ(ErrorCode([&] { io->AllocateNewAddress(257, data.data()); }, &message), 8581);
    EXPECT_NE(message.find("Block request sizes < block size"), std::string::npos);
    EXPECT_EQ(io->FirstEmpty, first + 256);
    // Address 512 lies in page 0, which holds no blocks of a table, so the release is refused
    // before the chain changes.
    EXPECT_EQ(ErrorCode([&] { io->ReleaseBlock(512, 256); }), UDBERR_CORRUPTFILE); // page 0
    io->FirstEmptyValid = false;
    EXPECT_EQ(ErrorCode([&] { io->ReleaseBlock(first, 256); }, &message), 8581);
    EXPECT_NE(message.find("DiskIOInterface - non global first empty not set"), std::string::npos);

    TDiskIOInterface unopened;
    EXPECT_EQ(ErrorCode([&] { unopened.Open(); }, &message), 8581);
    EXPECT_NE(message.find("DiskMgr is null"), std::string::npos);
    // A 14-byte record (a table without fields) cannot carry a free-run header.
    EXPECT_EQ(ErrorCode([&] { TableInterface(14); }, &message), 8581);
    EXPECT_NE(message.find("Block size is below 16"), std::string::npos);
    TBaseIOInterface base;
    EXPECT_EQ(ErrorCode([&] { base.AllocateNewAddress(1, data.data()); }), 10065);
}

TEST_F(DiskBlocks, DamagedFreeRunsAreRefused) {
    struct Case {
        const char* name;
        int32_t offset;
        uint32_t value;
    };
    // Each case overwrites one integer of a sound run header. A count of 1000000 blocks of 256
    // bytes would span 256 million bytes, far past the end of this small file, and a next address
    // of 100 falls inside page 0.
    const Case cases[] = {
        {"live data in the unused bytes", 0, 1},         {"zero block count", 12, 0},
        {"run beyond the end of the file", 12, 1000000}, {"next run in page 0", 8, 100},
        {"next run beyond the file", 8, 0x7FFFFF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new interface starts with an empty chain, so the run damaged by the previous case is
        // not met again.
        auto io = TableInterface(256);
        std::vector<uint8_t> data = Block(256, 0);
        io->AllocateNewAddress(256, data.data());
        uint32_t run = io->FirstEmpty;
        std::vector<uint8_t> header(256);
        io->ReadBlock(run, 256, header.data());
        StoreBlockInt(header.data() + c.offset, c.value);
        io->WriteBlock(run, 256, header.data());
        EXPECT_EQ(ErrorCode([&] { io->AllocateNewAddress(256, data.data()); }), UDBERR_CORRUPTFILE);
        // The refusal must come before the head moves; otherwise the rest of the chain would be
        // lost.
        EXPECT_EQ(io->FirstEmpty, run);
    }
}

TEST_F(DiskBlocks, GlobalChainsLiveInTheGlobalHeaderUnderItsLock) {
    auto io = GlobalInterface(ghiTableHeaderFirstEmpty, 0, 256);
    std::vector<uint8_t> data = Block(256, 3);
    uint32_t address = io->AllocateNewAddress(256, data.data());
    // The header lock is held only during the allocation, which lets the other connection below
    // take its turn.
    EXPECT_FALSE(disk->HeaderLocked);
    EXPECT_EQ(GlobalItemOnDisk(ghiTableHeaderFirstEmpty), address + 256);
    // Another connection's allocation continues the same chain.
    auto other = OpenDatabase(path);
    TDiskIOInterface second;
    second.DiskMgr = other.get();
    second.BlockSize = 256;
    second.Usage = BlockUsageHeaders;
    second.GlobalHeaderItem = ghiTableHeaderFirstEmpty;
    second.Open();
    // The second interface has allocated nothing yet, so this address can only come from the head
    // the first one stored in the file.
    EXPECT_EQ(second.AllocateNewAddress(256, data.data()), address + 256);
    io->ReleaseBlock(address, 256);
    EXPECT_EQ(GlobalItemOnDisk(ghiTableHeaderFirstEmpty), address);
    // The other connection had moved the head to address + 512, so the released block is linked in
    // front of that, not of the head this interface last wrote.
    EXPECT_EQ(Run(*io, address).first, address + 512);
    // While the other connection holds the header lock, the chain is not touched.
    other->LockHeaderForWrite();
    EXPECT_EQ(ErrorCode([&] { io->AllocateNewAddress(256, data.data()); }), UDBERR_LOCKTIMEOUT);
    other->UnlockHeader();
    EXPECT_EQ(GlobalItemOnDisk(ghiTableHeaderFirstEmpty), address);
}

TEST_F(DiskBlocks, IndexNodesSharedByTablesAreWholePages) {
    std::string message;
    EXPECT_EQ(ErrorCode([&] { GlobalInterface(ghiIndexNodeFirstEmpty, 7, 2048); }, &message), 8581);
    EXPECT_NE(message.find("whole-page"), std::string::npos);
    auto a = GlobalInterface(ghiIndexNodeFirstEmpty, 7, P);
    auto b = GlobalInterface(ghiIndexNodeFirstEmpty, 8, P);
    a->Flags = b->Flags = pfCached | pfScrambled;
    std::vector<uint8_t> data = Block(P, 9);
    uint32_t node = a->AllocateNewAddress(P, data.data());
    a->ReleaseBlock(node, P);
    // The freed node went back to the maps instead of the shared chain. Table 8 must therefore get
    // a page registered to itself, not one still owned by table 7.
    EXPECT_EQ(GlobalItemOnDisk(ghiIndexNodeFirstEmpty), 0u);
    uint32_t other = b->AllocateNewAddress(P, data.data());
    EXPECT_EQ(PagesOf(8, BlockUsageIndexNodes), std::vector<int64_t>{other});
    EXPECT_TRUE(PagesOf(7, BlockUsageIndexNodes).empty());
}

TEST(MemoryBlocks, HandlesAddressATableOfBlocks) {
    TMemoryIOInterface io;
    io.BlockSize = 4096;
    std::vector<uint8_t> data = Block(300, 0x11);
    uint32_t a = io.AllocateNewAddress(256, data.data());
    // A null source gives a block of zeros, and its size may exceed the interface's BlockSize.
    uint32_t map = io.AllocateNewAddress(8192, nullptr); // sizes are per block
    uint32_t c = io.AllocateNewAddress(16, data.data());
    EXPECT_EQ(std::vector<uint32_t>({a, map, c}), std::vector<uint32_t>({1, 2, 3}));
    std::vector<uint8_t> back(8192, 0xFF);
    io.ReadBlock(map, 8192, back.data());
    EXPECT_EQ(back, Block(8192, 0));
    io.WriteBlock(a, 4, Block(4, 0x22).data());
    io.ReadBlock(a, 8, back.data());
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 8),
              (std::vector<uint8_t>{0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(io.ReadBlockByRef(c, 16)[0], 0x11);

    EXPECT_EQ(io.GetNextBlock(0), a);
    EXPECT_EQ(io.GetNextBlock(a), map);
    EXPECT_EQ(io.GetNextBlock(c), 0u);
    io.ReleaseBlock(map, 8192);
    EXPECT_FALSE(io.BlockExists(map));
    // A walk that stands on a released handle starts over at the first block instead of ending.
    EXPECT_EQ(io.GetNextBlock(map), a); // unknown: the first
    EXPECT_EQ(io.GetNextBlock(a), c);
    EXPECT_EQ(io.AllocateNewAddress(8, data.data()), 4u); // never reused
    std::vector<uint32_t> list;
    io.ListAllocatedBlocks(list);
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 3, 4}));

    // Unknown addresses: reads fail, header reads and writes do nothing.
    std::vector<std::string> trace;
    io.TraceList = &trace;
    std::string message;
    EXPECT_EQ(ErrorCode([&] { io.ReadBlock(map, 8, back.data()); }, &message), 8581);
    EXPECT_NE(message.find("Read page error - block address not found2"), std::string::npos);
    // The trace names the missing handle in hexadecimal, then lists the handles still present.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"2:::00000002", "00000001", "00000003", "00000004"}));
    EXPECT_NO_THROW(io.WriteBlock(map, 8, data.data()));
    EXPECT_NO_THROW(io.ReadBlockHeader(map, 8, back.data()));
    // Transfers never reach past a block.
    EXPECT_EQ(ErrorCode([&] { io.ReadBlock(c, 17, back.data()); }), 8581);
    EXPECT_EQ(ErrorCode([&] { io.WriteBlock(c, 17, back.data()); }), 8581);
    // The destination is the block's own memory, so source and target would be the same bytes.
    EXPECT_EQ(ErrorCode([&] { io.ReadBlock(c, 16, io.ReadBlockByRef(c, 16)); }, &message), 8581);
    EXPECT_NE(message.find("buffers equal"), std::string::npos);

    // A shared block is read in place; a write goes to a copy that asks for
    // a new check, so a reader keeps what it read, even past a release.
    uint32_t d = io.AllocateNewAddress(8, data.data());
    // The write below finds the block shared and replaces it with a copy: shared keeps 0x11 in its
    // first byte, while written has 0x33 there and the old bytes after it. Checked is cleared on
    // the copy because its contents have changed. Both pointers keep their bytes alive after the
    // release.
    std::shared_ptr<TMemoryBlock> shared = io.ShareBlock(d, 8);
    shared->Checked = true;
    io.WriteBlock(d, 1, Block(1, 0x33).data());
    EXPECT_EQ(shared->Bytes[0], 0x11);
    std::shared_ptr<TMemoryBlock> written = io.ShareBlock(d, 8);
    EXPECT_EQ(written->Bytes[0], 0x33);
    EXPECT_FALSE(written->Checked);
    io.ReleaseBlock(d, 8);
    EXPECT_EQ(shared->Bytes[1], 0x11);
    EXPECT_EQ(written->Bytes[1], 0x11);
    EXPECT_EQ(ErrorCode([&] { io.ShareBlock(d, 8); }), 8581);
    EXPECT_EQ(ErrorCode([&] { io.ShareBlock(c, 17); }), 8581);
    // Releasing the first blocks keeps the others' handles.
    io.ReleaseBlock(a, 256);
    // Handles 1, 2 and 5 are released by now, so the first block left is 3, still reached by its
    // old handle.
    EXPECT_EQ(io.GetNextBlock(0), c);
    EXPECT_EQ(io.ReadBlockByRef(c, 16)[0], 0x11);
    io.Empty(false);
    io.ListAllocatedBlocks(list);
    EXPECT_TRUE(list.empty());
    // Emptying drops the blocks but not the handle counter: 1 to 5 were used, so the next is 6.
    EXPECT_EQ(io.AllocateNewAddress(8, nullptr), 6u); // still never reused
    EXPECT_EQ(io.GetNextBlock(0), 6u);
}
