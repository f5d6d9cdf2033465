// The keyword table and what the reader keeps while it reads: character,
// paragraph and row formatting, the font, colour and style tables, lists,
// code pages, group nesting and progress.
#include "richtext/interchange/tests/RTFRecorder.h"

#include "richtext/interchange/RPRTFKeywords.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

// The reader after reading Rtf, with the state it had at its first text.
struct FirstText {
    // Sets up the option and the callback and then reads, all in the constructor, so a temporary
    // such as FirstText("...").chars already holds the result. The default of Highlight matters
    // only to inputs with \highlight.
    explicit FirstText(std::string_view Rtf,
                       TRPRTFHighlightConvert Highlight = rtf_hl_FixedColors) {
        // Has to be set before Read below, as the colours are looked at while the text arrives.
        recorder.reader.ConvertHighlight = Highlight;
        // The callback keeps a pointer to this object inside the object's own recorder. Reading
        // again through a copy's recorder would therefore write to the original.
        recorder.reader.OnNewText = [this](TRPRTFReader& r, const std::string&, TRPRTFPosition) {
            // Later runs are ignored. Otherwise the fields would describe the last run, whose
            // group may have restored other formatting.
            if (seen) return;
            seen = true;
            // Copies, since the reader goes on changing its state after the callback returns, and
            // closing the group drops what was set in it.
            chars = r.GetState().CharProps;
            para = r.GetState().ParaProps;
            // There may be no current font, as with an empty font table. "(none)" keeps that apart
            // from a font with an empty name.
            font = r.GetCurrentFont() ? r.GetCurrentFont()->Name : "(none)";
        };
        result = recorder.Read(Rtf);
    }
    // Kept after the read so that tests can look at the reader's font table as well.
    RTFRecorder recorder;
    // Most tests here look at the formatting alone, so a failed read shows up only where this is
    // compared.
    TRPRTFErrorCode result;
    // Stays false if the input has no text; the properties below then keep their defaults and font
    // stays empty.
    bool seen = false;
    TRPRTFCharProperties chars;
    TRPRTFParaProperties para;
    std::string font;
};

// The first ";" closes an entry without components, so index 0 is the automatic colour, 1 is red
// and 2 is blue. A TColor has red in its lowest byte: red is 0x0000FF and blue is 0xFF0000.
const char kColors[] = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Names must match in full and in case, so neither "Par" nor "parx" finds "par".
TEST(RTFKeywords, AreFoundByOrdinalCaseSensitiveSearch) {
    // Pins the size of the table; adding or removing a keyword means changing this number too.
    EXPECT_EQ(RPRTFKeywordTable().size(), 374u);
    const TRPRTFsymbol* par = RPRTFFindKeyword("par");
    // ASSERT, because the pointer is used right below and a missing keyword gives null.
    ASSERT_TRUE(par);
    EXPECT_EQ(par->Kind, rtf_kwd_Char);
    // For this kind the index is the character the keyword stands for, here a line feed. A
    // backslash before a real line break is looked up as "\n" and has the same index, which is why
    // both end a paragraph.
    EXPECT_EQ(par->Index, 10);
    EXPECT_FALSE(RPRTFFindKeyword("Par"));
    EXPECT_FALSE(RPRTFFindKeyword("parx"));
    EXPECT_EQ(RPRTFFindKeyword("\n")->Index, 10);
    // Engraved borders are a kind of their own, after embossed ones.
    EXPECT_EQ(RPRTFFindKeyword("brdremboss")->DefaultValue, 24);
    EXPECT_EQ(RPRTFFindKeyword("brdrengrave")->DefaultValue, 25);
}

