// Table definitions: TTableDef, the complete description of one table (its
// fields, key fields and index definitions, storage settings and, while the
// table is in use, its block interfaces and open header), stored as the
// component text form of its published properties; and the managers that
// keep one shared, connection-counted definition per open table and create,
// open, close, delete and restructure tables in the database file or in
// memory. A definition read from a file is checked before anything trusts
// its offsets and sizes.
#pragma once

#include "platform/rtl/Classes.h"
#include "udbCommon.h"
#include "udbDataUnit.h"
#include "udbIndexUnit.h"
#include "udbInterfaceUnit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace udb {

// Codes of the table-definition layer.
enum : int32_t {
    UDBERR_TABLETYPE =
        0x2A0E, // 10766 "The requested operation cannot be performed on this table type"
};

// All privilege bits: the rights of a table that is not protected.
constexpr uint32_t AllPrivileges = 0xFFFFFFFF;

// A table name scrambled with the built-in XOR key and seed 0 (the
// alternate name of an encrypted table); scrambling twice gives the name.
std::string ScrambledTableName(const std::string& text);

class TTableDef : public rtl::TComponent {
public:
    TTableDef();
    ~TTableDef() override;

    RTL_DECLARE_CLASS;

    // Copies the description (not the owner flag, the modification date,
    // the security level, the internal flag nor the interfaces).
    void Assign(const rtl::TPersistent& Source) override;
    // Forgets everything; a shared definition (owning its interfaces) is
    // refused with 8577.
    void Clear();
    // Builds the block interfaces of a shared definition on its open header.
    void InternalOpen(TDiskMgr* DiskMgr);
    void CloseInterfaces();
    // A key field naming no index goes to the first index without key fields.
    bool AssignDefaultIndexName();
    // A fixed sample definition for tests of the engine.
    void DebugSetDefs();

    // The published properties in their stream form (component text form
    // through rtl::ObjectBinaryToText). Unknown properties are skipped.
    void WriteState(rtl::TStream& Stream) const override;
    void ReadState(rtl::TStream& Stream) override;

    // Refuses, with the corruption code 8962, a definition whose offsets,
    // sizes, field numbers, key fields or index slots the record, key and
    // header layouts cannot hold. Run on every definition read from a file
    // before it is used; afterwards the fields keep the stored layout.
    void CheckStoredLayout() const;
    // The format version of Version ("1.50.03" gives 3) given to the fields.
    void ApplyFormatVersion();

    // ---- published ----
    int32_t TableID = 0;
    uint32_t OwnerFlag = 0;
    std::string TableName;
    std::string AltName; // the table name scrambled with the built-in key
    std::string Version;
    std::string OS;
    double CreationDate = 0;
    double LastModDate = 0;
    std::string CreatedBy;
    std::string Password;
    bool Encrypted = false;
    int32_t SecurityLevel = 0;
    bool Memory = false;
    int32_t RecordSize = 0;
    int32_t DefaultBlobSize = 512;
    bool UsesBlobs = false;
    TSortOrder SortOrder = soANSI;
    bool InternalTable = false;
    TEncryptionLevel EncryptionLevel = encNone;
    TKeyFields KeyFields;
    TInternalFields InternalFields;
    TInternalIndexDefs InternalIndexDefs;
    bool BlobCompression = false;

    // ---- unpublished ----
    TBaseIOInterface* IndexInterface = nullptr;
    TBaseIOInterface* BlobInterface = nullptr;
    TBaseIOInterface* RecordInterface = nullptr;
    bool OwnsInterfaces = false;
    int32_t ConnectionCount = 0;
    TTableHeader* TableHeader = nullptr;
    bool InterfacesOpen = false;
    uint32_t Privileges = 0;

    // The page flags of the table's blocks for its encryption level.
    int32_t PageFlags() const;

private:
    // Owned only by a shared definition (OwnsInterfaces).
    std::unique_ptr<TBaseIOInterface> ownIndex_, ownBlob_, ownRecord_;
};

