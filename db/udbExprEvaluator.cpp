/*
 * Evaluates parsed expression trees (filters, CASE, casts, subqueries) against the current row of
 * a data provider. Prepare mirrors the parsed tree into evaluator nodes with their fields already
 * looked up. Evaluate then walks those nodes for a row, handing plain operators to TUdbOpEvaluator
 * and reading subquery rows through the provider held by the subquery's own node. Missing values
 * travel through results as unassigned or Null variants, and EvaluateBoolean accepts only True.
 * CreateResultList ties this together: it prepares once, then has the provider read each candidate
 * row before evaluating it.
 */
#include "udbExprEvaluator.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"
#include "udbMiscParsers.h"

#include <algorithm>
#include <cmath>

namespace udb {

namespace {

using data::TFieldType;
using rtl::TVariant;

// Types whose values are compared and cased as texts.
bool IsTextType(TFieldType t) {
    return t == data::ftString || t == data::ftWideString || t == data::ftMemo ||
           t == data::ftFmtMemo;
}

// Currency and Boolean variants are also read through RawInt, but they are left out here because
// NumberOf must scale or normalize them first.
bool IsIntegerVariant(rtl::TVarType t) {
    switch (t) {
    case rtl::varSmallint:
    case rtl::varInteger:
    case rtl::varShortInt:
    case rtl::varByte:
    case rtl::varWord:
    case rtl::varLongWord:
    case rtl::varInt64:
        return true;
    default:
        return false;
    }
}

// The number a numeric variant holds; false for anything else.
bool NumberOf(const TVariant& v, double& number) {
    // A currency variant holds ten-thousandths as an integer, so a raw 125000 reads as 12.5. Texts
    // return false here; ToNumber and ToBool parse them themselves.
    const rtl::TVarType t = v.Type();
    if (IsIntegerVariant(t))
        number = static_cast<double>(v.RawInt());
    else if (t == rtl::varSingle || t == rtl::varDouble || t == rtl::varDate)
        number = v.RawFloat();
    else if (t == rtl::varCurrency)
        number = static_cast<double>(v.RawInt()) / 10000.0;
    else if (t == rtl::varBoolean)
        number = v.RawInt() ? 1 : 0;
    else
        return false;
    return true;
}

// A number, or a text that reads as one ("." decimals).
bool ToNumber(const TVariant& v, double& number) {
    // A text that does not parse makes the whole conversion fail instead of counting as zero;
    // callers turn that into a Null result or a conversion error.
    if (v.IsString()) return rtl::TryStrToFloat(rtl::VarToStr(v), number);
    return NumberOf(v, number);
}

// A date-time, or a text that reads as one the way date constants do.
bool ToDateTime(const TVariant& v, double& value) {
    // A plain number is taken as a date-time value as it stands, which is what lets Arith add a
    // count of days to a date.
    if (!v.IsString()) return NumberOf(v, value);
    TVariant converted;
    int32_t code;
    std::string detail;
    if (!TUdbDataConversionValidator().TryConvertStrToDateTime(rtl::VarToStr(v), data::ftDateTime,
                                                               converted, code, detail) ||
        converted.IsNull())
        return false;
    value = converted.RawFloat();
    return true;
}

// Tries the readings from strict to loose: a real Boolean, then any number (nonzero is true), then
// the words True and False in any letter case, and last a text holding a number. So " true " and
// "2" give true, "0" gives false, and "yes" fails.
bool ToBool(const TVariant& v, bool& value) {
    if (v.Type() == rtl::varBoolean) {
        value = v.RawInt() != 0;
        return true;
    }
    double number;
    if (NumberOf(v, number)) {
        value = number != 0;
        return true;
    }
    if (!v.IsString()) return false;
    const std::string text = rtl::Trim(rtl::VarToStr(v));
    if (rtl::SameText(text, "True") || rtl::SameText(text, "False")) {
        value = rtl::SameText(text, "True");
        return true;
    }
    if (!rtl::TryStrToFloat(text, number)) return false;
    value = number != 0;
    return true;
}

// Reduces a comparison result of any size to -1, 0 or 1.
int Sign(double x) {
    return (x > 0) - (x < 0);
}

// The order of two present values; false when they cannot be compared.
bool OrderOf(const TVariant& a, const TVariant& b, int& order) {
    // Two texts are ordered here by their bytes, with no table comparison. TExprEvaluator
    // therefore turns text pairs into a number first, in CompareTexts or CompareValues, where the
    // table's order matters.
    if (a.IsString() && b.IsString()) {
        order = Sign(rtl::VarToStr(a).compare(rtl::VarToStr(b)));
        return true;
    }
    double x, y;
    // One Boolean side makes the other be read as a Boolean too, so True against 5 gives 1 - 1 =
    // 0, equal, while True against "yes" cannot be compared.
    if (a.Type() == rtl::varBoolean || b.Type() == rtl::varBoolean) {
        bool p, q;
        if (!ToBool(a, p) || !ToBool(b, q)) return false;
        order = int(p) - int(q);
        return true;
    }
    // The typed side decides how a text on the other side is read: as a date beside a date,
    // otherwise as a number. So 10 against "9" compares 10 with 9 and is greater, though as texts
    // "10" would come first.
    const bool dates = a.Type() == rtl::varDate || b.Type() == rtl::varDate;
    if (dates ? !ToDateTime(a, x) || !ToDateTime(b, y) : !ToNumber(a, x) || !ToNumber(b, y))
        return false;
    order = CompareFloat(x, y);
    return true;
}

// Turns an order (negative when the left side is smaller) into the operator's truth. LIKE counts
// as plain equality here; pattern matching is done in EvaluateLike. An operator that is no
// comparison gives false.
bool ByOrder(TUdbExprOperator op, int order) {
    switch (op) {
    case coEQ:
    case coLIKE:
        return order == 0;
    case coNE:
        return order != 0;
    case coGT:
        return order > 0;
    case coLT:
        return order < 0;
    case coGE:
        return order >= 0;
    case coLE:
        return order <= 0;
    default:
        return false;
    }
}

std::string Text(const TVariant& v) {
    return rtl::VarToStr(v);
}

// Quantifiers of a subquery, in its SELECT token's code.
enum : int32_t { sqNone = 0, sqAny = 1, sqAll = 2, sqExists = 3 };
constexpr const char* MissingProvider = "ExprNodeDataProvider is not assigned";

// Accepts a null node, so callers can test an operand without checking it first.
bool IsSubquery(const TExprEvaluatorNode* node) {
    return node && node->ExprNode->Kind == enkSubquery;
}

// The current row's first field; Null for a row without fields.
TVariant FirstFieldValue(data::TDataSet& rows) {
    return rows.Fields().Count() > 0 ? rows.Fields()[0]->GetAsVariant() : TVariant::Null();
}

} // namespace

// ---- Providers ----

int32_t TUdbDataProviderBaseDBInterface::LastAutoIncValue(const std::string& tableName, bool) {
    // The base class knows no tables, so it raises instead of returning a number. EvaluateFunction
    // falls back on it when the provider has no database interface.
    RaiseUdbError(10125, "TUdbDataProviderBaseDBInterface", tableName);
}

// The base provider has no rows: it hands out an unassigned value, and the methods below likewise
// answer with "nothing" until a derived provider overrides them.
void TUdbExprDataProvider::GetValue(const TInternalFieldItem&, TVariant& value) {
    value = TVariant();
}

// Derived from GetValue, so a provider that overrides only GetValue still gets a matching answer.
// One that can tell Null more cheaply may override this, since Evaluate asks it directly for blank
// tests on fields.
bool TUdbExprDataProvider::IsNull(const TInternalFieldItem& field) {
    TVariant value;
    GetValue(field, value);
    return value.IsNull();
}

void TUdbExprDataProvider::GetCandidates(TCompoundList&) {}

bool TUdbExprDataProvider::ReadRow(intptr_t) {
    return false;
}

// The qualifier token is ignored here and the name alone is looked up; a null result makes
// BuildTree fail its assertion.
TInternalFieldItem* TUdbExprDataProvider::FieldByName(const TParserToken*,
                                                      const std::string& fieldName) {
    return GetFields().FindField(fieldName);
}

// Knowing no other tables, the base returns null, and a qualified field name then stops BuildTree
// with an error.
TUdbExprDataProvider* TUdbExprDataProvider::GetTableProvider(const std::string&) {
    return nullptr;
}

bool TUdbExprDataProvider::PassesRecordEvent(intptr_t) {
    return false;
}

// ---- TUdbOpEvaluator ----

void TUdbOpEvaluator::Compare(TUdbExprOperator op, const TVariant& a, const TVariant& b,
                              bool strictNulls, TVariant& result) const {
    // With strict nulls a missing side leaves the result unassigned, which means unknown.
    // Otherwise missing values take part in the order: two are equal, and one sorts below any
    // present value, so Null < 5 is true (order -1) and Null = Null is true (order 0).
    result = TVariant();
    const bool aMissing = a.IsEmptyOrNull(), bMissing = b.IsEmptyOrNull();
    if (aMissing || bMissing) {
        if (strictNulls) return;
        result = ByOrder(op, aMissing && bMissing ? 0 : aMissing ? -1 : 1);
        return;
    }
    int order;
    // Values that cannot be compared, such as 5 and "abc", give Null for every operator, including
    // <>.
    result = OrderOf(a, b, order) ? TVariant(ByOrder(op, order)) : TVariant::Null();
}

bool TUdbOpEvaluator::CompareToBool(TUdbExprOperator op, const TVariant& a, const TVariant& b,
                                    bool strictNulls) const {
    // Reduces the three possible outcomes to two by testing for True, for callers that need a
    // plain yes or no.
    TVariant result;
    Compare(op, a, b, strictNulls, result);
    return result == TVariant(true);
}

void TUdbOpEvaluator::Logic(TUdbExprOperator op, const TVariant& a, const TVariant& b,
                            TVariant& result) const {
    // Three-valued logic: the result stays unassigned unless the known operands settle it. An
    // operand that is present but cannot be read as a Boolean counts as unknown, like a missing
    // one.
    result = TVariant();
    bool p = false, q = false;
    const bool knownA = !a.IsEmptyOrNull() && ToBool(a, p);
    const bool knownB = !b.IsEmptyOrNull() && ToBool(b, q);
    switch (op) {
    // The blank tests look only at whether the left value is present, so their result is always
    // known.
    case coISBLANK:
        result = a.IsEmptyOrNull();
        break;
    case coNOTBLANK:
        result = !a.IsEmptyOrNull();
        break;
    case coNOT:
        if (knownA) result = !p;
        break;
    // One known False settles AND whatever the other side is: False AND Null is False, while True
    // AND Null stays unknown.
    case coAND:
        if ((knownA && !p) || (knownB && !q))
            result = false;
        else if (knownA && knownB)
            result = true;
        break;
    // The mirror of AND: one known True settles it, so True OR Null is True and False OR Null
    // stays unknown.
    case coOR:
        if ((knownA && p) || (knownB && q))
            result = true;
        else if (knownA && knownB)
            result = false;
        break;
    default:
        break;
    }
}

void TUdbOpEvaluator::Arith(TUdbExprOperator op, const TVariant& a, const TVariant& b,
                            TVariant& result) const {
    // A missing operand leaves the result unassigned. This test must come first, since the
    // conversions below would report a missing value as unreadable.
    result = TVariant();
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return;
    // Only two texts are joined: "1" + "2" gives "12", while "1" + 2 goes through ToNumber and
    // gives 3.
    if (op == coADD && a.IsString() && b.IsString()) {
        result = Text(a) + Text(b);
        return;
    }
    // One date operand makes the other be read by ToDateTime, so a text beside it must be a date,
    // while a number passes as a count of days.
    const bool dateA = a.Type() == rtl::varDate, dateB = b.Type() == rtl::varDate;
    double x, y;
    const bool read =
        dateA || dateB ? ToDateTime(a, x) && ToDateTime(b, y) : ToNumber(a, x) && ToNumber(b, y);
    // Null is set before calculating, so the early returns below (an unreadable operand, division
    // by zero, a result that is not finite) all leave Null behind.
    result = TVariant::Null();
    if (!read) return;
    double value;
    switch (op) {
    case coADD:
        value = x + y;
        break;
    case coSUB:
    case coMINUS:
        value = x - y;
        break;
    case coMUL:
        value = x * y;
        break;
    case coDIV:
        // Tested before dividing, so a zero divisor gives Null and no infinity or NaN is ever
        // produced here.
        if (y == 0) return;
        value = x / y;
        break;
    default:
        result = TVariant();
        return;
    }
    // An overflow such as 1e308 * 10 becomes infinite and is reported as Null.
    if (!std::isfinite(value)) return;
    // A date plus or minus a number is again a date, while a date minus a date is a plain number
    // of days. In the addition exactly one side must be a date, hence the test that the two flags
    // differ.
    const bool dateResult = (op == coADD && dateA != dateB) || (op == coSUB && dateA && !dateB);
    result = dateResult ? TVariant::Date(value) : TVariant(value);
}

// ---- TExprEvaluator ----

void TExprEvaluator::Clear() {
    // Root and NodeChain point into Owned, so they are reset along with it; any node pointer kept
    // from an earlier Prepare is dead after this.
    Root = NodeChain = nullptr;
    Owned.clear();
}

// The nodes keep pointers to the provider and to the parsed tree, so both must outlive the
// evaluator's use. Calling it again discards the earlier tree.
void TExprEvaluator::Prepare(TUdbExprDataProvider* provider, const TUdbExprNode* root) {
    Clear();
    Provider = provider;
    // A comparison that is already set wins over the provider's, since Clear does not reset it.
    if (!CompareStrings && provider) CompareStrings = provider->CompareStrings;
    Root = BuildTree(root, true);
}

// Copies the parsed tree recursively, looking up each field once so that evaluating a row needs no
// search by name. Owned holds the nodes by pointer, so their addresses stay valid while the vector
// grows. A null branch stays null.
TExprEvaluatorNode* TExprEvaluator::BuildTree(const TUdbExprNode* exprNode, bool chained) {
    if (!exprNode) return nullptr;
    Owned.push_back(std::make_unique<TExprEvaluatorNode>());
    TExprEvaluatorNode* node = Owned.back().get();
    node->ExprNode = exprNode;
    // Each node is put at the front, so the chain runs from the last node built back to the root.
    // Nodes below Args are built with chained off and are not in it.
    if (chained) {
        node->Next = NodeChain;
        NodeChain = node;
    }
    if (exprNode->Kind == enField) {
        const std::string name = rtl::VarToStr(exprNode->Value);
        // A qualified name is looked up in the provider of the table it names, an unqualified one
        // in the evaluator's own provider. Either lookup failing stops the build, so Evaluate can
        // use Provider and Field of a field node without checking them.
        if (exprNode->Qualifiers.empty()) {
            node->Provider = Provider;
        } else {
            const TParserToken& qualifier = exprNode->Qualifiers.front();
            node->Provider = Provider ? Provider->GetTableProvider(qualifier.Text) : nullptr;
            if (!node->Provider)
                UdbAssertFailed(
                    ("The Evaluator node data provider could not be found: " + qualifier.Text)
                        .c_str());
        }
        UDB_ASSERT(node->Provider, "Field not found in TExprEvaluator");
        node->Field = node->Provider->FieldByName(
            exprNode->Qualifiers.empty() ? nullptr : &exprNode->Qualifiers.front(), name);
        UDB_ASSERT(node->Field, "Field not found in TExprEvaluator");
    }
    // This function reads no field but needs the provider's database interface when it is
    // evaluated.
    if (exprNode->Token.Kind == ustIdentCurrent) node->Provider = Provider;
    node->Left = BuildTree(exprNode->Left, chained);
    node->Right = BuildTree(exprNode->Right, chained);
    for (const TUdbExprNode* arg : exprNode->Args)
        node->Args.push_back(BuildTree(arg, false));
    return node;
}

// An evaluator without a tree gives false, as does any result that is not True, so a row whose
// condition is unknown does not pass.
bool TExprEvaluator::EvaluateBoolean() {
    if (!Root) return false;
    TVariant result;
    Evaluate(Root, result);
    return result == TVariant(true);
}

int32_t TExprEvaluator::CompareTexts(const TUdbExprNode& left, const TUdbExprNode& right,
                                     bool ignoreCase, const TVariant& a, const TVariant& b) {
    // Returns the comparison's order for two present texts, after working out how many bytes of
    // each take part. The comparison function is required, with no fallback to byte order.
    UDB_ASSERT(CompareStrings, "String Comparison method is not assigned");
    const std::string s1 = Text(a), s2 = Text(b);
    const int32_t sizeA = static_cast<int32_t>(s1.size()), sizeB = static_cast<int32_t>(s2.size());
    // Never past the texts themselves.
    int32_t lengthA = left.CompareLength < 1 ? sizeA : std::min(left.CompareLength, sizeA);
    // A CompareLength below 1 means the whole text; a larger one asks for a comparison of leading
    // characters only.
    int32_t lengthB = right.CompareLength < 1 ? sizeB : std::min(right.CompareLength, sizeB);
    const bool partial = left.CompareLength > 0 || right.CompareLength > 0;
    // For the field "Smith" against a constant with CompareLength 2, lengthB is 2 and lengthA
    // becomes min(2, 5) = 2, so only "Sm" is compared. The field "S" gives lengthA 1, and the
    // unequal lengths switch the partial comparison off.
    if (partial) {
        // The field compares as many leading characters as the constant.
        if (left.Kind == enField)
            lengthA = std::min(lengthB, sizeA);
        else if (right.Kind == enField)
            lengthB = std::min(lengthA, sizeB);
    }
    // A text shorter than the partial length does not start with the
    // other's characters: the cut texts then compare whole, so "S" is not
    // equal to "Sm*".
    return CompareStrings(reinterpret_cast<const uint8_t*>(s1.data()),
                          reinterpret_cast<const uint8_t*>(s2.data()), lengthA,
                          partial && lengthA == lengthB, ignoreCase, lengthB);
}

bool TExprEvaluator::BothTexts(const TExprEvaluatorNode* left, const TVariant& a,
                               const TExprEvaluatorNode* right, const TVariant& b) const {
    // Goes by the declared types of the nodes, not by the variants, and requires both values to be
    // present so that CompareTexts never sees a missing one.
    return left && right && IsTextType(left->ExprNode->DataType) &&
           IsTextType(right->ExprNode->DataType) && !a.IsEmptyOrNull() && !b.IsEmptyOrNull();
}

void TExprEvaluator::Evaluate(const TExprEvaluatorNode* node, TVariant& result) {
    // Recursive heart of the evaluator: special forms first, then both operands, then a dispatch
    // on the node's kind. The result starts unassigned and stays so for a null node or a kind not
    // handled below.
    result = TVariant();
    if (!node) return;
    const TUdbExprNode& e = *node->ExprNode;
    // A blank test on a field asks the provider directly, without fetching the field's value
    // first.
    if ((e.Operator == coISBLANK || e.Operator == coNOTBLANK) && node->Left &&
        node->Left->ExprNode->Kind == enField) {
        const bool isNull = node->Left->Provider->IsNull(*node->Left->Field);
        result = e.Operator == coISBLANK ? isNull : !isNull;
        return;
    }
    // A subquery operand is read row by row, not as one value.
    if (e.Kind == enkRelOperator && node->Left && node->Right) {
        const bool leftQuery = IsSubquery(node->Left), rightQuery = IsSubquery(node->Right);
        // With a subquery on both sides each is reduced to a single value; with one, the other
        // operand is evaluated once and then held against the rows.
        if (leftQuery && rightQuery) {
            EvaluateDualSubqueries(node, result);
            return;
        }
        if (leftQuery || rightQuery) {
            TVariant value;
            Evaluate(leftQuery ? node->Right : node->Left, value);
            EvaluateSideSubquery(node, leftQuery, value, result);
            return;
        }
    }
    // Starting as Null, a missing child reads as a missing value. Both children are evaluated
    // before the operator is looked at, so AND and OR do not skip their right side and an error
    // raised there surfaces even when the left side settles the outcome.
    TVariant a = TVariant::Null(), b = TVariant::Null();
    if (node->Left) Evaluate(node->Left, a);
    if (node->Right) Evaluate(node->Right, b);

    switch (e.Kind) {
    case enConst:
    case enkParam:
        result = e.Value;
        // Constants and fields are folded to upper case alike when the node asks for it, so that
        // both sides of such a comparison match.
        if (e.UpperCase && IsTextType(e.DataType) && result.IsString())
            result = rtl::AnsiUpperCase(Text(result));
        break;
    case enField:
        // Whether to fold goes by the field's own type here, not by the type noted on the
        // expression node.
        node->Provider->GetValue(*node->Field, result);
        if (e.UpperCase && IsTextType(node->Field->GetDataType()) && result.IsString())
            result = rtl::AnsiUpperCase(Text(result));
        break;
    case enkRelOperator:
        // Texts are ordered by the table's comparison; a missing text keeps
        // the general Null rule, so every path treats Null alike.
        if (BothTexts(node->Left, a, node->Right, b)) {
            // Replaces the two texts by their order and zero, so that Compare can apply any
            // operator: for "abc" < "abd" the order is negative, and a negative number < 0 is
            // true.
            a = CompareTexts(*node->Left->ExprNode, *node->Right->ExprNode, e.UpperCase, a, b);
            b = int32_t(0);
        }
        OpEvaluator.Compare(e.Operator, a, b, StrictNulls, result);
        break;
    case enkLogicalOperator:
        OpEvaluator.Logic(e.Operator, a, b, result);
        break;
    case enkArithOperator:
        OpEvaluator.Arith(e.Operator, a, b, result);
        break;
    case enkFunc:
        // Conversion errors thrown by a cast, an extract or a text function end here, so one bad
        // value makes its term Null instead of stopping the whole scan.
        try {
            EvaluateFunction(node, a, b, result);
        } catch (const rtl::EConvertError&) {
            result = TVariant::Null(); // a failed conversion is a Null term
        } catch (const rtl::EVariantError&) {
            result = TVariant::Null();
        }
        break;
    case enkNonRelPredicate:
        if (e.Operator == coLIKE) {
            EvaluateLike(node, a, b, result);
        } else if (e.Operator == coIN) {
            // InList answers only yes or no, and NOT IN is its plain negation; over a subquery
            // without rows NOT IN is therefore true.
            const bool found = InList(node, a);
            result = e.Token.Kind == ustNotIn ? !found : found;
        }
        break;
    case enkCase:
        EvaluateCase(node, a, result);
        break;
    case enkSubquery:
        // Only EXISTS and a plain value can be worked out from the subquery alone. ANY and ALL
        // need a comparison around them and are handled in EvaluateSideSubquery.
        if (e.Token.SubCode == sqExists)
            result = EvaluateExists(node);
        else if (e.Token.SubCode == sqNone)
            EvaluateSubqueryValue(node, result);
        break;
    default:
        break;
    }
}

void TExprEvaluator::EvaluateLike(const TExprEvaluatorNode* node, const TVariant& a,
                                  const TVariant& b, TVariant& result) {
    // Returns before the negation below, so a missing text or pattern makes both LIKE and NOT LIKE
    // false.
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) {
        result = false;
        return;
    }
    std::optional<char> escape;
    if (!node->Args.empty()) {
        TVariant escapeValue;
        Evaluate(node->Args.front(), escapeValue);
        const std::string escapeText = Text(escapeValue);
        // The escape must be exactly one byte; an empty or longer text makes the whole predicate
        // Null.
        if (escapeText.size() != 1) {
            result = TVariant::Null();
            return;
        }
        escape = escapeText[0];
    }
    const bool matched = MatchLike(Text(a), Text(b), escape);
    result = node->ExprNode->Token.Kind == ustNotLike ? !matched : matched;
}

