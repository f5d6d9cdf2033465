// Fixtures of the filter tests: a small table held in memory (rows of
// values at record addresses of their own), a data provider over it that
// counts what the filter asks, and real B-tree indexes over chosen fields,
// kept in memory blocks.
#pragma once

#include "udbTestSupport.h"

#include "db/udbExprEvaluator.h"
#include "db/udbFilterOptimizer.h"
#include "db/udbFilterUnit.h"
#include "db/udbIndexUnit.h"
#include "db/udbInterfaceUnit.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace udbtest {

struct TColumnSpec {
    std::string Name;
    data::TFieldType Type;
    int32_t Size = -1; // text fields: bytes
};

struct TIndexSpec {
    std::string Field;
    bool Descending = false;
    bool CaseInsensitive = false;
    bool Unique = false; // otherwise a hidden record identifier keeps keys apart
};

// Rows in memory. Row i lives at address 100000 - 16 i: the provider lists
// rows by row number, the address order runs the other way, and an index
// orders them by value, so every order is told apart.
class TFilterRowsProvider : public udb::TUdbExprDataProvider {
public:
    static intptr_t AddressOf(size_t row) { return 100000 - 16 * static_cast<intptr_t>(row); }
    static size_t RowOf(intptr_t address) { return static_cast<size_t>((100000 - address) / 16); }

    void GetValue(const udb::TInternalFieldItem& field, rtl::TVariant& value) override {
        value = Rows[Current][static_cast<size_t>(field.FieldIndex)];
    }
    bool ReadRow(intptr_t record) override {
        ++RowsRead;
        Current = RowOf(record);
        return true;
    }
    void GetCandidates(udb::TCompoundList& list) override {
        ++CandidateLists;
        for (size_t i = 0; i < Rows.size(); ++i)
            list.Add(AddressOf(i), static_cast<intptr_t>(i + 1));
    }

    std::vector<std::vector<rtl::TVariant>> Rows;
    size_t Current = 0;
    int32_t RowsRead = 0;
    int32_t CandidateLists = 0;
};

// One index over one field of the table.
struct TFilterIndex {
    std::string Name;
    udb::TKeyFields KeyFields;
    uint32_t Root = 0;
    uint32_t Depth = 0;
    udb::TBTree Tree;
};

class TFilterTable {
public:
    explicit TFilterTable(std::vector<TColumnSpec> columns, udb::TSortOrder order = udb::soANSI)
        : Columns(std::move(columns)), Order(order) {
        for (const TColumnSpec& c : Columns)
            AddField(Provider.Fields, c.Name, c.Type, c.Size);
        Provider.CompareStrings = udb::CompareStringFor(order);
        udb::TTableNameItem* table = Tables.Add();
        table->TableName = "T";
        table->SetFields(Provider.Fields);
        IO.BlockSize = udb::IndexNodeSize;
    }

    int32_t Column(const std::string& name) const {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i].Name == name) return static_cast<int32_t>(i);
        ADD_FAILURE() << "no column " << name;
        return 0;
    }

    // Rows are added before the indexes, which are built over them.
    void AddRow(std::vector<rtl::TVariant> values) { Provider.Rows.push_back(std::move(values)); }

    TFilterIndex& AddIndex(const TIndexSpec& spec) {
        Indexes.push_back(std::make_unique<TFilterIndex>());
        TFilterIndex& index = *Indexes.back();
        index.Name = "by" + spec.Field + std::to_string(Indexes.size());
        const TColumnSpec& column = Columns[static_cast<size_t>(Column(spec.Field))];
        udb::TKeyFieldItem& key = *index.KeyFields.Add();
        key.FieldName = column.Name;
        key.DataType = column.Type;
        key.IndexName = index.Name;
        key.Descending = spec.Descending;
        key.CaseInsensitive = spec.CaseInsensitive;
        key.NullFlagOffset = udb::RecordHeaderSize;
        const bool text = column.Type == data::ftString;
        key.FieldSize = text ? column.Size : udb::CoreDataSize(column.Type);
        key.SizeMarkerOffset = text ? udb::RecordHeaderSize + 1 : 0;
        key.RecBufOffset = udb::RecordHeaderSize + (text ? 3 : 1);
        udb::TInternalIndexDef def;
        def.IndexName = index.Name;
        def.Unique = spec.Unique;
        udb::PrepareIndexDef(def, index.KeyFields);
        udb::TBTree& tree = index.Tree;
        tree.KeyFields.Assign(index.KeyFields);
        tree.KeyFields.NullBitmapSize = def.KeyDataOffset;
        tree.MaxKeySize = def.MaximumKeySize;
        tree.IOInterface = &IO;
        tree.CompareString = udb::CompareStringFor(Order);
        tree.RootRef = &index.Root;
        tree.DepthRef = &index.Depth;
        tree.CreateRoot();
        tree.Open();
        const size_t field = static_cast<size_t>(Column(spec.Field));
        for (size_t i = 0; i < Provider.Rows.size(); ++i) {
            std::vector<rtl::TVariant> key{Provider.Rows[i][field]};
            if (!spec.Unique) key.push_back(static_cast<int32_t>(i + 1));
            tree.SetKeyFromVariants(key);
            tree.SearchKey(udb::smEqual);
            tree.SetKeyAddress(static_cast<uint32_t>(TFilterRowsProvider::AddressOf(i)));
            tree.Insert();
        }
        return index;
    }

    // Lets an evaluator's optimiser use every index of the table.
    void OfferIndexes(udb::TIndexQueryMgr& queries) {
        for (const auto& index : Indexes)
            queries.AddIndex(index->KeyFields, index->Name, &index->Tree);
    }

    std::vector<TColumnSpec> Columns;
    udb::TSortOrder Order;
    TFilterRowsProvider Provider;
    udb::TTableList Tables;
    udb::TMemoryIOInterface IO;
    std::vector<std::unique_ptr<TFilterIndex>> Indexes;
};

// Runs a filter over a table through the evaluator base and answers the
// passing rows by row number, in the order delivered.
struct TFilterRun {
    bool Parsed = false;
    std::string Error;
    udb::TOptimizerLevel Level = udb::olNone;
    std::vector<size_t> Rows;
};

inline TFilterRun RunFilter(TFilterTable& table, const std::string& text, bool useIndexes,
                            data::TFilterOptions options = {}, bool strictNulls = false) {
    udb::TUdbBaseFilterEvaluator evaluator;
    if (useIndexes) table.OfferIndexes(evaluator.GetIndexQueries());
    evaluator.SetDataProvider(&table.Provider);
    evaluator.SetTableList(&table.Tables);
    evaluator.SetFilterText(text);
    evaluator.SetFilterOptions(options);
    evaluator.SetGeneratorOption(strictNulls);
    TFilterRun run;
    run.Parsed = evaluator.Run();
    run.Error = evaluator.ErrorText();
    run.Level = evaluator.GetOptimizer().Level();
    for (intptr_t address : evaluator.Result)
        run.Rows.push_back(TFilterRowsProvider::RowOf(address));
    return run;
}

} // namespace udbtest
