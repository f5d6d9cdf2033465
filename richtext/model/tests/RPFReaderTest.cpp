// The RPF reader: versions, line forms, text conversion, checkpoints,
// blocks and backgrounds, insertion with style maps and read modes, the
// editor's insertion, nested sub-documents, and a table of malformed
// streams that must end in a clear failure or warning.
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPFMisc.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Puts a 4-byte little-endian length before the bytes, the form of a binary body: "abc" becomes 03
// 00 00 00 and then the three letters.
std::string Chunk(const std::string& bytes) {
    rtl::TMemoryStream s;
    RPFWriteInt32(s, static_cast<int32_t>(bytes.size()));
    return s.DataString() + bytes;
}

// Gives each test a filled style sheet and an empty document that uses it. The sheet is declared
// first because the document keeps a pointer to it and must be destroyed before it. Load replaces
// what the document held, so one test can load several streams in turn.
class RPFReader : public GuiTest {
protected:
    RPFReader() { FillTestSheet(sheet); }

    bool Load(const std::string& bytes) { return LoadFromString(data, bytes); }
    std::string Text(int32_t i) const { return data.GetRawItemText(i); }

    TRPStyle sheet;
    TRPFTestData data{&sheet};
};

// A sub-document: its style sheet, settings and warnings are its root's.
class TChildData : public TCustomRPData {
public:
    explicit TChildData(TCustomRPData& AParent) : Parent(AParent) {}
    // Clears here, while the overrides of this class still take effect. Once the base destructor
    // runs, virtual calls no longer reach them.
    ~TChildData() override { Clear(); }
    TCustomRPData& Parent;
    TCustomRPData* GetParentData() const override { return &Parent; }
    // Asks the parent in turn, so a document at any depth ends up at the outermost one.
    TCustomRPData* GetRootData() const override { return Parent.GetRootData(); }
    TCustomRPData* GetRealParentData() const override { return &Parent; }
    TCustomRPData* GetRealRootData() const override { return Parent.GetRealRootData(); }
    uint16_t GetFlags() const override { return 0; }
    void SetFlags(uint16_t) override {}
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}
};

// An item that holds a sub-document, read from a binary chunk through
// LoadRPFWithSize, as tables and notes hold theirs.
class TNestedItem : public TRPRectItemInfo {
public:
    TNestedItem() { StyleNo = kStyleNo; }
    static constexpr int32_t kStyleNo = -300;
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TNestedItem, TRPRectItemInfo>("TNestedItem");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    // The inner document needs its parent from the start, so it is made here and not in the
    // constructor. Without a parent there is none, and ReadRPFLine then reports failure.
    void Created(TCustomRPData* RPData) override {
        if (RPData) Inner = std::make_unique<TChildData>(*RPData);
    }
    bool ReadRPFLine(std::string_view Line, TCustomRPData*, int32_t, int32_t, int32_t, std::string&,
                     bool&) override {
        // Braces are needed: with parentheses this would declare a function. The stream begins
        // with the inner length, which LoadRPFWithSize consumes.
        rtl::TMemoryStream stream{std::string(Line)};
        return Inner && Inner->LoadRPFWithSize(stream);
    }
    std::unique_ptr<TChildData> Inner;
};

// Level 0 is a document with one text of the given style; level n holds
// level n - 1.
std::string Nested(int depth, const std::string& style = "0") {
    std::string rpf = "-8 1 3\r\n" + style + " 1 0 0 0 0\r\nx\r\n";
    for (int level = 1; level <= depth; ++level)
        rpf = "-8 1 3\r\n-300 1 0 0 2 0 0\r\n" + Chunk(Chunk(rpf));
    return rpf;
}

// An editor that records the first item it is given and takes or refuses it.
class TEditorData : public TRPFTestData, public IRPEditorData {
public:
    using TRPFTestData::TRPFTestData;
    bool Accept = true;
    std::vector<std::string> Offered;
    // The text is recorded before the decision, so a refused item shows up in Offered as well.
    // Items can only be appended here, hence the refusal of an index that is not the end. On
    // success the index and the count must both move on, as the reader continues from them.
    bool InsertLoadedItem(std::unique_ptr<TCustomRPItemInfo> Item, std::string Text, int32_t,
                          int32_t& Index, int32_t& ItemsAdded) override {
        Offered.push_back(Text);
        if (!Accept || Index != GetItemCount()) return false;
        AppendItemUnchanged(std::move(Text), std::move(Item));
        ++Index;
        ++ItemsAdded;
        return true;
    }
};

} // namespace

TEST_F(RPFReader, OnlyAVersionLineIsAnEmptyDocument) {
    // Style -8 marks the version line, followed by the major and minor number, here 1.3.
    EXPECT_TRUE(Load("-8 1 3\r\n"));
    EXPECT_EQ(data.GetItemCount(), 0);
}

