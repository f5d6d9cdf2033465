// Damage to every structure of a chat database (the global header, a
// free-page map, table headers, index nodes, records, blobs) and truncated
// files: opening, checking, walking every index and appending must end in
// the engine's own errors or correct data, within a time and memory bound.
#include "udbTableTestSupport.h"

#include "db/udbChangeScope.h"
#include "db/udbFileCheck.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <thread>

using namespace udb;
using namespace udbtest;

namespace {

// Puts the undamaged copy back in place of the file, with no journal of
// an earlier run beside it.
void RestorePristine(const std::string& pristine, const std::string& file) {
    std::filesystem::copy_file(pristine, file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(JournalFileNameFor(file));
}

constexpr int32_t P = DefaultPageSize;
constexpr int TimeLimitSeconds = 20;
constexpr long MemoryLimitKb = 1536 * 1024; // the sanitizers' shadow memory included

// Exit codes of the child that works on a damaged file.
enum { Finished = 0, ForeignException = 5 };

// Everything a user does with the file: open, check, walk, append.
int UseDamagedFile(const std::string& path) {
    try {
        try {
            auto db = ChatConnection(path);
            CheckDatabaseFile(*db);
            for (const char* name : {"message", "users", "configuration"}) {
                try {
                    auto table = OpenTable(*db, name);
                    for (table->First(); !table->Eof(); table->Next())
                        for (const auto& field : table->Fields())
                            field->GetAsString();
                } catch (const EUdbDatabaseError&) {
                }
            }
            auto messages = OpenTable(*db, "message", "index2");
            messages->Append();
            messages->FieldByName("messageKey")->SetAsString("after the damage");
            messages->FieldByName("content")->SetAsString(std::string(5000, 'z'));
            messages->Post();
        } catch (const rtl::Exception&) {
            // The engine's errors, and the framework's, are what damage may raise.
        }
    } catch (...) {
        return ForeignException;
    }
    return Finished;
}

// The pages of the file whose map entries name the usage (1 headers,
// 8 index nodes, 9 records, 10 blobs).
std::vector<int64_t> PagesOf(const std::string& path, int usage) {
    std::vector<uint8_t> map = FileBytes(path, int64_t(FirstMapPageNumber) * P, P);
    std::vector<int64_t> pages;
    for (int32_t j = 0; j < (P - 20) / 2; ++j) {
        uint16_t v = static_cast<uint16_t>(map[20 + 2 * j] | map[21 + 2 * j] << 8);
        if (v != 0 && !(v & 0x8000) && (v & 15) == usage) pages.push_back(int64_t(j) * P);
    }
    return pages;
}

} // namespace

TEST_F(ChatDatabase, DamageToAnyStructureEndsInEngineErrorsWithinBounds) {
    {
        auto db = ChatConnection(path);
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 150; ++i)
            AddMessage(*messages, "key" + std::to_string(i * 7919 % 1000), "nick", 45000 + i,
                       std::string(i % 10 == 0 ? 9000 : 200, char('a' + i % 26)));
        // Deleted rows leave free record and blob blocks in their chains.
        for (int i = 0; i < 20; ++i) {
            messages->First();
            messages->MoveBy(i * 3);
            messages->Delete();
        }
        EXPECT_EQ(CheckDatabaseFile(*db), std::vector<std::string>{});
    }
    std::string pristine = folder.Path + "pristine.udb";
    std::filesystem::copy_file(path, pristine);
    const int64_t size = int64_t(std::filesystem::file_size(pristine));
    // Where each structure lies: page 0's global header, the first map
    // page, and the pages the map gives each usage.
    std::vector<std::vector<int64_t>> targets = {
        {GlobalHeaderOffset}, {int64_t(FirstMapPageNumber) * P},
        PagesOf(pristine, 1), PagesOf(pristine, 8),
        PagesOf(pristine, 9), PagesOf(pristine, 10)};
    for (const auto& pages : targets)
        ASSERT_FALSE(pages.empty());

