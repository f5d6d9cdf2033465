/*
 * Checks that a filter answered through index lists yields the same rows as record-by-record
 * evaluation, then pins down single decisions of the optimiser. The broad test compares three
 * routes over random rows: RunFilter with indexes, RunFilter without them, and EvaluatedRows on
 * the unrewritten tree. The fixture tests work on eight fixed rows: Optimize parses a text and
 * prepares the optimiser, Level tells how far its lists settle the answer, and ListedRows computes
 * and combines them. Rows go in before indexes and indexes before Optimize, because each step
 * reads what the earlier one stored. Expected numbers are row numbers, not record addresses.
 */
#include "udbFilterTestSupport.h"

#include "db/udbExprParser.h"
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace udb;
using namespace udbtest;
using rtl::TVariant;

namespace {

const TVariant Null = TVariant::Null();
// Middle of the five Born dates that FillRows makes (13 to 17 January). The filter literals
// '2007-01-14' to '2007-01-16' lie around it, so a Born range leaves rows out on both sides; move
// the two together.
double Day() {
    return rtl::EncodeDate(2007, 1, 15);
}

// Texts that tell the orders apart: case, a prefix and its extensions below
// and above the wildcard characters, Czech letters (windows-1250), the
// Czech "ch" that sorts after "h", byte 255.
const char* const Names[] = {"ab",  "AB", "Ab", "abc", "abd",   "ab ",   "ab!",
                             "ab%", "a",  "b",  "B",   "ba",    "a%c",   "ab%x",
                             "ch",  "h",  "cz", "",    "\xE8t", "\xC8T", "ab\xFF"};

std::vector<TColumnSpec> Columns() {
    // The order must match the value order in FillRows, since the provider fetches a value by its
    // field index. Name holds 6 bytes: the stored texts have at most 4, while the filter constant
    // 'abcdefgh' is longer than the field.
    return {{"Name", data::ftString, 6}, {"Age", data::ftInteger},  {"Price", data::ftFloat},
            {"Born", data::ftDate},      {"Flag", data::ftBoolean}, {"Small", data::ftSmallint}};
}

// Random rows with Nulls in every field; few distinct values, so that equal
// keys fill several leaves of an index.
void FillRows(TFilterTable& table, int count, unsigned seed) {
    // A fixed seed and a plain modulo give the same rows with any standard library; the standard's
    // distributions may turn the same generator output into different numbers.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < count; ++i) {
        // Braced lists are evaluated left to right, so the six Null flags are drawn first and then
        // one value for each field that is not Null. An added or moved draw changes the rows that
        // follow.
        const bool isNull[6] = {pick(8) == 0, pick(8) == 0, pick(8) == 0,
                                pick(8) == 0, pick(8) == 0, pick(8) == 0};
        // Age runs from 10 to 50 in steps of 5, Price from 1.5 to 4.5 in steps of 1, Small from -2
        // to 2. So Age = 30 finds rows, while the 99 in an IN list and the bound in Age > 5 lie
        // outside the data.
        table.AddRow({
            isNull[0] ? Null : TVariant(Names[pick(std::size(Names))]),
            isNull[1] ? Null : TVariant(int32_t(10 + 5 * pick(9))),
            isNull[2] ? Null : TVariant(1.5 + pick(4)),
            isNull[3] ? Null : TVariant::Date(Day() - 2 + pick(5)),
            isNull[4] ? Null : TVariant(pick(2) == 0),
            isNull[5] ? Null : TVariant::Of(rtl::varSmallint, pick(5) - 2),
        });
    }
}

