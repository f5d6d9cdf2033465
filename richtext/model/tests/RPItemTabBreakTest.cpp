// Tab and break items: where they put ink on screen and on paper, their
// plain text, HTML, RTF and RPF forms; and a page of text, tab and break
// items that validates as HTML and reads back from RTF in LibreOffice.
#include "richtext/model/CRPData.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPToolTestSupport.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace richtext;
using richtext::testing::HasProgram;
using richtext::testing::RunCommand;
using richtext::testing::SofficeCommand;
using richtext::testing::TempPath;
using richtext::testing::TStandInRPData;

namespace {

class RPTabBreak : public GuiTest {
protected:
    TRPStyle sheet;
    // Takes the address of the sheet, so it must stay declared after it: members are built in
    // declaration order and destroyed in reverse.
    TStandInRPData data{&sheet};
    TRPHTMLBulletInfos bullets;

    // Each call starts with an empty stream and a counter of 0, so the result never depends on an
    // earlier call. With css off a break's colour goes into an attribute, with css on into a
    // style.
    template <class Item>
    std::string HTML(Item& item, TRPSaveOptions options = {}, bool css = false) {
        rtl::TMemoryStream s;
        int32_t counter = 0;
        item.SaveToHTML(s, data, 0, {}, {}, counter, gui::clNone, options, css, bullets);
        return s.DataString();
    }
    // The paragraph number in the record is the one passed here; the tests do not set it on the
    // item first.
    template <class Item> std::string RPF(Item& item, int32_t para = 0) {
        rtl::TMemoryStream s;
        item.SaveRPF(s, data, 0, para, {}, false);
        return s.DataString();
    }
    std::string RTF(TCustomRPItemInfo& item, int32_t level, const TRPColorList& colors) {
        rtl::TMemoryStream s;
        TRPIntegerList offsets1, offsets2;
        TRPRTFFontTable fonts;
        item.SaveRTF(s, data, 0, level, colors, fonts, offsets1, offsets2, 15);
        return s.DataString();
    }
};

// The columns and rows of an image with ink darker than mid-grey (or of
// one colour) inside a rectangle.
struct Ink {
    // Only a reference: the image must outlive this object. The tests build it as a temporary and
    // keep just the returned vectors.
    const QImage& image;
    // Qt's lightness runs from 0 for black to 255 for white, so faint antialiased edges on the
    // white canvas do not count as ink.
    bool At(int x, int y) const { return image.pixelColor(x, y).lightness() < 128; }
    // Both ranges are half-open, and the columns come back in ascending order, which Runs relies
    // on.
    std::vector<int> Columns(int x0, int x1, int y0, int y1) const {
        std::vector<int> columns;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (At(x, y)) {
                    columns.push_back(x);
                    // One dark pixel settles the column. Without this a column would be listed
                    // once per dark pixel, and Runs would count each repeat as a new run.
                    break;
                }
        return columns;
    }
    std::vector<int> Rows(int x, int y0, int y1) const {
        std::vector<int> rows;
        for (int y = y0; y < y1; ++y)
            if (At(x, y)) rows.push_back(y);
        return rows;
    }
};

// Counts groups of neighbouring numbers in an ascending list: {12, 13, 17, 18, 19} gives 2,
// because only 12 and 17 do not follow their predecessor by one. An empty list gives 0.
int Runs(const std::vector<int>& columns) {
    int runs = 0;
    for (size_t i = 0; i < columns.size(); ++i)
        if (i == 0 || columns[i] != columns[i - 1] + 1) ++runs;
    return runs;
}

} // namespace

