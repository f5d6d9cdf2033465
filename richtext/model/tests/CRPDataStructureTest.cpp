// Structure operations over documents and trees of documents: joining and
// normalising text items, moving items between documents, unused-style
// removal with renumbering, list markers and numbered sequences, walking
// nested documents and comparing positions in them.
#include "richtext/model/CRPData.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPDataStandIns.h"

#include <gtest/gtest.h>

using namespace richtext;
using richtext::testing::TStandInCellData;
using richtext::testing::TStandInContainerItem;
using richtext::testing::TStandInRPData;

namespace {

// Exercises a document model through small hand-built documents. The fixture gives a test a fresh
// style sheet and a document tied to it; the test adds items, runs structural operations and reads
// back texts, style numbers, counters or pointers. Nested cases hang cells inside a container
// item, and markers set in a cell land in the root document's marker list, so numbering runs
// through both. Items and styles refer to styles by index, so several checks look at what those
// indexes become after a removal. The last tests need no fixture and cover checkpoint copies, text
// formatting and the replaceable RTF writer.
class RPStructure : public ::testing::Test {
protected:
    // Declared before the document, which is built with its address: members are destroyed in
    // reverse order, so the sheet outlives the document.
    TRPStyle sheet;
    TStandInRPData data{&sheet};

    // Collects raw texts by item index. Items that are not text, such as containers and markers,
    // show up as empty strings, so an expected list needs an entry for them too.
    std::vector<std::string> Texts(const TCustomRPData& d) const {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < d.GetItemCount(); ++i)
            texts.push_back(d.GetRawItemText(i));
        return texts;
    }
    TStandInContainerItem& AddContainer(TCustomRPData& d) {
        auto holder = std::make_unique<TStandInContainerItem>();
        // The reference is taken before the move, because the pointer is empty afterwards. The
        // item then belongs to the document, so the reference is good only while the document
        // keeps it.
        TStandInContainerItem& container = *holder;
        d.AddItem({}, std::move(holder));
        return container;
    }
};

} // namespace

// ---- joining and normalising ----

TEST_F(RPStructure, NeighboursOfOneStyleTagAndHintJoin) {
    data.AddText("one ", 0, 0);
    // A paragraph of -1 continues the current paragraph, while 0 or more starts a new one with
    // that paragraph style. That is what separates "two" from "new line" below.
    data.AddText("two", 0, -1);
    data.AddText(" three", 0, -1);
    data.AddText("new line", 0, 0);
    // The upper bound of 10 lies past the last of the four items and is accepted. Items 1 and 2
    // continue item 0's paragraph and fold into it; item 3 starts a paragraph and stays apart.
    data.NormalizeItems(0, 10);
    EXPECT_EQ(Texts(data), (std::vector<std::string>{"one two three", "new line"}));
    // After the join, item 1 is "new line". Forcing overlooks that it starts a paragraph; without
    // force the same pair is refused.
    EXPECT_TRUE(data.CanJoinItems(0, data.GetItem(0), true, data.GetItem(1))); // forced
    EXPECT_FALSE(data.CanJoinItems(0, data.GetItem(0), false, data.GetItem(1)));
}