// Conditions on every kind of indexed field and operator, and the shapes
// the optimiser rewrites or combines.
const char* const Filters[] = {
    "Age = 30",
    "Age <> 30",
    "Age > 30",
    "Age >= 30",
    "Age < 30",
    "Age <= 30",
    "30 < Age",
    "Age IN (20, 30, 30, 99)",
    "Age IN (20, NULL)",
    "Age NOT IN (20, 30)",
    "Age BETWEEN 20 AND 40",
    "Age BETWEEN 40 AND 20",
    "Age > 20 AND Age < 40",
    "Age < 40 AND Age >= 25",
    "Age >= 25 AND Age <= 25",
    "Age > 40 AND Age < 20",
    "Age > 20 AND Age < 40 AND Price > 2",
    "Age NOT BETWEEN 20 AND 40",
    "Age > 25 OR Age < 35",
    "Age < 35 OR Age > 25",
    "Age >= 25 OR Age <= 25",
    "Age > 35 OR Age < 25",
    "Age > 5 OR Price < 3",
    "Price > 2 OR Age < 20",
    "Age = 30 AND Price > 2",
    "Age = 30 OR Price > 2",
    "Age = 30 AND Flag",
    "NOT (Age = 30 OR Price = 2.5)",
    "NOT Age = 30",
    "NOT Age IS NULL",
    "Age IS NULL",
    "(Age > 1 OR Age < 0) IS NULL",
    "Age > 30.5",
    "Age = 30.5",
    "Age >= '25'",
    "Age > 10000000000",
    "Age = 1 / 0",
    "Age > 1 / 0",
    "Age < 1 / 0",
    "Age = 10 + 20",
    "Price > 2.5",
    "Price = 2.5",
    "Price <> 2.5",
    "Small < 0",
    "Small >= -1 AND Small <= 1",
    "Born >= '2007-01-15'",
    "Born < '2007-01-15'",
    "Born BETWEEN '2007-01-14' AND '2007-01-16'",
    "Flag = TRUE",
    "Flag <> TRUE",
    "Flag = 1",
    "Name = 'ab'",
    "Name <> 'ab'",
    "Name > 'b'",
    "Name < 'B'",
    "Name >= 'ch'",
    "Name <= 'h'",
    "Name = ''",
    "Name = 'abcdefgh'",
    "Name < 'abcdefgh'",
    "Name = '\xE8t'",
    "Name IN ('ab', 'AB', 'ab')",
    "Name BETWEEN 'a' AND 'b'",
    "Name >= 'ab' AND Name < 'b'",
    "Name > 'ab*' AND Name <= 'ch'",
    "Born > '2007-01-14' AND Born <= '2007-01-16'",
    "Name LIKE 'ab%'",
    "Name LIKE 'a_c%'",
    "Name LIKE 'ab_'",
    "Name LIKE 'ab'",
    "Name LIKE '%b'",
    "Name LIKE 'ab!%%' ESCAPE '!'",
    "Name LIKE 'c%'",
    "Name NOT LIKE 'ab%'",
    "Name = 'ab*'",
    "Name = 'a*'",
    "Name <> 'ab*'",
    "Name > 'ab*'",
    "Name <= 'ab*'",
    "Name = '*'",
    "UPPER(Name) = 'AB'",
    "UPPER(Name) = UPPER('ab')",
    "Name = 'ab' AND Age > 20 OR Price < 2",
    "1 = 2",
    "1 = 1",
    "1 = 1 AND Age = 30",
    "1 = 2 OR Age = 30",
    "'a' < 'B'",
    "Age * 2 > 50",
    "Age = 30 AND Name LIKE 'a%'",
};

// Index sets: each field once, in both directions and both case rules.
std::vector<std::vector<TIndexSpec>> IndexSets() {
    // Name is left out of the loop because its specs also vary the case rule, which has no bearing
    // on the other fields.
    const char* fields[] = {"Age", "Price", "Born", "Flag", "Small"};
    std::vector<std::vector<TIndexSpec>> sets(3);
    for (const char* f : fields) {
        sets[0].push_back({f});
        sets[1].push_back({f, true});
    }
    sets[0].push_back({"Name"});
    sets[1].push_back({"Name", true, true});
    // Unique indexes over the rows' distinct values are not possible here;
    // the third set mixes directions and has both case rules for Name.
    sets[2] = {{"Age", true}, {"Price"}, {"Name", false, true}, {"Name", true, false}};
    // The third set has no index on Born, Flag or Small, so filters on those fields have no index
    // to use there even when indexes are offered.
    return sets;
}

