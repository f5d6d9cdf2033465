// The RPF writer's byte format: records and their grouping, the blocks the
// options ask for, selections and printed pages, and texts that could
// break a record written in their encoded forms.
#include "richtext/model/tests/RPDataStandIns.h"
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Fixture shared by the writer tests. The sheet is declared before the document because the
// document is built with its address, and the constructor body fills it once both exist.
class RPFWriter : public GuiTest {
protected:
    RPFWriter() { FillTestSheet(sheet); }

    // Splits the output into lines so that a test can compare whole records. The tests pass scope
    // 0 for the document, 1 for its selection and 2 for a page.
    std::vector<std::string> Written(int32_t scope = 0) { return Lines(SaveToString(data, scope)); }

    TRPStyle sheet;
    TRPFTestData data{&sheet};
};

} // namespace

TEST_F(RPFWriter, AnEmptyDocumentWritesNothing) {
    data.RPFOptions = {rpfoSaveTextStyles, rpfoSaveDocProperties};
    // Both options ask for blocks, yet without items there is not even the "-8 1 3" line that
    // begins the other outputs.
    EXPECT_EQ(SaveToString(data), "");
}

TEST_F(RPFWriter, ParagraphsOfOneStyleShareOneHeader) {
    for (const char* text : {"one", "two", "three"})
        data.AddText(text, 0, 0);
    // The second field of a header counts the text lines below it: "0 3 0 ..." is text style 0,
    // three lines, paragraph style 0.
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"-8 1 3", "0 3 0 0 0 0", "one", "two", "three"}));
}

TEST_F(RPFWriter, GroupsBreakAtEveryDifference) {
    data.AddText("a", 0, 0);
    data.AddText("b", 0, -1); // continues its line: always a record of its own
    data.AddText("c", 1, 0);  // another text style
    data.AddText("d", 1, 2);  // another paragraph style
    // Same styles as "d", but tag 7 differs, and the tag is the last number of the header, so a
    // new record starts.
    data.AppendTextWithTag("e", 1, 2, {7, {}});
    data.AddText("f", 1, 2);
    // Items count from 0, so 5 is "f". Its hint follows the tag in quotes, with the quotes inside
    // it doubled.
    data.GetItem(5)->Hint = "say \"hi\"";
    // The checkpoint attaches to the item added next, so its record stands before "g" and parts it
    // from "f". Its 3 is the tag, and the 1 after it comes from the true argument.
    data.AddNamedCheckpoint("here", true, {3, {}});
    data.AddText("g", 1, 2);
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"-8 1 3", "0 1 0 0 0 0", "a", "0 1 -1 1 0 0", "b",
                                        "1 1 0 0 0 0", "c", "1 1 2 0 0 0", "d", "1 1 2 0 0 7", "e",
                                        "1 1 2 0 0 0 \"say \"\"hi\"\"\"", "f", "-2 1 0 0 0 3 1 0",
                                        "here", "1 1 2 0 0 0", "g"}));
}

TEST_F(RPFWriter, StyleNamesStandForTextAndParagraphStyles) {
    data.RPFOptions = {rpfoUseStyleNames};
    data.AddText("x", 0, 1);
    data.AddText("y", 3, -1);
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 2, blsDotted, gui::clRed));
    data.AppendRawText("z", rpsDefStyleNo, 2, {});
    // Only real style numbers turn into names. The -1 of a continued line, the -1 of the break and
    // the default style number 2147483647 stay numeric. A quote in a name is doubled and its line
    // break becomes \x01\x02, so the header stays on one line.
    EXPECT_EQ(Written(), (std::vector<std::string>{"-8 1 3", "\"Normal\" 1 \"Centered\" 0 0 0", "x",
                                                   "\"Link \"\"x\"\"\x01\x02second\" 1 -1 1 0 0",
                                                   "y", "-1 0 \"Body\" 0 0 0 255 3 2",
                                                   "2147483647 1 \"Indented\" 0 0 0", "z"}));
}

