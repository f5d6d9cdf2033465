// TUdbDataBase: connecting to a database file (its information block,
// master key and system tables) or to the in-memory database, and the
// services the data sets use while connected: table definitions from the
// master tables, rights, and table and record locks.
#include "udbDatabase.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/ComponentText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileLocks.h"

#include <cstring>

namespace udb {

// Both hooks may stay empty. Without a login dialog and without a BeforeLogin event, a login that
// needs a key or names fails with UDBERR_INVALIDPASSWORD; without an error box a failed logon goes
// straight on to the next prompt.
TLoginDialog ShowLoginDialog;
TLoginErrorBox ShowLoginError;

namespace {

const char* const MemoryName = "MEMORY";
const char* const UserMasterName = "$MSTRTBLUSER";
const char* const SystemMasterName = "$MSTRTBLSYSTEM";
const char* const ObjectIdName = "$SYSTBL_OBJECTIDREF";
const char* const IntGeneratorName = "$SYSTBL_INTGENERATOR";
const char* const GroupsName = "$SYSTBL_SECGROUPS";
const char* const UsersName = "$SYSTBL_SECUSERS";
const char* const ObjectPrivilegesName = "$SYSTBL_SECOBJPRIV";
const char* const SystemPrivilegesName = "$SYSTBL_SECSYSPRIV";
// Object privilege 3: opening a table.
constexpr uint8_t OpenObjectPrivilege = 3;
// The master tables get fixed identifiers because their definitions are built in code by
// SetMasterTableDef and not looked up in a stored table.
constexpr int32_t UserMasterId = 1024;
constexpr int32_t SystemMasterId = 1025;
// The master table's fields.
constexpr int32_t MasterNameField = 1;
// Zero-based field positions; they must match the order of the field list in SetMasterTableDef,
// where position 0 is AutoID.
constexpr int32_t MasterDefField = 2;

std::u16string Wide(const std::string& text, size_t limit) {
    std::u16string wide = rtl::AnsiToUnicode(text);
    if (wide.size() > limit) wide.resize(limit);
    return wide;
}

// "1.50.03" gives 1, 50, 3; a missing part gives 0.
void ParseVersion(const std::string& text, int32_t& major, int32_t& minor, int32_t& release) {
    std::vector<std::string> parts;
    size_t start = 0;
    // For "1.50.03" the dots at 1 and 4 give "1" and "50" and leave start at 5; the text after the
    // last dot, "03", is added below the loop.
    for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(text.substr(start, dot - start));
    parts.push_back(text.substr(start));
    int32_t* numbers[] = {&major, &minor, &release};
    // Parts after the third are ignored, and a part that is no number counts as 0.
    for (size_t i = 0; i < 3; ++i)
        *numbers[i] = i < parts.size() ? rtl::StrToIntDef(rtl::Trim(parts[i]), 0) : 0;
}

} // namespace

RTL_DEFINE_CLASS(TUdbDataBase, data::TCustomConnection);

TUdbDataBase::TUdbDataBase()
    : FMemoryTableMgr(std::make_unique<TMemoryTableDefMgr>()),
      SecurityManager(std::make_unique<TSecurityManager>()) {
    // Gives InfoBlock defined contents before the first connect; ReadInfoBlock replaces them when
    // a file is opened.
    BuildInfoBlock();
}

TUdbDataBase::~TUdbDataBase() {
    try {
        SetConnected(false);
    } catch (...) {
        // A destructor reports nothing; DoDisconnect ignores what it can.
    }
}

// ---- properties ----

void TUdbDataBase::SetExclusive(bool Value) {
    CheckNotConnected();
    Exclusive = Value;
}

void TUdbDataBase::SetReadOnly(bool Value) {
    CheckNotConnected();
    ReadOnly = Value;
}

void TUdbDataBase::SetDirectory(const std::string& Value) {
    CheckNotConnected();
    Directory = Value;
    // The slash lets a path be formed as Directory + DataBaseName. An empty directory stays empty,
    // so the path does not turn into one from the root.
    if (!Directory.empty() && Directory.back() != '/') Directory += '/';
}

// Accepts a bare name or a path: "/data/shop.udb" gives the name "shop.udb" and the directory
// "/data/". A bare name leaves the directory as it was, and a value ending in a slash gives an
// empty name, which DoConnect refuses.
void TUdbDataBase::SetDataBaseName(const std::string& Value) {
    CheckNotConnected();
    size_t slash = Value.find_last_of('/');
    std::string name = slash == std::string::npos ? Value : Value.substr(slash + 1);
    // Any spelling of the in-memory name, such as "memory", is stored in its one canonical form.
    DataBaseName = rtl::SameText(name, MemoryName) ? MemoryName : name;
    if (slash != std::string::npos) SetDirectory(Value.substr(0, slash + 1));
}

void TUdbDataBase::SetDefaultSortOrder(TSortOrder Value) {
    CheckNotConnected();
    DefaultSortOrder = Value;
}

// Allowed while connected, unlike the setters above: the value goes to an existing disk manager at
// once, and is handed over again each time the file is opened.
void TUdbDataBase::SetLockRetryMaximum(int32_t Value) {
    LockRetryMaximum = Value;
    if (DiskMgr) DiskMgr->SetLockRetryMaximum(Value);
}

void TUdbDataBase::SetLockRetryInterval(int32_t Value) {
    LockRetryInterval = Value;
    if (DiskMgr) DiskMgr->SetLockRetryInterval(Value);
}

// Raises unless connected. Callers that need a file behind the connection pass false, which also
// refuses the in-memory database.
void TUdbDataBase::CheckConnected(bool AllowMemory) const {
    const char* caller = "TUdbDataBase.CheckConnected";
    if (!ConnectedFlag) RaiseUdbError(UDBERR_NOTCONNECTED, caller);
    if (IsMemory() && !AllowMemory) RaiseUdbError(UDBERR_MEMORYDATABASE, caller);
}

void TUdbDataBase::CheckNotConnected() const {
    if (ConnectedFlag) RaiseUdbError(UDBERR_CONNECTED, "TUdbDataBase.CheckNotConnected");
}

// Describes the database from the running process, not from a file. Used at construction, for the
// in-memory database, and after a disconnect so that nothing of the closed file remains; each text
// is cut to the length given here.
void TUdbDataBase::BuildInfoBlock() {
    InfoBlock = TUdbInfoBlock();
    InfoBlock.DatabaseName = Wide(DataBaseName, 29);
    InfoBlock.OSVersion = Wide(OSVersionText(), 29);
    InfoBlock.Created = rtl::Now();
    InfoBlock.UserName = Wide(SystemUserName(), 29);
    InfoBlock.Version = Wide(UdbFormatVersion, 19);
}

// ---- connecting ----

void TUdbDataBase::DoConnect() {
    if (ConnectedFlag) return;
    if (DataBaseName.empty())
        RaiseUdbError(UDBERR_INVALIDDBNAME, "TUdbDataBase.DoConnect", Directory + DataBaseName);
    // Runs for file databases too, since a file connection can also hold in-memory tables.
    FMemoryTableMgr->Initialize();
    if (IsMemory()) {
        BuildInfoBlock();
        ConnectedFlag = true;
        return;
    }
    // The disk objects outlive a disconnect, which only closes them, so they are created for the
    // first file connection and reused afterwards.
    if (!DiskMgr) InternalCreateDiskInterfaces();
    try {
        InternalOpenDiskConnections();
        // Set this early because the steps below open tables through this same object, and
        // CheckConnected would refuse them otherwise.
        ConnectedFlag = true;
        ReadInfoBlock();
        // The order matters: the login sets the master key before any system table is read, and
        // the user can be logged on only after OpenSystemTables has bound the security tables to
        // the security manager.
        TLoginNames names = Login();
        OpenSystemTables();
        if (SecurityActive()) LogonUser(std::move(names));
    } catch (...) {
        // A failed connect leaves no file open and no lock held.
        ConnectedFlag = true;
        // DoDisconnect returns at once when the flag is off, so the flag is set above even if the
        // file never opened.
        DoDisconnect();
        throw;
    }
}

void TUdbDataBase::InternalCreateDiskInterfaces() {
    const char* caller = "TUdbDataBase.InternalCreateDiskInterfaces";
    const std::pair<bool, const char*> existing[] = {
        {DiskMgr != nullptr, "TDiskMgr"},
        {FSystemHdrDiskInterface != nullptr, "FSystemHdrDiskInterface"},
        {FTableHdrDiskInterface != nullptr, "FTableHdrDiskInterface"},
        {FSystemTableMgr != nullptr, "FSystemTableMgr"},
        {FUserTableMgr != nullptr, "FUserTableMgr"}};
    // None of the five objects may exist yet: replacing one would leave the others with raw
    // pointers to the object just destroyed.
    for (auto [exists, name] : existing)
        if (exists) RaiseUdbError(UDBERR_OBJECTEXISTS, caller, name);
    DiskMgr = std::make_unique<TDiskMgr>();
    DiskMgr->PageSize = DefaultPageSize;
    // The two header interfaces share the disk manager and differ only in their global header
    // item. They keep a plain pointer to it, so it must outlive them.
    auto headers = [this](int32_t item) {
        auto io = std::make_unique<TDiskIOInterface>();
        io->DiskMgr = DiskMgr.get();
        io->BlockSize = 256;
        io->GlobalHeaderItem = item;
        io->Usage = BlockUsageHeaders;
        io->Medium = MediumDisk;
        return io;
    };
    FSystemHdrDiskInterface = headers(ghiSystemHeaderFirstEmpty);
    FTableHdrDiskInterface = headers(ghiTableHeaderFirstEmpty);
    // Each map's position is a page number times the page size. The last argument tells the system
    // tables' manager from the user tables' one.
    FSystemTableMgr = std::make_unique<TDiskTableDefMgr>(
        FSystemHdrDiskInterface.get(), SystemTableMapPage * DefaultPageSize, true);
    FUserTableMgr = std::make_unique<TDiskTableDefMgr>(FTableHdrDiskInterface.get(),
                                                       UserTableMapPage * DefaultPageSize, false);
}

void TUdbDataBase::InternalOpenDiskConnections() {
    std::string fileName = Directory + DataBaseName;
    if (!rtl::FileExists(fileName))
        RaiseUdbError(UDBERR_FILENOTFOUND, "TUdbDataBase.InternalOpenDiskConnections", fileName);
    DiskMgr->PageSize = DefaultPageSize;
    DiskMgr->FileName = fileName;
    // A default connection gives 2 | 0x40 = 0x42; a read-only exclusive one gives 0 | 0x10 = 0x10.
    DiskMgr->OpenMode = (ReadOnly ? 0 : 2) | (Exclusive ? 0x10 : 0x40);
    DiskMgr->SetLockRetryMaximum(LockRetryMaximum);
    DiskMgr->SetLockRetryInterval(LockRetryInterval);
    DiskMgr->Open();
    for (auto [io, mgr] : {std::pair{FSystemHdrDiskInterface.get(), FSystemTableMgr.get()},
                           std::pair{FTableHdrDiskInterface.get(), FUserTableMgr.get()}}) {
        // The interfaces are kept between connections, so a value remembered from the file opened
        // before must not be used for this one.
        io->FirstEmptyValid = false;
        io->Open();
        // The manager works through the interface, so it is initialized only once that is open.
        mgr->Initialize();
    }
}

void TUdbDataBase::ReadInfoBlock() {
    uint8_t block[InfoBlockSize];
    // Read raw from its fixed place, before any master key is set: the block itself tells whether
    // a key is needed.
    DiskMgr->UdbFile->ReadRaw(block, InfoBlockOffset, InfoBlockSize);
    InfoBlock = TUdbInfoBlock::Decode(block);
    // The file's own sort order replaces whatever was set through SetDefaultSortOrder.
    DefaultSortOrder = InfoBlock.GetSortOrder();
    MasterKeyRequired = InfoBlock.ProtectionLevel > 0;
    std::string version = rtl::UnicodeToAnsi(InfoBlock.Version);
    ParseVersion(version, VersionMajor, VersionMinor, VersionRelease);
    // Computed over the raw bytes and compared with the value stored in the block. It comes before
    // the version test, so a damaged block is reported as corrupt and not as a newer format.
    if (InfoBlockCheckValue(block) != InfoBlock.CheckValue)
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TUdbTable.DoConnect");
    // Release 3, as in "1.50.03", still opens; release 4 is refused.
    if (VersionRelease > 3)
        RaiseUdbErrorFmt(UDBERR_HIGHERDBLEVEL, "TUdbDataBase.DoConnect",
                         UdbResString(SUdbDiskFormat), nullptr, {version});
}

// Obtains the master key and, from protection level 2 on, the user's names, then proves the key by
// reading the security header. The names are only returned here; LogonUser checks them later, when
// the security tables are open.
TUdbDataBase::TLoginNames TUdbDataBase::Login() {
    const char* caller = "TUdbDataBase.DoConnect";
    std::string key = MasterKey;
    TLoginNames names;
    int32_t level = InfoBlock.ProtectionLevel;
    // Bit 1 asks for the master key, bit 2 for user name and password. Level 2 without a key gives
    // 3, with a key 2; level 1 without a key gives 1, and with one nothing is asked.
    int32_t flags = 0;
    if (level >= 2)
        flags = key.empty() ? 3 : 2;
    else if (level == 1 && key.empty())
        flags = 1;
    if (flags != 0) {
        // The event takes precedence, and the dialog is then never shown. A missing or cancelled
        // dialog ends the connect.
        if (BeforeLogin) {
            BeforeLogin(*this, names.UserName, names.Password, key);
        } else if (!ShowLoginDialog ||
                   !ShowLoginDialog(DataBaseName, flags, key, names.Password, names.UserName)) {
            RaiseUdbError(UDBERR_INVALIDPASSWORD, caller);
        }
        // With flags 2 the key was already set and not asked for, so a change to the local copy is
        // dropped.
        if (flags != 2) MasterKey = key;
    }
    DiskMgr->SetMasterKey(MasterKey);
    if (level >= 1) {
        try {
            DiskMgr->ReadSecurityHeader(SecurityHeader.data());
        } catch (...) {
            // A key that cannot read the header is forgotten, so that the next connect asks for
            // one and does not fail on the same key again.
            MasterKey.clear();
            throw;
        }
    }
    return names;
}

// Repeats the logon until it succeeds or the dialog is cancelled. Needs the security manager bound
// by OpenSystemTables.
void TUdbDataBase::LogonUser(TLoginNames Names) {
    for (;;) {
        try {
            SecurityManager->Logon(Names.UserName, Names.Password, DataBaseName);
            break;
        } catch (const rtl::Exception& e) {
            // Names from the event are not asked for again.
            if (BeforeLogin) throw;
            // The message is shown before the dialog asks again; the dialog starts from the names
            // just refused.
            if (ShowLoginError) ShowLoginError(e.Message);
            // A copy, because only the names are asked for here: the master key has already been
            // accepted.
            std::string key = MasterKey;
            if (!ShowLoginDialog ||
                !ShowLoginDialog(DataBaseName, 2, key, Names.Password, Names.UserName))
                RaiseUdbError(UDBERR_INVALIDPASSWORD, "TUdbDataBase.DoConnect");
        }
    }
    // The rights are gathered once per logon; the later checks on opening tables read this
    // collection and not the security tables.
    Privileges.Clear();
    Privileges.GroupName = SecurityManager->GroupName;
    SecurityManager->GetPrivileges({}, Privileges);
}

void TUdbDataBase::DoDisconnect() {
    if (!ConnectedFlag) return;
    try {
        // Comes first, while the connection still counts as open: SetHeaderBatch checks that
        // before it gives the header lock back.
        SetHeaderBatch(false);
    } catch (...) {
    }
    // Runs from the end so that the remaining indexes stay right if closing a data set takes it
    // off the list.
    for (int32_t i = DataSetCount() - 1; i >= 0; --i) {
        try {
            GetDataSet(i)->Close();
        } catch (...) {
        }
    }
    // Closed in the reverse order of use: system tables, table managers, header interfaces, then
    // the file they all depend on. Each step ignores its own failure so that the later ones still
    // run.
    if (!IsMemory()) {
        CloseSystemTables();
        auto ignoring = [](const std::function<void()>& step) {
            try {
                step();
            } catch (...) {
            }
        };
        ignoring([this] { FSystemTableMgr->Clear(); });
        ignoring([this] { FUserTableMgr->Clear(); });
        ignoring([this] { FSystemHdrDiskInterface->Close(); });
        ignoring([this] { FTableHdrDiskInterface->Close(); });
        ignoring([this] { DiskMgr->Close(); });
    }
    FMemoryTableMgr->Clear();
    Privileges.Clear();
    // The key does not survive a disconnect; it must be set or asked for again before a protected
    // file is reopened.
    MasterKey.clear();
    BuildInfoBlock();
    ConnectedFlag = false;
}

// ---- system tables ----

void SetMasterTableDef(TTableDef& Def, const std::string& VersionText, int32_t ProtectionLevel) {
    // The master tables hold the definitions of the other tables, so their own is built here in
    // code. It must match the stored records exactly, field for field.
    const char* caller = "TUdbDataBase.SetMasterTableDef";
    Def.Clear();
    Def.Version = VersionText;
    // Works from the version text, so that is set first.
    Def.ApplyFormatVersion();
    Def.Memory = false;
    Def.InternalTable = true;
    Def.EncryptionLevel = ProtectionLevel >= 1 ? encStrong : encNone;
    Def.DefaultBlobSize = 1024;
    Def.UsesBlobs = true;
    const std::pair<const char*, data::TFieldType> fields[] = {
        {"AutoID", data::ftAutoInc}, {"Name", data::ftString}, {"TableDef", data::ftBlob}};
    for (auto [name, type] : fields) {
        TInternalFieldItem& field = *Def.InternalFields.Add();
        field.FieldName = name;
        // The index counts from 0 and the number from 1: Name has index 1 and number 2.
        field.FieldIndex = Def.InternalFields.Count() - 1;
        field.FieldNo = field.FieldIndex + 1;
        field.SetDataType(type);
        field.IsVariable = type != data::ftAutoInc;
    }
    // Must be set before SetDefaultOffsets, which lays out the record from the field sizes.
    Def.InternalFields.Items(MasterNameField)->FieldSize = 40;
    Def.InternalFields.SetDefaultOffsets();
    Def.RecordSize = Def.InternalFields.RecordSize;

    TInternalIndexDef& index = *Def.InternalIndexDefs.Add();
    index.Unique = index.Maintained = index.Primary = true;
    const TInternalFieldItem& name = *Def.InternalFields.Items(MasterNameField);
    TKeyFieldItem& key = *Def.KeyFields.Add();
    key.FieldName = name.FieldName;
    key.DataType = name.GetDataType();
    key.FieldSize = name.FieldSize;
    // Lookups by table name therefore ignore case.
    key.CaseInsensitive = true;
    key.IsVariable = true;
    // Copied from the field, so valid only after SetDefaultOffsets has run above.
    key.RecBufOffset = name.DataOffset;
    key.NullFlagOffset = name.NullFlagOffset;
    key.SizeMarkerOffset = name.SizeMarkerOffset;
    key.PhysicalFieldNo = name.FieldIndex;
    // A key entry starts with the null bitmap for its single field; the key data follows it, and
    // the largest key counts both.
    Def.KeyFields.NullBitmapSize = index.KeyDataOffset = NullBitmapSizeFor(1);
    index.MaximumKeySize = Def.KeyFields.KeySize() + index.KeyDataOffset;
    if (index.MaximumKeySize > MaxKeyBufferSize)
        RaiseUdbErrorFmt(UDBERR_KEYSIZE, caller, UdbResString(SUdbNotSetOrOutOfRange), nullptr,
                         {index.IndexName});
    index.IndexPageSize = IndexNodeSize;
}

// Opens a master table without GetTableDef, which would need the master tables to be open already.
// Full rights are set here for the same reason.
std::unique_ptr<TUdbDataSet> TUdbDataBase::OpenMasterTable(const std::string& Name,
                                                           int32_t TableId) {
    auto table = std::make_unique<TUdbDataSet>();
    table->DataBase = this;
    table->TableName = Name;
    table->ReadOnly = ReadOnly;
    SetMasterTableDef(table->TableDef, rtl::UnicodeToAnsi(InfoBlock.Version),
                      InfoBlock.ProtectionLevel);
    table->TableDef.TableName = Name;
    table->TableDef.TableID = TableId;
    table->TableDef.Privileges = AllPrivileges;
    // Both masters, the user tables' one included, belong to the system tables' manager. This
    // connection must exist before the data set opens on the definition.
    FSystemTableMgr->OpenTableDefConnection(Name, table->TableDef);
    table->OpenWithTableDef();
    return table;
}

std::unique_ptr<TUdbTable> TUdbDataBase::OpenSystemTable(const std::string& Name) {
    auto table = std::make_unique<TUdbTable>();
    // Marks the table as internal before the open; GetTableDef makes no rights check for internal
    // tables.
    table->TableDef.InternalTable = true;
    table->SetReadOnly(ReadOnly);
    table->SetDataBase(this);
    table->SetTableName(Name);
    table->Open();
    return table;
}

void TUdbDataBase::OpenMasterTables() {
    UserMasterTable = OpenMasterTable(UserMasterName, UserMasterId);
    // Files with a minor version of 1 or less have no system master; MasterTableFor then gives
    // null, and looking up a system table fails with UDBERR_NOSUCHTABLE.
    if (VersionMinor > 1) SystemMasterTable = OpenMasterTable(SystemMasterName, SystemMasterId);
}

void TUdbDataBase::OpenSystemTables() {
    // Must come first: the system tables opened below are found through the system master.
    OpenMasterTables();
    if (VersionMinor > 1) {
        ObjectIdTable = OpenSystemTable(ObjectIdName);
        IntGeneratorTable = OpenSystemTable(IntGeneratorName);
    }
    if (SecurityActive()) {
        // Rights are tied to object identifiers, so a protected file without that table cannot be
        // opened.
        if (!ObjectIdTable)
            RaiseUdbError(UDBERR_NOSUCHTABLE, "TUdbDataBase.DoConnect", ObjectIdName);
        GroupsTable = OpenSystemTable(GroupsName);
        UsersTable = OpenSystemTable(UsersName);
        ObjectPrivilegesTable = OpenSystemTable(ObjectPrivilegesName);
        SystemPrivilegesTable = OpenSystemTable(SystemPrivilegesName);
        // The manager is given references to these tables, so CloseSystemTables closes it before
        // it destroys them.
        SecurityManager->Bind(*this, *GroupsTable, *UsersTable, *ObjectPrivilegesTable,
                              *SystemPrivilegesTable, *ObjectIdTable);
    }
}

void TUdbDataBase::CloseSystemTables() {
    // The user master is opened before all the others, so without it none of them is open.
    if (!UserMasterTable) return;
    SecurityManager->Close();
    for (auto* table : {&GroupsTable, &UsersTable, &ObjectPrivilegesTable, &SystemPrivilegesTable,
                        &ObjectIdTable, &IntGeneratorTable})
        table->reset();
    // The masters go last, after the tables whose definitions they hold. A failed close is
    // ignored, and the object is destroyed all the same.
    for (auto* master : {&SystemMasterTable, &UserMasterTable}) {
        if (!*master) continue;
        try {
            (*master)->DataSetClose();
        } catch (...) {
        }
        master->reset();
    }
}

// ---- table definitions ----

TBaseTableDefMgr& TUdbDataBase::ManagerFor(const TTableDef& Def) const {
    // Memory is tested first, so an in-memory definition goes to the memory manager even when it
    // is marked internal.
    if (Def.Memory) return *FMemoryTableMgr;
    return Def.InternalTable ? *FSystemTableMgr : *FUserTableMgr;
}

TUdbDataSet* TUdbDataBase::MasterTableFor(const TTableDef& Def) const {
    return Def.InternalTable ? SystemMasterTable.get() : UserMasterTable.get();
}

void TUdbDataBase::GetTableNames(std::vector<std::string>& List, bool Memory) {
    // The in-memory database has no file tables to list.
    CheckConnected(Memory || IsMemory());
    if (Memory) {
        FMemoryTableMgr->ListTableNames(List);
        return;
    }
    if (IsMemory() || !UserMasterTable) return;
    TUdbDataSet& master = *UserMasterTable;
    // The walk uses the master table's own record buffer as its position, as InternalGetTableDef
    // does, so a lock covers the whole walk.
    TTableLock lock(master, false);
    master.ClearRecord(master.RecBuf.data());
    // Each step searches for the next key above the one in the record buffer, so the names come in
    // key order.
    for (bool found = master.MoveFirst(); found; found = master.InternalFind(fmGreater, "")) {
        bool isNull;
        char name[41] = {};
        master.DataSetGetFieldDataFromRecBuf(MasterNameField, isNull, name, master.RecBuf.data());
        // A name of the full 40 characters may have no ending zero, so the length is limited to
        // 40; the buffer has one byte more.
        if (!isNull) List.emplace_back(name, strnlen(name, 40));
    }
}

// Fills Def from its stored text and leaves no connection to the table open. GetTableDef adds the
// rights and the connection.
void TUdbDataBase::InternalGetTableDef(const std::string& Name, TTableDef& Def) {
    const char* caller = "TUdbDataBase.InternalGetTableDef";
    if (Def.Memory) {
        FMemoryTableMgr->OpenTableDefConnection(Name, Def);
        // The connection was opened only to fill Def and is given back at once.
        FMemoryTableMgr->CloseTableDefConnection(Def.TableID);
        return;
    }
    // A leading "$" marks a system table, which decides the master table searched. A flag already
    // set by the caller is kept.
    if (!Def.InternalTable) Def.InternalTable = !Name.empty() && Name[0] == '$';
    TUdbDataSet* master = MasterTableFor(Def);
    if (!master) RaiseUdbError(UDBERR_NOSUCHTABLE, caller, Name);
    rtl::TMemoryStream text;
    {
        // Held only for the search and the reading of the text; parsing needs no lock, because it
        // works on the copy in memory.
        TTableLock lock(*master, false);
        master->ClearRecord(master->RecBuf.data());
        master->DataSetSetFieldData(MasterNameField, static_cast<int32_t>(Name.size()), Name.data(),
                                    false);
        if (!master->Search(fmEqual, "")) RaiseUdbError(UDBERR_NOSUCHTABLE, caller, Name);
        bool isNull;
        master->GetFieldStream(master->RecBuf.data(), MasterDefField, text, isNull);
        if (isNull)
            RaiseUdbError(UDBERR_INTERNAL, caller,
                          "Internal error - the table definition could not be read");
    }
    // Reading the component may overwrite the flag, so it is remembered and combined with the
    // stored one afterwards.
    bool internal = Def.InternalTable;
    try {
        text.SetPosition(0);
        rtl::TMemoryStream binary;
        rtl::ObjectTextToBinary(text, binary);
        binary.SetPosition(0);
        rtl::ReadComponent(binary, Def);
    } catch (const EUdbDatabaseError&) {
        // The engine's own errors keep their code; other failures to parse the text are reported
        // as a corrupt file that names the table.
        throw;
    } catch (const rtl::Exception& e) {
        RaiseUdbError(UDBERR_CORRUPTFILE, caller, "Table definition of " + Name + ": " + e.Message);
    }
    Def.InternalTable = Def.InternalTable || internal;
    Def.ApplyFormatVersion();
    // Everything below trusts the stored offsets and sizes.
    Def.CheckStoredLayout();
}

// Gives a definition with its rights filled in and a connection open, which the caller must end
// with ReleaseTableDef.
void TUdbDataBase::GetTableDef(const std::string& Name, TTableDef& Def) {
    CheckConnected(Def.Memory);
    bool guarded = false;
    if (Def.Memory) {
        FMemoryTableMgr->OpenTableDefConnection(Name, Def);
    } else {
        InternalGetTableDef(Name, Def);
        guarded = SecurityActive() && !Def.InternalTable;
        // Checked after the definition is read, when it is known whether the table is internal,
        // and before the connection opens, so that a refusal leaves nothing to release.
        if (guarded) InternalCheckCanOpenDataObject(Name);
        ManagerFor(Def).OpenTableDefConnection(Name, Def);
    }
    if (guarded) {
        try {
            InternalSetTablePrivileges(Def);
        } catch (...) {
            // The connection is already open here, and the caller gets no definition it could
            // release.
            ReleaseTableDef(Def);
            throw;
        }
        return;
    }
    // Internal tables, in-memory tables and files without security carry no restrictions.
    Def.Privileges = AllPrivileges;
    for (int32_t i = 0; i < Def.InternalFields.Count(); ++i)
        Def.InternalFields.Items(i)->Privileges = AllPrivileges;
}

void TUdbDataBase::InternalCheckCanOpenDataObject(const std::string& Name) {
    const char* caller = "TUdbDataBase.InternalCheckCanOpenDataObject";
    if (!SecurityActive()) return;
    // An identifier of 0 means the name is not registered, which is reported apart from a missing
    // right.
    if (SecurityManager->GetObjectIdOf(Name) == 0)
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller, Name);
    if (!Privileges.ObjectPrivileges.FindTableRight(Name, OpenObjectPrivilege))
        RaiseUdbError(UDBERR_NOPRIVILEGE, caller, Name);
}