// Sizes and shifts are in half points in RTF; sizes are turned into points while shifts keep their
// unit.
TEST(RTFCharacterFormatting, UnderlinesSizesAndShifts) {
    EXPECT_FALSE(FirstText("{\\rtf1\\ul\\ul0 x}").chars.Style.Contains(gui::fsUnderline));
    EXPECT_FALSE(FirstText("{\\rtf1\\ul\\ulnone5 x}").chars.Style.Contains(gui::fsUnderline));
    const FirstText doubled("{\\rtf1\\uldb x}");
    EXPECT_TRUE(doubled.chars.Style.Contains(gui::fsUnderline));
    EXPECT_EQ(doubled.chars.UnderlineType, rputDouble);
    // Turning the underline off clears the style flag and leaves the type as it was. Code that
    // draws or compares underlines must look at the flag first, as the type alone says nothing.
    const FirstText off("{\\rtf1\\uldb\\uld0 x}");
    EXPECT_FALSE(off.chars.Style.Contains(gui::fsUnderline));
    EXPECT_EQ(off.chars.UnderlineType, rputDouble);
    EXPECT_EQ(FirstText("{\\rtf1\\uld99 x}").chars.UnderlineType, rputNormal);

    // An odd number of half points is rounded to the even neighbour: 25 is 12.5 and gives 12, 27
    // is 13.5 and gives 14. Negative sizes end at 0.
    EXPECT_EQ(FirstText("{\\rtf1\\fs25 x}").chars.Size, 12);
    EXPECT_EQ(FirstText("{\\rtf1\\fs27 x}").chars.Size, 14);
    EXPECT_EQ(FirstText("{\\rtf1\\fs-8 x}").chars.Size, 0);
    // Without a parameter the shift is 6. \dn uses the same field with the sign turned, so \dn4 is
    // -4.
    EXPECT_EQ(FirstText("{\\rtf1\\up x}").chars.VShift, 6);
    EXPECT_EQ(FirstText("{\\rtf1\\dn4 x}").chars.VShift, -4);
    // The two exclude each other and the later one wins, whatever its parameter.
    EXPECT_EQ(FirstText("{\\rtf1\\super\\sub5 x}").chars.SubSuperScript, rpsssSubscript);
    // \plain has to restore the defaults, not zeros: the scale goes back to 100.
    const FirstText plain("{\\rtf1\\b\\caps\\charscalex80\\expndtw20\\plain x}");
    EXPECT_TRUE(plain.chars.Style.Empty());
    EXPECT_FALSE(plain.chars.AllCaps);
    EXPECT_EQ(plain.chars.CharScale, 100);
}

// Text colours, backgrounds and highlights treat index 0 and unknown indexes differently, so they
// are checked apart.
TEST(RTFCharacterFormatting, ColoursComeFromTheTable) {
    const std::string head = std::string("{\\rtf1") + kColors;
    EXPECT_EQ(FirstText(head + "\\cf0 x}").chars.Color, gui::clWindowText);
    EXPECT_EQ(FirstText(head + "\\cf1 x}").chars.Color, 0x0000FF);
    EXPECT_EQ(FirstText(head + "\\cf1\\cf4 x}").chars.Color, 0x0000FF); // no entry 4
    // Index 0 means no background here, whereas \cf0 takes the automatic text colour from the
    // table.
    EXPECT_EQ(FirstText(head + "\\chcbpat2\\chcbpat0 x}").chars.BackColor, gui::clNone);
    EXPECT_EQ(FirstText(head + "\\highlight2 x}").chars.BackColor, 0xFF0000);
    // Blue is both entry 2 of this table and the second fixed highlight colour, so this line alone
    // could not tell the modes apart. \highlight1 below can, as it is red only in the table.
    EXPECT_EQ(FirstText(head + "\\highlight2 x}", rtf_hl_ColorTable).chars.BackColor, 0xFF0000);
    EXPECT_EQ(FirstText(head + "\\highlight1 x}", rtf_hl_ColorTable).chars.BackColor, 0x0000FF);
    // There are 16 fixed highlight colours; 17 lies past them and sets no background.
    EXPECT_EQ(FirstText(head + "\\highlight17 x}").chars.BackColor, gui::clNone);
    EXPECT_EQ(FirstText(head + "\\highlight2 x}", rtf_hl_Ignore).chars.BackColor, gui::clNone);
}

// The entry after the last ";" is dropped only while nothing has filled it.
TEST(RTFColorTable, KeepsALastEntryWithoutSemicolon) {
    // In the second row ";" closes the automatic entry and the components after it fill another,
    // so two are kept. In "{\colortbl;}" nothing follows the ";" and one is left. Components not
    // given count as 0, so \red1 alone is the value 1, and \green2 without any ";" before it makes
    // entry 0.
    const struct {
        const char* table;
        std::vector<gui::TColor> colors;
    } cases[] = {
        {"{\\colortbl;\\red1;}", {gui::clWindowText, 1}},
        {"{\\colortbl;\\red255\\green0\\blue0}", {gui::clWindowText, 0x0000FF}},
        {"{\\colortbl\\green2}", {0x000200}},
        {"{\\colortbl;}", {gui::clWindowText}},
        {"{\\colortbl}", {}},
    };
    for (const auto& c : cases) {
        // A new reader for each table, so no entries can come from the row before.
        RTFRecorder recorder;
        ASSERT_EQ(recorder.Read(std::string("{\\rtf1") + c.table + "x}"), rtf_ec_OK);
        const TRPRTFColorList& colors = recorder.reader.GetColorTable();
        // ASSERT, because the loop runs to the reader's count and would index past the expected
        // colours if there were more.
        ASSERT_EQ(colors.Count(), static_cast<int32_t>(c.colors.size())) << c.table;
        for (int32_t i = 0; i < colors.Count(); ++i)
            EXPECT_EQ(colors.GetItem(i), c.colors[i]) << c.table;
    }
}

