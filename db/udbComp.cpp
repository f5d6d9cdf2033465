/*
 * Runs blob data through zlib in chunks of BufferSize, so neither direction needs its whole output
 * in one working buffer. Compression reads into Buffer and collects output in a second vector;
 * decompression takes its input straight from Source's memory and uses Buffer for the output, so
 * one TGZip serves one call at a time. Errors start as rtl::Exception in the innermost stage and
 * gain a prefix at each level on the way out, and zlib's state is released whether the work ends
 * or throws.
 */
#include "udbComp.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <zlib.h>

namespace udb {

namespace {

// deflate and inflate with a gzip wrapper (RFC 1952) instead of zlib's own.
constexpr int GzipWindowBits = 15 + 16;
// avail_in is a uInt while the stream's size is 64-bit, so inflate gets its input in pieces of at
// most 1 GiB.
constexpr uInt MaxFeed = 1u << 30;

// A failure of one stage: the stage's prefix before the message.
[[noreturn]] void Fail(const std::string& prefix, const std::string& message) {
    throw rtl::Exception(prefix + message);
}

// zlib sets msg for only some errors; zError supplies a text from the bare result code for the
// rest.
std::string ZlibText(const z_stream& zs, int result) {
    return zs.msg ? zs.msg : zError(result);
}

// Runs one compression or decompression with its outer prefix: every failure
// leaves with it in front of its message.
template <class Work> void WithPrefix(const char* prefix, Work work) {
    try {
        work();
    } catch (const rtl::Exception& e) {
        Fail(prefix, e.Message);
    }
}

} // namespace

// At least one byte: with an empty buffer Read could deliver nothing and inflate would have no
// room for output.
TGZip::TGZip(int32_t bufferSize)
    : Buffer(std::max(bufferSize, 1)), BufferSize(std::max(bufferSize, 1)) {}

void TGZip::Progress(int64_t& total, int32_t count) {
    total += count;
    if (OnProgress) OnProgress(total);
}

void TGZip::CompressStream(rtl::TStream& Source, rtl::TMemoryStream& Dest) {
    WithPrefix("Compress(Stream->Stream): ", [&] {
        z_stream zs{};
        if (deflateInit2(&zs, Level, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail("", "can't gzopen");
        std::vector<uint8_t> out(BufferSize);
        // Feeds what is in zs to the compressor and writes what comes out.
        auto pump = [&](int flush) {
            int result;
            // A full output buffer may mean more is pending, so deflate is called again. If the
            // output had ended exactly at the buffer's edge, that extra call makes no progress and
            // returns Z_BUF_ERROR, which the read loop accepts.
            do {
                zs.next_out = out.data();
                zs.avail_out = static_cast<uInt>(out.size());
                result = deflate(&zs, flush);
                if (result == Z_STREAM_ERROR) return result;
                Dest.WriteBuffer(out.data(), out.size() - zs.avail_out);
                if (result == Z_BUF_ERROR) return result; // no progress was possible
            } while (zs.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
            return result;
        };
        try {
            int64_t total = 0;
            try {
                for (;;) {
                    int32_t count = Source.Read(Buffer.data(), BufferSize);
                    // Also runs with count 0 at the end of Source, so OnProgress then gets the
                    // final total once more.
                    Progress(total, count);
                    if (count <= 0) break;
                    zs.next_in = Buffer.data();
                    zs.avail_in = static_cast<uInt>(count);
                    int result = pump(Z_NO_FLUSH);
                    if (result != Z_OK && result != Z_BUF_ERROR)
                        Fail("gzwrite error: ", ZlibText(zs, result));
                }
            } catch (const rtl::Exception& e) {
                Fail("Compress(Stream->gzFile): ", e.Message);
            }
            if (pump(Z_FINISH) != Z_STREAM_END) Fail("", "gzclose error");
        } catch (...) {
            // z_stream has no destructor, so failures in Read, WriteBuffer or OnProgress must free
            // it here too. The success path calls deflateEnd outside this try, so it cannot run
            // twice.
            deflateEnd(&zs);
            throw;
        }
        if (deflateEnd(&zs) != Z_OK) Fail("", "gzclose error");
    });
}

void TGZip::UncompressStream(rtl::TMemoryStream& Source, rtl::TStream& Dest, int64_t maxSize) {
    WithPrefix("UnCompress(Stream->Stream): ", [&] {
        z_stream zs{};
        if (inflateInit2(&zs, GzipWindowBits) != Z_OK) Fail("", "can't gzopen");
        const uint8_t* input = Source.Memory();
        const int64_t size = Source.GetSize();
        int64_t position = 0;
        try {
            int64_t total = 0;
            try {
                // An empty Source gives empty output instead of "unexpected end of file".
                bool ended = size == 0;
                while (!ended) {
                    zs.next_in = const_cast<Bytef*>(input + position);
                    zs.avail_in = static_cast<uInt>(std::min<int64_t>(size - position, MaxFeed));
                    zs.next_out = Buffer.data();
                    zs.avail_out = static_cast<uInt>(BufferSize);
                    uInt fed = zs.avail_in;
                    int result = inflate(&zs, Z_NO_FLUSH);
                    position += fed - zs.avail_in;
                    int32_t count = BufferSize - static_cast<int32_t>(zs.avail_out);
                    if (result == Z_STREAM_END) {
                        // A following gzip member continues the data, as gzread reads it.
                        bool another = size - position >= 2 && input[position] == 0x1F &&
                                       input[position + 1] == 0x8B;
                        if (another)
                            inflateReset(&zs);
                        else
                            ended = true;
                    } else if (result == Z_BUF_ERROR) {
                        Fail("",
                             position == size ? "unexpected end of file" : ZlibText(zs, result));
                    } else if (result != Z_OK) {
                        Fail("", ZlibText(zs, result));
                    }
                    // With maxSize 100 and 95 bytes already written, a chunk of 6 is refused
                    // whole.
                    if (maxSize >= 0 && total + count > maxSize)
                        Fail("", "the data is longer than expected");
                    Progress(total, count);
                    if (Dest.Write(Buffer.data(), count) != count) Fail("", "write error");
                }
            } catch (const rtl::Exception& e) {
                Fail("Uncompress(gzFile->Stream): ", e.Message);
            }
        } catch (...) {
            inflateEnd(&zs);
            throw;
        }
        if (inflateEnd(&zs) != Z_OK) Fail("", "gzclose error");
    });
}

} // namespace udb
