// The style sheet component: its default styles, the CSS of the whole
// sheet (a golden file for the default sheet, the rules each single change
// brings), names that cannot break out of the CSS, hover sensitivity, and
// the default drawing of checkpoints and page breaks.
#include "richtext/model/RPStyle.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <QPainter>
#include <fstream>
#include <sstream>

using namespace richtext;

namespace {

std::string CSS(const TRPStyle& sheet, TRPSaveCSSOptions options = {}) {
    rtl::TMemoryStream s;
    sheet.SaveCSS(s, options);
    return s.DataString();
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the "\r\n" line ends that the style sheet is written with. A file that
    // cannot be opened gives an empty string, so the golden test then fails by its comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rule of a selector line: the text between the "{" and "}" lines that
// follow it.
std::string Rule(const std::string& css, const std::string& selectorLine) {
    size_t at = css.find(selectorLine + "\r\n{\r\n");
    // A missing rule returns a marker text, because an empty string is a valid answer: it stands
    // for a rule that exists without declarations.
    if (at == std::string::npos) return "<no rule " + selectorLine + ">";
    // The 5 skips the characters "\r\n{\r\n" after the selector, so the text starts with the first
    // declaration.
    size_t begin = at + selectorLine.size() + 5;
    return css.substr(begin, css.find("}\r\n", begin) - begin);
}

} // namespace

TEST(RPStyleSheet, DefaultStyles) {
    TRPStyle sheet;
    const TFontInfos& texts = sheet.GetTextStyles();
    // The loop below indexes six styles, so a wrong count must end the test here.
    ASSERT_EQ(texts.Count(), 6);
    struct Expected {
        const char* name;
        gui::TFontStyles style;
        TColor color;
        bool jump;
    };
    // Colours hold blue in the high byte and red in the low one: 0xFF0000 for Heading is blue and
    // comes out as #0000ff in the CSS.
    const Expected expected[] = {
        {"Normal text", {}, gui::clWindowText, false},
        {"Heading", {gui::fsBold}, 0xFF0000, false},
        {"Subheading", {gui::fsBold}, 0x800000, false},
        {"Keywords", {gui::fsItalic}, 0x000080, false},
        {"Jump 1", {gui::fsUnderline}, 0x008000, true},
        {"Jump 2", {gui::fsUnderline}, 0x008000, true},
    };
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TFontInfo& s = *texts.GetItem(i);
        EXPECT_EQ(s.StyleName, expected[i].name);
        EXPECT_EQ(s.Style, expected[i].style);
        EXPECT_EQ(s.Color, expected[i].color);
        EXPECT_EQ(s.Jump, expected[i].jump);
        EXPECT_EQ(s.FontName, "Arial");
        EXPECT_EQ(s.Size, 10);
        // Styles that are not jumps carry the jump cursor too.
        EXPECT_EQ(s.JumpCursor, crJump);
    }
    const TParaInfos& paras = sheet.GetParaStyles();
    ASSERT_EQ(paras.Count(), 2);
    EXPECT_EQ(paras.GetItem(0)->StyleName, "Paragraph Style");
    EXPECT_EQ(paras.GetItem(0)->Alignment, rpaLeft);
    EXPECT_EQ(paras.GetItem(1)->StyleName, "Centered");
    EXPECT_EQ(paras.GetItem(1)->Alignment, rpaCenter);
    EXPECT_EQ(sheet.GetListStyles().Count(), 0);
    EXPECT_EQ(sheet.GetStyleTemplates().Count(), 0);
    EXPECT_EQ(sheet.Color, gui::clWindow);
    EXPECT_EQ(sheet.SelColor, gui::clHighlight);
    EXPECT_EQ(sheet.CheckpointColor, 0x008000);
    EXPECT_EQ(sheet.EndnoteNumbering, rpseqLowerRoman);

    // A jump cursor set on the sheet reaches the jump styles made by a reset.
    sheet.JumpCursor = 7;
    sheet.ResetTextStyles();
    // The reset builds the text styles anew and gives the cursor of the sheet to the jump styles;
    // style 0 is no jump and keeps the default cursor.
    EXPECT_EQ(sheet.GetTextStyles().GetItem(5)->JumpCursor, 7);
    EXPECT_EQ(sheet.GetTextStyles().GetItem(0)->JumpCursor, crJump);
}

