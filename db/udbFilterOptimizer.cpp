// The optimiser tree: which conditions an index answers and how exactly,
// the record lists read from the indexes, and their combination along the
// filter's AND and OR nodes.
#include "udbFilterOptimizer.h"

#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"

#include <cmath>
#include <unordered_set>

namespace udb {

namespace {

bool IsText(data::TFieldType t) {
    return t == data::ftString || t == data::ftWideString;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The number a constant stands for, read as the evaluator reads it.
bool NumberOf(const rtl::TVariant& v, double& number) {
    if (v.IsString()) return rtl::TryStrToFloat(rtl::VarToStr(v), number);
    if (!v.IsNumeric() || v.Type() == rtl::varBoolean) return false;
    number = rtl::VarToDouble(v);
    return std::isfinite(number);
}

// A constant as a value of a key field, when the key holds it exactly:
// otherwise the index would order a different value than the evaluator
// compares (30.5 as an integer key, a text longer than the field).
bool KeyValueOf(const TKeyFieldItem& key, const rtl::TVariant& value, bool asciiCaseFolding,
                rtl::TVariant& keyValue) {
    if (value.IsEmpty()) return false;
    if (value.IsNull()) {
        keyValue = value; // a null key, which sorts lowest as Null compares
        return true;
    }
    double number;
    switch (key.DataType) {
    case data::ftString: {
        const std::string text = rtl::VarToStr(value);
        // Folding ASCII letters only, the index would tell apart what the
        // evaluator's upper-casing of every letter makes equal.
        if (text.size() > size_t(key.FieldSize) || (asciiCaseFolding && !IsAscii(text)))
            return false;
        keyValue = text;
        return true;
    }
    case data::ftSmallint:
    case data::ftWord:
    case data::ftInteger:
    case data::ftAutoInc: {
        if (!NumberOf(value, number) || number != std::trunc(number)) return false;
        const double low = key.DataType == data::ftSmallint ? INT16_MIN
                           : key.DataType == data::ftWord   ? 0
                                                            : INT32_MIN;
        const double high = key.DataType == data::ftSmallint ? INT16_MAX
                            : key.DataType == data::ftWord   ? UINT16_MAX
                                                             : INT32_MAX;
        if (number < low || number > high) return false;
        keyValue = static_cast<int32_t>(number);
        return true;
    }
    case data::ftFloat:
    case data::ftCurrency:
        if (!NumberOf(value, number)) return false;
        keyValue = number;
        return true;
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
        if (value.IsString() || !NumberOf(value, number)) return false;
        keyValue = rtl::TVariant::Date(number);
        return true;
    case data::ftBoolean:
        if (value.Type() == rtl::varBoolean) {
            keyValue = value;
            return true;
        }
        if (!NumberOf(value, number) || (number != 0 && number != 1)) return false;
        keyValue = number == 1;
        return true;
    default: // wide texts and BCD order differently in keys and in the evaluator
        return false;
    }
}

// The characters of a LIKE pattern before its first wildcard, escaped
// characters standing for themselves.
std::string LikePrefix(const std::string& pattern, std::optional<char> escape) {
    std::string prefix;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (escape && c == *escape && i + 1 < pattern.size()) {
            prefix += pattern[++i];
            continue;
        }
        if (c == '%' || c == '_') break;
        prefix += c;
    }
    return prefix;
}

// A LIKE whose pattern a prefix search can narrow: a constant text of at
// least two characters that does not begin with a wildcard.
bool IsIndexableLike(const TUdbExprNode& node) {
    const TUdbExprNode* pattern = node.Right;
    if (node.Token.Kind != stLike || !pattern || pattern->Kind != enConst ||
        !pattern->Value.IsString())
        return false;
    const std::string text = rtl::VarToStr(pattern->Value);
    return text.size() >= 2 && text[0] != '%' && text[0] != '_';
}

// A text field read as written meets a case-insensitive comparison, or an
// upper-cased one a case-sensitive comparison: no index orders it so.
bool SameCaseRule(const TUdbExprNode& field, bool caseInsensitive) {
    return !IsText(field.DataType) || field.UpperCase == caseInsensitive;
}

bool HasChildren(const TExprOptimizerNode& node) {
    return node.Child1 || node.Child2;
}

// A one-sided comparison an index answers, from below (> and >=) or from
// above (< and <=).
bool IsLowerBound(const TExprOptimizerNode& node) {
    const TUdbExprOperator op = node.ExprNode->Operator;
    return node.DataInterface && !HasChildren(node) && (op == coGT || op == coGE);
}

bool IsUpperBound(const TExprOptimizerNode& node) {
    const TUdbExprOperator op = node.ExprNode->Operator;
    return node.DataInterface && !HasChildren(node) && (op == coLT || op == coLE);
}

TOptimizerLevel LevelOf(const TExprOptimizerNode* node) {
    return node ? node->Level : olNone;
}

// The entries of list whose addresses are in set, in list's order.
void AddWhere(const TCompoundList& list, const std::unordered_set<intptr_t>& set, bool inSet,
              TCompoundList& target) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if ((set.count(list.KeyAt(i)) != 0) == inSet) target.Add(list.KeyAt(i), list.ValueAt(i));
}

std::unordered_set<intptr_t> AddressesOf(const TCompoundList& list) {
    return std::unordered_set<intptr_t>(list.Keys.begin(), list.Keys.end());
}

} // namespace

