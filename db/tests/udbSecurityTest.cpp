// Databases with users, groups and privileges: logons, the administrator's
// first logon, adding groups and users, and the rights a group's privilege
// rows give on tables and fields.
#include "udbTableTestSupport.h"

#include "db/udbCrypt.h"
#include "platform/rtl/DateTime.h"

using namespace udb;
using namespace udbtest;

namespace {

const char* const Key = "master key";

// Each test works on its own newly created file with three tables and no accounts yet. A test that
// needs users must therefore log on through Admin first.
class Security : public ::testing::Test {
protected:
    TempFolder folder;
    // The initializer reads folder, so folder has to be declared before it.
    std::string path = folder.Path + "secure.udb";

    void SetUp() override {
        TUdbCreateOptions options;
        options.MasterKey = Key;
        options.ProtectionLevel = 2;
        CreateUdbDatabase(path, options, ParseTableDescriptions(R"(
table orders
  custId integer
  item string 20
  price float
  index byCust custId
table notes
  text string 40
table secret
  text string 40
)"));
    }
    void TearDown() override {
        // The dialog hooks are global and one test sets them to lambdas that capture its locals by
        // reference. Left in place, they would point to dead variables in the next test.
        ShowLoginDialog = nullptr;
        ShowLoginError = nullptr;
    }

    std::unique_ptr<TUdbDataBase> Connection(const std::string& user, const std::string& password,
                                             int32_t lifetime = 0) {
        auto db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        // The lifetime is set before Open because the logon inside Open checks it.
        db->GetSecurityManager().PasswordLifetime = lifetime;
        // The credentials are captured by value: the callback stays with the returned connection,
        // which outlives this function's parameters.
        db->BeforeLogin = [user, password](TUdbDataBase&, std::string& u, std::string& p,
                                           std::string& key) {
            u = user;
            p = password;
            key = Key;
        };
        // A refused logon leaves Open as an exception, which is what the ErrorCode checks below
        // catch. The unique_ptr then frees the half-made connection.
        db->Open();
        return db;
    }
    // The administrator's connection; the first one creates the account.
    std::unique_ptr<TUdbDataBase> Admin() { return Connection("administrator", "adminpw"); }

    // A privilege row of a group on a table (object 0 for every table).
    static void Grant(TUdbDataBase& db, const std::string& group, int32_t object,
                      uint32_t privilege, const std::string& fields) {
        TUdbTable rows;
        // The privileges are kept in a system table, so the table object is marked as internal
        // before it is named and opened.
        rows.TableDef.InternalTable = true;
        rows.SetDataBase(&db);
        rows.SetTableName("$SYSTBL_SECOBJPRIV");
        rows.Open();
        rows.Append();
        rows.FieldByName("GroupID")->SetAsInteger(
            db.GetSecurityManager().GetGroupIDFromName(group));
        rows.FieldByName("ObjectType")->SetAsInteger(1);
        rows.FieldByName("ObjectID")->SetAsInteger(object);
        rows.FieldByName("PrivilegeID")->SetAsInteger(static_cast<int32_t>(privilege));
        // Either the ALL flag is set and the field list stays unset, or FieldsShort receives field
        // numbers counted from 1. For orders, "1,2" means custId and item.
        rows.FieldByName("ALL")->SetAsBoolean(fields == "ALL");
        if (fields != "ALL") rows.FieldByName("FieldsShort")->SetAsString(fields);
        rows.Post();
    }
};

} // namespace

// The first logon as administrator sets the password it was given; there
// is no built-in password that anyone could use afterwards.
TEST_F(Security, TheFirstAdministratorLogonSetsItsOwnPassword) {
    EXPECT_EQ(ErrorCode([&] { Connection("jan", "pw"); }), 10036); // nobody exists yet
    {
        auto db = Admin();
        TSecurityManager& security = db->GetSecurityManager();
        EXPECT_TRUE(security.LoggedOn);
        EXPECT_EQ(security.UserName, "administrator");
        EXPECT_EQ(security.GroupName, "administrators");
        EXPECT_EQ(db->GetPrivileges().ObjectPrivileges.Count(), 8); // full rights
    }
    // The empty string and "ADMINPW" show that a password must be given and that its case counts,
    // unlike the case of a user name.
    for (const char* wrong : {"kavlem", "", "ADMINPW"}) {
        std::string message;
        EXPECT_EQ(ErrorCode([&] { Connection("administrator", wrong); }, &message), 10036);
        EXPECT_NE(message.find("Bad user name or password"), std::string::npos);
    }
    // The failed attempts have neither changed the password nor locked the account.
    EXPECT_NO_THROW(Admin());
    // An unknown user gets the same error code as a wrong password.
    EXPECT_EQ(ErrorCode([&] { Connection("nobody", "adminpw"); }), 10036);
}

TEST_F(Security, PasswordsAreKeptAsDigestsAndAnEmptyOneIsAPassword) {
    {
        auto db = Admin();
        TSecurityManager& security = db->GetSecurityManager();
        security.AddGroup("clerks");
        security.AddUser("jan", "", "clerks");
        // SeekKey makes jan's row the current one, and the FieldByName calls below read from that
        // row.
        ASSERT_TRUE(security.UsersTable->SeekKey({"jan"}));
        TSha1Digest empty = HashString("");
        // A SHA-1 digest has 160 bits, kept as five 32-bit integer fields, Pwd0 to Pwd4. The
        // fields are signed, so the value is cast to unsigned before it is compared with the
        // digest word.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(
                static_cast<uint32_t>(
                    security.UsersTable->FieldByName("Pwd" + std::to_string(i))->GetAsInteger()),
                empty[i]);
    }
    EXPECT_EQ(ErrorCode([&] { Connection("jan", "x"); }), 10036);
    auto db = Connection("JAN", ""); // user names compare without regard to case
    EXPECT_EQ(db->GetSecurityManager().GroupName, "clerks");
}

