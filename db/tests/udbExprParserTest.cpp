/*
 * Checks how the filter parser turns a condition text into an expression tree, and which message
 * it gives for a text it refuses. Each parse runs the text through the pre-parser in filter mode,
 * hands the resulting WHERE section to the expression parser, and then compares either a printed
 * form of the tree or the error. Valid and refused texts sit in tables of cases, while node types,
 * sizes, flags and arguments, which the printed form leaves out, are read straight from the tree.
 * One parser serves every parse of a test, so node pointers have to be fetched again from its root
 * after each new parse.
 */
#include "udbTestSupport.h"

#include "db/udbExprParser.h"

#include "db/udbConsts.h"
#include "platform/rtl/SysUtils.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

using namespace udb;
using namespace udbtest;
using data::TFieldType;

namespace {

// Claims one field, Calc, that the table's own field list does not hold. This lets "Calc = 1" fail
// with "Field type is not allowed in expression", whereas Nope, unknown to both, gives "Field not
// found".
class TCalcDataSet : public TExprTableDataSet {
public:
    bool HasField(const std::string& name) const override { return name == "Calc"; }
};

const char* OperatorText(TUdbExprOperator op) {
    switch (op) {
    case coEQ:
        return "=";
    case coNE:
        return "<>";
    case coGT:
        return ">";
    case coLT:
        return "<";
    case coGE:
        return ">=";
    case coLE:
        return "<=";
    case coAND:
        return "AND";
    case coOR:
        return "OR";
    case coADD:
        return "+";
    case coSUB:
        return "-";
    case coMUL:
        return "*";
    case coDIV:
        return "/";
    case coLIKE:
        return "LIKE";
    default:
        // An operator without a spelling here prints as "?", so it shows up as a mismatch in the
        // expected tree.
        return "?";
    }
}

// A readable form of a tree: every binary node in parentheses.
std::string Dump(const TUdbExprNode* n) {
    // Covers an absent operand as well as the empty filter, which parses successfully and leaves a
    // null root.
    if (!n) return "nil";
    switch (n->Kind) {
    case enField:
        return rtl::VarToStr(n->Value);
    case enConst:
        // The null test comes first, and only texts get quotes. That keeps the constant 5 apart
        // from '5', and a null apart from the text 'NULL'.
        if (n->Value.IsNull()) return "NULL";
        if (n->Value.IsString()) return "'" + rtl::VarToStr(n->Value) + "'";
        return rtl::VarToStr(n->Value);
    default:
        break;
    }
    // The operators down to IN have a shape of their own and must be handled before the last line,
    // which would print them as a pair with a "nil" right side.
    if (n->Operator == coNOT) return "NOT " + Dump(n->Left);
    if (n->Operator == coISBLANK) return "(" + Dump(n->Left) + " IS NULL)";
    if (n->Operator == coNOTBLANK) return "(" + Dump(n->Left) + " IS NOT NULL)";
    if (n->Operator == coIN) {
        // IN and NOT IN share the operator coIN; only the node's token kind tells them apart.
        std::string s = "(" + Dump(n->Left) + (n->Token.Kind == ustNotIn ? " NOT IN [" : " IN [");
        for (size_t i = 0; i < n->Args.size(); ++i)
            s += (i ? ", " : "") + Dump(n->Args[i]);
        return s + "])";
    }
    // A function keeps its first two operands in Left and Right and further ones in Args:
    // SUBSTRING(Name, 2, 3) has Name, 2 and then one argument, 3. Functions such as CHAR_LENGTH
    // leave Left empty and hold their operand in Right, hence the "nil" in their expected text.
    if (n->Kind == enkFunc) {
        std::string s = rtl::VarToStr(n->Value) + "(" + Dump(n->Left) + ", " + Dump(n->Right);
        for (const TUdbExprNode* arg : n->Args)
            s += ", " + Dump(arg);
        return s + ")";
    }
    return "(" + Dump(n->Left) + " " + OperatorText(n->Operator) + " " + Dump(n->Right) + ")";
}

class ExprParserTest : public ::testing::Test {
protected:
    ExprParserTest() {
        TInternalFields fields;
        // The sizes of text fields are one larger than the size the parser reports: Name is added
        // with 21, and a constant that takes its type has size 20. "Last Name" contains a blank,
        // so filters have to write it in brackets.
        const struct {
            const char* name;
            TFieldType type;
            int32_t size;
        } defs[] = {{"Name", data::ftString, 21},    {"Age", data::ftInteger, -1},
                    {"Price", data::ftFloat, -1},    {"Born", data::ftDate, -1},
                    {"Stamp", data::ftDateTime, -1}, {"At", data::ftTime, -1},
                    {"Flag", data::ftBoolean, -1},   {"Memo", data::ftMemo, -1},
                    {"Raw", data::ftBytes, 4},       {"Last Name", data::ftString, 11}};
        for (const auto& d : defs)
            AddField(fields, d.name, d.type, d.size);
        TTableNameItem* table = Tables.Add();
        table->TableName = "People";
        table->SetFields(fields);
        table->Table = &DataSet;
        Parser.SetTableList(&Tables);
        Parser.SetFieldsMustResolve(true);
    }

