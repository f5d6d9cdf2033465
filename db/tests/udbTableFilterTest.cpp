// Filtered tables: Filter, Filtered, FilterOptions and OnFilterRecord on
// TUdbTable, the moves, counts and record numbers under a filter, and the
// filter kept in step with changes made here and by another connection.
#include "udbTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <cstdio>
#include <cstring>
#include <functional>

using namespace udb;
using namespace udbtest;

namespace {

using Names = std::vector<std::string>;

const char* const PeopleDescription = R"(
table people
  id autoinc
  name string 20
  age integer
  note memo
  pic blob
  index byName name
  index byAge age
)";

// Seven people in name order; dan has no age.
class FilteredTables : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "people.udb";
    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> people;

    void SetUp() override {
        CreateUdbDatabase(path, {}, ParseTableDescriptions(PeopleDescription));
        db = Connect();
        people = OpenTable(*db, "people");
        const std::pair<const char*, int> rows[] = {{"cid", 41}, {"ann", 30}, {"gus", 50},
                                                    {"bob", 25}, {"eve", 35}, {"fay", 22},
                                                    {"dan", -1}};
        for (const auto& [name, age] : rows)
            Add(*people, name, age);
    }

    std::unique_ptr<TUdbDataBase> Connect() {
        auto connection = std::make_unique<TUdbDataBase>();
        connection->SetDataBaseName(path);
        connection->SetLockRetryMaximum(2);
        connection->SetLockRetryInterval(10);
        connection->Open();
        return connection;
    }

    static void Add(TUdbTable& table, const std::string& name, int age) {
        table.Append();
        table.FieldByName("name")->SetAsString(name);
        if (age >= 0) table.FieldByName("age")->SetAsInteger(age);
        table.Post();
    }
    static void Filter(TUdbTable& table, const std::string& text) {
        table.SetFilterText(text);
        table.SetFiltered(true);
    }
    // The names from the first record on, and the same walked back from the
    // last, so both directions are checked.
    static Names Shown(TUdbTable& table) {
        Names names, backwards;
        for (table.First(); !table.Eof(); table.Next())
            names.push_back(table.FieldByName("name")->GetAsString());
        for (table.Last(); !table.Bof(); table.Prior())
            backwards.insert(backwards.begin(), table.FieldByName("name")->GetAsString());
        EXPECT_EQ(names, backwards);
        return names;
    }
    static std::string Current(TUdbTable& table) {
        return table.FieldByName("name")->GetAsString();
    }
    static void Goto(TUdbTable& table, const std::string& name) {
        for (table.First(); !table.Eof(); table.Next())
            if (Current(table) == name) return;
        FAIL() << name << " not shown";
    }
};

} // namespace

TEST_F(FilteredTables, OnlyAcceptedRowsShowWithTheirIndexPositions) {
    Filter(*people, "age > 28");
    EXPECT_EQ(Shown(*people), (Names{"ann", "cid", "eve", "gus"}));
    EXPECT_EQ(people->GetRecordCount(), 4);
    EXPECT_FALSE(people->IsSequenced());
    std::vector<int32_t> recNos;
    for (people->First(); !people->Eof(); people->Next())
        recNos.push_back(people->GetRecNo());
    EXPECT_EQ(recNos, (std::vector<int32_t>{1, 3, 5, 7}));

    people->SetRecNo(5);
    EXPECT_EQ(Current(*people), "eve");
    people->SetRecNo(2); // bob: rejected, so no record has that number here
    EXPECT_EQ(Current(*people), "eve");
    people->SetRecNo(8);
    EXPECT_EQ(Current(*people), "eve");

    // Another index: its order and its positions.
    people->SetIndexName("byAge");
    EXPECT_EQ(Shown(*people), (Names{"ann", "eve", "cid", "gus"}));
    people->First();
    EXPECT_EQ(people->GetRecNo(), 4);

    people->SetFiltered(false);
    EXPECT_EQ(Shown(*people).size(), 7u);
    EXPECT_EQ(people->GetRecordCount(), 7);
    EXPECT_TRUE(people->IsSequenced());
}

