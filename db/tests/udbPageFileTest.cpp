#include "udbTestSupport.h"

#include "db/udbLazyRecord.h"

#include "platform/rtl/FileLocks.h"
#include "platform/rtl/SharedCounters.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace udb;
using namespace udbtest;

namespace {

// A page file opened on a plain file of the given number of pages, each
// page filled with its own number.
class PageFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "pages.dat";
    TUdbFile file;

    void Make(int32_t pages, bool fill = true) {
        rtl::THandle h = rtl::FileCreate(path);
        std::vector<uint8_t> page(DefaultPageSize);
        if (fill) {
            for (int32_t i = 0; i < pages; ++i) {
                std::fill(page.begin(), page.end(), static_cast<uint8_t>(i));
                rtl::FileWrite(h, page.data(), DefaultPageSize);
            }
        } else if (pages > 0) {
            rtl::FileSeek(h, int64_t(pages) * DefaultPageSize - 1, 0);
            rtl::FileWrite(h, "", 1);
        }
        rtl::FileClose(h);
    }
    void Open() {
        file.SetXORKeyBuf(reinterpret_cast<const uint8_t*>(UdbXorKey), 71);
        file.ReadAccess = file.WriteAccess = true;
        file.OpenUdbFile(path);
        file.UseCache = true;
    }
    // Pages of a pattern written enciphered under key, none of them cached;
    // with growthLimit, by a cache that grows no further.
    std::vector<uint8_t> WriteEnciphered(int32_t pages, const std::string& key, int32_t step,
                                         int32_t modulo, int32_t growthLimit = 0) {
        Make(pages);
        Open();
        if (growthLimit) file.PageCache.GrowthLimit = growthLimit;
        file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(key.data()),
                           static_cast<int32_t>(key.size()));
        std::vector<uint8_t> plain(size_t(pages) * DefaultPageSize);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i * size_t(step) % size_t(modulo));
        file.SeekAndWriteUdbFile(plain.data(), 0, pfCached | pfEnciphered, 3,
                                 static_cast<int32_t>(plain.size()));
        file.PageCache.InvalidateTable(3);
        return plain;
    }
    std::vector<uint8_t> Page(uint8_t value) {
        return std::vector<uint8_t>(DefaultPageSize, value);
    }
};

// Commits on an enciphered page file: the key set, a write count shared as
// other connections would share it, a journal, and the cipher that tells
// what a page enciphered whole gives.
class TCommitting {
public:
    TCommitting(TUdbFile& file, const std::string& folder, const std::string& key)
        : file_(file), Journal(folder + "pages.jnl", DefaultPageSize) {
        file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(key.data()),
                           static_cast<int32_t>(key.size()));
        const std::vector<uint8_t> zeros(rtl::TSharedCounters::PageBytes);
        counts_ = rtl::FileCreate(folder + "counts");
        rtl::FileWrite(counts_, zeros.data(), static_cast<int32_t>(zeros.size()));
        Mapped = Counters.Map(counts_, 0);
        BlowfishInit(cipher_, reinterpret_cast<const uint8_t*>(key.data()),
                     static_cast<int32_t>(key.size()) * 8);
    }
    ~TCommitting() {
        file_.ShareWriteCount(nullptr, 0);
        Counters.Unmap();
        rtl::FileClose(counts_);
    }
    // Whether the file shares the count or knows nothing of the last commit.
    void Share(bool shared) { file_.ShareWriteCount(shared ? &Counters : nullptr, 0); }
    std::vector<uint8_t> EncipheredWhole(const std::vector<uint8_t>& plain) {
        std::vector<uint8_t> page(plain.size());
        CfbReset(cipher_);
        CfbEncrypt(cipher_, plain.data(), page.data(), static_cast<int32_t>(plain.size()));
        return page;
    }

private:
    TUdbFile& file_;

public:
    rtl::TSharedCounters Counters;
    bool Mapped = false;
    TRollbackJournal Journal;

private:
    rtl::THandle counts_;
    TBlowfishState cipher_;
};

} // namespace

TEST_F(PageFile, CacheHoldsAQuarterOfThePagesBetween50And1000) {
    struct {
        int32_t pages, cached;
    } cases[] = {{100, 50}, {6000, 1000}, {1000, 250}, {1002, 250}, {1006, 252}};
    for (const auto& c : cases) {
        Make(c.pages, false);
        Open();
        EXPECT_EQ(file.PageCache.PageCount, c.cached) << c.pages;
        EXPECT_EQ(file.PageCache.Count(), c.cached);
        file.CloseUdbFile();
    }
}

TEST_F(PageFile, OpeningNeedsPageSizeAndKeyAndRefusesKeyChangesWhileOpen) {
    Make(4);
    EXPECT_EQ(ErrorCode([&] { file.OpenUdbFile(path); }), 8581); // no XOR key
    Open();
    std::string message;
    EXPECT_EQ(
        ErrorCode([&] { file.SetXORKeyBuf(reinterpret_cast<const uint8_t*>("k"), 1); }, &message),
        8581);
    EXPECT_NE(message.find("Cannot set Crypt key on an opened file"), std::string::npos);
    file.CloseUdbFile();
    EXPECT_TRUE(file.XorKey.empty()); // released: set again before the next open
    EXPECT_EQ(ErrorCode([&] { file.OpenUdbFile(path + ".missing"); }, &message), 8581);
    file.SetXORKeyBuf(reinterpret_cast<const uint8_t*>("k"), 1);
    EXPECT_EQ(ErrorCode([&] { file.OpenUdbFile(path + ".missing"); }, &message), 8449);
    EXPECT_NE(message.find("Unable to open file. Error type of: "), std::string::npos);
}