    // The tree's dump, or the error message.
    std::string Parse(const std::string& text, uint8_t options = TBaseParser::poArithmetic) {
        // Filter mode and text must be set before Execute, and the section can be fetched only
        // after it. The text is a bare condition with no SELECT around it, yet it comes back as
        // the WHERE section.
        Pre.SetFilterMode(true);
        Pre.SetText(text);
        Pre.Execute();
        Parser.Reset();
        // ErrorMessage adds the position and the offending token to the bare ErrorText that
        // ErrorOf returns.
        if (!Parser.Parse(options, Pre.GetSection(stWhere))) return Parser.ErrorMessage();
        return Dump(Parser.Root);
    }
    // An empty result means the text parsed, and Parser.Root may then be examined. The tests
    // therefore assert on it before they follow any pointer of the tree.
    std::string ErrorOf(const std::string& text, uint8_t options = TBaseParser::poArithmetic) {
        Parse(text, options);
        return Parser.ErrorText;
    }

    // Order matters here: Tables points to DataSet and Parser to Tables. Members are destroyed in
    // reverse order, so each pointer goes before the object it refers to.
    TCalcDataSet DataSet;
    TTableList Tables;
    TUdbPreParser Pre;
    TUdbExprParser Parser;
};

} // namespace

TEST_F(ExprParserTest, TreesOfValidFilters) {
    // Several filters come out in another form than they were written. NOT BETWEEN flips both
    // comparisons and joins them with OR, so "Price NOT BETWEEN 10 AND 20" is Price < 10 OR Price
    // > 20. "||" yields the same operator as "+". POSITION and TRIM put the text they work on
    // first, so POSITION('a' IN Name) prints Name before 'a'. AND binds tighter than OR.
    struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"Age > 30", "(Age > 30)"},
        {"30 < Age", "(Age > 30)"}, // a field always stands left
        {"30 <= Age", "(Age >= 30)"},
        {"Age = 1;", "(Age = 1)"},
        {"Age = 1; /* the end */", "(Age = 1)"},
        {"[Last Name] = 'x'", "(Last Name = 'x')"},
        {"\"Last Name\" = 'x'", "('Last Name' = 'x')"}, // double quotes make a text
        {"Name IS NULL", "(Name IS NULL)"},
        {"not Name is not null", "NOT (Name IS NOT NULL)"},
        {"Price BETWEEN 10 AND 20", "((Price >= 10) AND (Price <= 20))"},
        {"Price NOT BETWEEN 10 AND 20", "((Price < 10) OR (Price > 20))"},
        {"Age IN (1, 2,)", "(Age IN [1, 2])"},
        {"Age NOT IN (1)", "(Age NOT IN [1])"},
        {"Age = 1 OR Age = 2 AND Price > 3", "((Age = 1) OR ((Age = 2) AND (Price > 3)))"},
        {"(Age + 2) * 3 - 1 > Price / 2", "((((Age + 2) * 3) - 1) > (Price / 2))"},
        {"Name || 'x' = Name + 'y'", "((Name + 'x') = (Name + 'y'))"},
        {"People.Age = 1", "(Age = 1)"},
        {"Price > 1.5", "(Price > 1.5)"},
        {"Flag = TRUE", "(Flag = True)"},
        {"Name LIKE 'a%'", "(Name LIKE 'a%')"},
        {"SUBSTRING(Name FROM 2 FOR 3) = 'mit'", "(SUBSTRING(Name, 2, 3) = 'mit')"},
        {"SUBSTRING(Name, 2) = 'x'", "(SUBSTRING(Name, 2) = 'x')"},
        {"TRIM(LEADING 'x' FROM Name) = 'a'", "(TRIM(Name, 'x') = 'a')"},
        {"POSITION('a' IN Name) > 1", "(POSITION(Name, 'a') > 1)"},
        {"CHAR_LENGTH(Name) > 1", "(CHAR_LENGTH(nil, Name) > 1)"},
        {"LENGTH(Name) > 1", "(LENGTH ((nil, Name) > 1)"},
        {"EXTRACT(YEAR FROM Born) = 2007", "(EXTRACT(Born, nil) = 2007)"},
        {"CAST(Price AS VARCHAR(10)) = 'x'", "(CAST(nil, Price) = 'x')"},
        {"COUNT(*) > 0", "(False(nil, nil) > 0)"},
        {"", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.tree) << c.text;
}