    std::mt19937 random(2026121);
    for (int run = 0; run < 28; ++run) {
        RestorePristine(pristine, path);
        size_t kind = size_t(run) % (targets.size() + 1);
        std::string what;
        if (kind == targets.size()) {
            int64_t cut = P + int64_t(random() % uint32_t(size - P));
            std::filesystem::resize_file(path, uintmax_t(cut));
            what = "truncated to " + std::to_string(cut);
        } else {
            const std::vector<int64_t>& pages = targets[kind];
            int64_t page = pages[random() % pages.size()];
            int32_t span = kind == 0 ? GlobalHeaderSize : P;
            for (int i = 0, flips = 1 + int(random() % 4); i < flips; ++i) {
                int64_t offset = page + int64_t(random() % uint32_t(span - 4));
                if (random() % 2) offset -= offset % 4;
                std::vector<uint8_t> bytes(random() % 2 ? 1 : 4);
                for (uint8_t& b : bytes)
                    b = static_cast<uint8_t>(random());
                PatchFile(path, offset, bytes);
            }
            what = "structure " + std::to_string(kind) + " at " + std::to_string(page);
        }
        SCOPED_TRACE("run " + std::to_string(run) + ": " + what);
        pid_t pid = fork();
        if (pid == 0) _exit(UseDamagedFile(path));
        int status = 0;
        struct rusage usage = {};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeLimitSeconds);
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                ADD_FAILURE() << "the child did not finish in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Finished) << status;
        EXPECT_LT(usage.ru_maxrss, MemoryLimitKb);
    }
}

namespace {

// Counts the index node reads of a table's trees: the steps of a walk.
class TCountingIO : public TBaseIOInterface {
public:
    explicit TCountingIO(TBaseIOInterface& io) : io_(io) { BlockSize = io.BlockSize; }
    void ReadBlock(uint32_t address, int32_t size, uint8_t* dest) override {
        ++Reads;
        io_.ReadBlock(address, size, dest);
    }
    uint8_t* ReadBlockByRef(uint32_t address, int32_t size) override {
        ++Reads;
        return io_.ReadBlockByRef(address, size);
    }
    void ReadBlockHeader(uint32_t address, int32_t size, uint8_t* dest) override {
        ++Reads;
        io_.ReadBlockHeader(address, size, dest);
    }
    std::shared_ptr<TMemoryBlock> ShareBlock(uint32_t address, int32_t size) override {
        ++Reads;
        return io_.ShareBlock(address, size);
    }
    int64_t BlockCapacity() const override { return io_.BlockCapacity(); }
    int64_t Reads = 0;

private:
    TBaseIOInterface& io_;
};

// A node of the index as stored, read and written through the table.
struct TStoredNode {
    TBaseIOInterface& io;
    uint32_t address;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(IndexNodeSize);

