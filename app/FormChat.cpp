// The main window's making, layout, menus, connection commands, states,
// notification icon and closing. The connection's handlers are in
// ChatHandlers.cpp.
#include "app/FormChat.h"

#include "app/ActionsResource.h"
#include "app/ChatHandlers.h"
#include "app/ChatModules.h"
#include "app/ChatTexts.h"
#include "app/ClientSetup.h"
#include "app/DataModule.h"
#include "app/FormHelp.h"
#include "app/FormUzivatel.h"
#include "app/NewsCheckThread.h"
#include "app/SenderPictures.h"
#include "app/VersionInfo.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/gui/Application.h"
#include "platform/gui/Beep.h"
#include "platform/gui/DesktopLanguage.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/file/RPASaveAction.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "ruler/RulerControl.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace chatapp {

using texts::Czech;

namespace {

template <class T, class... Args> T* Place(gui::TWinControl& parent, Args&&... args) {
    auto control = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = control.get();
    parent.InsertControl(std::move(control));
    return raw;
}

gui::TButton* PlaceButton(gui::TWinControl& parent, const char* caption, const char* hint,
                          std::function<void()> click) {
    auto* button = Place<gui::TButton>(parent);
    button->SetCaption(Czech(caption));
    button->SetHint(Czech(hint));
    button->OnClick = [click = std::move(click)](gui::TButton&) { click(); };
    return button;
}

constexpr int32_t SplitterSize = 4;
constexpr int32_t MinPanelBokWidth = 100;
constexpr int32_t MinPanelSpodniHeight = 100;
constexpr int32_t ToolPanelHeight = 64;
constexpr int32_t MessageLineHeight = 20;
constexpr int32_t RulerHeight = 26;
// The editor keeps a few lines however the lower area is dragged.
constexpr int32_t MinEditorHeight = 40;
// The connection panel's row of buttons.
constexpr int32_t ButtonWidth = 78;
constexpr int32_t ButtonStep = 82;
constexpr int32_t ButtonCount = 6;
constexpr int32_t MinContentWidth = 4 + ButtonCount * ButtonStep;
// The status panels; the last takes what is left, the others are whole at
// the window's smallest width.
constexpr int32_t StatusPanelWidths[] = {150, 170, 260, 200};
static_assert(MinPanelBokWidth + SplitterSize + MinContentWidth >=
              StatusPanelWidths[0] + StatusPanelWidths[1] + StatusPanelWidths[2]);

} // namespace

TformChat::TformChat() {
    // The instance is known before the window is built, as the handlers
    // called while it is built need it.
    formChat = this;
    SetCaption("Chat klient - Tessaro");
    SetClientSize(807, 504);
    Position = gui::poScreenCenter;
    CreateComponents();
    CreateEditingPane();
    CreateMenus();
    FillSenderPictures(imageListBullets);
    SetUpMessageComponents();
    NewsQueryUrl = std::string(NewsHostUrl) + "/chat_tsr.aspx";
    NewsDocumentUrl = std::string(NewsHostUrl) + "/chat_tsr.xml";
    timerNovinky.SetInterval(30000);
    timerNovinky.OnTimer = [this](gui::TTimer&) { timerNovinkyTimer(); };
    timerNovinky.SetEnabled(true);

    // 1. The hand-over from a second start is the single instance's
    //    listener, set up by the start-up with this window's show routine.
    // 2. The editor's bindings.
    BindEditor();
    // 3. The language of the editing texts and of the desktop's dialogs
    //    and message boxes, then the window's own labels; the font boxes
    //    show the caret's style from the start.
    richtext::RPASelectLanguage("Czech");
    gui::SetDesktopLanguage("cs");
    gui::SetMessageButtonCaptions(richtext::RPAMessageButtonCaption);
    LocalizeUI();
    RichPaneEdit1CurTextStyleChanged();
    // 4. The connection's handlers.
    RegisterConnectionHandlers();
    // 5. Not connected.
    Closing = false;
    HandleServerDisconnect(0);
    // 6. No messages counted yet.
    StatusBar1->SetPanelText(0, rtl::Format(Czech(" Počet zpráv: %d"), {0}));
    // 7. The side of the message list.
    DockSidePanel(DataModule1->tableConfiguration.FieldByName("isPanelRight")->GetAsBoolean());
    // 8. The stored messages, newest first; the viewer shows the first
    //    row in key order.
    FillMessageList();
    ShowCurrentMessage();
    // 9. Into the notification area when the desktop has one (the window
    //    hides until the loop shows it).
    AddTrayIcon();

    ApplyMinimumSize();
    OnResize = [this](gui::TForm&) { ArrangeControls(); };
    OnSystemClose = [this](gui::TForm&) { WMSysCommandClose(); };
    OnCloseQuery = [this](gui::TForm&, bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this](gui::TForm&) { FormClose(); };
    TrayIcon.OnClick = [this](gui::TTrayButton button, gui::TPoint at) { WMTrayIcon(button, at); };
    ArrangeControls();
}

