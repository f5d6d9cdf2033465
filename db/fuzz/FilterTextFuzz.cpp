// Feeds arbitrary text to the engine as a table filter: the chat's message
// table, with a few dozen rows, is filtered by the text and walked both
// ways through one of its indexes (the first byte of the input chooses
// which, so that both go through the filter optimiser's index ranges),
// reading every field, then counted. The engine may refuse the text with
// its own errors; a crash, a hang, a sanitizer report or any other
// exception is a finding. Texts longer than MaxTextSize are skipped.
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "platform/rtl/Exception.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t MaxTextSize = 4096;
constexpr int MessageCount = 60;

// The database, made once per process in a folder removed when it ends.
struct TDatabase {
    std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("filterfuzz-" + std::to_string(getpid()));
    udb::TUdbDataBase Db;

    TDatabase() {
        std::filesystem::create_directories(Folder);
        const std::string path = (Folder / "data.udb").string();
        udb::CreateChatDatabase(path);
        Db.SetDataBaseName(path);
        Db.BeforeLogin = [](udb::TUdbDataBase&, std::string&, std::string&, std::string& key) {
            key = udb::ChatMasterKey;
        };
        Db.Open();
        udb::TUdbTable messages;
        messages.SetDataBase(&Db);
        messages.SetTableName("message");
        messages.Open();
        for (int i = 0; i < MessageCount; ++i) {
            messages.Append();
            messages.FieldByName("messageKey")->SetAsString("key" + std::to_string(i * 37 % 100));
            messages.FieldByName("nickName")->SetAsString(i % 3 ? "alice" : "Bob");
            messages.FieldByName("deliver")->SetAsDateTime(46000 + i / 7.0);
            if (i % 5) messages.FieldByName("content")->SetAsString("body " + std::to_string(i));
            messages.Post();
        }
    }
    ~TDatabase() {
        Db.Close();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

udb::TUdbDataBase& Database() {
    static TDatabase database;
    return database.Db;
}

void ReadRow(udb::TUdbTable& table) {
    for (const auto& field : table.Fields())
        field->GetAsString();
}

void Filter(const std::string& text, const char* index) {
    udb::TUdbTable messages;
    messages.SetDataBase(&Database());
    messages.SetTableName("message");
    messages.SetIndexName(index);
    messages.SetFilterText(text);
    messages.SetFiltered(true);
    messages.Open();
    for (messages.First(); !messages.Eof(); messages.Next())
        ReadRow(messages);
    for (messages.Last(); !messages.Bof(); messages.Prior())
        ReadRow(messages);
    messages.GetRecordCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0 || size > MaxTextSize) return 0;
    const char* index = bytes[0] % 2 ? "index1" : "index2";
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    try {
        Filter(text, index);
    } catch (const rtl::Exception&) {
        // The engine's own refusal of the text (and the data-set
        // framework's, which the engine's errors derive from). Any other
        // exception ends the process, which the fuzzer reports.
    }
    return 0;
}