TEST_F(RPFWriter, TextsThatWouldBreakARecordAreWrittenInHexadecimal) {
    // The explicit length 6 keeps the part after the zero byte, which a plain literal would lose.
    data.AddText(std::string("a\r\nb\0c", 6), 0, 0);
    data.AddText("plain", 0, 0);
    data.AppendRawText(RPWideStringToRaw(u"\u010D"), 2, 0, {});
    // One text that can't stand as a line turns its whole group to hexadecimal, so "plain" is
    // encoded too; the 3 in the fifth field says so. U+010D is stored as the bytes 0D 01, and its
    // low byte alone would read as a carriage return.
    EXPECT_EQ(Written(), (std::vector<std::string>{"-8 1 3", "0 2 0 0 3 0", "610D0A620063",
                                                   "706C61696E", "2 1 0 8 3 0", "0D01"}));
    // In binary mode UTF-16 lines are raw unless they hold their own end.
    data.RPFOptions = {rpfoSaveBinary};
    std::string binary = SaveToString(data);
    // The 17 bytes are an 11-character header, its line end, the character as 0D 01 and the line's
    // own end U+2029 as 29 20. The 0D does no harm here because the line ends at U+2029.
    EXPECT_NE(binary.find(std::string("2 1 0 8 0 0\r\n\x0D\x01\x29\x20", 17)), std::string::npos);
    // Now the text contains U+2029 itself, which would end the raw line early, so the record falls
    // back to hexadecimal.
    data.SetItemUnicodeText(2, u"a\u2029b");
    binary = SaveToString(data);
    EXPECT_NE(binary.find("2 1 0 8 3 0\r\n610029206200\r\n"), std::string::npos);
}

TEST_F(RPFWriter, HintsNamesTagsAndPropertiesKeepTheirLinesWhole) {
    data.Options = {rpoTagsArePChars};
    data.RPFOptions = {rpfoSaveDocProperties};
    data.Properties.Add("line one\r\nline two");
    // Length 5 takes in the zero byte. On writing, CR becomes \x01, LF becomes \x02 and the zero
    // byte a question mark.
    data.AddNamedCheckpoint(std::string("cp\r\n\0", 5), false, {0, "t\"a\ng"});
    data.AppendRawText("x", 0, 0, {0, "tag\r"});
    data.GetItem(0)->Hint = "h\ni";
    // With text tags the tag field is a quoted string, escaped like the hint. The property with a
    // line break still takes one line, which agrees with the count 1 in its block header.
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"-8 1 3", "-9 1 0 0 0 0 5", "line one\x01\x02line two",
                                        "-9 0 0 0 0 0 7", "-2 1 0 0 0 \"t\"\"a\x02g\" 0 0",
                                        "cp\x01\x02?", "0 1 0 0 0 \"tag\x01\" \"h\x02i\"", "x"}));
}

TEST_F(RPFWriter, BlocksFollowTheOptions) {
    data.AddText("x", 0, 0);
    data.RPFOptions = {rpfoSaveTextStyles, rpfoSaveParaStyles, rpfoSaveDocProperties};
    std::vector<std::string> lines = Written();
    ASSERT_GE(lines.size(), 8u);
    // A block header ends with the kind of block and has its line count second. With two lines
    // after each header, the next one is three lines on: 1, 4, 7, 10.
    EXPECT_EQ(lines[1], "-9 2 0 0 0 0 1");
    EXPECT_EQ(lines[3].substr(0, 2), "0E"); // a style collection
    EXPECT_EQ(lines[4], "-9 2 0 0 0 0 2");
    EXPECT_EQ(lines[7], "-9 2 0 0 0 0 4");
    EXPECT_EQ(lines[10], "-9 0 0 0 0 0 7"); // no parameters object: no lines
    // A document that is not the view's own writes no blocks for itself.
    data.Flags = 0;
    EXPECT_EQ(Written(), (std::vector<std::string>{"-8 1 3", "0 1 0 0 0 0", "x"}));
}

