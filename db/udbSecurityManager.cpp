// TSecurityManager: users, groups and privileges of a database of
// protection level 2, kept in its security tables. A password is stored as
// the five words of its SHA-1 digest; the first logon as "administrator"
// of a database without users creates the group "administrators" and that
// user with the password given to that logon (no built-in password).
#include "udbDatabase.h"

#include "udbCrypt.h"
#include "udbLockMgrUnit.h"

#include "platform/rtl/DateTime.h"

namespace udb {

namespace {

// Checks passwords, adds accounts and reads rights through five tables that the caller opens and
// hands over in Bind; until then CheckIsOpen refuses the work. Logon seeks the user's row, takes
// the group from it and has LoadPrivileges fill InternalPrivileges, which AddGroup and AddUser
// then consult through HoldsSystemPrivilege. The methods share the current row, index and range of
// these tables: a seek positions a row and the following reads depend on it, so the order of calls
// matters. GetPrivileges works apart from the logon, for whatever group its argument names, and
// turns stored identifiers and field numbers into names.
const char* const Administrator = "administrator";
const char* const Administrators = "administrators";
constexpr int32_t MaxNameLength = 30;
// Stored values of the system privileges a group needs to add groups and
// users.
constexpr uint32_t EditUsersPrivilege = 2;
// Both values are bits tested against the combined mask of the group's stored rows: a mask of 18
// (2 + 16) grants adding users and adding groups.
constexpr uint32_t EditGroupsPrivilege = 16;
constexpr uint8_t TableObject = 1;
const char* const PasswordFields[] = {"Pwd0", "Pwd1", "Pwd2", "Pwd3", "Pwd4"};

// Switches a table to another index for one operation.
class TIndexScope {
public:
    // The old index name is taken in the initializer list, before the body switches the table.
    // Switching an open table drops its range and moves it to the first record, so a scope must
    // not be opened in the middle of a loop over the same table.
    TIndexScope(TUdbTable& Table, const std::string& Name, bool Restore)
        : table_(Table), previous_(Table.GetIndexName()), restore_(Restore) {
        table_.SetIndexName(Name);
    }
    ~TIndexScope() {
        if (!restore_) return;
        // An exception that leaves a destructor ends the program, so a failed switch back is
        // swallowed here.
        try {
            table_.SetIndexName(previous_);
        } catch (...) {
            // the operation's own outcome is what the caller hears of
        }
    }
    TIndexScope(const TIndexScope&) = delete;
    TIndexScope& operator=(const TIndexScope&) = delete;

private:
    TUdbTable& table_;
    std::string previous_;
    bool restore_;
};

// Cancels the row being added when a step of adding it fails.
template <class F> void AddRow(TUdbTable& Table, F Fill) {
    // Append stands outside the try block: if it fails, no row has been started and there is
    // nothing to cancel.
    Table.Append();
    try {
        Fill();
        Table.Post();
    } catch (...) {
        // Covers a failing Post as well as a failing Fill, so the table is not left with a
        // half-filled row when the error reaches the caller.
        Table.Cancel();
        throw;
    }
}

// Reads the row the table stands on, so a seek, a post or a range loop has to come first.
int32_t IntOf(TUdbTable& Table, const char* Field) {
    return Table.FieldByName(Field)->GetAsInteger();
}

// The field list of a privilege row: FieldsShort, else FieldsLong.
std::string FieldNumbersOf(TUdbTable& Table) {
    data::TField* shortList = Table.FieldByName("FieldsShort");
    if (!shortList->IsNull()) return shortList->GetAsString();
    return Table.FieldByName("FieldsLong")->GetAsString();
}

} // namespace

void TSecurityManager::CheckIsOpen() const {
    if (!IsOpen)
        RaiseUdbError(UDBERR_INTERNAL, "TSecurityManager.CheckIsOpen",
                      "The security manager is not active");
    UDB_ASSERT(Connection && GroupsTable && UsersTable && ObjectPrivilegesTable &&
                   SystemPrivilegesTable && ObjectIdTable,
               "Assertion failure");
}

// Keeps addresses only and takes no ownership, so the objects must outlive the binding, which ends
// with Close. Groups and Users are searched by name on their current index, whose key must
// therefore begin with the name. The privilege tables are limited by ranges, so their keys must
// begin with the group, followed in ObjectPrivileges by object type and object identifier.
void TSecurityManager::Bind(TUdbDataBase& DataBase, TUdbTable& Groups, TUdbTable& Users,
                            TUdbTable& ObjectPrivileges, TUdbTable& SystemPrivileges,
                            TUdbTable& ObjectIds) {
    Connection = &DataBase;
    GroupsTable = &Groups;
    UsersTable = &Users;
    ObjectPrivilegesTable = &ObjectPrivileges;
    SystemPrivilegesTable = &SystemPrivileges;
    ObjectIdTable = &ObjectIds;
    IsOpen = true;
}

void TSecurityManager::Close() {
    ClearLogon();
    IsOpen = false;
    Connection = nullptr;
    GroupsTable = UsersTable = ObjectPrivilegesTable = SystemPrivilegesTable = ObjectIdTable =
        nullptr;
}

void TSecurityManager::ClearLogon() {
    UserName.clear();
    LoggedOn = false;
    InternalPrivileges.Clear();
}

// ---- logon ----

bool TSecurityManager::Logon(const std::string& Name, const std::string& Password,
                             const std::string& Database) {
    const char* caller = "TSecurityManager.Logon";
    CheckIsOpen();
    // The previous logon is dropped before the new one is checked, so a refused attempt leaves
    // LoggedOn false.
    ClearLogon();
    // A successful seek leaves the users table on this user's row. The password check, the expiry
    // check and the GroupID read below all use that row.
    if (!UsersTable->SeekKey({Name})) {
        // The account is created only when both the user and the group are absent. If the group
        // exists without the user, the logon is refused with the same error as a wrong password.
        if (Name != Administrator || GroupsTable->SeekKey({Administrators}))
            RaiseUdbError(UDBERR_BADUSERNAME, caller);
        // A database without users: the administrator's account, with the
        // password of this logon.
        UserName = Administrator;
        // Set before the two calls below because both check a system privilege, and
        // HoldsSystemPrivilege grants it by this group name. The group comes first, since AddUser
        // looks it up.
        GroupName = Administrators;
        AddGroup(Administrators);
        AddUser(Administrator, Password, Administrators);
    } else {
        if (!CheckPassword(Password)) RaiseUdbError(UDBERR_BADUSERNAME, caller);
        // Dates count in days: with a lifetime of 30, a password changed at 45000.5 is accepted up
        // to and including 45030.5. The administrator's password does not expire.
        if (Name != Administrator && PasswordLifetime > 0) {
            double changed = UsersTable->FieldByName("DateLastPWordChange")->GetAsDateTime();
            if (rtl::Now() > changed + PasswordLifetime)
                RaiseUdbError(UDBERR_BADUSERNAME, caller, UdbResString(SUdbPasswordExpired));
        }
    }
    UserName = Name;
    // After a first logon this is the row AddUser has just posted; otherwise it is the one found
    // by the seek.
    GroupID = IntOf(*UsersTable, "GroupID");
    GroupName = GetGroupNameFromID(GroupID);
    DatabaseName = Database;
    LoggedOn = true;
    LoadPrivileges();
    // Refusals are raised as errors, so false is never returned.
    return true;
}

void TSecurityManager::SetPassword(const std::string& Password) {
    TSha1Digest digest = HashString(Password);
    // The unsigned digest words go into signed integer fields: 0xFFFFFFFF is stored as -1, and
    // CheckPassword casts it back before comparing.
    for (int i = 0; i < 5; ++i)
        UsersTable->FieldByName(PasswordFields[i])->SetAsInteger(static_cast<int32_t>(digest[i]));
}

// Compares with the current row of the users table, so the user must have been sought first.
bool TSecurityManager::CheckPassword(const std::string& Password) {
    TSha1Digest digest = HashString(Password);
    for (int i = 0; i < 5; ++i)
        if (static_cast<uint32_t>(IntOf(*UsersTable, PasswordFields[i])) != digest[i]) return false;
    return true;
}

// ---- groups and users ----

bool TSecurityManager::HoldsSystemPrivilege(uint32_t Value) const {
    // Members of "administrators" pass by name because LoadPrivileges reads no rows for them. For
    // other groups one common bit is enough.
    return GroupName == Administrators || (InternalPrivileges.SystemPrivs.Combined() & Value) != 0;
}

// Both limits are inclusive and the length is counted in bytes: with a minimum of 2, lengths 2 and
// 30 pass while 1 and 31 raise. The minimum comes from a public member that can be changed; the
// maximum is fixed.
void TSecurityManager::ValidateName(const std::string& Name, int32_t MinLength,
                                    const char* Caller) const {
    auto length = static_cast<int32_t>(Name.size());
    if (length < MinLength || length > MaxNameLength)
        RaiseUdbErrorFmt(UDBERR_OBJECTNAMERANGE, Caller, UdbResString(SUdbNameLength), nullptr,
                         {Name, MinLength, MaxNameLength});
}

void TSecurityManager::ValidateGroupName(const std::string& Name) const {
    ValidateName(Name, MinGroupNameLength, "TSecurityManager.ValidateGroupName");
}

void TSecurityManager::ValidateUserName(const std::string& Name) const {
    ValidateName(Name, MinUserNameLength, "TSecurityManager.ValidateUserName");
}

int32_t TSecurityManager::AddGroup(const std::string& Name) {
    CheckIsOpen();
    // The right is checked before the name and the duplicate search, so a caller without it does
    // not learn whether the group exists.
    if (!HoldsSystemPrivilege(EditGroupsPrivilege))
        RaiseUdbError(UDBERR_NOPRIVILEGE, "TSecurityManager.AddGroup", Name);
    ValidateGroupName(Name);
    if (GroupsTable->SeekKey({Name}))
        RaiseUdbError(UDBERR_OBJECTEXISTS, "TSecurityManager.AddGroup", Name);
    AddRow(*GroupsTable, [&] { GroupsTable->FieldByName("GroupName")->SetAsString(Name); });
    // GroupID is not filled in above; it is read back from the posted row, on which the table
    // still stands.
    return IntOf(*GroupsTable, "GroupID");
}

void TSecurityManager::AddUser(const std::string& Name, const std::string& Password,
                               const std::string& Group) {
    const char* caller = "TSecurityManager.AddUser";
    CheckIsOpen();
    if (!HoldsSystemPrivilege(EditUsersPrivilege)) RaiseUdbError(UDBERR_NOPRIVILEGE, caller, Name);
    ValidateUserName(Name);
    if (UsersTable->SeekKey({Name})) RaiseUdbError(UDBERR_OBJECTEXISTS, caller, Name);
    if (!GroupsTable->SeekKey({Group})) RaiseUdbError(UDBERR_OBJECTNOTFOUND, caller, Group);
    // Read while the groups table stands on the group just found; the row filled below needs the
    // identifier, not the name.
    int32_t group = IntOf(*GroupsTable, "GroupID");
    AddRow(*UsersTable, [&] {
        UsersTable->FieldByName("UserName")->SetAsString(Name);
        UsersTable->FieldByName("GroupID")->SetAsInteger(group);
        // Writes into the row being added, so it has to run between Append and Post, inside this
        // function object.
        SetPassword(Password);
        // One reading of the clock gives the three dates the same value. DateLastPWordChange is
        // where the password's lifetime starts to count.
        double now = rtl::Now();
        for (const char* field : {"DateCreated", "DateLastModified", "DateLastPWordChange"})
            UsersTable->FieldByName(field)->SetAsDateTime(now);
    });
}

int32_t TSecurityManager::GetGroupIDFromName(const std::string& Name) {
    CheckIsOpen();
    if (!GroupsTable->SeekKey({Name}))
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, "TSecurityManager.GetGroupIDFromName", Name);
    return IntOf(*GroupsTable, "GroupID");
}

