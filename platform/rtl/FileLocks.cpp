/*
 * Wraps POSIX descriptors as file handles and reports failure through return values instead of
 * exceptions. An open file passes from open through a move above descriptor 2 to a flock that
 * stands for its share mode and lasts as long as the open file description. Transfers loop over
 * short results and interrupted calls until the count is reached, the file ends or an error stops
 * them. Byte-range locks are a separate layer from the flock: they belong to the open file
 * description, and a conflict fails at once.
 */
#include "FileLocks.h"

#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace rtl {

namespace {

// Handles 0 to 2 are the standard streams' places; a file opened while one
// of them is closed is moved above them so that 0 can mean "no file".
THandle AboveStandardStreams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // close may overwrite errno, so the outcome of the duplication is kept for the caller, who
    // sees -1 with the reason if fcntl failed.
    int err = errno;
    ::close(fd);
    errno = err;
    return moved;
}

// flock knows only shared and exclusive, so the share modes are folded into these two. Denying
// reads alone cannot be expressed and becomes exclusive.
int FlockForShareMode(uint16_t mode) {
    int access = mode & 0x3;
    switch (mode & 0xF0) {
    case fmShareExclusive:
    case fmShareDenyRead:
        return LOCK_EX;
    case fmShareDenyWrite:
        // Readers that deny writing can coexist under shared locks; with write access the same
        // share mode has to keep them out, so it takes the exclusive lock.
        return access == fmOpenRead ? LOCK_SH : LOCK_EX;
    default:
        return LOCK_SH;
    }
}

