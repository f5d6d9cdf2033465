#include "udbTestSupport.h"

#include "db/udbJournal.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileLocks.h"

#include <cstring>
#include <unistd.h>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int32_t P = DefaultPageSize;

class Database : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "test.udb";

    void SetUp() override {
        TUdbCreateOptions options;
        options.DatabaseName = "test";
        options.MasterKey = "heslo";
        options.ProtectionLevel = 1;
        CreateDatabaseFile(path, options);
    }
    std::unique_ptr<TDiskMgr> Open() {
        auto disk = OpenDatabase(path);
        disk->SetMasterKey("heslo");
        return disk;
    }
    std::vector<uint8_t> Page(uint8_t value) { return std::vector<uint8_t>(P, value); }
};

uint32_t Item(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

} // namespace

TEST_F(Database, CreatedFileOpensChecksItsKeyAndSurvivesReopen) {
    std::vector<uint8_t> info = FileBytes(path, 0, InfoBlockSize);
    EXPECT_NO_THROW(CheckInfoBlock(info.data(), "TUdbTable.DoConnect"));
    TUdbInfoBlock block = TUdbInfoBlock::Decode(info.data());
    EXPECT_EQ(block.DatabaseName, u"test");
    EXPECT_EQ(block.Version, u"1.50.03");
    EXPECT_EQ(block.ProtectionLevel, 1);
    EXPECT_EQ(block.GetSortOrder(), soANSI);
    EXPECT_EQ(FileBytes(path, 768, 16), std::vector<uint8_t>(16, 0)); // words 0 to 3

    int64_t address;
    {
        auto disk = Open();
        uint8_t security[SecurityHeaderSize];
        EXPECT_NO_THROW(disk->ReadSecurityHeader(security));
        std::vector<uint8_t> data = Page(0x5A);
        address = disk->AllocatePages(9, pfCached | pfEnciphered, data.data(), 1, 9);
        EXPECT_EQ(address, (FirstMapPageNumber + 1) * P);
    }
    // The enciphered page on disk is not the plain text; the manager reads it back.
    EXPECT_NE(FileBytes(path, address, P), Page(0x5A));
    auto disk = Open();
    std::vector<uint8_t> back(P);
    disk->ReadPages(address, 1, back.data(), pfCached | pfEnciphered, 9);
    EXPECT_EQ(back, Page(0x5A));
    std::vector<int64_t> pages;
    disk->MapPageMgr->ListPagesOfOwner(9, 9, pages, true);
    EXPECT_EQ(pages, std::vector<int64_t>{address});
    EXPECT_EQ(ErrorCode([&] { CreateDatabaseFile(path, {}); }), 0x2186);
}

TEST_F(Database, WrongMasterKeyAndDamagedSecurityHeader) {
    auto disk = Open();
    uint8_t security[SecurityHeaderSize];
    disk->SetMasterKey("jine heslo");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { disk->ReadSecurityHeader(security); }, &message), 8451);
    EXPECT_NE(message.find("The MasterKey is incorrect"), std::string::npos);
    disk.reset();

    FlipByte(path, 768 + 21); // inside the key digest
    disk = Open();
    EXPECT_EQ(ErrorCode([&] { disk->ReadSecurityHeader(security); }, &message), 8451);
    EXPECT_NE(message.find("The Security Header CRC is incorrect"), std::string::npos);
}

TEST_F(Database, EmptyMasterKeyIsTheBuiltInDefault) {
    std::string other = folder.Path + "default.udb";
    CreateDatabaseFile(other, {});
    auto disk = OpenDatabase(other);
    EXPECT_EQ(disk->MasterKey, DefaultMasterKey);
    uint8_t security[SecurityHeaderSize];
    EXPECT_NO_THROW(disk->ReadSecurityHeader(security));
}

