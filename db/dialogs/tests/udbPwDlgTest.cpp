// The login dialog driven through the dialog service: what it shows for
// each kind of protection, and a level-2 database opened through it, asked
// again after a wrong password and ended by Cancel.
#include "db/dialogs/udbPwDlg.h"

#include "db/tests/udbTableTestSupport.h"
#include "platform/gui/MessageService.h"

using namespace udb;
using namespace udbtest;

namespace {

const char* const Key = "master key";

// One answer of the user: the texts typed and the button pressed.
struct Answer {
    std::string MasterKey, UserName, Password;
    int32_t Button = gui::mrOk;
};

class LoginDialog : public ::testing::Test {
protected:
    std::vector<Answer> answers;
    std::vector<std::string> captions, errors;
    std::vector<std::pair<bool, bool>> enabled; // master key, user name

    // Message boxes: their texts are kept, every one is answered with OK.
    struct Boxes : gui::TMessageService {
        std::vector<std::string>& Errors;
        explicit Boxes(std::vector<std::string>& errors) : Errors(errors) {}
        gui::TModalResult MessageDlg(const std::string& Text, const std::string&,
                                     gui::TMsgDlgType Type, uint32_t) override {
            EXPECT_EQ(Type, gui::mtError);
            Errors.push_back(Text);
            return gui::mrOk;
        }
    } boxes{errors};

    void SetUp() override {
        gui::EnsureWidgetApplication();
        InstallLoginDialog();
        gui::SetModalHandler([this](gui::TForm& form) -> int32_t {
            auto& dialog = dynamic_cast<TUdbPasswordDialog&>(form);
            captions.push_back(dialog.GetCaption());
            enabled.emplace_back(dialog.ebMasterKey->GetEnabled(), dialog.ebUsername->GetEnabled());
            if (answers.empty()) return gui::mrCancel;
            const Answer a = answers.front();
            answers.erase(answers.begin());
            if (dialog.ebMasterKey->GetEnabled()) dialog.ebMasterKey->SetText(a.MasterKey);
            if (dialog.ebUsername->GetEnabled()) dialog.ebUsername->SetText(a.UserName);
            if (dialog.ebPassword->GetEnabled()) dialog.ebPassword->SetText(a.Password);
            return a.Button;
        });
        gui::SetMessageService(&boxes);
    }
    void TearDown() override {
        gui::SetModalHandler(nullptr);
        gui::SetMessageService(nullptr);
        ShowLoginDialog = nullptr;
        ShowLoginError = nullptr;
    }
};

} // namespace

TEST_F(LoginDialog, ShowsTheFieldsTheFlagsAskFor) {
    gui::SetModalHandler([](gui::TForm& form) -> int32_t {
        auto& d = dynamic_cast<TUdbPasswordDialog&>(form);
        EXPECT_EQ(d.GetCaption(), "Database Login - data.udb");
        EXPECT_EQ(d.lblMasterKey->GetCaption(), "Database Password:");
        EXPECT_EQ(d.lblUsername->GetCaption(), "User name:");
        EXPECT_EQ(d.lblPassword->GetCaption(), "User Password:");
        EXPECT_EQ(d.OKButton->GetCaption(), "&OK");
        EXPECT_TRUE(d.OKButton->GetDefault());
        EXPECT_EQ(d.OKButton->ModalResult, gui::mrOk);
        EXPECT_EQ(d.CancelButton->GetCaption(), "Cancel");
        EXPECT_TRUE(d.CancelButton->Cancel);
        EXPECT_EQ(d.GetWidth(), 336);
        EXPECT_EQ(d.GetHeight(), 174);
        EXPECT_EQ(d.Position, gui::poScreenCenter);
        for (gui::TEdit* edit : {d.ebMasterKey, d.ebUsername, d.ebPassword})
            EXPECT_EQ(edit->GetMaxLength(), 40);
        EXPECT_EQ(d.ebMasterKey->GetPasswordChar(), '*');
        EXPECT_EQ(d.ebUsername->GetPasswordChar(), 0);
        EXPECT_EQ(d.ebPassword->GetPasswordChar(), '*');
        EXPECT_EQ(d.ebPassword->DisplayText(), "***");
        // Flags 1: only the master key, which has the focus.
        EXPECT_TRUE(d.ebMasterKey->GetEnabled());
        EXPECT_FALSE(d.ebUsername->GetEnabled());
        EXPECT_EQ(d.ebUsername->GetColor(), static_cast<gui::TColor>(0xFF000004));
        EXPECT_EQ(d.ActiveControl, d.ebMasterKey);
        d.ebMasterKey->SetText(std::string(50, 'k')); // longer than the edit takes
        return gui::mrOk;
    });
    std::string key, password = "abc", user = "jan";
    EXPECT_TRUE(ShowPasswordDialog("/somewhere/data.udb", 1, key, password, user));
    EXPECT_EQ(key, std::string(40, 'k'));
    EXPECT_EQ(user, "jan");

    // Flags 2: names only, the password has the focus; Cancel changes
    // nothing.
    gui::SetModalHandler([](gui::TForm& form) -> int32_t {
        auto& d = dynamic_cast<TUdbPasswordDialog&>(form);
        EXPECT_FALSE(d.ebMasterKey->GetEnabled());
        EXPECT_EQ(d.ActiveControl, d.ebPassword);
        d.ebPassword->SetText("changed");
        return gui::mrCancel;
    });
    EXPECT_FALSE(ShowPasswordDialog("data.udb", 2, key, password, user));
    EXPECT_EQ(password, "abc");
}

TEST_F(LoginDialog, OpensALevelTwoDatabaseAsksAgainAndEndsOnCancel) {
    TempFolder folder;
    const std::string path = folder.Path + "secure.udb";
    TUdbCreateOptions options;
    options.MasterKey = Key;
    options.ProtectionLevel = 2;
    CreateUdbDatabase(path, options, ParseTableDescriptions("table notes\n  text string 40\n"));
    {
        // The first administrator logon sets the password it is given.
        answers = {{Key, "administrator", "adminpw"}};
        TUdbDataBase db;
        db.SetDataBaseName(path);
        db.Open();
        EXPECT_TRUE(db.GetConnected());
    }
    captions.clear();
    enabled.clear();

    // A wrong password shows the logon's error and asks for the names
    // again; the right one opens the database.
    answers = {{Key, "administrator", "wrong"}, {"", "administrator", "adminpw"}};
    TUdbDataBase db;
    db.SetDataBaseName(path);
    db.Open();
    EXPECT_TRUE(db.GetConnected());
    EXPECT_EQ(captions, (std::vector<std::string>(2, "Database Login - secure.udb")));
    EXPECT_EQ(enabled, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bad user name or password"), std::string::npos);
    db.Close();

    // Cancel ends the attempts with the connection's error.
    answers = {{Key, "administrator", "wrong"}, {"", "", "", gui::mrCancel}};
    std::string message;
    EXPECT_EQ(ErrorCode([&] { db.Open(); }, &message), 10015);
    EXPECT_NE(message.find("Invalid password/username given"), std::string::npos);
    EXPECT_FALSE(db.GetConnected());

    // Cancel at the first question ends it too.
    answers = {{"", "", "", gui::mrCancel}};
    EXPECT_EQ(ErrorCode([&] { db.Open(); }), 10015);
}