TEST_F(PageFile, PartialWriteReadsThePageFirstAndWritesItWhole) {
    Make(4);
    Open();
    uint8_t bytes[16];
    std::memset(bytes, 0xAB, sizeof bytes);
    file.SeekAndWriteUdbFile(bytes, 2 * DefaultPageSize + 100, pfCached, 1, 16);
    EXPECT_EQ(file.PageCache.Misses, 1u);
    std::vector<uint8_t> onDisk = FileBytes(path, 2 * DefaultPageSize, DefaultPageSize);
    EXPECT_EQ(onDisk[99], 2);
    EXPECT_EQ(onDisk[100], 0xAB);
    EXPECT_EQ(onDisk[115], 0xAB);
    EXPECT_EQ(onDisk[116], 2);
    // A whole-page write needs no read.
    std::vector<uint8_t> page = Page(9);
    file.SeekAndWriteUdbFile(page.data(), 3 * DefaultPageSize, pfCached, 1, DefaultPageSize);
    EXPECT_EQ(file.PageCache.Misses, 1u);
    // A read across two pages is served from the cache.
    std::vector<uint8_t> span(200);
    file.SeekAndReadUdbFile(span.data(), 3 * DefaultPageSize - 100, pfCached, 1, 200);
    EXPECT_EQ(span[0], 2);
    EXPECT_EQ(span[199], 9);
    EXPECT_EQ(file.PageCache.Misses, 1u);
}

TEST_F(PageFile, ScrambledPagesAreSeededByTheirTable) {
    Make(4);
    Open();
    std::vector<uint8_t> plain = Page(0x41);
    file.SeekAndWriteUdbFile(plain.data(), DefaultPageSize, pfCached | pfScrambled, 7,
                             DefaultPageSize);
    std::vector<uint8_t> raw(DefaultPageSize), cached(DefaultPageSize);
    file.SeekAndReadUdbFile(raw.data(), DefaultPageSize, 0, 7, DefaultPageSize);
    file.SeekAndReadUdbFile(cached.data(), DefaultPageSize, pfCached | pfScrambled, 7,
                            DefaultPageSize);
    EXPECT_NE(raw, plain);
    EXPECT_EQ(raw[0], 0x41 ^ '8');
    EXPECT_EQ(cached, plain);
    // Another table at the same address misses and unscrambles with its own seed.
    uint32_t misses = file.PageCache.Misses;
    std::vector<uint8_t> otherTable(DefaultPageSize);
    file.SeekAndReadUdbFile(otherTable.data(), DefaultPageSize, pfCached | pfScrambled, 0x60,
                            DefaultPageSize);
    EXPECT_EQ(file.PageCache.Misses, misses + 1);
    EXPECT_NE(otherTable, plain);
}

TEST_F(PageFile, EncipheredPagesDifferOnDiskAndDecipherBack) {
    Make(4);
    Open();
    std::vector<uint8_t> plain(DefaultPageSize);
    for (int i = 0; i < DefaultPageSize; ++i)
        plain[i] = static_cast<uint8_t>(i % 251);
    // Without a key the page is refused, never written with an unkeyed cipher.
    EXPECT_EQ(ErrorCode([&] {
                  file.SeekAndWriteUdbFile(plain.data(), 0, pfCached | pfEnciphered, 3,
                                           DefaultPageSize);
              }),
              8581);
    std::string key = "tajny klic";
    file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(key.data()),
                       static_cast<int32_t>(key.size()));
    for (int64_t page : {0, 1})
        file.SeekAndWriteUdbFile(plain.data(), page * DefaultPageSize, pfCached | pfEnciphered, 3,
                                 DefaultPageSize);
    std::vector<uint8_t> raw0 = FileBytes(path, 0, DefaultPageSize);
    std::vector<uint8_t> raw1 = FileBytes(path, DefaultPageSize, DefaultPageSize);
    EXPECT_NE(raw0, plain);
    EXPECT_EQ(raw0, raw1); // every page starts from the same vector
    file.PageCache.InvalidateTable(3);
    std::vector<uint8_t> back(DefaultPageSize);
    file.SeekAndReadUdbFile(back.data(), 0, pfCached | pfEnciphered, 3, DefaultPageSize);
    EXPECT_EQ(back, plain);
    TBlowfishState state;
    BlowfishInit(state, reinterpret_cast<const uint8_t*>(key.data()),
                 static_cast<int32_t>(key.size()) * 8);
    CfbDecrypt(state, raw0.data(), back.data(), DefaultPageSize);
    EXPECT_EQ(back, plain);
    // A key longer than Blowfish takes is an error, not an unkeyed cipher.
    std::string tooLong(57, 'k');
    EXPECT_EQ(ErrorCode([&] {
                  file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(tooLong.data()), 57);
              }),
              8581);
}

