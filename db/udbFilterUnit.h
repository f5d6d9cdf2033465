// Table filters. The filter evaluator base turns a table's filter text into
// the list of record addresses that pass it: it parses the text, lets the
// optimiser answer what the table's indexes can answer, evaluates the
// filter on the remaining candidates and delivers the result in the order
// the data set needs. A text that does not parse makes Run answer false
// with the parser's message; nothing is raised for it.
//
// On top of it, the table's side: the data provider that reads a data
// set's rows for evaluation (TUdbExprDBDataProvider), the table-bound
// evaluator that offers the table's indexes (TUdbFilterEvaluator), and the
// filter manager a data set owns (TFilterMgr), which keeps the passing rows
// and answers the filtered moves, counts and record numbers from them.
#pragma once

#include "platform/data/DataTypes.h"
#include "udbAddressPlaces.h"
#include "udbBaseParser.h"
#include "udbCommon.h"
#include "udbExprEvaluator.h"
#include "udbExprParser.h"
#include "udbFilterOptimizer.h"
#include "udbParserUtils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace udb {

class TUdbDataBase;
class TUdbDataSet;

enum : int32_t {
    UDBERR_INVALIDFILTER = 0x2743, // 10051 "Invalid filter/filter expression"
};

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
    // What the checker's tree was parsed from, which the optimiser never
    // rewrites: the same filter run again copies it instead of parsing, as
    // a table's filter does after every change.
    struct TParsedFrom {
        std::string Text;
        data::TFilterOptions Options;
        TTableList* Tables = nullptr;
    };
    std::optional<TParsedFrom> CheckerParsedFrom;
    bool KeepRecordOrder = false;
    // The run orders only its matches (see BuildCandidates).
    bool RankMatches = false;
    bool UseIndexResult = false;
};

// ---- the table's side ----

// What evaluation asks of the database: the auto-increment value of a table
// (IDENT_CURRENT).
class TUdbDataProviderDBInterface : public TUdbDataProviderBaseDBInterface {
public:
    TUdbDataProviderDBInterface(TUdbDataBase* dataBase, TUdbDataSet* ownTable)
        : DataBase(dataBase), OwnTable(ownTable) {}
    // 0 with flag set or when the table cannot be opened; otherwise the
    // last auto-increment value in the table's header. The filtered table
    // answers from its own header, which a change in progress has already
    // counted up while the file's copy has not.
    int32_t LastAutoIncValue(const std::string& tableName, bool flag) override;

    TUdbDataBase* DataBase; // not owned
    TUdbDataSet* OwnTable;  // not owned
};

// A data set's rows as evaluation reads them: its candidate rows in the
// current index's order (within an active range), each read into a row
// buffer of its own, so the data set's current record stays as it is.
class TUdbExprDBDataProvider : public TUdbExprDataProvider {
public:
    // The table's field layout, string comparison, row buffer and record
    // event.
    void SetSourceTable(TUdbDataSet* table);
    // As SetSourceTable, except the field layout.
    void Refresh() override;
    // As Refresh; a new run forgets what the last one learnt of the rows.
    void Reset() override;

    void GetValue(const TInternalFieldItem& field, rtl::TVariant& value) override;
    bool IsNull(const TInternalFieldItem& field) override;
    // Also remembers the record number of the first candidate.
    void GetCandidates(TCompoundList& list) override;
    bool RankRecords(const std::vector<intptr_t>& records, TCompoundList& ranked) override;
    bool ReadRow(intptr_t record) override;
    // This provider for its own table's name, so qualified names resolve.
    TUdbExprDataProvider* GetTableProvider(const std::string& tableName) override;
    bool PassesRecordEvent(intptr_t record) override;

    TUdbDataSet* SourceTable = nullptr; // not owned
    std::vector<uint8_t> RowBuffer;
};

// The evaluator of one data set's filter: the base evaluator with the data
// set's rows, its one-table list and its indexes.
class TUdbFilterEvaluator : public TUdbBaseFilterEvaluator {
public:
    explicit TUdbFilterEvaluator(TUdbDataSet& table);

    std::unique_ptr<TUdbDataProviderDBInterface> DBInterface;
    std::unique_ptr<TUdbExprDBDataProvider> Provider;
    // The one table that names resolve against.
    std::unique_ptr<TTableList> Tables;

private:
    // Whether the data set has a field of a name (a calculated one, say)
    // that its stored layout lacks.
    class TFieldsOfDataSet : public TExprTableDataSet {
    public:
        explicit TFieldsOfDataSet(TUdbDataSet& table) : Table(table) {}
        bool HasField(const std::string& fieldName) const override;
        TUdbDataSet& Table;
    };
    TFieldsOfDataSet DataSetFields;
};

// The filter of one data set: the result of its evaluator and the moves
// over it. Addresses are record addresses; 0 is none.
class TFilterMgr {
public:
    // The table's evaluator on FilterText and FilterOptions, run; false
    // with ErrorText when the text does not parse.
    bool Prepare(TUdbDataSet& table);
    // The result is dropped; Active goes off.
    void Deactivate();
    // Deactivate and free the evaluator (the table closes).
    void Clear();
    // Runs the evaluator again on the rows as they are now.
    void Rerun();
    // Keeps the filter in force with no row passing (it could not be
    // evaluated on the rows as they are now).
    void PassNothing();
    // The table's string comparison and record event again.
    void RefreshProvider();

    // In the result and accepted by the record event.
    bool IsAccepted(uint32_t address);
    // The accepted record nearest to a record in a search mode (less, less
    // or equal, equal, greater or equal, greater, nearest); recNo is the
    // record's place in the current index (needed when it is no candidate).
    uint32_t FindAccepted(uint32_t address, int32_t recNo, int32_t mode);
    // The accepted record count entries away from an accepted one.
    uint32_t MoveInResult(uint32_t address, int32_t count);
    uint32_t FirstOrLast(bool first);
    // The record number (index position) of a candidate, 0 when none.
    int32_t RecNoOf(uint32_t address) const;
    int32_t AcceptedCount();
    int32_t FirstCandidateRecNo() const;
    // Whether the table's record event decides too (besides the result).
    bool HasRecordEvent() const { return Evaluator->Provider->HasRecordEvent; }

    bool Active = false;
    std::string FilterText;
    data::TFilterOptions FilterOptions;
    std::string ErrorText;
    std::unique_ptr<TUdbFilterEvaluator> Evaluator;

private:
    // The table's IndexGeneration the evaluator was made with.
    uint64_t EvaluatorIndexes = 0;
    // Where each candidate and each passing record stands, after a run.
    void IndexResult();
    // Empties the evaluator's result and frees what the table kept of its
    // runs.
    void ForgetResult();
    bool Passes(intptr_t address) { return Evaluator->Provider->PassesRecordEvent(address); }
    // The first passing entry of the result from position r on, stepping
    // by step (+1 or -1); -1 when none.
    int32_t PassingFrom(int32_t r, int32_t step);

    TAddressPlaces candidatePos_;      // in AllRecords
    TAddressPlaces resultPos_;         // in Result
    std::vector<int32_t> resultRecNo_; // each result entry's record number
};

} // namespace udb
