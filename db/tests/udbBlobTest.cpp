/*
 * Values of known length are stored as chains of fixed-size blocks and read back through the blob
 * interface, over a block store in memory and, for the largest value, also one on disk. A write
 * yields a head address, a compression mode and a companion number. The blocks themselves carry
 * just a next address and a byte count, so the caller must keep those results, with the value's
 * original length, and hand them to the read. The tests follow chain shape, rewriting,
 * compression, application handlers and damaged chains through that cycle.
 */
#include "udbTestSupport.h"

#include "db/udbInterfaceUnit.h"

#include <cstdlib>
#include <fstream>
#include <random>

using namespace udb;
using namespace udbtest;

namespace {

// Text that compresses, but not to nothing.
std::string Value(size_t size, uint32_t seed = 1) {
    // A fixed seed makes the text repeatable, so a test can call Value again with the same
    // arguments instead of keeping the original.
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text += "zpráva " + std::to_string(random() % 5000) + (random() % 7 ? " " : "\n");
    // The last piece usually overshoots; cutting it gives the exact byte count that the block
    // boundary tests depend on.
    text.resize(size);
    return text;
}

// A blob interface over blocks in memory. io is declared before blobs, so it outlives the
// interface that points to it.
struct MemoryBlobs {
    explicit MemoryBlobs(int32_t blockSize = 1024) {
        io.BlockSize = blockSize;
        blobs.BlockSize = blockSize;
        blobs.IOInterface = &io;
        blobs.Open();
    }
    // Drops the compression results, so a value written here can be read back with Read's defaults
    // only while Compress is off.
    uint32_t Write(const std::string& value) {
        rtl::TMemoryStream source(value);
        int32_t compressed;
        TDataCompressionMode mode;
        return blobs.WriteNewBlob(0, source, compressed, mode);
    }
    // length is the size of the original value, not of the stored bytes, which differ once a value
    // is compressed.
    std::string Read(uint32_t head, size_t length, TDataCompressionMode mode = dcNone,
                     int32_t info = 0) {
        rtl::TMemoryStream dest;
        blobs.ReadBlob(0, head, static_cast<uint32_t>(length), info, mode, dest);
        return dest.DataString();
    }
    // The stored chain: (address, count) of each block.
    std::vector<std::pair<uint32_t, uint32_t>> Chain(uint32_t head) {
        std::vector<std::pair<uint32_t, uint32_t>> chain;
        // Address 0 ends a chain. The cap of 100 blocks ends the walk on a cyclic chain, and would
        // cut off values above 101600 stored bytes.
        for (uint32_t address = head; address != 0 && chain.size() < 100;) {
            // A block begins with the next address in four bytes, then the count of data bytes in
            // four; the data starts at offset 8.
            const uint8_t* block = io.ReadBlockByRef(address, io.BlockSize);
            chain.emplace_back(address, LoadBlockInt(block + 4));
            address = LoadBlockInt(block);
        }
        return chain;
    }
    // The chain's bytes as they lie in the blocks, before any decoding.
    std::string Stored(uint32_t head) {
        rtl::TMemoryStream raw;
        blobs.ReadChain(head, raw, -1);
        return raw.DataString();
    }
    TMemoryIOInterface io;
    TBlobInterface blobs;
};

} // namespace

TEST(BlobChains, EachBlockHoldsTheBlockSizeLessEightBytes) {
    MemoryBlobs m;
    // 2032 is exactly 2 * 1016, so no empty third block may follow; one byte more gives 1016 +
    // 1016 + 1.
    uint32_t two = m.Write(Value(2032));
    EXPECT_EQ(m.Chain(two).size(), 2u);
    EXPECT_EQ(m.Chain(two)[1].second, 1016u);
    uint32_t three = m.Write(Value(2033));
    auto chain = m.Chain(three);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].second, 1016u);
    EXPECT_EQ(chain[2].second, 1u);
    EXPECT_EQ(m.Read(three, 2033), Value(2033));
    // The bytes after the counted data are zero.
    const uint8_t* last = m.io.ReadBlockByRef(chain[2].first, 1024);
    // The single data byte is at offset 8, which leaves offsets 9 to 1023, 1015 bytes, to be zero.
    EXPECT_EQ(std::count(last + 9, last + 1024, 0), 1015);
    rtl::TMemoryStream empty;
    // An empty value takes no block: its head is 0, the same value that ends a chain.
    EXPECT_EQ(m.blobs.WriteChain(0, empty), 0u);
}