// ---- Building ----

void TExprOptimizerMgr::Clear() {
    Root = FirstNode = nullptr;
    Owned.clear();
}

TExprOptimizerNode* TExprOptimizerMgr::NewNode(TUdbExprNode* exprNode) {
    Owned.push_back(std::make_unique<TExprOptimizerNode>());
    TExprOptimizerNode* node = Owned.back().get();
    node->ExprNode = exprNode;
    node->Next = FirstNode;
    FirstNode = node;
    return node;
}

void TExprOptimizerMgr::Build(TUdbExprNode* root) {
    Clear();
    Root = BuildNode(root, true);
}

TExprOptimizerNode* TExprOptimizerMgr::BuildNode(TUdbExprNode* exprNode, bool conditionPosition) {
    if (!exprNode) return nullptr;
    // A constant condition (a comparison of constants, computed) is known
    // for every record.
    if (conditionPosition && exprNode->Kind == enConst &&
        exprNode->Value.Type() == rtl::varBoolean) {
        TExprOptimizerNode* node = NewNode(exprNode);
        node->Level = olExact;
        node->Truth = exprNode->Value == rtl::TVariant(true) ? otTrue : otFalse;
        return node;
    }
    switch (exprNode->Kind) {
    case enkRelOperator:
    case enkArithOperator:
    case enkLogicalOperator:
    case enkNonRelPredicate:
        break;
    default:
        return nullptr;
    }
    TExprOptimizerNode* node = NewNode(exprNode);
    if (exprNode->Left && exprNode->Right)
        BuildCompare(*node);
    else if (!exprNode->Right)
        BuildUnary(*node);
    const bool logical = exprNode->Kind == enkLogicalOperator &&
                         (exprNode->Operator == coAND || exprNode->Operator == coOR);
    node->Child1 = BuildNode(exprNode->Left, logical);
    node->Child2 = BuildNode(exprNode->Right, logical);
    BuildFromChildren(*node);
    if (StrictNulls && node->Level == olExact && node->DataInterface) {
        // Index lists place Null lowest; with strict nulls the evaluator
        // leaves such comparisons unknown, so the lists are only supersets.
        node->Level = olSuperset;
    }
    return node;
}

