/*
 * Checks the free helper functions for text, numbering, colours, resolutions, HTML, RTF and
 * drawing, mostly by comparing a result with an exact expected value. The drawing tests paint on
 * an image and read single pixels back. Two further tests hand generated HTML and RTF to xmllint
 * and LibreOffice, and are skipped where the program isn't installed. The screen resolution
 * override and the URL hook are global, so the tests that set them put them back before they end.
 */
#include "richtext/model/RPFuncs.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include "platform/gui/tests/GuiTestSupport.h"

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

namespace {
// Turns UTF-16 text into the raw byte string that the helpers take, two bytes for each code unit
// with the low byte first.
std::string Raw(std::u16string_view w) {
    return RPWideStringToRaw(w);
}

std::string RtfOf(std::u16string_view text, int32_t codePage, bool isCode, bool ansi) {
    rtl::TMemoryStream s;
    RPWriteRTFUnicodeText(s, Raw(text), codePage, isCode, ansi);
    return s.DataString();
}

} // namespace

TEST(RPFuncsText, TagsTabsAndReplacements) {
    TRPTag text{0, "note"};
    EXPECT_EQ(RPCopyTag(text, true).Text, "note");
    EXPECT_EQ(RPCopyTag(TRPTag{7, ""}, false).Number, 7);
    // The last argument says which half of a tag counts: true compares the texts, with case, and
    // false compares the numbers and ignores the texts.
    EXPECT_TRUE(RPAreTagsEqual(TRPTag{0, ""}, TRPTag{0, ""}, true));
    EXPECT_FALSE(RPAreTagsEqual(TRPTag{0, "a"}, TRPTag{0, "A"}, true));
    EXPECT_TRUE(RPAreTagsEqual(TRPTag{3, "x"}, TRPTag{3, "y"}, false));

    // A tab becomes a fixed number of spaces, whatever its column; 0 removes it.
    EXPECT_EQ(RPReplaceTabs("a\tb\t", 2), "a  b  ");
    EXPECT_EQ(RPReplaceTabs("a\tb", 0), "ab");
    // U+0109 has 09, the tab's code, as its low byte. It must survive, so the search goes by whole
    // characters and not by bytes.
    EXPECT_EQ(RPReplaceUnicodeTabs(Raw(u"a\tb\u0109"), 2), Raw(u"a  b\u0109"));
    // Positions count from 1 and 0 means not found. The length limits the search, so 'c' is missed
    // when only two bytes are looked at.
    EXPECT_EQ(RPPosInBuffer("abc", 'c', 3), 3);
    EXPECT_EQ(RPPosInBuffer("abc", 'c', 2), 0);
    EXPECT_EQ(RPPosInBuffer(nullptr, 'c', 2), 0);

    // Replacing goes on until nothing is left to replace: four spaces become two, then one.
    EXPECT_EQ(RPReplaceRepeatedly("a    b", "  ", " "), "a b");
    EXPECT_EQ(RPReplaceRepeatedly("aXb", "X", "XX"), "aXXb"); // one pass, no endless loop
    EXPECT_EQ(RPReplaceRepeatedly("abc", "", "z"), "abc");
    EXPECT_EQ(RPReplaceRepeatedly("aab", "ab", "bbaa"), "abbaa"); // rebuilds Old: one pass
    // The inserted text isn't searched again, so three letters give exactly six.
    EXPECT_EQ(RPReplaceOccurrences("aaa", "a", "aa"), "aaaaaa");
    // The separator appears only between two parts that both hold text.
    EXPECT_EQ(RPAppendWithSeparator("", "b", ", "), "b");
    EXPECT_EQ(RPAppendWithSeparator("a", "", ", "), "a");
    EXPECT_EQ(RPAppendWithSpace("a", "b"), "a b");
    EXPECT_EQ(RPReplaceCharsInSet("a-b_c", '.', "-_"), "a.b.c");
    EXPECT_EQ(RPPrefixCharsInSet("a{b}", '\\', "{}"), "a\\{b\\}");
    EXPECT_EQ(RPSign(-5), -1);
    EXPECT_EQ(RPSign(0), 0);
    EXPECT_TRUE(RPPointInBounds(10, 10, 10, 10, 1, 1));
    // The right edge is exclusive: a width of 1 from 10 covers just 10.
    EXPECT_FALSE(RPPointInBounds(11, 10, 10, 10, 1, 1));
    // The left edge plus the width exceeds the 32-bit range here, and the answer must still be no.
    EXPECT_FALSE(RPPointInBounds(0, 0, 2147483000, 0, 2147483000, 1));
}

