// Memory of the library's objects, strings and arrays. While a document
// loads, what it makes is carved one piece after another from large
// blocks: a loaded tree lies together in memory and costs no allocator
// call per node. A block is freed when the last piece carved from it is
// freed; pieces made outside a load come from the ordinary heap. Like the
// rest of the library this is not thread-safe: the pieces of one load
// must be freed on one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace xml {

struct TXmlBlock;

void* XmlAllocate(size_t size);
void XmlFree(void* p, size_t size) noexcept;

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
    void* Carve(size_t size);

private:
    void NewBlock();

    TXmlLoadArena* previous_;
    TXmlBlock* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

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
template <class T> using TXmlVector = std::vector<T, TXmlAllocator<T>>;

} // namespace xml