TEST(RTFFontTable, FontsByNumberWithFallbacks) {
    // The fonts are listed as 1, 2, 0 on purpose: a font's number in the input and its index in
    // the table differ, so mixing them up would show.
    const char kFonts[] = "{\\fonttbl{\\f1\\froman\\fcharset238 Times New Roman CE;}"
                          "{\\f2\\fcharset300 Sym;}{\\f0 Arial;}}";
    // Number 9 is not in the table, so the font named by \deff is used, number 0, which is the
    // third entry.
    const FirstText missing(std::string("{\\rtf1\\deff0") + kFonts + "\\f9 x}");
    EXPECT_EQ(missing.font, "Arial");
    // Neither 9 nor the default 5 exists, so the first entry is used. Its name has lost the " CE",
    // which the character set 238 already says.
    const FirstText first(std::string("{\\rtf1\\deff5") + kFonts + "\\f9 x}");
    EXPECT_EQ(first.font, "Times New Roman");
    // GetItem takes the position in the table, not the number after \f: item 0 is \f1 and item 1
    // is \f2.
    const TRPRTFFontList& fonts = first.recorder.reader.GetFontTable();
    EXPECT_EQ(fonts.GetItem(0)->Family, 1);
    EXPECT_EQ(fonts.GetItem(0)->Charset, 238);
    // 300 does not fit into the byte of a character set and gives MAC_CHARSET rather than its low
    // byte, 44.
    EXPECT_EQ(fonts.GetItem(1)->Charset, gui::MAC_CHARSET);
    // Without \f the default font is the text's font.
    EXPECT_EQ(FirstText(std::string("{\\rtf1\\deff2") + kFonts + " x}").font, "Sym");
    // Only a ";" as itself ends a name: an escaped one is part of it, as
    // are escaped braces and backslashes.
    EXPECT_EQ(FirstText("{\\rtf1{\\fonttbl{\\f0 Odd\\}Font\\'3b\\\\;}}\\f0 x}").font,
              "Odd}Font;\\");
}

// A table without fonts answers no font; a name before the first \f makes
// an entry of its own instead of failing the read.
TEST(RTFFontTable, EmptyTablesAndNamesWithoutNumbers) {
    // Both \f0 and \plain look for a font and find none; -1 is the index code must expect before
    // using it on the table.
    const FirstText none("{\\rtf1{\\fonttbl}\\f0\\plain x}");
    EXPECT_EQ(none.result, rtf_ec_OK);
    EXPECT_EQ(none.chars.FontIndex, -1);
    EXPECT_EQ(none.font, "(none)");

    // The first blank after \fonttbl ends the control word and the second is dropped from the
    // start of the name. As no \f came before it, the entry has the number -1.
    const FirstText implicit("{\\rtf1{\\fonttbl  Arial;{\\f1\\fswiss Tahoma;}}\\f1 x}");
    EXPECT_EQ(implicit.result, rtf_ec_OK);
    const TRPRTFFontList& fonts = implicit.recorder.reader.GetFontTable();
    ASSERT_EQ(fonts.Count(), 2);
    EXPECT_EQ(fonts.GetItem(0)->Number, -1);
    EXPECT_EQ(fonts.GetItem(0)->Name, "Arial");
    EXPECT_EQ(implicit.font, "Tahoma");
    // A character set with neither a number nor a name before the group ends must not fail the
    // read.
    EXPECT_EQ(FirstText("{\\rtf1{\\fonttbl\\fcharset238}x}").result, rtf_ec_OK);
}

