// Feeds arbitrary bytes to the database engine as the chat's data.udb:
// opened with the chat's master key, the message table read through both
// of its indexes with every field of every row, walked and by record
// numbers as the chat's list reads it, written to as the chat
// writes (a message stored, a message found by its key and deleted, a
// sender added to the users), and the whole file checked before and after
// the writes. The engine may refuse the file with its own errors at any
// point; a crash, a hang, a sanitizer report, any other exception or a
// file the check calls sound that the writes leave damaged is a finding.
// Inputs larger than the seeds' few pages are skipped.
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "db/udbFileCheck.h"
#include "db/udbInfoBlock.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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

void ReadRow(udb::TUdbTable& table) {
    for (const auto& field : table.Fields())
        field->GetAsString();
}

// The message table of the file, opened on the index.
void OpenMessages(udb::TUdbTable& messages, udb::TUdbDataBase& db, const char* index) {
    messages.SetDataBase(&db);
    messages.SetTableName("message");
    messages.SetIndexName(index);
    messages.Open();
}

void Walk(udb::TUdbDataBase& db, const char* index) {
    udb::TUdbTable messages;
    OpenMessages(messages, db, index);
    for (messages.First(); !messages.Eof(); messages.Next())
        ReadRow(messages);
    for (messages.Last(); !messages.Bof(); messages.Prior())
        ReadRow(messages);
}

// What the chat's message list does: it counts the rows, then reads the
// ones it shows by their record numbers, from either end.
void ReadByRecordNumbers(udb::TUdbDataBase& db, const char* index) {
    udb::TUdbTable messages;
    OpenMessages(messages, db, index);
    const int32_t count = messages.GetRecordCount();
    const int32_t shown = std::min(count, 50);
    for (int32_t i = 0; i < shown; ++i)
        for (const int32_t recNo : {i + 1, count - i}) {
            messages.SetRecNo(recNo);
            if (messages.GetRecNo() == recNo) ReadRow(messages);
        }
}

// What the chat does when a message arrives and when its node is deleted.
// A failed post is cancelled, as the chat cancels it.
void Store(udb::TUdbDataBase& db) {
    udb::TUdbTable messages;
    OpenMessages(messages, db, "index1");
    try {
        messages.Append();
        messages.FieldByName("messageKey")->SetAsString("key-fuzz");
        messages.FieldByName("nickName")->SetAsString("fuzz");
        messages.FieldByName("deliver")->SetAsDateTime(46000.5);
        messages.FieldByName("content")->SetAsString(std::string(3000, 'x'));
        messages.Post();
    } catch (const rtl::Exception&) {
        messages.Cancel();
        throw;
    }
    messages.First();
    if (!messages.Eof()) {
        const std::string key = messages.FieldByName("messageKey")->GetAsString();
        if (messages.SeekKey({key})) messages.Delete();
    }
    udb::TUdbTable users;
    users.SetDataBase(&db);
    users.SetTableName("users");
    users.SetIndexName("nickName");
    users.Open();
    if (!users.SeekKey({std::string("fuzz")})) {
        users.Append();
        users.FieldByName("nickName")->SetAsString("fuzz");
        users.Post();
    }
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
    for (const char* index : {"index1", "index2"})
        for (auto read : {Walk, ReadByRecordNumbers}) {
            try {
                read(db, index);
            } catch (const rtl::Exception&) {
                // A damaged index stops its own read only.
            }
        }
    const std::vector<std::string> before = udb::CheckDatabaseFile(db);
    try {
        Store(db);
    } catch (const rtl::Exception&) {
        // A damaged file may refuse the change; the check still reads it.
    }
    const std::vector<std::string> after = udb::CheckDatabaseFile(db);
    // A change leaves a sound file sound, whether it was made or refused.
    if (before.empty() && !after.empty()) {
        std::fprintf(stderr, "a sound file was damaged by a change: %s\n", after.front().c_str());
        std::abort();
    }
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