TEST_F(RPFReader, VersionsDecideWhetherOptionsAreStored) {
    // Version 1.0 has no options: the fourth field is the body mode.
    ASSERT_TRUE(Load("0 1 0 3 0\r\n616263\r\n"));
    EXPECT_EQ(Text(0), "abc");
    // Version 2.0 comes after 1.2: options are stored.
    ASSERT_TRUE(Load("-8 2 0\r\n0 2 0 0 0 0\r\na\r\nb\r\n0 1 0 4 0 0\r\nc\r\n"));
    // One record may hold several texts: the line count of 2 makes "a" and "b" two items, and "c"
    // is the third. The 4 in its header is the line break option.
    ASSERT_EQ(data.GetItemCount(), 3);
    EXPECT_EQ(data.GetItemOptions(2), rpioBR);
}

TEST_F(RPFReader, TextsFollowTheUnicodeFlagOfTheirStyle) {
    // One-byte text in a Unicode style becomes UTF-16.
    ASSERT_TRUE(Load("-8 1 3\r\n2 1 0 0 0 0\r\n\xE8"
                     "a\r\n"));
    // In the code page of this style the byte E8 is U+010D. The item gains the Unicode option
    // although its header had 0 there.
    EXPECT_EQ(Text(0), RPWideStringToRaw(u"\u010Da"));
    EXPECT_EQ(data.GetItemOptions(0), rpioUnicode);
    EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvToUnicode});
    // UTF-16 in a one-byte style becomes one-byte text of its code page.
    ASSERT_TRUE(Load("-8 1 3\r\n4 1 0 8 3 0\r\n0D016100\r\n"));
    // 0D016100 holds the units 010D and 0061, low byte first, and the 8 in the header says the
    // text is UTF-16. Style 4 is a one-byte style, so the text is converted back to E8 and "a",
    // and the option is dropped.
    EXPECT_EQ(Text(0), "\xE8"
                       "a");
    EXPECT_EQ(data.GetItemOptions(0), 0);
    EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvFromUnicode});
    // Raw UTF-16 lines end at U+2029, which a line may not hold.
    ASSERT_TRUE(Load(std::string("-8 1 3\r\n2 2 0 8 0 0\r\na\0\r\0\x29\x20\x29\x20", 29)));
    // The CR unit belongs to the first text, because a raw UTF-16 body is not split at CR or LF.
    // Two U+2029 in a row make the second line empty. The length of 29 covers the NUL bytes in the
    // literal.
    EXPECT_EQ(Text(0), std::string("a\0\r\0", 4));
    EXPECT_EQ(Text(1), "");
}

TEST_F(RPFReader, ACheckpointAtTheEndWaitsForTheNextItem) {
    ASSERT_TRUE(Load("-8 1 3\r\n0 1 0 0 0 0\r\nx\r\n-2 1 0 0 0 5 1 1\r\nend\r\n"));
    // A checkpoint belongs to the item after it. With no such item it stays in NotAddedCP, but it
    // is counted already, so attaching it to "y" must leave the count at 1.
    EXPECT_EQ(data.CPCount, 1);
    ASSERT_NE(data.NotAddedCP, nullptr);
    EXPECT_TRUE(data.NotAddedCP->Persistent);
    data.AddText("y", 0, 0);
    ASSERT_NE(data.GetItemCheckpoint(1), nullptr);
    EXPECT_EQ(data.GetItemCheckpoint(1)->Name, "end");
    EXPECT_EQ(data.GetItemCheckpoint(1)->Tag.Number, 5);
    EXPECT_EQ(data.CPCount, 1);
}

TEST_F(RPFReader, TheDocumentsOwnPendingCheckpointIsCountedOnce) {
    data.AddText("x", 0, 0);
    data.AddNamedCheckpoint("mine", false, {});
    ASSERT_EQ(data.CPCount, 1);
    // The first inserted item takes over the pending checkpoint, as any item added next would.
    // Counting it again at that point would give 2.
    ASSERT_TRUE(InsertFromString(data, "-8 1 3\r\n0 1 0 0 0 0\r\ny\r\n", 1));
    EXPECT_EQ(data.CPCount, 1);
    ASSERT_NE(data.GetItemCheckpoint(1), nullptr);
    EXPECT_EQ(data.GetItemCheckpoint(1)->Name, "mine");
    EXPECT_EQ(data.LastCP, data.GetItemCheckpoint(1));
    // A failed read gives it back.
    data.AddNamedCheckpoint("again", false, {});
    // The header 0x is no number, so the read fails before it has an item to attach the checkpoint
    // to. Both "mine" and "again" are still counted.
    EXPECT_FALSE(InsertFromString(data, "-8 1 3\r\n0x\r\n", 2));
    ASSERT_NE(data.NotAddedCP, nullptr);
    EXPECT_EQ(data.NotAddedCP->Name, "again");
    EXPECT_EQ(data.CPCount, 2);
}