TEST_F(RPStructure, WhatPreventsAJoin) {
    struct Case {
        const char* what;
        std::function<void(TStandInRPData&)> change;
    };
    // A case makes a single change to a pair that would otherwise join, as the test above shows
    // for equal style, tag and hint. A refusal can therefore be put down to that change alone.
    const Case cases[] = {
        {"a checkpoint on the second",
         [](TStandInRPData& d) { d.CreateCheckpoint(1, {}, "cp", false); }},
        {"another style", [](TStandInRPData& d) { d.GetItem(1)->StyleNo = 1; }},
        {"another tag",
         [](TStandInRPData& d) {
             d.GetItem(1)->Tag = {1, {}};
         }},
        {"another hint", [](TStandInRPData& d) { d.GetItem(1)->Hint = "h"; }},
        {"protected against joining",
         [](TStandInRPData& d) {
             d.GetRPStyle()->GetTextStyles().GetItem(0)->Protection = {rpprConcateProtect};
         }},
        {"a non-text item", [](TStandInRPData& d) { d.GetItem(1)->StyleNo = rpsTab; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet is needed for each case, since the protection case alters text style 0
        // itself and would make the case after it fail to join for the wrong reason.
        TRPStyle style;
        TStandInRPData d(&style);
        d.AddText("a", 0, 0);
        d.AddText("b", 0, -1);
        c.change(d);
        EXPECT_FALSE(d.CanJoinItems(0, d.GetItem(0), false, d.GetItem(1)));
    }
}

TEST_F(RPStructure, AnEmptyItemJoinsAUnicodeOneWithoutLosingAnything) {
    // The added style gets index 6, the number used for the Unicode text below, so the test relies
    // on the sheet starting with exactly six text styles.
    TFontInfo& unicode = *sheet.GetTextStyles().Add();
    unicode.Unicode = true;
    data.AddText({}, 0, 0);
    data.AppendUnicodeTextWithTag(u"\u017elu\u0165", 6, -1, {5, {}});
    data.GetItem(1)->Hint = "hint";
    data.CreateCheckpoint(1, {}, "cp", false);
    ASSERT_TRUE(data.CanJoinItems(0, data.GetItem(0), false, data.GetItem(1)));
    // The empty item gives way: the surviving item takes its style, tag, hint and checkpoint from
    // the second one. Keeping style 0 would leave UTF-16 bytes under a style that is not Unicode.
    data.JoinItems(0);
    ASSERT_EQ(data.GetItemCount(), 1);
    const TCustomRPItemInfo& joined = *data.GetItem(0);
    EXPECT_EQ(joined.StyleNo, 6);
    EXPECT_EQ(joined.ItemOptions & rpioUnicode, rpioUnicode); // the bytes are read as UTF-16
    // The conversion to single bytes follows Windows-1250, where the first letter is 9E and the
    // last is 9D; the two letters between are plain ASCII.
    EXPECT_EQ(data.GetItemAnsiText(0), "\x9elu\x9d");
    EXPECT_EQ(joined.Tag.Number, 5);
    EXPECT_EQ(joined.Hint, "hint");
    ASSERT_NE(joined.Checkpoint, nullptr); // moved, not freed
    EXPECT_EQ(joined.Checkpoint->Name, "cp");
    // The document's checkpoint chain must still lead to the same object and count it once,
    // although the item that carried it has been merged.
    EXPECT_EQ(data.FirstCP, joined.Checkpoint);
    EXPECT_EQ(data.CPCount, 1);

    // An empty item whose tag or checkpoint would be lost is not joined.
    TStandInRPData d(&sheet);
    d.AddText({}, 0, 0);
    // Tag 9 differs from the 0 on "x", and the joined item can hold only one tag, so emptiness
    // alone is not enough to allow the join.
    d.GetItem(0)->Tag = {9, {}};
    d.AddText("x", 0, -1);
    EXPECT_FALSE(d.CanJoinItems(0, d.GetItem(0), false, d.GetItem(1)));
    d.AddText({}, 0, -1);
    // Here the empty item comes second, so both orders are covered: a tag on a leading empty item
    // and a checkpoint on a trailing one.
    d.CreateCheckpoint(2, {}, "end", false);
    EXPECT_FALSE(d.CanJoinItems(1, d.GetItem(1), false, d.GetItem(2)));
}

TEST_F(RPStructure, NormalisingReachesSubDocuments) {
    TStandInContainerItem& container = AddContainer(data);
    for (int cell = 0; cell < 2; ++cell) {
        TStandInCellData& c = container.AddCell(data);
        c.AddText("a", 0, 0);
        c.AddText("b", 0, -1);
        TStandInContainerItem& inner = AddContainer(c);
        TStandInCellData& deep = inner.AddCell(c);
        deep.AddText("c", 0, 0);
        deep.AddText("d", 0, -1);
    }
    // The range covers only item 0, the container, yet the cells inside it and the cells inside
    // those are normalised as well.
    data.NormalizeItems(0, 0);
    for (auto& cell : container.Cells) {
        EXPECT_EQ(Texts(*cell), (std::vector<std::string>{"ab", ""}));
        // The inner container was added as item 2 and is item 1 now, because "a" and "b" became
        // one item in front of it.
        auto& inner = static_cast<TStandInContainerItem&>(*cell->GetItem(1));
        EXPECT_EQ(Texts(*inner.Cells[0]), std::vector<std::string>{"cd"});
    }
}

// ---- moving items between documents ----

TEST_F(RPStructure, AppendingItemsFromAnotherDocument) {
    data.AddText("mine", 0, 0);
    TStandInRPData other(&sheet);
    other.AddText("first", 1, 1);
    other.AddText(" continued", 1, -1);
    other.CreateCheckpoint(1, {}, "moved", false);
    // The marker goes in as an ordinary item first and is then entered in the numbering list by
    // its index, 2, so AddMarkerToList has to follow AddItem.
    other.AddItem({}, TRPMarkerItemInfo::CreateWith(&other, 0, 0, 1, false));
    other.AddMarkerToList(2);
    other.AddText("listed", 0, -1);
    // No item follows this checkpoint, so it has nothing to attach to and waits in NotAddedCP. It
    // must travel with the items all the same.
    other.AddNamedCheckpoint("pending", true, {});
    data.AppendItemsFrom(&other);

    // The moved items keep their order behind "mine", so source index n becomes n + 1: the
    // checkpoint on 1 is found on 2, and the marker from 2 is at 3.
    EXPECT_EQ(Texts(data), (std::vector<std::string>{"mine", "first", " continued", "", "listed"}));
    EXPECT_EQ(data.GetItemPara(1), 1);
    EXPECT_EQ(data.GetItemOptions(2), rpioSameAsPrev);
    EXPECT_EQ(data.GetItemCheckpoint(2)->Name, "moved");
    // The back link from checkpoint to item has to agree with the item's new place, or code that
    // starts from the checkpoint would reach a wrong item.
    EXPECT_EQ(data.GetItemCheckpoint(2)->ItemInfo, data.GetItem(2));
    ASSERT_NE(data.NotAddedCP, nullptr);
    EXPECT_EQ(data.NotAddedCP->Name, "pending");
    // Both kinds are counted: "moved", which sits on an item, and "pending", which does not.
    EXPECT_EQ(data.CPCount, 2);
    // The source is empty, and its numbering list gave the marker away.
    EXPECT_EQ(other.GetItemCount(), 0);
    EXPECT_EQ(other.CPCount, 0);
    EXPECT_EQ(other.FirstCP, nullptr);
    EXPECT_EQ(other.GetMarkerList(false), nullptr);
    ASSERT_NE(data.GetMarkerList(false), nullptr);
    EXPECT_EQ(data.GetMarkerList(false)->GetItem(0), data.GetItem(3));

    TStandInRPData texts(&sheet);
    // This document keeps its tags as texts while the fixture's keeps numbers, and a tag of one
    // kind has no meaning in the other.
    texts.Options = {rpoTagsArePChars};
    texts.AddText("x", 0, 0);
    try {
        data.AppendItemsFrom(&texts);
        FAIL() << "tags of two kinds were mixed";
    } catch (const ERichPaneError& e) {
        EXPECT_STREQ(e.what(), "Can't assign RichPane to RichPane - tags types mismatch");
    }
    // The mismatch is raised before the source gives anything up, so a refused append leaves its
    // item in place.
    EXPECT_EQ(texts.GetItemCount(), 1);
}

// ---- unused-style removal ----

TEST_F(RPStructure, RemovingUnusedStylesRenumbersEveryReference) {
    TFontInfos& texts = sheet.GetTextStyles();
    for (int32_t i = 0; i < texts.Count(); ++i)
        texts.GetItem(i)->Standard = false;
    texts.GetItem(0)->Standard = true; // 0 stays as a standard style
    // Styles 1 and 3 are unused; 4 is used through 2's next style and 5
    // as the default text style of paragraphs.
    texts.GetItem(2)->NextStyleNo = 4;
    // A style that names itself must not keep the search for used styles going round for ever, and
    // the reference has to follow the style to its new number.
    texts.GetItem(4)->NextStyleNo = 4;  // a style naming itself
    texts.GetItem(4)->BaseStyleNo = 99; // outside the collection
    TParaInfos& paras = sheet.GetParaStyles();
    paras.GetItem(0)->DefStyleNo = 5;
    paras.GetItem(1)->Standard = false; // unused
    TParaInfo& third = *paras.Add();    // kept through the fourth's next style
    third.Standard = false;
    third.NextParaNo = 2;
    third.DefStyleNo = 5;
    TParaInfo& fourth = *paras.Add();
    fourth.Standard = false;
    fourth.NextParaNo = 2;
    sheet.GetListStyles().Add()->Standard = false;
    sheet.GetListStyles().Add()->Standard = false;
    sheet.DefUnicodeStyle = 4;

    data.AddText("two", 2, 3);
    auto tab = std::make_unique<TRPTabItemInfo>();
    tab->TextStyleNo = 4;
    tab->ParaNo = 3;
    data.AddItem({}, std::move(tab));
    data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 1, 0, 1, false));
    data.GetItem(2)->ParaNo = 3;
    auto label = std::make_unique<TRPLabelItemInfo>();
    // Tabs and labels hold a text style apart from their own StyleNo, so the removal has to visit
    // that field too, both to mark the style as used and to renumber it.
    label->TextStyleNo = 4;
    data.AddItem({}, std::move(label));
    data.AddText("default", rpsDefStyleNo, 0);

    // Kept text styles 0, 2, 4, 5 become 0, 1, 2, 3, and kept paragraph styles 0, 2, 3 become 0,
    // 1, 2. List style 1 becomes 0, since list style 0 has no marker. The numbers expected below
    // follow from these three maps.
    data.DeleteUnusedStyles(true, true, true);

    ASSERT_EQ(texts.Count(), 4); // 0, 2, 4 and 5 stay
    EXPECT_EQ(texts.GetItem(1)->NextStyleNo, 2);
    EXPECT_EQ(texts.GetItem(2)->NextStyleNo, 2);
    // The base number 99 pointed at no style, so it ends as -1 instead of being carried over.
    EXPECT_EQ(texts.GetItem(2)->BaseStyleNo, -1);
    EXPECT_EQ(sheet.DefUnicodeStyle, 2);
    ASSERT_EQ(paras.Count(), 3); // 0, and 3 with the 2 it names
    EXPECT_EQ(paras.GetItem(0)->DefStyleNo, 3);
    EXPECT_EQ(paras.GetItem(1)->NextParaNo, 1);
    EXPECT_EQ(paras.GetItem(1)->DefStyleNo, 3);
    EXPECT_EQ(paras.GetItem(2)->NextParaNo, 1);
    ASSERT_EQ(sheet.GetListStyles().Count(), 1);

    EXPECT_EQ(data.GetItem(0)->StyleNo, 1);
    EXPECT_EQ(data.GetItem(0)->ParaNo, 2);
    EXPECT_EQ(static_cast<TRPTabItemInfo&>(*data.GetItem(1)).TextStyleNo, 2);
    EXPECT_EQ(static_cast<TRPMarkerItemInfo&>(*data.GetItem(2)).ListNo, 0);
    EXPECT_EQ(data.GetRawItemText(3), ""); // the empty text that follows a marker
    // The empty text at index 3 is why the label, the fourth item added, is found at 4 and the
    // last text at 5.
    EXPECT_EQ(static_cast<TRPLabelItemInfo&>(*data.GetItem(4)).TextStyleNo, 2);
    // This is a symbol for the paragraph's default text style and not an index, so it stays as it
    // is. The index it leads to, DefStyleNo, was changed from 5 to 3 above.
    EXPECT_EQ(data.GetItem(5)->StyleNo, rpsDefStyleNo);
}

