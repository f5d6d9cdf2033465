// The filter optimiser: it simplifies a parsed filter, finds the conditions
// that an index of the table can answer, reads their record lists from the
// indexes and combines them along the filter's AND and OR nodes. Its verdict
// on the whole filter is a level: 0 evaluate every record, 1 evaluate only
// the listed records (a superset), 2 the list is the exact answer.
//
// An index answers a condition only where it agrees with the evaluator
// record by record: the same order of texts and case rule, the same value
// after conversion to the key's type, and the same Null rule (Null lowest).
// Anything else is left to the evaluator, which is slower but never wrong.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "udbBaseParser.h"
#include "udbCommon.h"
#include "udbExprEvaluator.h"
#include "udbIndexUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace udb {

// What an optimiser node knows about its condition.
enum TOptimizerTruth : uint8_t {
    otFalse = 1,   // false for every record
    otTrue = 2,    // true for every record
    otDepends = 3, // depends on the record
};
enum TOptimizerLevel : uint8_t {
    olNone = 0,     // no index helps
    olSuperset = 1, // the list holds every passing record, and maybe others
    olExact = 2,    // the list holds exactly the passing records
};

// Seeks in the B-tree of one index; the conditions are on its first key
// field. Record lists hold record addresses (keys) and record numbers.
class TIndexDataInterface {
public:
    TIndexDataInterface(TBTree* tree, std::string indexName)
        : Tree(tree), IndexName(std::move(indexName)) {}

    // The records whose first key field satisfies "op value" (value in the
    // key's type). coEQ, coNE and coIN collect the equal keys; a partial
    // search or coLIKE takes value as a text prefix and collects the keys
    // that start with it, or a superset for the order operators.
    void IndexSeek(TUdbExprOperator op, const rtl::TVariant& value, TCompoundList& records,
                   bool partial);
    // The records whose first key field satisfies both one-sided conditions
    // "lowOp low" (coGT or coGE) and "highOp high" (coLT or coLE), in one
    // walk of the index between them: a range costs what its rows cost, not
    // the two halves of the index its conditions hold apart.
    void RangeSeek(TUdbExprOperator lowOp, const rtl::TVariant& low, bool lowPartial,
                   TUdbExprOperator highOp, const rtl::TVariant& high, bool highPartial,
                   TCompoundList& records);
    // The search key: value for the first key field, the given force (0 the
    // key sorts before the entries with that value, 2 after them) for the
    // fields behind it.
    void SetSearchKey(int32_t force, const rtl::TVariant& value);
    // A text that sorts after every text of the first key field that starts
    // with prefix: the prefix filled up to the field's size with byte 255.
    // Sound only for the ordinal sort order, where a prefix's texts are one
    // unbroken run of keys.
    std::string MakeUpperBound(const std::string& prefix) const;
    // The tree's search mode for a one-sided condition; a descending first
    // key field mirrors it. Other operators fail with 8581.
    static int32_t MapRelOpToSearchType(TUdbExprOperator op, bool descending);

    TBTree* Tree; // not owned
    std::string IndexName;
    // Told of each run of entries a seek collected (the list, where the run
    // begins in it and the entries kept of it), so that the table can hold
    // them against its rows.
    std::function<void(const TCompoundList&, size_t, const TCollectedEntries&)> CheckCollected;

private:
    // Where a one-sided condition's run of keys begins or ends: the search
    // key's value, the force of the fields behind it and the search mode (a
    // forward mode finds the run's first entry, a backward one its last).
    struct TBound {
        rtl::TVariant Key;
        int32_t Force;
        int32_t Mode;
    };
    bool Descending() const;
    TBound OneSidedBound(TUdbExprOperator op, const rtl::TVariant& value, bool partial) const;
    // Every entry from the first entry start finds to the last entry end
    // finds, both in the index's own order.
    void CollectBetween(const TBound& start, const TBound& end, TCompoundList& records);
};

// One index of the table, as the optimiser may use it.
class TIndexQueryItem : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;

    const TKeyFields* KeyFields = nullptr; // not owned
    std::string IndexName;
    std::unique_ptr<TIndexDataInterface> DataInterface;
};

class TIndexQueryMgr : public rtl::TCollection {
public:
    TIndexQueryMgr() : TCollection(TIndexQueryItem::StaticClass()) {}

    TIndexQueryItem* Items(int32_t index) const {
        return static_cast<TIndexQueryItem*>(GetItem(index));
    }
    // Adds an index with its key fields and tree.
    TIndexQueryItem* AddIndex(const TKeyFields& keyFields, const std::string& indexName,
                              TBTree* tree);
    // The first index whose key fields begin with these names (ignoring
    // case) and whose matched text key fields compare ignoring case exactly
    // when caseInsensitive; nullptr when none.
    TIndexQueryItem* FindIndexForFields(const std::vector<std::string>& names,
                                        bool caseInsensitive) const;
};