TEST_F(RPFReader, CheckpointsOfAnInsertionJoinTheChainInItemOrder) {
    data.AddText("a", 0, 0);
    data.CreateCheckpoint(0, {}, "a", false);
    data.AddText("d", 0, 0);
    data.CreateCheckpoint(1, {}, "d", false);
    ASSERT_TRUE(InsertFromString(
        data,
        "-8 1 3\r\n-2 1 0 0 0 0 0 0\r\nb\r\n0 1 0 0 0 0\r\nb\r\n-2 1 0 0 0 0 0 0\r\nc\r\n"
        "0 1 0 0 0 0\r\nc\r\n",
        1));
    std::vector<std::string> names;
    // Follows the links and not the items. The new checkpoints must be linked in between "a" and
    // "d"; adding them at the end of the chain would give a, d, b, c.
    for (TRPCPInfo* cp = data.FirstCP; cp; cp = cp->Next)
        names.push_back(cp->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(data.CPCount, 4);
}

TEST_F(RPFReader, AListNeverEndsWithItsMarker) {
    data.AddText("x", 0, 0);
    ASSERT_TRUE(InsertFromString(data, "-8 1 3\r\n-11 0 0 0 0 0 1 0 1 0\r\n", 1));
    // The stream holds a single marker of list 1, yet two items are added. An empty text that
    // continues the marker's paragraph follows it, so there is a place for text after the marker.
    ASSERT_EQ(data.GetItemCount(), 3);
    EXPECT_EQ(data.GetItem(2)->StyleNo, 0);
    EXPECT_EQ(data.GetItemOptions(2), rpioSameAsPrev);
    EXPECT_EQ(Text(2), "");
}

TEST_F(RPFReader, InsertionContinuesTheParagraphItStartsIn) {
    data.AddText("ab", 0, 1);
    data.AddText("cd", 0, 1);
    // A text that continues, a paragraph of style 2, one that continues.
    ASSERT_TRUE(InsertFromString(
        data, "-8 1 3\r\n0 1 -1 1 0 0\r\nx\r\n0 1 2 0 0 0\r\ny\r\n0 1 -1 1 0 0\r\nz\r\n", 1));
    // The order is now ab, x, y, z, cd. Paragraph -1 with option 1 means that an item continues
    // the one before it: "x" takes paragraph 1 from "ab", and "z" takes 2 from "y".
    ASSERT_EQ(data.GetItemCount(), 5);
    EXPECT_EQ(data.GetItemPara(1), 1); // "x" continues "ab"
    EXPECT_EQ(data.GetItemOptions(1), rpioSameAsPrev);
    EXPECT_EQ(data.GetItemPara(2), 2);
    EXPECT_EQ(data.GetItemPara(3), 2);
    // "cd" began a paragraph of its own; it stays so.
    EXPECT_EQ(data.GetItemPara(4), 1);
    // An item that continues after the insertion takes its paragraph.
    TRPFTestData other(&sheet);
    other.AddText("ab", 0, 1);
    other.AddText("cd", 0, -1);
    ASSERT_TRUE(InsertFromString(other, "-8 1 3\r\n0 1 -1 1 0 0\r\nx\r\n0 1 2 0 0 0\r\ny\r\n", 1));
    // The order is ab, x, y, cd. "cd" was added with paragraph -1, so it now continues "y" and
    // must take over paragraph 2; keeping 1 would leave two styles within one paragraph.
    EXPECT_EQ(other.GetItemPara(3), 2);
}

TEST_F(RPFReader, WholeLoadsApplyBlocksAndInsertionsLeaveThemAlone) {
    TRPFTestData source(&sheet);
    source.AddText("x", 0, 0);
    // The line break inside the property has to survive a format that is made of lines.
    source.Properties.Add("p\r\nq");
    source.GetDocParameters(true)->ZoomPercent = 200;
    source.RPFOptions = {rpfoSaveDocProperties};
    const std::string rpf = SaveToString(source);

    data.RPFOptions = {rpfoLoadDocProperties};
    ASSERT_TRUE(Load(rpf));
    ASSERT_EQ(data.Properties.Count(), 1);
    EXPECT_EQ(data.Properties.Get(0), "p\r\nq");
    ASSERT_NE(data.Parameters, nullptr);
    EXPECT_EQ(data.Parameters->ZoomPercent, 200);

    // Pasting the same document changes neither.
    data.Parameters->ZoomPercent = 120;
    // The load option is still set, so it is the insertion itself that leaves the blocks aside.
    ASSERT_TRUE(InsertFromString(data, rpf, 0));
    EXPECT_EQ(data.Parameters->ZoomPercent, 120);
    EXPECT_EQ(data.Properties.Count(), 1);
}

TEST_F(RPFReader, BackgroundsComeBackInTheirOwnClass) {
    TRPBackground saved(false);
    saved.Style = bsStretched;
    gui::TBitmap source(5, 3);
    auto jpeg = std::make_unique<gui::TJPEGImage>();
    jpeg->Assign(source);
    // The bytes are kept before the picture is moved into the background. Comparing them at the
    // end shows that the JPEG data came back unchanged and was not encoded anew.
    const std::string jpegBytes = jpeg->Bytes();
    saved.SetImage(std::move(jpeg));
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TRPFTestData source(&sheet);
        source.AddText("x", 0, 0);
        source.RPFOptions = {rpfoSaveBack};
        if (binary) source.RPFOptions.Include(rpfoSaveBinary);
        const std::string rpf = SaveToString(source, 0, &saved, nullptr, gui::clRed);

        data.RPFOptions = {rpfoLoadBack};
        TRPBackground loaded(true);
        rtl::TMemoryStream stream(rpf);
        // Starts from another colour, so that red can only come from the stream.
        gui::TColor color = gui::clNone;
        ASSERT_TRUE(data.LoadRPFFromStream(stream, color, nullptr, &loaded));
        EXPECT_EQ(color, gui::clRed);
        EXPECT_EQ(loaded.Style, bsStretched);
        auto* picture = dynamic_cast<const gui::TJPEGImage*>(loaded.GetImage());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Bytes(), jpegBytes);
    }
}

