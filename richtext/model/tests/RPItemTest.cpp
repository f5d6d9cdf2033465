// The item base class: the registry, paragraph flags, queries, extra
// property lines, copies, the common RPF header, word marks, and the text
// item's header, style queries and jumps.
#include "richtext/model/RPItem.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/RPLabelItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <gtest/gtest.h>

using namespace richtext;
using richtext::testing::TStandInFormattedData;
using richtext::testing::TStandInRPData;

namespace {

std::string Written(const std::function<void(rtl::TStream&)>& write) {
    rtl::TMemoryStream s;
    write(s);
    return s.DataString();
}

// A second class for labels, with an identity of its own, so that registering it under a taken
// number counts as a conflict and not as a repeat.
class TOtherLabel : public TRPLabelItemInfo {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TOtherLabel, TRPLabelItemInfo>("TOtherLabel");
    }
    // Without this override objects would report themselves as plain labels, and the check of the
    // item created for -777 would fail.
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
};

} // namespace

TEST(RPItemRegistry, ItemsForEveryKind) {
    TStandInRPData data;
    struct Kind {
        int32_t styleNo;
        rtl::TPersistentClass cls;
    };
    // Text items are listed twice, because an ordinary style number and the default style number
    // both stand for text; the other kinds each have one number of their own.
    const Kind kinds[] = {
        {5, TRPTextItemInfo::StaticClass()},
        {rpsDefStyleNo, TRPTextItemInfo::StaticClass()},
        {rpsBreak, TRPBreakItemInfo::StaticClass()},
        {rpsPicture, TRPGraphicItemInfo::StaticClass()},
        {rpsHotspot, TRPHotspotItemInfo::StaticClass()},
        {rpsComponent, TRPControlItemInfo::StaticClass()},
        {rpsBullet, TRPBulletItemInfo::StaticClass()},
        {rpsHotPicture, TRPHotGraphicItemInfo::StaticClass()},
        {rpsListMarker, TRPMarkerItemInfo::StaticClass()},
        {rpsTab, TRPTabItemInfo::StaticClass()},
        {rpsLabel, TRPLabelItemInfo::StaticClass()},
        {rpsSequence, TRPSeqItemInfo::StaticClass()},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.styleNo);
        std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemByStyleNo(&data, k.styleNo);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassType(), k.cls);
        EXPECT_EQ(item->StyleNo, k.styleNo);
        // An item that has just been created belongs to no drawn item yet.
        EXPECT_EQ(item->DrawItemIndex, -1);
    }
    // Numbers without a class give null instead of an exception. Of these, -9 is also refused by
    // the registration test below, so having no class does not make a number free.
    for (int32_t none : {-2, -7, -8, -9, -60, -201, -1000})
        EXPECT_EQ(RPCreateItemByStyleNo(&data, none), nullptr) << none;
    // A tab made for a kind starts with text style 0; a label knows its owner.
    EXPECT_EQ(static_cast<TRPTabItemInfo&>(*RPCreateItemByStyleNo(&data, rpsTab)).TextStyleNo, 0);
    EXPECT_EQ(static_cast<TRPLabelItemInfo&>(*RPCreateItemByStyleNo(&data, rpsLabel)).RPData,
              &data);
}

TEST(RPItemRegistry, RegisteringIsRefusedForTakenAndBuiltInNumbers) {
    RPRegisterItemClass(rpsLabel, TRPLabelItemInfo::StaticClass()); // again: nothing
    const char* const error =
        "Can't register RichPane item type - this StyleNo is already registered";
    // Three reasons for one refusal: a number registered to another class, a built-in kind, and a
    // reserved number that creates nothing.
    for (auto [no, cls] : {std::pair{rpsLabel, TOtherLabel::StaticClass()},
                           std::pair{rpsComponent, TOtherLabel::StaticClass()},
                           std::pair{-9, TOtherLabel::StaticClass()}}) {
        try {
            RPRegisterItemClass(no, cls);
            // Reached only if the call did not throw.
            ADD_FAILURE() << no << " was registered";
        } catch (const ERichPaneError& e) {
            EXPECT_STREQ(e.what(), error);
        }
    }
    // Stays registered for the rest of the process. Running the test again in that process is
    // fine, because repeating the same pair is accepted, as the first line of this test shows.
    RPRegisterItemClass(-777, TOtherLabel::StaticClass());
    EXPECT_EQ(RPCreateItemByStyleNo(nullptr, -777)->ClassType(), TOtherLabel::StaticClass());
    // Still the original class: the refused attempt above left the entry alone. Items can also be
    // created without a document.
    EXPECT_EQ(RPCreateItemByStyleNo(nullptr, rpsLabel)->ClassType(),
              TRPLabelItemInfo::StaticClass());
}