TEST(BlobChains, RewritingKeepsTheHeadAndResizesTheChain) {
    MemoryBlobs m;
    uint32_t head = m.Write(Value(3000));
    // 3000 bytes take three blocks. Their addresses are kept now because the shortened chain no
    // longer leads to the ones given back.
    auto old = m.Chain(head);
    rtl::TMemoryStream small(Value(10, 2));
    EXPECT_EQ(m.blobs.RewriteChain(head, small), head);
    EXPECT_EQ(m.Chain(head), (std::vector<std::pair<uint32_t, uint32_t>>{{head, 10}}));
    EXPECT_FALSE(m.io.BlockExists(old[1].first));
    EXPECT_FALSE(m.io.BlockExists(old[2].first));
    EXPECT_EQ(m.Read(head, 10), Value(10, 2));

    rtl::TMemoryStream large(Value(2500, 3));
    EXPECT_EQ(m.blobs.RewriteChain(head, large), head);
    // Growing from one block to 1016 + 1016 + 468 bytes adds two behind the unchanged head.
    EXPECT_EQ(m.Chain(head).size(), 3u);
    EXPECT_EQ(m.Read(head, 2500), Value(2500, 3));
    m.blobs.DeleteChain(head);
    std::vector<uint32_t> left;
    // An empty list also shows that neither rewrite left a block behind outside the chain.
    m.io.ListAllocatedBlocks(left);
    EXPECT_TRUE(left.empty());
}

TEST(BlobChains, CompressedValuesAreGzipStreams) {
    MemoryBlobs m;
    m.blobs.Compress = true;
    std::string value = Value(50000);
    rtl::TMemoryStream source(value);
    // Both start with values the write must replace, so an untouched output fails the checks.
    int32_t compressed = -1;
    TDataCompressionMode mode = dcNone;
    uint32_t head = m.blobs.WriteNewBlob(0, source, compressed, mode);
    EXPECT_EQ(mode, dcUdbZLib);
    EXPECT_EQ(compressed, 1);
    std::string stored = m.Stored(head);
    EXPECT_LT(stored.size(), value.size() / 2);
    TempFolder folder;
    std::string file = folder.Path + "blob.gz";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // gzip opens it.
    std::ofstream(file, std::ios::binary) << stored;
    EXPECT_EQ(std::system(("gzip -t " + file).c_str()), 0);
    EXPECT_EQ(m.Read(head, value.size(), mode, compressed), value);

    rtl::TMemoryStream update(Value(100, 9));
    EXPECT_EQ(m.blobs.UpdateBlob(0, head, compressed, mode, update), head);
    EXPECT_EQ(m.Read(head, 100, mode, compressed), Value(100, 9));
}

