// Text styles: defaults, the substitute, comparisons, lookup, similarity,
// merging, and the CSS and RTF forms of one style.
#include "richtext/model/RPStyle.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Returns the CSS of one style as a string. With a base, only the differences from it are written;
// with nullptr the style is written in full.
std::string CSS(const TCustomRPFontInfo& style, const TCustomRPFontInfo* base,
                bool multiline = false) {
    rtl::TMemoryStream s;
    style.SaveCSS(s, base, false, multiline);
    return s.DataString();
}

// Writes the style as number 1. The font list maps style 1 to font 3, hence the \f3 in the
// expected strings. The factor 15.0 turns pixels into twips.
std::string RTF(const TFontInfo& style, const TRPColorList& colors) {
    rtl::TMemoryStream s;
    TRPIntegerList fonts;
    fonts.Add(0);
    fonts.Add(3);
    style.SaveRTF(s, 1, colors, fonts, 15.0);
    return s.DataString();
}

} // namespace

TEST(RPTextStyles, SubstituteForMissingStylesIsACopyOfStyle0InWhiteOnRed) {
    TRPStyle sheet;
    TFontInfos& styles = sheet.GetTextStyles();
    // An index below the range and one past its end give the same substitute object, so a caller
    // must not treat it as a style of its own.
    TFontInfo* below = styles.GetItem(-1);
    EXPECT_EQ(below, styles.GetItem(styles.Count()));
    EXPECT_EQ(below->StyleName, "Normal text");
    EXPECT_EQ(below->Color, gui::clWhite);
    EXPECT_EQ(below->BackColor, gui::clRed);
    EXPECT_EQ(styles.Count(), 6); // the substitute is not a style of the sheet

    TRPStyle empty;
    empty.GetTextStyles().Clear();
    // Without a style 0 to copy, the substitute starts from a default text style and still gets
    // the warning colours.
    TFontInfo* fresh = empty.GetTextStyles().GetItem(0);
    EXPECT_EQ(fresh->FontName, "Arial");
    EXPECT_EQ(fresh->StyleName, "Font Style");
    EXPECT_EQ(fresh->Color, gui::clWhite);

    // The substitute needs a sheet to know the style class.
    TFontInfos orphan(TFontInfo::StaticClass(), nullptr);
    EXPECT_THROW(orphan.GetItem(0), rtl::EConvertError);
}

TEST(RPTextStyles, EqualityAndItsExceptions) {
    TFontInfo a, b;
    b.StyleName = "Other";
    b.BaseStyleNo = 3;
    b.Standard = false;
    EXPECT_TRUE(a.IsEqualStyle(b, false, false)); // name, base and Standard play no part
    // This switch is global, so it is turned off again before the other comparisons, which rely on
    // names being ignored.
    RPCompareStyleNames = true;
    EXPECT_FALSE(a.IsEqualStyle(b, false, false));
    RPCompareStyleNames = false;

    b.HoverColor = gui::clRed;
    EXPECT_TRUE(a.IsEqualStyle(b, false, false)); // not a jump: hover plays no part
    // Hover colours count only when the styles are jumps, so the same difference in HoverColor now
    // makes them unequal.
    a.Jump = b.Jump = true;
    EXPECT_FALSE(a.IsEqualStyle(b, false, false));
    b.HoverColor = gui::clNone;

    // Font names are compared without regard to case: "ARIAL" equals the default "Arial".
    a.FontName = "ARIAL";
    EXPECT_TRUE(a.IsEqualStyle(b, false, false));
    b.NextStyleNo = 4;
    EXPECT_FALSE(a.IsEqualStyle(b, false, false));
    EXPECT_TRUE(a.IsEqualStyle(b, true, false)); // references ignored
    b.NextStyleNo = -1;
    // The template id is not one of the references that the second argument leaves out, so it
    // still makes the styles differ.
    b.StyleTemplateId = 9;
    EXPECT_FALSE(a.IsEqualStyle(b, true, false));
}

