/*
 * Exercises the database's shared building blocks with GoogleTest: LIKE matching, key comparison,
 * hashes and lists, small text helpers, and the tables that map addresses to places and kept
 * entries. The comparison tests pass UTF-8 literals through Ansi, which converts them to
 * windows-1250 bytes, or hand UTF-16 text to Wide, so both orders can be checked on the same
 * words. Several container tests work in phases on one object, filling it, looking up, removing or
 * clearing and looking up again, so the order of their statements matters. Two tests also touch
 * process-wide state: the locale, which is put back, and errno.
 */
#include "db/udbCommon.h"
#include "db/udbAddressPlaces.h"
#include "db/udbKeptEntries.h"
#include "db/udbLockMgrUnit.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <clocale>
#include <gtest/gtest.h>

using namespace udb;

namespace {

// The pointer refers to the string's own buffer, so the string must outlive the comparison;
// callers therefore keep the converted keys in named variables.
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Compares two windows-1250 texts (given in UTF-8) in the ANSI order.
int Ansi(const std::string& a, const std::string& b, bool ignoreCase = false,
         bool partial = false) {
    // Lengths are taken after the conversion, because a Czech letter is two bytes in UTF-8 but one
    // in windows-1250. The first key's length goes before the two flags and the second key's
    // length comes last.
    std::string x = rtl::Utf8ToAnsi(a), y = rtl::Utf8ToAnsi(b);
    return CompareAnsiKeys(Bytes(x), Bytes(y), static_cast<int32_t>(x.size()), partial, ignoreCase,
                           static_cast<int32_t>(y.size()));
}

// Key lengths are counted in bytes, not characters, hence the doubling: u"ab" is passed with
// length 4.
int Wide(const std::u16string& a, const std::u16string& b, bool ignoreCase = false,
         bool partial = false) {
    return CompareWideKeys(reinterpret_cast<const uint8_t*>(a.data()),
                           reinterpret_cast<const uint8_t*>(b.data()),
                           static_cast<int32_t>(a.size() * 2), partial, ignoreCase,
                           static_cast<int32_t>(b.size() * 2));
}

// Reduces a comparison result to -1, 0 or 1, so that two comparers can be checked for the same
// order without having to return the same magnitude.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

// In the "m%iss%pi" case the first "%" takes nothing, "iss" follows the "m", the second "%" takes
// "issip" and "pi" ends the text. With "%x" at the end no split works, so the matcher has to run
// out of choices and report false.
TEST(MatchLike, PatternCases) {
    struct {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        {"abc", "a%", true},
        {"abc", "_b_", true},
        {"abc", "A%", false},
        {"", "%", true},
        {"", "%%", true}, // a trailing "%%" matches the empty rest
        {"abc", "abc%%", true},
        {"abc", "%c", true},
        {"abc", "%b", false},
        {"abc", "a%c%", true},
        {"abc", "____", false},
        {"", "", true},
        {"a", "", false},
        {"", "_", false},
        {"aXbXc", "%X%X%", true},
        {"mississippi", "m%iss%pi", true},
        {"mississippi", "m%iss%x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchLike(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
}

// The escape character is passed separately and takes away the wildcard meaning of what follows
// it. In the last case "%50!%" first fits the "50%" after the "x", but "y50%" is left over, so the
// leading "%" must stretch to "x50%y" before the match reaches the end of the text.
TEST(MatchLike, EscapeCharacterMakesTheNextCharacterLiteral) {
    struct {
        const char *text, *pattern;
        char escape;
        bool match;
    } cases[] = {
        {"50%", "50!%", '!', true},
        {"500", "50!%", '!', false},
        {"50% off", "50!%%", '!', true},
        {"a_b", "%!_%", '!', true},
        {"ab", "%!_%", '!', false},
        {"a!b", "a!!b", '!', true},
        {"ab", "a!b", '!', true}, // an escaped ordinary character is itself
        {"a!", "a!", '!', true},  // a final escape character stands for itself
        {"a%", "a%%", '%', true}, // "%" as escape: "%%" is a literal "%"
        {"ab", "a%%", '%', false},
        {"x50%y50%", "%50!%", '!', true}, // backtracking over escaped elements
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchLike(c.text, c.pattern, c.escape), c.match)
            << c.text << " LIKE " << c.pattern << " ESCAPE " << c.escape;
}

// Six "%a" groups over 200000 letters could be placed in an enormous number of ways, and the
// missing "b" forces a plain backtracking matcher to try them all. One recursion level per
// character could also exhaust the stack. The test finishes in reasonable time only if neither
// happens.
TEST(MatchLike, LongMemosDoNotRecurseOrExplode) {
    std::string memo(200000, 'a');
    EXPECT_FALSE(MatchLike(memo, "%a%a%a%a%a%a%b"));
    EXPECT_TRUE(MatchLike(memo + "b", "%a%a%a%a%a%a%b"));
    EXPECT_TRUE(MatchLike(memo, "%%%%%%"));
}

// With the partial flag a first key that is a prefix of the second counts as equal, which is how
// "ab" finds "abc"; without it the shorter key sorts first.
TEST(KeyCompare, PrefixesAndPartialComparison) {
    EXPECT_LT(Ansi("ab", "abc"), 0);
    EXPECT_EQ(Ansi("ab", "abc", false, true), 0);
    EXPECT_GT(Ansi("abc", "ab"), 0);
    EXPECT_EQ(Ansi("abc", "abc"), 0);
    const std::string ab = "ab", abc = "abc";
    // The 2 is the length of "ab" and the 3 that of "abc". Only the partial flag differs from the
    // next call, and it turns "less" into "equal".
    EXPECT_LT(CompareAsciiKeys(Bytes(ab), Bytes(abc), 2, false, false, 3), 0);
    EXPECT_EQ(CompareAsciiKeys(Bytes(ab), Bytes(abc), 2, true, false, 3), 0);
    const std::string upper = "ABC";
    EXPECT_EQ(CompareAsciiKeys(Bytes(upper), Bytes(abc), 3, false, true, 3), 0);
    EXPECT_LT(CompareAsciiKeys(Bytes(upper), Bytes(abc), 3, false, false, 3), 0);
    EXPECT_EQ(CompareFloat(1.5, 2), -1);
    EXPECT_EQ(CompareFloat(2, 1.5), 1);
    // The two zeros differ in their sign bit but must compare equal, so the comparison has to be
    // numeric and not bytewise.
    EXPECT_EQ(CompareFloat(0, -0.0), 0);
}

TEST(KeyCompare, AnsiOrderIsCzechAndCaseRulesFollowTheIndex) {
    // Czech: "ch" is a letter after "h", "č" follows "c", "ř" follows "r".
    EXPECT_LT(Ansi("hrad", "chata"), 0);
    // The second letters would give the opposite order, "u" coming after "a", so this holds only
    // if "č" is a letter of its own and not an accented "c". The "rys" and "zebra" pairs below are
    // built the same way.
    EXPECT_LT(Ansi("cukr", "čaj"), 0);
    EXPECT_LT(Ansi("čaj", "dům"), 0);
    EXPECT_LT(Ansi("rys", "řeka"), 0);
    EXPECT_LT(Ansi("zebra", "žába"), 0);
    EXPECT_EQ(Ansi("ŽLUŤOUČKÝ", "žluťoučký", true), 0);
    EXPECT_NE(Ansi("ŽLUŤOUČKÝ", "žluťoučký", false), 0);
    EXPECT_NE(Ansi("kůň", "kun", true), 0); // accents count even without case
    EXPECT_EQ(Ansi("ABC", "abc", true), 0); // finds ABC with the search text abc
}

// Compares the same pair under two process locales. "chata" must come after "hrad" in both,
// although plain byte order would put "c" before "h"; keys ordered differently from run to run
// would no longer be found in a stored index.
TEST(KeyCompare, OrderDoesNotFollowTheProcessLocale) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    // Copied because the text setlocale returns may be overwritten by the later setlocale calls,
    // and it is needed at the end to restore the locale.
    std::string previous = saved ? saved : "C";
    std::setlocale(LC_ALL, "C");
    int inC = Ansi("chata", "hrad");
    std::setlocale(LC_ALL, "C.UTF-8");
    int inUtf8 = Ansi("chata", "hrad");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_GT(inC, 0);
    EXPECT_EQ(inC, inUtf8);
    EXPECT_STREQ(UdbCollationName, "cs");
    EXPECT_NE(UdbCollationVersion(), 0u);
}

TEST(KeyCompare, WideKeysCompareInUnicode) {
    // Both become "?" in windows-1250; Unicode keeps them apart.
    EXPECT_LT(Wide(u"\u03B1", u"\u03B2"), 0);
    EXPECT_LT(Wide(u"\u4E00", u"\u4E8C"), 0);
    EXPECT_LT(Wide(u"hrad", u"chata"), 0);
    EXPECT_EQ(Wide(u"Řeka", u"řeka", true), 0);
    EXPECT_LT(Wide(u"ab", u"abc"), 0);
    EXPECT_EQ(Wide(u"ab", u"abc", false, true), 0);
    // Odd byte offsets are fine: keys sit unaligned in node buffers.
    std::string a = std::string("x") + std::string("a\0b\0", 4),
                b = std::string("x") + std::string("a\0c\0", 4);
    // The + 1 skips the "x" that shifts the keys. Each key is two UTF-16 units in little-endian
    // order, 4 bytes, and its strings were built with an explicit length because a zero byte would
    // otherwise end them early.
    EXPECT_LT(CompareWideKeys(Bytes(a) + 1, Bytes(b) + 1, 4, false, false, 4), 0);
}

// Compares all 64 ordered pairs of the eight words, each word with itself included, so equality
// and both directions are covered. Only the signs have to agree.
TEST(KeyCompare, AnsiAndWideAgreeOnTheOrderOfCzechWords) {
    std::vector<std::string> words = {"auto", "Čech",  "cesta", "chléb",
                                      "hora", "Ítaka", "řád",   "rada"};
    for (const auto& x : words)
        for (const auto& y : words)
            EXPECT_EQ(Sign(Ansi(x, y)), Sign(Wide(rtl::Utf8ToUtf16(x), rtl::Utf8ToUtf16(y))))
                << x << " " << y;
}

// Fills the hash to its limit with 4-byte integer keys, each value being ten times its key, so key
// 417 must give 4170.
TEST(UdbBaseHash, CapacityAndShortKeys) {
    TUdbBaseHash hash(1000, 8, 1000);
    for (int32_t i = 0; i < 1000; ++i)
        hash.Add(&i, 4, i * 10);
    EXPECT_TRUE(hash.IsFull());
    EXPECT_THROW(hash.Add("x", 1, 0), EAssertionFailed);
    int32_t key = 417;
    ASSERT_NE(hash.Find(&key, 4), nullptr);
    EXPECT_EQ(hash.Find(&key, 4)->Value, 4170);
    // Removing one entry must make room again: the hash stops being full and the same key can be
    // added with a new value.
    hash.Remove(&key, 4);
    EXPECT_EQ(hash.Find(&key, 4), nullptr);
    EXPECT_FALSE(hash.IsFull());
    hash.Add(&key, 4, 1);
    EXPECT_EQ(hash.Find(&key, 4)->Value, 1);
    // A third argument larger than the first, 20 against 10, is rejected by the constructor.
    EXPECT_THROW(TUdbBaseHash(10, 8, 20), EAssertionFailed);

    // Length is part of the key, so "ab" does not find "abc". A nine-byte key, longer than the 8
    // given here, is simply not found and raises nothing.
    TUdbBaseHash names(16, 8, 4);
    names.Add("abc", 3, 7);
    EXPECT_NE(names.Find("abc", 3), nullptr);
    EXPECT_EQ(names.Find("ab", 2), nullptr);
    EXPECT_EQ(names.Find("abcdefghi", 9), nullptr);
}

namespace {
// Makes AddItem callable from the tests, which need bare items without a real collection around
// them.
class TTestCollection : public THashCollection {
public:
    THashCollectionItem& Add() { return AddItem(); }
};
} // namespace

TEST(HashCollection, FindsItemsAndGrowsPastTheFirstHash) {
    TTestCollection items;
    for (uint32_t i = 0; i < 1500; ++i)
        items.Add().SetKey({0, i * 4096});
    EXPECT_EQ(items.Count(), 1500);
    THashCollectionItem* found = items.FindByKey({0, 1234 * 4096});
    ASSERT_NE(found, nullptr);
    // Compares addresses, so the lookup must return the very item stored at that position and not
    // one with an equal key.
    EXPECT_EQ(found, &items.GetItem(1234));
    EXPECT_EQ(items.FindByKey({1, 1234 * 4096}), nullptr);
    // Takes away only the hash entry. The pointer stays usable for GetInHash, but a lookup by key
    // no longer reaches the item.
    items.RemoveFromHash(*found);
    EXPECT_FALSE(found->GetInHash());
    EXPECT_EQ(items.FindByKey({0, 1234 * 4096}), nullptr);
    items.ClearAll();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.FindByKey({0, 0}), nullptr);
}

// The item whose key fills the hash is entered once, not once by the
// rebuild and again by itself: moved to a new key it leaves nothing behind.
TEST(HashCollection, ItemsMovedToNewKeysLeaveNoStaleEntries) {
    TTestCollection items;
    for (uint32_t i = 0; i < 2500; ++i)
        items.Add().SetKey({0, i});
    for (int32_t i = 0; i < items.Count(); ++i) {
        THashCollectionItem& item = items.GetItem(i);
        // The entry is taken out while the item still has its old key; SetKey then enters it under
        // the new one, as the lookups below confirm.
        items.RemoveFromHash(item);
        item.SetKey({1, uint32_t(i)});
    }
    for (uint32_t i = 0; i < 2500; ++i) {
        EXPECT_EQ(items.FindByKey({0, i}), nullptr) << i;
        EXPECT_EQ(items.FindByKey({1, i}), &items.GetItem(int32_t(i)));
    }
}

TEST(Lists, SortedListSearchesBinaryOnlyAbove100Items) {
    // Returns -1, 0 or 1: when a is not less than b, the result of a > b converts to 0 or 1.
    auto byValue = [](intptr_t a, intptr_t b) { return a < b ? -1 : a > b; };
    // One hundred values, 800 down to 8, are left unsorted by Prepare, so 8 is found at the last
    // place, 99. Adding 0 makes 101, Prepare now sorts, and 8 moves to place 1, right after 0.
    TSortedList list;
    for (int i = 100; i > 0; --i)
        list.Add(i * 8);
    list.Prepare(byValue);
    EXPECT_FALSE(list.Sorted);
    EXPECT_EQ(list.Find(8), 99);
    list.Add(0);
    list.Prepare(byValue);
    EXPECT_TRUE(list.Sorted);
    EXPECT_EQ(list.Find(8), 1);
    EXPECT_EQ(list.Find(9), -1);
    list.Add(4); // out of order: binary search is off until the next Prepare
    EXPECT_FALSE(list.Sorted);
    // The late 4 stays at the end, at place 101, and is still found there because the search falls
    // back to a linear scan.
    EXPECT_EQ(list.Find(4), 101);

    TCompoundList pairs;
    pairs.Add(5, 50);
    pairs.Add(3, 30);
    EXPECT_EQ(pairs.Count(), 2);
    EXPECT_EQ(pairs.IndexOfKey(3), 1);
    EXPECT_EQ(pairs.ValueAt(1), 30);
    // Adding a value without its key leaves three values against two keys. Count refuses such a
    // list, while Clear brings both sides back to empty.
    pairs.Values.push_back(1);
    EXPECT_THROW(pairs.Count(), rtl::Exception);
    pairs.Clear();
    EXPECT_EQ(pairs.Count(), 0);
}

TEST(Sizes, CoreDataSizeAndHeaderBlockSize) {
    EXPECT_EQ(CoreDataSize(data::ftString), 2);
    EXPECT_EQ(CoreDataSize(data::ftWideString), 2);
    EXPECT_EQ(CoreDataSize(data::ftAutoInc), 4);
    EXPECT_EQ(CoreDataSize(data::ftBoolean), 1);
    EXPECT_EQ(CoreDataSize(data::ftDateTime), 8);
    // An unsupported type must throw, so FAIL marks the path where the call returns. The message
    // is compared in full, including the type's name.
    try {
        CoreDataSize(data::ftBlob);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Error in setting CoreDataSize - field type not found: Blob");
    }
    EXPECT_EQ(HeaderBlockSize(0), 256);
    // The limit lies between these calls: 34 still fits the fixed 256-byte block, 35 throws.
    EXPECT_EQ(HeaderBlockSize(34), 256);
    try {
        HeaderBlockSize(35);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Debug check -  header size <> 256");
    }
}

TEST(Texts, SmallHelpers) {
    EXPECT_EQ(TrailingDigitsValue("1.50.03"), 3);
    EXPECT_EQ(TrailingDigitsValue("1.50.12"), 12);
    // A single digit after the dot gives 0 here, whereas a text that is only "7" gives 7.
    EXPECT_EQ(TrailingDigitsValue("1.5"), 0);
    EXPECT_EQ(TrailingDigitsValue("7"), 7);
    // The old content shows that the result replaces the list and is not appended to it. Blanks
    // and empty parts are kept, but an empty text yields no parts at all, not one empty part.
    std::vector<std::string> parts = {"old"};
    SplitSemicolonList("a; b;;c", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", " b", "", "c"}));
    SplitSemicolonList("", parts);
    EXPECT_TRUE(parts.empty());
    char16_t wide[4];
    // The size of 4 includes the terminator, so the six-letter word is cut to three letters.
    // Without that terminator the std::u16string below would read past the array.
    ToWideBuffer(rtl::Utf8ToAnsi("Žluťák"), wide, 4);
    EXPECT_EQ(std::u16string(wide), u"Žlu");
    EXPECT_EQ(OSVersionText().rfind("XX:  0.", 0), 0u) << OSVersionText();
    EXPECT_FALSE(SystemUserName().empty());
    // Set directly before the call, so that an error left by earlier code cannot change the text.
    errno = 0;
    EXPECT_EQ(LastSystemErrorText(), "The error type could not be determined");
}

// Joins and splits again lists with blanks, commas, quotes and empty items, and tells the empty
// list from a list of two empty strings. The last check covers hand-written text, where blanks
// around unquoted items are dropped.
TEST(CommaText, SplitsWhatCommaTextJoins) {
    const std::vector<std::vector<std::string>> lists{
        {}, {"a"}, {"a", "b c", ""}, {"say \"hi\"", "x,y"}, {"", ""}};
    for (const auto& items : lists)
        EXPECT_EQ(udb::SplitCommaText(udb::CommaText(items)), items) << udb::CommaText(items);
    EXPECT_EQ(udb::SplitCommaText(" 1 , 2,3 "), (std::vector<std::string>{"1", "2", "3"}));
}

// Every address of lists of each length up to 40 is found at its place, and
// every address between or beyond them is not.
TEST(AddressPlaces, FindsEveryListedAddressAndNoOther) {
    // 7919 leaves 6 when divided by 41, so the list runs 4, 28, 52 and so on. As 41 is prime, no
    // value repeats within 40 items, and all are multiples of 4 from 4 to 164.
    for (intptr_t length = 0; length <= 40; ++length) {
        std::vector<intptr_t> list;
        for (intptr_t i = 0; i < length; ++i)
            list.push_back((i * 7919) % 41 * 4 + 4); // distinct, unsorted
        TAddressPlaces places;
        ASSERT_TRUE(places.Assign(list));
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(places.Find(list[i]), int32_t(i)) << length;
        // Steps of 2 also try addresses halfway between possible entries, and the range runs from
        // 0 to 172, past both ends of the list.
        for (intptr_t missing = 0; missing <= 41 * 4 + 8; missing += 2)
            if (std::find(list.begin(), list.end(), missing) == list.end()) {
                EXPECT_EQ(places.Find(missing), -1) << length << " " << missing;
            }
    }
    TAddressPlaces twice;
    // A repeated address would have two places, so Assign reports failure.
    EXPECT_FALSE(twice.Assign({8, 4, 8}));
}

// Added one by one, the places outgrow the table many times over; an
// address added again keeps its lower place.
TEST(AddressPlaces, AddedPlacesSurviveGrowthAndKeepTheLowerOfTwo) {
    TAddressPlaces places;
    for (int32_t i = 0; i < 5000; ++i)
        places.Add(intptr_t(i) * 4096 + 512, i);
    // Address 7 gets the lower place 3 in exchange for 7, while address 9 keeps 9 because 20 is
    // higher. Place 3 then belongs to two addresses, which is allowed.
    places.Add(512 + 4096 * 7, 3);
    places.Add(512 + 4096 * 9, 20);
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(places.Find(intptr_t(i) * 4096 + 512), i == 7 ? 3 : i) << i;
    EXPECT_EQ(places.Find(4096), -1);
    places.Clear();
    EXPECT_EQ(places.Find(512), -1);
}

// Every entry kept for a record is held, in the order of the runs that kept
// it, and no entry of another record.
TEST(KeptEntries, GivesEachRecordItsOwnEntriesInRunOrder) {
    TIndexItem first, second;
    // Builds the entries of one run, with a size of one byte each, so that every byte is an entry
    // that can be recognised by its value.
    auto run = [](std::vector<uint8_t> bytes) {
        TCollectedEntries entries(10);
        entries.Size = 1;
        entries.Bytes = std::move(bytes);
        return entries;
    };
    TKeptEntries kept;
    // The 1 is the position of the first address that has an entry: 99 is skipped, and 40, 80 and
    // 120 get the bytes 1, 2 and 3. That is why nothing is held for 99 below.
    kept.Add(first, {99, 40, 80, 120}, 1, run({1, 2, 3}));
    kept.Add(second, {80, 160}, 0, run({4, 5}));
    kept.Add(first, {80}, 0, run({6}));
    // Collects what is visited for one address, copying the entry's byte during the visit and
    // keeping the index by address, so that first and second can be told apart.
    auto held = [&](intptr_t address) {
        std::vector<std::pair<TIndexItem*, int>> seen;
        kept.ForEachOf(address, [&](TIndexItem& index, const uint8_t* entry) {
            seen.emplace_back(&index, *entry);
        });
        return seen;
    };
    using Seen = std::vector<std::pair<TIndexItem*, int>>;
    EXPECT_EQ(held(80), (Seen{{&first, 2}, {&second, 4}, {&first, 6}}));
    EXPECT_EQ(held(40), (Seen{{&first, 1}}));
    EXPECT_EQ(held(160), (Seen{{&second, 5}}));
    EXPECT_EQ(held(99), Seen{});
    // Counts entries and not addresses: three, two and one from the three runs.
    EXPECT_EQ(kept.Count(), 6u);
    kept.Clear();
    EXPECT_EQ(held(80), Seen{});
}