TEST_F(ExprParserTest, ErrorTexts) {
    // A case with an empty error must parse: UPPER takes the integer field Age itself but refuses
    // the sum Age + 1. Comparisons do not chain, so in "Age < Price < Age" the second "<" is left
    // over. A comment is accepted behind the closing semicolon, as the valid filters show, but not
    // before or directly after the condition.
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"Name = NULL", "Expression data types do not match"},
        {"Memo = 'x'", "Expression data types do not match"},
        {"Raw = 'x'", "Expression data types do not match"},
        {"Name + 1 > 0", "Expression data types do not match"},
        {"1 + Born > 0", "Expression data types do not match"},
        {"Price BETWEEN 10 20", "missing AND operator in between predicate"},
        {"Age IN ()", "IN list is empty"},
        {"Age IN 1", "Missing Left Parenthesis"},
        {"Age IN (1 2)", "Missing Right Parenthesis or comma"},
        {"Age IN (1,", "Missing Right Parenthesis"},
        {"(Age = 1", "Missing Right Parenthesis"},
        {"Age < Price < Age", "Expression incorrectly terminated"},
        {"Age = 1 Name", "Invalid token"},
        {"Age = 1 /* note */", "Expression incorrectly terminated"},
        {"/* note */ Age = 1", "Invalid token"},
        {"NOT NOT Age = 1", "Invalid token"},
        {"Age =", "Expression incorrectly terminated"},
        {"Age = 1.5.2", "Invalid token"},
        {"Nope = 1", "Field not found"},
        {"X.Name = 'a'", "Table and/or field not found (X.Name)"},
        {"Calc = 1", "Field type is not allowed in expression"},
        {"Age = 1; Name = 'x'", "Expression incorrectly terminated"}, // nothing is dropped
        {"Age IS 5", "Expression incorrectly terminated"},
        {"SUBSTRING(Name 2) = 'x'", "Missing FROM or COMMA token in SUBSTRING function"},
        {"SUBSTRING Name", "Missing Left Parenthesis"},
        {"UPPER() = 'x'", "Expression is empty"},
        {"UPPER(Age) + 'x' = 'y'", ""},
        {"UPPER(Age + 1) = 'x'", "Character value expression return type is invalid"},
        {"POSITION(Born + 1 IN Name) > 0", "Character value expression return type is invalid"},
        {"Name + Age > 'x'", "Expression data types do not match"},
        {"POSITION('a' Name) > 1", "missing IN operator in POSITION function"},
        {"CAST(Age VARCHAR) = 'x'", "Missing AS operator in Cast expression"},
        {"CAST(Age AS FOO) = 'x'", "Unknown Datatype"},
        {"CAST(Age AS AUTOINC) = 1", "Data type is invalid"},
        {"CAST(Age AS VARCHAR(x)) = 'x'", "Data type length/precision not specified"},
        {"CAST(Age AS VARCHAR(-2)) = 'x'", "Data type length/precision not specified"},
        {"CAST(Price AS DECIMAL(8, -1)) = 1", "Data type scale invalid"},
        {"CAST(Age AS VARCHAR(10) = 'x'", "Missing Right Parenthesis"},
        {"CAST(Flag AS DATE) = Born", "Cannot convert type Boolean -> Date"},
        {"EXTRACT(HOUR FROM Born) = 1", "Extract value expression result type is invalid for "
                                        "extract field"},
        {"EXTRACT(WEEK FROM Born) = 1", "Invalid extract field in EXTRACT expression"},
        {"EXTRACT(YEAR Born) = 1", "Missing FROM operator in Extract expression"},
        {"Name LIKE 'a' ESCAPE 'ab'", "Invalid escape character"},
        {"Name LIKE 'a' + 1", "Expression data types do not match"},
        {"CASE WHEN Age = 1 THEN 1 END = 1", "CASE statements are not supported"},
        {"NULLIF(Age, 1) = 1", "This function is not supported"},
        {"Age IN (SELECT Age FROM People)", "Subqueries are not supported"},
        {"EXISTS (SELECT 1)", "Subqueries are not supported"},
        {":p = 1", "Parameters are not supported"},
        {"*", "Invalid token"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;

    // Positions count from 1: "Age = 1 " takes eight characters, so Name starts at 9. With the
    // semicolon it starts at 10.
    EXPECT_EQ(Parse("Age = 1 Name"), "Invalid token Character 9. Token 'Name'");
    EXPECT_EQ(Parse("Age = 1; Name = 'x'"),
              "Expression incorrectly terminated Character 10. Token 'Name'");
}

