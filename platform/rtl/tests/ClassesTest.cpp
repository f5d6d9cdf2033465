#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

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
    static_cast<TNote&>(item).Text = std::move(text);
}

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
    SetNoteText(*notes.Insert(0), "c");
    ASSERT_EQ(notes.Count(), 3);
    EXPECT_EQ(notes.GetItem(2)->GetIndex(), 2);
    notes.GetItem(2)->SetIndex(0);
    EXPECT_EQ(static_cast<TNote*>(notes.GetItem(0))->Text, "b");
    EXPECT_EQ(notes.GetItem(0)->Collection(), &notes);
    EXPECT_THROW(notes.GetItem(3), EListError);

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
    stream.SetPosition(0);
    ReadComponent(stream, back);
    EXPECT_EQ(back.Name, "Panel1");
    EXPECT_EQ(back.Caption, "Hello");

    TComponent other;
    stream.SetPosition(0);
    EXPECT_THROW(ReadComponent(stream, other), EReadError);

    TMemoryStream cut(stream.DataString().substr(0, stream.DataString().size() - 2));
    EXPECT_THROW(ReadComponent(cut, back), EReadError);
}