TEST(RTFParagraphFormatting, TabsBordersAndShading) {
    // Alignment and leader hold for the next \tx alone: the stop at 1440 takes both and the one at
    // 2880 is back to 0. After \jclisttab the next \tx is the list's tab position and does not
    // join the stops, so there are two, not three.
    const FirstText tabs("{\\rtf1\\tqc\\tldot\\tx1440\\tx2880\\jclisttab\\tx360 x}");
    ASSERT_EQ(tabs.para.Tabs.size(), 2u);
    EXPECT_EQ(tabs.para.Tabs[0].Position, 1440);
    EXPECT_EQ(tabs.para.Tabs[0].Align, 2);
    EXPECT_EQ(tabs.para.Tabs[0].Leader, 1);
    EXPECT_EQ(tabs.para.Tabs[1].Position, 2880);
    EXPECT_EQ(tabs.para.Tabs[1].Align, 0);
    EXPECT_EQ(tabs.para.ListTabPosition, 360);

    // 100 stops are more than a paragraph may hold; the list stops growing at kMaxTabs and the
    // read goes on.
    std::string many = "{\\rtf1";
    for (int i = 1; i <= 100; ++i)
        many += "\\tx" + std::to_string(i * 10);
    EXPECT_EQ(FirstText(many + " x}").para.Tabs.size(), kMaxTabs);

    // Side 0 is the left one, 1 the top and 3 the bottom. The first kind given to a side stays:
    // \brdrs gives 1 and \brdrdb after it changes nothing. A side that was not mentioned has no
    // object at all, so GetSide can return null.
    const FirstText border("{\\rtf1\\brdrl\\brdrs\\brdrdb\\brdrw30\\brsp40\\brdrb\\brdrengrave x}");
    ASSERT_TRUE(border.para.GetBorder());
    EXPECT_EQ(border.para.GetBorder()->GetSide(0)->Style, 1);
    EXPECT_EQ(border.para.GetBorder()->GetSide(0)->Width, 30);
    EXPECT_EQ(border.para.GetBorder()->GetSide(0)->Space, 40);
    EXPECT_EQ(border.para.GetBorder()->GetSide(3)->Style, 25);
    EXPECT_FALSE(border.para.GetBorder()->GetSide(1));

    const std::string head = std::string("{\\rtf1") + kColors;
    // Shading is in hundredths of a percent: 5000 mixes the red background and the blue pattern
    // half and half, and 255 / 2 gives 0x7F for both. 90000 counts as 10000, the pattern's colour
    // alone.
    EXPECT_EQ(FirstText(head + "\\cbpat1\\cfpat2\\shading5000 x}").para.BackColor, 0x7F007F);
    EXPECT_EQ(FirstText(head + "\\cfpat2\\shading90000 x}").para.BackColor, 0xFF0000);
    EXPECT_EQ(FirstText(head + "\\cbpat0 x}").para.BackColor, gui::clNone);
}

// The kind is 0 for \cs, 1 for \s and 2 for \ds. The \ds3 entry stands in the style sheet without
// braces of its own and is still ended by its ";".
TEST(RTFStyleSheet, EntriesKeepNumbersKindsAndNames) {
    RTFRecorder recorder;
    ASSERT_EQ(recorder.Read("{\\rtf1{\\stylesheet{\\s1\\b\\fs40\\sbasedon0\\snext2 Heading 1;}"
                            "{\\*\\cs2\\additive Strong;}\\ds3 Section;}x}"),
              rtf_ec_OK);
    const auto& entries = recorder.reader.GetStyleSheet().Entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Number, 1);
    EXPECT_EQ(entries[0].Kind, 1);
    EXPECT_EQ(entries[0].Name, "Heading 1");
    EXPECT_EQ(entries[0].BasedOn, 0);
    EXPECT_EQ(entries[0].Next, 2);
    EXPECT_TRUE(entries[0].CharProps.Style.Empty()); // formatting inside changes nothing
    // The default size; \fs40 would have given 20.
    EXPECT_EQ(entries[0].CharProps.Size, 12);
    EXPECT_EQ(entries[1].Kind, 0);
    EXPECT_TRUE(entries[1].Additive);
    EXPECT_EQ(entries[2].Kind, 2);
    EXPECT_EQ(entries[2].Name, "Section");
    // Takes the number first and then the kind, since different kinds of styles are numbered
    // separately.
    EXPECT_NE(recorder.reader.GetStyleSheet().Find(2, 0), nullptr);
}