TEST(RPFuncsText, Numbering) {
    EXPECT_EQ(RPIntToRoman(1994), "MCMXCIV");
    // Zero has no Roman form and gives a question mark, while letters give an empty text for it.
    EXPECT_EQ(RPIntToRoman(0), "?");
    EXPECT_EQ(RPIntToRoman(3999), "MMMCMXCIX");
    EXPECT_EQ(RPIntToAlpha(1), "A");
    EXPECT_EQ(RPIntToAlpha(26), "Z");
    // Letters count without a zero digit: 27 is 1 * 26 + 1, so "AA", and 702 is 26 * 26 + 26, so
    // "ZZ".
    EXPECT_EQ(RPIntToAlpha(27), "AA");
    EXPECT_EQ(RPIntToAlpha(28), "AB");
    EXPECT_EQ(RPIntToAlpha(702), "ZZ");
    EXPECT_EQ(RPIntToAlpha(0), "");
    // Pairs of a font size and its small size, which is two thirds rounded to the nearest: 10
    // gives 6.67, so 7, and 8 gives 5.33, so 5.
    int32_t sizes[][2] = {{9, 6}, {10, 7}, {11, 7}, {12, 8}, {8, 5}, {7, 5}, {4, 3}, {1, 1}};
    for (auto [size, expected] : sizes)
        EXPECT_EQ(RPSubSuperScriptSize(size), expected) << size;
}

TEST(RPFuncsColors, HtmlCssAndColourModes) {
    // Red is the lowest byte of a TColor but comes first in HTML, so the bytes are swapped.
    EXPECT_EQ(RPColorToHTML(0x0000FF, false), "#ff0000");
    EXPECT_EQ(RPColorToHTML(gui::clWindowText, true), "\"#000000\"");
    EXPECT_EQ(RPColorToHTML(gui::clBtnFace, false), "#f0f0f0");
    // No colour means no attribute value in HTML, even when quotes are asked for, whereas CSS has
    // a word for it.
    EXPECT_EQ(RPColorToHTML(gui::clNone, true), "");
    EXPECT_EQ(RPColorToCSS(gui::clNone), "transparent");
    EXPECT_EQ(RPColorBrightness(gui::clWhite), 255);
    EXPECT_EQ(RPColorBrightness(gui::clRed), 76); // 76.5, halves to even
    EXPECT_EQ(RPColorToGray(gui::clRed), gui::RGB(76, 76, 76));
    EXPECT_EQ(RPColorToGray(gui::clNone), gui::clNone);

    // A colour and what it becomes on a printer. The system colours of windows and buttons turn
    // into fixed ones; the highlight and plain colours stay.
    struct Case {
        gui::TColor in, printer;
    } printer[] = {{gui::clScrollBar, gui::clSilver},    {gui::clBtnFace, gui::clSilver},
                   {gui::clWindow, gui::clWhite},        {gui::clBtnHighlight, gui::clWhite},
                   {gui::clWindowText, gui::clBlack},    {gui::clBtnShadow, gui::clGray},
                   {gui::clHighlight, gui::clHighlight}, {gui::clRed, gui::clRed}};
    for (const Case& c : printer)
        EXPECT_EQ(RPToPrinterColor(c.in), c.printer);

    EXPECT_EQ(RPApplyColorModeText(gui::clBtnFace, rpcmColor), gui::clBtnFace);
    EXPECT_EQ(RPApplyColorModeText(gui::clBtnFace, rpcmPrinterColor), gui::clSilver);
    // Grey is taken from the printer colour: the button face becomes silver first, hence 192 and
    // not the 240 of its screen colour.
    EXPECT_EQ(RPApplyColorModeText(gui::clBtnFace, rpcmGrayScale), gui::RGB(192, 192, 192));
    EXPECT_EQ(RPApplyColorModeText(gui::clWindow, rpcmBlackAndWhite), gui::clWhite);
    // Black on white ignores the text colour, even yellow, but clNone has to stay clNone or a
    // missing colour would be painted.
    EXPECT_EQ(RPApplyColorModeText(gui::clYellow, rpcmBlackOnWhite), gui::clBlack);
    EXPECT_EQ(RPApplyColorModeText(gui::clNone, rpcmBlackOnWhite), gui::clNone);
    EXPECT_EQ(RPApplyColorModeBack(gui::clRed, rpcmGrayScale), gui::RGB(76, 76, 76));
    // Backgrounds go to white in this mode, so that the text on them stays readable.
    EXPECT_EQ(RPApplyColorModeBack(gui::clRed, rpcmBlackAndWhite), gui::clWhite);
    EXPECT_EQ(RPApplyColorModeBack(gui::clNone, rpcmBlackAndWhite), gui::clNone);
}

