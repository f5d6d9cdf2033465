/*
 * Holds the engine's hash table and the item collection built on it, searchable lists, the LIKE
 * matcher, the key comparisons and small text helpers. An item goes from AddItem through SetKey
 * into the hash, which maps its key to its ID; FindByKey goes back the other way, turning the ID
 * into a place in Items by subtracting FirstID. The ANSI and wide comparisons share one pair of
 * collators, built at first use, while the ASCII order compares plain bytes. The remaining helpers
 * keep no state between calls.
 */
#include "udbCommon.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Collator.h"
#include "platform/rtl/SystemInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace udb {

namespace {}

// ---- TUdbBaseHash ----

TUdbBaseHash::TUdbBaseHash(int32_t bucketCount, int32_t keySize, int32_t capacity)
    : Buckets(std::max(bucketCount, 1), -1), FreeSlots(std::max(capacity, 0)),
      Entries(std::max(capacity, 0)), FreeTop(capacity - 1), Capacity(capacity),
      KeyStore(keySize > int32_t(sizeof(uint64_t))
                   ? static_cast<size_t>(std::max(capacity, 0)) * keySize
                   : 0),
      KeySize(keySize) {
    // Negative sizes were clamped for the vectors above. With a capacity of 0, FreeTop starts at
    // -1, so IsFull answers true from the start.
    UDB_ASSERT(bucketCount >= capacity, "Hash key max is greater than hash size");
    // The top of the stack is the last element: entry 0 is taken first. A
    // short key lies in its entry: a lookup then reads one place, not two.
    for (int32_t i = 0; i < capacity; ++i) {
        FreeSlots[i] = capacity - 1 - i;
        Entries[i] = {-1, nullptr, i, 0};
        // Key points into this very element or into KeyStore, so neither vector may be resized
        // once the table is built.
        Entries[i].Key = KeyStore.empty() ? reinterpret_cast<uint8_t*>(&Entries[i].Inline)
                                          : KeyStore.data() + static_cast<size_t>(i) * keySize;
    }
}

uint32_t TUdbBaseHash::HashKey(const void* key, int32_t length) const {
    const uint8_t* bytes = static_cast<const uint8_t*>(key);
    uint32_t h = 0;
    // Each step depends on the bytes before it, so order counts: {1, 2} gives (1 << 2) ^ 2 = 6,
    // but {2, 1} gives (2 << 2) ^ 1 = 9. An empty key hashes to 0.
    for (int32_t i = 0; i < length; ++i)
        h = ((h << 2) | (h >> 30)) ^ bytes[i];
    return h;
}

int32_t TUdbBaseHash::Bucket(const void* key, int32_t length) const {
    // Buckets has at least one element, so the remainder is defined even for a table of capacity
    // 0.
    return static_cast<int32_t>(HashKey(key, length) % Buckets.size());
}

bool TUdbBaseHash::Matches(const TEntry& entry, const void* key, int32_t length) const {
    if (length == int32_t(sizeof(uint64_t)) && KeySize == length) {
        // The cache's page keys: one comparison of the whole key.
        uint64_t value;
        // With a KeySize of 8 the stored key lies in Inline. The caller's key is copied out first
        // because it need not be aligned.
        std::memcpy(&value, key, sizeof value);
        return value == entry.Inline;
    }
    // The length is tested first so that memcmp stays within the stored key. A shorter key must
    // also be followed by the zero padding Add leaves: "ab" does not match a stored "abc", whose
    // third byte is 'c'.
    if (length > KeySize || std::memcmp(entry.Key, key, length) != 0) return false;
    return length == KeySize || entry.Key[length] == 0;
}

// Does not look for an existing equal key. A duplicate goes to the head of the chain, so Find
// meets the newest entry first, and Remove uncovers the older one.
void TUdbBaseHash::Add(const void* key, int32_t length, int32_t value) {
    UDB_ASSERT(!IsFull(), "BaseHash is full");
    UDB_ASSERT(length >= 0 && length <= KeySize, "Hash key is too long");
    int32_t bucket = Bucket(key, length);
    TEntry& entry = Entries[FreeSlots[FreeTop--]];
    // Slots are reused, so the whole key area is cleared first: the tail of a longer former key
    // would otherwise defeat the padding test in Matches.
    std::memset(entry.Key, 0, KeySize);
    std::memcpy(entry.Key, key, length);
    entry.Value = value;
    entry.Next = Buckets[bucket];
    Buckets[bucket] = entry.Self;
    ++Count;
}

