// B-tree index speed: 1,000,000 integer keys and 1,000,000 random
// 20-character text keys inserted in random order into a unique index over
// in-memory node blocks, then each looked up by its key; next to std::map
// over the same keys in the same order. Text keys are compared in the
// index's collation (the Czech order, through the engine's comparison, for
// both the index and the map) and in byte order (the ASCII sort order
// against std::map's own). The per_key counter is the time per key.
#include "db/udbIndexUnit.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int KeyCount = 1000000;
constexpr int TextLength = 20;

// The keys are built on the first call, which comes while a benchmark's arguments are evaluated
// and so before its timed loop. The index and the map then share the same vector and thus the same
// insertion order.
const std::vector<int32_t>& IntegerKeys() {
    static const std::vector<int32_t> keys = [] {
        // Steps of 7 from -1,000,000 up to 999,999 * 7 - 1,000,000 = 5,999,993 give distinct
        // values of both signs that fit int32_t, as the unique index needs.
        std::vector<int32_t> k(KeyCount);
        for (int i = 0; i < KeyCount; ++i)
            k[i] = i * 7 - KeyCount;
        // The fixed seed repeats the same order in each run, so results can be compared.
        std::shuffle(k.begin(), k.end(), std::mt19937(1));
        return k;
    }();
    return keys;
}

// Nothing checks for duplicates: with 52 letters in 20 places a repeat among a million keys is
// practically impossible.
const std::vector<std::string>& TextKeys() {
    static const std::vector<std::string> keys = [] {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // A fixed seed again. The remainder by 52 below keeps the array's closing NUL, its 53rd
        // element, out of the keys.
        std::mt19937 rng(2);
        std::vector<std::string> k(KeyCount, std::string(TextLength, ' '));
        for (std::string& text : k)
            for (char& c : text)
                c = letters[rng() % 52];
        return k;
    }();
    return keys;
}

// One unique index of a single key field over memory blocks, fed from a
// record that holds the field.
class TBenchIndex {
public:
    // Describes the key field, lets PrepareIndexDef work out the key layout, hands both to the
    // tree and only then creates and opens the root. The tree keeps pointers to io, root and
    // depth, so the object must stay where it was built.
    TBenchIndex(data::TFieldType type, udb::TSortOrder order) {
        io.BlockSize = udb::IndexNodeSize;
        udb::TKeyFields keys;
        udb::TKeyFieldItem& key = *keys.Add();
        key.FieldName = "key";
        key.DataType = type;
        key.IndexName = "bench";
        key.NullFlagOffset = udb::RecordHeaderSize;
        bool text = type == data::ftString;
        // The record is the header, a null flag byte, for text a two-byte length, then the value.
        // A text value thus starts at RecordHeaderSize + 3 and has 21 bytes, one more than the 20
        // letters.
        key.FieldSize = text ? TextLength + 1 : udb::CoreDataSize(type);
        key.SizeMarkerOffset = text ? udb::RecordHeaderSize + 1 : 0;
        key.RecBufOffset = udb::RecordHeaderSize + 1 + (text ? 2 : 0);
        udb::TInternalIndexDef def;
        def.IndexName = "bench";
        def.Unique = true;
        udb::PrepareIndexDef(def, keys);
        tree.KeyFields.Assign(keys);
        // Read from def only after PrepareIndexDef, which gets def with just its name and
        // uniqueness set.
        tree.KeyFields.NullBitmapSize = def.KeyDataOffset;
        tree.MaxKeySize = def.MaximumKeySize;
        tree.IOInterface = &io;
        // The sort order has no other use here than to choose this comparison.
        tree.CompareString = udb::CompareStringFor(order);
        tree.RootRef = &root;
        tree.DepthRef = &depth;
        tree.CreateRoot();
        tree.Open();
        valueOffset = key.RecBufOffset;
        sizeMarkerOffset = key.SizeMarkerOffset;
        record.assign(key.RecBufOffset + key.FieldSize, 0);
        // Set once for all keys, since SetKey writes only the value and, for text, its length.
        record[key.NullFlagOffset] = 1;
    }

    void SetKey(int32_t value) { std::memcpy(&record[valueOffset], &value, 4); }
    // The text must fit the field: the record ends with it, and no length is checked here.
    void SetKey(const std::string& text) {
        udb::StoreBlockWord(&record[sizeMarkerOffset], uint16_t(text.size()));
        std::memcpy(&record[valueOffset], text.data(), text.size());
    }
    // Needs SetKey first. The search comes before the insertion to place the tree at the key's
    // position; its result is ignored because each key is new.
    void Insert(uint32_t address) {
        tree.SetKeyFromRecord(record.data(), int32_t(record.size()));
        tree.SearchKey(udb::smEqual);
        tree.SetKeyAddress(address);
        tree.Insert();
    }
    // Returns 0 for a key that is not found, which no entry can be mistaken for because FillIndex
    // numbers addresses from 1.
    uint32_t Find() {
        tree.SetKeyFromRecord(record.data(), int32_t(record.size()));
        return tree.SearchKey(udb::smEqual) == 0 ? tree.GetRecordAddress() : 0;
    }

private:
    udb::TMemoryIOInterface io;
    udb::TBTree tree;
    uint32_t root = 0, depth = 0;
    int32_t valueOffset = 0, sizeMarkerOffset = 0;
    std::vector<uint8_t> record;
};

