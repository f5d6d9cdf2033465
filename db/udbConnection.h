// TUdbDataBase, the connection to one database file (or the process's
// in-memory database "MEMORY"): it checks the file's information block and
// master key, opens the system tables and hands out definitions and locks.
#pragma once

#include "platform/data/CustomConnection.h"
#include "udbDataSetConsts.h"
#include "udbDataUnit.h"
#include "udbDisk.h"
#include "udbLoginServices.h"
#include "udbTableMgrUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {

class TUdbDataSet;
class TUdbTable;
class TSecurityManager;

using TBeforeLoginEvent = std::function<void(class TUdbDataBase& Sender, std::string& Username,
                                             std::string& Password, std::string& MasterKey)>;
using TUpdateProgressProc = std::function<void(int32_t PercentDone, bool& Cancel)>;

class TUdbDataBase : public data::TCustomConnection {
public:
    TUdbDataBase();
    ~TUdbDataBase() override;

    RTL_DECLARE_CLASS;

    bool GetConnected() const override { return ConnectedFlag; }

    // ---- published ----
    bool GetExclusive() const { return Exclusive; }
    void SetExclusive(bool Value);
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool Value);
    const std::string& GetDirectory() const { return Directory; }
    // A non-empty directory ends in a path delimiter.
    void SetDirectory(const std::string& Value);
    const std::string& GetDataBaseName() const { return DataBaseName; }
    // The file name part; "memory" in any case is "MEMORY"; a directory part
    // goes to Directory.
    void SetDataBaseName(const std::string& Value);
    TSortOrder GetDefaultSortOrder() const { return DefaultSortOrder; }
    void SetDefaultSortOrder(TSortOrder Value);
    std::string GetVersion() const { return UdbFormatVersion; }
    void SetVersion(const std::string&) {} // kept by form files, ignored
    int32_t GetLockRetryMaximum() const { return LockRetryMaximum; }
    void SetLockRetryMaximum(int32_t Value);
    int32_t GetLockRetryInterval() const { return LockRetryInterval; }
    void SetLockRetryInterval(int32_t Value);
    TBeforeLoginEvent BeforeLogin;
    TUpdateProgressProc OnUpdateProgress;

    // ---- services of the data sets ----
    void CheckConnected(bool AllowMemory) const;
    void CheckNotConnected() const;
    void GetTableNames(std::vector<std::string>& List, bool Memory);
    void GetTableDef(const std::string& Name, TTableDef& Def);
    void OpenTableDefOnly(const std::string& Name, bool Memory, TTableDef& Def);
    void ReleaseTableDef(TTableDef& Def);
    TUdbDataSet* MasterTableFor(const TTableDef& Def) const;
    // Each answers false and does nothing for an in-memory table.
    bool LockTable(const TTableDef& Def, int32_t Mode);
    bool UnlockTable(const TTableDef& Def);
    bool LockRecord(const TTableDef& Def, uint32_t RecordAddress);
    bool UnlockRecord(const TTableDef& Def, uint32_t RecordAddress);
    void SetHeaderBatch(bool Value);
    bool GetHeaderBatch() const { return HeaderBatch; }
    bool InTransaction() const;
    bool SecurityActive() const { return InfoBlock.ProtectionLevel >= 2; }
    bool IsMemory() const { return DataBaseName == "MEMORY"; }
    const TUdbInfoBlock& GetInfoBlock() const { return InfoBlock; }
    TDiskMgr* GetDiskMgr() const { return DiskMgr.get(); }
    // Users, groups and privileges; bound while a database of protection
    // level 2 is connected.
    TSecurityManager& GetSecurityManager() const { return *SecurityManager; }
    // The logged-on group's effective rights.
    const TPrivileges& GetPrivileges() const { return Privileges; }

protected:
    void DoConnect() override;
    void DoDisconnect() override;

private:
    friend class TUdbDatabaseCreator;

    void BuildInfoBlock();
    void InternalCreateDiskInterfaces();
    void InternalOpenDiskConnections();
    void ReadInfoBlock();
    // The user name and password a logon needs, from BeforeLogin or the
    // login dialog.
    struct TLoginNames {
        std::string UserName;
        std::string Password;
    };
    TLoginNames Login();
    // Logs the user on through the security manager, asking again through
    // the login dialog after a failure unless BeforeLogin gave the names,
    // and loads the group's rights.
    void LogonUser(TLoginNames Names);
    void InternalCheckCanOpenDataObject(const std::string& Name);
    void InternalSetTablePrivileges(TTableDef& Def);
    void OpenMasterTables();
    void OpenSystemTables();
    void CloseSystemTables();
    std::unique_ptr<TUdbDataSet> OpenMasterTable(const std::string& Name, int32_t TableId);
    std::unique_ptr<TUdbTable> OpenSystemTable(const std::string& Name);
    void InternalGetTableDef(const std::string& Name, TTableDef& Def);
    TBaseTableDefMgr& ManagerFor(const TTableDef& Def) const;

    TUdbInfoBlock InfoBlock;
    std::unique_ptr<TMemoryTableDefMgr> FMemoryTableMgr;
    std::unique_ptr<TDiskTableDefMgr> FSystemTableMgr;
    std::unique_ptr<TDiskTableDefMgr> FUserTableMgr;
    std::unique_ptr<TDiskMgr> DiskMgr;
    std::unique_ptr<TDiskIOInterface> FSystemHdrDiskInterface;
    std::unique_ptr<TDiskIOInterface> FTableHdrDiskInterface;
    std::unique_ptr<TUdbDataSet> UserMasterTable;
    std::unique_ptr<TUdbDataSet> SystemMasterTable;
    std::unique_ptr<TUdbTable> ObjectIdTable;
    std::unique_ptr<TUdbTable> IntGeneratorTable;
    std::unique_ptr<TUdbTable> GroupsTable;
    std::unique_ptr<TUdbTable> UsersTable;
    std::unique_ptr<TUdbTable> ObjectPrivilegesTable;
    std::unique_ptr<TUdbTable> SystemPrivilegesTable;
    std::unique_ptr<TSecurityManager> SecurityManager;
    TPrivileges Privileges;
    std::array<uint8_t, SecurityHeaderSize> SecurityHeader{};

    std::string DataBaseName;
    std::string Directory;
    bool Exclusive = false;
    bool ConnectedFlag = false;
    TSortOrder DefaultSortOrder = soANSI;
    bool ReadOnly = false;
    bool HeaderBatch = false;
    int32_t LockRetryInterval = 200;
    int32_t LockRetryMaximum = 10;
    std::string MasterKey;
    bool MasterKeyRequired = false;
    int32_t VersionMajor = 0, VersionMinor = 0, VersionRelease = 0;
};

// The master table's definition: AutoID, Name (40 bytes) and the TableDef
// blob, one primary index on Name without regard to case.
void SetMasterTableDef(TTableDef& Def, const std::string& VersionText, int32_t ProtectionLevel);

} // namespace udb