bool TExprEvaluator::InList(const TExprEvaluatorNode* node, const TVariant& a) {
    // A lone subquery argument is searched row by row up to the first match; otherwise the listed
    // items are evaluated in order and those after a match are never evaluated.
    if (node->Args.size() == 1 && IsSubquery(node->Args.front())) {
        // Null when the subquery has no rows, in which case the loop does not run and nothing is
        // found.
        data::TDataSet* rows = OpenSubqueryRows(node->Args.front(), MissingProvider);
        for (; rows && !rows->Eof(); rows->Next()) {
            TVariant equal;
            CompareValues(coEQ, a, FirstFieldValue(*rows), node->ExprNode->UpperCase, equal);
            if (equal == TVariant(true)) return true;
        }
        return false;
    }
    for (const TExprEvaluatorNode* item : node->Args) {
        TVariant value;
        Evaluate(item, value);
        // Text items compare as "=" does, by the table's string comparison.
        const bool equal = BothTexts(node->Left, a, item, value)
                               ? CompareTexts(*node->Left->ExprNode, *item->ExprNode,
                                              node->ExprNode->UpperCase, a, value) == 0
                               : OpEvaluator.CompareToBool(coEQ, a, value, StrictNulls);
        if (equal) return true;
    }
    return false;
}

void TExprEvaluator::EvaluateCase(const TExprEvaluatorNode* node, const TVariant& operand,
                                  TVariant& result) {
    // The first branch that matches decides the result and later ones are not evaluated; with no
    // match and no ELSE the result stays Null.
    result = TVariant::Null();
    // True marks the form CASE x WHEN v, where each WHEN value is compared with the operand.
    // Otherwise each WHEN is a condition of its own.
    const bool simple = node->ExprNode->Value == TVariant(true);
    for (const TExprEvaluatorNode* branch : node->Args) {
        const TUdbExprNode* when = branch->ExprNode->Left;
        bool matched = !when; // ELSE
        if (when && when->GetSubquery()) {
            // The WHEN part is a separate expression and gets its own evaluator, built anew at
            // each evaluation. It must be given the same text comparison and null rule, or it
            // would judge values differently from the expression around it.
            TExprEvaluator condition;
            condition.SetCompareStrings(CompareStrings);
            condition.SetStrictNulls(StrictNulls);
            condition.Prepare(Provider, when->GetSubquery()->Nodes);
            if (simple) {
                TVariant value;
                condition.EvaluateRoot(value);
                matched = OpEvaluator.CompareToBool(coEQ, operand, value, StrictNulls);
            } else {
                matched = condition.EvaluateBoolean();
            }
        }
        if (matched) {
            Evaluate(branch->Right, result);
            return;
        }
    }
}