// The row as the row-end event sees it.
struct RowAtEnd {
    // The callback must be in place before Read, because the row's properties are looked at while
    // the reader reports the row's end.
    explicit RowAtEnd(std::string_view Rtf) {
        recorder.reader.OnTable = [this](TRPRTFReader& r, TRPRTFTableEventKind kind, bool&) {
            // Other table events are skipped, and so is a row end without properties. Tests
            // therefore check the number of rows before they use one.
            if (kind == rpf_tbl_RowEnd && r.GetState().GetRowProperties())
                rows.push_back(*r.GetState().GetRowProperties());
        };
        // GoogleTest's ASSERT macros return from the function and do not compile in a constructor.
        EXPECT_EQ(recorder.Read(Rtf), rtf_ec_OK);
    }
    RTFRecorder recorder;
    std::vector<TRPRTFRowProperties> rows;
};

// Cell keywords come before the \cellx that closes their cell: \clvmgf, \clcbpat1 and the top
// border belong to the cell ending at 1000, the rest to the one ending at 2000.
TEST(RTFTableRows, CellsMergesAndWidths) {
    const RowAtEnd table(std::string("{\\rtf1") + kColors +
                         "\\trowd\\trgaph108\\trleft-108\\trrh-300\\trhdr\\trpaddl50\\trpaddfl3"
                         "\\trwWidth2500\\trftsWidth2\\clvmgf\\clcbpat1\\clbrdrt\\brdrs\\brdrw10"
                         "\\cellx1000\\clmgf\\clmrg\\clcfpat2\\clshdng10000\\cellx2000"
                         "\\intbl a\\cell b\\cell\\row}");
    ASSERT_EQ(table.rows.size(), 1u);
    const TRPRTFRowProperties& row = table.rows[0];
    EXPECT_EQ(row.Gap, 108);
    EXPECT_EQ(row.Left, -108);
    // The sign of \trrh is not kept in the height.
    EXPECT_EQ(row.Height, 300);
    EXPECT_TRUE(row.Header);
    EXPECT_EQ(row.Padding[0], 50);
    EXPECT_TRUE(row.PaddingInTwips[0]);
    // The unit 2 stands for fiftieths of a percent. Such a width is stored as a negative number,
    // so 2500, or 50 percent, is told apart from a width in twips.
    EXPECT_EQ(row.Width, -2500);
    ASSERT_EQ(row.CellCount(), 2);
    EXPECT_EQ(row.GetCell(0).VMerge, 1);
    EXPECT_EQ(row.GetCell(0).BackColor, 0x0000FF);
    EXPECT_EQ(row.GetCell(0).Border.GetSide(1)->Style, 1);
    EXPECT_EQ(row.GetCell(0).Right, 1000);
    EXPECT_EQ(row.GetCell(1).HMerge, 1);           // a first cell stays first
    EXPECT_EQ(row.GetCell(1).BackColor, 0xFF0000); // fully shaded with its pattern
}

// Groups share a row's cells until one changes them; what a group changed
// goes with it.
TEST(RTFTableRows, GroupsDoNotChangeTheRowTheySaved) {
    // Inside the group the row has a second cell at 2000, merged, and a height of 5. The closing
    // brace brings back the row with its single cell at 1000, and \cellx3000 then adds a second
    // one without the merge.
    const RowAtEnd table("{\\rtf1\\trowd\\cellx1000{\\clvmgf\\cellx2000\\trrh5}\\cellx3000\\row}");
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].CellCount(), 2);
    EXPECT_EQ(table.rows[0].GetCell(1).Right, 3000);
    EXPECT_EQ(table.rows[0].GetCell(1).VMerge, 0);
    EXPECT_EQ(table.rows[0].Height, 0);

    std::string wide = "{\\rtf1\\trowd";
    for (int i = 1; i <= 300; ++i)
        wide += "\\cellx" + std::to_string(i * 10);
    const RowAtEnd capped(wide + "\\row}");
    ASSERT_EQ(capped.rows.size(), 1u);
    EXPECT_EQ(capped.rows[0].CellCount(), static_cast<int32_t>(kMaxRowCells));
    // Past the limit a \cellx moves the right edge of the last cell instead of adding one. The
    // last cell thus ends at 300 x 10 = 3000 and the row keeps its full width.
    EXPECT_EQ(capped.rows[0].GetCell(kMaxRowCells - 1).Right, 3000);
}