// A commit enciphers a page again only from its first changed byte, on
// from what the commit before it (or one before that, another page written
// between) wrote there or, when that is not known (no count shared with
// other connections), from what the file holds; the file holds what a page
// enciphered whole gives, whichever byte changed, and after a write that
// did not come from a commit.
TEST_F(PageFile, CommittedPagesHoldTheWholePageEnciphered) {
    Make(3);
    Open();
    TCommitting commits(file, folder.Path, "tajny klic");
    ASSERT_TRUE(commits.Mapped);
    const std::vector<uint8_t> zeros(DefaultPageSize);

    std::vector<uint8_t> plain(DefaultPageSize);
    for (int i = 0; i < DefaultPageSize; ++i)
        plain[i] = static_cast<uint8_t>(i % 253);
    struct TChange {
        const char* what;
        int32_t at; // -1: none
        bool outsideWrite = false;
    };
    const std::vector<uint8_t> between(DefaultPageSize, 0x33);
    for (auto [shared, pageBetween] : {std::pair{true, false}, {true, true}, {false, false}}) {
        SCOPED_TRACE(shared ? "count shared" : "nothing known of the last commit");
        SCOPED_TRACE(pageBetween ? "another page committed between" : "");
        commits.Share(shared);
        for (const TChange& change :
             {TChange{"first commit", -1}, TChange{"near the end", 4000},
              TChange{"last byte", DefaultPageSize - 1}, TChange{"nothing", -1},
              TChange{"within the vector's reach", 5}, TChange{"first byte", 0},
              TChange{"in the middle", 2048}, TChange{"after a write outside", 3000, true}}) {
            SCOPED_TRACE(change.what);
            if (change.at >= 0) plain[size_t(change.at)] ^= 0x5A;
            if (change.outsideWrite) file.WriteRaw(zeros.data(), DefaultPageSize, DefaultPageSize);
            file.StartTransaction();
            file.SeekAndWriteUdbFile(plain.data(), DefaultPageSize, pfCached | pfEnciphered, 3,
                                     DefaultPageSize);
            file.CommitTransaction(commits.Journal);
            EXPECT_EQ(FileBytes(path, DefaultPageSize, DefaultPageSize),
                      commits.EncipheredWhole(plain));
            if (!pageBetween) continue;
            file.StartTransaction();
            file.SeekAndWriteUdbFile(between.data(), 2 * DefaultPageSize, pfCached | pfEnciphered,
                                     3, DefaultPageSize);
            file.CommitTransaction(commits.Journal);
        }
    }
}

// An index node's page is enciphered only through the entry bytes its head
// counts: those bytes are what enciphering the whole page gives, and the
// rest keeps what the file held there (zeros on a new page), whether the
// node grew, shrank, filled or emptied, known from the last commit or not.
TEST_F(PageFile, NodePagesAreEncipheredAsFarAsTheirEntriesGo) {
    Make(3);
    Open();
    TCommitting commits(file, folder.Path, "klic uzlu");
    ASSERT_TRUE(commits.Mapped);
    const int32_t flags = pfCached | pfEnciphered | pfNodeExtent;
    auto node = [](uint32_t used, uint8_t seed) {
        std::vector<uint8_t> page(DefaultPageSize, 0);
        StoreBlockInt(page.data(), 1);
        StoreBlockInt(page.data() + 4, used);
        for (uint32_t i = 0; i < used; ++i)
            page[16 + i] = static_cast<uint8_t>(seed + i * 7 % 251);
        return page;
    };
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "count shared" : "nothing known of the last commit");
        commits.Share(shared);
        const int64_t fresh = (shared ? 3 : 4) * int64_t(DefaultPageSize); // past the end
        struct TCase {
            const char* what;
            int64_t address;
            uint32_t used;
        };
        for (const TCase& c :
             {TCase{"over other bytes", DefaultPageSize, 1000},
              TCase{"grown", DefaultPageSize, 1200}, TCase{"shrunk", DefaultPageSize, 400},
              TCase{"full", DefaultPageSize, 4080}, TCase{"emptied", DefaultPageSize, 0},
              TCase{"a new page", fresh, 600}}) {
            SCOPED_TRACE(c.what);
            const std::vector<uint8_t> plain = node(c.used, static_cast<uint8_t>(c.used));
            const std::vector<uint8_t> before = FileBytes(path, c.address, DefaultPageSize);
            file.StartTransaction();
            file.SeekAndWriteUdbFile(plain.data(), c.address, flags, 3, DefaultPageSize);
            file.CommitTransaction(commits.Journal);
            const std::vector<uint8_t> disk = FileBytes(path, c.address, DefaultPageSize);
            const std::vector<uint8_t> expected = commits.EncipheredWhole(plain);
            const auto extent = static_cast<std::ptrdiff_t>(16 + c.used);
            EXPECT_TRUE(std::equal(disk.begin(), disk.begin() + extent, expected.begin()));
            if (before.empty())
                EXPECT_TRUE(std::all_of(disk.begin() + extent, disk.end(),
                                        [](uint8_t b) { return b == 0; }));
            else
                EXPECT_TRUE(std::equal(disk.begin() + extent, disk.end(), before.begin() + extent));
            // Read back from the file, the used part is the node's.
            file.PageCache.InvalidateTable(3);
            std::vector<uint8_t> back(DefaultPageSize);
            file.SeekAndReadUdbFile(back.data(), c.address, flags, 3, DefaultPageSize);
            EXPECT_TRUE(std::equal(back.begin(), back.begin() + extent, plain.begin()));
        }
    }
}

