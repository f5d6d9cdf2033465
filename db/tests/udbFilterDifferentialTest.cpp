// Table filters against the sqlite3 command-line tool: random tables (texts,
// integers, floats and dates, with and without nulls) and random filters,
// answered by filtered engine tables, once with an index on every column
// and once without indexes, and by sqlite3 over the same rows, must give
// the same rows. Each filter is written twice from one random tree: in the
// engine's filter language and in SQL.
//
// Known differences of the two languages, and how they are kept apart:
//  - Null: the engine orders Null below every value and compares it like
//    one (Null = Null, Null < 1, NOT (x LIKE p) for a null x); SQL's
//    comparisons with NULL are unknown. The SQL text spells the engine's
//    rule out with IS, IS NOT and coalesce, so both answer definitely.
//  - LIKE ignores ASCII case in SQLite unless case_sensitive_like is on.
//  - "/" divides integers as integers in SQLite; the SQL text divides reals.
//    A division by zero is Null in both.
//  - "||" binds tighter than "+" in SQL: every operation is parenthesised.
//  - Texts in the ANSI sort order follow the Czech collation; the database
//    here sorts by bytes (soASCII), as SQLite does.
// Left out of the generator:
//  - comparisons of texts with numbers or dates (the engine converts to the
//    field's type, SQLite by column affinity) and arithmetic on dates (SQLite
//    has no date type: dates are ISO texts there);
//  - a "*" at the end of a text constant (the engine's partial comparison);
//  - a sign before anything but a number literal (the engine signs only
//    literals), NOT NOT, chained comparisons and concatenations inside
//    UPPER and LOWER (their operand takes "+" only in the engine);
//  - NULL, TRUE and FALSE literals, and NULL inside IN lists.
#include "udbTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

using namespace udb;
using namespace udbtest;

namespace {

const char* const SampleDescription = R"(
table plain
  id integer
  t string 6
  u string 6
  i integer
  j integer
  f float
  d date
table indexed
  id integer
  t string 6
  u string 6
  i integer
  j integer
  f float
  d date
  index byT t
  index byU u
  index byI i
  index byJ j
  index byF f descending f
  index byD d
)";

enum TKind { kText, kNumber, kDate };

struct TColumn {
    const char* Name;
    TKind Kind;
    bool Whole; // an integer column
};

const TColumn Columns[] = {{"t", kText, false},  {"u", kText, false},   {"i", kNumber, true},
                           {"j", kNumber, true}, {"f", kNumber, false}, {"d", kDate, false}};

// One expression in both languages.
struct TExpr {
    std::string Ours, Sql;
};

