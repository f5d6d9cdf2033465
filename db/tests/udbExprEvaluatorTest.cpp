/*
 * Parses short SQL filter texts and checks which rows of a small in-memory table they accept, or
 * what value they give for one row. The base fixture describes the table once and hands that
 * description to both parser and provider. A text goes through the pre-parser and parser to become
 * a tree, which the evaluator then runs against the provider's current row. Some tests skip the
 * text and call the operator rules directly, or alter a parsed tree before running it. A derived
 * fixture adds named in-memory data sets that stand for the results of subqueries.
 */
#include "udbTestSupport.h"

#include "db/udbExprEvaluator.h"

#include "db/udbConsts.h"
#include "db/udbExprParser.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace udb;
using namespace udbtest;
using rtl::TVariant;

namespace {

// Null marks a missing value or a failed term. It is not the same as a default TVariant(), which
// is empty and stands for an unknown result; the expected values below use both.
const TVariant Null = TVariant::Null();

// Rows held in memory; a record address is the row's index.
class TRowsProvider : public TUdbExprDataProvider {
public:
    using TRow = std::map<std::string, TVariant>;

    // A field left out of a row's map reads as Null, so rows need to list only the columns they
    // fill. Row 1, for example, has no Born.
    void GetValue(const TInternalFieldItem& field, TVariant& value) override {
        auto it = Rows[Current].find(field.FieldName);
        value = it == Rows[Current].end() ? Null : it->second;
    }
    bool ReadRow(intptr_t record) override {
        // The index is not range checked, so callers must pass one below Rows.size().
        Current = static_cast<size_t>(record);
        return true;
    }

    std::vector<TRow> Rows;
    size_t Current = 0;
};

class TAutoInc : public TUdbDataProviderBaseDBInterface {
public:
    int32_t LastAutoIncValue(const std::string& table, bool) override {
        // Only "orders" has a counter, so a result of 42 proves that the table name reached this
        // call.
        return table == "orders" ? 42 : 0;
    }
};

class ExprEvaluatorTest : public ::testing::Test {
protected:
    ExprEvaluatorTest() {
        const struct {
            const char* name;
            data::TFieldType type;
            int32_t size;
        } defs[] = {{"Name", data::ftString, 21},  {"Age", data::ftInteger, -1},
                    {"Price", data::ftFloat, -1},  {"Bonus", data::ftFloat, -1},
                    {"Born", data::ftDate, -1},    {"Stamp", data::ftDateTime, -1},
                    {"Flag", data::ftBoolean, -1}, {"Memo", data::ftMemo, -1}};
        for (const auto& d : defs)
            AddField(Provider.Fields, d.name, d.type, d.size);
        // Text comparisons go through this callback; tests that clear it check how the evaluator
        // fails without one.
        Provider.CompareStrings = CompareAnsiKeys;
        TTableNameItem* table = Tables.Add();
        table->TableName = "People";
        table->SetFields(Provider.Fields);
        // With SetFieldsMustResolve the parser looks names up in this list, so the table must hold
        // its fields before any text is parsed.
        Parser.SetTableList(&Tables);
        Parser.SetFieldsMustResolve(true);

        // Dates are day numbers with the time as a fraction. This one is 39097, and Stamp adds
        // 14:30:15.250, about 0.604 of a day.
        const double born = rtl::EncodeDate(2007, 1, 15);
        // The expected row numbers in the tests depend on these values. Row 1 supplies the Nulls,
        // row 2 a zero Price to divide by, row 3 a sum above 1000, and the Memo texts contain a
        // literal percent sign and underscore for LIKE.
        Provider.Rows = {
            {{"Name", "Smith"},
             {"Age", 40},
             {"Price", 10.0},
             {"Bonus", 5.0},
             {"Born", TVariant::Date(born)},
             {"Stamp", TVariant::Date(born + rtl::EncodeTime(14, 30, 15, 250))},
             {"Flag", true},
             {"Memo", "50% off"}},
            {{"Name", Null}, {"Age", Null}, {"Price", 20.0}, {"Bonus", Null}, {"Memo", Null}},
            {{"Name", "SMALL"},
             {"Age", 20},
             {"Price", 0.0},
             {"Bonus", 1.0},
             {"Born", TVariant::Date(born + 1)},
             {"Flag", false},
             {"Memo", "500"}},
            {{"Name", "jones"}, {"Age", 30}, {"Price", 2000.0}, {"Bonus", 0.5}, {"Memo", "x_y"}},
        };
    }

