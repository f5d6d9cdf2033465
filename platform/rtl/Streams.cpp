/*
 * Builds sizes, all-or-nothing transfers and copying on three primitives, Read, Write and Seek,
 * which a memory stream and a file stream supply. The memory stream keeps its own position beside
 * a byte vector, while the file stream leaves the position to the kernel's descriptor. Loading and
 * saving a memory stream go through ReadBuffer and WriteBuffer, so a short transfer there surfaces
 * as an exception. A lock taken when a file is opened lasts until the descriptor is closed.
 */
#include "Streams.h"

#include "Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

// Measures by seeking to the end, then puts the position back, so callers may ask in the middle of
// reading.
int64_t TStream::GetSize() {
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // Read takes a 32-bit count, so longer requests go in pieces of at most 1 GiB.
        int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
        int32_t n = Read(p, chunk);
        if (n != chunk) throw EReadError("Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
        int32_t n = Write(p, chunk);
        if (n != chunk) throw EWriteError("Stream write error");
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Here 0 means the whole source; an empty source then leaves count at 0 and the loop does not
    // run.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    // Copying 100000 bytes takes one round of 65536 and one of 34464.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 65536)));
    int64_t left = count;
    while (left > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

TMemoryStream::TMemoryStream(std::string bytes) : data_(bytes.begin(), bytes.end()) {}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || position_ >= static_cast<int64_t>(data_.size())) return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, data_.size() - position_));
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    // Moving nothing at a negative position makes WriteBuffer raise EWriteError.
    if (count <= 0 || position_ < 0) return 0;
    int64_t end = position_ + count;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (position_ == static_cast<int64_t>(data_.size())) {
        // Appending, the common case, fills no zeros that are overwritten.
        data_.insert(data_.end(), bytes, bytes + count);
        position_ = end;
        return count;
    }
    // With 4 bytes held and the position at 6, writing 3 grows the data to 9, and bytes 4 and 5
    // are zero.
    if (end > static_cast<int64_t>(data_.size()))
        data_.resize(end); // a gap before the position is zero-filled
    std::memcpy(data_.data() + position_, bytes, count);
    position_ = end;
    return count;
}

// The position may pass the end of the data: Read then returns 0, and Write fills the gap. From
// soEnd a negative offset counts back, so -4 in 10 bytes gives 6.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::soBeginning:
        position_ = offset;
        break;
    case TSeekOrigin::soCurrent:
        position_ += offset;
        break;
    case TSeekOrigin::soEnd:
        position_ = static_cast<int64_t>(data_.size()) + offset;
        break;
    }
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Keeps the position from lying past the new end after a cut.
    position_ = std::min<int64_t>(position_, data_.size());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    // GetSize restores the position, so the read below still starts at 0.
    int64_t size = source.GetSize();
    data_.resize(static_cast<size_t>(size));
    source.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    target.WriteBuffer(data_.data(), data_.size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
    // Compared as a whole value first: the access and share bits of fmCreate are all 0, so the
    // masks below would take it for a read-only opening.
    if (mode == fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
        return;
    }
    int access = mode & 0x3;
    int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    // Only a regular file opens, and the open never waits: a FIFO without
    // a writer (or a device) named in place of a document fails at once
    // instead of holding the caller for ever.
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    struct stat st;
    // Checks the opened descriptor, not the path, so the file tested is the file used. The
    // destructor does not run when a constructor throws, so each failure below closes the
    // descriptor itself.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". Not a regular file.");
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    int share = mode & 0xF0;
    if (share == fmShareDenyNone) return;
    // Only fmOpenRead with fmShareDenyWrite gets the shared lock; fmShareCompat, being 0, ends in
    // an exclusive one even for reading. LOCK_NB makes a conflict fail at once instead of waiting.
    bool shared = share == fmShareDenyWrite && access == fmOpenRead;
    if (::flock(fd_, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // Saved because close may change errno before the message is built.
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(err));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    ssize_t n;
    do
        n = ::read(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    // An error looks like the end of the file here; ReadBuffer turns both into EReadError.
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    ssize_t n;
    do
        n = ::write(fd_, buffer, count);
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    return ::lseek(fd_, offset, whence);
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(fd_, size) != 0) throw EWriteError("Stream write error");
    // ftruncate leaves the file position alone, so one beyond the new end is brought back to it.
    if (GetPosition() > size) Seek(size, TSeekOrigin::soBeginning);
}

} // namespace rtl
