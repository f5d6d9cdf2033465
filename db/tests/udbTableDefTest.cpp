/*
 * Tests how table definitions are built, stored, checked and managed, both alone and against a
 * real database file. Text descriptions are parsed and built into a TTableDef, whose layout,
 * stream form and stored-layout check are tested without any file. The disk tests create that
 * definition through a manager and then work on a connection, a second TTableDef that reaches the
 * table's header, records and indexes. Records are written straight into the record blocks, past
 * the indexes, so index trees fill only when a restructure rebuilds them. The last test runs the
 * same kind of calls against the manager for memory tables, whose rules on closing and
 * restructuring differ.
 */
#include "udbTestSupport.h"

#include "db/udbCreate.h"
#include "db/udbTableMgrUnit.h"
#include "platform/rtl/ComponentText.h"

#include <algorithm>

using namespace udb;
using namespace udbtest;

namespace {

// Turns a page number into a byte position, as in UserTableMapPage * P.
constexpr int32_t P = DefaultPageSize;

// The order of the lines matters: tests reach fields, keys and indexes by position, so name is
// field 1, byName is index 0 and byId is index 1.
const char* const PeopleText = R"(
table people
  id integer
  name string 20
  note memo
  index byName name
  index byId id unique
)";

// Parsing and building both happen here, so an error code caught around this call may come from
// either step. Only the first table of the text is used.
std::unique_ptr<TTableDef> Described(const std::string& text, int32_t protection = 0) {
    auto def = std::make_unique<TTableDef>();
    BuildTableDef(ParseTableDescriptions(text).at(0), *def, soANSI, protection);
    return def;
}

// The user tables of a new database file, as one connection sees them.
class DiskTables : public ::testing::Test {
protected:
    // The order of these members matters: path is initialised from folder, and destruction runs in
    // reverse, so the manager goes before the interface and the disk it works through, and the
    // folder goes last.
    TempFolder folder;
    std::string path = folder.Path + "tables.udb";
    std::unique_ptr<TDiskMgr> disk;
    TDiskIOInterface headers;
    std::unique_ptr<TDiskTableDefMgr> mgr;

    // Each step needs the one before it: the file must exist to be opened, the header interface
    // needs the open disk, and the manager is built on the opened interface.
    void SetUp() override {
        CreateDatabaseFile(path, {});
        disk = OpenDatabase(path);
        headers.DiskMgr = disk.get();
        headers.BlockSize = 256;
        headers.Usage = BlockUsageHeaders;
        headers.GlobalHeaderItem = ghiTableHeaderFirstEmpty;
        headers.Open();
        mgr = std::make_unique<TDiskTableDefMgr>(&headers, UserTableMapPage * P, false);
        mgr->Initialize();
    }
    // Releases the manager while headers and disk are still alive.
    void TearDown() override { mgr.reset(); }

