// The drop caret: where a drag over an editor would insert, as an item
// position of the document that holds it and its rectangle there; shared
// by the drags that use it (UseCount).
#pragma once

#include <cstdint>

namespace richtext {

class TCustomRPFormattedData;

struct TRPDragDropCaretInfo {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Height = 0;
    int32_t ItemNo = -1;
    int32_t ItemOffs = 0;
    // The document of the position; none: no caret.
    TCustomRPFormattedData* RPData = nullptr;
    int32_t UseCount = 0;
    // Painted now (painting draws it from this state).
    bool Shown = false;
};

} // namespace richtext
