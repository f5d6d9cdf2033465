// Searching a table by field values: search keys filled through the
// framework's fields (a text longer than its field matches nothing, rather
// than a prefix that another row may have), Locate and Lookup, which search
// the index that leads with the most of the searched fields and scan on
// from there, and the framework's FindFirst, FindNext and their kin.
#include "udbDatabase.h"

#include "platform/data/TypedFields.h"
#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <cstring>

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

// ---- Locate and Lookup ----

namespace {

bool IsTextField(const data::TField& Field) {
    return Field.DataType() == data::ftString || Field.DataType() == data::ftWideString;
}

bool ListsName(const std::string& FieldNames, const std::string& Name) {
    for (const std::string& name : data::SplitFieldNames(FieldNames))
        if (rtl::AnsiSameText(name, Name)) return true;
    return false;
}

} // namespace

bool TUdbBaseTable::LocateRecord(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                                 bool MoveTo, data::TLocateOptions Options) {
    CheckBrowseMode();
    CursorPosChanged();
    std::vector<data::TField*> fields;
    GetFieldList(fields, KeyFields);
    std::vector<rtl::TVariant> values;
    if (fields.size() == 1)
        values.push_back(KeyValues);
    else
        for (size_t i = 0; i < fields.size(); ++i)
            values.push_back(rtl::VarArrayGet(KeyValues, static_cast<int32_t>(i)));
    std::vector<int32_t> lookup;
    for (data::TField* field : fields) {
        if (field->FieldKind != data::fkData)
            RaiseUdbError(UDBERR_INVALIDFIELDTYPE, "TUdbBaseTable.LocateRecord", field->FieldName);
        lookup.push_back(PhysicalField(*field));
    }

    // The values go into FilterBuffer through the fields, as the framework
    // converts them.
    bool fits;
    {
        TTempStateScope filterState(*this, data::dsFilter);
        ClearRecord(FilterBuffer.data());
        fits = AssignKeyValues(fields, values);
    }
    if (!fits) return false;

    // The index whose leading fields are most of the lookup fields, in
    // order; one on exactly those fields at once.
    const bool caseInsensitive = Options.Contains(data::loCaseInsensitive);
    std::string indexName = CurrentIndexName;
    size_t best = 0;
    for (int32_t i = 0; i < IndexDefs().Count(); ++i) {
        const data::TIndexDef& def = *IndexDefs().Items(i);
        std::vector<std::string> keys = data::SplitFieldNames(def.Fields);
        size_t count = 0;
        while (count < fields.size() && count < keys.size() &&
               rtl::AnsiSameText(keys[count], fields[count]->FieldName) &&
               (!caseInsensitive || !IsTextField(*fields[count]) ||
                def.Options.Contains(data::ixCaseInsensitive) ||
                ListsName(def.CaseInsFields, keys[count])))
            ++count;
        if (count == fields.size() && keys.size() == fields.size()) {
            indexName = def.Name;
            break;
        }
        if (count > best) {
            best = count;
            indexName = def.Name;
        }
    }
    return DoLocate(indexName, FilterBuffer.data(), MoveTo, Options, lookup, ScratchBuffer.data());
}

