// The data set's behaviours end to end over the in-memory data set: moves
// and their ends, the editing cycle with its resyncs, bookmarks, events in
// order, error texts, error handlers, calculated fields, filters, searching
// by values, blob values and block reads.
#include "MemDataSet.h"

#include "platform/data/TypedFields.h"

#include <gtest/gtest.h>

using namespace data;
using namespace data::test;

namespace {

// Six columns, of which only name has a length limit, 10. Tests rely on these names, on the limit
// (a 12-character text must be refused) and on the number of columns: six here plus one calculated
// field gives the 7 counted further down.
std::vector<TColumn> Columns() {
    return {{"id", ftAutoInc},   {"name", ftString, 10}, {"count", ftInteger},
            {"flag", ftBoolean}, {"at", ftDateTime},     {"note", ftMemo}};
}

// GoogleTest builds a new fixture object for each test, so rows, handlers and flags such as
// ReadOnly set in one test don't reach the next.
class DataSetTest : public testing::Test {
protected:
    // Rows r1 .. rN with count = their number.
    void Fill(int n) {
        // Numbers start at 1, so Fill(3) gives r1, r2 and r3 with counts 1, 2 and 3. Each row gets
        // values for the first three columns only; flag, at and note are not passed.
        for (int i = 1; i <= n; ++i)
            ds.AddRow({"", std::string("r").append(std::to_string(i)), std::to_string(i)});
    }
    std::string Name() { return ds.FieldByName("name")->GetAsString(); }
    // Turns the outcome of an action into text, so that a test can compare the exact message. An
    // action that doesn't throw yields "no error", which then shows up in the failed comparison.
    // Only rtl::Exception and its descendants are caught; another exception type would leave the
    // helper and fail the test.
    std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const rtl::Exception& e) {
            return e.Message;
        }
        return "no error";
    }

    TMemDataSet ds{Columns()};
};

} // namespace

TEST_F(DataSetTest, OpeningShowsTheFirstRecordAndClosingDropsTheDefaultFields) {
    ds.Open();
    // With no records both ends hold at once, and reading a field gives null instead of an error.
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.GetRecordCount(), 0);
    EXPECT_TRUE(ds.FieldByName("name")->IsNull());
    ds.Close();
    // The fields here were made by opening, as none were added by hand, and closing removes them.
    // A field pointer taken from FieldByName must therefore not be used after Close.
    EXPECT_EQ(ds.Fields().Count(), 0);

    Fill(3);
    ds.Open();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(Name(), "r1");
    EXPECT_EQ(ds.GetRecNo(), 1);
    EXPECT_EQ(ds.GetRecordCount(), 3);
}

TEST_F(DataSetTest, MovesStopAtTheEndsAndSetBofAndEof) {
    Fill(5);
    ds.Open();
    // MoveBy returns the distance really moved, which may be less than asked for. Here r1 plus 3
    // is r4, so the full 3 comes back.
    EXPECT_EQ(ds.MoveBy(3), 3);
    EXPECT_EQ(Name(), "r4");
    EXPECT_FALSE(ds.Bof());
    ds.Next();
    EXPECT_EQ(Name(), "r5");
    EXPECT_FALSE(ds.Eof()); // on the last record, not past it
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Name(), "r5");
    // The cursor already stands at the end, so nothing moves and the result is 0.
    EXPECT_EQ(ds.MoveBy(1), 0);
    // Only four records lie before r5, so a request for -10 is cut to -4 and sets Bof.
    EXPECT_EQ(ds.MoveBy(-10), -4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(Name(), "r1");
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(Name(), "r5");
    // Although Eof is set, the cursor is on r5 and not behind it, so one Prior reaches r4.
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(Name(), "r4");
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(Name(), "r1");

    int visited = 0;
    // Eof turns true only when Next fails to leave r5, so the body still runs for the last record
    // and the loop counts 5.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++visited;
    EXPECT_EQ(visited, 5);
}

