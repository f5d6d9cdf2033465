#include "udbTableTestSupport.h"

#include "db/udbLazyRecord.h"

#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace udb;
using namespace udbtest;

namespace {

double Day(int day) {
    return rtl::EncodeDate(2024, 5, day);
}

// Record blocks whose allocation, writing or release can be made to fail.
class TFailingRecords : public TBaseIOInterface {
public:
    explicit TFailingRecords(TBaseIOInterface& inner) : inner_(inner) {
        BlockSize = inner.BlockSize;
    }

    bool FailAllocate = false, FailWrite = false, FailRelease = false;
    int32_t FailWindows = 0; // read-ahead windows still to fail

    uint32_t AllocateNewAddress(int32_t Size, const uint8_t* Data) override {
        Fail(FailAllocate);
        return inner_.AllocateNewAddress(Size, Data);
    }
    void ReleaseBlock(uint32_t Address, int32_t Size) override {
        Fail(FailRelease);
        inner_.ReleaseBlock(Address, Size);
    }
    void WriteBlock(uint32_t Address, int32_t Size, const uint8_t* Data) override {
        Fail(FailWrite);
        inner_.WriteBlock(Address, Size, Data);
    }
    void ReadBlock(uint32_t Address, int32_t Size, uint8_t* Dest) override {
        inner_.ReadBlock(Address, Size, Dest);
    }
    // The records of a read-ahead window, read together.
    void ReadBlocks(const TBlockRead* reads, int32_t count) override {
        Fail(FailWindows > 0 && FailWindows-- > 0);
        inner_.ReadBlocks(reads, count);
    }

private:
    static void Fail(bool fail) {
        if (fail) RaiseUdbError(UDBERR_SYSTEMIO, "TFailingRecords", "injected failure");
    }
    TBaseIOInterface& inner_;
};

class Tables : public ChatDatabase {
protected:
    std::unique_ptr<TUdbDataBase> db;

    void SetUp() override {
        ChatDatabase::SetUp();
        db = ChatConnection(path);
    }
    std::unique_ptr<TUdbTable> Users() {
        auto users = OpenTable(*db, "users", "nickName");
        for (const char* nick : {"amy", "bob", "cid", "dan", "eve", "fay"}) {
            users->Append();
            users->FieldByName("nickName")->SetAsString(nick);
            users->Post();
        }
        return users;
    }
    // The size of the users table's nick names, as the chat's database has it.
    static constexpr size_t NickSize = 250;
    // The nick name of the record in the engine's current record buffer.
    static std::string CurrentNick(TUdbTable& users) {
        char nick[NickSize + 1] = {};
        bool isNull;
        users.DataSetGetFieldDataFromRecBuf(0, isNull, nick, users.RecBuf.data());
        return nick;
    }
    static void Goto(TUdbTable& table, const std::string& field, const std::string& value) {
        for (table.First(); !table.Eof(); table.Next())
            if (table.FieldByName(field)->GetAsString() == value) return;
        FAIL() << value << " not found";
    }
};

} // namespace

TEST_F(Tables, AutoIncrementNumbersGoOnAfterEmptyingAndTheIndexesStartAfresh) {
    auto messages = OpenTable(*db, "message", "index1");
    for (int i = 1; i <= 3; ++i)
        AddMessage(*messages, std::string("K").append(std::to_string(i)), "n", Day(i), "text");
    EXPECT_EQ(Column(*messages, "id"), (std::vector<std::string>{"1", "2", "3"}));
    messages->EmptyTable();
    EXPECT_TRUE(messages->IsEmpty());
    EXPECT_EQ(messages->GetRecordCount(), 0);
    // Enough rows to reuse every page the emptying freed.
    for (int i = 0; i < 60; ++i)
        AddMessage(*messages, std::string("M").append(std::to_string(100 + i)), "nick", Day(1) + i,
                   std::string(300, char('a' + i % 26)));
    messages->First();
    EXPECT_EQ(messages->FieldByName("id")->GetAsInteger(), 4);
    data::TBookmark first = messages->GetBookmark();
    EXPECT_EQ(LoadBlockInt(first.data() + 4), 1u); // record identifiers start again
    db->Close();

    db = ChatConnection(path);
    messages = OpenTable(*db, "message", "index2");
    std::vector<std::string> newestFirst = Column(*messages, "messageKey");
    ASSERT_EQ(newestFirst.size(), 60u);
    EXPECT_EQ(newestFirst.front(), "M159");
    EXPECT_EQ(newestFirst.back(), "M100");
    messages->SetIndexName("index1");
    EXPECT_EQ(Column(*messages, "messageKey").front(), "M100");
    EXPECT_EQ(messages->GetRecordCount(), 60);
    messages->Last();
    EXPECT_EQ(messages->FieldByName("content")->GetAsString(), std::string(300, 'a' + 59 % 26));
}

