// Reads without the table lock: a quiet table is walked without lock
// requests, and a walk while another process appends, deletes or dies in
// the middle of a change still sees every row once, whole and in order.
#include "udbTableTestSupport.h"

#include "db/udbDiskMgr.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int BaseRows = 60;

std::string BaseKey(int i) {
    return "m" + std::to_string(100 + i);
}

// Every row carries its key in its nick name and body: a row read from a
// half-written page shows at once.
class UnlockedReads : public ChatDatabase {
protected:
    void SetUp() override {
        ChatDatabase::SetUp();
        db = ChatConnection(path, 400);
        messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < BaseRows; ++i)
            AddRow(*messages, BaseKey(i), 2 + i);
        for (const char* index : {"index1", "index2"}) {
            messages->SetIndexName(index);
            baseOrder[index] = BaseKeysInOrder(*messages);
        }
    }

    static void AddRow(TUdbTable& table, const std::string& key, int minute) {
        AddMessage(table, key, key, rtl::EncodeDate(2024, 5, 1) + minute / 1440.0,
                   "body of " + key + std::string(200, 'x'));
    }

    // The base rows' keys in the current index's order; every row must be
    // whole and no key may come twice.
    static std::vector<std::string> BaseKeysInOrder(TUdbTable& table) {
        std::vector<std::string> keys;
        std::set<std::string> seen;
        for (table.First(); !table.Eof(); table.Next()) {
            std::string key = table.FieldByName("messageKey")->GetAsString();
            EXPECT_EQ(table.FieldByName("nickName")->GetAsString(), key);
            // A writer's row may be gone by the time its body is read.
            std::string body, message;
            int32_t code =
                ErrorCode([&] { body = table.FieldByName("content")->GetAsString(); }, &message);
            if (code == 0)
                EXPECT_EQ(body, "body of " + key + std::string(200, 'x'));
            else
                EXPECT_TRUE(code == UDBERR_RECORDDELETED && key[0] != 'm')
                    << key << ": " << code << " " << message;
            EXPECT_TRUE(seen.insert(key).second) << key << " came twice";
            if (key[0] == 'm') keys.push_back(key);
        }
        return keys;
    }

    // Walks the table by each index until the child ends; each walk sees
    // every base row once in its order. Returns the number of walks.
    int WalkUntilExit(pid_t child, int& status) {
        int walks = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            for (const char* index : {"index1", "index2"}) {
                messages->SetIndexName(index);
                EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]) << "walk " << walks;
                int32_t count = messages->GetRecordCount();
                EXPECT_TRUE(count == BaseRows || count == BaseRows + 1) << count;
            }
            ++walks;
            if (::testing::Test::HasFailure()) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
        }
        return walks;
    }

    // A child that appends one row and deletes it again, rounds times (for
    // ever when rounds is 0), its keys counting up from firstKey; it kills
    // itself before its killBeforeWrite-th write to a file (when not 0).
    pid_t StartWriter(int rounds, int firstKey, int killBeforeWrite = 0) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        try {
            auto other = ChatConnection(path, 400);
            auto table = OpenTable(*other, "message", "index1");
            if (killBeforeWrite > 0)
                other->GetDiskMgr()->UdbFile->BeforeDiskWrite = [killBeforeWrite,
                                                                 writes = 0]() mutable {
                    if (++writes == killBeforeWrite) raise(SIGKILL);
                };
            for (int round = 0; rounds == 0 || round < rounds; ++round) {
                // Of equal width, so that its row sorts after any an earlier
                // child killed between its append and its delete left.
                char key[16];
                std::snprintf(key, sizeof key, "z%09d", firstKey + round);
                AddRow(*table, key, round % 500);
                table->Last();
                if (table->FieldByName("messageKey")->GetAsString() != key) _exit(3);
                table->Delete();
            }
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }

    // A change of the row under writer's cursor, and the body a reader of
    // that row then reads (empty: the row is gone).
    struct TBodyChange {
        const char* Name;
        std::function<void(TUdbTable& writer, const std::string& key)> Change;
        std::string Body;
    };

    static void SetBody(TUdbTable& writer, const std::string& body) {
        writer.Edit();
        writer.FieldByName("content")->SetAsString(body);
        writer.Post();
    }

    static const std::vector<TBodyChange>& BodyChanges() {
        static const std::vector<TBodyChange> changes = {
            {"deleted", [](TUdbTable& w, const std::string&) { w.Delete(); }, ""},
            // Another row with a body just as long takes the freed blocks.
            {"deleted, its blocks taken by another row's body",
             [](TUdbTable& w, const std::string& key) {
                 w.Delete();
                 AddRow(w, "n" + key.substr(1), 1);
             },
             ""},
            {"body made longer",
             [](TUdbTable& w, const std::string&) { SetBody(w, std::string(3000, 'L')); },
             std::string(3000, 'L')},
            {"body made shorter", [](TUdbTable& w, const std::string&) { SetBody(w, "short"); },
             "short"},
        };
        return changes;
    }

    // This reader, on a quiet table again, and writer on the row of key;
    // the body is then read from its chain, not from the bodies the
    // set-up's walks cached.
    void PositionOn(TUdbTable& writer, const std::string& key) {
        messages->SetIndexName("index1");
        Column(*messages, "messageKey");
        messages->BlobCache.Clear();
        ASSERT_TRUE(messages->SeekKey({key}));
        ASSERT_TRUE(writer.SeekKey({key}));
    }

    void ExpectBody(const TBodyChange& change) {
        std::string body, message;
        int32_t code =
            ErrorCode([&] { body = messages->FieldByName("content")->GetAsString(); }, &message);
        if (change.Body.empty()) {
            EXPECT_EQ(code, UDBERR_RECORDDELETED) << message;
        } else {
            EXPECT_EQ(code, 0) << message;
            EXPECT_EQ(body, change.Body);
        }
    }

    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> messages;
    std::map<std::string, std::vector<std::string>> baseOrder;
};