// Goes from the font table through the list table and the overrides to a paragraph, in the order
// in which they refer back to each other: levels need fonts, overrides need lists and \ls needs
// overrides.
TEST(RTFLists, Word97ListsAndOverrides) {
    RTFRecorder recorder;
    TRPRTFParaProperties para;
    recorder.reader.OnNewText = [&](TRPRTFReader& r, const std::string&, TRPRTFPosition) {
        para = r.GetState().ParaProps;
    };
    ASSERT_EQ(recorder.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3 Symbol;}}"
                            "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
                            "\\leveljc2\\levelstartat1\\levelnorestart{\\leveltext\\'01\\u-3913 ?;}"
                            "{\\levelnumbers;}\\f3\\fi-360\\li720\\tx720\\b}"
                            "{\\listlevel\\levelnfc4{\\leveltext\\'04\\'00.\\'01.;}"
                            "{\\levelnumbers\\'01\\'03;}}{\\listname Bullets;}\\listid7}}"
                            "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount1"
                            "{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls1}}"
                            "\\pard\\ls1\\ilvl1 x}"),
              rtf_ec_OK);
    const TRPRTFListTable97& lists = recorder.reader.GetListTable();
    ASSERT_EQ(lists.Count(), 1);
    const TRPRTFList97& list = *lists.GetItem(0);
    EXPECT_EQ(list.ListId, 7);
    EXPECT_EQ(list.Name, "Bullets");
    ASSERT_EQ(list.Levels.size(), 2u);
    const TRPRTFListLevel97& bullet = list.Levels[0];
    EXPECT_EQ(bullet.ListType, 6);
    EXPECT_EQ(bullet.Alignment, 1);
    EXPECT_TRUE(bullet.NoRestart);
    // The first character is the length byte of the level's text, 1, and -3913 wraps to 0xF0B7.
    // The ";" that ends the text is not part of it. The byte version below has "?" in the
    // character's place.
    EXPECT_EQ(bullet.TextW, std::u16string(u"\x01\uF0B7"));
    EXPECT_EQ(bullet.Text, "\x01?");
    // The position of Symbol in the font table, not its number 3.
    EXPECT_EQ(bullet.FontIndex, 1);
    EXPECT_EQ(bullet.FirstIndent, -360);
    EXPECT_EQ(bullet.LeftIndent, 720);
    EXPECT_EQ(bullet.TabPosition, 720);
    EXPECT_TRUE(bullet.FontStyle.Contains(gui::fsBold));
    const TRPRTFListLevel97& numbered = list.Levels[1];
    EXPECT_EQ(numbered.ListType, 2);
    // Needs the explicit length: the second byte is 0, the placeholder for the first level, and
    // would end a C string. The 4 in front counts the characters after it.
    EXPECT_EQ(numbered.Text, std::string("\x04\x00.\x01.", 5));
    EXPECT_EQ(numbered.Numbers, "\x01\x03");

    const TRPRTFListOverrideTable97& overrides = recorder.reader.GetListOverrideTable();
    ASSERT_EQ(overrides.Count(), 1);
    // An index into the list table, found through the id 7, and not the id itself.
    EXPECT_EQ(overrides.GetItem(0)->ListIndex, 0);
    EXPECT_EQ(overrides.GetItem(0)->Number, 1);
    ASSERT_EQ(overrides.GetItem(0)->Levels.size(), 1u);
    EXPECT_TRUE(overrides.GetItem(0)->Levels[0].StartOverridden);
    EXPECT_EQ(overrides.GetItem(0)->Levels[0].StartAt, 5);
    // Also an index: \ls1 names the override with the number 1, which is at position 0.
    EXPECT_EQ(para.ListOverrideIndex, 0);
    EXPECT_EQ(para.ListLevel, 1);
}

// Ids and numbers name the first list or override that carries them now.
TEST(RTFLists, IdsAndNumbersThatChange) {
    RTFRecorder recorder;
    // Starts at -2 so that a callback that did not run cannot be mistaken for -1, which stands for
    // nothing found.
    int32_t overrideIndex = -2;
    recorder.reader.OnNewText = [&](TRPRTFReader& r, const std::string&, TRPRTFPosition) {
        overrideIndex = r.GetState().ParaProps.ListOverrideIndex;
    };
    // The lists end up with the ids 2, 2 and 1, since a later \listid replaces an earlier one. Id
    // 1 is thus list 2, id 2 is list 0, the first of two, and id 5 is none. The overrides end up
    // with the numbers 3, 3 and 4, so 3 is found at position 0 and \ls4 at position 2.
    ASSERT_EQ(
        recorder.Read("{\\rtf1{\\*\\listtable{\\list\\listid1\\listid2}{\\list\\listid2}"
                      "{\\list\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls4\\ls3}"
                      "{\\listoverride\\listid2\\ls3}{\\listoverride\\listid5\\ls4}}\\ls4 x}"),
        rtf_ec_OK);
    const TRPRTFListOverrideTable97& overrides = recorder.reader.GetListOverrideTable();
    ASSERT_EQ(overrides.Count(), 3);
    EXPECT_EQ(overrides.GetItem(0)->ListIndex, 2);
    EXPECT_EQ(overrides.GetItem(1)->ListIndex, 0);
    EXPECT_EQ(overrides.GetItem(2)->ListIndex, -1);
    EXPECT_EQ(overrides.IndexOf(3), 0);
    EXPECT_EQ(overrideIndex, 2);
}

