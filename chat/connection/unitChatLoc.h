// The Czech texts of the chat protocol's error codes, as the application
// shows them: windows-1250 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace chat {

// The text of a server error code; "Neznámá chyba" for a code it does not
// know (0 and negative codes included).
std::string GetServerErrorText(int32_t ErrorCode);

} // namespace chat