TEST(RPTextStyles, MaskedEqualityComparesOnlyWhatIsNotIgnored) {
    TFontInfo a, b;
    b.Style = {gui::fsBold};
    b.Size = 12;
    // Bold is ignored here, but size 12 against the default 10 still counts.
    EXPECT_FALSE(a.IsEqualExcept(b, {rpfiBold}));
    EXPECT_TRUE(a.IsEqualExcept(b, {rpfiBold, rpfiSize}));
    // Unlike IsEqualStyle, this comparison looks at the base style unless it is named among the
    // ignored properties.
    b.BaseStyleNo = 1;
    EXPECT_FALSE(a.IsEqualExcept(b, {rpfiBold, rpfiSize}));
    EXPECT_TRUE(a.IsEqualExcept(b, {rpfiBold, rpfiSize, rpfiBaseStyleNo}));
    b.ModifiedProperties = {rpfiColor}; // never ignorable
    EXPECT_FALSE(a.IsEqualExcept(b, RPAllFontInfoProperties));
}

TEST(RPTextStyles, FindEqualStyleTriesThePreferredIndexFirst) {
    TRPStyle sheet;
    TFontInfos& styles = sheet.GetTextStyles();
    styles.GetItem(3)->Size = 14;
    styles.GetItem(5)->Size = 14;
    TFontInfo wanted;
    wanted.Size = 14;
    // Index -1 means no preference, so the search runs from the start and finds 3 before 5.
    EXPECT_EQ(styles.FindEqualStyle(-1, wanted, {rpfiSize}), 3);
    EXPECT_EQ(styles.FindEqualStyle(5, wanted, {rpfiSize}), 5);
    // Style 0 has another size, so the preferred index fails and the search falls back to the
    // first match.
    EXPECT_EQ(styles.FindEqualStyle(0, wanted, {rpfiSize}), 3);
    wanted.Size = 99;
    EXPECT_EQ(styles.FindEqualStyle(0, wanted, {rpfiSize}), -1);
    wanted.Size = 10;
    wanted.Style = {gui::fsBold};
    // Size 10 and bold: Heading and Subheading; the colour is not asked.
    EXPECT_EQ(styles.FindEqualStyle(-1, wanted, {rpfiSize, rpfiBold}), 1);
}

TEST(RPTextStyles, FindStyleForCharset) {
    TRPStyle sheet;
    TFontInfos& styles = sheet.GetTextStyles();
    // The sheet starts with six styles, so this one gets index 6. It copies style 1 and differs
    // only in charset.
    TFontInfo* greek = styles.Add();
    greek->Assign(*styles.GetItem(1));
    greek->Charset = gui::GREEK_CHARSET;
    // Style 1 already has the wanted charset, so it is its own answer.
    EXPECT_EQ(styles.FindStyleForCharset(1, gui::DEFAULT_CHARSET), 1);
    EXPECT_EQ(styles.FindStyleForCharset(1, gui::GREEK_CHARSET), 6);
    // The Greek style matches style 1 in all but the charset, but not style 2, so there is nothing
    // to return for style 2.
    EXPECT_EQ(styles.FindStyleForCharset(2, gui::GREEK_CHARSET), -1);
    // The Unicode flag now sets it apart from style 1, so it is no longer a match.
    greek->Unicode = true;
    EXPECT_EQ(styles.FindStyleForCharset(1, gui::GREEK_CHARSET), -1);
}