TEST(BlobChains, CompressionHandlersChooseTheMode) {
    MemoryBlobs m;
    m.blobs.Compress = true;
    TDataCompressionMode chosen = dcNone;
    // chosen is captured by reference; setting it before a write selects the mode the handler
    // reports.
    m.blobs.OnCompressData = [&](int32_t, rtl::TStream& source, int32_t& compressed,
                                 TDataCompressionMode& mode, rtl::TMemoryStream& dest) {
        mode = chosen;
        compressed = 77;
        // The application's encoding: the bytes reversed.
        std::string bytes(source.GetSize(), '\0');
        source.ReadBuffer(bytes.data(), bytes.size());
        dest.WriteString(std::string(bytes.rbegin(), bytes.rend()));
    };
    std::string value = Value(3000);
    rtl::TMemoryStream source(value);
    int32_t compressed;
    TDataCompressionMode mode;

    // With dcNone the handler's reversed bytes and its 77 are both discarded, and the value is
    // stored as it was.
    uint32_t plain = m.blobs.WriteNewBlob(0, source, compressed, mode);
    EXPECT_EQ(mode, dcNone);
    EXPECT_EQ(compressed, 0);
    EXPECT_EQ(m.Stored(plain), value);

    chosen = dcUsrCustom;
    uint32_t custom = m.blobs.WriteNewBlob(0, source, compressed, mode);
    EXPECT_EQ(mode, dcUsrCustom);
    EXPECT_EQ(compressed, 77);
    // Without the application's decoder the bytes are not handed out as the value.
    EXPECT_EQ(ErrorCode([&] { m.Read(custom, value.size(), mode, compressed); }), 10756);
    m.blobs.OnDecompressData = [&](int32_t, rtl::TMemoryStream& stored, int32_t info,
                                   TDataCompressionMode, rtl::TStream& dest) {
        EXPECT_EQ(info, 77);
        std::string bytes = stored.DataString();
        dest.WriteString(std::string(bytes.rbegin(), bytes.rend()));
    };
    EXPECT_EQ(m.Read(custom, value.size(), mode, compressed), value);

    chosen = dcUdbCustom;
    std::string message;
    EXPECT_EQ(ErrorCode([&] { m.blobs.WriteNewBlob(0, source, compressed, mode); }, &message),
              10756);
    EXPECT_NE(message.find("The blob compression mode is not recognized"), std::string::npos);

    // chosen is still the refused mode, so a write that succeeds shows the handler is not asked
    // while Compress is off.
    m.blobs.Compress = false;
    m.blobs.WriteNewBlob(0, source, compressed, mode);
    EXPECT_EQ(mode, dcNone);
    EXPECT_EQ(compressed, 0);
}

