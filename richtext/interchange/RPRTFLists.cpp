#include "RPRTFLists.h"

#include <algorithm>

namespace richtext {

namespace {

// Keeps the length character and as many characters as it counts.
template <class Text> void CutToLength(Text& text) {
    if (text.empty()) return;
    const size_t count = static_cast<std::make_unsigned_t<typename Text::value_type>>(text[0]);
    text.resize(std::min(text.size(), count + 1));
}

} // namespace

void TRPRTFListLevel97::FinishText() {
    CutToLength(Text);
    CutToLength(TextW);
}

void TRPRTFListLevel97::FinishNumbers() {
    CutToLength(Numbers);
}

} // namespace richtext
