// The chat window's own Czech texts, as windows-1250 bytes: captions,
// hints, status texts and messages, each converted once from the source.
#pragma once

#include <string>

namespace chatapp::texts {

// The text of a UTF-8 literal in the ANSI code page, made on first use.
const std::string& Czech(const char* Utf8);

} // namespace chatapp::texts
