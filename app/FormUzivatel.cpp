/*
 * Edits the current row of the users table: its icon number and note, under the sender's name. The
 * table's cursor is the shared state: the data source reports changes to dsUsersDataChange, which
 * refreshes the name and the icon box, while the memo is bound to the note field. DataModule1 and
 * formChat must exist before the dialog is constructed, because the constructor uses both.
 */
#include "app/FormUzivatel.h"

#include "app/ChatModules.h"
#include "app/ChatTexts.h"
#include "app/DataModule.h"
#include "app/FormChat.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/TreeView.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

namespace chatapp {

using texts::Czech;

namespace {

bool Editing(const data::TDataSet& Table) {
    return Table.State() == data::dsEdit || Table.State() == data::dsInsert;
}

gui::TPanel* PlaceCaption(gui::TWinControl& Parent, int32_t Left, int32_t Width,
                          gui::TColor Color) {
    auto* caption = gui::PlaceControl<gui::TPanel>(Parent, Left, 8, Width, 18);
    caption->Font.SetName("Arial");
    caption->Font.SetStyle(gui::TFontStyles{gui::fsBold});
    caption->Font.SetColor(Color);
    return caption;
}

} // namespace

TformUzivatel::TformUzivatel() {
    SetCaption(Czech(" Profil klienta"));
    SetClientSize(314, 224);
    Position = gui::poScreenCenter;
    Label1 = PlaceCaption(*this, 8, 60, gui::clWindowText);
    Label1->SetCaption("Klient:");
    DBText1 = PlaceCaption(*this, 72, 234, gui::clRed);
    Label2 = gui::PlaceControl<gui::TLabel>(*this, 8, 34, 120, 16);
    Label2->SetCaption(Czech("Použitá ikona"));
    cbIkona = gui::PlaceControl<gui::TComboBox>(*this, 8, 52, 80, 22);
    cbIkona->SetStyle(gui::csDropDownList);
    cbIkona->OnClick = [this](gui::TComboBox&) { cbIkonaClick(); };
    Label3 = gui::PlaceControl<gui::TLabel>(*this, 8, 80, 120, 16);
    Label3->SetCaption(Czech("Poznámka"));
    DBMemo1 = gui::PlaceControl<TDBMemo>(*this, 8, 98, 298, 88);
    ntnUloz = gui::PlaceControl<gui::TButton>(*this, 150, 194, 75, 24);
    ntnUloz->SetCaption(Czech("Ulož"));
    ntnUloz->OnClick = [this](gui::TButton&) { ntnUlozClick(); };
    btnZavri = gui::PlaceControl<gui::TButton>(*this, 231, 194, 75, 24);
    btnZavri->SetCaption(Czech("Zavři"));
    btnZavri->OnClick = [this](gui::TButton&) { btnZavriClick(); };
    // Set only after DBText1 and cbIkona exist, since the handler writes to both.
    dsUsers.OnDataChange = [this](data::TDataSource&, data::TField*) { dsUsersDataChange(); };
    dsUsers.SetDataSet(&DataModule1->tableUsers);
    DBMemo1->SetDataSource(&dsUsers);
    DBMemo1->SetDataField("note");
    FormCreate();
}

// The memo lets go of dsUsers before dsUsers lets go of the table. This must happen here, as
// dsUsers is a member and is destroyed before the base form.
TformUzivatel::~TformUzivatel() {
    DBMemo1->SetDataSource(nullptr);
    dsUsers.SetDataSet(nullptr);
}

void TformUzivatel::FormCreate() {
    const gui::TImageList& pictures = formChat->imageListBullets;
    for (int32_t i = 0; i < pictures.Count(); ++i) {
        // An item is added even when its picture cannot be read, so item index and icon number
        // stay equal: if picture 2 fails, item 3 still stands for icon 3.
        cbIkona->Items().Add("");
        gui::TBitmap picture;
        if (pictures.GetBitmap(i, picture)) cbIkona->SetItemPicture(i, picture);
    }
    cbIkona->SetItemIndex(0);
    dsUsersDataChange();
}

void TformUzivatel::Execute() {
    // A note left unsaved stays pending in the table: the next move of the
    // cursor (another profile, "Ulož") stores it.
    ShowModal();
}

void TformUzivatel::dsUsersDataChange() {
    udb::TUdbTable& users = DataModule1->tableUsers;
    // A change reported while cbIkonaClick is between Edit and reading the box would otherwise put
    // the old icon back. With an empty table there is no row to read.
    if (Editing(users) || users.IsEmpty()) return;
    DBText1->SetCaption(users.FieldByName("nickName")->GetAsString());
    cbIkona->SetItemIndex(users.FieldByName("icon")->GetAsInteger());
}

void TformUzivatel::cbIkonaClick() {
    udb::TUdbTable& users = DataModule1->tableUsers;
    // A pending note may already have the row in edit; Edit is then skipped and the Post below
    // stores the note together with the icon.
    if (!Editing(users)) users.Edit();
    users.FieldByName("icon")->SetAsInteger(cbIkona->GetItemIndex());
    users.Post();
}

void TformUzivatel::ntnUlozClick() {
    udb::TUdbTable& users = DataModule1->tableUsers;
    // Read before Next moves the cursor, because the final SeekKey needs this name to return to
    // the row.
    const std::string profile = users.FieldByName("nickName")->GetAsString();
    // Moving on posts the note.
    users.Next();
    gui::TTreeView& list = *formChat->TreeView1;
    // Nodes not read yet take the picture when they are.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (gui::TTreeNode* node = list.ReadItem(i))
            node->ImageIndex = DataModule1->SenderIcon(node->GetText());
    list.Repaint();
    // Back on the profile's row, so that further edits stay this sender's.
    users.SeekKey({profile});
}

void TformUzivatel::btnZavriClick() {
    SetModalResult(gui::mrCancel);
}

} // namespace chatapp
