// Writes Windows metafiles record by record: each record is its function
// and its parameter words as they are stored, with optional trailing bytes
// (strings, bitmaps); the result has the placeable header, the metafile
// header, the records and the end record.
#pragma once

#include "platform/gui/Types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class TWmfWriter {
public:
    // Words are stored as 16 bits each; the tail is padded to whole words.
    void Record(uint16_t Function, std::initializer_list<int32_t> Words,
                std::string_view Tail = {});
    void Record(uint16_t Function, const std::vector<int32_t>& Words, std::string_view Tail = {});
    // The size of the object table the records need.
    void SetObjectCount(uint16_t Count) { objects_ = Count; }

    // Bounds in metafile units, and how many of them make an inch.
    std::string Metafile(const TRect& Bounds, uint16_t Inch) const;

private:
    std::string records_;
    uint32_t largest_ = 3;
    uint16_t objects_ = 0;
};

} // namespace gui
