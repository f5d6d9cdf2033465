// Feeds arbitrary bytes to the database engine as the chat's data.udb:
// opened with the chat's master key, the message table read through both
// of its indexes with every field of every row, walked and by record
// numbers as the chat's list reads it (on a file the check calls sound,
// backwards as forwards and by record number as walked), written to as the
// chat writes (a message stored, a message found by its key and deleted, a
// sender added to the users), and the whole file checked before and after
// the writes. The engine may refuse the file with its own errors at any
// point; a crash, a hang, a sanitizer report, any other exception, reads
// of a sound file that disagree or a sound file that the writes leave
// damaged is a finding.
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

// A row as every one of its fields reads.
std::string ReadRow(udb::TUdbTable& table) {
    std::string row;
    for (const auto& field : table.Fields())
        row += field->GetAsString() + '\x1F';
    return row;
}

// The message table of the file, opened on the index.
void OpenMessages(udb::TUdbTable& messages, udb::TUdbDataBase& db, const char* index) {
    messages.SetDataBase(&db);
    messages.SetTableName("message");
    messages.SetIndexName(index);
    messages.Open();
}

// What the reads of one index gave: the rows walked each way, the count,
// and the rows read by record number (empty where the move did not reach
// its number); Failed when the engine refused a read.
struct TIndexReads {
    std::vector<std::string> Forward, Backward;
    int32_t Count = 0;
    std::vector<std::pair<int32_t, std::string>> ByRecNo;
    bool Failed = false;
};

void Walk(udb::TUdbDataBase& db, const char* index, TIndexReads& reads) {
    udb::TUdbTable messages;
    OpenMessages(messages, db, index);
    for (messages.First(); !messages.Eof(); messages.Next())
        reads.Forward.push_back(ReadRow(messages));
    for (messages.Last(); !messages.Bof(); messages.Prior())
        reads.Backward.push_back(ReadRow(messages));
}

// What the chat's message list does: it counts the rows, then reads the
// ones it shows by their record numbers, from either end.
void ReadByRecordNumbers(udb::TUdbDataBase& db, const char* index, TIndexReads& reads) {
    udb::TUdbTable messages;
    OpenMessages(messages, db, index);
    reads.Count = messages.GetRecordCount();
    const int32_t shown = std::min(reads.Count, 50);
    for (int32_t i = 0; i < shown; ++i)
        for (const int32_t recNo : {i + 1, reads.Count - i}) {
            messages.SetRecNo(recNo);
            reads.ByRecNo.emplace_back(recNo,
                                       messages.GetRecNo() == recNo ? ReadRow(messages) : "");
        }
}

// Whether the reads of a file the check calls sound agree: backwards as
// forwards, counted as walked, and by record number as the walk found the
// rows. The check itself walks each index forwards only.
bool ReadsAgree(const TIndexReads& reads) {
    if (reads.Failed || reads.Count != static_cast<int32_t>(reads.Forward.size())) return false;
    if (!std::equal(reads.Forward.begin(), reads.Forward.end(), reads.Backward.rbegin(),
                    reads.Backward.rend()))
        return false;
    return std::all_of(reads.ByRecNo.begin(), reads.ByRecNo.end(), [&](const auto& read) {
        return read.second == reads.Forward[size_t(read.first - 1)];
    });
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
    const char* const indexes[] = {"index1", "index2"};
    TIndexReads reads[2];
    for (int i = 0; i < 2; ++i)
        for (auto read : {Walk, ReadByRecordNumbers}) {
            try {
                read(db, indexes[i], reads[i]);
            } catch (const rtl::Exception&) {
                reads[i].Failed = true; // a damaged index stops its own read only
            }
        }
    const std::vector<std::string> before = udb::CheckDatabaseFile(db);
    for (int i = 0; i < 2; ++i)
        if (before.empty() && !ReadsAgree(reads[i])) {
            std::fprintf(stderr, "the reads of a sound file through %s disagree\n", indexes[i]);
            std::abort();
        }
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