TEST_F(RPStructure, UnusedStyleDataAsTheRemovalUsesIt) {
    TFontInfos& texts = sheet.GetTextStyles();
    for (int32_t i = 0; i < 5; ++i)
        texts.GetItem(i)->Standard = false;
    texts.Delete(5);
    sheet.DefUnicodeStyle = 7; // outside five styles
    TRPDeleteUnusedStylesData d(true, false, false);
    d.Init(sheet);
    EXPECT_EQ(sheet.DefUnicodeStyle, -1);
    for (int32_t used : {0, 2, 4})
        TRPDeleteUnusedStylesData::Mark(d.TextStylesInUse, used);
    // Index 77 lies beyond the five entries, so Mark has to check the range before it writes.
    TRPDeleteUnusedStylesData::Mark(d.TextStylesInUse, 77); // ignored
    texts.GetItem(0)->NextStyleNo = 4;
    texts.GetItem(2)->BaseStyleNo = 3; // a kept style naming a removed one
    d.Init(sheet);                     // a second time changes nothing
    // Until compaction the entries are plain flags, 1 for used and 0 for unused.
    EXPECT_EQ(d.TextStylesInUse.Items(), (std::vector<int32_t>{1, 0, 1, 0, 1}));
    d.CompactStyles(sheet);
    // Compaction turns the flags into new numbers plus one, which leaves 0 free to mean removed.
    // Old style 4 holds 3, so Renumbered gives 2; old style 3 holds 0 and gives -1.
    EXPECT_EQ(d.TextStylesInUse.Items(), (std::vector<int32_t>{1, 0, 2, 0, 3}));
    // The second call must find its work done. The zero at index 1 describes the old numbering,
    // and applying it again would remove the style that has since moved to index 1.
    d.CompactStyles(sheet);
    EXPECT_EQ(texts.Count(), 3);
    EXPECT_EQ(texts.GetItem(0)->NextStyleNo, 2);
    EXPECT_EQ(texts.GetItem(1)->BaseStyleNo, -1); // none, never another style's number
    EXPECT_EQ(TRPDeleteUnusedStylesData::Renumbered(d.TextStylesInUse, 4), 2);
    EXPECT_EQ(TRPDeleteUnusedStylesData::Renumbered(d.TextStylesInUse, 3), -1);
    EXPECT_EQ(TRPDeleteUnusedStylesData::Renumbered(d.TextStylesInUse, -1), -1);
    // Only text styles were asked for, so both paragraph styles count as used without any item
    // naming them.
    EXPECT_EQ(d.ParaStylesInUse.Items(), (std::vector<int32_t>{1, 1})); // not purged: all used
}