TEST_F(RPFWriter, BackgroundAndLayoutGoWithWholeDocumentsOnly) {
    data.AddText("x", 0, 0);
    data.RPFOptions = {rpfoSaveBack, rpfoSaveLayout};
    TRPBackground background(false);
    background.Style = bsCentered;
    TRPLayoutInfo layout;
    layout.LeftMargin = 1;
    std::vector<std::string> lines =
        Lines(SaveToString(data, 0, &background, &layout, gui::clBlue));
    // Without an image no lines follow the header. The last field is the colour as a number: blue
    // is 0xFF0000, or 16711680.
    EXPECT_EQ(lines[1], "-7 0 -1 0 0 0 4 16711680");
    EXPECT_EQ(lines[2], "-9 2 0 0 0 0 3");
    // Type 0, 25 bytes of margins and BiDi mode.
    EXPECT_EQ(lines[4], "000000001900000001000000000000000000000000000000000000000000000000");

    background.SetImage(std::make_unique<gui::TBitmap>(2, 2));
    lines = Lines(SaveToString(data, 0, &background, &layout));
    // With an image the count is 2: the class name, then the picture in hexadecimal.
    EXPECT_EQ(lines[1], "-7 2 0 0 0 0 4 536870911");
    EXPECT_EQ(lines[2], "TBitmap");
    EXPECT_EQ(lines[3].substr(0, 4), "424D"); // "BM"

    // Offsets count from 1 and the end is exclusive, so this selects the whole "x". Even so, a
    // selection drops the background and the layout.
    data.Select(0, 1, 0, 2);
    EXPECT_EQ(Lines(SaveToString(data, 1, &background, &layout)),
              (std::vector<std::string>{"-8 1 3", "0 1 0 0 0 0", "x"}));
}

TEST_F(RPFWriter, ASubDocumentWritesTheContinuationPartOfTheLayoutOnly) {
    // The document takes ownership below; the raw pointer is kept to add a cell and stays good
    // while the item is in the document.
    TStandInContainerItem* holder = new TStandInContainerItem;
    data.AddItem({}, std::unique_ptr<TCustomRPItemInfo>(holder));
    TStandInCellData& cell = holder->AddCell(data);
    cell.AddText("in a cell", 0, 0);
    TRPLayoutInfo layout;
    data.RPFOptions = {rpfoSaveLayout, rpfoSaveTextStyles, rpfoSaveParaStyles};
    std::vector<std::string> lines = Lines(SaveToString(cell, 0, nullptr, &layout));
    ASSERT_GE(lines.size(), 3u);
    // The layout block comes directly after the first line although both style options are set, so
    // a cell doesn't repeat the styles of its document.
    EXPECT_EQ(lines[1], "-9 2 0 0 0 0 3");
    EXPECT_EQ(lines[3], "0100000000000000"); // type 1, size 0
    // A selection in the cell writes the text styles, not the others.
    lines = Lines(SaveToString(cell, 1));
    EXPECT_EQ(lines[1], "-9 2 0 0 0 0 1");
    // The record follows the one block of text styles at once, so there is no paragraph style
    // block between them.
    EXPECT_EQ(lines[4], "0 1 0 0 0 0");
}

TEST_F(RPFWriter, ASelectionCutsTextAndTakesTheMarkerOfItsParagraph) {
    // Items are 0 "first", 1 the marker, 2 "second" and 3 "third"; the marker takes an index of
    // its own.
    data.AddText("first", 0, 0);
    data.SetItemListInfo(1, 1, false, 0, 1, 0); // a numbered paragraph
    data.AddText("second", 1, -1);
    data.AddText("third", 1, -1);
    data.Select(2, 3, 2, 5); // "co" of "second"
    EXPECT_EQ(Written(1), (std::vector<std::string>{"-8 1 3", "1 1 -1 1 0 0", "co"}));
    data.Select(2, 3, 3, 3); // "cond" and "th"
    // Once the selection runs into another item the marker is written first, though it lies before
    // the selection. Both texts continue their line, so they don't share a header.
    EXPECT_EQ(Written(1), (std::vector<std::string>{"-8 1 3", "-11 0 0 0 0 0 1 0 1 0",
                                                    "1 1 -1 1 0 0", "cond", "1 1 -1 1 0 0", "th"}));
}

TEST_F(RPFWriter, ASelectionAtTheEdgeOfATabKeepsItsTextStyle) {
    data.AddText("a", 0, 0);
    auto tab = std::make_unique<TRPTabItemInfo>();
    tab->TextStyleNo = 1;
    tab->ParaNo = -1;
    data.AddItem({}, std::move(tab));
    data.Select(1, 1, 1, 1); // right after the tab that ends its line
    // The empty line is a text of no characters that carries the tab's text style 1, so the style
    // at the caret isn't lost.
    EXPECT_EQ(Written(1), (std::vector<std::string>{"-8 1 3", "1 1 -1 1 0 0", ""}));
}

