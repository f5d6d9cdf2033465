// The table component: key search, index selection by name and by fields,
// definitions read from the stored table, date-time and text values through
// the framework's fields, ranges and master/detail links.
#include "udbTableTestSupport.h"

#include "platform/data/DataSource.h"
#include "platform/data/TypedFields.h"
#include "platform/rtl/DateTime.h"

using namespace udb;
using namespace udbtest;

namespace {

const char* const ShopDescription = R"(
table customers
  custId integer
  name string 20
  city string 20
  index byId custId unique
  index byName name caseinsensitive name
  index byCity city;name
table orders
  orderId autoinc
  custId integer
  item string 30
  index byCust custId
  index byItem item
)";

// A shop database: customers and their orders.
class Shop : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<TUdbDataBase> db;

    void SetUp() override {
        std::string path = folder.Path + "shop.udb";
        CreateUdbDatabase(path, {}, ParseTableDescriptions(ShopDescription));
        db = std::make_unique<TUdbDataBase>();
        db->SetDataBaseName(path);
        db->Open();
    }

    std::unique_ptr<TUdbTable> Customers(const std::string& index = "byId") {
        auto table = OpenTable(*db, "customers", index);
        const std::tuple<int, const char*, const char*> rows[] = {
            {1, "Amy", "Brno"}, {2, "bob", "Praha"}, {3, "Cid", "Praha"}, {4, "dan", "Ostrava"}};
        for (auto [id, name, city] : rows) {
            table->Append();
            table->FieldByName("custId")->SetAsInteger(id);
            table->FieldByName("name")->SetAsString(name);
            table->FieldByName("city")->SetAsString(city);
            table->Post();
        }
        table->First();
        return table;
    }
    std::unique_ptr<TUdbTable> Orders() {
        auto table = OpenTable(*db, "orders", "byCust");
        const std::pair<int, const char*> rows[] = {
            {2, "pen"}, {1, "ink"}, {2, "cup"}, {4, "map"}, {2, "box"}};
        for (auto [id, item] : rows) {
            table->Append();
            table->FieldByName("custId")->SetAsInteger(id);
            table->FieldByName("item")->SetAsString(item);
            table->Post();
        }
        table->First();
        return table;
    }
    static std::string Value(TUdbTable& table, const char* field) {
        return table.FieldByName(field)->GetAsString();
    }
    static std::vector<std::string> Column(TUdbTable& table, const char* field) {
        std::vector<std::string> values;
        for (table.First(); !table.Eof(); table.Next())
            values.push_back(Value(table, field));
        return values;
    }
};

// Counts the scroll events of a data set.
struct ScrollCounter {
    int before = 0, after = 0;
    explicit ScrollCounter(data::TDataSet& set) {
        set.BeforeScroll = [this](data::TDataSet&) { ++before; };
        set.AfterScroll = [this](data::TDataSet&) { ++after; };
    }
};

} // namespace

// ---- SeekKey ----

TEST_F(Shop, SeekKeyFindsExactKeysOnTheLeadingFieldsAndStaysPutOtherwise) {
    auto customers = Customers("byCity");
    customers->Last();
    ScrollCounter scrolls(*customers);

    // Fewer values than key fields: the first row with that city.
    EXPECT_TRUE(customers->SeekKey({"Praha"}));
    EXPECT_EQ(Value(*customers, "name"), "bob");
    EXPECT_EQ(scrolls.before, 1);
    EXPECT_EQ(scrolls.after, 1);
    // Both fields; more values than key fields are ignored.
    EXPECT_TRUE(customers->SeekKey({"Praha", "Cid", "ignored"}));
    EXPECT_EQ(Value(*customers, "custId"), "3");
    // Not there: false, the cursor stays and no scroll event fires.
    for (const std::vector<rtl::TVariant>& key :
         std::vector<std::vector<rtl::TVariant>>{{"Plzen"}, {"Praha", "Zed"}, {"Pra"}}) {
        EXPECT_FALSE(customers->SeekKey(key));
        EXPECT_EQ(Value(*customers, "custId"), "3");
    }
    EXPECT_EQ(scrolls.after, 2);
    customers->Prior(); // the cursor really is where the fields say
    EXPECT_EQ(Value(*customers, "name"), "bob");
}