// A read deciphers only the part of an enciphered page it reads, in any
// order; a write, which puts the whole page out, first deciphers the rest.
TEST_F(PageFile, EncipheredPagesDecipherAsFarAsTheyAreRead) {
    Make(2);
    Open();
    std::string key = "tajny klic";
    file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(key.data()),
                       static_cast<int32_t>(key.size()));
    const int32_t flags = pfCached | pfEnciphered;
    std::vector<uint8_t> plain(DefaultPageSize);
    for (int i = 0; i < DefaultPageSize; ++i)
        plain[i] = static_cast<uint8_t>(i * 7 % 253);
    auto cachedPage = [&] {
        for (int32_t i = 0; i < file.PageCache.Count(); ++i)
            if (file.PageCache.GetPage(i).State != cpsEmpty &&
                file.PageCache.GetPage(i).Address == 0)
                return &file.PageCache.GetPage(i);
        return static_cast<TCachePage*>(nullptr);
    };
    file.SeekAndWriteUdbFile(plain.data(), 0, flags, 3, DefaultPageSize);
    file.PageCache.InvalidateTable(3);
    // Later chunks before earlier ones, runs next to chunks deciphered and
    // next to chunks still enciphered, across chunk borders, the page's ends.
    struct {
        int32_t offset, size;
    } reads[] = {{100, 30}, {4000, 96}, {60, 10}, {0, 8},      {2000, 100},
                 {1900, 4}, {127, 2},   {640, 1}, {700, 1000}, {0, 4096}};
    for (const auto& r : reads) {
        std::vector<uint8_t> got(size_t(r.size));
        file.SeekAndReadUdbFile(got.data(), r.offset, flags, 3, r.size);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), plain.begin() + r.offset)) << r.offset;
        if (r.offset == 100) {
            ASSERT_NE(cachedPage(), nullptr);
            EXPECT_NE(cachedPage()->Enciphered, 0u); // not the whole page at once
        }
    }
    // Writes into a page read only in part: by reference and in part.
    file.PageCache.InvalidateTable(3);
    uint8_t* bytes = file.SeekAndReadUdbFileByRef(500, 16, flags, 3);
    std::fill(bytes, bytes + 16, uint8_t(0xAB));
    std::fill(plain.begin() + 500, plain.begin() + 516, uint8_t(0xAB));
    file.SeekAndWriteUdbFileByRef(0, DefaultPageSize, flags, 3);
    file.PageCache.InvalidateTable(3);
    uint8_t byte = 0;
    file.SeekAndReadUdbFile(&byte, 3333, flags, 3, 1);
    EXPECT_EQ(byte, plain[3333]);
    const uint8_t patch[3] = {1, 2, 3};
    file.SeekAndWriteUdbFile(patch, 62, flags, 3, 3);
    std::copy(patch, patch + 3, plain.begin() + 62);
    file.PageCache.InvalidateTable(3);
    std::vector<uint8_t> back(DefaultPageSize);
    file.SeekAndReadUdbFile(back.data(), 0, flags, 3, DefaultPageSize);
    EXPECT_EQ(back, plain);
    TBlowfishState state;
    BlowfishInit(state, reinterpret_cast<const uint8_t*>(key.data()),
                 static_cast<int32_t>(key.size()) * 8);
    std::vector<uint8_t> raw = FileBytes(path, 0, DefaultPageSize);
    CfbDecrypt(state, raw.data(), back.data(), DefaultPageSize);
    EXPECT_EQ(back, plain);
}

TEST_F(PageFile, SeveralReadsAtOnceDecipherWhatTheyNeed) {
    const int32_t pages = 8;
    const int32_t flags = pfCached | pfEnciphered, size = pages * DefaultPageSize;
    const std::vector<uint8_t> plain = WriteEnciphered(pages, "jiny klic", 13, 251);
    // Some chunks plain before: runs of the reads begin after them and
    // before them.
    uint8_t some[10];
    file.SeekAndReadUdbFile(some, 200, flags, 3, 10);
    file.SeekAndReadUdbFile(some, 3 * DefaultPageSize + 4000, flags, 3, 10);
    // Neighbours in one chunk and in chunks side by side, overlaps, a read
    // across pages, and more page visits than half the cache (so the reads
    // go in several groups).
    std::vector<std::pair<int32_t, int32_t>> spans = {{0, 100},
                                                      {100, 28},
                                                      {150, 100},
                                                      {130, 300},
                                                      {4090, 20},
                                                      {5000, 4096},
                                                      {3 * 4096 + 3900, 1000},
                                                      {7 * 4096, 4096},
                                                      {6 * 4096 + 10, 1}};
    for (int32_t i = 0; i < 60; ++i)
        spans.emplace_back((i * 977) % (size - 500), 100 + i * 7);
    std::vector<std::vector<uint8_t>> got;
    std::vector<TBlockRead> reads;
    for (auto [offset, count] : spans)
        got.emplace_back(size_t(count));
    for (size_t i = 0; i < spans.size(); ++i)
        reads.push_back({spans[i].first, spans[i].second, got[i].data()});
    file.SeekAndReadUdbFileMany(reads.data(), static_cast<int32_t>(reads.size()), flags, 3);
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_TRUE(std::equal(got[i].begin(), got[i].end(), plain.begin() + spans[i].first))
            << spans[i].first;
    std::vector<uint8_t> back(plain.size());
    file.SeekAndReadUdbFile(back.data(), 0, flags, 3, size);
    EXPECT_EQ(back, plain);
    // A read past the file's end fails as one read does, and leaves the
    // pages read before it whole.
    file.PageCache.InvalidateTable(3);
    reads = {{100, 50, got[0].data()}, {int64_t(size) + 100, 10, got[1].data()}};
    EXPECT_EQ(ErrorCode([&] { file.SeekAndReadUdbFileMany(reads.data(), 2, flags, 3); }),
              UDBERR_CORRUPTFILE);
    file.SeekAndReadUdbFile(back.data(), 0, flags, 3, size);
    EXPECT_EQ(back, plain);
}

