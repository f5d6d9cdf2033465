// Creating a database file: the empty file, then its system tables (the
// two master tables, whose definitions are built in code, the object and
// generator tables and, for protection level 2, the security tables, stored
// in the system master table), then each described table with its row in
// the user master table (and, for level 2, its object identifier). A file
// that cannot be completed is removed again.
#include "udbCreate.h"
#include "udbDatabase.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/ComponentText.h"
#include "platform/rtl/FileLocks.h"

namespace udb {

const char* const ChatMasterKey = "kpwqt84LMZRHV19ab";

const char* const ChatDatabaseDescription = R"(# The chat client's local database.
table configuration
  id autoinc
  host string 50
  port integer
  nickName string 150
  domainName string 100
  domainPassword string 100
  roomName string 100
  roomPassword string 100
  isClearMessage boolean
  isClearAllMessage boolean
  isPanelRight boolean
  comPassword string 150
  appName string 100
  appPassword string 100

table message
  id autoinc
  messageKey string 100
  nickName string 250
  deliver datetime
  content blob
  index index1 messageKey
  index index2 deliver descending deliver

table users
  # as long as a message's sender, so every sender's profile can be found
  nickName string 250
  icon integer
  note memo
  sound string 255
  index nickName nickName unique
)";

namespace {

const char* const SystemTablesDescription = R"(
table $SYSTBL_OBJECTIDREF
  ObjectID integer
  ObjectName string 40
  index ixObjectName ObjectName unique
  index ixObjectID ObjectID unique
table $SYSTBL_INTGENERATOR
  GeneratorName string 40
  GeneratorValue integer
  index ixGeneratorName GeneratorName unique
)";

// The tables of users, groups and privileges, made for protection level 2.
// Names are compared without regard to case; privilege rows are read in
// ranges on their group.
const char* const SecurityTablesDescription = R"(
table $SYSTBL_SECGROUPS
  GroupID autoinc
  GroupName string 30
  index ixGroupName GroupName unique caseinsensitive GroupName
  index ixGroupID GroupID unique
table $SYSTBL_SECUSERS
  UserName string 30
  GroupID integer
  Pwd0 integer
  Pwd1 integer
  Pwd2 integer
  Pwd3 integer
  Pwd4 integer
  DateCreated datetime
  DateLastModified datetime
  DateLastPWordChange datetime
  index ixUserName UserName unique caseinsensitive UserName
table $SYSTBL_SECOBJPRIV
  GroupID integer
  ObjectType integer
  ObjectID integer
  PrivilegeID integer
  GrantOption boolean
  ALL boolean
  FieldsShort string 250
  FieldsLong memo
  index ixGroupObject GroupID;ObjectType;ObjectID
table $SYSTBL_SECSYSPRIV
  GroupID integer
  PrivilegeID integer
  GrantOption boolean
  index ixGroup GroupID
)";

} // namespace

// The steps of creation that reach into the connection: creating tables
// in its managers and adding their master-table rows.
class TUdbDatabaseCreator {
public:
    TUdbDatabaseCreator(const std::string& fileName, const TUdbCreateOptions& options)
        : options_(options) {
        db_.SetDataBaseName(fileName);
        db_.MasterKey = options.MasterKey;
        db_.BeforeLogin = [key = options.MasterKey](TUdbDataBase&, std::string&, std::string&,
                                                    std::string& masterKey) { masterKey = key; };
    }