TEST_F(RPFReader, ABackgroundThatCannotBeReadIsLeftOutWithAWarning) {
    data.RPFOptions = {rpfoLoadBack};
    // The three records name a class that does not exist, a picture class with data that is no
    // bitmap, and a class that exists but is no picture. In each case the document still loads and
    // the background stays empty.
    for (const char* record : {"-7 2 0 0 0 0 1 0\r\nTNoSuchPicture\r\n0102\r\n",
                               "-7 2 0 0 0 0 1 0\r\nTBitmap\r\n0102\r\n",
                               "-7 2 0 0 0 0 1 0\r\nTStringList\r\n0102\r\n"}) {
        SCOPED_TRACE(record);
        TRPBackground background(true);
        rtl::TMemoryStream stream(std::string("-8 1 3\r\n") + record);
        gui::TColor color;
        EXPECT_TRUE(data.LoadRPFFromStream(stream, color, nullptr, &background));
        EXPECT_TRUE(data.Warnings.Contains(rpfwInvalidPicture));
        EXPECT_TRUE(background.GetImage()->Empty());
    }
    // A second background record replaces the first.
    TRPBackground background(true);
    // The last two fields are style and colour. The second record has 3 and 2, and those are the
    // values that must remain.
    rtl::TMemoryStream stream(std::string("-8 1 3\r\n-7 0 -1 0 0 0 2 1\r\n-7 0 -1 0 0 0 3 2\r\n"));
    gui::TColor color;
    ASSERT_TRUE(data.LoadRPFFromStream(stream, color, nullptr, &background));
    EXPECT_EQ(background.Style, bsTiledAndScrolled);
    EXPECT_EQ(color, 2);
}

TEST_F(RPFReader, StyleNamesNameStylesOfTheDocumentsOwnSheet) {
    // The sheet of the stream lists Heading first; the document's second.
    TRPStyle otherSheet;
    FillTestSheet(otherSheet);
    otherSheet.GetTextStyles().GetItem(0)->StyleName = "Heading";
    otherSheet.GetTextStyles().GetItem(1)->StyleName = "Normal";
    TRPFTestData source(&otherSheet);
    // With names in use, "h" is written as "Heading" and "n" as "Normal". Here Heading is style 1
    // and Normal style 0, the reverse of the source. Sending these results through the style map
    // as well would swap them back.
    source.RPFOptions = {rpfoUseStyleNames, rpfoSaveTextStyles};
    source.AddText("h", 0, 0);
    source.AddText("n", 1, 0);
    const std::string rpf = SaveToString(source);
    ASSERT_TRUE(InsertFromString(data, rpf, 0));
    // A name is an index of this sheet already: not mapped again.
    EXPECT_EQ(data.GetItemStyle(0), 1);
    EXPECT_EQ(data.GetItemStyle(1), 0);
    EXPECT_TRUE(data.Warnings.Empty());
    // A name the sheet does not have is style 0, with the warning.
    ASSERT_TRUE(InsertFromString(data, "-8 1 3\r\n\"Nobody\" 1 \"Nothing\" 0 0 0\r\nq\r\n", 0));
    EXPECT_EQ(data.GetItemStyle(0), 0);
    EXPECT_EQ(data.GetItemPara(0), 0);
    EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvUnknownStyles});
}