// ---- list markers ----

namespace {
// A decimal list whose level 1 shows "parent.own", and an upper-Roman one.
void AddLists(TRPStyle& sheet) {
    // Tests refer to the two lists by number, 0 for the decimal one and 1 for the Roman one, so
    // the order in which they are added matters.
    TRPListInfo& decimal = *sheet.GetListStyles().Add();
    for (const char* format : {"%0:s.", "%0:s.%1:s"}) {
        TRPListLevel& level = *decimal.Levels.Add();
        level.ListType = rplstDecimal;
        level.FormatString = format;
        // A continuous level does not restart when its parent advances: after 2.1 and 2.2, the
        // next parent is followed by 3.3.
        level.Options = {rploContinuous};
    }
    TRPListInfo& roman = *sheet.GetListStyles().Add();
    TRPListLevel& top = *roman.Levels.Add();
    top.ListType = rplstUpperRoman;
    top.FormatString = "%0:s";
    TRPListLevel& sub = *roman.Levels.Add();
    sub.ListType = rplstDecimal;
    sub.FormatString = "%0:s.%1:s";
}
} // namespace

TEST_F(RPStructure, MarkersCountLevelByLevel) {
    AddLists(sheet);
    std::vector<TRPMarkerItemInfo*> markers;
    for (int32_t level : {0, 0, 1, 1, 0, 1}) {
        data.AddText("p", 0, 0);
        // The marker is put in front of the text just added, and the call returns the marker's
        // index, not the text's.
        int32_t at = data.SetItemListInfo(data.GetItemCount() - 1, 0, false, 0, 1, level);
        // Pointers are kept because item numbers shift when items are deleted; GetItemNo turns a
        // pointer back into the current number.
        markers.push_back(static_cast<TRPMarkerItemInfo*>(data.GetItem(at)));
    }
    std::vector<int32_t> counters;
    for (TRPMarkerItemInfo* m : markers)
        counters.push_back(m->Counter);
    EXPECT_EQ(counters, (std::vector<int32_t>{1, 2, 1, 2, 3, 3}));
    EXPECT_EQ(markers[3]->MarkerText, "2.2");
    EXPECT_EQ(markers[5]->MarkerText, "3.3");

    // With the level restarting under its parent, the last counts from 1.
    sheet.GetListStyles().GetItem(0)->Levels.GetItem(1)->Options = {rploLevelReset};
    // Changing a level's options does not touch counters already worked out, so the list has to be
    // renumbered explicitly from its first marker.
    data.RenumberMarkersFrom(data.GetItemNo(markers[0]), false);
    EXPECT_EQ(markers[5]->Counter, 1);
    EXPECT_EQ(markers[5]->MarkerText, "3.1");

    // Removing a marker renumbers the rest of its list.
    data.DeleteItems(data.GetItemNo(markers[0]), 1);
    EXPECT_EQ(markers[1]->Counter, 1);
    EXPECT_EQ(markers[4]->MarkerText, "2.");
}

