// One caret position of the caret's line: where the caret stands (document
// x), in which draw item and at which offset inside it, and how far right
// of CaretX it is drawn (CaretX + CaretShift - 1).
#pragma once

#include <cstdint>
#include <vector>

namespace richtext {

struct TRPCharPos {
    int32_t CaretX = 0;
    int32_t DrawItemIndex = -1;
    // Text: 1 before the draw item's first character, CharCount + 1 after
    // its last; other items: 0 before, 1 after.
    int32_t DrawOffset = -1;
    int32_t CaretShift = 0;

    // Copies the place, not the shift.
    void Assign(const TRPCharPos& Source) {
        CaretX = Source.CaretX;
        DrawItemIndex = Source.DrawItemIndex;
        DrawOffset = Source.DrawOffset;
    }
};
using TRPCharPosCollection = std::vector<TRPCharPos>;

} // namespace richtext