TEST_F(Security, GroupAndUserNamesAreChecked) {
    auto db = Admin();
    TSecurityManager& security = db->GetSecurityManager();
    std::string message;
    // One character is below the minimum of 2, and the 31 characters in the next check are above
    // the maximum of 30. Both give 9605.
    EXPECT_EQ(ErrorCode([&] { security.AddGroup("c"); }, &message), 9605);
    EXPECT_NE(message.find("c is not a valid value (min. length 2, max. length 30)"),
              std::string::npos);
    EXPECT_EQ(ErrorCode([&] { security.AddUser(std::string(31, 'u'), "p", "administrators"); }),
              9605);
    // A name that is already taken gives 8580, and a group that cannot be found, by name or by ID,
    // gives 8579.
    EXPECT_EQ(ErrorCode([&] { security.AddGroup("administrators"); }), 8580);
    EXPECT_GT(security.AddGroup("clerks"), 0);
    EXPECT_EQ(ErrorCode([&] { security.AddUser("jan", "p", "nosuch"); }), 8579);
    security.AddUser("jan", "p", "clerks");
    // "Jan" collides with "jan" because user names are unique without regard to case.
    EXPECT_EQ(ErrorCode([&] { security.AddUser("Jan", "q", "clerks"); }), 8580);
    EXPECT_EQ(security.GetGroupNameFromID(security.GetGroupIDFromName("clerks")), "clerks");
    EXPECT_EQ(ErrorCode([&] { security.GetGroupNameFromID(999); }), 8579);
}

TEST_F(Security, AGroupGetsTheRightsOfItsRowsOnTablesAndFields) {
    {
        auto db = Admin();
        TSecurityManager& security = db->GetSecurityManager();
        security.AddGroup("clerks");
        security.AddUser("jan", "pw", "clerks");
        int32_t orders = security.GetObjectIdOf("orders");
        // An ID of 0 would turn the grants below into rows for every table, so the test stops here
        // if the lookup fails.
        ASSERT_GT(orders, 0);
        // orders: open, insert, read custId and item, update item only.
        Grant(*db, "clerks", orders, 8, "ALL");
        // The codes in these calls are 8 for open, 256 for insert, 2048 for read and 4096 for
        // update.
        Grant(*db, "clerks", orders, 256, "ALL");
        Grant(*db, "clerks", orders, 2048, "1,2");
        Grant(*db, "clerks", orders, 4096, "2,99");
        // Every other table: open and read.
        Grant(*db, "clerks", 0, 8, "ALL");
        Grant(*db, "clerks", 0, 2048, "ALL");
        // Rows written by the administrator for jan's later check.
        auto table = OpenTable(*db, "orders", "byCust");
        table->Append();
        table->FieldByName("custId")->SetAsInteger(1);
        table->FieldByName("item")->SetAsString("pen");
        table->FieldByName("price")->SetAsFloat(2.5);
        table->Post();
    }
    auto db = Connection("jan", "pw");
    TPrivileges rights;
    // GetPrivileges is told whose rows to collect through this name, so it is set before the call.
    rights.GroupName = "clerks";
    db->GetSecurityManager().GetPrivileges("orders", rights);
    // Four rows, not six: once a table has rows of its own, the two rows for every table are not
    // added to them.
    ASSERT_EQ(rights.ObjectPrivileges.Count(), 4);
    EXPECT_EQ(rights.ObjectPrivileges.Items(2)->FieldNamesText, "CUSTID,ITEM");
    EXPECT_EQ(rights.ObjectPrivileges.Items(3)->FieldNamesText, "ITEM"); // 99 is no field

    auto orders = OpenTable(*db, "orders", "byCust");
    EXPECT_TRUE(orders->FieldByName("custId")->Visible);
    // Read without update makes a field visible but read-only. The price field, which is in
    // neither list, is hidden altogether.
    EXPECT_TRUE(orders->FieldByName("custId")->ReadOnly);
    EXPECT_FALSE(orders->FieldByName("item")->ReadOnly);
    EXPECT_FALSE(orders->FieldByName("price")->Visible);
    EXPECT_TRUE(orders->CanModify()); // insert
    orders->Append();
    orders->FieldByName("item")->SetAsString("cup");
    orders->Post();
    // One record comes from the administrator and one from jan.
    EXPECT_EQ(orders->GetRecordCount(), 2);
    orders->First();
    orders->Edit(); // the update right is the table's, for the item field
    orders->FieldByName("item")->SetAsString("ink");
    // The refused assignment does not end the edit, so the Post below still stores the new item.
    EXPECT_THROW(orders->FieldByName("custId")->SetAsInteger(7), data::EDatabaseError);
    orders->Post();
    EXPECT_EQ(orders->FieldByName("item")->GetAsString(), "ink");
    EXPECT_EQ(ErrorCode([&] { orders->Delete(); }), 10624); // no delete right

    // A table without rows of its own falls back to the rows for every
    // table: open and read, nothing else.
    auto notes = OpenTable(*db, "notes");
    EXPECT_FALSE(notes->CanModify());
    EXPECT_TRUE(notes->FieldByName("text")->Visible);
}

