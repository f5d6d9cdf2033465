// Table speed on the chat's message table: rows appended one by one (each
// its own change), each looked up by its key, all read in key order, the
// list of messages by delivery time (key, sender and time, not the bodies),
// and a filter whose 100 rows one key range holds, through the engine's
// table component and through SQLite, both with their files in the same
// folder, at 100,000 and 1,000,000 rows. The engine runs twice: on a plain
// file and on an enciphered one, as the chat's own file is. Both keep every
// change whole after a crash of the process through a rollback journal
// beside the file, emptied when the change is complete (SQLite:
// journal_mode TRUNCATE), and neither waits for the
// storage device (the engine's flushing off, SQLite synchronous OFF): with
// one device flush per change both would measure only the device. The
// table has the chat's shape: an auto-increment id, the 36-character
// message key (index1), the sender, the delivery time (index2, descending)
// and a body of about 300 bytes. The per_row counter is the time per row;
// run the benchmarks in their order (append first), later ones read what
// the appends wrote; each repetition of an append fills an empty table
// again. The *_EncipheredOverPlain benchmarks walk both engine
// files in turn at 1,000,000 rows and report the ratio of their times.
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "db/udbJournal.h"

#include "platform/rtl/ProcessId.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int MaxRowCount = 1000000;

// The chat's own "message" table, without the other tables of its database.
std::vector<udb::TUdbTableDescription> MessageTable() {
    std::vector<udb::TUdbTableDescription> tables =
        udb::ParseTableDescriptions(udb::ChatDatabaseDescription);
    std::erase_if(tables, [](const udb::TUdbTableDescription& t) { return t.Name != "message"; });
    return tables;
}

struct TRow {
    std::string Key, Nick, Content;
    double Deliver;
};

// The first count rows of one fixed sequence.
const std::vector<TRow>& AllRows() {
    static const std::vector<TRow> rows = [] {
        std::mt19937 rng(12105);
        std::vector<TRow> r(MaxRowCount);
        for (int i = 0; i < MaxRowCount; ++i) {
            std::string key;
            for (int group : {8, 4, 4, 4, 12}) {
                if (!key.empty()) key += '-';
                for (int k = 0; k < group; ++k)
                    key += "0123456789ABCDEF"[rng() % 16];
            }
            r[i].Key = key;
            r[i].Nick = "user" + std::to_string(rng() % 500);
            r[i].Deliver = 45000.0 + i / 86400.0;
            r[i].Content = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><p>" +
                           std::string(240, char('a' + i % 26)) + "</p></book>";
        }
        return r;
    }();
    return rows;
}

// The keys of the first count rows in a random order, for the lookups.
// Made once and kept: a million short strings freed between benchmarks
// would leave the allocator a million free chunks, which it merges at the
// next large allocation, inside whichever timed loop makes it (about
// 150 ms at 1,000,000 rows, the same on both sides).
const std::vector<std::string>& ShuffledKeys(int count) {
    static std::map<int, std::vector<std::string>> made;
    std::vector<std::string>& keys = made[count];
    if (keys.empty()) {
        for (int i = 0; i < count; ++i)
            keys.push_back(AllRows()[i].Key);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    }
    return keys;
}

// The folder of both databases, removed when the program ends: after the
// databases, whose static sides are made after it and so closed before it.
struct TFolder {
    std::string Path;
    TFolder() {
        auto path = std::filesystem::temp_directory_path() /
                    ("qv_table_bench_" + std::to_string(rtl::CurrentProcessId()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        Path = path.string() + "/";
    }
    ~TFolder() { std::filesystem::remove_all(Path); }
};

const std::string& Folder() {
    static const TFolder folder;
    return folder.Path;
}

// Removes a table's files of an earlier run (the database and the files
// beside it, which share its stem), so that an append starts empty.
void RemoveFiles(const std::string& stem) {
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().stem() == stem) std::filesystem::remove(entry.path());
}

// ---- the engine ----

struct TUdbSide {
    std::unique_ptr<udb::TUdbDataBase> db;
    std::unique_ptr<udb::TUdbTable> table;
    int count;
    bool filled = false;

