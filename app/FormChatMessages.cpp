// The main window's messages: sending the editor's document (plain or in
// the "<sec>" envelope), receiving, storing and listing messages, showing
// the selected one, the list's commands and the links of a shown message.
#include "app/FormChat.h"

#include "app/ChatLinks.h"
#include "app/ChatModules.h"
#include "app/ChatTexts.h"
#include "app/DataModule.h"
#include "app/FormUzivatel.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RandomSource.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/view/RPLinearPositions.h"

namespace chatapp {

using texts::Czech;

namespace {

constexpr std::string_view SecEnvelope = "<sec>";
constexpr std::string_view XmlDeclaration = "<?xml version=";
// A stored content this short holds no message worth showing.
constexpr size_t MinShownContent = 50;

void ShowMessage(const std::string& Text) {
    gui::MessageService().MessageDlg(Text, "", gui::mtInformation, gui::mbOK);
}

bool Confirmed(const std::string& Text) {
    return gui::MessageService().MessageDlg(Text, "", gui::mtConfirmation,
                                            gui::mbYes | gui::mbNo) == gui::mrYes;
}

// A new random identifier in the text form of a GUID without its braces:
// 36 characters, upper-case hexadecimal digits and four hyphens.
std::string NewMessageKey() {
    uint8_t bytes[16];
    rtl::FillSystemRandom(bytes, sizeof bytes);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char digits[] = "0123456789ABCDEF";
    std::string key;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) key.push_back('-');
        key.push_back(digits[bytes[i] >> 4]);
        key.push_back(digits[bytes[i] & 15]);
    }
    return key;
}

} // namespace

std::string TformChat::Setting(const char* Name) const {
    return DataModule1->tableConfiguration.FieldByName(Name)->GetAsString();
}

void TformChat::SetUpMessageComponents() {
    // Links keep their targets as texts, as the body carries them.
    RichPaneEdit1->Options.Include(richtext::rpoTagsArePChars);
    // The body carries the editor's own settings among its layout.
    editorPane_ = std::make_unique<richtext::TRPXMLEditPane>(*RichPaneEdit1);
    viewerPane_ = std::make_unique<richtext::TRPXMLViewPane>(*rpeMessage);
    xml.RichPane = editorPane_.get();
    richtext::RPXMLUseChatForm(xml, false);
    xml.SaveBackground = true;
    xml.SavePrint = false;
    xml2.RichPane = viewerPane_.get();
    richtext::RPXMLUseChatForm(xml2, true);
    xml2.LoadBackground = false;
    xml2.LoadPrint = false;
    viewerTagsAreTexts_ = rpeMessage->Options.Contains(richtext::rpoTagsArePChars);
    McRijndael1.CipherMode = cipher::cmECB;
    McRijndael1.SetKeySize(cipher::ks128);
    rpeMessage->OnJump = [this](richtext::TCustomRichPane&, int32_t id) { rpeMessageJump(id); };
    TreeView1->OnDeletion = [this](gui::TTreeView&, gui::TTreeNode& node) {
        TreeView1Deletion(node);
    };
    TreeView1->OnChange = [this](gui::TTreeView&, gui::TTreeNode* node) { TreeView1Change(node); };
    // The list's menu is the context menu of the list and of the viewer.
    TreeView1->OnContextPopup = [this](gui::TTreeView&, gui::TPoint at) { PopupMenu1.Popup(at); };
    rpeMessage->OnContextPopup = [this](gui::TCustomControl& viewer, gui::TPoint at,
                                        bool& handled) {
        PopupMenu1.Popup(viewer.ClientToScreen(at));
        handled = true;
    };
}

// ---- sending ----

std::string TformChat::ChosenRecipient() const {
    const int32_t index = cbClient->GetItemIndex();
    if (index > 0) return cbClient->Items().GetString(index);
    // A typed nick name; the placeholder the box shows while no list has
    // arrived names nobody.
    const std::string typed = rtl::Trim(cbClient->GetText());
    for (const char* placeholder : {"Nejste přihlášen k XML Socket Multiuser Serveru - Tessaro",
                                    "Nejste přihlášen k XML Socket Multiuser Serveru"})
        if (typed == Czech(placeholder)) return {};
    return typed;
}