void TExprEvaluator::EvaluateFunction(const TExprEvaluatorNode* node, const TVariant& a,
                                      const TVariant& b, TVariant& result) {
    // The operands arrive already evaluated: a from the left child, b from the right. Which one a
    // function reads depends on how the parser placed it; extra arguments are in Args and are
    // evaluated only where needed.
    const TUdbExprNode& e = *node->ExprNode;
    switch (e.Token.Kind) {
    case ustStrFunc:
        EvaluateStringFunction(node, a, b, result);
        break;
    case ustCast:
        EvaluateCastExpr(e, b, result); // the operand stands right
        break;
    case ustExtract:
        EvaluateExtractExpr(e, a, result);
        break;
    case ustCharLength:
        // The length is counted in bytes of the stored text.
        result =
            b.IsEmptyOrNull() ? TVariant::Null() : TVariant(static_cast<int32_t>(Text(b).size()));
        break;
    case ustPosition:
        if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) {
            result = TVariant::Null();
        } else {
            // Positions count from 1, with 0 for "not found": "l" in "hello" is found at index 2
            // and gives 3.
            const size_t at = Text(a).find(Text(b));
            result = static_cast<int32_t>(at == std::string::npos ? 0 : at + 1);
        }
        break;
    case ustIdentCurrent: {
        // With no database interface the base object stands in, and its LastAutoIncValue raises an
        // error naming the table.
        TUdbDataProviderBaseDBInterface base;
        TUdbDataProviderBaseDBInterface* db =
            node->Provider && node->Provider->DBInterface ? node->Provider->DBInterface : &base;
        result = db->LastAutoIncValue(Text(e.Value), false);
        break;
    }
    case ustNullif:
        result = OpEvaluator.CompareToBool(coEQ, a, b, StrictNulls) ? TVariant::Null() : a;
        break;
    case ustCoalesce:
        result = TVariant::Null();
        // Stops at the first present value, so later arguments are not evaluated.
        for (const TExprEvaluatorNode* arg : node->Args) {
            Evaluate(arg, result);
            if (!result.IsEmptyOrNull()) return;
        }
        // The last argument may have left an unassigned value; this makes the outcome Null in
        // every such case.
        result = TVariant::Null();
        break;
    default: // aggregates and outer references are not computed here
        break;
    }
}