// The rows of an enciphered table read ahead keep their fields enciphered
// until they are read; whatever reads them, in whatever order, sees them
// plain, and so does whatever compares, keys or stores the whole record.
TEST_F(Tables, RecordsReadAheadDecipherTheirFieldsAsTheyAreRead) {
    struct TRow {
        std::string Key, Nick, Content;
        double Deliver;
    };
    std::map<std::string, TRow> rows;
    {
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 60; ++i) {
            // Nick names of every length move the records across chunk and
            // page borders.
            TRow row{"KEY-" + std::to_string(1000 + i) + "-0123456789ABCDEF0123456789",
                     std::string(size_t(1 + i * 37 % 240), char('a' + i % 26)),
                     "body " + std::to_string(i), Day(1 + i % 28) + i / 100.0};
            AddMessage(*messages, row.Key, row.Nick, row.Deliver, row.Content);
            rows[row.Key] = row;
        }
    }
    db->Close();
    // A new connection reads the pages enciphered from the file.
    db = ChatConnection(path);
    auto messages = OpenTable(*db, "message", "index1");
    ASSERT_GT(messages->RecordMgr.LazySize(), 0);
    const int32_t recordSize = messages->RecordMgr.GetRecordSize();
    std::vector<std::string> fields = {"messageKey", "nickName", "deliver", "content", "id"};
    auto check = [&](udb::TUdbTable& table) {
        const TRow& row = rows.at(table.FieldByName("messageKey")->GetAsString());
        EXPECT_EQ(table.FieldByName("nickName")->GetAsString(), row.Nick);
        EXPECT_EQ(table.FieldByName("deliver")->GetAsDateTime(), row.Deliver);
        EXPECT_EQ(table.FieldByName("content")->GetAsString(), row.Content);
    };
    bool lazy = false;
    int count = 0;
    for (messages->First(); !messages->Eof(); messages->Next(), ++count) {
        lazy = lazy || TLazyRecord::AnyEnciphered(messages->RecBuf.data(), recordSize);
        // Every row its own order of reading: each field first once.
        std::next_permutation(fields.begin(), fields.end());
        std::map<std::string, std::string> seen;
        for (const std::string& field : fields)
            seen[field] = messages->FieldByName(field)->GetAsString();
        const TRow& row = rows.at(seen["messageKey"]);
        EXPECT_EQ(seen["nickName"], row.Nick);
        EXPECT_EQ(seen["content"], row.Content);
        EXPECT_EQ(messages->FieldByName("deliver")->GetAsDateTime(), row.Deliver);
    }
    EXPECT_EQ(count, 60);
    EXPECT_TRUE(lazy) << "no row was read ahead enciphered";

    // A bookmark and a refresh of a row read ahead, a step back searched by
    // its key, a locate and a key range compared with it.
    messages->First();
    messages->Next();
    messages->Next();
    const std::string third = messages->FieldByName("messageKey")->GetAsString();
    data::TBookmark mark = messages->GetBookmark();
    messages->Last();
    messages->GotoBookmark(mark);
    EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), third);
    messages->Refresh();
    EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), third);
    messages->Next();
    messages->Prior();
    EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), third);
    check(*messages);
    const std::string& nick = rows.at(third).Nick;
    EXPECT_TRUE(messages->Locate("nickName", nick, {}));
    EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), nick);

    // Edited and deleted right after being read ahead: the stored records
    // keep every other field.
    messages->First();
    messages->Next();
    const std::string edited = messages->FieldByName("messageKey")->GetAsString();
    messages->Edit();
    messages->FieldByName("nickName")->SetAsString("renamed");
    messages->Post();
    rows[edited].Nick = "renamed";
    messages->First();
    messages->Next();
    messages->Next();
    const std::string deleted = messages->FieldByName("messageKey")->GetAsString();
    messages->Delete();
    rows.erase(deleted);
    // The other fields of the edited row, once more read ahead.
    messages->Last();
    messages->First();
    messages->Next();
    EXPECT_EQ(messages->FieldByName("messageKey")->GetAsString(), edited);
    check(*messages);

    // A filter on the rows, and their order by delivery, from the file.
    db->Close();
    db = ChatConnection(path);
    messages = OpenTable(*db, "message", "index2");
    messages->SetFilterText("nickName = 'renamed' or id = 8");
    messages->SetFiltered(true);
    std::vector<std::string> passed = Column(*messages, "nickName"), expected;
    for (const auto& [key, row] : rows)
        if (row.Nick == "renamed" || row.Content == "body 7") expected.push_back(row.Nick);
    std::sort(passed.begin(), passed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(passed, expected);
    EXPECT_EQ(expected.size(), 2u);
    messages->SetFiltered(false);
    count = 0;
    double previous = 1e9;
    for (messages->First(); !messages->Eof(); messages->Next(), ++count) {
        check(*messages);
        EXPECT_LE(messages->FieldByName("deliver")->GetAsDateTime(), previous);
        previous = messages->FieldByName("deliver")->GetAsDateTime();
    }
    EXPECT_EQ(count, 59);
}