TEST_F(DataSetTest, AppendEditPostCancelAndDeleteGoThroughTheProtocol) {
    ds.Open();
    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    // The pending new record already counts as content, even though no row has been stored yet.
    EXPECT_FALSE(ds.IsEmpty());
    ds.FieldByName("name")->SetAsString("first");
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    // The post is followed by a resync: the number the data set gave the
    // record shows at once.
    EXPECT_EQ(ds.FieldByName("id")->GetAsInteger(), 1);
    ASSERT_EQ(ds.Rows.size(), 1u);

    ds.Append();
    ds.FieldByName("name")->SetAsString("second");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("id")->GetAsInteger(), 2);

    ds.First();
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName("name")->SetAsString("changed");
    ds.Post();
    EXPECT_EQ(Name(), "changed");
    // Cancel must bring back the value of the last post, "changed", not the one the row was first
    // stored with.
    ds.Edit();
    ds.FieldByName("name")->SetAsString("dropped");
    ds.Cancel();
    EXPECT_EQ(Name(), "changed");
    EXPECT_EQ(ds.State(), dsBrowse);

    ds.Delete(); // the following record becomes current
    EXPECT_EQ(Name(), "second");
    EXPECT_EQ(ds.Rows.size(), 1u);
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
}

// Delete normally makes the following record current. After r3 there is none, so the cursor falls
// back to r2.
TEST_F(DataSetTest, DeletingTheLastRecordLeavesTheCursorOnTheOneBefore) {
    Fill(3);
    ds.Open();
    ds.Last();
    ds.Delete();
    EXPECT_EQ(Name(), "r2");
    EXPECT_EQ(ds.GetRecordCount(), 2);
}

TEST_F(DataSetTest, EditingAnEmptyDataSetAppends) {
    ds.Open();
    // Edit has no record to work on here, so it starts an insert instead of failing. Callers can't
    // assume dsEdit after Edit.
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("count")->SetAsInteger(7);
    ds.Post();
    ASSERT_EQ(ds.Rows.size(), 1u);
    EXPECT_EQ(ds.FieldByName("count")->GetAsInteger(), 7);
}

TEST_F(DataSetTest, MovingPostsAModifiedEditAndCancelsAnUntouchedOne) {
    Fill(2);
    ds.Open();
    ds.Edit();
    ds.FieldByName("name")->SetAsString("kept");
    ds.Next(); // posts first
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Name(), "r2");
    ds.First();
    EXPECT_EQ(Name(), "kept");

    // Leaving a record that is being inserted or edited settles it: with a field set the move
    // posts it, without one the move cancels it. The row count therefore stays at 2 here and rises
    // to 3 only after the next append, where name is set.
    ds.Append();
    ds.First(); // nothing was set: the new row is dropped
    EXPECT_EQ(ds.Rows.size(), 2u);

    // The chat's receive path: append, set the fields, First posts the row.
    ds.Append();
    ds.FieldByName("name")->SetAsString("message");
    ds.First();
    EXPECT_EQ(ds.Rows.size(), 3u);
    EXPECT_EQ(Name(), "kept");
    ds.Last();
    EXPECT_EQ(Name(), "message");
}

