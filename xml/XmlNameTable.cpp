#include "xml/XmlNodes.h"
#include "xml/XmlText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <stdexcept>

namespace xml {
namespace {

// Names shorter than this fit one word with their length.
constexpr size_t ShortName = 8;
// Names up to this long are hashed as a vector of 32-bit pieces.
constexpr size_t MediumName = 32;
constexpr size_t MediumPieces = MediumName / 4;

// The index's key: secret, so that a document cannot be made of names
// that collide in the index. Two words key SipHash, the third (made odd)
// multiplies short names, the rest multiply the pieces and the length of
// medium names and add the last.
constexpr size_t KeyWords = 3 + MediumPieces + 2;

struct TSecretKey {
    uint64_t words[KeyWords];
};

const TSecretKey& ProcessKey() {
    static const TSecretKey key = [] {
        std::random_device device;
        auto word = [&] { return uint64_t{device()} << 32 | device(); };
        TSecretKey made;
        for (uint64_t& w : made.words)
            w = word();
        made.words[2] |= 1;
        return made;
    }();
    return key;
}

// The 8 (or 4) bytes at p, the first the lowest.
uint64_t LittleEndianWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}
uint64_t LittleEndianHalf(const char* p) {
    uint32_t half;
    std::memcpy(&half, p, 4);
    if constexpr (std::endian::native == std::endian::big) half = __builtin_bswap32(half);
    return half;
}

// The n bytes at p (n below 8), the first the lowest, read in at most
// three loads that stay within them rather than byte by byte.
uint64_t ShortWord(const char* p, size_t n) {
    if (n >= 4) return LittleEndianHalf(p) | LittleEndianHalf(p + n - 4) << 8 * (n - 4);
    if (n == 0) return 0;
    auto byte = [&](size_t at) { return uint64_t{static_cast<unsigned char>(p[at])} << 8 * at; };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

// Multiply-shift over a vector (Dietzfelbinger): the sum of each 32-bit
// piece (and the length) times its own random word, plus another, taken
// modulo 2^64; its top half is a strongly universal hash of the name for
// random words, so any two names share it for few keys.
uint32_t MediumHash(std::string_view name, const uint64_t* key) {
    const char* p = name.data();
    size_t size = name.size();
    uint64_t sum = key[MediumPieces + 1] + key[MediumPieces] * size;
    auto add = [&](size_t at, uint64_t word) {
        sum += key[at / 4] * (word & 0xFFFFFFFF) + key[at / 4 + 1] * (word >> 32);
    };
    if (size <= 16) { // most of them: the same sum without a loop
        add(0, LittleEndianWord(p));
        if (size > 8) add(8, LittleEndianWord(p + size - 8) >> 8 * (16 - size));
        return static_cast<uint32_t>(sum >> 32);
    }
    size_t at = 0;
    for (; at + 8 <= size; at += 8)
        add(at, LittleEndianWord(p + at));
    // The last bytes: those of the word that ends the name.
    if (at < size) add(at, LittleEndianWord(p + size - 8) >> 8 * (8 - (size - at)));
    return static_cast<uint32_t>(sum >> 32);
}

uint64_t RotateLeft(uint64_t x, int bits) {
    return x << bits | x >> (64 - bits);
}

// A keyed pseudo-random function of the bytes (SipHash with one round
// per word and three to finish): without the key, which names share a
// hash cannot be told.
class TKeyedHash {
public:
    explicit TKeyedHash(const uint64_t key[2])
        : v0_(key[0] ^ 0x736f6d6570736575), v1_(key[1] ^ 0x646f72616e646f6d),
          v2_(key[0] ^ 0x6c7967656e657261), v3_(key[1] ^ 0x7465646279746573) {}

    uint64_t Of(std::string_view bytes) {
        const char* p = bytes.data();
        size_t words = bytes.size() / 8;
        for (size_t i = 0; i < words; ++i, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Absorb(word);
        }
        uint64_t last = uint64_t{bytes.size()} << 56;
        for (size_t i = 0; i < bytes.size() % 8; ++i)
            last |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        Absorb(last);
        v2_ ^= 0xFF;
        Round();
        Round();
        Round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    // Inline, or a name's few rounds cost a call each.
    [[gnu::always_inline]] void Absorb(uint64_t word) {
        v3_ ^= word;
        Round();
        v0_ ^= word;
    }
    [[gnu::always_inline]] void Round() {
        v0_ += v1_;
        v1_ = RotateLeft(v1_, 13) ^ v0_;
        v0_ = RotateLeft(v0_, 32);
        v2_ += v3_;
        v3_ = RotateLeft(v3_, 16) ^ v2_;
        v0_ += v3_;
        v3_ = RotateLeft(v3_, 21) ^ v0_;
        v2_ += v1_;
        v1_ = RotateLeft(v1_, 17) ^ v2_;
        v2_ = RotateLeft(v2_, 32);
    }

    uint64_t v0_, v1_, v2_, v3_;
};

constexpr size_t FirstSlotCount = 16;
// Chunks of name characters double in size from 256 bytes to 64 KB (a
// longer name takes a chunk of its own size).
constexpr size_t FirstChunkSize = 256;
constexpr size_t ChunkDoublings = 8;

} // namespace

int32_t GrowCapacity(int32_t capacity) {
    if (capacity < 9) return capacity + 4;
    if (capacity <= 64) return capacity + 16;
    return capacity + capacity / 4;
}

TXmlNameTable::TXmlNameTable(int32_t bucketCount) : TXmlNameTable(Stored{}, bucketCount) {
    InternPredefined();
}

TXmlNameTable::TXmlNameTable(Stored, int32_t bucketCount)
    : bucketCount_(bucketCount), key_(ProcessKey().words) {
    Rehash(FirstSlotCount);
}

void TXmlNameTable::InternPredefined() {
    TextID = GetID("#text");
    CDATASectionID = GetID("#cdata-section");
    CommentID = GetID("#comment");
    DocumentID = GetID("#document");
    XmlID = GetID("xml");
}

int32_t TXmlNameTable::BucketOf(std::string_view name) const {
    uint32_t hash = 0;
    for (char c : name)
        hash = hash * 33 + static_cast<unsigned char>(c);
    return static_cast<int32_t>(hash % static_cast<uint32_t>(bucketCount_));
}

// Most names are short: one word holds such a name and its length, and
// the top bits of its product with a secret odd number are a universal
// hash of it (any two names share them for few multipliers), which is
// why a slot's place is the top bits of the hash. Medium names take the
// same kind of hash over their pieces, longer names SipHash.
uint32_t TXmlNameTable::KeyedHash(std::string_view name) const {
    if (name.size() > MediumName) return static_cast<uint32_t>(TKeyedHash(key_).Of(name) >> 32);
    if (name.size() >= ShortName) return MediumHash(name, key_ + 3);
    uint64_t word = uint64_t{name.size()} << 56 | ShortWord(name.data(), name.size());
    return static_cast<uint32_t>(word * key_[2] >> 32);
}

void TXmlNameTable::Rehash(size_t slotCount) {
    // Cleared as one block: value-initialised, the slots are cleared a few
    // bytes a store, which for a large index costs about as much as
    // passing the old one.
    std::unique_ptr<TSlot[]> old =
        std::exchange(slots_, std::make_unique_for_overwrite<TSlot[]>(slotCount));
    std::memset(static_cast<void*>(slots_.get()), 0, slotCount * sizeof(TSlot));
    size_t oldCount = std::exchange(slotCount_, slotCount); // the new slots are all free
    slotShift_ = 32 - std::countr_zero(slotCount);
    size_t mask = slotCount - 1;
    // Both tables are passed in order, the new one at twice the pace; the
    // memory ahead is asked for early, which the processor alone does too
    // late to hide the misses of a table larger than its caches.
    constexpr size_t Ahead = 64;
    constexpr size_t PerLine = 64 / sizeof(TSlot);
    for (size_t k = 0; k < oldCount; ++k) {
        if (k % PerLine == 0 && k + Ahead < oldCount) {
            __builtin_prefetch(&old[k + Ahead]);
            __builtin_prefetch(&slots_[2 * (k + Ahead) & mask], 1);
            __builtin_prefetch(&slots_[(2 * (k + Ahead) + PerLine) & mask], 1);
        }
        const TSlot& slot = old[k];
        if (slot.entry == FreeEntry) continue;
        size_t i = slot.hash >> slotShift_;
        while (slots_[i].entry != FreeEntry)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void TXmlNameTable::Reserve(size_t more) {
    size_t wanted = indexed_ + more;
    if (wanted * 2 <= slotCount_) return;
    size_t slotCount = slotCount_;
    while (slotCount < wanted * 2)
        slotCount *= 2;
    entries_.reserve(entries_.size() + more);
    Rehash(slotCount);
}

void TXmlNameTable::NewChunk(size_t need) {
    // An entry lies within the first 64 KB of its chunk (a longer one
    // fills a chunk of its own), and there are fewer than 65536 chunks:
    // 4 GB of names, far beyond any document.
    if (chunks_.size() >= 0xFFFF || need > UINT32_MAX)
        throw std::length_error("XML name table full");
    size_t unused = chunks_.empty() ? HeadBytes : 0; // so that no entry is FreeEntry
    size_t size =
        std::max(need + unused, FirstChunkSize << std::min(chunks_.size(), ChunkDoublings));
    chunks_.emplace_back(new char[size]);
    free_ = chunks_.back().get() + unused;
    room_ = size - unused;
    freeEntry_ = static_cast<uint32_t>((chunks_.size() - 1) << 16 | unused);
}

int32_t TXmlNameTable::GetID(std::string_view name) {
    return name.empty() ? -1 : GetID(name, KeyedHash(name));
}

void TXmlNameTable::FinishLoading() {
    storedNames_ = NameCount();
    std::stable_sort(storedIDs_.begin(), storedIDs_.end(),
                     [](const TStoredID& a, const TStoredID& b) { return a.bucket < b.bucket; });
    size_t slotCount = FirstSlotCount;
    while (slotCount < 2 * entries_.size())
        slotCount *= 2;
    Rehash(slotCount);
    // Each name is hashed once, however often the stored buckets repeat
    // its id: the work stays in proportion to the stored bytes.
    std::vector<int32_t> ownBucket(entries_.size(), -1);
    for (const TStoredID& stored : storedIDs_) {
        int32_t& bucket = ownBucket[stored.id];
        if (bucket == -2) continue; // decided already
        if (bucket == -1) bucket = BucketOf(NameOf(stored.id));
        if (bucket != stored.bucket) continue;
        bucket = -2;
        std::string_view name = NameOf(stored.id);
        if (name.empty()) continue;
        uint32_t hash = KeyedHash(name);
        TSlot& slot = Probe(name, hash);
        // An earlier id of the name wins.
        if (slot.entry == FreeEntry) Occupy(slot, hash, entries_[stored.id]);
    }
    InternPredefined();
}

TXmlNameTable::TBucketLayout TXmlNameTable::BucketLayout() const {
    std::vector<int32_t> added(entries_.size() - storedNames_);
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = BucketOf(NameOf(storedNames_ + static_cast<int32_t>(i)));
    TBucketLayout layout;
    layout.starts.assign(bucketCount_ + 1, 0);
    for (const TStoredID& stored : storedIDs_)
        ++layout.starts[stored.bucket + 1];
    for (int32_t bucket : added)
        ++layout.starts[bucket + 1];
    for (int32_t b = 0; b < bucketCount_; ++b)
        layout.starts[b + 1] += layout.starts[b];
    layout.ids.resize(layout.starts.back());
    std::vector<int32_t> next(layout.starts.begin(), layout.starts.end() - 1);
    for (const TStoredID& stored : storedIDs_)
        layout.ids[next[stored.bucket]++] = stored.id;
    for (size_t i = 0; i < added.size(); ++i)
        layout.ids[next[added[i]]++] = storedNames_ + static_cast<int32_t>(i);
    return layout;
}

TXmlNameTable& SharedNameTable() {
    // Made on first use and held until exit; documents hold their own
    // references, so the table outlives every document that uses it.
    static const rtl::TIntfPtr<TXmlNameTable> table(new TXmlNameTable());
    return *table;
}

} // namespace xml