    // The tree belongs to Parser, which the next call resets, so finish with one root before
    // parsing another text.
    const TUdbExprNode* ParseText(const std::string& text, uint8_t options) {
        // Filter mode lets a bare condition stand without a SELECT around it; the parser then
        // reads it from the where section.
        Pre.SetFilterMode(true);
        Pre.SetText(text);
        Pre.Execute();
        Parser.Reset();
        // EXPECT is used because gtest's ASSERT macros cannot return from a function with a
        // result. After a failed parse the root is still returned.
        EXPECT_TRUE(Parser.Parse(options, Pre.GetSection(stWhere)))
            << text << ": " << Parser.ErrorMessage();
        return Parser.Root;
    }

    // The rows the filter accepts, by index.
    std::vector<int> Filter(const std::string& text, bool strictNulls = false,
                            uint8_t options = TBaseParser::poArithmetic) {
        return Run(ParseText(text, options), strictNulls);
    }
    // Takes a finished tree, so a test can change nodes first; Filter would parse the text again
    // and lose the change. A null root means no filter.
    std::vector<int> Run(const TUdbExprNode* root, bool strictNulls = false) {
        std::vector<intptr_t> candidates;
        for (size_t i = 0; i < Provider.Rows.size(); ++i)
            candidates.push_back(static_cast<intptr_t>(i));
        TSortedList result;
        TExprResultListGenerator().CreateResultList(Provider, root, strictNulls, result,
                                                    candidates);
        return std::vector<int>(result.Items.begin(), result.Items.end());
    }

    // The value of an expression for one row.
    TVariant Value(const std::string& text, size_t row = 0,
                   uint8_t options = TBaseParser::poArithmetic) {
        // Returns the raw result instead of a yes or no, so Null, type and number can be checked.
        // Prepare binds the tree to the provider, and ReadRow must select the row before the
        // evaluation reads its fields.
        const TUdbExprNode* root = ParseText(text, options);
        TExprEvaluator evaluator;
        evaluator.Prepare(&Provider, root);
        Provider.ReadRow(static_cast<intptr_t>(row));
        TVariant result;
        evaluator.EvaluateRoot(result);
        return result;
    }

    TRowsProvider Provider;
    // Parser is given the address of this list, so the list is declared first and destroyed after
    // it.
    TTableList Tables;
    TUdbPreParser Pre;
    TUdbExprParser Parser;
};

using Rows = std::vector<int>;

} // namespace

TEST_F(ExprEvaluatorTest, NoExpressionPassesEveryCandidateInOrder) {
    EXPECT_EQ(Run(nullptr), (Rows{0, 1, 2, 3}));
    EXPECT_EQ(Filter(""), (Rows{0, 1, 2, 3}));
}

TEST_F(ExprEvaluatorTest, NullOrdersBelowEveryValueOnEveryPath) {
    struct {
        // Each filter runs twice. Normally Null sorts below 'Smith', so row 1 passes "Name <>
        // 'Smith'"; with strict nulls that comparison is unknown and the row drops out. IS NULL
        // and the IN lists give the same rows in both modes.
        const char* filter;
        Rows rows;
        Rows strict;
    } cases[] = {
        {"Name = 'Smith'", {0}, {0}},
        {"Name <> 'Smith'", {1, 2, 3}, {2, 3}},
        {"Name = ''", {}, {}}, // a Null text is not an empty text
        {"Name < 'a'", {1}, {}},
        {"'a' > Name", {1}, {}},
        {"Age > 30", {0}, {0}},
        {"Age < 30", {1, 2}, {2}},
        {"Age >= 20 AND Age <= 40", {0, 2, 3}, {0, 2, 3}},
        {"Price + Bonus > 1000", {3}, {3}}, // a Null Bonus makes the sum unknown
        {"Name IS NULL", {1}, {1}},
        {"NOT Name IS NULL", {0, 2, 3}, {0, 2, 3}},
        {"Age IN (20, 40)", {0, 2}, {0, 2}},
        {"Age NOT IN (20, 40)", {1, 3}, {1, 3}},
        {"COUNT(*) > 0", {}, {}}, // aggregates are not computed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Filter(c.filter), c.rows) << c.filter;
        EXPECT_EQ(Filter(c.filter, true), c.strict) << c.filter << " (strict)";
    }
}