// Eve's group has a single row, the open right on notes. There is no row for every table to fall
// back on, so secret stays shut, and editing groups or users fails with the same code 10624.
TEST_F(Security, AGroupWithoutTheOpenRightCannotOpenATable) {
    {
        auto db = Admin();
        TSecurityManager& security = db->GetSecurityManager();
        security.AddGroup("guests");
        security.AddUser("eve", "pw", "guests");
        Grant(*db, "guests", security.GetObjectIdOf("notes"), 8, "ALL");
    }
    auto db = Connection("eve", "pw");
    EXPECT_NO_THROW(OpenTable(*db, "notes"));
    EXPECT_EQ(ErrorCode([&] { OpenTable(*db, "secret"); }), 10624);
    // Without the right to edit groups or users.
    EXPECT_EQ(ErrorCode([&] { db->GetSecurityManager().AddGroup("others"); }), 10624);
    EXPECT_EQ(ErrorCode([&] { db->GetSecurityManager().AddUser("bob", "pw", "guests"); }), 10624);
}

TEST_F(Security, ExpiredPasswordsAreRefusedExceptTheAdministrators) {
    {
        auto db = Admin();
        TSecurityManager& security = db->GetSecurityManager();
        security.AddGroup("clerks");
        security.AddUser("jan", "pw", "clerks");
        ASSERT_TRUE(security.UsersTable->SeekKey({"jan"}));
        security.UsersTable->Edit();
        // Date values count in days, so this moves the last password change ten days back. A
        // lifetime of 30 still accepts the password and one of 5 does not.
        security.UsersTable->FieldByName("DateLastPWordChange")->SetAsDateTime(rtl::Now() - 10);
        security.UsersTable->Post();
    }
    EXPECT_NO_THROW(Connection("jan", "pw", 30));
    std::string message;
    EXPECT_EQ(ErrorCode([&] { Connection("jan", "pw", 5); }, &message), 10036);
    EXPECT_NE(message.find("The password has expired"), std::string::npos);
    EXPECT_NO_THROW(Connection("administrator", "adminpw", 5));
}

// Without BeforeLogin the login dialog asks for the names, and again after
// each failed logon, whose message is shown first; cancelling ends it.
TEST_F(Security, TheLoginDialogAsksAgainAfterAFailedLogon) {
    // The returned connection is a temporary, so it is closed again at the end of this statement.
    // What remains is the account with its password.
    Admin();
    std::vector<std::string> errors;
    std::vector<int32_t> flags;
    std::vector<std::pair<std::string, std::string>> answers{{"administrator", "wrong"},
                                                             {"administrator", "adminpw"}};
    ShowLoginError = [&](const std::string& message) { errors.push_back(message); };
    // Key, password and user come in the reverse order of the BeforeLogin parameters. As they are
    // all strings, a mix-up would still compile.
    ShowLoginDialog = [&](const std::string&, int32_t f, std::string& key, std::string& password,
                          std::string& user) {
        flags.push_back(f);
        // With no answers left the dialog reports a cancel, which ends the series of retries.
        if (answers.empty()) return false;
        if (f & 1) key = Key;
        user = answers.front().first;
        password = answers.front().second;
        answers.erase(answers.begin());
        return true;
    };
    TUdbDataBase db;
    db.SetDataBaseName(path);
    db.Open();
    // Bit 1 asks for the master key. The first dialog has it set (3 = 1 + 2); the second, after
    // the failed logon, asks for the names alone (2), as the key is already known.
    EXPECT_EQ(flags, (std::vector<int32_t>{3, 2}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bad user name or password"), std::string::npos);
    db.Close();

    // One wrong answer leads to a second dialog that finds the list empty. Open then fails with
    // the code for a cancelled logon instead of 10036 and leaves the database disconnected.
    answers = {{"administrator", "wrong"}};
    EXPECT_EQ(ErrorCode([&] { db.Open(); }), 10015); // the second dialog was cancelled
    EXPECT_FALSE(db.GetConnected());
}