TEST_F(Shop, SeekKeyComparesTextsByTheIndexRules) {
    auto customers = Customers("byName"); // case-insensitive
    EXPECT_TRUE(customers->SeekKey({"AMY"}));
    EXPECT_EQ(Value(*customers, "custId"), "1");
    customers->SetIndexName("byCity"); // case-sensitive
    EXPECT_FALSE(customers->SeekKey({"praha"}));
    EXPECT_TRUE(customers->SeekKey({"Praha"}));
}

// A nick name longer than the field is no row's nick name, not the one
// that has its first 50 characters.
TEST_F(ChatDatabase, SeekKeyWithATextLongerThanTheFieldFindsNothing) {
    auto db = ChatConnection(path);
    auto users = OpenTable(*db, "users", "nickName");
    std::string full(50, 'n');
    for (const std::string& nick : {std::string("amy"), full}) {
        users->Append();
        users->FieldByName("nickName")->SetAsString(nick);
        users->Post();
    }
    users->First();
    EXPECT_FALSE(users->SeekKey({full + "x"}));
    EXPECT_EQ(users->FieldByName("nickName")->GetAsString(), "amy");
    EXPECT_TRUE(users->SeekKey({full}));
    EXPECT_EQ(users->FieldByName("nickName")->GetAsString(), full);
}

TEST_F(Shop, SeekKeyPostsAPendingEditFirst) {
    auto customers = Customers();
    customers->Edit();
    customers->FieldByName("city")->SetAsString("Zlin");
    EXPECT_TRUE(customers->SeekKey({4}));
    EXPECT_EQ(customers->State(), data::dsBrowse);
    EXPECT_TRUE(customers->SeekKey({1}));
    EXPECT_EQ(Value(*customers, "city"), "Zlin");
}

// ---- the current index ----

TEST_F(Shop, IndexNameSwitchesOrderAndRefusesNamesThatAreNoIndex) {
    auto customers = Customers("byId");
    customers->Last();
    ScrollCounter scrolls(*customers);
    customers->SetIndexName("byId"); // the same name: nothing happens
    EXPECT_EQ(Value(*customers, "custId"), "4");
    EXPECT_EQ(scrolls.after, 0);

    EXPECT_EQ(ErrorCode([&] { customers->SetIndexName("noSuch"); }), 9997);
    EXPECT_EQ(ErrorCode([&] { customers->SetIndexName(""); }), 9997);
    EXPECT_EQ(customers->GetIndexName(), "byId");
    EXPECT_EQ(Column(*customers, "custId"), (std::vector<std::string>{"1", "2", "3", "4"}));

    customers->SetIndexName("BYCITY"); // names compare without regard to case
    EXPECT_EQ(customers->GetIndexName(), "byCity");
    EXPECT_EQ(Value(*customers, "city"), "Brno"); // moved to the first row
    EXPECT_EQ(Column(*customers, "name"), (std::vector<std::string>{"Amy", "dan", "bob", "Cid"}));
    EXPECT_EQ(customers->GetIndexFieldNames(), "city;name");
    EXPECT_EQ(customers->GetIndexField(1)->FieldName, "name");

    // A closed table only keeps the name; a name that is no index opens
    // the table on its first index.
    customers->Close();
    customers->SetIndexName("noSuch");
    EXPECT_EQ(customers->GetIndexName(), "noSuch");
    customers->Open();
    EXPECT_EQ(customers->GetIndexName(), "byId");
}