TIndexQueryItem* TExprOptimizerMgr::ChooseIndex(const TUdbExprNode& field, bool caseInsensitive,
                                                const std::vector<const TUdbExprNode*>& constants,
                                                bool prefix,
                                                std::vector<rtl::TVariant>& keyValues) const {
    if (!IndexQueries) return nullptr;
    TIndexQueryItem* item =
        IndexQueries->FindIndexForFields({rtl::VarToStr(field.Value)}, caseInsensitive);
    if (!item || !item->DataInterface || !item->DataInterface->Tree) return nullptr;
    const TKeyFieldItem& key = *item->KeyFields->Items(0);
    const bool ordinal = item->DataInterface->Tree->CompareString == CompareAsciiKeys;
    // A prefix's texts are one run of keys only in the ordinal order.
    if (prefix && (key.DataType != data::ftString || !ordinal)) return nullptr;
    keyValues.clear();
    for (const TUdbExprNode* constant : constants) {
        rtl::TVariant keyValue;
        if (prefix && !constant->Value.IsString()) return nullptr;
        if (!KeyValueOf(key, constant->Value, ordinal && key.CaseInsensitive, keyValue))
            return nullptr;
        keyValues.push_back(keyValue);
    }
    return item;
}

void TExprOptimizerMgr::BuildCompare(TExprOptimizerNode& node) {
    TUdbExprNode& e = *node.ExprNode;
    const bool comparison = e.Operator >= coISBLANK && e.Operator <= coLE;
    const bool like = e.Operator == coLIKE && IsIndexableLike(e);
    if (!comparison && !like) return;
    const TUdbExprNode& left = *e.Left;
    const TUdbExprNode& right = *e.Right;
    if (left.Kind == enConst && right.Kind == enConst) {
        // Texts order by the table's collation, which only the evaluator
        // applies; any other constant comparison is known here.
        if (!comparison || IsText(left.DataType) || IsText(right.DataType)) return;
        node.Truth = OpEvaluator.CompareToBool(e.Operator, left.Value, right.Value, StrictNulls)
                         ? otTrue
                         : otFalse;
        node.Level = olExact;
        return;
    }
    if (left.Kind != enField || right.Kind != enConst) return;
    bool caseInsensitive = e.UpperCase || (left.UpperCase && right.UpperCase);
    if (like) caseInsensitive = left.UpperCase && right.UpperCase; // LIKE compares as cased
    if (!SameCaseRule(left, caseInsensitive)) return;
    node.Partial = right.CompareLength > 0;
    const bool prefix = node.Partial || like;
    TUdbExprNode prefixNode;
    const TUdbExprNode* constant = &right;
    if (like) {
        std::optional<char> escape;
        if (!e.Args.empty()) {
            const std::string escapeText = rtl::VarToStr(e.Args.front()->Value);
            if (e.Args.front()->Kind != enConst || escapeText.size() != 1) return;
            escape = escapeText[0];
        }
        prefixNode.Value = LikePrefix(rtl::VarToStr(right.Value), escape);
        constant = &prefixNode;
    }
    TIndexQueryItem* item = ChooseIndex(left, caseInsensitive, {constant}, prefix, node.KeyValues);
    if (!item) return;
    node.DataInterface = item->DataInterface.get();
    node.NotEqual = e.Operator == coNE;
    node.Level = prefix ? olSuperset : olExact;
}

void TExprOptimizerMgr::BuildUnary(TExprOptimizerNode& node) {
    // A one-operand node over a logical operand (NOT, IS NULL) stays
    // unanswered: its value is not a function of the operand's list, and
    // under three-valued logic even IS NULL of a condition can be true.
    TUdbExprNode& e = *node.ExprNode;
    if (e.Operator != coIN || e.Token.Kind == ustNotIn || !e.Left || e.Left->Kind != enField ||
        e.Args.empty())
        return;
    std::vector<const TUdbExprNode*> items;
    for (const TUdbExprNode* arg : e.Args) {
        // A partial item would need a prefix search of its own.
        if (arg->Kind != enConst || arg->CompareLength > 0) return;
        items.push_back(arg);
    }
    const TUdbExprNode& field = *e.Left;
    const bool caseInsensitive = e.UpperCase || (field.UpperCase && items.front()->UpperCase);
    if (!SameCaseRule(field, caseInsensitive)) return;
    TIndexQueryItem* item = ChooseIndex(field, caseInsensitive, items, false, node.KeyValues);
    node.Level = olExact;
    if (!item && !caseInsensitive) {
        // Texts equal as written are equal ignoring case too: a superset.
        item = ChooseIndex(field, true, items, false, node.KeyValues);
        node.Level = olSuperset;
    }
    if (!item) {
        node.Level = olNone;
        return;
    }
    node.DataInterface = item->DataInterface.get();
}

