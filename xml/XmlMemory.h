// Memory of the library's objects, strings and arrays. While a document
// loads, what it makes is carved one piece after another from large
// blocks: a loaded tree lies together in memory and costs no allocator
// call per node. A block is freed when the last piece carved from it is
// freed; pieces made outside a load come from the ordinary heap. Like the
// rest of the library this is not thread-safe: the pieces of one load
// must be freed on one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

// Under AddressSanitizer a piece is poisoned while it is not handed out.
#if defined(__SANITIZE_ADDRESS__)
#define XML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XML_ASAN 1
#endif
#endif
#ifdef XML_ASAN
#include <sanitizer/asan_interface.h>
#define XML_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define XML_POISON(p, n) ((void)(p), (void)(n))
#define XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace xml {

struct TXmlBlock {
    size_t live; // pieces not yet freed, plus one while an arena carves from it
};

class TXmlLoadArena;

// The allocator's parts that sit in every node's construction and
// destruction are inline; the rest, which runs once a block, is not.
namespace memory {
// Every piece begins with a header naming its block, or null for the heap.
using TPieceHeader = TXmlBlock*;
constexpr size_t HeaderSize = sizeof(TPieceHeader);
constexpr size_t BlockSize = 64 << 10;
// Larger pieces go to the heap, so a block wastes at most this at its end.
constexpr size_t LargestPiece = 2 << 10;

inline size_t PieceSize(size_t size) {
    return HeaderSize + (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

extern thread_local constinit TXmlLoadArena* currentArena;
void* HeapAllocate(size_t size);
void FreeBlock(TXmlBlock* block) noexcept;

inline void ReleaseBlock(TXmlBlock* block) noexcept {
    if (--block->live == 0) FreeBlock(block);
}
} // namespace memory

// Makes its blocks the memory of every piece allocated on this thread
// while it lives.
class TXmlLoadArena {
public:
    TXmlLoadArena();
    ~TXmlLoadArena();
    TXmlLoadArena(const TXmlLoadArena&) = delete;
    TXmlLoadArena& operator=(const TXmlLoadArena&) = delete;

    // A piece of the current block (a new block when it is full), or null
    // for a size that blocks do not take.
    [[gnu::always_inline]] void* Carve(size_t size) {
        if (size > memory::LargestPiece) return nullptr;
        size_t piece = memory::PieceSize(size);
        if (static_cast<size_t>(end_ - next_) < piece) NewBlock();
        char* raw = next_;
        next_ += piece;
        // The pieces to come are written soon: their memory is asked for
        // ahead (an address past the block is only a useless hint).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(next_) + 1024),
                           1);
        XML_UNPOISON(raw, piece);
        *reinterpret_cast<memory::TPieceHeader*>(raw) = block_;
        ++block_->live;
        return raw + memory::HeaderSize;
    }

private:
    void NewBlock();

    TXmlLoadArena* previous_;
    TXmlBlock* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

[[gnu::always_inline]] inline void* XmlAllocate(size_t size) {
    if (TXmlLoadArena* arena = memory::currentArena)
        if (void* p = arena->Carve(size)) return p;
    return memory::HeapAllocate(size);
}

[[gnu::always_inline]] inline void XmlFree(void* p, size_t size) noexcept {
    if (!p) return;
    char* raw = static_cast<char*>(p) - memory::HeaderSize;
    TXmlBlock* block = *reinterpret_cast<memory::TPieceHeader*>(raw);
    if (!block) return std::free(raw);
    XML_POISON(raw, memory::PieceSize(size));
    memory::ReleaseBlock(block);
}

template <class T> struct TXmlAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(void*));

