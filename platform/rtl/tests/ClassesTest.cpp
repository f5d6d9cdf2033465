/*
 * Exercises the class registry, collections, component streaming and free notifications with small
 * classes made for the purpose. TNote is the item a collection creates from its class reference,
 * TPanel the component that is registered by name and streamed, and TWatcher the receiver of
 * removal notices. The registry is shared by the whole process, so the test that registers TPanel
 * also takes it out again.
 */
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace rtl;

namespace {

// StaticClass ties the C++ type to its runtime class and parent, and ClassType reports it for an
// instance. Both are needed for a collection to create notes from TNote::StaticClass().
class TNote : public TCollectionItem {
public:
    static TPersistentClass StaticClass() { return DefineClass<TNote, TCollectionItem>("TNote"); }
    TPersistentClass ClassType() const override { return StaticClass(); }
    void Assign(const TPersistent& Source) override {
        if (auto* n = dynamic_cast<const TNote*>(&Source))
            Text = n->Text;
        else
            TCollectionItem::Assign(Source);
    }
    std::string Text;
};

// Gives a note that the collection made its text.
void SetNoteText(TCollectionItem& item, std::string text) {
    // The cast is unchecked, so the item must come from a collection made with
    // TNote::StaticClass().
    static_cast<TNote&>(item).Text = std::move(text);
}

// Its state is the bare caption with no length in front. ReadState takes the whole size of the
// stream as the caption, so it relies on being handed a stream that holds this state alone,
// positioned at its start.
class TPanel : public TComponent {
public:
    static TPersistentClass StaticClass() { return DefineClass<TPanel, TComponent>("TPanel"); }
    TPersistentClass ClassType() const override { return StaticClass(); }
    void WriteState(TStream& stream) const override { stream.WriteString(Caption); }
    void ReadState(TStream& stream) override {
        Caption.assign(static_cast<size_t>(stream.GetSize()), '\0');
        stream.ReadBuffer(Caption.data(), stream.GetSize());
    }
    std::string Caption;
};

} // namespace

TEST(Classes, RegistryCreatesOnlyRegisteredClassesByName) {
    // Depends on TPanel not being registered yet. GetClass answers null for an unknown name where
    // FindClass raises.
    EXPECT_EQ(GetClass("TPanel"), nullptr);
    EXPECT_THROW(FindClass("TPanel"), EClassNotFound);
    RegisterClass(TPanel::StaticClass());
    ASSERT_EQ(GetClass("TPanel"), TPanel::StaticClass());
    auto object = CreateObject(FindClass("TPanel"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ClassName(), "TPanel");
    EXPECT_TRUE(object->InheritsFrom(TComponent::StaticClass()));
    EXPECT_FALSE(object->InheritsFrom(TCollectionItem::StaticClass()));
    UnRegisterClass(TPanel::StaticClass());
    EXPECT_EQ(GetClass("TPanel"), nullptr);
    EXPECT_EQ(CreateObject(TPersistent::StaticClass()), nullptr); // abstract: no constructor
}

TEST(Classes, AssignBetweenUnrelatedClassesRaisesTheAssignError) {
    // The two classes share only distant ancestors, so neither knows how to copy the other, and
    // the message has to name source and target in that order.
    TStringList list;
    TPanel panel;
    try {
        list.Assign(panel);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "Cannot assign a TPanel to a TStringList");
    }
}

TEST(Classes, CollectionOwnsMovesAndAssignsItems) {
    TCollection notes(TNote::StaticClass());
    SetNoteText(*notes.Add(), "a");
    SetNoteText(*notes.Add(), "b");
    // Inserting at the front gives c, a, b; moving index 2 to 0 below then gives b, c, a, which is
    // why the copy later has "c" at index 1.
    SetNoteText(*notes.Insert(0), "c");
    ASSERT_EQ(notes.Count(), 3);
    EXPECT_EQ(notes.GetItem(2)->GetIndex(), 2);
    notes.GetItem(2)->SetIndex(0);
    EXPECT_EQ(static_cast<TNote*>(notes.GetItem(0))->Text, "b");
    EXPECT_EQ(notes.GetItem(0)->Collection(), &notes);
    EXPECT_THROW(notes.GetItem(3), EListError);
    EXPECT_THROW(notes.GetItem(-1), EListError);
    // Only an item class makes items: the others leave the collection as it is.
    for (TPersistentClass other : {TPanel::StaticClass(), TPersistent::StaticClass()}) {
        // Two ways to be unfit: TPanel can be created but is no collection item, and TPersistent
        // cannot be created at all.
        TCollection wrong(other);
        EXPECT_THROW(wrong.Add(), EListError);
        EXPECT_EQ(wrong.Count(), 0);
    }

    TCollection copy(TNote::StaticClass());
    copy.Assign(notes);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(static_cast<TNote*>(copy.GetItem(1))->Text, "c");
    notes.Delete(0);
    EXPECT_EQ(notes.Count(), 2);
}

