// The program's module instances, made once at start in a fixed order
// (the editing actions, the tables, the main window, the settings dialog, the connection, the
// help window, the profile dialog) and living until exit.
// The connection's handlers are plain routines and reach the window and
// the connection through these.
#pragma once

namespace chat {
class TclientXMLServer;
}

namespace chatapp {

class TrvActionsResource;
class TDataModule1;
class TformChat;
class TclientSetup;
class TformHelp;
class TformUzivatel;

extern TrvActionsResource* rpActionsResource;
extern TDataModule1* DataModule1;
extern TformChat* formChat;
extern TclientSetup* clientSetup;
extern chat::TclientXMLServer* clientXMLServer;
extern TformHelp* formHelp;
extern TformUzivatel* formUzivatel;

} // namespace chatapp