TEST_F(ExprEvaluatorTest, OperatorRulesAreSymmetric) {
    // The operators are called without a tree, so operand types that a parsed filter would rarely
    // produce can be paired freely.
    TUdbOpEvaluator op;
    struct {
        // Swapping the operands must mirror the result: 5 > Null and Null < 5 are both true. An
        // empty operand makes equality false, while a text that cannot become a number, such as
        // "abc" against 5, gives Null.
        TUdbExprOperator op;
        TVariant a, b, result;
    } cases[] = {
        {coGT, 5, Null, true},
        {coLT, 5, Null, false},
        {coLT, Null, 5, true},
        {coEQ, Null, Null, true},
        {coNE, Null, 5, true},
        {coEQ, TVariant(), 5, false},
        {coEQ, 5, 5.0, true},
        {coEQ, "5", 5, true},
        {coEQ, "abc", 5, Null},
        {coEQ, true, "True", true},
        {coGT, "b", "a", true},
        {coLIKE, 1, 1, true},
        {coEQ, TVariant::Date(39097), "2007-01-15", true},
    };
    for (const auto& c : cases) {
        TVariant result;
        op.Compare(c.op, c.a, c.b, false, result);
        EXPECT_EQ(result, c.result)
            << int(c.op) << " " << rtl::VarToStr(c.a) << " " << rtl::VarToStr(c.b);
    }
    TVariant strict;
    // The fourth argument turns on strict nulls: a Null operand now leaves the result empty, where
    // the lenient mode would answer false.
    op.Compare(coEQ, Null, 5, true, strict);
    EXPECT_TRUE(strict.IsEmpty());

    // Three-valued logic: unknown AND false is false, unknown OR true is true.
    struct {
        TUdbExprOperator op;
        // NOT and the blank tests look only at a; their b is a filler.
        TVariant a, b, result;
    } logic[] = {
        {coAND, Null, false, false},         {coAND, Null, true, TVariant()},
        {coAND, true, true, true},           {coOR, Null, true, true},
        {coOR, false, Null, TVariant()},     {coOR, false, false, false},
        {coNOT, Null, Null, TVariant()},     {coNOT, false, Null, true},
        {coISBLANK, TVariant(), Null, true}, {coNOTBLANK, 1, Null, true},
    };
    for (const auto& c : logic) {
        TVariant result;
        op.Logic(c.op, c.a, c.b, result);
        EXPECT_EQ(result, c.result) << int(c.op);
    }

    struct {
        // Two texts are joined, but a text beside a number is converted, so "5" + 1 is 6.0. A date
        // plus or minus a number stays a date, and the difference of two dates is a count of days.
        // A Null operand gives an empty result, while a failed calculation, such as 1e308 * 10
        // overflowing a double, gives Null.
        TUdbExprOperator op;
        TVariant a, b, result;
    } arith[] = {
        {coADD, "a", "b", "ab"},
        {coADD, "5", 1, 6.0},
        {coADD, 1, Null, TVariant()},
        {coDIV, 1, 0, Null}, // division by zero is a Null term
        {coDIV, 1, 4, 0.25},
        {coMUL, "x", 2, Null},
        {coADD, TVariant::Date(10), 2, TVariant::Date(12)},
        {coSUB, TVariant::Date(10), 2, TVariant::Date(8)},
        {coSUB, TVariant::Date(10), TVariant::Date(7), 3.0},
        {coMUL, 1e308, 10, Null},
    };
    for (const auto& c : arith) {
        TVariant result;
        op.Arith(c.op, c.a, c.b, result);
        EXPECT_EQ(result, c.result) << int(c.op) << " " << rtl::VarToStr(c.a);
    }
}

TEST_F(ExprEvaluatorTest, FailedTermsDoNotEndTheFilter) {
    // The quotient fails in every row, yet the filter must finish and return an empty list instead
    // of raising an error.
    EXPECT_EQ(Filter("Price / 0 > 1"), Rows{});
    // The failed quotient is a Null value, and Null orders below 1.
    EXPECT_EQ(Filter("NOT (Price / 0 > 1)"), (Rows{0, 1, 2, 3}));
    // A failed left side must not hide the right side, so row 2 is still accepted for its Age.
    EXPECT_EQ(Filter("Price / 0 > 1 OR Age = 20"), Rows{2});
    // 'abc' has no numeric value, so the comparison gives Null and the row is rejected.
    EXPECT_EQ(Filter("Age = 'abc'"), Rows{});
    EXPECT_EQ(Filter("SUBSTRING(Name FROM 'x') = 'a'"), Rows{});
    // Row 0 gives 40 / 10 = 4 and passes. Row 1 has a Null Age, and row 3 gives 30 / 2000, far
    // below 1.
    EXPECT_EQ(Filter("Age / Price > 1"), (Rows{0})); // row 2 divides by zero
}