// The chat's module sets IndexName and then IndexFieldNames while the
// table is closed: the field names win when it opens.
TEST_F(Shop, IndexFieldNamesChooseTheIndexOnThoseFields) {
    TUdbTable orders;
    orders.SetDataBase(db.get());
    orders.SetTableName("orders");
    orders.SetIndexName("byCust");
    orders.SetIndexFieldNames("item");
    EXPECT_EQ(orders.GetIndexName(), "");
    EXPECT_EQ(orders.GetIndexFieldNames(), "item");
    orders.Open();
    EXPECT_EQ(orders.GetIndexName(), "byItem");
    EXPECT_EQ(orders.GetIndexFieldNames(), "item");

    orders.SetIndexFieldNames("custId");
    EXPECT_EQ(orders.GetIndexName(), "byCust");
    EXPECT_EQ(ErrorCode([&] { orders.SetIndexFieldNames("orderId"); }), 9997);
    EXPECT_EQ(orders.GetIndexName(), "byCust");
    orders.SetIndexFieldNames("item");
    orders.SetIndexFieldNames(""); // the order the table opens in
    EXPECT_EQ(orders.GetIndexName(), "byCust");
    // Field names the table has no index for fail the open.
    orders.Close();
    orders.SetIndexFieldNames("orderId");
    EXPECT_EQ(ErrorCode([&] { orders.Open(); }), 9997);
}

TEST_F(Shop, DefinitionsComeFromTheStoredTable) {
    TUdbTable orders;
    orders.SetDataBase(db.get());
    orders.SetTableName("orders");
    orders.FieldDefs().Add("stale", data::ftInteger);
    EXPECT_TRUE(orders.GetStoreDefs()); // a change from outside
    orders.SetStoreDefs(false);
    orders.Open();
    EXPECT_FALSE(orders.GetStoreDefs()); // the table's own refill is none
    std::vector<std::string> names;
    for (int32_t i = 0; i < orders.FieldDefs().Count(); ++i)
        names.push_back(orders.FieldDefs().Items(i)->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"orderId", "custId", "item"}));
    ASSERT_EQ(orders.IndexDefs().Count(), 2);
    EXPECT_EQ(orders.IndexDefs().Items(0)->Name, "byCust");
    EXPECT_EQ(orders.Version, "1.50.03");
}

// ---- values through the fields ----