    TStoredNode(TBaseIOInterface& io, uint32_t address) : io(io), address(address) {
        io.ReadBlock(address, IndexNodeSize, bytes.data());
    }
    uint32_t Int(int32_t offset) const { return LoadBlockInt(bytes.data() + offset); }
    void SetInt(int32_t offset, uint32_t value) { StoreBlockInt(bytes.data() + offset, value); }
    void Write() { io.WriteBlock(address, IndexNodeSize, bytes.data()); }
};

// The offset of each entry's record or child address in a node of index.
std::function<int32_t(int32_t)> EntryAddressOf(const TIndexItem& index) {
    const int32_t M = index.MaximumKeySize;
    return [M](int32_t entry) { return NodeHeaderSize + entry * M + EntryAddressOffset; };
}

// The first leaf of index, down its leftmost path.
TStoredNode FirstLeaf(TBaseIOInterface& io, const TIndexItem& index) {
    uint32_t first = index.Root;
    for (uint32_t level = 1; level < index.Depth; ++level)
        first = TStoredNode(io, first).Int(EntryAddressOf(index)(0));
    return TStoredNode(io, first);
}

// A chat database at file, enciphered as the chat's or plain, whose
// message table holds rows k000000, k000001, ... delivered step days apart;
// answers the copy of it kept undamaged.
std::string MakeMessageFile(const std::string& file, bool enciphered, int rows, double step) {
    if (enciphered)
        CreateChatDatabase(file);
    else
        CreateUdbDatabase(file, {}, ParseTableDescriptions(ChatDatabaseDescription));
    {
        auto db = ChatConnection(file);
        auto messages = OpenTable(*db, "message", "index1");
        TChangeScope change(db->GetDiskMgr()); // one journal for all the rows
        char key[16];
        for (int i = 0; i < rows; ++i) {
            std::snprintf(key, sizeof key, "k%06d", i);
            AddMessage(*messages, key, "nick", 45000 + i * step, "x");
        }
        change.Commit();
    }
    const std::string pristine = file + ".pristine";
    std::filesystem::copy_file(file, pristine);
    return pristine;
}

// Changes the bytes of one field in the stored record at address, through
// the table's records alone: its indexes keep the entries they had.
void DamageRecordField(TUdbTable& table, uint32_t address, const char* field,
                       const std::function<void(uint8_t* value)>& damage) {
    TRecordMgr& records = table.RecordMgr;
    std::vector<uint8_t> record(size_t(records.GetRecordSize() + records.LazySize()));
    records.ReadRecord(address, record.data(), false);
    damage(record.data() + records.Fields.FindField(field)->DataOffset);
    records.WriteRecord(address, record.data());
}

} // namespace