std::string TSecurityManager::GetGroupNameFromID(int32_t ID) {
    CheckIsOpen();
    // The groups table normally stands on its name index, which GetGroupIDFromName, AddGroup and
    // Logon rely on, so the switch is undone on every way out.
    TIndexScope index(*GroupsTable, "ixGroupID", true);
    if (!GroupsTable->SeekKey({ID}))
        RaiseUdbError(UDBERR_OBJECTNOTFOUND, "TSecurityManager.GetGroupNameFromID",
                      rtl::IntToStr(ID));
    // The result is built before the scope's destructor runs, which matters because switching the
    // index back moves the table off this row.
    return GroupsTable->FieldByName("GroupName")->GetAsString();
}

// ---- objects ----

int32_t TSecurityManager::GetObjectIdOf(const std::string& Name) {
    CheckIsOpen();
    if (Name == AllObjectsName) return 0;
    TIndexScope index(*ObjectIdTable, "ixObjectName", true);
    return ObjectIdTable->SeekKey({Name}) ? IntOf(*ObjectIdTable, "ObjectID") : 0;
}

std::string TSecurityManager::GetObjectName(int32_t ID) {
    CheckIsOpen();
    if (ID == 0) return AllObjectsName;
    // Not switched back: GetPrivileges calls this for row after row, and SetIndexName returns at
    // once when the index is already current. GetObjectIdOf selects its own index, so it does not
    // depend on the one left here.
    TIndexScope index(*ObjectIdTable, "ixObjectID", false);
    return ObjectIdTable->SeekKey({ID}) ? ObjectIdTable->FieldByName("ObjectName")->GetAsString()
                                        : std::string();
}

