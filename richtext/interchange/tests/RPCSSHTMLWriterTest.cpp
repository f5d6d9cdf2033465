/*
 * Builds small documents in the fixture's doc, saves them through CSSHTML and looks for exact
 * pieces of markup in the result. Tests of the head save whole pages; those of paragraphs and
 * lists mostly go through Body, which leaves the head out. The document and its sheet last for a
 * whole test, so a save also shows whatever was changed before it in that test.
 */
#include "richtext/interchange/tests/RPWriterTestSupport.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class RPCSSHTMLWriter : public WriterTest {
protected:
    // Options is a copy, so adding rpsoMiddleOnly does not alter the caller's set. Without the
    // head, a search for "class=" or "<p" can only hit the document's own markup.
    std::string Body(TRPSaveOptions Options) {
        Options.Include(rpsoMiddleOnly);
        return CSSHTML(With(Options));
    }
};

TEST_F(RPCSSHTMLWriter, TheHeadHoldsTheStyleSheet) {
    doc.AddText("x", 0, 0);
    TRPHTMLSaveArgs args;
    args.Title = "a<b";
    args.TopMargin = 1;
    args.RightMargin = 2;
    args.BottomMargin = 3;
    args.LeftMargin = 4;
    args.Color = gui::clWhite;
    args.ExtraStyles = ".extra { color: red }";
    const std::string html = CSSHTML(args);
    // rfind with position 0 can match only at the very start, so a result of 0 means the page
    // begins with this text.
    EXPECT_EQ(html.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                         "<html><head><title>a&lt;b</title>\r\n",
                         0),
              0u)
        << html;
    // The four margins differ so that a swap would show: CSS takes them as top, right, bottom,
    // left, hence 1, 2, 3, 4.
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n"
                        "<style type=\"text/css\"><!--\r\nbody {\r\n  margin: 1px 2px 3px 4px;\r\n"
                        "  background-color: #ffffff;\r\n}\r\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("span.rpts1"), std::string::npos);
    // The extra styles come last in the style element, after the generated rules.
    EXPECT_NE(html.find(".extra { color: red }\r\n--></style>\r\n</head>\r\n<body>\r\n"),
              std::string::npos);

    // An external style sheet replaces the rules, not the body rule.
    args.ExternalCSS = "style\".css";
    const std::string linked = CSSHTML(args);
    EXPECT_EQ(linked.find("span.rpts1"), std::string::npos);
    EXPECT_NE(linked.find("  margin: 1px"), std::string::npos);
    // The quote in the file name has to become &quot;, or it would end the href attribute early.
    // The link follows the style element.
    EXPECT_NE(linked.find("--></style>\r\n<link type=\"text/css\" href=\"style&quot;.css\" "
                          "rel=\"stylesheet\">\r\n"),
              std::string::npos)
        << linked;
    // Inline styles need neither.
    args.Options = {rpsoInlineCSS};
    // ExternalCSS is still set here, so the missing link shows that inline styles take precedence
    // over it.
    const std::string inlined = CSSHTML(args);
    EXPECT_EQ(inlined.find("span.rpts1"), std::string::npos);
    EXPECT_EQ(inlined.find("<link"), std::string::npos);
}

TEST_F(RPCSSHTMLWriter, ParagraphsAndSpansTakeClassesOrStyles) {
    doc.AddText("plain", 0, 0);
    doc.AddText("one ", 1, 1);
    // A paragraph number of -1 continues the paragraph that "one " began, so the second paragraph
    // holds items 1 to 4.
    doc.AddText("span", 1, -1);
    doc.AddText("link", 4, -1);
    doc.AddText("link", 4, -1);
    doc.SetPageBreakBefore(1, true);
    doc.Links[0] = {"u", ""};
    std::string body = Body({});
    // Style 0 needs neither a class nor a span.
    EXPECT_NE(body.find("<p>plain</p>\r\n"), std::string::npos) << body;
    // The two neighbouring texts of style 1 share one span, while the two equal links stay
    // separate anchors. The page break has no class of its own and goes into a style attribute
    // beside the class.
    EXPECT_NE(body.find("<p class=rpps1 style=\"page-break-before: always;\"><span class=rpts1>"
                        "one span</span><a class=rpts4 href=\"u\">link</a><a class=rpts4 "
                        "href=\"u\">link</a></p>"),
              std::string::npos)
        << body;
    // This option lifts the exception for style 0: its paragraph and its text now name their
    // classes like those of other styles.
    body = Body({rpsoNoDefCSSStyle});
    EXPECT_NE(body.find("<p class=rpps0><span class=rpts0>plain</span></p>"), std::string::npos)
        << body;
    body = Body({rpsoInlineCSS});
    EXPECT_NE(body.find("<p style=\""), std::string::npos);
    EXPECT_NE(body.find("page-break-before: always;\"><span style=\""), std::string::npos) << body;
    EXPECT_EQ(body.find("class="), std::string::npos);
    // A coloured style 0 is in a span too.
    sheet.GetTextStyles().GetItem(0)->BackColor = gui::clYellow;
    // Only the text style has changed, so the paragraph still goes without a class.
    EXPECT_NE(Body({}).find("<p><span class=rpts0>plain</span></p>"), std::string::npos);
}

