// Feeds arbitrary bytes to the database engine as the chat's data.udb:
// opened with the chat's master key, the message table read through both
// of its indexes with every field of every row, then the whole file
// checked. The engine may refuse the file with its own errors at any
// point; a crash, a hang, a sanitizer report or any other exception is a
// finding. Inputs larger than the seeds' few pages are skipped.
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "db/udbFileCheck.h"
#include "db/udbInfoBlock.h"
#include "platform/rtl/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t MaxFileSize = 256 * 1024;

// A folder of this process for the file, its journal and its lock file,
// removed when the process ends.
struct TFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("udbfuzz-" + std::to_string(getpid()));
    TFolder() { std::filesystem::create_directories(Path); }
    ~TFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

const std::string& FilePath() {
    static const TFolder folder;
    static const std::string path = (folder.Path / "data.udb").string();
    return path;
}

void Walk(udb::TUdbDataBase& db, const char* index) {
    udb::TUdbTable messages;
    messages.SetDataBase(&db);
    messages.SetTableName("message");
    messages.SetIndexName(index);
    messages.Open();
    for (messages.First(); !messages.Eof(); messages.Next())
        for (const auto& field : messages.Fields())
            field->GetAsString();
    for (messages.Last(); !messages.Bof(); messages.Prior())
        for (const auto& field : messages.Fields())
            field->GetAsString();
}

void UseFile(const std::string& path) {
    udb::TUdbDataBase db;
    db.SetDataBaseName(path);
    db.SetLockRetryMaximum(1);
    db.SetLockRetryInterval(1);
    db.BeforeLogin = [](udb::TUdbDataBase&, std::string&, std::string&, std::string& key) {
        key = udb::ChatMasterKey;
    };
    db.Open();
    for (const char* index : {"index1", "index2"}) {
        try {
            Walk(db, index);
        } catch (const rtl::Exception&) {
            // A damaged index stops its own walk only.
        }
    }
    udb::CheckDatabaseFile(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > MaxFileSize) return 0;
    const std::string& path = FilePath();
    // A journal left beside the file would be rolled back into the next input.
    std::filesystem::remove(udb::JournalFileNameFor(path));
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    }
    try {
        UseFile(path);
    } catch (const rtl::Exception&) {
        // The engine's own refusal of a damaged file (and the data-set
        // framework's, which the engine's errors derive from).
    } catch (const std::exception& e) {
        std::fprintf(stderr, "foreign exception: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "foreign exception\n");
        std::abort();
    }
    return 0;
}