TEST(RPFuncsResolution, ScreenAndDeviceScaling) {
    // The screen has 96 pixels per inch, the device 600 across and 300 down, so the two directions
    // must not be mixed up.
    TRPScreenDeviceInfo info{96, 96, 600, 300, 0, 0};
    EXPECT_EQ(RPScreenToDeviceX(96, info), 600);
    EXPECT_EQ(RPScreenToDeviceY(96, info), 300);
    // 601 * 96 / 600 is 96.16, which gives 96.
    EXPECT_EQ(RPDeviceToScreenX(601, info), 96);
    EXPECT_EQ(RPDeviceToScreenY(150, info), 48);
    EXPECT_EQ(RPDeviceToScreenRect({600, 300, 1200, 600}, info), (gui::TRect{96, 96, 192, 192}));
    // A value above zero replaces the real screen resolution for the whole program; 0 turns the
    // override off again.
    RPScreenPPIOverride = 120;
    EXPECT_EQ(RPGetScreenPixelsPerInch(), 120);
    RPScreenPPIOverride = 0;
    EXPECT_EQ(RPGetScreenPixelsPerInch(), 96);
}

TEST(RPFuncsHTML, FragmentsAndEscapes) {
    TRPSaveOptions xhtml{rpsoXHTML}, html;
    EXPECT_EQ(RPHTMLTagEnd(xhtml), " /");
    EXPECT_EQ(RPHTMLTagEnd(html), "");
    // XHTML allows no attribute without a value, so the flag repeats its name as the value.
    EXPECT_EQ(RPHTMLFlagAttr("nowrap", xhtml), "nowrap=\"nowrap\"");
    EXPECT_EQ(RPHTMLFlagAttr("nowrap", html), "nowrap");
    EXPECT_EQ(RPHTMLIntAttrValue(5, xhtml), "\"5\"");
    EXPECT_EQ(RPHTMLStrAttrValue("left", xhtml), "\"left\"");
    // A value that already has its quotes doesn't get a second pair.
    EXPECT_EQ(RPHTMLStrAttrValue("\"left\"", xhtml), "\"left\"");
    EXPECT_EQ(RPHTMLStrAttrValue("left", html), "left");

    // Point sizes are mapped to the seven HTML sizes; 8 and 9 lie on either side of the first
    // limit.
    EXPECT_EQ(RPHTMLFontSize(8), 1);
    EXPECT_EQ(RPHTMLFontSize(9), 2);
    EXPECT_EQ(RPHTMLFontSize(14), 4);
    EXPECT_EQ(RPHTMLFontSize(25), 7);
    EXPECT_EQ(RPEscapeHTML("a<b & c", false), "a&lt;b &amp; c");
    // Browsers merge runs of spaces. Pairs are taken from the left and the first of each becomes
    // &nbsp;, so three spaces are one pair and a plain space.
    EXPECT_EQ(RPEscapeHTML("   ", false), "&nbsp;  ");
    EXPECT_EQ(RPEscapeHTML("    ", false), "&nbsp; &nbsp; ");
    EXPECT_EQ(RPEscapeHTML("<b>", true), "<b>");
    EXPECT_EQ(RPCharsetToHTMLName(238), "Windows-1250");
    EXPECT_EQ(RPCharsetToHTMLName(1), "");

    // The first argument selects the form. In an HTML title the double quotes become single, as
    // they would end the attribute.
    EXPECT_EQ(RPMakeHintAttr(1, "say \"<hi>\" & go"), "title=\"say '&lt;hi&gt;' &amp; go\"");
    // In the RTF field form the braces become underscores, so the hint can't open or close a
    // group.
    EXPECT_EQ(RPMakeHintAttr(2, "a\"{b}"), "\\o \"a'_b_\"");
    EXPECT_EQ(RPMakeHintAttr(3, "plain"), "plain");
    EXPECT_EQ(RPMakeHintAttr(1, ""), "");
    EXPECT_EQ(RPPathToHTML("img\\a b\"#1%.png", html, 1250), "img/a%20b%22%231%25.png");
    // With UTF-8 the path is converted from code page 1250, where E8 is U+010D, and its bytes are
    // left without percent escapes.
    EXPECT_EQ(RPPathToHTML("\xe8.png", TRPSaveOptions{rpsoUTF8}, 1250), "\xc4\x8d.png");

    // Codes of control characters are decoded only when the flag is set.
    EXPECT_EQ(RPDecodeURLEscapes("a%20b%0D", false), "a b%0D");
    EXPECT_EQ(RPDecodeURLEscapes("a%20b%0D", true), "a b\r");
    // %00 stays as it is even with the flag, and so does an escape cut short at the end of the
    // text.
    EXPECT_EQ(RPDecodeURLEscapes("%00x%2", true), "%00x%2");
    EXPECT_EQ(RPDecodeURLEscapes("%2541", false), "%41"); // not decoded twice
    EXPECT_EQ(RPDecodeURLEscapes("%e9%C3", false), "\xe9\xc3");

    // A scheme with nothing behind it isn't a URL. The prefixes are matched without regard to
    // case.
    EXPECT_FALSE(RPIsURL("http://"));
    EXPECT_TRUE(RPIsURL("WWW.x"));
    EXPECT_TRUE(RPIsURL("mailto:a@b"));
    EXPECT_FALSE(RPIsURL("wwwx"));
    // The hook can accept texts that the built-in rules refuse. It is global, so it is cleared
    // before other tests run.
    RPCustomURLHook = [](std::string_view t) { return t == "special"; };
    EXPECT_TRUE(RPIsURL("special"));
    RPCustomURLHook = nullptr;
    EXPECT_TRUE(RPIsEmail("a.b@c.d"));
    // The part after the @ sign needs a dot.
    EXPECT_FALSE(RPIsEmail("a.b@cd"));
    EXPECT_FALSE(RPIsEmail("ab.cd"));
}