// Rows an index answers are shown in the current index's order with their
// places in it, whether the filter's index is the current one, another one,
// or both are read (so some places are known from the walk and the others
// are looked up).
TEST_F(FilteredTables, RowsAnIndexAnswersKeepTheirPlacesInTheCurrentIndex) {
    for (int i = 0; i < 200; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "p%03d", i);
        Add(*people, name, i * 37 % 200);
    }
    struct Case {
        const char* filter;
        std::function<bool(const std::string& name, int age)> passes;
    };
    const Case cases[] = {
        {"name >= 'p050' and name < 'p060'",
         [](const std::string& n, int) { return n >= "p050" && n < "p060"; }},
        {"age > 190", [](const std::string&, int a) { return a > 190; }},
        {"name < 'p004' or age > 195",
         [](const std::string& n, int a) { return n < "p004" || a > 195; }},
        {"age >= 30 and age < 40 and name > 'p100'",
         [](const std::string& n, int a) { return a >= 30 && a < 40 && n > "p100"; }},
    };
    using Places = std::vector<std::pair<std::string, int32_t>>;
    for (const char* index : {"byName", "byAge"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(index) + ": " + c.filter);
            people->SetFiltered(false);
            people->SetIndexName(index);
            Places expected, shown;
            for (people->First(); !people->Eof(); people->Next()) {
                // dan has no age: no condition on age takes him.
                const data::TField& age = *people->FieldByName("age");
                if (c.passes(Current(*people), age.IsNull() ? -1 : age.GetAsInteger()))
                    expected.emplace_back(Current(*people), people->GetRecNo());
            }
            Filter(*people, c.filter);
            for (people->First(); !people->Eof(); people->Next())
                shown.emplace_back(Current(*people), people->GetRecNo());
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(people->GetRecordCount(), int32_t(expected.size()));
        }
}

TEST_F(FilteredTables, AFilterSetWhileClosedAppliesAtOpen) {
    people->Close();
    Filter(*people, "age < 30"); // a missing age orders below every age
    people->Open();
    EXPECT_EQ(Shown(*people), (Names{"bob", "dan", "fay"}));

    people->Close();
    people->SetFilterText("age <");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { people->Open(); }, &message), 10051);
    EXPECT_NE(message.find("Expression incorrectly terminated"), std::string::npos) << message;
    EXPECT_FALSE(people->GetActive());
    people->SetFilterText("age > 49");
    people->Open();
    EXPECT_EQ(Shown(*people), Names{"gus"});
}

TEST_F(FilteredTables, AFilterThatDoesNotParseKeepsTheOneInForce) {
    Filter(*people, "age > 28");
    const std::pair<const char*, const char*> bad[] = {
        {"age >", "Expression incorrectly terminated"},
        {"other.age > 1", "Table and/or field not found (other.age)"},
        {"size > 1", "Field not found"},
        {"age > 1; name = 'x'", "Expression incorrectly terminated"},
    };
    for (const auto& [badText, error] : bad) {
        const std::string text = badText; // a lambda may not capture a binding
        std::string message;
        EXPECT_EQ(ErrorCode([&] { people->SetFilterText(text); }, &message), 10051) << text;
        EXPECT_NE(message.find(error), std::string::npos) << message;
        EXPECT_EQ(people->GetFilter(), "age > 28");
        EXPECT_EQ(Shown(*people), (Names{"ann", "cid", "eve", "gus"}));
    }
}

TEST_F(FilteredTables, PrefixesUnderTheCzechOrder) {
    // "ch" is a letter of its own that sorts after "h": no range of the
    // name index from "c" holds every name that begins with "c".
    Add(*people, "chad", 33);
    Add(*people, "hana", 34);
    Filter(*people, "name LIKE 'c%'");
    EXPECT_EQ(Shown(*people), (Names{"cid", "chad"}));
    people->SetFilterText("name = 'c*'");
    EXPECT_EQ(Shown(*people), (Names{"cid", "chad"}));
    people->SetFilterText("name >= 'c' AND name < 'd'");
    EXPECT_EQ(Shown(*people), Names{"cid"});
}

TEST_F(FilteredTables, NamesQualifiedByTheTableAndTheFilterOptions) {
    Filter(*people, "people.age > 40 AND PEOPLE.name <> 'x'");
    EXPECT_EQ(Shown(*people), (Names{"cid", "gus"}));

    people->SetFilterText("name = 'EVE'");
    EXPECT_EQ(Shown(*people), Names{});
    people->SetFilterOptions({data::foCaseInsensitive});
    EXPECT_EQ(Shown(*people), Names{"eve"});

    people->SetFilterOptions({});
    people->SetFilterText("name = 'e*'");
    EXPECT_EQ(Shown(*people), Names{"eve"});
    people->SetFilterOptions({data::foNoPartialCompare});
    EXPECT_EQ(Shown(*people), Names{});
}