// The answer points into the table itself. It stops describing this key once the entry is removed
// and its slot reused, and dangles once the table is destroyed, as when the collection rebuilds
// its hash.
const TUdbBaseHash::TEntry* TUdbBaseHash::Find(const void* key, int32_t length) const {
    for (int32_t e = Buckets[Bucket(key, length)]; e >= 0; e = Entries[e].Next)
        if (Matches(Entries[e], key, length)) return &Entries[e];
    return nullptr;
}

void TUdbBaseHash::FetchBucket(const void* key, int32_t length) const {
    __builtin_prefetch(&Buckets[Bucket(key, length)]);
}

void TUdbBaseHash::FetchFirstEntry(const void* key, int32_t length) const {
    if (const int32_t e = Buckets[Bucket(key, length)]; e >= 0) __builtin_prefetch(&Entries[e]);
}

void TUdbBaseHash::Remove(const void* key, int32_t length) {
    // The link is either the bucket head or the Next of the entry before, so unlinking the first
    // entry needs no case of its own. A key that is not found changes nothing.
    int32_t* link = &Buckets[Bucket(key, length)];
    for (; *link >= 0; link = &Entries[*link].Next) {
        TEntry& entry = Entries[*link];
        if (Matches(entry, key, length)) {
            *link = entry.Next;
            entry.Next = -1;
            // The freed slot goes on top of the stack, so the next Add takes it.
            FreeSlots[++FreeTop] = entry.Self;
            --Count;
            return;
        }
    }
}

// ---- THashCollection ----

namespace {
constexpr int32_t InitialHashSize = 1000;

// Page addresses differ only above their low twelve bits, which the
// rotating hash folds into a few thousand values: a cache of many pages
// would chain them. The collection's 8-byte keys are mixed whole instead.
class TMixedKeyHash final : public TUdbBaseHash {
public:
    // There are as many buckets as entries, which satisfies the base class's check and keeps a
    // full table at one entry per bucket on average.
    explicit TMixedKeyHash(int32_t capacity) : TUdbBaseHash(capacity, 8, capacity) {}

protected:
    uint32_t HashKey(const void* key, int32_t length) const override {
        uint64_t v = 0;
        std::memcpy(&v, key, size_t(std::clamp(length, 0, 8)));
        // Each shift-and-XOR and each multiplication by an odd constant can be undone, so
        // different 8-byte keys stay different until the result is cut to 32 bits. High bits
        // thereby reach the low ones that choose the bucket.
        v = (v ^ (v >> 33)) * 0xFF51AFD7ED558CCDull;
        v = (v ^ (v >> 33)) * 0xC4CEB9FE1A85EC53ull;
        return static_cast<uint32_t>(v ^ (v >> 33));
    }
};

// Lays the key out low half first, least significant byte first, on any processor: a Low of
// 0x01020304 becomes 04 03 02 01. Adding, finding and removing must share this layout, or keys
// would not be found again.
std::array<uint8_t, 8> KeyBytes(THashKey key) {
    std::array<uint8_t, 8> bytes;
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(key.Low >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(key.High >> (8 * i));
    }
    return bytes;
}
} // namespace

// The old key is overwritten here, so an item already in the hash has to go through RemoveFromHash
// first; otherwise its former entry stays behind under the old key.
void THashCollectionItem::SetKey(THashKey key) {
    Key = key;
    // Entered once: a hash rebuilt on the way re-enters only the items
    // already in it, and this one is not yet.
    Collection.AddToHash(key, ID);
    InHash = true;
}

THashCollection::THashCollection() : Hash(std::make_unique<TMixedKeyHash>(InitialHashSize)) {}

THashCollection::~THashCollection() = default;

// An override must hand the id on to the item unchanged, because PlaceOf computes the item's place
// from it.
std::unique_ptr<THashCollectionItem> THashCollection::NewItem(int32_t id) {
    return std::make_unique<THashCollectionItem>(*this, id);
}

// The new item can be reached by index at once, but by key only after SetKey.
THashCollectionItem& THashCollection::AddItem() {
    Items.push_back(NewItem(NextID++));
    return *Items.back();
}

