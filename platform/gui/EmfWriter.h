// Writes enhanced metafiles record by record: each record is its type and
// its 32-bit values, with optional trailing bytes (texts, bitmaps); the
// result has the header (a reference device of 96 pixels per inch), the
// records and the end record.
#pragma once

#include "platform/gui/Types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class TEmfWriter {
public:
    // The tail is padded to whole 32-bit values.
    void Record(uint32_t Type, std::initializer_list<int32_t> Values, std::string_view Tail = {});
    void Record(uint32_t Type, const std::vector<int32_t>& Values, std::string_view Tail = {});
    void SetHandleCount(uint16_t Count) { handles_ = Count; }

    // Bounds in device pixels; the frame in hundredths of a millimetre.
    std::string Metafile(const TRect& Bounds, const TRect& Frame) const;

private:
    std::string records_;
    uint32_t count_ = 0;
    uint16_t handles_ = 1;
};

} // namespace gui