// The engine's collation as a strict order for std::map.
struct TCollationLess {
    // Only a negative result counts as less, so equal keys give false both ways, as std::map
    // requires. The lengths are passed apart, a's before the two flags and b's last.
    bool operator()(const std::string& a, const std::string& b) const {
        return udb::CompareAnsiKeys(reinterpret_cast<const uint8_t*>(a.data()),
                                    reinterpret_cast<const uint8_t*>(b.data()), int32_t(a.size()),
                                    false, false, int32_t(b.size())) < 0;
    }
};

void PerKey(benchmark::State& state) {
    // The rate is keys per second and kInvert turns it into seconds per key: one iteration of 0.5
    // s gives 2,000,000 keys/s, shown as 500 ns.
    state.counters["per_key"] =
        benchmark::Counter(double(KeyCount) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Key> void FillIndex(TBenchIndex& index, const std::vector<Key>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        index.SetKey(keys[i]);
        index.Insert(uint32_t(i + 1));
    }
}

template <class Key>
void IndexInsert(benchmark::State& state, data::TFieldType type, udb::TSortOrder order,
                 const std::vector<Key>& keys) {
    for (auto _ : state) {
        // Each iteration fills a new index; building and freeing it stay outside the measured
        // time.
        state.PauseTiming();
        auto index = std::make_unique<TBenchIndex>(type, order);
        state.ResumeTiming();
        FillIndex(*index, keys);
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
    PerKey(state);
}

template <class Key>
void IndexLookup(benchmark::State& state, data::TFieldType type, udb::TSortOrder order,
                 const std::vector<Key>& keys) {
    TBenchIndex index(type, order);
    // Filled before the loop, so only the lookups are timed.
    FillIndex(index, keys);
    for (auto _ : state) {
        // The addresses add up to 500,000,500,000, too much for 32 bits. Handing the sum to
        // DoNotOptimize keeps the lookups from being removed.
        uint64_t sum = 0;
        for (const Key& key : keys) {
            index.SetKey(key);
            sum += index.Find();
        }
        benchmark::DoNotOptimize(sum);
    }
    PerKey(state);
}

template <class Map, class Key>
void MapInsert(benchmark::State& state, const std::vector<Key>& keys) {
    for (auto _ : state) {
        Map map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.emplace(keys[i], uint32_t(i + 1));
        benchmark::DoNotOptimize(map.size());
        // Clearing while the clock is stopped leaves the map's destructor almost nothing to do
        // once it runs again.
        state.PauseTiming();
        map.clear();
        state.ResumeTiming();
    }
    PerKey(state);
}

template <class Map, class Key>
void MapLookup(benchmark::State& state, const std::vector<Key>& keys) {
    // The lookups dereference find() without a test for end(), which holds only because the map is
    // filled from the same keys.
    Map map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.emplace(keys[i], uint32_t(i + 1));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const Key& key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    PerKey(state);
}

using TIntegerMap = std::map<int32_t, uint32_t>;
using TCollatedMap = std::map<std::string, uint32_t, TCollationLess>;
using TByteMap = std::map<std::string, uint32_t>;

void BM_Index_InsertInteger(benchmark::State& s) {
    IndexInsert(s, data::ftInteger, udb::soANSI, IntegerKeys());
}
void BM_Map_InsertInteger(benchmark::State& s) {
    MapInsert<TIntegerMap>(s, IntegerKeys());
}
void BM_Index_LookupInteger(benchmark::State& s) {
    IndexLookup(s, data::ftInteger, udb::soANSI, IntegerKeys());
}
void BM_Map_LookupInteger(benchmark::State& s) {
    MapLookup<TIntegerMap>(s, IntegerKeys());
}
void BM_Index_InsertTextCollated(benchmark::State& s) {
    IndexInsert(s, data::ftString, udb::soANSI, TextKeys());
}
void BM_Map_InsertTextCollated(benchmark::State& s) {
    MapInsert<TCollatedMap>(s, TextKeys());
}
void BM_Index_LookupTextCollated(benchmark::State& s) {
    IndexLookup(s, data::ftString, udb::soANSI, TextKeys());
}
void BM_Map_LookupTextCollated(benchmark::State& s) {
    MapLookup<TCollatedMap>(s, TextKeys());
}
void BM_Index_InsertTextBytes(benchmark::State& s) {
    IndexInsert(s, data::ftString, udb::soASCII, TextKeys());
}
// std::string compares bytes as unsigned values, so "B" (66) comes before "a" (97).
void BM_Map_InsertTextBytes(benchmark::State& s) {
    MapInsert<TByteMap>(s, TextKeys());
}
void BM_Index_LookupTextBytes(benchmark::State& s) {
    IndexLookup(s, data::ftString, udb::soASCII, TextKeys());
}
void BM_Map_LookupTextBytes(benchmark::State& s) {
    MapLookup<TByteMap>(s, TextKeys());
}

} // namespace

// One iteration is already a million operations. Without the fixed count the library could call a
// function again with more iterations, and the lookups would refill their index or map each time.
#define INDEX_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)
INDEX_BENCH(BM_Index_InsertInteger);
INDEX_BENCH(BM_Map_InsertInteger);
INDEX_BENCH(BM_Index_LookupInteger);
INDEX_BENCH(BM_Map_LookupInteger);
INDEX_BENCH(BM_Index_InsertTextCollated);
INDEX_BENCH(BM_Map_InsertTextCollated);
INDEX_BENCH(BM_Index_LookupTextCollated);
INDEX_BENCH(BM_Map_LookupTextCollated);
INDEX_BENCH(BM_Index_InsertTextBytes);
INDEX_BENCH(BM_Map_InsertTextBytes);
INDEX_BENCH(BM_Index_LookupTextBytes);
INDEX_BENCH(BM_Map_LookupTextBytes);

BENCHMARK_MAIN();
