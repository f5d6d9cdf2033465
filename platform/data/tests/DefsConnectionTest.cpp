// Field and index definitions, and the connection base with its clients.
#include "MemDataSet.h"

#include "platform/data/CustomConnection.h"
#include "platform/data/TypedFields.h"

#include <gtest/gtest.h>

using namespace data;
using namespace data::test;

namespace {

// Counts what its definitions tell it.
class TDefsDataSet : public TMemDataSet {
public:
    // Made with this data set as its owner, so adding an index definition also reaches DefChanged
    // below and counts in Changes, just as a field definition does.
    TIndexDefs IndexDefs{this};
    int Changes = 0;
    int IndexUpdates = 0;
    bool ConnectionGone = false;

    // Assigns rather than latches, so a later notification with another operation would set the
    // flag back to false. The component is not looked at.
    void Notification(rtl::TComponent&, TOperation Operation) override {
        ConnectionGone = Operation == opRemove;
    }

protected:
    void DefChanged(rtl::TPersistent*) override { ++Changes; }
    // Reached through IndexDefs.Update(). Clearing first makes the definitions a replacement:
    // whatever was added by hand gives way to the single byName entry.
    void UpdateIndexDefs() override {
        ++IndexUpdates;
        IndexDefs.Clear();
        IndexDefs.Add("byName", "name", {ixUnique});
    }
};

// Turns a thrown error into its text so that a test can compare it in one line. An action that
// does not throw yields "no error", which then fails the comparison; exceptions not derived from
// rtl::Exception pass through.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return "no error";
}

} // namespace

TEST(FieldDefs, DefinitionsAreNumberedFoundByNameAndMadeIntoFields) {
    TDefsDataSet ds;
    ds.Name = "T";
    TFieldDefs& defs = ds.FieldDefs();
    defs.Add("id", ftAutoInc);
    defs.Add("nickName", ftString, 50, true);
    defs.Add("note", ftMemo);
    EXPECT_EQ(ds.Changes, 3);
    // Items counts from 0 and FieldNo from 1, so the second definition has index 1 and number 2.
    EXPECT_EQ(defs.Items(1)->FieldNo, 2);
    EXPECT_EQ(defs.IndexOf("NICKNAME"), 1);
    EXPECT_EQ(defs.IndexOf("none"), -1);
    // Names are compared without regard to case, so ID collides with id. The prefix "T: " is the
    // data set's Name.
    EXPECT_EQ(Message([&] { defs.Add("ID", ftInteger); }), "T: Duplicate field name 'ID'");
    EXPECT_EQ(Message([&] { defs.Find("none"); }), "T: Field 'none' not found");

    std::unique_ptr<TField> field = defs.Find("nickname")->CreateField();
    EXPECT_EQ(field->ClassName(), "TStringField");
    EXPECT_EQ(field->FieldName, "nickName");
    EXPECT_EQ(field->GetSize(), 50);
    EXPECT_TRUE(field->Required);

    TFieldDefs copy;
    copy.Assign(defs);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Items(1)->Size, 50);

    // A definition of this type is accepted; the missing field class shows up only when
    // CreateField is called.
    defs.Add("odd", ftBCD);
    EXPECT_EQ(Message([&] { defs.Find("odd")->CreateField(); }),
              "Field 'odd' is of an unknown type");
    defs.Clear();
    // The count stood at 3 after the first adds. The refused duplicate, the added odd and the
    // clearing of four definitions together account for the other five.
    EXPECT_EQ(ds.Changes, 8);
}

TEST(FieldDefs, PersistentFieldsMustMatchTheirDefinitions) {
    TMemDataSet ds({{"count", ftInteger}, {"id", ftAutoInc}});
    auto count = std::make_unique<TStringField>();
    count->FieldName = "count";
    // A field added before opening keeps InternalOpen from creating default fields, so binding has
    // to match this one against the definition of the same name.
    ds.Fields().Add(std::move(count));
    EXPECT_EQ(Message([&] { ds.Open(); }),
              "Type mismatch for field 'count', expecting: String actual: Integer");
    EXPECT_FALSE(ds.GetActive());

    // An integer field may stand for an auto-increment column.
    TMemDataSet numbered({{"id", ftAutoInc}});
    auto id = std::make_unique<TIntegerField>();
    id->FieldName = "id";
    numbered.Fields().Add(std::move(id));
    numbered.Open();
    EXPECT_EQ(numbered.FieldByName("id")->FieldNo, 1);

    TMemDataSet missing({{"id", ftInteger}});
    auto other = std::make_unique<TIntegerField>();
    other->FieldName = "other";
    missing.Fields().Add(std::move(other));
    EXPECT_EQ(Message([&] { missing.Open(); }), "Field 'other' not found");
}