TEST(InfoBlock, CheckValueAndWholeVersionComparison) {
    TUdbInfoBlock info;
    info.Version = u"1.50.03";
    uint8_t block[InfoBlockSize];
    info.Encode(block);
    EXPECT_NO_THROW(CheckInfoBlock(block, "TUdbTable.DoConnect"));
    block[10] ^= 1;
    EXPECT_EQ(ErrorCode([&] { CheckInfoBlock(block, "TUdbTable.DoConnect"); }), 8961);
    struct {
        const char16_t* version;
        bool supported;
    } cases[] = {{u"1.50.03", true},  {u"1.50.3", true},    {u"1.00.01", true},
                 {u"1.49.09", true},  {u"1.50", true},      {u"1.50.04", false},
                 {u"2.00.01", false}, {u"1.51.00", false},  {u"x.50.03", false},
                 {u"", false},        {u"1.50.03.1", false}};
    for (const auto& c : cases) {
        info.Version = c.version;
        info.Encode(block);
        std::string message;
        int32_t code = ErrorCode([&] { CheckInfoBlock(block, "TUdbTable.DoConnect"); }, &message);
        EXPECT_EQ(code, c.supported ? 0 : 12041) << rtl::Utf16ToUtf8(c.version);
        if (!c.supported) {
            EXPECT_NE(
                message.find("Current database disk format is " + rtl::Utf16ToUtf8(c.version)),
                std::string::npos);
        }
    }
}

TEST(LockFileName, ExtensionRule) {
    EXPECT_EQ(LockFileNameFor("/d/x.UDB"), "/d/x.lck");
    EXPECT_EQ(LockFileNameFor("/d/x.udb"), "/d/x.lck");
    EXPECT_EQ(LockFileNameFor("/d/x.dat"), "/d/x_dat.lck");
    EXPECT_EQ(LockFileNameFor("data.db"), "data_db.lck");
    EXPECT_EQ(LockFileNameFor("/d/a.b.c"), "/d/a_b_c.lck");
    EXPECT_EQ(LockFileNameFor("/d/plain"), "/d/plain.lck");
}

TEST_F(Database, HeaderItemsStayInsideTheBlock) {
    auto disk = Open();
    TGlobalHdr& header = *disk->GlobalHdr;
    std::string message;
    for (int32_t offset : {0, 125, 126, 127, 128, -4})
        EXPECT_EQ(ErrorCode([&] { header.GlobalInterfaceGetHdrItem(offset); }, &message), 8581)
            << offset;
    EXPECT_NE(message.find("DB Header. Item offset is out of range"), std::string::npos);
    EXPECT_EQ(ErrorCode([&] { header.GlobalInterfaceSetHdrItem(126, 1); }), 8581);
    EXPECT_EQ(header.GlobalInterfaceGetHdrItem(124), 0u);
    EXPECT_EQ(header.GlobalInterfaceGetHdrItem(ghiFirstMapPage), uint32_t(FirstMapPageNumber * P));
    EXPECT_EQ(ErrorCode([] { TGlobalHdr(0); }), 8581);
}

TEST_F(Database, HeaderChangesNeedTheWriteLockAndAreNotLost) {
    auto disk = Open();
    EXPECT_EQ(ErrorCode([&] { disk->ReadHeader(); }), 10248);
    disk->GlobalHdr->GlobalInterfaceSetHdrItem(100, 42);
    EXPECT_TRUE(disk->GlobalHdr->Dirty);
    EXPECT_EQ(ErrorCode([&] { disk->WriteHeader(); }), 10248);
    EXPECT_EQ(disk->GlobalHdr->GlobalInterfaceGetHdrItem(100), 42u); // not re-read away

    disk->LockHeaderForWrite();
    disk->GlobalHdr->GlobalInterfaceSetHdrItem(ghiTableHeaderFirstEmpty, 8192);
    disk->UnlockHeader();
    EXPECT_FALSE(disk->HeaderLocked);
    EXPECT_EQ(Item(FileBytes(path, 1024, 128), ghiTableHeaderFirstEmpty), 8192u);
    EXPECT_EQ(Item(FileBytes(path, 1024, 128), 100), 0u); // made without the lock: dropped

    // A nested header lock is not released by the inner operation.
    disk->LockHeaderForWrite();
    std::vector<uint8_t> data = Page(1);
    disk->AllocatePages(5, pfCached, data.data(), 1, 9);
    EXPECT_TRUE(disk->HeaderWriteLocked);
    std::vector<int64_t> blocks;
    disk->ListAllocatedFixedBlocks(256, 5, blocks, 9);
    EXPECT_EQ(blocks.size(), 16u);
    EXPECT_TRUE(disk->HeaderWriteLocked);
    disk->UnlockHeader();
}

