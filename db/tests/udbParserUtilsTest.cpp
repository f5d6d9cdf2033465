/*
 * Checks how SQL text is cut into tokens and sorted into sections. Scan drives a TUdbTokenParser
 * to the end of a text, and the table-driven tests compare the resulting list with the expected
 * kinds and spellings. Later tests go on to positions, long inputs, the token stack and the word
 * mappers. The last two run TUdbPreParser, which needs SetText before Execute and then hands out a
 * TParserStack per section. Popping empties such a stack, while Top and Peek leave it as it was.
 */
#include "db/udbParserUtils.h"

#include "db/udbConsts.h"
#include "platform/data/FieldTypes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace udb;

namespace {

// The text counts in a comparison as much as the kind, so the cases also fix the spelling: "is
// null" must come back in lower case, not as "IS NULL".
struct Tok {
    TUdbTokenKind kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print the tokens of a
// failed comparison. The kind appears as its number.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << int(t.kind) << ":'" << t.text << "'";
}

// Every token up to the end, without the final stEnd.
std::vector<Tok> Scan(const std::string& text) {
    TUdbTokenParser scanner;
    scanner.SetText(text);
    std::vector<Tok> tokens;
    // The bound turns a scanner that fails to reach its end into a wrong list instead of a hang.
    // It must stay above the longest expected list, which is 300000 tokens in the linear-time
    // test.
    for (int guard = 0; guard < 1000000; ++guard) {
        std::string t;
        TUdbTokenKind kind = scanner.NextToken(t);
        if (kind == stEnd && t.empty()) break;
        tokens.push_back({kind, t});
    }
    return tokens;
}

} // namespace