void TUdbDataBase::InternalSetTablePrivileges(TTableDef& Def) {
    const char* caller = "TUdbDataBase.InternalSetTablePrivileges";
    if (SecurityManager->GetObjectIdOf(Def.TableName) == 0)
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller, Def.TableName);
    // Starts from no rights at all, the fields included, so that whatever is not granted below
    // stays refused.
    Def.Privileges = 0;
    for (int32_t i = 0; i < Def.InternalFields.Count(); ++i)
        Def.InternalFields.Items(i)->Privileges = 0;
    for (uint8_t number = 1; number <= 8; ++number) {
        const TObjectPrivilege* right =
            Privileges.ObjectPrivileges.FindTableRight(Def.TableName, number);
        if (!right) continue;
        uint32_t value = ObjectPrivilegeValue(number);
        // The table gets the right even if it covers only some fields. A right whose field list is
        // "Name,City" marks the table and those two fields; the others stay without it.
        Def.Privileges |= value;
        bool everyField = right->FieldNamesText == AllObjectsName;
        std::vector<std::string> names = SplitCommaText(right->FieldNamesText);
        for (int32_t i = 0; i < Def.InternalFields.Count(); ++i) {
            TInternalFieldItem& field = *Def.InternalFields.Items(i);
            bool listed = everyField;
            for (size_t k = 0; !listed && k < names.size(); ++k)
                listed = rtl::AnsiSameText(names[k], field.FieldName);
            if (listed) field.Privileges |= value;
        }
    }
}