// Items taken out by RemoveFromHash are passed over. The capacity must cover every item still
// marked InHash, or Add meets a full table.
void THashCollection::Rebuild(int32_t capacity) {
    Hash = std::make_unique<TMixedKeyHash>(capacity);
    for (const auto& item : Items)
        if (item->InHash) Hash->Add(KeyBytes(item->Key).data(), 8, item->ID);
}

void THashCollection::AddToHash(THashKey key, int32_t id) {
    if (Hash->IsFull()) {
        int32_t count = Count();
        // Count covers items outside the hash too, including the one being added. When item 1001
        // meets the full first hash, the new capacity is 2 * 1001 = 2002.
        Rebuild(count >= 500 ? std::max(InitialHashSize, 2 * count) : InitialHashSize);
    }
    Hash->Add(KeyBytes(key).data(), 8, id);
}

// The item stays in Items with its ID. Erasing it there would shift the places of later items,
// which PlaceOf derives from their IDs.
void THashCollection::RemoveFromHash(THashCollectionItem& item) {
    Hash->Remove(KeyBytes(item.Key).data(), 8);
    item.InHash = false;
}

const std::unique_ptr<THashCollectionItem>* THashCollection::PlaceOf(THashKey key) const {
    const TUdbBaseHash::TEntry* entry = Hash->Find(KeyBytes(key).data(), 8);
    if (!entry) return nullptr;
    // If the last clearing left FirstID at 1500, the item with ID 1503 is at place 3. The range
    // check covers IDs passed straight to AddToHash that belong to no item. The subtraction is
    // done in 64 bits so that it cannot overflow.
    int64_t place = int64_t(entry->Value) - FirstID;
    return place >= 0 && place < int64_t(Items.size()) ? &Items[size_t(place)] : nullptr;
}

THashCollectionItem* THashCollection::FindByKey(THashKey key) const {
    const auto* place = PlaceOf(key);
    return place ? place->get() : nullptr;
}

void THashCollection::FetchAhead(const THashKey* keys, int32_t count) const {
    for (int32_t i = 0; i < count; ++i)
        Hash->FetchBucket(KeyBytes(keys[i]).data(), 8);
    for (int32_t i = 0; i < count; ++i)
        Hash->FetchFirstEntry(KeyBytes(keys[i]).data(), 8);
    // PlaceOf now walks the chains, whose first entries were requested above. It works out the
    // address of the slot in Items without reading the slot, which is why it answers a pointer to
    // the unique_ptr.
    for (int32_t i = 0; i < count; ++i)
        if (const auto* place = PlaceOf(keys[i])) __builtin_prefetch(place);
    // Here the slot itself is read to get the item's address. Joining this loop to the one before
    // would wait for each slot in turn.
    for (int32_t i = 0; i < count; ++i)
        if (const auto* place = PlaceOf(keys[i])) __builtin_prefetch(place->get());
}

void THashCollection::ClearAll() {
    Items.clear();
    // IDs go on counting after a clearing, so the next item has ID NextID and place 0. Pointers to
    // the former items are no longer valid.
    FirstID = NextID;
    Hash = std::make_unique<TMixedKeyHash>(InitialHashSize);
}

// ---- Lists ----

namespace {
// Both searches answer the first of several equal values. The sorted one needs ascending numeric
// order.
int32_t IndexOf(const std::vector<intptr_t>& list, bool sorted, intptr_t value) {
    if (sorted) {
        auto found = std::lower_bound(list.begin(), list.end(), value);
        return found != list.end() && *found == value ? static_cast<int32_t>(found - list.begin())
                                                      : -1;
    }
    auto found = std::find(list.begin(), list.end(), value);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}
} // namespace

void TSortedList::Add(intptr_t value) {
    Items.push_back(value);
    Sorted = false; // a later item may break the order a binary search needs
}

void TSortedList::Clear() {
    Items.clear();
    Sorted = false;
}

void TSortedList::Prepare(const TCompare& compare) {
    // A list of 100 items keeps its order and is searched one by one; at 101 it is sorted. Sorting
    // moves items, so indexes taken earlier no longer hold.
    Sorted = Items.size() > 100;
    if (Sorted)
        std::sort(Items.begin(), Items.end(),
                  [&](intptr_t a, intptr_t b) { return compare(a, b) < 0; });
}

