#include "tools/udbtool/UdbTool.h"

#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileLocks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

class UdbTool : public ::testing::Test {
protected:
    std::string folder;
    std::string Out, Err;

    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "udbtool_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        folder = std::string(mkdtemp(buffer.data())) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    int Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int code = udbtool::RunUdbTool(args, out, err);
        Out = out.str();
        Err = err.str();
        return code;
    }
};

} // namespace

TEST_F(UdbTool, MakesTheChatDatabaseListsAndDumpsIt) {
    std::string file = folder + "data.udb";
    ASSERT_EQ(Run({"chat", file}), 0) << Err;
    EXPECT_EQ(Run({"chat", file}), 1);
    EXPECT_NE(Err.find("The database file could not be created"), std::string::npos);

    EXPECT_EQ(Run({"list", file, "--chat"}), 0) << Err;
    EXPECT_EQ(Out, "configuration\nmessage\nusers\n");
    EXPECT_EQ(Run({"list", file}), 1); // the file is protected
    EXPECT_NE(Err.find("The MasterKey is incorrect"), std::string::npos);

    {
        udb::TUdbDataBase db;
        db.SetDataBaseName(file);
        db.BeforeLogin = [](udb::TUdbDataBase&, std::string&, std::string&, std::string& key) {
            key = udb::ChatMasterKey;
        };
        udb::TUdbTable messages;
        messages.SetDataBase(&db);
        messages.SetTableName("message");
        messages.Open();
        for (int day : {2, 1, 3}) {
            messages.Append();
            messages.FieldByName("messageKey")
                ->SetAsString(std::string("K").append(std::to_string(day)));
            messages.FieldByName("nickName")->SetAsString("n");
            messages.FieldByName("deliver")->SetAsDateTime(rtl::EncodeDate(2024, 5, day));
            messages.FieldByName("content")->SetAsString("line\tone\nline two");
            messages.Post();
        }
    }
    EXPECT_EQ(Run({"dump", file, "message", "index2", "--chat"}), 0) << Err;
    std::istringstream lines(Out);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(header, "id\tmessageKey\tnickName\tdeliver\tcontent");
    EXPECT_EQ(first.substr(0, 5), "3\tK3\t");
    EXPECT_NE(first.find("line\\tone\\nline two"), std::string::npos);
    EXPECT_EQ(Run({"dump", file, "message", "nosuch", "--chat"}), 1);
    EXPECT_NE(Err.find("error code #9997"), std::string::npos);
}

TEST_F(UdbTool, CreatesTablesFromADescription) {
    std::string description = folder + "tables.txt";
    std::ofstream(description) << "table people\n  name string 20\n  index byName name unique\n";
    std::string file = folder + "people.udb";
    ASSERT_EQ(Run({"create", file, description}), 0) << Err;
    EXPECT_EQ(Run({"list", file}), 0) << Err;
    EXPECT_EQ(Out, "people\n");
    EXPECT_EQ(Run({"dump", file, "people"}), 0) << Err;
    EXPECT_EQ(Out, "name\n");

    std::ofstream(description) << "table broken\n  name text\n";
    EXPECT_EQ(Run({"create", folder + "broken.udb", description}), 1);
    EXPECT_NE(Err.find("line 2"), std::string::npos);
    EXPECT_FALSE(rtl::FileExists(folder + "broken.udb")); // nothing half-made stays
}

// The settings row a script writes: the first one appends it, a later one
// changes it; a word that is no pair changes nothing.
TEST_F(UdbTool, WritesTheSettingsRow) {
    const std::string file = folder + "data.udb";
    ASSERT_EQ(Run({"chat", file}), 0) << Err;
    EXPECT_EQ(Run({"set", file, "configuration", "host=127.0.0.1", "port=5151", "--chat"}), 0)
        << Err;
    EXPECT_EQ(Run({"set", file, "configuration", "nickName=Jiří", "port=6000", "--chat"}), 0)
        << Err;
    EXPECT_EQ(Run({"set", file, "configuration", "roomName", "--chat"}), 2);
    EXPECT_EQ(Run({"set", file, "configuration", "nosuch=1", "--chat"}), 1);
    ASSERT_EQ(Run({"dump", file, "configuration", "--chat"}), 0) << Err;
    const std::string row = Out.substr(Out.find('\n') + 1);
    EXPECT_EQ(row.rfind("1\t127.0.0.1\t6000\tJiří\t", 0), 0u) << row;
    EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1); // one row
}

TEST_F(UdbTool, RefusesWhatItDoesNotKnow) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"drop", "x"}, {"list"}, {"dump", "f"}, {"list", "f", "--x"}})
        EXPECT_EQ(Run(args), 2);
    EXPECT_NE(Err.find("usage: udbtool"), std::string::npos);
}

TEST_F(UdbTool, ChecksAWholeFileAndReportsDamage) {
    std::string file = folder + "data.udb";
    ASSERT_EQ(Run({"chat", file}), 0) << Err;
    EXPECT_EQ(Run({"check", file, "--chat"}), 0) << Err;
    EXPECT_EQ(Out, "no problems found\n");
    // The first map page's index no longer matches its place.
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(5 * 4096);
        f.put(char(7));
    }
    EXPECT_EQ(Run({"check", file, "--chat"}), 3) << Err;
    EXPECT_NE(Out.find("Map page is corrupt"), std::string::npos) << Out;
    EXPECT_EQ(Run({"check", file}), 1); // the key is needed to read the tables
}
