/*
 * Reads a token stream by recursive descent and builds a tree of expression nodes, with types,
 * sizes and constness worked out on the way up. ParseOr calls ParseAnd, then ParseNot,
 * ParsePredicate, ParseAdditive, ParseTerm and ParsePrimary, so operators found deeper bind
 * tighter; parentheses and function arguments come back in from ParsePrimary. Each level starts on
 * the first token it reads and leaves Token on the first one it did not use. Nodes are created in
 * Target, which Begin points at the expression to fill and End points back at Expr. After SetError
 * the code runs on, so callers test HasError before they rely on a returned node, which may be
 * null. Nesting bounds the recursion, while Measures bounds the depth and size of the finished
 * tree.
 */
#include "udbExprParser.h"

#include "platform/rtl/SysUtils.h"
#include "udbCommon.h"
#include "udbConsts.h"
#include "udbMiscParsers.h"

#include <algorithm>

namespace udb {

namespace {

using data::TFieldType;

// Members of this group mix freely: ArithType gives ftFloat for a pair of them, so ftSmallint +
// ftLargeint is ftFloat whatever the operator.
bool IsNumericType(TFieldType t) {
    switch (t) {
    case data::ftSmallint:
    case data::ftInteger:
    case data::ftWord:
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftBCD:
    case data::ftAutoInc:
    case data::ftLargeint:
        return true;
    default:
        return false;
    }
}

// ftTimeStamp is not in this group, so no literal is converted for it and date arithmetic refuses
// it; ParseExtract names it separately.
bool IsDateTimeType(TFieldType t) {
    return t == data::ftDate || t == data::ftTime || t == data::ftDateTime;
}

// Two wide strings joined by ArithType give ftString, which is why ParseString can test the result
// of a concatenation against ftString alone.
bool IsCharacterType(TFieldType t) {
    return t == data::ftString || t == data::ftWideString;
}

bool IsBytesOrBlobType(TFieldType t) {
    return t == data::ftBytes || IsBlobFieldType(t);
}

// A written constant (not NULL, not a CURRENT_... value).
bool IsLiteral(const TUdbExprNode* node) {
    // The operator tells them apart: ParseConstant gives NULL coISBLANK and the CURRENT_... values
    // coFUNC2, so numbers, texts and Booleans pass. A null node gives false.
    return node && node->Kind == enConst && node->Operator == coCONST2;
}

// Gives the operator that keeps a comparison's meaning once its operands are swapped: 5 < a
// becomes a > 5. Equality and inequality read the same both ways and come back unchanged.
TUdbExprOperator Mirrored(TUdbExprOperator op) {
    switch (op) {
    case coGT:
        return coLT;
    case coLT:
        return coGT;
    case coGE:
        return coLE;
    case coLE:
        return coGE;
    default:
        return op;
    }
}

// Constant when every operand is.
uint8_t ScopeOf(std::initializer_list<const TUdbExprNode*> operands) {
    // A null operand does not count against constness, so callers can pass optional operands as
    // they are, and a call with no operands at all gets 2.
    for (const TUdbExprNode* operand : operands)
        if (operand && operand->Scope != 2) return 0;
    return 2;
}

} // namespace

// Counts one level of parentheses or function calls while it lives.
class TUdbExprParser::TNestingGuard {
public:
    explicit TNestingGuard(TUdbExprParser& parser) : Parser(parser) { ++Parser.Nesting; }
    ~TNestingGuard() { --Parser.Nesting; }
    // The test is "greater than", so exactly MaxExprNesting levels are accepted. The constructor
    // has already counted the current level when this is asked.
    bool TooDeep() const { return Parser.Nesting > MaxExprNesting; }

private:
    TUdbExprParser& Parser;
};

TUdbExprParser::TUdbExprParser() : Expr(std::make_unique<TUdbExpr>()) {
    Terminators = {stEnd};
}

void TUdbExprParser::Reset() {
    TBaseParser::Reset();
    Expr = std::make_unique<TUdbExpr>();
    // Root and the keys of Measures are addresses of nodes in the expression just replaced, so
    // they must go with it; otherwise a new node at a reused address could pick up an old measure.
    Root = nullptr;
    Measures.clear();
}

// ---- Entry points ----

void TUdbExprParser::Begin(TUdbExpr& target, uint8_t options, TParserStack* tokens) {
    TBaseParser::Parse(options, tokens);
    // Only the address is kept, so the target has to live until End. The measures start afresh
    // because the limits on depth and size apply to one parse.
    Target = &target;
    Measures.clear();
}

// Making the root the first node lets others find it without a separate pointer:
// ParseCaseCondition reads condition.Nodes as the root of the condition. The callers also run this
// after an error, so Target does not stay on their expression.
void TUdbExprParser::End(TUdbExprNode* root) {
    if (root) Target->MoveToFront(root);
    Target = Expr.get();
}

// An error already recorded is kept, since it is nearer the cause than the leftover token.
// EndKinds lets an embedded expression stop at its own closing word, as a WHEN condition does at
// THEN.
void TUdbExprParser::CheckEndKinds() {
    if (!HasError() && !AtEnd() && !EndKinds.Contains(TokenKind()))
        SetError(Token, "Expression incorrectly terminated");
}

// Empty input is accepted: Root stays null and the result is true. ParseBooleanInto and
// ParseValueInto go straight into the grammar, where a missing expression is an error.
bool TUdbExprParser::Parse(uint8_t options, TParserStack* tokens) {
    Expr = std::make_unique<TUdbExpr>();
    // The case and partial comparison flags are stored in the expression itself. The two Into
    // methods do not set them, so their caller has to, as ParseCaseCondition does.
    Expr->UpperCase = CaseInsensitive;
    Expr->PartialCompare = PartialCompare;
    Begin(*Expr, options, tokens);
    Root = nullptr;
    if (!AtEnd()) Root = ParseOr();
    if (!HasError() && !AtEnd() && !EndKinds.Contains(TokenKind()))
        SetError(Token, TokenKind() == stFieldName ? "Invalid token"
                                                   : "Expression incorrectly terminated");
    // A ";" ends the expression; anything but comments after it would be
    // silently ignored, so it is an error.
    if (!HasError() && TokenKind() == stEnd && Token && !Token->Text.empty()) {
        // The remaining tokens are only peeked at, not taken. After "a = 1;" a comment passes,
        // while in "a = 1; b = 2" the loop stops at b and reports that token.
        for (int32_t n = 0; Tokens && n < Tokens->Count(); ++n) {
            TParserToken* rest = Tokens->Peek(n);
            if (rest->Kind != stEnd && rest->Kind != stComment) {
                SetError(rest, "Expression incorrectly terminated");
                break;
            }
        }
    }
    End(Root);
    return !HasError();
}

// Fills the caller's expression and leaves this parser's own Expr and Root as they were.
bool TUdbExprParser::ParseBooleanInto(TUdbExpr& expr, uint8_t options, TParserStack* tokens) {
    Begin(expr, options, tokens);
    TUdbExprNode* root = ParseOr();
    CheckEndKinds();
    End(root);
    return !HasError();
}

bool TUdbExprParser::ParseValueInto(TUdbExpr& expr, uint8_t options, TParserStack* tokens) {
    Begin(expr, options, tokens);
    TUdbExprNode* root = ParseValue();
    CheckEndKinds();
    End(root);
    // ConsumedText already holds the text of the current token, which ended the expression and is
    // not part of it, so that text is dropped before the rest is stored.
    DropLastTokenText();
    expr.Text = ConsumedText;
    return !HasError();
}

// Takes over the source's tree or joins it to the present one. The source's nodes are copied, so
// both parsers can be changed or destroyed independently. With replace set, source must be another
// parser, because Expr is cleared before the source tree is read.
void TUdbExprParser::AssignExpression(const TUdbExprParser& source, bool replace,
                                      TUdbExprOperator combine) {
    if (replace) {
        Expr->Clear();
        Root = Expr->CopyTree(source.Root);
        return;
    }
    UDB_ASSERT(combine == coAND || combine == coOR, "Unsupported Expr assign operator");
    TUdbExprNode* copy = Expr->CopyTree(source.Root);
    // With a tree on one side only, that tree becomes the whole condition; no AND or OR node is
    // made with an empty operand.
    if (!Root || !copy) {
        Root = Root ? Root : copy;
        return;
    }
    // No token was written for this operator, so one is made up for the new node. It may be a
    // local because a node holds its token by value.
    TParserToken token;
    token.Kind = combine == coAND ? stAnd : stOr;
    token.Text = combine == coAND ? "AND" : "OR";
    Root = Expr->AddNode(enkLogicalOperator, combine, {}, Root, copy, &token);
    Root->DataType = data::ftBoolean;
}

// ---- Helpers ----

bool TUdbExprParser::Allowed(uint8_t option, const char* message) {
    // One option can gate several features: poArithmetic also governs aggregates and the string
    // functions, and poCase also governs NULLIF and COALESCE.
    if (Options & option) return true;
    SetError(Token, message);
    return false;
}

// Steps over the function name and its left parenthesis. Callers save Token first, because the
// name's token is needed later for the node and for error positions.
bool TUdbExprParser::OpenCall() {
    NextToken();
    return Expect(stLParen, "Missing Left Parenthesis");
}

bool TUdbExprParser::Expect(TUdbTokenKind kind, const char* message) {
    // Fails quietly after an earlier error, keeping the first message. Callers may therefore call
    // this straight after parsing an operand, without testing HasError in between.
    if (HasError()) return false;
    if (TokenKind() != kind) {
        SetError(Token, message);
        return false;
    }
    NextToken();
    return true;
}

// Returns true without a parenthesis too; opened carries that to CloseOptionalParen, which then
// asks for the closing one only if needed. "()" is caught here to get its own message instead of a
// complaint about the right parenthesis.
bool TUdbExprParser::OpenOptionalParen(bool& opened) {
    opened = TokenKind() == stLParen;
    if (!opened) return true;
    NextToken();
    if (TokenKind() == stRParen) {
        SetError(Token, "Expression is empty");
        return false;
    }
    return true;
}

bool TUdbExprParser::CloseOptionalParen(bool opened) {
    return !opened || Expect(stRParen, "Missing Right Parenthesis");
}

TUdbExprOperator TUdbExprParser::CurrentOperator() const {
    // The kind is tested before the text, so a quoted '+' or '=' is not mistaken for an operator,
    // and Token is read only when its kind says there is one.
    switch (TokenKind()) {
    case ustCompOperator:
    case ustAdd:
    case ustSub:
    case ustMult:
    case ustDiv:
    case ustConcatenate:
        break;
    default:
        return coNOTDEFINED;
    }
    const std::string& t = Token->Text;
    if (t == "<") return coLT;
    if (t == "<=") return coLE;
    if (t == "=") return coEQ;
    if (t == ">=") return coGE;
    if (t == ">") return coGT;
    if (t == "<>") return coNE;
    // Both spellings give coADD; where the difference matters, as in ParseAdditive, the token kind
    // has to be asked.
    if (t == "+" || t == "||") return coADD;
    if (t == "-") return coSUB;
    if (t == "*") return coMUL;
    if (t == "/") return coDIV;
    return coNOTDEFINED;
}

// Fields, constants, parameters and subqueries are created without a call to Measure, so they are
// not in the map and count with the default TMeasure.
TUdbExprParser::TMeasure TUdbExprParser::MeasureOf(const TUdbExprNode* node) const {
    auto it = Measures.find(node);
    return it == Measures.end() ? TMeasure{} : it->second;
}

// Works from the children's stored figures instead of walking the tree, so children have to be
// measured first and Args filled before the call. Children of depths 3 and 1 and sizes 5 and 2
// give the parent depth 3 + 1 = 4 and size 1 + 5 + 2 = 8.
void TUdbExprParser::Measure(TUdbExprNode* node) {
    TMeasure measure{0, 1};
    auto add = [&](const TUdbExprNode* child) {
        if (!child) return;
        TMeasure m = MeasureOf(child);
        measure.Depth = std::max(measure.Depth, m.Depth);
        measure.Size += m.Size;
    };
    add(node->Left);
    add(node->Right);
    for (const TUdbExprNode* arg : node->Args)
        add(arg);
    ++measure.Depth;
    Measures[node] = measure;
    // Nesting alone would not catch a long flat chain: a + b + c + ... is read by a loop, yet each
    // operator puts the tree so far on its left and makes it one level deeper. Code that walks the
    // tree recursively depends on this bound.
    if (measure.Depth > MaxExprDepth || measure.Size > MaxExprNodes)
        SetError(Token, "Expression is too complex");
}

TUdbExprNode* TUdbExprParser::NewBinary(TUdbExprNodeKind kind, TUdbExprOperator op,
                                        TUdbExprNode* left, TUdbExprNode* right,
                                        const TParserToken* token) {
    TUdbExprNode* node = Target->AddNode(kind, op, {}, left, right, token);
    // NOT, IS NULL and IS NOT NULL have no right operand and keep the scope AddNode gave them.
    // Arithmetic nodes get their type afterwards from ArithType.
    if (left && right) node->Scope = ScopeOf({left, right});
    if (kind == enkLogicalOperator || kind == enkRelOperator) node->DataType = data::ftBoolean;
    Measure(node);
    return node;
}

// Builds a call whose operands fit in Left and Right. Either may be null and is then ignored for
// the scope; which side an operand takes differs by function, for instance Right for UPPER and
// Left for EXTRACT.
TUdbExprNode* TUdbExprParser::NewFunction(TUdbExprOperator op, const rtl::TVariant& value,
                                          TUdbExprNode* left, TUdbExprNode* right,
                                          const TParserToken* token, TFieldType dataType) {
    TUdbExprNode* node = Target->AddNode(enkFunc, op, value, left, right, token);
    node->DataType = dataType;
    node->Scope = ScopeOf({left, right});
    Measure(node);
    return node;
}

// Replaces the text by a date value inside the same node, so value and type change together or not
// at all. A text that cannot be read is reported at the constant's own token rather than at the
// operator.
void TUdbExprParser::ConvertToDateTime(TUdbExprNode* constant, TFieldType dataType) {
    rtl::TVariant value;
    int32_t code = 0;
    std::string detail;
    if (TUdbDataConversionValidator().TryConvertStrToDateTime(rtl::VarToStr(constant->Value),
                                                              dataType, value, code, detail)) {
        constant->Value = value;
        constant->DataType = dataType;
    } else {
        SetError(&constant->Token, std::string(FindUdbError(code).Text) + ". " + detail);
    }
}

void TUdbExprParser::MatchOperands(TUdbExprNode* a, TUdbExprNode* b) {
    if (!a || !b) return;
    // A field decides the type, whichever side it is on. With two fields the second lands in
    // constant, where IsLiteral turns it down; with none, field is null and the rules for
    // expressions further down apply.
    TUdbExprNode* field = a->Kind == enField ? a : b->Kind == enField ? b : nullptr;
    TUdbExprNode* constant = field == a ? b : a;
    if (field && IsLiteral(constant)) {
        if (IsDateTimeType(field->DataType) && IsCharacterType(constant->DataType)) {
            ConvertToDateTime(constant, field->DataType);
        } else {
            // Only the declared type and size change; Value stays as it was read. In a = 5 with an
            // ftInteger field, the constant read as ftFloat is now declared ftInteger.
            constant->DataType = field->DataType;
            constant->Size = field->Size;
        }
        return;
    }
    // Only written texts are read as dates; a field's or an expression's text
    // is compared as it comes.
    if (IsDateTimeType(a->DataType) && IsCharacterType(b->DataType) && IsLiteral(b))
        ConvertToDateTime(b, a->DataType);
    else if (IsDateTimeType(b->DataType) && IsCharacterType(a->DataType) && IsLiteral(a))
        ConvertToDateTime(a, b->DataType);
}

TUdbExprNode* TUdbExprParser::NewComparison(TUdbExprOperator op, TUdbExprNode* left,
                                            TUdbExprNode* right, const TParserToken* token,
                                            bool fieldFirst) {
    // Puts a lone field on the left, so 5 < a is stored as a > 5 and later code finds the field in
    // one place. Two fields stay in their written order.
    if (fieldFirst && right && right->Kind == enField && (!left || left->Kind != enField)) {
        std::swap(left, right);
        op = Mirrored(op);
    }
    TUdbExprNode* node = NewBinary(enkRelOperator, op, left, right, token);
    // Runs after the node exists, which is fine because it alters the operand nodes in place; the
    // blob test that follows sees the types as adjusted here.
    MatchOperands(left, right);
    if ((left && IsBytesOrBlobType(left->DataType)) ||
        (right && IsBytesOrBlobType(right->DataType)))
        SetError(token, "Expression data types do not match");
    return node;
}

void TUdbExprParser::ArithType(TUdbExprNode* node) {
    TUdbExprNode* l = node->Left;
    TUdbExprNode* r = node->Right;
    if (!l || !r || HasError()) return;
    // Two parameters, or a subquery on either side, give nothing to derive a type from, so the
    // node is left untyped and no mismatch is reported.
    if ((l->Kind == enkParam && r->Kind == enkParam) || l->Kind == enkSubquery ||
        r->Kind == enkSubquery)
        return;
    // At most one side is a parameter at this point, and it takes the type of the other, so :p + 1
    // makes the parameter numeric.
    if (l->Kind == enkParam) l->DataType = r->DataType;
    if (r->Kind == enkParam) r->DataType = l->DataType;
    const TFieldType lt = l->DataType, rt = r->DataType;
    const TUdbExprOperator op = node->Operator;
    // The order of the operands counts: a date plus a number gives ftDateTime and a date minus a
    // number keeps the date's own type, but a number plus a date matches no rule and is an error.
    // Two dates can only be subtracted, which gives a number.
    if (IsNumericType(lt) && IsNumericType(rt)) {
        node->DataType = data::ftFloat;
    } else if (IsCharacterType(lt) && IsCharacterType(rt) && op == coADD) {
        node->DataType = data::ftString;
    } else if (IsDateTimeType(lt) && IsNumericType(rt) && op == coADD) {
        node->DataType = data::ftDateTime;
    } else if (IsDateTimeType(lt) && IsNumericType(rt) && op == coSUB) {
        node->DataType = lt;
    } else if (IsDateTimeType(lt) && IsDateTimeType(rt) && op == coSUB) {
        node->DataType = data::ftFloat;
    } else if (IsCharacterType(lt) && IsDateTimeType(rt) && op == coSUB) {
        node->DataType = data::ftFloat;
        // A written text is turned into a date value at once, with an error if it is not one; any
        // other text operand is merely declared to have the date's type.
        if (IsLiteral(l))
            ConvertToDateTime(l, rt);
        else
            l->DataType = rt;
    } else {
        SetError(&node->Token, "Expression data types do not match");
    }
}

// ---- Logical and comparison levels ----

TUdbExprNode* TUdbExprParser::ParseOr() {
    TUdbExprNode* left = ParseAnd();
    while (!HasError() && TokenKind() == stOr) {
        // The pointer is used again after NextToken and after the whole right side has been read,
        // so tokens have to outlive the step to the next one. The other parsing methods rely on
        // this as well.
        const TParserToken* op = Token;
        NextToken();
        TUdbExprNode* right = ParseAnd();
        // The tree so far becomes the left operand, so a OR b OR c is stored as (a OR b) OR c.
        left = NewBinary(enkLogicalOperator, coOR, left, right, op);
    }
    return left;
}

TUdbExprNode* TUdbExprParser::ParseAnd() {
    TUdbExprNode* left = ParseNot();
    while (!HasError() && TokenKind() == stAnd) {
        const TParserToken* op = Token;
        NextToken();
        TUdbExprNode* right = ParseNot();
        left = NewBinary(enkLogicalOperator, coAND, left, right, op);
    }
    return left;
}

// NOT covers one predicate only: NOT a = 1 AND b = 2 means (NOT a = 1) AND b = 2. A second NOT
// directly after the first is an invalid token; NOT (NOT a) is accepted.
TUdbExprNode* TUdbExprParser::ParseNot() {
    if (TokenKind() != ustNot) return ParsePredicate();
    const TParserToken* op = Token;
    NextToken();
    TUdbExprNode* operand = ParsePredicate();
    return NewBinary(enkLogicalOperator, coNOT, operand, nullptr, op);
}

// Reads one value and at most one test on it, so in a = 1 = 2 the second "=" is left over and ends
// up as a termination error. Without a test the value itself is returned, which is how Boolean
// fields and conditions in parentheses get through.
TUdbExprNode* TUdbExprParser::ParsePredicate() {
    TUdbExprNode* left = ParseAdditive();
    if (HasError()) return left;
    switch (TokenKind()) {
    case ustCompOperator:
        return ParseComparison(left);
    case stIsNull:
    case stIsNotNull: {
        TUdbExprOperator op = TokenKind() == stIsNull ? coISBLANK : coNOTBLANK;
        TUdbExprNode* node = NewBinary(enkLogicalOperator, op, left, nullptr, Token);
        NextToken();
        return node;
    }
    case ustBetween:
    case ustNotBetween:
        return ParseBetween(left);
    case ustIn:
    case ustNotIn:
        return ParseIn(left);
    case stLike:
    case ustNotLike:
        return ParseLike(left);
    default:
        return left;
    }
}

TUdbExprNode* TUdbExprParser::ParseComparison(TUdbExprNode* left) {
    const TUdbExprOperator op = CurrentOperator();
    // Needs the comparison operators to lie together from coEQ to coLE in the enumeration. The
    // token is left unread when the test fails, so a caller further up reports it.
    if (op < coEQ || op > coLE) return left; // "=<" and the like compare nothing
    const TParserToken* token = Token;
    NextToken();
    if (TokenKind() == ustNull) {
        // NULL is tested only with IS NULL.
        SetError(Token, "Expression data types do not match");
        return left;
    }
    TUdbExprNode* right = ParseAdditive();
    return NewComparison(op, left, right, token, true);
}

TUdbExprNode* TUdbExprParser::ParseBetween(TUdbExprNode* left) {
    const TParserToken* token = Token;
    const bool negated = TokenKind() == ustNotBetween;
    NextToken();
    // The bounds are read below the AND level, so the AND between them is still there for this
    // method to take.
    TUdbExprNode* low = ParseAdditive();
    if (HasError()) return left;
    if (TokenKind() != stAnd) {
        SetError(Token, "missing AND operator in between predicate");
        return left;
    }
    NextToken();
    TUdbExprNode* high = ParseAdditive();
    if (HasError() || !left) return left;
    // The second comparison gets a node of its own over the same operands.
    TUdbExprNode* second = Target->AddNode(enkUnknown, coNOTDEFINED, {}, nullptr, nullptr, nullptr);
    // Made before either comparison is built: MatchOperands converts literals in place, so a
    // literal being tested must be matched against each bound in its own node. The operands
    // beneath it are shared, not copied.
    second->Assign(*left);
    second->Args = left->Args;
    // The copy did not pass through Measure and would otherwise count as a leaf; the shared
    // operands are thus counted once for each comparison.
    Measures[second] = MeasureOf(left);
    // a BETWEEN 1 AND 5 becomes a >= 1 AND a <= 5, and NOT BETWEEN becomes a < 1 OR a > 5, so both
    // bounds belong to the range. Passing false keeps the tested value on the left even if a bound
    // is a field.
    TUdbExprNode* lower = NewComparison(negated ? coLT : coGE, left, low, token, false);
    TUdbExprNode* upper = NewComparison(negated ? coGT : coLE, second, high, token, false);
    return NewBinary(enkLogicalOperator, negated ? coOR : coAND, lower, upper, token);
}

TUdbExprNode* TUdbExprParser::ParseIn(TUdbExprNode* left) {
    const TParserToken* token = Token;
    NextToken();
    if (!Expect(stLParen, "Missing Left Parenthesis")) return left;
    // NOT IN gives the same coIN node; what tells the two apart is the kind of the token stored in
    // the node.
    TUdbExprNode* node = Target->AddNode(enkNonRelPredicate, coIN, {}, left, nullptr, token);
    node->DataType = data::ftBoolean;
    // A subquery becomes the single argument, while a written list gives one argument for each
    // item.
    if (TokenKind() == stSelect) {
        TUdbExprNode* subquery = ParseSubquery();
        if (subquery) node->Args.push_back(subquery);
        Expect(stRParen, "Missing Right Parenthesis");
        Measure(node);
        return node;
    }
    if (TokenKind() == stRParen) {
        SetError(Token, "IN list is empty");
        return node;
    }
    for (;;) {
        TUdbExprNode* item = ParseOr();
        if (HasError()) return node;
        node->Args.push_back(item);
        // Items take the tested value's type, as comparisons do.
        MatchOperands(left, item);
        if (TokenKind() == stRParen) {
            NextToken();
            break;
        }
        // Steps over the comma, so the tests below look at what follows it: "(1, 2,)" is a list of
        // two items, and input that stops after the comma is reported as a missing parenthesis.
        if (!Expect(stComma, "Missing Right Parenthesis or comma")) return node;
        if (TokenKind() == stRParen) { // a trailing comma
            NextToken();
            break;
        }
        if (AtEnd()) {
            SetError(Token, "Missing Right Parenthesis");
            return node;
        }
    }
    Measure(node);
    return node;
}

TUdbExprNode* TUdbExprParser::ParseLike(TUdbExprNode* left) {
    const TParserToken* token = Token;
    NextToken();
    TUdbExprNode* pattern = ParseString();
    if (HasError()) return left;
    // NOT LIKE also gives coLIKE and is known by the stored token's kind. The pattern is the right
    // operand, and an escape character, if written, is the only argument.
    TUdbExprNode* node = Target->AddNode(enkNonRelPredicate, coLIKE, {}, left, pattern, token);
    if (TokenKind() == ustEscape) {
        NextToken();
        const TParserToken* escapeToken = Token;
        TUdbExprNode* escape = ParseString();
        if (HasError()) return node;
        // Only a literal can be checked now: '' and '##' are refused, while an escape taken from a
        // field or expression has no value yet.
        if (IsLiteral(escape) && rtl::VarToStr(escape->Value).size() != 1)
            SetError(escapeToken, "Invalid escape character");
        node->Args.push_back(escape);
    }
    Measure(node);
    return node;
}

// ---- Arithmetic levels ----

TUdbExprNode* TUdbExprParser::ParseAdditive(bool allowConcat) {
    TUdbExprNode* left = ParseTerm();
    while (!HasError()) {
        const TUdbExprOperator op = CurrentOperator();
        // With allowConcat false the loop stops in front of "||" and leaves it to the caller,
        // while "+" is still read, although both have the operator coADD.
        if ((op != coADD && op != coSUB) || (!allowConcat && TokenKind() == ustConcatenate)) break;
        if (!Allowed(poArithmetic, "Arithmetic operators not supported")) break;
        const TParserToken* token = Token;
        NextToken();
        TUdbExprNode* right = ParseTerm();
        TUdbExprNode* node = NewBinary(enkArithOperator, op, left, right, token);
        ArithType(node);
        // The joined text can be as long as both parts together: sizes 10 and 5 give 15. Numeric
        // results keep the size AddNode gave them.
        if (op == coADD && left && right && node->DataType == data::ftString)
            node->Size = left->Size + right->Size;
        left = node;
    }
    return left;
}

// Binds tighter than ParseAdditive, so 2 + 3 * 4 adds 2 to a finished product. The loop groups
// from the left: 8 / 4 / 2 is (8 / 4) / 2.
TUdbExprNode* TUdbExprParser::ParseTerm() {
    TUdbExprNode* left = ParsePrimary();
    while (!HasError()) {
        const TUdbExprOperator op = CurrentOperator();
        if (op != coMUL && op != coDIV) break;
        if (!Allowed(poArithmetic, "Arithmetic operators not supported")) break;
        const TParserToken* token = Token;
        NextToken();
        TUdbExprNode* right = ParsePrimary();
        TUdbExprNode* node = NewBinary(enkArithOperator, op, left, right, token);
        ArithType(node);
        left = node;
    }
    return left;
}

TUdbExprNode* TUdbExprParser::ParseValue() {
    bool opened;
    if (!OpenOptionalParen(opened)) return nullptr;
    TUdbExprNode* node = ParseAdditive(false);
    // The result can be ignored because a missing parenthesis is recorded as an error, which
    // callers see through HasError or through a failing Expect.
    CloseOptionalParen(opened);
    return node;
}

// Reads primaries joined by "+" or "||", so "*" and "/" are left for the caller to stumble on. The
// type is checked once something is concatenated; a single primary is returned whatever its type.
TUdbExprNode* TUdbExprParser::ParseString() {
    bool opened;
    if (!OpenOptionalParen(opened)) return nullptr;
    TUdbExprNode* left = ParsePrimary();
    while (!HasError() && CurrentOperator() == coADD) {
        const TParserToken* token = Token;
        NextToken();
        TUdbExprNode* right = ParsePrimary();
        TUdbExprNode* node = NewBinary(enkArithOperator, coADD, left, right, token);
        ArithType(node);
        if (!HasError() && node->DataType != data::ftString)
            SetError(token, "Character value expression return type is invalid");
        if (left && right) node->Size = left->Size + right->Size;
        left = node;
    }
    CloseOptionalParen(opened);
    return left;
}

// ---- Primaries ----

TUdbExprNode* TUdbExprParser::ParsePrimary() {
    // Every recursive path of the grammar passes through here, so counting in this one place
    // limits the use of the stack. The guard's destructor takes the level back on each return.
    TNestingGuard guard(*this);
    if (guard.TooDeep()) {
        SetError(Token, "Expression is too complex");
        return nullptr;
    }
    switch (TokenKind()) {
    case stTableName: {
        const TParserToken* qualifier = Token;
        NextToken();
        if (TokenKind() == stEnd || TokenKind() == stUnknown) {
            SetError(Token, "Expression incorrectly terminated");
            return nullptr;
        }
        TUdbExprNode* field = ParseField(qualifier, Token);
        // ParseField does not move on, and neither does this after a failure, so the error stays
        // at the offending name.
        if (field) NextToken();
        return field;
    }
    case stFieldName: {
        TUdbExprNode* field = ParseField(nullptr, Token);
        if (field) NextToken();
        return field;
    }
    case stValue:
    case ustStringLiteral:
    case stNumber:
    case ustNull:
    case ustTrue:
    case ustFalse:
    case ustCurrentDate:
    case ustCurrentTime:
    case ustCurrentTimestamp:
        return ParseConstant();
    case stLParen: {
        NextToken();
        // Parentheses may hold a whole condition as well as arithmetic. They leave no node of
        // their own; the shape of the tree expresses the grouping.
        TUdbExprNode* node = ParseOr();
        Expect(stRParen, "Missing Right Parenthesis");
        return node;
    }
    case ustAggFunc:
        return ParseAggregate();
    case ustStrFunc:
        return ParseStringFunction();
    case ustCast:
        return ParseCast();
    case ustExtract:
        return ParseExtract();
    case ustPosition:
        return ParsePosition();
    case ustCharLength:
        return ParseCharLength();
    case ustIdentCurrent:
        return ParseIdentCurrent();
    case ustParameter:
        return ParseParameter();
    case stSelect:
    case ustAll:
    case ustExists:
    case ustAny:
    case ustSome:
        return ParseSubquery();
    case ustCase:
        return ParseCase();
    case ustNullif:
        return ParseNullif();
    case ustCoalesce:
        return ParseCoalesce();
    case stEnd:
    case stUnknown:
        SetError(Token, "Expression incorrectly terminated");
        return nullptr;
    default:
        SetError(Token, "Invalid token");
        return nullptr;
    }
}

TUdbExprNode* TUdbExprParser::ParseField(const TParserToken* qualifier,
                                         const TParserToken* fieldToken) {
    const std::string& name = fieldToken->Text;
    TTableNameItem* table = nullptr;
    if (qualifier) {
        table = TableList ? TableList->FindTable(qualifier->Text) : nullptr;
        if (!table) {
            SetError(fieldToken,
                     "Table and/or field not found (" + qualifier->Text + "." + name + ")");
            return nullptr;
        }
    } else if (TableList) {
        // With a single table the name is not looked up first, so an unknown field goes on and
        // shows as ftUnknown further down, where FieldsMustResolve decides whether that is an
        // error. Among several tables the one containing the field is searched for.
        table = TableList->Count() == 1 ? TableList->Items(0) : TableList->FindTableWithField(name);
    }
    if (!table) {
        // Inside a subquery the name may belong to an outer query.
        if (StopAtRightParen && OnSubquery) {
            // The name is offered to the same handler that reads subqueries, as an ueoOUTERFIELD
            // node. Its true result means that the field was accepted; otherwise the name is
            // reported as not found.
            TUdbExprNode* outer =
                Target->AddNode(enkFunc, ueoOUTERFIELD, name, nullptr, nullptr, fieldToken);
            if (OnSubquery(*this, *outer)) return outer;
        }
        SetError(fieldToken, "Field not found");
        return nullptr;
    }
    TUdbExprNode* node = Target->AddSizedNode(enField, coFIELD2, name, nullptr, nullptr, fieldToken,
                                              table->FieldDataType(name), table->FieldSize(name));
    if (qualifier) node->Qualifiers.push_back(*qualifier);
    node->Tables.Add()->Assign(*table);
    // A field changes from row to row, and through ScopeOf this makes expressions built on it
    // non-constant too.
    node->Scope = 0;
    if (FieldsMustResolve && node->DataType == data::ftUnknown) {
        // TableList cannot be null here, since the table was found through it. The search only
        // picks the message: the field exists but its type is unusable, or it does not exist.
        const bool inDataSet = !qualifier && TableList->FindDataSetField(name);
        SetError(fieldToken,
                 inDataSet ? "Field type is not allowed in expression" : "Field not found");
        return nullptr;
    }
    return node;
}

TUdbExprNode* TUdbExprParser::ParseConstant() {
    const TParserToken* token = Token;
    TUdbExprNode* node = nullptr;
    switch (token->Kind) {
    case stNumber: {
        // Always with ".", whatever the process locale says.
        double value = 0;
        if (!rtl::TryStrToFloat(token->Text, value)) {
            SetError(token, "Invalid token");
            return nullptr;
        }
        node = Target->AddSizedNode(enConst, coCONST2, value, nullptr, nullptr, token,
                                    data::ftFloat, -1);
        break;
    }
    case ustNull:
        // The operator coISBLANK keeps IsLiteral from accepting NULL, so MatchOperands does not
        // give it a field's type.
        node = Target->AddNode(enConst, coISBLANK, rtl::TVariant::Null(), nullptr, nullptr, token);
        break;
    case ustTrue:
    case ustFalse:
        node = Target->AddSizedNode(enConst, coCONST2, token->Kind == ustTrue, nullptr, nullptr,
                                    token, data::ftBoolean, -1);
        break;
    case ustCurrentDate:
    case ustCurrentTime:
    case ustCurrentTimestamp: {
        // The value is filled in before evaluation.
        const TFieldType type = token->Kind == ustCurrentDate   ? data::ftDate
                                : token->Kind == ustCurrentTime ? data::ftTime
                                                                : data::ftDateTime;
        // With coFUNC2 this is not a literal, so it keeps its own date type when it is compared
        // with a field.
        node = Target->AddSizedNode(enConst, coFUNC2, {}, nullptr, nullptr, token, type, -1);
        break;
    }
    default: // a quoted text
        node = Target->AddNode(enConst, coCONST2, token->Text, nullptr, nullptr, token);
        node->ConvertValue(data::ftString);
        break;
    }
    node->Scope = 2;
    NextToken();
    return node;
}

TUdbExprNode* TUdbExprParser::ParseAggregate() {
    const TParserToken* token = Token;
    if (!Allowed(poArithmetic, "This function is not supported")) return nullptr;
    // The text consumed so far already ends with the function name. With "x + SUM" consumed, 7
    // characters less the 3 of SUM give a start of 4; the min keeps the unsigned subtraction from
    // wrapping around.
    const size_t callStart =
        ConsumedText.size() - std::min(ConsumedText.size(), token->RawText.size());
    NextToken();
    bool opened = false;
    if (!OpenOptionalParen(opened)) return nullptr;
    bool distinct = false;
    if (opened && TokenKind() == stDistinct) {
        distinct = true;
        NextToken();
    } else if (TokenKind() == ustAll || TokenKind() == stDistinct) {
        NextToken();
    }
    TUdbExprNode* operand = nullptr;
    // A "*" leaves operand null, which later means no argument and the type ftInteger. With an
    // operand, the call takes over that operand's type and size.
    if (TokenKind() == ustMult)
        NextToken();
    else
        operand = ParseAdditive(false);
    if (HasError()) return nullptr;
    // Taken before the right parenthesis is stepped over: it is the current token and so already
    // in ConsumedText, whereas one step later the token after the call would be included too.
    const std::string written = rtl::Trim(ConsumedText.substr(callStart));
    if (!CloseOptionalParen(opened)) return nullptr;

    TUdbExprNode* node = Target->AddNode(enkFunc, coFUNC2, distinct, nullptr, nullptr, token);
    if (operand) {
        node->Args.push_back(operand);
        node->DataType = operand->DataType;
        node->Size = operand->Size;
    } else {
        node->DataType = data::ftInteger;
        node->Size = 0;
    }
    if (Options & poAggregateText) node->Token.RawText = written;
    node->Scope = ScopeOf({operand});
    Measure(node);
    return node;
}

TUdbExprNode* TUdbExprParser::ParseStringFunction() {
    const TParserToken* token = Token;
    if (!Allowed(poArithmetic, "This function is not supported")) return nullptr;
    // Uses the function code already in the token if there is one and looks the name up otherwise.
    const int32_t function =
        token->SubCode ? token->SubCode : TStrFuncMapper().Code(token->Text, nullptr);
    NextToken();
    if (function == TStrFuncMapper::sfUpper || function == TStrFuncMapper::sfLower) {
        // No left parenthesis is demanded first, because ParseString accepts one itself and also
        // checks that it is closed.
        TUdbExprNode* operand = ParseString();
        if (HasError()) return nullptr;
        if (operand) operand->UpperCase = function == TStrFuncMapper::sfUpper;
        TUdbExprNode* node =
            NewFunction(coFUNC2, token->Text, nullptr, operand, token, data::ftString);
        node->Size = operand ? operand->Size : -1;
        return node;
    }
    if (!Expect(stLParen, "Missing Left Parenthesis")) return nullptr;
    if (function == TStrFuncMapper::sfSubstring) {
        TUdbExprNode* source = ParseString();
        if (HasError()) return nullptr;
        // Both spellings are read: SUBSTRING(s FROM 2 FOR 3) and SUBSTRING(s, 2, 3) give the same
        // node.
        if (TokenKind() != stFrom && TokenKind() != stComma) {
            SetError(Token, "Missing FROM or COMMA token in SUBSTRING function");
            return nullptr;
        }
        NextToken();
        TUdbExprNode* start = ParseValue();
        TUdbExprNode* length = nullptr;
        if (!HasError() && (TokenKind() == ustFor || TokenKind() == stComma)) {
            NextToken();
            length = ParseValue();
        }
        if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
        // Three operands do not fit in Left and Right, so the text goes left, the start right, and
        // the length becomes the only argument. Args stays empty when no length was written.
        TUdbExprNode* node = Target->AddNode(enkFunc, coFUNC2, token->Text, source, start, token);
        if (length) node->Args.push_back(length);
        node->DataType = data::ftString;
        node->Size = source ? source->Size : -1;
        node->Scope = ScopeOf({source, start, length});
        Measure(node);
        return node;
    }
    // TRIM, LTRIM, RTRIM: the side goes into the token's SubCode.
    int32_t side = function == TStrFuncMapper::sfLTrim   ? 5
                   : function == TStrFuncMapper::sfRTrim ? 6
                                                         : 7;
    const bool anySide = function == TStrFuncMapper::sfTrim;
    // Only plain TRIM may choose a side freely. LTRIM accepts a redundant LEADING and RTRIM a
    // redundant TRAILING; any other side word is left for ParseString to read as an operand.
    if (TokenIs("LEADING") && (anySide || side == 5)) {
        side = 5;
        NextToken();
    } else if (TokenIs("TRAILING") && (anySide || side == 6)) {
        side = 6;
        NextToken();
    } else if (TokenIs("BOTH") && anySide) {
        NextToken();
    }
    TUdbExprNode* first = ParseString();
    TUdbExprNode* second = nullptr;
    if (!HasError() && TokenKind() == stFrom) {
        NextToken();
        second = ParseString();
    }
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    // The first text read is the source unless FROM follows. TRIM(LEADING 'x' FROM a) gives source
    // a, characters 'x' and side 5; TRIM(a) gives source a, no characters and side 7.
    TUdbExprNode* source = second ? second : first;
    TUdbExprNode* characters = second ? first : nullptr;
    TUdbExprNode* node =
        NewFunction(coFUNC2, token->Text, source, characters, token, data::ftString);
    // Set on the node's own copy of the token, after the node is made, so the token read from the
    // input stays unchanged.
    node->Token.SubCode = side;
    node->Size = source ? source->Size : -1;
    return node;
}

TUdbExprNode* TUdbExprParser::ParseCast() {
    const TParserToken* token = Token;
    if (!OpenCall()) return nullptr;
    TUdbExprNode* operand = ParseValue();
    if (!Expect(ustAS, "Missing AS operator in Cast expression")) return nullptr;
    TUdbDataTypeParser clause;
    // The type clause is read by another parser working on the same token stack, so it is handed
    // the current token here and gives its own back through TakeTokenFrom. Without that return,
    // this parser would go on from a token already used.
    clause.Token = Token;
    clause.Parse(Options, Tokens);
    TakeTokenFrom(clause);
    if (clause.HasError()) {
        SetError(clause.ErrorToken, clause.ErrorText);
        return nullptr;
    }
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    TUdbExprNode* node = NewFunction(coFUNC2, "CAST", nullptr, operand, token, clause.DataType);
    node->Size = clause.Length;
    // An operand without a known type, such as a parameter, cannot be checked yet and is let
    // through.
    if (operand && operand->DataType != data::ftUnknown &&
        !TUdbDataConversionValidator().CanConvert(operand->DataType, clause.DataType))
        SetError(token, "Cannot convert type " + FieldTypeName(operand->DataType) + " -> " +
                            FieldTypeName(clause.DataType));
    return node;
}

TUdbExprNode* TUdbExprParser::ParseExtract() {
    const TParserToken* token = Token;
    if (!OpenCall()) return nullptr;
    const TUdbTokenKind part = TokenKind();
    // Depends on the date and time parts lying together in the token kinds from ustYear to
    // ustSecond; ofTime below further needs the time parts to start at ustHour.
    if (part < ustYear || part > ustSecond) {
        SetError(Token, "Invalid extract field in EXTRACT expression");
        return nullptr;
    }
    NextToken();
    if (!Expect(stFrom, "Missing FROM operator in Extract expression")) return nullptr;
    TUdbExprNode* operand = ParseValue();
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    TUdbExprNode* node = NewFunction(coFUNC2, "EXTRACT", operand, nullptr, token,
                                     part == ustSecond ? data::ftFloat : data::ftInteger);
    node->Token.SubCode = part;
    // Checked only when fields must resolve, since otherwise the operand may still have the type
    // ftUnknown.
    if (FieldsMustResolve && operand) {
        const TFieldType t = operand->DataType;
        const bool ofTime = part >= ustHour;
        const bool valid = ofTime ? t == data::ftTime || t == data::ftDateTime
                                  : IsDateTimeType(t) || t == data::ftTimeStamp;
        if (!valid)
            SetError(token, "Extract value expression result type is invalid for extract field");
    }
    return node;
}

TUdbExprNode* TUdbExprParser::ParsePosition() {
    const TParserToken* token = Token;
    if (!OpenCall()) return nullptr;
    TUdbExprNode* needle = ParseString();
    if (!Expect(ustIn, "missing IN operator in POSITION function")) return nullptr;
    TUdbExprNode* haystack = ParseString();
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    // The operands are stored the other way round from how they are written: POSITION(a IN b) has
    // b on the left and a on the right. The IN is not read as a list test because ParseString
    // never reaches the predicate level.
    return NewFunction(coFUNC2, token->Text, haystack, needle, token, data::ftInteger);
}

TUdbExprNode* TUdbExprParser::ParseCharLength() {
    const TParserToken* token = Token;
    if (!OpenCall()) return nullptr;
    TUdbExprNode* operand = ParseString();
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    return NewFunction(coFUNC2, token->Text, nullptr, operand, token, data::ftInteger);
}

TUdbExprNode* TUdbExprParser::ParseIdentCurrent() {
    const TParserToken* token = Token;
    if (!OpenCall()) return nullptr;
    if (TokenKind() == stEnd || TokenKind() == stUnknown || TokenKind() == stRParen) {
        SetError(Token, "Invalid token");
        return nullptr;
    }
    // The name is taken from the text of whatever token is there, so a table named like a keyword
    // also works. It is stored as the node's value and not checked against TableList.
    const std::string table = Token->Text;
    NextToken();
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    return NewFunction(coFUNC2, table, nullptr, nullptr, token, data::ftInteger);
}

TUdbExprNode* TUdbExprParser::ParseParameter() {
    const TParserToken* token = Token;
    if (!Allowed(poParameters, "Parameters are not supported")) return nullptr;
    NextToken();
    if (TokenKind() != stFieldName) {
        SetError(Token, "Parameter name expected but none found");
        return nullptr;
    }
    TUdbExprNode* node =
        Target->AddNode(enkParam, ueoPARAMETER, Token->Text, nullptr, nullptr, token);
    // A parameter keeps one value for all rows, so it counts as constant. It has no type yet;
    // ArithType supplies one if it is used in arithmetic with a typed operand.
    node->Scope = 2;
    NextToken();
    return node;
}

TUdbExprNode* TUdbExprParser::ParseSubquery() {
    if (!(Options & poSubqueries) || !OnSubquery) {
        SetError(Token, "Subqueries are not supported");
        return nullptr;
    }
    int32_t quantifier = 0;
    const bool quantified = TokenKind() != stSelect;
    if (quantified) {
        // The quantifier is 1 for ANY and SOME, 2 for ALL and 3 for EXISTS; a plain SELECT keeps
        // 0.
        quantifier = TokenKind() == ustAll ? 2 : TokenKind() == ustExists ? 3 : 1;
        NextToken();
        if (!Expect(stLParen, "Missing select token")) return nullptr;
        if (TokenKind() != stSelect) {
            SetError(Token, "Missing select token");
            return nullptr;
        }
    }
    // A copy, because the quantifier is written into its SubCode and the token in the input must
    // not change.
    TParserToken select = *Token;
    select.SubCode = quantifier;
    TUdbExprNode* node = Target->AddNode(enkSubquery, ueoSUBQUERY, {}, nullptr, nullptr, &select);
    // The handler reads the subquery and leaves the token after it current.
    if (!OnSubquery(*this, *node)) {
        SetError(&select, "Subqueries are not supported");
        return nullptr;
    }
    // Only the parenthesis opened here, after a quantifier, is closed here. That of a plain
    // (SELECT ...) belongs to ParsePrimary or ParseIn, which opened it and expects its end.
    if (quantified && !Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    return node;
}

// ---- CASE, NULLIF, COALESCE ----

TUdbExprNode* TUdbExprParser::ParseCaseCondition(bool simple) {
    TUdbExprNode* when = Target->AddNode(enkCase, ueoCASE, {}, nullptr, nullptr, Token);
    NextToken();
    // The condition is an expression of its own, held by the WHEN node, so it gets a parser of its
    // own with this one's settings and token stack.
    TUdbExprParser sub;
    sub.TableList = TableList;
    sub.OnSubquery = OnSubquery;
    sub.CaseInsensitive = CaseInsensitive;
    sub.PartialCompare = PartialCompare;
    sub.FieldsMustResolve = FieldsMustResolve;
    sub.EndKinds = {stUnknown, ustThen};
    // Carrying the level over stops nested CASE conditions from each starting again at zero and so
    // escaping the limit.
    sub.Nesting = Nesting;
    sub.Token = Token;
    TUdbExpr& condition = when->Subquery();
    condition.UpperCase = CaseInsensitive;
    condition.PartialCompare = PartialCompare;
    // A fixed set rather than this parser's Options: it lacks poParameters, so a parameter inside
    // a WHEN condition is refused.
    const uint8_t options = poArithmetic | poCase | poSubqueries;
    if (simple)
        sub.ParseValueInto(condition, options, Tokens);
    else
        sub.ParseBooleanInto(condition, options, Tokens);
    // Done before the error test so that this parser continues where the other stopped, normally
    // at THEN.
    TakeTokenFrom(sub);
    if (sub.HasError()) {
        SetError(sub.ErrorToken, sub.ErrorText);
        return nullptr;
    }
    // The condition hangs in a separate expression, not below Left, Right or Args, so Measure
    // would miss it. Taking over its figures lets it count towards the limits of the whole CASE.
    Measures[when] = sub.MeasureOf(condition.Nodes);
    return when;
}

TUdbExprNode* TUdbExprParser::ParseCase() {
    const TParserToken* token = Token;
    if (!Allowed(poCase, "CASE statements are not supported")) return nullptr;
    NextToken();
    TUdbExprNode* node = Target->AddNode(enkCase, ueoCASE, false, nullptr, nullptr, token);
    if (TokenKind() != ustWhen) {
        node->Left = ParseValue();
        // Marks the simple form, CASE a WHEN 1 ..., whose operand is in Left and whose WHEN parts
        // are values. In the searched form Value stays false and each WHEN holds a condition.
        node->Value = true;
        if (HasError()) return nullptr;
    }
    if (TokenKind() != ustWhen) {
        SetError(Token, "CASE statement syntax invalid - missing expression");
        return nullptr;
    }
    bool typed = false;
    auto addBranch = [&](TUdbExprNode* condition, const TParserToken* branchToken) {
        TUdbExprNode* result = ParseValue();
        if (HasError()) return false;
        TUdbExprNode* branch =
            Target->AddNode(enkCase, ueoCASE, {}, condition, result, branchToken);
        Measure(branch);
        node->Args.push_back(branch);
        if (!result) return true;
        // The first result fixes the type and later ones must match it exactly, so a written
        // number, which is ftFloat, does not go with an ftInteger field. Sizes may differ: 10 and
        // 20 give 20.
        if (!typed) {
            node->DataType = result->DataType;
            node->Size = result->Size;
            typed = true;
        } else if (result->DataType != node->DataType) {
            SetError(branchToken, "CASE statement then expression data types must match");
            return false;
        } else {
            node->Size = std::max(node->Size, result->Size);
        }
        return true;
    };
    while (TokenKind() == ustWhen) {
        const TParserToken* whenToken = Token;
        TUdbExprNode* condition = ParseCaseCondition(node->Value == rtl::TVariant(true));
        if (!condition) return nullptr;
        if (!Expect(ustThen, "CASE statement syntax invalid - missing then section"))
            return nullptr;
        if (!addBranch(condition, whenToken)) return nullptr;
    }
    if (TokenKind() == ustElse) {
        const TParserToken* elseToken = Token;
        NextToken();
        if (!addBranch(nullptr, elseToken)) return nullptr;
    }
    if (!Expect(ustEndAsText, "CASE statement incorrectly terminated")) return nullptr;
    Measure(node);
    return node;
}

TUdbExprNode* TUdbExprParser::ParseNullif() {
    const TParserToken* token = Token;
    if (!Allowed(poCase, "This function is not supported")) return nullptr;
    if (!OpenCall()) return nullptr;
    TUdbExprNode* a = ParseValue();
    if (!Expect(stComma, "Missing Right Parenthesis or comma")) return nullptr;
    TUdbExprNode* b = ParseValue();
    if (!Expect(stRParen, "Missing Right Parenthesis")) return nullptr;
    TUdbExprNode* node = Target->AddNode(enkFunc, ueoNULLIF, {}, a, b, token);
    node->Scope = ScopeOf({a, b});
    Measure(node);
    ArithType(node);
    return node;
}

TUdbExprNode* TUdbExprParser::ParseCoalesce() {
    const TParserToken* token = Token;
    if (!Allowed(poCase, "This function is not supported")) return nullptr;
    if (!OpenCall()) return nullptr;
    TUdbExprNode* node = Target->AddNode(enkFunc, ueoCOALESCE, {}, nullptr, nullptr, token);
    do {
        // From the second round on the current token is the comma that kept the loop going, and it
        // is stepped over here; in the first round OpenCall has already moved to the operand.
        if (!node->Args.empty()) NextToken();
        TUdbExprNode* operand = ParseValue();
        if (HasError()) return nullptr;
        if (!operand) continue;
        if (node->Args.empty()) {
            node->DataType = operand->DataType;
            node->Size = operand->Size;
        } else if (operand->DataType != node->DataType) {
            SetError(token, "COALESCE statement expression data types must match");
            return nullptr;
        } else {
            node->Size = std::max(node->Size, operand->Size);
        }
        node->Args.push_back(operand);
    } while (TokenKind() == stComma);
    // At least two operands are needed, so COALESCE(a) is refused with the same message as a
    // missing comma.
    if (node->Args.size() < 2 || TokenKind() != stRParen) {
        SetError(Token, "Missing Right Parenthesis or comma");
        return nullptr;
    }
    NextToken();
    Measure(node);
    return node;
}

} // namespace udb