TEST_F(Database, DamagedFixedStructuresFailWithCorruptionCodes) {
    struct {
        int64_t offset;
        int32_t code;
    } cases[] = {
        {1024 + ghiFirstMapPage + 2, 8961}, // global header: map address
        {1024 + ghiMapPageCount, 8961},     // global header: map count
        {1152 + 9, 8961},                   // collation record
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> saved = FileBytes(path, 0, P);
        FlipByte(path, c.offset);
        EXPECT_EQ(ErrorCode([&] { Open(); }), c.code) << c.offset;
        PatchFile(path, 0, saved);
    }
    EXPECT_NO_THROW(Open());
    // The information block is checked by whoever connects, from the file.
    FlipByte(path, 130); // inside the creation time
    std::vector<uint8_t> info = FileBytes(path, 0, InfoBlockSize);
    EXPECT_EQ(ErrorCode([&] { CheckInfoBlock(info.data(), "TUdbTable.DoConnect"); }), 8961);
}

TEST_F(Database, ForeignCollationIsRefusedAndLegacyFilesAccepted) {
    std::vector<uint8_t> record = FileBytes(path, 1152, 40);
    std::vector<uint8_t> foreign = record;
    foreign[8] = 'd';
    foreign[9] = 'e';
    uint32_t crc = Crc32(foreign.data(), 36);
    std::memcpy(foreign.data() + 36, &crc, 4);
    PatchFile(path, 1152, foreign);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { Open(); }, &message), 8715);
    EXPECT_NE(message.find("Collation de"), std::string::npos);
    PatchFile(path, 1152, std::vector<uint8_t>(40, 0)); // a file from before the record
    EXPECT_NO_THROW(Open());
}

TEST_F(Database, TruncatedFilesFailWithCorruptionCodes) {
    {
        auto disk = Open();
        std::vector<uint8_t> data = Page(3);
        disk->AllocatePages(4, pfCached, data.data(), 1, 9);
    }
    const int64_t map = int64_t(FirstMapPageNumber) * P;
    ASSERT_EQ(truncate(path.c_str(), map + P), 0); // the data page is gone
    auto disk = Open();
    std::vector<uint8_t> back(P);
    EXPECT_EQ(ErrorCode([&] { disk->ReadPages(map + P, 1, back.data(), pfCached, 4); }), 8962);
    disk.reset();
    ASSERT_EQ(truncate(path.c_str(), map + 100), 0); // the map page is cut
    disk = Open();
    std::vector<uint8_t> data = Page(3);
    // With no free map page known the file grows first; the cut map page
    // is then found damaged when the new page is recorded.
    int32_t code = ErrorCode([&] { disk->AllocatePages(4, pfCached, data.data(), 1, 9); });
    EXPECT_TRUE(code == 8962 || code == 8964) << code;
    disk.reset();
    ASSERT_EQ(truncate(path.c_str(), 1000), 0); // the fixed structures are cut
    EXPECT_EQ(ErrorCode([&] { Open(); }), 8961);
}

TEST_F(Database, ReadOnlyFileOpensWithoutLocking) {
    ASSERT_TRUE(rtl::FileSetReadOnly(path, true));
    auto disk = OpenDatabase(path, 0x40);
    EXPECT_FALSE(disk->Lockable);
    EXPECT_FALSE(rtl::FileExists(folder.Path + "test.lck"));
    EXPECT_EQ(disk->LockTable(3, 4), 4);
    EXPECT_EQ(disk->LockRecord(77, 3), 4);
    disk->UnlockAll();
    disk.reset();
    rtl::FileSetReadOnly(path, false);
    disk = Open();
    EXPECT_TRUE(disk->Lockable);
    EXPECT_TRUE(rtl::FileExists(folder.Path + "test.lck"));
    disk.reset();
    EXPECT_FALSE(rtl::FileExists(folder.Path + "test.lck")); // the last one out removes it
}

TEST_F(Database, ExclusiveOpeningExcludesOthers) {
    auto exclusive = OpenDatabase(path, 2 | 0x10);
    EXPECT_TRUE(exclusive->Exclusive);
    EXPECT_EQ(ErrorCode([&] { OpenDatabase(path); }), 8449);
    exclusive.reset();
    auto shared = OpenDatabase(path);
    EXPECT_EQ(ErrorCode([&] { OpenDatabase(path, 2 | 0x10); }), 8449);
    EXPECT_NO_THROW(OpenDatabase(path));
}