void TExprEvaluator::EvaluateStringFunction(const TExprEvaluatorNode* node, const TVariant& a,
                                            const TVariant& b, TVariant& result) {
    const int32_t code = node->ExprNode->Token.SubCode;
    switch (code) {
    case TStrFuncMapper::sfSubstring: {
        if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) {
            result = TVariant::Null();
            return;
        }
        const std::string source = Text(a);
        // A start below 1 is moved to 1 without shortening the count. For "hello", start 2 and
        // count 3, substr(1, 3) gives "ell".
        const int64_t start = std::max<int64_t>(rtl::VarToInt64(b), 1);
        int64_t count = static_cast<int64_t>(source.size());
        // Without a length the count is the whole size, and substr cuts it at the end of the text.
        if (!node->Args.empty()) {
            TVariant length;
            Evaluate(node->Args.front(), length);
            if (length.IsEmptyOrNull()) {
                result = TVariant::Null();
                return;
            }
            // A negative length gives an empty text instead of wrapping to a huge size when cast
            // to size_t.
            count = std::max<int64_t>(rtl::VarToInt64(length), 0);
        }
        // Checked first because substr throws when its start lies beyond the end of the text.
        result = start > static_cast<int64_t>(source.size())
                     ? std::string()
                     : source.substr(static_cast<size_t>(start - 1),
                                     static_cast<size_t>(std::min<int64_t>(count, INT32_MAX)));
        return;
    }
    case TStrFuncMapper::sfUpper:
    case TStrFuncMapper::sfLower:
        // Both case functions take their text from the right operand.
        if (b.IsEmptyOrNull())
            result = TVariant::Null();
        else
            result = code == TStrFuncMapper::sfUpper ? rtl::AnsiUpperCase(Text(b))
                                                     : rtl::AnsiLowerCase(Text(b));
        return;
    default: { // the trims; the code is the side: 5 start, 6 end, 4 and 7 both
        // The character to trim defaults to a blank, and only the first byte of a longer text is
        // used. A missing source gives an empty text, not Null.
        const std::string characters = b.IsEmptyOrNull() ? " " : Text(b);
        if (characters.empty() || a.IsEmptyOrNull()) {
            result = std::string();
            return;
        }
        const std::string source = Text(a);
        const char c = characters[0];
        // Narrows the range [first, last) from both ends. Trimming "x" on both sides of "xxabx"
        // moves first to 2 and last to 4, leaving "ab".
        size_t first = 0, last = source.size();
        if (code != 6)
            while (first < last && source[first] == c)
                ++first;
        // Stopping at first keeps the range valid when the whole text consists of the trimmed
        // character; the result is then empty.
        if (code != 5)
            while (last > first && source[last - 1] == c)
                --last;
        result = source.substr(first, last - first);
        return;
    }
    }
}