TEST(RPFuncsHTML, SymbolFontText) {
    EXPECT_EQ(RPSymbolTextToHTML("a"), "&alpha;");
    EXPECT_EQ(RPSymbolTextToHTML("1"), "1");
    // Codes without a symbol, here FF and 90, are left out and don't break the text.
    EXPECT_EQ(RPSymbolTextToHTML("D\xa5\xff\x90"), "&Delta;&infin;");
    EXPECT_EQ(RPSymbolTextToHTML("&<>"), "&amp;&lt;&gt;");
    EXPECT_EQ(RPSymbolTextToHTML("\xe6"), "/");
    // Readable in a UTF-8 page as in any other.
    EXPECT_EQ(RPSymbolTextToHTML("2\xb0"), "2&#176;");
    // Symbol characters may be stored in the private range from U+F000, where the low byte is the
    // code in the font, or as the plain code. Both lead to the same entity.
    EXPECT_EQ(RPSymbolUnicodeTextToHTML(Raw(u"\uf061\u0062\uf0a5")), "&alpha;&beta;&infin;");
    // Three bytes can't be whole UTF-16 code units, so the call throws.
    EXPECT_THROW(RPSymbolUnicodeTextToHTML("abc"), ERichPaneError);
}

TEST(RPFuncsHTML, FontTagsAbsoluteAndRelative) {
    TFontInfo base, style;
    style.Size = 14;
    style.Color = gui::clRed;
    style.Style = {gui::fsBold, gui::fsUnderline};
    style.SubSuperScriptType = rpsssSuperScript;
    base.Style = {gui::fsItalic};
    // Here all properties are written out, including the face, which equals that of the base.
    std::string open = RPHTMLFontOpenTags(style, base, false, {});
    EXPECT_EQ(open, "<font size=4 color=\"#ff0000\" face=\"Arial\"><b><u><sup>");
    EXPECT_EQ(RPHTMLFontCloseTags(style, base, false), "</sup></u></b></font>");
    // Relative to the base only differences are written. The base is italic and the style isn't,
    // so </i> ends the italics first, and the closing tags start them again with <i>.
    EXPECT_EQ(RPHTMLFontOpenTags(style, base, true, TRPSaveOptions{rpsoXHTML}),
              "<font size=\"4\" color=\"#ff0000\"></i><b><u><sup>");
    EXPECT_EQ(RPHTMLFontCloseTags(style, base, true), "</sup></u></b><i></font>");
    EXPECT_EQ(RPHTMLFontOpenTags(base, base, true, {}), "");
    EXPECT_EQ(RPHTMLFontCloseTags(base, base, true), "");
    style = base;
    // A negative shift gives a subscript without a script type being set.
    style.VShift = -30;
    style.FontName = "A \"quoted\" face";
    EXPECT_EQ(RPHTMLFontOpenTags(style, base, true, {}),
              "<font face=\"A &quot;quoted&quot; face\"><sub>");

    // No GUI fixture stands behind this test, so it asks for the application itself before it
    // makes the first gui::TFont.
    gui::EnsureGuiApplication();
    gui::TFont marker;
    marker.SetName("Symbol");
    marker.SetSize(12);
    marker.SetColor(gui::clBlue);
    marker.SetStyle({gui::fsBold, gui::fsStrikeOut});
    EXPECT_EQ(RPHTMLMarkerFontOpenTags(marker, base, false, {}),
              "<font size=3 color=\"#0000ff\"></i><b><s>");
    EXPECT_EQ(RPHTMLMarkerFontCloseTags(marker, base, false), "</s></b><i></font>");
    // The Symbol face is replaced by a list of Unicode faces in the CSS.
    EXPECT_EQ(RPMarkerFontToCSS(marker, true),
              "font-weight: bold; font-size: 12pt; font-family: 'Arial Unicode MS', "
              "'Lucida Sans Unicode', 'Arial'; text-decoration: line-through; color: #0000ff;");
    // An apostrophe would end the quoted face name, so it gets a backslash.
    marker.SetName("It's");
    marker.SetStyle({});
    EXPECT_EQ(RPMarkerFontToCSS(marker, true),
              "font-size: 12pt; font-family: 'It\\'s'; color: #0000ff;");
}