// A sign that touches a digit or a point belongs to the number: "a-1" gives a and -1, while "a -
// 1" gives three tokens. Words run on through | and :, so "a||b" and "a:b" are single names and
// the operator needs blanks around it.
TEST(TokenScanner, TokensOfTheDocumentedCases) {
    // Quoting decides the kind. Single quotes give a literal, double quotes, # and backquotes give
    // stValue, and brackets give a field name. Before a dot, a bare or double-quoted name becomes
    // stTableName, but a bracketed one stays stFieldName.
    struct {
        const char* text;
        // The expected texts have their quotes stripped and doubled quotes halved, while comments
        // keep their marks. IS joins with what follows just when that completes IS NULL or IS NOT
        // NULL; in "x IS NOT 5" it falls back to stValue and NOT is a token of its own.
        std::vector<Tok> tokens;
    } cases[] = {
        {"a-1", {{stFieldName, "a"}, {stNumber, "-1"}}},
        {"a - 1", {{stFieldName, "a"}, {ustSub, "-"}, {stNumber, "1"}}},
        {"a||b", {{stFieldName, "a||b"}}},
        {"a || b", {{stFieldName, "a"}, {ustConcatenate, "||"}, {stFieldName, "b"}}},
        {"'it''s'", {{ustStringLiteral, "it's"}}},
        {"[Order Date]", {{stFieldName, "Order Date"}}},
        {"T.[Name]", {{stTableName, "T"}, {stFieldName, "Name"}}},
        {"[Orders].[Date]", {{stFieldName, "Orders"}, {stFieldName, "Date"}}},
        {"\"Orders\".x", {{stTableName, "Orders"}, {stFieldName, "x"}}},
        {"\"a \"\"b\"\"\"", {{stValue, "a \"b\""}}},
        {"#2007# `x`", {{stValue, "2007"}, {stValue, "x"}}},
        {"T.DATE", {{stTableName, "T"}, {ustDate, "DATE"}}},
        {"T.WHERE", {{stTableName, "T"}, {stFieldName, "WHERE"}}},
        {"x IS NOT NULL", {{stFieldName, "x"}, {stIsNotNull, "IS NOT NULL"}}},
        {"x is null", {{stFieldName, "x"}, {stIsNull, "is null"}}},
        {"x IS 5", {{stFieldName, "x"}, {stValue, "IS"}, {stNumber, "5"}}},
        {"x IS NOT 5", {{stFieldName, "x"}, {stValue, "IS"}, {ustNot, "NOT"}, {stNumber, "5"}}},
        {"/* open", {{stComment, "/* open"}}},
        {"a // rest\nb", {{stFieldName, "a"}, {stComment, "// rest"}, {stFieldName, "b"}}},
        {"/*x*/y", {{stComment, "/*x*/"}, {stFieldName, "y"}}},
        {"'abc", {{stFieldName, "'abc"}}}, // an unclosed quote is part of a word
        {"ab'cd'", {{ustStringLiteral, ""}}},
        {"a'b c", {{stFieldName, "a'b"}, {stFieldName, "c"}}},
        {"12.5.1x", {{stNumber, "12.5.1"}, {stFieldName, "x"}}},
        {"+.5 + x", {{stNumber, "+.5"}, {ustAdd, "+"}, {stFieldName, "x"}}},
        {"a<=b<>c=<d",
         {{stFieldName, "a"},
          {ustCompOperator, "<="},
          {stFieldName, "b"},
          {ustCompOperator, "<>"},
          {stFieldName, "c"},
          {ustCompOperator, "=<"},
          {stFieldName, "d"}}},
        {"(a,b);*/:p",
         {{stLParen, "("},
          {stFieldName, "a"},
          {stComma, ","},
          {stFieldName, "b"},
          {stRParen, ")"},
          {stEnd, ";"},
          {ustMult, "*"},
          {ustDiv, "/"},
          {ustParameter, ":"},
          {stFieldName, "p"}}},
        {"a:b", {{stFieldName, "a:b"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

// Two-word keywords arrive as one token, and a first word without its partner falls back to
// another kind: "order" to a field name, FOR to ustFor. DISTINCT is a keyword after SELECT but a
// field name when it stands alone.
TEST(TokenScanner, KeywordsAndTheirSpecialCases) {
    struct {
        const char* text;
        // LENGTH is a function when a parenthesis follows. Its text then includes " (", yet the
        // parenthesis is still delivered as the next token. After a dot, count stays an aggregate
        // while UPPER becomes a field name.
        std::vector<Tok> tokens;
    } cases[] = {
        {"and Or NOT", {{stAnd, "and"}, {stOr, "Or"}, {ustNot, "NOT"}}},
        {"not like", {{ustNotLike, "not like"}}},
        {"NOT BETWEEN NOT IN", {{ustNotBetween, "NOT BETWEEN"}, {ustNotIn, "NOT IN"}}},
        {"group by order", {{stGroupBy, "group by"}, {stFieldName, "order"}}},
        {"ORDER BY", {{stOrderBy, "ORDER BY"}}},
        {"FOR UPDATE FOR", {{stForUpdate, "FOR UPDATE"}, {ustFor, "FOR"}}},
        {"primary key primary", {{ustPrimaryKey, "primary key"}, {stFieldName, "primary"}}},
        {"LENGTH(a) length",
         {{ustCharLength, "LENGTH ("},
          {stLParen, "("},
          {stFieldName, "a"},
          {stRParen, ")"},
          {stFieldName, "length"}}},
        {"DISTINCT", {{stFieldName, "DISTINCT"}}},
        {"SELECT DISTINCT", {{stSelect, "SELECT"}, {stDistinct, "DISTINCT"}}},
        {"ASC ascending desc",
         {{stAscending, "ASC"}, {stAscending, "ascending"}, {stDescending, "desc"}}},
        {"char CHARACTER int INTEGER",
         {{ustChar, "char"}, {ustChar, "CHARACTER"}, {ustInt, "int"}, {ustInt, "INTEGER"}}},
        {"DATETIME TIMESTAMP FLOAT NUMERIC",
         {{ustTimeStamp, "DATETIME"},
          {ustTimeStamp, "TIMESTAMP"},
          {ustNumeric, "FLOAT"},
          {ustNumeric, "NUMERIC"}}},
        {"END ADD CHAR_LENGTH",
         {{ustEndAsText, "END"}, {ustAddWord, "ADD"}, {ustCharLength, "CHAR_LENGTH"}}},
        {"CURRENT_DATE IDENT_CURRENT",
         {{ustCurrentDate, "CURRENT_DATE"}, {ustIdentCurrent, "IDENT_CURRENT"}}},
        {"count Upper REAL dec double",
         {{ustAggFunc, "count"},
          {ustStrFunc, "Upper"},
          {ustDataType, "REAL"},
          {ustDataType, "dec"},
          {stFieldName, "double"}}},
        {"Like escape in", {{stLike, "Like"}, {ustEscape, "escape"}, {ustIn, "in"}}},
        {"x.count", {{stTableName, "x"}, {ustAggFunc, "count"}}},
        {"x.UPPER", {{stTableName, "x"}, {stFieldName, "UPPER"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

TEST(TokenScanner, EndOfTextPositionsAndRawText) {
    TUdbTokenParser scanner;
    scanner.SetText("");
    // A non-empty start value shows that NextToken clears its output at the end of the text.
    std::string t = "x";
    EXPECT_EQ(scanner.NextToken(t), stEnd);
    EXPECT_EQ(t, "");
    EXPECT_EQ(scanner.NextToken(t), stEnd);

    scanner.SetText("a =\r\n  [x\r\ny] or\n\rb");
    EXPECT_EQ(scanner.NextToken(t), stFieldName);
    EXPECT_EQ(scanner.GetTokenColumn(), 1);
    EXPECT_EQ(scanner.NextToken(t), ustCompOperator);
    // Columns count from 1 and point at the token itself, not at the blank before it, although the
    // raw text does include that blank.
    EXPECT_EQ(scanner.GetTokenColumn(), 3);
    EXPECT_EQ(scanner.GetRawText(), " =");
    EXPECT_EQ(scanner.NextToken(t), stFieldName);
    EXPECT_EQ(t, "x\r\ny");                    // the bracketed text keeps its line break
    EXPECT_EQ(scanner.GetRawText(), "  [xy]"); // the raw text does not
    EXPECT_EQ(scanner.GetLine(), 3);           // CR LF is one break
    EXPECT_EQ(scanner.NextToken(t), stOr);
    EXPECT_EQ(scanner.NextToken(t), stFieldName);
    EXPECT_EQ(scanner.GetLine(), 4); // LF CR is one break too
    EXPECT_EQ(scanner.GetTokenColumn(), 1);
    EXPECT_EQ(scanner.GetLastKind(), stFieldName);

    // A look-ahead that does not match leaves the position as it was.
    scanner.SetText("x IS 5");
    // x stands in column 1, IS in 3 and 5 in 6. If the failed look-ahead for NULL kept its
    // position, the last column would be off.
    for (int32_t column : {1, 3, 6}) {
        scanner.NextToken(t);
        EXPECT_EQ(scanner.GetTokenColumn(), column) << t;
    }
}

TEST(TokenScanner, HostileTextsScanInLinearTime) {
    // Unclosed brackets each scanned to the end, or two-word keywords that
    // looked ahead recursively, would take quadratic time or deep stacks.
    std::string brackets(200000, '[');
    EXPECT_EQ(Scan(brackets).size(), 1u);
    std::string groups;
    for (int i = 0; i < 100000; ++i)
        groups += "GROUP IS NOT ";
    std::vector<Tok> tokens = Scan(groups);
    // Neither BY nor NULL follows in the text, so each of the 100000 repeats gives GROUP, IS and
    // NOT separately. The assertion stops the test before tokens[1] is read from a list that is
    // too short.
    ASSERT_EQ(tokens.size(), 300000u);
    EXPECT_EQ(tokens[1], (Tok{stValue, "IS"}));
    // The odd length matters: one opening quote is followed by 50000 doubled pairs, so nothing
    // closes it and the run stays one token.
    std::string quotes(100001, '\'');
    EXPECT_EQ(Scan(quotes).size(), 1u);
}

// Despite its name the stack is first in, first out. Top is the oldest token and Peek counts from
// there, so Peek(1) is the second one pushed.
TEST(ParserStack, PopsInPushOrder) {
    // These are locals pushed by address, so the stack must not delete them, not even in Clear,
    // when c is still queued.
    TParserToken a, b, c;
    TParserStack stack(stWhere);
    stack.Push(&a);
    stack.Push(&b);
    stack.Push(&c);
    EXPECT_EQ(stack.Top(), &a);
    EXPECT_EQ(stack.Peek(1), &b);
    EXPECT_EQ(stack.Peek(3), nullptr);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Count(), 1);
    stack.Clear();
    // The null from an empty stack is what ends the popping loop in the filter-mode test.
    EXPECT_EQ(stack.Pop(), nullptr);
}

// Matches returns how many words belong to the entry: 1 for Avg, 0 for an unknown word, 2 for
// DOUBLE followed by precision. The second argument points to the following word, or is null if
// there is none.
TEST(Mappers, CodesOfFunctionAndTypeWords) {
    TAggFuncMapper aggregates;
    TDataTypeMapper types;
    TStrFuncMapper functions;
    EXPECT_EQ(aggregates.Code("min", nullptr), 5);
    EXPECT_EQ(aggregates.Matches("Avg", nullptr), 1);
    EXPECT_EQ(aggregates.Matches("median", nullptr), 0);
    std::string precision = "precision";
    EXPECT_EQ(types.Matches("DOUBLE", &precision), 2);
    EXPECT_EQ(types.Code("double", &precision), data::ftFloat);
    EXPECT_EQ(types.Matches("DOUBLE", nullptr), 0);
    EXPECT_EQ(types.Code("timestamp", nullptr), data::ftDateTime);
    EXPECT_EQ(types.Code("Varchar", nullptr), data::ftString);
    EXPECT_EQ(functions.Code("rtrim", nullptr), 6);
    EXPECT_EQ(functions.Code("substring", nullptr), 1);
}

TEST(PreParser, FilterModeMakesOneWhereSection) {
    TUdbPreParser pre;
    pre.SetFilterMode(true);
    pre.SetText("");
    pre.Execute();
    TParserStack* where = pre.GetSection(stWhere);
    ASSERT_NE(where, nullptr);
    ASSERT_EQ(where->Count(), 1);
    EXPECT_EQ(where->Top()->Kind, stEnd);

    // The semicolon does not end a filter: its stEnd lands in the middle of the section, and the
    // tokens after it, the comment included, follow in the same stack.
    pre.SetText("a = 1; b = 2 /* c */ and UPPER(x) > count(y)");
    pre.Execute();
    where = pre.GetSection(stWhere);
    std::vector<TUdbTokenKind> kinds;
    std::vector<int32_t> codes;
    while (TParserToken* token = where->Pop()) {
        kinds.push_back(token->Kind);
        codes.push_back(token->SubCode);
        EXPECT_EQ(token->Section, stWhere);
    }
    EXPECT_EQ(kinds, (std::vector<TUdbTokenKind>{stFieldName, ustCompOperator, stNumber, stEnd,
                                                 stFieldName, ustCompOperator, stNumber, stComment,
                                                 stAnd, ustStrFunc, stLParen, stFieldName, stRParen,
                                                 ustCompOperator, ustAggFunc, stLParen, stFieldName,
                                                 stRParen, stEnd}));
    // Positions count from 0 in popping order: 9 is UPPER and 14 is count. SubCode tells apart
    // functions that share one token kind.
    EXPECT_EQ(codes[9], TStrFuncMapper::sfUpper);
    EXPECT_EQ(codes[14], 1); // COUNT
    // A section that the text lacks gives null, whereas a kind that is no section at all, such as
    // stAnd, raises an assertion.
    EXPECT_EQ(pre.GetSection(stSelect), nullptr);
    try {
        pre.GetSection(stAnd);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message.substr(0, e.Message.find(" (")),
                  "Invalid section request in GetSection");
    }
}

// The section keywords are not stored. "SELECT a, b" leaves a, the comma, b and the closing stEnd,
// which makes 4; "ORDER BY b" leaves b and stEnd, which makes 2.
TEST(PreParser, StatementModeSplitsAtSectionKeywords) {
    TUdbPreParser pre;
    pre.SetText("SELECT a, b FROM t WHERE a = 1 ORDER BY b");
    pre.Execute();
    struct {
        TUdbTokenKind section;
        int32_t count;
    } sections[] = {{stSelect, 4}, {stFrom, 2}, {stWhere, 4}, {stOrderBy, 2}};
    for (const auto& s : sections) {
        TParserStack* stack = pre.GetSection(s.section);
        ASSERT_NE(stack, nullptr) << int(s.section);
        EXPECT_EQ(stack->Count(), s.count) << int(s.section);
        EXPECT_EQ(stack->Peek(stack->Count() - 1)->Kind, stEnd); // each ends with stEnd
    }
    EXPECT_EQ(pre.GetSection(stWhere)->Top()->Text, "a");
}