TEST_F(ExprParserTest, WithoutArithmeticOptionFunctionsAndOperatorsAreRefused) {
    // Passing 0 clears the arithmetic option that ErrorOf sets by default. Aggregates and text
    // functions depend on that option too, while a plain comparison still parses.
    EXPECT_EQ(ErrorOf("Age + 1 > 0", 0), "Arithmetic operators not supported");
    EXPECT_EQ(ErrorOf("Age * 2 > 0", 0), "Arithmetic operators not supported");
    EXPECT_EQ(ErrorOf("COUNT(Age) > 0", 0), "This function is not supported");
    EXPECT_EQ(ErrorOf("UPPER(Name) = 'x'", 0), "This function is not supported");
    EXPECT_EQ(ErrorOf("Age > 0", 0), "");
}

TEST_F(ExprParserTest, TypesSizesAndConversions) {
    ASSERT_EQ(ErrorOf("Born = '2007-01-15'"), "");
    // The constant takes the type of the field it is compared with, and its value is converted
    // during the parse: the node holds a date, no longer the text.
    const TUdbExprNode* constant = Parser.Root->Right;
    EXPECT_EQ(constant->DataType, data::ftDate);
    EXPECT_EQ(constant->Value, rtl::TVariant::Date(rtl::EncodeDate(2007, 1, 15)));

    // A text that is no date is a parse error, never an exception.
    EXPECT_EQ(ErrorOf("Born = 'garbage'"),
              "Invalid date value. Value garbage was not of the expected format yyyy-mmm-dd");
    EXPECT_EQ(ErrorOf("At > '25:00'"),
              "Invalid time value. Value 25:00 was not of the expected format H:mm:ss");

    // IN items are converted as comparisons convert.
    ASSERT_EQ(ErrorOf("Born IN ('2007-01-15', '16.1.2007')"), "");
    for (const TUdbExprNode* item : Parser.Root->Args) {
        EXPECT_EQ(item->DataType, data::ftDate);
        EXPECT_EQ(item->Value.Type(), rtl::varDate);
    }
    EXPECT_EQ(ErrorOf("Born IN ('x')"),
              "Invalid date value. Value x was not of the expected format yyyy-mmm-dd");
    ASSERT_EQ(ErrorOf("Age IN ('5', 6)"), "");
    EXPECT_EQ(Parser.Root->Args[0]->DataType, data::ftInteger);

    ASSERT_EQ(ErrorOf("Name = 5"), "");
    EXPECT_EQ(Parser.Root->Right->DataType, data::ftString); // the field's type
    EXPECT_EQ(Parser.Root->Right->Size, 20);

    // Date arithmetic has two results: a date less a number stays a date, while the difference of
    // two dates is a float.
    ASSERT_EQ(ErrorOf("Born - 1 > 5"), "");
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftDate);
    ASSERT_EQ(ErrorOf("Stamp - Born > 1"), "");
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftFloat);
    // Conversion also works from right to left: the text stands first and becomes a date because
    // the operand after it is one.
    ASSERT_EQ(ErrorOf("'2007-01-15' - Born > 1"), "");
    EXPECT_EQ(Parser.Root->Left->Left->Value.Type(), rtl::varDate);
    ASSERT_EQ(ErrorOf("Name + 'ab' = 'x'"), "");
    // A concatenation adds the sizes of its parts: 20 for Name and 2 for 'ab'.
    EXPECT_EQ(Parser.Root->Left->Size, 22);
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftString);

    ASSERT_EQ(ErrorOf("UPPER(Name) = 'ABC'"), "");
    // The flag is set on the operand, which UPPER keeps in Right, and not on the function node.
    EXPECT_TRUE(Parser.Root->Left->Right->UpperCase);
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftString);
    ASSERT_EQ(ErrorOf("CAST(Price AS VARCHAR(10)) = 'x'"), "");
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftString);
    EXPECT_EQ(Parser.Root->Left->Size, 10);
    // The cast to BLOB gives a memo, and LIKE accepts it, although "Memo = 'x'" is refused as a
    // type mismatch.
    ASSERT_EQ(ErrorOf("CAST(Price AS BLOB(10, 1)) LIKE 'x'"), "");
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftMemo);
    ASSERT_EQ(ErrorOf("EXTRACT(SECOND FROM Stamp) > 1"), "");
    EXPECT_EQ(Parser.Root->Left->DataType, data::ftFloat);
    // The part to extract is no operand of the node; it is kept in the token's sub code.
    EXPECT_EQ(Parser.Root->Left->Token.SubCode, ustSecond);
    ASSERT_EQ(ErrorOf("TRIM(Name) = 'a' AND LTRIM(Name) = 'b' AND RTRIM(TRAILING 'c' FROM Name) = "
                      "'c'"),
              "");
    ASSERT_EQ(ErrorOf("COUNT(Age) > 0 AND MIN(Price) > 1"), "");
    EXPECT_EQ(Parser.Root->Left->Left->DataType, data::ftInteger);

    // The escape character is stored as the only argument of the LIKE node. Dump prints no
    // arguments for LIKE, so it has to be checked here.
    ASSERT_EQ(ErrorOf("Name LIKE 'a!%' ESCAPE '!'"), "");
    ASSERT_EQ(Parser.Root->Args.size(), 1u);
    EXPECT_EQ(Parser.Root->Args[0]->Value, rtl::TVariant("!"));

    ASSERT_EQ(ErrorOf("Age > 0 AND Name = 'x'"), "");
    // A condition that reads table fields gets scope 0; one made of constants alone gets 2.
    EXPECT_EQ(Parser.Root->Scope, 0);
    ASSERT_EQ(ErrorOf("1 = 1"), "");
    EXPECT_EQ(Parser.Root->Scope, 2);
}