TEST_F(RPStructure, MultiLevelTextsAndSkippedLevels) {
    AddLists(sheet);
    data.AddText("first", 0, 0);
    const int32_t sub = data.SetItemListInfo(0, 1, false, 0, 1, 1); // no parent before it
    auto& orphan = static_cast<TRPMarkerItemInfo&>(*data.GetItem(sub));
    EXPECT_EQ(orphan.MarkerText, "I.1"); // the skipped level shows its start value
    data.AddText("second", 0, 1);
    // The "I" shown above for the missing parent counts as a number already given. This first real
    // top-level marker is therefore II, as the text of the third one shows.
    data.SetItemListInfo(2, 1, false, 0, 1, 0);
    data.AddText("third", 0, 2);
    // With the restart flag set, the marker takes 3 as its own number instead of counting on from
    // the orphan's 1.
    const int32_t third = data.SetItemListInfo(4, 1, true, 0, 3, 1);
    auto& m = static_cast<TRPMarkerItemInfo&>(*data.GetItem(third));
    EXPECT_EQ(m.MarkerText, "II.3");
    // Legal style writes the parent's number in decimal within this level's text, so "II.3" turns
    // into "2.3" while the counters stay the same.
    sheet.GetListStyles().GetItem(1)->Levels.GetItem(1)->Options = {rploLegalStyleNumbering};
    data.RenumberMarkersFrom(third, false);
    EXPECT_EQ(m.MarkerText, "2.3");
}

TEST_F(RPStructure, SettingListInfoReplacesAMarkerOrInsertsOne) {
    AddLists(sheet);
    data.AddText("a", 0, 3);
    data.AddText("b", 0, -1);
    data.SetPageBreakBefore(0, true);
    // Item 1 is in the middle of its paragraph. The call goes back to the paragraph's start and
    // inserts the marker there, hence the result 0, and "a" becomes a continuation of the marker's
    // line.
    EXPECT_EQ(data.SetItemListInfo(1, 0, false, 0, 1, 0), 0);
    ASSERT_EQ(data.GetItemCount(), 3);
    EXPECT_EQ(data.GetItem(0)->StyleNo, rpsListMarker);
    EXPECT_EQ(data.GetItemPara(0), 3);
    EXPECT_TRUE(data.GetItem(0)->GetPageBreakBefore()); // the break moved to the marker
    EXPECT_EQ(data.GetItemOptions(1), rpioSameAsPrev);
    // The paragraph already has a marker, so the same call rewrites it, and the item count stays
    // at 3.
    EXPECT_EQ(data.SetItemListInfo(2, 1, true, 0, 7, 1), 0); // changes the marker
    EXPECT_EQ(data.GetItemCount(), 3);
    int32_t listNo, level, startFrom;
    bool reset;
    EXPECT_EQ(data.GetItemListInfo(2, listNo, level, startFrom, reset), 0);
    EXPECT_EQ(listNo, 1);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(startFrom, 7);
    EXPECT_TRUE(reset);

    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, gui::clNone));
    EXPECT_EQ(data.SetItemListInfo(3, 0, false, 0, 1, 0), -1);  // a whole-line item
    EXPECT_EQ(data.SetItemListInfo(99, 0, false, -1, 1, 0), 4); // at the end
    EXPECT_EQ(data.GetItemPara(4), data.GetItemPara(3));        // the last item's paragraph
    TRPIntegerList lists;
    lists.Add(0);
    // These are positions in the marker list, not item numbers. Marker 0 was switched to list 1
    // above, so list 0 is found only at position 1; with 1 as an exclusive upper bound nothing is
    // left.
    EXPECT_EQ(data.FindLastMarkerOfLists(-1, lists), 1);
    EXPECT_EQ(data.FindLastMarkerOfLists(1, lists), -1);
}

