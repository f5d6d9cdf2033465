// Evaluation of parsed expressions against the rows of a data provider, and
// the reduction of a list of candidate rows to those a filter accepts.
// Null orders below every value and compares the same way whatever the
// operand types; a term whose arithmetic or conversion fails is Null rather
// than an error that ends the whole filter.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/rtl/Variant.h"
#include "udbBaseParser.h"
#include "udbCommon.h"
#include "udbDataUnit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// The string comparison of a table's sort order: one of the key comparison
// routines (CompareAnsiKeys, CompareAsciiKeys).
using TUdbCompareStrings = int (*)(const uint8_t* a, const uint8_t* b, int32_t lengthA,
                                   bool partial, bool ignoreCase, int32_t lengthB);

// What evaluation asks of the database beyond the rows.
class TUdbDataProviderBaseDBInterface {
public:
    virtual ~TUdbDataProviderBaseDBInterface() = default;
    // The current auto-increment value of a table; the base refuses (10125).
    virtual int32_t LastAutoIncValue(const std::string& tableName, bool flag);
};

// The rows an expression is evaluated on: field values of the current row
// and the list of candidate rows. The base has no rows. The provider of a
// subquery node also runs the subquery and hands over its result rows.
class TUdbExprDataProvider {
public:
    TUdbExprDataProvider() = default;
    TUdbExprDataProvider(const TUdbExprDataProvider&) = delete;
    TUdbExprDataProvider& operator=(const TUdbExprDataProvider&) = delete;
    virtual ~TUdbExprDataProvider() = default;

    virtual TInternalFields& GetFields() { return Fields; }
    // The field's value in the current row (Unassigned here).
    virtual void GetValue(const TInternalFieldItem& field, rtl::TVariant& value);
    virtual bool IsNull(const TInternalFieldItem& field);
    // Every candidate row: record address and record number.
    virtual void GetCandidates(TCompoundList& list);
    // The given records in the order GetCandidates would list them, with
    // their record numbers; false when the provider cannot tell, or when
    // reading every candidate costs less.
    virtual bool RankRecords(const std::vector<intptr_t>&, TCompoundList&) { return false; }
    virtual void Reset() {}
    virtual void Refresh() {}
    // Makes the row at the address the current one.
    virtual bool ReadRow(intptr_t record);
    virtual TInternalFieldItem* FieldByName(const TParserToken* qualifier,
                                            const std::string& fieldName);
    virtual TUdbExprDataProvider* GetTableProvider(const std::string& tableName);
    virtual bool PassesRecordEvent(intptr_t record);
    // Runs the subquery; whether it has a result (none here).
    virtual bool OpenSubquery() { return false; }
    // The subquery's result rows, read from the first field of each.
    virtual data::TDataSet* GetResultSet() { return nullptr; }

    TInternalFields Fields;
    TUdbCompareStrings CompareStrings = nullptr;
    bool HasRecordEvent = false;
    int32_t FirstCandidateRecNo = 0;
    TUdbDataProviderBaseDBInterface* DBInterface = nullptr; // not owned
};

// Applies one operator to two values.
class TUdbOpEvaluator {
public:
    // A Boolean by the order of a and b; Null or Unassigned orders below
    // every value (two of them are equal). With strictNulls a missing value
    // gives Unassigned; values that cannot be compared give Null.
    void Compare(TUdbExprOperator op, const rtl::TVariant& a, const rtl::TVariant& b,
                 bool strictNulls, rtl::TVariant& result) const;
    bool CompareToBool(TUdbExprOperator op, const rtl::TVariant& a, const rtl::TVariant& b,
                       bool strictNulls) const;
    // Three-valued logic: Null and Unassigned are unknown.
    void Logic(TUdbExprOperator op, const rtl::TVariant& a, const rtl::TVariant& b,
               rtl::TVariant& result) const;
    // Unassigned with a missing operand; Null when the operation fails
    // (division by zero, a text that is no number).
    void Arith(TUdbExprOperator op, const rtl::TVariant& a, const rtl::TVariant& b,
               rtl::TVariant& result) const;
};

// The evaluation counterpart of one expression node.
class TExprEvaluatorNode {
public:
    TExprEvaluatorNode* Left = nullptr;
    TExprEvaluatorNode* Next = nullptr;
    TExprEvaluatorNode* Right = nullptr;
    const TUdbExprNode* ExprNode = nullptr;
    TInternalFieldItem* Field = nullptr; // the provider's field of a field node
    std::vector<TExprEvaluatorNode*> Args;
    TUdbExprDataProvider* Provider = nullptr;
};

class TExprEvaluator {
public:
    TExprEvaluator() = default;
    TExprEvaluator(const TExprEvaluator&) = delete;
    TExprEvaluator& operator=(const TExprEvaluator&) = delete;

