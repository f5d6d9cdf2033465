// The local tables as the application opens them: the master key from the
// login event, the three tables with their current indexes, a settings
// table that reads empty, and nick names that fit both tables alike.
#include "AppTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace chatapp;

namespace {

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override { udb::CreateChatDatabase(file); }
    apptest::TempFolder folder;
    std::string file = folder.Path() + "/data.udb";
};

TEST_F(DataModuleTest, OpensTheTablesWithTheMasterKey) {
    TDataModule1 module(file);
    std::string user = "u", password = "p", key;
    module.UdbDataBase1BeforeLogin(*module.UdbDataBase1, user, password, key);
    EXPECT_EQ(key, "kpwqt84LMZRHV19ab");
    EXPECT_EQ(user, "u");
    EXPECT_EQ(password, "p");
    EXPECT_TRUE(module.tableConfiguration.GetActive());
    EXPECT_EQ(module.tableMessage.GetIndexName(), "index1");
    EXPECT_EQ(module.tableUsers.GetIndexName(), "nickName");
    // No settings yet: empty, 0 and False.
    EXPECT_EQ(module.tableConfiguration.FieldByName("host")->GetAsString(), "");
    EXPECT_EQ(module.tableConfiguration.FieldByName("port")->GetAsInteger(), 0);
    EXPECT_FALSE(module.tableConfiguration.FieldByName("isPanelRight")->GetAsBoolean());
}

// A sender's nick name that a message row holds can also key a profile
// row, so the profile of every sender can be found again.
TEST_F(DataModuleTest, EveryStoredSenderCanHaveAProfile) {
    TDataModule1 module(file);
    for (size_t length : {4u, 50u, 51u, 250u}) {
        const std::string nick(length, 'n');
        ASSERT_TRUE(TDataModule1::FitsField(module.tableMessage, "nickName", nick)) << length;
        ASSERT_TRUE(TDataModule1::FitsField(module.tableUsers, "nickName", nick)) << length;
        module.tableUsers.Append();
        module.tableUsers.FieldByName("nickName")->SetAsString(nick);
        module.tableUsers.Post();
        EXPECT_TRUE(module.tableUsers.SeekKey({nick})) << length;
    }
    const std::string tooLong(251, 'n');
    EXPECT_FALSE(TDataModule1::FitsField(module.tableMessage, "nickName", tooLong));
    EXPECT_FALSE(TDataModule1::FitsField(module.tableUsers, "nickName", tooLong));
}

TEST(DataModuleFailure, AMissingOrDamagedFileRaisesTheEnginesError) {
    apptest::TempFolder folder;
    EXPECT_THROW(TDataModule1(folder.Path() + "/data.udb"), std::exception);
    const std::string damaged = folder.Path() + "/damaged.udb";
    udb::CreateChatDatabase(damaged);
    std::filesystem::resize_file(damaged, 1000);
    EXPECT_THROW(TDataModule1{damaged}, std::exception);
}

} // namespace
