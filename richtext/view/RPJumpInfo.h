// One hyperlink area of a laid-out document: the rectangle of a draw item
// whose item is a hyperlink, the hyperlink's number in the view, and the
// cursor shown over it.
#pragma once

#include "richtext/model/RPStyle.h"

#include <cstdint>

namespace richtext {

class TCustomRPFormattedData;

struct TRPJumpInfo {
    // The document that holds the draw item (the root or a cell).
    TCustomRPFormattedData* RPData = nullptr;
    // In the coordinates of the document that owns the list of areas.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // 0-based in the view; every draw item of one item shares it.
    int32_t JumpId = 0;
    int32_t DrawItemNo = -1;
    TCursor Cursor = 0;
};

} // namespace richtext
