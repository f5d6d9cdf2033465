/*
 * Checks memory and file streams: positions and sizes, copying, share modes, and which paths may
 * be opened at all. Read may return fewer bytes than asked, whereas ReadBuffer throws unless it
 * gets them all. The file tests share one path per process, removed after each test; failures to
 * open are expected as EFOpenError.
 */
#include "platform/rtl/Streams.h"
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rtl;

TEST(Streams, MemoryStreamZeroFillsAGapWrittenPastTheEnd) {
    TMemoryStream m;
    m.WriteString("ab");
    // Moving past the end is allowed; the next write fills bytes 2 to 4 with zeros and puts "c" at
    // 5.
    m.SetPosition(5);
    m.WriteString("c");
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(m.DataString(), std::string("ab\0\0\0c", 6));
    m.SetPosition(0);
    char buf[10];
    EXPECT_EQ(m.Read(buf, 10), 6);
    EXPECT_EQ(m.Read(buf, 10), 0);
    m.SetPosition(4);
    // Two bytes are left at position 4, so asking for three fails.
    EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
}

TEST(Streams, CopyFromZeroCopiesTheWholeSource) {
    TMemoryStream a("hello"), b;
    a.SetPosition(3);
    // A count of 0 means the whole source from its start, so the position 3 set above doesn't
    // matter and 5 bytes are copied.
    EXPECT_EQ(b.CopyFrom(a, 0), 5);
    EXPECT_EQ(b.DataString(), "hello");
}

class FileStreams : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "rtl_stream_" + std::to_string(getpid());
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(FileStreams, WriteReadAndSize) {
    {
        TFileStream f(path, fmCreate);
        f.WriteString("0123456789");
        f.SetSize(4);
        EXPECT_EQ(f.GetSize(), 4);
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.DataString(), "0123");
    EXPECT_THROW(TFileStream(path + ".missing", fmOpenRead), EFOpenError);
}

TEST_F(FileStreams, ShareModesExcludeEachOther) {
    TMemoryStream("x").SaveToFile(path);
    TFileStream reader(path, fmOpenRead | fmShareDenyWrite);
    TFileStream secondReader(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    // A writer that denies nothing gets in, although both readers deny writing.
    TFileStream free(path, fmOpenReadWrite | fmShareDenyNone);
}

// A FIFO without a writer would block an ordinary open for ever; a stream
// refuses it, a device and a folder at once.
TEST_F(FileStreams, OnlyRegularFilesOpenAndNothingWaits) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    for (const std::string& name : {path, std::string("/dev/zero"), ::testing::TempDir()}) {
        // Opens on another thread, so that a blocked open becomes a failure after ten seconds and
        // doesn't hang the test.
        auto opening = std::async(std::launch::async, [&] {
            try {
                TFileStream stream(name, fmOpenRead | fmShareDenyNone);
                return false;
            } catch (const EFOpenError&) {
                return true;
            }
        });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << name << " blocked the open";
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK)); // lets it go
        }
        EXPECT_TRUE(opening.get()) << name;
    }
}