    void Prepare(TUdbExprDataProvider* provider, const TUdbExprNode* root);
    void Evaluate(const TExprEvaluatorNode* node, rtl::TVariant& result);
    void EvaluateRoot(rtl::TVariant& result) { Evaluate(Root, result); }
    // Whether the expression is True for the current row.
    bool EvaluateBoolean();
    void SetCompareStrings(TUdbCompareStrings compare) { CompareStrings = compare; }
    void SetStrictNulls(bool flag) { StrictNulls = flag; }
    void Clear();

    TExprEvaluatorNode* Root = nullptr;
    TExprEvaluatorNode* NodeChain = nullptr;
    TUdbExprDataProvider* Provider = nullptr;
    TUdbCompareStrings CompareStrings = nullptr;
    bool StrictNulls = false;
    TUdbOpEvaluator OpEvaluator;

private:
    TExprEvaluatorNode* BuildTree(const TUdbExprNode* exprNode, bool chained);
    // The order of two texts by the table's string comparison, over the
    // lengths a partial comparison asks for.
    int32_t CompareTexts(const TUdbExprNode& left, const TUdbExprNode& right, bool ignoreCase,
                         const rtl::TVariant& a, const rtl::TVariant& b);
    // Both operands are present texts.
    bool BothTexts(const TExprEvaluatorNode* left, const rtl::TVariant& a,
                   const TExprEvaluatorNode* right, const rtl::TVariant& b) const;
    void EvaluateFunction(const TExprEvaluatorNode* node, const rtl::TVariant& a,
                          const rtl::TVariant& b, rtl::TVariant& result);
    void EvaluateStringFunction(const TExprEvaluatorNode* node, const rtl::TVariant& a,
                                const rtl::TVariant& b, rtl::TVariant& result);
    void EvaluateCastExpr(const TUdbExprNode& node, const rtl::TVariant& value,
                          rtl::TVariant& result);
    void EvaluateExtractExpr(const TUdbExprNode& node, const rtl::TVariant& value,
                             rtl::TVariant& result);
    void EvaluateLike(const TExprEvaluatorNode* node, const rtl::TVariant& a,
                      const rtl::TVariant& b, rtl::TVariant& result);
    bool InList(const TExprEvaluatorNode* node, const rtl::TVariant& a);
    // Two values by an operator; texts by the table's string comparison.
    void CompareValues(TUdbExprOperator op, const rtl::TVariant& a, const rtl::TVariant& b,
                       bool ignoreCase, rtl::TVariant& result);
    // The rows of a subquery node's result, on the first row; nullptr when
    // there is none. missing is the failure when the node has no provider.
    data::TDataSet* OpenSubqueryRows(const TExprEvaluatorNode* node, const char* missing);
    // The subquery's one value: Null without rows, 9650 for several rows
    // (naming caller), 9656 for several columns when columns is set.
    rtl::TVariant SingleSubqueryValue(const TExprEvaluatorNode* node, const char* missing,
                                      const char* caller, bool checkColumns);
    void EvaluateSubqueryValue(const TExprEvaluatorNode* node, rtl::TVariant& result);
    bool EvaluateExists(const TExprEvaluatorNode* node);
    // A comparison with a subquery on one side (subqueryLeft) and the plain
    // value on the other, by the subquery's quantifier (ANY, ALL, none).
    void EvaluateSideSubquery(const TExprEvaluatorNode* node, bool subqueryLeft,
                              const rtl::TVariant& value, rtl::TVariant& result);
    void EvaluateLeftSubquery(const TExprEvaluatorNode* node, const rtl::TVariant& value,
                              rtl::TVariant& result) {
        EvaluateSideSubquery(node, true, value, result);
    }
    void EvaluateRightSubquery(const TExprEvaluatorNode* node, const rtl::TVariant& value,
                               rtl::TVariant& result) {
        EvaluateSideSubquery(node, false, value, result);
    }
    void EvaluateDualSubqueries(const TExprEvaluatorNode* node, rtl::TVariant& result);
    void EvaluateCase(const TExprEvaluatorNode* node, const rtl::TVariant& operand,
                      rtl::TVariant& result);

    std::vector<std::unique_ptr<TExprEvaluatorNode>> Owned;
};

// Reduces candidate rows to those for which a filter is True.
class TExprResultListGenerator {
public:
    // With no root every candidate passes, in order. A provider without a
    // string comparison is refused (10065).
    void CreateResultList(TUdbExprDataProvider& provider, const TUdbExprNode* root,
                          bool strictNulls, TSortedList& result,
                          const std::vector<intptr_t>& candidates);
};

} // namespace udb