std::string DateText(double day) {
    rtl::TDateTimeParts parts = rtl::DecodeDateTime(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return text;
}

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

class TGenerator {
public:
    explicit TGenerator(uint32_t seed) : random_(seed) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    // Values of the columns; letters, an upper-case one and "_" make texts
    // whose byte order, case and LIKE wildcards all matter.
    std::string Text() {
        static const char letters[] = "abcA_";
        std::string text(static_cast<size_t>(Between(0, 3)), ' ');
        for (char& c : text)
            c = letters[Between(0, 4)];
        return text;
    }
    int Whole() { return Between(-12, 12); }
    double Quarter() { return Between(-40, 40) / 4.0; } // exact in binary
    double Day() { return rtl::EncodeDate(2021, 3, 1) + Between(0, 40); }

    TExpr Filter() { return Boolean(3); }

private:
    static TExpr Same(const std::string& text) { return {text, text}; }
    const TColumn& ColumnOf(TKind kind) {
        for (;;) {
            const TColumn& column = Columns[Between(0, 5)];
            if (column.Kind == kind) return column;
        }
    }

    TExpr Boolean(int depth) {
        if (depth <= 0 || Chance(35)) return Predicate();
        switch (Between(0, 2)) {
        case 0: {
            TExpr a = Boolean(depth - 1), b = Boolean(depth - 1);
            return {"(" + a.Ours + " AND " + b.Ours + ")", "(" + a.Sql + " AND " + b.Sql + ")"};
        }
        case 1: {
            TExpr a = Boolean(depth - 1), b = Boolean(depth - 1);
            return {"(" + a.Ours + " OR " + b.Ours + ")", "(" + a.Sql + " OR " + b.Sql + ")"};
        }
        default: {
            TExpr a = Boolean(depth - 1);
            return {"NOT (" + a.Ours + ")", "NOT (" + a.Sql + ")"};
        }
        }
    }

    // The engine's comparison, with Null the lowest value, in SQL.
    static TExpr Compare(const TExpr& a, const std::string& op, const TExpr& b) {
        const std::string x = a.Sql, y = b.Sql;
        std::string sql;
        if (op == "=")
            sql = "(" + x + " IS " + y + ")";
        else if (op == "<>")
            sql = "(" + x + " IS NOT " + y + ")";
        else if (op == "<")
            sql = "coalesce(" + x + " < " + y + ", " + x + " IS NULL AND " + y + " IS NOT NULL)";
        else if (op == "<=")
            sql = "coalesce(" + x + " <= " + y + ", " + x + " IS NULL)";
        else if (op == ">")
            sql = "coalesce(" + x + " > " + y + ", " + y + " IS NULL AND " + x + " IS NOT NULL)";
        else
            sql = "coalesce(" + x + " >= " + y + ", " + y + " IS NULL)";
        return {"(" + a.Ours + " " + op + " " + b.Ours + ")", sql};
    }
    std::string Operator() {
        static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        return ops[Between(0, 5)];
    }

    TExpr Constant(TKind kind) {
        switch (kind) {
        case kText:
            return Same("'" + Text() + "'");
        case kNumber:
            return Same(Chance(50) ? std::to_string(Whole()) : NumberText(Quarter()));
        default:
            return Same("'" + DateText(Day()) + "'");
        }
    }
    TExpr ColumnExpr(TKind kind) { return Same(ColumnOf(kind).Name); }

    TExpr Number(int depth) {
        if (depth <= 0 || Chance(55)) return Chance(65) ? ColumnExpr(kNumber) : Constant(kNumber);
        TExpr a = Number(depth - 1), b = Number(depth - 1);
        static const char* const ops[] = {"+", "-", "*", "/"};
        const std::string op = ops[Between(0, 3)];
        if (op == "/")
            return {"(" + a.Ours + " / " + b.Ours + ")",
                    "(CAST(" + a.Sql + " AS REAL) / " + b.Sql + ")"};
        return {"(" + a.Ours + " " + op + " " + b.Ours + ")",
                "(" + a.Sql + " " + op + " " + b.Sql + ")"};
    }

    TExpr TextExpr(int depth) {
        if (depth <= 0 || Chance(60)) return Chance(65) ? ColumnExpr(kText) : Constant(kText);
        if (Chance(50)) {
            TExpr a = TextExpr(depth - 1), b = TextExpr(depth - 1);
            return {"(" + a.Ours + " || " + b.Ours + ")", "(" + a.Sql + " || " + b.Sql + ")"};
        }
        const std::string column = ColumnOf(kText).Name;
        return Same((Chance(50) ? "UPPER(" : "LOWER(") + column + ")");
    }

    TExpr Predicate() {
        switch (Between(0, 9)) {
        case 0:
        case 1: { // mostly a column against a constant, which indexes answer
            TExpr a = Chance(75) ? ColumnExpr(kNumber) : Number(2);
            TExpr b = Chance(75) ? Constant(kNumber) : Number(2);
            return Chance(20) ? Compare(b, Operator(), a) : Compare(a, Operator(), b);
        }
        case 2:
        case 3: {
            TExpr a = Chance(75) ? ColumnExpr(kText) : TextExpr(2);
            TExpr b = Chance(75) ? Constant(kText) : TextExpr(2);
            return Compare(a, Operator(), b);
        }
        case 4: {
            TExpr b = Chance(80) ? Constant(kDate) : ColumnExpr(kDate);
            return Chance(20) ? Compare(b, Operator(), ColumnExpr(kDate))
                              : Compare(ColumnExpr(kDate), Operator(), b);
        }
        case 5: {
            const std::string column = Columns[Between(0, 5)].Name;
            const bool negated = Chance(40);
            return Same(column + (negated ? " IS NOT NULL" : " IS NULL"));
        }
        case 6:
            return Like();
        case 7:
            return In();
        default:
            return Range();
        }
    }

    TExpr Like() {
        // Literal letters, wildcards and escaped wildcards.
        std::string pattern;
        const bool escaped = Chance(30);
        for (int n = Between(0, 4); n > 0; --n) {
            switch (Between(0, 5)) {
            case 0:
                pattern += '%';
                break;
            case 1:
                pattern += '_';
                break;
            case 2:
                if (escaped) {
                    pattern += Chance(50) ? "!_" : "!%";
                    break;
                }
                [[fallthrough]];
            default:
                pattern += "abcA"[Between(0, 3)];
            }
        }
        const std::string operand = Chance(80) ? ColumnOf(kText).Name : TextExpr(1).Ours;
        const std::string escape = escaped ? " ESCAPE '!'" : "";
        const bool negated = Chance(30);
        const std::string like = (negated ? " NOT LIKE '" : " LIKE '") + pattern + "'" + escape;
        return {operand + like, "coalesce(" + operand + like + ", 0)"};
    }

    TExpr In() {
        const TColumn& column = Columns[Between(0, 5)];
        std::string items;
        for (int n = Between(1, 4); n > 0; --n)
            items += (items.empty() ? "" : ", ") + Constant(column.Kind).Ours;
        const bool negated = Chance(30);
        const std::string sql = std::string("coalesce(") + column.Name + " IN (" + items + "), 0)";
        return {std::string(column.Name) + (negated ? " NOT IN (" : " IN (") + items + ")",
                negated ? "NOT " + sql : sql};
    }

    TExpr Range() {
        const TColumn& column = Columns[Between(0, 5)];
        TExpr x = Same(column.Name), low = Constant(column.Kind), high = Constant(column.Kind);
        const bool negated = Chance(30);
        const std::string ours = std::string(column.Name) +
                                 (negated ? " NOT BETWEEN " : " BETWEEN ") + low.Ours + " AND " +
                                 high.Ours;
        if (negated)
            return {ours,
                    "(" + Compare(x, "<", low).Sql + " OR " + Compare(x, ">", high).Sql + ")"};
        return {ours, "(" + Compare(x, ">=", low).Sql + " AND " + Compare(x, "<=", high).Sql + ")"};
    }

    std::mt19937 random_;
};

struct TQuestion {
    std::string Filter;
    std::string Sql;
    std::vector<int32_t> Plain, Indexed; // the engine's answers, by id
};

class FilterDifferential : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> plain, indexed;

    void SetUp() override {
        if (std::system("sqlite3 -version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "the sqlite3 tool is not installed";
        TUdbCreateOptions options;
        options.SortOrder = soASCII;
        const std::string path = folder.Path + "sample.udb";
        CreateUdbDatabase(path, options, ParseTableDescriptions(SampleDescription));
        db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        db->Open();
        plain = OpenTable(*db, "plain");
        indexed = OpenTable(*db, "indexed");
    }

    // Fills both tables with the same random rows and answers the SQL that
    // makes them in sqlite3, from the values the engine stored.
    std::string Fill(TGenerator& random, int rows, int nullPercent) {
        for (int id = 1; id <= rows; ++id) {
            const std::string t = random.Text(), u = random.Text();
            const int i = random.Whole(), j = random.Whole();
            const double f = random.Quarter(), d = random.Day();
            std::vector<bool> null(6);
            for (size_t c = 0; c < null.size(); ++c)
                null[c] = random.Chance(nullPercent);
            for (TUdbTable* table : {plain.get(), indexed.get()}) {
                table->Append();
                table->FieldByName("id")->SetAsInteger(id);
                if (!null[0]) table->FieldByName("t")->SetAsString(t);
                if (!null[1]) table->FieldByName("u")->SetAsString(u);
                if (!null[2]) table->FieldByName("i")->SetAsInteger(i);
                if (!null[3]) table->FieldByName("j")->SetAsInteger(j);
                if (!null[4]) table->FieldByName("f")->SetAsFloat(f);
                if (!null[5]) table->FieldByName("d")->SetAsDateTime(d);
                table->Post();
            }
        }
        std::ostringstream sql;
        sql << "PRAGMA case_sensitive_like = ON;\n"
               "CREATE TABLE sample(id INTEGER, t TEXT, u TEXT, i INTEGER, j INTEGER, f REAL, "
               "d TEXT);\nBEGIN;\n";
        for (plain->First(); !plain->Eof(); plain->Next()) {
            sql << "INSERT INTO sample VALUES(" << plain->FieldByName("id")->GetAsInteger();
            for (const TColumn& column : Columns) {
                data::TField* field = plain->FieldByName(column.Name);
                sql << ", ";
                if (field->IsNull())
                    sql << "NULL";
                else if (column.Kind == kText)
                    sql << "'" << field->GetAsString() << "'";
                else if (column.Kind == kDate)
                    sql << "'" << DateText(field->GetAsDateTime()) << "'";
                else if (column.Whole)
                    sql << field->GetAsInteger();
                else
                    sql << NumberText(field->GetAsFloat());
            }
            sql << ");\n";
        }
        sql << "COMMIT;\n";
        return sql.str();
    }

    // The ids a filtered table shows, sorted; its count must agree.
    static std::vector<int32_t> Shown(TUdbTable& table, const std::string& filter) {
        table.SetFilterText(filter);
        table.SetFiltered(true);
        std::vector<int32_t> ids;
        for (table.First(); !table.Eof(); table.Next())
            ids.push_back(table.FieldByName("id")->GetAsInteger());
        EXPECT_EQ(table.GetRecordCount(), static_cast<int32_t>(ids.size())) << filter;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // sqlite3's answers to each question, in order.
    std::vector<std::vector<int32_t>> AskSqlite(const std::string& setup,
                                                const std::vector<TQuestion>& questions) {
        std::ostringstream script;
        script << setup;
        for (size_t q = 0; q < questions.size(); ++q)
            script << "SELECT '#" << q << "';\nSELECT id FROM sample WHERE " << questions[q].Sql
                   << " ORDER BY id;\n";
        const std::string scriptFile = folder.Path + "script.sql",
                          outFile = folder.Path + "out.txt";
        std::ofstream(scriptFile) << script.str();
        const std::string command = "sqlite3 -batch '" + folder.Path + "sample.sqlite' < '" +
                                    scriptFile + "' > '" + outFile + "' 2>&1";
        std::vector<std::vector<int32_t>> answers;
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "sqlite3 failed";
            return answers;
        }
        std::ifstream out(outFile);
        for (std::string line; std::getline(out, line);) {
            if (!line.empty() && line[0] == '#')
                answers.emplace_back();
            else if (!answers.empty())
                answers.back().push_back(std::stoi(line));
        }
        return answers;
    }
};

} // namespace

TEST_F(FilterDifferential, EngineWithAndWithoutIndexesAgreesWithSqlite) {
    struct TSample {
        uint32_t Seed;
        int Rows;
        int NullPercent;
        const char* CurrentIndex; // the indexed table's order
    };
    const TSample samples[] = {
        {20240611, 40, 0, "byT"},
        {20240612, 50, 20, "byF"},
        {20240613, 45, 35, "byD"},
        {20240614, 60, 10, "byI"},
    };
    const int filtersPerSample = 80;
    int answered = 0, asked = 0;
    for (const TSample& sample : samples) {
        SCOPED_TRACE("seed " + std::to_string(sample.Seed));
        plain->SetFiltered(false);
        indexed->SetFiltered(false);
        plain->EmptyTable();
        indexed->EmptyTable();
        indexed->SetIndexName(sample.CurrentIndex);
        TGenerator random(sample.Seed);
        const std::string setup = Fill(random, sample.Rows, sample.NullPercent);
        std::remove((folder.Path + "sample.sqlite").c_str());

        std::vector<TQuestion> questions;
        for (int n = 0; n < filtersPerSample; ++n) {
            TExpr filter = random.Filter();
            questions.push_back({filter.Ours, filter.Sql, Shown(*plain, filter.Ours),
                                 Shown(*indexed, filter.Ours)});
        }
        const std::vector<std::vector<int32_t>> answers = AskSqlite(setup, questions);
        ASSERT_EQ(answers.size(), questions.size());
        for (size_t q = 0; q < questions.size(); ++q) {
            const TQuestion& question = questions[q];
            EXPECT_EQ(question.Plain, answers[q])
                << "without indexes: " << question.Filter << "\n  SQL: " << question.Sql;
            EXPECT_EQ(question.Indexed, answers[q])
                << "with indexes: " << question.Filter << "\n  SQL: " << question.Sql;
            ++asked;
            if (!answers[q].empty() && answers[q].size() < static_cast<size_t>(sample.Rows))
                ++answered;
        }
    }
    // Most filters select some rows but not all, so they tell rows apart.
    EXPECT_GT(answered, asked / 2);
}