// A read through an index that comes back to its own nodes, or whose counts
// lie, ends in the index's corruption error after reading about as many
// nodes as a whole sound walk does, and the file check calls it damaged.
TEST_F(ChatDatabase, DamagedIndexWalkEndsWithinTheTable) {
    constexpr int Rows = 10000;
    const char* Index = "index1"; // long text keys: a tree four levels deep
    {
        auto db = ChatConnection(path);
        auto messages = OpenTable(*db, "message", Index);
        TChangeScope change(db->GetDiskMgr()); // one journal for all the rows
        char key[16];
        for (int i = 0; i < Rows; ++i) {
            std::snprintf(key, sizeof key, "k%06d", i);
            AddMessage(*messages, key, "nick", 45000 + i, "x");
        }
        change.Commit();
    }
    std::string pristine = folder.Path + "pristine.udb";
    std::filesystem::copy_file(path, pristine);

    // Reads the table through the index; answers the error code (0 when
    // none) and the node reads it took.
    auto walk = [&](int64_t& reads) {
        auto db = ChatConnection(path);
        std::unique_ptr<TUdbTable> messages;
        std::unique_ptr<TCountingIO> counting;
        int32_t code = ErrorCode([&] {
            messages = OpenTable(*db, "message", Index);
            TIndexItem& index = *messages->IndexManager.FindIndex(Index);
            counting = std::make_unique<TCountingIO>(*messages->IndexManager.IOInterface);
            index.Tree->IOInterface = counting.get();
            index.Tree->Open();
            for (messages->First(); !messages->Eof(); messages->Next())
                messages->FieldByName("messageKey")->GetAsString();
        });
        reads = counting ? counting->Reads : 0;
        return code;
    };
    int64_t soundReads = 0;
    ASSERT_EQ(walk(soundReads), 0);

    // Each damage gets the nodes along the leftmost path, root first.
    struct TDamage {
        const char* what;
        std::function<void(std::vector<TStoredNode>&)> apply;
    };
    const int32_t M = [&] {
        auto db = ChatConnection(path);
        return OpenTable(*db, "message", Index)->IndexManager.FindIndex(Index)->MaximumKeySize;
    }();
    // Offsets of an entry's child link and subtree count in a node.
    auto child = [&](int32_t entry) { return NodeHeaderSize + entry * M + EntryAddressOffset; };
    auto count = [&](int32_t entry) { return NodeHeaderSize + entry * M + EntryCountOffset; };
    const std::vector<TDamage> damages = {
        {"a leaf links back to the first leaf",
         [&](std::vector<TStoredNode>& path) {
             TStoredNode& first = path.back();
             TStoredNode second(first.io, first.Int(NodeNextOffset));
             second.SetInt(NodeNextOffset, first.address);
             first.SetInt(NodePriorOffset, second.address);
             second.Write();
             first.Write();
         }},
        {"a child link to an ancestor",
         [&](std::vector<TStoredNode>& path) {
             TStoredNode& parent = path[path.size() - 3];
             parent.SetInt(child(1), path[path.size() - 4].address);
             parent.Write();
         }},
        {"every child link to the first leaf, in a chain of its own, counted up to the root",
         [&](std::vector<TStoredNode>& path) {
             TStoredNode& parent = path[path.size() - 2];
             for (int32_t i = 1; i * M < int32_t(parent.Int(NodeUsedOffset)); ++i) {
                 parent.SetInt(child(i), parent.Int(child(0)));
                 parent.SetInt(count(i), parent.Int(count(0)));
             }
             TStoredNode& leaf = path.back();
             leaf.SetInt(NodeNextOffset, leaf.address);
             leaf.SetInt(NodePriorOffset, leaf.address);
             for (size_t level = path.size() - 2; level-- > 0;) {
                 uint32_t keys = 0;
                 for (int32_t i = 0; i * M < int32_t(path[level + 1].Int(NodeUsedOffset)); ++i)
                     keys += path[level + 1].Int(count(i));
                 path[level].SetInt(count(0), keys);
             }
             for (TStoredNode& node : path)
                 node.Write();
         }},
        {"the root counts more keys than the table has",
         [&](std::vector<TStoredNode>& path) {
             path[0].SetInt(count(0), 0x7FFFF000);
             path[0].Write();
         }},
        {"a parent counts a key more than its leaf holds",
         [&](std::vector<TStoredNode>& path) {
             TStoredNode& parent = path[path.size() - 2];
             parent.SetInt(count(0), parent.Int(count(0)) + 1);
             parent.Write();
         }},
    };
    for (const TDamage& damage : damages) {
        SCOPED_TRACE(damage.what);
        RestorePristine(pristine, path);
        {
            auto db = ChatConnection(path);
            auto messages = OpenTable(*db, "message", Index);
            TIndexItem& index = *messages->IndexManager.FindIndex(Index);
            ASSERT_GE(index.Depth, 4u);
            std::vector<TStoredNode> nodes;
            nodes.emplace_back(*messages->IndexManager.IOInterface, index.Root);
            while (nodes.size() < index.Depth)
                nodes.emplace_back(nodes.back().io, nodes.back().Int(child(0)));
            damage.apply(nodes);
        }
        int64_t reads = 0;
        EXPECT_EQ(walk(reads), UDBERR_INDEXCORRUPT);
        EXPECT_LE(reads, 2 * soundReads) << "a sound walk reads " << soundReads;
        auto db = ChatConnection(path);
        EXPECT_FALSE(CheckDatabaseFile(*db).empty());
    }
}