TEST_F(ExprParserTest, CaseInsensitiveAndPartialReachEveryNode) {
    // Both settings are made before ErrorOf, which resets the parser first, so they have to
    // survive Reset to reach the new nodes.
    Parser.SetCaseInsensitive(true);
    Parser.SetPartialCompare(true);
    ASSERT_EQ(ErrorOf("Name = 'a' OR Age = 1"), "");
    // The walk follows the chain of nodes, not the branches of the tree, so fields and constants
    // are visited as well as operators.
    for (TUdbExprNode* n = Parser.GetExpr().Nodes; n; n = n->Next) {
        EXPECT_TRUE(n->UpperCase);
        EXPECT_TRUE(n->PartialCompare);
    }
    EXPECT_EQ(Parser.GetExpr().Nodes, Parser.Root); // the root heads the chain
}

TEST_F(ExprParserTest, BetweenKeepsTheOperandsArguments) {
    ASSERT_EQ(ErrorOf("SUBSTRING(Name FROM 1 FOR 2) BETWEEN 'a' AND 'b'"), "");
    // BETWEEN becomes two comparisons joined by AND, and the tested operand is needed in both. The
    // right one, "<= 'b'", holds the second SUBSTRING, whose FOR length sits in Args, where
    // copying only Left and Right would lose it.
    const TUdbExprNode* upper = Parser.Root->Right;
    ASSERT_EQ(upper->Left->Args.size(), 1u);
    EXPECT_EQ(Dump(upper->Left->Args[0]), "2"); // the copy keeps its length
    EXPECT_EQ(upper->Left->Token.Kind, ustStrFunc);
}

