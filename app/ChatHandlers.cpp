/*
 * Carries a session forward by replies: a handler sends the request whose answer calls the next
 * one, from connecting through login and room login to the server information and user list. An
 * error code at either login shows a message and sends nothing more, so the chain stops there. The
 * state lives outside these functions: credentials in the configuration table, results in the
 * window's recipient box and status bar.
 */
#include "app/ChatHandlers.h"

#include "app/ChatModules.h"
#include "app/ChatTexts.h"
#include "app/DataModule.h"
#include "app/FormChat.h"
#include "chat/connection/unitChatLoc.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/SysUtils.h"

namespace chatapp {

using texts::Czech;

namespace {

// Reads the field at each call, so a login uses the settings as the table holds them at that
// moment.
std::string Setting(const char* name) {
    return DataModule1->tableConfiguration.FieldByName(name)->GetAsString();
}

void ShowError(const std::string& text) {
    gui::MessageService().MessageDlg(text, "", gui::mtError, gui::mbOK);
}

// The one user the box names, picked from an earlier list or typed; empty
// for everyone and before the connection's first list.
std::string SingleRecipient(gui::TComboBox& box) {
    // Row 0 stands for everyone once HandleUserList has filled the box; a negative index means
    // typed text, which is trimmed, so blanks alone also count as everyone.
    if (box.Items().GetCount() == 0) return {};
    const int32_t index = box.GetItemIndex();
    if (index == 0) return {};
    return index > 0 ? box.Items().GetString(index) : rtl::Trim(box.GetText());
}

} // namespace

void RegisterConnectionHandlers() {
    chat::SetConnectedCallback(HandleConnected);
    chat::SetReceiveTextCallback(HandleReceiveText);
    chat::SetLoginCallback(HandleLogin);
    chat::SetRoomLoginCallback(HandleRoomLogin);
    chat::SetRoomListCallback(HandleRoomList);
    chat::SetServerInfoCallback(HandleServerInfo);
    chat::SetUserMsgCallback(HandleUserMsg);
    chat::SetRoomMsgCallback(HandleRoomMsg);
    chat::SetUserListCallback(HandleUserList);
    chat::SetUserRoomLoginCallback(HandleUserRoomLogin);
    chat::SetUserDisconnectCallback(HandleUserDisconnect);
    chat::SetServerDisconnectCallback(HandleServerDisconnect);
}

void HandleConnected(bool Connected) {
    const std::string nickName = Setting("nickName");
    const std::string domainName = Setting("domainName");
    const std::string domainPassword = Setting("domainPassword");
    if (Connected)
        clientXMLServer->Login(nickName, domainName, domainPassword, "");
    else
        ShowError(Czech("Chyba připojení k XML Socket Multiuser Serveru - Tessaro."));
}

void HandleReceiveText(const std::string&) {}

void HandleLogin(int32_t ErrorCode, const std::string&) {
    if (ErrorCode != 0)
        ShowError(chat::GetServerErrorText(ErrorCode));
    else
        clientXMLServer->RoomLogin(Setting("roomName"), Setting("roomPassword"), "");
}

void HandleRoomLogin(int32_t ErrorCode, const std::string&) {
    if (ErrorCode != 0) {
        ShowError(chat::GetServerErrorText(ErrorCode));
        // Leaving here skips SetConnectedState, so a refused room does not put the window into the
        // connected state.
        return;
    }
    clientXMLServer->RequestServerInfo("");
    clientXMLServer->RequestUserList("");
    formChat->SetConnectedState();
}

void HandleRoomList(const chat::TRooms&, int32_t, const std::string&) {}

void HandleServerInfo(chat::TServerInfo Info, int32_t, const std::string&) {
    formChat->StatusBar1->SetPanelText(
        2, rtl::Format(Czech(" Server: %s - verze: %s"), {Info.productName, Info.fileVersion}));
    formChat->StatusBar1->SetPanelText(
        3, rtl::Format(Czech(" Maximální velikost zprávy: %d kB"), {Info.maxMsgLength}));
}

void HandleUserMsg(const std::string& SentFrom, const std::string& Data) {
    formChat->ReceiveMessage(Data, SentFrom);
}

void HandleRoomMsg(const std::string& SentFrom, const std::string& Data) {
    formChat->ReceiveMessage(Data, SentFrom);
}

void HandleUserList(const chat::TUsers& Users, int32_t, const std::string&) {
    gui::TComboBox& box = *formChat->cbClient;
    // Someone entering or leaving must not turn a message meant for one
    // user into one for the whole room: the user's choice stays, typed
    // when that user is gone.
    const std::string kept = SingleRecipient(box);
    box.BeginUpdate();
    // The recipient has to be read before this, since clearing removes the row its text comes
    // from.
    box.Items().Clear();
    box.Items().Add(Czech("Odeslat všem"));
    for (const chat::TUser& user : Users)
        box.Items().Add(user.nickName);
    box.EndUpdate();
    // The everyone row comes first, so users start at 1: with "adam" and "eva" listed, a kept
    // "eva" is found at 2. An empty name takes row 0 without a search; a name no longer listed
    // gives a negative index and goes back as text.
    const int32_t at = kept.empty() ? 0 : box.Items().IndexOf(kept);
    if (at >= 0)
        box.SetItemIndex(at);
    else
        box.SetText(kept);
    formChat->StatusBar1->SetPanelText(
        1, rtl::Format(Czech(" Počet přihlášených: %d"), {static_cast<int32_t>(Users.size())}));
}

// The name passed in is not used to patch the box; the reply to this request rebuilds it whole in
// HandleUserList.
void HandleUserRoomLogin(const std::string&) {
    clientXMLServer->RequestUserList("");
}

void HandleUserDisconnect(const std::string&) {
    clientXMLServer->RequestUserList("");
}

void HandleServerDisconnect(int32_t) {
    formChat->SetNotConnectedState();
}

} // namespace chatapp