// Fragments made by the helpers, put into one page, are valid HTML.
TEST(RPFuncsHTML, FragmentsPassXmllint) {
    if (!HasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    TFontInfo base, style;
    style.Style = {gui::fsBold};
    style.Color = gui::clGreen;
    style.FontName = "Odd \"<face>\" & co";
    // The awkward characters are put where each helper's result would be used: in an attribute, in
    // text, in a face name and in a path.
    std::string page = "<html><head><title>t</title></head><body>\n<p " +
                       RPMakeHintAttr(1, "a \"quoted\" <hint> & more") + ">" +
                       RPHTMLFontOpenTags(style, base, false, {}) +
                       RPEscapeHTML("x < y & z  end", false) +
                       RPHTMLFontCloseTags(style, base, false) + "</p>\n<p>" +
                       RPUnicodeToHTMLEntities(Raw(u" \U0001F600 <\u010d>  \u00a0x "), false) +
                       "</p>\n<p>" + RPSymbolTextToHTML("abg&<>\xa5\xe1\xf1\xc0") +
                       "</p>\n<p><img src=\"" + RPPathToHTML("dir\\a \"b\"<c>&d#e?.png", {}, 1250) +
                       "\" alt=\"\"></p>\n" + "</body></html>\n";
    std::string path = TempPath("rpfuncs", "page.html");
    std::ofstream(path) << page;
    // With --noout the parsed page itself isn't printed, so whatever comes out is a complaint.
    std::string output = RunCommand("xmllint --html --noout " + path);
    EXPECT_EQ(output, "") << page;
    std::remove(path.c_str());
}

TEST(RPFuncsRTF, Escapes) {
    EXPECT_EQ(RPEscapeRTF("{x}\\", false, false), "\\{x\\}\\\\");
    EXPECT_EQ(RPEscapeRTF("\xe9", false, false), "\\'e9");
    // With the second argument set the text is RTF code already and must keep its braces and
    // backslashes.
    EXPECT_EQ(RPEscapeRTF("{\\b x}", true, false), "{\\b x}");
    // The flag allows control words for the bullet and the hard space; without it the same bytes
    // become hexadecimal escapes.
    EXPECT_EQ(RPEscapeRTFBytes("\x95\xa0\x0d", true), "\\bullet \\~\\'0d");
    EXPECT_EQ(RPEscapeRTFBytes("\x95\xa0", false), "\\'95\\'a0");
    // A backslash is escaped twice, once for the field instruction and once for RTF, which makes
    // four. Braces need it just once.
    EXPECT_EQ(RPEscapeRTFFieldArg("a\\b{c}"), "a\\\\\\\\b\\{c\\}");
    EXPECT_EQ(RPEscapeRTFName("a\\{b}\xe9"), "a__b_\\'e9");
    // In a bookmark name spaces and dots turn into underscores as well.
    EXPECT_EQ(RPMakeRTFBookmarkName("Kapitola 1.\xe8"), "Kapitola_1_\\'e8");
}

// Where \uc1 holds every \u has a fallback of plain text (a bullet's is
// its byte, not the control word), where \uc0 holds none.
TEST(RPFuncsRTF, FallbacksFollowTheSkipCount) {
    EXPECT_EQ(RtfOf(u"a{b}", 1250, false, true), "a\\{b\\}");
    EXPECT_EQ(RtfOf(u"\u00e9", 1250, false, true), "\\u233 \\'e9");
    EXPECT_EQ(RtfOf(u"\u00e9", 1250, false, false), "\\u233 ");
    EXPECT_EQ(RtfOf(u"\u2022\u00a0", 1250, false, true), "\\u8226 \\'95\\~");
    // Code page 1250 lacks this character, so a question mark is the substitute.
    EXPECT_EQ(RtfOf(u"\u4e2d", 1250, false, true), "\\u20013 ?");
    EXPECT_EQ(RtfOf(u"\u4e2d", 932, false, true), "\\uc2\\u20013 \\'92\\'86\\uc1 ");
    EXPECT_EQ(RtfOf(u"\uffff", 1250, false, false), "\\u-1 ");
    EXPECT_EQ(RtfOf(u"\u2014\u00a0\u00ad\u201c", 1250, false, true), "\\emdash \\~\\-\\ldblquote ");
    // In code the dash has no control word of its own and goes out by number, with its byte 97 in
    // code page 1252.
    EXPECT_EQ(RtfOf(u"\u2014", 1252, true, true), "\\u8212 \\'97");
    EXPECT_EQ(RtfOf(u"{\\b}", 1250, true, true), "{\\b}");
}

// The RTF text reads back in LibreOffice as the same text.
TEST(RPFuncsRTF, ReadsBackInLibreOffice) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    std::u16string text = u"P\u0159\u00edli\u0161 {\u017elu\u0165ou\u010dk\u00fd} \\ k\u016f\u0148 "
                          u"\u4e2d\u2014end";
    // The \ansicpg in the header must name the code page given to RtfOf, or the substitutes would
    // stand for other letters.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " +
                      RtfOf(text, 1250, false, true) + "\\par}";
    std::string dir = TempPath("rpfuncs", "rtf");
    std::string path = dir + "/in.rtf";
    RunCommand("mkdir -p " + dir);
    std::ofstream(path) << rtf;
    RunCommand(SofficeCommand(dir) + " --convert-to txt:Text --outdir " + dir + " " + path);
    std::ifstream result(dir + "/in.txt");
    std::string got((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    // The converter may add a byte order mark and line ends, which aren't part of the text.
    if (got.compare(0, 3, "\xef\xbb\xbf") == 0) got.erase(0, 3);
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r'))
        got.pop_back();
    EXPECT_EQ(got, rtl::Utf16ToUtf8(text));
    RunCommand("rm -rf " + dir);
}

class RPFuncsDrawing : public GuiTest {};

TEST_F(RPFuncsDrawing, StyledLinesAndUnderlines) {
    ImageCanvas c(60, 20);
    QImage& image = c.image;
    // Tells whether a pixel is pure red. The alpha bits are set first, so that only the colour
    // decides.
    auto red = [&](int x, int y) {
        c.canvas->Painter();
        return (image.pixel(x, y) | 0xFF000000u) == qRgb(255, 0, 0);
    };
    RPDrawStyledLine(*c.canvas, gui::clRed, 0, 0, 2, 50, 0, 1);
    EXPECT_TRUE(red(0, 2));
    // The right end is exclusive: a line to 50 paints pixel 49 as its last.
    EXPECT_TRUE(red(49, 2));
    EXPECT_FALSE(red(50, 2));
    // Dashes of 8 every 12 pixels, a band 3 high whose top is Y - 1.
    RPDrawStyledLine(*c.canvas, gui::clRed, 3, 12, 6, 30, 0, 3);
    // The dashes cover 0 to 7, 12 to 19 and 24 to 29, on the rows 5 to 7.
    EXPECT_TRUE(red(0, 5));
    EXPECT_TRUE(red(7, 7));
    EXPECT_FALSE(red(8, 6));
    EXPECT_FALSE(red(11, 6));
    EXPECT_TRUE(red(12, 6));
    EXPECT_TRUE(red(29, 6)); // the third dash is cut at the right end
    EXPECT_FALSE(red(30, 6));
    EXPECT_FALSE(red(3, 8));
    // Dots without a period: width every two widths.
    RPDrawStyledLine(*c.canvas, gui::clRed, 2, 0, 10, 8, 0, 2);
    // Dots 2 wide repeat every 4 pixels, so 0 and 1 are painted, 2 and 3 are not, and the next
    // starts at 4.
    EXPECT_TRUE(red(0, 9));
    EXPECT_FALSE(red(2, 9));
    EXPECT_TRUE(red(4, 10));
    // A double underline: two lines of half the thickness around Y.
    RPDrawUnderline(*c.canvas, rputDouble, gui::clRed, 2, 15, 10, 0);
    EXPECT_TRUE(red(5, 13));
    EXPECT_TRUE(red(5, 17));
    EXPECT_FALSE(red(5, 15));
    // Zero width and period never stall the loop.
    RPDrawStyledLine(*c.canvas, gui::clRed, 1, 0, 19, 60, 0, 0);
    RPDrawStyledLine(*c.canvas, gui::clRed, 5, 1, 19, 60, 0, 1);
}

TEST_F(RPFuncsDrawing, GraphicsAreDrawnStretchedOrCopied) {
    gui::TBitmap bitmap(4, 4);
    bitmap.Canvas().Brush.Color = gui::clBlue;
    bitmap.Canvas().FillRect({0, 0, 4, 4});
    bitmap.SetTransparent(true);
    EXPECT_TRUE(RPIsGraphicTransparent(bitmap));
    EXPECT_FALSE(RPIsGraphicTransparent(gui::TJPEGImage()));
    // A metafile counts as transparent and a JPEG doesn't, with no property set on either.
    EXPECT_TRUE(RPIsGraphicTransparent(gui::TMetafile()));

    ImageCanvas c(40, 40);
    auto pixel = [&](int x, int y) {
        c.canvas->Painter();
        return c.image.pixel(x, y) | 0xFF000000u;
    };
    // Copied: the transparency is not applied, the size is the explicit one.
    RPDrawGraphic(*c.canvas, 0, 0, false, bitmap, nullptr, 8, -1);
    // The width is set to 8 while -1 keeps the bitmap's own height of 4, so (7, 3) is the last
    // corner painted.
    EXPECT_EQ(pixel(7, 3), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(8, 3), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(3, 4), qRgb(255, 255, 255));
    // Stretched with a resolution: 4 screen pixels at twice the density.
    TRPScreenDeviceInfo info{96, 96, 192, 192, 0, 0};
    bitmap.SetTransparent(false);
    RPDrawGraphic(*c.canvas, 20, 20, true, bitmap, &info, -1, -1);
    // 4 * 192 / 96 is 8, so the picture covers 20 to 27 and pixel 28 is untouched.
    EXPECT_EQ(pixel(27, 27), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(28, 28), qRgb(255, 255, 255));
    // Not a bitmap and not stretched: nothing.
    gui::TLogPalette palette;
    RPSetGraphicPalette(bitmap, &palette);
    EXPECT_TRUE(bitmap.GetPalette().has_value());
    gui::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    RPSetGraphicPalette(jpeg, &palette);
    // A JPEG answers the palette by switching to 8-bit colour.
    EXPECT_EQ(jpeg.PixelFormat, gui::jf8Bit);
    RPDrawGraphic(*c.canvas, 0, 20, false, jpeg, nullptr, -1, -1);
    EXPECT_EQ(pixel(1, 21), qRgb(255, 255, 255));

    std::unique_ptr<gui::TGraphic> made = RPCreateGraphic(gui::TBitmap::StaticClass());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TBitmap");
    // A class that isn't a graphic gives null and no error.
    EXPECT_EQ(RPCreateGraphic(rtl::TComponent::StaticClass()), nullptr);
    EXPECT_TRUE(RPGetOutlineTextMetrics(*c.canvas).has_value());
}
