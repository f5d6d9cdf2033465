#include "platform/rtl/FileLocks.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace rtl;

class FileLocks : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "rtl_locks_" + std::to_string(getpid());
    void SetUp() override {
        THandle h = FileCreate(path);
        ASSERT_GT(h, 2);
        ASSERT_EQ(FileWrite(h, "0123456789", 10), 10);
        FileClose(h);
    }
    void TearDown() override {
        FileSetReadOnly(path, false);
        DeleteFile(path);
    }
    THandle Open(uint16_t mode = fmOpenReadWrite | fmShareDenyNone) { return FileOpen(path, mode); }
};

TEST_F(FileLocks, ReadWriteSeekAndSize) {
    THandle h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileGetSize(h), 10);
    EXPECT_EQ(FileSizeByName(path), 10);
    EXPECT_EQ(FileSizeByName(path + ".none"), -1);
    EXPECT_EQ(FileSizeByName(::testing::TempDir()), -1); // a folder
    EXPECT_EQ(FileSeek(h, 8, 0), 8);
    char buf[8];
    EXPECT_EQ(FileRead(h, buf, 8), 2); // short only at the end of the file
    EXPECT_EQ(FileSeek(h, 0, 2), 10);
    EXPECT_EQ(FileWrite(h, "ab", 2), 2);
    EXPECT_EQ(FileGetSize(h), 12);
    FileClose(h);
    EXPECT_EQ(FileOpen(path + ".missing", fmOpenRead), INVALID_HANDLE_VALUE);
}

TEST_F(FileLocks, ShareModesExcludeEachOther) {
    THandle shared = Open();
    EXPECT_EQ(Open(fmOpenReadWrite | fmShareExclusive), INVALID_HANDLE_VALUE);
    THandle second = Open();
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    FileClose(shared);
    FileClose(second);
    THandle exclusive = Open(fmOpenReadWrite | fmShareExclusive);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    FileClose(exclusive);
}

TEST_F(FileLocks, RangeLocksConflictBetweenHandlesOfOneProcess) {
    THandle a = Open(), b = Open();
    EXPECT_TRUE(LockFile(a, 4, 2));
    EXPECT_FALSE(LockFile(b, 5, 1));
    EXPECT_TRUE(LockFile(b, 6, 1)); // touching is not overlapping
    // Beyond the end of the file, as the lock regions of the engine lie.
    EXPECT_TRUE(LockFile(a, 0x2000000, 1));
    EXPECT_FALSE(LockFile(b, 0x2000000, 10));
    // Closing another handle of the same file keeps a's locks.
    THandle c = Open();
    FileClose(c);
    EXPECT_FALSE(LockFile(b, 4, 1));
    EXPECT_TRUE(UnlockFile(a, 4, 2));
    EXPECT_TRUE(LockFile(b, 4, 1));
    EXPECT_FALSE(LockFile(a, 0, 0)); // an empty range is not a lock
    FileClose(a);
    EXPECT_TRUE(LockFile(b, 0x2000000, 10)); // closing a handle drops its locks
    FileClose(b);
}