TEST_F(RPCSSHTMLWriter, ListsBlocksAndMarkersWithoutStyles) {
    // Level 0 is a bullet and level 1 a number, so the second marker opens an ol inside the ul.
    const int32_t list = AddList({{rplstBullet, "\xB7"}, {rplstDecimal, "%1:s"}});
    AddMarker(doc, list, 0);
    doc.AddText("bullet", 0, -1);
    AddMarker(doc, list, 1);
    doc.AddText("number", 0, -1);
    // A marker of a list style that does not exist still has its paragraph.
    AddMarker(doc, 9, 0);
    doc.AddText("no list", 0, -1);
    doc.AddItem({}, TRPBreakItemInfo::CreateWith(&doc, 1, blsSolid, gui::clNone));
    const std::string body = Body({});
    EXPECT_NE(body.find("<ul style=\""), std::string::npos) << body;
    EXPECT_NE(body.find("<li style=\""), std::string::npos);
    EXPECT_NE(body.find("<li value=1"), std::string::npos);
    // The paragraph without a list closes both open levels, the inner one first, before it is
    // written as a plain p.
    EXPECT_NE(body.find("</ol></ul>\r\n<p>no list</p>"), std::string::npos) << body;
    EXPECT_NE(body.find("<hr"), std::string::npos);
    // A list item's declarations join its paragraph's in one attribute.
    doc.SetPageBreakBefore(0, true);
    // Item 0 is the first marker, so the page break belongs to the bullet's paragraph. Two style
    // attributes on one tag would lose one of them, as HTML readers keep only the first.
    EXPECT_NE(Body({}).find("<li style=\"page-break-before: always; text-indent: 10px\">"),
              std::string::npos)
        << Body({});
    const std::string asText = Body({rpsoMarkersAsText});
    EXPECT_EQ(asText.find("<li"), std::string::npos);
    // With markers as text there is no list element to carry the indents, so the paragraph itself
    // takes the style.
    EXPECT_NE(asText.find("<p style=\""), std::string::npos) << asText;
}

TEST_F(RPCSSHTMLWriter, XHTMLIsWellFormedWithoutADocumentType) {
    // The style name ends up in a comment of the style sheet, so its markup characters test the
    // escaping there.
    sheet.GetTextStyles().GetItem(1)->StyleName = "Head <&> line";
    doc.AddNamedCheckpoint("", false, {});
    doc.AddText("a  b", 1, 1);
    TRPHTMLSaveArgs args = With({rpsoXHTML});
    args.CPPrefix = "cp";
    const std::string html = CSSHTML(args);
    EXPECT_EQ(html.rfind("<?xml version=\"1.0\" encoding=\"Windows-1250\"?>\r\n"
                         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n",
                         0),
              0u)
        << html;
    EXPECT_EQ(html.find("<!DOCTYPE"), std::string::npos);
    // An XML reader may drop comments, and rules wrapped in one would go with them; XHTML output
    // therefore has no comment marks around the style sheet.
    EXPECT_EQ(html.find("<!--"), std::string::npos);
    EXPECT_NE(html.find("/* Head &lt;&amp;&gt; line */"), std::string::npos) << html;
    EXPECT_NE(html.find("<a name=\"cp0\"></a>"), std::string::npos);
    // Of two blanks the first becomes non-breaking and the second stays, so that a browser does
    // not collapse them into one.
    EXPECT_NE(
        html.find("<p class=\"rpps1\"><a name=\"cp0\"></a>\r\n<span class=\"rpts1\">a&#160; b"),
        std::string::npos)
        << html;
    // XML itself does not define &nbsp;, and without a document type nothing else declares it, so
    // a reader would reject the page.
    EXPECT_EQ(html.find("&nbsp;"), std::string::npos);
}

TEST_F(RPCSSHTMLWriter, BlockItemsStandInDivisions) {
    // A stand-in table: a block of its own line.
    struct TBlockItem : TCustomRPItemInfo {
        TBlockItem() { StyleNo = rpsTable; }
        // These two answers make the writer use div for the paragraph, since a p element may not
        // hold a table.
        bool GetBoolProperty(TRPItemQuery Query) const override {
            return Query == iqHTMLBlock || Query == iqOccupiesLine;
        }
        void SaveToHTML(rtl::TStream& s, TCustomRPData&, int32_t, const std::string&,
                        const std::string&, int32_t&, gui::TColor, TRPSaveOptions, bool,
                        TRPHTMLBulletInfos&) override {
            RPStreamWrite(s, "<table></table>");
        }
    };
    auto block = std::make_unique<TBlockItem>();
    // Paragraph style 1 gives the outer division its class, rpps1.
    block->ParaNo = 1;
    doc.AddItem({}, std::move(block));
    EXPECT_NE(Body({}).find("<div class=rpps1><div align=center><table></table></div></div>"),
              std::string::npos)
        << Body({});
    // The inner centring division appears in HTML only; in XHTML the block stands directly in its
    // paragraph's division.
    EXPECT_NE(Body({rpsoXHTML}).find("<div class=\"rpps1\"><table></table></div>"),
              std::string::npos);
}

} // namespace