int32_t TSecurityManager::GetFieldListOf(const std::string& TableName,
                                         std::vector<std::pair<std::string, int32_t>>& List) {
    UDB_ASSERT(Connection != nullptr, "Security Manager - UserDB not assigned");
    // True when this call has to open the connection itself, and only then is it closed again. A
    // connection the caller had open stays open.
    bool connected = !Connection->GetConnected();
    if (connected) Connection->Open();
    // Closes on normal return and on errors alike. It is declared before def, so def is destroyed
    // first, while the connection is still open; the object lookup in the return statement is also
    // finished by then.
    struct Disconnect {
        TUdbDataBase& db;
        bool connected;
        ~Disconnect() {
            if (!connected) return;
            try {
                db.Close();
            } catch (...) {
            }
        }
    } disconnect{*Connection, connected};
    TTableDef def;
    Connection->OpenTableDefOnly(TableName, false, def);
    List.clear();
    for (int32_t i = 0; i < def.InternalFields.Count(); ++i) {
        const TInternalFieldItem& field = *def.InternalFields.Items(i);
        List.emplace_back(rtl::UpperCase(field.FieldName), field.FieldNo);
    }
    return GetObjectIdOf(TableName);
}

// ---- privileges ----

void TSecurityManager::LoadPrivileges() {
    CheckIsOpen();
    // InternalPrivileges is left as it is here; during a logon ClearLogon has already emptied it.
    if (GroupName == Administrators) return;
    InternalPrivileges.Clear();
    // Equal start and end values on the leading key field limit the loop to the rows of one group.
    ObjectPrivilegesTable->SetRange({GroupID}, {GroupID});
    for (ObjectPrivilegesTable->First(); !ObjectPrivilegesTable->Eof();
         ObjectPrivilegesTable->Next()) {
        TInternalObjPriv& row = *InternalPrivileges.ObjectPrivs.Add();
        row.ObjectType = IntOf(*ObjectPrivilegesTable, "ObjectType");
        row.ObjectID = IntOf(*ObjectPrivilegesTable, "ObjectID");
        row.PrivilegeID = static_cast<uint32_t>(IntOf(*ObjectPrivilegesTable, "PrivilegeID"));
        row.GrantOption = ObjectPrivilegesTable->FieldByName("GrantOption")->GetAsBoolean();
        row.AllFields = ObjectPrivilegesTable->FieldByName("ALL")->GetAsBoolean();
        // The entries stay field numbers in text form; unlike GetPrivileges, nothing here
        // translates them into names.
        for (const std::string& field : SplitCommaText(FieldNumbersOf(*ObjectPrivilegesTable)))
            row.FieldNameList.Add(field);
    }
    ObjectPrivilegesTable->CancelRange();
    SystemPrivilegesTable->SetRange({GroupID}, {GroupID});
    for (SystemPrivilegesTable->First(); !SystemPrivilegesTable->Eof();
         SystemPrivilegesTable->Next()) {
        TInternalSysPriv& row = *InternalPrivileges.SystemPrivs.Add();
        row.PrivilegeID = static_cast<uint32_t>(IntOf(*SystemPrivilegesTable, "PrivilegeID"));
        row.GrantOption = SystemPrivilegesTable->FieldByName("GrantOption")->GetAsBoolean();
    }
    SystemPrivilegesTable->CancelRange();
}