TformChat::~TformChat() {
    // FormDestroy: the icon goes whether or not it was there; a version
    // query still running is waited for.
    timerNovinky.SetEnabled(false);
    newsCheck_.reset();
    UnbindEditor();
    TrayIcon.Hide();
    Closing = true;
    TreeView1->OnDeletion = nullptr;
    TreeView1->SetImages(nullptr); // the pictures go before the list
}

void TformChat::CreateComponents() {
    MainMenu1 = Place<gui::TMainMenu>(*this);

    panelBok = Place<gui::TPanel>(*this);
    TreeView1 = Place<gui::TTreeView>(*panelBok);
    TreeView1->SetImages(&imageListBullets);
    TreeView1->SetHint(Czech("Seznam doručených zpráv"));
    TreeView1->OnAddition = [this](gui::TTreeView&, gui::TTreeNode&) { ShowMessageCount(); };
    splitterSvisly = Place<gui::TSplitter>(*this, gui::skVertical);
    splitterSvisly->OnMoved = [this](gui::TSplitter&, int32_t delta) {
        panelBokWidth_ += panelRight_ ? -delta : delta;
        ArrangeControls();
    };

    panelObsah = Place<gui::TPanel>(*this);
    RichPaneEdit1 = Place<TMessageEditControl>(*panelObsah);
    RichPaneEdit1->SetStyle(&RPStyle1);
    RichPaneEdit1->SetHint(Czech("Zpráva k odeslání"));

    panelNastroj = Place<gui::TPanel>(*panelObsah);
    btnConnect = PlaceButton(*panelNastroj, "Přihlásit", "Příhlášení k serveru",
                             [this] { btnConnectClick(); });
    btnSend = PlaceButton(*panelNastroj, "Odeslat", "Odeslat zprávu", [this] { btnSendClick(); });
    btnDisconnect = PlaceButton(*panelNastroj, "Odhlásit", "Odhlášení od serveru",
                                [this] { btnDisconnectClick(); });
    btnDisconnect->SetEnabled(false);
    btnNastaveniKlienta = PlaceButton(*panelNastroj, "Nastavení", "Nastavení klienta",
                                      [] { clientSetup->Execute(); });
    btnMenu = PlaceButton(*panelNastroj, "Menu", "Menu", [this] { btnMenuClick(); });
    btnVersion = PlaceButton(*panelNastroj, "Verze", "Zjištění aktuální verze",
                             [this] { btnVersionClick(); });
    cbClient = Place<gui::TComboBox>(*panelNastroj);
    cbClient->SetStyle(gui::csDropDown);
    cbClient->SetText(Czech("Nejste přihlášen k XML Socket Multiuser Serveru"));
    chbSifrovat = Place<gui::TCheckBox>(*panelNastroj);
    chbSifrovat->SetCaption(Czech("Šifrovat zprávy"));
    chbSifrovat->SetChecked(false);
    panelMenu = Place<gui::TPanel>(*panelNastroj);
    panelMenu->SetCaption("Menu");
    panelMenu->Font.SetColor(gui::clRed);
    panelMenu->Font.SetStyle(gui::TFontStyles{gui::fsUnderline});
    panelMenu->OnClick = [this](gui::TPanel&) { panelMenuClick(); };

    splitterVodorovny = Place<gui::TSplitter>(*panelObsah, gui::skHorizontal);
    splitterVodorovny->OnMoved = [this](gui::TSplitter&, int32_t delta) {
        panelSpodniHeight_ -= delta;
        ArrangeControls();
    };
    panelSpodni = Place<gui::TPanel>(*panelObsah);
    rpeMessage = Place<TMessageEditControl>(*panelSpodni);
    rpeMessage->SetStyle(&RPStyle2);
    rpeMessage->SetHint(Czech("Doručené zprávy"));
    panelZprava = Place<gui::TPanel>(*panelSpodni);
    panelZprava->Font.SetColor(gui::clRed);

    StatusBar1 = Place<gui::TStatusBar>(*this);
    StatusBar1->SetPanels({std::begin(StatusPanelWidths), std::end(StatusPanelWidths)});
}