    TUdbSide(int rows, bool enciphered) : count(rows) {
        udb::TRollbackJournal::SetFlushing(false);
        const std::string stem =
            "message" + std::to_string(rows) + (enciphered ? "enciphered" : "");
        RemoveFiles(stem);
        const std::string path = Folder() + stem + ".udb";
        udb::TUdbCreateOptions options;
        if (enciphered) {
            options.MasterKey = udb::ChatMasterKey;
            options.ProtectionLevel = 1;
        }
        udb::CreateUdbDatabase(path, options, MessageTable());
        db = std::make_unique<udb::TUdbDataBase>();
        db->SetDataBaseName(path);
        db->BeforeLogin = [key = options.MasterKey](udb::TUdbDataBase&, std::string&, std::string&,
                                                    std::string& masterKey) { masterKey = key; };
        db->Open();
        table = std::make_unique<udb::TUdbTable>();
        table->SetDataBase(db.get());
        table->SetTableName("message");
        table->SetIndexName("index1");
        table->Open();
    }
    void Fill() {
        data::TField* key = table->FieldByName("messageKey");
        data::TField* nick = table->FieldByName("nickName");
        data::TField* deliver = table->FieldByName("deliver");
        data::TField* content = table->FieldByName("content");
        for (int i = 0; i < count; ++i) {
            const TRow& row = AllRows()[i];
            table->Append();
            key->SetAsString(row.Key);
            nick->SetAsString(row.Nick);
            deliver->SetAsDateTime(row.Deliver);
            content->SetAsString(row.Content);
            table->Post();
        }
        filled = true;
    }
};

// The side of this size; empty: closed and made again without rows.
TUdbSide& Udb(int rows, bool enciphered, bool empty = false) {
    Folder(); // made first, so removed only after the databases in it are closed
    static std::map<std::pair<int, bool>, std::unique_ptr<TUdbSide>> sides;
    auto& side = sides[{rows, enciphered}];
    if (empty) side.reset();
    if (!side) side = std::make_unique<TUdbSide>(rows, enciphered);
    return *side;
}

// ---- SQLite ----

struct TSqliteSide {
    sqlite3* db = nullptr;
    int count;
    bool filled = false;

