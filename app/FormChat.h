// The main window: the message list, the editor of the message to send,
// the viewer of the selected message, the connection panel with its
// buttons, recipient box and cipher check box, the status bar, the menus
// and the notification icon. It drives the connection through its
// commands and follows it through the twelve connection handlers, and it
// decides what closing means (in tray mode the close box only hides it).
// Sending, receiving and the message list are in FormChatMessages.cpp, the
// version check and the About box in FormChatNews.cpp, the editing pane
// (tool bars, editing menus, ruler, font boxes, links) in
// FormChatEditing.cpp.
#pragma once

#include "cipher/McClass.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/Timer.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/TreeView.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/popup/RPAPopupMenu.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/RPStyle.h"
#include "richtext/xml/RPXMLEditPane.h"
#include "richtext/xml/RPXMLViewPane.h"
#include "richtext/xml/RichPaneXML.h"

#include <string>

namespace ruler {
class TRPRuler;
class TRulerControl;
} // namespace ruler

namespace richtext {
class TrvAction;
class TrvActionCustomColor;
} // namespace richtext

namespace chatapp {

// The control the message editor and the viewer are made of.
using TMessageEditControl = richtext::TRichPaneEdit;

// The data object of a message-list node: the key of the node's row.
class TmyNodeData : public gui::TTreeNodeData {
public:
    std::string MessageKey;
};

// The style sheets of the editor and the viewer; a base of the window, so
// that they outlive the controls that use them.
struct TformChatStyles {
    TformChatStyles();
    richtext::TRPStyle RPStyle1;
    richtext::TRPStyle RPStyle2;
};

class TNewsCheckThread;

class TformChat : public TformChatStyles, public gui::TForm {
public:
    // Builds the window (FormCreate); it ends hidden in tray mode. Needs
    // the tables (DataModule1); the connection may come later.
    TformChat();
    ~TformChat() override; // FormDestroy

    // Connection panel and menu commands.
    void btnConnectClick();
    void menuConnectClick() { btnConnectClick(); }
    void btnDisconnectClick();
    void menuDisconnectClick() { btnDisconnectClick(); }
    void btnMenuClick();
    void panelMenuClick();
    // Tray menu.
    void Obnovitaplikaci1Click();
    void Skrtchat1Click();
    void Runtray1Click() { AddTrayIcon(); }
    void Runnormal1Click() { RemoveTrayIcon(); }
    void Ukonit1Click() { Close(); }
    void mitExitClick() { Close(); }

    // Into tray mode (the icon shown, the window hidden), where the
    // desktop has a notification area; out of it again.
    void AddTrayIcon();
    void RemoveTrayIcon();
    // A click on the notification icon.
    void WMTrayIcon(gui::TTrayButton Button, gui::TPoint ScreenPos);
    // The close box: hides the window in tray mode, else closes it.
    void WMSysCommandClose();
    // The platform's default beep for a new message (the sender is unused).
    void SignalNewMessage(const std::string& SentFrom);

    // Sends the editor's document to the room or to the chosen user.
    void btnSendClick();
    void menuOdeslatZpravuClick() { btnSendClick(); }
    // Every received message, private or to the room: deciphered, checked,
    // stored, listed on top and shown.
    void ReceiveMessage(std::string Text, const std::string& SentFrom);
    // The message list's commands.
    void Smazatzprvu1Click();
    void Smazatvechnyzprvy1Click();
    void Koprovattext1Click();
    void Pidatuivateledodatabze1Click();
    // A click on a link of the shown message.
    void rpeMessageJump(int32_t JumpId);

    // The version check, once, after the timer; the news commands.
    void timerNovinkyTimer();
    void CheckNews();
    void btnVersionClick();
    void Lastversion1Click();
    void Oaplikaci1Click();
    // Where the version query goes and the news document lies; the
    // build's setting unless a test points them elsewhere.
    std::string NewsQueryUrl;
    std::string NewsDocumentUrl;
    // What the last rejected message's check said (empty when none was).
    std::string LastRejection;

    // The message list's side: right, else left.
    void DockSidePanel(bool Right);
    // The looks of the connection: buttons, status panels, recipient box.
    void SetNotConnectedState();
    void SetConnectedState();