TEST(PageRequests, BestSizeAndFixedBlockLists) {
    EXPECT_EQ(TDiskMgr::GetBestPageRequestSize(256, 4096), 4096);
    EXPECT_EQ(TDiskMgr::GetBestPageRequestSize(3000, 4096), 12288);
    EXPECT_EQ(TDiskMgr::GetBestPageRequestSize(4096, 4096), 4096);
    EXPECT_EQ(TDiskMgr::GetBestPageRequestSize(5000, 4096), 45056); // nine blocks in eleven pages
}

TEST_F(Database, FixedBlocksMayCrossContiguousPages) {
    auto disk = Open();
    std::vector<uint8_t> data(3 * P, 0);
    int64_t first = disk->AllocatePages(6, pfCached, data.data(), 3, 9);
    std::vector<int64_t> blocks;
    disk->ListAllocatedFixedBlocks(3000, 6, blocks, 9);
    EXPECT_EQ(blocks, (std::vector<int64_t>{first, first + 3000, first + 6000, first + 9000}));
    EXPECT_THROW(disk->ListAllocatedFixedBlocks(0, 6, blocks, 9), EAssertionFailed);
    EXPECT_FALSE(disk->HeaderLocked);
}

TEST_F(Database, FreedPagesAreReusedAndTablePagesDroppedTogether) {
    auto disk = Open();
    std::vector<uint8_t> data = Page(7);
    int64_t index = disk->AllocatePages(3, pfCached, data.data(), 1, 8);
    int64_t record = disk->AllocatePages(3, pfCached, data.data(), 1, 9);
    int64_t other = disk->AllocatePages(4, pfCached, data.data(), 1, 9);
    disk->FreePages(record, 1);
    EXPECT_EQ(FileBytes(path, record, P), Page(0));
    EXPECT_EQ(disk->AllocatePages(3, pfCached, data.data(), 1, 10), record);
    disk->FreeTablePages(3, 0, false); // every kind of table 3
    std::vector<int64_t> left;
    disk->MapPageMgr->ListPagesOfOwner(3, 0, left, false);
    EXPECT_TRUE(left.empty());
    disk->MapPageMgr->ListPagesOfOwner(4, 9, left, true);
    EXPECT_EQ(left, std::vector<int64_t>{other});
    EXPECT_EQ(FileBytes(path, index, P), Page(0));
    std::vector<uint8_t> back(P);
    disk->ReadPages(index, 1, back.data(), pfCached, 3);
    EXPECT_EQ(back, Page(0)); // the cache forgot the table
}

// A connection keeps what its last commit wrote only while no other one
// writes: it then reads, sizes, changes and journals the other's pages.
TEST_F(Database, AConnectionForgetsItsLastCommitWhenAnotherOneWrites) {
    auto a = Open(), b = Open();
    a->BeginChange();
    int64_t page = a->AllocatePages(5, 0, Page(1).data(), 1, 9);
    a->EndChange();
    int64_t size = a->UdbFile->FileSize();
    EXPECT_EQ(size, page + P);
    EXPECT_TRUE(a->UdbFile->UnchangedSinceCommit());

    b->BeginChange();
    b->Write(page, P, Page(2).data(), 0, 5);
    b->AllocatePages(5, 0, Page(3).data(), 1, 9);
    b->EndChange();
    EXPECT_FALSE(a->UdbFile->UnchangedSinceCommit());
    EXPECT_EQ(a->UdbFile->FileSize(), size + P);
    std::vector<uint8_t> back(P);
    a->Read(page, P, back.data(), 0, 5);
    EXPECT_EQ(back, Page(2));

    // A change of one byte keeps the other's bytes, and its journal holds
    // the other's image: a failure after the journal puts that back.
    a->BeginChange();
    uint8_t nine = 9;
    a->Write(page, 1, &nine, 0, 5);
    int writes = 0; // the journal, then the page
    a->UdbFile->BeforeDiskWrite = [&] {
        if (++writes == 2) throw std::runtime_error("the device failed");
    };
    EXPECT_THROW(a->EndChange(), std::runtime_error);
    EXPECT_EQ(FileBytes(path, page, P), Page(2));
    a->UdbFile->BeforeDiskWrite = nullptr;
    a->BeginChange();
    a->Write(page, 1, &nine, 0, 5);
    a->EndChange();
    std::vector<uint8_t> expected = Page(2);
    expected[0] = 9;
    EXPECT_EQ(FileBytes(path, page, P), expected);

    // A journal another process left after raising the count is rolled
    // back by the next locker, however recent its own commit.
    EXPECT_TRUE(a->UdbFile->UnchangedSinceCommit());
    b->UdbFile->NoteOutsideWrite();
    TRollbackJournal(JournalFileNameFor(path), P).Write(size + P, {{page, Page(4).data()}});
    a->RecoverCrashedChange();
    EXPECT_EQ(FileBytes(path, page, P), Page(4));
    EXPECT_FALSE(rtl::FileExists(JournalFileNameFor(path)));
}