// A document whose selection lies in a cell being edited in place.
class TEditingData : public TRPFTestData {
public:
    using TRPFTestData::TRPFTestData;
    // Borrowed, not owned. Null means that no cell is being edited.
    TCustomRPData* Edited = nullptr;
    TCustomRPData* GetEditedSubData() const override { return Edited; }
};

TEST_F(RPFWriter, ASelectionInACellBeingEditedIsTheCellsOwn) {
    TEditingData editing(&sheet);
    editing.AddText("outside", 0, 0);
    TRPFTestData cell(&sheet);
    cell.AddText("in the cell", 1, 0);
    cell.Select(0, 4, 0, 7);
    editing.Edited = &cell;
    // The outer document writes its first line and then hands over to the cell, which writes its
    // own, hence "-8 1 3" twice. "outside" doesn't appear.
    EXPECT_EQ(Lines(SaveToString(editing, 1)),
              (std::vector<std::string>{"-8 1 3", "-8 1 3", "1 1 -1 0 0 0", "the"}));
}

TEST_F(RPFWriter, APageKeepsItsParagraphAndTellsWhereItContinues) {
    data.AddText("before", 0, 0);
    data.SetItemListInfo(1, 1, false, 0, 1, 0);
    data.AddText("numbered", 0, -1);
    data.SetItemListInfo(3, 1, false, 0, 1, 0);
    data.AddText("last", 0, -1);
    data.RPFOptions = {rpfoSaveLayout};
    TRPLayoutInfo layout;
    data.Select(2, 3, 4, 2); // from inside "numbered" to inside "last"
    // The layout is output as well as input: saving a page fills in the fields checked below.
    std::vector<std::string> lines = Lines(SaveToString(data, 2, nullptr, &layout));
    EXPECT_TRUE(layout.FirstParaAborted);
    EXPECT_TRUE(layout.LastParaAborted);
    EXPECT_EQ(layout.FirstMarkerListNo, 1);
    EXPECT_EQ(layout.FirstMarkerLevel, 0);
    // The marker before the page (0, count 1).
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1], "-9 2 0 0 0 0 6");
    EXPECT_EQ(lines[3].substr(0, 16), "0000000001000000");
    EXPECT_EQ(lines[4], "-9 2 0 0 0 0 3");
    // The page's first text keeps its paragraph, the last continues the
    // marker, which restarts at its number.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()),
              (std::vector<std::string>{"0 1 0 1 0 0", "mbered", "-11 0 0 0 0 0 1 0 2 1",
                                        "0 1 -1 1 0 0", "l"}));
    // For the page the marker was written as restarting at 2; the item in the document must not
    // keep that change.
    EXPECT_FALSE(static_cast<TRPMarkerItemInfo*>(data.GetItem(3))->Reset); // put back
}

TEST_F(RPFWriter, APendingCheckpointIsWrittenLast) {
    data.AddText("x", 0, 0);
    // No item follows to carry this checkpoint, so the document holds it until the end of the
    // save.
    data.AddNamedCheckpoint("end", false, {});
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"-8 1 3", "0 1 0 0 0 0", "x", "-2 1 0 0 0 0 0 0", "end"}));
}

TEST_F(RPFWriter, SubDocumentsAreStoredBehindTheirLength) {
    data.AddText("inside", 0, 0);
    data.RPFOptions = {rpfoSaveBack};
    rtl::TMemoryStream stream;
    stream.WriteString("head");
    data.SaveRPFWithSize(stream);
    const std::string bytes = stream.DataString();
    // The content starts at 8, after "head" and a length of four bytes. No background block
    // appears, although its option is set.
    EXPECT_EQ(bytes.substr(8), "-8 1 3\r\n0 1 0 0 0 0\r\ninside\r\n");
    // The content is 29 bytes long, so the lowest byte of the length is enough to compare.
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]), bytes.size() - 8);
    EXPECT_TRUE(data.RPFOptions.Contains(rpfoSaveBack)); // put back

    TRPFTestData copy(&sheet);
    // Skips "head"; loading has to start at the length and stop exactly where the content ends.
    stream.SetPosition(4);
    ASSERT_TRUE(copy.LoadRPFWithSize(stream));
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    EXPECT_EQ(copy.GetRawItemText(0), "inside");
}
