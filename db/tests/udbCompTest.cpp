/*
 * Checks gzip compression and decompression between memory streams. Compressed and Uncompressed
 * each run one stream through a fresh TGZip, and FailureOf turns an exception into its message so
 * that failures can be compared as text. The tests cover round trips, progress reports, joined
 * members, and damaged or overlong input.
 */
#include "db/udbComp.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace udb;

namespace {

std::string Compressed(const std::string& text) {
    rtl::TMemoryStream source(text), dest;
    TGZip().CompressStream(source, dest);
    return dest.DataString();
}

std::string Uncompressed(const std::string& gzip, int64_t maxSize = -1) {
    rtl::TMemoryStream source(gzip), dest;
    TGZip().UncompressStream(source, dest, maxSize);
    return dest.DataString();
}

// The fixed text makes an unexpected success show up as a mismatch in the caller's comparison.
std::string FailureOf(const std::string& gzip, int64_t maxSize = -1) {
    try {
        Uncompressed(gzip, maxSize);
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return "no failure";
}

// The numbers repeat after 1000 lines, which gives about 238000 bytes that compress well but are
// not one repeated line.
std::string Sample() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "řádek " + std::to_string(i * 7919 % 1000) + "\n";
    return text;
}

} // namespace

TEST(GZip, RoundTripWritesAGzipMemberAtLevel9) {
    std::string text = Sample();
    std::string gzip = Compressed(text);
    // A gzip member has at least a 10-byte header and an 8-byte trailer. The assertion stops the
    // test before the bytes below are indexed.
    ASSERT_GE(gzip.size(), 18u);
    EXPECT_EQ(uint8_t(gzip[0]), 0x1F);
    EXPECT_EQ(uint8_t(gzip[1]), 0x8B);
    EXPECT_EQ(uint8_t(gzip[2]), 8); // deflate
    EXPECT_EQ(uint8_t(gzip[8]), 2); // maximum compression
    EXPECT_LT(gzip.size(), text.size() / 4);
    EXPECT_EQ(Uncompressed(gzip), text);
    EXPECT_EQ(Uncompressed(Compressed("")), "");
    EXPECT_EQ(Uncompressed(""), ""); // nothing stored, nothing read
}

TEST(GZip, ProgressCountsTheRunningTotalPerBuffer) {
    std::string text(10000, 'x');
    rtl::TMemoryStream source(text), dest;
    TGZip zip(4096);
    std::vector<int64_t> totals;
    zip.OnProgress = [&](int64_t total) { totals.push_back(total); };
    zip.CompressStream(source, dest);
    // Totals are running sums of uncompressed bytes, not sizes per buffer, and the final total is
    // reported twice.
    EXPECT_EQ(totals, (std::vector<int64_t>{4096, 8192, 10000, 10000}));
}

TEST(GZip, ConcatenatedMembersReadAsOneValue) {
    EXPECT_EQ(Uncompressed(Compressed("first ") + Compressed("second")), "first second");
}

TEST(GZip, DamagedOrOverlongDataFailsWithTheCompressorsTexts) {
    std::string gzip = Compressed(Sample());
    std::string damaged = gzip;
    damaged[gzip.size() / 2] ^= 0x55;
    std::string prefix = "UnCompress(Stream->Stream): Uncompress(gzFile->Stream): ";
    EXPECT_EQ(FailureOf(damaged).rfind(prefix, 0), 0u) << FailureOf(damaged);
    // Nine bytes remove the whole 8-byte trailer and the last byte of the compressed data.
    EXPECT_EQ(FailureOf(gzip.substr(0, gzip.size() - 9)), prefix + "unexpected end of file");
    EXPECT_EQ(FailureOf("plain text, not gzip"), prefix + "incorrect header check");
    EXPECT_EQ(FailureOf(gzip, 1000), prefix + "the data is longer than expected");
    // A limit equal to the real size is accepted, so only data beyond it fails.
    EXPECT_EQ(Uncompressed(gzip, int64_t(Sample().size())), Sample());

    rtl::TMemoryStream source("x"), dest;
    TGZip zip;
    // The levels of zlib end at 9, and the error appears when compression starts, not when the
    // level is set.
    zip.Level = 12;
    try {
        zip.CompressStream(source, dest);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Compress(Stream->Stream): can't gzopen");
    }
}
