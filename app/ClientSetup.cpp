/*
 * Builds the settings dialog and binds its edits and check boxes to the configuration table
 * through one data source, so no code here copies values between controls and fields. Both ways
 * out, the button and the closing of the dialog, go through ApplySettings, which checks the port,
 * posts the row and docks the main window's side panel. The table's module must exist before the
 * dialog is constructed, and the main window before settings are applied.
 */
#include "app/ClientSetup.h"

#include "app/ChatModules.h"
#include "app/ChatTexts.h"
#include "app/DataModule.h"
#include "app/FormChat.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

#include <algorithm>

namespace chatapp {

using texts::Czech;

namespace {

constexpr gui::TColor LabelPanelColor = 33023; // orange
constexpr int32_t RowHeight = 21;

// The digit test comes first and turns away signs and blanks, so "+80" fails; "0" and "65536" pass
// it but fall outside the range.
bool ValidPort(const std::string& Text) {
    int32_t port = 0;
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), ::isdigit) &&
           rtl::TryStrToInt(Text, port) && port >= 1 && port <= 65535;
}

} // namespace

TclientSetup::TclientSetup() {
    SetCaption(Czech(" Nastavení"));
    SetClientSize(261, 285);
    Position = gui::poScreenCenter;
    data::TDataSource* source = &DataModule1->dsConfiguration;
    // Label and edit share a fixed span, so edits end at 8 + 237 = 245 whatever the label width:
    // 110 leaves an edit of 127, 160 one of 77.
    auto row = [&](gui::TWinControl& Group, int32_t Top, const char* Label, const char* Field,
                   int32_t LabelWidth) {
        gui::PlaceControl<gui::TLabel>(Group, 8, Top + 3, LabelWidth, 16)->SetCaption(Czech(Label));
        auto* edit = gui::PlaceControl<TDBEdit>(Group, 8 + LabelWidth, Top, 237 - LabelWidth, 20);
        edit->SetDataSource(source);
        edit->SetDataField(Field);
        return edit;
    };
    gui::TGroupBox& server = AddGroup("Server", 4, 166);
    DBEdit1 = row(server, 18, "Host", "host", 110);
    DBEdit2 = row(server, 18 + RowHeight, "Port", "port", 110);
    DBEdit3 = row(server, 18 + 2 * RowHeight, "Jméno uživatele", "nickName", 110);
    DBEdit8 = row(server, 18 + 3 * RowHeight, "Doména - jméno", "domainName", 110);
    DBEdit5 = row(server, 18 + 4 * RowHeight, "Doména - heslo", "domainPassword", 110);
    DBEdit4 = row(server, 18 + 5 * RowHeight, "Místnost - jméno", "roomName", 110);
    // The seventh row starts at 18 + 6 * 21 = 144 and ends at 164, just inside the group's height
    // of 166; another row needs a taller group.
    DBEdit9 = row(server, 18 + 6 * RowHeight, "Místnost - heslo", "roomPassword", 110);
    gui::TGroupBox& client = AddGroup("Klient", 172, 88);
    DBEdit6 = row(client, 18, "Heslo pro šifrovanou komunikaci", "comPassword", 160);
    // Passwords are not shown on the screen.
    for (TDBEdit* secret : {DBEdit5, DBEdit9, DBEdit6})
        secret->SetPasswordChar('*');
    auto check = [&](int32_t Top, const char* Caption, const char* Field) {
        auto* box = gui::PlaceControl<TDBCheckBox>(client, 6, Top, 244, 17);
        box->SetCaption(Czech(Caption));
        box->SetDataSource(source);
        box->SetDataField(Field);
        return box;
    };
    DBCheckBox1 = check(40, "Smazat zprávu po odeslání", "isClearMessage");
    DBCheckBox2 = check(55, "Smazat všechny zprávy po ukončení aplikace", "isClearAllMessage");
    dbChbPanel = check(70, "Ovládací panel vpravo", "isPanelRight");
    SpeedButton2 = gui::PlaceControl<gui::TButton>(*this, 181, 262, 76, 21);
    SpeedButton2->SetCaption("Konec");
    SpeedButton2->OnClick = [this](gui::TButton&) { SpeedButton2Click(); };
}

gui::TGroupBox& TclientSetup::AddGroup(const char* Title, int32_t Top, int32_t Height) {
    auto* group = gui::PlaceControl<gui::TGroupBox>(*this, 4, Top, 253, Height);
    auto* label = gui::PlaceControl<gui::TPanel>(*group, 253 - 58, 2, 54, 14);
    label->SetCaption(Title);
    label->SetColor(LabelPanelColor);
    label->Font.SetColor(gui::clWhite);
    label->Font.SetStyle(gui::TFontStyles{gui::fsBold});
    return *group;
}

// FormClose runs however the modal loop ended, so after the button the settings are applied a
// second time.
void TclientSetup::Execute() {
    ShowModal();
    FormClose();
}

bool TclientSetup::ApplySettings() {
    udb::TUdbTable& table = DataModule1->tableConfiguration;
    // Only an edited port is checked, and before the move below, because that move would already
    // post it.
    if (DBEdit2->DataLink().IsModified() && !ValidPort(DBEdit2->GetText())) {
        gui::MessageService().MessageDlg(Czech("Port musí být celé číslo od 1 do 65535."),
                                         Czech(" Nastavení"), gui::mtError, gui::mbOK);
        return false;
    }
    // Moving on posts the pending edit (on an empty table: the first row).
    table.Next();
    formChat->DockSidePanel(table.FieldByName("isPanelRight")->GetAsBoolean());
    return true;
}

// A refused port leaves the modal result unset, so the dialog stays open for a correction.
void TclientSetup::SpeedButton2Click() {
    if (ApplySettings()) SetModalResult(gui::mrOk);
}

void TclientSetup::FormClose() {
    // The dialog is already closed here, so a refused port cannot be corrected; the row's pending
    // edit is dropped, along with other changes not yet posted.
    if (!ApplySettings()) DataModule1->tableConfiguration.Cancel();
}

} // namespace chatapp
