// The twelve routines the main window registers with the connection: they
// log in and join the room when connected, show the server's information
// and user list, ask for the list again when someone enters or leaves, and
// put the window back into the not-connected state when the server ends
// the connection. They run on the GUI thread and reach the window and the
// connection through the module instances.
#pragma once

#include "chat/connection/unitClientXMLServer.h"

namespace chatapp {

// Registers the handlers below in this order.
void RegisterConnectionHandlers();

void HandleConnected(bool Connected);
void HandleReceiveText(const std::string& Text);
void HandleLogin(int32_t ErrorCode, const std::string& Sid);
void HandleRoomLogin(int32_t ErrorCode, const std::string& Sid);
void HandleRoomList(const chat::TRooms& Rooms, int32_t ErrorCode, const std::string& Sid);
void HandleServerInfo(chat::TServerInfo Info, int32_t ErrorCode, const std::string& Sid);
void HandleUserMsg(const std::string& SentFrom, const std::string& Data);
void HandleRoomMsg(const std::string& SentFrom, const std::string& Data);
void HandleUserList(const chat::TUsers& Users, int32_t ErrorCode, const std::string& Sid);
void HandleUserRoomLogin(const std::string& SentFrom);
void HandleUserDisconnect(const std::string& SentFrom);
void HandleServerDisconnect(int32_t Code);

} // namespace chatapp