// A walk deciphers of each row only what it reads, of the rows that start a
// read-ahead window too; a move to either end from rows none of whose
// fields were read still finds its row.
TEST_F(Tables, AWalkLeavesWhatItDoesNotReadEnciphered) {
    std::vector<std::string> newestFirst;
    {
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 45; ++i) {
            const std::string key = "KEY-" + std::to_string(1000 + i);
            AddMessage(*messages, key, "nick" + std::to_string(i), Day(1) + i / 10.0, "body");
            newestFirst.insert(newestFirst.begin(), key);
        }
    }
    db->Close();
    db = ChatConnection(path);
    auto messages = OpenTable(*db, "message", "index2");
    auto key = [&] { return messages->FieldByName("messageKey")->GetAsString(); };
    const int32_t recordSize = messages->RecordMgr.GetRecordSize();
    std::vector<std::string> walked;
    int plainRows = 0;
    // From the first row, which the opening read.
    for (; !messages->Eof(); messages->Next()) {
        plainRows += !TLazyRecord::AnyEnciphered(messages->RecBuf.data(), recordSize);
        walked.push_back(key());
    }
    EXPECT_EQ(walked, newestFirst);
    EXPECT_EQ(plainRows, 0);
    for (int steps : {0, 1, 12}) {
        messages->First();
        for (int i = 0; i < steps; ++i)
            messages->Next();
        messages->Last();
        EXPECT_EQ(key(), newestFirst.back()) << steps;
        for (int i = 0; i < steps; ++i)
            messages->Prior();
        messages->First();
        EXPECT_EQ(key(), newestFirst.front()) << steps;
    }
}

// A walk of an enciphered table that goes on one way reads ever longer
// windows, up to the leaf; a jump starts again from the short one, and
// every row, either way, reads as stored.
TEST_F(Tables, AWalkThatGoesOnReadsLongerWindows) {
    std::vector<std::string> keys;
    {
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 300; ++i) {
            keys.push_back("KEY-" + std::to_string(1000 + i));
            AddMessage(*messages, keys.back(), "nick", Day(1), "body");
        }
    }
    db->Close();
    db = ChatConnection(path);
    auto messages = OpenTable(*db, "message", "index1");
    const int32_t shortWindow = messages->ReadAheadCount;
    auto walk = [&](bool forward) {
        std::vector<std::string> walked;
        int32_t longest = 0;
        for (; !(forward ? messages->Eof() : messages->Bof());
             forward ? messages->Next() : messages->Prior()) {
            walked.push_back(messages->FieldByName("messageKey")->GetAsString());
            longest = std::max(longest, messages->ReadAhead.Count());
        }
        if (!forward) std::reverse(walked.begin(), walked.end());
        EXPECT_EQ(walked, keys) << forward;
        EXPECT_GT(longest, 2 * shortWindow) << forward;
    };
    walk(true);
    walk(false);
    messages->Last();
    messages->First();
    EXPECT_LE(messages->ReadAhead.Count(), shortWindow);
}