// What earlier commits wrote is kept as well, but only back to another
// connection's change, even when this one committed after it, and not past
// a change too large to keep: a change of one byte then starts from the
// file's page, not from what an earlier commit wrote there.
TEST_F(Database, EarlierCommitsAreForgottenAfterAnotherWriterOrALargeChange) {
    auto a = Open(), b = Open();
    uint8_t nine = 9;
    auto changeFirstByte = [&](int64_t address) {
        a->BeginChange();
        a->Write(address, 1, &nine, 0, 5);
        a->EndChange();
    };
    auto withNine = [&](uint8_t value) {
        std::vector<uint8_t> page = Page(value);
        page[0] = 9;
        return page;
    };
    a->BeginChange();
    int64_t page = a->AllocatePages(5, 0, Page(1).data(), 1, 9);
    a->EndChange();
    a->BeginChange();
    int64_t other = a->AllocatePages(5, 0, Page(2).data(), 1, 9);
    a->EndChange();
    changeFirstByte(page); // kept from the commit before the last
    EXPECT_EQ(FileBytes(path, page, P), withNine(1));

    b->BeginChange();
    b->Write(page, P, Page(3).data(), 0, 5);
    b->EndChange();
    changeFirstByte(other);
    ASSERT_TRUE(a->UdbFile->UnchangedSinceCommit());
    changeFirstByte(page);
    EXPECT_EQ(FileBytes(path, page, P), withNine(3));

    const auto many = static_cast<int32_t>(TUdbFile::KeptPages + 1);
    std::vector<uint8_t> pages(size_t(many) * P, 7);
    a->BeginChange();
    a->AllocatePages(5, 0, pages.data(), many, 9);
    a->Write(page, P, Page(4).data(), 0, 5);
    a->EndChange();
    changeFirstByte(page);
    EXPECT_EQ(FileBytes(path, page, P), withNine(4));
}

// Between changes the journal stays, empty and open, for the next change;
// once another connection removed it, the next change makes it anew, so a
// change under way always has its journal under its name.
TEST_F(Database, AnEmptiedJournalIsReusedUntilAnotherConnectionRemovesIt) {
    const std::string journal = JournalFileNameFor(path);
    auto a = Open();
    std::vector<int64_t> seen; // the journal's size at each write of a change
    a->UdbFile->BeforeDiskWrite = [&] { seen.push_back(rtl::FileSizeByName(journal)); };
    auto change = [&](uint8_t value) {
        seen.clear();
        a->BeginChange();
        a->AllocatePages(5, 0, Page(value).data(), 1, 9);
        a->EndChange();
    };
    change(1);
    // Emptied in place: it keeps its length, so reusing it changes no size.
    EXPECT_FALSE(TRollbackJournal(journal, P).HoldsImages());
    EXPECT_GT(rtl::FileSizeByName(journal), 0);
    change(2);
    ASSERT_GE(seen.size(), 3u); // the journal, the pages, emptying the journal
    EXPECT_GT(seen[1], 0);

    Open().reset(); // its close removes the empty journal
    EXPECT_FALSE(rtl::FileExists(journal));
    change(3);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_GT(seen[1], 0);
    a.reset();
    EXPECT_FALSE(rtl::FileExists(journal));
}