void TExprOptimizerMgr::BuildFromChildren(TExprOptimizerNode& node) {
    const TUdbExprNode& e = *node.ExprNode;
    if (e.Kind != enkLogicalOperator || (e.Operator != coAND && e.Operator != coOR)) {
        // Only AND and OR combine lists; any other node over conditions is
        // left to the evaluator.
        if (HasChildren(node)) node.Level = olNone;
        return;
    }
    // An operand the optimiser does not know counts as level 0.
    const TExprOptimizerNode* a = node.Child1;
    const TExprOptimizerNode* b = node.Child2;
    const TOptimizerLevel la = LevelOf(a), lb = LevelOf(b);
    if (e.Operator == coAND) {
        if (la == olExact && lb == olExact) {
            node.Level = olExact;
            node.Truth = a->Truth == otFalse || b->Truth == otFalse       ? otFalse
                         : a->Truth == otDepends || b->Truth == otDepends ? otDepends
                                                                          : otTrue;
        } else {
            node.Level = la > olNone || lb > olNone ? olSuperset : olNone;
        }
        return;
    }
    if (la == olNone || lb == olNone) {
        node.Level = olNone;
    } else if (la == olSuperset || lb == olSuperset) {
        node.Level = olSuperset;
    } else {
        node.Level = olExact;
        node.Truth = a->Truth == otTrue || b->Truth == otTrue     ? otTrue
                     : a->Truth == otFalse && b->Truth == otFalse ? otFalse
                                                                  : otDepends;
    }
}

// ---- Lists ----

template <class Visit>
void TExprOptimizerMgr::ForEachListed(TExprOptimizerNode* node, Visit&& visit) const {
    if (!node || node->Level == olNone) return;
    visit(*node);
    ForEachListed(node->Child1, visit);
    ForEachListed(node->Child2, visit);
}

void TExprOptimizerMgr::ComputeLists() {
    Compute(Root);
}

void TExprOptimizerMgr::Compute(TExprOptimizerNode* node) {
    // A level-0 node's list is never read, nor are those below it.
    if (!node || node->Level == olNone) return;
    const TUdbExprNode& e = *node->ExprNode;
    TExprOptimizerNode* a = node->Child1;
    TExprOptimizerNode* b = node->Child2;
    if (e.Operator == coAND && a && b && a->DataInterface && a->DataInterface == b->DataInterface) {
        // A lower and an upper bound on one index (BETWEEN, or two
        // comparisons) in one walk of the index between them.
        const bool aLow = IsLowerBound(*a), bLow = IsLowerBound(*b);
        if ((aLow && IsUpperBound(*b)) || (bLow && IsUpperBound(*a))) {
            const TExprOptimizerNode& low = aLow ? *a : *b;
            const TExprOptimizerNode& high = aLow ? *b : *a;
            node->DataInterface = a->DataInterface;
            node->DataInterface->RangeSeek(low.ExprNode->Operator, low.KeyValues[0], low.Partial,
                                           high.ExprNode->Operator, high.KeyValues[0], high.Partial,
                                           node->Records);
            node->Child1 = node->Child2 = nullptr;
            return;
        }
    }
    if (node->DataInterface) {
        if (e.Operator == coIN) {
            std::unordered_set<intptr_t> seen;
            for (size_t i = 0; i < node->KeyValues.size(); ++i) {
                const rtl::TVariant& value = node->KeyValues[i];
                bool repeated = false;
                for (size_t j = 0; j < i && !repeated; ++j)
                    repeated =
                        node->KeyValues[j].Type() == value.Type() && node->KeyValues[j] == value;
                if (repeated) continue;
                TCompoundList found;
                node->DataInterface->IndexSeek(coEQ, value, found, false);
                // Values equal under the index's comparison find the same keys.
                for (int32_t k = 0; k < found.Count(); ++k)
                    if (seen.insert(found.KeyAt(k)).second)
                        node->Records.Add(found.KeyAt(k), found.ValueAt(k));
            }
        } else {
            node->DataInterface->IndexSeek(e.Operator, node->KeyValues[0], node->Records,
                                           node->Partial);
        }
    }
    Compute(a);
    Compute(b);
}