void TformChat::CreateMenus() {
    CreateEditingMenus();
    MainMenu1->Items.Add(" | ").SetEnabled(false); // N27
    gui::TMenuItem& chatMenu = MainMenu1->Items.Add("Chat");
    Kominukace1 = &chatMenu.Add(Czech("Nastavení klienta"), [] { clientSetup->Execute(); });
    menuConnect = &chatMenu.Add(Czech("Přihlášení k serveru"), [this] { menuConnectClick(); });
    menuDisconnect =
        &chatMenu.Add(Czech("Odhlášení od serveru"), [this] { menuDisconnectClick(); });
    menuDisconnect->SetEnabled(false);
    menuOdeslatZpravu =
        &chatMenu.Add(Czech("Odeslat zprávu"), [this] { menuOdeslatZpravuClick(); });
    MainMenu1->Items.Add(" | ").SetEnabled(false); // N31
    gui::TMenuItem& helpMenu = MainMenu1->Items.Add(Czech("Nápověda"));
    Jakzaitpracovat1 = &helpMenu.Add(Czech("Jak začit pracovat?"), [] { formHelp->Execute(); });
    Oaplikaci1 = &helpMenu.Add("O aplikaci", [this] { Oaplikaci1Click(); });

    Smazatzprvu1 =
        &PopupMenu1.Items.Add(Czech("Smazat doručenou zprávu"), [this] { Smazatzprvu1Click(); });
    Smazatvechnyzprvy1 = &PopupMenu1.Items.Add(Czech("Smazat všechny doručené zprávy"),
                                               [this] { Smazatvechnyzprvy1Click(); });
    Koprovattext1 = &PopupMenu1.Items.Add(Czech("Kopírovat doručenou zprávu do editoru"),
                                          [this] { Koprovattext1Click(); });
    Pidatuivateledodatabze1 =
        &PopupMenu1.Items.Add(Czech("Profil klienta"), [this] { Pidatuivateledodatabze1Click(); });
    Lastversion1 = &PopupMenu1.Items.Add(Czech("Poslední verze"), [this] { Lastversion1Click(); });

    Obnovitaplikaci1 =
        &PopupMenuTray.Items.Add(Czech("Otevřít chat"), [this] { Obnovitaplikaci1Click(); });
    Skrtchat1 = &PopupMenuTray.Items.Add(Czech("Skrýt chat"), [this] { Skrtchat1Click(); });
    Runtray1 = &PopupMenuTray.Items.Add(Czech("Umístit chat do tray"), [this] { Runtray1Click(); });
    Runnormal1 =
        &PopupMenuTray.Items.Add(Czech("Smazat chat z tray"), [this] { Runnormal1Click(); });
    Ukonit1 = &PopupMenuTray.Items.Add(Czech("Ukončit chat"), [this] { Ukonit1Click(); });
    // Not in tray mode until the icon is added; the icon can be asked for
    // only while the desktop has a notification area to show it in.
    Runnormal1->SetEnabled(false);
    PopupMenuTray.OnPopup = [this](gui::TPopupMenu&) {
        Runtray1->SetEnabled(!TrayMode && gui::TTrayIcon::Available());
    };
}

void TformChat::DockSidePanel(bool Right) {
    panelRight_ = Right;
    ArrangeControls();
}

// Small enough for a small screen, large enough that every control keeps
// its place: the button row whole, the editor a few lines high, the status
// texts readable, every tool bar whole. The bars wrap, so their height at
// that width counts.
void TformChat::ApplyMinimumSize() {
    int32_t width = MinPanelBokWidth + SplitterSize + MinContentWidth;
    for (int32_t i = 0; i < CoolBar1->BandCount(); ++i)
        width = std::max(width, CoolBar1->Band(i).PreferredSize().X);
    CoolBar1->SetBounds(0, 0, width, 0);
    SetMinClientSize(width, MainMenu1->PreferredHeight() + CoolBar1->GetHeight() + RulerHeight +
                                MinEditorHeight + ToolPanelHeight + SplitterSize +
                                MinPanelSpodniHeight + StatusBar1->PreferredHeight());
}

