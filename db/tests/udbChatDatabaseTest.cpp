#include "udbTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <cstdlib>

using namespace udb;
using namespace udbtest;

TEST_F(ChatDatabase, RowsWrittenThroughTheFrameworkAreThereAfterReopening) {
    std::vector<std::string> loginArguments;
    {
        auto db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        db->BeforeLogin = [&](TUdbDataBase&, std::string& user, std::string& password,
                              std::string& key) {
            loginArguments = {user, password, key};
            key = ChatMasterKey;
        };
        db->Open();
        EXPECT_EQ(loginArguments, (std::vector<std::string>{"", "", ""}));
        std::vector<std::string> names;
        db->GetTableNames(names, false);
        EXPECT_EQ(names, (std::vector<std::string>{"configuration", "message", "users"}));

        auto configuration = OpenTable(*db, "configuration");
        auto messages = OpenTable(*db, "message", "index1");
        auto users = OpenTable(*db, "users", "nickName");
        EXPECT_TRUE(configuration->IsEmpty());
        // Editing an empty table appends; moving posts.
        configuration->Edit();
        configuration->FieldByName("host")->SetAsString("chat.example.cz");
        configuration->FieldByName("port")->SetAsInteger(5000);
        configuration->FieldByName("isPanelRight")->SetAsBoolean(true);
        configuration->First();
        EXPECT_EQ(configuration->FieldByName("id")->GetAsInteger(), 1);

        AddMessage(*messages, "B-KEY", "bob", rtl::EncodeDate(2024, 5, 2),
                   "<?xml version=\"1.0\"?><book/>");
        AddMessage(*messages, "A-KEY", "amy", rtl::EncodeDate(2024, 5, 1), "first");
        AddMessage(*messages, "C-KEY", "cid", rtl::EncodeDate(2024, 5, 3), "third");
        EXPECT_EQ(Column(*messages, "messageKey"),
                  (std::vector<std::string>{"A-KEY", "B-KEY", "C-KEY"}));
        messages->First();
        messages->Next(); // B-KEY
        messages->Edit();
        messages->FieldByName("nickName")->SetAsString("bobby");
        messages->Post();
        messages->Last();
        messages->Delete(); // C-KEY

        users->Append();
        users->FieldByName("nickName")->SetAsString("bobby");
        users->FieldByName("icon")->SetAsInteger(3);
        users->FieldByName("note")->SetAsString("a note\r\nover two lines");
        users->Post();
        db->Close();
        EXPECT_FALSE(messages->GetActive()); // closing the connection closes its tables
    }
    auto db = ChatConnection(path);
    auto configuration = OpenTable(*db, "configuration");
    EXPECT_EQ(configuration->FieldByName("host")->GetAsString(), "chat.example.cz");
    EXPECT_EQ(configuration->FieldByName("port")->GetAsInteger(), 5000);
    EXPECT_TRUE(configuration->FieldByName("isPanelRight")->GetAsBoolean());
    EXPECT_FALSE(configuration->FieldByName("isClearMessage")->GetAsBoolean());
    EXPECT_EQ(configuration->FieldByName("nickName")->GetAsString(), "");

    auto messages = OpenTable(*db, "message", "index2"); // newest first
    EXPECT_EQ(Column(*messages, "nickName"), (std::vector<std::string>{"bobby", "amy"}));
    messages->First();
    EXPECT_EQ(messages->FieldByName("content")->GetAsString(), "<?xml version=\"1.0\"?><book/>");
    EXPECT_EQ(messages->FieldByName("deliver")->GetAsDateTime(), rtl::EncodeDate(2024, 5, 2));
    EXPECT_EQ(messages->GetRecordCount(), 2);

    auto users = OpenTable(*db, "users", "nickName");
    EXPECT_EQ(users->FieldByName("note")->GetAsString(), "a note\r\nover two lines");
    EXPECT_EQ(users->FieldByName("icon")->GetAsInteger(), 3);
}