    explicit TSqliteSide(int rows) : count(rows) {
        const std::string stem = "message" + std::to_string(rows);
        RemoveFiles(stem);
        sqlite3_open((Folder() + stem + ".sqlite").c_str(), &db);
        Exec("PRAGMA journal_mode=TRUNCATE");
        Exec("PRAGMA synchronous=OFF");
        Exec("CREATE TABLE message(id INTEGER PRIMARY KEY AUTOINCREMENT, messageKey TEXT, "
             "nickName TEXT, deliver REAL, content BLOB)");
        Exec("CREATE INDEX index1 ON message(messageKey)");
        Exec("CREATE INDEX index2 ON message(deliver DESC)");
    }
    ~TSqliteSide() { sqlite3_close(db); }
    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
        return statement;
    }
    void Fill() {
        sqlite3_stmt* insert = Prepare(
            "INSERT INTO message(messageKey, nickName, deliver, content) VALUES(?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const TRow& row = AllRows()[i];
            Exec("BEGIN");
            sqlite3_bind_text(insert, 1, row.Key.data(), int(row.Key.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, row.Nick.data(), int(row.Nick.size()), SQLITE_STATIC);
            sqlite3_bind_double(insert, 3, row.Deliver);
            sqlite3_bind_blob(insert, 4, row.Content.data(), int(row.Content.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
            sqlite3_reset(insert);
            Exec("COMMIT");
        }
        sqlite3_finalize(insert);
        filled = true;
    }
};

TSqliteSide& Sqlite(int rows, bool empty = false) {
    Folder();
    static std::map<int, std::unique_ptr<TSqliteSide>> sides;
    auto& side = sides[rows];
    if (empty) side.reset();
    if (!side) side = std::make_unique<TSqliteSide>(rows);
    return *side;
}

void PerRow(benchmark::State& state) {
    state.counters["per_row"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// ---- appending ----

// Each iteration fills a table made empty before its timing starts.
template <bool Enciphered> void BM_Append_Udb(benchmark::State& state) {
    AllRows();
    for (auto _ : state) {
        state.PauseTiming();
        TUdbSide& side = Udb(int(state.range(0)), Enciphered, true);
        state.ResumeTiming();
        side.Fill();
    }
    PerRow(state);
}

void BM_Append_Sqlite(benchmark::State& state) {
    AllRows();
    for (auto _ : state) {
        state.PauseTiming();
        TSqliteSide& side = Sqlite(int(state.range(0)), true);
        state.ResumeTiming();
        side.Fill();
    }
    PerRow(state);
}

template <bool Enciphered> TUdbSide& FilledUdb(benchmark::State& state) {
    TUdbSide& side = Udb(int(state.range(0)), Enciphered);
    if (!side.filled) side.Fill();
    side.table->SetIndexName("index1");
    return side;
}

TSqliteSide& FilledSqlite(benchmark::State& state) {
    TSqliteSide& side = Sqlite(int(state.range(0)));
    if (!side.filled) side.Fill();
    return side;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    return std::string(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                       size_t(sqlite3_column_bytes(statement, column)));
}

// ---- looking each row up by its key ----

template <bool Enciphered> void BM_LookupByKey_Udb(benchmark::State& state) {
    TUdbSide& side = FilledUdb<Enciphered>(state);
    data::TField* nick = side.table->FieldByName("nickName");
    const std::vector<std::string>& keys = ShuffledKeys(side.count);
    size_t found = 0;
    for (auto _ : state)
        for (const std::string& key : keys)
            if (side.table->SeekKey({key})) found += nick->GetAsString().size() > 0;
    if (found != keys.size()) state.SkipWithError("a key was not found");
    PerRow(state);
}

void BM_LookupByKey_Sqlite(benchmark::State& state) {
    TSqliteSide& side = FilledSqlite(state);
    sqlite3_stmt* select = side.Prepare("SELECT nickName FROM message WHERE messageKey = ?");
    const std::vector<std::string>& keys = ShuffledKeys(side.count);
    size_t found = 0;
    for (auto _ : state)
        for (const std::string& key : keys) {
            sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(select) == SQLITE_ROW) found += ColumnText(select, 0).size() > 0;
            sqlite3_reset(select);
        }
    sqlite3_finalize(select);
    if (found != keys.size()) state.SkipWithError("a key was not found");
    PerRow(state);
}

// ---- walking every row in an index's order ----

// Whether this walk of the table at this size comes for the first time in
// the run. The first walk of each is not timed: it takes the file's pages
// back from the storage device when a later table's fill pushed them out of
// the system's memory, which would time the device for one side only.
bool FirstWalk(const benchmark::State& state, const std::string& walk) {
    static std::set<std::pair<std::string, int64_t>> walked;
    return walked.insert({walk, state.range(0)}).second;
}

// Walks of every row of a table in the order of an index, reading
// messageKey, nickName, deliver (and content, when asked).
class TUdbWalk {
public:
    TUdbWalk(TUdbSide& side, const char* indexName, bool bodies)
        : table_(*side.table), indexName_(indexName), bodies_(bodies),
          key_(table_.FieldByName("messageKey")), nick_(table_.FieldByName("nickName")),
          deliver_(table_.FieldByName("deliver")), content_(table_.FieldByName("content")) {}

    // One walk; answers the rows read.
    int operator()() {
        table_.SetIndexName(indexName_);
        int rows = 0;
        for (table_.First(); !table_.Eof(); table_.Next(), ++rows)
            bytes_ += key_->GetAsString().size() + nick_->GetAsString().size() +
                      (bodies_ ? content_->GetAsString().size() : 0) +
                      (deliver_->GetAsDateTime() > 0);
        benchmark::DoNotOptimize(bytes_);
        return rows;
    }

private:
    udb::TUdbTable& table_;
    const char* indexName_;
    bool bodies_;
    data::TField *key_, *nick_, *deliver_, *content_;
    size_t bytes_ = 0;
};

// The same through a query of messageKey, nickName, deliver (and content).
class TSqliteWalk {
public:
    TSqliteWalk(TSqliteSide& side, const char* sql, bool bodies)
        : select_(side.Prepare(sql)), bodies_(bodies) {}
    ~TSqliteWalk() { sqlite3_finalize(select_); }
    TSqliteWalk(const TSqliteWalk&) = delete;
    TSqliteWalk& operator=(const TSqliteWalk&) = delete;

    int operator()() {
        int rows = 0;
        while (sqlite3_step(select_) == SQLITE_ROW) {
            ++rows;
            bytes_ += ColumnText(select_, 0).size() + ColumnText(select_, 1).size() +
                      (bodies_ ? ColumnText(select_, 3).size() : 0) +
                      (sqlite3_column_double(select_, 2) > 0);
        }
        sqlite3_reset(select_);
        benchmark::DoNotOptimize(bytes_);
        return rows;
    }

private:
    sqlite3_stmt* select_;
    bool bodies_;
    size_t bytes_ = 0;
};

std::string WalkName(bool enciphered, const char* indexName) {
    return std::string(enciphered ? "enciphered " : "plain ") + indexName;
}

// One walk, timed in seconds.
template <class Walk> double Timed(Walk& walk, int& rows) {
    const auto start = std::chrono::steady_clock::now();
    rows = walk();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two walks in turn within each iteration (first, second, second, first):
// on a shared machine whose load changes within minutes, walks seconds
// apart meet the same load where separate benchmarks' repetitions do not.
// The time is the second walk's; firstName_s the first's, and ratio the
// second's over the first's.
template <class First, class Second>
void WalkInTurn(benchmark::State& state, First& first, Second& second, const char* firstName) {
    double firstSeconds = 0, secondSeconds = 0;
    int rows[4] = {};
    for (auto _ : state) {
        firstSeconds += Timed(first, rows[0]);
        const double both = Timed(second, rows[1]) + Timed(second, rows[2]);
        firstSeconds += Timed(first, rows[3]);
        secondSeconds += both;
        state.SetIterationTime(both / 2);
    }
    if (!std::all_of(std::begin(rows), std::end(rows),
                     [&](int walked) { return walked == state.range(0); }))
        state.SkipWithError("rows are missing");
    state.counters[std::string(firstName) + "_s"] = firstSeconds / 2 / double(state.iterations());
    state.counters["ratio"] = secondSeconds / firstSeconds;
}

// The enciphered table's walk against the plain one's.
void WalkEncipheredOverPlain(benchmark::State& state, const char* indexName, bool bodies) {
    TUdbWalk plain(FilledUdb<false>(state), indexName, bodies);
    TUdbWalk enciphered(FilledUdb<true>(state), indexName, bodies);
    if (FirstWalk(state, WalkName(false, indexName))) plain();
    if (FirstWalk(state, WalkName(true, indexName))) enciphered();
    WalkInTurn(state, plain, enciphered, "plain");
}

// The plain table's walk against SQLite's of the same rows.
void WalkPlainOverSqlite(benchmark::State& state, const char* indexName, const char* sql,
                         bool bodies) {
    TUdbWalk plain(FilledUdb<false>(state), indexName, bodies);
    TSqliteWalk sqlite(FilledSqlite(state), sql, bodies);
    if (FirstWalk(state, WalkName(false, indexName))) plain();
    if (FirstWalk(state, sql)) sqlite();
    WalkInTurn(state, sqlite, plain, "sqlite");
}

// One side's walk alone, its first walk untimed.
template <class Walk>
void WalkAlone(benchmark::State& state, Walk&& walk, const std::string& name) {
    if (FirstWalk(state, name)) walk();
    int rows = 0;
    for (auto _ : state)
        rows = walk();
    if (rows != state.range(0)) state.SkipWithError("rows are missing");
    PerRow(state);
}

template <bool Enciphered>
void WalkUdb(benchmark::State& state, const char* indexName, bool bodies) {
    WalkAlone(state, TUdbWalk(FilledUdb<Enciphered>(state), indexName, bodies),
              WalkName(Enciphered, indexName));
}

void WalkSqlite(benchmark::State& state, const char* sql, bool bodies) {
    WalkAlone(state, TSqliteWalk(FilledSqlite(state), sql, bodies), sql);
}

constexpr const char* KeyOrderSql =
    "SELECT messageKey, nickName, deliver, content FROM message ORDER BY messageKey";
constexpr const char* DeliverSql =
    "SELECT messageKey, nickName, deliver FROM message ORDER BY deliver DESC";

template <bool Enciphered> void BM_ReadInKeyOrder_Udb(benchmark::State& state) {
    WalkUdb<Enciphered>(state, "index1", true);
}

void BM_ReadInKeyOrder_Sqlite(benchmark::State& state) {
    WalkSqlite(state, KeyOrderSql, true);
}

// The list of messages by delivery time, without their bodies.
template <bool Enciphered> void BM_ListByDeliver_Udb(benchmark::State& state) {
    WalkUdb<Enciphered>(state, "index2", false);
}

void BM_ListByDeliver_Sqlite(benchmark::State& state) {
    WalkSqlite(state, DeliverSql, false);
}

void BM_ReadInKeyOrder_EncipheredOverPlain(benchmark::State& state) {
    WalkEncipheredOverPlain(state, "index1", true);
}

void BM_ListByDeliver_EncipheredOverPlain(benchmark::State& state) {
    WalkEncipheredOverPlain(state, "index2", false);
}

void BM_ReadInKeyOrder_PlainOverSqlite(benchmark::State& state) {
    WalkPlainOverSqlite(state, "index1", KeyOrderSql, true);
}

void BM_ListByDeliver_PlainOverSqlite(benchmark::State& state) {
    WalkPlainOverSqlite(state, "index2", DeliverSql, false);
}

// ---- a filter that one key range answers ----

constexpr int FilterRows = 100;

// Keys from and before which FilterRows keys of the first count rows lie;
// found once for each count, as each repetition needs them.
std::pair<std::string, std::string> FilterBounds(int count) {
    static std::map<int, std::pair<std::string, std::string>> found;
    if (auto known = found.find(count); known != found.end()) return known->second;
    std::vector<const std::string*> keys;
    for (const std::string& key : ShuffledKeys(count))
        keys.push_back(&key);
    auto byText = [](const std::string* a, const std::string* b) { return *a < *b; };
    const auto low = keys.begin() + count / 2, high = low + FilterRows;
    std::nth_element(keys.begin(), low, keys.end(), byText);
    std::nth_element(low + 1, high, keys.end(), byText);
    return found[count] = {**low, **high};
}

template <bool Enciphered> void BM_FilterKeyRange_Udb(benchmark::State& state) {
    TUdbSide& side = FilledUdb<Enciphered>(state);
    udb::TUdbTable& table = *side.table;
    auto [low, high] = FilterBounds(side.count);
    data::TField* nick = table.FieldByName("nickName");
    int rows = 0;
    for (auto _ : state) {
        table.SetFilterText("messageKey >= '" + low + "' and messageKey < '" + high + "'");
        table.SetFiltered(true);
        rows = 0;
        for (table.First(); !table.Eof(); table.Next())
            rows += nick->GetAsString().size() > 0;
        table.SetFiltered(false);
    }
    if (rows != FilterRows) state.SkipWithError("the filter's rows are wrong");
}

void BM_FilterKeyRange_Sqlite(benchmark::State& state) {
    TSqliteSide& side = FilledSqlite(state);
    auto [low, high] = FilterBounds(side.count);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* select =
            side.Prepare("SELECT nickName FROM message WHERE messageKey >= ? AND messageKey < ?");
        sqlite3_bind_text(select, 1, low.data(), int(low.size()), SQLITE_STATIC);
        sqlite3_bind_text(select, 2, high.data(), int(high.size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows += ColumnText(select, 0).size() > 0;
        sqlite3_finalize(select);
    }
    if (rows != FilterRows) state.SkipWithError("the filter's rows are wrong");
}

} // namespace

// Wall-clock time: the engine enciphers a change's pages on worker threads,
// and the caller's processor time leaves out its wait for them. The appends
// and walks take seconds, so one iteration is a sample; the filter takes
// under a millisecond, and one run of it alone would scatter, so each of
// its samples is the mean of many independent runs.
#define TABLE_BENCHMARK(iterations, ...)                                                           \
    BENCHMARK(__VA_ARGS__)                                                                         \
        ->Arg(100000)                                                                              \
        ->Arg(1000000)                                                                             \
        ->Iterations(iterations)                                                                   \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond)
#define UDB_BENCHMARKS(name, iterations)                                                           \
    TABLE_BENCHMARK(iterations, name##_Udb<false>);                                                \
    TABLE_BENCHMARK(iterations, name##_Udb<true>);                                                 \
    TABLE_BENCHMARK(iterations, name##_Sqlite)
UDB_BENCHMARKS(BM_Append, 1);
UDB_BENCHMARKS(BM_LookupByKey, 1);
UDB_BENCHMARKS(BM_ReadInKeyOrder, 1);
UDB_BENCHMARKS(BM_ListByDeliver, 1);
UDB_BENCHMARKS(BM_FilterKeyRange, 200);
// Two walks in turn, each timed by the benchmark itself.
#define IN_TURN_BENCHMARK(name)                                                                    \
    BENCHMARK(name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
IN_TURN_BENCHMARK(BM_ReadInKeyOrder_EncipheredOverPlain)->Arg(1000000);
IN_TURN_BENCHMARK(BM_ListByDeliver_EncipheredOverPlain)->Arg(1000000);
IN_TURN_BENCHMARK(BM_ReadInKeyOrder_PlainOverSqlite)->Arg(100000)->Arg(1000000);
IN_TURN_BENCHMARK(BM_ListByDeliver_PlainOverSqlite)->Arg(100000)->Arg(1000000);

BENCHMARK_MAIN();