    // The manager fills in the TableID of the returned definition. Creating does not count as a
    // connection, so tests still have to call Connect. A failed creation is recorded but does not
    // stop the test.
    std::unique_ptr<TTableDef> Create(const std::string& text = PeopleText) {
        auto def = Described(text);
        EXPECT_EQ(mgr->CreateTableDef(def->TableName, *def), 0);
        return def;
    }
    // Opens on a copy, so the created definition stays as it was and can serve for further
    // connections. Each call adds one to the table's ConnectionCount, and CloseTableDefConnection
    // takes one off.
    std::unique_ptr<TTableDef> Connect(const TTableDef& created) {
        auto def = std::make_unique<TTableDef>();
        def->Assign(created);
        mgr->OpenTableDefConnection(def->TableName, *def);
        return def;
    }
    // A live record of the table written straight into its record blocks.
    uint32_t AddRecord(TTableDef& def, int32_t id, const std::string& name) {
        // All bytes start at zero, so note, whose null flag is never set below, stays null. The
        // indexes are not touched: a record added here appears in no tree until a restructure
        // rebuilds them.
        std::vector<uint8_t> record(def.RecordSize, 0);
        record[RecordStatusOffset] = RecordStatusLive;
        WriteRecordInt(record.data(), RecordOwnerOffset,
                       RecordOwnerValue(static_cast<uint16_t>(def.TableID)));
        WriteRecordInt(record.data(), RecordIdOffset, static_cast<uint32_t>(id));
        TInternalFieldItem& idField = *def.InternalFields.FindField("id");
        TInternalFieldItem& nameField = *def.InternalFields.FindField("name");
        // A flag of 1 marks a field as holding a value; 0 means null.
        record[idField.NullFlagOffset] = record[nameField.NullFlagOffset] = 1;
        WriteRecordInt(record.data(), idField.DataOffset, static_cast<uint32_t>(id));
        // Text is stored as a 16-bit length followed by its characters. The caller must keep name
        // within the 20 characters of the field, since the copy below does not check it.
        StoreBlockWord(&record[nameField.SizeMarkerOffset], static_cast<uint16_t>(name.size()));
        std::copy(name.begin(), name.end(), record.begin() + nameField.DataOffset);
        TBaseIOInterface& io = *def.RecordInterface;
        // The start of the free record chain is kept in the table header. It is handed to the
        // interface before allocating and stored back afterwards, because allocating may move it;
        // without the second step the next record would start from an outdated chain.
        io.FirstEmpty = def.TableHeader->GetRecordFirstEmpty();
        io.FirstEmptyValid = true;
        uint32_t address = io.AllocateNewAddress(def.RecordSize, record.data());
        def.TableHeader->SetRecordFirstEmpty(io.FirstEmpty);
        // As posting a row does: the table has had a record of this id.
        def.TableHeader->SetLastRecordId(
            std::max(def.TableHeader->GetLastRecordId(), static_cast<uint32_t>(id)));
        return address;
    }
    // The record addresses of an index in key order.
    std::vector<uint32_t> IndexOrder(TTableDef& def, const std::string& indexName) {
        // Builds a temporary index manager over the connection's own interface and header, so it
        // reads the trees as they are stored now. The key fields must be linked to the record
        // fields before they are assigned, and everything must be set before Open.
        TIndexManager indexes;
        indexes.SetCompareString(CompareStringFor(def.SortOrder));
        indexes.Assign(def.InternalIndexDefs);
        LinkKeyFieldsToFields(def.KeyFields, def.InternalFields);
        indexes.AssignKeyFields(def.KeyFields);
        indexes.SetIOInterface(def.IndexInterface);
        indexes.SetTableHeader(def.TableHeader);
        indexes.Open();
        TIndexItem& index = *indexes.FindIndex(indexName);
        std::vector<uint32_t> order;
        // A record of zeros has every null flag clear, so the key made from it is all nulls and
        // sorts before any real value. Searching for the first key greater or equal therefore
        // lands on the first entry.
        std::vector<uint8_t> lowest(def.RecordSize, 0);
        TForceList first(index.KeyFields.Count(), 0);
        index.SetKeyFromRecord(lowest.data(), def.RecordSize, &first);
        // SearchKey returns 0 when it finds an entry. On an empty index the loop never runs and
        // the result is an empty list.
        for (bool more = index.SearchKey(smGreaterOrEqual) == 0; more; more = index.Next())
            order.push_back(index.GetRecordAddress());
        indexes.Close();
        return order;
    }
};

} // namespace

TEST(TableDef, NewAndClearedDefinitions) {
    TTableDef def;
    EXPECT_EQ(def.DefaultBlobSize, 512);
    EXPECT_EQ(def.TableID, 0);
    EXPECT_EQ(def.InternalFields.Count() + def.KeyFields.Count() + def.InternalIndexDefs.Count(),
              0);
    auto people = Described(PeopleText);
    people->Clear();
    EXPECT_EQ(people->InternalFields.Count(), 0);
    EXPECT_TRUE(people->TableName.empty());
    // The flag is set by hand to show that Clear refuses with 8577 while it is on. No interfaces
    // were really opened, so it is put back before the definition is destroyed.
    people->OwnsInterfaces = true;
    EXPECT_EQ(ErrorCode([&] { people->Clear(); }), 8577);
    people->OwnsInterfaces = false;
}