// A walk's read-ahead window deciphers at once what the rows before it had
// read of theirs: a field the walk stops reading stays enciphered, one it
// starts reading is deciphered as it is read, and an edit of a row
// deciphered ahead stores it whole.
TEST_F(Tables, ReadAheadWindowsDecipherWhatTheRowsBeforeHadRead) {
    std::map<std::string, std::string> keyOfNick, nickOfKey;
    // Each pattern of reads goes on for longer than a walk's longest window.
    const int phase = 200;
    {
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 3 * phase; ++i) {
            const std::string key = "KEY-" + std::to_string(1000 + i) + "-0123456789ABCDEF";
            const std::string nick =
                std::string(size_t(1 + i * 37 % 90), char('a' + i % 26)) + std::to_string(i);
            AddMessage(*messages, key, nick, Day(1 + i % 28), "body " + std::to_string(i));
            keyOfNick[nick] = key;
            nickOfKey[key] = nick;
        }
    }
    db->Close();
    db = ChatConnection(path);
    auto messages = OpenTable(*db, "message", "index1");
    const TInternalFieldItem& keyField = *messages->RecordMgr.Fields.FindField("messageKey");
    const TInternalFieldItem& nickField = *messages->RecordMgr.Fields.FindField("nickName");
    // Whether a copy of the record buffer taken before the row's first read
    // held the field's text plain.
    auto plainBefore = [](const std::vector<uint8_t>& before, const TInternalFieldItem& field,
                          const std::string& text) {
        return std::equal(text.begin(), text.end(), before.begin() + field.DataOffset);
    };
    int keysAhead = 0, nicksAhead = 0, keysLeft = 0, row = 0;
    for (messages->First(); !messages->Eof(); messages->Next(), ++row) {
        const std::vector<uint8_t> before = messages->RecBuf;
        if (row < phase) {
            // Keys alone.
            const std::string key = messages->FieldByName("messageKey")->GetAsString();
            ASSERT_TRUE(nickOfKey.count(key)) << row;
            keysAhead += plainBefore(before, keyField, key);
        } else if (row < 2 * phase) {
            // Nick names alone: the keys are no longer deciphered ahead.
            const std::string nick = messages->FieldByName("nickName")->GetAsString();
            ASSERT_TRUE(keyOfNick.count(nick)) << row;
            nicksAhead += plainBefore(before, nickField, nick);
            keysLeft += !plainBefore(before, keyField, keyOfNick[nick]);
        } else {
            // Every field, and an edit of a row whose nick name was read ahead.
            const std::string key = messages->FieldByName("messageKey")->GetAsString();
            EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), nickOfKey[key]);
            EXPECT_EQ(messages->FieldByName("content")->GetAsString(),
                      "body " + std::to_string(std::stoi(key.substr(4)) - 1000));
            if (row == 2 * phase + 15) {
                messages->Edit();
                messages->FieldByName("nickName")->SetAsString("renamed");
                messages->Post();
                nickOfKey[key] = "renamed";
            }
        }
    }
    EXPECT_EQ(row, 3 * phase);
    // The first window of each pattern still has the pattern before it.
    EXPECT_GE(keysAhead, 10);
    EXPECT_GE(nicksAhead, 10);
    EXPECT_GE(keysLeft, 10);

    db->Close();
    db = ChatConnection(path);
    messages = OpenTable(*db, "message", "index1");
    row = 0;
    for (messages->First(); !messages->Eof(); messages->Next(), ++row) {
        const std::string key = messages->FieldByName("messageKey")->GetAsString();
        EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), nickOfKey[key]) << key;
        EXPECT_EQ(messages->FieldByName("deliver")->GetAsDateTime(),
                  Day(1 + (std::stoi(key.substr(4)) - 1000) % 28));
    }
    EXPECT_EQ(row, 3 * phase);
}

TEST_F(Tables, DuplicateKeysAreRefusedBeforeAnythingChanges) {
    auto users = Users();
    users->Append();
    users->FieldByName("nickName")->SetAsString("bob");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { users->Post(); }, &message), 9729);
    EXPECT_NE(message.find("Index nickName"), std::string::npos);
    users->Cancel();
    EXPECT_EQ(users->GetRecordCount(), 6);
    EXPECT_EQ(Column(*users, "nickName"),
              (std::vector<std::string>{"amy", "bob", "cid", "dan", "eve", "fay"}));
    // An index that is not unique takes equal keys.
    auto messages = OpenTable(*db, "message", "index1");
    AddMessage(*messages, "SAME", "a", Day(1), "x");
    AddMessage(*messages, "SAME", "b", Day(2), "y");
    EXPECT_EQ(messages->GetRecordCount(), 2);
}

TEST_F(Tables, TextsUpToTheirSizeKeepTheirTerminatorAndLongerOnesAreRefused) {
    auto users = Users();
    std::string full(NickSize, 'n');
    users->Append();
    users->FieldByName("nickName")->SetAsString("x");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { users->FieldByName("nickName")->SetAsString(full + "n"); }, &message),
              8581);
    EXPECT_NE(message.find("Field data length is out of range"), std::string::npos);
    EXPECT_EQ(users->FieldByName("nickName")->GetAsString(), "x");
    users->FieldByName("nickName")->SetAsString(full);
    users->Post();
    db->Close();
    db = ChatConnection(path);
    users = OpenTable(*db, "users", "nickName");
    users->Last();
    EXPECT_EQ(users->FieldByName("nickName")->GetAsString(), full);

    // Both engine writers take the same limit.
    int32_t nick = users->TableDef.InternalFields.FindField("nickName")->FieldIndex;
    EXPECT_EQ(ErrorCode([&] {
                  users->DataSetSetFieldData(nick, NickSize + 1, (full + "n").data(), false);
              }),
              8581);
    std::vector<uint8_t> buffer(users->RecBufSize, 0);
    EXPECT_EQ(ErrorCode([&] {
                  users->DataSetSetFieldDataToRecBuf(nick, NickSize + 1, buffer.data(),
                                                     (full + "n").data(), false);
              }),
              8581);
    EXPECT_NO_THROW(users->DataSetSetFieldDataToRecBuf(nick, 3, buffer.data(), "abc", false));
    char read[NickSize + 1];
    bool isNull;
    users->DataSetGetFieldDataFromRecBuf(nick, isNull, read, buffer.data());
    EXPECT_FALSE(isNull);
    EXPECT_EQ(std::string(read, NickSize + 1),
              std::string("abc") + std::string(NickSize - 2, '\0'));
    users->DataSetSetFieldDataToRecBuf(nick, 0, buffer.data(), nullptr, true);
    EXPECT_TRUE(users->IsNullInBuffer(buffer.data(), nick));
}