// Inserting one document into another maps its styles as the read modes
// say; the source sheet has a style the target lacks (a red Normal) and
// one it has (Heading), and its paragraph style 0 centres.
TEST_F(RPFReader, InsertionMapsStylesAsTheReadModesSay) {
    TRPStyle sourceSheet;
    FillTestSheet(sourceSheet);
    sourceSheet.GetTextStyles().GetItem(0)->Color = gui::clRed;
    sourceSheet.GetParaStyles().GetItem(0)->Alignment = rpaCenter;
    TRPFTestData source(&sourceSheet);
    source.RPFOptions = {rpfoSaveTextStyles, rpfoSaveParaStyles};
    source.AddText("red", 0, 0);
    source.AddText("heading", 1, 0);
    const std::string rpf = SaveToString(source);

    struct Case {
        TRPFReaderStyleMode Mode;
        int32_t Position;
        int32_t RedStyle;     // where the red text lands
        int32_t HeadingStyle; // and the heading
        int32_t RedPara;      // the centred paragraph
        int32_t TextStyles;   // styles of the target afterwards
    };
    // The target has five text styles, 0 to 4. Merging finds no equal for the red Normal and
    // appends it as 5, which makes six, while Heading is found as 1. Mapping adds nothing and
    // settles for style 0. The centred paragraph lands on the existing style 1 in both modes.
    // Position 0, 1 or 2 must make no difference to the styles.
    const Case cases[] = {
        {rpf_sIgnore, 0, 0, 1, 0, 5},      // indexes as written
        {rpf_sInsertMerge, 0, 5, 1, 1, 6}, // an equal style reused, a new one appended
        {rpf_sInsertMerge, 1, 5, 1, 1, 6}, {rpf_sInsertMerge, 2, 5, 1, 1, 6},
        {rpf_sInsertMap, 1, 0, 1, 1, 5}, // the most similar existing style
        {rpf_sInsertMap, 2, 0, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mode) + " at " + std::to_string(c.Position));
        // Merging appends to the sheet, so each case needs a new one for its count to hold.
        TRPStyle targetSheet;
        FillTestSheet(targetSheet);
        TRPFTestData target(&targetSheet);
        target.TextReadMode = target.ParaReadMode = c.Mode;
        target.AddText("one", 4, 2);
        target.AddText("two", 4, 2);
        ASSERT_TRUE(InsertFromString(target, rpf, c.Position));
        EXPECT_EQ(target.GetItemStyle(c.Position), c.RedStyle);
        EXPECT_EQ(target.GetItemStyle(c.Position + 1), c.HeadingStyle);
        EXPECT_EQ(target.GetItemPara(c.Position), c.RedPara);
        EXPECT_EQ(targetSheet.GetTextStyles().Count(), c.TextStyles);
        // Two items inserted at 0 push the target's first text to index 2; otherwise it stays at
        // 0. Its style must not go through the map of the inserted document.
        EXPECT_EQ(target.GetItemStyle(c.Position == 0 ? 2 : 0), 4); // the target's own text
        EXPECT_EQ(targetSheet.GetTextStyles().GetItem(target.GetItemStyle(c.Position))->Color,
                  c.Mode == rpf_sInsertMerge ? gui::clRed : gui::clWindowText);
    }
}

TEST_F(RPFReader, TheEditorInsertsTheFirstItemAndProtectedTextStaysOut) {
    TEditorData editor(&sheet);
    sheet.GetTextStyles().GetItem(1)->Protection.Include(rpprRPFInsertProtect);
    const std::string rpf = "-8 1 3\r\n0 1 0 0 0 0\r\nfirst\r\n1 1 0 0 0 0\r\nkept out\r\n"
                            "0 1 0 0 0 0\r\nlast\r\n";
    // EditingInsert sends the first item through InsertLoadedItem; later ones are added by the
    // reader itself. That is why Offered holds "first" alone, although "last" is inserted too. The
    // middle text has the protected style 1 and is left out, so it counts neither in ItemsAdded
    // nor in the index.
    TRPFReadArgs args;
    args.EditingInsert = true;
    TRPFReadResult result;
    int32_t index = 0;
    rtl::TMemoryStream stream(rpf);
    ASSERT_TRUE(editor.ReadRPFAtIndex(stream, index, args, result));
    EXPECT_EQ(editor.Offered, std::vector<std::string>{"first"});
    ASSERT_EQ(editor.GetItemCount(), 2);
    EXPECT_EQ(editor.GetRawItemText(1), "last");
    EXPECT_EQ(result.ItemsAdded, 2);
    EXPECT_EQ(index, 2);

    // The index is still 2, the end of the document, so Accept alone causes the refusal. A refused
    // first item fails the whole read.
    editor.Accept = false;
    rtl::TMemoryStream again(rpf);
    EXPECT_FALSE(editor.ReadRPFAtIndex(again, index, args, result));
}