// A leaf entry that names another row's record: a read through either
// index, either way, unfiltered or under a filter (one no index answers,
// one the indexes answer for every row, one for the damaged entry's own
// key), ends in the index's corruption error before it has given as many
// rows as the table holds and without giving a row twice; the file check
// calls the file damaged. The same filtered reads of the sound file give
// their rows. The chat's enciphered table and the same table plain.
TEST_F(ChatDatabase, IndexEntryNamingAnotherRecordEndsTheWalk) {
    struct TTable {
        const char* what;
        int rows;
        bool enciphered;
    };
    // The damage, given a leaf's entries' record address offsets and the
    // first entry's record of the leaf after it (or of its own last entry
    // in an index of one leaf).
    struct TDamage {
        const char* what;
        std::function<void(TStoredNode& leaf, const std::vector<int32_t>& entries, uint32_t later)>
            apply;
    };
    const std::vector<TDamage> damages = {
        {"an entry names its neighbour's record",
         [](TStoredNode& leaf, const std::vector<int32_t>& entries, uint32_t) {
             leaf.SetInt(entries[1], leaf.Int(entries[0]));
         }},
        {"every entry of a leaf names one record",
         [](TStoredNode& leaf, const std::vector<int32_t>& entries, uint32_t) {
             for (int32_t entry : entries)
                 leaf.SetInt(entry, leaf.Int(entries[0]));
         }},
        {"an entry names a later leaf's first record",
         [](TStoredNode& leaf, const std::vector<int32_t>& entries, uint32_t later) {
             leaf.SetInt(entries[1], later);
         }},
    };
    for (const TTable& table : {TTable{"plain", 40, false}, TTable{"enciphered", 40, true},
                                TTable{"enciphered", 10000, true}}) {
        const std::string file = folder.Path + table.what + std::to_string(table.rows) + ".udb";
        const std::string pristine = MakeMessageFile(file, table.enciphered, table.rows, 0.001);
        // Reads the table through an index under a filter (none when empty),
        // one way; answers the error code (0 when none).
        auto walk = [&](const char* index, const std::string& filter, bool forward,
                        std::vector<std::string>& keys) {
            auto db = ChatConnection(file);
            return ErrorCode([&] {
                auto messages = OpenTable(*db, "message", index);
                if (!filter.empty()) {
                    messages->SetFilterText(filter);
                    messages->SetFiltered(true);
                }
                forward ? messages->First() : messages->Last();
                while (!(forward ? messages->Eof() : messages->Bof()) &&
                       int(keys.size()) <= table.rows) {
                    keys.push_back(messages->FieldByName("messageKey")->GetAsString());
                    for (const auto& field : messages->Fields())
                        field->GetAsString();
                    forward ? messages->Next() : messages->Prior();
                }
            });
        };
        // The damage is done to the second entry of an index's first leaf:
        // the second smallest key of index1, the second latest delivery of
        // the descending index2.
        auto damagedKey = [&](const char* index) {
            char key[16];
            std::snprintf(key, sizeof key, "k%06d",
                          std::string(index) == "index1" ? 1 : table.rows - 2);
            return std::string(key);
        };
        auto filters = [&](const char* index) {
            return std::vector<std::string>{"", "nickName = 'nick'", "messageKey >= 'k'",
                                            "messageKey = '" + damagedKey(index) + "'"};
        };
        for (const char* index : {"index1", "index2"})
            for (const std::string& filter : filters(index)) {
                SCOPED_TRACE(std::string("sound ") + table.what + " " + index + " " + filter);
                std::vector<std::string> keys;
                ASSERT_EQ(walk(index, filter, true, keys), 0);
                const bool one = filter.find(" = 'k") != std::string::npos;
                EXPECT_EQ(int(keys.size()), one ? 1 : table.rows);
                if (one) {
                    EXPECT_EQ(keys.front(), damagedKey(index));
                }
            }
        for (const char* index : {"index1", "index2"})
            for (const TDamage& damage : damages) {
                SCOPED_TRACE(std::string(table.what) + " table of " + std::to_string(table.rows) +
                             " rows, " + index + ": " + damage.what);
                RestorePristine(pristine, file);
                {
                    auto db = ChatConnection(file);
                    auto messages = OpenTable(*db, "message", index);
                    TIndexItem& item = *messages->IndexManager.FindIndex(index);
                    const int32_t M = item.MaximumKeySize;
                    const auto entryAddress = EntryAddressOf(item);
                    TBaseIOInterface& io = *messages->IndexManager.IOInterface;
                    TStoredNode leaf = FirstLeaf(io, item);
                    std::vector<int32_t> entries;
                    for (int32_t i = 0; i * M < int32_t(leaf.Int(NodeUsedOffset)); ++i)
                        entries.push_back(entryAddress(i));
                    ASSERT_GE(entries.size(), 2u);
                    uint32_t later =
                        leaf.Int(NodeNextOffset) != 0
                            ? TStoredNode(io, leaf.Int(NodeNextOffset)).Int(entryAddress(0))
                            : leaf.Int(entries.back());
                    damage.apply(leaf, entries, later);
                    leaf.Write();
                }
                for (const std::string& filter : filters(index))
                    for (bool forward : {true, false}) {
                        SCOPED_TRACE((forward ? "forwards" : "backwards") + (" " + filter));
                        std::vector<std::string> keys;
                        const int32_t code = walk(index, filter, forward, keys);
                        EXPECT_EQ(code, UDBERR_INDEXCORRUPT);
                        EXPECT_LT(int(keys.size()), table.rows);
                        std::sort(keys.begin(), keys.end());
                        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
                    }
                auto db = ChatConnection(file);
                EXPECT_FALSE(CheckDatabaseFile(*db).empty());
            }
    }
}

