/*
 * Holds the load allocator's rarer steps: heap pieces marked by a null header, and arenas that
 * replace full blocks and restore the previous arena when they end.
 */
#include "xml/XmlMemory.h"

#include <cstdlib>
#include <new>

namespace xml {
namespace memory {

thread_local constinit TXmlLoadArena* currentArena = nullptr;

void* HeapAllocate(size_t size) {
    void* raw = std::malloc(PieceSize(size));
    if (!raw) throw std::bad_alloc();
    *static_cast<TPieceHeader*>(raw) = nullptr;
    return static_cast<char*>(raw) + HeaderSize;
}

void FreeBlock(TXmlBlock* block) noexcept {
    XML_UNPOISON(block, BlockSize);
    std::free(block);
}

} // namespace memory

using namespace memory;

// Arenas nest as a stack, so they must be destroyed in the reverse order of their making.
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
    // The arena's own count: freeing every piece carved so far cannot free the block while carving
    // goes on.
    block_->live = 1;
    next_ = static_cast<char*>(memory) + sizeof(TXmlBlock);
    end_ = static_cast<char*>(memory) + BlockSize;
    XML_POISON(next_, end_ - next_);
}

} // namespace xml