TEST_F(ChatDatabase, InvalidDateTimesAreRefusedAndFullTextsStayInTheirBuffer) {
    auto db = ChatConnection(path);
    auto messages = OpenTable(*db, "message", "index1");
    messages->Append();
    data::TField* deliver = messages->FieldByName("deliver");
    // Milliseconds before the first day of the calendar: not a date.
    for (double invalid : {-1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(deliver->SetData(&invalid), rtl::Exception);
    EXPECT_TRUE(deliver->IsNull()); // nothing stored, not 30 December 1899
    deliver->SetAsDateTime(rtl::EncodeDate(2024, 2, 29) + 0.5);
    EXPECT_EQ(deliver->GetAsDateTime(), rtl::EncodeDate(2024, 2, 29) + 0.5);

    // A text of the field's full size read into a buffer of its data size.
    data::TField* key = messages->FieldByName("messageKey");
    std::string full(100, 'k');
    key->SetAsString(full);
    std::vector<char> exact(static_cast<size_t>(key->GetDataSize()));
    ASSERT_TRUE(key->GetData(exact.data()));
    EXPECT_EQ(std::string(exact.data()), full);
    messages->Post();
    ASSERT_TRUE(key->GetData(exact.data()));
    EXPECT_EQ(std::string(exact.data()), full);
}

// ---- ranges and master/detail ----

TEST_F(Shop, RangesCoverTheLeadingKeyFields) {
    auto customers = Customers("byCity");
    customers->SetRange({"Brno"}, {"Praha"}); // the second field open at both ends
    EXPECT_EQ(Column(*customers, "name"), (std::vector<std::string>{"Amy", "dan", "bob", "Cid"}));
    customers->SetRange({"Praha"}, {"Praha"});
    EXPECT_EQ(Column(*customers, "name"), (std::vector<std::string>{"bob", "Cid"}));
    EXPECT_EQ(customers->GetRecordCount(), 2);
    customers->SetRange({"Praha", "Cid"}, {"Praha"});
    EXPECT_EQ(Column(*customers, "name"), std::vector<std::string>{"Cid"});
    customers->SetRange({"Praha"}, {"Brno"}); // start above the end: empty
    EXPECT_TRUE(customers->IsEmpty());
    EXPECT_EQ(customers->GetRecordCount(), 0);
    customers->CancelRange();
    EXPECT_EQ(customers->GetRecordCount(), 4);
    // A new index drops the range.
    customers->SetRange({"Praha"}, {"Praha"});
    customers->SetIndexName("byId");
    EXPECT_EQ(customers->GetRecordCount(), 4);
}

TEST_F(Shop, ADetailFollowsItsMasterAndNewRowsTakeTheMasterKey) {
    auto customers = Customers();
    auto orders = Orders();
    data::TDataSource source;
    source.SetDataSet(customers.get());
    orders->SetMasterSource(&source);
    orders->SetMasterFields("custId");
    EXPECT_EQ(Column(*orders, "item"), std::vector<std::string>{"ink"}); // customer 1

    EXPECT_TRUE(customers->SeekKey({2}));
    EXPECT_EQ(Column(*orders, "item"), (std::vector<std::string>{"pen", "cup", "box"}));
    customers->Next(); // customer 3 has none
    EXPECT_TRUE(orders->IsEmpty());
    orders->Append();
    orders->FieldByName("item")->SetAsString("hat");
    EXPECT_EQ(Value(*orders, "custId"), "3");
    orders->Post();
    EXPECT_EQ(Column(*orders, "item"), std::vector<std::string>{"hat"});

    std::vector<data::TField*> masters, details;
    orders->GetDetailLinkFields(masters, details);
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters[0], customers->FieldByName("custId"));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0], orders->FieldByName("custId"));

    // A master that follows its detail is refused.
    data::TDataSource detailSource;
    detailSource.SetDataSet(orders.get());
    try {
        customers->SetMasterSource(&detailSource);
        ADD_FAILURE() << "a circular link was accepted";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(e.Message.find("Circular datalinks are not allowed"), std::string::npos);
    }
    // More master fields than the detail's index has: a new row fails.
    orders->SetMasterFields("custId;name");
    try {
        orders->Append();
        ADD_FAILURE() << "a new row took more master fields than index fields";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(e.Message.find("Master-detail error"), std::string::npos);
        EXPECT_NE(e.Message.find(" is not a valid index field for this index"), std::string::npos);
    }
    // The link ends: every order shows again.
    orders->SetMasterSource(nullptr);
    EXPECT_EQ(orders->GetRecordCount(), 6);
}

// ---- Locate, Lookup and the framework's searches ----

TEST_F(Shop, LocateFindsTheFirstMatchInTheOrderOfTheIndexItSearches) {
    auto customers = Customers("byId");
    ScrollCounter scrolls(*customers);
    // byCity leads with city: the first Praha row by name.
    EXPECT_TRUE(customers->Locate("city", "Praha", {}));
    EXPECT_EQ(Value(*customers, "name"), "bob");
    EXPECT_EQ(customers->GetIndexName(), "byId"); // the order stays
    customers->Next();                            // on in the table's own order
    EXPECT_EQ(Value(*customers, "custId"), "3");
    EXPECT_TRUE(customers->Locate("city;name", rtl::VarArrayOf({"Praha", "Cid"}), {}));
    EXPECT_EQ(Value(*customers, "custId"), "3");
    EXPECT_EQ(scrolls.after, 3);

    // Not found: the cursor stays, no AfterScroll.
    EXPECT_FALSE(customers->Locate("city", "Plzen", {}));
    EXPECT_FALSE(customers->Locate("city;name", rtl::VarArrayOf({"Praha", "Dan"}), {}));
    EXPECT_EQ(Value(*customers, "custId"), "3");
    EXPECT_EQ(scrolls.after, 3);

    // Options: case and partial values.
    EXPECT_FALSE(customers->Locate("name", "AMY", {}));
    EXPECT_TRUE(customers->Locate("name", "AMY", {data::loCaseInsensitive}));
    EXPECT_EQ(Value(*customers, "custId"), "1");
    EXPECT_TRUE(customers->Locate("city", "Ost", {data::loPartialKey}));
    EXPECT_EQ(Value(*customers, "name"), "dan");
    EXPECT_TRUE(customers->Locate("name;city", rtl::VarArrayOf({"B", "P"}),
                                  {data::loPartialKey, data::loCaseInsensitive}));
    EXPECT_EQ(Value(*customers, "custId"), "2");
    // A field that no index leads with: the whole table is scanned.
    auto orders = Orders();
    EXPECT_TRUE(orders->Locate("orderId", 4, {}));
    EXPECT_EQ(Value(*orders, "item"), "map");
}

