// The filter evaluator base: turns a table's filter text into the list of
// record addresses that pass it. It parses the text, lets the optimiser
// answer what the table's indexes can answer, evaluates the filter on the
// remaining candidates and delivers the result in the order the data set
// needs. The table-bound evaluator derives from it and supplies the data
// provider and the table's indexes. A text that does not parse makes Run
// answer false with the parser's message; nothing is raised for it.
#pragma once

#include "platform/data/DataTypes.h"
#include "udbBaseParser.h"
#include "udbCommon.h"
#include "udbExprEvaluator.h"
#include "udbExprParser.h"
#include "udbFilterOptimizer.h"
#include "udbParserUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

class TUdbBaseFilterEvaluator {
public:
    TUdbBaseFilterEvaluator();
    virtual ~TUdbBaseFilterEvaluator() = default;
    TUdbBaseFilterEvaluator(const TUdbBaseFilterEvaluator&) = delete;
    TUdbBaseFilterEvaluator& operator=(const TUdbBaseFilterEvaluator&) = delete;

    void Reset();
    bool Parse();
    bool Optimize();
    // Reset, then Parse and Optimize: whether both succeeded.
    bool Prepare();
    // Prepares the provider and the filter and executes it; false when the
    // filter text does not parse (ErrorText tells why).
    bool Run();
    void Execute();
    // The parser's message with the place of the error.
    std::string ErrorText() const { return Parser->ErrorMessage(); }
    // The provider's record number of its first candidate.
    int32_t ProviderValue() const;

    void SetDataProvider(TUdbExprDataProvider* provider) { DataProvider = provider; }
    // Handed to the evaluation as strict nulls: a comparison with Null is
    // unknown rather than ordering Null lowest.
    void SetGeneratorOption(bool flag) { GeneratorOption = flag; }
    void SetFilterOptions(data::TFilterOptions options) { FilterOptions = options; }
    void SetFilterText(const std::string& text) { FilterText = text; }
    // Deliver the optimiser's list as it is, without the provider's full
    // list where the filter does not need it.
    void SetUseIndexResult(bool flag) { UseIndexResult = flag; }
    // Deliver the passing records in the provider's order.
    void SetKeepRecordOrder(bool flag) { KeepRecordOrder = flag; }
    void SetTableList(TTableList* list) { TableList = list; }

    TIndexQueryMgr& GetIndexQueries() { return *IndexQueries; }
    const TFilterOptimizer& GetOptimizer() const { return *Optimizer; }
    // The filter as written, before the optimiser rewrote the parsed tree.
    const TUdbExprParser& GetChecker() const { return *Checker; }

    TCompoundList AllRecords; // every record as the provider lists them
    TCompoundList SpareList;
    // The addresses that pass, and those evaluated.
    std::vector<intptr_t> Result;
    std::vector<intptr_t> Candidates;
    TSortedList Matches;

protected:
    void BuildCandidates();

    std::unique_ptr<TUdbPreParser> PreParser;
    std::unique_ptr<TUdbExprParser> Parser;
    std::unique_ptr<TIndexQueryMgr> IndexQueries;
    std::unique_ptr<TFilterOptimizer> Optimizer;
    std::unique_ptr<TExprResultListGenerator> Generator;
    TUdbExprDataProvider* DataProvider = nullptr; // not owned
    std::unique_ptr<TUdbExprParser> Checker;
    bool GeneratorOption = false;
    bool Prepared = false;
    std::string FilterText;
    data::TFilterOptions FilterOptions;
    TTableList* TableList = nullptr; // not owned
    bool KeepRecordOrder = false;
    bool UseIndexResult = false;
};

} // namespace udb