// A restructure: whether the stored records can be kept, the change state
// of each of the definition's new index definitions (2 to 5: changed), and
// new values for three header items when given.
struct TRestructureRequest {
    bool RecordsChanged = false;
    std::vector<int32_t> IndexChangeStates;
    std::optional<uint32_t> LastAutoInc; // header item 16
    std::optional<uint32_t> Item28;
    std::optional<uint32_t> Item32;

    bool IndexesChanged() const;
};

class TBaseTableDefMgr : public TUdbObject {
public:
    virtual ~TBaseTableDefMgr();

    virtual void CreateIndexRoots(TTableDef& /*Def*/) {}
    // Answers 0 when the table was created (the base answers -1).
    virtual int32_t CreateTableDef(const std::string& /*Name*/, TTableDef& /*Def*/) { return -1; }
    virtual void CloseTableDefConnection(int32_t /*TableId*/) {}
    virtual void OpenTableDefConnection(const std::string& /*Name*/, TTableDef& /*Def*/) {}
    virtual void DeleteTableDef(TTableDef& /*Def*/) {}
    virtual void RestructureTableDef(TTableDef& /*Def*/, const TRestructureRequest& /*Request*/) {}
    virtual void Initialize() {}
    // Frees every shared definition.
    virtual void Clear();

    void ListTableNames(std::vector<std::string>& Strings) const;
    int32_t IndexOfTableId(int32_t TableId) const;
    // Ignoring case; -1 when none.
    int32_t IndexOfTableName(const std::string& Name) const;
    void SetSystem(bool Flag) { IsSystem = Flag; }

    std::vector<std::unique_ptr<TTableDef>> TableDefs;
    bool IsSystem = false;

protected:
    TTableDef* SharedDef(const std::string& Name) const;
    // A shared copy of Def that owns its interfaces.
    TTableDef& AddSharedDef(const TTableDef& Def);
    void RemoveSharedDef(TTableDef& Shared);
    // DeleteTableDef up to the map: a definition another connection still
    // uses is refused (8578) and stays as it was; otherwise the shared
    // definition is closed and freed, and Def forgets its header.
    void ReleaseForDelete(TTableDef& Def, TTableHeaderMgr& Headers, const char* caller);
    // Closes every shared definition's interfaces and header, then frees them.
    void CloseAllShared(TTableHeaderMgr* Headers);
};

class TMemoryTableDefMgr : public TBaseTableDefMgr {
public:
    ~TMemoryTableDefMgr() override;

    int32_t CreateTableDef(const std::string& Name, TTableDef& Def) override;
    void CloseTableDefConnection(int32_t TableId) override;
    void OpenTableDefConnection(const std::string& Name, TTableDef& Def) override;
    void DeleteTableDef(TTableDef& Def) override;
    void RestructureTableDef(TTableDef& Def, const TRestructureRequest& Request) override;
    void Initialize() override;
    void Clear() override;

    std::unique_ptr<TTableHeaderMgr> HeaderMgr;
    std::unique_ptr<TMemoryIOInterface> HeaderInterface;
};

class TDiskTableDefMgr : public TBaseTableDefMgr {
public:
    // The map of table identifiers at MapAddress; headers in HeaderInterface
    // (not owned).
    TDiskTableDefMgr(TBaseIOInterface* HeaderInterface, uint32_t MapAddress, bool IsSystem);
    ~TDiskTableDefMgr() override;

    void CreateIndexRoots(TTableDef& Def) override;
    int32_t CreateTableDef(const std::string& Name, TTableDef& Def) override;
    void CloseTableDefConnection(int32_t TableId) override;
    void OpenTableDefConnection(const std::string& Name, TTableDef& Def) override;
    void DeleteTableDef(TTableDef& Def) override;
    void RestructureTableDef(TTableDef& Def, const TRestructureRequest& Request) override;
    void Initialize() override;
    void Clear() override;

    std::unique_ptr<TTableHeaderMgr> HeaderMgr;
    uint32_t MapAddress = 0;
    TBaseIOInterface* HeaderInterface = nullptr; // not owned
};

} // namespace udb
