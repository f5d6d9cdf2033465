/*
 * Takes databases and tables through connecting, logging in, opening and closing, mostly on real
 * files, and checks the error code of each refusal. The ChatDatabase tests work on the fixture's
 * file, usually through ChatConnection, while the others create a small unprotected file or need
 * none. Damage is written straight into the file, so it takes effect at the next open, and the
 * saved bytes are put back before the next case uses the same file.
 */
#include "udbTableTestSupport.h"

#include "platform/rtl/CodePage.h"

#include <cstring>

using namespace udb;
using namespace udbtest;

namespace {

// Rewrites the information block's version text and its check value.
void SetFileVersion(const std::string& path, const std::string& version) {
    std::vector<uint8_t> block = FileBytes(path, 0, InfoBlockSize);
    TUdbInfoBlock info = TUdbInfoBlock::Decode(block.data());
    info.Version = rtl::AnsiToUnicode(version);
    // The check value has to match the new text: otherwise the open would stop with 8961 for a
    // damaged block and never get to the version.
    info.Encode(block.data());
    PatchFile(path, 0, block);
}

} // namespace

TEST(DataBaseProperties, NamesDirectoriesAndTheMemoryDatabase) {
    TUdbDataBase db;
    db.SetDataBaseName("/data/chat/x.udb");
    EXPECT_EQ(db.GetDataBaseName(), "x.udb");
    EXPECT_EQ(db.GetDirectory(), "/data/chat/");
    // Setting the version has no effect; the getter goes on reporting the engine's own.
    db.SetVersion("9.99.99");
    EXPECT_EQ(db.GetVersion(), "1.50.03");
    // This name is recognised in lower case too, is stored in capitals and opens without a file.
    db.SetDataBaseName("memory");
    EXPECT_EQ(db.GetDataBaseName(), "MEMORY");
    db.Open();
    EXPECT_TRUE(db.GetConnected());
    std::vector<std::string> names;
    db.GetTableNames(names, false);
    EXPECT_TRUE(names.empty());
    // The argument is the state the caller requires: false raises 10880 on an open connection,
    // true raises 10113 on a closed one.
    EXPECT_EQ(ErrorCode([&] { db.CheckConnected(false); }), 10880);
    EXPECT_EQ(ErrorCode([&] { db.SetReadOnly(true); }), 10120);
    db.Close();
    EXPECT_EQ(ErrorCode([&] { db.CheckConnected(true); }), 10113);

    TUdbDataBase unnamed;
    EXPECT_EQ(ErrorCode([&] { unnamed.Open(); }), 10118);
    TempFolder folder;
    TUdbDataBase missing;
    missing.SetDataBaseName(folder.Path + "none.udb");
    EXPECT_EQ(ErrorCode([&] { missing.Open(); }), 9988);
    EXPECT_FALSE(missing.GetConnected());
}

TEST_F(ChatDatabase, TheMasterKeyIsAskedForAndVerified) {
    TUdbDataBase db;
    db.SetDataBaseName(path);
    std::string message;
    // No handler and no dialog: the login counts as cancelled.
    EXPECT_EQ(ErrorCode([&] { db.Open(); }), 10015);
    // The handler supplies the key through its last reference parameter. A wrong key gets past the
    // cancelled login but fails verification, hence a different code.
    db.BeforeLogin = [](TUdbDataBase&, std::string&, std::string&, std::string& key) {
        key = "wrong key";
    };
    EXPECT_EQ(ErrorCode([&] { db.Open(); }, &message), 8451);
    EXPECT_NE(message.find("The MasterKey is incorrect"), std::string::npos);
    EXPECT_FALSE(db.GetConnected());
    // A failed connect leaves nothing open: the file can be opened exclusively.
    auto exclusive = ChatConnection(path);
    exclusive->Close();
}

TEST(DataBaseLogin, AnUnprotectedFileAsksForNoKey) {
    TempFolder folder;
    std::string path = folder.Path + "plain.udb";
    // Empty options create the file without protection, so the handler below must never run.
    CreateUdbDatabase(path, {}, ParseTableDescriptions("table t\n  a integer\n"));
    TUdbDataBase db;
    db.SetDataBaseName(path);
    bool asked = false;
    db.BeforeLogin = [&](TUdbDataBase&, std::string&, std::string&, std::string&) { asked = true; };
    db.Open();
    EXPECT_FALSE(asked);
    std::vector<std::string> names;
    db.GetTableNames(names, false);
    EXPECT_EQ(names, std::vector<std::string>{"t"});
}