// The file's fixed structures, read by a script that knows only the file
// layout, not this engine.
TEST_F(ChatDatabase, RawFileFollowsTheFileLayout) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::string script = std::string(QV_SOURCE_DIR) + "/tools/udbtool/udb_layout_check.py";
    std::string command = "python3 '" + script + "' '" + path + "' --key " + ChatMasterKey +
                          " --level 1 --system-tables 4 --user-tables 3 > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    FlipByte(path, 130); // inside the creation time: the CRC no longer fits
    EXPECT_NE(std::system(command.c_str()), 0);
}

// One process edits a row while another reads it; the record lock refuses
// the other's edit after its retries; after the post both see the change.
TEST_F(ChatDatabase, TwoProcessesShareTheFileThroughTheirLocks) {
    {
        auto db = ChatConnection(path);
        auto users = OpenTable(*db, "users", "nickName");
        users->Append();
        users->FieldByName("nickName")->SetAsString("bob");
        users->FieldByName("icon")->SetAsInteger(1);
        users->Post();
    }
    // Each process opens the file itself, after the fork.
    ChildProcess child([&](ChildProcess& self) {
        try {
            auto db = ChatConnection(path, 1000);
            auto users = OpenTable(*db, "users", "nickName");
            users->Edit();
            users->FieldByName("icon")->SetAsInteger(2);
            self.Signal(); // editing: the record is locked
            self.AwaitParent();
            users->Post();
            self.Signal(); // posted
            self.AwaitParent();
            users->First(); // the parent's change
            return users->FieldByName("icon")->GetAsInteger() == 3 ? 0 : 1;
        } catch (...) {
            return 2;
        }
    });
    ASSERT_TRUE(child.AwaitChild());
    auto db = ChatConnection(path, 3);
    auto users = OpenTable(*db, "users", "nickName");
    EXPECT_EQ(users->FieldByName("icon")->GetAsInteger(), 1); // reading is not blocked
    std::string message;
    EXPECT_EQ(ErrorCode([&] { users->Edit(); }, &message), 10249);
    EXPECT_NE(message.find("A lock could not be obtained on the record"), std::string::npos);
    EXPECT_EQ(users->State(), data::dsBrowse);
    child.Release();
    ASSERT_TRUE(child.AwaitChild());
    users->Refresh();
    EXPECT_EQ(users->FieldByName("icon")->GetAsInteger(), 2);
    users->Edit();
    users->FieldByName("icon")->SetAsInteger(3);
    users->Post();
    EXPECT_EQ(child.Wait(), 0);
}

// A read-only connection opens a file that has no lock file yet (it creates
// the lock file under the same parent lock as a writer would), shares it
// with a writer, and the last one to close deletes the lock file.
TEST_F(ChatDatabase, AReadOnlyConnectionOpensAFileWithoutALockFile) {
    std::string lockFile = LockFileNameFor(path);
    ASSERT_FALSE(rtl::FileExists(lockFile));
    auto readOnly = [&] {
        auto db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        db->SetReadOnly(true);
        db->SetLockRetryMaximum(2);
        db->SetLockRetryInterval(10);
        db->BeforeLogin = [](TUdbDataBase&, std::string&, std::string&, std::string& key) {
            key = ChatMasterKey;
        };
        db->Open();
        return db;
    };
    auto reader = readOnly();
    EXPECT_TRUE(rtl::FileExists(lockFile));
    auto secondReader = readOnly();
    auto users = OpenTable(*reader, "users", "nickName");
    EXPECT_TRUE(users->IsEmpty());
    EXPECT_FALSE(users->CanModify());

    auto writer = ChatConnection(path);
    auto written = OpenTable(*writer, "users", "nickName");
    written->Append();
    written->FieldByName("nickName")->SetAsString("bob");
    written->Post();
    users->Refresh(); // the reader's table lock sees the writer's change
    EXPECT_EQ(users->FieldByName("nickName")->GetAsString(), "bob");

    written.reset();
    writer.reset();
    users.reset();
    secondReader.reset();
    EXPECT_TRUE(rtl::FileExists(lockFile));
    reader.reset();
    EXPECT_FALSE(rtl::FileExists(lockFile));
}