TEST_F(UnlockedReads, AQuietTableIsWalkedWithoutALockRequestPerRow) {
    TWinLockMgr& locks = *db->GetDiskMgr()->TableLockMgr;
    for (const char* index : {"index1", "index2"}) {
        messages->SetIndexName(index);
        BaseKeysInOrder(*messages); // the first walk reads under the lock
        int64_t before = locks.RequestCount();
        EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]);
        EXPECT_EQ(messages->GetRecordCount(), BaseRows);
        // First's resynchronisation locks the table once; the rows do not.
        EXPECT_LE(locks.RequestCount() - before, 2) << index;
    }
    // A seek searches without the lock; only its resynchronisation locks.
    messages->SetIndexName("index1");
    int64_t beforeSeeks = locks.RequestCount();
    int seeks = 0;
    for (int i = 0; i < BaseRows; i += 7, ++seeks) {
        ASSERT_TRUE(messages->SeekKey({BaseKey(i)}));
        EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), BaseKey(i));
    }
    EXPECT_LE(locks.RequestCount() - beforeSeeks, seeks);
    // A change of this connection's own makes the next read take the lock
    // again, and the walk after it sees the change.
    AddRow(*messages, "m999", 1);
    messages->SetIndexName("index1");
    int64_t before = locks.RequestCount();
    EXPECT_EQ(messages->GetRecordCount(), BaseRows + 1);
    EXPECT_GT(locks.RequestCount(), before);
}

