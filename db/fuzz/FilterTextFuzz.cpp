// Feeds arbitrary text to the engine as a table filter: the chat's message
// table, with a few dozen rows, is filtered by the text and walked both
// ways through each of its indexes, so that the filter optimiser's index
// ranges of one are checked against the other, reading every field, then
// counted. The engine may refuse the text with its own errors. Where both
// walks succeed and the text does not read the clock, the rows the filter
// accepts must not depend on the index nor on the direction, and the count
// must be their number. A crash, a hang, a sanitizer report, any other
// exception or rows that differ is a finding. Texts longer than
// MaxTextSize are skipped.
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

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
        // Keys repeat and some are missing, in both indexes, so that the
        // optimiser's ranges meet equal keys and nulls.
        for (int i = 0; i < MessageCount; ++i) {
            messages.Append();
            if (i % 13)
                messages.FieldByName("messageKey")
                    ->SetAsString("key" + std::to_string(i * 37 % 40));
            messages.FieldByName("nickName")->SetAsString(i % 3 ? "alice" : "Bob");
            if (i % 11) messages.FieldByName("deliver")->SetAsDateTime(46000 + i / 7);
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

// Reads every field of the row and answers its identifier.
std::string ReadRow(udb::TUdbTable& table) {
    for (const auto& field : table.Fields())
        field->GetAsString();
    return table.FieldByName("id")->GetAsString();
}

// The identifiers of the rows the filter accepts through the index, sorted,
// each walk checked against the other and the count when compare is set; none
// when the engine refused the text (its own errors and the data-set
// framework's, which derive from them; any other exception ends the
// process, which the fuzzer reports).
std::optional<std::vector<std::string>> Filter(const std::string& text, const char* index,
                                               bool compare) {
    try {
        udb::TUdbTable messages;
        messages.SetDataBase(&Database());
        messages.SetTableName("message");
        messages.SetIndexName(index);
        messages.SetFilterText(text);
        messages.SetFiltered(true);
        messages.Open();
        std::vector<std::string> forward, backward;
        for (messages.First(); !messages.Eof(); messages.Next())
            forward.push_back(ReadRow(messages));
        for (messages.Last(); !messages.Bof(); messages.Prior())
            backward.push_back(ReadRow(messages));
        std::reverse(backward.begin(), backward.end());
        const int32_t count = messages.GetRecordCount();
        if (compare && (backward != forward || count != static_cast<int32_t>(forward.size())))
            std::abort();
        std::sort(forward.begin(), forward.end());
        return forward;
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > MaxTextSize) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // The clock's values may change from one walk to the next.
    const bool compare = rtl::UpperCase(text).find("CURRENT_") == std::string::npos;
    const auto byKey = Filter(text, "index1", compare);
    const auto byDelivery = Filter(text, "index2", compare);
    if (compare && byKey && byDelivery && *byKey != *byDelivery) std::abort();
    return 0;
}