TEST_F(DataSetTest, CancellingAnInsertReturnsToThePreviousRecord) {
    Fill(5);
    ds.Open();
    ds.MoveBy(2);
    // The insert starts from r3, and cancelling it has to return there, dropping the value already
    // set.
    ds.Insert();
    ds.FieldByName("name")->SetAsString("new");
    ds.Cancel();
    EXPECT_EQ(Name(), "r3");

    // The cursor starts on r1, but Append first goes to the end. Cancel therefore lands on r5 and
    // doesn't return to r1.
    ds.First();
    ds.Append();
    ds.Cancel(); // the record before the appended one is the last
    EXPECT_EQ(Name(), "r5");
    EXPECT_EQ(ds.Rows.size(), 5u);

    // With no record to return to, cancelling must leave the data set empty again.
    TMemDataSet empty(Columns());
    empty.Open();
    empty.Insert();
    empty.Cancel();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(DataSetTest, BookmarksLeadBackToTheirRecordWhileItExists) {
    Fill(4);
    ds.Open();
    ds.Next();
    TBookmark second = ds.GetBookmark();
    ASSERT_EQ(second.size(), 4u);
    ds.Last();
    TBookmark last = ds.GetBookmark();
    // Only "different" is checked, not which of the two sorts first.
    EXPECT_NE(ds.CompareBookmarks(second, last), 0);
    EXPECT_EQ(ds.CompareBookmarks(second, second), 0);
    ds.GotoBookmark(second);
    EXPECT_EQ(Name(), "r2");
    EXPECT_TRUE(ds.BookmarkValid(second));

    // Deleting r2 makes its bookmark invalid. Going to it must throw and not quietly land on a
    // neighbouring record, so code that keeps bookmarks across deletes has to ask BookmarkValid
    // first.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(second));
    EXPECT_THROW(ds.GotoBookmark(second), EDatabaseError);
    ds.Append();
    EXPECT_TRUE(ds.GetBookmark().empty()); // a new record has none yet
}

TEST_F(DataSetTest, EventsComeInTheFrameworksOrder) {
    Fill(2);
    std::vector<std::string> log;
    // Makes one handler per event. The log is captured by reference and shared by the handlers;
    // the name is a copied pointer, which stays good because string literals are passed.
    auto record = [&](const char* name) {
        return [&log, name](TDataSet&) { log.push_back(name); };
    };
    ds.BeforeOpen = record("BeforeOpen");
    ds.AfterOpen = record("AfterOpen");
    ds.BeforeClose = record("BeforeClose");
    ds.AfterClose = record("AfterClose");
    ds.BeforeInsert = record("BeforeInsert");
    ds.AfterInsert = record("AfterInsert");
    ds.BeforeEdit = record("BeforeEdit");
    ds.AfterEdit = record("AfterEdit");
    ds.BeforePost = record("BeforePost");
    ds.AfterPost = record("AfterPost");
    ds.BeforeCancel = record("BeforeCancel");
    ds.AfterCancel = record("AfterCancel");
    ds.BeforeDelete = record("BeforeDelete");
    ds.AfterDelete = record("AfterDelete");
    ds.BeforeScroll = record("BeforeScroll");
    ds.AfterScroll = record("AfterScroll");
    ds.BeforeRefresh = record("BeforeRefresh");
    ds.AfterRefresh = record("AfterRefresh");
    ds.OnNewRecord = record("OnNewRecord");

    struct Step {
        std::function<void()> action;
        std::vector<std::string> events;
    };
    // The steps share one data set and build on each other, so their order matters. Append and
    // Post add x as a third row, the insert before it is cancelled, Delete removes x, and the last
    // edit then changes r2. Cancelling an edit causes no scroll events, whereas cancelling an
    // insert does, because the current record changes.
    const Step steps[] = {
        {[&] { ds.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {[&] { ds.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {[&] { ds.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] {
             ds.FieldByName("name")->SetAsString("x");
             ds.Post();
         },
         {"BeforePost", "AfterPost"}},
        {[&] { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {[&] { ds.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {[&] { ds.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] { ds.Cancel(); }, {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {[&] { ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {[&] {
             ds.Edit();
             ds.FieldByName("name")->SetAsString("y");
             // BeforeRefresh comes before the events of the post that Refresh causes, so a handler
             // for it still finds the edit pending.
             ds.Refresh(); // posts first
         },
         {"BeforeEdit", "AfterEdit", "BeforeRefresh", "BeforePost", "AfterPost", "AfterRefresh"}},
        {[&] { ds.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so a comparison sees only the events of its own step.
        log.clear();
        step.action();
        EXPECT_EQ(log, step.events) << testing::PrintToString(step.events);
    }
}

TEST_F(DataSetTest, ErrorsCarryTheFrameworksTexts) {
    // The name becomes the prefix of the data set's messages. The texts about a field's type, its
    // read-only flag or a missing required value come without it.
    ds.Name = "Table1";
    EXPECT_EQ(Message([&] { ds.Next(); }),
              "Table1: Cannot perform this operation on a closed dataset");
    ds.Open();
    EXPECT_EQ(Message([&] { ds.Delete(); }),
              "Table1: Cannot perform this operation on an empty dataset");
    EXPECT_EQ(Message([&] { ds.Post(); }), "Table1: Dataset not in edit or insert mode");
    EXPECT_EQ(Message([&] { ds.FieldByName("nope"); }), "Table1: Field 'nope' not found");
    // The set of fields is fixed while the data set is open; it has to be closed before a field
    // can be added.
    EXPECT_EQ(Message([&] { ds.Fields().Add(std::make_unique<TIntegerField>()); }),
              "Table1: Cannot perform this operation on an open dataset");
    ds.Close();

    Fill(1);
    ds.Open();
    EXPECT_EQ(Message([&] { ds.FieldByName("name")->SetAsString("x"); }),
              "Table1: Dataset not in edit or insert mode");
    EXPECT_EQ(Message([&] { ds.FieldByName("count")->GetAsBoolean(); }),
              "Cannot access field 'count' as type Boolean");

    ds.Edit();
    // The text has 12 characters and the column takes 10.
    EXPECT_EQ(Message([&] { ds.FieldByName("name")->SetAsString("far too long"); }),
              "Table1: Field data length is out of range");
    EXPECT_EQ(Name(), "r1"); // the text was refused whole, not cut
    // The data set is still in dsEdit, so the refusal that follows comes from the field's own flag
    // and not from the state.
    ds.FieldByName("name")->ReadOnly = true;
    EXPECT_EQ(Message([&] { ds.FieldByName("name")->SetAsString("x"); }),
              "Field 'name' cannot be modified");
    ds.Cancel();

    ds.ReadOnly = true;
    // Pointers to members let one loop try the four calls that begin a change. Each must be
    // refused before it alters the state, which is why dsBrowse is expected afterwards.
    for (auto action : {&TDataSet::Edit, &TDataSet::Append, &TDataSet::Insert, &TDataSet::Delete})
        EXPECT_EQ(Message([&] { (ds.*action)(); }), "Table1: Cannot modify a read-only dataset");
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetTest, ARequiredFieldWithoutValueStopsThePost) {
    // The fourth value of a column marks it as required.
    TMemDataSet required({{"name", ftString, 10, true}, {"count", ftInteger}});
    required.Open();
    required.Append();
    required.FieldByName("count")->SetAsInteger(1);
    EXPECT_EQ(Message([&] { required.Post(); }), "Field 'name' must have a value");
    // A refused post stores nothing and stays in dsInsert with the values kept. Setting the
    // missing name is then enough for the second Post to succeed.
    EXPECT_EQ(required.State(), dsInsert);
    EXPECT_TRUE(required.Rows.empty());
    required.FieldByName("name")->SetAsString("now");
    required.Post();
    EXPECT_EQ(required.Rows.size(), 1u);
}

TEST_F(DataSetTest, ErrorHandlersMayRetryAbortOrFail) {
    ds.Open();
    int calls = 0;
    // The handler reads this variable by reference, so each part of the test picks its reply by
    // assigning to it before posting.
    TDataAction answer = daRetry;
    ds.OnPostError = [&](TDataSet&, EDatabaseError& e, TDataAction& action) {
        ++calls;
        EXPECT_EQ(e.Message, "disk full");
        action = answer;
    };
    ds.Append();
    ds.FieldByName("name")->SetAsString("a");
    ds.FailNextPost = "disk full";
    ds.Post(); // fails once, the retry succeeds
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.Rows.size(), 1u);

    answer = daAbort;
    ds.Append();
    ds.FieldByName("name")->SetAsString("b");
    ds.FailNextPost = "disk full";
    // daAbort ends the post with EAbort in place of the database error. The record stays in
    // dsInsert, so "b" is still pending for the next part.
    EXPECT_THROW(ds.Post(), rtl::EAbort);
    EXPECT_EQ(ds.State(), dsInsert);

    answer = daFail;
    ds.FailNextPost = "disk full";
    // daFail lets the database error itself reach the caller, again with the insert kept. The Post
    // after it has no failure set and stores "b" as the second row.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Post();
    EXPECT_EQ(ds.Rows.size(), 2u);
}

TEST_F(DataSetTest, CalculatedFieldsAreComputedForEveryRecordAndAfterEachChange) {
    Fill(3);
    TMemDataSet calc(Columns());
    // The fixture's data set only supplies the rows here and is never opened.
    calc.Rows = ds.Rows;
    // Fields are built by hand for the six stored columns as well, because the calculated one is
    // added to the same list. Fields added this way outlive Close.
    for (const TColumn& c : Columns())
        calc.Fields().Add(TFieldDefs().Add(c.Name, c.DataType, c.Size)->CreateField());
    auto twice = std::make_unique<TIntegerField>();
    twice->FieldName = "twice";
    twice->FieldKind = fkCalculated;
    // Add takes over the field and returns a plain pointer to it, needed because twice is empty
    // after the move.
    TField* twiceField = calc.Fields().Add(std::move(twice));
    int computed = 0;
    calc.OnCalcFields = [&](TDataSet& d) {
        ++computed;
        // The handler runs in its own state, which is what allows it to set a calculated field
        // without an edit. The same assignment from browse state throws, as checked near the end.
        EXPECT_EQ(d.State(), dsCalcFields);
        d.FieldByName("twice")->SetAsInteger(d.FieldByName("count")->GetAsInteger() * 2);
    };
    calc.Open();
    EXPECT_EQ(twiceField->FieldNo, -1);
    EXPECT_EQ(twiceField->GetAsInteger(), 2);
    calc.Next();
    EXPECT_EQ(twiceField->GetAsInteger(), 4);
    calc.Edit();
    calc.FieldByName("count")->SetAsInteger(10);
    // The new count of 10 is not posted yet, but setting it already recalculates the field: 10 * 2
    // = 20. Cancel restores count 2 and with it the result 4.
    EXPECT_EQ(twiceField->GetAsInteger(), 20);
    calc.Cancel();
    EXPECT_EQ(twiceField->GetAsInteger(), 4);
    EXPECT_GT(computed, 0);
    EXPECT_THROW(twiceField->SetAsInteger(1), EDatabaseError); // outside the calculation
    calc.Close();
    EXPECT_EQ(calc.Fields().Count(), 7); // persistent fields stay
}

TEST_F(DataSetTest, TheFilterHookDecidesWhichRecordsShow) {
    Fill(6);
    ds.Open();
    ds.Next();
    std::vector<TDataSetState> statesSeen;
    ds.SetOnFilterRecord([&](TDataSet& d, bool& accept) {
        statesSeen.push_back(d.State());
        // Of the counts 1 to 6 this accepts 2, 4 and 6, hence a record count of 3 and a step from
        // r2 straight to r4.
        accept = d.FieldByName("count")->GetAsInteger() % 2 == 0;
    });
    EXPECT_EQ(Name(), "r2"); // not filtered yet: nothing moved
    ds.SetFiltered(true);    // moves to the first accepted record
    EXPECT_EQ(Name(), "r2");
    EXPECT_EQ(ds.GetRecordCount(), 3);
    ds.Next();
    EXPECT_EQ(Name(), "r4");
    // While the hook runs the data set is in dsFilter, and its fields show the record being
    // tested, not the current one. The state is back to dsBrowse afterwards.
    EXPECT_EQ(statesSeen.front(), dsFilter);
    EXPECT_EQ(ds.State(), dsBrowse);

    // Replacing the hook while filtering is on takes effect at once: only 5 and 6 exceed 4, so the
    // cursor goes to r5.
    ds.SetOnFilterRecord(
        [](TDataSet& d, bool& accept) { accept = d.FieldByName("count")->GetAsInteger() > 4; });
    EXPECT_EQ(Name(), "r5");
    ds.SetFiltered(false);
    EXPECT_EQ(Name(), "r1");
    EXPECT_EQ(ds.GetRecordCount(), 6);

    ds.SetOnFilterRecord([](TDataSet&, bool&) { throw EDatabaseError("bad filter"); });
    ds.SetFiltered(true); // each failure goes to the data set's handler
    // A record whose hook throws without touching accept still shows, so all six count. The total
    // of 7 handled errors is read after this call and covers the hook calls of both SetFiltered
    // and the counting.
    EXPECT_EQ(ds.GetRecordCount(), 6);
    EXPECT_EQ(ds.HandledExceptions, 7);
}

TEST_F(DataSetTest, LocateAndLookupTakeOneValueOrAnArrayOfValues) {
    Fill(4);
    ds.Open();
    EXPECT_TRUE(ds.Locate("name", rtl::TVariant("r3"), {}));
    EXPECT_EQ(ds.FieldByName("count")->GetAsInteger(), 3);
    // Names are separated by semicolons and the array's values are matched to them by position.
    // All must fit the same record: r2 with 2 is found, r2 with 3 is not, and a failed search
    // leaves the cursor where it was.
    EXPECT_TRUE(ds.Locate("name;count", rtl::VarArrayOf({"r2", 2}), {}));
    EXPECT_EQ(Name(), "r2");
    EXPECT_FALSE(ds.Locate("name;count", rtl::VarArrayOf({"r2", 3}), {}));
    EXPECT_EQ(Name(), "r2");
    EXPECT_FALSE(ds.Locate("name", rtl::TVariant("R4"), {}));
    EXPECT_TRUE(ds.Locate("name", rtl::TVariant("R4"), {loCaseInsensitive}));

    ds.First();
    // Several result fields come back as an array in the order they are named, here 3 and "r3". A
    // single result field gives the bare value, and no match gives null.
    rtl::TVariant found = ds.Lookup("name", rtl::TVariant("r3"), "count;name");
    EXPECT_TRUE(rtl::VarSameValue(found, rtl::VarArrayOf({3, "r3"})));
    EXPECT_EQ(ds.Lookup("name", rtl::TVariant("r2"), "count"), rtl::TVariant(2));
    EXPECT_TRUE(ds.Lookup("name", rtl::TVariant("none"), "count").IsNull());
    EXPECT_EQ(Name(), "r1"); // Lookup never moves
    EXPECT_EQ(ds.State(), dsBrowse);

    EXPECT_TRUE(rtl::VarSameValue(ds.GetFieldValues("name;count"), rtl::VarArrayOf({"r1", 1})));
    ds.Edit();
    // A null in the array clears its field.
    ds.SetFieldValues("name;count", rtl::VarArrayOf({"z", rtl::TVariant::Null()}));
    EXPECT_TRUE(ds.FieldByName("count")->IsNull());
    // Two fields need two values; an array that is too short is an error and not a partial
    // assignment request.
    EXPECT_THROW(ds.SetFieldValues("name;count", rtl::VarArrayOf({"z"})), rtl::EVariantError);
    EXPECT_THROW(ds.GetFieldValues("name;nope"), EDatabaseError);
}

TEST_F(DataSetTest, MemoValuesChangeOnlyThroughTheirStreamsAndReachTheTableOnPost) {
    ds.Open();
    // The cast is unchecked and relies on note being declared as ftMemo, whose field is a
    // TBlobField.
    auto* note = static_cast<TBlobField*>(ds.FieldByName("note"));
    std::string big(100 * 1024, 'x');
    // A zero byte inside the text shows that the length is carried along; treating the value as a
    // C string would cut it to 5 characters.
    big[5] = '\0';
    ds.Append();
    note->SetAsString(big);
    EXPECT_TRUE(note->Modified);
    EXPECT_EQ(note->GetAsString(), big); // the pending value, before the post
    ds.Post();
    EXPECT_FALSE(note->Modified);
    EXPECT_EQ(note->GetAsString(), big);
    EXPECT_EQ(note->BlobSize(), 100 * 1024);

    ds.Edit();
    note->SetAsString("other");
    // Cancel must also discard the pending memo value, not just the ordinary fields.
    ds.Cancel();
    EXPECT_EQ(note->GetAsString(), big);

    ds.Edit();
    note->Clear();
    EXPECT_TRUE(note->IsNull());
    ds.Post();
    EXPECT_TRUE(note->IsNull());
    // A cleared memo reads as null and not as an empty text, also after the post.
    EXPECT_EQ(note->GetAsVariant(), rtl::TVariant::Null());

    EXPECT_THROW(note->SetAsString("browse"), EDatabaseError);
    rtl::TMemoryStream source(std::string("from a stream"));
    ds.Edit();
    note->LoadFromStream(source);
    ds.Post();
    rtl::TMemoryStream target;
    note->SaveToStream(target);
    EXPECT_EQ(target.DataString(), "from a stream");
}

TEST_F(DataSetTest, ABlockReadMovesWithoutTellingTheControls) {
    Fill(5);
    TDataSource source;
    source.SetDataSet(&ds);
    int changes = 0;
    source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
    ds.Open();
    // Opening already reports changes to the source, so the count restarts here.
    changes = 0;
    ds.SetBlockReadSize(10);
    EXPECT_EQ(ds.State(), dsBlockRead);
    int read = 0;
    // Open left the cursor on r1, so no First is needed. The sum 1 + 2 + 3 + 4 + 5 = 15 proves
    // that the fields follow each move although the source hears nothing.
    for (; !ds.Eof(); ds.Next())
        read += ds.FieldByName("count")->GetAsInteger();
    EXPECT_EQ(read, 15);
    EXPECT_EQ(changes, 0);
    // Size 0 ends the block read and sends one change, so that attached controls catch up with the
    // final position.
    ds.SetBlockReadSize(0);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(changes, 1);
}

TEST_F(DataSetTest, ActiveSetWhileLoadingOpensAtLoaded) {
    ds.BeginLoading();
    // While loading, the request is only remembered and GetActive stays false. Loaded carries it
    // out, so properties set in between are in place before the data set opens.
    ds.SetActive(true);
    EXPECT_FALSE(ds.GetActive());
    ds.Loaded();
    EXPECT_TRUE(ds.GetActive());
}
