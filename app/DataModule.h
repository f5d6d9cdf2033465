// The chat client's local tables: the connection to "data.udb" (opened with
// the program's master key) and its tables configuration, message (with a
// second cursor for the list) and users, opened while the module is made
// and kept open until it goes.
// Opening failures are the engine's exceptions, raised to whoever makes it.
#pragma once

#include "db/udbDatabase.h"
#include "platform/data/DataSource.h"

#include <memory>
#include <string>

namespace chatapp {

// The database file, a bare name resolved against the data folder.
extern const char* const ChatDatabaseFileName;

class TDataModule1 {
public:
    // Opens FileName (the bare "data.udb" unless a test names another).
    explicit TDataModule1(const std::string& FileName = ChatDatabaseFileName);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Sets only the master key; the user name and password stay.
    void UdbDataBase1BeforeLogin(udb::TUdbDataBase& Sender, std::string& Username,
                                 std::string& Password, std::string& MasterKey);

    // Whether Value fits the text field of Table (a text the engine would
    // refuse, or that a lookup in another table could not find, does not).
    static bool FitsField(udb::TUdbTable& Table, const std::string& FieldName,
                          const std::string& Value);

    // The picture number of a sender's profile (0 without one), looked up
    // without moving tableUsers, which a dialog may be standing on.
    int32_t SenderIcon(const std::string& Nick);

    std::unique_ptr<udb::TUdbDataBase> UdbDataBase1;
    udb::TUdbTable tableConfiguration;
    udb::TUdbTable tableMessage;
    // The message list's own cursor on the same table, newest first
    // (index2), so that reading the list never moves tableMessage.
    udb::TUdbTable tableMessageList;
    udb::TUdbTable tableUsers;
    data::TDataSource dsConfiguration;
};

} // namespace chatapp
