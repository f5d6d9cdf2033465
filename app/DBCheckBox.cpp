/*
 * Three link callbacks and the click handler keep the box and its field in step.
 */
#include "app/DBCheckBox.h"

#include "platform/data/Field.h"

namespace chatapp {

TDBCheckBox::TDBCheckBox() {
    link_.OnDataChange = [this] { ShowField(); };
    link_.OnActiveChange = [this] { ShowField(); };
    link_.OnUpdateData = [this] { link_.Field()->SetAsBoolean(GetChecked()); };
    OnClick = [this](gui::TButtonControl&) { Clicked(); };
}

void TDBCheckBox::ShowField() {
    // With no field bound, the box shows unchecked.
    SetChecked(link_.Field() && link_.Field()->GetAsBoolean());
}

void TDBCheckBox::Clicked() {
    if (!link_.Editing()) {
        // Starting the edit shows the record again: the click is kept.
        const bool checked = GetChecked();
        // When the edit is refused, the field's value replaces the clicked state.
        if (!link_.Edit()) return ShowField();
        SetChecked(checked);
    }
    link_.Modified();
}

} // namespace chatapp
