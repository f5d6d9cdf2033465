// The chat client's use of its three tables, step by step as the client
// does it: the data module opens them, the settings dialog creates and
// edits the settings row, received messages are stored, listed newest
// first, shown and deleted, and profiles are kept per sender.
#include "udbTableTestSupport.h"

#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

#include <random>

using namespace udb;
using namespace udbtest;

namespace {

// The data module: the connection and its three tables, loaded as a form
// loads them: properties in the order the module lists them, Connected and
// Active only remembered until everything is read, then Loaded.
struct ChatModule {
    std::unique_ptr<TUdbDataBase> db = std::make_unique<TUdbDataBase>();
    TUdbTable configuration, message, users;

    explicit ChatModule(const std::string& path) {
        TUdbTable* tables[] = {&configuration, &message, &users};
        db->BeginLoading();
        for (TUdbTable* table : tables)
            table->BeginLoading();
        db->SetDataBaseName(path);
        db->SetLockRetryMaximum(10);
        db->SetLockRetryInterval(200);
        db->SetConnected(true);
        db->BeforeLogin = [](TUdbDataBase&, std::string&, std::string&, std::string& key) {
            key = ChatMasterKey;
        };
        for (TUdbTable* table : tables)
            table->SetDataBase(db.get());
        configuration.SetTableName("configuration");
        message.SetTableName("message");
        message.SetIndexName("index1");
        message.SetIndexFieldNames("messageKey");
        users.SetTableName("users");
        users.SetIndexName("nickName");
        users.SetIndexFieldNames("nickName");
        for (TUdbTable* table : tables) {
            table->SetStoreDefs(true);
            table->SetActive(true);
        }
        db->Loaded();
        for (TUdbTable* table : tables)
            table->Loaded();
    }
};

// The client's message keys: GUIDs without braces, upper-case.
std::string NewKey(std::mt19937& random) {
    std::uniform_int_distribution<int> digit(0, 15);
    std::string key;
    for (int group : {8, 4, 4, 4, 12}) {
        if (!key.empty()) key += '-';
        for (int i = 0; i < group; ++i)
            key += "0123456789ABCDEF"[digit(random)];
    }
    return key;
}

std::string Body(const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><p>" + text + "</p></book>";
}

} // namespace