TEST(RPTextStyles, SimilarityRewardsWhatAgrees) {
    TFontInfo a, b;
    // The score of two equal default styles, 665300 in all, is the baseline. Each later check
    // changes one property and states the difference, so a changed weight shows up where it
    // belongs.
    const int32_t same = a.GetSimilarity(b);
    // Size 10000, shift 1000, scale 300, spacing 1000; equal dark colours
    // score their bonus 3000, two clNone backgrounds 3 * 10000 + 50000;
    // direction 10000, script 50000, face 10000, 4 + 2 flags and "none on
    // both" 7 * 50000, two options 100000, charset 50000.
    EXPECT_EQ(same, 10000 + 1000 + 300 + 1000 + 3000 + 80000 + 10000 + 50000 + 10000 + 350000 +
                        100000 + 50000);
    b.Protection = {rpprModifyProtect};
    EXPECT_EQ(a.GetSimilarity(b), same - 100000);
    b.Protection = {};
    b.Charset = gui::GREEK_CHARSET;
    // One side still has the default charset, which earns a quarter of the full score: 12500 in
    // place of 50000.
    EXPECT_EQ(a.GetSimilarity(b), same - 50000 + 12500);
    b.Charset = gui::DEFAULT_CHARSET;
    b.Style = {gui::fsBold};
    EXPECT_EQ(a.GetSimilarity(b), same - 100000); // the flag and "none on both"
    b.Style = {};
    // Two jumps: hover underline 10000, cursor 5000, half the hover colour
    // similarities (12999 / 2 and 80000 / 2, rounded towards zero).
    a.Jump = b.Jump = true;
    EXPECT_EQ(a.GetSimilarity(b), same + 10000 + 5000 + 6499 + 40000);
    a.JumpCursor = 5;
    // Different cursors lose just their 5000; the other jump scores stay.
    EXPECT_EQ(a.GetSimilarity(b), same + 10000 + 6499 + 40000);
}

