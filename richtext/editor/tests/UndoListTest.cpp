// The undo and redo lists: typing merged and given back one character at
// a time (a surrogate pair is one), typing in items of both kinds undone
// in turn, limits, group mode, the errors, what
// records after a group ends, composite groups, a record failing in the
// middle of an Undo, and records of the primitives that need care.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/editor/RPUndoRecords.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

// Item 0 is "hello world", one byte per character in style 0. Item 1 is "unicode", two bytes per
// character in style 2, and it continues item 0's line. The expected texts and positions in the
// tests follow from these two items.
class UndoListTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Data().AddText("hello world", 0, 0);
        Data().AppendUnicodeTextWithTag(u"unicode", 2, -1, {});
        editor->FormatDocument();
    }
    // What the typing routine does for one character: insert it, record it.
    void Type(int32_t ItemNo, int32_t Pos, const std::string& Raw) {
        TRPEditRPData& d = Data();
        std::string text = d.GetRawItemText(ItemNo);
        RPInsertChars(Raw, text, Pos, d.GetItemOptions(ItemNo));
        d.SetRawItemText(ItemNo, text);
        // Raw text holds two bytes for a UTF-16 unit, so a Unicode insertion makes one record per
        // unit, at Pos, Pos + 1 and so on. A surrogate pair is 4 bytes and makes two records;
        // one-byte text makes a single record.
        const bool unicode = RPIsUnicodeText(d.GetItemOptions(ItemNo));
        for (int32_t i = 0; i < (unicode ? static_cast<int32_t>(Raw.size()) / 2 : 1); ++i)
            d.UndoList.AddTyping(ItemNo, Pos + i, unicode, editor.get());
        d.ReformatItem(false, ItemNo, false);
    }
    std::string Text(int32_t ItemNo) { return Data().GetRawItemText(ItemNo); }
    // One group of one primitive.
    template <class F> void Group(F f) {
        // ASSERT_TRUE returns from Group on failure, so f does not run without an open group. The
        // calling test itself carries on.
        ASSERT_TRUE(Data().BeginUndoItem(ugtInsert, false));
        f();
        Data().EndUndoItem();
        Data().Format(false);
    }
};

TEST_F(UndoListTest, TypingIsOneGroupGivenBackACharacterAtATime) {
    // Positions count from 1: 7 is the "w", so the first call gives "hello aworld". Positions 7, 8
    // and 9 follow on from each other, which is what keeps the three characters in one group.
    Type(0, 7, "a");
    Type(0, 8, "b");
    Type(0, 9, "c");
    ASSERT_EQ(Data().UndoList.Count(), 1);
    EXPECT_EQ(Data().UndoList.GetLastGroupType(), ugtTyping);
    const std::vector<std::string> after = {"hello abworld", "hello aworld", "hello world"};
    const std::vector<int32_t> carets = {9, 8, 7};
    // An Undo takes back the last character still in the group and puts the caret where it stood:
    // 9 for the "c", then 8, then 7. The group leaves the undo list when its last character has
    // gone.
    for (size_t i = 0; i < after.size(); ++i) {
        Data().UndoList.Undo(Data());
        EXPECT_EQ(Text(0), after[i]);
        EXPECT_EQ(Data().GetCaretOffset(), carets[i]);
    }
    EXPECT_EQ(Data().UndoList.Count(), 0);
    ASSERT_EQ(Data().RedoList.Count(), 1);
    // The redo record keeps the characters in the order they were undone, so "abc" is stored as
    // "cba". Redo must take them from the end to give the "a" back first.
    EXPECT_EQ(static_cast<TRPRedoTypingInfo*>(Data().RedoList.GetItem(0)->GetItem(0))->ItemText,
              "cba");
    for (const char* expected : {"hello aworld", "hello abworld", "hello abcworld"}) {
        Data().RedoList.Redo(Data());
        EXPECT_EQ(Text(0), expected);
    }
    EXPECT_EQ(Data().RedoList.Count(), 0);
    EXPECT_EQ(Data().UndoList.Count(), 1);
}

TEST_F(UndoListTest, ASurrogatePairIsOneTypedCharacter) {
    const std::string pair = RPWideStringToRaw(u"\U0001F600");
    Type(1, 3, RPWideStringToRaw(u"x"));
    // The pair is recorded at positions 4 and 5, one for each half. One Undo has to remove both,
    // since a lone half is not a valid character; what remains is the "x" at 3.
    Type(1, 4, pair);
    const std::string typed = Text(1);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Text(1), RPWideStringToRaw(u"unxicode"));
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Text(1), RPWideStringToRaw(u"unicode"));
    Data().RedoList.Redo(Data());
    Data().RedoList.Redo(Data());
    EXPECT_EQ(Text(1), typed);
}