// Reads of a quiet table by a form and by a grid (a window of rows that
// the framework resynchronises): First, seeks, bookmarks, record numbers
// and a filter's moves and counts take no lock.
TEST_F(UnlockedReads, ResynchronisationsSeeksAndFilteredReadsOfAQuietTableTakeNoLock) {
    TWinLockMgr& locks = *db->GetDiskMgr()->TableLockMgr;
    data::TDataSource source;
    data::TDataLink grid;
    for (int32_t rows : {1, 9}) {
        SCOPED_TRACE(rows);
        if (rows > 1) {
            source.SetDataSet(messages.get());
            grid.SetDataSource(&source);
            grid.SetBufferCount(rows);
        }
        messages->SetIndexName("index1");
        BaseKeysInOrder(*messages); // the first walk reads under the lock
        int64_t before = locks.RequestCount();
        messages->First();
        EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), baseOrder["index1"][0]);
        for (int i = 0; i < BaseRows; i += 7) {
            ASSERT_TRUE(messages->SeekKey({BaseKey(i)}));
            EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), BaseKey(i));
        }
        EXPECT_FALSE(messages->SeekKey({std::string("m0")}));
        data::TBookmark mark = messages->GetBookmark();
        messages->Last();
        messages->GotoBookmark(mark);
        EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), BaseKey(56));
        messages->SetRecNo(3);
        EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), baseOrder["index1"][2]);
        EXPECT_EQ(locks.RequestCount(), before);
    }
    // A filter is built without it, and moves and counts read the filter's
    // result without it.
    int64_t before = locks.RequestCount();
    messages->SetFilterText("messageKey >= 'm110' AND messageKey < 'm120'");
    messages->SetFiltered(true);
    EXPECT_EQ(messages->GetRecordCount(), 10);
    std::vector<std::string> keys = BaseKeysInOrder(*messages);
    EXPECT_EQ(keys, std::vector<std::string>(baseOrder["index1"].begin() + 10,
                                             baseOrder["index1"].begin() + 20));
    EXPECT_EQ(messages->GetRecordCount(), 10);
    ASSERT_TRUE(messages->SeekKey({BaseKey(15)}));
    EXPECT_EQ(locks.RequestCount(), before);
    // Another connection's change is seen: the filter runs again.
    auto other = ChatConnection(path, 400);
    auto writer = OpenTable(*other, "message", "index1");
    AddRow(*writer, "m1155", 3);
    EXPECT_EQ(messages->GetRecordCount(), 11);
    keys = BaseKeysInOrder(*messages);
    EXPECT_EQ(keys.size(), 11u);
    grid.SetDataSource(nullptr);
}

// Blocks read through another interface that, at the first read
// after being armed, lets a change happen first.
class TChangeBeforeRead : public TBaseIOInterface {
public:
    explicit TChangeBeforeRead(TBaseIOInterface& inner) : inner_(inner) {
        BlockSize = inner.BlockSize;
    }
    std::function<void()> Change;

    uint32_t AllocateNewAddress(int32_t Size, const uint8_t* Data) override {
        return inner_.AllocateNewAddress(Size, Data);
    }
    void ReleaseBlock(uint32_t Address, int32_t Size) override {
        inner_.ReleaseBlock(Address, Size);
    }
    void WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) override {
        inner_.WriteBlock(Address, Size, Data);
    }
    void ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) override {
        if (Change) std::exchange(Change, nullptr)();
        inner_.ReadBlock(Address, Size, Dest);
    }

private:
    TBaseIOInterface& inner_;
};

// Another connection deletes the very row a move without the lock is
// reading, after the move found it in the index: the move must not end in
// the freed block, but read again and go on to the next row.
TEST_F(UnlockedReads, AChangeBegunDuringAReadIsNotSeenHalfWay) {
    auto other = ChatConnection(path, 400);
    auto deleter = OpenTable(*other, "message", "index1");
    messages->SetIndexName("index1");
    messages->ReadAheadEnabled = false;
    TChangeBeforeRead records(*messages->TableDef.RecordInterface);
    messages->RecordMgr.IOInterface = &records;
    BaseKeysInOrder(*messages);
    messages->First();
    while (messages->FieldByName("messageKey")->GetAsString() != BaseKey(4))
        messages->Next();
    records.Change = [&] {
        ASSERT_TRUE(deleter->SeekKey({BaseKey(5)}));
        deleter->Delete();
        // As if the block had not been read before: it comes from the file.
        db->GetDiskMgr()->UdbFile->PageCache.InvalidateAll();
    };
    messages->Next();
    EXPECT_FALSE(records.Change);
    EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), BaseKey(6));
    std::vector<std::string> expected = baseOrder["index1"];
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(BaseKeysInOrder(*messages), expected);
}

