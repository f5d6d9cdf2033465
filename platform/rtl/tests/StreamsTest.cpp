#include "platform/rtl/Streams.h"
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace rtl;

TEST(Streams, MemoryStreamZeroFillsAGapWrittenPastTheEnd) {
    TMemoryStream m;
    m.WriteString("ab");
    m.SetPosition(5);
    m.WriteString("c");
    EXPECT_EQ(m.DataString(), std::string("ab\0\0\0c", 6));
    m.SetPosition(0);
    char buf[10];
    EXPECT_EQ(m.Read(buf, 10), 6);
    EXPECT_EQ(m.Read(buf, 10), 0);
    m.SetPosition(4);
    EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
}

TEST(Streams, CopyFromZeroCopiesTheWholeSource) {
    TMemoryStream a("hello"), b;
    a.SetPosition(3);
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
    TFileStream free(path, fmOpenReadWrite | fmShareDenyNone);
}
