// The length of a view's document in linear characters, as the text of
// the whole document counts them: each character of a text item, one for
// every other item, and one for each paragraph or line break between items.
#pragma once

#include <cstdint>

namespace richtext {

class TCustomRichPane;

// 0 for an empty document (no items, or only empty text).
int32_t RPGetLinearTextLength(const TCustomRichPane& View);

} // namespace richtext