TEST_F(RPFReader, SubDocumentsNestOnlySoDeep) {
    // The static initialiser registers the class once per process, even if the test is repeated.
    // The comma expression supplies the value true.
    static const bool registered =
        (RPRegisterItemClass(TNestedItem::kStyleNo, TNestedItem::StaticClass()), true);
    ASSERT_TRUE(registered);
    ASSERT_TRUE(Load(Nested(3)));
    auto* level1 = dynamic_cast<TNestedItem*>(data.GetItem(0));
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->Inner->GetItemCount(), 1);
    // The limit on depth lies somewhere from 40 to 59 levels. It makes deep nesting end in a
    // failed read instead of exhausting the stack.
    EXPECT_TRUE(Load(Nested(40)));
    EXPECT_FALSE(Load(Nested(60)));
    // What a sub-document's read warns of is the whole read's warning.
    data.RPFOptions = {rpfoConvUnknownStylesToZero};
    // Style 7 is outside the sheet and is used two levels down. The inner document converts it
    // under the options of the root and must leave its warning there.
    ASSERT_TRUE(Load(Nested(2, "7")));
    EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvUnknownStyles});
}

TEST_F(RPFReader, LengthsSayNoMoreThanTheBytesThereAre) {
    // A sub-document longer than its stream reads what there is.
    rtl::TMemoryStream stream;
    RPFWriteInt32(stream, 1000000);
    stream.WriteString("-8 1 3\r\n0 1 0 0 0 0\r\nx\r\n");
    stream.SetPosition(0);
    // The length claims 1000000 bytes. Reading stops at the end of the stream and still succeeds.
    EXPECT_TRUE(data.LoadRPFWithSize(stream));
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    rtl::TMemoryStream shortStream(std::string("\x05\x00", 2));
    // Two bytes cannot hold the 4-byte length, so there is nothing to go by and the read fails,
    // with those two bytes consumed.
    EXPECT_FALSE(data.LoadRPFWithSize(shortStream));
    EXPECT_EQ(shortStream.GetPosition(), 2);
    // A negative length is none.
    rtl::TMemoryStream negative;
    RPFWriteInt32(negative, -5);
    negative.SetPosition(0);
    // Treated as a length of 0: the read succeeds and leaves an empty document, without the text
    // loaded above.
    EXPECT_TRUE(data.LoadRPFWithSize(negative));
    EXPECT_EQ(data.GetItemCount(), 0);
}

TEST_F(RPFReader, ALayoutReadWithASubDocumentTellsWhereItsParagraphsContinue) {
    TRPFTestData page(&sheet);
    page.AddText("inside", 0, 0);
    page.RPFOptions = {rpfoSaveLayout, rpfoLoadLayout};
    TRPLayoutInfo layout;
    layout.FirstParaAborted = true;
    layout.FirstMarkerListNo = 1;
    layout.FirstMarkerLevel = 2;
    rtl::TMemoryStream stream;
    // RPFWriteWithLength puts the length before whatever the callback writes, the form that
    // LoadRPFWithSize expects.
    RPFWriteWithLength(stream,
                       [&] { page.WriteRPFRange(stream, 0, gui::clNone, nullptr, &layout); });
    stream.SetPosition(0);
    // No layout object is passed in, so what the stream says about the first paragraph goes into
    // the document's own state and fields.
    ASSERT_TRUE(page.LoadRPFWithSize(stream));
    EXPECT_TRUE(page.State & rpstFirstParaAborted);
    EXPECT_FALSE(page.State & rpstLastParaAborted);
    EXPECT_EQ(page.FirstParaListNo, 1);
    EXPECT_EQ(page.FirstParaLevel, 2);
}