void TExprEvaluator::EvaluateCastExpr(const TUdbExprNode& node, const TVariant& value,
                                      TVariant& result) {
    // A missing value is returned as it is, whatever the target type. A present value that does
    // not fit throws EConvertError, which Evaluate turns into Null.
    result = value;
    if (value.IsEmptyOrNull()) return;
    double number;
    switch (node.DataType) {
    case data::ftString:
    case data::ftWideString:
        // Cuts to the declared size in bytes: "abcdef" cast to size 3 gives "abc". A negative size
        // counts as 0.
        result = Text(value).substr(0, static_cast<size_t>(std::max(node.Size, 0)));
        break;
    case data::ftSmallint: {
        // The range is checked on the wider integer, so 40000 is refused instead of wrapping to a
        // negative number.
        const int32_t n = rtl::VarToInt(value);
        if (n < INT16_MIN || n > INT16_MAX) throw rtl::EConvertError("Smallint out of range");
        result = TVariant::Of(rtl::varSmallint, n);
        break;
    }
    case data::ftInteger:
        result = rtl::VarToInt(value);
        break;
    case data::ftBoolean: {
        bool flag;
        if (!ToBool(value, flag)) throw rtl::EConvertError("Not a Boolean value");
        result = flag;
        break;
    }
    case data::ftFloat:
        if (!ToNumber(value, number)) throw rtl::EConvertError("Not a number");
        result = number;
        break;
    case data::ftCurrency:
        if (!ToNumber(value, number)) throw rtl::EConvertError("Not a number");
        // Currency is stored in ten-thousandths, the scale NumberOf divides by: 12.34567 becomes
        // 123456.7, is rounded to 123457 and reads back as 12.3457.
        result = TVariant::Currency(rtl::Round(number * 10000));
        break;
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
    case data::ftTimeStamp:
        if (!ToDateTime(value, number)) throw rtl::EConvertError("Not a date");
        // The whole part of a date-time is the day and the fraction the time: 2.75 gives day 2 as
        // a date and 0.75 (18:00) as a time. The absolute value keeps the time positive for days
        // before day zero.
        if (node.DataType == data::ftDate) number = std::trunc(number);
        if (node.DataType == data::ftTime) number = std::fabs(number - std::trunc(number));
        result = TVariant::Date(number);
        break;
    case data::ftMemo:
    case data::ftFmtMemo:
        result = Text(value);
        break;
    default:
        RaiseUdbError(10000, "TExprEvaluator.EvaluateCastExpr", FieldTypeName(node.DataType));
    }
}