TEST_F(RPTabBreak, TabLeadersStopAWidthBeforeTheRightEdge) {
    ImageCanvas surface(80, 40);
    TRPTabItemInfo tab;
    tab.Leader = ".";
    TRPDrawLineInfo drawItem;
    drawItem.Width = 40;
    drawItem.Height = 20;
    tab.Paint(10, 5, *surface.canvas, {}, sheet, &drawItem);
    // Measured after painting, so the width is that of the font the canvas holds after Paint, and
    // before the painter is released.
    const int w = surface.canvas->TextWidth(u".");
    surface.canvas->ReleasePainter();
    ASSERT_GT(w, 0);
    const std::vector<int> ink = Ink{surface.image}.Columns(0, 80, 0, 40);
    ASSERT_FALSE(ink.empty());
    // The tab covers columns 10 to 49. If a dot were 4 pixels wide, ink would have to stay within
    // 14 to 45, and (40 - 8) / 4 = 8 dots would be expected; the integer division drops a leader
    // that does not fit whole. Counting runs counts dots only while neighbouring dots leave a gap.
    EXPECT_GE(ink.front(), 10 + w);
    EXPECT_LT(ink.back(), 10 + 40 - w);
    EXPECT_EQ(Runs(ink), (40 - 2 * w) / w); // one dot at x + w, x + 2w, ...
}

TEST_F(RPTabBreak, TabsDrawTheirStylesBackgroundAndLines) {
    ImageCanvas surface(80, 40);
    TFontInfo& style = *sheet.GetTextStyles().GetItem(1);
    style.BackColor = gui::clYellow;
    style.Style = {gui::fsUnderline, gui::fsStrikeOut};
    TRPTabItemInfo tab;
    tab.TextStyleNo = 1;
    TRPDrawLineInfo drawItem;
    drawItem.Width = 40;
    drawItem.Height = 20;
    tab.Paint(10, 5, *surface.canvas, {}, sheet, &drawItem);
    surface.canvas->ReleasePainter();
    // The box covers columns 10 to 49 and starts at row 5, so (12, 6) is background inside it and
    // (5, 6) is canvas to its left.
    EXPECT_EQ(surface.image.pixelColor(12, 6), QColor(Qt::yellow));
    EXPECT_EQ(surface.image.pixelColor(5, 6), QColor(Qt::white));
    // Two horizontal lines in the style's colour across the whole tab and a
    // pixel beyond: the underline and the strike-out.
    std::vector<int> rows;
    // Only pure blue matches, so each line must be one sharp row: a blurred line gives no row and
    // a thicker one gives too many.
    for (int y = 0; y < 40; ++y)
        if (surface.image.pixelColor(30, y) == QColor(Qt::blue)) rows.push_back(y);
    ASSERT_EQ(rows.size(), 2u);
    for (int y : rows) {
        EXPECT_EQ(surface.image.pixelColor(9, y), QColor(Qt::blue));
        EXPECT_EQ(surface.image.pixelColor(50, y), QColor(Qt::blue));
    }

    // Special characters shown: a tab symbol inside the box.
    ImageCanvas shown(80, 40);
    // This tab has no leader and goes onto a new canvas, so the ink found below can only come from
    // the symbol and not from the lines drawn above.
    TRPTabItemInfo plain;
    plain.Paint(10, 5, *shown.canvas, {rpidsShowSpecialCharacters}, sheet, &drawItem);
    shown.canvas->ReleasePainter();
    const std::vector<int> symbol = Ink{shown.image}.Columns(0, 80, 0, 40);
    ASSERT_FALSE(symbol.empty());
    EXPECT_GE(symbol.front(), 10);
    EXPECT_LT(symbol.back(), 50);
}

