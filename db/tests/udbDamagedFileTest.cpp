// Random damage to a database file made here: reading and changing its
// table, records and blobs must end in the engine's errors, never in a crash,
// a hang or a huge allocation.
#include "udbTestSupport.h"

#include "db/udbDataUnit.h"

#include <filesystem>
#include <random>

using namespace udb;
using namespace udbtest;

namespace {

// Page size of the test databases, used both to size the pages reserved for the header map and as
// the lowest offset that damage may hit.
constexpr int32_t P = DefaultPageSize;
constexpr int32_t BlobBlockSize = 512;

// One open table: its header and its record and blob interfaces, with the
// free chains loaded from the header as the data sets load them.
struct OpenTable {
    // Table id 0 means create a new table and open it; any other id opens an existing one. The
    // header is opened first because the record and blob interfaces take their table id and
    // first-empty values from it.
    OpenTable(const std::string& path, uint32_t mapAddress, int32_t tableId) {
        disk = OpenDatabase(path);
        headerIO.DiskMgr = disk.get();
        headerIO.BlockSize = 256;
        headerIO.Usage = BlockUsageHeaders;
        headerIO.GlobalHeaderItem = ghiTableHeaderFirstEmpty;
        headerIO.Open();
        headers.MapAddress = mapAddress;
        headers.BaseTableId = 1;
        headers.Open(&headerIO);
        if (tableId == 0) tableId = headers.AddTable(1);
        header = headers.OpenTable(tableId);

        records.Fields.FormatVersion = 3;
        // This order fixes the field numbers: 0 integer, 1 memo, 2 blob. Append and ReadAll
        // address the last two by number, so a new field must go at the end.
        for (data::TFieldType type : {data::ftInteger, data::ftMemo, data::ftBlob}) {
            TInternalFieldItem* field = records.Fields.Add();
            field->FieldIndex = records.Fields.Count() - 1;
            field->SetDataType(type);
        }
        records.Fields.SetDefaultOffsets();
        // The record size must be set before recordIO takes it as its block size below.
        records.SetRecordSize(records.Fields.RecordSize);
        for (TDiskIOInterface* io : {&recordIO, &blobIO}) {
            io->DiskMgr = disk.get();
            io->TableId = static_cast<uint16_t>(header->GetTableId());
            io->Flags = pfCached | pfScrambled;
            io->FirstEmptyValid = true;
        }
        recordIO.BlockSize = records.GetRecordSize();
        recordIO.Usage = BlockUsageRecords;
        recordIO.FirstEmpty = header->GetRecordFirstEmpty();
        recordIO.Open();
        blobIO.BlockSize = BlobBlockSize;
        blobIO.Usage = BlockUsageBlobs;
        blobIO.FirstEmpty = header->GetBlobFirstEmpty();
        blobIO.Open();
        records.Open(&recordIO);
        blobs.BlockSize = BlobBlockSize;
        blobs.IOInterface = &blobIO;
        blobs.Open();
    }
    // Destructors are noexcept by default, so an engine error leaving Save here would end the
    // whole test process instead of one run.
    ~OpenTable() {
        try {
            Save();
        } catch (const rtl::Exception&) {
            // A damaged file may refuse the last write.
        }
    }
    void Save() {
        // A null header marks a table already saved, which makes the destructor's call harmless
        // after an explicit Save.
        if (!header) return;
        header->SetRecordFirstEmpty(recordIO.FirstEmpty);
        header->SetBlobFirstEmpty(blobIO.FirstEmpty);
        // Cleared before CloseAll, so that if closing throws, the destructor does not try again
        // through the same pointer.
        header = nullptr;
        headers.CloseAll();
    }

    // Both values are written first, since the record must hold their references. If a blob write
    // throws, no record is appended.
    void Append(uint32_t id, const std::string& memo, const std::string& blob) {
        std::vector<uint8_t> record(records.GetRecordSize(), 0);
        record[RecordStatusOffset] = RecordStatusLive;
        WriteRecordInt(record.data(), RecordOwnerOffset, RecordOwnerValue(recordIO.TableId));
        WriteRecordInt(record.data(), RecordIdOffset, id);
        int32_t fieldNo = 1;
        for (const std::string* value : {&memo, &blob}) {
            // Comparing addresses turns compression on for the blob field and off for the memo, so
            // each record exercises both settings.
            blobs.Compress = value == &blob;
            rtl::TMemoryStream source(*value);
            TBlobReference reference;
            int32_t info;
            reference.Head = blobs.WriteNewBlob(fieldNo, source, info, reference.Mode);
            reference.Info = static_cast<uint32_t>(info);
            // Length is the size of the source text, whatever compression does to the stored form.
            reference.Length = static_cast<uint32_t>(value->size());
            WriteBlobReference(record.data(), *records.Fields.Items(fieldNo++), reference);
        }
        records.AppendRecord(record.data());
    }

