// The rights of a logged-on user: the privilege codes, the privilege rows of
// the user's groups and the effective rights combined from them.
#pragma once

#include "platform/rtl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// ---- Privilege codes ----

// Object privileges are numbered 1 to 8 and stored as bit values; system
// privileges 1 to 4. A value or number outside the tables gives 0.
uint8_t ObjectPrivilegeNumber(uint32_t storedValue);
uint32_t ObjectPrivilegeValue(uint8_t number);
uint8_t SystemPrivilegeNumber(uint32_t storedValue);
uint32_t SystemPrivilegeValue(uint8_t number);
// "None" for 0, "" for a number outside the table.
std::string ObjectPrivilegeName(uint8_t number);
std::string SystemPrivilegeName(uint8_t number);

// The object name that stands for every table, and the field list for every
// field.
extern const char* const AllObjectsName;

// ---- Privilege rows of the logged-on user's groups ----

class TInternalObjPriv : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    bool GrantOption = false;
    uint32_t PrivilegeID = 0; // stored value
    int32_t ObjectID = 0;
    bool AllFields = false;
    rtl::TStringList FieldNameList;
    int32_t ObjectType = 0;
};

class TInternalObjPrivs : public rtl::TCollection {
public:
    TInternalObjPrivs() : TCollection(TInternalObjPriv::StaticClass()) {}
    TInternalObjPriv* Add() { return static_cast<TInternalObjPriv*>(TCollection::Add()); }
    TInternalObjPriv* Items(int32_t index) const {
        return static_cast<TInternalObjPriv*>(GetItem(index));
    }
    // The OR of the stored values of the rows whose ObjectID is 1.
    uint32_t Combined() const;
};

class TInternalSysPriv : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    bool GrantOption = false;
    uint32_t PrivilegeID = 0; // stored value
};

class TInternalSysPrivs : public rtl::TCollection {
public:
    TInternalSysPrivs() : TCollection(TInternalSysPriv::StaticClass()) {}
    TInternalSysPriv* Add() { return static_cast<TInternalSysPriv*>(TCollection::Add()); }
    TInternalSysPriv* Items(int32_t index) const {
        return static_cast<TInternalSysPriv*>(GetItem(index));
    }
    // The OR of every row's stored value.
    uint32_t Combined() const;
};

class TInternalPrivileges {
public:
    void Clear();

    TInternalObjPrivs ObjectPrivs;
    TInternalSysPrivs SystemPrivs;
};

// ---- Effective rights ----

class TObjectPrivilege : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    bool Marked = false;        // carried along by Assign only
    std::string FieldNamesText; // comma text of field names, or "ALL"
    std::string ObjectName;     // a table name, or "ALL" for every table
    uint8_t Privilege = 0;      // object privilege number 1 to 8
    uint8_t ObjectType = 0;     // 1 for tables
};

class TObjectPrivileges : public rtl::TCollection {
public:
    TObjectPrivileges() : TCollection(TObjectPrivilege::StaticClass()) {}
    TObjectPrivilege* Add() { return static_cast<TObjectPrivilege*>(TCollection::Add()); }
    TObjectPrivilege* Items(int32_t index) const {
        return static_cast<TObjectPrivilege*>(GetItem(index));
    }
    // Object names are compared the way tables are found: ignoring case.
    TObjectPrivilege* Find(uint8_t objectType, const std::string& objectName,
                           uint8_t privilege) const;
    bool HasObject(uint8_t objectType, const std::string& objectName) const;
    // A table right: the table's own entry; only when the table has no entry
    // at all, the entry for every table.
    TObjectPrivilege* FindTableRight(const std::string& tableName, uint8_t privilege) const;
};

class TSystemPrivilege : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    bool Marked = false;   // carried along by Assign only
    uint8_t Privilege = 0; // system privilege number 1 to 4
};

class TSystemPrivileges : public rtl::TCollection {
public:
    TSystemPrivileges() : TCollection(TSystemPrivilege::StaticClass()) {}
    TSystemPrivilege* Add() { return static_cast<TSystemPrivilege*>(TCollection::Add()); }
    TSystemPrivilege* Items(int32_t index) const {
        return static_cast<TSystemPrivilege*>(GetItem(index));
    }
    TSystemPrivilege* Find(uint8_t privilege) const;
};

// The logged-on group's effective rights.
class TPrivileges {
public:
    void Clear();

    TSystemPrivileges SystemPrivileges;
    TObjectPrivileges ObjectPrivileges;
    std::string GroupName;
};

} // namespace udb