TEST_F(ExprEvaluatorTest, TextsCaseAndPartialComparisons) {
    // The setting belongs to the parser, so it must be made before Filter parses the text.
    Parser.SetCaseInsensitive(true);
    EXPECT_EQ(Filter("Name LIKE 'sm%'"), (Rows{0, 2}));
    EXPECT_EQ(Filter("Name = 'smith'"), Rows{0});
    EXPECT_EQ(Filter("Name IN ('JONES', 'x')"), Rows{3});
    Parser.SetCaseInsensitive(false);
    EXPECT_EQ(Filter("Name LIKE 'Sm%'"), Rows{0});
    EXPECT_EQ(Filter("Name IN ('JONES', 'x')"), Rows{});
    EXPECT_EQ(Filter("Name NOT LIKE 'S%'"), Rows{3}); // a Null text matches neither way
    EXPECT_EQ(Filter("UPPER(Name) = 'JONES'"), Rows{3});
    EXPECT_EQ(Filter("LOWER(Name) = 'small'"), Rows{2});

    // The optimiser marks a partial constant "Sm*" with its length 2.
    TUdbExprNode* root = const_cast<TUdbExprNode*>(ParseText("Name = 'Sm'", 1));
    // Only the first two characters are compared, so "Smith" matches, while "SMALL" still differs
    // by case.
    root->Right->CompareLength = 2;
    EXPECT_EQ(Run(root), Rows{0});
    // A whole comparison of "Smith" with "Sm" would fail, so accepting row 0 shows that the limit
    // is cut down to the constant's own length.
    root->Right->CompareLength = 50; // never read past the text
    EXPECT_EQ(Run(root), Rows{0});
}

TEST_F(ExprEvaluatorTest, LikeWithEscape) {
    // "!%" is a literal percent sign and the last "%" a wildcard, so "50% off" matches and "500"
    // does not.
    EXPECT_EQ(Filter("Memo LIKE '50!%%' ESCAPE '!'"), Rows{0});
    EXPECT_EQ(Filter("Memo LIKE '50%'"), (Rows{0, 2}));
    // Without the escape, "_" would stand for any one character and match the other texts too.
    EXPECT_EQ(Filter("Memo LIKE '%!_%' ESCAPE '!'"), Rows{3});
    EXPECT_EQ(Filter("Memo LIKE '%\\_%' ESCAPE '\\'"), Rows{3});
    // Row 1 has a Null Memo and is left out here as well, although it does not start with 5.
    EXPECT_EQ(Filter("Memo NOT LIKE '5%'"), Rows{3});
}

TEST_F(ExprEvaluatorTest, DatesInConstantsAndLists) {
    EXPECT_EQ(Filter("Born = '2007-01-15'"), Rows{0});
    // The dotted form is read day first: 16 January 2007 is row 2's Born, one day after row 0's.
    EXPECT_EQ(Filter("Born IN ('16.1.2007', '2000-01-01')"), Rows{2});
    // BETWEEN includes its upper bound, so row 0 passes on the 15th and row 2, on the 16th, does
    // not.
    EXPECT_EQ(Filter("Born BETWEEN '2007-01-14' AND '2007-01-15'"), Rows{0});
    EXPECT_EQ(Filter("Born + 1 = '2007-01-16'"), Rows{0});
    EXPECT_EQ(Filter("Flag = TRUE"), Rows{0});
    // A boolean field can be a whole condition; false and a missing Flag both reject the row.
    EXPECT_EQ(Filter("Flag"), Rows{0});
}