int32_t TSortedList::Find(intptr_t value) const {
    return IndexOf(Items, Sorted, value);
}

// Sorted is left as it stands, so once it is set, keys must be appended in ascending order.
void TCompoundList::Add(intptr_t key, intptr_t value) {
    Keys.push_back(key);
    Values.push_back(value);
}

int32_t TCompoundList::Count() const {
    // Both vectors are public and can be changed separately, which would break the pairing of keys
    // and values by index.
    if (Keys.size() != Values.size())
        throw rtl::Exception("Compound list - list counts do no match");
    return static_cast<int32_t>(Keys.size());
}

int32_t TCompoundList::IndexOfKey(intptr_t key) const {
    return IndexOf(Keys, Sorted, key);
}

void TCompoundList::Clear() {
    Keys.clear();
    Values.clear();
    Sorted = false;
}

// ---- LIKE ----

namespace {

// One element of a LIKE pattern: a wildcard ('%' or '_') or a character that
// stands for itself ('c'), and how many pattern bytes it takes.
struct TLikeElement {
    char Kind;
    char Char;
    size_t Length;
};

// An escape character followed by another character makes that character
// stand for itself; an escape character at the very end stands for itself.
TLikeElement LikeElementAt(std::string_view pattern, size_t p, std::optional<char> escape) {
    // The escape is tested before the wildcards, so an escaped '%' comes back as {'c', '%', 2}, an
    // ordinary character. The caller must keep p inside the pattern.
    if (escape && pattern[p] == *escape && p + 1 < pattern.size()) return {'c', pattern[p + 1], 2};
    if (pattern[p] == '%' || pattern[p] == '_') return {pattern[p], 0, 1};
    return {'c', pattern[p], 1};
}

} // namespace

