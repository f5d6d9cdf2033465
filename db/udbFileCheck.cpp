/*
 * Checks a database file's structures and returns what it finds as text; an empty list means that
 * no check found a problem. The global structures are examined first under a header lock, which is
 * released before the tables are opened one by one. An rtl::Exception raised while either part is
 * checked becomes a finding, so one damaged table does not keep the next from being checked.
 */
#include "udbFileCheck.h"

#include "udbBytes.h"
#include "udbDatabase.h"
#include "udbDisk.h"
#include "udbInterfaceUnit.h"

#include <algorithm>
#include <set>

namespace udb {

namespace {

// Covers the two fields the walk needs: the next run's address at offset 8 and the block count at
// offset 12.
constexpr int32_t RunHeaderBytes = 16;

// Walks a free block chain from first: every run lies in the file, holds
// at least one block and is met once.
void CheckFreeChain(TBaseIOInterface& io, uint32_t first, int64_t fileSize, const std::string& name,
                    std::vector<std::string>& findings) {
    std::set<uint32_t> seen;
    uint8_t header[RunHeaderBytes];
    for (uint32_t run = first; run != 0;) {
        // The tests come before the header is read and end the walk, since a broken link leads
        // nowhere useful. A failed insert means the chain loops. Sums are made in 64 bits so that
        // a large address cannot wrap round.
        if (int64_t(run) + io.BlockSize > fileSize || !seen.insert(run).second ||
            int64_t(seen.size()) > fileSize / io.BlockSize) {
            findings.push_back(name + ": the free block chain is broken at " + std::to_string(run));
            return;
        }
        io.ReadBlockHeader(run, RunHeaderBytes, header);
        uint32_t count = LoadBlockInt(header + 12);
        // With 4096-byte blocks and a 40960-byte file, a run at 32768 may hold 2 blocks, ending
        // exactly at the end of the file, but not 3.
        if (count == 0 || int64_t(run) + int64_t(count) * io.BlockSize > fileSize) {
            findings.push_back(name + ": a free block run at " + std::to_string(run) +
                               " does not fit the file");
            return;
        }
        run = LoadBlockInt(header + 8);
    }
}

// A row as every one of its fields reads, blobs included.
std::string RowText(TUdbTable& table) {
    std::string text;
    // The separator keeps field borders visible: without it "ab", "c" and "a", "bc" would give the
    // same text.
    for (const auto& field : table.Fields())
        text += field->GetAsString() + '\x1F';
    return text;
}

// Walks the table once through each index that is not hidden and expects the same set of rows each
// time. The first such index supplies the reference list, which is kept in memory with the list
// being compared. The free chains of records and blobs follow.
void CheckTable(TUdbDataBase& db, const std::string& name, int64_t fileSize,
                std::vector<std::string>& findings) {
    TUdbTable table;
    table.SetDataBase(&db);
    table.SetTableName(name);
    table.MatchWholeKeys = true; // a record's key damaged under its entries
    table.Open();
    std::vector<std::string> first;
    std::string firstIndex;
    for (int32_t i = 0; i < table.IndexManager.Count(); ++i) {
        const TIndexItem& index = *table.IndexManager.Items(i);
        if (index.Hidden) continue;
        std::string label = "table " + name + ", index " + index.IndexName;
        table.SetIndexName(index.IndexName);
        int32_t count = table.GetRecordCount();
        std::vector<std::string> rows;
        for (table.First(); !table.Eof(); table.Next()) {
            rows.push_back(RowText(table));
            // Stops one row past the count, at 101 rows for a count of 100, which is enough for
            // the mismatch to be reported below.
            if (int64_t(rows.size()) > count) break; // a walk that does not end
        }
        if (int64_t(rows.size()) != count)
            findings.push_back(label + ": " + std::to_string(rows.size()) +
                               " rows walked, the index counts " + std::to_string(count));
        // Each index yields its own order, so the lists are sorted before comparing. Repeated rows
        // stay in the list, so a difference in their number shows as well.
        std::sort(rows.begin(), rows.end());
        if (firstIndex.empty()) {
            first = std::move(rows);
            firstIndex = index.IndexName;
        } else if (rows != first) {
            findings.push_back(label + ": its rows differ from those of index " + firstIndex);
        }
    }
    TTableDef& def = table.TableDef;
    TTableHeader& header = *def.TableHeader;
    if (def.RecordInterface)
        CheckFreeChain(*def.RecordInterface, header.GetRecordFirstEmpty(), fileSize,
                       "table " + name + " records", findings);
    if (def.UsesBlobs && def.BlobInterface)
        CheckFreeChain(*def.BlobInterface, header.GetBlobFirstEmpty(), fileSize,
                       "table " + name + " blobs", findings);
}

} // namespace

std::vector<std::string> CheckDatabaseFile(TUdbDataBase& db) {
    std::vector<std::string> findings;
    TDiskMgr& disk = *db.GetDiskMgr();
    int64_t fileSize = disk.UdbFile->FileSize();
    try {
        THeaderLockGuard lock(&disk, false);
        disk.MapPageMgr->CheckMaps(fileSize, findings);
        for (auto [item, name] : {std::pair{ghiTableHeaderFirstEmpty, "table headers"},
                                  std::pair{ghiSystemHeaderFirstEmpty, "system table headers"}}) {
            TDiskIOInterface headers;
            headers.DiskMgr = &disk;
            headers.BlockSize = 256;
            headers.Usage = BlockUsageHeaders;
            headers.Open();
            CheckFreeChain(headers, disk.GlobalHdr->GlobalInterfaceGetHdrItem(item), fileSize, name,
                           findings);
        }
        uint32_t nodes = disk.GlobalHdr->GlobalInterfaceGetHdrItem(ghiIndexNodeFirstEmpty);
        // Only the start of this chain is tested; its links are not followed.
        if (int64_t(nodes) >= fileSize)
            findings.push_back("index nodes: the free block chain starts beyond the file");
        lock.Release();
    } catch (const rtl::Exception& e) {
        findings.push_back("global structures: " + e.Message);
    }
    std::vector<std::string> names;
    db.GetTableNames(names, false);
    for (const std::string& name : names) {
        // The try block is inside the loop, so a table that cannot be opened or read costs only
        // its own remaining checks.
        try {
            CheckTable(db, name, fileSize, findings);
        } catch (const rtl::Exception& e) {
            findings.push_back("table " + name + ": " + e.Message);
        }
    }
    return findings;
}

} // namespace udb
