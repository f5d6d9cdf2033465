/*
 * Builds Windows and enhanced metafiles as byte strings, low byte first. Record calls append to
 * records_ and update running totals; Metafile then wraps those bytes in a header and an end
 * record. It leaves the writer unchanged, and its header covers just the records added before the
 * call.
 */
#include "platform/gui/EmfWriter.h"
#include "platform/gui/WmfWriter.h"

namespace gui {

namespace {
void Put(std::string& b, int64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Pads with zeros to a multiple of unit: 5 bytes at unit 4 gain 3, an exact multiple none.
void PutTail(std::string& b, std::string_view tail, size_t unit) {
    b.append(tail);
    b.append((unit - tail.size() % unit) % unit, '\0');
}
} // namespace

void TWmfWriter::Record(uint16_t Function, std::initializer_list<int32_t> Words,
                        std::string_view Tail) {
    Record(Function, std::vector<int32_t>(Words), Tail);
}

void TWmfWriter::Record(uint16_t Function, const std::vector<int32_t>& Words,
                        std::string_view Tail) {
    // Counted in 16-bit words: 3 cover the size and function fields, so two words and a 5-byte
    // tail make 3 + 2 + 3 = 8.
    const uint32_t size = static_cast<uint32_t>(3 + Words.size() + (Tail.size() + 1) / 2);
    largest_ = std::max(largest_, size);
    Put(records_, size, 4);
    Put(records_, Function, 2);
    for (int32_t word : Words)
        Put(records_, word, 2);
    PutTail(records_, Tail, 2);
}

std::string TWmfWriter::Metafile(const TRect& Bounds, uint16_t Inch) const {
    std::string b;
    Put(b, 0x9AC6CDD7, 4);
    Put(b, 0, 2);
    for (int32_t v : {Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom})
        Put(b, v, 2);
    Put(b, Inch, 2);
    Put(b, 0, 4);
    // The checksum is the exclusive or of the ten 16-bit words already written, so it must come
    // after them.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^=
            static_cast<uint16_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8);
    Put(b, sum, 2);
    Put(b, 1, 2);      // in memory
    Put(b, 9, 2);      // header words
    Put(b, 0x0300, 2); // version
    // Words from the 18-byte header through the 6-byte end record, without the 22 placeable bytes
    // before them; 12 when there are no records.
    Put(b, static_cast<int64_t>((18 + records_.size() + 6) / 2), 4);
    Put(b, objects_, 2);
    Put(b, largest_, 4);
    Put(b, 0, 2);
    b += records_;
    Put(b, 3, 4); // the end record
    Put(b, 0, 2);
    return b;
}

void TEmfWriter::Record(uint32_t Type, std::initializer_list<int32_t> Values,
                        std::string_view Tail) {
    Record(Type, std::vector<int32_t>(Values), Tail);
}

void TEmfWriter::Record(uint32_t Type, const std::vector<int32_t>& Values, std::string_view Tail) {
    Put(records_, Type, 4);
    // Bytes here, not words: 8 for type and size, 4 per value, and the tail rounded up to match
    // PutTail's padding.
    Put(records_, static_cast<int64_t>(8 + 4 * Values.size() + (Tail.size() + 3) / 4 * 4), 4);
    for (int32_t v : Values)
        Put(records_, v, 4);
    PutTail(records_, Tail, 4);
    ++count_;
}

std::string TEmfWriter::Metafile(const TRect& Bounds, const TRect& Frame) const {
    constexpr int64_t kHeader = 88, kEof = 20;
    std::string b;
    Put(b, 1, 4);
    Put(b, kHeader, 4);
    // The header's bounds include their last pixel, hence the minus one; the frame is written as
    // given.
    for (int32_t v : {Bounds.Left, Bounds.Top, Bounds.Right - 1, Bounds.Bottom - 1, Frame.Left,
                      Frame.Top, Frame.Right, Frame.Bottom})
        Put(b, v, 4);
    Put(b, 0x464D4520, 4); // " EMF"
    Put(b, 0x10000, 4);
    Put(b, kHeader + static_cast<int64_t>(records_.size()) + kEof, 4);
    // The header and the end record count as records too.
    Put(b, count_ + 2, 4);
    Put(b, handles_, 2);
    Put(b, 0, 2);
    // No description or palette; the reference device is 9600 pixels in
    // 2540 millimetres: 96 pixels per inch.
    for (int32_t v : {0, 0, 0, 9600, 9600, 2540, 2540})
        Put(b, v, 4);
    b += records_;
    for (int32_t v : {14, 20, 0, 16, 20}) // the end record
        Put(b, v, 4);
    return b;
}

} // namespace gui