TEST_F(FileLocks, RangeLocksConflictBetweenProcesses) {
    THandle a = Open();
    ASSERT_TRUE(LockFile(a, 100, 10));
    pid_t child = fork();
    if (child == 0) {
        THandle own = FileOpen(path, fmOpenReadWrite | fmShareDenyNone);
        bool blocked = !LockFile(own, 105, 1);
        bool free = LockFile(own, 110, 1);
        _exit(blocked && free ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FileClose(a);
}

TEST_F(FileLocks, ReadOnlyAttributeAndReplacedFiles) {
    EXPECT_FALSE(FileIsReadOnly(path));
    ASSERT_TRUE(FileSetReadOnly(path, true));
    EXPECT_TRUE(FileIsReadOnly(path));
    ASSERT_TRUE(FileSetReadOnly(path, false));

    THandle h = Open();
    EXPECT_TRUE(FileHandleMatchesName(h, path));
    ASSERT_TRUE(DeleteFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileHandleMatchesName(h, path));
    FileClose(FileCreate(path)); // a new file under the old name
    EXPECT_FALSE(FileHandleMatchesName(h, path));
    FileClose(h);
}

// A handle open only for reading takes no exclusive lock; a writable handle
// reopened from it does, and conflicts like any other.
TEST_F(FileLocks, AReaderLocksThroughAWritableHandleOfTheSameFile) {
    THandle reader = Open(fmOpenRead | fmShareDenyNone), writer = Open();
    EXPECT_FALSE(FileHandleWritable(reader));
    EXPECT_TRUE(FileHandleWritable(writer));
    EXPECT_FALSE(LockFile(reader, 3, 1));
    THandle reopened = FileReopenForWriting(reader);
    ASSERT_NE(reopened, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FileHandleWritable(reopened));
    EXPECT_TRUE(LockFile(reopened, 3, 1));
    EXPECT_FALSE(LockFile(writer, 3, 1));
    EXPECT_TRUE(UnlockFile(reopened, 3, 1));
    EXPECT_TRUE(LockFile(writer, 3, 1));
    FileClose(reopened);
    FileClose(writer);
    FileClose(reader);
}

TEST_F(FileLocks, PositionedTransfersLeaveThePositionAlone) {
    THandle h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileSeek(h, 1, 0), 1);
    char buf[4] = {};
    EXPECT_EQ(FileReadAt(h, buf, 4, 6), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(FileReadAt(h, buf, 4, 8), 2);    // short only at the end
    EXPECT_EQ(FileWriteAt(h, "xy", 2, 12), 2); // beyond the end: a gap of zeros
    EXPECT_EQ(FileGetSize(h), 14);
    EXPECT_EQ(FileRead(h, buf, 1), 1);
    EXPECT_EQ(buf[0], '1'); // still at 1
    EXPECT_EQ(FileReadAt(h, buf, 1, 10), 1);
    EXPECT_EQ(buf[0], '\0');
    FileClose(h);
}

// A gathered write puts its pieces side by side, skips empty ones, and
// takes more pieces than one system call does.
TEST_F(FileLocks, GatheredWritesPutThePiecesSideBySide) {
    THandle h = Open();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    TWritePiece pieces[] = {{"ab", 2}, {"", 0}, {"cde", 3}};
    EXPECT_EQ(FileWritePiecesAt(h, pieces, 3, 8), 5); // past the end: the file grows
    std::string bytes(13, ' ');
    EXPECT_EQ(FileReadAt(h, bytes.data(), 13, 0), 13);
    EXPECT_EQ(bytes, "01234567abcde");

    std::string many(300, ' ');
    std::vector<TWritePiece> ones;
    for (int i = 0; i < 300; ++i) {
        many[i] = char('a' + i % 26);
        ones.push_back({&many[i], 1});
    }
    EXPECT_EQ(FileWritePiecesAt(h, ones.data(), 300, 2), 300);
    std::string back(300, ' ');
    EXPECT_EQ(FileReadAt(h, back.data(), 300, 2), 300);
    EXPECT_EQ(back, many);
    EXPECT_EQ(FileWritePiecesAt(h, pieces, 0, 0), 0);
    FileClose(h);
    EXPECT_EQ(FileWritePiecesAt(h, pieces, 3, 0), -1); // closed
}

// Names are resolved before they are compared: ".." and symbolic links
// cannot lead out of the folder, and only regular files count.
TEST(FileIsInsideFolder, ResolvesNamesBeforeComparing) {
    const std::string base = ::testing::TempDir() + "rtl_inside_" + std::to_string(getpid());
    const std::string folder = base + "/docs", outside = base + "/secret";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder + "/pics").c_str(), 0700), 0);
    for (const std::string& file : {folder + "/a.png", folder + "/pics/b.png", outside})
        FileClose(FileCreate(file));
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/link.png").c_str()), 0);

    EXPECT_TRUE(FileIsInsideFolder(folder + "/a.png", folder));
    EXPECT_TRUE(FileIsInsideFolder(folder + "/pics/../pics/b.png", folder + "/"));
    EXPECT_FALSE(FileIsInsideFolder(folder + "/../secret", folder));
    EXPECT_FALSE(FileIsInsideFolder(folder + "/link.png", folder));
    EXPECT_FALSE(FileIsInsideFolder(folder + "/pics", folder));
    EXPECT_FALSE(FileIsInsideFolder(folder + "/missing.png", folder));
    EXPECT_FALSE(FileIsInsideFolder(folder + "/a.png", base + "/do"));

    ::unlink((folder + "/link.png").c_str());
    for (const std::string& file : {folder + "/a.png", folder + "/pics/b.png", outside})
        DeleteFile(file);
    ::rmdir((folder + "/pics").c_str());
    ::rmdir(folder.c_str());
    ::rmdir(base.c_str());
}