// The rows the evaluator alone accepts on the tree as parsed, without any
// rewriting: the reference for every rewrite and every index answer.
std::vector<size_t> EvaluatedRows(TFilterTable& table, const std::string& text,
                                  data::TFilterOptions options, bool strictNulls) {
    // Partial comparison is not switched on here, unlike in the fixture's Optimize, so a trailing
    // star in a constant stays an ordinary character.
    TUdbPreParser pre;
    pre.SetFilterMode(true);
    pre.SetText(text);
    pre.Execute();
    TUdbExprParser parser;
    parser.SetTableList(&table.Tables);
    parser.SetFieldsMustResolve(true);
    parser.SetCaseInsensitive(options.Contains(data::foCaseInsensitive));
    EXPECT_TRUE(parser.Parse(TBaseParser::poArithmetic, pre.GetSection(stWhere)))
        << parser.ErrorMessage();
    // Candidates are listed by row number, as the provider's GetCandidates does, so the rows can
    // be compared with RunFilter's in sequence and not just as a set.
    std::vector<intptr_t> candidates;
    for (size_t i = 0; i < table.Provider.Rows.size(); ++i)
        candidates.push_back(TFilterRowsProvider::AddressOf(i));
    TSortedList passed;
    TExprResultListGenerator().CreateResultList(table.Provider, parser.Root, strictNulls, passed,
                                                candidates);
    std::vector<size_t> rows;
    for (intptr_t address : passed.Items)
        rows.push_back(TFilterRowsProvider::RowOf(address));
    return rows;
}

} // namespace

// Every filter gives the rows the evaluator alone gives, with and without
// indexes, in both sort orders, both case rules and both Null rules: the
// rewrites and the index answers agree with the evaluator record by record.
TEST(FilterOptimizer, IndexesAnswerAsTheEvaluatorDoes) {
    // Each filter runs in 24 settings: two sort orders, three index sets, two case rules and two
    // Null rules. The seed depends on the index set alone, so both sort orders see the same rows.
    for (TSortOrder order : {soANSI, soASCII}) {
        const auto sets = IndexSets();
        for (size_t s = 0; s < sets.size(); ++s) {
            TFilterTable table(Columns(), order);
            FillRows(table, 400, 7 + static_cast<unsigned>(s));
            for (const TIndexSpec& spec : sets[s])
                table.AddIndex(spec);
            for (bool caseInsensitive : {false, true}) {
                data::TFilterOptions options;
                if (caseInsensitive) options.Include(data::foCaseInsensitive);
                for (bool strict : {false, true}) {
                    for (const char* filter : Filters) {
                        SCOPED_TRACE(std::string(filter) + (order == soANSI ? " ANSI" : " ASCII") +
                                     " set " + std::to_string(s) + (caseInsensitive ? " ci" : "") +
                                     (strict ? " strict" : ""));
                        const TFilterRun plain = RunFilter(table, filter, false, options, strict);
                        const TFilterRun indexed = RunFilter(table, filter, true, options, strict);
                        // Both runs must have parsed before their rows are compared: two failed
                        // parses could leave two empty lists, which would count as agreement.
                        ASSERT_TRUE(plain.Parsed) << plain.Error;
                        ASSERT_TRUE(indexed.Parsed) << indexed.Error;
                        EXPECT_EQ(indexed.Rows, plain.Rows);
                        // A partial constant ("ab*") exists only once rewritten.
                        if (!std::strstr(filter, "*'")) {
                            // The search for a star followed by a quote skips constants such as
                            // 'ab*' and '*'. It keeps "Age * 2 > 50", where the star is a
                            // multiplication.
                            EXPECT_EQ(plain.Rows, EvaluatedRows(table, filter, options, strict));
                        }
                    }
                }
            }
        }
    }
}

namespace {

// A small table whose rows each test names: texts around a prefix, two
// integers with Nulls.
class OptimizerCases : public ::testing::Test {
protected:
    // The default argument lets TEST_F construct the fixture without parameters; a derived fixture
    // passes another sort order.
    explicit OptimizerCases(TSortOrder order = soANSI)
        : Table({{"Name", data::ftString, 8}, {"A", data::ftInteger}, {"B", data::ftInteger}},
                order) {
        const TVariant rows[][3] = {
            {"abc", 1, 2}, {"abd", 1, Null}, {"ab", 2, 2},  {"x", Null, 3},
            {Null, 3, 2},  {"abc", 5, 1},    {"ab ", 4, 5}, {"ab!", 6, 6},
        };
        for (const auto& row : rows)
            Table.AddRow({row[0], row[1], row[2]});
    }