void TSecurityManager::GetPrivileges(const std::string& ObjectName, TPrivileges& Privileges) {
    CheckIsOpen();
    // Privileges is input and output: GroupName selects the group, both lists are replaced. For
    // "administrators" the rights are generated instead of read, as numbers 1 to 8 on all objects
    // and 1 to 4 for the system.
    if (Privileges.GroupName == Administrators) {
        Privileges.SystemPrivileges.Clear();
        Privileges.ObjectPrivileges.Clear();
        for (uint8_t number = 1; number <= 8; ++number) {
            TObjectPrivilege& right = *Privileges.ObjectPrivileges.Add();
            right.ObjectType = TableObject;
            right.ObjectName = AllObjectsName;
            right.FieldNamesText = AllObjectsName;
            right.Privilege = number;
        }
        for (uint8_t number = 1; number <= 4; ++number)
            Privileges.SystemPrivileges.Add()->Privilege = number;
        return;
    }
    int32_t group = GetGroupIDFromName(Privileges.GroupName);
    std::vector<std::pair<std::string, int32_t>> fields;
    bool single = !ObjectName.empty() && ObjectName != "*";
    if (single) {
        int32_t object = GetFieldListOf(ObjectName, fields);
        // Three key values select the rows of one object; the two in the other branch leave the
        // object open and take in every table row of the group.
        ObjectPrivilegesTable->SetRange({group, TableObject, object}, {group, TableObject, object});
    } else {
        ObjectPrivilegesTable->SetRange({group, TableObject}, {group, TableObject});
    }
    // Emptied only after the group and the table have been looked up, so an error in those steps
    // leaves the caller's lists unchanged.
    Privileges.SystemPrivileges.Clear();
    Privileges.ObjectPrivileges.Clear();
    // Name of the object whose fields are loaded. For a single object they were read above, so its
    // rows need no second load; otherwise a table definition is read again only when the object
    // changes from one row to the next.
    std::string previous = single ? ObjectName : std::string();
    for (ObjectPrivilegesTable->First(); !ObjectPrivilegesTable->Eof();
         ObjectPrivilegesTable->Next()) {
        TObjectPrivilege& right = *Privileges.ObjectPrivileges.Add();
        right.ObjectType = TableObject;
        // The name is looked up in the object table, so the loop's place in the privileges table
        // is not disturbed.
        right.ObjectName = GetObjectName(IntOf(*ObjectPrivilegesTable, "ObjectID"));
        // Field numbers are the table's: "ALL" has none.
        if (right.ObjectName != previous) {
            fields.clear();
            if (right.ObjectName != AllObjectsName && !right.ObjectName.empty())
                GetFieldListOf(right.ObjectName, fields);
            previous = right.ObjectName;
        }
        right.Privilege = ObjectPrivilegeNumber(
            static_cast<uint32_t>(IntOf(*ObjectPrivilegesTable, "PrivilegeID")));
        if (ObjectPrivilegesTable->FieldByName("ALL")->GetAsBoolean()) {
            right.FieldNamesText = AllObjectsName;
            continue;
        }
        std::vector<std::string> names;
        for (const std::string& number : SplitCommaText(FieldNumbersOf(*ObjectPrivilegesTable))) {
            // Names follow the order of the stored numbers: with ID = 1 and NAME = 2, the list
            // "2,1" gives NAME, then ID. A number that matches no field of the table is dropped,
            // and text that is no number becomes -1.
            int32_t n = rtl::StrToIntDef(number, -1);
            for (const auto& [name, fieldNumber] : fields)
                if (fieldNumber == n) names.push_back(name);
        }
        right.FieldNamesText = CommaText(names);
    }
    ObjectPrivilegesTable->CancelRange();
    SystemPrivilegesTable->SetRange({group}, {group});
    for (SystemPrivilegesTable->First(); !SystemPrivilegesTable->Eof();
         SystemPrivilegesTable->Next())
        Privileges.SystemPrivileges.Add()->Privilege = SystemPrivilegeNumber(
            static_cast<uint32_t>(IntOf(*SystemPrivilegesTable, "PrivilegeID")));
    SystemPrivilegesTable->CancelRange();
}

} // namespace udb