TEST_F(ChatDatabase, TheChatsUseOfItsTablesReplays) {
    std::mt19937 random(12105);
    std::vector<std::string> keys; // the message list's nodes, newest first
    std::string longBody = Body(std::string(100 * 1024, 'x'));
    {
        ChatModule module(path);
        EXPECT_EQ(module.message.GetIndexName(), "index1");
        EXPECT_EQ(module.users.GetIndexName(), "nickName");

        // No settings yet: everything reads empty, 0 or False.
        TUdbTable& settings = module.configuration;
        EXPECT_TRUE(settings.IsEmpty());
        EXPECT_EQ(settings.FieldByName("host")->GetAsString(), "");
        EXPECT_EQ(settings.FieldByName("port")->GetAsInteger(), 0);
        EXPECT_FALSE(settings.FieldByName("isPanelRight")->GetAsBoolean());
        // The settings dialog's first edit appends the row; Next posts it.
        settings.Edit();
        EXPECT_EQ(settings.State(), data::dsInsert);
        settings.FieldByName("host")->SetAsString("chat.example.cz");
        settings.FieldByName("port")->SetAsInteger(5000);
        settings.FieldByName("nickName")->SetAsString("me");
        settings.FieldByName("comPassword")->SetAsString("tajne heslo");
        settings.Next();
        EXPECT_EQ(settings.State(), data::dsBrowse);
        settings.Edit(); // a later edit changes that row
        settings.FieldByName("isClearAllMessage")->SetAsBoolean(true);
        settings.Next();
        EXPECT_EQ(settings.GetRecordCount(), 1);

        // The viewer reads the current row's content on every change.
        int shown = 0;
        data::TDataSource dsMessage;
        dsMessage.SetDataSet(&module.message);
        dsMessage.OnDataChange = [&](data::TDataSource&, data::TField*) {
            if (module.message.FieldByName("content")->GetAsString().size() > 50) ++shown;
        };

        // Messages arrive: the sender's icon is looked up, the row appended
        // and posted by First, and the new node selected.
        const char* senders[] = {"amy", "bob", "amy", "cid", "bob", "dan"};
        double arrival = rtl::EncodeDate(2024, 5, 1) + 0.5;
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(module.users.SeekKey({senders[i]})); // no profiles yet: icon 0
            std::string key = NewKey(random);
            keys.insert(keys.begin(), key);
            module.message.Append();
            module.message.FieldByName("messageKey")->SetAsString(key);
            module.message.FieldByName("nickName")->SetAsString(senders[i]);
            module.message.FieldByName("deliver")->SetAsDateTime(arrival + i / 1440.0);
            module.message.FieldByName("content")->SetAsString(
                i == 3 ? longBody : Body("message " + std::to_string(i)));
            module.message.First();
            ASSERT_TRUE(module.message.SeekKey({key}));
            EXPECT_EQ(module.message.FieldByName("nickName")->GetAsString(), senders[i]);
        }
        EXPECT_GE(shown, 6);
        ASSERT_TRUE(module.message.SeekKey({keys[2]}));
        EXPECT_EQ(module.message.FieldByName("content")->GetAsString(), longBody);

        // A profile: looked up, appended when missing, then edited in the
        // profile dialog (icon and the memo note) and saved with Next.
        for (const char* nick : {"bob", "amy"}) {
            if (!module.users.SeekKey({nick})) {
                module.users.Append();
                module.users.FieldByName("nickName")->SetAsString(nick);
                module.users.Post();
            }
            module.users.Edit();
            module.users.FieldByName("icon")->SetAsInteger(nick[0] == 'b' ? 4 : 7);
            module.users.FieldByName("note")->SetAsString(std::string("note of ") + nick);
            module.users.Next();
        }
        EXPECT_TRUE(module.users.SeekKey({"bob"}));
        EXPECT_EQ(module.users.FieldByName("icon")->GetAsInteger(), 4);
        EXPECT_EQ(module.users.FieldByName("note")->GetAsString(), "note of bob");

        // Deleting the selected message: its row is current after SeekKey.
        ASSERT_TRUE(module.message.SeekKey({keys[1]}));
        module.message.Delete();
        keys.erase(keys.begin() + 1);
        EXPECT_EQ(module.message.GetRecordCount(), 5);
        EXPECT_FALSE(module.message.SeekKey({"{" + keys[0] + "}"})); // braces are no key
    }

    // The next start: the list is filled newest first through index2, each
    // node with its sender's icon, and the order goes back to index1.
    ChatModule module(path);
    EXPECT_EQ(module.configuration.FieldByName("host")->GetAsString(), "chat.example.cz");
    EXPECT_EQ(module.configuration.FieldByName("port")->GetAsInteger(), 5000);
    EXPECT_TRUE(module.configuration.FieldByName("isClearAllMessage")->GetAsBoolean());
    TUdbTable& messages = module.message;
    messages.SetIndexName("index2");
    messages.First();
    std::vector<std::string> listed, icons;
    for (; !messages.Eof(); messages.Next()) {
        listed.push_back(messages.FieldByName("messageKey")->GetAsString());
        bool known = module.users.SeekKey({messages.FieldByName("nickName")->GetAsString()});
        icons.push_back(known ? module.users.FieldByName("icon")->GetAsString() : "0");
    }
    EXPECT_EQ(listed, keys);
    EXPECT_EQ(icons, (std::vector<std::string>{"0", "0", "7", "4", "7"})); // dan cid amy bob amy
    messages.SetIndexName("index1");
    ASSERT_TRUE(messages.SeekKey({keys[1]}));
    EXPECT_EQ(messages.FieldByName("content")->GetAsString(), longBody);

    // Messages deleted one by one, then the rest emptied at close.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(messages.SeekKey({keys.back()}));
        messages.Delete();
        keys.pop_back();
    }
    EXPECT_EQ(messages.GetRecordCount(), 3);
    if (module.configuration.FieldByName("isClearAllMessage")->GetAsBoolean())
        messages.EmptyTable();
    EXPECT_TRUE(messages.IsEmpty());
    EXPECT_EQ(messages.GetRecordCount(), 0);
    messages.Append(); // numbering goes on after the emptied rows
    messages.FieldByName("messageKey")->SetAsString(NewKey(random));
    messages.First();
    EXPECT_EQ(messages.FieldByName("id")->GetAsInteger(), 7);
}