// A record whose key field was damaged after its entries were written: the
// entries are sound and name it by its record identifier, but its key now
// sorts before or after every other. A walk through its index, either way,
// from a table of one leaf (every row of it damaged in turn, so that it
// stands anywhere in a read-ahead window, at the window's edges too) gives
// no row twice and no more rows than the table holds: it ends in the
// index's corruption error or gives each row once. The file check calls
// the file damaged.
TEST_F(ChatDatabase, RecordKeyDamagedUnderItsEntriesEndsTheWalk) {
    constexpr int Rows = 40;
    struct TDamage {
        const char* what;
        const char* index;
        const char* field;
        std::function<void(uint8_t* value)> apply;
    };
    auto deliver = [](double day) {
        return [day](uint8_t* value) { std::memcpy(value, &day, sizeof day); };
    };
    const std::vector<TDamage> damages = {
        {"a key that sorts first", "index1", "messageKey", [](uint8_t* value) { value[0] = 'a'; }},
        {"a key that sorts last", "index1", "messageKey", [](uint8_t* value) { value[0] = 'z'; }},
        {"a delivery after every other", "index2", "deliver", deliver(99999)},
        {"a delivery before every other", "index2", "deliver", deliver(1)},
    };
    for (const bool enciphered : {false, true}) {
        const std::string file = folder.Path + (enciphered ? "enciphered.udb" : "plain.udb");
        const std::string pristine = MakeMessageFile(file, enciphered, Rows, 1);
        for (const TDamage& damage : damages)
            for (int row = 0; row < Rows; ++row) {
                SCOPED_TRACE(std::string(enciphered ? "enciphered, " : "plain, ") + damage.what +
                             ", row " + std::to_string(row));
                RestorePristine(pristine, file);
                auto db = ChatConnection(file);
                {
                    auto messages = OpenTable(*db, "message", damage.index);
                    messages->First();
                    messages->MoveBy(row);
                    DamageRecordField(*messages, LoadBlockInt(messages->GetBookmark().data()),
                                      damage.field, damage.apply);
                }
                for (const bool forward : {true, false}) {
                    SCOPED_TRACE(forward ? "forwards" : "backwards");
                    std::vector<std::string> keys;
                    const int32_t code = ErrorCode([&] {
                        auto messages = OpenTable(*db, "message", damage.index);
                        for (forward ? messages->First() : messages->Last();
                             !(forward ? messages->Eof() : messages->Bof()) &&
                             int(keys.size()) <= Rows;
                             forward ? messages->Next() : messages->Prior())
                            keys.push_back(messages->FieldByName("messageKey")->GetAsString());
                    });
                    if (code == 0) {
                        EXPECT_EQ(int(keys.size()), Rows);
                    } else {
                        EXPECT_EQ(code, UDBERR_INDEXCORRUPT);
                    }
                    EXPECT_LE(int(keys.size()), Rows);
                    std::sort(keys.begin(), keys.end());
                    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
                }
                EXPECT_FALSE(CheckDatabaseFile(*db).empty());
            }
    }
}