void TformChat::btnSendClick() {
    try {
        if (clientXMLServer->CurrentRoom.empty()) {
            ShowMessage(Czech("Zprávu nelze odeslat, protože nejste přihlášen k XML Socket "
                              "Multiuser Serveru - Tessaro"));
            return;
        }
        if (richtext::RPGetLinearTextLength(*RichPaneEdit1) == 0) {
            ShowMessage(Czech("Není zadán žádný text"));
            return;
        }
        const bool toRoom = cbClient->GetItemIndex() == 0;
        const std::string recipient = toRoom ? std::string() : ChosenRecipient();
        if (!toRoom && recipient.empty()) {
            ShowMessage(Czech("Zprávu nelze odeslat, protože není vybrán její příjemce"));
            return;
        }
        rtl::TMemoryStream buffer;
        xml.SaveToStream(buffer);
        std::string body = buffer.DataString();
        if (chbSifrovat->GetChecked()) {
            const std::string passPhrase = Setting("comPassword");
            if (passPhrase.empty()) {
                ShowMessage(Czech("V nastavení není zadáno heslo pro šifrovanou komunikaci"));
                return;
            }
            McRijndael1.SetKeyFromPassPhrase(passPhrase);
            body = std::string(SecEnvelope) + McRijndael1.EncipherToBase64(body);
        }
        // The limit holds for the request as it goes on the wire, and so
        // for the message the other clients read.
        const std::string request =
            toRoom ? chat::TclientXMLServer::RoomMsgRequest(body, "")
                   : chat::TclientXMLServer::UserMsgRequest(recipient, body, "");
        if (chat::TclientXMLServer::WireSize(request) >=
            static_cast<size_t>(chat::MaxMessageLength.load())) {
            ShowMessage(Czech("Odesílaná zpráva je delší než hodnota povolená serverem.\r\n"
                              "Nastavte na serveru v config.xml větší hodnotu pro maxMsgLength."));
            return;
        }
        const bool sent = toRoom ? clientXMLServer->SendRoomMsg(body, "")
                                 : clientXMLServer->SendUserMsg(recipient, body, "");
        // A message that did not go stays in the editor.
        if (!sent) {
            ShowMessage(rtl::Format(Czech("Zprávu se nepodařilo odeslat. %s"),
                                    {clientXMLServer->LastError}));
            return;
        }
        if (DataModule1->tableConfiguration.FieldByName("isClearMessage")->GetAsBoolean()) {
            RichPaneEdit1->ClearDocument();
            RichPaneEdit1->FormatDocument();
        }
    } catch (const std::exception& e) {
        gui::MessageService().MessageDlg(e.what(), "", gui::mtError, gui::mbOK);
    }
}

// ---- receiving ----

void TformChat::ReceiveMessage(std::string Text, const std::string& SentFrom) {
    if (Text.starts_with(SecEnvelope)) {
        // A text that cannot be deciphered stays Base64 and is dropped below.
        try {
            Text.erase(0, SecEnvelope.size());
            McRijndael1.SetKeyFromPassPhrase(Setting("comPassword"));
            Text = McRijndael1.DecipherFromBase64(Text);
        } catch (...) {
        }
    }
    // Not a rich-text body (another client's, or another pass phrase's).
    if (!Text.starts_with(XmlDeclaration)) return;

    udb::TUdbTable& messages = DataModule1->tableMessage;
    // A sender the table cannot name is refused before its body is shown.
    if (!TDataModule1::FitsField(messages, "nickName", SentFrom)) {
        const int32_t longest = messages.FieldByName("nickName")->GetSize();
        RefuseMessage(SentFrom.substr(0, static_cast<size_t>(longest)) + "...",
                      rtl::Format(Czech("přezdívka odesílatele je delší než %d znaků"), {longest}));
        return;
    }
    // The body is checked by showing it: one that cannot be read is not kept.
    try {
        LoadIntoViewer(Text);
    } catch (const std::exception& e) {
        RefuseMessage(SentFrom, e.what());
        return;
    }

    const rtl::TDateTime deliver = rtl::Now();
    const int32_t icon = DataModule1->SenderIcon(SentFrom);
    const std::string key = NewMessageKey();

    try {
        messages.Append();
        messages.FieldByName("messageKey")->SetAsString(key);
        messages.FieldByName("nickName")->SetAsString(SentFrom);
        messages.FieldByName("deliver")->SetAsDateTime(deliver);
        messages.FieldByName("content")->SetAsString(Text);
        messages.Post();
        messages.First();
    } catch (const std::exception& e) {
        messages.Cancel();
        RefuseMessage(SentFrom, e.what());
        return;
    }
    shownKey_ = key;

    gui::TTreeNode& node = TreeView1->Insert(ListPositionOf(key), SentFrom);
    auto nodeData = std::make_unique<TmyNodeData>();
    nodeData->MessageKey = key;
    node.Data = std::move(nodeData);
    node.ImageIndex = icon;
    TreeView1->SetSelected(&node);
    // Every message brings the window forward, also out of the
    // notification area. Inside it the focus stays where the user types;
    // a desktop that refuses to raise it over another program is at least
    // asked to show that something arrived.
    Show();
    if (!gui::ForceForegroundWindow(*this)) gui::RequestAttention(*this);
    SignalNewMessage(SentFrom);
}

void TformChat::RefuseMessage(const std::string& SentFrom, const std::string& Reason) {
    LastRejection = Reason;
    // The viewer may hold the refused body: it goes back to the message it
    // showed before.
    rpeMessage->ClearDocument();
    rpeMessage->FormatDocument();
    shownKey_.clear();
    ShowCurrentMessage();
    refusalShown_ = true;
    refusedFrom_ = SentFrom;
    refusedReason_ = Reason;
    ShowRefusalLine();
}

