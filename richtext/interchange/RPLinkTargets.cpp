#include "richtext/interchange/RPLinkTargets.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace richtext {

bool RPIsSafeLinkTarget(std::string_view Target) {
    // Browsers drop blanks and control characters around and inside the
    // scheme, so they are dropped here before it is compared.
    std::string scheme;
    for (char c : Target) {
        const auto b = static_cast<uint8_t>(c);
        if (b <= 0x20) continue;
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(b));
    }
    return scheme != "javascript" && scheme != "vbscript";
}

} // namespace richtext
