// Files reached by handle, as the engines' file layers use them: open with
// an access and a share mode, positioned reads and writes, and exclusive
// byte-range locks that never wait and may lie beyond the end of the file.
// Share modes are whole-file flock locks; byte-range locks are
// open-file-description locks, so two handles of one process exclude each
// other and closing one handle never drops the locks of another.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

// An open file; valid handles are always above 2, so 0 can mean "closed".
using THandle = int;
constexpr THandle INVALID_HANDLE_VALUE = -1;

// Opens an existing file with fmOpenXxx | fmShareXxx (Streams.h). Deny-none
// takes a shared flock, so it still fails against an exclusive holder.
// Failure answers INVALID_HANDLE_VALUE with the reason in errno.
THandle FileOpen(const std::string& fileName, uint16_t mode);
// Creates or empties a file for reading and writing, shared without
// restriction.
THandle FileCreate(const std::string& fileName);
void FileClose(THandle handle);

// origin 0 from the start, 1 from the position, 2 from the end; answers the
// new position or -1.
int64_t FileSeek(THandle handle, int64_t offset, int origin);
// Move up to count bytes (fewer only at the end of the file or on an error);
// answer the count moved, -1 on an error before any byte moved.
int32_t FileRead(THandle handle, void* buffer, int32_t count);
int32_t FileWrite(THandle handle, const void* buffer, int32_t count);
// The same at offset, without using or moving the file position (one
// system call instead of a seek and a transfer).
int32_t FileReadAt(THandle handle, void* buffer, int32_t count, int64_t offset);
int32_t FileWriteAt(THandle handle, const void* buffer, int32_t count, int64_t offset);
// One buffer of a gathered write.
struct TWritePiece {
    const void* Data;
    int32_t Count;
};
// Writes count pieces one after another from offset, in one system call
// where the system takes them all at once; answers the bytes written, fewer
// only on an error, -1 on an error before any byte moved.
int64_t FileWritePiecesAt(THandle handle, const TWritePiece* pieces, int32_t count, int64_t offset);
// The size in bytes, -1 on failure.
int64_t FileGetSize(THandle handle);
// Cuts or extends the file to size bytes.
bool FileTruncate(THandle handle, int64_t size);
// Waits until the file's data written so far is on the storage device.
bool FileFlush(THandle handle);
// Waits until the folder that holds fileName records its creations and
// deletions on the storage device.
bool FolderFlush(const std::string& fileName);

bool FileExists(const std::string& fileName);
// The size in bytes of the regular file fileName, -1 when there is none.
int64_t FileSizeByName(const std::string& fileName);
// Whether fileName is a regular file somewhere under folder once both are
// resolved (symbolic links, "." and ".."): what a document may name
// relative to its own folder.
bool FileIsInsideFolder(const std::string& fileName, const std::string& folder);
bool DeleteFile(const std::string& fileName);
// The read-only attribute: no write permission bit is set.
bool FileIsReadOnly(const std::string& fileName);
bool FileSetReadOnly(const std::string& fileName, bool readOnly);
// Whether fileName still names the file open on handle (it was not deleted
// or replaced since the handle was opened).
bool FileHandleMatchesName(THandle handle, const std::string& fileName);

// Whether the handle was opened with write access.
bool FileHandleWritable(THandle handle);
// A second handle on the file open on handle, for reading and writing and
// shared without restriction, or INVALID_HANDLE_VALUE when the file may not
// be written. Exclusive byte-range locks need a handle open for writing: a
// reader that must take one takes it through such a handle.
THandle FileReopenForWriting(THandle handle);

// Exclusive lock of size bytes at offset; false at once when any other
// handle (of this or another process) holds an overlapping lock, and for a
// handle not open for writing.
bool LockFile(THandle handle, int64_t offset, int64_t size);
bool UnlockFile(THandle handle, int64_t offset, int64_t size);
// Whether another handle (of this or another process) holds a lock that
// overlaps size bytes at offset; one system call, nothing is locked.
bool FileLockedElsewhere(THandle handle, int64_t offset, int64_t size);

} // namespace rtl