TEST_F(RPFReader, MarkersBeforeAPageContinueTheirNumbering) {
    data.AddText("a", 0, 0);
    data.SetItemListInfo(1, 1, false, 0, 1, 0);
    data.AddText("b", 0, -1);
    data.SetItemListInfo(3, 1, false, 0, 1, 0);
    data.AddText("c", 0, -1);
    data.RPFOptions = {rpfoSaveLayout, rpfoLoadLayout};
    // Selects within "c", which is item 4, after the markers at 1 and 3. Neither marker is part of
    // what is saved, so both have to travel in the layout.
    data.Select(4, 1, 4, 2);
    TRPLayoutInfo layout;
    const std::string page = SaveToString(data, 2, nullptr, &layout);

    TRPFTestData reader(&sheet);
    reader.RPFOptions = {rpfoLoadLayout};
    // The read fills this list. The second marker arrives with its counter at 2, from which the
    // numbering can go on.
    reader.PrevMarkers = std::make_unique<TRPMarkerList>();
    TRPLayoutInfo loaded;
    ASSERT_TRUE(LoadFromString(reader, page, nullptr, &loaded));
    ASSERT_EQ(reader.PrevMarkers->Count(), 2);
    EXPECT_EQ(reader.PrevMarkers->GetItem(1)->ListNo, 1);
    EXPECT_EQ(reader.PrevMarkers->GetItem(1)->Counter, 2);
    EXPECT_TRUE(loaded.Loaded);
}

// ---- malformed streams ----

namespace {
// One stream and its expected outcome. Warnings are compared exactly, also when the load fails,
// and Extra holds the options that a case needs to reach the code it is about.
struct MalformedCase {
    const char* Name;
    std::string Bytes;
    bool Loads;
    TRPFWarnings Warnings;
    int32_t Items = -1; // -1: not checked
    TRPFOptions Extra = {};
};

// Makes a block of 8 bytes, a zero and then the count, with no entries behind it. Hex(1000) is
// 00000000E8030000, a thousand markers announced and none present.
std::string Hex(int32_t count) {
    rtl::TMemoryStream s;
    RPFWriteInt32(s, 0);
    RPFWriteInt32(s, count);
    return RPFStringToHex(s.DataString());
}

const std::string v = "-8 1 3\r\n";
const TRPFWarnings none;
const TRPFWarnings styles{rpfwConvUnknownStyles};
} // namespace