// A journal written over the emptied one of a longer change holds that
// change's records after its own: a roll-back puts back only its own pages,
// and only when all of them reached the journal.
TEST_F(Database, AJournalOverALongerEmptiedOneRollsBackOnlyItsOwnPages) {
    const int64_t first = 3 * P, size = 6 * P;
    rtl::THandle file = rtl::FileOpen(path, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    ASSERT_NE(file, rtl::INVALID_HANDLE_VALUE);
    for (int64_t page = first; page < size; page += P)
        ASSERT_EQ(rtl::FileWriteAt(file, Page(5).data(), P, page), P);
    const std::string name = JournalFileNameFor(path);
    const std::vector<uint8_t> one = Page(1), two = Page(2), three = Page(3), seven = Page(7);
    struct TCase {
        const char* what;
        bool imageWritten;
    };
    for (const TCase& c : {TCase{"whole", true}, TCase{"its image never written", false}}) {
        SCOPED_TRACE(c.what);
        TRollbackJournal journal(name, P);
        journal.Write(
            size, {{first, one.data()}, {first + P, two.data()}, {first + 2 * P, three.data()}});
        journal.Discard();
        EXPECT_FALSE(journal.HoldsImages());
        journal.Write(size, {{first, seven.data()}}, true);
        EXPECT_TRUE(journal.HoldsImages());
        journal.Close();
        if (!c.imageWritten) {
            // The header reached the disk, the image did not: the earlier
            // change's first image lies where this one's should be.
            rtl::THandle stale = rtl::FileOpen(name, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
            ASSERT_EQ(rtl::FileWriteAt(stale, one.data(), P, 32 + 8), P);
            rtl::FileClose(stale);
        }
        EXPECT_EQ(journal.RollBack(file), c.imageWritten);
        EXPECT_EQ(FileBytes(path, first, P), c.imageWritten ? seven : Page(5));
        EXPECT_EQ(FileBytes(path, first + P, 2 * P), std::vector<uint8_t>(2 * P, 5));
        EXPECT_FALSE(rtl::FileExists(name));
        ASSERT_EQ(rtl::FileWriteAt(file, Page(5).data(), P, first), P);
    }
    // A journal cut short of the records its header counts is no journal.
    TRollbackJournal journal(name, P);
    journal.Write(size, {{first, one.data()}, {first + P, two.data()}});
    journal.Close();
    rtl::THandle cut = rtl::FileOpen(name, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    ASSERT_TRUE(rtl::FileTruncate(cut, 32 + 8 + P));
    rtl::FileClose(cut);
    EXPECT_FALSE(journal.RollBack(file));
    EXPECT_EQ(FileBytes(path, first, 3 * P), std::vector<uint8_t>(3 * P, 5));
    rtl::FileClose(file);
}

// The journal of a large change does not stay beside the database at its
// length once emptied; that of a small one does, for the next change.
TEST_F(Database, OnlyTheJournalOfALargeChangeIsCutWhenEmptied) {
    const std::string name = JournalFileNameFor(path);
    const std::vector<uint8_t> image = Page(1);
    for (int32_t pages : {8, 300}) {
        SCOPED_TRACE(pages);
        std::vector<TRollbackJournal::TPageImage> images;
        for (int32_t i = 0; i < pages; ++i)
            images.push_back({int64_t(i) * P, image.data()});
        TRollbackJournal journal(name, P);
        journal.Write(int64_t(pages) * P, images);
        journal.Discard();
        EXPECT_FALSE(journal.HoldsImages());
        EXPECT_EQ(rtl::FileSizeByName(name) > 0, pages == 8);
        journal.Remove();
    }
}

// A process that dies while committing leaves its journal; a connection
// whose change began before that refuses to write over it, and the next
// locker puts the pages back.
TEST_F(Database, ACommitNeverWritesOverTheJournalOfAnInterruptedChange) {
    auto a = Open(), b = Open();
    a->BeginChange();
    int64_t page = a->AllocatePages(5, 0, Page(1).data(), 1, 9);
    a->EndChange();

    a->BeginChange();
    uint8_t nine = 9;
    a->Write(page, 1, &nine, 0, 5);
    // Meanwhile b's process dies with half of its change in the file.
    b->UdbFile->NoteOutsideWrite();
    TRollbackJournal(JournalFileNameFor(path), P).Write(page + P, {{page, Page(1).data()}});
    rtl::THandle file = rtl::FileOpen(path, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    ASSERT_EQ(rtl::FileWriteAt(file, Page(2).data(), P, page), P);
    rtl::FileClose(file);
    EXPECT_THROW(a->EndChange(), EUdbDatabaseError);
    EXPECT_TRUE(TRollbackJournal(JournalFileNameFor(path), P).HoldsImages());

    a->RecoverCrashedChange();
    EXPECT_EQ(FileBytes(path, page, P), Page(1));
    a->BeginChange();
    a->Write(page, 1, &nine, 0, 5);
    a->EndChange();
    std::vector<uint8_t> expected = Page(1);
    expected[0] = 9;
    EXPECT_EQ(FileBytes(path, page, P), expected);
}
