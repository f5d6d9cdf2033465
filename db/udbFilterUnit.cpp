/*
 * Turns a filter text into the addresses of the records that pass it. Run clears the old state,
 * parses, lets the optimiser work on the parsed tree and then executes. Execution takes exact
 * index answers as matches directly; otherwise it evaluates the tree on a candidate list, either
 * the optimiser's superset or the provider's full list. Matches gathers the passing addresses, and
 * AllRecords supplies the provider's order when the result must follow it.
 */
#include "udbFilterUnit.h"

#include "udbConsts.h"

#include <algorithm>

namespace udb {

namespace {

std::vector<intptr_t> AddressesOf(const TCompoundList& list) {
    return list.Keys;
}
} // namespace

TUdbBaseFilterEvaluator::TUdbBaseFilterEvaluator()
    : PreParser(std::make_unique<TUdbPreParser>()), Parser(std::make_unique<TUdbExprParser>()),
      IndexQueries(std::make_unique<TIndexQueryMgr>()),
      Optimizer(std::make_unique<TFilterOptimizer>(IndexQueries.get())),
      Generator(std::make_unique<TExprResultListGenerator>()),
      Checker(std::make_unique<TUdbExprParser>()) {
    // A filter names the one table's fields, which must all be known.
    Parser->SetFieldsMustResolve(true);
}

void TUdbBaseFilterEvaluator::Reset() {
    Prepared = false;
    AllRecords.Clear();
    SpareList.Clear();
    Result.clear();
    Candidates.clear();
    Matches.Clear();
    PreParser->ClearSections();
    PreParser->ClearTokens();
    Optimizer->Clear();
}

bool TUdbBaseFilterEvaluator::Parse() {
    Reset();
    // The table list counts as unchanged when its pointer is the same.
    if (CheckerParsedFrom && CheckerParsedFrom->Text == FilterText &&
        CheckerParsedFrom->Options == FilterOptions && CheckerParsedFrom->Tables == TableList) {
        Parser->AssignExpression(*Checker, true, coNOTDEFINED);
        return true;
    }
    // Dropped before parsing, so a text that fails leaves nothing to reuse and is parsed again
    // next time.
    CheckerParsedFrom.reset();
    PreParser->SetFilterMode(true);
    PreParser->SetText(FilterText);
    PreParser->Execute();
    Parser->Reset();
    Parser->SetCaseInsensitive(FilterOptions.Contains(data::foCaseInsensitive));
    Parser->SetPartialCompare(!FilterOptions.Contains(data::foNoPartialCompare));
    Parser->SetTableList(TableList);
    Parser->Parse(TBaseParser::poArithmetic, PreParser->GetSection(stWhere));
    if (Parser->HasError()) return false;
    // Copied before Optimize works on the parser's own tree, so later runs start from the filter
    // as parsed.
    Checker->AssignExpression(*Parser, true, coNOTDEFINED);
    CheckerParsedFrom = TParsedFrom{FilterText, FilterOptions, TableList};
    return true;
}

bool TUdbBaseFilterEvaluator::Optimize() {
    Optimizer->SetExprRoot(Parser->Root);
    Optimizer->SetStrictNulls(GeneratorOption);
    Optimizer->Prepare();
    return true;
}

bool TUdbBaseFilterEvaluator::Prepare() {
    Reset();
    Prepared = Parse() && Optimize();
    return Prepared;
}

bool TUdbBaseFilterEvaluator::Run() {
    UDB_ASSERT(DataProvider, "The Data provider is not assigned");
    Reset();
    DataProvider->Reset();
    // After a failed parse the result stays empty, since Reset has cleared it.
    if (!Prepare()) return false;
    Execute();
    return true;
}

int32_t TUdbBaseFilterEvaluator::ProviderValue() const {
    return DataProvider ? DataProvider->FirstCandidateRecNo : 0;
}

void TUdbBaseFilterEvaluator::BuildCandidates() {
    const TOptimizerLevel level = Optimizer->Level();
    // Not-equal and always-true conditions are applied to the provider's full list, so it must be
    // read before ComputeLists and the steps after it.
    const bool everyCandidate =
        level == olNone || Optimizer->HasNotEqual() || Optimizer->HasAlwaysTrue();
    // Where the indexes answer, only the passing records are put in order.
    RankMatches = (!UseIndexResult || KeepRecordOrder) && !everyCandidate;
    if (everyCandidate) DataProvider->GetCandidates(AllRecords);
    if (level > olNone) {
        // Combine comes last because it needs the list of each condition in place.
        Optimizer->ComputeLists();
        if (Optimizer->HasNotEqual()) Optimizer->ApplyNotEqual(AllRecords);
        if (Optimizer->HasAlwaysTrue()) Optimizer->ApplyAlwaysTrue(AllRecords);
        Optimizer->Combine();
    }
    switch (level) {
    case olExact:
        for (intptr_t address : AddressesOf(*Optimizer->Records()))
            Matches.Add(address);
        break;
    case olSuperset:
        Candidates = AddressesOf(*Optimizer->Records());
        break;
    default:
        Candidates = AddressesOf(AllRecords);
        break;
    }
}

void TUdbBaseFilterEvaluator::Execute() {
    UDB_ASSERT(DataProvider, "The Data provider is not assigned");
    Result.clear();
    BuildCandidates();
    if (Optimizer->Level() != olExact) {
        // Evaluation goes by ascending address; the order of Result is settled further down.
        std::sort(Candidates.begin(), Candidates.end());
        Generator->CreateResultList(*DataProvider, Parser->Root, GeneratorOption, Matches,
                                    Candidates);
    }
    // Find below relies on this sorting. Addresses are compared, not subtracted, because their
    // difference may not fit an int.
    Matches.Prepare([](intptr_t a, intptr_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    const bool ranked = RankMatches && DataProvider->RankRecords(Matches.Items, AllRecords);
    // BuildCandidates left AllRecords unread in the hope of ranking, so the full list is fetched
    // now.
    if (RankMatches && !ranked) DataProvider->GetCandidates(AllRecords);
    if (ranked) {
        // The ranked list holds the matches alone, in the provider's order.
        Result = AllRecords.Keys;
    } else if (!UseIndexResult || KeepRecordOrder) {
        // With AllRecords 30, 10, 20 and Matches 10, 30, Result becomes 30, 10.
        for (intptr_t address : AllRecords.Keys)
            if (Matches.Find(address) >= 0) Result.push_back(address);
    } else {
        // No record order was asked for, so the matches go out by ascending address.
        Result = Matches.Items;
    }
}

} // namespace udb
