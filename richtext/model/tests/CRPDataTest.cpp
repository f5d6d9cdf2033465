// Document data built through its API: appending in every form, texts in
// several styles and code pages, tags, checkpoints, freeing, navigation,
// the settings asked of the root and the writers of interchange.
#include "richtext/model/CRPData.h"

#include "platform/gui/Beep.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPDataStandIns.h"

#include <gtest/gtest.h>

using namespace richtext;
using richtext::testing::TStandInRPData;

namespace {

std::string Raw(std::u16string_view text) {
    return RPWideStringToRaw(text);
}

// Each test gets its own style sheet and an empty document over it, so no test sees what another
// appended.
class RPData : public ::testing::Test {
protected:
    RPData() {
        // Style 6: Unicode text; style 7: Central European one-byte text.
        TFontInfo& unicode = *sheet.GetTextStyles().Add();
        // The tests write 6 and 7 literally, so these numbers hold only while a new sheet starts
        // with six text styles and Add appends at the end.
        unicode.Unicode = true;
        TFontInfo& czech = *sheet.GetTextStyles().Add();
        // The code page of a style follows from its charset: 238 makes GetStyleCodePage(7) answer
        // 1250, on which the one-byte expectations for style 7 rest.
        czech.Charset = 238;
    }
    // Declared before data because data keeps the sheet's address: members are built in this order
    // and destroyed in reverse, so the sheet outlives the document.
    TRPStyle sheet;
    TStandInRPData data{&sheet};

    uint8_t Options(int32_t i) const { return data.GetItemOptions(i); }
};

} // namespace