TEST_F(PageFile, LeastRecentlyUsedPageIsReplacedAndBadTableIdsLogged) {
    Make(60);
    Open();
    ASSERT_EQ(file.PageCache.PageCount, 50);
    file.PageCache.GrowthLimit = 50; // the cache would grow past its opening size
    uint8_t byte;
    for (int64_t page = 0; page < 50; ++page)
        file.SeekAndReadUdbFile(&byte, page * DefaultPageSize, pfCached, 1, 1);
    file.SeekAndReadUdbFile(&byte, 0, pfCached, 1, 1); // page 0 is now the newest
    file.SeekAndReadUdbFile(&byte, 50 * DefaultPageSize, pfCached, 1, 1);
    EXPECT_EQ(byte, 50);
    uint32_t misses = file.PageCache.Misses;
    file.SeekAndReadUdbFile(&byte, 0, pfCached, 1, 1);
    EXPECT_EQ(file.PageCache.Misses, misses);
    file.SeekAndReadUdbFile(&byte, DefaultPageSize, pfCached, 1, 1); // page 1 was replaced
    EXPECT_EQ(file.PageCache.Misses, misses + 1);
    EXPECT_EQ(file.PageCache.Count(), 50);

    file.SeekAndReadUdbFile(&byte, 5 * DefaultPageSize, pfCached, 2049, 1);
    EXPECT_EQ(byte, 5);
    EXPECT_NE(UdbLog.GetLines().back().find("UdbFile : Invalid table id"), std::string::npos);
}

// Below the growth limit a hit only stamps its page; the page replaced
// first at the limit is still the one used least recently.
TEST_F(PageFile, HitsBelowTheGrowthLimitDecideThePageReplacedAtIt) {
    Make(60);
    Open();
    file.PageCache.GrowthLimit = 50;
    uint8_t byte;
    auto misses = [&](int64_t page) {
        const uint32_t before = file.PageCache.Misses;
        file.SeekAndReadUdbFile(&byte, page * DefaultPageSize, pfCached, 1, 1);
        EXPECT_EQ(byte, page);
        return file.PageCache.Misses - before;
    };
    for (int64_t page = 0; page < 50; ++page)
        ASSERT_EQ(misses(page), 1u);
    for (int64_t page = 49; page >= 0; --page)
        ASSERT_EQ(misses(page), 0u);
    EXPECT_EQ(misses(50), 1u); // replaces page 49, read before all the others
    for (int64_t page = 0; page < 49; ++page)
        EXPECT_EQ(misses(page), 0u) << page;
    EXPECT_EQ(misses(49), 1u); // replaces page 50, now the least recently used
    EXPECT_EQ(misses(0), 0u);
    EXPECT_EQ(file.PageCache.Count(), 50);
}

// A walk through more pages than the cache holds, reading them lazily
// (records) and so leaving them enciphered, replaces those before the pages
// it deciphered (an index): the next walk deciphers the index again only
// when more than half the cache would hold deciphered pages.
TEST_F(PageFile, DecipheredPagesOutlastAWalkThroughMorePagesThanTheCacheHolds) {
    const int32_t pages = 160, flags = pfCached | pfEnciphered;
    const int32_t limit = 50;
    const std::vector<uint8_t> plain = WriteEnciphered(pages, "drahy klic", 17, 239, limit);
    ASSERT_EQ(file.PageCache.Count(), limit);
    uint8_t byte = 0;
    auto decipher = [&](int32_t page) {
        file.SeekAndReadUdbFile(&byte, int64_t(page) * DefaultPageSize + 77, flags, 3, 1);
        EXPECT_EQ(byte, plain[size_t(page) * DefaultPageSize + 77]);
    };
    std::vector<uint8_t> record(size_t(40 + TLazyRecord::AreaSize(40)));
    auto walk = [&](int32_t from, int32_t to) {
        for (int32_t page = from; page < to; ++page) {
            std::fill(record.begin(), record.end(), 0);
            TBlockRead read{int64_t(page) * DefaultPageSize + 200, 40, record.data(), true};
            file.SeekAndReadUdbFileMany(&read, 1, flags, 3);
        }
    };
    auto missesOf = [&](int32_t from, int32_t to) {
        const uint32_t before = file.PageCache.Misses;
        for (int32_t page = from; page < to; ++page)
            decipher(page);
        return file.PageCache.Misses - before;
    };
    // Every page's bytes are deciphered on their first read, and again
    // only when they were replaced.
    for (int32_t page = 0; page < 10; ++page)
        decipher(page);
    walk(60, 160);
    EXPECT_EQ(missesOf(0, 10), 0u);
    // More deciphered pages than half the cache: the least recently used of
    // them go back to be replaced first.
    for (int32_t page = 0; page < 40; ++page)
        decipher(page);
    walk(60, 160);
    EXPECT_EQ(missesOf(40 - limit / 2, 40), 0u);
    EXPECT_EQ(missesOf(0, 40 - limit / 2), uint32_t(40 - limit / 2));
    EXPECT_EQ(file.PageCache.Count(), limit);
    // The lazy reads still read what the file holds.
    walk(100, 101);
    TLazyRecord::MakePlain(file.Cipher, record.data(), 40, 0, 40);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 40,
                           plain.begin() + 100 * DefaultPageSize + 200));
}