TEST_F(ExprEvaluatorTest, Functions) {
    struct {
        // Text positions count from 1. A start of 0 acts as 1, a start past the end or a negative
        // length gives an empty text, and POSITION returns 0 when nothing is found. VARCHAR(1)
        // cuts the text "10" to "1", and SECOND keeps the milliseconds as a fraction, 15.25.
        const char* expression;
        TVariant value;
    } cases[] = {
        {"SUBSTRING(Name FROM 2 FOR 3)", "mit"},
        {"SUBSTRING(Name FROM 2)", "mith"},
        {"SUBSTRING(Name, 0, 2)", "Sm"},
        {"SUBSTRING(Name FROM 9)", ""},
        {"SUBSTRING(Name FROM 2 FOR -1)", ""},
        {"POSITION('' IN Name)", int32_t(1)},
        {"POSITION('it' IN Name)", int32_t(3)},
        {"POSITION('x' IN Name)", int32_t(0)},
        {"CHAR_LENGTH(NULL)", Null},
        {"CHAR_LENGTH(Name)", int32_t(5)},
        {"TRIM('  x  ')", "x"},
        {"LTRIM('  x  ')", "x  "},
        {"RTRIM('  x  ')", "  x"},
        {"TRIM(LEADING 'x' FROM 'xxaxx')", "axx"},
        {"TRIM(TRAILING 'x' FROM 'xxaxx')", "xxa"},
        {"TRIM(BOTH 'x' FROM 'xxaxx')", "a"},
        {"TRIM('' FROM 'xxaxx')", ""},
        {"UPPER(NULL)", Null},
        {"CAST(Stamp AS DATE)", TVariant::Date(rtl::EncodeDate(2007, 1, 15))},
        {"CAST(Price AS VARCHAR(1))", "1"},
        {"CAST(Age AS SMALLINT)", TVariant::Of(rtl::varSmallint, 40)},
        {"CAST('12' AS INT)", int32_t(12)},
        {"CAST('x' AS INT)", Null},
        {"CAST(Flag AS VARCHAR(10))", "True"},
        {"CAST('2007-01-15' AS DATE)", TVariant::Date(rtl::EncodeDate(2007, 1, 15))},
        {"EXTRACT(SECOND FROM Stamp)", 15.25},
        {"EXTRACT(YEAR FROM Born)", TVariant::Of(rtl::varWord, 2007)},
        {"EXTRACT(HOUR FROM Stamp)", TVariant::Of(rtl::varWord, 14)},
        {"Price * 2 + Bonus", 25.0},
        {"Name + '!'", "Smith!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.expression), c.value) << c.expression;
    // Taking the day off a number near 39097 loses low bits, so the time is compared within 1e-9
    // of a day, about 0.09 milliseconds.
    EXPECT_NEAR(Value("CAST(Stamp AS TIME)").RawFloat(), rtl::EncodeTime(14, 30, 15, 250), 1e-9);
    // Row 1 has a Null Name, and the result must stay Null instead of becoming an empty text.
    EXPECT_EQ(Value("SUBSTRING(Name FROM 2)", 1), Null);
}

TEST_F(ExprEvaluatorTest, IdentCurrentAsksTheDatabase) {
    // This must come before DBInterface is set, because the error arises only while no database is
    // attached.
    EXPECT_EQ(ErrorCode([&] { Value("IDENT_CURRENT(orders) > 1"); }), 10125);
    TAutoInc db;
    Provider.DBInterface = &db;
    EXPECT_EQ(Value("IDENT_CURRENT(orders)"), TVariant(int32_t(42)));
    EXPECT_EQ(Filter("IDENT_CURRENT(orders) = 42"), (Rows{0, 1, 2, 3}));
}

TEST_F(ExprEvaluatorTest, CaseNullifAndCoalesce) {
    // CASE, NULLIF and COALESCE are parsed with poCase added to the usual arithmetic option.
    const uint8_t options = TBaseParser::poArithmetic | TBaseParser::poCase;
    EXPECT_EQ(Value("CASE WHEN Age > 30 THEN 'old' ELSE 'young' END", 0, options), "old");
    EXPECT_EQ(Value("CASE WHEN Age > 30 THEN 'old' ELSE 'young' END", 2, options), "young");
    // With no ELSE and no matching branch the result is Null.
    EXPECT_EQ(Value("CASE WHEN Age > 30 THEN 'old' END", 2, options), Null);
    EXPECT_EQ(Value("CASE Age WHEN 20 THEN 'a' WHEN 40 THEN 'b' END", 0, options), "b");
    EXPECT_EQ(Filter("CASE WHEN Name IS NULL THEN 1 ELSE 0 END = 1", false, options), Rows{1});
    EXPECT_EQ(Value("NULLIF(Age, 40)", 0, options), Null);
    EXPECT_EQ(Value("NULLIF(Age, 30)", 0, options), TVariant(40));
    // Row 1 has a Null Bonus, so the first Price, 20.0, is taken; if all arguments are Null, the
    // result is Null too.
    EXPECT_EQ(Value("COALESCE(Bonus, Price, Price)", 1, options), TVariant(20.0));
    EXPECT_EQ(Value("COALESCE(Bonus, Bonus)", 1, options), Null);
}

TEST_F(ExprEvaluatorTest, DeepTreesEvaluate) {
    // The seed term matches no row and lets the loop put OR before every further term. Ages 40, 20
    // and 30 lie within 0 to 899, while the Null Age equals none of them.
    std::string chain = "Age = -1";
    for (int i = 0; i < 900; ++i)
        chain += " OR Age = " + std::to_string(i);
    EXPECT_EQ(Filter(chain), (Rows{0, 2, 3}));
    std::string nested = "Name";
    // Applying UPPER again changes nothing, so 150 nested calls must give the same text as one.
    for (int i = 0; i < 150; ++i)
        nested = "UPPER(" + nested + ")";
    EXPECT_EQ(Filter(nested + " = 'JONES'"), Rows{3});
}

TEST_F(ExprEvaluatorTest, MisuseIsRefused) {
    Provider.CompareStrings = nullptr;
    // The filter compares no texts, yet building a result list without a comparison callback is
    // refused at once.
    EXPECT_EQ(ErrorCode([&] { Filter("Age > 1"); }), 10065);
    Provider.CompareStrings = CompareAnsiKeys;

    // A field the provider does not know is a programming error.
    TUdbExpr expr;
    // The node is built by hand, because the parser here insists that field names resolve.
    TUdbExprNode* field = expr.AddNode(enField, coFIELD2, "Missing", nullptr, nullptr, nullptr);
    TExprEvaluator evaluator;
    EXPECT_THROW(evaluator.Prepare(&Provider, field), EAssertionFailed);

    // Comparing texts needs the table's comparison.
    const TUdbExprNode* root = ParseText("Name = 'x'", 1);
    Provider.CompareStrings = nullptr;
    TExprEvaluator noCompare;
    // Prepare accepts the missing callback; the failure comes only when two texts are actually
    // compared.
    noCompare.Prepare(&Provider, root);
    Provider.ReadRow(0);
    EXPECT_THROW(noCompare.EvaluateBoolean(), EAssertionFailed);
}

TEST_F(ExprEvaluatorTest, InternalFailuresNameTheirCause) {
    // Returns the assertion's message, or a fixed text if nothing was thrown, so a missing failure
    // shows up as a wrong prefix. Other exceptions pass through.
    auto failure = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EAssertionFailed& e) {
            return e.Message;
        }
        return std::string("no assertion");
    };
    // Only the start is compared, because the messages go on with a source file and line that
    // change as the code is edited.
    auto startsWith = [](const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    };
    TUdbExpr expr;
    TUdbExprNode* field = expr.AddNode(enField, coFIELD2, "Missing", nullptr, nullptr, nullptr);
    EXPECT_PRED2(startsWith, failure([&] { TExprEvaluator().Prepare(&Provider, field); }),
                 "Field not found in TExprEvaluator (udbExprEvaluator.cpp, line");
    // A qualified field asks the provider for its table's provider; the base
    // provider knows none.
    const TUdbExprNode* qualified = ParseText("People.Age = 40", 1);
    EXPECT_PRED2(startsWith, failure([&] { TExprEvaluator().Prepare(&Provider, qualified); }),
                 "The Evaluator node data provider could not be found: People (");
    const TUdbExprNode* texts = ParseText("Name = 'x'", 1);
    Provider.CompareStrings = nullptr;
    EXPECT_PRED2(startsWith, failure([&] {
                     TExprEvaluator evaluator;
                     evaluator.Prepare(&Provider, texts);
                     evaluator.EvaluateBoolean();
                 }),
                 "String Comparison method is not assigned (");
}