TEST_F(RPStructure, TheMarkerListKnowsEachMarkersPlaceAsMarkersComeAndGo) {
    AddLists(sheet);
    for (int32_t para = 0; para < 4; ++para)
        data.AddText("p", 0, para);
    TStandInContainerItem& table = AddContainer(data);
    TStandInCellData& cell = table.AddCell(data);
    cell.AddText("c1", 0, 0);
    cell.AddText("c2", 0, 1);
    // From the last paragraph to the first, so that each marker enters the
    // list before the others.
    cell.SetItemListInfo(1, 0, false, 0, 1, 0);
    cell.SetItemListInfo(0, 0, false, 0, 1, 0);
    // Going downwards also keeps the loop correct: a marker inserted at a higher index does not
    // move the paragraphs still to be handled.
    for (int32_t item = 3; item >= 0; --item)
        data.SetItemListInfo(item, 0, false, 0, 1, 0);
    const TRPMarkerList& list = *data.GetMarkerList(false);
    // Compares the marker list with a walk over the whole tree, nested cells included, so a marker
    // entered in the wrong place fails even where its counter looks right.
    auto expectDocumentOrder = [&](std::vector<int32_t> counters) {
        std::vector<TCustomRPItemInfo*> markers;
        data.EnumItems([&](TCustomRPData& d, int32_t i, bool&) {
            if (d.GetItem(i)->StyleNo == rpsListMarker) markers.push_back(d.GetItem(i));
        });
        // ASSERT_EQ leaves only this lambda, not the test. It has to come before the loop, which
        // indexes one container by the size of the other.
        ASSERT_EQ(list.Count(), static_cast<int32_t>(markers.size()));
        std::vector<int32_t> listed;
        for (int32_t k = 0; k < list.Count(); ++k) {
            EXPECT_EQ(list.GetItem(k), markers[k]);
            EXPECT_EQ(list.GetItem(k)->GetIndexInList(&list), k);
            listed.push_back(list.GetItem(k)->Counter);
        }
        EXPECT_EQ(listed, counters);
    };
    expectDocumentOrder({1, 2, 3, 4, 5, 6});

    // The list must close the gap in its positions as well as in its counters, including for the
    // two markers that live in the cell.
    data.DeleteItems(4, 2); // the third marker and its text
    expectDocumentOrder({1, 2, 3, 4, 5});
    // Clearing the cell takes its markers out of the root's list.
    cell.Clear();
    expectDocumentOrder({1, 2, 3});
    auto& first = static_cast<TRPMarkerItemInfo&>(*data.GetItem(0));
    EXPECT_EQ(first.GetIndexInList(&list), 0);
    // The list goes away with its last marker, so the reference taken above must not be used from
    // here on.
    data.Clear();
    EXPECT_EQ(data.GetMarkerList(false), nullptr);
}

// ---- numbered sequences ----