TEST_F(PageFile, ByReferenceAccessAndDirectWrites) {
    Make(4);
    Open();
    uint8_t* p = file.SeekAndReadUdbFileByRef(DefaultPageSize + 10, 4, pfCached, 1);
    EXPECT_EQ(p[0], 1);
    p[0] = 0x77;
    file.SeekAndWriteUdbFileByRef(DefaultPageSize, DefaultPageSize, pfCached, 1);
    EXPECT_EQ(FileBytes(path, DefaultPageSize + 10, 1)[0], 0x77);
    EXPECT_THROW(file.SeekAndReadUdbFileByRef(DefaultPageSize + 4094, 4, pfCached, 1),
                 EAssertionFailed);
    EXPECT_THROW(file.SeekAndWriteUdbFileByRef(DefaultPageSize, 16, pfCached, 1), EAssertionFailed);
    EXPECT_THROW(file.SeekAndReadUdbFileByRef(0, 4, 0, 1), EAssertionFailed);

    std::vector<uint8_t> zeros = Page(0);
    file.WritePageDirect(DefaultPageSize, zeros.data());
    uint8_t byte;
    file.SeekAndReadUdbFile(&byte, DefaultPageSize + 10, pfCached, 1, 1);
    EXPECT_EQ(byte, 0); // the cached copy was dropped
    EXPECT_EQ(file.SeekAndAppendUdbFile(zeros.data(), DefaultPageSize, 0, 0), 4 * DefaultPageSize);
}

TEST_F(PageFile, ReadingPastTheEndIsCorruption) {
    Make(2);
    Open();
    std::vector<uint8_t> page(DefaultPageSize);
    std::string message;
    EXPECT_EQ(
        ErrorCode(
            [&] { file.SeekAndReadUdbFile(page.data(), 2 * DefaultPageSize, pfCached, 1, 8); },
            &message),
        8962);
    EXPECT_EQ(ErrorCode([&] { file.ReadRaw(page.data(), DefaultPageSize + 100, DefaultPageSize); }),
              8962);
}

