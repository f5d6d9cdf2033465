// Blob streams of engine tables: what each mode starts with, when a written
// value reaches the record, and the states that refuse writing.
#include "udbTableTestSupport.h"

#include "platform/data/BlobFields.h"

using namespace udb;
using namespace udbtest;

namespace {

class BlobStreams : public ChatDatabase {
protected:
    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> users;
    data::TField* note = nullptr;

    void SetUp() override {
        ChatDatabase::SetUp();
        db = ChatConnection(path);
        users = OpenTable(*db, "users", "nickName");
        users->Append();
        users->FieldByName("nickName")->SetAsString("bob");
        users->FieldByName("note")->SetAsString("stored");
        users->Post();
        note = users->FieldByName("note");
    }
    std::unique_ptr<data::TFieldBlobStream> Open(data::TBlobStreamMode mode) {
        return users->CreateBlobStream(note, mode);
    }
};

} // namespace

// A read-write stream starts with the value and writes back what it was
// given, on Commit only.
TEST_F(BlobStreams, ReadWriteStreamsStartWithTheValueAndWriteBackOnCommit) {
    users->Edit();
    {
        auto stream = Open(data::bmReadWrite);
        EXPECT_EQ(stream->DataString(), "stored");
        stream->Seek(0, rtl::TSeekOrigin::soEnd);
        stream->WriteString(" and more");
        // Dropped without Commit: nothing changed.
    }
    EXPECT_EQ(note->GetAsString(), "stored");
    {
        auto stream = Open(data::bmReadWrite);
        stream->Seek(0, rtl::TSeekOrigin::soEnd);
        stream->WriteString(" and more");
        stream->Commit();
    }
    EXPECT_EQ(note->GetAsString(), "stored and more"); // pending in the edit
    users->Post();
    db->Close();
    db = ChatConnection(path);
    users = OpenTable(*db, "users", "nickName");
    EXPECT_EQ(users->FieldByName("note")->GetAsString(), "stored and more");
}

TEST_F(BlobStreams, AReadWriteStreamLeftUnchangedWritesNothing) {
    users->Edit();
    auto stream = Open(data::bmReadWrite);
    stream->Commit();
    EXPECT_FALSE(static_cast<data::TBlobField*>(note)->Modified);
    stream.reset();
    // A read-write stream that is only truncated empties the value.
    stream = Open(data::bmReadWrite);
    stream->SetSize(0);
    stream->Commit();
    users->Post();
    EXPECT_TRUE(note->IsNull());
}

TEST_F(BlobStreams, AWriteStreamStartsEmptyAndAnEmptyValueIsNull) {
    users->Edit();
    auto stream = Open(data::bmWrite);
    EXPECT_EQ(stream->GetSize(), 0);
    stream->Commit(); // written as it is: empty
    users->Post();
    EXPECT_TRUE(note->IsNull());
    EXPECT_EQ(note->GetAsString(), "");
}

TEST_F(BlobStreams, APendingValueIsWhatANewRowReads) {
    users->Append();
    users->FieldByName("nickName")->SetAsString("amy");
    note->SetAsString(std::string(5000, 'p'));
    EXPECT_EQ(Open(data::bmRead)->DataString(), std::string(5000, 'p'));
    users->Cancel();
    EXPECT_EQ(note->GetAsString(), "stored"); // back on bob's row
}

TEST_F(BlobStreams, WritingNeedsAnEditAndAWritableField) {
    for (auto mode : {data::bmWrite, data::bmReadWrite}) {
        try {
            Open(mode);
            ADD_FAILURE() << "a blob stream for writing opened while browsing";
        } catch (const data::EDatabaseError& e) {
            EXPECT_NE(e.Message.find("Dataset not in edit or insert mode"), std::string::npos);
        }
    }
    EXPECT_EQ(Open(data::bmRead)->DataString(), "stored");
    users->Edit();
    note->ReadOnly = true;
    try {
        Open(data::bmWrite);
        ADD_FAILURE() << "a read-only field opened for writing";
    } catch (const data::EDatabaseError& e) {
        EXPECT_NE(e.Message.find("Field 'note' cannot be modified"), std::string::npos);
    }
}