// Another connection adds a row the filter takes and deletes one it took
// while the filter is being built without the lock, and the read that met
// the change found its block half written: the error and what was read are
// thrown away, and the filter, built again under the lock, shows the rows
// as they are after the change.
TEST_F(UnlockedReads, AFilterBuiltWhileAnotherConnectionChangesTheTableShowsTheChange) {
    auto other = ChatConnection(path, 400);
    auto writer = OpenTable(*other, "message", "index1");
    messages->SetIndexName("index1");
    BaseKeysInOrder(*messages);
    TChangeBeforeRead records(*messages->TableDef.RecordInterface);
    messages->RecordMgr.IOInterface = &records;
    records.Change = [&] {
        AddRow(*writer, "m1155", 3);
        ASSERT_TRUE(writer->SeekKey({BaseKey(12)}));
        writer->Delete();
        db->GetDiskMgr()->UdbFile->PageCache.InvalidateAll();
        RaiseUdbError(UDBERR_DATACORRUPT, "TChangeBeforeRead", "a block read half written");
    };
    TWinLockMgr& locks = *db->GetDiskMgr()->TableLockMgr;
    const int64_t before = locks.RequestCount();
    // The nick names carry the keys, and no index answers for them: the
    // filter reads every row.
    messages->SetFilterText("nickName >= 'm110' AND nickName < 'm120'");
    EXPECT_EQ(ErrorCode([&] { messages->SetFiltered(true); }), 0);
    EXPECT_FALSE(records.Change);
    EXPECT_GT(locks.RequestCount(), before);
    std::vector<std::string> expected(baseOrder["index1"].begin() + 10,
                                      baseOrder["index1"].begin() + 20);
    std::erase(expected, BaseKey(12));
    expected.insert(std::upper_bound(expected.begin(), expected.end(), std::string("m1155")),
                    "m1155");
    EXPECT_EQ(messages->GetRecordCount(), int32_t(expected.size()));
    EXPECT_EQ(BaseKeysInOrder(*messages), expected);
}

// A row read without the lock, then changed or deleted by another
// connection before its body is read: the body read is that row's as it is
// now, or the error of a record deleted under the reader; never another
// row's body, nor a healthy file reported corrupt.
TEST_F(UnlockedReads, ABodyReadAfterAnotherConnectionChangedItsRowIsThatRowsOrAnError) {
    auto other = ChatConnection(path, 400);
    auto writer = OpenTable(*other, "message", "index1");
    int row = 10;
    for (const TBodyChange& change : BodyChanges()) {
        SCOPED_TRACE(change.Name);
        const std::string key = BaseKey(row++);
        PositionOn(*writer, key);
        change.Change(*writer, key);
        ExpectBody(change);
        EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), key);
    }
    // An emptied body reads empty.
    ASSERT_TRUE(messages->SeekKey({BaseKey(row)}));
    ASSERT_TRUE(writer->SeekKey({BaseKey(row)}));
    SetBody(*writer, "");
    EXPECT_EQ(messages->FieldByName("content")->GetAsString(), "");
}

// The same change made while the body's chain is being read.
TEST_F(UnlockedReads, ARowChangedWhileItsBodyIsReadIsThatRowsOrAnError) {
    auto other = ChatConnection(path, 400);
    auto writer = OpenTable(*other, "message", "index1");
    TChangeBeforeRead blobs(*messages->BlobInterface.IOInterface);
    TBaseIOInterface* const plain = messages->BlobInterface.IOInterface;
    messages->BlobInterface.IOInterface = &blobs;
    int row = 20;
    for (const TBodyChange& change : BodyChanges()) {
        SCOPED_TRACE(change.Name);
        const std::string key = BaseKey(row++);
        PositionOn(*writer, key);
        blobs.Change = [&] {
            change.Change(*writer, key);
            db->GetDiskMgr()->UdbFile->PageCache.InvalidateAll();
        };
        ExpectBody(change);
        EXPECT_FALSE(blobs.Change);
    }
    messages->BlobInterface.IOInterface = plain;
}

