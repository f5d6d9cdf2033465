// Asking the user for one whole number through the number dialog.
#pragma once

#include <cstdint>
#include <string>

namespace richtext {

// Shows the number dialog with the caption and label, Value preset; True
// with the new Value when the user confirms with OK.
bool RPAInputInteger(const std::string& Caption, const std::string& LabelText, int32_t& Value);

} // namespace richtext