// A record whose unique key was damaged into another row's key (on disk,
// under a cursor that read it before): a move back to the record, or an
// edit, which reads it again, finds that row's entry under the key and ends
// in the index's corruption error rather than show or change the other row
// in its place. The other row stays whole. (The chat's senders, whose nick
// names are a unique key.)
TEST_F(ChatDatabase, ARecordDamagedIntoAnothersKeyNeverTakesTheOther) {
    {
        auto db = ChatConnection(path);
        auto users = OpenTable(*db, "users");
        for (int i = 0; i < 10; ++i) {
            users->Append();
            users->FieldByName("nickName")->SetAsString("nick" + std::to_string(i));
            users->FieldByName("icon")->SetAsInteger(i);
            users->Post();
        }
    }
    const std::string pristine = folder.Path + "pristine.udb";
    std::filesystem::copy_file(path, pristine);
    struct TCase {
        const char* what;
        std::function<void(TUdbTable&, const data::TBookmark&)> act;
        int32_t code;
    };
    auto edit = [](const char* field, const char* value) {
        return [=](TUdbTable& t, const data::TBookmark&) {
            t.Edit();
            t.FieldByName(field)->SetAsString(value);
            t.Post();
        };
    };
    const std::vector<TCase> cases = {
        {"edit of the key", edit("nickName", "nick9x"), UDBERR_INDEXCORRUPT},
        {"edit of another field", edit("sound", "bell"), UDBERR_INDEXCORRUPT},
        {"move back by bookmark",
         [](TUdbTable& t, const data::TBookmark& mark) {
             t.First();
             t.GotoBookmark(mark);
             ASSERT_NE(t.FieldByName("icon")->GetAsInteger(), 6);
         },
         -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        RestorePristine(pristine, path);
        auto db = ChatConnection(path);
        auto users = OpenTable(*db, "users", "nickName");
        ASSERT_TRUE(users->Locate("icon", rtl::TVariant(int32_t(3)), {}));
        const data::TBookmark mark = users->GetBookmark();
        // nick3's record now holds nick6's key, changed through another cursor.
        DamageRecordField(*OpenTable(*db, "users", "nickName"), LoadBlockInt(mark.data()),
                          "nickName", [](uint8_t* value) { value[4] = '6'; });
        std::string why;
        const int32_t code = ErrorCode([&] { c.act(*users, mark); }, &why);
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code) << why;
        }
        if (users->State() != data::dsBrowse) users->Cancel();
        users = OpenTable(*db, "users", "nickName");
        EXPECT_EQ(users->GetRecordCount(), 10);
        ASSERT_TRUE(users->SeekKey({rtl::TVariant("nick6")}));
        EXPECT_EQ(users->FieldByName("icon")->GetAsInteger(), 6);
    }
}