bool TUdbBaseTable::DoLocate(const std::string& IndexName, const uint8_t* SearchBuffer, bool MoveTo,
                             data::TLocateOptions Options, const std::vector<int32_t>& LookupFields,
                             uint8_t* ResultBuffer) {
    const char* caller = "TUdbDataSet.DoLocate";
    TTableLock lock(*this, false);
    TIndexItem& index = IndexNamed(IndexName, caller);
    TIndexItem& current = CurrentIndex(caller);
    const bool caseInsensitive = Options.Contains(data::loCaseInsensitive);

    // The search fields: the lookup fields that lead the index's key, in
    // key order, then the others. A text field leads only when the index
    // compares it as the search does: an index that ignores case cannot
    // tell where a case-sensitive match would end, and the other way round.
    TSearchFields search;
    std::vector<bool> used(LookupFields.size(), false);
    int32_t prefix = 0;
    for (; prefix < index.KeyFields.Count(); ++prefix) {
        const TKeyFieldItem& key = *index.KeyFields.Items(prefix);
        auto at = std::find(LookupFields.begin(), LookupFields.end(), key.LinkedFieldIndex);
        if (key.LinkedFieldIndex < 0 || at == LookupFields.end()) break;
        if (key.IsText() && key.CaseInsensitive != caseInsensitive) break;
        auto& item = static_cast<TSearchFieldItem&>(*search.Add());
        item.Assign(FieldAt(key.LinkedFieldIndex, caller));
        item.InIndex = true;
        item.Descending = key.Descending;
        used[static_cast<size_t>(at - LookupFields.begin())] = true;
    }
    for (size_t i = 0; i < LookupFields.size(); ++i) {
        if (used[i]) continue;
        search.Add()->Assign(FieldAt(LookupFields[i], caller));
    }

    // Start at the first key not below the prefix values (the rest of the
    // key at its lowest); within an active range on the current index at
    // its start at the earliest.
    TForceList force(static_cast<size_t>(index.KeyFields.Count()), 0);
    std::fill(force.begin(), force.begin() + prefix, 1);
    index.SetKeyFromRecord(SearchBuffer, TableDef.RecordSize, &force);
    bool more = index.SearchKey(smGreaterOrEqual) == 0;
    const bool ranged = RangeActive && &index == &current;
    if (RangeActive && !RangeNotEmpty) return false;
    if (more && ranged &&
        index.CompareKeys(RangeKey[0].data(), index.GetCurrentKeyBuf(), nullptr, &RangeModes[0]) >
            0) {
        index.SetKeyFromEntry(RangeKey[0].data(), &RangeModes[0]);
        more = index.SearchKey(smGreaterOrEqual) == 0;
    }
    std::vector<uint8_t> currentKey(static_cast<size_t>(current.MaximumKeySize) + 1);
    for (; more; more = index.Next()) {
        if (ranged && index.CompareKeys(RangeKey[1].data(), index.GetCurrentKeyBuf(), nullptr,
                                        &RangeModes[1]) < 0)
            return false;
        uint32_t address = index.GetRecordAddress();
        if (address == 0) continue;
        ReadRecordAt(address, ResultBuffer);
        if (RangeActive && !ranged) {
            // Searched in another index: the row must lie in the range of
            // the current one.
            current.BuildEntryFromRecord(currentKey.data(), ResultBuffer, TableDef.RecordSize);
            if (current.CompareKeys(RangeKey[0].data(), currentKey.data(), nullptr,
                                    &RangeModes[0]) > 0 ||
                current.CompareKeys(RangeKey[1].data(), currentKey.data(), nullptr,
                                    &RangeModes[1]) < 0)
                continue;
        }
        int32_t position;
        int sign = InternalCompareRecords(ResultBuffer, SearchBuffer, position, caseInsensitive,
                                          Options.Contains(data::loPartialKey), search);
        // Under a filter only the rows it accepts are found.
        if (sign == 0 && FilterMgr.Active) {
            if (!FilterMgr.IsAccepted(address)) continue;
            HoldKeptEntries(address, ResultBuffer);
        }
        if (sign == 0) {
            SetTrailer(ResultBuffer, address, 0, 0);
            if (MoveTo) SetToRecord(address, nullptr, true, false);
            return true;
        }
        // Past the prefix values: no later key can have them.
        if (sign > 0 && position < prefix) return false;
    }
    return false;
}

bool TUdbBaseTable::Locate(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                           data::TLocateOptions Options) {
    CheckActive();
    DoBeforeScroll();
    bool found = LocateRecord(KeyFields, KeyValues, true, Options);
    if (found) {
        PendingMove = 1;
        Resync({data::rmExact, data::rmCenter});
        DoAfterScroll();
    }
    return found;
}

rtl::TVariant TUdbBaseTable::Lookup(const std::string& KeyFields, const rtl::TVariant& KeyValues,
                                    const std::string& ResultFields) {
    CheckActive();
    if (!LocateRecord(KeyFields, KeyValues, false, {})) return rtl::TVariant::Null();
    // The found record is read through the fields from FilterBuffer, with
    // its calculated fields.
    std::memcpy(FilterBuffer.data(), ScratchBuffer.data(), static_cast<size_t>(RecBufSize));
    CalculateFields(FilterBuffer.data());
    TTempStateScope filterState(*this, data::dsFilter);
    return GetFieldValues(ResultFields);
}

// ---- the framework's searches ----

bool TUdbBaseTable::FindRecord(bool Restart, bool GoForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    UpdateCursorPos();
    CursorPosChanged();
    // The search goes by the filter also when the table is not filtered.
    const bool temporary = !GetFiltered();
    if (temporary) InternalSetFilter();
    bool found;
    try {
        found = Restart ? (GoForward ? MoveFirst() : MoveLast())
                        : (GoForward ? MoveNext() : MovePrior());
    } catch (...) {
        if (temporary) DropFilter();
        throw;
    }
    if (temporary) DropFilter();
    if (!found) return false;
    SetFound(true);
    PendingMove = 1;
    Resync({data::rmExact, data::rmCenter});
    DoAfterScroll();
    return true;
}

} // namespace udb