void TExprEvaluator::EvaluateExtractExpr(const TUdbExprNode& node, const TVariant& value,
                                         TVariant& result) {
    // A missing value passes through unchanged, as in a cast.
    result = value;
    if (value.IsEmptyOrNull()) return;
    double when;
    if (!ToDateTime(value, when)) throw rtl::EConvertError("Not a date");
    const rtl::TDateTimeParts parts = rtl::DecodeDateTime(when);
    auto word = [](int part) { return TVariant::Of(rtl::varWord, part); };
    switch (node.Token.SubCode) {
    case ustYear:
        result = word(parts.year);
        break;
    case ustMonth:
        result = word(parts.month);
        break;
    case ustDay:
        result = word(parts.day);
        break;
    case ustHour:
        result = word(parts.hour);
        break;
    case ustMinute:
        result = word(parts.minute);
        break;
    case ustSecond:
        // The only part that is not a whole number: 7 seconds and 250 milliseconds give 7.25 as a
        // floating-point value.
        result = parts.second + parts.msec / 1000.0;
        break;
    default:
        RaiseUdbError(10000, "TExprEvaluator.EvaluateExtractExpr",
                      "Invalid extract field in EXTRACT expression");
    }
}

// ---- Subqueries ----

void TExprEvaluator::CompareValues(TUdbExprOperator op, const TVariant& a, const TVariant& b,
                                   bool ignoreCase, TVariant& result) {
    // Goes by the variants' own types, since a subquery's row value has no expression node to
    // declare one. Missing values are not texts and so reach the usual null rule in Compare.
    if (!a.IsString() || !b.IsString()) {
        OpEvaluator.Compare(op, a, b, StrictNulls, result);
        return;
    }
    UDB_ASSERT(CompareStrings, "String Comparison method is not assigned");
    // Both texts are folded to upper case before the comparison, which is also told to ignore
    // case.
    const std::string s1 = ignoreCase ? rtl::AnsiUpperCase(Text(a)) : Text(a);
    const std::string s2 = ignoreCase ? rtl::AnsiUpperCase(Text(b)) : Text(b);
    const int32_t order = CompareStrings(
        reinterpret_cast<const uint8_t*>(s1.data()), reinterpret_cast<const uint8_t*>(s2.data()),
        static_cast<int32_t>(s1.size()), false, ignoreCase, static_cast<int32_t>(s2.size()));
    // The order is compared with 0 so that any operator can be applied to it, as Evaluate does for
    // two text nodes.
    OpEvaluator.Compare(op, order, int32_t(0), StrictNulls, result);
}

