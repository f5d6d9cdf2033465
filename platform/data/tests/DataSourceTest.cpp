// Data sources and links over the in-memory data set: what a source reports,
// DisableControls, the buffer window a wide link sees, the master link of a
// detail data set, circular links, and the field link of a data-aware
// control.
#include "MemDataSet.h"

#include "platform/data/DataLinks.h"

#include <gtest/gtest.h>

using namespace data;
using namespace data::test;

namespace {

std::vector<TColumn> Columns() {
    return {{"id", ftInteger}, {"name", ftString, 10, true}, {"master", ftInteger}};
}

void Fill(TMemDataSet& ds, int n, int master = 0) {
    for (int i = 1; i <= n; ++i)
        ds.AddRow({std::to_string(i), std::string("r").append(std::to_string(i)),
                   std::to_string(master)});
}

std::string Name(TDataSet& ds) {
    return ds.FieldByName("name")->GetAsString();
}

// A link that shows several rows and remembers what it was told.
class TRowsLink : public TDataLink {
public:
    std::vector<std::string> Calls;
    int32_t LastScroll = 0;

protected:
    void ActiveChanged() override { Calls.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { Calls.push_back("changed"); }
    void DataSetScrolled(int32_t Distance) override {
        LastScroll = Distance;
        Calls.push_back("scrolled");
    }
    void EditingChanged() override { Calls.push_back(Editing() ? "editing" : "browsing"); }
    void RecordChanged(TField* Field) override {
        Calls.push_back(Field != nullptr ? "field " + Field->FieldName : "record");
    }
};

} // namespace

TEST(DataSource, ReportsStatesAndChangesOfTheRecord) {
    TMemDataSet ds(Columns());
    Fill(ds, 3);
    TDataSource source;
    std::vector<std::string> log;
    source.OnStateChange = [&](TDataSource& s) {
        log.push_back("state " + std::to_string(s.State()));
    };
    source.OnDataChange = [&](TDataSource&, TField* f) {
        log.push_back(f != nullptr ? "data " + f->FieldName : "data");
    };
    source.SetDataSet(&ds);
    ds.Open();
    EXPECT_EQ(log, (std::vector<std::string>{"state 1", "data"})); // opening shows the record
    log.clear();
    ds.Next();
    ds.Edit();
    ds.FieldByName("name")->SetAsString("x");
    ds.Post();
    EXPECT_EQ(
        log, (std::vector<std::string>{"data", "state 2", "data", "data name", "state 1", "data"}));

    log.clear();
    source.SetEnabled(false);
    ds.Next();
    EXPECT_EQ(log, (std::vector<std::string>{"state 0"}));
    EXPECT_EQ(source.State(), dsInactive);
    source.SetEnabled(true);

    // AutoEdit lets a control start editing through the source.
    source.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    source.AutoEdit = false;
    source.Edit();
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(DataSource, DisableControlsHoldsEverythingBackUntilBalanced) {
    TMemDataSet ds(Columns());
    Fill(ds, 3);
    TDataSource source;
    source.SetDataSet(&ds);
    ds.Open();
    int changes = 0;
    int states = 0;
    source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
    source.OnStateChange = [&](TDataSource&) { ++states; };
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Edit();
    ds.FieldByName("name")->SetAsString("y");
    ds.EnableControls();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(changes, 1); // one change for everything
    EXPECT_EQ(states, 1);  // and the state it ended in
    EXPECT_EQ(source.State(), dsEdit);
}

TEST(DataLink, AWideLinkSeesAWindowOfRecordsAroundTheActiveOne) {
    TMemDataSet ds(Columns());
    Fill(ds, 10);
    TDataSource source;
    source.SetDataSet(&ds);
    TRowsLink grid;
    grid.SetBufferCount(3);
    grid.SetDataSource(&source);
    ds.Open();
    EXPECT_EQ(grid.Calls.front(), "active");
    EXPECT_EQ(grid.RecordCount(), 3);
    EXPECT_EQ(grid.GetActiveRecord(), 0);

    ds.Next();
    ds.Next();
    EXPECT_EQ(grid.GetActiveRecord(), 2);
    grid.Calls.clear();
    ds.Next(); // the window moves on by one row
    EXPECT_EQ(grid.GetActiveRecord(), 2);
    EXPECT_EQ(grid.Calls, (std::vector<std::string>{"scrolled"}));
    EXPECT_EQ(grid.LastScroll, 1);
    EXPECT_EQ(Name(ds), "r4");

    // Reading another row of the window without moving the cursor.
    grid.SetActiveRecord(0);
    EXPECT_EQ(Name(ds), "r2");
    grid.SetActiveRecord(2);
    EXPECT_THROW(grid.SetActiveRecord(3), rtl::EListError);

    ds.Last();
    EXPECT_EQ(grid.GetActiveRecord(), 2);
    EXPECT_EQ(grid.RecordCount(), 3);
    ds.MoveBy(-2);
    EXPECT_EQ(grid.GetActiveRecord(), 0);
    EXPECT_EQ(Name(ds), "r8");

    // Narrowing the window keeps the active record.
    grid.SetBufferCount(1);
    EXPECT_EQ(Name(ds), "r8");
    ds.Next();
    EXPECT_EQ(Name(ds), "r9");
    grid.SetBufferCount(4);
    EXPECT_EQ(Name(ds), "r9");
    EXPECT_EQ(grid.RecordCount(), 4);

    // A post re-reads the window around the record.
    ds.Edit();
    ds.FieldByName("name")->SetAsString("nine");
    ds.Post();
    EXPECT_EQ(Name(ds), "nine");
    grid.SetActiveRecord(grid.GetActiveRecord() - 1);
    EXPECT_EQ(Name(ds), "r8");

    grid.SetDataSource(nullptr);
    EXPECT_EQ(grid.Calls.back(), "inactive");
}

TEST(DataLink, TheMasterLinkMakesTheDetailFollowTheMaster) {
    TMemDataSet master(Columns());
    Fill(master, 2);
    TMemDataSet detail(Columns());
    Fill(detail, 3, 1);
    Fill(detail, 2, 2);
    TDataSource masterSource;
    masterSource.SetDataSet(&master);
    TMasterDataLink link(&detail);
    int disabled = 0;
    link.OnMasterChange = [&] { detail.First(); };
    link.OnMasterDisable = [&] { ++disabled; };
    detail.SetOnFilterRecord([&](TDataSet& d, bool& accept) {
        accept =
            d.FieldByName("master")->GetAsInteger() == master.FieldByName("id")->GetAsInteger();
    });
    detail.SetFiltered(true);
    link.SetFieldNames("id");
    link.SetDataSource(&masterSource);
    detail.MasterSource = &masterSource;
    master.Open();
    detail.Open();
    ASSERT_EQ(link.Fields().size(), 1u);
    EXPECT_EQ(detail.GetRecordCount(), 3);

    // The master moving first posts the detail's pending edit.
    detail.Edit();
    detail.FieldByName("name")->SetAsString("edited");
    master.Next();
    EXPECT_EQ(detail.State(), dsBrowse);
    EXPECT_EQ(detail.GetRecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("master")->GetAsInteger(), 2);
    master.First();
    EXPECT_EQ(Name(detail), "edited");

    master.Close();
    EXPECT_EQ(disabled, 1);
    EXPECT_TRUE(link.Fields().empty());

    link.SetFieldNames("nope");
    EXPECT_THROW(master.Open(), EDatabaseError);
}

TEST(DataLink, CircularLinksAreRefused) {
    TMemDataSet a(Columns()), b(Columns());
    TDataSource sourceA, sourceB;
    sourceB.SetDataSet(&b);
    a.MasterSource = &sourceB;
    b.MasterSource = &sourceA; // b follows sourceA, a follows sourceB
    try {
        sourceA.SetDataSet(&a);
        ADD_FAILURE() << "a cycle was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Circular datalinks are not allowed");
    }
    EXPECT_EQ(sourceA.GetDataSet(), nullptr);
    EXPECT_THROW(sourceA.SetDataSet(&b), EDatabaseError); // b would follow itself
    EXPECT_FALSE(a.IsLinkedTo(&sourceB));
    EXPECT_TRUE(b.IsLinkedTo(&sourceB));
    b.MasterSource = nullptr;
    sourceA.SetDataSet(&b);
    EXPECT_EQ(sourceA.GetDataSet(), &b);
}

TEST(DataLink, AFieldLinkShowsItsFieldAndWritesTheControlsValueBeforeThePost) {
    TMemDataSet ds(Columns());
    Fill(ds, 2);
    TDataSource source;
    source.SetDataSet(&ds);
    TFieldDataLink link;
    std::string shown;
    std::string typed;
    int focus = 0;
    link.OnDataChange = [&] { shown = link.Field() != nullptr ? link.Field()->GetAsString() : ""; };
    link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
    link.OnFocusRequest = [&] { ++focus; };
    link.SetFieldName("name");
    link.SetDataSource(&source);
    EXPECT_EQ(link.Field(), nullptr);
    ds.Open();
    ASSERT_EQ(link.Field(), ds.FieldByName("name"));
    EXPECT_EQ(shown, "r1");
    ds.Next();
    EXPECT_EQ(shown, "r2");

    // The user types: the control starts the edit and keeps the text.
    EXPECT_TRUE(link.Edit());
    typed = "typed";
    link.Modified();
    EXPECT_TRUE(link.IsModified());
    ds.Post(); // asks the control for its value first
    EXPECT_EQ(Name(ds), "typed");
    EXPECT_FALSE(link.IsModified());

    // A required field left empty asks its control to take the focus.
    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(focus, 1);
    ds.Cancel();

    ds.ReadOnly = true;
    EXPECT_FALSE(link.CanModify());
    link.ReadOnly = true;
    EXPECT_FALSE(link.Edit());
    ds.Close();
    EXPECT_EQ(link.Field(), nullptr);
    link.SetFieldName("nope");
    EXPECT_THROW(ds.Open(), EDatabaseError);
}

TEST(DataLink, AControlOnAnEmptyTableInsertsTheFirstRowAndAMovePostsIt) {
    // The settings dialog's road: the user types into a data-aware edit of
    // an empty table, and the dialog commits with Next.
    TMemDataSet settings({{"host", ftString, 50}, {"port", ftInteger}});
    TDataSource source;
    source.SetDataSet(&settings);
    TFieldDataLink host;
    std::string typed;
    host.OnUpdateData = [&] { host.Field()->SetAsString(typed); };
    host.SetFieldName("host");
    host.SetDataSource(&source);
    settings.Open();
    ASSERT_TRUE(host.Edit());
    EXPECT_EQ(settings.State(), dsInsert);
    typed = "chat.example";
    host.Modified();
    settings.Next();
    EXPECT_EQ(settings.State(), dsBrowse);
    ASSERT_EQ(settings.Rows.size(), 1u);
    EXPECT_EQ(settings.FieldByName("host")->GetAsString(), "chat.example");
    EXPECT_TRUE(settings.FieldByName("port")->IsNull());
    EXPECT_EQ(settings.FieldByName("port")->GetAsInteger(), 0);
}
