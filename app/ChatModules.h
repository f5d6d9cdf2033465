// The program's module instances, made once at start in a fixed order
// (the tables, the main window, the connection) and living until exit.
// The connection's handlers are plain routines and reach the window and
// the connection through these.
#pragma once

namespace chat {
class TclientXMLServer;
}

namespace chatapp {

class TDataModule1;
class TformChat;

extern TDataModule1* DataModule1;
extern TformChat* formChat;
extern chat::TclientXMLServer* clientXMLServer;

} // namespace chatapp