// A partial value matches the values that begin with it, not the shorter
// ones it begins with.
TEST_F(Shop, APartialValueDoesNotMatchAShorterOne) {
    auto customers = Customers("byId");
    customers->Append();
    customers->FieldByName("custId")->SetAsInteger(5);
    customers->FieldByName("name")->SetAsString("Amyas");
    customers->Post();
    EXPECT_TRUE(customers->Locate("name", "Amya", {data::loPartialKey}));
    EXPECT_EQ(Value(*customers, "custId"), "5");
    customers->SetIndexName("byCity"); // now scanned, not searched by name
    EXPECT_TRUE(customers->Locate("name", "Amya", {data::loPartialKey}));
    EXPECT_EQ(Value(*customers, "custId"), "5");
}

// An index that ignores case keeps "Bob" and "bob" side by side in the order
// they were added: a case-sensitive search must look at both.
TEST_F(Shop, ACaseSensitiveLocateFindsEveryCaseOfAnIndexThatIgnoresCase) {
    auto customers = OpenTable(*db, "customers", "byName");
    int id = 0;
    for (const char* name : {"BOB", "Bob", "bob"}) {
        customers->Append();
        customers->FieldByName("custId")->SetAsInteger(++id);
        customers->FieldByName("name")->SetAsString(name);
        customers->Post();
    }
    for (auto [name, expected] :
         {std::pair{"bob", "3"}, std::pair{"Bob", "2"}, std::pair{"BOB", "1"}}) {
        EXPECT_TRUE(customers->Locate("name", name, {})) << name;
        EXPECT_EQ(Value(*customers, "custId"), expected) << name;
    }
    EXPECT_FALSE(customers->Locate("name", "boB", {}));
}

TEST_F(Shop, LocateAndLookupStayWithinTheRange) {
    auto customers = Customers("byCity");
    customers->SetRange({"Praha"}, {"Praha"});
    EXPECT_FALSE(customers->Locate("custId", 1, {})); // Brno: outside
    EXPECT_TRUE(customers->Locate("custId", 3, {}));
    EXPECT_TRUE(customers->Locate("name", "bob", {}));
    EXPECT_TRUE(customers->Lookup("custId", 4, "name").IsNull());
    EXPECT_EQ(rtl::VarToStr(customers->Lookup("custId", 2, "name")), "bob");
}