TEST(IndexDefs, IndexesAreFoundByNameAndByTheirFields) {
    TDefsDataSet ds;
    TIndexDefs& defs = ds.IndexDefs;
    defs.Add("index1", "messageKey", {});
    defs.Add("index2", "deliver", {ixDescending});
    defs.Add("pair", "nickName;deliver", {ixUnique});
    defs.Add("nick", "NICKNAME", {ixCaseInsensitive});
    EXPECT_EQ(ds.Changes, 4);
    EXPECT_EQ(Message([&] { defs.Add("Index1", "x", {}); }), "Duplicate index name 'Index1'");
    EXPECT_EQ(Message([&] { defs.Find("none"); }), "Index 'none' not found");
    EXPECT_TRUE(defs.Find("INDEX2")->Options.Contains(ixDescending));

    // Exactly the fields first, else the first index that begins with them.
    EXPECT_EQ(defs.GetIndexForFields("nickname", false)->Name, "nick");
    EXPECT_EQ(defs.GetIndexForFields("nickName; deliver", false)->Name, "pair");
    EXPECT_EQ(defs.GetIndexForFields("nickName", true)->Name, "nick");
    // With true, an index must have ixCaseInsensitive to qualify. The field messageKey has index1,
    // which lacks the option, so the result is null.
    EXPECT_EQ(defs.GetIndexForFields("messageKey", true), nullptr);
    // The order of the fields counts: pair starts with nickName, so it cannot serve a request that
    // starts with deliver.
    EXPECT_EQ(defs.GetIndexForFields("deliver;nickName", false), nullptr);
    // Differs from GetIndexForFields in that it raises an error where that one returns null.
    EXPECT_EQ(defs.FindIndexForFields("deliver")->Name, "index2");
    EXPECT_EQ(Message([&] { defs.FindIndexForFields("content"); }),
              "No index for fields 'content'");

    defs.Update();
    EXPECT_EQ(ds.IndexUpdates, 1);
    EXPECT_EQ(defs.Count(), 1);
    EXPECT_EQ(defs.Items(0)->Name, "byName");
}

namespace {

// A connection that closes its data sets when it disconnects, as the
// database does.
class TTestConnection : public TCustomConnection {
public:
    // Not owned. It must be set before connecting, since DoConnect writes through it unchecked.
    std::vector<std::string>* Log = nullptr;
    bool FailConnect = false;

    // Disconnects here because DoDisconnect is virtual: once this destructor has finished, the
    // base could no longer reach the override or connected_.
    ~TTestConnection() override { SetConnected(false); }
    bool GetConnected() const override { return connected_; }

protected:
    void DoConnect() override {
        // Throws before the log entry and before connected_ changes, so a failed connect leaves
        // both as they were.
        if (FailConnect) throw EDatabaseError("cannot connect");
        Log->push_back("DoConnect");
        connected_ = true;
    }
    void DoDisconnect() override {
        Log->push_back("DoDisconnect");
        // Walks the list by index, which relies on Close leaving the data sets registered.
        for (int32_t i = 0; i < DataSetCount(); ++i)
            GetDataSet(i)->Close();
        connected_ = false;
    }

private:
    bool connected_ = false;
};

} // namespace

TEST(CustomConnection, ConnectingAndDisconnectingTellTheEventsAndTheClients) {
    std::vector<std::string> log;
    // Declared outside the block so that it outlives the connection and can be asked afterwards
    // what it was told.
    auto ds = std::make_unique<TDefsDataSet>();
    {
        TTestConnection db;
        db.Log = &log;
        auto record = [&](const char* name) {
            // The name is captured by value because the returned handler outlives the call to
            // record; the log is captured by reference so that all handlers write to one list.
            return [&log, name](TCustomConnection&) { log.push_back(name); };
        };
        db.BeforeConnect = record("BeforeConnect");
        db.AfterConnect = record("AfterConnect");
        db.BeforeDisconnect = record("BeforeDisconnect");
        db.AfterDisconnect = record("AfterDisconnect");
        db.RegisterClient(ds.get(), [&](TCustomConnection&, bool connecting) {
            log.push_back(connecting ? "client connected" : "client disconnecting");
        });
        TDataSource other;
        // A data source is a client too, but DataSetCount and GetDataSet cover data sets alone, so
        // the count stays at 1.
        db.RegisterClient(&other);
        EXPECT_EQ(db.DataSetCount(), 1);
        EXPECT_EQ(db.GetDataSet(0), ds.get());
        EXPECT_THROW(db.GetDataSet(1), rtl::EListError);

        db.Open();
        EXPECT_TRUE(db.GetConnected());
        ds->Open();
        db.Close();
        EXPECT_FALSE(ds->GetActive());
        // Clients hear of a connect after DoConnect and of a disconnect before DoDisconnect, so in
        // both cases they are called while the connection is up.
        EXPECT_EQ(log, (std::vector<std::string>{"BeforeConnect", "DoConnect", "client connected",
                                                 "AfterConnect", "BeforeDisconnect",
                                                 "client disconnecting", "DoDisconnect",
                                                 "AfterDisconnect"}));
        db.UnRegisterClient(&other);

        // A connection set up while loading connects at Loaded; a failed
        // connect stays disconnected.
        log.clear();
        db.BeginLoading();
        // During loading the request is only remembered, hence GetConnected is still false until
        // Loaded carries it out.
        db.SetConnected(true);
        EXPECT_FALSE(db.GetConnected());
        db.Loaded();
        EXPECT_TRUE(db.GetConnected());
        db.Close();
        db.FailConnect = true;
        EXPECT_THROW(db.Open(), EDatabaseError);
        EXPECT_FALSE(db.GetConnected());
        // Neither closing nor a failed connect counts as removal; the flag changes when the
        // connection is destroyed at the end of this block.
        EXPECT_FALSE(ds->ConnectionGone);
    }
    // The connection went away: its data sets are told.
    EXPECT_TRUE(ds->ConnectionGone);

    // A data set that goes first leaves no client behind.
    TTestConnection db;
    db.Log = &log;
    auto gone = std::make_unique<TDefsDataSet>();
    db.RegisterClient(gone.get());
    // Destroying the data set must take it off the client list, or the connection would keep a
    // pointer to a dead object.
    gone.reset();
    EXPECT_EQ(db.DataSetCount(), 0);
}