// Lets each "%" take as little as possible and, on a mismatch, gives the latest one a character
// more. For "abcbd" and "a%bd", 'b' matches at 1 but 'c' is not 'd'; the "%" then grows to "bc",
// and "bd" matches at 3. Earlier "%" need no second try, since the latest can take up whatever
// text lies between.
bool MatchLike(std::string_view text, std::string_view pattern, std::optional<char> escape) {
    size_t t = 0, p = 0;
    // Where to resume after the last "%": the pattern after it and the text
    // position it has swallowed up to.
    size_t starPattern = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        // Past the end of the pattern, Kind 0 fits neither wildcard nor character, so leftover
        // text falls back to the last "%" or fails.
        const TLikeElement element =
            p < pattern.size() ? LikeElementAt(pattern, p, escape) : TLikeElement{0, 0, 0};
        if (element.Kind == '%') {
            p += element.Length;
            starPattern = p;
            starText = t;
        } else if (element.Kind == '_' || (element.Kind == 'c' && element.Char == text[t])) {
            p += element.Length;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, and only "%" can match nothing. Such an element is one byte long, so a
    // single step suffices.
    while (p < pattern.size() && LikeElementAt(pattern, p, escape).Kind == '%')
        ++p;
    return p == pattern.size();
}

// ---- Key comparisons ----

const char* const UdbCollationName = "cs";

namespace {

// The two collators of the ANSI order: one tells case apart, one ignores it
// (accents still count). They are made once and only read afterwards.
class TUdbCollators {
public:
    TUdbCollators()
        : caseSensitive_(UdbCollationName, rtl::TCollationStrength::CaseSensitive),
          caseInsensitive_(UdbCollationName, rtl::TCollationStrength::IgnoreCase) {
        for (int c = 0; c < 256; ++c) {
            char byte = static_cast<char>(c);
            // Converting byte by byte gives one UTF-16 unit per byte, so Widen's output has as
            // many units as its input has bytes. A byte that converts to nothing becomes '?'.
            std::u16string unicode = rtl::AnsiToUnicode(std::string_view(&byte, 1));
            ansiToUnicode_[c] = unicode.empty() ? u'?' : unicode[0];
        }
        asciiUnchanged_ = true;
        for (int c = 0; c < 0x80; ++c)
            asciiUnchanged_ = asciiUnchanged_ && ansiToUnicode_[c] == c;
    }

    const rtl::TCollator& Get(bool ignoreCase) const {
        return ignoreCase ? caseInsensitive_ : caseSensitive_;
    }
    // The count bytes as UTF-16. Keys are mostly ASCII, which the code page
    // leaves as it is: those are widened many at a time, and only the bytes
    // above it go through the table.
    void Widen(const uint8_t* bytes, int32_t count, char16_t* unicode) const {
        uint8_t high = 0;
        for (int32_t i = 0; i < count; ++i) {
            unicode[i] = bytes[i];
            high |= bytes[i];
        }
        // The OR of the bytes stays below 0x80 exactly when each of them does: 0x41 | 0x7A is
        // 0x7B, while one 0xE1 lifts it above. Otherwise the loop below overwrites the first
        // result.
        if (high < 0x80 && asciiUnchanged_) return;
        for (int32_t i = 0; i < count; ++i)
            unicode[i] = ansiToUnicode_[bytes[i]];
    }

private:
    rtl::TCollator caseSensitive_;
    rtl::TCollator caseInsensitive_;
    char16_t ansiToUnicode_[256];
    bool asciiUnchanged_ = false;
};

const TUdbCollators& Collators() {
    // Built at the first call; C++ makes other threads arriving meanwhile wait until it is
    // complete.
    static const TUdbCollators collators;
    return collators;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int Collate(const char16_t* a, int32_t lengthA, const char16_t* b, int32_t lengthB,
            bool ignoreCase) {
    return Collators().Get(ignoreCase).Compare(a, lengthA, b, lengthB);
}

// A key as the comparison sees it: at most 255 bytes, up to its first zero
// byte, and no more than limit characters.
int32_t KeyTextLength(const uint8_t* key, int32_t length, int32_t limit) {
    // A negative length counts as 0. The bytes 'a', 'b', 0, 'c' with a limit of 5 give 2. The cap
    // of 255 also matches the buffers in CompareAnsiKeys, so the two must change together.
    const int32_t n = std::max(std::min({length, limit, int32_t(255)}), 0);
    const void* end = std::memchr(key, 0, size_t(n));
    return end ? int32_t(static_cast<const uint8_t*>(end) - key) : n;
}

} // namespace

uint32_t UdbCollationVersion() {
    return Collators().Get(false).Version();
}

int CompareFloat(double x, double y) {
    // With a NaN on either side both tests are false and the answer is 0.
    return x < y ? -1 : x > y ? 1 : 0;
}

int CompareAnsiKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                    bool ignoreCase, int32_t lengthB) {
    // A full comparison lets the longer key show one character beyond the shorter: lengths 3 and 5
    // are compared as 3 and 4 characters, in a partial one as 3 and 3.
    int32_t n = std::min(lengthA, lengthB) + (partial ? 0 : 1);
    int32_t la = KeyTextLength(a, lengthA, n), lb = KeyTextLength(b, lengthB, n);
    int result = 0;
    // Identical texts collate equal: the search for an existing key ends in
    // such a comparison.
    if (la != lb || std::memcmp(a, b, static_cast<size_t>(la)) != 0) {
        const TUdbCollators& collators = Collators();
        char16_t ua[255], ub[255];
        collators.Widen(a, la, ua);
        collators.Widen(b, lb, ub);
        result = Collate(ua, la, ub, lb, ignoreCase);
    }
    // Texts that collate equal are ordered by the lengths passed in, not by the text lengths: "ab"
    // with length 2 sorts before "ab" padded with zeros to length 4.
    if (result == 0 && !partial) result = Sign(lengthA - lengthB);
    return result;
}

// Compares unsigned bytes, and a zero byte does not end the key. Ignoring case folds only a to z.
// When the shared bytes agree, the shorter key sorts first, or the two are equal if partial.
int CompareAsciiKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                     bool ignoreCase, int32_t lengthB) {
    int32_t n = std::min(lengthA, lengthB);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t ca = a[i], cb = b[i];
        if (ignoreCase) {
            ca = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
            cb = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return partial ? 0 : Sign(lengthA - lengthB);
}

int CompareWideKeys(const uint8_t* a, const uint8_t* b, int32_t lengthA, bool partial,
                    bool ignoreCase, int32_t lengthB) {
    if (partial) lengthA = lengthB = std::min(lengthA, lengthB);
    // Halving drops an odd last byte: 7 bytes give 3 units. Unlike in CompareAnsiKeys, a zero does
    // not end the text and lengths do not break a tie; the collator alone decides.
    std::u16string ua(std::max(lengthA, 0) / 2, u'\0'), ub(std::max(lengthB, 0) / 2, u'\0');
    std::memcpy(ua.data(), a, ua.size() * 2); // the key bytes need not be aligned
    std::memcpy(ub.data(), b, ub.size() * 2);
    return Collate(ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                   static_cast<int32_t>(ub.size()), ignoreCase);
}

// ---- Field types and sizes ----

int32_t HeaderBlockSize(int32_t entryCount) {
    // From 0 to 34 entries fit: 48 + 6 * 34 = 252 rounds up to 256, but 35 entries need 258, which
    // rounds up to 512 and raises.
    int32_t size = (48 + 6 * entryCount + 255) / 256 * 256;
    if (size != 256) throw rtl::Exception("Debug check -  header size <> 256");
    return size;
}

// ---- The running system ----

namespace {
std::string AnsiName(const std::string& utf8) {
    // Cut after the conversion, so the limit counts ANSI bytes and not UTF-8 ones.
    return rtl::Utf8ToAnsi(utf8).substr(0, 255);
}
} // namespace

std::string SystemUserName() {
    return AnsiName(rtl::GetLoggedOnUserName());
}

std::string SystemComputerName() {
    return AnsiName(rtl::GetComputerName());
}

std::string OSVersionText() {
    rtl::TOSVersionInfo info;
    if (!rtl::GetOSVersionInfo(info)) return "unknown";
    std::string prefix = info.PlatformId == 2 ? "NT: " : info.PlatformId == 1 ? "Win: " : "XX: ";
    // The first of the four numbers is the platform: platform 2, version 10.0, build 19045 gives
    // "NT:  2.10.0.19045  " followed by the CSDVersion text.
    return prefix +
           rtl::Format(" %d.%d.%d.%d ", {int64_t(info.PlatformId), int64_t(info.Major),
                                         int64_t(info.Minor), int64_t(info.Build)}) +
           " " + info.CSDVersion;
}

std::string LastSystemErrorText() {
    // The code has to be fetched before another system call can replace it, so call this right
    // after the failure.
    int code = rtl::GetLastOSError();
    if (code == 0) return "The error type could not be determined";
    return rtl::Utf8ToAnsi(rtl::SysErrorMessage(code));
}

uint32_t TickCount() {
    return rtl::GetTickCount();
}

int32_t TrailingDigitsValue(const std::string& text) {
    std::string_view tail(text);
    // At most the last two characters count: "part123" gives 23. A result of 0 can mean either a
    // zero or a tail that is no number.
    if (tail.size() > 2) tail = tail.substr(tail.size() - 2);
    int32_t value;
    return rtl::TryStrToInt(tail, value) ? value : 0;
}

void SplitSemicolonList(const std::string& text, std::vector<std::string>& list) {
    list.clear();
    // Without this an empty text would give one empty item. Elsewhere empty parts are kept: "a;;b"
    // gives three items and "a;" gives two.
    if (text.empty()) return;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(';', start);
        // For the last part end is npos, and substr cuts the oversized count to what is left.
        list.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> items;
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            // Reads up to the closing quote, so commas and blanks inside are kept, and a""b
            // between quotes becomes a"b. A missing closing quote lets the item run to the end of
            // the text.
            for (++i; i < n; ++i) {
                if (text[i] != '"') {
                    item += text[i];
                } else if (i + 1 < n && text[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            skipBlanks();
        } else {
            while (i < n && text[i] != ',')
                item += text[i++];
            item = rtl::Trim(item);
        }
        items.push_back(std::move(item));
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            // A comma at the very end stands before one more, empty item, which the loop would
            // miss because it stops at n: "a," gives "a" and "".
            if (i == n) items.emplace_back();
        }
    }
    return items;
}

void ToWideBuffer(const std::string& text, char16_t* buffer, int32_t size) {
    if (size <= 0) return;
    std::u16string wide = rtl::AnsiToUnicode(text);
    // The size counts UTF-16 units including the terminator: a size of 4 keeps "abc" of "abcdef".
    // A size of 0 or less leaves the buffer untouched, without even a terminator.
    size_t n = std::min(wide.size(), static_cast<size_t>(size - 1));
    std::copy_n(wide.begin(), n, buffer);
    buffer[n] = u'\0';
}

} // namespace udb
