// The optimiser's side of the indexes: the table's indexes as the optimiser
// sees them, and the seeks that turn one condition on an index's first key
// field into the list of records that satisfy it. Every seek walks from one
// end of its run of keys toward the other, so equal keys are never missed.
#include "udbFilterOptimizer.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"

namespace udb {

// ---- Index queries ----

RTL_DEFINE_CLASS(TIndexQueryItem, rtl::TCollectionItem);

TIndexQueryItem* TIndexQueryMgr::AddIndex(const TKeyFields& keyFields, const std::string& indexName,
                                          TBTree* tree) {
    auto* item = static_cast<TIndexQueryItem*>(Add());
    item->KeyFields = &keyFields;
    item->IndexName = indexName;
    item->DataInterface = std::make_unique<TIndexDataInterface>(tree, indexName);
    return item;
}

TIndexQueryItem* TIndexQueryMgr::FindIndexForFields(const std::vector<std::string>& names,
                                                    bool caseInsensitive) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TIndexQueryItem* item = Items(i);
        const TKeyFields& keys = *item->KeyFields;
        if (keys.Count() < static_cast<int32_t>(names.size())) continue;
        bool fits = true;
        for (size_t k = 0; k < names.size() && fits; ++k) {
            const TKeyFieldItem& key = *keys.Items(static_cast<int32_t>(k));
            fits = rtl::AnsiSameText(key.FieldName, names[k]) &&
                   (!key.IsText() || key.CaseInsensitive == caseInsensitive);
        }
        if (fits) return item;
    }
    return nullptr;
}

// ---- Seeks ----

bool TIndexDataInterface::Descending() const {
    return Tree->KeyFields.Count() > 0 && Tree->KeyFields.Items(0)->Descending;
}

int32_t TIndexDataInterface::MapRelOpToSearchType(TUdbExprOperator op, bool descending) {
    int32_t mode;
    switch (op) {
    case coGT:
    case coNOTBLANK:
        mode = smGreater;
        break;
    case coLT:
        mode = smLess;
        break;
    case coGE:
        mode = smGreaterOrEqual;
        break;
    case coISBLANK:
    case coEQ:
    case coNE:
    case coLE:
    case coLIKE:
    case coIN:
        mode = smLessOrEqual;
        break;
    default:
        RaiseUdbError(UDBERR_INTERNAL, "TIndexDataInterface.MapRelOpToSearchType",
                      "Unexpected seek type in Internal Find");
    }
    if (!descending || op == coEQ || op == coIN) return mode;
    switch (mode) {
    case smLess:
        return smGreater;
    case smGreater:
        return smLess;
    case smLessOrEqual:
        return smGreaterOrEqual;
    default:
        return smLessOrEqual;
    }
}

void TIndexDataInterface::SetSearchKey(int32_t force, const rtl::TVariant& value) {
    TForceList forces(Tree->KeyFields.Count(), force);
    if (!forces.empty()) forces[0] = 1;
    Tree->SetKeyFromVariants({value}, &forces);
}

std::string TIndexDataInterface::MakeUpperBound(const std::string& prefix) const {
    const size_t size = static_cast<size_t>(Tree->KeyFields.Items(0)->FieldSize);
    std::string bound = prefix;
    if (bound.size() < size) bound.append(size - bound.size(), '\xFF');
    return bound;
}

void TIndexDataInterface::CollectBetween(const TBound& start, const TBound& end,
                                         TCompoundList& records) {
    // The end first: the last entry of the run, whatever follows it.
    SetSearchKey(end.Force, end.Key);
    if (Tree->SearchKey(end.Mode) != 0) return;
    const uint32_t endAddress = Tree->GetRecordAddress();
    const int32_t endRecNo = Tree->GetRecNo();
    const uint8_t* current = Tree->GetCurrentKeyBuf();
    const std::vector<uint8_t> endEntry(current, current + Tree->MaxKeySize);
    SetSearchKey(start.Force, start.Key);
    if (Tree->SearchKey(start.Mode) != 0) return;
    // A start beyond the end: no key lies between them.
    if (Tree->CompareCurrentKey(nullptr, endEntry.data()) < 0) return;
    const size_t first = records.Keys.size();
    bool done;
    TCollectedEntries entries = TCollectedEntries::WorthChecking(Tree->RecordCount(false));
    Tree->CollectRange(1, done, records, false, smGreaterOrEqual, endAddress, &entries);
    // A damaged entry that named the last record would end the run early.
    if (records.Keys.size() > first && records.Values.back() != endRecNo)
        RaiseUdbError(UDBERR_INDEXCORRUPT, "TIndexDataInterface.CollectBetween",
                      "Index " + IndexName + " names the record at " +
                          rtl::IntToStr(records.Keys.back()) + " before its place");
    if (CheckCollected) CheckCollected(records, first, entries);
}

TIndexDataInterface::TBound TIndexDataInterface::OneSidedBound(TUdbExprOperator op,
                                                               const rtl::TVariant& value,
                                                               bool partial) const {
    // A prefix is a superset bound: keys below its upper bound for < and
    // <=, keys from the prefix on for > and >=.
    const bool below = op == coLT || op == coLE;
    const std::string prefixText = partial ? rtl::VarToStr(value) : std::string();
    const rtl::TVariant key = !partial ? value
                              : below  ? rtl::TVariant(MakeUpperBound(prefixText))
                                       : rtl::TVariant(prefixText);
    const bool descending = Descending();
    int32_t force = op == coLT || op == coGE ? 0 : 2;
    if (descending) force = 2 - force;
    return {key, force, MapRelOpToSearchType(op, descending)};
}

void TIndexDataInterface::IndexSeek(TUdbExprOperator op, const rtl::TVariant& value,
                                    TCompoundList& records, bool partial) {
    const bool prefix = partial || op == coLIKE;
    switch (op) {
    case coEQ:
    case coNE:
    case coIN:
    case coLIKE: {
        const std::string prefixText = prefix ? rtl::VarToStr(value) : std::string();
        const rtl::TVariant low = prefix ? rtl::TVariant(prefixText) : value;
        const rtl::TVariant high = prefix ? rtl::TVariant(MakeUpperBound(prefixText)) : value;
        const bool descending = Descending();
        CollectBetween({descending ? high : low, 0, smGreaterOrEqual},
                       {descending ? low : high, 2, smLessOrEqual}, records);
        return;
    }
    default:
        break;
    }
    // One-sided: from the first key past the value to the end of the index
    // in the direction of the search.
    const TBound bound = OneSidedBound(op, value, partial);
    SetSearchKey(bound.Force, bound.Key);
    if (Tree->SearchKey(bound.Mode) != 0) return;
    const size_t first = records.Keys.size();
    bool done;
    TCollectedEntries entries = TCollectedEntries::WorthChecking(Tree->RecordCount(false));
    Tree->CollectRange(1, done, records, false, bound.Mode, 0, &entries);
    if (CheckCollected) CheckCollected(records, first, entries);
}

void TIndexDataInterface::RangeSeek(TUdbExprOperator lowOp, const rtl::TVariant& low,
                                    bool lowPartial, TUdbExprOperator highOp,
                                    const rtl::TVariant& high, bool highPartial,
                                    TCompoundList& records) {
    // In a descending index the upper bound's run comes first.
    const TBound lower = OneSidedBound(lowOp, low, lowPartial);
    const TBound upper = OneSidedBound(highOp, high, highPartial);
    if (Descending())
        CollectBetween(upper, lower, records);
    else
        CollectBetween(lower, upper, records);
}

} // namespace udb