data::TDataSet* TExprEvaluator::OpenSubqueryRows(const TExprEvaluatorNode* node,
                                                 const char* missing) {
    // Opens the subquery for the current evaluation and returns its rows standing on the first
    // one, or null when there is nothing to read. Callers read and move the returned set but do
    // not free it.
    TUdbExprDataProvider* provider = node->ExprNode->DataProvider;
    if (!provider) UdbAssertFailed(missing);
    if (!provider->OpenSubquery()) return nullptr;
    data::TDataSet* rows = provider->GetResultSet();
    if (!rows) return nullptr;
    // The set may still stand where an earlier evaluation stopped reading, so it is moved back to
    // the start.
    rows->First();
    return rows->Eof() ? nullptr : rows;
}

TVariant TExprEvaluator::SingleSubqueryValue(const TExprEvaluatorNode* node, const char* missing,
                                             const char* caller, bool checkColumns) {
    data::TDataSet* rows = OpenSubqueryRows(node, missing);
    if (!rows) return TVariant::Null(); // no row: no value
    // Taken before Next, which moves the set off this row.
    const TVariant value = FirstFieldValue(*rows);
    rows->Next();
    // More than one row is an error, not a choice of the first. The column check runs only when
    // asked for; comparisons skip it and use the first column.
    if (!rows->Eof()) RaiseUdbError(9650, caller);
    if (checkColumns && rows->Fields().Count() > 1) RaiseUdbError(9656, caller);
    return value;
}

