// The optimiser's rewriting of a parsed filter before it is evaluated or
// answered from indexes. Every rewrite keeps the filter's meaning for every
// record: what the evaluator would compute the same way for each record is
// computed once, and nothing is rewritten where the optimiser cannot order
// values exactly as the evaluator does (texts, whose order is the table's).
#include "udbFilterOptimizer.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbMiscParsers.h"

#include <cmath>

namespace udb {

namespace {

bool IsText(data::TFieldType t) {
    return t == data::ftString || t == data::ftWideString;
}

bool IsDateTime(data::TFieldType t) {
    return t == data::ftDate || t == data::ftTime || t == data::ftDateTime;
}

bool IsConst(const TUdbExprNode* node) {
    return node && node->Kind == enConst;
}

// A comparison of a field (left) with a constant (right) and nothing below.
bool IsSimpleComparison(const TUdbExprNode* node) {
    return node && node->Kind == enkRelOperator && node->Left && node->Left->Kind == enField &&
           !node->Left->Left && !node->Left->Right && IsConst(node->Right) && !node->Right->Left &&
           !node->Right->Right;
}

bool IsLowerBound(TUdbExprOperator op) {
    return op == coGT || op == coGE;
}

bool IsUpperBound(TUdbExprOperator op) {
    return op == coLT || op == coLE;
}

// Turns a node into a constant of its own; its operands are left behind.
void MakeConstant(TUdbExprNode& node, const rtl::TVariant& value, data::TFieldType dataType) {
    node.Kind = enConst;
    node.Operator = coCONST2;
    node.Value = value;
    node.DataType = dataType;
    node.Left = node.Right = nullptr;
    node.Args.clear();
    node.Scope = 2;
    node.CompareLength = -1;
}

} // namespace

void TExprOptimizerMgr::Normalise(TUdbExprNode* root) {
    std::unordered_set<const TUdbExprNode*> visited;
    NormaliseNode(root, false, visited);
}

void TExprOptimizerMgr::NormaliseNode(TUdbExprNode* node, bool comparisonOperand,
                                      std::unordered_set<const TUdbExprNode*>& visited) {
    // The parser may share an operand between two nodes (BETWEEN): each node
    // is rewritten once.
    if (!node || !visited.insert(node).second) return;
    const bool comparison = node->Kind == enkRelOperator;
    NormaliseNode(node->Left, comparison, visited);
    NormaliseNode(node->Right, comparison, visited);
    for (TUdbExprNode* arg : node->Args)
        NormaliseNode(arg, false, visited);

    if (node->Left && node->Right) FoldOperands(*node);
    if (node->Kind == enConst) NormaliseConstant(*node, comparisonOperand);

    // UPPER of a text field or constant: the operand itself, which the
    // parser marked for upper-casing.
    TUdbExprNode* operand = node->Right;
    if (node->Kind == enkFunc && node->Token.Kind == ustStrFunc &&
        node->Token.SubCode == TStrFuncMapper::sfUpper && operand && !node->Left &&
        (operand->Kind == enField || operand->Kind == enConst) && IsText(operand->DataType) &&
        operand->UpperCase) {
        node->Assign(*operand);
        node->Args = operand->Args;
    }
}

void TExprOptimizerMgr::FoldOperands(TUdbExprNode& node) {
    TUdbExprNode& left = *node.Left;
    TUdbExprNode& right = *node.Right;
    if (node.Kind == enkLogicalOperator) {
        if (node.Operator == coOR) ApplyAlwaysTrueRule(node);
        return;
    }
    if (left.Kind != enConst || right.Kind != enConst) return;
    // Texts order by the table's collation, which only the evaluator knows;
    // a partial constant compares only its first characters.
    if (left.CompareLength > 0 || right.CompareLength > 0) return;
    if (node.Kind == enkArithOperator) {
        rtl::TVariant result;
        OpEvaluator.Arith(node.Operator, left.Value, right.Value, result);
        MakeConstant(node, result, left.DataType);
    } else if (node.Kind == enkRelOperator && !(IsText(left.DataType) && IsText(right.DataType))) {
        rtl::TVariant result;
        OpEvaluator.Compare(node.Operator, left.Value, right.Value, StrictNulls, result);
        MakeConstant(node, result, data::ftBoolean);
    }
}

void TExprOptimizerMgr::NormaliseConstant(TUdbExprNode& node, bool comparisonOperand) {
    if (IsDateTime(node.DataType) && node.Value.IsString()) {
        rtl::TVariant converted;
        int32_t code;
        std::string detail;
        // A text that is no date stays: the evaluator finds it incomparable.
        if (TUdbDataConversionValidator().TryConvertStrToDateTime(
                rtl::VarToStr(node.Value), node.DataType, converted, code, detail))
            node.Value = converted;
    }
    if (IsText(node.DataType) && node.Value.IsString()) {
        std::string text = rtl::VarToStr(node.Value);
        if (node.UpperCase) text = rtl::AnsiUpperCase(text);
        // Only a compared constant is partial: a LIKE pattern or an IN item
        // ending in "*" means the character itself.
        if (comparisonOperand && node.PartialCompare && node.CompareLength < 1 && text.size() > 1 &&
            text.back() == '*') {
            text.pop_back();
            node.CompareLength = static_cast<int32_t>(text.size());
        }
        node.Value = text;
    }
    if (node.Operator == coFUNC2) {
        const rtl::TDateTime now = rtl::Now();
        switch (node.Token.Kind) {
        case ustCurrentDate:
            node.Value = rtl::TVariant::Date(std::trunc(now));
            break;
        case ustCurrentTime:
            node.Value = rtl::TVariant::Date(now - std::trunc(now));
            break;
        case ustCurrentTimestamp:
            node.Value = rtl::TVariant::Date(now);
            break;
        default:
            break;
        }
    }
}

void TExprOptimizerMgr::ApplyAlwaysTrueRule(TUdbExprNode& node) {
    // With strict nulls a Null field makes both comparisons unknown, so the
    // OR is not true for every record.
    if (StrictNulls) return;
    TUdbExprNode* first = node.Left;
    TUdbExprNode* second = node.Right;
    if (!IsSimpleComparison(first) || !IsSimpleComparison(second)) return;
    // One field, compared by value (texts order by the table's collation).
    const TUdbExprNode& field = *first->Left;
    if (!rtl::AnsiSameText(rtl::VarToStr(field.Value), rtl::VarToStr(second->Left->Value)) ||
        field.Qualifiers.size() != second->Left->Qualifiers.size() ||
        (!field.Qualifiers.empty() &&
         !rtl::AnsiSameText(field.Qualifiers[0].Text, second->Left->Qualifiers[0].Text)) ||
        IsText(field.DataType) || IsText(second->Left->DataType))
        return;
    const rtl::TVariant& c1 = first->Right->Value;
    const rtl::TVariant& c2 = second->Right->Value;
    if (c1.IsEmptyOrNull() || c2.IsEmptyOrNull()) return;
    // x > c1 OR x < c2 with c1 < c2 holds for every value, and for Null,
    // which orders below every value; likewise x < c1 OR x > c2 with c1 > c2.
    bool always = false;
    if (IsLowerBound(first->Operator) && IsUpperBound(second->Operator))
        always = OpEvaluator.CompareToBool(coLT, c1, c2, false);
    else if (IsUpperBound(first->Operator) && IsLowerBound(second->Operator))
        always = OpEvaluator.CompareToBool(coGT, c1, c2, false);
    if (!always) return;
    MakeConstant(*first, true, data::ftBoolean);
    MakeConstant(*second, true, data::ftBoolean);
    node.Kind = enkRelOperator;
    node.Operator = coEQ;
    node.DataType = data::ftBoolean;
    node.Value = true;
}

} // namespace udb
