/*
 * Builds the login dialog in code, runs it modally and hands the typed texts back through the
 * caller's strings. The constructor lays out the controls, which the form owns while the public
 * members only point at them. ShowPasswordDialog makes a fresh form for each question, and
 * InstallLoginDialog puts it and an error box behind the engine's hooks.
 */
#include "udbPwDlg.h"

#include "db/udbDatabase.h"
#include "platform/gui/MessageService.h"

namespace udb {

namespace {
constexpr gui::TColor clMenu = static_cast<gui::TColor>(0xFF000004);

template <class T>
T* Place(TUdbPasswordDialog& form, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto control = std::make_unique<T>();
    control->SetBounds(left, top, width, height);
    // The pointer has to be taken before the move, which leaves control empty.
    T* placed = control.get();
    form.InsertControl(std::move(control));
    return placed;
}

gui::TEdit* PlaceEdit(TUdbPasswordDialog& form, int32_t top, char passwordChar) {
    gui::TEdit* edit = Place<gui::TEdit>(form, 128, top, 200, 21);
    edit->SetMaxLength(40);
    edit->SetPasswordChar(passwordChar);
    return edit;
}

// Each label sits 4 below the top of its edit, which centres 13 in a height of 21: (21 - 13) / 2 =
// 4.
gui::TLabel* PlaceLabel(TUdbPasswordDialog& form, int32_t top) {
    return Place<gui::TLabel>(form, 8, top, 112, 13);
}

// The colour is not put back on enabling, which is enough because each dialog is new and passes
// each edit here once.
void Enable(gui::TEdit& edit, bool enabled) {
    edit.SetEnabled(enabled);
    if (!enabled) edit.SetColor(clMenu);
}

// "/somewhere/data.udb" gives "data.udb"; a path without a slash comes back whole, and one ending
// in a slash gives an empty name.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

TUdbPasswordDialog::TUdbPasswordDialog() {
    SetCaption("Enter password");
    Position = gui::poScreenCenter;
    SetClientSize(336, 174);
    lblMasterKey = PlaceLabel(*this, 20);
    ebMasterKey = PlaceEdit(*this, 16, '*');
    lblUsername = PlaceLabel(*this, 56);
    ebUsername = PlaceEdit(*this, 52, 0);
    lblPassword = PlaceLabel(*this, 92);
    ebPassword = PlaceEdit(*this, 88, '*');
    OKButton = Place<gui::TButton>(*this, 168, 136, 75, 25);
    OKButton->SetCaption("&OK");
    OKButton->SetDefault(true);
    OKButton->ModalResult = gui::mrOk;
    CancelButton = Place<gui::TButton>(*this, 253, 136, 75, 25);
    CancelButton->SetCaption("Cancel");
    CancelButton->Cancel = true;
    CancelButton->ModalResult = gui::mrCancel;
}

bool ShowPasswordDialog(const std::string& DatabaseName, int32_t Flags, std::string& MasterKey,
                        std::string& Password, std::string& UserName) {
    TUdbPasswordDialog dialog;
    dialog.lblMasterKey->SetCaption("Database Password:");
    dialog.lblUsername->SetCaption("User name:");
    dialog.lblPassword->SetCaption("User Password:");
    dialog.ebMasterKey->SetText(MasterKey);
    dialog.ebUsername->SetText(UserName);
    dialog.ebPassword->SetText(Password);
    Enable(*dialog.ebMasterKey, (Flags & 1) != 0);
    Enable(*dialog.ebUsername, (Flags & 2) != 0);
    Enable(*dialog.ebPassword, (Flags & 2) != 0);
    dialog.SetCaption("Database Login - " + FileNamePart(DatabaseName));
    // This must follow the Enable calls, since it asks which edit is on. With Flags 3 the master
    // key gets the focus, with 2 the password.
    dialog.ActiveControl =
        dialog.ebMasterKey->GetEnabled() ? dialog.ebMasterKey : dialog.ebPassword;
    if (dialog.ShowModal() != gui::mrOk) return false;
    // Disabled edits are read as well: they still hold the text put in above, so a value that was
    // not asked for is handed back too.
    UserName = dialog.ebUsername->GetText();
    Password = dialog.ebPassword->GetText();
    MasterKey = dialog.ebMasterKey->GetText();
    return true;
}

void InstallLoginDialog() {
    ShowLoginDialog = ShowPasswordDialog;
    ShowLoginError = [](const std::string& Message) {
        // The service is looked up at each error, so one set after the installation is still used.
        gui::MessageService().MessageDlg(Message, "", gui::mtError, gui::mbOK);
    };
}

} // namespace udb
