// Ranges, master/detail links, Locate and Lookup over a few thousand random
// rows, answered by the engine and by the sqlite3 command-line tool over the
// same rows. The database sorts by bytes (soASCII), as SQLite does; names
// are letters only, so ignoring case means the same in both. Rows with
// equal keys follow in the order they were added: the rowid order.
#include "udbTableTestSupport.h"

#include "platform/data/DataSource.h"

#include <fstream>
#include <random>
#include <sstream>

using namespace udb;
using namespace udbtest;

namespace {

// An index line gives the name, the key fields and then options; an option names the field it
// applies to, so byName ignores case in name and byAge sorts age downwards.
const char* const PeopleDescription = R"(
table people
  id integer
  name string 12
  city string 8
  age integer
  index byId id unique
  index byCityName city;name
  index byName name caseinsensitive name
  index byAge age descending age
table visits
  visitId autoinc
  personId integer
  place string 8
  index byPerson personId
)";

constexpr int PeopleCount = 3000;
constexpr int VisitCount = 6000;

// One question asked of both: the engine's answer, one line per value.
struct TQuery {
    std::string Sql;
    // Collected when the question is queued, long before sqlite3 runs, so the rows must not change
    // after SetUp().
    std::vector<std::string> Ours;
};

class SqliteAgreement : public ::testing::Test {
protected:
    TempFolder folder;
    // Declared before the tables and after the folder, so that on destruction the tables go first,
    // then the connection, then the folder with the files.
    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> people, visits;
    // The fixed seed repeats the same rows and questions on each run with one standard library.
    // Other libraries may draw differently from the distributions, which does no harm because no
    // expected answer is written down.
    std::mt19937 random{20240501};
    std::vector<std::string> cities{"Aa",    "Bb",    "Brno",  "Cheb", "Kolin", "Most",
                                    "Opava", "Praha", "Tabor", "Usti", "Zlin",  "Znojmo"};
    std::ostringstream script;
    std::vector<TQuery> queries;

