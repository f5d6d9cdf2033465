#include "udbFilterTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace udb;
using namespace udbtest;
using rtl::TVariant;

namespace {

using Rows = std::vector<size_t>;

// Ages whose index order (by value) differs from the provider's order (by
// row) and from the address order (the reverse of the rows).
class FilterEvaluatorTest : public ::testing::Test {
protected:
    FilterEvaluatorTest() : Table({{"Name", data::ftString, 10}, {"Age", data::ftInteger}}) {
        const TVariant rows[][2] = {
            {"d", 40}, {"a", 10}, {"c", 30}, {"b", 20}, {"e", TVariant::Null()}, {"f", 30}};
        for (const auto& row : rows)
            Table.AddRow({row[0], row[1]});
        Table.AddIndex({"Age"});
        Table.OfferIndexes(Evaluator.GetIndexQueries());
        Evaluator.SetDataProvider(&Table.Provider);
        Evaluator.SetTableList(&Table.Tables);
    }

    Rows Run(const std::string& text) {
        Evaluator.SetFilterText(text);
        Table.Provider.RowsRead = Table.Provider.CandidateLists = 0;
        EXPECT_TRUE(Evaluator.Run()) << Evaluator.ErrorText();
        Rows rows;
        for (intptr_t address : Evaluator.Result)
            rows.push_back(TFilterRowsProvider::RowOf(address));
        return rows;
    }

    TFilterTable Table;
    TUdbBaseFilterEvaluator Evaluator;
};

} // namespace

TEST_F(FilterEvaluatorTest, ResultsComeInTheProvidersOrder) {
    EXPECT_EQ(Run("Age >= 20"), (Rows{0, 2, 3, 5}));
    EXPECT_EQ(Table.Provider.RowsRead, 0); // the index answered exactly
    EXPECT_EQ(Run(""), (Rows{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Run("Name > 'b'"), (Rows{0, 2, 4, 5}));
    EXPECT_EQ(Table.Provider.RowsRead, 6); // no index helps: every row evaluated
}

TEST_F(FilterEvaluatorTest, IndexResultAsTheIndexOrdersIt) {
    Evaluator.SetUseIndexResult(true);
    EXPECT_EQ(Run("Age >= 20"), (Rows{3, 2, 5, 0}));
    EXPECT_EQ(Table.Provider.CandidateLists, 0); // the full list was not needed
    EXPECT_EQ(Table.Provider.RowsRead, 0);
    // An indexed <> inverts the equal records within the full list.
    EXPECT_EQ(Run("Age <> 30"), (Rows{0, 1, 3, 4}));
    EXPECT_EQ(Table.Provider.CandidateLists, 1);
    EXPECT_EQ(Table.Provider.RowsRead, 0);
    // A superset is evaluated: only its candidates are read.
    EXPECT_EQ(Run("Age >= 20 AND Name > 'c'"), (Rows{5, 0})); // evaluated by address
    EXPECT_EQ(Table.Provider.RowsRead, 4);

    Evaluator.SetKeepRecordOrder(true);
    EXPECT_EQ(Run("Age >= 20"), (Rows{0, 2, 3, 5}));
    EXPECT_EQ(Table.Provider.RowsRead, 0);
}

TEST_F(FilterEvaluatorTest, AlwaysTrueMeansEveryRecord) {
    Evaluator.SetUseIndexResult(true);
    EXPECT_EQ(Run("Age > 25 OR Age < 35"), (Rows{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Table.Provider.RowsRead, 0);
    EXPECT_EQ(Run("1 = 2 OR Age = 10"), Rows{1});
}

TEST_F(FilterEvaluatorTest, FilterOptionsReachTheParser) {
    Evaluator.SetFilterOptions({data::foCaseInsensitive});
    EXPECT_EQ(Run("Name = 'D'"), Rows{0});
    EXPECT_EQ(Run("Name = 'D*'"), Rows{0});
    Evaluator.SetFilterOptions({data::foNoPartialCompare});
    EXPECT_EQ(Run("Name = 'd*'"), Rows{});
    // The same texts again under other options are parsed anew.
    Evaluator.SetFilterOptions({});
    EXPECT_EQ(Run("Name = 'd*'"), Rows{0});
    EXPECT_EQ(Run("Name = 'D'"), Rows{});
}

TEST_F(FilterEvaluatorTest, StrictNullsLeaveNullsOut) {
    EXPECT_EQ(Run("Age < 25"), (Rows{1, 3, 4}));
    Evaluator.SetGeneratorOption(true);
    EXPECT_EQ(Run("Age < 25"), (Rows{1, 3}));
}

TEST_F(FilterEvaluatorTest, ASyntaxErrorAnswersFalse) {
    Evaluator.SetFilterText("Age = 1 Name");
    EXPECT_FALSE(Evaluator.Run());
    EXPECT_EQ(Evaluator.ErrorText(), "Invalid token Character 9. Token 'Name'");
    EXPECT_TRUE(Evaluator.Result.empty());
    // The next run starts afresh.
    EXPECT_EQ(Run("Age = 10"), Rows{1});
    EXPECT_EQ(Evaluator.ErrorText(), "");
}

TEST_F(FilterEvaluatorTest, KeepsTheFilterAsWritten) {
    // Run again, the same text starts from the filter as written.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Run("Age > 25 OR Age < 35"), (Rows{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(Evaluator.GetChecker().Root->Operator, coOR);
        EXPECT_EQ(Evaluator.GetOptimizer().ExprRoot->Operator, coEQ); // rewritten: always true
    }
}

TEST_F(FilterEvaluatorTest, ProviderIsRequired) {
    Table.Provider.FirstCandidateRecNo = 7;
    EXPECT_EQ(Evaluator.ProviderValue(), 7);
    Evaluator.SetDataProvider(nullptr);
    Evaluator.SetFilterText("Age = 1");
    try {
        Evaluator.Run();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message.find("The Data provider is not assigned"), std::string::npos);
    }
}