    // Reads every record of the table with its blobs; answers the bytes read.
    size_t ReadAll(std::vector<std::string>& failures) {
        size_t bytes = 0;
        std::vector<uint32_t> addresses;
        Try(failures, [&] { recordIO.ListAllocatedBlocks(addresses); });
        std::vector<uint8_t> record(records.GetRecordSize());
        for (uint32_t address : addresses) {
            // Each record gets its own Try, so one unreadable record adds a failure and the loop
            // goes on to the next address.
            Try(failures, [&] {
                records.ReadRecord(address, record.data(), true);
                // This leaves only the lambda; the remaining addresses are still read.
                if (!IsTableRecord(record.data(), recordIO.TableId)) return;
                for (int32_t fieldNo : {1, 2}) {
                    TBlobReference ref =
                        ReadBlobReference(record.data(), *records.Fields.Items(fieldNo));
                    rtl::TMemoryStream value;
                    if (ref.Length != 0)
                        blobs.ReadBlob(fieldNo, ref.Head, ref.Length, int32_t(ref.Info), ref.Mode,
                                       value);
                    // Reached only when the read did not throw. A failing memo therefore adds
                    // nothing and also skips the blob of the same record.
                    bytes += value.GetSize();
                }
            });
        }
        return bytes;
    }

    // Only engine exceptions are caught and recorded. Anything else, such as std::bad_alloc,
    // passes through and fails the test.
    static void Try(std::vector<std::string>& failures, const std::function<void()>& step) {
        try {
            step();
        } catch (const rtl::Exception& e) {
            failures.push_back(e.Message);
        }
    }

    // Declared first and so destroyed last, because the interfaces below keep a raw pointer to it.
    std::unique_ptr<TDiskMgr> disk;
    TDiskIOInterface headerIO, recordIO, blobIO;
    TTableHeaderMgr headers;
    TTableHeader* header = nullptr;
    TRecordMgr records;
    TBlobInterface blobs;
};

// The same size and seed give the same text, as std::mt19937 has a fixed output sequence. The loop
// overshoots by part of a word and resize cuts the text to the exact size.
std::string Text(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size)
        text += "slovo" + std::to_string(random() % 300) + ' ';
    text.resize(size);
    return text;
}

} // namespace

TEST(DamagedFile, RandomDamageEndsInEngineErrors) {
    TempFolder folder;
    std::string pristine = folder.Path + "pristine.udb";
    CreateDatabaseFile(pristine, {});
    uint32_t mapAddress;
    {
        auto disk = OpenDatabase(pristine);
        std::vector<uint8_t> zeros(2 * P, 0);
        mapAddress = static_cast<uint32_t>(disk->AllocatePages(0, 0, zeros.data(), 2, 1));
    }
    size_t expectedBytes = 0;
    int32_t tableId;
    {
        OpenTable table(pristine, mapAddress, 0);
        tableId = static_cast<int32_t>(table.header->GetTableId());
        // Memos grow from 300 to 3600 bytes and blobs from 900 to 10800, so expectedBytes ends at
        // 78 * 1200 = 93600.
        for (uint32_t i = 1; i <= 12; ++i) {
            std::string memo = Text(i * 300, i), blob = Text(i * 900, 100 + i);
            table.Append(i, memo, blob);
            expectedBytes += memo.size() + blob.size();
        }
        // Saved explicitly so that an error here fails the test; the destructor would swallow it.
        table.Save();
    }
    {
        std::vector<std::string> failures;
        OpenTable table(pristine, mapAddress, tableId);
        // Proves the undamaged file reads back in full, so later failures come from the damage.
        EXPECT_EQ(table.ReadAll(failures), expectedBytes);
        EXPECT_TRUE(failures.empty());
    }

    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(pristine));
    // The fixed seed repeats the same damage every time, so a failing run can be reproduced.
    std::mt19937 random(20261212);
    std::string path = folder.Path + "damaged.udb";
    int damagedRuns = 0;
    for (int run = 0; run < 150; ++run) {
        std::filesystem::copy_file(pristine, path,
                                   std::filesystem::copy_options::overwrite_existing);
        // Bytes anywhere after page 0, or a 32-bit value where addresses and
        // counts live (the start of a block).
        int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i) {
            // The largest offset is size - 5, so even a four-byte patch ends inside the file and
            // cannot lengthen it.
            int64_t offset = P + static_cast<int64_t>(random() % uint32_t(size - P - 4));
            // Half of the offsets are rounded down to a multiple of 16; for example 8205 becomes
            // 8192.
            if (random() % 2) offset -= offset % 16;
            std::vector<uint8_t> bytes(random() % 2 ? 1 : 4);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(random());
            PatchFile(path, offset, bytes);
        }
        std::vector<std::string> failures;
        try {
            // If the constructor throws, the destructor does not run, so nothing is saved and the
            // outer catch records the error.
            OpenTable table(path, mapAddress, tableId);
            table.ReadAll(failures);
            OpenTable::Try(failures, [&] { table.Append(99, Text(700, run), Text(2000, run)); });
            OpenTable::Try(failures, [&] { table.headers.AddTable(2); });
            // Reads again to meet whatever the append and the new table left behind.
            OpenTable::Try(failures, [&] { table.ReadAll(failures); });
        } catch (const rtl::Exception& e) {
            failures.push_back(e.Message);
        }
        // Adds one per run however many failures it gathered. Errors swallowed by the destructor
        // are not counted.
        damagedRuns += !failures.empty();
    }
    // Most damage is noticed; none of it escaped as anything but an engine error.
    EXPECT_GT(damagedRuns, 30);
}