    TXmlAllocator() = default;
    template <class U> TXmlAllocator(const TXmlAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(XmlAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { XmlFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const TXmlAllocator<U>&) const { return true; }
};

using TXmlString = std::basic_string<char, std::char_traits<char>, TXmlAllocator<char>>;

// A vector that takes one pointer in its owner: count, capacity and items
// share one piece of memory, and an empty array has none. Every node has
// two (attributes and children), and most nodes use neither or one.
template <class T> class TXmlArray {
public:
    TXmlArray() = default;
    TXmlArray(const TXmlArray& other) { *this = other; }
    TXmlArray(TXmlArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ~TXmlArray() {
        if (!block_) return; // most nodes have no children or no attributes
        clear();
        Release(block_);
    }
    TXmlArray& operator=(const TXmlArray& other) {
        if (this != &other) {
            clear();
            reserve(other.size());
            for (const T& item : other)
                push_back(T(item));
        }
        return *this;
    }
    TXmlArray& operator=(TXmlArray&& other) noexcept {
        TXmlArray taken(std::move(other));
        std::swap(block_, taken.block_);
        return *this;
    }

    size_t size() const { return block_ ? block_->count : 0; }
    size_t capacity() const { return block_ ? block_->capacity : 0; }
    T* begin() { return Items(); }
    T* end() { return Items() + size(); }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + size(); }
    T& operator[](size_t index) { return Items()[index]; }
    const T& operator[](size_t index) const { return Items()[index]; }

    void reserve(size_t capacity) {
        if (capacity <= this->capacity()) return;
        TBlock* grown = NewBlock(capacity);
        T* items = ItemsOf(grown);
        for (T& item : *this)
            new (items + grown->count++) T(std::move(item));
        clear();
        Release(std::exchange(block_, grown));
    }
    // Callers that follow a growth rule reserve first; otherwise it doubles.
    template <class... TArgs> T& emplace_back(TArgs&&... args) {
        if (size() == capacity()) reserve(capacity() ? 2 * capacity() : 4);
        T* item = new (Items() + block_->count) T(std::forward<TArgs>(args)...);
        ++block_->count;
        return *item;
    }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    // Appends make(item) for each source item, the array growing to just
    // hold them: a loader hands over what it collected in one call.
    template <class TSource, class TMake>
    [[gnu::always_inline]] void append(TSource* items, size_t count, TMake make) {
        if (count == 0) return;
        if (!block_) // a loaded node's array, mostly
            block_ = NewBlock(count);
        else if (size() + count > capacity())
            reserve(size() + count);
        T* to = Items() + block_->count;
        for (size_t i = 0; i < count; ++i)
            new (to + i) T(make(items[i]));
        block_->count += static_cast<uint32_t>(count);
    }
    template <class... TArgs> void emplace(T* at, TArgs&&... args) {
        size_t index = at - begin();
        emplace_back(std::forward<TArgs>(args)...);
        std::rotate(begin() + index, end() - 1, end());
    }
    void erase(T* at) {
        std::move(at + 1, end(), at);
        end()[-1].~T();
        --block_->count;
    }
    void clear() {
        clear([](T&) {});
    }
    // Destroys the items in order, each just after before(item).
    template <class TBefore> void clear(TBefore before) {
        for (T& item : *this) {
            before(item);
            item.~T();
        }
        if (block_) block_->count = 0;
    }

private:
    struct TBlock {
        uint32_t count;
        uint32_t capacity;
    };
    static_assert(alignof(T) <= sizeof(TBlock));
    static size_t BlockBytes(size_t capacity) { return sizeof(TBlock) + capacity * sizeof(T); }
    static T* ItemsOf(TBlock* block) {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + sizeof(TBlock));
    }
    T* Items() const { return block_ ? ItemsOf(block_) : nullptr; }
    [[gnu::always_inline]] static TBlock* NewBlock(size_t capacity) {
        auto* block = static_cast<TBlock*>(XmlAllocate(BlockBytes(capacity)));
        block->count = 0;
        block->capacity = static_cast<uint32_t>(capacity);
        return block;
    }
    static void Release(TBlock* block) {
        if (block) XmlFree(block, BlockBytes(block->capacity));
    }

    TBlock* block_ = nullptr;
};

} // namespace xml