    // ---- the editing pane ----
    // The editor's file changed (New, Open, Save, Save As): the print
    // title and the caption follow its name, " (*)" marking a new one.
    void DocumentFileChange(richtext::TrvAction& Sender, const std::string& FileName, bool IsNew);
    // A colour action's picker opened or closed: its tool button is
    // pressed meanwhile.
    void ColorPickerShow(richtext::TrvActionCustomColor& Sender);
    void ColorPickerHide(richtext::TrvActionCustomColor& Sender);
    // The font boxes: applying a chosen name or size, Enter in either box,
    // and following the caret's text style.
    void cmbFontClick();
    void cmbFontSizeClick();
    void cmbKeyPress(gui::TComboBox& Sender, char16_t& Key);
    void RichPaneEdit1CurTextStyleChanged();
    // Links in the editor: a typed address becomes one at Space or Enter,
    // a click opens it, and they keep their targets as tag texts.
    void RichPaneEdit1KeyDown(uint16_t& Key);
    void RichPaneEdit1Jump(int32_t JumpId);
    void RichPaneEdit1ReadHyperlink(const std::string& Target, richtext::TRPLoadFormat DocFormat,
                                    int32_t& StyleNo, richtext::TRPTag& ItemTag);
    void RichPaneEdit1WriteHyperlink(richtext::TCustomRPData& RPData, int32_t ItemNo,
                                     std::string& Target);
    // The drop-down arrow of the Insert Table button: the size picker.
    void pmFakeDropDownPopup();
    void RPAControlPanel1MarginsChanged();
    // The application's hint stands in the status bar in place of its
    // panels while it is not empty.
    void RPAControlPanel1Download(const std::string& Source);

    bool TrayMode = false;
    bool Closing = false;
    bool SyncingFontBoxes = false;