    void SetUp() override {
        // Skipping in SetUp() also keeps the test body from running, so the tables left null here
        // are not used.
        if (std::system("sqlite3 -version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "the sqlite3 tool is not installed";
        TUdbCreateOptions options;
        options.SortOrder = soASCII;
        std::string path = folder.Path + "people.udb";
        CreateUdbDatabase(path, options, ParseTableDescriptions(PeopleDescription));
        db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        db->Open();
        people = OpenTable(*db, "people", "byId");
        visits = OpenTable(*db, "visits", "byPerson");
        // people declares no primary key, so rowid follows the order of insertion while id is
        // shuffled. In visits the INTEGER PRIMARY KEY is the rowid itself: SQLite numbers the rows
        // 1, 2, 3 as the engine's autoinc does. One transaction spares a commit for each of the
        // 9000 rows.
        script << "CREATE TABLE people(id INTEGER, name TEXT, city TEXT, age INTEGER);\n"
                  "CREATE TABLE visits(visitId INTEGER PRIMARY KEY, personId INTEGER, "
                  "place TEXT);\nBEGIN;\n";
        FillPeople();
        FillVisits();
        script << "COMMIT;\n";
    }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // One to four letters out of four give 4 + 16 + 64 + 256 = 340 possible names for 3000 rows,
    // so equal names and names differing only in case are frequent.
    std::string Name() {
        static const char letters[] = "abAB";
        std::string name(static_cast<size_t>(Between(1, 4)), ' ');
        for (char& c : name)
            c = letters[Between(0, 3)];
        return name;
    }
    std::string City() { return cities[static_cast<size_t>(Between(0, 11))]; }

    void FillPeople() {
        std::vector<int> ids(PeopleCount);
        for (int i = 0; i < PeopleCount; ++i)
            ids[static_cast<size_t>(i)] = i + 1;
        // Without the shuffle, id order and insertion order would be the same, and a wrong order
        // among equal keys would not show.
        std::shuffle(ids.begin(), ids.end(), random);
        for (int id : ids) {
            std::string name = Name(), city = City();
            int age = Between(0, 99);
            people->Append();
            people->FieldByName("id")->SetAsInteger(id);
            people->FieldByName("name")->SetAsString(name);
            people->FieldByName("city")->SetAsString(city);
            people->FieldByName("age")->SetAsInteger(age);
            people->Post();
            script << "INSERT INTO people VALUES(" << id << ",'" << name << "','" << city << "',"
                   << age << ");\n";
        }
    }
    void FillVisits() {
        for (int i = 0; i < VisitCount; ++i) {
            int person = Between(1, PeopleCount + 200); // some people have none
            std::string place = City();
            visits->Append();
            visits->FieldByName("personId")->SetAsInteger(person);
            visits->FieldByName("place")->SetAsString(place);
            visits->Post();
            script << "INSERT INTO visits(personId, place) VALUES(" << person << ",'" << place
                   << "');\n";
        }
    }

    // Walks the table in its current index and range, and leaves the cursor at the end.
    static std::vector<std::string> Ids(TUdbTable& table, const char* field) {
        std::vector<std::string> ids;
        for (table.First(); !table.Eof(); table.Next())
            ids.push_back(table.FieldByName(field)->GetAsString());
        return ids;
    }
    // The id of the row Locate found, or nothing.
    std::vector<std::string> Located(const std::string& fields, const rtl::TVariant& values,
                                     data::TLocateOptions options) {
        if (!people->Locate(fields, values, options)) return {};
        return {people->FieldByName("id")->GetAsString()};
    }

    // Runs every query through sqlite3 and compares the answers.
    void CompareWithSqlite() {
        // An empty answer prints nothing, so a marker line such as #17 goes before each one. No
        // value in the tables starts with #.
        for (size_t i = 0; i < queries.size(); ++i)
            script << "SELECT '#" << i << "';\n" << queries[i].Sql << ";\n";
        std::string scriptFile = folder.Path + "script.sql", outFile = folder.Path + "out.txt";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before sqlite3 reads it.
        std::ofstream(scriptFile) << script.str();
        std::string command =
            "sqlite3 '" + folder.Path + "people.sqlite' < '" + scriptFile + "' > '" + outFile + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<std::vector<std::string>> answers;
        std::ifstream out(outFile);
        for (std::string line; std::getline(out, line);) {
            if (!line.empty() && line[0] == '#')
                answers.emplace_back();
            else if (!answers.empty())
                answers.back().push_back(line);
        }
        ASSERT_EQ(answers.size(), queries.size());
        // Most questions have rows to compare, not only empty answers.
        size_t answered = 0;
        for (const TQuery& query : queries)
            answered += query.Ours.empty() ? 0 : 1;
        // The test queues 215 questions, and 215 * 2 / 3 is 143 in whole numbers, so at least 144
        // need rows.
        EXPECT_GT(answered, queries.size() * 2 / 3);
        for (size_t i = 0; i < queries.size(); ++i)
            EXPECT_EQ(queries[i].Ours, answers[i]) << queries[i].Sql;
    }
};

// Does not double quotes inside the text; the callers pass letters, at times with a % added.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

} // namespace

TEST_F(SqliteAgreement, RangesMasterDetailLocateAndLookupGiveTheSameRows) {
    // Ranges on the first field of a two-field index, some empty.
    people->SetIndexName("byCityName");
    for (int i = 0; i < 12; ++i) {
        std::string low = City(), high = City();
        // Both bounds are included, as with >= and <=. The cities are drawn separately, so a pair
        // such as Praha to Brno is an empty range on both sides.
        people->SetRange({low}, {high});
        queries.push_back({"SELECT id FROM people WHERE city >= " + Quote(low) +
                               " AND city <= " + Quote(high) + " ORDER BY city, name, rowid",
                           Ids(*people, "id")});
    }
    // On both fields.
    for (int i = 0; i < 12; ++i) {
        std::string city = City(), low = Name(), high = Name();
        people->SetRange({city, low}, {city, high});
        queries.push_back({"SELECT id FROM people WHERE city = " + Quote(city) + " AND name >= " +
                               Quote(low) + " AND name <= " + Quote(high) + " ORDER BY name, rowid",
                           Ids(*people, "id")});
    }
    // A descending index: the range runs from the higher age down.
    people->SetIndexName("byAge");
    for (int i = 0; i < 6; ++i) {
        int high = Between(0, 99), low = Between(0, 99);
        // Only the age is descending: rows of equal age still follow in insertion order.
        people->SetRange({high}, {low});
        queries.push_back({"SELECT id FROM people WHERE age <= " + std::to_string(high) +
                               " AND age >= " + std::to_string(low) + " ORDER BY age DESC, rowid",
                           Ids(*people, "id")});
    }
    people->CancelRange();

    // The visits of a person, through the master link.
    people->SetIndexName("byId");
    data::TDataSource source;
    source.SetDataSet(people.get());
    visits->SetMasterSource(&source);
    visits->SetMasterFields("id");
    for (int i = 0; i < 25; ++i) {
        int id = Between(1, PeopleCount);
        // Ids 1 to 3000 all exist, so the seek must succeed. It moves the master, and visits then
        // shows just the rows with that personId.
        ASSERT_TRUE(people->SeekKey({id}));
        queries.push_back({"SELECT visitId FROM visits WHERE personId = " + std::to_string(id) +
                               " ORDER BY rowid",
                           Ids(*visits, "visitId")});
    }
    // source is local while visits belongs to the fixture, so the link ends before source is
    // destroyed.
    visits->SetMasterSource(nullptr);

    // Locate: each finds the first match in the order of the index it
    // searches (byName ignores case; byCityName and byAge as above).
    for (int i = 0; i < 20; ++i) {
        std::string name = Name(), city = City();
        int age = Between(0, 99);
        // An exact match in an index that ignores case: ab and AB lie together there, and the
        // engine has to pass over the wrong one.
        queries.push_back({"SELECT id FROM people WHERE name = " + Quote(name) +
                               " ORDER BY name COLLATE NOCASE, rowid LIMIT 1",
                           Located("name", name, {})});
        queries.push_back({"SELECT id FROM people WHERE name = " + Quote(name) +
                               " COLLATE NOCASE ORDER BY name COLLATE NOCASE, rowid LIMIT 1",
                           Located("name", name, {data::loCaseInsensitive})});
        // LIKE ignores case for ASCII letters by default, which matches the two options together.
        queries.push_back({"SELECT id FROM people WHERE name LIKE " + Quote(name + "%") +
                               " ORDER BY name COLLATE NOCASE, rowid LIMIT 1",
                           Located("name", name, {data::loCaseInsensitive, data::loPartialKey})});
        queries.push_back({"SELECT id FROM people WHERE city = " + Quote(city) +
                               " AND name = " + Quote(name) + " ORDER BY rowid LIMIT 1",
                           Located("city;name", rtl::VarArrayOf({city, name}), {})});
        // Rowid order holds in byAge, where rows of one age lie as inserted; byCityName would put
        // the smallest name first.
        queries.push_back({"SELECT id FROM people WHERE age = " + std::to_string(age) +
                               " AND city = " + Quote(city) + " ORDER BY rowid LIMIT 1",
                           Located("age;city", rtl::VarArrayOf({age, city}), {})});
        std::string prefix = city.substr(0, 2);
        queries.push_back({"SELECT id FROM people WHERE substr(city, 1, 2) = " + Quote(prefix) +
                               " ORDER BY city, name, rowid LIMIT 1",
                           Located("city", prefix, {data::loPartialKey})});
    }
    // Locate within a range, searched in another index.
    people->SetIndexName("byCityName");
    for (int i = 0; i < 10; ++i) {
        std::string low = City(), high = City();
        int age = Between(0, 99);
        // The range belongs to byCityName, but the answer is expected in byAge order, with rows
        // outside the cities skipped.
        people->SetRange({low}, {high});
        queries.push_back({"SELECT id FROM people WHERE age = " + std::to_string(age) +
                               " AND city >= " + Quote(low) + " AND city <= " + Quote(high) +
                               " ORDER BY rowid LIMIT 1",
                           Located("age", age, {})});
    }
    // Lookup keeps to the current range, so it has to go first.
    people->CancelRange();

    // Lookup by the unique id, some of them missing.
    for (int i = 0; i < 30; ++i) {
        int id = Between(1, PeopleCount + 100);
        rtl::TVariant found = people->Lookup("id", id, "name;city;age");
        std::vector<std::string> ours;
        // Null adds no line, like a SELECT without rows. The values are joined with |, the tool's
        // default column separator.
        if (!found.IsNull())
            ours.push_back(rtl::VarToStr(rtl::VarArrayGet(found, 0)) + "|" +
                           rtl::VarToStr(rtl::VarArrayGet(found, 1)) + "|" +
                           rtl::VarToStr(rtl::VarArrayGet(found, 2)));
        queries.push_back(
            {"SELECT name, city, age FROM people WHERE id = " + std::to_string(id), ours});
    }
    CompareWithSqlite();
}
