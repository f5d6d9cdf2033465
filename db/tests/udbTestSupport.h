// Fixtures of the database tests: a fresh folder per test, databases made by
// the engine's own creation routine, engine errors caught and table fields.
#pragma once

#include "db/udbDataUnit.h"
#include "db/udbDisk.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

} // namespace udbtest
