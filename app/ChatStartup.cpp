#include "app/ChatStartup.h"

#include "app/ActionsResource.h"
#include "app/ChatModules.h"
#include "app/ClientSetup.h"
#include "app/DataModule.h"
#include "app/FormChat.h"
#include "app/FormHelp.h"
#include "app/FormUzivatel.h"
#include "app/NewsLibrary.h"
#include "chat/connection/D6DLLSynchronizer.h"
#include "chat/connection/unitClientXMLServer.h"
#include "db/udbCreate.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/SingleInstance.h"
#include "platform/rtl/FileLocks.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/SharedLibrary.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPRTFPicture.h"

#include <cstdio>
#include <exception>

namespace chatapp {

const char* const ChatInstanceName = "qvChatMessage";

TrvActionsResource* rpActionsResource = nullptr;
TDataModule1* DataModule1 = nullptr;
TformChat* formChat = nullptr;
TclientSetup* clientSetup = nullptr;
chat::TclientXMLServer* clientXMLServer = nullptr;
TformHelp* formHelp = nullptr;
TformUzivatel* formUzivatel = nullptr;

TChatModules::TChatModules(const std::string& DatabaseFile) {
    chat::SyncHelper().SetPoster(gui::PostToMainThread);
    try {
        Actions = std::make_unique<TrvActionsResource>();
        rpActionsResource = Actions.get();
        Data = std::make_unique<TDataModule1>(DatabaseFile);
        DataModule1 = Data.get();
        Form = std::make_unique<TformChat>();
        formChat = Form.get();
        Setup = std::make_unique<TclientSetup>();
        clientSetup = Setup.get();
        Connection = std::make_unique<chat::TclientXMLServer>();
        clientXMLServer = Connection.get();
        Help = std::make_unique<TformHelp>();
        formHelp = Help.get();
        Profile = std::make_unique<TformUzivatel>();
        formUzivatel = Profile.get();
    } catch (...) {
        Teardown();
        throw;
    }
}

TChatModules::~TChatModules() {
    Teardown();
}

void TChatModules::Teardown() {
    Profile.reset();
    formUzivatel = nullptr;
    Help.reset();
    formHelp = nullptr;
    // The connection first: its reader stops before the window it reports to.
    Connection.reset();
    clientXMLServer = nullptr;
    Setup.reset();
    clientSetup = nullptr;
    Form.reset();
    formChat = nullptr;
    Data.reset();
    DataModule1 = nullptr;
    Actions.reset();
    rpActionsResource = nullptr;
    chat::SyncHelper().SetPoster(nullptr);
}

void ChatWindowProc() {
    if (!formChat) return;
    formChat->Show();
    gui::ForceForegroundWindow(*formChat);
}

void EnsureChatDatabase(const std::string& FileName) {
    if (!rtl::FileExists(FileName)) udb::CreateChatDatabase(FileName);
}

namespace {

// What the run time does with an exception that ends the start: a message
// box with its text, also written to the error output.
int ReportStartFailure(const std::string& Text) {
    std::fprintf(stderr, "qvchat: %s\n", Text.c_str());
    gui::MessageService().MessageDlg(Text, "qvChat", gui::mtError, gui::mbOK);
    return 1;
}

} // namespace

void StartUpModules() {
    richtext::RPALanguages();
    richtext::RPInstallWriters();
    richtext::RPInstallRTFReader();
    // PNG pictures of RTF (pasted, opened or inserted) are read and
    // written as the platform's PNG pictures.
    richtext::RPPngGraphicClass = gui::TPngImage::StaticClass();
}

int ChatMain() {
    // 1. The modules' own start-up, and the news library from the
    // program's own folder.
    StartUpModules();
    LoadNewsLibrary(rtl::ProgramDirectory());
    gui::EnsureWidgetApplication();
    const std::string folder = rtl::UserDataFolder("qvchat");
    if (!rtl::ForceDirectories(folder) || !rtl::SetCurrentDir(folder))
        return ReportStartFailure("Cannot use the data folder " + folder);

    // 2. One instance: a later start hands over and ends.
    gui::TSingleInstance instance(ChatInstanceName, folder);
    if (!instance.Acquire()) {
        instance.ActivateRunning(ActivateTimeoutMs);
        return 0;
    }
    instance.Listen(ChatWindowProc);

    // 3, 4. The modules in their order.
    std::unique_ptr<TChatModules> modules;
    try {
        EnsureChatDatabase(ChatDatabaseFileName);
        modules = std::make_unique<TChatModules>(ChatDatabaseFileName);
    } catch (const std::exception& e) {
        return ReportStartFailure(folder + "/" + ChatDatabaseFileName + ": " + e.what());
    }

    // 5. The loop shows the main window, though it sits in tray mode.
    modules->Form->Show();
    const int code = gui::RunMessageLoop();
    modules.reset();
    return code;
}

} // namespace chatapp