TEST_F(Tables, FieldValuesByTypeAndTheirComparison) {
    auto messages = OpenTable(*db, "message", "index1");
    AddMessage(*messages, "K1", "amy", Day(1), "x");
    const uint8_t* record = messages->RecBuf.data();
    auto field = [&](const char* name) {
        return messages->TableDef.InternalFields.FindField(name)->FieldIndex;
    };
    rtl::TVariant value;
    messages->DataSetGetFieldDataFromRecBufAsVariant(record, field("deliver"), value);
    EXPECT_EQ(value.Type(), rtl::varDate);
    messages->DataSetGetFieldDataFromRecBufAsVariant(record, field("messageKey"), value);
    EXPECT_EQ(rtl::VarToStr(value), "K1");
    bool isNull;
    std::string message;
    EXPECT_EQ(ErrorCode(
                  [&] {
                      messages->DataSetGetFieldDataFromRecBuf(field("content"), isNull, nullptr,
                                                              record);
                  },
                  &message),
              8581);
    EXPECT_NE(message.find("Unable to use this method to access blob fields"), std::string::npos);
    rtl::TMemoryStream stream;
    EXPECT_EQ(
        ErrorCode([&] { messages->GetFieldStream(record, field("id"), stream, isNull); }, &message),
        8581);
    EXPECT_NE(message.find("non-blob fields"), std::string::npos);

    TSearchFields search;
    search.Add()->Assign(*messages->TableDef.InternalFields.FindField("nickName"));
    std::vector<uint8_t> other(record, record + messages->RecBufSize);
    messages->DataSetSetFieldDataToRecBuf(field("nickName"), 0, other.data(), nullptr, true);
    int32_t position;
    EXPECT_GT(
        messages->InternalCompareRecords(record, other.data(), position, false, false, search),
        0); // null sorts first
    EXPECT_EQ(position, 0);
    messages->DataSetSetFieldDataToRecBuf(field("nickName"), 3, other.data(), "AMY", false);
    EXPECT_EQ(messages->InternalCompareRecords(record, other.data(), position, true, false, search),
              0);
    EXPECT_EQ(position, -1);
}

TEST_F(Tables, BlobValuesArePendingUntilPostedAndEmptyOnesAreNull) {
    auto users = Users();
    TUdbTable& u = *users;
    Goto(u, "nickName", "bob");
    u.Edit();
    u.FieldByName("note")->SetAsString("pending");
    EXPECT_EQ(u.FieldByName("note")->GetAsString(), "pending");
    u.Cancel();
    EXPECT_TRUE(u.FieldByName("note")->IsNull());
    // Replacing a value many times releases each replaced chain.
    auto blobPages = [&] {
        std::vector<int64_t> pages;
        db->GetDiskMgr()->MapPageMgr->ListPagesOfOwner(u.TableDef.TableID, BlockUsageBlobs, pages,
                                                       true);
        return pages.size();
    };
    size_t most = 0;
    for (int i = 0; i < 8; ++i) {
        u.Edit();
        u.FieldByName("note")->SetAsString(std::string(20000, char('a' + i)));
        u.Post();
        most = std::max(most, blobPages());
    }
    EXPECT_LE(most, 12u);
    EXPECT_EQ(u.FieldByName("note")->GetAsString(), std::string(20000, 'h'));
    u.Edit();
    u.FieldByName("note")->SetAsString("");
    u.Post();
    EXPECT_TRUE(u.FieldByName("note")->IsNull());
    // Set and emptied again before posting: nothing is written.
    u.Append();
    u.FieldByName("nickName")->SetAsString("zed");
    u.FieldByName("note")->SetAsString("gone");
    u.FieldByName("note")->SetAsString("");
    u.Post();
    EXPECT_TRUE(u.FieldByName("note")->IsNull());
    try {
        u.FieldByName("note")->SetAsString("browse");
        ADD_FAILURE() << "a blob was written while browsing";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(e.Message.find("Dataset not in edit or insert mode"), std::string::npos);
    }
}