TEST(RPStyleSheet, CSSOfTheDefaultSheetIsTheGoldenFile) {
    TRPStyle sheet;
    const std::string golden = ReadFile(RP_TEST_DATA_DIR "/DefaultSheet.css");
    const std::string css = CSS(sheet);
    // The comparison is byte for byte, so a change in spacing or line ends also counts as a
    // difference.
    if (css != golden) {
        // Left beside the test for comparing by hand.
        std::ofstream("DefaultSheet.actual.css", std::ios::binary) << css;
        FAIL() << "differs from the golden file; see DefaultSheet.actual.css";
    }
}

TEST(RPStyleSheet, CSSWithoutDefaultStyle) {
    TRPStyle sheet;
    // The first option removes the base rules for the body, tables, paragraphs and lists. The
    // second removes the rule of text style 0, which is checked separately.
    const std::string css = CSS(sheet, {rpcssNoDefaultStyle, rpcssSkipTextStyle0});
    EXPECT_EQ(css.find("body, table"), std::string::npos);
    EXPECT_EQ(css.find("span.rpts0"), std::string::npos);
    EXPECT_EQ(css.find("p,ul,ol"), std::string::npos);
    // Without a base, Heading writes everything it has.
    EXPECT_EQ(Rule(css, "span.rpts1 /* Heading */"),
              " font-size: 10pt;\r\n font-family: 'Arial';\r\n font-style: normal;\r\n"
              " font-weight: bold;\r\n color: #0000ff;\r\n text-decoration: none;\r\n");
    EXPECT_EQ(Rule(css, ".rpps0 /* Paragraph Style */"),
              " text-align: left;\r\n text-indent: 0px;\r\n padding: 0px 0px 0px 0px;\r\n"
              " margin: 0px 0px 0px 0px;\r\n");
    // The alignment of this style is left, which is the one value this option leaves out. The
    // style would otherwise write it, as the rule above shows.
    EXPECT_EQ(Rule(CSS(sheet, {rpcssNoDefaultStyle, rpcssOmitParaLeftAlignment}),
                   ".rpps0 /* Paragraph Style */")
                  .find("text-align"),
              std::string::npos);
}