TEST(RTFLists, OldStyleMarkersWithSectionDefaults) {
    TRPRTFMarkerProperties marker;
    RTFRecorder recorder;
    // The marker is copied out because the paragraph's properties, which own it, go on changing. A
    // paragraph without one leaves the last copy as it is.
    recorder.reader.OnUpdateMarker = [&](TRPRTFReader& r) {
        if (const TRPRTFMarkerProperties* m = r.GetState().ParaProps.GetMarker()) marker = *m;
    };
    // \pnlvl1 picks the defaults that \pnseclvl1 stored for level 1, type and start; the marker's
    // own \pnindent is added to them, and bold and colour come from the text after it.
    ASSERT_EQ(recorder.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}{\\colortbl;\\red255;}"
                            "{\\*\\pnseclvl1\\pnucrm\\pnstart2{\\pntxta .}}"
                            "{\\*\\pn\\pnlvl1\\pnindent360}\\b\\cf1 x\\par}"),
              rtf_ec_OK);
    EXPECT_EQ(marker.Level, 1);
    EXPECT_EQ(marker.ListType, 5); // from the section's default
    EXPECT_EQ(marker.StartAt, 2);
    EXPECT_EQ(marker.Indent, 360);
    EXPECT_TRUE(marker.FontStyle.Contains(gui::fsBold)); // taken from the text
    EXPECT_EQ(marker.Color, 0x0000FF);

    // Reads a second document with the same reader: nothing of the first, such as its section
    // defaults, may show in the marker.
    ASSERT_EQ(recorder.Read("{\\rtf1{\\fonttbl{\\f1 Symbol;}}"
                            "{\\pn\\pnlvlblt\\pnf1\\pncf5{\\pntxtb\\u-3913 ?}}x\\par}"),
              rtf_ec_OK);
    EXPECT_EQ(marker.Level, 11);
    // The character wraps to 0xF0B7, and for the Symbol font its low byte, B7, is the character to
    // use.
    EXPECT_EQ(marker.TextBefore, "\xB7");
    EXPECT_TRUE(marker.FontGiven);
    EXPECT_FALSE(marker.ColorGiven); // no colour 5
}

TEST(RTFCodePages, UnicodeOutsideTextUsesTheDocumentsCodePage) {
    RTFRecorder recorder;
    ASSERT_EQ(recorder.Read("{\\rtf1\\ansi\\ansicpg1250{\\*\\bkmkstart \\u269?}x}"), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "bkmk:\xe8|P:x");
    EXPECT_EQ(recorder.reader.GetCodePage(), 1250);
    ASSERT_EQ(recorder.Read("{\\rtf1\\ansi\\ansicpg1252{\\*\\bkmkstart \\u269?}x}"), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "bkmk:?|P:x");
    ASSERT_EQ(recorder.Read("{\\rtf1\\uc0{\\*\\bkmkstart \\u269 a}x}"), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "bkmk:a|P:x");

    // Used when the document names no code page; the 1252 of the document read before is not
    // carried over.
    recorder.reader.DefCodePage = 1251;
    ASSERT_EQ(recorder.Read("{\\rtf1 x}"), rtf_ec_OK);
    EXPECT_EQ(recorder.reader.GetCodePage(), 1251);
    EXPECT_EQ(recorder.reader.AnsiToWide("\xc0"), u"\u0410");
    // Code page 1251 has the euro sign at 0x88 but no Chinese characters, so the last one becomes
    // "?".
    EXPECT_EQ(recorder.reader.WideToAnsi(u"\u0410\u20ac\u4e00"), "\xc0\x88?");
    // The free function is given its code page and does not depend on a document; 10000 is Mac
    // Roman, where 8E is an e with an acute accent.
    EXPECT_EQ(RPRTFAnsiToWide("\x8e", 10000), u"\u00e9");
}