// ---- changes by another connection (its own locks, as another process) ----

TEST_F(Tables, AnEditSeesTheRecordAsItIsAndRefusesAnotherRow) {
    auto a = Users();
    auto other = ChatConnection(path);
    auto b = OpenTable(*other, "users", "nickName");
    Goto(*a, "nickName", "cid");
    Goto(*b, "nickName", "cid");
    b->Edit();
    b->FieldByName("icon")->SetAsInteger(7);
    b->Post();
    a->Edit(); // reads the row again: B's version
    EXPECT_EQ(a->FieldByName("icon")->GetAsInteger(), 7);
    a->Cancel();

    // B deletes the row and a new row takes its block: A's edit must not
    // reach that other row.
    b->Delete();
    b->Append();
    b->FieldByName("nickName")->SetAsString("new");
    b->Post();
    EXPECT_EQ(ErrorCode([&] { a->Edit(); }), 8708);
    EXPECT_EQ(a->State(), data::dsBrowse);
    // Nor may a delete of the row A shows report success.
    EXPECT_EQ(ErrorCode([&] { a->Delete(); }), 8708);
    b->First();
    EXPECT_EQ(Column(*b, "nickName"),
              (std::vector<std::string>{"amy", "bob", "dan", "eve", "fay", "new"}));
}

TEST_F(Tables, APostOfARecordDeletedMeanwhileFails) {
    auto a = Users();
    auto other = ChatConnection(path);
    auto b = OpenTable(*other, "users", "nickName");
    Goto(*a, "nickName", "dan");
    Goto(*b, "nickName", "dan");
    a->Edit();
    a->FieldByName("icon")->SetAsInteger(1);
    b->Delete(); // a delete takes no record lock
    std::string message;
    EXPECT_EQ(ErrorCode([&] { a->Post(); }, &message), 8708);
    EXPECT_NE(message.find("Record Deleted/Key Modified"), std::string::npos);
    a->Cancel();
}

TEST_F(Tables, CancelReleasesTheRecordLock) {
    auto a = Users();
    auto other = ChatConnection(path);
    auto b = OpenTable(*other, "users", "nickName");
    Goto(*a, "nickName", "eve");
    Goto(*b, "nickName", "eve");
    a->Edit();
    std::string message;
    EXPECT_EQ(ErrorCode([&] { b->Edit(); }, &message), 10249);
    EXPECT_NE(message.find("A lock could not be obtained on the record"), std::string::npos);
    a->Cancel();
    EXPECT_NO_THROW(b->Edit());
    b->Cancel();
}

TEST_F(Tables, BookmarksOfDeletedRecordsAreNotValid) {
    auto a = Users();
    auto other = ChatConnection(path);
    auto b = OpenTable(*other, "users", "nickName");
    Goto(*a, "nickName", "fay");
    data::TBookmark fay = a->GetBookmark();
    EXPECT_TRUE(a->BookmarkValid(fay));
    Goto(*b, "nickName", "fay");
    b->Delete();
    EXPECT_FALSE(a->BookmarkValid(fay));
    // A bookmark whose identifier bytes are what the freed block holds
    // there now (its free-chain link).
    std::vector<uint8_t> block(a->RecBufSize);
    a->ReadRecordAt(LoadBlockInt(fay.data()), block.data());
    data::TBookmark freed = fay;
    StoreBlockInt(freed.data() + 4, ReadRecordInt(block.data(), RecordIdOffset));
    EXPECT_FALSE(a->BookmarkValid(freed));
    b->Append();
    b->FieldByName("nickName")->SetAsString("gus"); // takes the freed block
    b->Post();
    EXPECT_FALSE(a->BookmarkValid(fay));
    EXPECT_EQ(ErrorCode([&] { a->GotoBookmark(fay); }), 10021);
}

TEST_F(Tables, MovesSeeWhatAnotherConnectionChanged) {
    auto a = Users();
    a->ReadAheadCount = 10;
    a->First(); // reads the rows ahead of the cursor
    ASSERT_GT(a->ReadAhead.Count(), 2);
    auto other = ChatConnection(path);
    auto b = OpenTable(*other, "users", "nickName");
    Goto(*b, "nickName", "cid");
    b->Edit();
    b->FieldByName("icon")->SetAsInteger(9);
    b->Post();
    a->Next();
    a->Next();
    EXPECT_EQ(a->FieldByName("nickName")->GetAsString(), "cid");
    EXPECT_EQ(a->FieldByName("icon")->GetAsInteger(), 9);

    // Stepping by record numbers after B removed a row before the cursor
    // would skip one: the move searches instead.
    a->ReadAheadEnabled = false;
    Goto(*b, "nickName", "amy");
    b->Delete();
    a->ScanState = 2;
    ASSERT_TRUE(a->MoveNext());
    EXPECT_EQ(CurrentNick(*a), "dan");
}