bool TExprOptimizerMgr::HasNotEqual() const {
    bool found = false;
    ForEachListed(Root, [&](TExprOptimizerNode& node) {
        found = found || (node.DataInterface && node.NotEqual);
    });
    return found;
}

void TExprOptimizerMgr::ApplyNotEqual(const TCompoundList& allRecords) {
    ForEachListed(Root, [&](TExprOptimizerNode& node) {
        if (!node.DataInterface || !node.NotEqual) return;
        const std::unordered_set<intptr_t> equal = AddressesOf(node.Records);
        node.Records.Clear();
        AddWhere(allRecords, equal, false, node.Records);
        node.NotEqual = false; // the list now holds the unequal records
    });
}

bool TExprOptimizerMgr::HasAlwaysTrue() const {
    bool found = false;
    ForEachListed(Root, [&](TExprOptimizerNode& node) {
        found = found || (node.Truth == otTrue && !HasChildren(node) && !node.DataInterface);
    });
    return found;
}

void TExprOptimizerMgr::ApplyAlwaysTrue(const TCompoundList& allRecords) {
    ForEachListed(Root, [&](TExprOptimizerNode& node) {
        if (node.Truth != otTrue || HasChildren(node) || node.DataInterface) return;
        node.Records = allRecords; // true for every record: all of them
    });
}

void TExprOptimizerMgr::Combine() {
    CombineNode(Root);
}

void TExprOptimizerMgr::CombineNode(TExprOptimizerNode* node) {
    if (!node || node->Level == olNone) return;
    CombineNode(node->Child1);
    CombineNode(node->Child2);
    TExprOptimizerNode* a = LevelOf(node->Child1) > olNone ? node->Child1 : nullptr;
    TExprOptimizerNode* b = LevelOf(node->Child2) > olNone ? node->Child2 : nullptr;
    if (!HasChildren(*node)) return; // a list of its own
    if (!a || !b) {
        // One operand above level 0: an AND is within its list.
        if (a || b) node->Records = (a ? a : b)->Records;
        return;
    }
    const TUdbExprOperator op = node->ExprNode->Operator;
    if (op != coAND && op != coOR)
        RaiseUdbError(UDBERR_INTERNAL, "TExprOptimizerMgr.InternalCombineRecordLists",
                      "Invalid operator");
    // The shorter list is walked, the longer one looked up.
    const bool firstSmaller = a->Records.Count() < b->Records.Count();
    const TCompoundList& smaller = firstSmaller ? a->Records : b->Records;
    const TCompoundList& larger = firstSmaller ? b->Records : a->Records;
    const std::unordered_set<intptr_t> lookup = AddressesOf(larger);
    node->Records.Clear();
    if (op == coAND) {
        AddWhere(smaller, lookup, true, node->Records);
    } else {
        node->Records = larger;
        AddWhere(smaller, lookup, false, node->Records);
    }
}

// ---- TFilterOptimizer ----

TFilterOptimizer::TFilterOptimizer(TIndexQueryMgr* indexQueries)
    : IndexQueries(indexQueries), Manager(std::make_unique<TExprOptimizerMgr>()) {
    Manager->IndexQueries = indexQueries;
}

void TFilterOptimizer::Prepare() {
    Manager->Clear();
    Manager->Normalise(ExprRoot);
    Manager->Build(ExprRoot);
}

void TFilterOptimizer::ComputeLists() {
    UDB_ASSERT(ExprRoot, "Expr root is not assigned");
    if (Level() > olNone) Manager->ComputeLists();
}

TOptimizerLevel TFilterOptimizer::Level() const {
    return Manager->Root ? Manager->Root->Level : olNone;
}

const TCompoundList* TFilterOptimizer::Records() const {
    return Manager->Root ? &Manager->Root->Records : nullptr;
}

} // namespace udb