TEST_F(PageFile, LazyReadsLeaveWholePiecesEncipheredUntilTheyAreRead) {
    const int32_t pages = 3, size = pages * DefaultPageSize;
    const int32_t flags = pfCached | pfEnciphered;
    const std::vector<uint8_t> plain = WriteEnciphered(pages, "liny klic", 31, 241);
    // Chunks deciphered before: lazy runs start right after them, end right
    // before them and take the register from the tail they kept.
    uint8_t some[10];
    file.SeekAndReadUdbFile(some, 130, flags, 3, 10);
    file.SeekAndReadUdbFile(some, DefaultPageSize + 300, flags, 3, 10);
    // Records from a page's first bytes (registers partly the initial
    // vector), across chunk and page borders, of odd sizes, beside a plain
    // read in the same call.
    const std::vector<std::pair<int32_t, int32_t>> spans = {{0, 37},
                                                            {3, 61},
                                                            {60, 380},
                                                            {120, 9},
                                                            {190, 200},
                                                            {4000, 380},
                                                            {4093, 11},
                                                            {DefaultPageSize + 250, 101},
                                                            {2 * DefaultPageSize - 5, 13},
                                                            {2 * DefaultPageSize + 1000, 1}};
    const auto area = [](int32_t count) { return TLazyRecord::AreaSize(count); };
    std::vector<std::vector<uint8_t>> got;
    std::vector<TBlockRead> reads;
    for (auto [offset, count] : spans)
        got.emplace_back(size_t(count + area(count)));
    std::vector<uint8_t> beside(50);
    for (size_t i = 0; i < spans.size(); ++i) {
        reads.push_back({spans[i].first, spans[i].second, got[i].data(), true});
        if (i == 4) reads.push_back({500, 50, beside.data()});
    }
    file.SeekAndReadUdbFileMany(reads.data(), static_cast<int32_t>(reads.size()), flags, 3);
    EXPECT_TRUE(std::equal(beside.begin(), beside.end(), plain.begin() + 500));
    bool anyLazy = false;
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto offset = spans[i].first, count = spans[i].second;
        anyLazy = anyLazy || TLazyRecord::AnyEnciphered(got[i].data(), count);
        // Each byte read on its own: the piece it lies in, or a plain one.
        for (int32_t at = 0; at < count; ++at) {
            std::vector<uint8_t> copy = got[i];
            TLazyRecord::MakePlain(file.Cipher, copy.data(), count, at, 1);
            ASSERT_EQ(copy[size_t(at)], plain[size_t(offset + at)]) << offset << "+" << at;
        }
        // On a copy: the bytes a mask asks for, deciphered as a read-ahead
        // window does, then ranges of any size in any order, each leaving
        // parts of pieces enciphered beside the parts deciphered.
        std::vector<uint8_t> copy = got[i];
        auto plainAt = [&](int32_t at, int32_t n) {
            return std::equal(copy.begin() + at, copy.begin() + at + n,
                              plain.begin() + offset + at);
        };
        std::vector<uint8_t> wanted(size_t(TLazyRecord::MaskSize(count)));
        TLazyRecord::MarkRange(wanted.data(), count, count / 3, count / 4 + 1);
        TLazyRecord::MarkRange(wanted.data(), count, 1, 2);
        std::vector<TCfbSlice> slices;
        TLazyRecord::Collect(copy.data(), count, wanted.data(), slices);
        CfbDecryptSlices(file.Cipher, slices.data(), static_cast<int32_t>(slices.size()));
        EXPECT_TRUE(plainAt(count / 3, count / 4 + 1) && plainAt(1, std::min(count - 1, 2)))
            << offset;
        std::mt19937 random(static_cast<uint32_t>(offset));
        for (int k = 0; k < 40; ++k) {
            const auto at = static_cast<int32_t>(random() % uint32_t(count));
            const int32_t n = std::min(count - at, static_cast<int32_t>(1 + random() % 12));
            TLazyRecord::MakePlain(file.Cipher, copy.data(), count, at, n);
            ASSERT_TRUE(plainAt(at, n)) << offset << "+" << at << ":" << n;
        }
        TLazyRecord::MakePlain(file.Cipher, copy.data(), count, 0, count);
        EXPECT_TRUE(plainAt(0, count)) << offset;
        // Pieces in a scattered order, then the whole record.
        for (int32_t at = count - 1; at >= 0; at -= 11)
            TLazyRecord::MakePlain(file.Cipher, got[i].data(), count, at, 3);
        TLazyRecord::MakePlain(file.Cipher, got[i].data(), count, 0, count);
        EXPECT_FALSE(TLazyRecord::AnyEnciphered(got[i].data(), count));
        EXPECT_TRUE(std::equal(got[i].begin(), got[i].begin() + count, plain.begin() + offset))
            << offset;
    }
    EXPECT_TRUE(anyLazy);
    // The pages stay as they were read: whole reads of them decipher right.
    std::vector<uint8_t> back(plain.size());
    file.SeekAndReadUdbFile(back.data(), 0, flags, 3, size);
    EXPECT_EQ(back, plain);
}