// A reader skips the table's header while no connection has written the
// table since it last read it; changes another process makes still show.
TEST_F(Tables, ReadsSeeWhatAnotherProcessChanged) {
    auto a = Users();
    EXPECT_EQ(Column(*a, "nickName").size(), 6u);
    auto inChild = [&](const std::function<void(TUdbTable&)>& change) {
        pid_t pid = fork();
        if (pid == 0) {
            try {
                auto other = ChatConnection(path);
                auto b = OpenTable(*other, "users", "nickName");
                change(*b);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    inChild([](TUdbTable& b) {
        Goto(b, "nickName", "cid");
        b.Edit();
        b.FieldByName("icon")->SetAsInteger(9);
        b.Post();
        b.Append();
        b.FieldByName("nickName")->SetAsString("gus");
        b.Post();
        Goto(b, "nickName", "amy");
        b.Delete();
    });
    EXPECT_EQ(a->GetRecordCount(), 6);
    EXPECT_EQ(Column(*a, "nickName"),
              (std::vector<std::string>{"bob", "cid", "dan", "eve", "fay", "gus"}));
    Goto(*a, "nickName", "cid");
    EXPECT_EQ(a->FieldByName("icon")->GetAsInteger(), 9);
    // And again, from the position the reader holds, after nothing changed.
    inChild([](TUdbTable& b) {
        Goto(b, "nickName", "dan");
        b.Edit();
        b.FieldByName("icon")->SetAsInteger(4);
        b.Post();
    });
    a->Next();
    EXPECT_EQ(CurrentNick(*a), "dan");
    EXPECT_EQ(a->FieldByName("icon")->GetAsInteger(), 4);
}

// ---- a failure part-way leaves the table as it was ----

TEST_F(Tables, AFailedAddLeavesNoRecordNoKeyAndNoBlob) {
    auto messages = OpenTable(*db, "message", "index1");
    AddMessage(*messages, "K1", "amy", Day(1), "one");
    TFailingRecords failing(*messages->TableDef.RecordInterface);
    messages->RecordMgr.IOInterface = &failing;
    failing.FailAllocate = true;
    EXPECT_EQ(ErrorCode([&] { AddMessage(*messages, "K2", "bob", Day(2), "two"); }), 8450);
    messages->Cancel();
    failing.FailAllocate = false;
    EXPECT_EQ(messages->GetRecordCount(), 1);
    EXPECT_EQ(Column(*messages, "messageKey"), std::vector<std::string>{"K1"});
    AddMessage(*messages, "K2", "bob", Day(2), "two");
    messages->SetIndexName("index2");
    EXPECT_EQ(Column(*messages, "content"), (std::vector<std::string>{"two", "one"}));
}

TEST_F(Tables, AFailedUpdateMovesItsKeysBack) {
    auto messages = OpenTable(*db, "message", "index1");
    AddMessage(*messages, "K1", "amy", Day(1), "one");
    AddMessage(*messages, "K2", "bob", Day(2), "two");
    TFailingRecords failing(*messages->TableDef.RecordInterface);
    messages->RecordMgr.IOInterface = &failing;
    messages->First();
    messages->Edit();
    messages->FieldByName("messageKey")->SetAsString("K9");
    messages->FieldByName("deliver")->SetAsDateTime(Day(9));
    messages->FieldByName("content")->SetAsString("changed");
    failing.FailWrite = true;
    EXPECT_EQ(ErrorCode([&] { messages->Post(); }), 8450);
    messages->Cancel();
    failing.FailWrite = false;
    EXPECT_EQ(Column(*messages, "messageKey"), (std::vector<std::string>{"K1", "K2"}));
    messages->SetIndexName("index2");
    EXPECT_EQ(Column(*messages, "messageKey"), (std::vector<std::string>{"K2", "K1"}));
    EXPECT_EQ(Column(*messages, "content"), (std::vector<std::string>{"two", "one"}));
    messages->Last();
    messages->Edit();
    messages->FieldByName("messageKey")->SetAsString("K9");
    messages->Post();
    messages->SetIndexName("index1");
    EXPECT_EQ(Column(*messages, "messageKey"), (std::vector<std::string>{"K2", "K9"}));
}

TEST_F(Tables, AFailedDeleteKeepsTheRowAndItsKeys) {
    auto users = Users();
    TFailingRecords failing(*users->TableDef.RecordInterface);
    users->RecordMgr.IOInterface = &failing;
    Goto(*users, "nickName", "bob");
    failing.FailRelease = true;
    EXPECT_EQ(ErrorCode([&] { users->Delete(); }), 8450);
    failing.FailRelease = false;
    EXPECT_EQ(users->GetRecordCount(), 6);
    EXPECT_EQ(Column(*users, "nickName"),
              (std::vector<std::string>{"amy", "bob", "cid", "dan", "eve", "fay"}));
    Goto(*users, "nickName", "bob");
    users->Delete();
    EXPECT_EQ(users->GetRecordCount(), 5);
}

// Reading ahead is the engine's own guess: a window whose records could not
// be read fails no move and is dropped whole, since its buffers still hold
// the records of the window before.
TEST_F(Tables, AFailedReadAheadFailsNoMoveAndLeavesNoWindow) {
    auto users = OpenTable(*db, "users", "nickName");
    std::vector<std::string> nicks;
    for (int i = 0; i < 30; ++i) {
        nicks.push_back("n" + std::to_string(10 + i));
        users->Append();
        users->FieldByName("nickName")->SetAsString(nicks.back());
        users->Post();
    }
    TFailingRecords failing(*users->TableDef.RecordInterface);
    users->RecordMgr.IOInterface = &failing;
    users->ReadAheadCount = 4;
    std::vector<std::string> seen;
    for (users->First(); !users->Eof(); users->Next()) {
        seen.push_back(CurrentNick(*users));
        if (seen.size() == 6) failing.FailWindows = 1;
    }
    EXPECT_EQ(failing.FailWindows, 0);
    EXPECT_EQ(seen, nicks);
}

TEST_F(Tables, RangesLimitMovesCountsAndRecordNumbers) {
    auto users = Users();
    TUdbTable& u = *users;
    int32_t nick = u.TableDef.InternalFields.FindField("nickName")->FieldIndex;
    auto range = [&](const std::string& start, const std::string& end) {
        for (int32_t side = 0; side < 2; ++side) {
            const std::string& value = side == 0 ? start : end;
            u.DataSetSetFieldDataToRecBuf(nick, static_cast<int32_t>(value.size()),
                                          u.RangeBuf[side].data(), value.data(), false);
        }
        u.ApplyRange(true);
    };
    range("bob", "dan");
    std::vector<std::string> inside;
    for (bool more = u.MoveFirst(); more; more = u.MoveNext())
        inside.push_back(CurrentNick(u));
    EXPECT_EQ(inside, (std::vector<std::string>{"bob", "cid", "dan"}));
    EXPECT_EQ(u.GetRecordCount(), 3);
    ASSERT_TRUE(u.MoveLast());
    EXPECT_EQ(CurrentNick(u), "dan");
    EXPECT_EQ(u.GetRecNoOf(u.RecBuf.data()), 3);
    range("dan", "bob"); // start above the end: empty
    EXPECT_FALSE(u.MoveFirst());
    EXPECT_EQ(u.GetRecordCount(), 0);
    u.ApplyRange(false);
    EXPECT_EQ(u.GetRecordCount(), 6);

    // Record numbers of the framework, without a range.
    u.SetRecNo(4);
    EXPECT_EQ(u.FieldByName("nickName")->GetAsString(), "dan");
    EXPECT_EQ(u.GetRecNo(), 4);
    u.SetRecNo(99); // no such record: the cursor stays
    EXPECT_EQ(u.GetRecNo(), 4);
}

TEST_F(Tables, InsertingAndDeletingMoveTheCursorAsTheIndexOrders) {
    auto users = Users();
    TUdbTable& u = *users;
    Goto(u, "nickName", "dan");
    u.Insert(); // the place comes from the index, not the cursor
    u.FieldByName("nickName")->SetAsString("abe");
    u.Post();
    EXPECT_EQ(u.FieldByName("nickName")->GetAsString(), "abe");
    u.Next();
    EXPECT_EQ(u.FieldByName("nickName")->GetAsString(), "amy");
    u.Last();
    u.Delete(); // the last row: the cursor goes to the one before
    EXPECT_EQ(u.FieldByName("nickName")->GetAsString(), "eve");
    while (!u.IsEmpty())
        u.Delete();
    EXPECT_EQ(u.GetRecordCount(), 0);
    EXPECT_TRUE(u.Eof() && u.Bof());
    u.Append();
    u.FieldByName("nickName")->SetAsString("new");
    u.Post();
    EXPECT_EQ(Column(u, "nickName"), std::vector<std::string>{"new"});
}