void TExprEvaluator::EvaluateSubqueryValue(const TExprEvaluatorNode* node, TVariant& result) {
    result =
        SingleSubqueryValue(node, MissingProvider, "TExprEvaluator.EvaluateSubqueryValue", true);
}

bool TExprEvaluator::EvaluateExists(const TExprEvaluatorNode* node) {
    // The rows' values are never looked at; a first row is enough.
    return OpenSubqueryRows(node, MissingProvider) != nullptr;
}

void TExprEvaluator::EvaluateSideSubquery(const TExprEvaluatorNode* node, bool subqueryLeft,
                                          const TVariant& value, TVariant& result) {
    const TExprEvaluatorNode* query = subqueryLeft ? node->Left : node->Right;
    const TUdbExprOperator op = node->ExprNode->Operator;
    const bool ignoreCase = node->ExprNode->UpperCase;
    // The subquery's value stands on its own side of the operator.
    auto holds = [&](const TVariant& row) {
        TVariant outcome;
        // The sides must not be swapped: for < or > the row on the left and the row on the right
        // give opposite answers.
        CompareValues(op, subqueryLeft ? row : value, subqueryLeft ? value : row, ignoreCase,
                      outcome);
        return outcome == TVariant(true);
    };
    const int32_t quantifier = query->ExprNode->Token.SubCode;
    if (quantifier == sqAny || quantifier == sqAll) {
        // ANY: some row holds; ALL: no row fails (also when there is none).
        const bool any = quantifier == sqAny;
        data::TDataSet* rows = OpenSubqueryRows(query, MissingProvider);
        for (; rows && !rows->Eof(); rows->Next()) {
            // One loop serves both quantifiers: ANY ends at the first row that holds, ALL at the
            // first that does not. For 5 > ALL (3, 7), row 3 holds and the loop goes on, row 7
            // fails and the result is False. A comparison that comes out unknown counts as not
            // holding.
            if (holds(FirstFieldValue(*rows)) == any) {
                result = any;
                return;
            }
        }
        // No row settled it: ANY found none that holds and is False, ALL found none that fails and
        // is True.
        result = !any;
        return;
    }
    // Without ANY or ALL the subquery must give at most one row, and having none compares as Null.
    const TVariant row = SingleSubqueryValue(query, MissingProvider,
                                             subqueryLeft ? "TExprEvaluator.EvaluateLeftSubquery"
                                                          : "TExprEvaluator.EvaluateRightSubquery",
                                             false);
    CompareValues(op, subqueryLeft ? row : value, subqueryLeft ? value : row, ignoreCase, result);
}

void TExprEvaluator::EvaluateDualSubqueries(const TExprEvaluatorNode* node, TVariant& result) {
    const char* caller = "TExprEvaluator.EvaluateDualSubqueries";
    // The left value is copied out before the right subquery is opened, so the two sets are never
    // read in turns.
    const TVariant left =
        SingleSubqueryValue(node->Left, "Left ExprNodeDataProvider is not assigned", caller, false);
    const TVariant right = SingleSubqueryValue(
        node->Right, "Right ExprNodeDataProvider is not assigned", caller, false);
    CompareValues(node->ExprNode->Operator, left, right, node->ExprNode->UpperCase, result);
}

// ---- TExprResultListGenerator ----

void TExprResultListGenerator::CreateResultList(TUdbExprDataProvider& provider,
                                                const TUdbExprNode* root, bool strictNulls,
                                                TSortedList& result,
                                                const std::vector<intptr_t>& candidates) {
    // Raised before the result list is cleared, so on this error the caller's list is left as it
    // was.
    if (!provider.CompareStrings) RaiseUdbError(10065, "TExprResultListGenerator.CreateResultList");
    TExprEvaluator evaluator;
    evaluator.SetCompareStrings(provider.CompareStrings);
    evaluator.SetStrictNulls(strictNulls);
    result.Clear();
    // Without a condition every candidate is taken, and no row is read.
    if (!root) {
        for (intptr_t candidate : candidates)
            result.Add(candidate);
        return;
    }
    evaluator.Prepare(&provider, root);
    for (intptr_t candidate : candidates) {
        // Field nodes fetch their values from the provider's current row, so the row must be read
        // before the condition is evaluated. The tree itself is prepared once and reused for all
        // candidates.
        provider.ReadRow(candidate);
        if (evaluator.EvaluateBoolean()) result.Add(candidate);
    }
}

} // namespace udb