// A chain that does not check out while the row still names it is corrupt.
TEST_F(UnlockedReads, ABodyWhoseChainIsDamagedIsStillReportedCorrupt) {
    messages->SetIndexName("index1");
    messages->BlobCache.Clear();
    ASSERT_TRUE(messages->SeekKey({BaseKey(30)}));
    const TInternalFieldItem& content = *messages->RecordMgr.Fields.FindField("content");
    messages->RecordMgr.PlainField(messages->RecBuf.data(), content);
    const uint32_t head = ReadBlobReference(messages->RecBuf.data(), content).Head;
    ASSERT_NE(head, 0u);
    // The block's data count (enciphered: its bytes change all the same).
    std::vector<uint8_t> count = FileBytes(path, head + 4, 1);
    count[0] ^= 0xFF;
    PatchFile(path, head + 4, count);
    // Damage from outside: the connection forgets what it read and wrote.
    db->GetDiskMgr()->UdbFile->NoteOutsideWrite();
    db->GetDiskMgr()->UdbFile->PageCache.InvalidateAll();
    std::string message;
    EXPECT_EQ(ErrorCode([&] { messages->FieldByName("content")->GetAsString(); }, &message),
              UDBERR_MEMOCORRUPT)
        << message;
    EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), BaseKey(30));
}

// The index nodes held in the cache were read only as far as their entries
// went: once another connection has added keys into them and removed some,
// each walk sees every entry of the new nodes, whole and in order.
TEST_F(UnlockedReads, NodesReadInPartShowAnotherConnectionsChangesWhole) {
    auto other = ChatConnection(path, 400);
    auto writer = OpenTable(*other, "message", "index1");
    std::set<std::string> keys(baseOrder["index1"].begin(), baseOrder["index1"].end());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = round; i < BaseRows; i += 3) {
            AddRow(*writer, BaseKey(i) + std::to_string(round), 700 + i);
            keys.insert(BaseKey(i) + std::to_string(round));
        }
        ASSERT_TRUE(writer->SeekKey({BaseKey(round * 7)}));
        writer->Delete();
        keys.erase(BaseKey(round * 7));
        messages->SetIndexName("index1");
        EXPECT_EQ(BaseKeysInOrder(*messages), std::vector<std::string>(keys.begin(), keys.end()));
        messages->SetIndexName("index2");
        std::vector<std::string> byDeliver = BaseKeysInOrder(*messages);
        EXPECT_EQ(std::set<std::string>(byDeliver.begin(), byDeliver.end()), keys);
        EXPECT_EQ(byDeliver.size(), keys.size());
    }
}

TEST_F(UnlockedReads, WalksWhileAnotherProcessAppendsAndDeletesSeeEveryRowOnce) {
    int status = 0;
    pid_t child = StartWriter(150, 100000);
    int walks = WalkUntilExit(child, status);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(walks, 0);
    // Quiet again: the reads go without the lock and agree.
    for (const char* index : {"index1", "index2"}) {
        messages->SetIndexName(index);
        EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]);
    }
    EXPECT_EQ(messages->GetRecordCount(), BaseRows);
}

TEST_F(UnlockedReads, AWriterKilledInTheMiddleOfAChangeLeavesReadersAWholeTable) {
    std::mt19937 random(21);
    // Killed at a random moment, then before each write of its first changes
    // (the journal's and the file's).
    for (int round = 0; round < 20; ++round) {
        int status = 0;
        int killBeforeWrite = round < 6 ? 0 : round - 5;
        pid_t child = StartWriter(0, 100000 * (round + 1), killBeforeWrite);
        // Reads go on while the child works, until it is killed or kills
        // itself.
        auto killAt = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(killBeforeWrite ? 10000 : 20 + random() % 60);
        while (std::chrono::steady_clock::now() < killAt && waitpid(child, &status, WNOHANG) == 0) {
            messages->SetIndexName(round % 2 ? "index2" : "index1");
            EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[round % 2 ? "index2" : "index1"]);
        }
        if (!WIFSIGNALED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ", exit code "
                                         << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        // As a reader of a table larger than its cache: the pages come from
        // the file as the child left it.
        db->GetDiskMgr()->UdbFile->PageCache.InvalidateAll();
        // The table is quiet now: both indexes and the count agree.
        size_t rows[2];
        int i = 0;
        for (const char* index : {"index1", "index2"}) {
            messages->SetIndexName(index);
            std::vector<std::string> keys = Column(*messages, "messageKey");
            rows[i++] = keys.size();
            EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]) << "round " << round;
        }
        EXPECT_EQ(rows[0], rows[1]) << "round " << round;
        EXPECT_EQ(static_cast<size_t>(messages->GetRecordCount()), rows[0]) << "round " << round;
        if (HasFailure()) break;
    }
}

} // namespace
