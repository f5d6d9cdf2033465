/*
 * Opens the chat database with four table cursors and closes them again on destruction. The
 * constructor configures everything between BeginLoading and Loaded, so the order of the property
 * calls matters less than the order of the Loaded calls. SenderIcon relies on FitsField to screen
 * a nick before its lookup.
 */
#include "app/DataModule.h"

#include "db/udbCreate.h"

namespace chatapp {

const char* const ChatDatabaseFileName = "data.udb";

TDataModule1::TDataModule1(const std::string& FileName)
    : UdbDataBase1(std::make_unique<udb::TUdbDataBase>()) {
    // Loaded as a form loads its components: properties first, then the
    // connection and the tables open together.
    udb::TUdbTable* tables[] = {&tableConfiguration, &tableMessage, &tableMessageList, &tableUsers};
    UdbDataBase1->BeginLoading();
    for (udb::TUdbTable* table : tables)
        table->BeginLoading();
    UdbDataBase1->SetDataBaseName(FileName);
    UdbDataBase1->SetExclusive(false);
    UdbDataBase1->SetReadOnly(false);
    UdbDataBase1->SetDefaultSortOrder(udb::soANSI);
    UdbDataBase1->SetLockRetryMaximum(10);
    UdbDataBase1->SetLockRetryInterval(200);
    // Still loading, so this only requests the connection; the login handler set next is in place
    // before Loaded opens it.
    UdbDataBase1->SetConnected(true);
    UdbDataBase1->BeforeLogin = [this](udb::TUdbDataBase& sender, std::string& user,
                                       std::string& password, std::string& key) {
        UdbDataBase1BeforeLogin(sender, user, password, key);
    };
    for (udb::TUdbTable* table : tables) {
        table->SetDataBase(UdbDataBase1.get());
        table->SetReadOnly(false);
        table->SetStoreDefs(true);
        table->SetMemory(false);
    }
    tableConfiguration.SetTableName("configuration");
    tableMessage.SetTableName("message");
    tableMessage.SetIndexName("index1");
    tableMessage.SetIndexFieldNames("messageKey");
    tableMessageList.SetTableName("message");
    tableMessageList.SetIndexName("index2");
    tableUsers.SetTableName("users");
    tableUsers.SetIndexName("nickName");
    tableUsers.SetIndexFieldNames("nickName");
    for (udb::TUdbTable* table : tables)
        table->SetActive(true);
    // The database finishes loading first, because the tables need its open connection.
    UdbDataBase1->Loaded();
    for (udb::TUdbTable* table : tables)
        table->Loaded();
    dsConfiguration.SetDataSet(&tableConfiguration);
}

TDataModule1::~TDataModule1() {
    // Teardown runs backwards: the data source lets go of its table, the tables close, then the
    // connection.
    dsConfiguration.SetDataSet(nullptr);
    for (udb::TUdbTable* table :
         {&tableConfiguration, &tableMessage, &tableMessageList, &tableUsers})
        table->SetActive(false);
    UdbDataBase1->SetConnected(false);
}

void TDataModule1::UdbDataBase1BeforeLogin(udb::TUdbDataBase&, std::string&, std::string&,
                                           std::string& MasterKey) {
    MasterKey = udb::ChatMasterKey;
}

int32_t TDataModule1::SenderIcon(const std::string& Nick) {
    // A nick longer than the field cannot be stored there, so it has no profile.
    if (!FitsField(tableUsers, "nickName", Nick)) return 0;
    const rtl::TVariant icon = tableUsers.Lookup("nickName", rtl::TVariant(Nick), "icon");
    // Null covers both an unknown nick and a profile whose icon is empty.
    return icon.IsNull() ? 0 : rtl::VarToInt(icon);
}

bool TDataModule1::FitsField(udb::TUdbTable& Table, const std::string& FieldName,
                             const std::string& Value) {
    const data::TField* field = Table.FieldByName(FieldName);
    // Counts bytes, not characters, and the limit is inclusive: with a size of 20, 20 bytes fit
    // and 21 do not.
    return static_cast<int64_t>(Value.size()) <= field->GetSize();
}

} // namespace chatapp
