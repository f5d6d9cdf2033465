/*
 * Checks the plain HTML writer by saving small documents with various options and searching the
 * pages for exact markup. It also feeds the XHTML character filter directly through Filtered and
 * then confirms that both writers send their XHTML pages through it. The link target check is
 * tested both by itself and by the anchors it lets through. Within a test the document, sheet and
 * arguments carry over from one save to the next.
 */
#include "richtext/interchange/RPLinkTargets.h"
#include "richtext/interchange/RPXMLCharRefs.h"
#include "richtext/interchange/tests/RPWriterTestSupport.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class RPHTMLWriter : public WriterTest {};

TEST_F(RPHTMLWriter, HeadBodyAndEndAreWrittenAsAsked) {
    doc.AddText("zebra", 0, 0);
    doc.HTMLExtra[rp_thms_End] = "<!--end-->";
    // The page can be written in three parts, head, middle and end. Each part is saved alone here
    // and must not contain text of the others.
    const std::string head = HTML(With({rpsoFirstOnly}));
    EXPECT_EQ(head.rfind("<html><head><title>", 0), 0u);
    // The head part ends right after the body tag, so the middle part can be appended to it.
    EXPECT_EQ(head.substr(head.size() - 3), ">\r\n");
    EXPECT_NE(head.find("<body leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0>"),
              std::string::npos)
        << head;
    EXPECT_EQ(head.find("zebra"), std::string::npos);
    const std::string body = HTML(With({rpsoMiddleOnly}));
    EXPECT_EQ(body.find("<html>"), std::string::npos);
    EXPECT_NE(body.find("<div>zebra"), std::string::npos) << body;
    EXPECT_EQ(body.find("</body>"), std::string::npos);
    // The last part is compared whole: the extra text for the end comes before the closing tags,
    // and nothing else is written.
    EXPECT_EQ(HTML(With({rpsoLastOnly})), "<!--end--></body></html>\r\n");
}

TEST_F(RPHTMLWriter, TheHeadNamesTheCharsetAndEscapesTheTitle) {
    TRPHTMLSaveArgs args;
    args.Title = "<Tom & Jerry>";
    args.Color = gui::clYellow;
    const std::string html = HTML(args);
    EXPECT_NE(html.find("<title>&lt;Tom &amp; Jerry&gt;</title>"), std::string::npos) << html;
    // The default charset stands for the document's code page.
    EXPECT_NE(html.find("charset=Windows-1250\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<body bgcolor=\"#ffff00\" leftmargin"), std::string::npos);
    // The charset follows text style 0: changing it to 204 changes the name from Windows-1250 to
    // Windows-1251.
    sheet.GetTextStyles().GetItem(0)->Charset = 204;
    EXPECT_NE(HTML().find("charset=Windows-1251\">"), std::string::npos);

    args.Options = {rpsoXHTML, rpsoUTF8};
    args.LeftMargin = 5;
    const std::string xhtml = HTML(args);
    // With UTF-8 the XML declaration and the meta tag must both name it, whatever the charset of
    // style 0, which is still 204 here.
    EXPECT_EQ(xhtml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u) << xhtml;
    EXPECT_NE(xhtml.find("charset=UTF-8\" />"), std::string::npos);
    EXPECT_NE(xhtml.find(" leftmargin=\"5\" topmargin=\"0\" rightmargin=\"0\" bottommargin=\"0\">"),
              std::string::npos);
}

TEST_F(RPHTMLWriter, EmptyParagraphsAndLineBreaks) {
    // An empty division has no height in a browser, so an empty paragraph needs a br to stay
    // visible.
    doc.AddText("", 0, 0);
    doc.AddText("a", 0, 0);
    // With this mode off, the next text starts a new line in the same paragraph instead of a new
    // paragraph, so "a" and "b" share one div.
    doc.SetAppendParaMode(false);
    doc.AddText("b", 0, 0);
    EXPECT_NE(HTML(With({rpsoMiddleOnly})).find("<div><br></div>\r\n<div>a<br>\r\nb"),
              std::string::npos)
        << HTML(With({rpsoMiddleOnly}));
    EXPECT_NE(HTML(With({rpsoMiddleOnly, rpsoXHTML})).find("<div><br /></div>"), std::string::npos);
}

