// Fixtures of the database tests: a fresh folder per test, databases made by
// the engine's own creation routine, engine errors caught and table fields.
#pragma once

#include "db/udbDataUnit.h"
#include "db/udbDisk.h"

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace udbtest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "udb_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        Path = mkdtemp(buffer.data());
        Path += "/";
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
    std::string Path;
};

// A lock that another connection holds fails after lockRetries attempts
// 10 ms apart: short by default, so tests of refused locks are quick.
inline std::unique_ptr<udb::TDiskMgr>
OpenDatabase(const std::string& fileName, int32_t openMode = 2 | 0x40, int32_t lockRetries = 2) {
    auto disk = std::make_unique<udb::TDiskMgr>();
    disk->PageSize = udb::DefaultPageSize;
    disk->FileName = fileName;
    disk->OpenMode = openMode;
    disk->SetLockRetryMaximum(lockRetries);
    disk->SetLockRetryInterval(10);
    disk->Open();
    disk->SetMasterKey({});
    return disk;
}

// Adds to bytes the count of every byte the file's page cache deciphers
// from now on.
inline void CountDeciphered(udb::TUdbFile& file, int64_t& bytes) {
    file.PageCache.Decipher =
        [&bytes, decipher = file.PageCache.Decipher](const udb::TCfbSlice* slices, int32_t count) {
            for (int32_t i = 0; i < count; ++i)
                bytes += slices[i].Count;
            decipher(slices, count);
        };
}

// Runs action and answers the engine error it raised (code 0 when none).
inline int32_t ErrorCode(const std::function<void()>& action, std::string* message = nullptr) {
    try {
        action();
    } catch (const udb::EUdbDatabaseError& e) {
        if (message) *message = e.Message;
        return e.ErrorCode;
    }
    return 0;
}

// Appends a field to a table's fields; a size below 0 keeps the type's default.
inline udb::TInternalFieldItem* AddField(udb::TInternalFields& fields, const std::string& name,
                                         data::TFieldType type, int32_t size = -1) {
    udb::TInternalFieldItem* item = fields.Add();
    item->FieldName = name;
    item->FieldIndex = fields.Count() - 1;
    item->SetDataType(type);
    if (size >= 0) item->FieldSize = size;
    return item;
}

inline std::vector<uint8_t> FileBytes(const std::string& fileName, int64_t offset, int32_t size) {
    std::vector<uint8_t> bytes(size);
    FILE* f = std::fopen(fileName.c_str(), "rb");
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, size, f));
    std::fclose(f);
    return bytes;
}

inline void PatchFile(const std::string& fileName, int64_t offset,
                      const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(fileName.c_str(), "r+b");
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void FlipByte(const std::string& fileName, int64_t offset) {
    std::vector<uint8_t> b = FileBytes(fileName, offset, 1);
    b[0] ^= 0x10;
    PatchFile(fileName, offset, b);
}

// Waits for a forked child to end and answers its exit code, or -1 when it
// did not exit. A child forked from a process with threads can block for
// ever on a lock another thread held at the fork (the sanitizers'
// allocator has one): one still running after patience is killed.
inline int WaitForChild(pid_t pid, std::chrono::seconds patience = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs child in a forked process; parent and child hand each other single
// bytes over a socket pair, and the child's result is its exit code. Sends
// never raise SIGPIPE: a child that has already ended is not an error.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int(ChildProcess&)>& child) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends_.data()) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(ends_[0]);
            _exit(child(*this));
        }
        close(ends_[1]);
    }
    ~ChildProcess() {
        if (!waited_) Wait();
    }
    // Child side.
    void Signal() { Send(ends_[1]); }
    void AwaitParent() { Receive(ends_[1]); }
    // Parent side.
    bool AwaitChild() { return Receive(ends_[0]); }
    void Release() { Send(ends_[0]); }
    int Wait() {
        Release();
        const int code = WaitForChild(pid_);
        waited_ = true;
        close(ends_[0]);
        return code;
    }

private:
    static void Send(int end) { (void)!send(end, "x", 1, MSG_NOSIGNAL); }
    static bool Receive(int end) {
        char c;
        return recv(end, &c, 1, 0) == 1;
    }
    std::array<int, 2> ends_{}; // parent's end, child's end
    pid_t pid_ = 0;
    bool waited_ = false;
};

} // namespace udbtest