TEST_F(FilteredTables, OnFilterRecordDecidesWithTheFilterText) {
    std::string seen;
    // Only the event: it decides for every row, reading the row's fields.
    people->SetOnFilterRecord([&](data::TDataSet& table, bool& accept) {
        std::string name = table.FieldByName("name")->GetAsString();
        seen += name[0];
        accept = name.find('a') != std::string::npos;
    });
    people->SetFiltered(true);
    EXPECT_EQ(Shown(*people), (Names{"ann", "dan", "fay"}));
    EXPECT_EQ(people->GetRecordCount(), 3);
    EXPECT_FALSE(seen.empty());

    // With a text as well: both must accept.
    people->SetFilterText("age > 20");
    EXPECT_EQ(Shown(*people), (Names{"ann", "fay"}));

    // A failing event leaves the record as the event left it.
    people->SetOnFilterRecord([](data::TDataSet& table, bool& accept) {
        std::string name = table.FieldByName("name")->GetAsString();
        if (name == "bob") accept = false;
        if (name == "bob" || name == "eve") throw rtl::Exception("event failed");
    });
    EXPECT_EQ(Shown(*people), (Names{"ann", "cid", "eve", "fay", "gus"}));

    people->SetOnFilterRecord([](data::TDataSet&, bool& accept) { accept = false; });
    people->First();
    EXPECT_TRUE(people->Bof() && people->Eof());
    EXPECT_EQ(people->GetRecordCount(), 0);
}

TEST_F(FilteredTables, AChangedRowStaysCurrentUntilTheNextMove) {
    Filter(*people, "age > 28");
    Goto(*people, "cid");
    people->Edit();
    people->FieldByName("age")->SetAsInteger(10);
    people->Post();
    EXPECT_EQ(Current(*people), "cid");
    people->Next();
    EXPECT_EQ(Current(*people), "eve");
    EXPECT_EQ(Shown(*people), (Names{"ann", "eve", "gus"}));

    Add(*people, "hal", 60);
    EXPECT_EQ(Current(*people), "hal");
    Add(*people, "ivy", 5);
    EXPECT_EQ(Current(*people), "ivy");
    EXPECT_EQ(Shown(*people), (Names{"ann", "eve", "gus", "hal"}));

    Goto(*people, "eve");
    people->Delete();
    EXPECT_EQ(Current(*people), "gus");
    EXPECT_EQ(Shown(*people), (Names{"ann", "gus", "hal"}));
    EXPECT_EQ(people->GetRecordCount(), 3);
}

TEST_F(FilteredTables, AnotherConnectionsChangesShowAtTheNextLook) {
    Filter(*people, "age > 28");
    EXPECT_EQ(Shown(*people).size(), 4u);
    auto other = Connect();
    auto theirs = OpenTable(*other, "people");
    Add(*theirs, "abe", 70);
    Goto(*theirs, "eve");
    theirs->Delete();

    EXPECT_EQ(people->GetRecordCount(), 4);
    EXPECT_EQ(Shown(*people), (Names{"abe", "ann", "cid", "gus"}));

    // The current row goes: the next move goes on from where it was.
    Goto(*people, "cid");
    Goto(*theirs, "cid");
    theirs->Delete();
    people->Next();
    EXPECT_EQ(Current(*people), "gus");
    people->Prior();
    EXPECT_EQ(Current(*people), "ann");
}

TEST_F(FilteredTables, ARangeLimitsTheCandidates) {
    people->SetIndexName("byAge");
    Filter(*people, "name <> 'eve'");
    // Ages 25 to 41: bob, ann, eve and cid.
    const int32_t age = 2; // the physical field of age
    for (int32_t end = 0; end < 2; ++end) {
        int32_t value = end == 0 ? 25 : 41;
        people->DataSetSetFieldDataToRecBuf(age, 4, people->RangeBuf[end].data(), &value, false);
    }
    people->ApplyRange(true);
    people->First();
    EXPECT_EQ(Shown(*people), (Names{"bob", "ann", "cid"}));
    std::vector<int32_t> recNos;
    for (people->First(); !people->Eof(); people->Next())
        recNos.push_back(people->GetRecNo());
    EXPECT_EQ(recNos, (std::vector<int32_t>{1, 2, 4})); // positions within the range

    people->ApplyRange(false);
    people->First();
    EXPECT_EQ(Shown(*people), (Names{"dan", "fay", "bob", "ann", "cid", "gus"}));
}