// Reads a definition without opening a connection or filling in rights, so there is nothing to
// release afterwards.
void TUdbDataBase::OpenTableDefOnly(const std::string& Name, bool Memory, TTableDef& Def) {
    CheckConnected(Memory);
    Def.Memory = Memory;
    InternalGetTableDef(Name, Def);
}

void TUdbDataBase::ReleaseTableDef(TTableDef& Def) {
    ManagerFor(Def).CloseTableDefConnection(Def.TableID);
    // These pointers belong to the connection just closed and must not be followed any more.
    Def.IndexInterface = Def.BlobInterface = Def.RecordInterface = nullptr;
    Def.TableHeader = nullptr;
}

// ---- locks ----

bool TUdbDataBase::LockTable(const TTableDef& Def, int32_t Mode) {
    // False means that no lock applies, not that locking failed: in-memory tables are never
    // locked, nor is anything without a disk manager.
    if (Def.Memory || !DiskMgr) return false;
    DiskMgr->LockTable(Def.TableID, Mode);
    return true;
}

bool TUdbDataBase::UnlockTable(const TTableDef& Def) {
    if (Def.Memory || !DiskMgr) return false;
    DiskMgr->UnlockTable(Def.TableID);
    return true;
}

bool TUdbDataBase::LockRecord(const TTableDef& Def, uint32_t RecordAddress) {
    if (Def.Memory || !DiskMgr) return false;
    DiskMgr->LockRecord(RecordAddress, Def.TableID);
    return true;
}

bool TUdbDataBase::UnlockRecord(const TTableDef& Def, uint32_t RecordAddress) {
    if (Def.Memory || !DiskMgr) return false;
    DiskMgr->UnlockRecord(RecordAddress);
    return true;
}

void TUdbDataBase::SetHeaderBatch(bool Value) {
    // Batches do not nest: a second start takes no second lock, and the first end gives the lock
    // back.
    if (Value == HeaderBatch) return;
    if (DiskMgr) {
        CheckConnected(false);
        if (Value)
            DiskMgr->LockHeaderForWrite();
        else
            DiskMgr->UnlockHeader();
    }
    // Reached only when the lock call did not fail, so the flag always matches the lock held.
    HeaderBatch = Value;
}

bool TUdbDataBase::InTransaction() const {
    return DiskMgr && DiskMgr->UdbFile->InTransaction();
}

} // namespace udb