    // Components, as the window's layout names them.
    gui::TMainMenu* MainMenu1;
    gui::TMenuItem* mitFile;
    gui::TMenuItem* mitExit;
    gui::TMenuItem* mitEdit;
    gui::TMenuItem* mitPara;
    gui::TMenuItem* mitFont;
    gui::TMenuItem* mitFontStyle;
    gui::TMenuItem* mitFontSize;
    gui::TMenuItem* mitFormat;
    gui::TMenuItem* mitInsert;
    gui::TMenuItem* mitTable;
    gui::TMenuItem* mitTableSelect;
    gui::TMenuItem* mitTableAlignCellContents;
    gui::TMenuItem* mitTableCellBorders;
    gui::TCoolBar* CoolBar1;
    gui::TToolBar* ToolBar1;        // Main
    gui::TToolBar* ToolBar2;        // Formatting
    gui::TToolBar* ToolBar3;        // Table
    gui::TToolBar* ToolBar4;        // Cell Borders
    gui::TToolButton* ToolButton12; // Insert Table, with the size picker
    gui::TToolButton* ToolButton36; // Text Colour
    gui::TToolButton* ToolButton38; // Text Background Colour
    gui::TToolButton* ToolButton39; // Paragraph Background Colour
    richtext::TRPFontComboBox* cmbFont;
    richtext::TRPFontSizeComboBox* cmbFontSize;
    gui::TPopupMenu pmFakeDropDown;
    // The ruler above the editor, in its window.
    ruler::TRulerControl* RulerControl1;
    ruler::TRPRuler* RPRuler1;
    gui::TMenuItem* Kominukace1;
    gui::TMenuItem* menuConnect;
    gui::TMenuItem* menuDisconnect;
    gui::TMenuItem* menuOdeslatZpravu;
    gui::TMenuItem* Jakzaitpracovat1;
    gui::TMenuItem* Oaplikaci1;
    gui::TMenuItem* Smazatzprvu1;
    gui::TMenuItem* Smazatvechnyzprvy1;
    gui::TMenuItem* Koprovattext1;
    gui::TMenuItem* Pidatuivateledodatabze1;
    gui::TMenuItem* Lastversion1;
    gui::TPanel* panelBok;
    gui::TSplitter* splitterSvisly;
    gui::TTreeView* TreeView1;
    gui::TPanel* panelObsah;
    TMessageEditControl* RichPaneEdit1;
    gui::TSplitter* splitterVodorovny;
    gui::TPanel* panelSpodni;
    TMessageEditControl* rpeMessage;
    gui::TPanel* panelZprava;
    gui::TPanel* panelNastroj;
    gui::TButton* btnConnect;
    gui::TButton* btnSend;
    gui::TButton* btnDisconnect;
    gui::TButton* btnNastaveniKlienta;
    gui::TButton* btnMenu;
    gui::TButton* btnVersion;
    gui::TComboBox* cbClient;
    gui::TCheckBox* chbSifrovat;
    gui::TStatusBar* StatusBar1;
    gui::TPanel* panelMenu;
    gui::TPopupMenu PopupMenu1;
    gui::TPopupMenu PopupMenuTray;
    gui::TMenuItem* Obnovitaplikaci1;
    gui::TMenuItem* Skrtchat1;
    gui::TMenuItem* Runtray1;
    gui::TMenuItem* Runnormal1;
    gui::TMenuItem* Ukonit1;
    gui::TTrayIcon TrayIcon;
    // The pictures that mark senders.
    gui::TImageList imageListBullets;
    gui::TTimer timerNovinky;
    cipher::TMcRijndael McRijndael1;
    // The writer of the editor's document and the reader of the viewer's.
    richtext::TRichPaneXML xml;
    richtext::TRichPaneXML xml2;
    // The editing actions' shared settings, the editor's context menu, the
    // print component and the colour dialog the actions use.
    richtext::TRPPrint RPPrint1{gui::Printer()};
    gui::TColorDialog ColorDialog1;
    richtext::TRPAControlPanel RPAControlPanel1;
    richtext::TRPAPopupMenu RPAPopupMenu1;

private:
    void CreateComponents();
    void CreateMenus();
    // The editing pane (FormChatEditing.cpp).
    void CreateEditingPane();
    void CreateToolBars();
    void CreateEditingMenus();
    void BindEditor();
    // The handlers that would outlive the window are taken back.
    void UnbindEditor();
    void ApplyMinimumSize();
    void ArrangeControls();
    void LocalizeUI();
    void FillMessageList();
    // Gives an unread list node the sender, key and picture of the row at
    // its position in the list's order.
    void ReadListNode(gui::TTreeNode& Node, int32_t Index);
    int32_t ListPositionOf(const std::string& MessageKey);
    // Status panel 0: the number of messages listed.
    void ShowMessageCount();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void SetUpMessageComponents();
    // The list's events.
    void TreeView1Deletion(gui::TTreeNode& Node);
    void TreeView1Change(gui::TTreeNode* Node);
    // The viewer and its line follow the current row of the message table.
    void ShowCurrentMessage();
    // Reads a body into the viewer from the viewer's own tag mode: a body
    // without "stringtags" keeps the mode it finds, so that a message then
    // shows the same whichever message was shown before it.
    void LoadIntoViewer(const std::string& Body);
    // A received message that is not kept: the viewer shows again the
    // message it showed before, and the line under it names the sender
    // and the reason (also kept in LastRejection).
    void RefuseMessage(const std::string& SentFrom, const std::string& Reason);
    // Writes the refusal line for the line's width: a nick name too wide
    // to leave the reason in sight loses its middle to "…".
    void ShowRefusalLine();
    // The refusal the line tells of, while it tells of one.
    bool refusalShown_ = false;
    std::string refusedFrom_;
    std::string refusedReason_;
    // The recipient of a private message, or empty when the box names none.
    std::string ChosenRecipient() const;
    std::string Setting(const char* Name) const;

    void FocusEditorFromFontBox();
    // Set while the pane itself moves the focus from a font box or refills
    // the size list, which the boxes' handlers then ignore.
    bool fontBoxEcho_ = false;
    // What the font boxes were given to show for the caret: leaving a box
    // applies its text only when the user changed it.
    std::string shownFontName_;
    std::string shownFontSize_;
    // The colour button held down while its picker is open.
    gui::TToolButton* pickerButton_ = nullptr;
    std::unique_ptr<richtext::TRPXMLEditPane> editorPane_;
    std::unique_ptr<richtext::TRPXMLViewPane> viewerPane_;
    std::string shownKey_;            // the row the viewer shows
    bool viewerTagsAreTexts_ = false; // the viewer's tag mode as it was made
    std::unique_ptr<TNewsCheckThread> newsCheck_;

    bool panelRight_ = false;
    int32_t panelBokWidth_ = 150;
    int32_t panelSpodniHeight_ = 170;
};

} // namespace chatapp
