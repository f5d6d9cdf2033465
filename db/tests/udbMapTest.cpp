/*
 * Allocates and frees pages in a real database file and checks the page map that records who owns
 * them. Each test starts with pages 6 to 14 owned by table 1, and the map is mostly read back as
 * raw bytes from the file, so what counts is what was written. Some tests reuse freed pages, some
 * fill the first map page until a second is needed, and others damage the map and expect error
 * 8964 instead of an endless walk.
 */
#include "udbTestSupport.h"

#include <cstring>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int32_t P = DefaultPageSize;
// A map page is a 20-byte header followed by one two-byte entry per page, so with 4096-byte pages
// it covers (4096 - 20) / 2 = 2038 pages, numbers 0 to 2037.
constexpr int32_t E = (P - 20) / 2;
// The first map page, and the first page after the fixed ones.
constexpr int64_t M = int64_t(FirstMapPageNumber) * P;
constexpr int32_t F = FirstMapPageNumber + 1;

// A database whose pages 6 to 14 belong to table 1, one page each.
class Maps : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "maps.udb";
    std::unique_ptr<TDiskMgr> disk;

    void SetUp() override {
        CreateDatabaseFile(path, {});
        disk = OpenDatabase(path);
        std::vector<uint8_t> data(P, 1);
        for (int i = F; i <= F + 8; ++i)
            ASSERT_EQ(disk->AllocatePages(1, pfCached, data.data(), 1, 9), int64_t(i) * P);
    }
    uint16_t Entry(int32_t offset) {
        std::vector<uint8_t> map = FileBytes(path, M, P);
        return static_cast<uint16_t>(map[offset] | map[offset + 1] << 8);
    }
    // The free chain of the first map page as page numbers.
    std::vector<int32_t> Chain() {
        std::vector<int32_t> pages;
        // The head is stored at offset 8, and links are byte offsets within the map page, with 0
        // as the end: 34 means page (34 - 20) / 2 = 7. The mask drops the 0x8000 bit that marks a
        // free entry, and the step limit ends the walk on a cyclic chain.
        for (int32_t offset = Entry(8), steps = 0; offset != 0 && steps < E; ++steps) {
            pages.push_back((offset - 20) / 2);
            offset = Entry(offset) & 0x7FFF;
        }
        return pages;
    }
    void Free(std::initializer_list<int> pages) {
        for (int page : pages)
            disk->FreePages(int64_t(page) * P, 1);
    }
    void SetEntry(int32_t offset, uint16_t value) {
        PatchFile(path, M + offset,
                  {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
    }
};

} // namespace

TEST_F(Maps, FreedPagesFormAnAscendingChain) {
    Free({9, 7, 13});
    EXPECT_EQ(Chain(), (std::vector<int32_t>{7, 9, 13}));
    EXPECT_EQ(Entry(20 + 2 * 13), 0x8000);
    EXPECT_EQ(disk->GlobalHdr->GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage), uint32_t(M));
}

TEST_F(Maps, RunsOfConsecutiveFreePagesAreTakenFromTheChain) {
    Free({7, 8, 9, 13});
    // Finding a run also unlinks it, before an owner is recorded: 7 to 9 are gone and only 13 is
    // left.
    EXPECT_EQ(disk->MapPageMgr->FindEmptyPages(3), 7 * P);
    EXPECT_EQ(Chain(), std::vector<int32_t>{13});
    Free({10, 12, 14});
    disk->LockHeaderForWrite();
    disk->MapPageMgr->SetMapEntries(0x19, 7 * P, 3); // mark what was found
    disk->UnlockHeader();
    EXPECT_EQ(Chain(), (std::vector<int32_t>{10, 12, 13, 14}));
    // Page 10 has no free neighbour, so the first run of two is 12 and 13. Four in a row do not
    // exist, which is reported as 0.
    EXPECT_EQ(disk->MapPageMgr->FindEmptyPages(2), 12 * P);
    EXPECT_EQ(Chain(), (std::vector<int32_t>{10, 14}));
    EXPECT_EQ(disk->MapPageMgr->FindEmptyPages(4), 0);
}

TEST_F(Maps, DoubleFreeAndMarkingTakenPagesAreRefused) {
    Free({8});
    std::string message;
    EXPECT_EQ(ErrorCode([&] { Free({8}); }, &message), 8964);
    EXPECT_NE(message.find("Page is not allocated"), std::string::npos);
    EXPECT_EQ(Chain(), std::vector<int32_t>{8});
    EXPECT_EQ(ErrorCode([&] { Free({0}); }), 8964);                // page 0 is never recorded
    EXPECT_EQ(ErrorCode([&] { Free({UserTableMapPage}); }), 8964); // nor are the table maps
    disk->LockHeaderForWrite();
    // Neither page may be marked: 9 already belongs to table 1, and 8 is still linked in the free
    // chain.
    EXPECT_EQ(ErrorCode([&] { disk->MapPageMgr->SetMapEntries(0x19, 9 * P, 1); }), 8964);
    EXPECT_EQ(ErrorCode([&] { disk->MapPageMgr->SetMapEntries(0x19, 8 * P, 1); }), 8964);
    disk->UnlockHeader();
    EXPECT_FALSE(disk->HeaderLocked);
}

TEST_F(Maps, FreeingBeyondTheMapsIsCorruption) {
    std::string message;
    EXPECT_EQ(ErrorCode([&] { disk->FreePages(int64_t(E) * P, 1); }, &message), 8964);
    EXPECT_NE(message.find("Error in setting map flags - mapping corrupted"), std::string::npos);
}

