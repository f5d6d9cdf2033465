// The program's start: the modules' own start-up (the interface languages,
// the rich-text engine's readers, writers and picture classes),
// the user's data folder, one instance per user (a second start asks the
// first to show itself and ends with 0), the modules made in their order
// (editing actions, tables, main window, settings, connection, help, profile), the event loop, and
// the end. A failure while the modules are made ends in a message naming it and a non-zero exit
// code.
#pragma once

#include "app/ChatModules.h"

#include <memory>
#include <string>

namespace chatapp {

// The marker of the running instance (its lock and local socket).
extern const char* const ChatInstanceName;
// How long a second start waits for the first one's answer.
constexpr int ActivateTimeoutMs = 3000;

// The modules in the order they are made, removed in the reverse order;
// the module instances point at them meanwhile. The connection's calls from
// its reader thread reach the GUI thread through the event loop.
class TChatModules {
public:
    explicit TChatModules(const std::string& DatabaseFile);
    ~TChatModules();
    TChatModules(const TChatModules&) = delete;
    TChatModules& operator=(const TChatModules&) = delete;

    std::unique_ptr<TrvActionsResource> Actions;
    std::unique_ptr<TDataModule1> Data;
    std::unique_ptr<TformChat> Form;
    std::unique_ptr<TclientSetup> Setup;
    std::unique_ptr<chat::TclientXMLServer> Connection;
    std::unique_ptr<TformHelp> Help;
    std::unique_ptr<TformUzivatel> Profile;

private:
    void Teardown();
};

// The hand-over from a later start: shows the main window and brings it to
// the front; tray mode stays as it is.
void ChatWindowProc();

// Makes the chat's database in the current folder when it has none yet.
void EnsureChatDatabase(const std::string& FileName);

// The modules' own start-up, which runs before anything else: the
// interface languages, the rich-text engine's RTF and HTML readers and
// writers, and its picture classes. Running it again changes nothing.
void StartUpModules();

// The whole program; answers its exit code.
int ChatMain();

} // namespace chatapp