TEST(TableDef, DescriptionsBuildTheEnginesLayout) {
    auto def = Described(PeopleText, 1);
    // After the header come 3 null flags, 4 bytes for id, a 2-byte length and 21 bytes for the
    // 20-character name, and 16 for the memo: 46 bytes in all.
    EXPECT_EQ(def->RecordSize, RecordHeaderSize + 3 + 4 + 2 + 21 + 16);
    EXPECT_TRUE(def->UsesBlobs);
    EXPECT_EQ(def->EncryptionLevel, encStrong);
    EXPECT_EQ(ScrambledTableName(def->AltName), "people");
    // The non-unique index keeps its keys apart with the record identifier.
    EXPECT_EQ(def->KeyFields.CountForIndex("byName"), 2);
    EXPECT_EQ(def->KeyFields.CountForIndex("byId"), 1);
    // A table described without an index still gets one, hidden from users.
    auto plain = Described("table log\n  line string 10\n");
    ASSERT_EQ(plain->InternalIndexDefs.Count(), 1);
    EXPECT_EQ(plain->InternalIndexDefs.Items(0)->IndexName, LogicalRecNoIndexName);
    EXPECT_TRUE(plain->InternalIndexDefs.Items(0)->Hidden);

    struct {
        const char* text;
        int32_t code;
    } bad[] = {
        {"name string 10\n", 9986},                       // no table
        {"table t\n  a float 3 4\n", 9986},               // stray word
        {"table t\n  a text 3\n", 9986},                  // unknown type
        {"table t\n  a string\n", 9986},                  // no size
        {"table t\n  a integer\n  index i b\n", 10116},   // unknown field
        {"table t\n  a integer\n  a integer\n", 10009},   // field twice
        {"table t\n  a string 300\n  index i a\n", 9606}, // key text too long
    };
    for (const auto& b : bad)
        EXPECT_EQ(ErrorCode([&] { Described(b.text); }), b.code) << b.text;
}

TEST(TableDef, StreamFormGoesThroughTheComponentTextAndBack) {
    auto def = Described(PeopleText, 1);
    def->Name = "People1";
    def->TableID = 7;
    rtl::TMemoryStream binary;
    rtl::WriteComponent(binary, *def);
    // Writing leaves the position at the end, so the stream must be rewound before it is read.
    binary.SetPosition(0);
    rtl::TMemoryStream text;
    rtl::ObjectBinaryToText(binary, text);
    std::string written = text.DataString();
    for (const char* line : {"object People1: TTableDef", "TableName = 'people'",
                             "SortOrder = soANSI", "EncryptionLevel = encStrong",
                             "DataType = ftMemo", "IndexName = 'byName'", "Hidden = True"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    // Properties at their defaults are left out.
    EXPECT_EQ(written.find("CaseInsensitive"), std::string::npos);

    rtl::TMemoryStream in(written), back;
    rtl::ObjectTextToBinary(in, back);
    back.SetPosition(0);
    TTableDef read;
    rtl::ReadComponent(back, read);
    EXPECT_EQ(read.Name, "People1");
    EXPECT_EQ(read.TableID, 7);
    EXPECT_EQ(read.AltName, def->AltName);
    EXPECT_EQ(read.InternalFields.FormatVersion, 3);
    EXPECT_NO_THROW(read.CheckStoredLayout());
    // Writing the read definition again and comparing the bytes also covers the properties not
    // checked one by one above.
    rtl::TMemoryStream again;
    rtl::WriteComponent(again, read);
    EXPECT_EQ(again.DataString(), binary.DataString());
}

// Each case spoils a single value of an otherwise good definition. For example, the three fields
// are numbered 0 to 2, so 3 is out of range, and with two indexes slot 9 does not exist.
TEST(TableDef, DamagedStoredDefinitionsAreRefusedBeforeUse) {
    using Damage = std::function<void(TTableDef&)>;
    struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"field moved", [](TTableDef& d) { d.InternalFields.Items(1)->DataOffset += 3; }},
        {"record size", [](TTableDef& d) { d.RecordSize += 1; }},
        {"field number twice", [](TTableDef& d) { d.InternalFields.Items(1)->FieldIndex = 0; }},
        {"field number too big", [](TTableDef& d) { d.InternalFields.Items(2)->FieldIndex = 3; }},
        {"text size", [](TTableDef& d) { d.InternalFields.Items(1)->FieldSize = 70000; }},
        {"key offset", [](TTableDef& d) { d.KeyFields.Items(0)->RecBufOffset = 4000; }},
        {"key size", [](TTableDef& d) { d.KeyFields.Items(0)->FieldSize = 300; }},
        {"key names no index", [](TTableDef& d) { d.KeyFields.Items(0)->IndexName = "x"; }},
        {"unknown key field", [](TTableDef& d) { d.KeyFields.Items(0)->FieldName = "y"; }},
        {"node size", [](TTableDef& d) { d.InternalIndexDefs.Items(0)->IndexPageSize = 8192; }},
        {"slot twice", [](TTableDef& d) { d.InternalIndexDefs.Items(1)->IndexSequence = 0; }},
        {"slot out of range",
         [](TTableDef& d) { d.InternalIndexDefs.Items(1)->IndexSequence = 9; }},
        {"entry size", [](TTableDef& d) { d.InternalIndexDefs.Items(0)->MaximumKeySize = 12; }},
        {"blob block", [](TTableDef& d) { d.DefaultBlobSize = 0; }},
    };
    for (const auto& c : cases) {
        auto def = Described(PeopleText);
        c.damage(*def);
        int32_t code = ErrorCode([&] { def->CheckStoredLayout(); });
        EXPECT_TRUE(code == 8962 || code == 8965) << c.what << " gave " << code;
    }
    // The undamaged definition passes, which shows that the refusals above come from the damage
    // and not from the description.
    auto intact = Described(PeopleText);
    EXPECT_NO_THROW(intact->CheckStoredLayout());
}

