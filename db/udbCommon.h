// The engine's shared helpers: a fixed-capacity hash and the collection found
// through it, pointer lists with optional binary search, the LIKE matcher,
// the key comparisons of each sort order (one fixed collation, never the
// process locale), field-type sizes, the shared enumerations and texts about
// the running system.
#pragma once

#include "platform/data/FieldTypes.h"
#include "udbConsts.h"
#include "udbFieldTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace udb {

enum TSortOrder : uint8_t { soANSI = 0, soASCII = 1 };
enum TIndexKeyType : uint8_t { ikFixed = 0, ikMinStringLen = 1 };
enum TEncryptionLevel : uint8_t { encNone = 0, encWeak = 1, encStrong = 2 };

// A hash table of fixed capacity from byte keys of at most KeySize bytes to
// 32-bit values.
class TUdbBaseHash {
public:
    struct TEntry {
        int32_t Next; // next entry of the bucket's chain, -1 at its end
        uint8_t* Key; // into Inline for keys of up to 8 bytes, else into KeyStore
        int32_t Self; // its own entry number
        int32_t Value;
        uint64_t Inline = 0;
    };

    TUdbBaseHash(int32_t bucketCount, int32_t keySize, int32_t capacity);
    virtual ~TUdbBaseHash() = default;

    void Add(const void* key, int32_t length, int32_t value);
    const TEntry* Find(const void* key, int32_t length) const;
    // Fetch into the processor's cache what Find reads first: the key's
    // bucket, and (the bucket read) its first entry. A caller with many
    // keys to find lets their misses overlap, a step for all at a time.
    void FetchBucket(const void* key, int32_t length) const;
    void FetchFirstEntry(const void* key, int32_t length) const;
    void Remove(const void* key, int32_t length);
    bool IsFull() const { return FreeTop < 0; }
    int32_t GetCount() const { return Count; }
    int32_t GetCapacity() const { return Capacity; }

protected:
    // h := (h rotated left by 2) XOR byte, over every byte.
    virtual uint32_t HashKey(const void* key, int32_t length) const;

private:
    int32_t Bucket(const void* key, int32_t length) const;
    bool Matches(const TEntry& entry, const void* key, int32_t length) const;

    std::vector<int32_t> Buckets; // chain heads, -1 when empty
    std::vector<int32_t> FreeSlots;
    int32_t Count = 0;
    std::vector<TEntry> Entries;
    int32_t FreeTop;
    int32_t Capacity;
    std::vector<uint8_t> KeyStore;
    int32_t KeySize;
};

// An 8-byte key of two 32-bit halves.
struct THashKey {
    uint32_t Low = 0;
    uint32_t High = 0;
};

class THashCollection;

class THashCollectionItem : public TUdbObject {
public:
    explicit THashCollectionItem(THashCollection& collection, int32_t id)
        : Collection(collection), ID(id) {}

    // Stores the key and enters the item into its collection's hash.
    void SetKey(THashKey key);
    THashKey GetKey() const { return Key; }
    bool GetInHash() const { return InHash; }
    int32_t GetID() const { return ID; }

private:
    friend class THashCollection;
    THashCollection& Collection;
    int32_t ID;
    THashKey Key;
    bool InHash = false;
};

// A collection whose items are found by their 8-byte keys.
class THashCollection : public TUdbObject {
public:
    THashCollection();
    ~THashCollection() override;

    void AddToHash(THashKey key, int32_t id);
    void RemoveFromHash(THashCollectionItem& item);
    THashCollectionItem* FindByKey(THashKey key) const;
    // Fetches into the processor's cache what FindByKey reads for each of
    // keys, up to the item, one step of the look-up for all keys at a time:
    // their misses overlap instead of coming one after the other.
    void FetchAhead(const THashKey* keys, int32_t count) const;
    // Empties the collection and starts a new empty hash of 1000.
    void ClearAll();

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    THashCollectionItem& GetItem(int32_t index) const { return *Items[index]; }

protected:
    // Creates, appends and answers a new item of the collection's class.
    THashCollectionItem& AddItem();
    virtual std::unique_ptr<THashCollectionItem> NewItem(int32_t id);

private:
    void Rebuild(int32_t capacity);
    // The place in Items of the item with the key, or null.
    const std::unique_ptr<THashCollectionItem>* PlaceOf(THashKey key) const;

    // Items are only ever appended (and all cleared), so an item's place
    // is its ID less the first ID since the last clearing.
    std::vector<std::unique_ptr<THashCollectionItem>> Items;
    int32_t FirstID = 0;
    int32_t NextID = 0;
    std::unique_ptr<TUdbBaseHash> Hash;
};

// A list of pointer-sized values (record addresses) that may be sorted once
// for binary search.
class TSortedList {
public:
    using TCompare = std::function<int(intptr_t, intptr_t)>;

    void Add(intptr_t value);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    intptr_t operator[](int32_t index) const { return Items[index]; }
    void Clear();
    // With more than 100 items sorts them with compare and sets Sorted;
    // otherwise clears Sorted.
    void Prepare(const TCompare& compare);
    // The index of value, -1 when absent; binary search when Sorted (the list
    // must then be sorted by value).
    int32_t Find(intptr_t value) const;

    std::vector<intptr_t> Items;
    bool Sorted = false;
};

// Two lists of equal length, keys and values.
class TCompoundList {
public:
    void Add(intptr_t key, intptr_t value);
    // Raises rtl::Exception when the two lists differ in length.
    int32_t Count() const;
    intptr_t KeyAt(int32_t index) const { return Keys[index]; }
    intptr_t ValueAt(int32_t index) const { return Values[index]; }
    int32_t IndexOfKey(intptr_t key) const;
    void Clear();

    std::vector<intptr_t> Keys;
    std::vector<intptr_t> Values;
    bool Sorted = false;
};

// LIKE: "%" any sequence (also none), "_" exactly one character, any other
// character itself (case-sensitive). With an escape character, the character
// after it stands for itself. Iterative, so long texts cost no stack.
bool MatchLike(std::string_view text, std::string_view pattern,
               std::optional<char> escape = std::nullopt);

// The collation of the ANSI sort order: ICU's Czech rules over the
// windows-1250 text, fixed for every process whatever its locale. Its name
// and version are recorded in the database file.
extern const char* const UdbCollationName;
uint32_t UdbCollationVersion();

int CompareFloat(double x, double y);
// Keys of lengthA and lengthB bytes; a partial comparison compares only the
// shorter length. Negative when a sorts first.
int CompareAnsiKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                    bool ignoreCase, int32_t lengthB);
int CompareAsciiKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                     bool ignoreCase, int32_t lengthB);
// UTF-16 keys, lengths in bytes, compared in Unicode by the same collation.
int CompareWideKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                    bool ignoreCase, int32_t lengthB);

// 48 + 6 x entryCount rounded up to 256; anything but 256 raises.
int32_t HeaderBlockSize(int32_t entryCount);

// Texts of the running system, 8-bit in the ANSI code page.
std::string SystemUserName();
std::string SystemComputerName();
std::string OSVersionText();
std::string LastSystemErrorText();
uint32_t TickCount();

int32_t TrailingDigitsValue(const std::string& text);
void SplitSemicolonList(const std::string& text, std::vector<std::string>& list);
// The items of a comma text (CommaText): separated by commas, blanks around
// them dropped, an item in double quotes taken as it stands with doubled
// quotes made single.
std::vector<std::string> SplitCommaText(const std::string& text);
// At most size - 1 characters of an ANSI text as UTF-16, zero-terminated.
void ToWideBuffer(const std::string& text, char16_t* buffer, int32_t size);

} // namespace udb
