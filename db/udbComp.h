// Blob compression: how a stored blob value was encoded. The mode is kept in
// every blob reference of a record, so its numbers never change.
#pragma once

#include <cstdint>

namespace udb {

enum TDataCompressionMode : uint8_t {
    dcNone = 0,      // stored unchanged
    dcUdbZLib = 1,   // gzip by the engine
    dcUdbCustom = 2, // reserved; refused
    dcUsrCustom = 3, // encoded and decoded by the application's handlers
};

} // namespace udb