TEST_F(DiskTables, CreatingWritesAHeaderWithOneRootPerIndex) {
    size_t fileSize = FileBytes(path, 0, 1 << 20).size();
    auto def = Create();
    EXPECT_EQ(def->TableID, 1);
    auto conn = Connect(*def);
    TTableHeader& header = *conn->TableHeader;
    EXPECT_EQ(header.GetIndexCount(), 2u);
    EXPECT_NE(header.GetIndexRoot(0), header.GetIndexRoot(1));
    EXPECT_EQ(header.GetIndexDepth(0), 1);
    EXPECT_EQ(header.GetIndexDepth(1), 1);
    EXPECT_TRUE(IndexOrder(*conn, "byName").empty());
    mgr->CloseTableDefConnection(conn->TableID);

    // A second table of that name while the first is known: refused, nothing allocated.
    auto second = std::make_unique<TTableDef>();
    second->Assign(*def);
    // The close above was the last one and dropped the shared definition, so connecting again
    // makes the name known to the manager. The file is measured after this, so that only the
    // refused creation could change its size.
    auto again = Connect(*def);
    size_t grown = FileBytes(path, 0, 1 << 20).size();
    EXPECT_EQ(ErrorCode([&] { mgr->CreateTableDef("people", *second); }), 8580);
    EXPECT_EQ(FileBytes(path, 0, 1 << 20).size(), grown);
    EXPECT_GT(grown, fileSize);
    mgr->CloseTableDefConnection(again->TableID);
}

TEST_F(DiskTables, ConnectionsShareOneDefinitionUntilTheLastCloses) {
    auto def = Create();
    // Forgets what creating left in memory, so the first connection has to load the definition
    // from the file.
    mgr->Clear();
    auto a = Connect(*def);
    auto b = Connect(*def);
    ASSERT_EQ(mgr->TableDefs.size(), 1u);
    EXPECT_EQ(a->RecordInterface, b->RecordInterface);
    EXPECT_EQ(mgr->TableDefs[0]->ConnectionCount, 2);
    mgr->CloseTableDefConnection(def->TableID);
    EXPECT_EQ(mgr->TableDefs.size(), 1u);
    mgr->CloseTableDefConnection(def->TableID);
    EXPECT_TRUE(mgr->TableDefs.empty());
    EXPECT_EQ(ErrorCode([&] { mgr->CloseTableDefConnection(def->TableID); }), 8579);
}

TEST_F(DiskTables, DeletingATableInUseChangesNothing) {
    auto def = Create();
    auto a = Connect(*def);
    auto b = Connect(*def);
    // Gives the table a record block, so the later check that no pages remain has something to
    // prove.
    AddRecord(*a, 1, "x");
    EXPECT_EQ(ErrorCode([&] { mgr->DeleteTableDef(*a); }), 8578);
    // Both connections still hold the table: the first close must not free it.
    EXPECT_EQ(mgr->TableDefs[0]->ConnectionCount, 2);
    mgr->CloseTableDefConnection(def->TableID);
    ASSERT_EQ(mgr->TableDefs.size(), 1u);
    EXPECT_EQ(b->TableHeader->GetTableId(), uint32_t(def->TableID));
    // Deleting sets the TableID of the connection to 0, so the identifier is saved first for the
    // page check.
    int32_t id = b->TableID;
    mgr->DeleteTableDef(*b);
    EXPECT_TRUE(mgr->TableDefs.empty());
    EXPECT_EQ(b->TableID, 0);
    // Its pages went with it: a new table given the same identifier is empty.
    std::vector<int64_t> pages;
    disk->MapPageMgr->ListPagesOfOwner(id, 0, pages, false);
    EXPECT_TRUE(pages.empty());
    auto reborn = Create();
    EXPECT_EQ(reborn->TableID, id);
}

