// The table's side of filter evaluation: the data provider that reads a
// data set's rows (each into a row buffer of its own, so evaluating never
// disturbs the data set's current record), the database interface behind
// IDENT_CURRENT, and the evaluator bound to one data set and its indexes.
#include "udbFilterUnit.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "udbDatabase.h"

namespace udb {

// ---- the database interface ----

int32_t TUdbDataProviderDBInterface::LastAutoIncValue(const std::string& tableName, bool flag) {
    // With the flag set or no database behind the interface the answer is 0, and no table is
    // opened.
    if (flag || !DataBase) return 0;
    // The data set's own table is already at hand, so its header answers directly and no second
    // table object is opened for it.
    if (OwnTable && rtl::AnsiSameText(tableName, OwnTable->TableName))
        return static_cast<int32_t>(OwnTable->TableDef.TableHeader->GetLastAutoInc());
    // The table object lives only for this call: the counter is read from its header before the
    // object goes out of scope. An exception from Open leaves through here to the handler below.
    auto lastAutoInc = [&](bool memory) -> int32_t {
        TUdbTable table;
        table.SetDataBase(DataBase);
        table.SetTableName(tableName);
        table.SetMemory(memory);
        table.Open();
        return static_cast<int32_t>(table.TableDef.TableHeader->GetLastAutoInc());
    };
    try {
        bool memory = DataBase->IsMemory();
        // In a disk database the table counts as a memory table until its name turns up in the
        // database's list, whatever its case. A name the list lacks is therefore opened as a
        // memory table.
        if (!memory) {
            std::vector<std::string> names;
            DataBase->GetTableNames(names, false);
            memory = true;
            for (const std::string& name : names)
                if (rtl::AnsiSameText(name, tableName)) memory = false;
        }
        return lastAutoInc(memory);
    } catch (const rtl::Exception&) {
        // A table that cannot be opened gives 0, so a caller cannot tell this failure from a
        // counter that stands at 0.
        return 0;
    }
}

// ---- the data provider ----

void TUdbExprDBDataProvider::SetSourceTable(TUdbDataSet* table) {
    SourceTable = table;
    // Checked before the first use, since the next line and Refresh both go through the pointer.
    UDB_ASSERT(SourceTable, "ExprDBDataProvider - source table is not assigned");
    Fields.Assign(SourceTable->RecordMgr.Fields);
    Refresh();
}

void TUdbExprDBDataProvider::Refresh() {
    UDB_ASSERT(SourceTable, "ExprDBDataProvider - source table is not assigned");
    // These three are snapshots of the data set. An OnFilterRecord event assigned later goes
    // unnoticed here until Refresh runs again, which TFilterMgr::RefreshProvider brings about. The
    // row buffer comes back zeroed, so a row has to be read anew before its values are asked for.
    CompareStrings = SourceTable->CompareStrings;
    RowBuffer.assign(static_cast<size_t>(SourceTable->RecBufSize), 0);
    HasRecordEvent = static_cast<bool>(SourceTable->GetOnFilterRecord());
}

void TUdbExprDBDataProvider::Reset() {
    Refresh();
    SourceTable->ForgetFilterRuns();
}

void TUdbExprDBDataProvider::GetValue(const TInternalFieldItem& field, rtl::TVariant& value) {
    const data::TFieldType type = field.GetDataType();
    if (type != data::ftMemo && type != data::ftFmtMemo) {
        // Values come from RowBuffer, so ReadRow must have loaded the wanted record first; the
        // call itself doesn't say which record it means.
        SourceTable->DataSetGetFieldDataFromRecBufAsVariant(RowBuffer.data(), field.FieldIndex,
                                                            value);
        return;
    }
    // A memo reads as its text, straight from its chain: the record
    // manager's staged values belong to the current record, not this row.
    value = rtl::TVariant::Null();
    if (RowBuffer[field.NullFlagOffset] == nfNull) return;
    const TBlobReference reference = ReadBlobReference(RowBuffer.data(), field);
    // A memo without a chain stays Null, just like one whose null flag is set, and doesn't become
    // an empty string.
    if (reference.Head == 0) return;
    rtl::TMemoryStream text;
    SourceTable->BlobInterface.ReadBlob(field.FieldIndex, reference.Head, reference.Length,
                                        static_cast<int32_t>(reference.Info), reference.Mode, text);
    value = text.DataString();
}

bool TUdbExprDBDataProvider::IsNull(const TInternalFieldItem& field) {
    return RowBuffer[field.NullFlagOffset] == nfNull;
}

void TUdbExprDBDataProvider::GetCandidates(TCompoundList& list) {
    SourceTable->GetFilterCandidates(list, FirstCandidateRecNo);
}

bool TUdbExprDBDataProvider::RankRecords(const std::vector<intptr_t>& records,
                                         TCompoundList& ranked) {
    // When the data set cannot rank the records, FirstCandidateRecNo keeps its value. After a
    // successful ranking it is set to 1.
    if (!SourceTable->RankFilterMatches(records, ranked)) return false;
    FirstCandidateRecNo = 1;
    return true;
}

bool TUdbExprDBDataProvider::ReadRow(intptr_t record) {
    // Replaces the row read before. The result is true in any case, so a failed read can only show
    // as an exception.
    SourceTable->ReadRecordAt(static_cast<uint32_t>(record), RowBuffer.data());
    return true;
}

TUdbExprDataProvider* TUdbExprDBDataProvider::GetTableProvider(const std::string& tableName) {
    // Only the source table's own name finds a provider; any other name gives null.
    return rtl::AnsiSameText(tableName, SourceTable->TableName) ? this : nullptr;
}

bool TUdbExprDBDataProvider::PassesRecordEvent(intptr_t record) {
    // Without an event the data set isn't asked at all. HasRecordEvent is the state at the last
    // Refresh.
    return !HasRecordEvent || SourceTable->FilterRecordPasses(static_cast<uint32_t>(record));
}

// ---- the table-bound evaluator ----

bool TUdbFilterEvaluator::TFieldsOfDataSet::HasField(const std::string& fieldName) const {
    return Table.FindField(fieldName) != nullptr;
}

TUdbFilterEvaluator::TUdbFilterEvaluator(TUdbDataSet& table)
    : DBInterface(std::make_unique<TUdbDataProviderDBInterface>(table.DataBase, &table)),
      Provider(std::make_unique<TUdbExprDBDataProvider>()), Tables(std::make_unique<TTableList>()),
      DataSetFields(table) {
    // The provider gets a bare pointer, as do the evaluator's provider and table list below; the
    // objects themselves are owned by this evaluator's members.
    Provider->DBInterface = DBInterface.get();
    Provider->SetSourceTable(&table);
    SetDataProvider(Provider.get());
    TTableNameItem& item = *Tables->Add();
    item.TableName = table.TableName;
    item.SetFields(Provider->Fields);
    item.Table = &DataSetFields;
    SetTableList(Tables.get());
    // Conditions on key fields are answered from the indexes.
    for (int32_t i = 0; i < table.IndexManager.Count(); ++i) {
        // The query keeps a bare pointer to the tree, and the callback refers to the table and
        // this index item. The evaluator must therefore not be used once the indexes are made
        // anew, which is why TFilterMgr::Prepare compares the index generation and builds another
        // one.
        TIndexItem& index = *table.IndexManager.Items(i);
        GetIndexQueries()
            .AddIndex(index.KeyFields, index.IndexName, index.Tree.get())
            ->DataInterface->CheckCollected = [&table, &index](const TCompoundList& list,
                                                               size_t first,
                                                               const TCollectedEntries& entries) {
            table.CheckFilterRun(index, list, first, entries);
        };
    }
}

} // namespace udb
