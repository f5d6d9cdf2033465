// TSecurityManager, a connection's gateway to the users, groups and
// privileges of a database of protection level 2.
#pragma once

#include "udbDataUnit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace udb {

class TUdbDataBase;
class TUdbTable;

// The gateway of a connection to the users, groups and privileges of a
// database of protection level 2: logs a user on (passwords are kept as
// SHA-1 digests, never as text), adds groups and users, and reads a group's
// privilege rows and effective rights from the security tables. The first
// logon as "administrator" of a database without users creates the group
// "administrators" and that user with the password it was given.
class TSecurityManager {
public:
    TSecurityManager() = default;
    TSecurityManager(const TSecurityManager&) = delete;
    TSecurityManager& operator=(const TSecurityManager&) = delete;

    void Bind(TUdbDataBase& DataBase, TUdbTable& Groups, TUdbTable& Users,
              TUdbTable& ObjectPrivileges, TUdbTable& SystemPrivileges, TUdbTable& ObjectIds);
    void Close();
    // 10036 for an unknown user, a wrong or expired password.
    bool Logon(const std::string& Name, const std::string& Password, const std::string& Database);
    // The new group's identifier; 8580 when it exists, 10624 without the
    // right to edit groups.
    int32_t AddGroup(const std::string& Name);
    // 8580 when the user exists, 8579 when the group does not, 10624
    // without the right to edit users.
    void AddUser(const std::string& Name, const std::string& Password, const std::string& Group);
    // The password of the current row of the users table (being edited).
    void SetPassword(const std::string& Password);
    bool CheckPassword(const std::string& Password);
    // The logged-on group's privilege rows (none for "administrators").
    void LoadPrivileges();
    // The effective rights of the group named in Privileges on one object,
    // or on every object for an empty name or "*".
    void GetPrivileges(const std::string& ObjectName, TPrivileges& Privileges);
    int32_t GetGroupIDFromName(const std::string& Name);
    std::string GetGroupNameFromID(int32_t ID);
    // 0 for "ALL" and for names that are no object.
    int32_t GetObjectIdOf(const std::string& Name);
    // "ALL" for 0, empty for an unknown identifier.
    std::string GetObjectName(int32_t ID);
    // The table's fields (upper-case names with their field numbers) and
    // its object identifier.
    int32_t GetFieldListOf(const std::string& TableName,
                           std::vector<std::pair<std::string, int32_t>>& List);
    // 9605 unless 2 to 30 characters long.
    void ValidateGroupName(const std::string& Name) const;
    void ValidateUserName(const std::string& Name) const;
    void CheckIsOpen() const;

    bool IsOpen = false;
    TUdbDataBase* Connection = nullptr;
    TUdbTable* GroupsTable = nullptr;
    TUdbTable* UsersTable = nullptr;
    TUdbTable* ObjectPrivilegesTable = nullptr;
    TUdbTable* SystemPrivilegesTable = nullptr;
    TUdbTable* ObjectIdTable = nullptr;
    int32_t PasswordLifetime = 0; // days; 0: passwords never expire
    std::string UserName;
    int32_t GroupID = 0;
    std::string GroupName;
    std::string DatabaseName;
    bool LoggedOn = false;
    TInternalPrivileges InternalPrivileges;
    int32_t MinGroupNameLength = 2;
    int32_t MinUserNameLength = 2;

private:
    void ClearLogon();
    // Whether the logged-on group holds a system privilege (a stored value).
    bool HoldsSystemPrivilege(uint32_t Value) const;
    void ValidateName(const std::string& Name, int32_t MinLength, const char* Caller) const;
};

} // namespace udb