TEST_F(ExprParserTest, HostileFiltersEndInAnError) {
    // None of the parentheses is ever closed, but the complexity limit must be reported before the
    // parser gets far enough to miss one. Without a limit, recursion this deep could exhaust the
    // stack.
    std::string parens(50000, '(');
    EXPECT_EQ(ErrorOf(parens + "Age = 1"), "Expression is too complex");
    std::string functions;
    for (int i = 0; i < 5000; ++i)
        functions += "UPPER(";
    EXPECT_EQ(ErrorOf(functions + "Name"), "Expression is too complex");
    // 3000 comparisons joined without any parentheses: the limit must also hold for a long flat
    // text.
    std::string chain = "Age = 0";
    for (int i = 1; i < 3000; ++i)
        chain += " OR Age = " + std::to_string(i);
    EXPECT_EQ(ErrorOf(chain), "Expression is too complex");
    // Each BETWEEN doubles the operand it tests.
    std::string between = "Age";
    for (int i = 0; i < 40; ++i)
        between = "(" + between + " BETWEEN 1 AND 2)";
    // Forty levels would give 2^40 copies of Age, about a million million nodes from a short text,
    // so the refusal has to come while the tree is still being built.
    EXPECT_EQ(ErrorOf(between + " = TRUE"), "Expression is too complex");
    // A list of 1000 items is fine, because the items lie side by side in Args and add no depth.
    std::string list = "Age IN (0";
    for (int i = 1; i < 1000; ++i)
        list += ", " + std::to_string(i);
    EXPECT_EQ(ErrorOf(list + ")"), "");
}