TEST_F(RPStructure, SequencesCountEachNameCaseInsensitively) {
    auto add = [&](const char* name, bool reset = false, int32_t start = 0) {
        data.AddItem({}, TRPSeqItemInfo::CreateWith(&data, name, rpseqDecimal, 0, start, reset));
        // As with list markers, adding the item and entering it in the sequence list are two
        // steps, and the second needs the item's index.
        data.AddSeqToList(data.GetItemCount() - 1);
        return static_cast<TRPSeqItemInfo*>(data.GetItem(data.GetItemCount() - 1));
    };
    TRPSeqItemInfo* f1 = add("Figure");
    TRPSeqItemInfo* a1 = add("A");
    TRPSeqItemInfo* f2 = add("figure");
    TRPSeqItemInfo* b1 = add("B");
    // A restart sets the number for this item, and the next one of the same name counts on from
    // it: 10, then 11. Sequences under other names are not affected.
    TRPSeqItemInfo* a2 = add("A", true, 10);
    TRPSeqItemInfo* f3 = add("FIGURE");
    TRPSeqItemInfo* a3 = add("a");
    EXPECT_EQ(f1->Text, "1");
    EXPECT_EQ(f2->Text, "2");
    EXPECT_EQ(f3->Text, "3");
    EXPECT_EQ(a1->Counter, 1);
    EXPECT_EQ(b1->Counter, 1);
    EXPECT_EQ(a2->Counter, 10);
    EXPECT_EQ(a3->Counter, 11);
    // The name is matched without regard to case and the result is a position in the sequence
    // list. The bound is exclusive, so searching before 3 misses the only "B", which is at 3.
    EXPECT_EQ(data.FindLastSeqByNames(-1, {"b"}), 3);
    EXPECT_EQ(data.FindLastSeqByNames(3, {"b"}), -1);

    // Removing an item renumbers the rest of its name, not the next item's.
    data.DeleteItems(data.GetItemNo(f1), 1);
    EXPECT_EQ(f2->Text, "1");
    EXPECT_EQ(f3->Text, "2");
    EXPECT_EQ(data.GetSeqList(false)->Count(), 6);
    data.Clear();
    EXPECT_EQ(data.GetSeqList(false), nullptr);
}

TEST_F(RPStructure, SequenceNumberTexts) {
    TRPSeqItemInfo item;
    struct Case {
        TRPSeqType type;
        int32_t n;
        const char* format;
        const char* text;
    };
    // Letters run on after z like spreadsheet columns: 26 is z, 27 is aa and 28 is ab. Roman
    // numerals have no zero, so 0 becomes a question mark. An empty format gives the bare number.
    const Case cases[] = {
        {rpseqUpperRoman, 4, "", "IV"},        {rpseqLowerAlpha, 28, "", "ab"},
        {rpseqDecimal, 3, "(%s)", "(3)"},      {rpseqLowerRoman, 0, "", "?"},
        {rpseqDecimal, 5, "%d", "5"}, // a format that does not fit: the number alone
        {rpseqDecimal, 5, "%999999999s", "5"},
    };
    for (const Case& c : cases) {
        item.SetNumberType(c.type);
        item.FormatString = c.format;
        EXPECT_EQ(item.GetNumberText(c.n), c.text) << c.format;
    }
}

// ---- nested documents ----

TEST_F(RPStructure, WalkingFindingAndComparingInNestedDocuments) {
    data.AddText("before", 0, 0);
    TStandInContainerItem& table = AddContainer(data);
    TStandInCellData& cell0 = table.AddCell(data);
    TStandInCellData& cell1 = table.AddCell(data);
    cell0.AddText("c0", 0, 0);
    cell1.AddText("c1a", 0, 0);
    cell1.AddText("c1b", 0, 0);
    data.AddText("after", 0, 0);

    std::vector<std::string> order;
    // A container is reported before its contents, so its empty text stands ahead of "c0". The
    // result is true only when the walk was not stopped.
    EXPECT_TRUE(data.EnumItems(
        [&](TCustomRPData& d, int32_t i, bool&) { order.push_back(d.GetRawItemText(i)); }));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "", "c0", "c1a", "c1b", "after"}));
    int visited = 0;
    EXPECT_FALSE(data.EnumItems([&](TCustomRPData& d, int32_t i, bool& go) {
        ++visited;
        // Clearing the flag stops the walk after the current item, from inside a cell as well:
        // "before", the container and "c0" make three visits.
        go = d.GetRawItemText(i) != "c0";
    }));
    EXPECT_EQ(visited, 3);

    // The answer is an index in the document that is asked, so an item deep in a cell is reported
    // as the container that holds it. Starting at 2 skips that container and gives -1.
    EXPECT_EQ(data.FindItemOrContainer(0, cell1.GetItem(1)), 1);
    EXPECT_EQ(data.FindItemOrContainer(2, cell1.GetItem(1)), -1);
    EXPECT_EQ(data.FindItemOrContainer(0, data.GetItem(2)), 2);

    // A position inside an item comes after the item itself.
    EXPECT_GT(cell0.ComparePositions(0, data, 1), 0);
    EXPECT_LT(data.ComparePositions(1, cell0, 0), 0);
    // Both positions lie in the same container, so the order of the cells decides before any item
    // number is looked at.
    EXPECT_LT(cell0.ComparePositions(0, cell1, 0), 0);
    EXPECT_LT(cell1.ComparePositions(0, cell1, 1), 0);
    EXPECT_EQ(cell1.ComparePositions(1, cell1, 1), 0);
    EXPECT_GT(data.ComparePositions(2, cell1, 1), 0);
    TStandInRPData unrelated(&sheet);
    unrelated.AddText("x", 0, 0);
    try {
        cell0.ComparePositions(0, unrelated, 0);
        FAIL() << "documents without a common ancestor were compared";
    } catch (const ERichPaneError& e) {
        EXPECT_STREQ(e.what(), "Error when comparing positions in the document");
    }
}