    // Parses the filter and builds the optimiser tree over the table's
    // indexes, ready for the lists.
    TFilterOptimizer& Optimize(const std::string& text, bool strictNulls = false) {
        // The index offers are rebuilt on each call, so a test can add or drop indexes between two
        // filters and the next Optimize sees the current set.
        Queries.Clear();
        Table.OfferIndexes(Queries);
        Pre.SetFilterMode(true);
        Pre.SetText(text);
        Pre.Execute();
        Parser.Reset();
        Parser.SetTableList(&Table.Tables);
        Parser.SetFieldsMustResolve(true);
        Parser.SetPartialCompare(true);
        EXPECT_TRUE(Parser.Parse(TBaseParser::poArithmetic, Pre.GetSection(stWhere)))
            << Parser.ErrorMessage();
        // The root and the Null rule must be set before Prepare, which builds its tree from them.
        // The optimiser works on the parser's own tree, so a rewrite shows in Parser.Root, and the
        // tree must stay in place until the lists have been read.
        Optimizer.SetExprRoot(Parser.Root);
        Optimizer.SetStrictNulls(strictNulls);
        Optimizer.Prepare();
        return Optimizer;
    }

    // The lists computed and combined; the root's rows, sorted.
    std::vector<size_t> ListedRows() {
        // The full candidate list is handed over only when a not-equal or always-true condition
        // asks for it, and before Combine, which needs the lists of the single conditions
        // complete. Call Optimize first: without an expression Records() is null.
        Optimizer.ComputeLists();
        TCompoundList all;
        Table.Provider.GetCandidates(all);
        if (Optimizer.HasNotEqual()) Optimizer.ApplyNotEqual(all);
        if (Optimizer.HasAlwaysTrue()) Optimizer.ApplyAlwaysTrue(all);
        Optimizer.Combine();
        std::vector<size_t> rows;
        for (intptr_t address : Optimizer.Records()->Keys)
            rows.push_back(TFilterRowsProvider::RowOf(address));
        // Addresses fall as row numbers rise, and an index delivers by value, so sorting gives
        // expected lists that do not depend on the route taken.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Declaration order matters: members are destroyed in reverse, so the optimiser goes before
    // the parser tree and index offers it points to, and the table with its B-trees goes last.
    TFilterTable Table;
    TIndexQueryMgr Queries;
    TUdbPreParser Pre;
    TUdbExprParser Parser;
    TFilterOptimizer Optimizer{&Queries};
};

// Runs the same rows under the ordinal order, in which texts sharing a prefix lie side by side.
// That is what lets a prefix condition be answered by an index range.
class OrdinalOptimizerCases : public OptimizerCases {
protected:
    OrdinalOptimizerCases() : OptimizerCases(soASCII) {}
};

using Rows = std::vector<size_t>;

} // namespace

// An exact list is the answer itself, while a superset still needs the evaluator: for A = 1 AND B
// = 2 row 1 is listed although its B is Null. With OR, A's list would miss rows 2 and 4, which
// pass through B alone, so the level is olNone.
TEST_F(OptimizerCases, ExactAndSupersetAnswers) {
    Table.AddIndex({"Name"});
    Table.AddIndex({"A"});
    Optimize("Name = 'abc'");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(ListedRows(), (Rows{0, 5}));

    // Only A is indexed: A's list holds every passing record.
    Optimizer.Clear();
    Optimize("A = 1 AND B = 2");
    EXPECT_EQ(Optimizer.Level(), olSuperset);
    EXPECT_EQ(ListedRows(), (Rows{0, 1}));
    Optimize("A = 1 OR B = 2");
    EXPECT_EQ(Optimizer.Level(), olNone);
}

// A = 1 holds for rows 0 and 1, B = 2 for rows 0, 2 and 4. AND leaves row 0, and OR gives 0, 1, 2
// and 4 with row 0 listed once. The two indexes run in opposite directions, so combining may not
// rely on a shared key order.
TEST_F(OptimizerCases, IntersectionOfTwoIndexes) {
    Table.AddIndex({"A"});
    Table.AddIndex({"B", true});
    Optimize("A = 1 AND B = 2");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(ListedRows(), Rows{0});
    Optimize("A = 1 OR B = 2");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(ListedRows(), (Rows{0, 1, 2, 4}));
}

// Rows 0 and 1 hold A = 1 and are the ones missing. HasNotEqual has to be true here, because
// ListedRows passes the candidates to ApplyNotEqual only then.
TEST_F(OptimizerCases, NotEqualKeepsNulls) {
    Table.AddIndex({"A"});
    Optimize("A <> 1");
    EXPECT_TRUE(Optimizer.HasNotEqual());
    EXPECT_EQ(ListedRows(), (Rows{2, 3, 4, 5, 6, 7})); // row 3's A is Null
}

TEST_F(OptimizerCases, InListLooksEachValueUpOnce) {
    Table.AddIndex({"A"});
    Optimize("A IN (1, 2, 2)");
    EXPECT_EQ(Optimizer.Level(), olExact);
    // The repeated 2 stays among the key values, so duplicates have to be dropped during the
    // lookup. The condition is the root itself, so its records can be read after ComputeLists
    // without Combine.
    ASSERT_EQ(Optimizer.Manager->Root->KeyValues.size(), 3u);
    Optimizer.ComputeLists();
    EXPECT_EQ(Optimizer.Records()->Count(), 3); // rows 0, 1 and 2, none twice
}

// In the last case the Null A of row 3 counts as below 1 but fails A > 0, so the lower bound keeps
// it out. Reversed or gapless bounds, such as A > 3 AND A < 4 on integers, are still exact
// answers, just empty ones.
TEST_F(OptimizerCases, BoundsAreOneRangeWalk) {
    // BETWEEN and two comparisons from either side, on an index in either
    // direction: the bounds' lists (each half the index) are never read.
    const struct {
        const char* Filter;
        Rows Expected;
    } cases[] = {
        {"A BETWEEN 2 AND 5", {2, 4, 5, 6}},
        {"A BETWEEN 5 AND 2", {}},
        {"A > 2 AND A < 5", {4, 6}},
        {"A < 5 AND A >= 2", {2, 4, 6}},
        {"A >= 3 AND A <= 3", {4}},
        {"A > 3 AND A < 4", {}},
        {"A > 5 AND A < 2", {}},
        {"A <= 1 AND A > 0", {0, 1}},
    };
    for (bool descending : {true, false}) {
        Table.AddIndex({"A", descending});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Filter);
            Optimize(c.Filter);
            EXPECT_EQ(Optimizer.Level(), olExact);
            EXPECT_EQ(ListedRows(), c.Expected);
            // No child below the root shows that both comparisons were folded into one node,
            // rather than kept as two lists to intersect.
            EXPECT_EQ(Optimizer.Manager->Root->Child1, nullptr);
        }
        // Dropping the ascending or descending index leaves a single index on A for each pass, so
        // the direction under test is the one used.
        Table.Indexes.clear();
    }
}