TEST_F(FilteredTables, SearchesLandOnAcceptedRows) {
    Filter(*people, "age > 28"); // ann, cid, eve, gus
    struct Case {
        const char* key;
        int32_t mode;
        const char* found; // "" when the search fails
    };
    const Case cases[] = {
        {"bob", fmEqual, ""},      {"cid", fmEqual, "cid"},       {"bob", fmGreaterOrEqual, "cid"},
        {"cid", fmGreater, "eve"}, {"bob", fmLessOrEqual, "ann"}, {"eve", fmLess, "cid"},
        {"fay", fmNearest, "gus"}, {"zed", fmNearest, "gus"},     {"ann", fmLess, ""},
        {"gus", fmGreater, ""},
    };
    const int32_t name = 1; // the physical field of name
    TSearchModifier byName; // the name alone, not the hidden record identifier
    byName.KeyFieldCount = 1;
    byName.Active = true;
    for (const Case& c : cases) {
        people->ClearRecord(people->RecBuf.data());
        people->DataSetSetFieldDataToRecBuf(name, static_cast<int32_t>(std::strlen(c.key)),
                                            people->RecBuf.data(), c.key, false);
        const bool found = people->Search(c.mode, "byName", &byName);
        EXPECT_EQ(found, *c.found != '\0') << c.key << " " << c.mode;
        if (!found || !*c.found) continue;
        char shown[32] = {};
        bool isNull;
        people->DataSetGetFieldDataFromRecBuf(name, isNull, shown, people->RecBuf.data());
        EXPECT_STREQ(shown, c.found) << c.key << " " << c.mode;
    }

    // A bookmark of a row the filter rejects cannot be gone to.
    people->SetFiltered(false);
    Goto(*people, "bob");
    data::TBookmark bob = people->GetBookmark();
    people->SetFiltered(true);
    EXPECT_EQ(ErrorCode([&] { people->GotoBookmark(bob); }), UDBERR_INVALIDBOOKMARK);
}

TEST_F(FilteredTables, LocateAndLookupFindOnlyAcceptedRows) {
    Add(*people, "bob", 60); // a second bob, old enough, whom the event rejects
    Add(*people, "boz", 65);
    Filter(*people, "age > 28");
    people->SetOnFilterRecord([](data::TDataSet& table, bool& accept) {
        accept = table.FieldByName("age")->GetAsInteger() != 60;
    });
    EXPECT_FALSE(people->Locate("name", "bob", {}));
    // The event read rows while Locate held its values: they are still "bo".
    EXPECT_TRUE(people->Locate("name", "bo", {data::loPartialKey}));
    EXPECT_EQ(Current(*people), "boz");
    EXPECT_FALSE(people->Locate("name", "fay", {}));
    EXPECT_EQ(Current(*people), "boz");
    EXPECT_TRUE(people->Lookup("name", "fay", "age").IsNull());
    EXPECT_EQ(rtl::VarToStr(people->Lookup("name", "cid", "age")), "41");
}

TEST_F(FilteredTables, MemosAndTheTablesCounterInFilters) {
    Goto(*people, "eve");
    people->Edit();
    people->FieldByName("note")->SetAsString("likes red apples");
    people->Post();
    Filter(*people, "note LIKE '%red%' OR note IS NULL AND age > 45");
    EXPECT_EQ(Shown(*people), (Names{"eve", "gus"}));
    people->SetFilterText("id = IDENT_CURRENT(people)");
    EXPECT_EQ(Shown(*people), Names{"dan"});
    Add(*people, "kim", 33); // the filter runs again while the post holds its lock
    EXPECT_EQ(Shown(*people), Names{"kim"});
    people->SetFilterText("IDENT_CURRENT(nosuch) = 0 AND age = 22");
    EXPECT_EQ(Shown(*people), Names{"fay"});
}

TEST_F(FilteredTables, EmptyingKeepsTheFilterOnTheNewIndexes) {
    Filter(*people, "age > 28");
    people->EmptyTable();
    EXPECT_EQ(people->GetRecordCount(), 0);
    for (int age : {40, 10, 50})
        Add(*people, std::to_string(age).append("p"), age);
    EXPECT_EQ(Shown(*people), (Names{"40p", "50p"}));
}

TEST_F(FilteredTables, APostIsNotReportedFailedWhenTheFilterCannotReadTheNewRow) {
    // Blob values cannot be read as values: a filter on them fails (10000).
    std::string message;
    people->SetFilterText("CHAR_LENGTH(pic) > 0");
    EXPECT_EQ(ErrorCode([&] { people->SetFiltered(true); }), 10000);
    EXPECT_FALSE(people->GetFiltered());

    people->EmptyTable();
    people->SetFiltered(true); // nothing to read yet
    Add(*people, "new", 1);    // stored once; the filter lets nothing pass
    EXPECT_EQ(people->GetRecordCount(), 0);
    people->First();
    EXPECT_TRUE(people->Eof());
    people->SetFiltered(false);
    EXPECT_EQ(Shown(*people), Names{"new"});
}