TEST_F(ChatDatabase, DamagedOrNewerFilesAreRefused) {
    std::vector<uint8_t> saved = FileBytes(path, 0, InfoBlockSize);
    FlipByte(path, 130);
    EXPECT_EQ(ErrorCode([&] { ChatConnection(path); }), 8961);
    PatchFile(path, 0, saved);
    // One step above the supported 1.50.03 is enough to be refused, and the code differs from that
    // of a damaged block.
    SetFileVersion(path, "1.50.04");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { ChatConnection(path); }, &message), 12041);
    EXPECT_NE(message.find("Current database disk format is 1.50.04"), std::string::npos);
    PatchFile(path, 0, saved);
    // The restored file opens, so both refusals came from the patches alone.
    EXPECT_NO_THROW(ChatConnection(path));
}

TEST_F(ChatDatabase, MissingTablesAndLongNamesAreReported) {
    auto db = ChatConnection(path);
    TUdbTable table;
    table.SetDataBase(db.get());
    table.SetTableName("nosuch");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { table.Open(); }, &message), 10024);
    EXPECT_NE(message.find("nosuch"), std::string::npos);
    EXPECT_FALSE(table.GetActive());
    // An overlong name is refused for its length, with 8581, and not reported as a missing table,
    // which would be 10024.
    table.SetTableName(std::string(40, 'x'));
    EXPECT_EQ(ErrorCode([&] { table.Open(); }, &message), 8581);
    EXPECT_NE(message.find("Field data length is out of range"), std::string::npos);
    // A name that differs only in case is the same table.
    table.SetTableName("MESSAGE");
    EXPECT_NO_THROW(table.Open());
}

TEST_F(ChatDatabase, TablesOpenOnTheirIndexAndTheConnectionClosesThem) {
    auto db = ChatConnection(path);
    auto configuration = OpenTable(*db, "configuration");
    EXPECT_EQ(configuration->GetIndexName(), ""); // the hidden order of additions
    EXPECT_EQ(configuration->IndexDefs().Count(), 0);
    // An unknown index asked for while opening falls back to the first visible one; asked for on
    // the open table it raises 9997 and the current index stays.
    auto messages = OpenTable(*db, "message", "nosuch");
    EXPECT_EQ(messages->GetIndexName(), "index1"); // the first visible index
    ASSERT_EQ(messages->IndexDefs().Count(), 2);
    EXPECT_EQ(messages->IndexDefs().Items(1)->DescFields, "deliver");
    EXPECT_EQ(ErrorCode([&] { messages->SetIndexName("nosuch"); }), 9997);
    EXPECT_EQ(messages->GetIndexName(), "index1");
    EXPECT_EQ(messages->FieldDefs().Find("nickName")->Size, 250);
    // The table objects outlive the connection's close and merely become inactive.
    db->Close();
    EXPECT_FALSE(configuration->GetActive());
    EXPECT_FALSE(messages->GetActive());
}

// A definition damaged in the file is refused when a table opens, before
// anything reads records with its offsets.
TEST(StoredDefinitions, ADamagedDefinitionInTheFileIsRefused) {
    TempFolder folder;
    std::string path = folder.Path + "plain.udb";
    CreateUdbDatabase(path, {}, ParseTableDescriptions("table t\n  a integer\n  b string 30\n"));
    // An unprotected file keeps the definition's text readable in its blob.
    std::vector<uint8_t> bytes = FileBytes(path, 0, 1 << 20);
    std::string text(bytes.begin(), bytes.end());
    // The search starts at the table's name, so it finds the record size in this table's
    // definition. If the name is missing, the inner search gives npos, the outer one then does
    // too, and the assertion below catches both.
    size_t at = text.find("RecordSize = ", text.find("TableName = 't'"));
    ASSERT_NE(at, std::string::npos);
    at += std::strlen("RecordSize = ");
    // Only the first digit is replaced, so the text keeps its length and nothing after it moves.
    PatchFile(path, static_cast<int64_t>(at), {'9'}); // records larger than their fields
    TUdbDataBase db;
    db.SetDataBaseName(path);
    TUdbTable table;
    table.SetDataBase(&db);
    table.SetTableName("t");
    std::string message;
    // The database was never opened explicitly: opening the table connects it first, and then the
    // definition is refused.
    EXPECT_EQ(ErrorCode([&] { table.Open(); }, &message), 8962);
    EXPECT_NE(message.find("Table t: the record size does not fit"), std::string::npos);
    EXPECT_FALSE(table.GetActive());
}