TEST(RTFGroups, NestingIsCapped) {
    RTFRecorder recorder;
    const int deep = kMaxRTFGroupDepth;
    // The limit itself is still allowed; one group more fails.
    EXPECT_EQ(recorder.Read(std::string(deep, '{') + "a" + std::string(deep, '}')), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:a");
    EXPECT_EQ(recorder.Read(std::string(deep + 1, '{') + "a" + std::string(deep + 1, '}')),
              rtf_ec_StackOverflow);
    // None of these groups is closed, yet the result is the overflow and not an unmatched brace:
    // reading ends at the first brace past the limit instead of going on through the input.
    EXPECT_EQ(recorder.Read(std::string(200000, '{')), rtf_ec_StackOverflow);
}

// Copies share their characters until one of them is appended to. The writer then needs characters
// of its own, or "b" and "c" would turn up in each other's text and in the outer one.
TEST(RTFGroups, SharedTextsAreCopiedBeforeTheyDiffer) {
    TRPRTFSharedText outer;
    outer.Append('a');
    TRPRTFSharedText inner = outer, sibling = outer;
    inner.Append('b');
    sibling.Append('c');
    EXPECT_EQ(outer.View(), "a");
    EXPECT_EQ(inner.View(), "ab");
    EXPECT_EQ(sibling.View(), "ac");
    // The original must part from its copies as well, not only the copies from it.
    outer.Append('d');
    EXPECT_EQ(outer.View(), "ad");
    EXPECT_EQ(inner.View(), "ab");
}

TEST(RTFProgress, LargeInputsReportEveryRefill) {
    std::vector<std::pair<TRPRTFProgressStage, int>> events;
    RTFRecorder recorder;
    recorder.reader.OnProgress = [&](TRPRTFReader&, TRPRTFProgressStage stage, uint8_t percent) {
        events.push_back({stage, percent});
    };
    // The 7 characters in front, 20471 letters and the closing brace make 20479 bytes, one less
    // than 20480, and such an input reports no progress.
    ASSERT_EQ(recorder.Read("{\\rtf1 " + std::string(20480 - 9, 'a') + "}"), rtf_ec_OK);
    EXPECT_TRUE(events.empty());
    const std::string large = "{\\rtf1 " + std::string(30000, 'a') + "}";
    ASSERT_EQ(recorder.Read(large), rtf_ec_OK);
    // One event for the start, one for the end and one per block of 4096 bytes, rounded up: 30008
    // bytes need 8 blocks, which makes 10 events.
    ASSERT_EQ(events.size(), 2 + (large.size() + 4095) / 4096);
    EXPECT_EQ(events.front(), std::make_pair(rpprtfprStarting, 0));
    EXPECT_EQ(events[1], std::make_pair(rpprtfprRunning, 0));
    // The percentage counts what was read before the refill, so the first block reports 0 and the
    // second 409600 / 30008 = 13, rounded down.
    EXPECT_EQ(events[2], std::make_pair(rpprtfprRunning, 4096 * 100 / int(large.size())));
    // The end reports 0, not 100, so a progress bar must go by the stage.
    EXPECT_EQ(events.back(), std::make_pair(rpprtfprEnding, 0));
}

TEST(RTFReaderEvents, TranslatedKeywordsAndTheEndOfParsing) {
    RTFRecorder recorder;
    // Asked about known and unknown keywords alike. What it puts into text joins the current run,
    // and doDefault = false keeps the reader from acting on the keyword itself.
    recorder.reader.OnTranslateKeyword = [](TRPRTFReader&, const std::string& keyword,
                                            int32_t param, bool hasParam, std::string& text,
                                            bool& doDefault) {
        // A missing parameter arrives as 0 with hasParam false, so \mark gives "[0?]" and \mark5
        // gives "[5]".
        if (keyword == "mark") text = "[" + std::to_string(param) + (hasParam ? "]" : "?]");
        if (keyword == "b") doDefault = false;
    };
    recorder.reader.OnEndParsing = [&](TRPRTFReader&) { recorder.log.push_back("end"); };
    ASSERT_EQ(recorder.Read("{\\rtf1\\mark5 a\\b b\\mark c}"), rtf_ec_OK);
    // The end of parsing is reported before the last run, which is still held back at that time.
    // As \b was suppressed it does not split the text, and everything arrives as one run.
    EXPECT_EQ(recorder.Log(), "end|P:[5]ab[0?]c");
    // A file that cannot be opened is an error code, not an exception.
    EXPECT_EQ(recorder.reader.ReadFromFileName("/nonexistent/file.rtf"), rtf_ec_FileOpenError);
}

} // namespace
