// The layout of a formatted document as text: its widths and height, then
// its draw items line by line (item, characters shown, place, size,
// justification and line-spacing extras, and the text). The layout tool
// prints it; the layout tests compare it with frozen dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

class TCustomRPFormattedData;
class TRPLayoutRPData;

std::string RPDumpLayout(const TCustomRPFormattedData& Data);
// The document laid out at each client width in turn, each dump after a
// line "== width W".
std::string RPDumpLayoutAtWidths(TRPLayoutRPData& Data, const std::vector<int32_t>& Widths);

} // namespace richtext
