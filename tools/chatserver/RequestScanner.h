// The test server's reading of the chat client's requests: one small XML
// element tree, optionally wrapped in "<protocol>", read leniently but
// safely (bounded depth, every error is a rejected request).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace chatserver {

struct TChatRequest {
    std::string Action; // the request element's name: "login", "roomMsg", ...
    std::map<std::string, std::string> Attributes; // values with entities decoded
    std::string Data; // text and CDATA of the "data" child, joined as they stand

    // The attribute's value, empty when absent.
    std::string Attr(const std::string& name) const;
};

// The request in text, or nothing when text is not one well-formed element.
std::optional<TChatRequest> ScanRequest(std::string_view text);

} // namespace chatserver
