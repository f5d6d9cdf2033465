// Character advances of a run of one direction shaped by Qt, in time
// linear in its length however long the run: the run is laid out in pieces
// with some text of either side for the shaping's context, and each
// cluster's first unit gets its whole-pixel width, the rest 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class QFont;
class QPaintDevice;

namespace gui {

// The rounded caret position after each cluster less the one before it,
// from the run's left end, as one line laid out from the whole run gives.
void ShapedTextAdvances(const QFont& Font, QPaintDevice* Device, std::u16string_view Text,
                        bool RightToLeft, std::vector<int32_t>& Advances);

} // namespace gui