TEST_F(OptimizerCases, ConstantConditions) {
    // No index exists yet: a condition over constants is answered exactly without one.
    Optimize("1 = 2");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(Optimizer.Manager->Root->Truth, otFalse);
    EXPECT_EQ(ListedRows(), Rows{});

    // True for every record means every record, the Null A of row 3 too.
    Table.AddIndex({"A"});
    // The ranges above 3 and below 4 overlap and so cover each integer. Without strict nulls a
    // Null also passes A < 4, which makes the rewrite to true valid for row 3.
    Optimize("A > 3 OR A < 4");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(Optimizer.Manager->Root->Truth, otTrue);
    EXPECT_TRUE(Optimizer.HasAlwaysTrue());
    EXPECT_EQ(ListedRows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    // The always-true side must not widen the result: A = 1 alone decides, giving rows 0 and 1.
    Optimize("(A > 3 OR A < 4) AND A = 1");
    EXPECT_EQ(Optimizer.Level(), olExact);
    EXPECT_EQ(ListedRows(), (Rows{0, 1}));

    // Two fields, or a constant first, are no complementary ranges.
    Optimize("A > 3 OR B < 4");
    // An operator that is still coOR shows that the parsed tree was not rewritten to a constant.
    EXPECT_EQ(Parser.Root->Operator, coOR);
    EXPECT_EQ(Optimizer.Level(), olNone);
    Optimize("A > 3 OR A < 4", true); // a Null A makes both unknown
    EXPECT_EQ(Parser.Root->Operator, coOR);
}

TEST_F(OptimizerCases, ConditionsOverConditionsStayUnanswered) {
    Table.AddIndex({"A"});
    Table.AddIndex({"B"});
    for (const char* text :
         {"NOT (A = 1 OR B = 2)", "NOT (A = 1 AND B = 2)", "NOT A = 1", "NOT A IS NULL",
          "(A = 1 OR B = 2) IS NULL", "(A = 1 OR B = 2) IS NOT NULL"}) {
        Optimize(text);
        EXPECT_EQ(Optimizer.Level(), olNone) << text;
    }
    // A = 1 takes rows 0 and 1, B = 2 takes 0, 2 and 4, and the negation leaves 3, 5, 6 and 7. Row
    // 3 passes because, without strict nulls, its Null A simply does not equal 1.
    EXPECT_EQ(RunFilter(Table, "NOT (A = 1 OR B = 2)", true).Rows, (Rows{3, 5, 6, 7}));
    // Under strict nulls a condition over a Null field is unknown, so
    // IS NULL of it is true: the optimiser must not call it never true.
    EXPECT_EQ(RunFilter(Table, "(A > 1 OR A < 0) IS NULL", true, {}, true).Rows, Rows{3});
}

// The index keeps Nulls below the values, so a walk for A < 2 also collects row 3. Under strict
// nulls the evaluator has to remove it, hence a superset; without them row 3 belongs to the
// answer.
TEST_F(OptimizerCases, StrictNullsMakeIndexListsSupersets) {
    Table.AddIndex({"A"});
    Optimize("A < 2", true);
    EXPECT_EQ(Optimizer.Level(), olSuperset);
    EXPECT_EQ(ListedRows(), (Rows{0, 1, 3})); // the Null A is a candidate
    EXPECT_EQ(RunFilter(Table, "A < 2", true, {}, true).Rows, (Rows{0, 1}));
    EXPECT_EQ(RunFilter(Table, "A < 2", true).Rows, (Rows{0, 1, 3}));
}

// Under a collation, texts with a common prefix need not be neighbours: Czech "ch" sorts after
// "h", away from the other texts in c. A range walk could miss matches, so the index on Name is
// left unused.
TEST_F(OptimizerCases, LikeUnderTheCollationIsEvaluated) {
    Table.AddIndex({"Name"});
    for (const char* text : {"Name LIKE 'ab%'", "Name LIKE '%ab'", "Name LIKE '_b%'",
                             "Name LIKE 'a'", "Name = 'ab*'"}) {
        Optimize(text);
        EXPECT_EQ(Optimizer.Level(), olNone) << text;
    }
}

TEST_F(OrdinalOptimizerCases, LikeSearchesFromTheBarePrefix) {
    Table.AddIndex({"Name"});
    Optimize("Name LIKE 'ab%'");
    EXPECT_EQ(Optimizer.Level(), olSuperset);
    // "ab " and "ab!" sort below the pattern text "ab%" but start with ab.
    EXPECT_EQ(ListedRows(), (Rows{0, 1, 2, 5, 6, 7}));
    EXPECT_EQ(RunFilter(Table, "Name LIKE 'ab%'", true).Rows, (Rows{0, 1, 2, 5, 6, 7}));
    // The escaped percent sign is a literal, so the pattern matches just the text "ab%", which no
    // row holds. In the next pattern the doubled escape stands for one "!", and the percent sign
    // after it is a wildcard again, which finds "ab!" in row 7.
    EXPECT_EQ(RunFilter(Table, "Name LIKE 'ab!%' ESCAPE '!'", true).Rows, Rows{});
    EXPECT_EQ(RunFilter(Table, "Name LIKE 'ab!!%' ESCAPE '!'", true).Rows, Rows{7});
    // A pattern that opens with a wildcard gives no prefix to start the search from; one without a
    // wildcard is left to the evaluator too.
    for (const char* text : {"Name LIKE '%ab'", "Name LIKE '_b%'", "Name LIKE 'a'"}) {
        Optimize(text);
        EXPECT_EQ(Optimizer.Level(), olNone) << text;
    }
    Optimize("Name = 'ab*'");
    EXPECT_EQ(Optimizer.Level(), olSuperset);
    EXPECT_EQ(ListedRows(), (Rows{0, 1, 2, 5, 6, 7}));
}

// Name has 8 bytes here, so "ab" gets six bytes of 255 and a text of 8 bytes gets none. In byte
// order the result is not below any text of that size starting with the prefix, so it can close a
// prefix range.
TEST_F(OrdinalOptimizerCases, UpperBoundFillsTheFieldWithTheLastByte) {
    TFilterIndex& index = Table.AddIndex({"Name"});
    TIndexDataInterface seek(&index.Tree, index.Name);
    EXPECT_EQ(seek.MakeUpperBound("ab"), "ab" + std::string(6, '\xFF'));
    EXPECT_EQ(seek.MakeUpperBound("abcdefgh"), "abcdefgh");
}

// A descending index mirrors the modes of the range operators, since its keys run from high to
// low. coEQ and coIN look for a key itself and keep the same mode in both directions.
TEST(FilterOptimizer, SearchModesOfTheOperators) {
    struct {
        TUdbExprOperator op;
        int32_t ascending, descending;
    } cases[] = {
        {coGT, smGreater, smLess},
        {coNOTBLANK, smGreater, smLess},
        {coLT, smLess, smGreater},
        {coGE, smGreaterOrEqual, smLessOrEqual},
        {coLE, smLessOrEqual, smGreaterOrEqual},
        {coISBLANK, smLessOrEqual, smGreaterOrEqual},
        {coNE, smLessOrEqual, smGreaterOrEqual},
        {coLIKE, smLessOrEqual, smGreaterOrEqual},
        {coEQ, smLessOrEqual, smLessOrEqual},
        {coIN, smLessOrEqual, smLessOrEqual},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TIndexDataInterface::MapRelOpToSearchType(c.op, false), c.ascending) << c.op;
        EXPECT_EQ(TIndexDataInterface::MapRelOpToSearchType(c.op, true), c.descending) << c.op;
    }
    std::string message;
    // A logical operator has no search mode and must raise an internal error instead of falling
    // back to some default.
    EXPECT_EQ(ErrorCode([] { TIndexDataInterface::MapRelOpToSearchType(coAND, false); }, &message),
              UDBERR_INTERNAL);
    EXPECT_NE(message.find("Unexpected seek type in Internal Find"), std::string::npos);
}

