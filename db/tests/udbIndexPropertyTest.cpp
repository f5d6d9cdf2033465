// Random inserts and deletes on a non-unique index of each key type, on disk
// and in memory, against a std::multiset ordered the same way. Every thousand
// steps the tree's invariants are checked (see TTreeWalk), record numbers and
// addresses are translated both ways, every search mode is compared with the
// model, and at the end the emptied tree holds its root block only.
#include "udbIndexTestSupport.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <set>

using namespace udb;
using namespace udbtest;

namespace {

// The first 60000 steps insert with a chance of 65 in 100 and gain about 0.3 entries a step, so
// the tree peaks near 18000. The last 40000 lose about as many a step and leave roughly 6000 for
// the closing drain.
constexpr int StepCount = 100000;
constexpr int CheckEvery = 1000;

struct TTypeCase {
    const char* Name;
    TFieldSpec Spec;
    TSortOrder Order = soANSI;
};

// A key value as the record stores it; no value is null.
using TValue = std::optional<std::string>;

// Id serves both as the hidden record identifier in the key and as the address the tree stores, so
// a position in the model can be compared with what the tree answers.
struct TModelEntry {
    TValue Value;
    uint32_t Id;
};

template <class T> std::string Bytes(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
// Copying rather than casting the pointer keeps the read valid at any alignment. The string must
// hold at least sizeof(T) bytes.
template <class T> T FromBytes(const std::string& b) {
    T v;
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}
template <class T> int Order(const std::string& a, const std::string& b) {
    // Two comparisons instead of a subtraction, which would overflow for INT32_MIN against
    // INT32_MAX. Here that pair gives 0 - 1 = -1.
    T x = FromBytes<T>(a), y = FromBytes<T>(b);
    return (x > y) - (x < y);
}
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The order of the model: null before every value, then by type, reversed
// for a descending field.
int CompareValues(const TTypeCase& c, const TValue& a, const TValue& b) {
    int r;
    if (!a || !b) {
        // Two nulls give 0 and count as equal; a null against a value gives 0 - 1 = -1.
        r = int(bool(a)) - int(bool(b));
    } else {
        auto pa = reinterpret_cast<const uint8_t*>(a->data());
        auto pb = reinterpret_cast<const uint8_t*>(b->data());
        // Lengths are in bytes for wide text too, so three UTF-16 units count as 6.
        int32_t la = int32_t(a->size()), lb = int32_t(b->size());
        bool ci = c.Spec.CaseInsensitive;
        switch (c.Spec.Type) {
        case data::ftString:
            r = Sign(c.Order == soANSI ? CompareAnsiKeys(pa, pb, la, false, ci, lb)
                                       : CompareAsciiKeys(pa, pb, la, false, ci, lb));
            break;
        case data::ftWideString:
            r = Sign(CompareWideKeys(pa, pb, la, false, ci, lb));
            break;
        case data::ftSmallint:
            r = Order<int16_t>(*a, *b);
            break;
        case data::ftWord:
            r = Order<uint16_t>(*a, *b);
            break;
        case data::ftInteger:
        case data::ftAutoInc:
            r = Order<int32_t>(*a, *b);
            break;
        case data::ftBoolean:
            r = Order<uint8_t>(*a, *b);
            break;
        case data::ftBCD:
            r = Order<int64_t>(*a, *b);
            break;
        default:
            r = Order<double>(*a, *b);
            break;
        }
    }
    // The reversal comes last and so covers nulls as well: in a descending field the -1 of null
    // against a value becomes 1, and nulls sort after the values.
    return c.Spec.Descending ? -r : r;
}

// Values from small domains, so that equal keys are common, with a few
// extremes and about one null in twenty-five.
TValue RandomValue(const TTypeCase& c, std::mt19937& rng) {
    // Answers 0 to n - 1, so n must be positive. Each call advances the shared generator, so
    // adding or removing a call changes the rest of the run.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    if (pick(25) == 0) return std::nullopt;
    bool extreme = pick(50) == 0;
    switch (c.Spec.Type) {
    case data::ftSmallint:
        // Ordinary values run from -300 to 300. With up to some 18000 live entries, each of these
        // 601 values is held by about thirty of them.
        return Bytes<int16_t>(extreme ? (pick(2) ? INT16_MIN : INT16_MAX) : pick(601) - 300);
    case data::ftWord:
        return Bytes<uint16_t>(extreme ? 65535 : pick(700));
    case data::ftInteger:
        return Bytes<int32_t>(extreme ? (pick(2) ? INT32_MIN : INT32_MAX) : pick(4001) - 2000);
    case data::ftAutoInc:
        return Bytes<int32_t>(pick(5000));
    case data::ftBoolean:
        // Two values and null share thousands of entries, so the order within the tree rests
        // almost wholly on the hidden identifier.
        return Bytes<uint8_t>(pick(2));
    case data::ftBCD:
        return Bytes<int64_t>(int64_t(pick(20001) - 10000) * 125);
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
        // Quarters from -500 to 500 are exact in binary, so equal picks are equal bytes and no
        // rounding blurs the comparison.
        return Bytes<double>(extreme ? (pick(2) ? -1e300 : 1e300) : (pick(4001) - 2000) * 0.25);
    case data::ftString: {
        static const std::string czech = rtl::Utf8ToAnsi("aAábcCčČdhHzžŽ");
        // The conditional yields a temporary string in either case, a copy of the static one or
        // the new one; binding it to a const reference keeps it alive to the end of the block.
        const std::string& letters = c.Order == soANSI ? czech : std::string("abcdeABCDE");
        // Lengths are 0 to 4 bytes, or 15 to 20 for an extreme, and must stay within the field's
        // TextSize, since the harness copies them without a bound. Length 0 is an empty text with
        // its null flag set to 1, distinct from null.
        std::string text(extreme ? 15 + pick(6) : pick(5), ' ');
        for (char& ch : text)
            ch = letters[pick(int(letters.size()))];
        return text;
    }
    case data::ftWideString: {
        static const std::u16string letters = u"aAbčČřŘžŽ€ü";
        std::u16string text(pick(5), u' ');
        for (char16_t& ch : text)
            ch = letters[pick(int(letters.size()))];
        return std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    }
    default:
        ADD_FAILURE() << "no values for this type";
        return std::nullopt;
    }
}

// Stored keys are built from record bytes, search keys from these variants. Both routes must lead
// to the same key, or an equal search misses an entry that is there.
rtl::TVariant ToVariant(const TTypeCase& c, const TValue& v) {
    if (!v) return rtl::TVariant::Null();
    switch (c.Spec.Type) {
    case data::ftSmallint:
        return rtl::TVariant(int32_t(FromBytes<int16_t>(*v)));
    case data::ftWord:
        return rtl::TVariant(int32_t(FromBytes<uint16_t>(*v)));
    case data::ftInteger:
    case data::ftAutoInc:
        return rtl::TVariant(FromBytes<int32_t>(*v));
    case data::ftBoolean:
        return rtl::TVariant(FromBytes<uint8_t>(*v) != 0);
    case data::ftBCD:
        // The stored integer counts ten-thousandths: 125 becomes 0.0125.
        return rtl::TVariant(double(FromBytes<int64_t>(*v)) / 10000.0);
    case data::ftString:
        return rtl::TVariant(*v);
    case data::ftWideString:
        return rtl::TVariant(
            std::u16string(reinterpret_cast<const char16_t*>(v->data()), v->size() / 2));
    default:
        return rtl::TVariant(FromBytes<double>(*v));
    }
}

class IndexProperty : public ::testing::TestWithParam<std::tuple<TTypeCase, bool>> {
protected:
    // The tree's order: by value, equal values by the hidden identifier.
    struct TLess {
        // A pointer, so that the comparator stays assignable; it refers to the test parameter,
        // which outlives the model.
        const TTypeCase* Case;
        bool operator()(const TModelEntry& a, const TModelEntry& b) const {
            int c = CompareValues(*Case, a.Value, b.Value);
            return c < 0 || (c == 0 && a.Id < b.Id);
        }
    };

    const TTypeCase& Case() const { return std::get<0>(GetParam()); }

    std::vector<uint8_t> RecordOf(const TModelEntry& e) {
        std::vector<uint8_t> record = h->NewRecord(e.Id);
        // A null leaves the flag and data zeroed by NewRecord. Building the record again from the
        // same entry gives the same bytes, which is how Remove finds the key that Insert added.
        if (e.Value) h->Set(record, 0, e.Value->data(), int32_t(e.Value->size()));
        return record;
    }

    // A vector gives positions by index, which the multiset's iterators cannot do cheaply;
    // position i corresponds to record number i + 1.
    std::vector<TModelEntry> Sorted() const { return {model->begin(), model->end()}; }

    void Insert(const TModelEntry& e) {
        ASSERT_EQ(h->Add(RecordOf(e)), 0);
        model->insert(e);
        live.push_back(e);
    }

    void Remove(size_t at) {
        // The entry is copied first because its slot is then overwritten by the last one. This
        // keeps removal from live constant in time, and the order of live does not matter.
        TModelEntry e = live[at];
        live[at] = live.back();
        live.pop_back();
        ASSERT_TRUE(h->Remove(RecordOf(e))) << "id " << e.Id;
        // Erasing by key removes all equivalent entries; identifiers are unique, so exactly one
        // must go.
        ASSERT_EQ(model->erase(e), 1u);
    }

    // Where a search in each mode must land by the visible field alone: an
    // index into the sorted model, or -1 for none.
    static int Expected(int mode, int lower, int upper, int n, bool equalAtLower) {
        // With values 10, 20, 20, 30 and a probe of 20, lower is 1 and upper is 3: less gives 0,
        // less or equal 2, equal 1, greater or equal 1, greater 3. Among duplicates, equal lands
        // on the first and less or equal on the last.
        switch (mode) {
        case smLess:
            return lower - 1;
        case smLessOrEqual:
            return upper - 1;
        case smEqual:
            return equalAtLower ? lower : -1;
        case smGreaterOrEqual:
            return lower < n ? lower : -1;
        case smGreater:
            return upper < n ? upper : -1;
        default: // nearest: the first not less, else the last
            return lower < n ? lower : n - 1;
        }
    }

    void CheckSearches(const std::vector<TModelEntry>& sorted) {
        int n = int(sorted.size());
        TSearchModifier visible;
        visible.Active = true; // no count: the fields before the hidden one
        for (int probe = 0; probe < 8; ++probe) {
            // The first two probes take a value that is present, so the equal branch is sure to be
            // exercised; the other six may be absent.
            TValue value = probe < 2 && n ? sorted[rng() % n].Value : RandomValue(Case(), rng);
            // Less means earlier in index order, so for a descending field it selects the larger
            // values.
            auto less = [&](const TModelEntry& e) {
                return CompareValues(Case(), e.Value, value) < 0;
            };
            auto notAfter = [&](const TModelEntry& e) {
                return CompareValues(Case(), e.Value, value) <= 0;
            };
            int lower =
                int(std::partition_point(sorted.begin(), sorted.end(), less) - sorted.begin());
            int upper =
                int(std::partition_point(sorted.begin(), sorted.end(), notAfter) - sorted.begin());
            for (int mode = smLess; mode <= smNearest; ++mode) {
                SCOPED_TRACE("mode " + std::to_string(mode));
                // The key is set anew for each mode, so no search depends on what the one before
                // left in it.
                h->Tree.SetKeyFromVariants({ToVariant(Case(), value)});
                int32_t r = h->Tree.SearchKey(mode, &visible);
                int expected = Expected(mode, lower, upper, n, lower < upper);
                // Where nothing should be found, any nonzero result is accepted and the position
                // is not examined.
                if (expected < 0) {
                    EXPECT_NE(r, 0);
                    continue;
                }
                ASSERT_EQ(r, 0);
                EXPECT_EQ(h->Tree.GetRecordAddress(), sorted[expected].Id);
                EXPECT_EQ(h->Tree.GetRecNo(), expected + 1);
            }
        }
    }

    void CheckRecordNumbers(const std::vector<TModelEntry>& sorted) {
        // The list must not be empty: the modulo below and front() and back() need an entry. Check
        // returns before this call when it is.
        int n = int(sorted.size());
        std::vector<int> numbers{1, n};
        for (int i = 0; i < 20; ++i)
            numbers.push_back(1 + int(rng() % unsigned(n)));
        for (int k : numbers) {
            const TModelEntry& e = sorted[k - 1];
            EXPECT_EQ(h->Tree.GetAddressOfRecNo(k), e.Id) << "record number " << k;
            h->Tree.SetKeyFromRecord(RecordOf(e).data(), h->RecordSize);
            // Without a modifier the hidden identifier takes part in the comparison, so this finds
            // the very entry among its duplicates, not just the first of them.
            ASSERT_EQ(h->Tree.SearchKey(smEqual), 0);
            EXPECT_EQ(h->Tree.GetRecNo(), k);
        }
        // Numbers out of range are expected to clamp to the nearest end: 0 to the first entry, n +
        // 7 to the last.
        EXPECT_EQ(h->Tree.GetAddressOfRecNo(0), sorted.front().Id);
        EXPECT_EQ(h->Tree.GetAddressOfRecNo(n + 7), sorted.back().Id);
    }

    // Steps from the first entry to the last and back.
    void CheckMoves(const std::vector<uint32_t>& ids, const std::vector<TModelEntry>& sorted) {
        std::vector<uint32_t> forward, backward;
        h->Tree.SetKeyFromRecord(RecordOf(sorted.front()).data(), h->RecordSize);
        ASSERT_EQ(h->Tree.SearchKey(smEqual), 0);
        do
            forward.push_back(h->Tree.GetRecordAddress());
        while (h->Tree.Next());
        // Starts where the forward loop stopped, so it also requires that a failed Next leaves the
        // tree on the last entry.
        do
            backward.push_back(h->Tree.GetRecordAddress());
        while (h->Tree.Prior());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, ids);
        EXPECT_EQ(backward, ids);
    }

    void Check(int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<TModelEntry> sorted = Sorted();
        std::vector<uint32_t> ids;
        for (const TModelEntry& e : sorted)
            ids.push_back(e.Id);
        // Fatal on a mismatch, because the checks below would only repeat the failure in less
        // telling ways.
        ASSERT_EQ(TTreeWalk(h->Tree, storage->IO()).Run(), ids);
        // The root must keep its block address through all growth and shrinking.
        EXPECT_EQ(h->Root, root);
        EXPECT_EQ(h->Tree.RecordCount(true), int32_t(sorted.size()));
        if (sorted.empty()) return;
        CheckRecordNumbers(sorted);
        CheckSearches(sorted);
        if (step % (10 * CheckEvery) == 0) CheckMoves(ids, sorted);
        // As after another process wrote: every node is read again.
        h->Tree.InvalidateNodes();
    }

    // Declared before the harness so that it is destroyed after it: the tree holds a pointer to
    // this storage's block interface.
    std::unique_ptr<TIndexStorage> storage;
    std::unique_ptr<TIndexHarness> h;
    std::unique_ptr<std::multiset<TModelEntry, TLess>> model;
    // The same entries as the model, in no order, so that a random victim is picked by index.
    std::vector<TModelEntry> live;
    uint32_t root = 0;
    // The fixed seed makes a failing step recur at the same number on the next run.
    std::mt19937 rng{20240611};
};

TEST_P(IndexProperty, RandomInsertsAndDeletesKeepTheTreeEqualToTheModel) {
    storage = std::make_unique<TIndexStorage>(std::get<1>(GetParam()));
    h = std::make_unique<TIndexHarness>(std::vector<TFieldSpec>{Case().Spec}, storage->IO(),
                                        Case().Order, false);
    model = std::make_unique<std::multiset<TModelEntry, TLess>>(TLess{&Case()});
    root = h->Root;
    uint32_t nextId = 1;
    uint32_t deepest = 1;
    for (int step = 1; step <= StepCount; ++step) {
        // Grow for the first three fifths, then shrink.
        unsigned insertPercent = step <= StepCount * 3 / 5 ? 65 : 35;
        // The empty test comes first, as a modulo by a size of zero in the other branch would be
        // undefined.
        if (live.empty() || rng() % 100 < insertPercent)
            Insert({RandomValue(Case(), rng), nextId++});
        else
            Remove(rng() % live.size());
        // A failed ASSERT returns from its helper alone, so the loop has to ask for itself whether
        // to stop.
        if (HasFatalFailure()) return;
        // Sampled at each step, since the drained tree is back at depth 1 and no longer shows how
        // deep it was.
        deepest = std::max(deepest, h->Depth);
        if (step % CheckEvery == 0) {
            Check(step);
            if (HasFatalFailure()) return;
        }
    }
    while (!live.empty()) {
        Remove(rng() % live.size());
        if (HasFatalFailure()) return;
    }
    Check(0);
    // Guards the test itself: had the root never split, splits and merges would have gone untried.
    EXPECT_GE(deepest, 2u);
    EXPECT_EQ(h->Depth, 1u);
    std::vector<uint32_t> blocks;
    storage->IO().ListAllocatedBlocks(blocks);
    EXPECT_EQ(blocks, std::vector<uint32_t>{root}) << "merged nodes were not all released";
}

// The braces give type, text size in bytes, descending and case-insensitive, then the text order
// outside them. A size of 60 for wide text means 30 UTF-16 units.
const TTypeCase TypeCases[] = {
    {"Smallint", {data::ftSmallint}},
    {"WordDescending", {data::ftWord, 0, true}},
    {"Integer", {data::ftInteger}},
    {"AutoIncDescending", {data::ftAutoInc, 0, true}},
    {"Boolean", {data::ftBoolean}},
    {"Float", {data::ftFloat}},
    {"CurrencyDescending", {data::ftCurrency, 0, true}},
    {"BCD", {data::ftBCD}},
    {"Date", {data::ftDate}},
    {"TimeDescending", {data::ftTime, 0, true}},
    {"DateTime", {data::ftDateTime}},
    // A wide text field makes entries of 137 bytes: deep trees.
    {"StringAnsi", {data::ftString, 120}},
    {"StringAsciiCaseInsensitiveDescending", {data::ftString, 30, true, true}, soASCII},
    {"WideStringCaseInsensitive", {data::ftWideString, 60, false, true}},
};

// Fourteen cases, each in memory and on disk, make 28 tests.
INSTANTIATE_TEST_SUITE_P(EachKeyType, IndexProperty,
                         ::testing::Combine(::testing::ValuesIn(TypeCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Test names must be unique and made of letters, digits or
                             // underscores, so each case needs its own plain Name; the first
                             // becomes SmallintInMemory and SmallintOnDisk.
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "OnDisk" : "InMemory");
                         });

} // namespace