TEST_F(Shop, LookupAnswersValuesWithoutMoving) {
    auto customers = Customers("byId");
    customers->Last();
    ScrollCounter scrolls(*customers);
    rtl::TVariant found = customers->Lookup("name", "Cid", "custId;city");
    ASSERT_TRUE(found.IsArray());
    EXPECT_EQ(rtl::VarToInt(rtl::VarArrayGet(found, 0)), 3);
    EXPECT_EQ(rtl::VarToStr(rtl::VarArrayGet(found, 1)), "Praha");
    EXPECT_EQ(rtl::VarToStr(customers->Lookup("custId", 1, "name")), "Amy");
    EXPECT_TRUE(customers->Lookup("custId", 9, "name").IsNull());
    EXPECT_EQ(Value(*customers, "custId"), "4");
    EXPECT_EQ(scrolls.before + scrolls.after, 0);
    customers->Prior(); // the cursor really stayed
    EXPECT_EQ(Value(*customers, "custId"), "3");

    // Calculated fields are computed for the row found.
    customers->Close();
    auto calc = std::make_unique<data::TStringField>();
    calc->FieldName = "label";
    calc->FieldKind = data::fkCalculated;
    calc->SetSize(30);
    for (int32_t i = 0; i < customers->FieldDefs().Count(); ++i)
        customers->Fields().Add(customers->FieldDefs().Items(i)->CreateField());
    customers->Fields().Add(std::move(calc));
    customers->OnCalcFields = [](data::TDataSet& set) {
        set.FieldByName("label")->SetAsString(set.FieldByName("name")->GetAsString() + "@" +
                                              set.FieldByName("city")->GetAsString());
    };
    customers->Open();
    EXPECT_EQ(rtl::VarToStr(customers->Lookup("custId", 4, "label")), "dan@Ostrava");
    EXPECT_EQ(ErrorCode([&] { customers->Locate("label", "x", {}); }), 10000);
}

TEST_F(Shop, FindFirstAndFindNextMoveAndSetFound) {
    auto customers = Customers("byId");
    customers->Last();
    EXPECT_TRUE(customers->FindFirst());
    EXPECT_TRUE(customers->Found());
    EXPECT_EQ(Value(*customers, "custId"), "1");
    EXPECT_TRUE(customers->FindNext());
    EXPECT_EQ(Value(*customers, "custId"), "2");
    EXPECT_TRUE(customers->FindLast());
    EXPECT_EQ(Value(*customers, "custId"), "4");
    EXPECT_FALSE(customers->FindNext());
    EXPECT_FALSE(customers->Found());
    EXPECT_EQ(Value(*customers, "custId"), "4");
    EXPECT_TRUE(customers->FindPrior());
    EXPECT_EQ(Value(*customers, "custId"), "3");
}

// An appended row that sorts before the last one is the current row once
// posted, so an edit that follows changes it, not the last row.
TEST_F(Shop, APostedAppendIsTheCurrentRow) {
    auto customers = Customers("byId");
    customers->Append();
    customers->FieldByName("custId")->SetAsInteger(0);
    customers->FieldByName("name")->SetAsString("Abe");
    customers->Post();
    EXPECT_EQ(Value(*customers, "name"), "Abe");
    customers->Edit();
    customers->FieldByName("city")->SetAsString("Jihlava");
    customers->Post();
    EXPECT_EQ(Column(*customers, "city"),
              (std::vector<std::string>{"Jihlava", "Brno", "Praha", "Praha", "Ostrava"}));
}

// The framework's searches go by the filter event even on a table that is
// not filtered, and leave it unfiltered.
TEST_F(Shop, FindFirstAndFindNextFollowTheFilterOfAnUnfilteredTable) {
    auto customers = Customers("byId");
    customers->SetOnFilterRecord([](data::TDataSet& set, bool& accept) {
        accept = set.FieldByName("city")->GetAsString() == "Praha";
    });
    EXPECT_TRUE(customers->FindFirst());
    EXPECT_EQ(Value(*customers, "custId"), "2");
    EXPECT_TRUE(customers->FindNext());
    EXPECT_EQ(Value(*customers, "custId"), "3");
    EXPECT_FALSE(customers->FindNext());
    EXPECT_TRUE(customers->FindLast());
    EXPECT_EQ(Value(*customers, "custId"), "3");
    EXPECT_FALSE(customers->GetFiltered());
    EXPECT_EQ(customers->GetRecordCount(), 4);
    customers->Next();
    EXPECT_EQ(Value(*customers, "custId"), "4");
}

// A connection that goes away closes its tables and leaves them without one.
TEST_F(Shop, TablesOutliveTheirConnectionClosed) {
    auto customers = Customers();
    db.reset();
    EXPECT_FALSE(customers->GetActive());
    EXPECT_EQ(customers->GetDataBase(), nullptr);
    EXPECT_EQ(ErrorCode([&] { customers->Open(); }), 10112);
}
