/*
 * Implements the integer list, the colour list built on it and a growable memory stream. Changes
 * to the stream's buffer go through SetCapacity, which gets the block from the virtual Realloc and
 * then updates capacity and size, so the size stays within the capacity. The position is
 * independent of both and may lie past the end; Write and SetSize zero the bytes such a gap would
 * otherwise expose.
 */
#include "RPClasses.h"

#include "platform/gui/Colors.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace richtext {

void RPRaiseListIndexError(int32_t index) {
    throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(index) + ")");
}

// ---- TRPIntegerList ----

TRPIntegerList TRPIntegerList::CreateFilled(int32_t Count, int32_t Value) {
    // Fill takes the value first and the count second, the reverse of this function's parameters.
    TRPIntegerList list;
    list.Fill(Value, Count);
    return list;
}

int32_t TRPIntegerList::CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) RPRaiseListIndexError(index);
    return index;
}

int32_t TRPIntegerList::Add(int32_t value) {
    items_.push_back(value);
    return Count() - 1;
}

void TRPIntegerList::Insert(int32_t index, int32_t value) {
    // An index equal to Count() is allowed and appends; others must name an existing entry.
    if (index != Count()) CheckIndex(index);
    items_.insert(items_.begin() + index, value);
}

void TRPIntegerList::Delete(int32_t index) {
    items_.erase(items_.begin() + CheckIndex(index));
}

int32_t TRPIntegerList::IndexOf(int32_t value) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

int32_t TRPIntegerList::AddUnique(int32_t Value) {
    int32_t index = IndexOf(Value);
    return index >= 0 ? index : Add(Value);
}

void TRPIntegerList::Fill(int32_t Value, int32_t Count) {
    // A negative count empties the list; cast to size_t unclamped, it would become a huge length.
    items_.assign(static_cast<size_t>(std::max(Count, 0)), Value);
}

// Compares the values themselves: a comparison by subtraction would wrap
// for values more than 2^31 apart and misorder them.
void TRPIntegerList::Sort() {
    std::sort(items_.begin(), items_.end());
}

int32_t TRPColorList::AddUnique(int32_t Value) {
    // The qualified call runs the base search-or-append, so a repeated colour keeps its first
    // index.
    return Value == gui::clNone ? -1 : TRPIntegerList::AddUnique(Value);
}

// ---- TRPMemoryStream ----

TRPMemoryStream::~TRPMemoryStream() {
    // During destruction the virtual Realloc resolves to this class's version, never to a subclass
    // override.
    Clear();
}

uint8_t* TRPMemoryStream::Realloc(int32_t& newCapacity) {
    // Rounds up to whole grow steps: 300000 becomes 524288, two steps of 262144. A request equal
    // to the current size stays exact, which lets a caller trim the spare capacity.
    if (newCapacity > 0 && newCapacity != size_) {
        int64_t rounded =
            (static_cast<int64_t>(newCapacity) + kGrowStep - 1) / kGrowStep * kGrowStep;
        if (rounded > std::numeric_limits<int32_t>::max())
            throw rtl::EStreamError("Out of memory while expanding memory stream");
        newCapacity = static_cast<int32_t>(rounded);
    }
    if (newCapacity == capacity_) return memory_;
    if (newCapacity <= 0) {
        std::free(memory_);
        newCapacity = 0;
        return nullptr;
    }
    void* p = memory_ ? std::realloc(memory_, static_cast<size_t>(newCapacity))
                      : std::malloc(static_cast<size_t>(newCapacity));
    // A failed realloc leaves the old block allocated, and throwing here keeps memory_ pointing at
    // it.
    if (!p) throw rtl::EStreamError("Out of memory while expanding memory stream");
    return static_cast<uint8_t*>(p);
}

void TRPMemoryStream::SetCapacity(int32_t newCapacity) {
    // Realloc may round newCapacity through the reference, so capacity_ is set only afterwards. If
    // it throws, no member has changed.
    memory_ = Realloc(newCapacity);
    capacity_ = newCapacity;
    size_ = std::min(size_, capacity_);
}

void TRPMemoryStream::SetSize(int64_t size) {
    if (size < 0 || size > std::numeric_limits<int32_t>::max())
        throw rtl::EStreamError("Out of memory while expanding memory stream");
    int32_t newSize = static_cast<int32_t>(size);
    int32_t oldSize = size_;
    SetCapacity(newSize);
    // Spare capacity may hold stale bytes from before a shrink, so growth clears everything from
    // the old size on.
    if (newSize > oldSize)
        std::memset(memory_ + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    size_ = newSize;
    if (position_ > newSize) position_ = newSize;
}

int32_t TRPMemoryStream::Write(const void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) return 0;
    // The sum is 64-bit, so it cannot wrap before the check against the 32-bit limit; beyond that
    // limit nothing is written.
    int64_t end = position_ + count;
    if (end <= 0 || end > std::numeric_limits<int32_t>::max()) return 0;
    if (end > capacity_) SetCapacity(static_cast<int32_t>(end));
    if (end > size_) {
        // A write past the end leaves no uninitialised gap behind.
        if (position_ > size_)
            std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
        size_ = static_cast<int32_t>(end);
    }
    std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int32_t TRPMemoryStream::Read(void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) return 0;
    // Zero or negative when the position is at or past the end, which reads as 0 bytes.
    int64_t left = size_ - position_;
    if (left <= 0) return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
    std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TRPMemoryStream::Seek(int64_t offset, rtl::TSeekOrigin origin) {
    // The result is not clamped: a negative position is stored, and Read and Write then return 0
    // until it is moved back.
    switch (origin) {
    case rtl::TSeekOrigin::soBeginning:
        position_ = offset;
        break;
    case rtl::TSeekOrigin::soCurrent:
        position_ += offset;
        break;
    case rtl::TSeekOrigin::soEnd:
        position_ = size_ + offset;
        break;
    }
    return position_;
}

void TRPMemoryStream::Clear() {
    SetCapacity(0);
    size_ = 0;
    position_ = 0;
}

std::string TRPMemoryStream::DataString() const {
    // Built with an explicit length, so zero bytes inside the data are kept.
    return size_ > 0 ? std::string(reinterpret_cast<const char*>(memory_), size_) : std::string();
}

void TRPMemoryStream::LoadFromStream(rtl::TStream& source) {
    source.SetPosition(0);
    int64_t size = source.GetSize();
    // Sizes the buffer first, since ReadBuffer writes straight into memory_.
    SetSize(size);
    if (size > 0) source.ReadBuffer(memory_, size);
    position_ = 0;
}

void TRPMemoryStream::SaveToStream(rtl::TStream& target) const {
    // Writes the whole content whatever the current position, and leaves that position alone.
    if (size_ > 0) target.WriteBuffer(memory_, size_);
}

void TRPMemoryStream::LoadFromFile(const std::string& fileName) {
    rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(file);
}

void TRPMemoryStream::SaveToFile(const std::string& fileName) const {
    rtl::TFileStream file(fileName, rtl::fmCreate);
    SaveToStream(file);
}

} // namespace richtext