TEST_F(Maps, MarkingThePageAfterTheLastMapCreatesANewMapPage) {
    // Fills the first map page: pages 15 to 2037 are 2038 - 6 - 9 = 2023 pages, so the file ends
    // exactly where the map's coverage does.
    std::vector<uint8_t> data(int64_t(E - F - 9) * P, 2);
    ASSERT_EQ(disk->AllocatePages(1, pfCached, data.data(), E - F - 9, 9), (F + 9) * P);
    EXPECT_EQ(disk->UdbFile->FileSize(), int64_t(E) * P);
    std::vector<uint8_t> one(P, 3);
    EXPECT_EQ(disk->AllocatePages(1, pfCached, one.data(), 1, 9), int64_t(E) * P);
    // Page 2038 takes the data and needs the first entry of a new map page. That page lies right
    // behind it, at 2039, and records itself in its second entry.
    int64_t newMap = int64_t(E + 1) * P;
    EXPECT_EQ(disk->GlobalHdr->GlobalInterfaceGetHdrItem(ghiMapPageCount), 2u);
    std::vector<uint8_t> first = FileBytes(path, M, 8), second = FileBytes(path, newMap, 24);
    uint32_t next, index;
    std::memcpy(&next, first.data() + 4, 4);
    std::memcpy(&index, second.data(), 4);
    EXPECT_EQ(next, uint32_t(newMap));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(second[20] | second[21] << 8, 0x19); // page E, table 1 records
    EXPECT_EQ(second[22] | second[23] << 8, 2);    // the map page itself
    disk.reset();
    disk = OpenDatabase(path);
    std::vector<int64_t> pages;
    disk->MapPageMgr->ListPagesOfOwner(1, 9, pages, true);
    EXPECT_EQ(pages.size(), size_t(E - F + 1));
    EXPECT_EQ(pages.back(), int64_t(E) * P);
}

// Allocations remember where each map page lies; a map page made by a
// change that was undone is not taken for the one a later change makes.
TEST_F(Maps, AMapPageOfAnUndoneChangeIsNotTakenForALaterOne) {
    std::vector<uint8_t> data(int64_t(E - F - 9) * P, 2), one(P, 3);
    ASSERT_EQ(disk->AllocatePages(1, pfCached, data.data(), E - F - 9, 9), (F + 9) * P);
    disk->BeginChange();
    EXPECT_EQ(disk->AllocatePages(1, pfCached, one.data(), 1, 9), int64_t(E) * P);
    disk->AbandonChange();
    // Two pages now: the second map page comes after both of them.
    std::vector<uint8_t> two(2 * P, 4);
    EXPECT_EQ(disk->AllocatePages(2, pfCached, two.data(), 2, 9), int64_t(E) * P);
    // Page 2039 held the map page of the abandoned change but is data now. Freeing and
    // reallocating it must update its entry in the map page at 2040; using the old position would
    // write into page 2039 itself.
    disk->FreePages(int64_t(E + 1) * P, 1);
    EXPECT_EQ(disk->AllocatePages(1, pfCached, one.data(), 1, 9), int64_t(E + 1) * P);
    disk.reset();
    disk = OpenDatabase(path);
    std::vector<int64_t> pages;
    disk->MapPageMgr->ListPagesOfOwner(2, 9, pages, true);
    EXPECT_EQ(pages, std::vector<int64_t>{int64_t(E) * P});
    std::vector<std::string> findings;
    disk->MapPageMgr->CheckMaps(disk->UdbFile->FileSize(), findings);
    EXPECT_TRUE(findings.empty()) << findings.front();
}

TEST_F(Maps, DamagedChainsFailInsteadOfLooping) {
    struct {
        const char* what;
        std::vector<std::pair<int32_t, uint16_t>> patch;
    } cases[] = {
        {"cycle", {{8, 34}, {34, 0x8000 | 38}, {38, 0x8000 | 34}}},
        {"head in the header", {{8, 12}}},
        {"head past the page", {{8, 4096}}},
        {"odd offset", {{8, 35}}},
        {"link to an owned page", {{8, 34}, {34, 0x8000 | 36}}},
    };
    // Pages 7 and 9 have their entries at offsets 34 and 38, which the patches overwrite; 36 is
    // the entry of page 8, still owned. The database is closed before the bytes are saved and
    // patched.
    Free({7, 9});
    disk.reset();
    std::vector<uint8_t> saved = FileBytes(path, M, P);
    for (const auto& c : cases) {
        for (const auto& [offset, value] : c.patch)
            SetEntry(offset, value);
        // Opening is expected to succeed on the damaged map. The error comes when the allocation
        // uses the chain, and it must not leave the header locked.
        disk = OpenDatabase(path);
        std::vector<uint8_t> data(P, 1);
        EXPECT_EQ(ErrorCode([&] { disk->AllocatePages(1, pfCached, data.data(), 1, 9); }), 8964)
            << c.what;
        EXPECT_FALSE(disk->HeaderLocked);
        disk.reset();
        PatchFile(path, M, saved);
    }
}

TEST_F(Maps, DamagedMapPageChainFails) {
    // A second map page that claims the first as its successor: a cycle.
    disk->LockHeaderForWrite();
    // A count of 3 makes the walk expect further map pages, so it has to follow the first one's
    // next field.
    disk->GlobalHdr->GlobalInterfaceSetHdrItem(ghiMapPageCount, 3);
    disk->UnlockHeader();
    PatchFile(path, M + 4, {0x00, 0x50, 0, 0}); // next of map 0 is map 0
    std::vector<int64_t> pages;
    EXPECT_EQ(ErrorCode([&] { disk->MapPageMgr->ListPagesOfOwner(1, 9, pages, true); }), 8964);
    PatchFile(path, M + 4, {0, 0, 0, 0}); // the chain ends before the count says
    EXPECT_EQ(ErrorCode([&] { disk->MapPageMgr->ListPagesOfOwner(1, 9, pages, true); }), 8964);
}