TEST_F(DiskTables, RestructuringOnlyTheIndexesRebuildsThemFromTheRecords) {
    auto def = Create();
    auto conn = Connect(*def);
    // bob is added before amy, so the expected order amy, bob can only come from the keys and not
    // from the order of insertion.
    uint32_t bob = AddRecord(*conn, 2, "bob");
    uint32_t amy = AddRecord(*conn, 1, "amy");
    conn->TableHeader->SetItem28(28);
    conn->TableHeader->SetLastAutoInc(5);

    TRestructureRequest request;
    request.IndexChangeStates = {0, 3};
    request.Item32 = 32;
    mgr->RestructureTableDef(*conn, request);
    TTableHeader& header = *conn->TableHeader;
    EXPECT_EQ(header.GetItem28(), 28u); // not given: kept
    EXPECT_EQ(header.GetItem32(), 32u);
    EXPECT_EQ(header.GetLastAutoInc(), 5u);
    EXPECT_EQ(IndexOrder(*conn, "byName"), (std::vector<uint32_t>{amy, bob}));
    EXPECT_EQ(IndexOrder(*conn, "byId"), (std::vector<uint32_t>{amy, bob}));

    // Records that a unique index cannot hold are refused before any change.
    AddRecord(*conn, 2, "cat");
    std::vector<uint8_t> before = header.Buffer;
    EXPECT_EQ(ErrorCode([&] { mgr->RestructureTableDef(*conn, request); }), 9729);
    EXPECT_EQ(header.Buffer, before);
    EXPECT_EQ(IndexOrder(*conn, "byId"), (std::vector<uint32_t>{amy, bob})); // old trees intact
    mgr->CloseTableDefConnection(conn->TableID);
}

TEST_F(DiskTables, RestructuringTheRecordsEmptiesTheTable) {
    auto def = Create();
    auto conn = Connect(*def);
    AddRecord(*conn, 1, "amy");
    conn->TableHeader->SetItem28(28);
    conn->TableHeader->SetLastRecordId(1);
    // Here the records change too. The table loses its records and its last record id, while its
    // TableID and the header values not given in the request are kept. A given value wins, so
    // LastAutoInc becomes 9.
    TRestructureRequest request;
    request.RecordsChanged = true;
    request.LastAutoInc = 9;
    mgr->RestructureTableDef(*conn, request);
    TTableHeader& header = *conn->TableHeader;
    EXPECT_EQ(header.GetLastRecordId(), 0u); // cleared
    EXPECT_EQ(header.GetItem28(), 28u);      // kept values are stored again
    EXPECT_EQ(header.GetLastAutoInc(), 9u);
    EXPECT_EQ(header.GetTableId(), uint32_t(conn->TableID));
    std::vector<uint32_t> blocks;
    conn->RecordInterface->ListAllocatedBlocks(blocks);
    EXPECT_TRUE(blocks.empty());
    EXPECT_TRUE(IndexOrder(*conn, "byName").empty());
    mgr->CloseTableDefConnection(conn->TableID);
}

TEST(MemoryTables, CreatedOpenedAndNeverRestructured) {
    TMemoryTableDefMgr mgr;
    mgr.Initialize();
    auto def = Described(PeopleText);
    // The memory manager takes only definitions marked as Memory, so the same call succeeds once
    // the flag is set.
    EXPECT_EQ(ErrorCode([&] { mgr.CreateTableDef("people", *def); }), 8577);
    def->Memory = true;
    EXPECT_EQ(mgr.CreateTableDef("people", *def), 0);
    EXPECT_EQ(def->TableID, 1);
    // Table names are compared without regard to case, so this counts as a duplicate.
    EXPECT_EQ(ErrorCode([&] { mgr.CreateTableDef("PEOPLE", *def); }), 8580);
    TTableDef conn;
    EXPECT_EQ(ErrorCode([&] { mgr.OpenTableDefConnection("nobody", conn); }), 8579);
    mgr.OpenTableDefConnection("people", conn);
    EXPECT_EQ(conn.TableName, "people");
    EXPECT_NE(conn.TableHeader->GetIndexRoot(0), 0u);
    EXPECT_EQ(ErrorCode([&] { mgr.RestructureTableDef(conn, {}); }), 10766);
    // Unlike on disk, where the last close drops the shared definition, a memory table outlives
    // its connections. The definition can still be used to delete it after the close.
    mgr.CloseTableDefConnection(conn.TableID);
    EXPECT_EQ(mgr.TableDefs.size(), 1u); // kept until deleted
    std::vector<std::string> names;
    mgr.ListTableNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"people"});
    mgr.DeleteTableDef(conn);
    EXPECT_TRUE(mgr.TableDefs.empty());
}