TEST_F(ExprEvaluatorTest, UnsupportedCastAndExtractFail) {
    std::string message;
    // ErrorCode also fills in the message, so the test can check that it names the refused type.
    EXPECT_EQ(ErrorCode([&] { Filter("CAST(Name AS BLOB) LIKE 'x'"); }, &message), 10000);
    EXPECT_NE(message.find("Blob"), std::string::npos) << message;
    // The parser admits only the six fields; a tree built otherwise fails.
    TUdbExprNode* root = const_cast<TUdbExprNode*>(ParseText("EXTRACT(YEAR FROM Born) = 1", 1));
    // The node is changed after parsing to a field that EXTRACT does not take, and Run then
    // evaluates it as it stands.
    root->Left->Token.SubCode = ustDate;
    EXPECT_EQ(ErrorCode([&] { Run(root); }, &message), 10000);
    EXPECT_NE(message.find("Invalid extract field in EXTRACT expression"), std::string::npos)
        << message;
}

TEST_F(ExprEvaluatorTest, PartialTextsShorterThanTheConstantDiffer) {
    Provider.Rows[3]["Name"] = "S";
    TUdbExprNode* root = const_cast<TUdbExprNode*>(ParseText("Name = 'Sm'", 1));
    root->Right->CompareLength = 2; // the optimiser's "Sm*"
    // Row 3 now holds only "S", which runs out before the second character and must not count as a
    // match.
    EXPECT_EQ(Run(root), Rows{0});
    // Row 1 passes because Null sorts lowest. Row 0 is equal over two characters, and "SM" does
    // not sort before "Sm".
    root->Operator = coLT; // "S" sorts before every name starting with Sm
    EXPECT_EQ(Run(root), (Rows{1, 3}));
}

