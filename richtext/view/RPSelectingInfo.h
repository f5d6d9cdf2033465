// The word or paragraph tracking of a selection by mouse in progress: where
// the button went down, the word around it, and where the moving end is.
#pragma once

#include <cstdint>

namespace richtext {

struct TRPSelectingInfo {
    int32_t AnchorOffset = 0;
    int32_t ExtentOffset = 0;
    int32_t AnchorWordFrom = 0;
    int32_t AnchorWordTo = 0;
    int32_t ExtentWordFrom = -1;
    int32_t ExtentWordTo = -1;
    int32_t AnchorDrawItem = -1;
    int32_t ExtentDrawItem = -1;
    // 0 in the anchor word, 1 left it, 2 came back, 3 paragraph mode.
    uint8_t AnchorWordState = 0;
    // 0 snaps to word edges, 2 retreating inside its word, 3 paragraph mode.
    uint8_t ExtentWordState = 0;
};

} // namespace richtext