TEST_F(RPData, AppendingStartsParagraphsAndLines) {
    // The last argument chooses the place: a paragraph style starts a new paragraph, or a new line
    // once SetAppendParaMode(false) is in force, while -1 continues the item before.
    data.AddText("first", 0, -1); // -1 in an empty document starts paragraph 0
    EXPECT_EQ(data.GetItemPara(0), 0);
    EXPECT_TRUE(data.IsParaStart(0));
    data.AddText("same line", 1, -1);
    EXPECT_EQ(Options(1), rpioSameAsPrev);
    EXPECT_EQ(data.GetItemPara(1), 0);
    data.AddText("second", 0, 1);
    // No option set means the item starts a paragraph, as neither rpioSameAsPrev nor rpioBR ties
    // it to the item before.
    EXPECT_EQ(Options(2), 0);
    EXPECT_EQ(data.GetItemPara(2), 1);

    data.SetAppendParaMode(false); // later items start lines, not paragraphs
    data.AddText("line", 0, 0);
    EXPECT_EQ(Options(3), rpioBR);
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, gui::clNone));
    EXPECT_EQ(Options(4), 0);           // a whole-line item never gets the line break
    data.AddText("after break", 0, -1); // -1 cannot continue a whole-line item
    EXPECT_EQ(data.GetItemPara(5), 0);
    EXPECT_EQ(Options(5), rpioBR);

    EXPECT_EQ(data.GetFirstParaItem(1), 0);
    EXPECT_EQ(data.GetFirstLineItem(3), 3);
    int32_t first, last;
    // The range grows backwards to item 0, which starts the paragraph, and stops before item 2,
    // which starts the next one.
    data.ExpandToParas(1, 1, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    // Item 3 starts its own line and item 4 fills a whole line, so the range cannot grow either
    // way, although all of them share paragraph 1.
    data.ExpandToLines(3, 3, first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
}

TEST_F(RPData, AMarkerNeverEndsTheList) {
    data.AddText("a", 0, 0);
    data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
    data.AddText("b", 0, 1);
    // Starting a paragraph straight after a marker puts an empty text of style 0 in between, which
    // makes four items: "a", the marker, the empty text and "b".
    ASSERT_EQ(data.GetItemCount(), 4);
    EXPECT_EQ(data.GetItemStyle(2), 0);
    EXPECT_EQ(data.GetRawItemText(2), "");
    EXPECT_EQ(Options(2), rpioSameAsPrev); // continues the marker's paragraph
    EXPECT_EQ(data.GetRawItemText(3), "b");
}

TEST_F(RPData, TextsInSeveralStylesAndCodePages) {
    data.AppendAnsiTextWithTag("P\xf8\xedli\x9a", 7, 0, {}); // windows-1250
    // The literal is split because a hex escape takes every hex digit after it: joined to "ar" it
    // would read \xe8a, too large for one byte.
    data.AppendAnsiTextWithTag("\xe8"
                               "ar",
                               6, 0, {}); // stored as UTF-16
    // The opposite conversion: UTF-16 given to a one-byte style is stored in that style's code
    // page, here as the bytes 9E, "lu" and 9D.
    data.AppendUnicodeTextWithTag(u"\u017elu\u0165", 7, 0, {});
    // U+1F600 needs a surrogate pair, so this text has three units for two characters and tells
    // apart code that counts units from code that steps over characters.
    data.AppendUnicodeTextWithTag(u"\U0001F600x", 6, 0, {});
    EXPECT_EQ(data.GetRawItemText(0), "P\xf8\xedli\x9a");
    EXPECT_EQ(data.GetRawItemText(1), Raw(u"\u010dar"));
    EXPECT_EQ(Options(1), rpioUnicode);
    EXPECT_EQ(data.GetRawItemText(2), "\x9elu\x9d");
    EXPECT_EQ(data.GetItemAnsiText(1), "\xe8"
                                       "ar");
    EXPECT_EQ(data.GetItemAnsiText(3), "?x"); // what does not convert becomes "?"

    // Lengths count UTF-16 units, not stored bytes: the three letters take six bytes. Offsets
    // start at 1 and the end lies one past the last unit, hence 1 and 4.
    EXPECT_EQ(data.GetItemLength(1), 3);
    EXPECT_EQ(data.GetItemStartOffset(1), 1);
    EXPECT_EQ(data.GetItemEndOffset(1), 4);
    EXPECT_EQ(data.GetItemLength(3), 3);                             // units, not characters
    EXPECT_EQ(data.GetNextCharPos(data.GetRawItemText(3), 3, 1), 3); // the pair is one step
    EXPECT_EQ(data.GetPrevCharPos(data.GetRawItemText(3), 3, 3), 1);
    EXPECT_EQ(data.GetNextCharPos(data.GetRawItemText(0), 0, 1), 2);
    // A character of a hundred marks, in a long item, is one step from
    // either end and from inside.
    const std::u16string marked = std::u16string(300, u'a') + u"e" + std::u16string(100, u'\u0301');
    data.AppendUnicodeTextWithTag(marked + u"bc", 6, 0, {});
    const std::string raw = data.GetRawItemText(4);
    // The "e" stands at 301, its marks fill 302 to 401 and "b" follows at 402. Position 350 is
    // inside the character, so a step forward must leave it at 402 and a step back at 301, never
    // between two marks.
    EXPECT_EQ(data.GetNextCharPos(raw, 4, 301), 402);
    EXPECT_EQ(data.GetNextCharPos(raw, 4, 350), 402);
    EXPECT_EQ(data.GetPrevCharPos(raw, 4, 402), 301);
    EXPECT_EQ(data.GetPrevCharPos(raw, 4, 350), 301);
    EXPECT_EQ(data.GetNextCharPos(raw, 4, 402), 403);
    EXPECT_EQ(data.GetNextCharPos(raw, 4, 1), 2);

    // Setting Unicode text keeps the storage form of the item: item 0 is in style 7, so U+0161
    // becomes the single byte 9A. The same letter for item 1 stays UTF-16.
    data.SetItemUnicodeText(0, u"\u0161");
    EXPECT_EQ(data.GetRawItemText(0), "\x9a");
    EXPECT_EQ(data.ItemUnicodeToRaw(1, u"\u0161"), Raw(u"\u0161"));
    EXPECT_EQ(data.GetStyleCodePage(7), 1250);
    // A negative style number is no error here; the code page then comes from the sheet's
    // DefCodePage.
    EXPECT_EQ(data.GetStyleCodePage(-1), sheet.DefCodePage);
    EXPECT_EQ(data.GetStyleLocale(-1), 0x400u);

    // UTF-16 text with an odd byte count is refused, not stored.
    EXPECT_THROW(data.AppendRawText("abc", 6, 0, {}), ERichPaneError);
}

TEST_F(RPData, TabsBecomeBlanksOnlyWhenTheSheetAsks) {
    data.AddText("a\tb", 0, 0);
    EXPECT_EQ(data.GetRawItemText(0), "a\tb");
    // Appending reads the setting each time, so the change takes effect at once, for one-byte and
    // UTF-16 texts alike: the tab in "a\tb" becomes three blanks.
    sheet.SpacesInTab = 3;
    data.AddText("a\tb", 0, 0);
    EXPECT_EQ(data.GetRawItemText(1), "a   b");
    data.AppendUnicodeTextWithTag(u"a\tb", 6, 0, {});
    EXPECT_EQ(data.GetRawItemText(2), Raw(u"a   b"));
    // A document made without a sheet has no SpacesInTab to read, so ReplaceTabs must do without
    // one and falls back to eight blanks.
    TStandInRPData bare;
    EXPECT_EQ(bare.ReplaceTabs("\t", 0, false), std::string(8, ' '));
}

TEST_F(RPData, StylesOfTheParagraphsDefaultTextStyle) {
    data.AddText("x", -1, 0); // a negative style means the paragraph's default
    // The item keeps the symbolic number and GetItemStyle resolves it when asked, so code that
    // needs a real text style must go through GetItemStyle and not read StyleNo.
    EXPECT_EQ(data.GetItem(0)->StyleNo, rpsDefStyleNo);
    EXPECT_EQ(data.GetItemStyle(0), 0); // DefStyleNo -1 gives 0
    // The default style has to be resolved before the text is stored: paragraph style 1 now leads
    // to the Unicode style 6, so the one-byte "y" must go in as UTF-16.
    sheet.GetParaStyles().GetItem(1)->DefStyleNo = 6;
    data.AppendAnsiTextWithTag("y", -1, 1, {});
    EXPECT_EQ(data.GetItemStyle(1), 6);
    EXPECT_EQ(Options(1), rpioUnicode); // the resolved style is Unicode
    EXPECT_EQ(data.GetRawItemText(1), Raw(u"y"));
}

TEST_F(RPData, TagsAsNumbersAndAsTexts) {
    data.AppendTextWithTag("a", 0, 0, {7, {}});
    EXPECT_EQ(data.GetItemTag(0).Number, 7);
    data.SetItemTag(0, {8, {}});
    EXPECT_EQ(data.GetItemTag(0).Number, 8);
    // From here on tags are told apart by their text, and a copied item must carry that text along
    // with it.
    data.Options.Include(rpoTagsArePChars);
    data.AppendTextWithTag("b", 0, 0, {0, "owned text"});
    EXPECT_EQ(data.GetItemTag(1).Text, "owned text");
    std::unique_ptr<TCustomRPItemInfo> copy = RPCreateItemCopy(*data.GetItem(1), &data, false);
    EXPECT_EQ(copy->Tag.Text, "owned text");
}

TEST_F(RPData, PageBreaksAreBoundsCheckedAndMarkersCarryThem) {
    EXPECT_THROW(data.GetPageBreakBefore(0), ERichPaneError);
    data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
    data.AddText("text", 0, -1);
    EXPECT_FALSE(data.GetPageBreakBefore(0)); // item 0 has nothing before it
    data.SetPageBreakBefore(0, true);
    EXPECT_TRUE(data.GetPageBreakBefore(1)); // from the marker
    // Only two items exist, as a text that continues the marker's paragraph needs no empty text
    // before it, so 2 is the first number out of range.
    EXPECT_THROW(data.SetPageBreakBefore(2, true), ERichPaneError);
    EXPECT_THROW(data.GetPageBreakBefore(-1), ERichPaneError);
}

TEST_F(RPData, PendingCheckpointsAttachToTheNextItem) {
    EXPECT_EQ(data.AddNamedCheckpoint("one", false, {}), 0);
    EXPECT_EQ(data.AddNamedCheckpoint("two", true, {}), 0); // the first stays pending
    // The count includes a checkpoint that still waits in NotAddedCP, and the refused second one
    // added nothing to it.
    EXPECT_EQ(data.CPCount, 1);
    data.AddText("a", 0, 0);
    ASSERT_NE(data.GetItemCheckpoint(0), nullptr);
    EXPECT_EQ(data.GetItemCheckpoint(0)->Name, "one");
    EXPECT_EQ(data.NotAddedCP, nullptr);
    data.AddText("b", 0, 0);
    data.AddText("c", 0, 0);
    // Item 2 gets its checkpoint before item 1 on purpose: a chain built in order of creation
    // would read "one", "c", "b".
    data.CreateCheckpoint(2, {}, "c", true);
    data.CreateCheckpoint(1, {}, "b", false); // linked in item order
    // An item holds at most one checkpoint, and the refused call must leave the count at 3.
    EXPECT_THROW(data.CreateCheckpoint(1, {}, "again", false), ERichPaneError);
    EXPECT_EQ(data.CPCount, 3);
    std::vector<std::string> chain;
    for (TRPCPInfo* cp = data.FirstCP; cp; cp = cp->Next)
        chain.push_back(cp->Name);
    EXPECT_EQ(chain, (std::vector<std::string>{"one", "b", "c"}));
    // The search is strict: "c" sits on item 2 itself and is passed over, and nothing comes before
    // item 0 although it has a checkpoint of its own.
    EXPECT_EQ(data.FindCheckpointBefore(2)->Name, "b");
    EXPECT_EQ(data.FindCheckpointBefore(0), nullptr);
    TRPTag tag;
    std::string name;
    bool raise;
    data.GetCheckpointProps(data.LastCP, tag, name, raise);
    EXPECT_TRUE(raise);
    EXPECT_THROW(data.GetCheckpointProps(nullptr, tag, name, raise), ERichPaneError);

    // Deleting an item takes its checkpoint out of the count and out of the chain, so "one" must
    // now link straight to "c".
    data.DeleteItems(1, 1);
    EXPECT_EQ(data.CPCount, 2);
    EXPECT_EQ(data.FirstCP->Next->Name, "c");

    // Clear leaves no count behind, the pending checkpoint's included.
    data.AddNamedCheckpoint("pending", false, {});
    data.Clear();
    EXPECT_EQ(data.CPCount, 0);
    EXPECT_EQ(data.FirstCP, nullptr);
    EXPECT_EQ(data.NotAddedCP, nullptr);
}

TEST_F(RPData, AnItemKeepsItsOwnCheckpointWhileAnotherIsPending) {
    data.AddText("a", 0, 0);
    data.CreateCheckpoint(0, {}, "own", false);
    // The last argument asks for the checkpoint to be copied too, so the copy arrives with one of
    // its own while another is pending.
    std::unique_ptr<TCustomRPItemInfo> copy = RPCreateItemCopy(*data.GetItem(0), &data, true);
    data.AddNamedCheckpoint("pending", false, {});
    data.AddItem("a", std::move(copy));
    EXPECT_EQ(data.GetItemCheckpoint(1)->Name, "own");
    ASSERT_NE(data.NotAddedCP, nullptr); // still waiting, not lost
    data.AddText("b", 0, 0);
    EXPECT_EQ(data.GetItemCheckpoint(2)->Name, "pending");
    // "own", its copy and "pending" each count once.
    EXPECT_EQ(data.CPCount, 3);
    // A copy never added frees its own checkpoint with it.
    std::unique_ptr<TCustomRPItemInfo> dropped = RPCreateItemCopy(*data.GetItem(0), &data, true);
}

TEST_F(RPData, FreeingReportsEachItemAndItsControl) {
    data.AddText("a", 0, 0);
    auto control = std::make_unique<TRPControlItemInfo>();
    control->Control = std::make_unique<rtl::TComponent>();
    // Taken before the item is moved into the document; the pointer stays good because the item
    // goes on owning the control.
    rtl::TComponent* component = control->Control.get();
    data.AddItem({}, std::move(control));
    EXPECT_EQ(data.FindControlItemNo(component), 1);
    EXPECT_EQ(data.FindControlItemNo(nullptr), -1);
    // Emptied so that the checks below see only what the deletion reports.
    data.ItemActions.clear();
    data.DeleteItems(0, 5); // cut to the end
    EXPECT_EQ(data.GetItemCount(), 0);
    ASSERT_EQ(data.ItemActions.size(), 2u);
    // Items are reported in order, the text first and with its own text; the control is reported
    // separately in ControlActions.
    EXPECT_EQ(data.ItemActions[0], std::make_pair(rpiaDestroying, std::string("a")));
    EXPECT_EQ(data.ControlActions, std::vector<TRPControlAction>{rpcaDestroy});
    data.DeleteItems(3, 1); // beyond the end: nothing
}

TEST_F(RPData, ItemClassesAndBulletProperties) {
    data.AddText("a", 0, 0);
    auto bullet = std::make_unique<TRPHotspotItemInfo>();
    gui::TImageList images;
    bullet->ImageList = &images;
    data.AddItem("name", std::move(bullet));
    EXPECT_THROW(data.CheckItemClass(0, TRPBulletItemInfo::StaticClass()), ERichPaneError);
    data.CheckItemClass(1, TRPBulletItemInfo::StaticClass()); // a hotspot is a bullet
    std::string name;
    // Left unset, as GetBulletProps fills them; for an item that is no bullet it throws.
    gui::TCustomImageList* list;
    int32_t index;
    TRPTag tag;
    data.SetBulletProps(1, "other", &images, 3, {5, {}});
    data.GetBulletProps(1, name, list, index, tag);
    EXPECT_EQ(name, "other");
    EXPECT_EQ(list, &images);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(tag.Number, 5);
    EXPECT_THROW(data.GetBulletProps(0, name, list, index, tag), ERichPaneError);
    EXPECT_THROW(data.GetItem(2), ERichPaneError);
}

TEST_F(RPData, DelimitersOfOneByteAndUnicodeTexts) {
    EXPECT_TRUE(data.IsAnsiDelimiter(' '));
    // Where char is signed this byte is negative, so it has to be found by its unsigned value.
    EXPECT_TRUE(data.IsAnsiDelimiter('\x84'));
    EXPECT_FALSE(data.IsAnsiDelimiter('a'));
    EXPECT_TRUE(data.IsDelimiter("a,b", 2, 0));
    EXPECT_FALSE(data.IsDelimiter("a,b", 4, 0)); // beyond the text
    EXPECT_TRUE(data.IsDelimiter(Raw(u"a b"), 2, rpioUnicode));
    // The low byte of U+012C is 2C, the code of the comma, so a test that looked at single bytes
    // of the UTF-16 text would wrongly find a delimiter.
    EXPECT_FALSE(data.IsDelimiter(Raw(u"a\u012Cb"), 2, rpioUnicode)); // 0x12C is not ","
}

TEST_F(RPData, BiDiModesComeFromTheStyleTheParagraphOrTheRoot) {
    data.AddText("a", 0, 0);
    // The sources are set from the weakest to the strongest: with nothing set the mode stays
    // unspecified, the paragraph style then decides, and the text style overrides it.
    EXPECT_EQ(data.GetItemBiDiMode(0), rpbdUnspecified);
    sheet.GetParaStyles().GetItem(0)->BiDiMode = rpbdRightToLeft;
    EXPECT_EQ(data.GetItemBiDiMode(0), rpbdRightToLeft);
    sheet.GetTextStyles().GetItem(0)->BiDiMode = rpbdLeftToRight;
    EXPECT_EQ(data.GetItemBiDiMode(0), rpbdLeftToRight);
}

TEST_F(RPData, ASharingDocumentNeverFreesTheItems) {
    data.AddText("a", 0, 0);
    data.CreateCheckpoint(0, {}, "cp", false);
    class TSharing : public TStandInRPData {
    public:
        using TStandInRPData::TStandInRPData;
        // This answer makes the document a borrower: deleting and clearing may drop its references
        // to items but must not free items or their checkpoints, which belong to data.
        bool ShareItems() const override { return true; }
    } sharing{&sheet};
    sharing.ShareItemsFrom(data);
    EXPECT_EQ(sharing.GetItemCount(), 1);
    // A pending checkpoint belongs to the borrower itself, so Clear has to free this one while it
    // leaves "cp" on the shared item alone.
    sharing.AddNamedCheckpoint("pending", false, {});
    sharing.DeleteItems(0, 1);
    sharing.Clear();
    EXPECT_EQ(data.GetItemCount(), 1);
    EXPECT_EQ(data.GetItemCheckpoint(0)->Name, "cp");
    EXPECT_EQ(sharing.NotAddedCP, nullptr);
    EXPECT_EQ(sharing.FirstCP, nullptr);
}

TEST_F(RPData, StoreRangeIsTheWholeDocument) {
    TRPStoreRange range;
    data.GetStoreRange(0, range);
    // An empty document has no first item, which the range shows as -1.
    EXPECT_EQ(range.StartItemNo, -1);
    data.AddText("abc", 0, 0);
    data.AddItem({}, std::make_unique<TRPTabItemInfo>());
    data.GetStoreRange(1, range);
    EXPECT_EQ(range.StartItemNo, 0);
    EXPECT_EQ(range.StartOffs, 1);
    EXPECT_EQ(range.EndItemNo, 1);
    // The end offset is that of the last item, a tab, and so is 1; had "abc" been last it would be
    // 4.
    EXPECT_EQ(range.EndOffs, 1);
    EXPECT_EQ(data.GetStoreScope(true), 1);
    int32_t no = 7;
    // The number is corrected in place: 7 lies past the end and becomes 1, the last item.
    data.ClampItemNo(no);
    EXPECT_EQ(no, 1);
}

TEST_F(RPData, SubDocumentsAskTheirRoot) {
    data.Options = {rpoTagsArePChars};
    data.RPFOptions = {rpfoSaveBinary};
    auto holder = std::make_unique<richtext::testing::TStandInContainerItem>();
    // Taken before holder is moved away; the reference stays valid because the document then owns
    // the item.
    richtext::testing::TStandInContainerItem& container = *holder;
    data.AddItem({}, std::move(holder));
    TCustomRPData& cell = container.AddCell(data);
    // The cell's own options were never set, so these answers can only come from the root.
    EXPECT_TRUE(cell.TagsArePChars());
    EXPECT_EQ(cell.GetRPFOptions(), TRPFOptions{rpfoSaveBinary});
    EXPECT_EQ(cell.GetRPStyle(), &sheet);
    cell.SetRPFWarnings({rpfwUnknownStyleProperties});
    EXPECT_EQ(data.Warnings.Mask(), 0x80u); // the warning bit of unknown style properties
    EXPECT_EQ(cell.GetDelimiters(), std::string(RPDefaultDelimiters));
    // Its marker and sequence lists are the root's.
    cell.AddItem({}, TRPMarkerItemInfo::CreateWith(&cell, 0, 0, 1, false));
    cell.AddMarkerToList(0);
    EXPECT_EQ(cell.GetMarkerList(false), data.GetMarkerList(false));
    ASSERT_NE(data.GetMarkerList(false), nullptr);
    EXPECT_EQ(data.GetMarkerList(false)->Count(), 1);
    // Clearing the cell takes its marker out of the root's list, and the list itself goes once it
    // is empty.
    cell.Clear();
    EXPECT_EQ(data.GetMarkerList(false), nullptr); // gone with its last marker
}

TEST_F(RPData, BeepsOnlyWithSound) {
    int beeps = 0;
    // The handler is global and captures a local variable, so the one before is kept and put back
    // at the end of the test.
    gui::TBeepHandler before = gui::SetBeepHandler([&](uint32_t type) {
        EXPECT_EQ(type, 0u);
        ++beeps;
    });
    data.Beep();
    sheet.UseSound = false;
    data.Beep();
    gui::SetBeepHandler(before);
    EXPECT_EQ(beeps, 1);
}