TEST_F(UndoListTest, TypingElsewhereStartsAGroup) {
    Type(0, 1, "a");
    // After typing at 1 the next character would follow on at 2. Position 8 breaks the run and
    // opens a second group.
    Type(0, 8, "b");
    EXPECT_EQ(Data().UndoList.Count(), 2);
}

// Undoing typing in a Unicode item after typing in a text of one byte per
// character: each item's characters go back to it, whatever order the
// items were typed in.
TEST_F(UndoListTest, UndoingTypingInItemsOfBothKindsGivesEachItsOwn) {
    for (const bool unicodeFirst : {true, false}) {
        // Running the setup again gives the second order a fresh start, and the texts to return to
        // are read after it.
        SetUp();
        const std::vector<std::string> start = {Text(0), Text(1)};
        for (const int32_t item : unicodeFirst ? std::vector{1, 0} : std::vector{0, 1}) {
            Data().SetCaretAtItem(item, 2);
            editor->TypeText(u"\u017e");
        }
        // The typed texts are read back instead of being spelled out, so the test does not depend
        // on how the one-byte item stores U+017E.
        const std::vector<std::string> typed = {Text(0), Text(1)};
        editor->Undo();
        editor->Undo();
        EXPECT_EQ((std::vector{Text(0), Text(1)}), start) << unicodeFirst;
        editor->Redo();
        editor->Redo();
        EXPECT_EQ((std::vector{Text(0), Text(1)}), typed) << unicodeFirst;
        EXPECT_EQ(Data().RedoList.Count(), 0);
    }
}

TEST_F(UndoListTest, LimitsDropTheOldestGroups) {
    Data().UndoList.UndoLimit = 3;
    for (int32_t i = 0; i < 4; ++i)
        Group([&] { Data().UndoableInsertSubstring(0, 1, "x"); });
    EXPECT_EQ(Data().UndoList.Count(), 3);
    // A lowered limit trims the list at the next group.
    Data().UndoList.UndoLimit = 2;
    EXPECT_EQ(Data().UndoList.Count(), 3);
    // The new group would be the fourth; the list is cut to the newest two.
    Group([&] { Data().UndoableInsertSubstring(0, 1, "y"); });
    EXPECT_EQ(Data().UndoList.Count(), 2);
    // With a limit of 0 no group opens, and there is no active list for a primitive to record
    // into.
    Data().UndoList.UndoLimit = 0;
    EXPECT_FALSE(Data().BeginUndoItem(ugtInsert, false));
    EXPECT_EQ(Data().GetActiveUndoList(), nullptr);
}

TEST_F(UndoListTest, ErrorsOfTheLists) {
    TRPUndoList& list = Data().UndoList;
    EXPECT_THROW(list.Undo(Data()), ERichPaneError);
    EXPECT_THROW(Data().RedoList.Redo(Data()), ERichPaneError);
    EXPECT_THROW(list.AddInfo(std::make_unique<TRPUndoBRInfo>(), editor.get()), ERichPaneError);
    Type(0, 1, "a");
    // A typing group is now last in the list, but it does not accept a record of another kind:
    // such records need a group begun for them.
    EXPECT_THROW(list.AddInfo(std::make_unique<TRPUndoBRInfo>(), editor.get()), ERichPaneError);
    // The document has two items, so item 5 does not exist.
    EXPECT_THROW(Data().UndoableInsertSubstring(5, 1, "x"), rtl::Exception);
}