// Each change of one property of a text or paragraph style, written
// relative to style 0 that it otherwise equals, gives its own declarations
// and nothing else.
TEST(RPStyleSheet, CSSOfEachSingleChange) {
    // Each case fills either the text or the paragraph function and leaves the other null. Empty
    // declarations mean that the rule is still there but has nothing in it.
    struct Case {
        const char* what;
        std::function<void(TFontInfo&)> text;
        std::function<void(TParaInfo&)> para;
        const char* declarations;
    };
    const Case cases[] = {
        {"size", [](TFontInfo& s) { s.Size = 14; }, nullptr, " font-size: 14pt;\r\n"},
        {"subscript", [](TFontInfo& s) { s.SubSuperScriptType = rpsssSubscript; }, nullptr,
         " font-size: 7pt;\r\n vertical-align: sub;\r\n"},
        {"raised", [](TFontInfo& s) { s.VShift = 20; }, nullptr, " vertical-align: super;\r\n"},
        {"direction", [](TFontInfo& s) { s.BiDiMode = rpbdRightToLeft; }, nullptr,
         " direction: rtl;\r\n"},
        {"face", [](TFontInfo& s) { s.FontName = "Times New Roman"; }, nullptr,
         " font-family: 'Times New Roman';\r\n"},
        {"face case only", [](TFontInfo& s) { s.FontName = "ARIAL"; }, nullptr, ""},
        {"symbol face", [](TFontInfo& s) { s.FontName = "SYMBOL"; }, nullptr,
         " font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';\r\n"},
        {"italic", [](TFontInfo& s) { s.Style = {gui::fsItalic}; }, nullptr,
         " font-style: italic;\r\n"},
        {"bold", [](TFontInfo& s) { s.Style = {gui::fsBold}; }, nullptr, " font-weight: bold;\r\n"},
        {"colour", [](TFontInfo& s) { s.Color = 0x0080FF; }, nullptr, " color: #ff8000;\r\n"},
        {"spacing", [](TFontInfo& s) { s.CharSpacing = 3; }, nullptr, " letter-spacing: 3px;\r\n"},
        {"caps", [](TFontInfo& s) { s.StyleEx = {rpfsAllCaps}; }, nullptr,
         " text-transform: uppercase;\r\n"},
        {"back colour", [](TFontInfo& s) { s.BackColor = gui::clYellow; }, nullptr,
         " background-color: #ffff00;\r\n"},
        {"underline", [](TFontInfo& s) { s.Style = {gui::fsUnderline}; }, nullptr,
         " text-decoration: underline;\r\n"},
        {"strike-out and overline",
         [](TFontInfo& s) {
             // The strike-out comes from Style and the overline from StyleEx, yet both must end up
             // in one text-decoration, since a second declaration would replace the first.
             s.Style = {gui::fsStrikeOut};
             s.StyleEx = {rpfsOverline};
         },
         nullptr, " text-decoration: line-through overline;\r\n"},
        {"dotted underline",
         [](TFontInfo& s) {
             // An underline that is not a plain one is written as a bottom border, so no
             // text-decoration appears in this rule.
             s.Style = {gui::fsUnderline};
             s.UnderlineType = rputDotted;
         },
         nullptr, " border-bottom: dotted 1px;\r\n"},
        {"jump", [](TFontInfo& s) { s.Jump = true; }, nullptr, " text-decoration: none;\r\n"},
        {"alignment", nullptr, [](TParaInfo& p) { p.Alignment = rpaJustify; },
         " text-align: justify;\r\n"},
        {"paragraph direction", nullptr, [](TParaInfo& p) { p.BiDiMode = rpbdLeftToRight; },
         " direction: ltr;\r\n"},
        {"first indent", nullptr, [](TParaInfo& p) { p.FirstIndent = 12; },
         " text-indent: 12px;\r\n"},
        {"line spacing", nullptr, [](TParaInfo& p) { p.LineSpacing = 105; },
         " line-height: 1.05;\r\n"},
        {"negative line spacing", nullptr, [](TParaInfo& p) { p.LineSpacing = -150; }, ""},
        {"no wrap", nullptr, [](TParaInfo& p) { p.Options = {rppaoNoWrap}; },
         " white-space: nowrap;\r\n"},
        {"keep together", nullptr, [](TParaInfo& p) { p.Options = {rppaoKeepLinesTogether}; },
         " page-break-inside: avoid;\r\n"},
        {"keep with next", nullptr, [](TParaInfo& p) { p.Options = {rppaoKeepWithNext}; },
         " page-break-after: avoid;\r\n"},
        {"background", nullptr, [](TParaInfo& p) { p.Background.Color = gui::clSilver; },
         " background: #c0c0c0;\r\n"},
        {"margins", nullptr,
         [](TParaInfo& p) {
             // Four different values show the CSS order of the sides, which is top, right, bottom,
             // left; a swap of two sides would change the string.
             p.SpaceBefore = 1;
             p.RightIndent = 2;
             p.SpaceAfter = 3;
             p.LeftIndent = 4;
         },
         " margin: 1px 2px 3px 4px;\r\n"},
        {"border", nullptr,
         [](TParaInfo& p) {
             // The offset of 2 becomes padding and is taken off the margins: the top is 5 - 2 = 3
             // and the other sides are 0 - 2 = -2.
             p.Border.Style = rpbSingle;
             p.Border.BorderOffsets.SetAll(2);
             p.Border.VisibleBorders.Top = false;
             p.SpaceBefore = 5;
         },
         " border-color: #000000;\r\n border-style: solid;\r\n border-width: 1px;\r\n"
         " border-top: none;\r\n padding: 2px 2px 2px 2px;\r\n margin: 3px -2px -2px -2px;\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet for each case keeps the changes from adding up.
        TRPStyle sheet;
        TFontInfo& text = *sheet.GetTextStyles().GetItem(1);
        // Makes style 1 equal to style 0, so that just the change of this case is left to write.
        // The name is copied with it, which is why the selectors below say "Normal text" and
        // "Paragraph Style" for style 1.
        text.Assign(*sheet.GetTextStyles().GetItem(0));
        TParaInfo& para = *sheet.GetParaStyles().GetItem(1);
        para.Assign(*sheet.GetParaStyles().GetItem(0));
        if (c.text) c.text(text);
        if (c.para) c.para(para);
        const std::string css = CSS(sheet);
        // The selector of a jump style also names the a element, and the whole selector line is
        // needed to find the rule.
        const std::string textSelector = text.Jump ? "a.rpts1, span.rpts1" : "span.rpts1";
        // The style that the case does not touch is checked as well: its rule must be present and
        // empty.
        EXPECT_EQ(Rule(css, textSelector + " /* Normal text */"), c.text ? c.declarations : "");
        EXPECT_EQ(Rule(css, ".rpps1 /* Paragraph Style */"), c.para ? c.declarations : "");
    }
}

TEST(RPStyleSheet, NamesCannotBreakOutOfTheStyleSheet) {
    TRPStyle sheet;
    TFontInfo& text = *sheet.GetTextStyles().GetItem(1);
    text.StyleName = "x */ body { display: none } /* </style><script>";
    text.FontName = "A'; } body { color: red; } x { font-family: '";
    sheet.GetParaStyles().GetItem(1)->StyleName = "*/*/<//";
    const std::string css = CSS(sheet, {rpcssUTF8});
    EXPECT_NE(css.find("span.rpts1 /* x  body { display: none } /* style><script> */\r\n"),
              std::string::npos)
        << css;
    // The quotes of the face name get a backslash, so the braces and semicolons after them remain
    // part of the quoted string.
    EXPECT_NE(css.find(" font-family: 'A\\'; } body { color: red; } x { font-family: \\'';"),
              std::string::npos)
        << css;
    EXPECT_NE(css.find(".rpps1 /* / */\r\n"), std::string::npos) << css;
    // Angle brackets and line breaks in a face name are escaped.
    text.FontName = "a</style>\r\nb";
    // Each hex escape is closed by a space. Without it the "b" after the line feed would be read
    // as another hex digit, and "\\a b" would become one different character.
    EXPECT_NE(CSS(sheet).find(" font-family: 'a\\3c /style\\3e \\d \\a b';"), std::string::npos);
}

TEST(RPStyleSheet, HoverRulesFollowTheSheetsHoverColour) {
    TRPStyle sheet;
    EXPECT_EQ(CSS(sheet).find(":hover"), std::string::npos);
    EXPECT_FALSE(sheet.IsHoverSensitive(4));
    EXPECT_FALSE(sheet.IsHoverSensitive(0));
    sheet.HoverColor = gui::clRed;
    EXPECT_TRUE(sheet.IsHoverSensitive(4));
    EXPECT_TRUE(sheet.IsHoverSensitive(0)); // the sheet's colour serves every style
    const std::string css = CSS(sheet);
    EXPECT_NE(css.find("a.rpts4:hover { color: #ff0000; }\r\n"), std::string::npos) << css;
    EXPECT_NE(css.find("a.rpts5:hover { color: #ff0000; }\r\n"), std::string::npos) << css;
    // Style 0 is hover sensitive but it is no jump, so it gets no rule for links.
    EXPECT_EQ(css.find("a.rpts0:hover"), std::string::npos);

    // With the colour of the sheet gone, the rule checked below has to come from the hover
    // settings of the style itself.
    sheet.HoverColor = gui::clNone;
    TFontInfo& jump = *sheet.GetTextStyles().GetItem(4);
    jump.HoverEffects = {rpheUnderline};
    // Clearing the font style removes the normal underline of the jump, so the underline appears
    // on hovering only.
    jump.Style = {};
    jump.HoverUnderlineColor = gui::clBlue;
    // The underline has a colour of its own: a border, not a decoration.
    EXPECT_NE(CSS(sheet).find("a.rpts4:hover { border-bottom: solid 1px #0000ff; }\r\n"),
              std::string::npos)
        << CSS(sheet);
    int32_t asked = -1;
    // The handler gets the result by reference and its value is what IsHoverSensitive returns.
    // Starting from -1, the number it records shows that it was called for the style that was
    // asked about.
    sheet.OnStyleHoverSensitive = [&](TRPStyle&, int32_t styleNo, bool& sensitive) {
        asked = styleNo;
        sensitive = false;
    };
    EXPECT_FALSE(sheet.IsHoverSensitive(4));
    EXPECT_EQ(asked, 4);
}

class RPStyleSheetDraw : public GuiTest {
protected:
    TRPStyle sheet;
    ImageCanvas surface{120, 40};
    richtext::testing::TStandInFormattedData data;

    // Ends the painter before reading the pixel. The tests draw on the same canvas again
    // afterwards, so drawing and reading may alternate.
    QColor At(int x, int y) {
        surface.canvas->ReleasePainter();
        return surface.image.pixelColor(x, y);
    }
    // Sheet colours can be system colours such as clWindowText, so they are resolved to RGB before
    // they are compared with a pixel.
    static QColor Of(TColor color) {
        TColor rgb = gui::ColorToRGB(color);
        return QColor(gui::GetRValue(rgb), gui::GetGValue(rgb), gui::GetBValue(rgb));
    }
};

TEST_F(RPStyleSheetDraw, CheckpointsAreADotAndADottedLine) {
    sheet.DrawCheckpoint(*surface.canvas, 20, 10, 3, 5, false, nullptr, &data, 10, 80);
    EXPECT_EQ(At(20, 10), Of(sheet.CheckpointColor)); // the dot's centre
    EXPECT_EQ(At(21, 11), Of(sheet.CheckpointColor));
    // The line runs from 10 - 5 = 5 to 10 + 80 - 5 = 85. Counting inked and empty pixels with
    // loose limits shows that it is dotted without fixing the exact pattern.
    int inked = 0, gaps = 0;
    for (int x = 5; x < 85; ++x)
        (At(x, 10) == Of(sheet.CheckpointColor) ? inked : gaps)++;
    EXPECT_GT(inked, 20);
    EXPECT_GT(gaps, 10);                      // dotted
    EXPECT_EQ(At(90, 10), QColor(Qt::white)); // ends at Left + Width - XShift
    EXPECT_EQ(At(3, 10), QColor(Qt::white));

    // A checkpoint that raises an event, without an item: no dot.
    surface.image.fill(Qt::white);
    // The item number -1 stands for no item. The line then starts at 0, as the shift is 0, and
    // takes the colour for checkpoints that raise an event.
    sheet.DrawCheckpoint(*surface.canvas, 20, 30, -1, 0, true, nullptr, &data, 0, 100);
    EXPECT_EQ(At(20, 28), QColor(Qt::white));
    EXPECT_EQ(At(0, 30), Of(sheet.CheckpointEvColor));
}

TEST_F(RPStyleSheetDraw, PageBreaksEndInATriangleBeforeTheViewsWidth) {
    // The drawing takes its width from the formatted data and not from the canvas, which is wider
    // at 120, so pixel 100 must stay white.
    data.Width = 100;
    sheet.PageBreakColor = gui::clRed;
    sheet.DrawPageBreak(*surface.canvas, 10, 0, rppbPageBreak, nullptr, data, 0);
    EXPECT_EQ(At(0, 10), Of(gui::clRed));
    EXPECT_EQ(At(91, 10), Of(gui::clRed));
    EXPECT_EQ(At(95, 10), QColor(Qt::white)); // beyond the line
    EXPECT_EQ(At(92, 17), Of(gui::clRed));    // the triangle's bottom edge
    EXPECT_EQ(At(100, 10), QColor(Qt::white));

    bool asked = false;
    sheet.OnDrawPageBreak = [&](TRPStyle& s, gui::TCanvas&, int32_t, int32_t, TRPPageBreakType type,
                                rtl::TComponent*, bool& doDefault) {
        // The event does not pass the data or the item number; the sheet offers them in
        // DrawingData and DrawingItemNo while the handler runs.
        asked = type == rppbSoftPageBreak && s.DrawingData == &data && s.DrawingItemNo == 4;
        // Refusing the default drawing must leave the line out, which is why the pixel on its row
        // is still white at the end.
        doDefault = false;
    };
    surface.image.fill(Qt::white);
    sheet.DrawPageBreak(*surface.canvas, 20, 0, rppbSoftPageBreak, nullptr, data, 4);
    EXPECT_TRUE(asked);
    EXPECT_EQ(At(10, 20), QColor(Qt::white));
}

TEST_F(RPStyleSheetDraw, ParagraphBackgroundsDrawUnlessAHandlerTakesOver) {
    sheet.GetParaStyles().GetItem(1)->Background.Color = gui::clBlue;
    sheet.DrawParaBackground(*surface.canvas, 1, {10, 10, 20, 20}, rpcmColor);
    EXPECT_EQ(At(15, 15), Of(gui::clBlue));
    sheet.OnDrawParaBack = [](TRPStyle&, gui::TCanvas&, int32_t, const gui::TRect&,
                              bool& doDefault) { doDefault = false; };
    // Uses a second rectangle beside the first, so the blue already drawn cannot be mistaken for a
    // result of this call.
    sheet.DrawParaBackground(*surface.canvas, 1, {30, 10, 40, 20}, rpcmColor);
    EXPECT_EQ(At(35, 15), QColor(Qt::white));
}