TEST_F(RPFReader, MalformedStreamsFailCleanlyOrWarn) {
    // Failure is for data that cannot be understood; what can be skipped or replaced loads, with a
    // warning where a style was lacking. Style 7 shows both: it fails by default and becomes 0
    // under rpfoConvUnknownStylesToZero. The chunk of FF 00 00 00 announces 255 bytes where 3
    // follow, and FF FF FF FF is -1. The marker of list 7 gives two items because an empty text is
    // added after it. The last case keeps the item that was read before the failure.
    const MalformedCase cases[] = {
        {"number with letters", v + "0x 1 0 0 0 0\r\na\r\n", false, none},
        {"empty header", v + "\r\n", false, none},
        {"negative line count", v + "0 -1 0 0 0 0\r\n", false, none},
        {"unknown body mode", v + "0 1 0 0 9 0\r\na\r\n", false, none},
        {"text style outside the sheet", v + "7 1 0 0 0 0\r\na\r\n", false, styles},
        {"converted to style 0",
         v + "7 1 0 0 0 0\r\na\r\n",
         true,
         styles,
         1,
         {rpfoConvUnknownStylesToZero}},
        {"paragraph style outside the sheet", v + "0 1 9 0 0 0\r\na\r\n", false, styles},
        {"paragraph style below -1", v + "0 1 -2 0 0 0\r\na\r\n", false, styles},
        {"unclosed quote", v + "\"Normal 1 0 0 0 0\r\n", false, none},
        {"tag not a number", v + "0 1 0 0 0 x\r\na\r\n", false, none},
        {"count beyond the lines", v + "0 3 0 0 0 0\r\na\r\nb\r\n", false, none},
        {"short layout",
         v + "-9 2 0 0 0 0 3\r\n\r\n000000000A000000\r\n",
         false,
         none,
         -1,
         {rpfoLoadLayout}},
        {"layout of unknown type",
         v + "-9 2 0 0 0 0 3\r\n\r\n0700000000000000\r\n",
         false,
         none,
         -1,
         {rpfoLoadLayout}},
        {"style block without collection", v + "-9 2 0 0 0 0 1\r\n\r\n01\r\n", false, none},
        {"bad hexadecimal", v + "0 1 0 0 3 0\r\n6G\r\n", false, none},
        {"odd hexadecimal", v + "0 1 0 0 3 0\r\n616\r\n", false, none},
        {"chunk beyond the data",
         v + "-9 2 0 0 2 0 1\r\n\r\n\xFF\x00\x00\x00"
             "abc",
         false, none},
        {"negative chunk",
         v + "-9 2 0 0 2 0 1\r\n\r\n\xFF\xFF\xFF\xFF"
             "abc",
         false, none},
        {"UTF-16 line without its end", v + std::string("2 1 0 8 0 0\r\na\0b\0", 17), false, none},
        {"odd UTF-16 in hexadecimal", v + "2 1 0 8 3 0\r\n610\r\n", false, none},
        {"unknown item kind skipped", v + "-99 2 0 0 0 0\r\nq\r\nr\r\n0 1 0 0 0 0\r\na\r\n", true,
         none, 1},
        {"unknown block ignored", v + "-9 1 0 0 0 0 42\r\nwhatever\r\n", true, none, 0},
        {"background style out of range", v + "-7 0 -1 0 0 0 99 0\r\n", false, none},
        {"empty text record", v + "0 0 0 0 0 0\r\n", true, none, 0},
        {"marker of no list style", v + "-11 0 0 0 0 0 7 0 1 0\r\n", true, styles, 2},
        {"break of unknown line style", v + "-1 0 0 0 0 0 0 9 1\r\n", false, none},
        {"label aligned nowhere", v + "-200 6 0 0 0 0 0\r\nt\r\n0\r\n0\r\n5\r\nprotect\r\n\r\n",
         false, none},
        {"label of no text style dropped",
         v + "-200 6 0 0 0 0 0\r\nt\r\n99\r\n0\r\n0\r\nprotect\r\n\r\n", true, styles, 0},
        {"sequence of unknown numbering",
         v + "-202 10 0 0 0 0 0\r\nS\r\n9\r\n0\r\n1\r\n0\r\n0\r\n0\r\nno-protect\r\n\r\n\r\n",
         false, none},
        {"marker count beyond the data",
         v + "-9 2 0 0 0 0 6\r\n\r\n" + Hex(1000) + "\r\n",
         false,
         none,
         -1,
         {rpfoLoadLayout}},
        {"trailing NUL padding", v + std::string("0 1 0 0 0 0\r\na\r\n\0\0\0", 18), true, none, 1},
        {"lone CR line ends", "-8 1 3\r0 1 0 0 0 0\ra", true, none, 1},
        {"checkpoint without flags", v + "-2 1 0 0 0 0\r\nc\r\n0 1 0 0 0 0\r\na\r\n", true, none,
         1},
        {"version without numbers", "-8\r\n", false, none},
        {"styles after the items using them",
         v + "0 1 0 0 0 0\r\na\r\n-9 2 0 0 0 0 1\r\n\r\n0E0000\r\n", false, none, 1},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sheet and document are new for each case, so no styles, items or warnings carry over.
        TRPStyle caseSheet;
        FillTestSheet(caseSheet);
        TRPFTestData doc(&caseSheet);
        doc.RPFOptions = c.Extra;
        // The list and the layout are there to receive what the layout blocks of some cases hold.
        doc.PrevMarkers = std::make_unique<TRPMarkerList>();
        TRPLayoutInfo layout;
        EXPECT_EQ(LoadFromString(doc, c.Bytes, nullptr, &layout), c.Loads);
        EXPECT_EQ(doc.Warnings, c.Warnings);
        if (c.Items >= 0) {
            EXPECT_EQ(doc.GetItemCount(), c.Items);
        }
    }
}

TEST_F(RPFReader, OptionBitsAreReadAsTheSettersLeaveThem) {
    // Continuing excludes the breaks; a page break excludes a line break;
    // nothing continues a line of its own.
    ASSERT_TRUE(Load(v + "0 1 0 0 0 0\r\na\r\n0 1 0 7 0 0\r\nb\r\n0 1 0 6 0 0\r\nc\r\n"
                         "-1 0 0 4 0 0\r\n0 1 0 1 0 0\r\nd\r\n"));
    ASSERT_EQ(data.GetItemCount(), 5);
    // The bits are 1 for continuing, 2 for a page break and 4 for a line break. "b" has 7 and
    // keeps 1; "c" has 6 and keeps 2.
    EXPECT_EQ(data.GetItemOptions(1), rpioSameAsPrev);
    EXPECT_EQ(data.GetItemOptions(2), rpioPageBreakBefore);
    // The break with style -1 is a line of its own and loses its 4. "d" asks to continue that
    // line, which is not possible, so its 1 is dropped and it starts a paragraph.
    EXPECT_EQ(data.GetItemOptions(3), 0);
    EXPECT_EQ(data.GetItemOptions(4), 0);
}

TEST_F(RPFReader, AReadStopsAtBadDataAndKeepsWhatCameBefore) {
    // A failed load does not undo what it has read. The header 0x stops it, and the well-formed
    // record behind that is not reached, so callers must look at the result and not at the item
    // count.
    EXPECT_FALSE(Load(v + "0 1 0 0 0 0\r\nkept\r\n0x\r\n0 1 0 0 0 0\r\nlost\r\n"));
    ASSERT_EQ(data.GetItemCount(), 1);
    EXPECT_EQ(Text(0), "kept");
}
