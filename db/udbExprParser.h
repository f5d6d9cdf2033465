// The expression grammar: turns the tokens of one section into a typed
// expression tree, resolving field names against a table list, checking
// operand types and converting texts that meet dates. It never raises: the
// first syntax or type error is kept with its token, and hostile texts
// (deep nesting, huge trees) end in an error rather than a crash.
#pragma once

#include "udbBaseParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace udb {

// Bounds that keep parsing and every later walk of a tree (evaluation,
// copies, the optimiser) within the stack and in reasonable time.
constexpr int32_t MaxExprNesting = 200;  // parentheses and function calls
constexpr int32_t MaxExprDepth = 1000;   // levels of the tree
constexpr int64_t MaxExprNodes = 200000; // nodes, counting shared operands each time

class TUdbExprParser : public TBaseParser {
public:
    TUdbExprParser();

    void Reset() override;
    // Parses the whole section into a new expression; true when no error.
    bool Parse(uint8_t options, TParserStack* tokens) override;
    // The same into a given expression, with a condition or a value as the
    // top rule; the parser does not keep the expression.
    bool ParseBooleanInto(TUdbExpr& expr, uint8_t options, TParserStack* tokens);
    bool ParseValueInto(TUdbExpr& expr, uint8_t options, TParserStack* tokens);
    // Replaces the tree by a copy of source's, or joins a copy to it with
    // combine (coAND or coOR).
    void AssignExpression(const TUdbExprParser& source, bool replace, TUdbExprOperator combine);

    void SetTableList(TTableList* list) { TableList = list; }
    void SetCaseInsensitive(bool flag) { CaseInsensitive = flag; }
    void SetPartialCompare(bool flag) { PartialCompare = flag; }
    void SetFieldsMustResolve(bool flag) { FieldsMustResolve = flag; }
    void SetEndKinds(const TUdbTokenKinds& kinds) { EndKinds = kinds; }

    TUdbExpr& GetExpr() const { return *Expr; }
    TUdbExprNode* Root = nullptr;

private:
    struct TMeasure {
        int32_t Depth = 1;
        int64_t Size = 1;
    };
    class TNestingGuard;

    void Begin(TUdbExpr& target, uint8_t options, TParserStack* tokens);
    void End(TUdbExprNode* root);
    void CheckEndKinds();

    TUdbExprNode* ParseOr();
    TUdbExprNode* ParseAnd();
    TUdbExprNode* ParseNot();
    TUdbExprNode* ParsePredicate();
    TUdbExprNode* ParseComparison(TUdbExprNode* left);
    TUdbExprNode* ParseBetween(TUdbExprNode* left);
    TUdbExprNode* ParseIn(TUdbExprNode* left);
    TUdbExprNode* ParseLike(TUdbExprNode* left);
    // Terms joined by + and - (and || when allowConcat).
    TUdbExprNode* ParseAdditive(bool allowConcat = true);
    TUdbExprNode* ParseTerm();
    TUdbExprNode* ParsePrimary();
    TUdbExprNode* ParseField(const TParserToken* qualifier, const TParserToken* fieldToken);
    TUdbExprNode* ParseConstant();
    TUdbExprNode* ParseValue();
    TUdbExprNode* ParseString();
    TUdbExprNode* ParseAggregate();
    TUdbExprNode* ParseStringFunction();
    TUdbExprNode* ParseCast();
    TUdbExprNode* ParseExtract();
    TUdbExprNode* ParsePosition();
    TUdbExprNode* ParseCharLength();
    TUdbExprNode* ParseIdentCurrent();
    TUdbExprNode* ParseParameter();
    TUdbExprNode* ParseSubquery();
    TUdbExprNode* ParseCase();
    TUdbExprNode* ParseCaseCondition(bool simple);
    TUdbExprNode* ParseNullif();
    TUdbExprNode* ParseCoalesce();

    // A construct of an optional part of the language (option): false, with
    // the message as the error, unless the options include that part.
    bool Allowed(uint8_t option, const char* message);
    // Steps over a function's name and the "(" after it; false after an error.
    bool OpenCall();
    // Consumes a token of the kind, or records the message and answers false.
    bool Expect(TUdbTokenKind kind, const char* message);
    // An optional "(" of ParseValue and ParseString; false after an error.
    bool OpenOptionalParen(bool& opened);
    bool CloseOptionalParen(bool opened);
    TUdbExprOperator CurrentOperator() const;

    TUdbExprNode* NewBinary(TUdbExprNodeKind kind, TUdbExprOperator op, TUdbExprNode* left,
                            TUdbExprNode* right, const TParserToken* token);
    TUdbExprNode* NewComparison(TUdbExprOperator op, TUdbExprNode* left, TUdbExprNode* right,
                                const TParserToken* token, bool fieldFirst);
    TUdbExprNode* NewFunction(TUdbExprOperator op, const rtl::TVariant& value, TUdbExprNode* left,
                              TUdbExprNode* right, const TParserToken* token,
                              data::TFieldType dataType);
    // A constant meeting a field takes the field's type; a text meeting a
    // date or time becomes one.
    void MatchOperands(TUdbExprNode* a, TUdbExprNode* b);
    void ConvertToDateTime(TUdbExprNode* constant, data::TFieldType dataType);
    void ArithType(TUdbExprNode* node);
    // Records depth and size and refuses trees beyond the bounds.
    void Measure(TUdbExprNode* node);
    TMeasure MeasureOf(const TUdbExprNode* node) const;

    std::unique_ptr<TUdbExpr> Expr;
    TUdbTokenKinds EndKinds{stEnd};
    TTableList* TableList = nullptr;
    bool CaseInsensitive = false;
    bool PartialCompare = false;
    bool FieldsMustResolve = false;

    TUdbExpr* Target = nullptr; // where new nodes go
    int32_t Nesting = 0;
    std::unordered_map<const TUdbExprNode*, TMeasure> Measures;
};

} // namespace udb
