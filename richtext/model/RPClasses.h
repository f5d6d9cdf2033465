// The containers the rich-text engine stands on: a list that owns its
// objects, lists of integers and colours, a memory stream that grows in
// large steps and never exposes bytes nobody wrote, the engine's exception,
// and the clipboard formats of its documents (as MIME types).
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

// Misuse of the engine's API, with the engine's fixed English texts.
class ERichPaneError : public rtl::Exception {
    using rtl::Exception::Exception;
};

[[noreturn]] void RPRaiseListIndexError(int32_t index);

// Runs an action when the scope ends, however it ends: what an operation
// changes for its own duration is put back.
template <class F> class TRPFinally {
public:
    explicit TRPFinally(F action) : action_(std::move(action)) {}
    ~TRPFinally() { action_(); }
    TRPFinally(const TRPFinally&) = delete;
    TRPFinally& operator=(const TRPFinally&) = delete;

private:
    F action_;
};

// An item's tag: a number, or, when the document's tags are texts, a text
// (an empty text is no tag).
struct TRPTag {
    int32_t Number = 0;
    std::string Text;
    bool operator==(const TRPTag&) const = default;
};

// A list that owns the objects it holds: clearing or destroying the list
// frees every object.
template <class T> class TRPList {
public:
    TRPList() = default;
    virtual ~TRPList() { Clear(); }
    TRPList(const TRPList&) = delete;
    TRPList& operator=(const TRPList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    T* GetItem(int32_t index) const { return items_[CheckIndex(index)].get(); }
    int32_t Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int32_t index, std::unique_ptr<T> item) {
        if (index != Count()) CheckIndex(index);
        items_.insert(items_.begin() + index, std::move(item));
    }
    int32_t IndexOf(const T* item) const {
        for (int32_t i = 0; i < Count(); ++i)
            if (items_[i].get() == item) return i;
        return -1;
    }
    void Exchange(int32_t a, int32_t b) { std::swap(items_[CheckIndex(a)], items_[CheckIndex(b)]); }
    void Move(int32_t from, int32_t to) {
        auto item = std::move(items_[CheckIndex(from)]);
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + std::clamp(to, 0, Count()), std::move(item));
    }

    // Frees every object, in index order, then empties the list.
    virtual void Clear() {
        for (auto& item : items_)
            item.reset();
        items_.clear();
    }
    void DeleteAndFree(int32_t index) { items_.erase(items_.begin() + CheckIndex(index)); }
    // Takes the entry out; the object goes to the caller.
    [[nodiscard]] std::unique_ptr<T> DeleteWithoutFreeing(int32_t index) {
        auto item = std::move(items_[CheckIndex(index)]);
        items_.erase(items_.begin() + index);
        return item;
    }

    // Binary search over a list sorted ascending by compare(object, key),
    // which answers < 0 when the object sorts before the key, 0 when equal
    // and > 0 after: the index of an equal entry, or -1.
    template <class Key, class Compare> int32_t FindSorted(const Key& key, Compare compare) const {
        int32_t low = 0, high = Count() - 1;
        while (low <= high) {
            int32_t middle = low + (high - low) / 2;
            int c = compare(*items_[middle], key);
            if (c < 0)
                low = middle + 1;
            else if (c > 0)
                high = middle - 1;
            else
                return middle;
        }
        return -1;
    }

private:
    int32_t CheckIndex(int32_t index) const {
        if (index < 0 || index >= Count()) RPRaiseListIndexError(index);
        return index;
    }
    std::vector<std::unique_ptr<T>> items_;
};

// A list of 32-bit signed integers.
class TRPIntegerList {
public:
    TRPIntegerList() = default;
    virtual ~TRPIntegerList() = default;
    TRPIntegerList(const TRPIntegerList&) = default;
    TRPIntegerList& operator=(const TRPIntegerList&) = default;

    static TRPIntegerList CreateFilled(int32_t Count, int32_t Value);
    static TRPIntegerList CreateCopy(const TRPIntegerList& Source) { return Source; }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t GetItem(int32_t index) const { return items_[CheckIndex(index)]; }
    void SetItem(int32_t index, int32_t value) { items_[CheckIndex(index)] = value; }
    int32_t Add(int32_t value);
    void Insert(int32_t index, int32_t value);
    void Delete(int32_t index);
    void Clear() { items_.clear(); }
    int32_t IndexOf(int32_t value) const;
    // The index of the first equal value, appending the value when absent.
    virtual int32_t AddUnique(int32_t Value);
    void Assign(const TRPIntegerList& Source) { items_ = Source.items_; }
    void Fill(int32_t Value, int32_t Count);
    void Sort(); // ascending
    const std::vector<int32_t>& Items() const { return items_; }

private:
    int32_t CheckIndex(int32_t index) const;
    std::vector<int32_t> items_;
};

// A list of colours; clNone is never added (the RTF colour table).
class TRPColorList : public TRPIntegerList {
public:
    // -1 for clNone.
    int32_t AddUnique(int32_t Value) override;
};

// A memory stream on the global heap whose capacity grows in steps of
// 256 KiB. Bytes between the old end and a later write, or added by
// SetSize, are zero.
class TRPMemoryStream : public rtl::TStream {
public:
    static constexpr int32_t kGrowStep = 0x40000;

    TRPMemoryStream() = default;
    ~TRPMemoryStream() override;
    TRPMemoryStream(const TRPMemoryStream&) = delete;
    TRPMemoryStream& operator=(const TRPMemoryStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, rtl::TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

    uint8_t* Memory() const { return memory_; }
    int32_t Size() const { return size_; }
    int64_t Position() const { return position_; }
    int32_t Capacity() const { return capacity_; }
    void SetCapacity(int32_t newCapacity);
    void Clear();
    std::string DataString() const;

    // Replaces the content with the whole of the source (from its start).
    void LoadFromStream(rtl::TStream& source);
    void SaveToStream(rtl::TStream& target) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

protected:
    // Makes the buffer hold newCapacity bytes (rounded up to a grow step
    // unless it equals the size); 0 frees it. Raises EStreamError "Out of
    // memory while expanding memory stream".
    virtual uint8_t* Realloc(int32_t& newCapacity);

private:
    uint8_t* memory_ = nullptr;
    int32_t size_ = 0;
    int64_t position_ = 0;
    int32_t capacity_ = 0;
};

// Clipboard formats of the engine, as MIME types on one mime-data object:
// the RPF document, RTF, a URL and HTML.
inline constexpr std::string_view RPClipboardFormatRPF = "application/x-richpane-format";
inline constexpr std::string_view RPClipboardFormatRTF = "text/rtf";
inline constexpr std::string_view RPClipboardFormatURL = "text/uri-list";
inline constexpr std::string_view RPClipboardFormatHTML = "text/html";

// The RPF clipboard block: the document's bytes with their count in front,
// in four bytes, least significant first.
inline std::string RPClipboardRPFBlock(std::string_view Rpf) {
    const auto size = static_cast<uint32_t>(Rpf.size());
    std::string block(4, '\0');
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return block.append(Rpf);
}

} // namespace richtext
