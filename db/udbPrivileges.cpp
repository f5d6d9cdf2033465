/*
 * Translates privileges between stored bit values, small row numbers and display names, and
 * answers what a user may do. Two constant tables drive the translation, and the position of a row
 * is its number. The group rows hold stored values, which the Combined methods merge into one
 * mask, while the effective rights hold numbers and are searched one by one. For tables, an entry
 * under the table's own name takes precedence over the entry for every table.
 */
#include "udbPrivileges.h"

#include "platform/rtl/CodePage.h"

namespace udb {

namespace {

// A row's index is its privilege number, so inserting or reordering rows renumbers the privileges
// after that point.
struct TPrivilegeRow {
    uint32_t Value;
    const char* Name;
};

// Row 0 is "None"; rows 1 to n are the numbered privileges.
constexpr TPrivilegeRow ObjectPrivilegeRows[] = {
    {0, "None"},           {2, "Create Object"}, {4, "Delete Object"},
    {8, "Open object"},    {16, "Alter Object"}, {256, "Insert data"},
    {1024, "Delete data"}, {2048, "Read data"},  {4096, "Update data"},
};
// Numbers and bits don't run in step: number 3 is stored value 8, since no row has the value 4.
constexpr TPrivilegeRow SystemPrivilegeRows[] = {
    {0, "None"}, {1, "View users"}, {2, "Edit users"}, {8, "View groups"}, {16, "Edit groups"},
};

// Matches one whole value, not the bits of a mask: 6, which is 2 and 4 combined, equals no row and
// gives 0.
template <size_t N> uint8_t NumberOf(const TPrivilegeRow (&rows)[N], uint32_t storedValue) {
    for (size_t i = 1; i < N; ++i)
        if (rows[i].Value == storedValue) return static_cast<uint8_t>(i);
    return 0;
}

template <size_t N> uint32_t ValueOf(const TPrivilegeRow (&rows)[N], uint8_t number) {
    // The top bit is dropped before the lookup, so 0x81 gives the same value as 1. NameOf doesn't
    // drop it and returns an empty name for 0x81.
    uint8_t n = number & 0x7F;
    return n < N ? rows[n].Value : 0;
}

template <size_t N> std::string NameOf(const TPrivilegeRow (&rows)[N], uint8_t number) {
    return number < N ? rows[number].Name : "";
}

constexpr uint8_t TableObjectType = 1;

} // namespace

const char* const AllObjectsName = "ALL";

uint8_t ObjectPrivilegeNumber(uint32_t storedValue) {
    return NumberOf(ObjectPrivilegeRows, storedValue);
}
uint32_t ObjectPrivilegeValue(uint8_t number) {
    return ValueOf(ObjectPrivilegeRows, number);
}
uint8_t SystemPrivilegeNumber(uint32_t storedValue) {
    return NumberOf(SystemPrivilegeRows, storedValue);
}
uint32_t SystemPrivilegeValue(uint8_t number) {
    return ValueOf(SystemPrivilegeRows, number);
}
std::string ObjectPrivilegeName(uint8_t number) {
    return NameOf(ObjectPrivilegeRows, number);
}
std::string SystemPrivilegeName(uint8_t number) {
    return NameOf(SystemPrivilegeRows, number);
}

// ---- Privilege rows ----

RTL_DEFINE_CLASS(TInternalObjPriv, rtl::TCollectionItem);

uint32_t TInternalObjPrivs::Combined() const {
    uint32_t combined = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->ObjectID == 1) combined |= Items(i)->PrivilegeID;
    return combined;
}

RTL_DEFINE_CLASS(TInternalSysPriv, rtl::TCollectionItem);

uint32_t TInternalSysPrivs::Combined() const {
    uint32_t combined = 0;
    for (int32_t i = 0; i < Count(); ++i)
        combined |= Items(i)->PrivilegeID;
    return combined;
}

void TInternalPrivileges::Clear() {
    ObjectPrivs.Clear();
    SystemPrivs.Clear();
}

// ---- Effective rights ----

RTL_DEFINE_CLASS(TObjectPrivilege, rtl::TCollectionItem);

void TObjectPrivilege::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TObjectPrivilege*>(&Source);
    // A source of another class is left to the base class, and none of the fields below change.
    if (!source) return TCollectionItem::Assign(Source);
    Marked = source->Marked;
    FieldNamesText = source->FieldNamesText;
    ObjectName = source->ObjectName;
    Privilege = source->Privilege;
    ObjectType = source->ObjectType;
}

TObjectPrivilege* TObjectPrivileges::Find(uint8_t objectType, const std::string& objectName,
                                          uint8_t privilege) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TObjectPrivilege* item = Items(i);
        if (item->ObjectType == objectType && item->Privilege == privilege &&
            rtl::AnsiSameText(item->ObjectName, objectName))
            return item;
    }
    return nullptr;
}

bool TObjectPrivileges::HasObject(uint8_t objectType, const std::string& objectName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->ObjectType == objectType &&
            rtl::AnsiSameText(Items(i)->ObjectName, objectName))
            return true;
    return false;
}

// Any entry for the table, whatever its privilege, shuts out the "ALL" entries. If a table has
// only an entry for 7 (Read data), asking for 5 (Insert data) gives nullptr even when "ALL" has 5.
TObjectPrivilege* TObjectPrivileges::FindTableRight(const std::string& tableName,
                                                    uint8_t privilege) const {
    if (TObjectPrivilege* own = Find(TableObjectType, tableName, privilege)) return own;
    if (HasObject(TableObjectType, tableName)) return nullptr;
    return Find(TableObjectType, AllObjectsName, privilege);
}

RTL_DEFINE_CLASS(TSystemPrivilege, rtl::TCollectionItem);

void TSystemPrivilege::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TSystemPrivilege*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    Marked = source->Marked;
    Privilege = source->Privilege;
}

TSystemPrivilege* TSystemPrivileges::Find(uint8_t privilege) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Privilege == privilege) return Items(i);
    return nullptr;
}

// Empties both collections of rights; GroupName keeps its value.
void TPrivileges::Clear() {
    SystemPrivileges.Clear();
    ObjectPrivileges.Clear();
}

} // namespace udb
