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

    // The moving end starts at the anchor; State 3 is paragraph mode for
    // both ends, any other value the anchor's state.
    void Init(uint8_t State) {
        ExtentOffset = AnchorOffset;
        ExtentDrawItem = AnchorDrawItem;
        ExtentWordFrom = AnchorWordFrom;
        ExtentWordTo = AnchorWordTo;
        AnchorWordState = State;
        ExtentWordState = State == 3 ? 3 : 0;
    }
    bool IsInAnchorWord(int32_t DrawItem, int32_t Offs) const {
        return DrawItem == AnchorDrawItem && AnchorWordFrom <= Offs && Offs <= AnchorWordTo;
    }
    bool IsBeforeAnchorWord(int32_t DrawItem, int32_t Offs) const {
        return DrawItem < AnchorDrawItem || (DrawItem == AnchorDrawItem && Offs < AnchorWordFrom);
    }
    bool IsAfterAnchorWord(int32_t DrawItem, int32_t Offs) const {
        return DrawItem > AnchorDrawItem || (DrawItem == AnchorDrawItem && Offs > AnchorWordTo);
    }
    // Only the offsets are compared: the draw item is kept in paragraph
    // mode alone.
    bool IsSameExtentWord(int32_t From, int32_t To) const {
        return From == ExtentWordFrom && To == ExtentWordTo;
    }
    bool IsRetreatingInExtentWord(int32_t DrawItem, int32_t Offs) const {
        return (IsBeforeAnchorWord(DrawItem, Offs) && Offs > ExtentOffset) ||
               (IsAfterAnchorWord(DrawItem, Offs) && Offs < ExtentOffset);
    }
};

} // namespace richtext
