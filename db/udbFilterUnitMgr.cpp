// The filter manager of a data set: runs the data set's evaluator and
// answers the filtered moves from its result. The result holds the passing
// records in the current index's order; a record also has to pass the
// OnFilterRecord event when the data set has one, which is asked at the
// moment of each move, so the event decides on the row as it is then.
#include "udbFilterUnit.h"

#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"
#include "udbDatabase.h"

#include <algorithm>
#include <unordered_set>

namespace udb {

bool TFilterMgr::Prepare(TUdbDataSet& table) {
    Deactivate();
    // Each run starts from nothing but the table's fields and indexes, which
    // an evaluator made for this table holds until the indexes are made
    // anew: switching a filter on and off makes none.
    if (!Evaluator || Evaluator->Provider->SourceTable != &table ||
        EvaluatorIndexes != table.IndexGeneration) {
        Evaluator.reset();
        Evaluator = std::make_unique<TUdbFilterEvaluator>(table);
        EvaluatorIndexes = table.IndexGeneration;
    }
    Evaluator->SetFilterText(FilterText);
    Evaluator->SetFilterOptions(FilterOptions);
    if (!Evaluator->Run()) {
        ErrorText = Evaluator->ErrorText();
        return false;
    }
    ErrorText.clear();
    IndexResult();
    Active = true;
    return true;
}

void TFilterMgr::Deactivate() {
    Active = false;
    if (Evaluator) ForgetResult();
    candidatePos_.Clear();
    resultPos_.Clear();
    resultRecNo_.clear();
}

void TFilterMgr::Clear() {
    Deactivate();
    Evaluator.reset();
}

void TFilterMgr::Rerun() {
    UDB_ASSERT(Evaluator, "Filter allocation error. Current Filter has not been assigned");
    Active = false;
    // The text parsed before, so it parses again.
    const bool parsed = Evaluator->Run();
    UDB_ASSERT(parsed, "ExprFilter is not assigned");
    // In force before, so in force after, even with no row passing.
    Active = true;
    IndexResult();
}

void TFilterMgr::PassNothing() {
    UDB_ASSERT(Evaluator, "Filter allocation error. Current Filter has not been assigned");
    ForgetResult();
    IndexResult();
    Active = true;
}

void TFilterMgr::RefreshProvider() {
    if (Evaluator) Evaluator->Provider->Refresh();
}

void TFilterMgr::IndexResult() {
    // A record listed twice came through a damaged index entry: moves by
    // place in the result would give it twice or circle. The error names
    // the last one the candidates repeat, else the first the result does.
    auto repeated = [](const std::vector<intptr_t>& list, bool last) {
        std::unordered_set<intptr_t> seen;
        intptr_t twice = 0;
        for (intptr_t address : list)
            if (!seen.insert(address).second) {
                twice = address;
                if (!last) break;
            }
        return twice;
    };
    const std::vector<intptr_t>& result = Evaluator->Result;
    intptr_t twice = 0;
    if (!candidatePos_.Assign(Evaluator->AllRecords.Keys))
        twice = repeated(Evaluator->AllRecords.Keys, true);
    else if (!resultPos_.Assign(result))
        twice = repeated(result, false);
    resultRecNo_.clear();
    if (twice == 0) {
        resultRecNo_.reserve(result.size());
        for (intptr_t address : result)
            resultRecNo_.push_back(RecNoOf(static_cast<uint32_t>(address)));
        return;
    }
    // No row passes until the filter runs again.
    ForgetResult();
    candidatePos_.Clear();
    resultPos_.Clear();
    RaiseUdbError(UDBERR_INDEXCORRUPT, "TFilterMgr.IndexResult",
                  "The index names the record at " + rtl::IntToStr(int64_t(twice)) + " twice");
}

void TFilterMgr::ForgetResult() {
    Evaluator->Reset();
    Evaluator->Provider->SourceTable->ForgetFilterRuns();
}

int32_t TFilterMgr::PassingFrom(int32_t r, int32_t step) {
    const std::vector<intptr_t>& result = Evaluator->Result;
    for (; r >= 0 && r < static_cast<int32_t>(result.size()); r += step)
        if (!HasRecordEvent() || Passes(result[static_cast<size_t>(r)])) return r;
    return -1;
}

bool TFilterMgr::IsAccepted(uint32_t address) {
    return Active && resultPos_.Find(address) >= 0 && Passes(address);
}

uint32_t TFilterMgr::FindAccepted(uint32_t address, int32_t recNo, int32_t mode) {
    if (!Active || Evaluator->Result.empty()) return 0;
    if (RecNoOf(address) > 0) recNo = RecNoOf(address);
    if (recNo <= 0) return 0;
    // The first result entry at or after the record, and whether it is the
    // record itself.
    const int32_t at = static_cast<int32_t>(
        std::lower_bound(resultRecNo_.begin(), resultRecNo_.end(), recNo) - resultRecNo_.begin());
    const bool self = at < static_cast<int32_t>(resultRecNo_.size()) &&
                      resultRecNo_[static_cast<size_t>(at)] == recNo &&
                      Evaluator->Result[static_cast<size_t>(at)] == intptr_t(address);
    int32_t r = -1;
    switch (mode) {
    case 0: // less
        r = PassingFrom(at - 1, -1);
        break;
    case 1: // less or equal
        r = PassingFrom(self ? at : at - 1, -1);
        break;
    case 2: // equal
        r = self && (!HasRecordEvent() || Passes(address)) ? at : -1;
        break;
    case 3: // greater or equal
        r = PassingFrom(at, 1);
        break;
    case 4: // greater
        r = PassingFrom(self ? at + 1 : at, 1);
        break;
    case 5: // nearest
        r = PassingFrom(at, 1);
        if (r < 0) r = PassingFrom(at - 1, -1);
        break;
    default:
        break;
    }
    return r < 0 ? 0 : static_cast<uint32_t>(Evaluator->Result[static_cast<size_t>(r)]);
}

uint32_t TFilterMgr::MoveInResult(uint32_t address, int32_t count) {
    if (!Active) return 0;
    int32_t r = resultPos_.Find(address);
    if (r < 0) return 0;
    const std::vector<intptr_t>& result = Evaluator->Result;
    if (!HasRecordEvent()) {
        r += count;
    } else {
        const int32_t step = count < 0 ? -1 : 1;
        for (int32_t left = count < 0 ? -count : count; left > 0 && r >= 0; --left)
            r = PassingFrom(r + step, step);
    }
    if (r < 0 || r >= static_cast<int32_t>(result.size())) return 0;
    return static_cast<uint32_t>(result[static_cast<size_t>(r)]);
}

uint32_t TFilterMgr::FirstOrLast(bool first) {
    if (!Active) return 0;
    const int32_t size = static_cast<int32_t>(Evaluator->Result.size());
    const int32_t r = first ? PassingFrom(0, 1) : PassingFrom(size - 1, -1);
    return r < 0 ? 0 : static_cast<uint32_t>(Evaluator->Result[static_cast<size_t>(r)]);
}

int32_t TFilterMgr::RecNoOf(uint32_t address) const {
    const int32_t candidate = candidatePos_.Find(address);
    if (candidate < 0) return 0;
    return static_cast<int32_t>(Evaluator->AllRecords.Values[static_cast<size_t>(candidate)]);
}

int32_t TFilterMgr::AcceptedCount() {
    if (!Active) return 0;
    const std::vector<intptr_t>& result = Evaluator->Result;
    if (!HasRecordEvent()) return static_cast<int32_t>(result.size());
    return static_cast<int32_t>(
        std::count_if(result.begin(), result.end(), [this](intptr_t a) { return Passes(a); }));
}

int32_t TFilterMgr::FirstCandidateRecNo() const {
    return Evaluator ? Evaluator->ProviderValue() : 0;
}

} // namespace udb