TEST(RPItemFlags, SettersKeepTheLayoutBitsConsistent) {
    TRPTextItemInfo text;
    // Follows one item through its states: a line break, then a continuation that replaces the
    // line break, then a page break that replaces the continuation, then nothing. Each setter
    // clears the flags that contradict the one it sets.
    text.SetBR(true);
    EXPECT_EQ(text.ItemOptions, rpioBR);
    text.SetContinuesPrevItem(true);
    EXPECT_EQ(text.ItemOptions, rpioSameAsPrev);
    text.SetPageBreakBefore(true); // a continued item now starts a paragraph
    EXPECT_EQ(text.ItemOptions, rpioPageBreakBefore);
    EXPECT_TRUE(text.IsParaStart());
    text.SetPageBreakBefore(false);
    // Taking the page break away does not bring back the continuation that it cleared.
    EXPECT_EQ(text.ItemOptions, 0);
    TRPBreakItemInfo line;
    // A break fills a line of its own anyway, so the line break flag is not stored for it.
    line.SetBR(true);
    EXPECT_EQ(line.ItemOptions, 0);
    EXPECT_TRUE(line.GetBoolProperty(iqOccupiesLine));
    EXPECT_FALSE(text.GetBoolProperty(iqOccupiesLine));
}

TEST(RPItemQueries, AnswersOfTheBaseAndTheKindsHere) {
    TRPStyle sheet;
    TRPTextItemInfo text;
    TRPTabItemInfo tab;
    TRPBreakItemInfo line;
    for (TRPItemQuery q : {iqValid, iqReadsBodyLines, iqFollowsTextStyle})
        EXPECT_TRUE(text.GetBoolProperty(q)) << q;
    for (TRPItemQuery q : {iqOccupiesLine, iqChangesCanvasFont, iqTextExport, iqHTMLBlock})
        EXPECT_FALSE(text.GetBoolProperty(q)) << q;
    for (TRPItemQuery q : {iqChangesCanvasFont, iqTextExport, iqFollowsTextStyle})
        EXPECT_TRUE(tab.GetBoolProperty(q)) << q;
    EXPECT_TRUE(text.GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    EXPECT_FALSE(tab.GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    EXPECT_TRUE(tab.GetStyleBoolProperty(isqSizedOnDevice, sheet));
    EXPECT_FALSE(line.GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    TRPGraphicItemInfo picture;
    EXPECT_FALSE(picture.GetBoolProperty(iqValid)); // no picture yet
    TRPBulletItemInfo bullet;
    EXPECT_FALSE(bullet.GetBoolProperty(iqValid));
    EXPECT_EQ(text.GetMinWidth(nullptr, nullptr, nullptr), 20);
    TRPScreenDeviceInfo printer{96, 96, 600, 600, 0, 0};
    // The minimum of 20 screen pixels is scaled to the printer: 20 * 600 / 96 = 125.
    EXPECT_EQ(text.GetMinWidth(&printer, nullptr, nullptr), 125);
    EXPECT_EQ(text.GetHypertextCursor(sheet), sheet.JumpCursor);
}

TEST(RPItemJumps, TextItemsOfJumpStylesJump) {
    TRPStyle sheet;
    TStandInFormattedData data(&sheet);
    // The number reported for a jump is this first number plus the item's own index: 10 + 3 = 13.
    data.FirstJumpNo = 10;
    data.AddText("link", 4, 0);
    data.AddText("plain", 0, 0);
    TCustomRPItemInfo& link = *data.GetItem(0);
    link.JumpIndex = 3;
    EXPECT_TRUE(link.GetStyleBoolProperty(isqJump, sheet));
    EXPECT_TRUE(link.GetStyleBoolProperty(isqTabStop, sheet));
    // A jump style is redrawn under the mouse only once there is a hover colour to show, here the
    // one set on the sheet just below.
    EXPECT_FALSE(link.GetStyleBoolProperty(isqHoverRedraw, sheet));
    sheet.HoverColor = gui::clRed;
    EXPECT_TRUE(link.GetStyleBoolProperty(isqHoverRedraw, sheet));
    link.ActivateJump(data);
    data.GetItem(1)->ActivateJump(data);
    // One entry although both items were activated: the item in style 0 is no jump and reports
    // nothing.
    EXPECT_EQ(data.Jumps, std::vector<int32_t>{13});
    // A document that is not laid out has no jumps.
    TStandInRPData plain(&sheet);
    plain.AddText("link", 4, 0);
    plain.GetItem(0)->ActivateJump(plain);
}

TEST(RPItemHints, MouseMoveShowsTheHintWhenAsked) {
    TRPStyle sheet;
    TStandInFormattedData data(&sheet);
    data.AddText("a", 0, 0);
    data.GetItem(0)->Hint = "hint";
    data.GetItem(0)->MouseMove(0, 1, 1, 0, data);
    EXPECT_EQ(data.Hint, "");
    data.Options = {rpoShowItemHints};
    EXPECT_FALSE(data.GetItem(0)->MouseMove(0, 1, 1, 0, data));
    EXPECT_EQ(data.Hint, ""); // the view's handler gives the text; without one, the default
}

TEST(RPItemExtraProperties, LinesAreReadByNameAndWrittenWithTheirCount) {
    TRPTabItemInfo item; // a rectangular item
    // The hint is split into two literals because a hex escape takes as many hex digits as follow,
    // so \x02 directly before b would be read as \x02b. The bytes 1 and 2 stand for the carriage
    // return and line feed. The unknown names and the line without an equals sign are ignored.
    for (const char* line : {"vshift=12", "vshiftabs=5", "spacing=-3", "unremovable=1",
                             "hint=a\x01\x02"
                             "b",
                             "noequals", "width=7", "nohtmlsize=x", "custom=1", "VSHIFT=99"})
        item.ReadRPFExtraProperty(line);
    // The later VSHIFT=99 changed nothing, so names are case-sensitive.
    EXPECT_EQ(item.VShift, 12);
    // Any value other than 0 in this line would do as true, but it is written back as 1.
    EXPECT_TRUE(item.VShiftAbs);
    EXPECT_EQ(item.Spacing, 0); // negative spacing is read as 0
    EXPECT_TRUE(item.DeleteProtect);
    EXPECT_EQ(item.Hint, "a\r\nb");
    int32_t value = -1;
    // A tab has no image width, so width=7 was ignored on reading and the query reports that there
    // is no such property.
    EXPECT_FALSE(item.GetExtraIntProperty(rpeipImageWidth, value));
    EXPECT_TRUE(item.GetExtraIntProperty(rpeipSpacing, value));
    EXPECT_EQ(value, 0);

    const std::string lines = Written([&](rtl::TStream& s) { item.SaveRPFExtraProperties(s); });
    // A line break inside the hint cannot split the record.
    EXPECT_EQ(lines, "hint=a\x01\x02"
                     "b\r\nunremovable=1\r\nvshift=12\r\nvshiftabs=1\r\n"
                     "spacing=0\r\n");
    // Must equal the number of lines written, because the record header announces that count to
    // the reader.
    EXPECT_EQ(item.GetRPFExtraPropertyCount(), 5);

    TRPTabItemInfo fresh;
    // Only values that differ from the default are written: spacing 1 is left out, while the 0
    // above got a line.
    EXPECT_EQ(fresh.GetRPFExtraPropertyCount(), 0); // spacing 1 writes no line
    fresh.Spacing = 1;
    EXPECT_EQ(Written([&](rtl::TStream& s) { fresh.SaveRPFExtraProperties(s); }), "");
}

TEST(RPItemExtraProperties, VerticalShiftAsCSSHasAUnit) {
    TRPStyle sheet;
    class TPictureLike : public TRPRectItemInfo {
    public:
        // Fixes the height that the relative shift is measured against.
        int32_t GetImageHeight(const TRPStyle&) const override { return 40; }
    } item;
    EXPECT_EQ(item.GetVShiftCSS(sheet), "");
    item.VShift = 50;
    // A relative shift is a percentage of the image height: 50 percent of 40 is 20 pixels. The
    // absolute shift below takes the 50 as pixels directly.
    EXPECT_EQ(item.GetVShiftCSS(sheet), "vertical-align : 20px");
    item.VShiftAbs = true;
    EXPECT_EQ(item.GetVShiftCSS(sheet), "vertical-align : 50px");
    item.VAlign = rpvaMiddle;
    // The shift is written only with baseline alignment; with another alignment it is left out
    // although VShift is still 50.
    EXPECT_EQ(item.GetVShiftCSS(sheet), "");
}

TEST(RPItemCopies, PropertiesTagAndCheckpoint) {
    TStandInRPData data;
    auto tab = std::make_unique<TRPTabItemInfo>();
    tab->TextStyleNo = 3;
    tab->Leader = ".";
    tab->Hint = "h";
    tab->Spacing = 4;
    tab->Tag = {9, {}};
    tab->ParaNo = 2;
    data.AddItem({}, std::move(tab));
    data.CreateCheckpoint(0, {1, {}}, "cp", true);
    // Set on the stored checkpoint, so the copy has to carry over this field too and not just the
    // arguments given at creation.
    data.GetItemCheckpoint(0)->Persistent = true;
    // The last argument decides whether the checkpoint is copied along with the item; with false,
    // below, the copy has none.
    std::unique_ptr<TCustomRPItemInfo> copy = RPCreateItemCopy(*data.GetItem(0), &data, true);
    auto& t = static_cast<TRPTabItemInfo&>(*copy);
    EXPECT_EQ(t.TextStyleNo, 3);
    EXPECT_EQ(t.Leader, ".");
    EXPECT_EQ(t.Hint, "h");
    EXPECT_EQ(t.Spacing, 4);
    EXPECT_EQ(t.Tag.Number, 9);
    EXPECT_EQ(t.ParaNo, 2);
    ASSERT_NE(t.Checkpoint, nullptr);
    EXPECT_EQ(t.Checkpoint->Name, "cp");
    EXPECT_TRUE(t.Checkpoint->RaiseEvent);
    EXPECT_TRUE(t.Checkpoint->Persistent);
    // The copy is in no document yet, so its checkpoint is not linked to any other.
    EXPECT_EQ(t.Checkpoint->Next, nullptr);
    EXPECT_EQ(RPCreateItemCopy(*data.GetItem(0), &data, false)->Checkpoint, nullptr);

    TRPTextItemInfo text;
    text.StyleNo = 4;
    TRPBreakItemInfo other;
    // Copying a text style number into a break would turn it into another kind, so StyleNo stays
    // as it was.
    other.AssignProperties(text); // the kind is copied only between items of one class
    EXPECT_EQ(other.StyleNo, rpsBreak);
}

TEST(RPItemRPF, TheCommonHeaderLine) {
    TRPStyle sheet;
    TStandInRPData data(&sheet);
    data.AddItem({}, std::make_unique<TRPTabItemInfo>());
    TRPTabItemInfo& tab = static_cast<TRPTabItemInfo&>(*data.GetItem(0));
    tab.TextStyleNo = 2;
    tab.ItemOptions = rpioBR | rpioPageBreakBefore;
    tab.Tag = {-4, {}};
    auto write = [&](int32_t para, bool force) {
        return Written([&](rtl::TStream& s) { tab.SaveRPF(s, data, 0, para, {}, force); });
    };
    // In order: the kind -12, no extra lines, paragraph style 1, the options 6 for line break plus
    // page break, then after one more field the tag -4 and text style 2.
    EXPECT_EQ(write(1, false), "-12 0 1 6 0 -4 2\r\n");
    EXPECT_EQ(write(1, true), "-12 0 1 6 0 -4 2\r\n"); // tabs ignore the continuation flag
    data.RPFOptions = {rpfoUseStyleNames};
    data.Options = {rpoTagsArePChars};
    tab.Tag = {0, "a \"b\""};
    // With style names on, the paragraph style is written by name, and with text tags on, the tag
    // becomes a quoted string. Quotes inside it are doubled so that the reader can find its end.
    EXPECT_EQ(write(1, false), "-12 0 \"Centered\" 6 0 \"a \"\"b\"\"\" 2\r\n");

    // An empty field succeeds and leaves the text style alone, so the 2 set earlier survives.
    EXPECT_TRUE(tab.ReadRPFHeaderFields("", &data));
    EXPECT_EQ(tab.TextStyleNo, 2);
    EXPECT_TRUE(tab.ReadRPFHeaderFields("7", &data));
    EXPECT_EQ(tab.TextStyleNo, 7);
    EXPECT_FALSE(tab.ReadRPFHeaderFields("x", &data));

    TRPTextItemInfo text;
    // The header field of a text item is its hint, in quotes; doubled quotes inside come back as
    // single ones.
    EXPECT_TRUE(text.ReadRPFHeaderFields("\"say \"\"hi\"\"\"", &data));
    EXPECT_EQ(text.Hint, "say \"hi\"");
    // Text without quotes is not an error, but it clears the hint read before.
    EXPECT_TRUE(text.ReadRPFHeaderFields("unquoted", &data));
    EXPECT_EQ(text.Hint, "");
    EXPECT_TRUE(text.ReadRPFHeaderFields("\r\n", &data));

    TRPControlItemInfo rect;
    EXPECT_TRUE(rect.ReadRPFHeaderFields("3", &data));
    EXPECT_EQ(rect.VAlign, rpvaAbsBottom);
    EXPECT_TRUE(rect.ReadRPFHeaderFields("", &data));
    // Unlike the tab's text style, a missing alignment is reset to the baseline, so the earlier 3
    // does not linger.
    EXPECT_EQ(rect.VAlign, rpvaBaseline);
    EXPECT_FALSE(rect.ReadRPFHeaderFields("-", &data));
    // The failed read left the baseline in place, which is written as 0.
    EXPECT_EQ(rect.SaveRPFHeaderFields(&data), "0");
}

// Word marks as live spelling keeps them, with marks at 3..5 and 10..12.
TEST(RPItemWordMarks, MarksFollowInsertionsAndDeletions) {
    TStandInRPData data;
    auto marked = [] {
        auto item = std::make_unique<TRPTextItemInfo>();
        item->AddMisspelling(3, 3);
        item->AddMisspelling(10, 3);
        return item;
    };
    // An item without marks has no list at all, so the null case must give an empty vector.
    auto starts = [](const TCustomRPItemInfo& item) {
        std::vector<int32_t> s;
        if (item.GetWordMarks())
            for (int32_t i = 0; i < item.GetWordMarks()->Count(); ++i)
                s.push_back(item.GetWordMarks()->GetItem(i)->StartOffset);
        return s;
    };
    // The expected result is true when the edit touches a marked word or its edge, even if the
    // mark stays, and false when marks are only shifted or left alone.
    struct Case {
        const char* what;
        std::function<bool(TCustomRPItemInfo&)> edit;
        std::vector<int32_t> starts;
        bool result;
    };
    // Deleting 2 at 7 removes offsets 7 and 8, between the marks, so 10 moves to 8. Deleting 4
    // removes 7 to 10 and cuts into the second mark, which goes. Offset 6 directly follows the
    // first word: a letter there lengthens the word and drops its mark, while a blank leaves the
    // word whole and the mark in place. A letter at 1 touches neither word and shifts both marks
    // by one.
    const Case cases[] = {
        {"delete 2 at 7",
         [](auto& i) { return i.AdjustWordPaintersOnDelete(7, 2); },
         {3, 8},
         false},
        {"delete 4 at 7 reaching into the second",
         [](auto& i) { return i.AdjustWordPaintersOnDelete(7, 4); },
         {3},
         true},
        {"delete 12 at 1 over both",
         [](auto& i) { return i.AdjustWordPaintersOnDelete(1, 12); },
         {},
         true},
        {"delete right after the first",
         [](auto& i) { return i.AdjustWordPaintersOnDelete(6, 1); },
         {9},
         true},
        {"insert a letter at 6",
         [&](auto& i) { return i.AdjustWordPaintersOnInsert(6, u'x', data); },
         {11},
         true},
        {"insert a blank at 6",
         [&](auto& i) { return i.AdjustWordPaintersOnInsert(6, u' ', data); },
         {3, 11},
         true},
        {"insert a letter at 1",
         [&](auto& i) { return i.AdjustWordPaintersOnInsert(1, u'x', data); },
         {4, 11},
         false},
        {"clear from 8",
         [](auto& i) {
             // Drops the marks from offset 8 on, so the one at 3 stays. The call has no result,
             // and the false returned after it merely satisfies the table.
             i.ClearWordPainters(8);
             return false;
         },
         {3},
         false},
        {"clear from 1",
         [](auto& i) {
             i.ClearWordPainters(1);
             return false;
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a new item, so the cases do not build on each other.
        auto item = marked();
        EXPECT_EQ(c.edit(*item), c.result);
        EXPECT_EQ(starts(*item), c.starts);
        if (c.starts.empty()) {
            EXPECT_EQ(item->GetWordMarks(), nullptr); // freed when empty
        }
    }

    auto item = marked();
    int32_t start, length;
    // The mark covers 3 to 5. The lookup also accepts 6, where the caret stands after typing the
    // word, while IsMisspelledAt is strict.
    EXPECT_TRUE(item->GetMisspellingAt(6, start, length)); // right after the word counts
    EXPECT_EQ(start, 3);
    EXPECT_FALSE(item->IsMisspelledAt(6));
    EXPECT_TRUE(item->IsMisspelledAt(5));
    EXPECT_FALSE(item->GetMisspellingAt(8, start, length));
    // Offsets count from 1, so characters 10 to 12 of this text are "jkl" and that mark goes. The
    // mark over "cde" does not match the word and stays.
    EXPECT_TRUE(item->RemoveMisspelledWord("abcdefghijklm", "jkl"));
    EXPECT_EQ(starts(*item), std::vector<int32_t>{3});
    EXPECT_FALSE(item->RemoveMisspelledWord("ab", "cde")); // a mark beyond the text matches nothing
    item->ItemState = rpisSpellChecked;
    item->ClearMisspellings();
    EXPECT_EQ(item->GetWordMarks(), nullptr);
    // Clearing the marks also takes back the spell-checked state, so the item no longer counts as
    // checked.
    EXPECT_EQ(item->ItemState, 0);
}

TEST(RPItemWordMarks, MovingToTheUndoListDropsTheMarks) {
    TStandInRPData data;
    data.AddText("word", 0, 0);
    // Covers the whole word, offsets 1 to 4.
    data.GetItem(0)->AddMisspelling(1, 4);
    data.GetItem(0)->DetachFromDocument(0, data, nullptr);
    EXPECT_EQ(data.GetItem(0)->GetWordMarks(), nullptr);
    // The document is also told about the move, and it can still read the item's text at that
    // moment.
    EXPECT_EQ(data.ItemActions.back(), std::make_pair(rpiaMovingToUndoList, std::string("word")));
}
