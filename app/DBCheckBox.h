// A check box bound to a Boolean field of the current record of a data
// source: a click starts editing the record and the state is written into
// the field when the record is posted.
#pragma once

#include "platform/data/DataLinks.h"
#include "platform/gui/StdControls.h"

#include <string>

namespace chatapp {

class TDBCheckBox : public gui::TCheckBox {
public:
    TDBCheckBox();
    void SetDataSource(data::TDataSource* Source) { link_.SetDataSource(Source); }
    void SetDataField(const std::string& Name) { link_.SetFieldName(Name); }

private:
    void ShowField();
    void Clicked();

    data::TFieldDataLink link_;
};

} // namespace chatapp