void TformChat::ArrangeControls() {
    const int32_t width = ClientWidth(), height = ClientHeight();
    const int32_t menuHeight = MainMenu1->PreferredHeight();
    const int32_t statusHeight = StatusBar1->PreferredHeight();
    MainMenu1->SetBounds(0, 0, width, menuHeight);
    // The bars wrap to the width, so their height follows it.
    CoolBar1->SetBounds(0, menuHeight, width, 0);
    const int32_t barsHeight = CoolBar1->GetHeight();
    StatusBar1->SetBounds(0, height - statusHeight, width, statusHeight);

    const int32_t top = menuHeight + barsHeight;
    const int32_t middle = std::max(0, height - statusHeight - top);
    panelBokWidth_ = std::clamp(panelBokWidth_, MinPanelBokWidth,
                                std::max(MinPanelBokWidth, width - SplitterSize - MinContentWidth));
    const int32_t rest = std::max(0, width - panelBokWidth_ - SplitterSize);
    if (panelRight_) {
        panelObsah->SetBounds(0, top, rest, middle);
        splitterSvisly->SetBounds(rest, top, SplitterSize, middle);
        panelBok->SetBounds(rest + SplitterSize, top, panelBokWidth_, middle);
    } else {
        panelBok->SetBounds(0, top, panelBokWidth_, middle);
        splitterSvisly->SetBounds(panelBokWidth_, top, SplitterSize, middle);
        panelObsah->SetBounds(panelBokWidth_ + SplitterSize, top, rest, middle);
    }
    TreeView1->SetBounds(0, 0, panelBokWidth_, middle);

    // The content: editor, connection panel, splitter, lower area.
    panelSpodniHeight_ =
        std::clamp(panelSpodniHeight_, MinPanelSpodniHeight,
                   std::max(MinPanelSpodniHeight, middle - ToolPanelHeight - SplitterSize -
                                                      RulerHeight - MinEditorHeight));
    const int32_t lowerTop = std::max(0, middle - panelSpodniHeight_);
    const int32_t toolTop = std::max(0, lowerTop - SplitterSize - ToolPanelHeight);
    RulerControl1->SetBounds(0, 0, rest, RulerHeight);
    RichPaneEdit1->SetBounds(0, RulerHeight, rest, std::max(0, toolTop - RulerHeight));
    panelNastroj->SetBounds(0, toolTop, rest, ToolPanelHeight);
    splitterVodorovny->SetBounds(0, lowerTop - SplitterSize, rest, SplitterSize);
    panelSpodni->SetBounds(0, lowerTop, rest, panelSpodniHeight_);
    rpeMessage->SetBounds(0, 0, rest, panelSpodniHeight_ - MessageLineHeight);
    panelZprava->SetBounds(0, panelSpodniHeight_ - MessageLineHeight, rest, MessageLineHeight);
    if (refusalShown_) ShowRefusalLine();

    // Connection panel: the buttons in one row, the recipient box, the
    // check box and the menu word in the next.
    int32_t x = 4;
    for (gui::TButton* button :
         {btnConnect, btnDisconnect, btnSend, btnNastaveniKlienta, btnMenu, btnVersion}) {
        button->SetBounds(x, 4, ButtonWidth, 26);
        x += ButtonStep;
    }
    const int32_t boxWidth = std::max(120, rest - 4 - 130 - 60 - 12);
    cbClient->SetBounds(4, 34, boxWidth, 24);
    chbSifrovat->SetBounds(boxWidth + 10, 36, 126, 20);
    panelMenu->SetBounds(rest - 64, 34, 58, 24);
}

// ---- commands ----

void TformChat::btnConnectClick() {
    try {
        clientXMLServer->Disconnect("");
    } catch (...) {
    }
    try {
        udb::TUdbTable& config = DataModule1->tableConfiguration;
        const std::string host = config.FieldByName("host")->GetAsString();
        const int32_t port = config.FieldByName("port")->GetAsInteger();
        clientXMLServer->Connect(host, port);
    } catch (...) {
    }
}

void TformChat::btnDisconnectClick() {
    // Whatever the connection thinks, the window goes back to the
    // not-connected look: after a ban or a silent close the connection is
    // already down, and the user must be able to connect again.
    try {
        if (clientXMLServer->Connected) clientXMLServer->Disconnect("");
    } catch (...) {
    }
    HandleServerDisconnect(0);
}

void TformChat::btnMenuClick() {
    PopupMenu1.Popup(gui::MouseCursorPos());
}

void TformChat::panelMenuClick() {
    PopupMenuTray.Popup(gui::MouseCursorPos());
}

void TformChat::Obnovitaplikaci1Click() {
    Show();
    gui::ForceForegroundWindow(*this);
}

void TformChat::Skrtchat1Click() {
    if (TrayMode)
        Hide();
    else
        Minimize();
}

// ---- states ----

void TformChat::SetNotConnectedState() {
    btnConnect->SetEnabled(true);
    menuConnect->SetEnabled(true);
    btnDisconnect->SetEnabled(false);
    menuDisconnect->SetEnabled(false);
    StatusBar1->SetPanelText(1, rtl::Format(Czech(" Počet přihlášených: %d"), {0}));
    StatusBar1->SetPanelText(2, Czech(" Nejste přihlášen k serveru"));
    StatusBar1->SetPanelText(3, "");
    cbClient->Items().Clear();
    cbClient->SetText(Czech(" Nejste přihlášen k XML Socket Multiuser Serveru - Tessaro"));
}

