// The settings dialog over the `configuration` row: the server's address
// and the names and passwords the client logs in with (group "Server"),
// the pass phrase of enciphered messages and the client's switches (group
// "Klient"). However it is closed, the edit is posted and the message
// list docks on the chosen side; a port that is no number from 1 to 65535
// is refused with a message and never reaches the row.
#pragma once

#include "app/DBCheckBox.h"
#include "app/DBTextControl.h"
#include "platform/gui/Forms.h"

namespace chatapp {

class TclientSetup : public gui::TForm {
public:
    TclientSetup();

    // Shows the dialog modally, then applies what it holds (FormClose).
    void Execute();
    // Posts the pending edit and docks the message list; False (with a
    // message) when the port is not valid, the edit then still pending.
    bool ApplySettings();
    // "Konec": applies and, when that succeeds, ends the dialog.
    void SpeedButton2Click();
    // After the dialog: applies, or drops an edit that cannot be stored.
    void FormClose();

    TDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit8, *DBEdit5, *DBEdit4, *DBEdit9, *DBEdit6;
    TDBCheckBox *DBCheckBox1, *DBCheckBox2, *dbChbPanel;
    gui::TButton* SpeedButton2;

private:
    gui::TGroupBox& AddGroup(const char* Title, int32_t Top, int32_t Height);
};

} // namespace chatapp
