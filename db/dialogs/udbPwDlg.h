// The database login dialog: the database password, the user name and the
// user password, shown through the platform's dialog service when a
// connection needs them and no BeforeLogin handler gives them. Kept out of
// the engine, which only calls the hooks this library installs.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdControls.h"

#include <cstdint>
#include <string>

namespace udb {

class TUdbPasswordDialog : public gui::TForm {
public:
    TUdbPasswordDialog();

    gui::TLabel* lblMasterKey;
    gui::TLabel* lblUsername;
    gui::TLabel* lblPassword;
    gui::TEdit* ebMasterKey;
    gui::TEdit* ebUsername;
    gui::TEdit* ebPassword;
    gui::TButton* OKButton;
    gui::TButton* CancelButton;
};

// Flags bit 0 enables the master key, bit 1 the user name and password.
// On OK the three values take the edits' texts and the answer is true;
// otherwise they stay as they were.
bool ShowPasswordDialog(const std::string& DatabaseName, int32_t Flags, std::string& MasterKey,
                        std::string& Password, std::string& UserName);

// Makes connections ask through the dialog and show a failed logon's
// message in an error box.
void InstallLoginDialog();

} // namespace udb