void TformChat::SetConnectedState() {
    btnConnect->SetEnabled(false);
    menuConnect->SetEnabled(false);
    btnDisconnect->SetEnabled(true);
    menuDisconnect->SetEnabled(true);
}

// ---- notification icon ----

void TformChat::AddTrayIcon() {
    // Without a notification area no icon could bring a hidden window back:
    // the window stays as it is, and its close box ends the program.
    if (!gui::TTrayIcon::Available()) return;
    TrayIcon.SetTip("qvChat");
    TrayIcon.Show();
    TrayMode = true;
    Runtray1->SetEnabled(false);
    Runnormal1->SetEnabled(true);
    Hide();
}

void TformChat::RemoveTrayIcon() {
    if (!TrayIcon.GetVisible()) return;
    TrayIcon.Hide();
    TrayMode = false;
    Runtray1->SetEnabled(true);
    Runnormal1->SetEnabled(false);
    Show();
    gui::ForceForegroundWindow(*this);
}

void TformChat::WMTrayIcon(gui::TTrayButton Button, gui::TPoint ScreenPos) {
    if (Button == gui::tbLeft) {
        Show();
        gui::ForceForegroundWindow(*this);
    } else {
        PopupMenuTray.Popup(gui::TPoint{ScreenPos.X, ScreenPos.Y - 18});
    }
}

void TformChat::WMSysCommandClose() {
    if (TrayMode)
        Hide();
    else
        Close();
}

void TformChat::SignalNewMessage(const std::string&) {
    gui::MessageBeep(0);
}

// ---- message list ----

void TformChat::FillMessageList() {
    // Newest first, as the list's cursor walks index2; a node is read only
    // when the list first shows or hands it out, so a long history costs
    // its first screen at start. The list and the table move in step (a
    // new row on top, a deleted one with its node), so a node's position
    // is its row's position in index2.
    TreeView1->OnReadNode = [this](gui::TTreeView&, gui::TTreeNode& node, int32_t index) {
        ReadListNode(node, index);
    };
    TreeView1->AddUnread(DataModule1->tableMessageList.GetRecordCount());
    ShowMessageCount();
    DataModule1->tableMessage.First();
}

void TformChat::ReadListNode(gui::TTreeNode& Node, int32_t Index) {
    udb::TUdbTable& list = DataModule1->tableMessageList;
    // A row that cannot be read leaves an empty node without data, which
    // shows nothing and deletes no row.
    try {
        list.SetRecNo(Index + 1);
        if (list.GetRecNo() != Index + 1) return;
        const std::string nick = list.FieldByName("nickName")->GetAsString();
        Node.SetText(nick);
        auto data = std::make_unique<TmyNodeData>();
        data->MessageKey = list.FieldByName("messageKey")->GetAsString();
        Node.Data = std::move(data);
        Node.ImageIndex = DataModule1->SenderIcon(nick);
    } catch (...) {
    }
}

int32_t TformChat::ListPositionOf(const std::string& MessageKey) {
    // Normally the newest row, on top. A row dated later (stored before
    // the clock was set back, or at the same instant) comes first, and the
    // node must take the row's place or every unread node below it would
    // read its neighbour's row.
    try {
        udb::TUdbTable& list = DataModule1->tableMessageList;
        data::TField* key = list.FieldByName("messageKey");
        int32_t at = 0;
        for (list.First(); !list.Eof(); list.Next(), ++at)
            if (key->GetAsString() == MessageKey) return at;
    } catch (...) {
    }
    return 0;
}

void TformChat::ShowMessageCount() {
    StatusBar1->SetPanelText(0, rtl::Format(Czech(" Počet zpráv: %d"), {TreeView1->Count()}));
}

// ---- closing ----

void TformChat::FormCloseQuery(bool& CanClose) {
    CanClose = rpActionsResource->rpActionSave1->AskSaveBeforeClose(*RichPaneEdit1);
}

void TformChat::FormClose() {
    Closing = true;
    // Two separate steps: a failure to empty the table must not keep the
    // connection open.
    try {
        if (DataModule1->tableConfiguration.FieldByName("isClearAllMessage")->GetAsBoolean())
            DataModule1->tableMessage.EmptyTable();
    } catch (...) {
    }
    try {
        clientXMLServer->Disconnect("");
    } catch (...) {
    }
    gui::TerminateApplication();
}

} // namespace chatapp