    // Every table of the file, made while the connection is only half open
    // (no logon: the first one creates the administrator's account).
    void CreateTables(const std::vector<TUdbTableDescription>& tables) {
        db_.FMemoryTableMgr->Initialize();
        db_.InternalCreateDiskInterfaces();
        db_.ConnectedFlag = true;
        try {
            db_.InternalOpenDiskConnections();
            // The whole creation is one change of the file.
            TChangeScope change(db_.DiskMgr.get());
            db_.ReadInfoBlock();
            db_.Login();
            std::string version = rtl::UnicodeToAnsi(db_.InfoBlock.Version);
            for (const char* name : {"$MSTRTBLUSER", "$MSTRTBLSYSTEM"}) {
                TTableDef def;
                SetMasterTableDef(def, version, options_.ProtectionLevel);
                def.TableName = name;
                def.InternalTable = true;
                db_.FSystemTableMgr->CreateTableDef(name, def);
            }
            db_.OpenMasterTables();
            std::vector<TUdbTableDescription> system =
                ParseTableDescriptions(SystemTablesDescription);
            if (options_.ProtectionLevel >= 2)
                for (TUdbTableDescription& table :
                     ParseTableDescriptions(SecurityTablesDescription))
                    system.push_back(std::move(table));
            for (const TUdbTableDescription& table : system)
                CreateTable(table, *db_.FSystemTableMgr, *db_.SystemMasterTable, true);
            std::vector<std::string> names;
            for (const TUdbTableDescription& table : tables) {
                for (const std::string& name : names)
                    if (rtl::AnsiSameText(name, table.Name))
                        RaiseUdbError(UDBERR_OBJECTEXISTS, "CreateUdbDatabase", table.Name);
                names.push_back(table.Name);
                int32_t id = CreateTable(table, *db_.FUserTableMgr, *db_.UserMasterTable, false);
                if (options_.ProtectionLevel >= 2) RegisterObject(table.Name, id);
            }
            change.Commit();
        } catch (...) {
            db_.DoDisconnect();
            throw;
        }
        db_.DoDisconnect();
    }

private:
    // Answers the new table's identifier.
    int32_t CreateTable(const TUdbTableDescription& table, TDiskTableDefMgr& mgr,
                        TUdbDataSet& master, bool internal) {
        TTableDef def;
        BuildTableDef(table, def, options_.SortOrder, options_.ProtectionLevel);
        def.InternalTable = internal;
        mgr.CreateTableDef(def.TableName, def);
        def.OwnerFlag = static_cast<uint32_t>(def.TableID) * 16;
        AddMasterRow(master, def);
        return def.TableID;
    }

    // A user table's object name and identifier, by which privileges name
    // it; its table identifier serves as the object identifier.
    void RegisterObject(const std::string& name, int32_t id) {
        TUdbTable objects;
        objects.TableDef.InternalTable = true;
        objects.SetDataBase(&db_);
        objects.SetTableName("$SYSTBL_OBJECTIDREF");
        objects.Open();
        objects.Append();
        objects.FieldByName("ObjectID")->SetAsInteger(id);
        objects.FieldByName("ObjectName")->SetAsString(name);
        objects.Post();
    }

    // The definition's component text form in the row of its name.
    static void AddMasterRow(TUdbDataSet& master, const TTableDef& def) {
        rtl::TMemoryStream binary, text;
        rtl::WriteComponent(binary, def);
        binary.SetPosition(0);
        rtl::ObjectBinaryToText(binary, text);
        TTableLock lock(master, true);
        master.ClearRecord(master.RecBuf.data());
        master.DataSetSetFieldData(1, static_cast<int32_t>(def.TableName.size()),
                                   def.TableName.data(), false);
        master.DataSetSetFieldStreamFromRecBuf(master.RecBuf.data(), 2, text, false);
        master.AddRecord(true);
        lock.Release();
    }

    const TUdbCreateOptions& options_;
    TUdbDataBase db_;
};

void CreateUdbDatabase(const std::string& fileName, const TUdbCreateOptions& options,
                       const std::vector<TUdbTableDescription>& tables) {
    CreateDatabaseFile(fileName, options);
    try {
        TUdbDatabaseCreator creator(fileName, options);
        creator.CreateTables(tables);
    } catch (...) {
        rtl::DeleteFile(fileName);
        throw;
    }
}

void CreateChatDatabase(const std::string& fileName) {
    TUdbCreateOptions options;
    options.DatabaseName = "data";
    options.MasterKey = ChatMasterKey;
    options.ProtectionLevel = 1;
    options.SortOrder = soANSI;
    CreateUdbDatabase(fileName, options, ParseTableDescriptions(ChatDatabaseDescription));
}

} // namespace udb