// An entry inside a short range that a filter's index answers names a row
// outside the range. Whatever reaches that row under the filter (a walk
// either way or in another index's order, a search by values or by key, a
// move to the entry's record number, the OnFilterRecord event) ends in the
// index's corruption error without showing the row or giving one twice; on
// the sound file the same actions give the range's rows.
TEST_F(ChatDatabase, RowAFilterAcceptsThroughADamagedEntryIsNeverShown) {
    constexpr int Rows = 160; // a range of five rows is a short run
    {
        auto db = ChatConnection(path);
        auto messages = OpenTable(*db, "message", "index1");
        TChangeScope change(db->GetDiskMgr());
        char key[16];
        for (int i = 0; i < Rows; ++i) {
            std::snprintf(key, sizeof key, "k%06d", i);
            AddMessage(*messages, key, "nick", 45000 + i, "x");
        }
        change.Commit();
    }
    const std::string pristine = folder.Path + "pristine.udb";
    std::filesystem::copy_file(path, pristine);
    const std::string outside = "k000009";
    std::vector<std::string> asked; // the rows the event was shown
    auto key = [](TUdbTable& table) { return table.FieldByName("messageKey")->GetAsString(); };
    auto walk = [&](TUdbTable& table, std::vector<std::string>& shown, bool forward) {
        for (forward ? table.First() : table.Last(); !(forward ? table.Eof() : table.Bof());
             forward ? table.Next() : table.Prior())
            shown.push_back(key(table));
    };
    struct TCase {
        const char* what;
        const char* index;
        std::function<void(TUdbTable&, std::vector<std::string>&)> act;
        std::vector<std::string> sound;
        std::string filter = "messageKey >= 'k000001' and messageKey <= 'k000005'";
    };
    const std::vector<std::string> range = {"k000001", "k000002", "k000003", "k000004", "k000005"};
    const std::vector<std::string> reversed(range.rbegin(), range.rend());
    // Sixteen runs of ten rows before the damaged one: as many entries as
    // the table has rows are kept, and the damaged run's rows are read at
    // once instead.
    std::string afterManyRuns = "messageKey >= 'k000001' and messageKey <= 'k000005'";
    for (int i = 0; i < 16; ++i)
        afterManyRuns =
            "(messageKey >= 'k000100' and messageKey <= 'k000109') or (" + afterManyRuns + ")";
    std::vector<std::string> withMany = range;
    for (int i = 100; i < 110; ++i)
        withMany.push_back("k000" + std::to_string(i));
    const std::vector<TCase> cases = {
        {"next to the end", "index1", [&](TUdbTable& t, auto& shown) { walk(t, shown, true); },
         range},
        {"prior to the start", "index1", [&](TUdbTable& t, auto& shown) { walk(t, shown, false); },
         reversed},
        {"walk in another index's order", "index2",
         [&](TUdbTable& t, auto& shown) { walk(t, shown, true); }, reversed},
        {"locate",
         "index1",
         [&](TUdbTable& t, auto& shown) {
             if (t.Locate("messageKey", rtl::TVariant(outside), {})) shown.push_back(key(t));
         },
         {}},
        {"lookup",
         "index1",
         [&](TUdbTable& t, auto& shown) {
             const rtl::TVariant value =
                 t.Lookup("messageKey", rtl::TVariant(outside), "messageKey");
             if (!value.IsNull()) shown.push_back(rtl::VarToStr(value));
         },
         {}},
        {"key search",
         "index1",
         [&](TUdbTable& t, auto& shown) {
             if (t.SeekKey({rtl::TVariant(outside)})) shown.push_back(key(t));
         },
         {}},
        {"the damaged entry's record number",
         "index1",
         [&](TUdbTable& t, auto& shown) {
             t.SetRecNo(4);
             shown.push_back(key(t));
         },
         {"k000003"}},
        {"the OnFilterRecord event", "index1",
         [&](TUdbTable& t, auto& shown) {
             t.SetOnFilterRecord([&](data::TDataSet& ds, bool&) {
                 asked.push_back(ds.FieldByName("messageKey")->GetAsString());
             });
             walk(t, shown, true);
         },
         range},
        {"a walk after many runs", "index1",
         [&](TUdbTable& t, auto& shown) { walk(t, shown, true); }, withMany, afterManyRuns},
    };
    for (const bool damaged : {false, true}) {
        RestorePristine(pristine, path);
        if (damaged) {
            auto db = ChatConnection(path);
            auto messages = OpenTable(*db, "message", "index1");
            TIndexItem& item = *messages->IndexManager.FindIndex("index1");
            const auto entryAddress = EntryAddressOf(item);
            TStoredNode leaf = FirstLeaf(*messages->IndexManager.IOInterface, item);
            ASSERT_GT(int32_t(leaf.Int(NodeUsedOffset)), 9 * item.MaximumKeySize);
            // The entry of k000003 names the record of k000009.
            leaf.SetInt(entryAddress(3), leaf.Int(entryAddress(9)));
            leaf.Write();
        }
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(damaged ? "damaged: " : "sound: ") + c.what);
            auto db = ChatConnection(path);
            std::vector<std::string> shown;
            asked.clear();
            const int32_t code = ErrorCode([&] {
                auto messages = OpenTable(*db, "message", c.index);
                messages->SetFilterText(c.filter);
                messages->SetFiltered(true);
                c.act(*messages, shown);
            });
            EXPECT_EQ(std::count(asked.begin(), asked.end(), outside), 0);
            if (!damaged) {
                EXPECT_EQ(code, 0);
                EXPECT_EQ(shown, c.sound);
                continue;
            }
            EXPECT_EQ(code, UDBERR_INDEXCORRUPT);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), outside), 0);
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
        }
    }
}