// An index serves a leading part of its fields: "ab" answers for a alone and for a with b, but not
// for b alone. Field names match without regard to case. A case-insensitive text index is refused
// for a case-sensitive search, while integer keys serve both. The trees are null because only the
// lookup is tested.
TEST(FilterOptimizer, IndexForFields) {
    TKeyFields ab, textCi;
    for (const char* name : {"a", "b"}) {
        TKeyFieldItem& key = *ab.Add();
        key.FieldName = name;
        key.DataType = data::ftInteger;
    }
    TKeyFieldItem& text = *textCi.Add();
    text.FieldName = "Name";
    text.DataType = data::ftString;
    text.CaseInsensitive = true;
    TIndexQueryMgr queries;
    queries.AddIndex(ab, "ab", nullptr);
    queries.AddIndex(textCi, "name", nullptr);
    EXPECT_EQ(queries.FindIndexForFields({"A"}, false)->IndexName, "ab");
    EXPECT_EQ(queries.FindIndexForFields({"a", "B"}, true)->IndexName, "ab");
    EXPECT_EQ(queries.FindIndexForFields({"b"}, false), nullptr);
    EXPECT_EQ(queries.FindIndexForFields({"name"}, false), nullptr);
    EXPECT_EQ(queries.FindIndexForFields({"name"}, true)->IndexName, "name");
}

// Prepare without a root is allowed and leaves level olNone and no records; asking for lists in
// that state is a caller's error and raises an assertion.
TEST(FilterOptimizer, ListsNeedAnExpression) {
    TIndexQueryMgr queries;
    TFilterOptimizer optimizer(&queries);
    optimizer.Prepare();
    EXPECT_EQ(optimizer.Level(), olNone);
    EXPECT_EQ(optimizer.Records(), nullptr);
    try {
        optimizer.ComputeLists();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message.find("Expr root is not assigned"), std::string::npos);
    }
}
