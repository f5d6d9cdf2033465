// A text control (an edit box or a memo) that shows and edits one field
// of the current record of a data source: typing starts editing the
// record (on an empty table that appends the first row) and the text is
// written into the field when the record is posted.
#pragma once

#include "platform/data/DataLinks.h"
#include "platform/data/Field.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/FlagGuard.h"

#include <string>

namespace chatapp {

template <class Control> class TDBTextControl : public Control {
public:
    TDBTextControl() {
        link_.OnDataChange = [this] { ShowField(); };
        link_.OnActiveChange = [this] { ShowField(); };
        link_.OnUpdateData = [this] { link_.Field()->SetAsString(this->GetText()); };
        this->OnChange = [this](Control&) { TextChanged(); };
    }
    void SetDataSource(data::TDataSource* Source) { link_.SetDataSource(Source); }
    void SetDataField(const std::string& Name) { link_.SetFieldName(Name); }
    data::TFieldDataLink& DataLink() { return link_; }

private:
    void Show(const std::string& Text) {
        showing_ = true;
        this->SetText(Text);
        showing_ = false;
    }
    void ShowField() {
        if (starting_) return;
        Show(link_.Field() ? link_.Field()->GetAsString() : std::string());
    }
    void TextChanged() {
        if (showing_) return;
        if (!link_.Editing()) {
            // Starting the edit shows the record again; the box keeps the
            // typed text with its caret instead, as if nothing was shown.
            bool started = false;
            {
                rtl::TFlagGuard starting(starting_);
                started = link_.Edit();
            }
            if (!started) return ShowField();
        }
        link_.Modified();
    }

    data::TFieldDataLink link_;
    bool showing_ = false;
    // While the record goes into editing.
    bool starting_ = false;
};

using TDBEdit = TDBTextControl<gui::TEdit>;
using TDBMemo = TDBTextControl<gui::TMemo>;

} // namespace chatapp
