// Searching a table by field values: filling search keys through the
// framework's fields in the set-key state (a text longer than its field
// matches nothing, instead of being cut to a prefix that may match another
// row).
#include "udbDatabase.h"

#include "platform/data/TypedFields.h"
#include "platform/rtl/CodePage.h"

namespace udb {

namespace {

// Whether the field can hold the value at all.
bool FitsField(const data::TField& Field, const rtl::TVariant& Value) {
    if (Value.IsEmptyOrNull()) return true;
    switch (Field.DataType()) {
    case data::ftString:
        return static_cast<int64_t>(rtl::VarToStr(Value).size()) <= Field.GetSize();
    case data::ftWideString: {
        size_t length = Value.Type() == rtl::varOleStr
                            ? Value.RawOleString().size()
                            : rtl::AnsiToUnicode(rtl::VarToStr(Value)).size();
        return static_cast<int64_t>(length) <= Field.GetSize();
    }
    default:
        return true;
    }
}

} // namespace

TUdbBaseTable::TSetKeyScope::TSetKeyScope(TUdbBaseTable& Table, uint8_t Mode) : table_(Table) {
    state_ = table_.SetTempState(data::dsSetKey);
    table_.KeyMode = Mode;
}

TUdbBaseTable::TSetKeyScope::~TSetKeyScope() {
    table_.KeyMode = 0;
    table_.RestoreState(state_);
}

std::vector<data::TField*> TUdbBaseTable::CurrentIndexFields() {
    int32_t i = IndexDefs().IndexOf(CurrentIndexName);
    if (i < 0)
        RaiseUdbErrorFmt(UDBERR_NOSUCHINDEX, "TUdbTable.SetIndexFields",
                         UdbResString(SUdbIndexName), nullptr, {CurrentIndexName});
    std::vector<data::TField*> fields;
    GetFieldList(fields, IndexDefs().Items(i)->Fields);
    return fields;
}

bool TUdbBaseTable::AssignKeyValues(const std::vector<data::TField*>& Fields,
                                    const std::vector<rtl::TVariant>& Values) {
    for (size_t i = 0; i < Fields.size() && i < Values.size(); ++i) {
        if (!FitsField(*Fields[i], Values[i])) return false;
        Fields[i]->SetAsVariant(Values[i]);
    }
    return true;
}

} // namespace udb