void TformChat::ShowRefusalLine() {
    const auto line = [this](const std::string& Nick) {
        return rtl::Format(Czech(" Zpráva od:  %s byla odmítnuta: %s"), {Nick, refusedReason_});
    };
    gui::TBitmap scratch(1, 1);
    gui::TCanvas& canvas = scratch.Canvas();
    canvas.Font.Assign(panelZprava->Font);
    // The caption stands centred inside the panel's frame.
    const int32_t room = panelZprava->GetWidth() - 8;
    const auto fits = [&](const std::string& Text) {
        return canvas.TextWidth(panelZprava->ToUnicode(Text)) <= room;
    };
    // The nick's characters are single bytes of the ANSI code page.
    const std::string& nick = refusedFrom_;
    const auto elided = [&nick](size_t Kept) {
        return nick.substr(0, Kept - Kept / 2) + Czech("…") + nick.substr(nick.size() - Kept / 2);
    };
    if (nick.empty() || fits(line(nick))) {
        panelZprava->SetCaption(line(nick));
        return;
    }
    // The most characters of the nick that leave the whole line in sight.
    size_t low = 0;
    size_t high = nick.size() - 1;
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (fits(line(elided(mid))))
            low = mid;
        else
            high = mid - 1;
    }
    panelZprava->SetCaption(line(elided(low)));
}

// ---- the list and the viewer ----

void TformChat::TreeView1Deletion(gui::TTreeNode& Node) {
    auto* nodeData = dynamic_cast<TmyNodeData*>(Node.Data.get());
    if (!nodeData) return;
    const std::string key = nodeData->MessageKey;
    Node.Data.reset();
    if (Closing) return;
    // The node's own row goes, found by its key; when it is missing no
    // other row is touched.
    udb::TUdbTable& messages = DataModule1->tableMessage;
    if (messages.SeekKey({key})) messages.Delete();
    if (key == shownKey_) shownKey_.clear();
    StatusBar1->SetPanelText(0, rtl::Format(Czech(" Počet zpráv: %d"), {TreeView1->Count() - 1}));
}

void TformChat::TreeView1Change(gui::TTreeNode* Node) {
    if (!Node) return;
    auto* nodeData = dynamic_cast<TmyNodeData*>(Node->Data.get());
    if (!nodeData) return;
    if (DataModule1->tableMessage.SeekKey({nodeData->MessageKey})) ShowCurrentMessage();
}

void TformChat::LoadIntoViewer(const std::string& Body) {
    if (viewerTagsAreTexts_)
        rpeMessage->Options.Include(richtext::rpoTagsArePChars);
    else
        rpeMessage->Options.Exclude(richtext::rpoTagsArePChars);
    rtl::TMemoryStream stream(Body);
    xml2.LoadFromStream(stream);
}

void TformChat::ShowCurrentMessage() {
    udb::TUdbTable& messages = DataModule1->tableMessage;
    // A row that cannot be shown leaves the viewer and its line as they were.
    try {
        if (messages.Eof() && messages.Bof()) return;
        const std::string key = messages.FieldByName("messageKey")->GetAsString();
        if (key != shownKey_) {
            const std::string content = messages.FieldByName("content")->GetAsString();
            if (content.size() <= MinShownContent) return;
            LoadIntoViewer(content);
            shownKey_ = key;
        }
        refusalShown_ = false;
        panelZprava->SetCaption(
            rtl::Format(Czech(" Zpráva od:  %s         Datum a čas doručení: %s"),
                        {messages.FieldByName("nickName")->GetAsString(),
                         rtl::DateTimeToStr(messages.FieldByName("deliver")->GetAsDateTime())}));
    } catch (...) {
    }
}

void TformChat::Smazatzprvu1Click() {
    if (!Confirmed(Czech(" Přejete si smazat zprávu?"))) return;
    try {
        if (gui::TTreeNode* node = TreeView1->GetSelected()) TreeView1->Delete(*node);
    } catch (...) {
    }
}

void TformChat::Smazatvechnyzprvy1Click() {
    if (!Confirmed(Czech(" Přejete si smazat všechny zprávy?"))) return;
    TreeView1->Clear();
    rpeMessage->ClearDocument();
    rpeMessage->FormatDocument();
    shownKey_.clear();
}

void TformChat::Koprovattext1Click() {
    rtl::TMemoryStream stream;
    if (!rpeMessage->SaveRPFToStream(stream, false)) return;
    stream.SetPosition(0);
    RichPaneEdit1->InsertDocStream(stream); // at the caret, one undo step
}

void TformChat::Pidatuivateledodatabze1Click() {
    gui::TTreeNode* node = TreeView1->GetSelected();
    if (!node || node->GetText().empty()) return;
    udb::TUdbTable& users = DataModule1->tableUsers;
    if (!TDataModule1::FitsField(users, "nickName", node->GetText())) return;
    if (!users.SeekKey({node->GetText()})) {
        users.Append();
        users.FieldByName("nickName")->SetAsString(node->GetText());
        users.Post();
    }
    formUzivatel->Execute();
}

void TformChat::rpeMessageJump(int32_t JumpId) {
    const std::string target = JumpTarget(*rpeMessage, JumpId);
    if (!target.empty() && !OpenChatLink(target)) ShowRefusedLink(target);
}

} // namespace chatapp