TEST_F(RPHTMLWriter, CheckpointAnchorsAreQuotedAndEscaped) {
    doc.AddNamedCheckpoint("", false, {});
    doc.AddText("a", 0, 0);
    doc.AddNamedCheckpoint("", false, {});
    doc.AddText("b", 0, 0);
    // This checkpoint has a name, yet the first save below numbers it like the unnamed ones. Its
    // own name appears only with rpsoUseCheckpointsNames, and then escaped, as it stands in a
    // quoted attribute.
    doc.AddNamedCheckpoint("x\"<y>", false, {});
    doc.AddText("c", 0, 0);
    std::string html = HTML(With({rpsoMiddleOnly}));
    EXPECT_NE(html.find("<a name=\"RichPaneCheckpoint0\"></a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a name=\"RichPaneCheckpoint1\"></a>"), std::string::npos);
    EXPECT_NE(html.find("<a name=\"RichPaneCheckpoint2\"></a>"), std::string::npos);
    html = HTML(With({rpsoMiddleOnly, rpsoUseCheckpointsNames}));
    EXPECT_NE(html.find("<a name=\"x&quot;&lt;y&gt;\"></a>"), std::string::npos) << html;
}

TEST_F(RPHTMLWriter, LinkTargetsAreEscapedAndScriptIsRefused) {
    for (const char* text : {"safe", "script", "hidden script", "no target"}) {
        doc.AddText(text, 4, 0);
        // Each item gets its own index as link number, so item n uses Links[n] below.
        doc.GetItem(doc.GetItemCount() - 1)->JumpIndex = doc.GetItemCount() - 1;
    }
    doc.Links[0] = {"http://x/?a=1&b=\"2\"", "target=_blank"};
    doc.Links[1] = {"javascript:alert(1)", ""};
    // The same scheme behind a leading blank, mixed case and a tab. Browsers ignore all three when
    // they read an address, so the check has to see through them as well.
    doc.Links[2] = {" JaVa\tScRiPt:alert(2)", "class=x"};
    doc.Links[3] = {"", "name=n"};
    const std::string html = HTML(With({rpsoMiddleOnly}));
    EXPECT_NE(html.find("<a href=\"http://x/?a=1&amp;b=&quot;2&quot;\" target=_blank>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("alert"), std::string::npos);
    EXPECT_NE(html.find("<div><font"), std::string::npos);
    // A refused target loses its href, but the link's extra attributes still get their anchor.
    EXPECT_NE(html.find("<a class=x><font"), std::string::npos) << html;
    EXPECT_NE(html.find("<a name=n>"), std::string::npos);
    // Four links give three anchors: the plain script link has neither a usable target nor extra
    // attributes, so its text is written without one.
    EXPECT_EQ(CountOf(html, "</a>"), 3);
    EXPECT_TRUE(RPIsSafeLinkTarget("mailto:a@b"));
    EXPECT_FALSE(RPIsSafeLinkTarget("\x01vbscript:x"));
}

TEST_F(RPHTMLWriter, FormattingListsAndNotes) {
    doc.AddText("heading", 1, 0);
    const int32_t list = AddList({{rplstDecimal, "%0:s."}});
    AddMarker(doc, list, 0);
    doc.AddText("first", 0, -1);
    // Both markers belong to the same list and level, so they count on as 1 and 2 within one ol.
    AddMarker(doc, list, 0);
    doc.AddText("second", 0, -1);
    AddNote<TRPEndnoteItemInfo>(doc, "end note");
    AddNote<TRPFootnoteItemInfo>(doc, "foot note");
    TFontInfo& rtfOnly = *sheet.GetTextStyles().Add();
    // Text in a style with this option is RTF code, which means nothing in HTML and is left out of
    // the page.
    rtfOnly.Options = {rpteoRTFCode};
    doc.AddText("{\\rtf code}", sheet.GetTextStyles().Count() - 1, 0);
    const std::string html = HTML(With({rpsoMiddleOnly}));
    // Text style 0 around the body, the differences of others inside.
    EXPECT_EQ(html.rfind("<font size=2 color=\"#000000\" face=\"Arial\">\r\n", 0), 0u) << html;
    // The heading's font tag names only the colour, because size and face are the same as in the
    // style 0 font around the body.
    EXPECT_NE(html.find("<div><font color=\"#0000ff\"><b>heading</b></font>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<ol>\r\n<li value=1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<li value=2>"), std::string::npos);
    EXPECT_NE(html.find("</li>\r\n</ol>"), std::string::npos);
    EXPECT_EQ(html.find("rtf code"), std::string::npos);
    // Footnotes come first, each kind after its own separator.
    EXPECT_EQ(
        CountOf(html, "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >"),
        2);
    // The endnote was added first, so this order comes from the writer and not from the document.
    EXPECT_LT(html.find("<a name=\"footnote"), html.find("<a name=\"endnote"));
    EXPECT_NE(html.find("foot note"), std::string::npos);
}

// What passes the XHTML filter in pieces, in the page's code page.
std::string Filtered(const std::vector<std::string>& Pieces, int32_t CodePage) {
    rtl::TMemoryStream out;
    TRPXMLCharRefFilter filter(out, true, CodePage);
    for (const std::string& piece : Pieces)
        filter.Write(piece.data(), static_cast<int32_t>(piece.size()));
    // A reference cut off at the end of a piece is held back until the rest arrives. Flush
    // releases what is still waiting at the end, such as "&beta" without its semicolon.
    filter.Flush();
    return out.DataString();
}

TEST_F(RPHTMLWriter, XHTMLHasNumericCharacterReferences) {
    // The first cut goes through &nbsp;, which must still be recognised. Named references become
    // numbers, &alpha; being 945, while &amp;, which XML knows, and the unknown &nosuch; pass
    // unchanged.
    EXPECT_EQ(Filtered({"a&nb", "sp;b &amp; &alpha;&#160;&nosuch; &", "beta"}, 1250),
              "a&#160;b &amp; &#945;&#160;&nosuch; &beta");
    doc.AddText("two  blanks", 0, 0);
    EXPECT_NE(HTML(With({rpsoMiddleOnly, rpsoXHTML})).find("two&#160; blanks"), std::string::npos);
    EXPECT_NE(HTML(With({rpsoMiddleOnly})).find("two&nbsp; blanks"), std::string::npos);
}

// A character XML forbids, raw or as a reference, would make every XML
// reader refuse the whole page; so would a byte the declared code page
// leaves undefined, which decoders cannot turn into a character.
TEST_F(RPHTMLWriter, XHTMLCarriesNoCharacterXMLForbids) {
    struct Case {
        // Each piece is a separate write, so a case can cut a reference or a UTF-8 sequence in
        // two.
        std::vector<std::string> pieces;
        int32_t codePage;
        std::string expected;
    };
    // The replacement character U+FFFD as a reference, 65533 in decimal, which can be written in
    // every code page.
    const std::string fffd = "&#65533;";
    // Control characters and references to forbidden numbers become U+FFFD, even 1114112, one past
    // the last code point, and a number too large for 32 bits. Permitted or incomplete references
    // stay as they are. A byte undefined in its code page becomes a reference to its own value:
    // 0x83 in 1250 gives &#131;. In 932 the same byte begins a two-byte character and is kept. In
    // UTF-8 the three bytes of U+FFFE, U+FFFF or a surrogate are replaced by the three bytes of
    // U+FFFD.
    const Case cases[] = {
        {{"a\x01"
          "b\x1F\tc\r\n",
          "\x0B"},
         1250,
         "a" + fffd + "b" + fffd + "\tc\r\n" + fffd},
        {{"&#1;&#x1", "F;&#65534;&#xFFFF;&#xd800;&#1114112;&#99999999999;"},
         1250,
         fffd + fffd + fffd + fffd + fffd + fffd + fffd},
        {{"&#9;&#x41;&#0000065;&#;&#x;&#12a; &#"}, 1250, "&#9;&#x41;&#0000065;&#;&#x;&#12a; &#"},
        {{"\x80\x83\x8A\x98"}, 1250, "\x80&#131;\x8A&#152;"},
        {{"\xAA\xE1"}, 1253, "&#170;\xE1"},
        {{"\x83\x81"}, 932, "\x83\x81"},
        {{"\x01\xEF", "\xBF\xBE"
                      "a\xEF\xBF\xBF\xED\xA0\x80\xE2\x82\xAC\xEF\xBB\xBF"},
         rtl::CP_UTF8,
         fffd + "\xEF\xBF\xBD"
                "a\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC\xEF\xBB\xBF"},
        {{"\xEF\xBF&amp;\xED"}, rtl::CP_UTF8, "\xEF\xBF&amp;\xED"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filtered(c.pieces, c.codePage), c.expected) << c.codePage << " " << c.pieces[0];

    // The writers pass their whole page through it, in the page's code page.
    doc.AddText("bell\x07 and \x83", 0, 0);
    const std::string xhtml = HTML(With({rpsoMiddleOnly, rpsoXHTML}));
    EXPECT_NE(xhtml.find("bell" + fffd + " and &#131;"), std::string::npos) << xhtml;
    // In a UTF-8 page the byte 0x83 has already become U+0083, which XML permits, so it passes as
    // C2 83.
    EXPECT_NE(CSSHTML(With({rpsoXHTML, rpsoUTF8})).find("bell" + fffd + " and \xC2\x83"),
              std::string::npos);
    // Plain HTML does not go through the filter and keeps both bytes.
    EXPECT_NE(HTML(With({rpsoMiddleOnly})).find("bell\x07 and \x83"), std::string::npos);
}

TEST_F(RPHTMLWriter, ADocumentWithoutAStyleSheetIsRefused) {
    // A document made with nullptr has no sheet to take styles from. Both writers must return
    // false before writing anything, so the stream stays empty.
    TWriterDocument bare(nullptr);
    rtl::TMemoryStream s;
    EXPECT_FALSE(bare.SaveHTMLToStream(s, {}));
    EXPECT_FALSE(bare.SaveCSSHTMLToStream(s, {}));
    EXPECT_EQ(s.DataString(), "");
}

} // namespace