namespace {

// A subquery's result: rows of a data set in memory.
class TQueryProvider : public TUdbExprDataProvider {
public:
    explicit TQueryProvider(std::vector<data::test::TColumn> columns,
                            std::vector<std::vector<std::string>> rows)
        : ResultSet(std::move(columns)) {
        for (const auto& row : rows)
            ResultSet.AddRow(row);
    }
    bool OpenSubquery() override {
        // The evaluator may ask for the same query again for another row or operand, so a data set
        // that is already open is left as it is.
        if (!ResultSet.GetActive()) ResultSet.Open();
        return true;
    }
    data::TDataSet* GetResultSet() override { return &ResultSet; }

    data::test::TMemDataSet ResultSet;
};

class SubqueryTest : public ExprEvaluatorTest {
protected:
    SubqueryTest() {
        // The word after SELECT names the query; an unknown one has no provider.
        Parser.SetSubqueryHandler([this](TBaseParser& parser, TUdbExprNode& node) {
            parser.NextToken();
            auto it = Queries.find(parser.Token->Text);
            // The node gets a plain pointer and Queries keeps ownership. An unknown name still
            // parses; its missing provider is reported when the tree is evaluated.
            node.DataProvider = it == Queries.end() ? nullptr : it->second.get();
            // Stops on the closing parenthesis without consuming it, leaving it to the parser; the
            // end check keeps an unclosed text from looping forever.
            while (parser.TokenKind() != stRParen && !parser.AtEnd())
                parser.NextToken();
            return true;
        });
        const data::test::TColumn age{"Age", data::ftInteger};
        Add("ages", {age}, {{"20"}, {"40"}});
        Add("one", {age}, {{"40"}});
        Add("none", {age}, {});
        // The empty text is meant to load as a Null Age, which the IN test below relies on to
        // match row 1.
        Add("nulls", {age}, {{""}});
        Add("names", {{"Name", data::ftString, 10}}, {{"Smith"}, {"jones"}});
        Add("pairs", {age, {"Other", data::ftInteger}}, {{"1", "2"}});
    }
    void Add(const std::string& name, std::vector<data::test::TColumn> columns,
             std::vector<std::vector<std::string>> rows) {
        // Nodes hold raw pointers to these providers, so adding a name again would destroy one
        // that an earlier tree still uses.
        Queries[name] = std::make_unique<TQueryProvider>(std::move(columns), std::move(rows));
    }
    std::vector<int> Query(const std::string& text) {
        return Filter(text, false, TBaseParser::poArithmetic | TBaseParser::poSubqueries);
    }
    TVariant QueryValue(const std::string& text) {
        return Value(text, 0, TBaseParser::poArithmetic | TBaseParser::poSubqueries);
    }

    std::map<std::string, std::unique_ptr<TQueryProvider>> Queries;
};

} // namespace

