// Blob compression: how a stored blob value was encoded, and the gzip
// compressor the engine encodes with. The mode is kept in every blob
// reference of a record, so its numbers never change. TGZip writes and reads
// gzip streams (deflate at level 9, default strategy) in memory; its
// failures are rtl::Exception with the compressor's texts.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace udb {

enum TDataCompressionMode : uint8_t {
    dcNone = 0,      // stored unchanged
    dcUdbZLib = 1,   // gzip by the engine
    dcUdbCustom = 2, // reserved; refused
    dcUsrCustom = 3, // encoded and decoded by the application's handlers
};

class TGZip {
public:
    static constexpr int32_t DefaultBufferSize = 0x40000;

    explicit TGZip(int32_t bufferSize = DefaultBufferSize);

    // Compresses Source from its position to its end into Dest.
    void CompressStream(rtl::TStream& Source, rtl::TMemoryStream& Dest);
    // Decompresses the gzip stream in Source (every member, from the start)
    // into Dest. With maxSize not negative, output beyond maxSize bytes is
    // refused before it is written.
    void UncompressStream(rtl::TMemoryStream& Source, rtl::TStream& Dest, int64_t maxSize = -1);

    // Called with the running byte total after each buffer.
    std::function<void(int64_t)> OnProgress;
    uint8_t Level = 9;

private:
    void Progress(int64_t& total, int32_t count);

    std::vector<uint8_t> Buffer;
    int32_t BufferSize;
};

} // namespace udb