TEST_F(UndoListTest, NothingRecordsOutsideAGroup) {
    Group([&] { Data().UndoableInsertSubstring(0, 1, "x"); });
    Data().UndoList.Undo(Data());
    ASSERT_EQ(Data().RedoList.Count(), 1);
    const int32_t records = Data().RedoList.GetItem(0)->Count();
    // The undone group now lies in the redo list and no group is open. This edit must change the
    // text without adding to that group or starting one in the undo list.
    Data().UndoableInsertSubstring(0, 1, "z");
    EXPECT_EQ(Data().RedoList.GetItem(0)->Count(), records);
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(UndoListTest, GroupModeJoinsEditsButNotTypingGroups) {
    Data().ChangeUndoGroupDepth(true);
    Group([&] { Data().UndoableInsertSubstring(0, 1, "a"); });
    Group([&] { Data().UndoableInsertSubstring(0, 1, "b"); });
    EXPECT_EQ(Data().UndoList.Count(), 1);
    // Typing in group mode adds no group of its own to the list.
    Type(0, 3, "c");
    EXPECT_EQ(Data().UndoList.Count(), 1);
    Data().ChangeUndoGroupDepth(false);
    Data().UndoList.DropEmptyLastGroup();
    Type(0, 20, "d");
    Data().ChangeUndoGroupDepth(true);
    // The last group is now the typing of "d". Group mode must not join this edit to it, so the
    // count is three: the joined edits, the typing and this one.
    Group([&] { Data().UndoableInsertSubstring(0, 1, "e"); });
    Data().ChangeUndoGroupDepth(false);
    EXPECT_EQ(Data().UndoList.Count(), 3);
}

// A record whose undo fails after the one recorded after it was undone.
class FailingRecord : public TRPUndoItemNoInfo {
public:
    void Undo(TRPEditRPData&) override { throw ERichPaneError("failed"); }
};

TEST_F(UndoListTest, AFailingRecordLeavesNoHalfUndoneGroup) {
    // Records are undone from last to first. With the failing record added first, the insertion is
    // already undone when the failure comes.
    Group([&] {
        Data().UndoList.AddInfo(std::make_unique<FailingRecord>(), editor.get());
        Data().UndoableInsertSubstring(0, 1, "x");
    });
    // The error reaches the caller, yet the lists must stay usable: the group leaves the undo
    // list, the part that was undone becomes a redo group, and the recording state returns to 0.
    EXPECT_THROW(Data().UndoList.Undo(Data()), ERichPaneError);
    EXPECT_EQ(Text(0), "hello world");
    EXPECT_EQ(Data().UndoList.Count(), 0);
    ASSERT_EQ(Data().RedoList.Count(), 1);
    EXPECT_EQ(Data().UndoRecordingState, 0);
    Data().RedoList.Redo(Data());
    EXPECT_EQ(Text(0), "xhello world");
    // "xhello world" has 12 characters, so the redo has brought the layout up to date as well as
    // the text.
    EXPECT_EQ(Data().DrawLines.GetItem(0)->CharCount, 12);
}

TEST_F(UndoListTest, OnlyTypingGroupsMoveTheirCaret) {
    auto composite = std::make_unique<TRPCompositeUndo>();
    composite->ItemIndex = 0;
    composite->NestedList = std::make_unique<TRPUndoList>(&Data());
    // Two nested groups with old tags 1 and 2 show how far an Undo went: the tag it leaves names
    // the group it undid.
    for (int32_t i = 0; i < 2; ++i) {
        composite->NestedList->BeginItem(ugtInsert, {}, 0, 1, nullptr);
        auto record = std::make_unique<TRPUndoTagInfo>();
        record->ItemIndex = 0;
        record->OldTag.Number = i + 1;
        composite->NestedList->AddInfo(std::move(record), nullptr);
    }
    ASSERT_TRUE(Data().BeginUndoItem(ugtModifyItem, false));
    Data().UndoList.AddInfo(std::move(composite), editor.get());
    Data().EndUndoItem();
    const int32_t caret = Data().UndoList.GetItem(0)->CaretOffset;
    // One Undo takes back just the last nested group, which sets tag 2. The outer group stays in
    // the list for the other one, and its caret must stay as it was, because its records are not
    // typing.
    Data().UndoList.Undo(Data());
    ASSERT_EQ(Data().UndoList.Count(), 1);
    EXPECT_EQ(Data().UndoList.GetItem(0)->CaretOffset, caret);
    EXPECT_EQ(Data().GetItem(0)->Tag.Number, 2);
}

TEST_F(UndoListTest, StyleChangesConvertTheTextBothWays) {
    // The charset of style 0 decides how its bytes become Unicode: here byte 0x9A must turn into
    // U+0161.
    sheet.GetTextStyles().GetItem(0)->Charset = gui::TFontCharset(238);
    Data().SetRawItemText(0, "\x9Alu\x9Dou\x9Fk\xFD");
    // Style 2 is Unicode, so the change has to convert the text and set the item's Unicode option
    // together. Undo must restore the same bytes, not just a text that looks alike.
    Group([&] { Data().UndoableSetStyleNo(0, 2); });
    EXPECT_TRUE(RPIsUnicodeText(Data().GetItemOptions(0)));
    EXPECT_EQ(RPRawToWideString(Text(0)), u"\u0161lu\u0165ou\u017Ak\u00FD");
    Data().UndoList.Undo(Data());
    EXPECT_FALSE(RPIsUnicodeText(Data().GetItemOptions(0)));
    EXPECT_EQ(Text(0), "\x9Alu\x9Dou\x9Fk\xFD");
    Data().RedoList.Redo(Data());
    EXPECT_EQ(RPRawToWideString(Text(0)), u"\u0161lu\u0165ou\u017Ak\u00FD");
}

TEST_F(UndoListTest, JoiningAnEmptyItemWithUnicodeTextMovesItsRole) {
    Data().Clear();
    Data().AddText("", 0, 0);
    Data().AppendUnicodeTextWithTag(u"text", 2, -1, {});
    Data().CreateCheckpoint(0, {}, "start", false);
    editor->FormatDocument();
    bool changed = false;
    // The joined item must take over what the empty item stood for: the paragraph start and the
    // checkpoint.
    Group([&] { Data().UndoableJoinItems(0, changed); });
    ASSERT_EQ(Data().GetItemCount(), 1);
    EXPECT_TRUE(Data().GetItem(0)->IsParaStart());
    ASSERT_NE(Data().GetItem(0)->Checkpoint, nullptr);
    EXPECT_EQ(Data().GetItem(0)->Checkpoint->Name, "start");
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Data().GetItemCount(), 2);
    // The undo has to take the paragraph start away again, or "text" would begin a line of its
    // own.
    EXPECT_FALSE(Data().GetItem(1)->IsParaStart());
}

