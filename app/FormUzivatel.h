// The profile dialog over the current `users` row: the sender's name, the
// picture that marks the sender (chosen from the main window's sender
// pictures, stored at once) and a note. "Ulož" stores the note, gives
// every message of the sender in the list the chosen picture and stays on
// the profile's row; "Zavři" (and closing) leaves a note not stored
// pending in the table, for the next move of its cursor to store.
#pragma once

#include "app/DBTextControl.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Forms.h"

#include <string>

namespace chatapp {

class TformUzivatel : public gui::TForm {
public:
    TformUzivatel();
    ~TformUzivatel() override;

    // Shows the dialog modally on the current `users` row.
    void Execute();
    void dsUsersDataChange();
    void cbIkonaClick();
    void ntnUlozClick();
    void btnZavriClick();

    gui::TPanel *Label1, *DBText1;
    gui::TLabel *Label2, *Label3;
    gui::TComboBox* cbIkona;
    TDBMemo* DBMemo1;
    gui::TButton *ntnUloz, *btnZavri;
    data::TDataSource dsUsers;

private:
    void FormCreate();
};

} // namespace chatapp