TEST(BlobChains, DamagedChainsAreRefusedWithoutLoopingOrOverreading) {
    struct Case {
        const char* name;
        // Null leaves the chain intact, so that the refusal comes from the length or mode alone.
        std::function<void(MemoryBlobs&, uint32_t head)> damage;
        size_t length;
        TDataCompressionMode mode;
        int32_t code;
    };
    auto patch = [](MemoryBlobs& m, uint32_t address, int32_t offset, uint32_t value) {
        // The pointer leads into the stored block itself, so the change stays. Offset 0 is the
        // next address, 4 the count.
        StoreBlockInt(m.io.ReadBlockByRef(address, 1024) + offset, value);
    };
    auto last = [](MemoryBlobs& m, uint32_t head) { return m.Chain(head).back().first; };
    // Each case starts from an uncompressed value of 2500 bytes, in blocks of 1016, 1016 and 468.
    // Lengths of 2600 and 2400 therefore miss the stored total by 100 either way, and a count of
    // 10 in the head breaks the rule that a block with a successor is full.
    const Case cases[] = {
        {"cycle back to the head", [&](MemoryBlobs& m, uint32_t h) { patch(m, last(m, h), 0, h); },
         2500, dcNone, UDBERR_MEMOCORRUPT},
        {"count beyond the block",
         [&](MemoryBlobs& m, uint32_t h) { patch(m, last(m, h), 4, 5000); }, 2500, dcNone,
         UDBERR_MEMOCORRUPT},
        {"short block inside the chain", [&](MemoryBlobs& m, uint32_t h) { patch(m, h, 4, 10); },
         2500, dcNone, UDBERR_MEMOCORRUPT},
        {"chain shorter than recorded", nullptr, 2600, dcNone, UDBERR_MEMOCORRUPT},
        {"chain longer than recorded", nullptr, 2400, dcNone, UDBERR_MEMOCORRUPT},
        {"next block missing", [&](MemoryBlobs& m, uint32_t h) { patch(m, h, 0, 999); }, 2500,
         dcNone, UDBERR_INTERNAL},
        {"not gzip data", nullptr, 2500, dcUdbZLib, UDBERR_MEMOCORRUPT},
        {"unknown mode", nullptr, 2500, TDataCompressionMode(9), 10756},
        {"reserved mode", nullptr, 2500, dcUdbCustom, 10756},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps one case's damage out of the next.
        MemoryBlobs m;
        uint32_t head = m.Write(Value(2500));
        if (c.damage) c.damage(m, head);
        EXPECT_EQ(ErrorCode([&] { m.Read(head, c.length, c.mode, 1); }), c.code);
    }

    // A gzip value that inflates past its recorded length stops there.
    MemoryBlobs m;
    m.blobs.Compress = true;
    // A million equal letters make a sound chain, so only the inflated size can exceed the 1000
    // bytes asked for.
    std::string value(1000000, 'a');
    rtl::TMemoryStream source(value);
    int32_t compressed;
    TDataCompressionMode mode;
    uint32_t head = m.blobs.WriteNewBlob(0, source, compressed, mode);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { m.Read(head, 1000, mode, compressed); }, &message),
              UDBERR_MEMOCORRUPT);
    // Damaged chains give the same code; the text tells this refusal apart.
    EXPECT_NE(message.find("longer than expected"), std::string::npos);

    // A cyclic chain is refused before any of its blocks is given back.
    uint32_t cyclic = m.Write(Value(2500));
    // Compress is still on, so the number of blocks depends on the gzip output; the last one is
    // looked up, not assumed.
    auto chain = m.Chain(cyclic);
    patch(m, chain.back().first, 0, cyclic);
    EXPECT_EQ(ErrorCode([&] { m.blobs.DeleteChain(cyclic); }), UDBERR_MEMOCORRUPT);
    for (auto& block : chain)
        EXPECT_TRUE(m.io.BlockExists(block.first));
    rtl::TMemoryStream other(Value(10));
    EXPECT_EQ(ErrorCode([&] { m.blobs.RewriteChain(cyclic, other); }), UDBERR_MEMOCORRUPT);
}

TEST(BlobChains, TenMegabytesRoundTripInMemoryAndOnDisk) {
    const std::string value = Value(10 * 1024 * 1024, 5);
    // Works on the base interface, so memory and disk go through the same steps. The block size
    // must be set on io beforehand, since it is copied from there.
    auto roundTrip = [&](TBaseIOInterface& io, bool compress) {
        TBlobInterface blobs;
        blobs.BlockSize = io.BlockSize;
        blobs.IOInterface = &io;
        blobs.Compress = compress;
        blobs.Open();
        rtl::TMemoryStream source(value);
        int32_t compressed;
        TDataCompressionMode mode;
        uint32_t head = blobs.WriteNewBlob(3, source, compressed, mode);
        rtl::TMemoryStream dest;
        EXPECT_EQ(blobs.ReadBlob(3, head, uint32_t(value.size()), compressed, mode, dest),
                  int64_t(value.size()));
        // Compared inside EXPECT_TRUE so that a failure does not print both ten-megabyte strings.
        EXPECT_TRUE(dest.DataString() == value);
        blobs.DeleteChain(head);
    };
    TMemoryIOInterface memory;
    memory.BlockSize = 1024;
    roundTrip(memory, false);
    roundTrip(memory, true);

    TempFolder folder;
    CreateDatabaseFile(folder.Path + "blobs.udb", {});
    auto disk = OpenDatabase(folder.Path + "blobs.udb");
    // Declared after disk, whose raw pointer it holds, so it is destroyed first.
    TDiskIOInterface io;
    io.DiskMgr = disk.get();
    io.BlockSize = 4096;
    io.TableId = 3;
    io.Usage = BlockUsageBlobs;
    io.Flags = pfCached | pfScrambled;
    io.FirstEmptyValid = true;
    io.Open();
    roundTrip(io, false);
    roundTrip(io, true);
}