TEST(Classes, ComponentStreamRoundTripsAndRefusesOtherClassesAndTruncation) {
    TPanel panel;
    panel.Name = "Panel1";
    panel.Caption = "Hello";
    TMemoryStream stream;
    WriteComponent(stream, panel);
    EXPECT_EQ(stream.DataString().substr(0, 4), "TPF0");

    TPanel back;
    // Writing leaves the position at the end, so each read has to rewind first.
    stream.SetPosition(0);
    ReadComponent(stream, back);
    EXPECT_EQ(back.Name, "Panel1");
    EXPECT_EQ(back.Caption, "Hello");

    // A plain TComponent is an ancestor of TPanel, yet the stored class name does not match it, so
    // the read is refused.
    TComponent other;
    stream.SetPosition(0);
    EXPECT_THROW(ReadComponent(stream, other), EReadError);

    // Drops the last two bytes of an otherwise valid stream, so the read must notice the missing
    // end instead of returning a shorter caption.
    TMemoryStream cut(stream.DataString().substr(0, stream.DataString().size() - 2));
    EXPECT_THROW(ReadComponent(cut, back), EReadError);
}

// A component that remembers what it was told and may free another one
// from its notification.
class TWatcher : public TComponent {
public:
    std::vector<TComponent*> Removed;
    std::unique_ptr<TComponent> FreeOnNotice;
    void Notification(TComponent& AComponent, TOperation Operation) override {
        // The component is being destroyed when it is recorded, so the pointers in Removed may be
        // compared but not followed.
        if (Operation == opRemove) Removed.push_back(&AComponent);
        // unique_ptr clears itself before it deletes, so when the freed component notifies this
        // same watcher, the nested call finds nothing left to free and the recursion ends.
        FreeOnNotice.reset();
    }
};

TEST(Classes, FreeNotificationTellsOnceAndForgetsEitherSideThatGoesFirst) {
    TWatcher watcher;
    auto watched = std::make_unique<TComponent>();
    watched->FreeNotification(&watcher);
    watched->FreeNotification(&watcher); // asking twice is asking once
    // A component that asks to be told of its own end must neither disturb the watcher's single
    // notice nor break its destruction.
    watched->FreeNotification(watched.get());
    // Taken before the reset, since the notice can only be matched by address afterwards.
    TComponent* address = watched.get();
    watched.reset();
    EXPECT_EQ(watcher.Removed, std::vector<TComponent*>{address});

    // The watcher goes first: the watched one keeps no link to it.
    TComponent kept;
    {
        TWatcher shortLived;
        kept.FreeNotification(&shortLived);
    }
    // Removed links are not told; a copy has nobody to tell.
    TWatcher quiet;
    auto other = std::make_unique<TComponent>();
    other->FreeNotification(&quiet);
    TComponent copy(*other);
    other->RemoveFreeNotification(&quiet);
    other.reset();
    EXPECT_TRUE(quiet.Removed.empty());

    // A receiver that frees another watched component while it is told.
    TWatcher chained;
    auto first = std::make_unique<TComponent>();
    chained.FreeOnNotice = std::make_unique<TComponent>();
    first->FreeNotification(&chained);
    chained.FreeOnNotice->FreeNotification(&chained);
    // Freeing first notifies chained, which frees the second component while the first is still
    // sending its notices. That one notifies chained in turn, so two removals are recorded.
    first.reset();
    EXPECT_EQ(chained.Removed.size(), 2u);
}
