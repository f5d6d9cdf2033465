#include "xml/XmlMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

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

namespace {

// Every piece begins with a header naming its block, or null for the heap.
using TPieceHeader = TXmlBlock*;
constexpr size_t HeaderSize = sizeof(TPieceHeader);
constexpr size_t BlockSize = 64 << 10;
// Larger pieces go to the heap, so a block wastes at most this at its end.
constexpr size_t LargestPiece = 2 << 10;
thread_local TXmlLoadArena* currentArena = nullptr;

size_t PieceSize(size_t size) {
    return HeaderSize + (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

void ReleaseBlock(TXmlBlock* block) {
    if (--block->live == 0) {
        XML_UNPOISON(block, BlockSize);
        std::free(block);
    }
}

} // namespace

void* XmlAllocate(size_t size) {
    if (currentArena)
        if (void* p = currentArena->Carve(size)) return p;
    void* raw = std::malloc(PieceSize(size));
    if (!raw) throw std::bad_alloc();
    *static_cast<TPieceHeader*>(raw) = nullptr;
    return static_cast<char*>(raw) + HeaderSize;
}

void XmlFree(void* p, size_t size) noexcept {
    if (!p) return;
    char* raw = static_cast<char*>(p) - HeaderSize;
    TXmlBlock* block = *reinterpret_cast<TPieceHeader*>(raw);
    if (!block) return std::free(raw);
    XML_POISON(raw, PieceSize(size));
    ReleaseBlock(block);
}

TXmlLoadArena::TXmlLoadArena() : previous_(currentArena) {
    currentArena = this;
}

TXmlLoadArena::~TXmlLoadArena() {
    currentArena = previous_;
    if (block_) {
        XML_POISON(next_, end_ - next_);
        ReleaseBlock(block_);
    }
}

void TXmlLoadArena::NewBlock() {
    if (block_) {
        XML_POISON(next_, end_ - next_);
        ReleaseBlock(block_);
        block_ = nullptr;
    }
    void* memory = std::malloc(BlockSize);
    if (!memory) throw std::bad_alloc();
    XML_UNPOISON(memory, sizeof(TXmlBlock));
    block_ = static_cast<TXmlBlock*>(memory);
    block_->live = 1;
    next_ = static_cast<char*>(memory) + sizeof(TXmlBlock);
    end_ = static_cast<char*>(memory) + BlockSize;
    XML_POISON(next_, end_ - next_);
}

void* TXmlLoadArena::Carve(size_t size) {
    if (size > LargestPiece) return nullptr;
    size_t piece = PieceSize(size);
    if (static_cast<size_t>(end_ - next_) < piece) NewBlock();
    char* raw = next_;
    next_ += piece;
    XML_UNPOISON(raw, piece);
    *reinterpret_cast<TPieceHeader*>(raw) = block_;
    ++block_->live;
    return raw + HeaderSize;
}

} // namespace xml