TEST_F(SubqueryTest, ExistsAndSingleValues) {
    EXPECT_EQ(Query("EXISTS (SELECT ages)"), (Rows{0, 1, 2, 3}));
    EXPECT_EQ(Query("EXISTS (SELECT none) OR Age = 20"), Rows{2});
    EXPECT_EQ(QueryValue("(SELECT one)"), TVariant(int32_t(40)));
    EXPECT_EQ(QueryValue("(SELECT none)"), TVariant::Null());
    EXPECT_EQ(Query("Age = (SELECT one)"), Rows{0});
    EXPECT_EQ(Query("(SELECT one) > 30"), (Rows{0, 1, 2, 3})); // the subquery on the left
    // No row is a Null value, which equals a Null field.
    EXPECT_EQ(Query("Age = (SELECT none)"), Rows{1});
    // Both sides name the same query and so share one provider and data set; reading one side must
    // not spoil the other.
    EXPECT_EQ(Query("(SELECT one) = (SELECT one)"), (Rows{0, 1, 2, 3}));
    EXPECT_EQ(Query("(SELECT one) < (SELECT none)"), Rows{});
}

TEST_F(SubqueryTest, QuantifiedComparisonsAndLists) {
    // Being above the smallest value, 20, is enough, so 40 and 30 pass; ALL with >= needs at least
    // 40.
    EXPECT_EQ(Query("Age > ANY (SELECT ages)"), (Rows{0, 3}));
    EXPECT_EQ(Query("Age = SOME (SELECT ages)"), (Rows{0, 2}));
    EXPECT_EQ(Query("Age >= ALL (SELECT ages)"), Rows{0});
    // With no rows to compare, ALL is true even for the Null Age in row 1, and ANY is false.
    EXPECT_EQ(Query("Age > ALL (SELECT none)"), (Rows{0, 1, 2, 3})); // no row fails
    EXPECT_EQ(Query("Age > ANY (SELECT none)"), Rows{});
    EXPECT_EQ(Query("Age IN (SELECT ages)"), (Rows{0, 2}));
    EXPECT_EQ(Query("Age NOT IN (SELECT ages)"), (Rows{1, 3}));
    EXPECT_EQ(Query("Age IN (SELECT nulls)"), Rows{1});
    EXPECT_EQ(Query("Name IN (SELECT names)"), (Rows{0, 3}));
    Parser.SetCaseInsensitive(true);
    EXPECT_EQ(Query("Name = ANY (SELECT names)"), (Rows{0, 3}));
    EXPECT_EQ(Query("Name IN (SELECT names)"), (Rows{0, 3}));
}

TEST_F(SubqueryTest, ResultsOfTheWrongShapeFail) {
    struct {
        const char* text;
        // "ages" has two rows where one value is needed and gives 9650; "pairs" has one row but
        // two columns and gives 9656.
        int32_t code;
        const char* caller;
    } cases[] = {
        {"(SELECT ages)", 9650, "TExprEvaluator.EvaluateSubqueryValue"},
        {"(SELECT pairs)", 9656, "TExprEvaluator.EvaluateSubqueryValue"},
        {"(SELECT ages) = 20", 9650, "TExprEvaluator.EvaluateLeftSubquery"},
        {"Age = (SELECT ages)", 9650, "TExprEvaluator.EvaluateRightSubquery"},
        {"(SELECT one) = (SELECT ages)", 9650, "TExprEvaluator.EvaluateDualSubqueries"},
    };
    // The raise is logged under the raising method's name.
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorCode([&] { Query(c.text); }), c.code) << c.text;
        const std::vector<std::string> log = UdbLog.GetLines();
        // ASSERT ends the test here, because calling back() on an empty log would be undefined.
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(c.caller), std::string::npos) << c.text << ": " << log.back();
    }
    auto failure = [&](const char* text) {
        try {
            Query(text);
        } catch (const EAssertionFailed& e) {
            // Cuts off the source position that follows " ("; a message without one is kept whole.
            return e.Message.substr(0, e.Message.find(" ("));
        }
        return std::string("no assertion");
    };
    EXPECT_EQ(failure("EXISTS (SELECT nothing)"), "ExprNodeDataProvider is not assigned");
    EXPECT_EQ(failure("Age IN (SELECT nothing)"), "ExprNodeDataProvider is not assigned");
    EXPECT_EQ(failure("(SELECT nothing) = (SELECT one)"),
              "Left ExprNodeDataProvider is not assigned");
    EXPECT_EQ(failure("(SELECT one) = (SELECT nothing)"),
              "Right ExprNodeDataProvider is not assigned");
}
