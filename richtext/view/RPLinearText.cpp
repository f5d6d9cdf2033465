/*
 * Sums the lengths of the view's top-level items and adds one break for every later item that
 * starts a new line.
 */
#include "richtext/view/RPLinearText.h"

#include "richtext/view/RichPane.h"

namespace richtext {

int32_t RPGetLinearTextLength(const TCustomRichPane& View) {
    const TCustomRPData& data = View.RPData();
    int32_t length = 0;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        if (i > 0 && data.StartsNewLine(i)) ++length;
        length += data.GetItemLength(i);
    }
    return length;
}

} // namespace richtext