// The optimiser's counterpart of one condition of the filter.
class TExprOptimizerNode {
public:
    TExprOptimizerNode* Child1 = nullptr; // from the first operand
    TExprOptimizerNode* Next = nullptr;   // the chain of all nodes, newest first
    TExprOptimizerNode* Child2 = nullptr; // from the second operand
    TUdbExprNode* ExprNode = nullptr;
    TIndexDataInterface* DataInterface = nullptr; // the index chosen; not owned
    TOptimizerTruth Truth = otDepends;
    TOptimizerLevel Level = olNone;
    TCompoundList Records;
    bool NotEqual = false; // a coNE whose list holds the equal records until inverted
    // The constants in the key's type: the compared value, a text prefix
    // (partial comparisons and LIKE), or the distinct values of an IN list.
    std::vector<rtl::TVariant> KeyValues;
    bool Partial = false;
};

// Builds the optimiser tree over an expression tree and computes its lists.
class TExprOptimizerMgr {
public:
    // Simplifies the expression tree in place (children before parents):
    // constant arithmetic and comparisons computed, texts upper-cased and
    // partial constants marked, dates and the current date filled in,
    // UPPER of a text field or constant dropped for an upper-cased operand,
    // and an OR of two complementary ranges on one field made always true.
    void Normalise(TUdbExprNode* root);
    void Build(TUdbExprNode* root);
    void ComputeLists();
    bool HasNotEqual() const;
    // Each indexed coNE's list becomes the records of allRecords that are
    // not in it, in allRecords' order.
    void ApplyNotEqual(const TCompoundList& allRecords);
    // Whether a condition true for every record needs the full list.
    bool HasAlwaysTrue() const;
    void ApplyAlwaysTrue(const TCompoundList& allRecords);
    void Combine();
    void Clear();

    TExprOptimizerNode* Root = nullptr;
    TExprOptimizerNode* FirstNode = nullptr;
    TIndexQueryMgr* IndexQueries = nullptr; // not owned
    TUdbOpEvaluator OpEvaluator;
    // The evaluator's Null rule: with strict nulls a comparison with Null is
    // unknown, so index lists (which place Null lowest) are only supersets.
    bool StrictNulls = false;

private:
    TExprOptimizerNode* NewNode(TUdbExprNode* exprNode);
    // conditionPosition: the value decides (root, operand of AND, OR).
    TExprOptimizerNode* BuildNode(TUdbExprNode* exprNode, bool conditionPosition);
    void BuildCompare(TExprOptimizerNode& node);
    void BuildUnary(TExprOptimizerNode& node);
    void BuildFromChildren(TExprOptimizerNode& node);
    // The index for a condition on field and its constants as key values;
    // nullptr when no index answers it as the evaluator would.
    TIndexQueryItem* ChooseIndex(const TUdbExprNode& field, bool caseInsensitive,
                                 const std::vector<const TUdbExprNode*>& constants, bool prefix,
                                 std::vector<rtl::TVariant>& keyValues) const;
    void Compute(TExprOptimizerNode* node);
    void CombineNode(TExprOptimizerNode* node);
    // The nodes whose lists are read: those reached through levels above 0.
    template <class Visit> void ForEachListed(TExprOptimizerNode* node, Visit&& visit) const;

    void NormaliseNode(TUdbExprNode* node, bool comparisonOperand,
                       std::unordered_set<const TUdbExprNode*>& visited);
    void FoldOperands(TUdbExprNode& node);
    void NormaliseConstant(TUdbExprNode& node, bool comparisonOperand);
    void ApplyAlwaysTrueRule(TUdbExprNode& node);

    std::vector<std::unique_ptr<TExprOptimizerNode>> Owned;
};

class TFilterOptimizer {
public:
    explicit TFilterOptimizer(TIndexQueryMgr* indexQueries);

    void SetExprRoot(TUdbExprNode* node) { ExprRoot = node; }
    void SetStrictNulls(bool flag) { Manager->StrictNulls = flag; }
    // Normalises the expression tree, then builds the optimiser tree.
    void Prepare();
    void ComputeLists();
    void ApplyNotEqual(const TCompoundList& allRecords) { Manager->ApplyNotEqual(allRecords); }
    bool HasNotEqual() const { return Manager->HasNotEqual(); }
    void ApplyAlwaysTrue(const TCompoundList& allRecords) { Manager->ApplyAlwaysTrue(allRecords); }
    bool HasAlwaysTrue() const { return Manager->HasAlwaysTrue(); }
    void Combine() { Manager->Combine(); }
    // The root's level, 0 without a root.
    TOptimizerLevel Level() const;
    // The root's list, nullptr without a root.
    const TCompoundList* Records() const;
    void Clear() { Manager->Clear(); }

    TIndexQueryMgr* IndexQueries; // not owned
    TUdbExprNode* ExprRoot = nullptr;
    std::unique_ptr<TExprOptimizerMgr> Manager;
};

} // namespace udb