TEST_F(UndoListTest, DeletingAnItemWithACheckpointRecordsBoth) {
    Data().CreateCheckpoint(0, {}, "mark", false);
    Group([&] {
        bool widest = false;
        Data().UndoableDeleteItem(0, widest);
    });
    const TRPUndoInfos& group = *Data().UndoList.GetItem(0);
    // The checkpoint's record comes first and the item's second. Undo runs backwards, so the item
    // is back in place before its checkpoint is put on it.
    ASSERT_EQ(group.Count(), 2);
    EXPECT_NE(dynamic_cast<TRPUndoDeleteCPInfo*>(group.GetItem(0)), nullptr);
    EXPECT_NE(dynamic_cast<TRPUndoDeleteItemInfo*>(group.GetItem(1)), nullptr);
    // The address is taken while the record owns the deleted item. Undo must hand back this very
    // object, not a copy.
    TCustomRPItemInfo* item =
        static_cast<TRPUndoDeleteItemInfo*>(group.GetItem(1))->StoredItem.get();
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Data().GetItem(0), item);
    ASSERT_NE(Data().GetItem(0)->Checkpoint, nullptr);
    EXPECT_EQ(Data().GetItem(0)->Checkpoint->Name, "mark");
}

// A picture animates by its interval and by the frames its shown size
// cuts from the bitmap: each change, done or undone, makes or drops the
// animator.
TEST_F(UndoListTest, PictureChangesUpdateItsAnimator) {
    // The bitmap is 64 by 32 and is shown at 32 by 32, which makes two frames side by side.
    auto picture = TRPGraphicItemInfo::CreateWith(&Data(), std::make_unique<gui::TBitmap>(64, 32),
                                                  rpvaBaseline);
    picture->ImageWidth = picture->ImageHeight = 32;
    picture->Interval = 10;
    // The reference stays good after the move, since only ownership of the object passes on.
    TRPGraphicItemInfo& item = *picture;
    Data().AddItem({}, std::move(picture));
    editor->FormatDocument();
    const int32_t itemNo = Data().GetItemCount() - 1;
    struct Step {
        const char* what;
        TRPExtraItemProperty property;
        int32_t value;
        bool animated;
    };
    // The steps go in pairs: one takes away a condition for animating and the next restores it. At
    // width 64 the bitmap holds one frame, at 32 it holds two.
    const Step steps[] = {
        {"no interval", rpeipAnimationInterval, 0, false},
        {"an interval", rpeipAnimationInterval, 10, true},
        {"one frame wide", rpeipImageWidth, 64, false},
        {"two frames wide", rpeipImageWidth, 32, true},
        {"one frame high", rpeipImageHeight, 64, false},
        {"two frames high", rpeipImageHeight, 32, true},
    };
    ASSERT_NE(item.Animator, nullptr);
    for (const Step& s : steps) {
        editor->ChangeItemExtraIntProperty(itemNo, s.property, s.value, true);
        EXPECT_EQ(item.Animator != nullptr, s.animated) << s.what;
    }
    // Undoing step i brings back the state after step i - 1. For step 0 that is the starting
    // picture, which was animated. The test in the loop head lowers i before the body, so the
    // unsigned index runs from 5 to 0 without wrapping.
    for (size_t i = std::size(steps); i-- > 0;) {
        editor->Undo();
        EXPECT_EQ(item.Animator != nullptr, i == 0 || steps[i - 1].animated)
            << "undone: " << steps[i].what;
    }
    for (const Step& s : steps) {
        editor->Redo();
        EXPECT_EQ(item.Animator != nullptr, s.animated) << "redone: " << s.what;
    }
}

TEST_F(UndoListTest, NoChangeRecordsNothing) {
    // The tag and the text are set to the values they already have. The group itself stays in the
    // list with no records in it.
    Group([&] {
        bool changed = false;
        Data().UndoableSetTag(0, Data().GetItem(0)->Tag);
        Data().UndoableSetLineBreak(1, true, changed);
        Data().UndoableChangeText(0, Text(0));
    });
    EXPECT_EQ(Data().UndoList.GetItem(0)->Count(), 0);
}

} // namespace