bool SetRangeLock(THandle handle, short type, int64_t offset, int64_t size) {
    // The zeroed structure matters: open-file-description locks require l_pid to be 0.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = size;
    int rc;
    do
        rc = ::fcntl(handle, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

THandle FileOpen(const std::string& fileName, uint16_t mode) {
    int access = mode & 0x3;
    // An access value other than write or read-write opens read-only.
    int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    THandle fd = AboveStandardStreams(::open(fileName.c_str(), flags | O_CLOEXEC));
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // LOCK_NB turns a conflicting holder into an immediate failure instead of a wait.
    if (::flock(fd, FlockForShareMode(mode) | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return INVALID_HANDLE_VALUE;
    }
    return fd;
}

// Takes no flock, so holders of a share mode do not stop the file from being emptied. The mode
// 0644, less the umask, applies only when the file is new.
THandle FileCreate(const std::string& fileName) {
    THandle fd = AboveStandardStreams(
        ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

void FileClose(THandle handle) {
    if (handle >= 0) ::close(handle);
}

int64_t FileSeek(THandle handle, int64_t offset, int origin) {
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return ::lseek(handle, offset, whence);
}

int32_t FileRead(THandle handle, void* buffer, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // After a partial transfer the count wins over the error: 60 of 100 bytes followed by a
        // failure answers 60, not -1.
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t FileWrite(THandle handle, const void* buffer, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that moves nothing also ends the loop, which could otherwise spin forever.
        if (n <= 0) return done > 0 ? done : -1;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t FileReadAt(THandle handle, void* buffer, int32_t count, int64_t offset) {
    int32_t done = 0;
    while (done < count) {
        // Both the buffer and the file offset advance by done, since pread leaves the file
        // position alone.
        ssize_t n = ::pread(handle, static_cast<char*>(buffer) + done, count - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t FileWriteAt(THandle handle, const void* buffer, int32_t count, int64_t offset) {
    int32_t done = 0;
    while (done < count) {
        ssize_t n =
            ::pwrite(handle, static_cast<const char*>(buffer) + done, count - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? done : -1;
        done += static_cast<int32_t>(n);
    }
    return done;
}

// The pair piece and within marks where to resume after a short write. With pieces of 10, 20 and
// 30 bytes and 25 written, piece becomes 1 and within 15, so the next call sends the last 5 bytes
// of the second piece and then the third, at offset + 25.
int64_t FileWritePiecesAt(THandle handle, const TWritePiece* pieces, int32_t count,
                          int64_t offset) {
    // A fixed batch: no allocation per write, and within every system's
    // limit of buffers per call.
    constexpr int32_t BatchSize = 64;
    int64_t done = 0;
    int32_t piece = 0;
    int64_t within = 0; // bytes of pieces[piece] already written
    while (true) {
        // Passing over finished and empty pieces first ensures that the batch below holds at least
        // one non-empty buffer.
        while (piece < count && within >= pieces[piece].Count) {
            ++piece;
            within = 0;
        }
        if (piece == count) return done;
        iovec batch[BatchSize];
        int n = 0;
        for (int32_t i = piece; i < count && n < BatchSize; ++i) {
            int64_t skip = i == piece ? within : 0;
            if (pieces[i].Count > skip)
                batch[n++] = {const_cast<char*>(static_cast<const char*>(pieces[i].Data) + skip),
                              size_t(pieces[i].Count - skip)};
        }
        ssize_t written = ::pwritev(handle, batch, n, offset + done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return done > 0 ? done : -1;
        done += written;
        for (int64_t left = written; left > 0;) {
            // An empty piece inside the batch gives a step of 0 and is passed at once, so the walk
            // stays in line with the buffers sent.
            int64_t step = std::min<int64_t>(left, pieces[piece].Count - within);
            within += step;
            left -= step;
            if (within >= pieces[piece].Count) {
                ++piece;
                within = 0;
            }
        }
    }
}

int64_t FileGetSize(THandle handle) {
    struct stat st;
    return ::fstat(handle, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool FileExists(const std::string& fileName) {
    return FileSizeByName(fileName) >= 0;
}

int64_t FileSizeByName(const std::string& fileName) {
    struct stat st;
    // Folders and devices answer -1 too, which makes FileExists false for them.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileIsInsideFolder(const std::string& fileName, const std::string& folder) {
    auto resolve = [](const std::string& path) {
        std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
        return real ? std::string(real.get()) : std::string();
    };
    // realpath fails for a path that does not exist, which leaves an empty string and the answer
    // false.
    const std::string file = resolve(fileName), base = resolve(folder);
    if (file.empty() || base.empty() || !FileExists(file)) return false;
    // The closing slash keeps /data/doc from matching /data/documents/a.txt; the root folder
    // already ends with one.
    const std::string prefix = base.ends_with('/') ? base : base + '/';
    return file.size() > prefix.size() && file.starts_with(prefix);
}

bool DeleteFile(const std::string& fileName) {
    return ::unlink(fileName.c_str()) == 0;
}

bool FileIsReadOnly(const std::string& fileName) {
    struct stat st;
    return ::stat(fileName.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool FileSetReadOnly(const std::string& fileName, bool readOnly) {
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Setting removes write permission for owner, group and others, but clearing gives it back to
    // the owner only: 0664 becomes 0444 and then 0644.
    mode = readOnly ? (mode & ~0222) : (mode | 0200);
    return ::chmod(fileName.c_str(), mode) == 0;
}

bool FileHandleMatchesName(THandle handle, const std::string& fileName) {
    struct stat open, named;
    if (::fstat(handle, &open) != 0 || ::stat(fileName.c_str(), &named) != 0) return false;
    // A deleted file keeps its inode while it is open, but its link count is 0. Inode numbers are
    // unique only within one device, so both are compared.
    return open.st_nlink > 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool FileHandleWritable(THandle handle) {
    int flags = ::fcntl(handle, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool FileTruncate(THandle handle, int64_t size) {
    int rc;
    do
        rc = ::ftruncate(handle, size);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool FileFlush(THandle handle) {
    int rc;
    do
        rc = ::fdatasync(handle);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool FolderFlush(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : fileName.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

THandle FileReopenForWriting(THandle handle) {
    // The handle's own entry names the open file even after a rename.
    std::string self = "/proc/self/fd/" + std::to_string(handle);
    // Opening anew, unlike duplicating, makes a separate open file description with its own access
    // mode and position. Range locks held through the old handle therefore conflict with those
    // taken through this one.
    THandle fd = AboveStandardStreams(::open(self.c_str(), O_RDWR | O_CLOEXEC));
    return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

bool LockFile(THandle handle, int64_t offset, int64_t size) {
    // fcntl reads a length of 0 as "to the end of the file, however far it grows", so an empty
    // range is refused.
    return size > 0 && SetRangeLock(handle, F_WRLCK, offset, size);
}

bool UnlockFile(THandle handle, int64_t offset, int64_t size) {
    return size > 0 && SetRangeLock(handle, F_UNLCK, offset, size);
}

bool FileLockedElsewhere(THandle handle, int64_t offset, int64_t size) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = size;
    // The query asks whether a write lock could be placed, which conflicts with shared and
    // exclusive locks alike. The kernel sets l_type to F_UNLCK when nothing stands in the way; a
    // failed query answers false.
    return size > 0 && ::fcntl(handle, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace rtl