TEST_F(RPTabBreak, TabTextHTMLRTFAndRPF) {
    TRPTabItemInfo tab;
    EXPECT_EQ(tab.AsText(80, &data, false), "\t");
    // Ordinary and no-break blanks alternate, four pairs making eight, because HTML collapses a
    // run of ordinary blanks into one.
    EXPECT_EQ(HTML(tab), " &nbsp; &nbsp; &nbsp; &nbsp;"); // 8 blanks without SpacesInTab
    sheet.SpacesInTab = 5;
    tab.Leader = "ab";
    // The leader is repeated whole until it fills the blanks, rounding up: 5 blanks with a
    // 2-character leader take 3 copies, 6 characters in all.
    EXPECT_EQ(HTML(tab), "ababab");
    tab.Leader = "<";
    // Escaping does not affect the count: the five repeats are of the one-character leader, not of
    // its four-character entity.
    EXPECT_EQ(HTML(tab), "&lt;&lt;&lt;&lt;&lt;");
    tab.Leader = "\x95"; // a bullet in windows-1250
    EXPECT_EQ(HTML(tab, {rpsoUTF8}), "\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(RTF(tab, 0, {}), "\\tab ");

    tab.TextStyleNo = rpsDefStyleNo;
    tab.Hint = "no hint in RPF";
    // The default style number is written as it stands, not resolved to a real style. The hint
    // leaves no trace: the second field, the number of extra lines, stays 0.
    EXPECT_EQ(RPF(tab, 1), "-12 0 1 0 0 0 2147483647\r\n");
    sheet.GetParaStyles().GetItem(1)->DefStyleNo = 3;
    tab.ParaNo = 1;
    // The default style is resolved through the paragraph style: the tab's ParaNo is 1, and
    // paragraph style 1 names text style 3.
    EXPECT_EQ(tab.GetEffectiveTextStyleNo(sheet), 3);
}

TEST_F(RPTabBreak, TabsMeasureAndConvertTheirTextStyle) {
    ImageCanvas surface(10, 10);
    TRPTabItemInfo tab;
    tab.TextStyleNo = 1;
    TRPDrawLineInfo drawItem;
    // Width and shift start at values other than 0, so the zeros expected below prove that the
    // call writes them.
    drawItem.Width = 99;
    int32_t descent = 0, shift = 5;
    tab.AdjustToDocWidth(500, drawItem, descent, shift, nullptr, &data, surface.canvas.get(), false,
                         false, false);
    // Read after the call and compared with the height and descent it set, so the canvas must
    // still hold the font of text style 1.
    const gui::TTextMetric tm = surface.canvas->GetTextMetrics();
    EXPECT_EQ(drawItem.Height, tm.tmHeight);
    EXPECT_EQ(descent, tm.tmDescent);
    EXPECT_EQ(drawItem.Width, 0);
    EXPECT_EQ(shift, 0);

    richtext::testing::TStandInFormattedData formatted(&sheet);
    formatted.ConvertedStyleNo = 4;
    tab.TextStyleNo = rpsDefStyleNo;
    tab.ConvertTextStyles(formatted, 0);
    EXPECT_EQ(tab.TextStyleNo, 4);
}

TEST_F(RPTabBreak, BreaksPaintInTheirColourOrThatOfTextStyle0) {
    for (gui::TColor own : {gui::clNone, gui::clRed}) {
        SCOPED_TRACE(own);
        ImageCanvas surface(100, 20);
        // Differs from the red used as the break's own colour, so the pixel tells which of the two
        // was used.
        sheet.GetTextStyles().GetItem(0)->Color = gui::clBlue;
        TRPBreakItemInfo line;
        line.Color = own;
        line.LineWidth = 2;
        line.PaintFullWidth(0, 100, 0, *surface.canvas, {}, sheet, nullptr);
        surface.canvas->ReleasePainter();
        const QColor expected = own == gui::clNone ? QColor(Qt::blue) : QColor(Qt::red);
        EXPECT_EQ(surface.image.pixelColor(50, 5), expected);
        // The line stops short of both ends of the 100 columns; columns 2 and 97 lie in the
        // margins.
        EXPECT_EQ(surface.image.pixelColor(2, 5), QColor(Qt::white));
        EXPECT_EQ(surface.image.pixelColor(97, 5), QColor(Qt::white));
        ImageCanvas paper(100, 20);
        // Screen and printer share one resolution here, so nothing is scaled and the line can be
        // looked for at the same pixel as on screen.
        line.Print(*paper.canvas, 0, 0, 100, false, TRPScreenDeviceInfo{96, 96, 96, 96, 0, 0},
                   &data, nullptr, -1, rpcmColor);
        paper.canvas->ReleasePainter();
        EXPECT_EQ(paper.image.pixelColor(50, 5), expected);
        ImageCanvas gray(100, 20);
        line.Print(*gray.canvas, 0, 0, 100, false, TRPScreenDeviceInfo{96, 96, 96, 96, 0, 0}, &data,
                   nullptr, -1, rpcmBlackAndWhite);
        gray.canvas->ReleasePainter();
        // Black and white printing overrides both sources of colour, the break's own red and the
        // blue of text style 0.
        EXPECT_EQ(gray.image.pixelColor(50, 5), QColor(Qt::black));
    }
}

TEST_F(RPTabBreak, SelectedBreaksAreFramedInTheSelectionColour) {
    ImageCanvas surface(100, 20);
    sheet.InactiveSelColor = gui::clLime;
    // Set to another colour so that using the focused colour by mistake would show up as red.
    sheet.SelColor = gui::clRed;
    TRPBreakItemInfo line;
    line.PaintFullWidth(0, 100, 0, *surface.canvas, {rpidsSelected}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    // The state holds no focus flag, so the inactive colour applies. Qt::green is full green, the
    // same colour as clLime.
    EXPECT_EQ(surface.image.pixelColor(50, 4), QColor(Qt::green)); // unfocused: inactive colour
    sheet.InactiveSelColor = gui::clNone;
    ImageCanvas none(100, 20);
    line.PaintFullWidth(0, 100, 0, *none.canvas, {rpidsSelected}, sheet, nullptr);
    none.canvas->ReleasePainter();
    // No inactive colour means no frame at all; the red selection colour does not step in.
    EXPECT_EQ(none.image.pixelColor(50, 4), QColor(Qt::white));
}

// A thick solid, dotted or dashed break lies on the rows of a rectangle
// break of the same width, on screen and on paper.
TEST_F(RPTabBreak, ThickLinesAreCentredLikeRectangles) {
    // Returns the distinct rows with dark ink for a break 4 pixels wide, in ascending order, so
    // that front and back are the edges of the band. On paper the printer has twice the screen's
    // resolution, which tests the scaled line as well.
    auto rows = [&](TRPBreakLineStyle style, bool printing) {
        ImageCanvas surface(200, 40);
        TRPBreakItemInfo line;
        line.LineStyle = style;
        line.LineWidth = 4;
        if (printing)
            line.Print(*surface.canvas, 0, 0, 200, false,
                       TRPScreenDeviceInfo{96, 96, 192, 192, 0, 0}, &data, nullptr, -1, rpcmColor);
        else
            line.PaintFullWidth(0, 200, 0, *surface.canvas, {}, sheet, nullptr);
        surface.canvas->ReleasePainter();
        std::vector<int> all;
        // Looks at all the columns, since a single one could fall into a gap between dots or
        // dashes.
        for (int x = 0; x < 200; ++x)
            for (int y : Ink{surface.image}.Rows(x, 0, 40))
                all.push_back(y);
        // std::unique only drops neighbouring duplicates, so the rows must be sorted first.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    };
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        // The rectangle is the reference; it is painted anew for screen and for paper because the
        // scale differs.
        const std::vector<int> frame = rows(blsRectangle, printing);
        ASSERT_FALSE(frame.empty());
        for (TRPBreakLineStyle style : {blsSolid, blsDotted, blsDashed}) {
            SCOPED_TRACE(style);
            const std::vector<int> band = rows(style, printing);
            ASSERT_FALSE(band.empty());
            if (style == blsDotted) {
                // Round dots are drawn as circles: their rows are centred.
                EXPECT_NEAR(band.front() + band.back(), frame.front() + frame.back(), 1);
            } else {
                EXPECT_EQ(band.front(), frame.front());
                EXPECT_EQ(band.back(), frame.back());
            }
        }
    }
}

TEST_F(RPTabBreak, BreakTextAndHTML) {
    TRPBreakItemInfo line;
    // The first argument sets the length of the text line; a width of 1 is drawn with hyphens and
    // a width of 3 with equals signs.
    EXPECT_EQ(line.AsText(5, &data, false), "-----");
    line.LineWidth = 3;
    EXPECT_EQ(line.AsText(10, &data, false), "==========");
    // A length of 0 still gives one character, so the break never vanishes from plain text.
    EXPECT_EQ(line.AsText(0, &data, false), "=");

    line.LineWidth = 1;
    EXPECT_EQ(HTML(line), "<hr noshade size=1>"); // no colour attribute for clNone
    // With CSS on, a solid break without a colour has nothing to say and gets no style attribute.
    EXPECT_EQ(HTML(line, {}, true), "<hr noshade size=1>");
    line.Color = gui::clRed;
    EXPECT_EQ(HTML(line), "<hr noshade size=1 color=\"#ff0000\">");
    line.LineStyle = blsDotted;
    EXPECT_EQ(HTML(line, {}, true),
              "<hr noshade size=1 style=\"color : #ff0000; border-style: dotted\">");
    line.Hint = "a \"b\" <c>";
    // The forced CSS option writes the style although the css argument is off. XHTML adds quotes
    // to the values and closes the tag. Double quotes in the hint become single ones, because the
    // value itself stands in double quotes.
    EXPECT_EQ(HTML(line, {rpsoXHTML, rpsoForceNonTextCSS}),
              "<hr noshade=\"noshade\" size=\"1\" title=\"a 'b' &lt;c&gt;\" "
              "style=\"color : #ff0000; border-style: dotted\" />");
}

TEST_F(RPTabBreak, BreakRTFKeepsTheBorderWidthInRange) {
    TRPBreakItemInfo line;
    line.Color = gui::clRed;
    TRPColorList colors;
    TRPIntegerList overrides;
    // Black takes entry 0, so the red added by FillRTFTables becomes entry 1, the number expected
    // in \brdrcf1. The table must be filled before the item is saved.
    colors.AddUnique(gui::clBlack);
    line.FillRTFTables(colors, overrides, data);
    EXPECT_EQ(colors.Count(), 2);
    line.LineWidth = 2;
    EXPECT_EQ(RTF(line, 0, colors),
              "\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf1\\par\\pard");
    line.LineWidth = 200; // 3000 twips: RTF allows 75
    // \pard resets paragraph properties, so the table markers are written again after it. Level 1
    // is expected with \intbl, level 3 with \itap alone.
    EXPECT_EQ(RTF(line, 1, colors), "\\pard\\intbl\\itap1\\plain\\fs6\\brdrb\\brdrs\\brdrw75\\brdrc"
                                    "f1\\par\\pard\\intbl\\itap1");
    line.Color = gui::clNone;
    // Without a colour of its own the break uses entry 0.
    EXPECT_EQ(RTF(line, 3, colors),
              "\\pard\\itap3\\plain\\fs6\\brdrb\\brdrs\\brdrw75\\brdrcf0\\par\\pard\\itap3");
}

TEST_F(RPTabBreak, BreakRPF) {
    TRPBreakItemInfo line;
    line.Color = gui::clRed;
    line.LineStyle = blsDashed;
    line.LineWidth = 3;
    line.Hint = "h";
    // After the common fields come the colour, the style and the width. Red is 255 because a
    // TColor keeps red in its lowest byte. The second field, 1, announces the one extra line with
    // the hint.
    EXPECT_EQ(RPF(line, 0), "-1 1 0 0 0 0 255 4 3\r\nhint=h\r\n");
    TRPBreakItemInfo read;
    EXPECT_TRUE(read.ReadRPFHeaderFields("", &data)); // a solid 1-pixel line in the text colour
    EXPECT_EQ(read.Color, gui::clNone);
    EXPECT_EQ(read.LineStyle, blsSolid);
    EXPECT_EQ(read.LineWidth, 1);
    EXPECT_TRUE(read.ReadRPFHeaderFields("255 4 3", &data));
    EXPECT_EQ(read.LineStyle, blsDashed);
    // Refused in turn: a missing field, a style beyond the known ones, a width that is too large,
    // a negative style, and a colour that is not a number.
    for (const char* bad : {"255 4", "255 9 3", "255 1 300", "255 -1 3", "x 1 1"})
        EXPECT_FALSE(read.ReadRPFHeaderFields(bad, &data)) << bad;
}

// Text items in several styles, a tab and a break written as one HTML page
// with the style sheet's CSS: the page validates.
TEST_F(RPTabBreak, HTMLOfTextTabAndBreakItemsValidates) {
    if (!HasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    // The Unicode text below is added with style number 6, which must be this style; another style
    // added before it would shift the number.
    TFontInfo& unicode = *sheet.GetTextStyles().Add();
    unicode.Unicode = true;
    data.AddText("Plain <text> & more", 0, 0);
    // Paragraph -1 continues the current paragraph, while 0 or above starts a new one in that
    // paragraph style.
    data.AddText("Heading", 1, -1);
    data.AddItem({}, std::make_unique<TRPTabItemInfo>());
    data.AppendUnicodeTextWithTag(u"\u017dlu\u0165ou\u010dk\u00fd \u4e2d", 6, -1, {});
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 2, blsDashed, gui::clRed));
    data.AddText("Link \"quoted\"", 4, 1);
    // Paragraphs of text and tabs; an item that fills its line stands alone.
    rtl::TMemoryStream body;
    // True exactly while a <p> has been written and not yet closed. The first four items share one
    // paragraph, the break closes it and stands outside, and the link text opens the second, which
    // is closed after the loop.
    bool open = false;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *data.GetItem(i);
        const bool alone = item.GetBoolProperty(iqOccupiesLine);
        // Closing comes before opening, so a new paragraph never nests in the old one. An hr may
        // not stand inside a p in HTML, which is why the break needs the paragraph closed.
        if (open && (alone || data.IsParaStart(i))) {
            RPStreamWrite(body, "</p>\r\n");
            open = false;
        }
        if (!open && !alone) {
            RPStreamWrite(body, "<p>");
            open = true;
        }
        // Negative style numbers belong to non-text items, which write their own markup; text is
        // escaped and wrapped in a span here.
        if (item.StyleNo < 0) {
            int32_t counter = 0;
            item.SaveToHTML(body, data, i, {}, {}, counter, gui::clNone, {rpsoUTF8}, true, bullets);
            if (alone) RPStreamWrite(body, "\r\n");
            continue;
        }
        const std::string& raw = data.GetRawItemText(i);
        // Unicode items are converted directly; other text is escaped in its style's code page and
        // then turned into UTF-8, to agree with the charset the page declares.
        const std::string text =
            RPIsUnicodeText(item.ItemOptions)
                ? RPUnicodeToHTML(raw, false)
                : RPAnsiToUTF8(data.GetStyleCodePage(item.StyleNo), RPEscapeHTML(raw, false));
        RPStreamWrite(body,
                      "<span class=rpts" + rtl::IntToStr(item.StyleNo) + ">" + text + "</span>");
    }
    if (open) RPStreamWrite(body, "</p>");
    rtl::TMemoryStream css;
    sheet.SaveCSS(css, {rpcssUTF8});
    const std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=utf-8\"><title>items</title><style type=\"text/css\">\r\n" +
                             css.DataString() + "</style></head><body>\r\n" + body.DataString() +
                             "\r\n</body></html>\r\n";
    const std::string path = TempPath("rpitems", "items.html");
    // The temporary stream is closed at the end of this statement, so the whole page is on disk
    // before xmllint opens it.
    std::ofstream(path, std::ios::binary) << page;
    // With --noout xmllint prints only complaints, so empty output means the page passed. A
    // failure does not end the test, and the file is still removed.
    EXPECT_EQ(RunCommand("xmllint --html --noout " + path), "") << page;
    std::remove(path.c_str());
}