TEST_F(ExprParserTest, OptionalFeatures) {
    // Subqueries are left out of this set; they need a handler and have a test of their own.
    const uint8_t all = TBaseParser::poArithmetic | TBaseParser::poCase |
                        TBaseParser::poParameters | TBaseParser::poAggregateText;
    EXPECT_EQ(ErrorOf(":p + 1 = 2", all), "");
    EXPECT_EQ(Parser.Root->Left->Left->Kind, enkParam);
    EXPECT_EQ(Parser.Root->Left->Left->DataType, data::ftFloat); // the other operand's type
    // The blank after the colon means that no name follows it directly.
    EXPECT_EQ(ErrorOf(": 5 = 1", all), "Parameter name expected but none found");

    EXPECT_EQ(ErrorOf("COUNT( * ) > 0", all), "");
    // The raw text keeps the blanks exactly as they were written.
    EXPECT_EQ(Parser.Root->Left->Token.RawText, "COUNT( * )");

    EXPECT_EQ(ErrorOf("CASE WHEN Age > 1 THEN 'a' ELSE 'bcd' END = 'a'", all), "");
    const TUdbExprNode* caseNode = Parser.Root->Left;
    EXPECT_EQ(caseNode->Kind, enkCase);
    ASSERT_EQ(caseNode->Args.size(), 2u);
    // Each WHEN is one argument whose Left carries the condition as an expression of its own, with
    // its own chain of nodes headed by its root. The ELSE part has no condition, so its Left is
    // null.
    EXPECT_EQ(Dump(caseNode->Args[0]->Left->GetSubquery()->Nodes), "(Age > 1)");
    EXPECT_EQ(caseNode->Args[1]->Left, nullptr); // ELSE
    // The size is that of the longest result: 3 for 'bcd' against 1 for 'a'.
    EXPECT_EQ(caseNode->Size, 3);
    EXPECT_EQ(ErrorOf("CASE Age WHEN 1 THEN 'a' WHEN 2 THEN 'b' END = 'a'", all), "");
    // In the form that compares one operand with several values, Value is true and the operand
    // stands in Left.
    EXPECT_EQ(Parser.Root->Left->Value, rtl::TVariant(true));
    EXPECT_EQ(Dump(Parser.Root->Left->Left), "Age");

    // Results need compatible types, not equal ones: an integer with a float passes in NULLIF, but
    // a text with an integer fails in COALESCE. COALESCE wants at least two operands. An unknown
    // field inside a WHEN condition must surface as the error of the whole filter.
    struct {
        const char* text;
        const char* error;
    } errors[] = {
        {"CASE Age END = 1", "CASE statement syntax invalid - missing expression"},
        {"CASE WHEN Age > 1", "CASE statement syntax invalid - missing then section"},
        {"CASE WHEN Age > 1 'a' END = 1", "Expression incorrectly terminated"},
        {"CASE WHEN Age > 1 THEN 'a' = 'a'", "CASE statement incorrectly terminated"},
        {"CASE WHEN Age > 1 THEN 'a' ELSE 1 END = 1",
         "CASE statement then expression data types must match"},
        {"CASE WHEN Nope > 1 THEN 'a' END = 1", "Field not found"},
        {"NULLIF(Age 0) = 1", "Missing Right Parenthesis or comma"},
        {"NULLIF(Name, 'x') = 1", "Expression data types do not match"},
        {"COALESCE(Age) = 1", "Missing Right Parenthesis or comma"},
        {"COALESCE(Name, Age) = 1", "COALESCE statement expression data types must match"},
        {"COALESCE(Age, Age, Age) = 1", ""},
        {"NULLIF(Age, Price) = 1", ""},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorOf(e.text, all), e.error) << e.text;
}