// A block whose head counts the bytes used after it, read as an index node
// is: an enciphered page is deciphered only as far as the count says, head
// and rest from one image of the page, and the rest of the destination is
// cleared. A page that changed in the file is read anew only once the cache
// forgets it (as a header refresh makes it), and then whole.
TEST_F(PageFile, BlocksReadAsFarAsTheirHeadSaysComeFromOneImage) {
    Make(1);
    Open();
    const std::string key = "klic uzlu";
    file.SetBlowKeyBuf(reinterpret_cast<const uint8_t*>(key.data()),
                       static_cast<int32_t>(key.size()));
    const int32_t flags = pfCached | pfEnciphered, headSize = 16;
    TBlockExtent extent = [](const uint8_t* head, int32_t size) {
        return static_cast<int32_t>(
            std::min<uint32_t>(uint32_t(size), uint32_t(headSize) + LoadBlockInt(head + 4)));
    };
    // A page whose every byte is set, saying used bytes follow its head.
    auto version = [](uint32_t used, int32_t seed) {
        std::vector<uint8_t> page(DefaultPageSize);
        for (int32_t i = 0; i < DefaultPageSize; ++i)
            page[size_t(i)] = static_cast<uint8_t>(1 + (i * seed) % 250);
        StoreBlockInt(page.data() + 4, used);
        return page;
    };
    // What another connection writes: the page enciphered as the file holds it.
    auto writeBehindTheCache = [&](const std::vector<uint8_t>& page) {
        TBlowfishState state;
        BlowfishInit(state, reinterpret_cast<const uint8_t*>(key.data()),
                     static_cast<int32_t>(key.size()) * 8);
        std::vector<uint8_t> raw(page.size());
        CfbEncrypt(state, page.data(), raw.data(), DefaultPageSize);
        file.WriteRaw(raw.data(), 0, DefaultPageSize);
    };
    auto readNode = [&] {
        std::vector<uint8_t> got(DefaultPageSize, 0xEE);
        TBlockRead read{0, DefaultPageSize, got.data()};
        read.HeadSize = headSize;
        read.Extent = extent;
        file.SeekAndReadUdbFileMany(&read, 1, flags, 3);
        return got;
    };
    auto asFarAsUsed = [](std::vector<uint8_t> page, int32_t end) {
        std::fill(page.begin() + end, page.end(), uint8_t(0));
        return page;
    };
    // Nothing used, ends inside the head's chunk and on a chunk border, a
    // full node, and a damaged count (the whole block, for its reader to
    // refuse).
    const uint32_t useds[] = {0, 1, 48, 300, 4080, 100000};
    for (size_t i = 0; i < std::size(useds); ++i) {
        SCOPED_TRACE(useds[i]);
        const std::vector<uint8_t> page = version(useds[i], 7 + int32_t(i) * 2);
        writeBehindTheCache(page);
        file.PageCache.InvalidateTable(3);
        const uint32_t misses = file.PageCache.Misses;
        const int32_t end = extent(page.data(), DefaultPageSize);
        EXPECT_EQ(readNode(), asFarAsUsed(page, end));
        EXPECT_EQ(file.PageCache.Misses, misses + 1);
        // Changed in the file while its page is cached in part: the reads
        // keep to the image they began with until the cache forgets it.
        const std::vector<uint8_t> changed = version(useds[i] + 2000, 3);
        writeBehindTheCache(changed);
        EXPECT_EQ(readNode(), asFarAsUsed(page, end));
        std::vector<uint8_t> back(DefaultPageSize);
        file.SeekAndReadUdbFile(back.data(), 0, flags, 3, DefaultPageSize);
        EXPECT_EQ(back, page); // the chunks left enciphered decipher right
        file.PageCache.InvalidateTable(3);
        EXPECT_EQ(readNode(), asFarAsUsed(changed, extent(changed.data(), DefaultPageSize)));
    }
    // A plain page is copied whole, as any other read of it.
    file.PageCache.InvalidateTable(3);
    const std::vector<uint8_t> plain = version(300, 11);
    file.SeekAndWriteUdbFile(plain.data(), 0, pfCached, 3, DefaultPageSize);
    std::vector<uint8_t> got(DefaultPageSize);
    TBlockRead read{0, DefaultPageSize, got.data()};
    read.HeadSize = headSize;
    read.Extent = extent;
    file.SeekAndReadUdbFileMany(&read, 1, pfCached, 3);
    EXPECT_EQ(got, plain);
}

// A block read with a use the first time its page is read: only its head and
// the ranges the use names, a step at a time, are deciphered, straight into
// the destination, and the page is left as it lies. The second such read
// deciphers the page in the cache as far as the head says it is used, and
// later ones decipher nothing.
TEST_F(PageFile, BlocksReadInPartLeaveThePageAsItLiesUntilReadAgain) {
    constexpr int32_t headSize = 16;
    const int32_t flags = pfCached | pfEnciphered, used = 1000;
    TBlockExtent extent = [](const uint8_t* head, int32_t) {
        return headSize + static_cast<int32_t>(LoadBlockInt(head + 4));
    };
    std::vector<uint8_t> page = WriteEnciphered(1, "klic po castech", 7, 251);
    StoreBlockInt(page.data() + 4, used);
    file.SeekAndWriteUdbFile(page.data(), 0, flags, 3, DefaultPageSize);
    file.PageCache.InvalidateTable(3);
    int64_t deciphered = 0;
    CountDeciphered(file, deciphered);
    // The second step's place is told by a byte the first step read.
    struct TTwoSteps : TBlockUse {
        int32_t Step = 0;
        void NextRanges(const uint8_t* block, std::vector<TByteRange>& ranges) override {
            if (Step == 0) ranges = {{100, 10}, {300, 1}, {999, 17}};
            if (Step == 1) ranges.push_back({400 + block[100], 5});
            ++Step;
        }
    };
    auto read = [&] {
        std::vector<uint8_t> got(DefaultPageSize, 0xEE);
        TTwoSteps use;
        TBlockRead block{0, DefaultPageSize, got.data()};
        block.HeadSize = headSize;
        block.Extent = extent;
        block.Use = &use;
        deciphered = 0;
        file.SeekAndReadUdbFileMany(&block, 1, flags, 3);
        return got;
    };
    std::vector<uint8_t> inPart(DefaultPageSize, 0);
    const std::pair<int32_t, int32_t> parts[] = {
        {0, headSize}, {100, 10}, {300, 1}, {999, 17}, {400 + page[100], 5}};
    for (auto [from, size] : parts)
        std::copy_n(page.begin() + from, size, inPart.begin() + from);
    EXPECT_EQ(read(), inPart);
    EXPECT_EQ(deciphered, headSize + 10 + 1 + 17 + 5);
    std::vector<uint8_t> asFarAsUsed = page;
    std::fill(asFarAsUsed.begin() + headSize + used, asFarAsUsed.end(), uint8_t(0));
    EXPECT_EQ(read(), asFarAsUsed);
    EXPECT_EQ(deciphered, 16 * 64); // the chunks that hold the used bytes
    EXPECT_EQ(read(), asFarAsUsed);
    EXPECT_EQ(deciphered, 0);
    std::vector<uint8_t> back(DefaultPageSize);
    file.SeekAndReadUdbFile(back.data(), 0, flags, 3, DefaultPageSize);
    EXPECT_EQ(back, page);
}
