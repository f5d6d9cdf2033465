// Fixtures of the table tests: a chat database made by the engine's own
// creation routine, connections that give its master key and retry locks
// briefly, and tables opened through the data-set framework.
#pragma once

#include "udbTestSupport.h"

#include "db/udbCreate.h"
#include "db/udbDatabase.h"

namespace udbtest {

// A connection to path with the chat's master key; a lock held elsewhere
// fails after lockRetries attempts 10 ms apart.
inline std::unique_ptr<udb::TUdbDataBase> ChatConnection(const std::string& path,
                                                         int32_t lockRetries = 2) {
    auto db = std::make_unique<udb::TUdbDataBase>();
    db->SetDataBaseName(path);
    db->SetLockRetryMaximum(lockRetries);
    db->SetLockRetryInterval(10);
    db->BeforeLogin = [](udb::TUdbDataBase&, std::string&, std::string&, std::string& key) {
        key = udb::ChatMasterKey;
    };
    db->Open();
    return db;
}

inline std::unique_ptr<udb::TUdbTable> OpenTable(udb::TUdbDataBase& db, const std::string& name,
                                                 const std::string& index = {}) {
    auto table = std::make_unique<udb::TUdbTable>();
    table->SetDataBase(&db);
    table->SetTableName(name);
    table->SetIndexName(index);
    table->Open();
    return table;
}

inline void AddMessage(udb::TUdbTable& messages, const std::string& key, const std::string& nick,
                       double deliver, const std::string& content) {
    messages.Append();
    messages.FieldByName("messageKey")->SetAsString(key);
    messages.FieldByName("nickName")->SetAsString(nick);
    messages.FieldByName("deliver")->SetAsDateTime(deliver);
    messages.FieldByName("content")->SetAsString(content);
    messages.Post();
}

// A chat database in a fresh folder.
class ChatDatabase : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "data.udb";

    void SetUp() override { udb::CreateChatDatabase(path); }

    // The values of one field, in the table's current order.
    static std::vector<std::string> Column(udb::TUdbTable& table, const std::string& field) {
        std::vector<std::string> values;
        for (table.First(); !table.Eof(); table.Next())
            values.push_back(table.FieldByName(field)->GetAsString());
        return values;
    }
};

} // namespace udbtest