TEST_F(RPStructure, EarlierItemsOfAClassAcrossNesting) {
    AddLists(sheet);
    data.AddText("p", 0, 0);
    data.SetItemListInfo(0, 0, false, 0, 1, 0);
    TStandInContainerItem& table = AddContainer(data);
    TStandInCellData& cell0 = table.AddCell(data);
    TStandInCellData& cell1 = table.AddCell(data);
    cell1.AddText("x", 0, 0);
    // The first cell is still empty at this point, so the search passes over it and leaves the
    // container to continue in the root document.
    EXPECT_EQ(cell1.FindPrevMarker(0), data.GetItem(0)); // out through the holder
    cell0.AddText("y", 0, 0);
    cell0.SetItemListInfo(0, 0, false, 0, 1, 0);
    EXPECT_EQ(cell1.FindPrevMarker(0), cell0.GetItem(0)); // the cell before first
    data.AddText("z", 0, 0);
    EXPECT_EQ(data.FindPrevMarker(data.GetItemCount() - 1), cell0.GetItem(0)); // into cells
    // Item 0 is itself a marker, which shows that the search begins before the given item and does
    // not return it.
    EXPECT_EQ(data.FindPrevMarker(0), nullptr);
    // The cell's marker joined the root's list after the earlier one.
    ASSERT_NE(data.GetMarkerList(false), nullptr);
    EXPECT_EQ(data.GetMarkerList(false)->Count(), 2);
    EXPECT_EQ(data.GetMarkerList(false)->GetItem(1), cell0.GetItem(0));
    EXPECT_EQ(static_cast<TRPMarkerItemInfo&>(*cell0.GetItem(0)).Counter, 2);
}

// ---- small objects ----

TEST(RPItemSupport, CheckpointCopiesOwnTheirTexts) {
    TRPCPInfo cp;
    cp.Name = "n";
    cp.Tag = {3, "text tag"};
    cp.Persistent = true;
    cp.ItemNo = 9;
    // The flag tells which kind of tag is in use. Only that half is copied, so a copy with text
    // tags has number 0 even though the source holds 3.
    std::unique_ptr<TRPCPInfo> texts = TRPCPInfo::CreateCopy(cp, true);
    EXPECT_EQ(texts->Tag.Text, "text tag");
    EXPECT_EQ(texts->Tag.Number, 0);
    EXPECT_TRUE(texts->Persistent);
    EXPECT_EQ(texts->ItemNo, -1); // links, owner and number are not copied
    EXPECT_EQ(TRPCPInfo::CreateCopy(cp, false)->Tag.Number, 3);

    TRPStoreSubRPData position;
    EXPECT_EQ(position.Duplicate(), nullptr);
    EXPECT_EQ(position.Compare(position), 0);
    TRPMultiDrawItemInfo split;
    split.PartsList.Add(std::make_unique<TRPMultiDrawItemPart>());
    EXPECT_EQ(split.PartsList.GetItem(0)->GetPartStart(), -1);
    EXPECT_FALSE(split.InitSplit());
    // An explicit index also moves the position for what follows: "%1:s" takes b, the plain "%s"
    // takes c, and "%-3s" takes d padded on the right to three characters. The doubled percent
    // sign gives one.
    EXPECT_EQ(RPFormatTexts("%1:s-%s|%-3s|%%", {"a", "b", "c", "d"}), "b-c|d  |%");
    // An index beyond the arguments yields no result at all instead of a partly filled text, which
    // lets a caller fall back to something else.
    EXPECT_EQ(RPFormatTexts("%5:s", {"a"}), std::nullopt);
}

TEST(RPPrintServices, WritersAreThoseInterchangeGives) {
    TStandInRPData data;
    rtl::TMemoryStream s;
    // With no writer installed, saving reports failure. This relies on the writers being unset
    // when the test starts, since they are shared by the whole program.
    EXPECT_FALSE(data.SaveRTFToStream(s, {}));
    EXPECT_FALSE(data.SaveHTMLToStream(s, {}));
    TRPRTFSaveArgs seen;
    // The lambda's own result becomes the result of SaveRTFToStream, so the true expected below
    // also proves that the same document was passed on.
    RPRTFWriter = [&](TCustomRPData& d, rtl::TStream& stream, const TRPRTFSaveArgs& args) {
        seen = args;
        RPStreamWrite(stream, "{\\rtf1}");
        return &d == &data;
    };
    TRPRTFSaveArgs args;
    args.Level = 1;
    EXPECT_TRUE(data.SaveRTFToStream(s, args));
    EXPECT_EQ(seen.Level, 1);
    EXPECT_EQ(s.DataString(), "{\\rtf1}");
    // The lambda holds references to this test's locals, so it must be removed before they go out
    // of scope. An ASSERT placed above could return early and leave it installed.
    RPRTFWriter = nullptr;
}