// The same items as RTF read back in LibreOffice as the same text (the
// break's own empty paragraph aside).
TEST_F(RPTabBreak, RTFOfTextTabAndBreakItemsReadsBackInLibreOffice) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TFontInfo& unicode = *sheet.GetTextStyles().Add();
    unicode.Unicode = true;
    // Byte ED is í in windows-1250, and braces delimit groups in RTF, so this text tests both the
    // code page and the escaping.
    data.AddText("Prvn\xed {odstavec}", 0, 0);
    data.AddItem({}, std::make_unique<TRPTabItemInfo>());
    data.AppendUnicodeTextWithTag(u"\u017elu\u0165ou\u010dk\u00fd", 6, -1, {});
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, gui::clNone));
    data.AddText("konec", 1, 0);
    const std::string expected =
        rtl::Utf16ToUtf8(u"Prvn\u00ed {odstavec}\t\u017elu\u0165ou\u010dk\u00fd\nkonec");

    TRPColorList colors;
    TRPIntegerList overrides, fonts, offsets1, offsets2;
    TRPRTFFontTable fontTable;
    for (int32_t i = 0; i < sheet.GetTextStyles().Count(); ++i) {
        colors.AddUnique(sheet.GetTextStyles().GetItem(i)->Color);
        // Adds one entry per text style, so the list is indexed by style number and yields that
        // style's place in the font table.
        fonts.Add(fontTable.AddUnique(sheet.GetTextStyles().GetItem(i)->FontName, 1));
    }
    // Colours of the items must be in the list before the header is written, since the colour
    // table stands ahead of the text that refers to it.
    for (int32_t i = 0; i < data.GetItemCount(); ++i)
        data.GetItem(i)->FillRTFTables(colors, overrides, data);
    rtl::TMemoryStream rtf;
    RPStreamWrite(rtf, "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;");
    for (int32_t i = 0; i < colors.Count(); ++i) {
        const gui::TColor rgb = gui::ColorToRGB(colors.GetItem(i));
        RPStreamWrite(rtf, "\\red" + rtl::IntToStr(gui::GetRValue(rgb)) + "\\green" +
                               rtl::IntToStr(gui::GetGValue(rgb)) + "\\blue" +
                               rtl::IntToStr(gui::GetBValue(rgb)) + ";");
    }
    RPStreamWrite(rtf, "}");
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *data.GetItem(i);
        // A break's RTF already contains its own \par, so the separator is written only ahead of
        // text items that start a paragraph.
        if (i > 0 && data.IsParaStart(i) && item.StyleNo >= 0) RPStreamWrite(rtf, "\\par\r\n");
        if (item.StyleNo < 0) {
            item.SaveRTF(rtf, data, i, 0, colors, fontTable, offsets1, offsets2, 15);
            continue;
        }
        RPStreamWrite(rtf, "\\plain ");
        sheet.GetTextStyles().GetItem(item.StyleNo)->SaveRTF(rtf, item.StyleNo, colors, fonts, 15);
        // Ends the last control word; without it, text starting with a letter or digit would be
        // read as part of that word.
        RPStreamWrite(rtf, " ");
        const std::string& raw = data.GetRawItemText(i);
        if (RPIsUnicodeText(item.ItemOptions))
            RPWriteRTFUnicodeText(rtf, raw, 1250, false, true);
        else
            RPStreamWrite(rtf, RPEscapeRTF(raw, false, false));
    }
    RPStreamWrite(rtf, "\\par}");
    const std::string dir = TempPath("rpitems", "rtf");
    RunCommand("mkdir -p " + dir);
    rtf.SaveToFile(dir + "/in.rtf");
    RunCommand(SofficeCommand(dir) + " --convert-to txt:Text --outdir " + dir + " " + dir +
               "/in.rtf");
    std::ifstream result(dir + "/in.txt");
    // The extra parentheses keep this from being parsed as a function declaration. If the
    // conversion produced no file, the text is empty and the comparison below fails.
    std::string got((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    if (got.compare(0, 3, "\xef\xbb\xbf") == 0) got.erase(0, 3);
    got.erase(std::remove(got.begin(), got.end(), '\r'), got.end());
    // Empty lines (the break's paragraph) do not count.
    std::string lines;
    size_t at = 0;
    // Keeps the non-empty lines, joined by single line feeds: "a\n\nb\n" becomes "a\nb". Running
    // up to and including the size is harmless, as the last round finds an empty piece and ends
    // the loop.
    while (at <= got.size()) {
        size_t end = got.find('\n', at);
        if (end == std::string::npos) end = got.size();
        if (end > at) lines += (lines.empty() ? "" : "\n") + got.substr(at, end - at);
        at = end + 1;
    }
    EXPECT_EQ(lines, expected);
    RunCommand("rm -rf " + dir);
}