TEST_F(ExprParserTest, SubqueriesGoThroughTheHandler) {
    int calls = 0;
    Parser.SetSubqueryHandler([&](TBaseParser& parser, TUdbExprNode& node) {
        ++calls;
        EXPECT_EQ(node.Kind, enkSubquery);
        // The handler has to consume the subquery but leave its closing parenthesis for the
        // caller. The test for the end stops the loop when no parenthesis comes.
        while (parser.TokenKind() != stRParen && !parser.AtEnd())
            parser.NextToken();
        return true;
    });
    const uint8_t options = TBaseParser::poArithmetic | TBaseParser::poSubqueries;
    EXPECT_EQ(ErrorOf("Age IN (SELECT Age FROM People)", options), "");
    // A subquery after IN takes the place of the item list as a single argument.
    EXPECT_EQ(Parser.Root->Args[0]->Operator, ueoSUBQUERY);
    EXPECT_EQ(ErrorOf("EXISTS (SELECT 1) AND Age = 1", options), "");
    EXPECT_EQ(Parser.Root->Left->Token.SubCode, 3);
    EXPECT_EQ(ErrorOf("Age > ALL (SELECT Age)", options), "");
    EXPECT_EQ(Parser.Root->Right->Token.SubCode, 2);
    EXPECT_EQ(ErrorOf("Age > ANY Age", options), "Missing select token");
    // Four texts were parsed but the handler ran three times: "ANY Age" fails before it is called.
    EXPECT_EQ(calls, 3);
}

TEST_F(ExprParserTest, AssignExpressionCopiesAndJoins) {
    TUdbPreParser otherPre;
    otherPre.SetFilterMode(true);
    otherPre.SetText("Name = 'x'");
    otherPre.Execute();
    TUdbExprParser other;
    other.SetTableList(&Tables);
    ASSERT_TRUE(other.Parse(TBaseParser::poArithmetic, otherPre.GetSection(stWhere)));

    ASSERT_EQ(ErrorOf("Age = 1"), "");
    // With false as the second argument the present tree is kept and becomes the left side of the
    // given operator; with true, further down, it is replaced.
    Parser.AssignExpression(other, false, coOR);
    EXPECT_EQ(Dump(Parser.Root), "((Age = 1) OR (Name = 'x'))");
    // The token has to match the operator, since a node carries both.
    EXPECT_EQ(Parser.Root->Token.Kind, stOr);
    Parser.AssignExpression(other, true, coNOTDEFINED);
    EXPECT_EQ(Dump(Parser.Root), "(Name = 'x')");
    // The nodes must be copies: the other parser is a local of this test and is destroyed before
    // the fixture's parser.
    EXPECT_NE(Parser.Root, other.Root);
    try {
        Parser.AssignExpression(other, false, coNOT);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        // The assertion appends details in parentheses to its message, so only the part before "
        // (" is compared.
        EXPECT_EQ(e.Message.substr(0, e.Message.find(" (")), "Unsupported Expr assign operator");
    }
}

// Number literals read "." as the decimal separator whatever the process
// locale says; a locale with a decimal comma is tried when one is installed.
TEST_F(ExprParserTest, NumbersIgnoreTheProcessLocale) {
    // The name is copied into a string because later calls of setlocale may overwrite the buffer
    // it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"cs_CZ.UTF-8", "cs_CZ.utf8", "de_DE.UTF-8", "de_DE.utf8",
                             "fr_FR.UTF-8", "cs_CZ", "de_DE"}) {
        // A successful call has already switched the locale, and the second condition passes over
        // one that is installed but does not use a comma.
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            chosen = name;
            break;
        }
    }
    if (!chosen) {
        // The loop may have left a locale without a comma active, so the old one is put back
        // before skipping as well.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // The minus sign belongs to the literal, so -2.25 is a single constant node. Both numbers are
    // exact in binary and can be compared for equality.
    ASSERT_EQ(ErrorOf("Price > 1.5 AND Price < -2.25"), "") << chosen;
    EXPECT_EQ(Parser.Root->Left->Right->Value, rtl::TVariant(1.5)) << chosen;
    EXPECT_EQ(Parser.Root->Right->Right->Value, rtl::TVariant(-2.25)) << chosen;
    // A comma is no decimal separator: it ends the expression.
    EXPECT_EQ(ErrorOf("Price > 1,5"), "Expression incorrectly terminated") << chosen;
    // The locale belongs to the whole process, and later tests would otherwise run under the
    // changed one.
    std::setlocale(LC_ALL, previous.c_str());
}