TEST(RPTextStyles, MergingMapsJumpsToJumpsAndRenumbersNextStyles) {
    TRPStyle target, source;
    TFontInfos& into = target.GetTextStyles();
    TFontInfos& from = source.GetTextStyles();
    TRPIntegerList mapping;
    // Two new sheets hold the same six styles, so each maps onto its own index and nothing is
    // added.
    into.MergeCollection(from, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(into.Count(), 6);

    // The new colour leaves no equal style in the target, so style 4 is appended as 6. Its next
    // style 1 was mapped to 1, so the number stays the same.
    from.GetItem(4)->Color = gui::clRed;
    from.GetItem(4)->NextStyleNo = 1;
    into.MergeCollection(from, 0, mapping, nullptr);
    EXPECT_EQ(mapping.GetItem(4), 6);
    EXPECT_EQ(into.GetItem(6)->NextStyleNo, 1);
    EXPECT_FALSE(into.GetItem(6)->Standard);

    // Mode 1: a jump goes to the most similar jump even when a plain style
    // is closer in its other properties.
    TRPStyle plainTarget;
    TFontInfos& targets = plainTarget.GetTextStyles();
    TFontInfos one(TFontInfo::StaticClass(), &source);
    TFontInfo* jump = one.Add();
    jump->Jump = true;
    // The colour is taken from ordinary text, so that a plain style would win if being a jump did
    // not weigh more.
    jump->Color = gui::clWindowText;
    targets.MergeCollection(one, 1, mapping, nullptr);
    EXPECT_EQ(mapping.GetItem(0), 4);
}

TEST(RPTextStyles, AssignFromFontAndSelectedProperties) {
    gui::TFont font;
    font.SetName("Courier New");
    font.SetSize(12);
    font.SetColor(gui::clRed);
    font.SetStyle({gui::fsItalic});
    font.SetCharset(gui::EASTEUROPE_CHARSET);
    TFontInfo s;
    s.Assign(font);
    EXPECT_EQ(s.FontName, "Courier New");
    EXPECT_EQ(s.Size, 12);
    EXPECT_EQ(s.Color, gui::clRed);
    EXPECT_EQ(s.Style, gui::TFontStyles{gui::fsItalic});
    EXPECT_EQ(s.Charset, gui::EASTEUROPE_CHARSET);
    gui::TFont back;
    s.Size = 20;
    // The copy works in the other direction too: the font takes size 20 from the style. A string
    // list cannot take a style and raises an error.
    back.Assign(s);
    EXPECT_EQ(back.GetSize(), 20);
    rtl::TStringList list;
    EXPECT_THROW(list.Assign(s), rtl::EConvertError);

    TFontInfo target;
    target.Style = {gui::fsUnderline};
    s.Style = {gui::fsBold, gui::fsItalic};
    s.Jump = true;
    s.NextStyleNo = 3;
    // Style is a set, but each flag is copied by itself. Bold comes over, italic in the source is
    // not asked for, and the target's own underline stays.
    target.AssignSelectedProperties(s, {rpfiBold, rpfiColor, rpfiNextStyleNo});
    EXPECT_EQ(target.Style, (gui::TFontStyles{gui::fsBold, gui::fsUnderline}));
    EXPECT_EQ(target.Color, gui::clRed);
    EXPECT_EQ(target.NextStyleNo, -1); // copies nothing here
    EXPECT_FALSE(target.Jump);
    EXPECT_EQ(target.FontName, "Arial");

    TFontInfo copy;
    copy.Assign(s);
    EXPECT_TRUE(copy.IsEqualStyle(s, false, false));
    EXPECT_EQ(copy.NextStyleNo, 3);
}

TEST(RPTextStyles, CSSRelativeToABase) {
    TFontInfo base, style;
    EXPECT_EQ(CSS(style, &base), "");
    style.Jump = true;
    // Browsers underline links by default, so a jump that is not underlined has to say so even
    // when it equals its base.
    EXPECT_EQ(CSS(style, &base), " text-decoration: none;");
    style.Jump = false;
    style.SubSuperScriptType = rpsssSubscript;
    // A subscript is written smaller as well as lowered: the 10pt text becomes 7pt.
    EXPECT_EQ(CSS(style, &base), " font-size: 7pt; vertical-align: sub;");
    base.VShift = 30;
    style.SubSuperScriptType = rpsssNormal;
    // A raised base is undone explicitly.
    EXPECT_EQ(CSS(style, &base), " vertical-align: baseline;");
}

TEST(RPTextStyles, CSSWithoutBase) {
    TFontInfo s;
    // Multiline output ends each property with a line break and leaves out the transparent
    // background, which the inline form below includes.
    EXPECT_EQ(CSS(s, nullptr, true), " font-size: 10pt;\r\n font-family: 'Arial';\r\n"
                                     " font-style: normal;\r\n font-weight: normal;\r\n"
                                     " color: #000000;\r\n text-decoration: none;\r\n");
    // Inline CSS says "transparent" explicitly.
    EXPECT_NE(CSS(s, nullptr).find(" background-color: transparent;"), std::string::npos);

    s.FontName = "SYMBOL";
    EXPECT_NE(
        CSS(s, nullptr).find(" font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';"),
        std::string::npos);
    // This name holds characters that mean something in CSS and HTML. The quote must be escaped to
    // keep the string open, and the angle brackets are written as \3c and \3e, each with a blank
    // that ends the escape.
    s.FontName = "Evil'; } body { color: red; } </style><script>";
    std::string css = CSS(s, nullptr);
    EXPECT_NE(css.find(" font-family: 'Evil\\'; } body { color: red; } \\3c /style\\3e "
                       "\\3c script\\3e ';"),
              std::string::npos)
        << css;
    // Inside a style element, "</style" would end the element wherever it stands, even within a
    // CSS string.
    EXPECT_EQ(css.find("</"), std::string::npos);
}

TEST(RPTextStyles, CSSUnderlines) {
    struct Case {
        TRPUnderlineType type;
        TColor color;
        int32_t size;
        std::string border;
    };
    // The line width grows with the text size: 1px at 10 and 3px at 40. Thick kinds are wider, 2px
    // at 10 and 4px at 23. A double line is given no width, and clNone writes no colour.
    const Case cases[] = {
        {rputNormal, gui::clRed, 10, " border-bottom: solid 1px #ff0000;"},
        {rputThick, gui::clNone, 10, " border-bottom: solid 2px;"},
        {rputDouble, gui::clNone, 10, " border-bottom: double;"},
        {rputDotted, gui::clNone, 40, " border-bottom: dotted 3px;"},
        {rputThickDashDotted, gui::clNone, 23, " border-bottom: dashed 4px;"},
    };
    for (const Case& c : cases) {
        TFontInfo s;
        s.Style = {gui::fsUnderline};
        s.UnderlineType = c.type;
        s.UnderlineColor = c.color;
        s.Size = c.size;
        std::string css = CSS(s, nullptr);
        // The border replaces the usual underline, so text-decoration must be none or the text
        // would get two lines.
        EXPECT_NE(css.find(" text-decoration: none;" + c.border), std::string::npos) << css;
    }
    // A normal underline without a colour of its own needs no border. It is joined with the other
    // lines in one text-decoration, since a second such property would replace the first.
    TFontInfo plain;
    plain.Style = {gui::fsUnderline, gui::fsStrikeOut};
    plain.StyleEx = {rpfsOverline};
    EXPECT_NE(CSS(plain, nullptr).find(" text-decoration: underline line-through overline;"),
              std::string::npos);
}

TEST(RPTextStyles, RTFControlWords) {
    TRPColorList colors;
    // Red gets index 0 and blue index 1; the control words below refer to colours by these
    // numbers.
    colors.AddUnique(gui::clRed);
    colors.AddUnique(gui::clBlue);
    TFontInfo s;
    // RTF counts font sizes in half points, so size 10 gives \fs20.
    EXPECT_EQ(RTF(s, colors), "\\f3\\fs20");
    s.Style = {gui::fsBold, gui::fsItalic, gui::fsUnderline, gui::fsStrikeOut};
    s.UnderlineType = rputThickDashDotDotted;
    s.UnderlineColor = gui::clBlue;
    s.VShift = 50;
    s.CharScale = 80;
    // 2 pixels at 15 twips each give \expndtw30.
    s.CharSpacing = 2;
    s.StyleEx = {rpfsAllCaps};
    s.BiDiMode = rpbdRightToLeft;
    s.BackColor = gui::clRed;
    s.Color = gui::clBlue;
    EXPECT_EQ(RTF(s, colors), "\\f3\\b\\i\\ulthdashdd\\ulc1\\strike\\up10\\charscalex80"
                              "\\expndtw30\\caps\\rtlch\\fs20\\chcbpat0\\cf1");
    TFontInfo down;
    // A negative shift uses \dn with a positive number: 25% of 12pt is 3pt, so 6 half points.
    down.VShift = -25;
    down.Size = 12;
    down.SubSuperScriptType = rpsssSuperScript;
    EXPECT_EQ(RTF(down, colors), "\\f3\\super\\dn6\\fs24");
}

TEST(RPTextStyles, RTFLanguageOnlyWhenItDiffersFromStyle0) {
    TRPStyle sheet;
    TFontInfos& styles = sheet.GetTextStyles();
    styles.GetItem(1)->Charset = gui::GREEK_CHARSET;
    TRPColorList colors;
    rtl::TMemoryStream s;
    TRPIntegerList fonts;
    styles.GetItem(1)->SaveRTF(s, 1, colors, fonts, 15.0);
    // 1032 is the language code for Greek, derived here from the charset of the style.
    EXPECT_NE(s.DataString().find("\\lang1032"), std::string::npos);
    styles.GetItem(0)->Charset = gui::GREEK_CHARSET;
    // A new stream is needed, as the first still holds the \lang1032 of the earlier call.
    rtl::TMemoryStream t;
    styles.GetItem(1)->SaveRTF(t, 1, colors, fonts, 15.0);
    EXPECT_EQ(t.DataString().find("\\lang"), std::string::npos);
}
