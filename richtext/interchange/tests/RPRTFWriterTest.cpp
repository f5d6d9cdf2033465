#include "richtext/interchange/RPChatRTF.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFFormat.h"
#include "richtext/interchange/tests/RPWriterTestSupport.h"

#include <set>

using namespace richtext;
using namespace richtext::testing;

namespace {

constexpr std::string_view kColorTable =
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
    "\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
    "\\red192\\green192\\blue192;}";

class RPRTFWriter : public WriterTest {
protected:
    // A sheet of one text style and one paragraph style.
    void MinimalSheet() {
        while (sheet.GetTextStyles().Count() > 1)
            sheet.GetTextStyles().Delete(1);
        while (sheet.GetParaStyles().Count() > 1)
            sheet.GetParaStyles().Delete(1);
    }
    // The body after the prologue.
    std::string Body(const std::string& rtf) {
        const size_t at = rtf.find("\r\n\\uc");
        return at == std::string::npos ? rtf : rtf.substr(at + 6);
    }
};

TEST_F(RPRTFWriter, ASmallDocumentIsWrittenByteForByte) {
    MinimalSheet();
    doc.AddText("abc", 0, 0);
    EXPECT_EQ(RTF(), "{\\rtf1\\ansi\\ansicpg1250\\uc1\\deff0\\deflang0\\deflangfe0"
                     "{\\fonttbl{\\f0\\fnil Arial;}}" +
                         std::string(kColorTable) +
                         "\r\n\r\n\\uc1\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 "
                         "\\plain \\f0\\fs20 abc\\par}");
}

TEST_F(RPRTFWriter, AnEmptyDocumentIsStillACompleteFile) {
    MinimalSheet();
    const std::string rtf = RTF();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(rtf.substr(rtf.size() - 7), "\r\n\\uc1}");
    // A nested part with nothing in it writes nothing.
    TRPRTFSaveArgs cell;
    cell.Level = 1;
    EXPECT_EQ(RTF(cell), "");
    // A document without a style sheet cannot be written.
    TWriterDocument bare(nullptr);
    rtl::TMemoryStream s;
    EXPECT_FALSE(bare.SaveRTFToStream(s, {}));
}

TEST_F(RPRTFWriter, AFailingStreamEndsTheWritingWithFalse) {
    struct TFullStream : rtl::TMemoryStream {
        int32_t Write(const void* b, int32_t n) override {
            return GetSize() + n > 100 ? 0 : rtl::TMemoryStream::Write(b, n);
        }
    } full;
    doc.AddText("abc", 0, 0);
    EXPECT_FALSE(doc.SaveRTFToStream(full, {}));
    EXPECT_EQ(full.DataString().rfind("{\\rtf1", 0), 0u);
}

TEST_F(RPRTFWriter, TheHeaderFollowsTheDocument) {
    doc.AddText("x", 0, 0);
    std::string rtf = RTF();
    // No notes, no page, no lists: no \fet2, no paper size, an empty line.
    EXPECT_EQ(rtf.find("\\fet2"), std::string::npos);
    EXPECT_EQ(rtf.find("\\paperw"), std::string::npos);
    EXPECT_NE(rtf.find("}\r\n\r\n\\uc1"), std::string::npos);

    AddNote<TRPFootnoteItemInfo>(doc, "foot");
    AddNote<TRPEndnoteItemInfo>(doc, "end");
    doc.RTFOptions.Include(rprtfSaveDocParameters);
    doc.BiDiMode = rpbdRightToLeft;
    rtf = RTF();
    EXPECT_EQ(CountOf(rtf, "\\fet2"), 2);
    EXPECT_LT(rtf.find("\\aftnsep"), rtf.find("\\ftnsep"));
    EXPECT_NE(rtf.find("\\rtldoc"), std::string::npos);
    EXPECT_NE(
        rtf.find("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n"),
        std::string::npos);
    doc.DocParameters = std::make_unique<TRPDocParameters>();
    EXPECT_NE(RTF().find("\\paperw11906"), std::string::npos);
    // Code page 0, the system's, is written as the number a reader needs.
    sheet.DefCodePage = 0;
    EXPECT_EQ(RTF().rfind("{\\rtf1\\ansi\\ansicpg1250\\", 0), 0u);
}

TEST_F(RPRTFWriter, FontNamesAndCharsetsInTheFontTable) {
    MinimalSheet();
    TFontInfo& greek = *sheet.GetTextStyles().Add();
    greek.FontName = "Odd}Font;\\name{";
    greek.Charset = 161;
    doc.AddText("x", 1, 0);
    const std::string table = Between(RTF(), "{\\fonttbl", "{\\colortbl");
    // The default charset has no \fcharset; nothing in a name ends the
    // entry or the group.
    EXPECT_EQ(table, "{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset161 Odd\\}Font\\'3b\\\\name\\{;}}");
}

TEST_F(RPRTFWriter, ParagraphProperties) {
    TParaInfo& para = *sheet.GetParaStyles().GetItem(1);
    para.LineSpacing = 150;
    para.SpaceBefore = 2;
    para.Options = {rppaoKeepWithNext};
    para.Tabs.Add()->SetPosition(0);
    TRPTabInfo& right = *para.Tabs.Add();
    right.SetPosition(100);
    right.Align = rptaRight;
    right.Leader = "-";
    para.Border.Style = rpbThickInside;
    para.Border.Width = 2;
    para.Border.VisibleBorders.SetValues(true, false, true, false);
    para.Background.Color = gui::clRed;
    doc.AddText("centred", 0, 1);
    doc.AddText("plain", 0, 0);
    const std::string rtf = Body(RTF());
    // 100 percent spacing and a tab at 0 write nothing; the right side of
    // a thick border gets the mirrored kind.
    EXPECT_NE(rtf.find("\\pard\\sl360\\slmult1\\keepn\\fi0\\li0\\tqr\\tlhyph\\tx1500\\qc\\ri0"
                       "\\sb30\\sa0\\cbpat6\\brdrbtw\\brdrl\\brsp0\\brdrthtnmg\\brdrcf0\\brdrw60"
                       "\\brdrr\\brsp0\\brdrtnthmg\\brdrcf0\\brdrw60\\itap0 "),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\par \\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 "), std::string::npos);

    // A stored spacing and indent beyond RTF's 32-bit numbers are written
    // as the nearest ones.
    para.LineSpacing = INT32_MAX;
    para.LeftIndent = INT32_MAX;
    EXPECT_NE(Body(RTF()).find("\\pard\\sl2147483647\\slmult1"), std::string::npos);
    EXPECT_NE(Body(RTF()).find("\\li2147483647"), std::string::npos);
}

TEST_F(RPRTFWriter, ListTablesAndLevels) {
    const int32_t bullets = AddList({{rplstBullet, "\xB7"}});
    const int32_t numbers = AddList(
        {{rplstDecimal, "%0:s."}, {rplstLowerAlpha, "%0:s.%1:s)"}, {rplstUpperRoman, "{%2:s}"}});
    AddMarker(doc, bullets, 0);
    doc.AddText("bullet", 0, -1);
    AddMarker(doc, numbers, 2);
    doc.AddText("roman", 0, -1);
    const std::string rtf = RTF();
    const std::string table = Between(rtf, "{\\*\\listtable", "{\\*\\listoverridetable");
    // One level: \listsimple1; three levels: nine, the last repeating.
    EXPECT_EQ(CountOf(table, "\\listsimple1"), 1);
    EXPECT_EQ(CountOf(table, "{\\listlevel"), 10);
    EXPECT_EQ(CountOf(table, "{\\listlevel\\levelnfc1\\"), 7);
    // A bullet has no start number; its text is escaped.
    EXPECT_NE(table.find("{\\listlevel\\levelnfc23\\leveljc0\\li360\\fi-360\\jclisttab\\tx510"
                         "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}"),
              std::string::npos);
    // Braces of a format string are text, not groups.
    EXPECT_NE(table.find("{\\leveltext\\'03\\{\\'02\\};}{\\levelnumbers\\'02;}"),
              std::string::npos);
    // Each marker names its list's override and its level.
    EXPECT_NE(rtf.find("\\tab}\\ls1\\ilvl0 "), std::string::npos);
    EXPECT_NE(rtf.find("\\tab}\\ls2\\ilvl2 "), std::string::npos);
}

TEST_F(RPRTFWriter, LevelTextsStayWithinWhatRTFCanState) {
    const int32_t list = AddList({{rplstBullet, std::string(300, 'x')},
                                  {rplstDecimal, "%s%99:s"},
                                  {rplstDecimal, "%0:s" + std::string(300, '.')}});
    AddMarker(doc, list, 0);
    doc.AddText("x", 0, -1);
    const std::string table = Between(RTF(), "{\\*\\listtable", "{\\*\\listoverridetable");
    // A length is one byte: texts are cut at 255 characters.
    EXPECT_NE(table.find("{\\leveltext\\'ff" + std::string(255, 'x') + ";}"), std::string::npos);
    EXPECT_NE(table.find("{\\leveltext\\'ff\\'00" + std::string(254, '.') + ";}"),
              std::string::npos);
    // A format string the safe formatter refuses shows the level's number.
    EXPECT_NE(table.find("{\\leveltext\\'01\\'01;}{\\levelnumbers\\'01;}"), std::string::npos);
    EXPECT_EQ(table.find("\\'100"), std::string::npos);
}

TEST_F(RPRTFWriter, IdsAreDrawnAgainWhileTaken) {
    std::set<int32_t> taken{5};
    std::vector<int32_t> draws{5, 5, 7, 5, 7, 9};
    size_t next = 0;
    auto draw = [&] { return draws[next++]; };
    EXPECT_EQ(RPTakeUniqueId(taken, draw), 7);
    EXPECT_EQ(RPTakeUniqueId(taken, draw), 9);
    EXPECT_EQ(next, draws.size());

    // In an export, no id repeats among lists and templates.
    for (int32_t i = 0; i < 20; ++i)
        AddList({{rplstDecimal, "%s"}});
    const std::string rtf = RTF();
    std::set<std::string> ids;
    int32_t count = 0;
    for (const char* word : {"\\listtemplateid", "\\listid"})
        for (size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1)) {
            const size_t start = at + std::string_view(word).size();
            const std::string id =
                rtf.substr(start, rtf.find_first_not_of("0123456789", start) - start);
            if (std::string_view(word) == "\\listid" &&
                rtf.compare(at - 13, 13, "\\listoverride") == 0)
                continue;
            ids.insert(id);
            ++count;
        }
    EXPECT_EQ(count, 40);
    EXPECT_EQ(ids.size(), 40u);
}

TEST_F(RPRTFWriter, RestartingMarkersHaveOverridesOfTheirOwn) {
    const int32_t numbers = AddList({{rplstDecimal, "%0:s."}, {rplstDecimal, "%0:s.%1:s"}});
    const int32_t bullets = AddList({{rplstBullet, "\xB7"}});
    const int32_t more = AddList({{rplstDecimal, "%0:s)"}});
    AddMarker(doc, numbers, 0);
    doc.AddText("one", 0, -1);
    AddMarker(doc, numbers, 1, 5, true);
    doc.AddText("restarts at 5", 0, -1);
    // A restarting bullet counts nothing and takes no override.
    AddMarker(doc, bullets, 0, 3, true);
    doc.AddText("bullet", 0, -1);
    AddMarker(doc, more, 0);
    doc.AddText("other list", 0, -1);
    const std::string rtf = RTF();
    const std::string overrides = Between(rtf, "{\\*\\listoverridetable", "\r\n}\r\n");
    EXPECT_NE(overrides.find("\\listoverridecount2{\\lfolevel}{\\lfolevel\\listoverridestartat"
                             "\\levelstartat5}\\ls2}"),
              std::string::npos)
        << overrides;
    EXPECT_EQ(CountOf(overrides, "\\ls"), 4);
    EXPECT_NE(overrides.find("\\ls4}"), std::string::npos);
    // The markers use the numbers the table gave them.
    EXPECT_NE(rtf.find("\\tab}\\ls1\\ilvl0 "), std::string::npos);
    EXPECT_NE(rtf.find("\\tab}\\ls2\\ilvl1 "), std::string::npos);
    EXPECT_NE(rtf.find("\\tab}\\ls3\\ilvl0 "), std::string::npos);
    EXPECT_NE(rtf.find("\\tab}\\ls4\\ilvl0 "), std::string::npos);
}

TEST_F(RPRTFWriter, ParagraphsLinesAndCharacterRuns) {
    doc.AddText("one", 0, 0);
    doc.AddText("same line", 1, -1);
    doc.SetAppendParaMode(false);
    doc.AddText("new line", 1, 0);
    doc.SetAppendParaMode(true);
    const int32_t list = AddList({{rplstDecimal, "%0:s."}});
    AddMarker(doc, list, 0);
    doc.AddText("listed", 1, -1);
    doc.AddText("after the list", 1, 0);
    const std::string body = Body(RTF());
    // Same line: no line end; a line break: \line and no properties.
    EXPECT_NE(body.find("one\\plain \\f0\\b\\fs20\\cf2 same line\r\n\\line new line"),
              std::string::npos)
        << body;
    // After a list paragraph the character properties are written again.
    EXPECT_NE(body.find("\r\n\\par \\plain\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 "
                        "\\plain \\f0\\b\\fs20\\cf2 after the list\\par}"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.rfind("\\par ", 0), std::string::npos);
}

TEST_F(RPRTFWriter, StyleSheetNamesStyles) {
    MinimalSheet();
    sheet.GetParaStyles().GetItem(0)->StyleName = "Body {x}";
    sheet.GetTextStyles().GetItem(0)->StyleName = "Text\\y";
    doc.RTFOptions.Include(rprtfSaveStyleSheet);
    doc.AddText("a", 0, 0);
    const std::string rtf = RTF();
    EXPECT_NE(rtf.find("{\\stylesheet{\\s0\\fi0\\li0\\ql\\ri0\\sb0\\sa0 Body _x_;}"
                       "{\\*\\cs1\\f0\\fs20 Text_y;}}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\pard\\s0\\fi0"), std::string::npos);
    EXPECT_NE(rtf.find("\\plain \\cs1\\f0\\fs20 a"), std::string::npos);
}

TEST_F(RPRTFWriter, CheckpointsAndHyperlinks) {
    doc.AddNamedCheckpoint("", false, {});
    doc.AddText("first", 0, 0);
    doc.AddNamedCheckpoint("", false, {});
    doc.AddText("second", 0, 0);
    doc.AddNamedCheckpoint("named one", false, {});
    doc.AddText("link", 4, 0);
    doc.AddText("web", 4, -1);
    doc.AddNamedCheckpoint("", false, {});
    doc.Links[0] = {"#my mark", ""};
    doc.Links[1] = {"http://x/a\\b", std::string("\\o \"tip\"") + '\0' + "\\m"};
    int32_t jump = 0;
    for (int32_t i = 0; i < doc.GetItemCount(); ++i)
        if (doc.GetItemStyle(i) == 4) doc.GetItem(i)->JumpIndex = jump++;
    const std::string rtf = RTF();
    EXPECT_NE(rtf.find("{\\*\\bkmkstart RichPaneCheckpoint0}{\\*\\bkmkend RichPaneCheckpoint0}"),
              std::string::npos);
    EXPECT_NE(rtf.find("{\\*\\bkmkstart RichPaneCheckpoint1}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\*\\bkmkstart named_one}"), std::string::npos);
    // The checkpoint after the end counts on.
    EXPECT_NE(
        rtf.find("{\\*\\bkmkstart RichPaneCheckpoint3}{\\*\\bkmkend RichPaneCheckpoint3}\\par}"),
        std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst HYPERLINK \\\\l \"my_mark\"}{\\fldrslt \\plain "),
              std::string::npos)
        << rtf;
    EXPECT_NE(
        rtf.find("{\\field{\\*\\fldinst HYPERLINK \\\\o \"tip\" \"http://x/a\\\\\\\\b\" \\\\m}"
                 "{\\fldrslt \\plain "),
        std::string::npos)
        << rtf;
    EXPECT_EQ(CountOf(rtf, "}}"), 2 + CountOf(rtf, "{\\fonttbl"));

    // A quote in a target cannot end its argument and add switches.
    doc.Links[0] = {"http://x/?q=\" \\l \"evil", ""};
    EXPECT_NE(RTF().find("HYPERLINK \"http://x/?q=%22 \\\\\\\\l %22evil\"}"), std::string::npos);

    // A target that runs script is left out; the text stays.
    doc.Links[0] = {"javascript:alert(1)", ""};
    const std::string refused = RTF();
    EXPECT_EQ(refused.find("javascript"), std::string::npos);
    EXPECT_EQ(CountOf(refused, "HYPERLINK"), 1);
    EXPECT_NE(refused.find("link"), std::string::npos);
}

TEST_F(RPRTFWriter, TextCodeStylesAndUnicode) {
    TFontInfo& rtfCode = *sheet.GetTextStyles().Add();
    rtfCode.Options = {rpteoRTFCode};
    TFontInfo& htmlCode = *sheet.GetTextStyles().Add();
    htmlCode.Options = {rpteoHTMLCode};
    TFontInfo& wide = *sheet.GetTextStyles().Add();
    wide.Unicode = true;
    const int32_t n = sheet.GetTextStyles().Count();
    doc.AddText("{\\b raw}", n - 3, 0);
    doc.AddText("<b>html only</b>", n - 2, 0);
    doc.AddText(Ansi("esc {\\} \xc4\x8d"), 0, 0);
    doc.AppendRawText(RPWideStringToRaw(u"\u010D\u4E2D\u2014"), n - 1, 0, {});
    const std::string body = Body(RTF());
    // Locally made RTF code goes out as it is; HTML code not at all.
    EXPECT_NE(body.find(" {\\b raw}"), std::string::npos);
    EXPECT_EQ(body.find("html only"), std::string::npos);
    EXPECT_NE(body.find("esc \\{\\\\\\} \\'e8"), std::string::npos);
    EXPECT_NE(body.find("\\u269 \\'e8\\u20013 ?\\emdash "), std::string::npos) << body;
    doc.RTFOptions.Exclude(rprtfDuplicateUnicode);
    EXPECT_NE(RTF().find("\r\n\\uc0\r\n"), std::string::npos);
}

// The skip count the prologue states and the fallbacks after each \u
// agree in every option set, the chat editor's among them: our reader
// reads back the text as it was, and a fallback is plain text, never a
// control word (which readers that know \u show too).
TEST_F(RPRTFWriter, FallbacksFollowTheSkipCountInEveryOptionSet) {
    TFontInfo& wide = *sheet.GetTextStyles().Add();
    wide.Unicode = true;
    const std::u16string text = u"Prost\u00fd text, tu\u010dn\u00fd \u2022 \u4e2d \U0001F600";
    doc.AppendRawText(RPWideStringToRaw(text), sheet.GetTextStyles().Count() - 1, 0, {});
    const int32_t bullets = AddList({{rplstUnicodeBullet, ""}});
    sheet.GetListStyles().GetItem(bullets)->Levels.GetItem(0)->FormatStringW = u"\u2022";
    AddMarker(doc, bullets, 0);
    doc.AddText("item", 0, -1);
    for (TRPRTFOptions options :
         {RPChatRTFOptions(), RPChatRTFOptions() + TRPRTFOptions{rprtfDuplicateUnicode}}) {
        SCOPED_TRACE(options.Contains(rprtfDuplicateUnicode) ? "duplicated" : "the chat's");
        doc.RTFOptions = options;
        const std::string rtf = RTF();
        EXPECT_EQ(rtf.find("\\u8226 \\bullet"), std::string::npos) << rtf;
        TRPRTFReader reader;
        std::u16string read;
        reader.OnNewUnicodeText = [&](TRPRTFReader&, const std::u16string& t, TRPRTFPosition) {
            read += t;
        };
        reader.OnNewText = [&](TRPRTFReader& r, const std::string& t, TRPRTFPosition) {
            read += RPRTFAnsiToWide(t, r.GetCodePage());
        };
        rtl::TMemoryStream input{rtf};
        ASSERT_EQ(reader.ReadFromStream(input), rtf_ec_OK);
        EXPECT_EQ(read, text + u"item") << rtf;
        ASSERT_EQ(reader.GetListTable().Count(), 1);
        EXPECT_EQ(reader.GetListTable().GetItem(0)->Levels.at(0).TextW, u"\x01\u2022") << rtf;
    }
}

TEST_F(RPRTFWriter, NotesAndTableCellsAreWrittenAsNestedParts) {
    AddNote<TRPFootnoteItemInfo>(doc, "note text");
    const std::string rtf = RTF();
    // A note's paragraphs are no table cell's.
    const std::string note = Between(rtf, "\\chftn{\\footnote ", "}\\par}");
    EXPECT_NE(note.find("\\itap0 "), std::string::npos) << rtf;
    EXPECT_EQ(note.find("\\intbl"), std::string::npos);
    EXPECT_NE(note.find("note text"), std::string::npos);

    // A cell at depth one, with the export's tables.
    TRPRTFExportTables tables;
    tables.Fill(doc, gui::clNone);
    TRPRTFSaveArgs cell;
    cell.Level = 1;
    cell.ColorList = &tables.ColorList;
    cell.FontTable = &tables.FontTable;
    cell.ListOverrideOffsets1 = &tables.ListOverrideOffsets1;
    cell.ListOverrideOffsets2 = &tables.ListOverrideOffsets2;
    const std::string cellRTF = RTF(cell);
    EXPECT_EQ(cellRTF.find("{\\rtf1"), std::string::npos);
    EXPECT_NE(cellRTF.find("\\itap1\\intbl "), std::string::npos) << cellRTF;
    EXPECT_EQ(cellRTF.find("\\par}"), std::string::npos);
}

TEST_F(RPRTFWriter, ATableRowEndClosesItsParagraph) {
    // A stand-in table: an item of its own line that marks its row end.
    struct TRowItem : TRPBreakItemInfo {
        void SaveRTF(rtl::TStream& s, TCustomRPData& data, int32_t, int32_t, const TRPColorList&,
                     TRPRTFFontTable&, TRPIntegerList&, TRPIntegerList&, double) override {
            RPStreamWrite(s, "{ROW\\row}");
            data.State |= rpstRTFTableRowEnded;
        }
    };
    doc.AddText("before", 0, 0);
    doc.AddItem({}, std::make_unique<TRowItem>());
    doc.AddText("after", 0, 0);
    std::string body = Body(RTF());
    EXPECT_NE(body.find("{ROW\\row}\r\n\\plain \\f0\\fs20 after"), std::string::npos) << body;
    doc.DeleteItems(2, 1);
    body = Body(RTF());
    EXPECT_EQ(body.substr(body.size() - 10), "{ROW\\row}}");
    EXPECT_EQ(doc.State & rpstRTFTableRowEnded, 0u);
}

TEST_F(RPRTFWriter, SelectionsWriteTheirPartOnly) {
    const int32_t list = AddList({{rplstDecimal, "%0:s."}});
    AddMarker(doc, list, 0);
    doc.AddText("numbered paragraph", 0, -1);
    doc.AddText("last paragraph", 0, 0);
    TRPRTFSaveArgs selection;
    selection.SelectionOnly = true;
    // From inside the list paragraph to inside the last paragraph.
    doc.Selection = TRPStoreRange{};
    doc.Selection->StartItemNo = 1;
    doc.Selection->StartOffs = 10;
    doc.Selection->EndItemNo = 2;
    doc.Selection->EndOffs = 5;
    std::string body = Body(RTF(selection));
    // The paragraph keeps its number; the text is cut at both ends; no
    // final paragraph end.
    EXPECT_EQ(body.rfind("{\\listtext", 0), 0u) << body;
    EXPECT_NE(body.find("paragraph\r\n\\par "), std::string::npos) << body;
    EXPECT_NE(body.find(" last}"), std::string::npos) << body;
    EXPECT_EQ(body.find("numbered"), std::string::npos);
    // A selection to the end of the document ends with the paragraph.
    doc.Selection->EndOffs = 15;
    body = Body(RTF(selection));
    EXPECT_EQ(body.substr(body.size() - 19), "last paragraph\\par}");
}

} // namespace
