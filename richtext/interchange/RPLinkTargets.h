// Which hyperlink targets the writers put into a file: none that runs
// script when followed. A link whose target is refused keeps its text and
// its extra attributes or switches, without the target.
#pragma once

#include <string_view>

namespace richtext {

// False for "javascript:" and "vbscript:" targets, in any case and with
// the blanks and control characters browsers ignore in a scheme.
bool RPIsSafeLinkTarget(std::string_view Target);

} // namespace richtext
