/*
 * Tells the reader what an RTF control word stands for, from one table that is built and sorted at
 * compile time. Small constexpr helpers make the entries, each with a kind, an action or character
 * code, a value and the formatting it affects. kUnsorted lists the entries by subject, kKeywords
 * is the sorted copy, and the static_asserts stop the build when the count changes or a keyword
 * appears twice. RPRTFFindKeyword searches the sorted copy by halving, and RPRTFKeywordTable hands
 * out the whole of it. The table is constant, so lookups need no set-up call and share no state
 * that changes.
 */
#include "RPRTFKeywords.h"

#include "richtext/model/RPTypes.h"

#include <algorithm>
#include <array>

namespace richtext {

namespace {

// The field that holds an action in the other kinds holds the character code here. The codes are
// partly the reader's own signals: "par" and a backslash before a line break all give 10, while
// "line" gives 13, so a paragraph end and a line break stay distinct.
constexpr TRPRTFsymbol Ch(std::string_view keyword, int32_t code) {
    return {keyword, 0, false, rtf_kwd_Char, code, rtf_af_None};
}
// Carries two codes for one character: the ANSI code goes where other kinds keep their action, and
// the Unicode code goes where a property keeps its default. "ldblquote" is 147 in ANSI and 8220 in
// Unicode. The wide spaces have no ANSI code of their own, so "emspace", "enspace" and "qmspace"
// pair a plain 32 with 8195, 8194 and 8197. Swapping the two arguments would still compile, as
// both are integers.
constexpr TRPRTFsymbol SpecialCh(std::string_view keyword, int32_t ansi, int32_t unicode) {
    return {keyword, unicode, false, rtf_kwd_SpecialChar, ansi, rtf_af_None};
}
// The value field stays 0 because a destination is chosen by its action alone. Many keywords may
// share one action: "info", "author", "headerf" and "pntext" all map to rtf_id_Skip, while
// "header" and "footer" have actions of their own.
constexpr TRPRTFsymbol Dest(std::string_view keyword, TRPRTFDestinationAction action) {
    return {keyword, 0, false, rtf_kwd_Destination, action, rtf_af_None};
}
// Used for the three symbols whose meaning depends on what follows them in the stream: "bin" is
// followed by raw bytes, "'" by two hex digits and "*" by a destination keyword.
constexpr TRPRTFsymbol Special(std::string_view keyword, TRPRTFSpecialAction action) {
    return {keyword, 0, false, rtf_kwd_Special, action, rtf_af_None};
}
// A property whose parameter defaults to def.
constexpr TRPRTFsymbol Prop(std::string_view keyword, TRPRTFPropertyAction action, int32_t def = 0,
                            TRPRTFAffects affects = rtf_af_None) {
    // The false flag lets a written parameter replace the default. A bare "fs" gives 24 half
    // points, the 12 points that TRPRTFCharProperties starts with, while "fs20" gives 20. On/off
    // keywords default to 1, so "b" turns bold on and "b0" turns it off.
    return {keyword, def, false, rtf_kwd_Property, action, affects};
}
// A property that always takes value, whatever parameter is written.
constexpr TRPRTFsymbol Fixed(std::string_view keyword, TRPRTFPropertyAction action, int32_t value,
                             TRPRTFAffects affects = rtf_af_None) {
    // The true flag makes the value win over a written parameter. This lets several keywords set
    // one property to different values: "trql", "trqr" and "trqc" pass 0, 1 and 2 to
    // rtf_ip_RowAlign.
    return {keyword, value, true, rtf_kwd_Property, action, affects};
}
// Marks the entry with rtf_af_Char, as a change to character formatting. "deflang", "deff", "af",
// "u" and "uc" are listed in the same group but go through Prop, so they carry rtf_af_None.
constexpr TRPRTFsymbol CharProp(std::string_view keyword, TRPRTFPropertyAction action,
                                int32_t def = 0) {
    return Prop(keyword, action, def, rtf_af_Char);
}
// For keywords that are one choice of a character property: "sub", "super" and "nosupersub" pass
// 1, 2 and 0 to rtf_ip_SubSuper. "ulnone" passes 0 to the property that "ul" sets, the same as
// "ul0" does.
constexpr TRPRTFsymbol CharFixed(std::string_view keyword, TRPRTFPropertyAction action,
                                 int32_t value) {
    return Fixed(keyword, action, value, rtf_af_Char);
}
// Marks the entry with rtf_af_Para, as a change to paragraph formatting. This covers measures such
// as "li" and "tx", and also "pard", which goes to rtf_ip_ParaDefaults.
constexpr TRPRTFsymbol ParaProp(std::string_view keyword, TRPRTFPropertyAction action,
                                int32_t def = 0) {
    return Prop(keyword, action, def, rtf_af_Para);
}
// The values must agree with the numbering in the property classes: "tqr", "tqc" and "tqdec" give
// the alignments 1, 2 and 3 of TRPRTFTab, and "brdrl" to "brdrb" give the sides 0 to 3 of
// TRPRTFParaBorder. "tlth" shares leader 4 with "tlul", since TRPRTFTab has no separate leader for
// a thick line.
constexpr TRPRTFsymbol ParaFixed(std::string_view keyword, TRPRTFPropertyAction action,
                                 int32_t value) {
    return Fixed(keyword, action, value, rtf_af_Para);
}

// Grouped by subject for reading; the order has no effect, because kKeywords sorts a copy. A new
// entry needs a keyword not yet present and a new total in the static_assert below. Fixed values
// must match the fields they end up in, such as 0-4 for TRPRTFSectionProperties::BreakKind and 10
// and 11 for the "pnlvlbody" and "pnlvlblt" levels. Border styles, widths and colours use Prop and
// Fixed without the paragraph mark, because the same keywords also describe row and cell borders.
constexpr TRPRTFsymbol kUnsorted[] = {
    // characters; a backslash before a line break ends a paragraph
    Ch("par", 10), Ch("\n", 10), Ch("\r", 10), Ch("line", 13), Ch("tab", 9), Ch("~", 160),
    Ch("bullet", 149), Ch("{", '{'), Ch("}", '}'), Ch("\\", '\\'),
    // special characters
    SpecialCh("ldblquote", 147, 8220), SpecialCh("rdblquote", 148, 8221),
    SpecialCh("lquote", 145, 8216), SpecialCh("rquote", 146, 8217), SpecialCh("endash", 150, 8211),
    SpecialCh("emdash", 151, 8212), SpecialCh("emspace", 32, 8195), SpecialCh("enspace", 32, 8194),
    SpecialCh("qmspace", 32, 8197), SpecialCh("-", 173, 173),
    // destinations
    Dest("object", rtf_id_Object), Dest("objdata", rtf_id_ObjData), Dest("result", rtf_id_Result),
    Dest("shppict", rtf_id_ShapePicture), Dest("nonshppict", rtf_id_NonShapePicture),
    Dest("nesttableprops", rtf_id_NestTableProps), Dest("nonesttables", rtf_id_Skip),
    Dest("author", rtf_id_Skip), Dest("buptim", rtf_id_Skip), Dest("colortbl", rtf_id_ColorTable),
    Dest("comment", rtf_id_Skip), Dest("creatim", rtf_id_Skip), Dest("doccomm", rtf_id_Skip),
    Dest("fonttbl", rtf_id_FontTable), Dest("footer", rtf_id_Footer), Dest("footerf", rtf_id_Skip),
    Dest("footerl", rtf_id_Skip), Dest("footerr", rtf_id_Skip), Dest("footnote", rtf_id_Footnote),
    Dest("ftncn", rtf_id_Skip), Dest("ftnsep", rtf_id_Skip), Dest("ftnsepc", rtf_id_Skip),
    Dest("header", rtf_id_Header), Dest("headerf", rtf_id_Skip), Dest("headerl", rtf_id_Skip),
    Dest("headerr", rtf_id_Skip), Dest("info", rtf_id_Skip), Dest("keywords", rtf_id_Skip),
    Dest("operator", rtf_id_Skip), Dest("printim", rtf_id_Skip), Dest("private1", rtf_id_Skip),
    Dest("revtim", rtf_id_Skip), Dest("rxe", rtf_id_Skip), Dest("stylesheet", rtf_id_StyleSheet),
    Dest("subject", rtf_id_Skip), Dest("tc", rtf_id_Skip), Dest("title", rtf_id_Skip),
    Dest("txe", rtf_id_Skip), Dest("xe", rtf_id_Skip), Dest("pict", rtf_id_Picture),
    Dest("bkmkstart", rtf_id_BookmarkStart), Dest("field", rtf_id_Field),
    Dest("fldinst", rtf_id_FieldInstruction), Dest("fldrslt", rtf_id_FieldResult),
    Dest("pntext", rtf_id_Skip), Dest("pn", rtf_id_Marker), Dest("pntxta", rtf_id_MarkerTextAfter),
    Dest("pntxtb", rtf_id_MarkerTextBefore), Dest("listtext", rtf_id_Skip),
    Dest("listtable", rtf_id_ListTable), Dest("list", rtf_id_List),
    Dest("listname", rtf_id_ListName), Dest("listlevel", rtf_id_ListLevel),
    Dest("leveltext", rtf_id_LevelText), Dest("levelnumbers", rtf_id_LevelNumbers),
    Dest("listoverridetable", rtf_id_OverrideTable), Dest("listoverride", rtf_id_Override),
    Dest("lfolevel", rtf_id_OverrideLevel),
    // objects
    Fixed("objemb", rtf_ip_ObjType, 0), Fixed("objlink", rtf_ip_ObjType, 1),
    Fixed("objautlink", rtf_ip_ObjType, 2), Fixed("objsub", rtf_ip_ObjType, 3),
    Fixed("objpub", rtf_ip_ObjType, 4), Fixed("objicemb", rtf_ip_ObjType, 5),
    Fixed("objhtml", rtf_ip_ObjType, 6), Fixed("objocx", rtf_ip_ObjType, 7),
    Prop("objh", rtf_ip_ObjHeight), Prop("objw", rtf_ip_ObjWidth),
    // character formatting
    CharProp("b", rtf_ip_Bold, 1), CharProp("i", rtf_ip_Italic, 1),
    CharProp("strike", rtf_ip_Strike, 1), CharProp("ul", rtf_ip_Underline, 1),
    CharFixed("ulnone", rtf_ip_Underline, 0), CharProp("uld", rtf_ip_UnderlineKind, 3),
    CharProp("uldash", rtf_ip_UnderlineKind, 5), CharProp("uldashd", rtf_ip_UnderlineKind, 9),
    CharProp("uldashdd", rtf_ip_UnderlineKind, 11), CharProp("uldb", rtf_ip_UnderlineKind, 2),
    CharProp("ulldash", rtf_ip_UnderlineKind, 7), CharProp("ulth", rtf_ip_UnderlineKind, 1),
    CharProp("ulthd", rtf_ip_UnderlineKind, 4), CharProp("ulthdash", rtf_ip_UnderlineKind, 6),
    CharProp("ulthdashd", rtf_ip_UnderlineKind, 10),
    CharProp("ulthdashdd", rtf_ip_UnderlineKind, 12),
    CharProp("ulthldash", rtf_ip_UnderlineKind, 8), CharProp("ulc", rtf_ip_UnderlineColor),
    CharProp("fs", rtf_ip_FontSize, 24), CharProp("lang", rtf_ip_Language),
    Prop("deflang", rtf_ip_DefLanguage), CharProp("cf", rtf_ip_Color),
    CharProp("chcbpat", rtf_ip_CharBackColor), CharProp("highlight", rtf_ip_Highlight),
    CharProp("charscalex", rtf_ip_CharScale, 100), CharProp("expndtw", rtf_ip_CharSpacing),
    CharProp("caps", rtf_ip_Caps, 1), CharFixed("sub", rtf_ip_SubSuper, 1),
    CharFixed("super", rtf_ip_SubSuper, 2), CharFixed("nosupersub", rtf_ip_SubSuper, 0),
    CharProp("up", rtf_ip_Up, 6), CharProp("dn", rtf_ip_Down, 6), CharProp("f", rtf_ip_Font),
    Prop("af", rtf_ip_AssocFont), CharProp("v", rtf_ip_Hidden, 1), CharProp("plain", rtf_ip_Plain),
    Prop("deff", rtf_ip_DefFont), Prop("u", rtf_ip_Unicode), Prop("uc", rtf_ip_UnicodeSkip, 1),
    // paragraph formatting
    ParaProp("li", rtf_ip_LeftIndent), ParaProp("ri", rtf_ip_RightIndent),
    ParaProp("fi", rtf_ip_FirstIndent), ParaProp("sb", rtf_ip_SpaceBefore),
    ParaProp("sa", rtf_ip_SpaceAfter), ParaProp("sl", rtf_ip_LineSpacing, 240),
    ParaProp("slmult", rtf_ip_LineSpacingMult, 1), ParaFixed("ql", rtf_ip_Alignment, 0),
    ParaFixed("qr", rtf_ip_Alignment, 1), ParaFixed("qc", rtf_ip_Alignment, 2),
    ParaFixed("qj", rtf_ip_Alignment, 3), ParaFixed("keep", rtf_ip_Keep, 1),
    ParaFixed("keepn", rtf_ip_KeepNext, 1), ParaProp("pagebb", rtf_ip_PageBreakBefore, 1),
    ParaFixed("ltrpar", rtf_ip_Direction, rpbdLeftToRight),
    ParaFixed("rtlpar", rtf_ip_Direction, rpbdRightToLeft), ParaProp("intbl", rtf_ip_InTable, 1),
    ParaProp("itap", rtf_ip_NestingLevel, 1), ParaProp("pard", rtf_ip_ParaDefaults),
    ParaProp("ls", rtf_ip_ListOverride, 1), ParaProp("ilvl", rtf_ip_ListLevel, 1),
    ParaProp("tx", rtf_ip_TabPosition), ParaFixed("tqr", rtf_ip_TabAlign, 1),
    ParaFixed("tqc", rtf_ip_TabAlign, 2), ParaFixed("tqdec", rtf_ip_TabAlign, 3),
    ParaFixed("tldot", rtf_ip_TabLeader, 1), ParaFixed("tlmdot", rtf_ip_TabLeader, 2),
    ParaFixed("tlhyph", rtf_ip_TabLeader, 3), ParaFixed("tlul", rtf_ip_TabLeader, 4),
    ParaFixed("tlth", rtf_ip_TabLeader, 4), ParaFixed("tleq", rtf_ip_TabLeader, 5),
    ParaProp("jclisttab", rtf_ip_ListTab), ParaProp("cbpat", rtf_ip_ParaBackColor),
    ParaProp("cfpat", rtf_ip_PatternColor), ParaProp("shading", rtf_ip_Shading),
    ParaProp("absnoovrlp", rtf_ip_NoOverlap, 1),
    // borders
    Prop("chbrdr", rtf_ip_CharBorder), ParaFixed("brdrl", rtf_ip_ParaBorderSide, 0),
    ParaFixed("brdrt", rtf_ip_ParaBorderSide, 1), ParaFixed("brdrr", rtf_ip_ParaBorderSide, 2),
    ParaFixed("brdrb", rtf_ip_ParaBorderSide, 3), Fixed("trbrdrl", rtf_ip_RowBorderSide, 0),
    Fixed("trbrdrt", rtf_ip_RowBorderSide, 1), Fixed("trbrdrr", rtf_ip_RowBorderSide, 2),
    Fixed("trbrdrb", rtf_ip_RowBorderSide, 3), Fixed("clbrdrl", rtf_ip_CellBorderSide, 0),
    Fixed("clbrdrt", rtf_ip_CellBorderSide, 1), Fixed("clbrdrr", rtf_ip_CellBorderSide, 2),
    Fixed("clbrdrb", rtf_ip_CellBorderSide, 3), Fixed("brdrnone", rtf_ip_BorderStyle, 0),
    Fixed("brdrs", rtf_ip_BorderStyle, 1), Fixed("brdrth", rtf_ip_BorderStyle, 2),
    Fixed("brdrsh", rtf_ip_BorderStyle, 3), Fixed("brdrdb", rtf_ip_BorderStyle, 4),
    Fixed("brdrdot", rtf_ip_BorderStyle, 5), Fixed("brdrdash", rtf_ip_BorderStyle, 6),
    Fixed("brdrhair", rtf_ip_BorderStyle, 7), Fixed("brdrdashsm", rtf_ip_BorderStyle, 8),
    Fixed("brdrdashd", rtf_ip_BorderStyle, 9), Fixed("brdrdashdd", rtf_ip_BorderStyle, 10),
    Fixed("brdrtriple", rtf_ip_BorderStyle, 11), Fixed("brdrtnthsg", rtf_ip_BorderStyle, 12),
    Fixed("brdrthtnsg", rtf_ip_BorderStyle, 13), Fixed("brdrtnthtnsg", rtf_ip_BorderStyle, 14),
    Fixed("brdrtnthmg", rtf_ip_BorderStyle, 15), Fixed("brdrthtnmg", rtf_ip_BorderStyle, 16),
    Fixed("brdrtnthtnmg", rtf_ip_BorderStyle, 17), Fixed("brdrtnthlg", rtf_ip_BorderStyle, 18),
    Fixed("brdrthtnlg", rtf_ip_BorderStyle, 19), Fixed("brdrtnthtnlg", rtf_ip_BorderStyle, 20),
    Fixed("brdrwavy", rtf_ip_BorderStyle, 21), Fixed("brdrwavydb", rtf_ip_BorderStyle, 22),
    Fixed("brdrdashdotstr", rtf_ip_BorderStyle, 23), Fixed("brdremboss", rtf_ip_BorderStyle, 24),
    Fixed("brdrengrave", rtf_ip_BorderStyle, 25), Fixed("brdrinset", rtf_ip_BorderStyle, 26),
    Fixed("brdroutset", rtf_ip_BorderStyle, 27), Prop("brdrw", rtf_ip_BorderWidth, 1),
    Prop("brdrcf", rtf_ip_BorderColor), Prop("brsp", rtf_ip_BorderSpace),
    // sections and the document
    Prop("cols", rtf_ip_Columns, 1), Fixed("sbknone", rtf_ip_SectionBreak, 0),
    Fixed("sbkcol", rtf_ip_SectionBreak, 1), Fixed("sbkeven", rtf_ip_SectionBreak, 2),
    Fixed("sbkodd", rtf_ip_SectionBreak, 3), Fixed("sbkpage", rtf_ip_SectionBreak, 4),
    Prop("pgnx", rtf_ip_PageNumX), Prop("pgny", rtf_ip_PageNumY),
    Fixed("pgndec", rtf_ip_PageNumFormat, 0), Fixed("pgnucrm", rtf_ip_PageNumFormat, 1),
    Fixed("pgnlcrm", rtf_ip_PageNumFormat, 2), Fixed("pgnucltr", rtf_ip_PageNumFormat, 3),
    Fixed("pgnlcltr", rtf_ip_PageNumFormat, 4), Prop("headery", rtf_ip_HeaderY, 720),
    Prop("footery", rtf_ip_FooterY, 720), Prop("sectd", rtf_ip_SectionDefaults),
    Prop("paperw", rtf_ip_PaperWidth, 12240), Prop("paperh", rtf_ip_PaperHeight, 15480),
    Prop("margl", rtf_ip_MarginLeft, 1800), Prop("margr", rtf_ip_MarginRight, 1800),
    Prop("margt", rtf_ip_MarginTop, 1440), Prop("margb", rtf_ip_MarginBottom, 1440),
    Prop("pgnstart", rtf_ip_PageStart, 1), Fixed("facingp", rtf_ip_FacingPages, 1),
    Fixed("margmirror", rtf_ip_MirrorMargins, 1), Fixed("landscape", rtf_ip_Landscape, 1),
    Prop("viewscale", rtf_ip_ViewScale, 100), Prop("viewzk", rtf_ip_ViewZoom),
    // events
    Prop("ansicpg", rtf_ip_CodePage), Prop("page", rtf_ip_Page), Prop("chftn", rtf_ip_FootnoteChar),
    Prop("ftnalt", rtf_ip_EndnoteMark), Prop("cell", rtf_ip_Cell), Prop("nestcell", rtf_ip_Cell),
    Prop("row", rtf_ip_Row), Prop("nestrow", rtf_ip_Row), Prop("sect", rtf_ip_SectionEnd),
    Prop("pnseclvl", rtf_ip_SectionMarker, 1),
    // table rows
    Prop("trowd", rtf_ip_RowDefaults), Fixed("trql", rtf_ip_RowAlign, 0),
    Fixed("trqr", rtf_ip_RowAlign, 1), Fixed("trqc", rtf_ip_RowAlign, 2),
    Prop("trhdr", rtf_ip_RowHeader), Prop("lastrow", rtf_ip_LastRow), Prop("trgaph", rtf_ip_RowGap),
    Prop("trleft", rtf_ip_RowLeft), Prop("trrh", rtf_ip_RowHeight),
    Prop("trpaddl", rtf_ip_RowPaddingLeft), Prop("trpaddt", rtf_ip_RowPaddingTop),
    Prop("trpaddr", rtf_ip_RowPaddingRight), Prop("trpaddb", rtf_ip_RowPaddingBottom),
    Prop("trpaddfl", rtf_ip_RowPaddingUnitLeft), Prop("trpaddft", rtf_ip_RowPaddingUnitTop),
    Prop("trpaddfr", rtf_ip_RowPaddingUnitRight), Prop("trpaddfb", rtf_ip_RowPaddingUnitBottom),
    Prop("trspdl", rtf_ip_RowSpacingLeft), Prop("trspdt", rtf_ip_RowSpacingTop),
    Prop("trspdr", rtf_ip_RowSpacingRight), Prop("trspdb", rtf_ip_RowSpacingBottom),
    Prop("trspdfl", rtf_ip_RowSpacingUnitLeft), Prop("trspdft", rtf_ip_RowSpacingUnitTop),
    Prop("trspdfr", rtf_ip_RowSpacingUnitRight), Prop("trspdfb", rtf_ip_RowSpacingUnitBottom),
    Prop("trwWidth", rtf_ip_RowWidth), Prop("trftsWidth", rtf_ip_RowWidthUnit),
    // table cells
    Fixed("clmgf", rtf_ip_CellHMerge, 1), Fixed("clmrg", rtf_ip_CellHMerge, 2),
    Fixed("clvmgf", rtf_ip_CellVMerge, 1), Fixed("clvmrg", rtf_ip_CellVMerge, 2),
    Prop("clwWidth", rtf_ip_CellWidth), Prop("clftsWidth", rtf_ip_CellWidthUnit),
    Prop("clcbpat", rtf_ip_CellBackColor), Prop("clcbpatraw", rtf_ip_CellBackColor),
    Prop("clcfpat", rtf_ip_CellPatternColor), Prop("clshdng", rtf_ip_CellShading),
    Fixed("clvertalt", rtf_ip_CellVAlign, 0), Fixed("clvertalb", rtf_ip_CellVAlign, 1),
    Fixed("clvertalc", rtf_ip_CellVAlign, 2), Prop("cellx", rtf_ip_CellX),
    Prop("richpanecbw", rtf_ip_EngineCellWidth), Prop("richpanecbh", rtf_ip_EngineCellHeight),
    Prop("richpanetbw", rtf_ip_EngineTableWidth),
    // pictures
    Fixed("emfblip", rtf_ip_PicType, 0), Fixed("pngblip", rtf_ip_PicType, 1),
    Fixed("jpegblip", rtf_ip_PicType, 2), Fixed("macpict", rtf_ip_PicType, 3),
    Fixed("pmmetafile", rtf_ip_PicType, 4), Prop("wmetafile", rtf_ip_Wmetafile, 1),
    Prop("dibitmap", rtf_ip_Dibitmap), Fixed("wbitmap", rtf_ip_PicType, 7),
    Prop("picw", rtf_ip_PicWidth), Prop("pich", rtf_ip_PicHeight),
    Prop("picwgoal", rtf_ip_PicGoalWidth), Prop("pichgoal", rtf_ip_PicGoalHeight),
    Prop("picscalex", rtf_ip_PicScaleX, 100), Prop("picscaley", rtf_ip_PicScaleY, 100),
    Prop("wbmbitspixel", rtf_ip_BitsPerPixel, 1), Prop("wbmplanes", rtf_ip_Planes, 1),
    Prop("wbmwidthbytes", rtf_ip_WidthBytes), Prop("picbmp", rtf_ip_PicBmp, 1),
    // font, colour and style tables
    Fixed("fnil", rtf_ip_FontFamily, 0), Fixed("froman", rtf_ip_FontFamily, 1),
    Fixed("fswiss", rtf_ip_FontFamily, 2), Fixed("fmodern", rtf_ip_FontFamily, 3),
    Fixed("fscript", rtf_ip_FontFamily, 4), Fixed("fdecor", rtf_ip_FontFamily, 5),
    Fixed("ftech", rtf_ip_FontFamily, 6), Fixed("fbidi", rtf_ip_FontFamily, 7),
    Prop("fcharset", rtf_ip_FontCharset), Prop("red", rtf_ip_Red), Prop("green", rtf_ip_Green),
    Prop("blue", rtf_ip_Blue), Prop("s", rtf_ip_Style), Prop("cs", rtf_ip_CharStyle),
    Prop("ds", rtf_ip_SectionStyle), Prop("sbasedon", rtf_ip_BasedOn),
    Prop("snext", rtf_ip_NextStyle), Prop("additive", rtf_ip_Additive, 1),
    Prop("shidden", rtf_ip_StyleHidden, 1),
    // old-style list markers
    Prop("pnlvl", rtf_ip_PnLevel), Fixed("pnlvlbody", rtf_ip_PnLevel, 10),
    Fixed("pnlvlblt", rtf_ip_PnLevel, 11), Prop("pnhang", rtf_ip_PnHang, 1),
    Fixed("pndec", rtf_ip_PnType, 1), Fixed("pnlcltr", rtf_ip_PnType, 2),
    Fixed("pnucltr", rtf_ip_PnType, 3), Fixed("pnlcrm", rtf_ip_PnType, 4),
    Fixed("pnucrm", rtf_ip_PnType, 5), Prop("pnuldash", rtf_ip_PnUnderline, 1),
    Prop("pnuldashd", rtf_ip_PnUnderline, 1), Prop("pnuldashdd", rtf_ip_PnUnderline, 1),
    Prop("pnulhair", rtf_ip_PnUnderline, 1), Prop("pnulth", rtf_ip_PnUnderline, 1),
    Prop("pnulwave", rtf_ip_PnUnderline, 1), Prop("pnul", rtf_ip_PnUnderline, 1),
    Prop("pnuld", rtf_ip_PnUnderline, 1), Prop("pnuldb", rtf_ip_PnUnderline, 1),
    Prop("pnulw", rtf_ip_PnUnderline, 1), Fixed("pnulnone", rtf_ip_PnUnderline, 0),
    Prop("pnb", rtf_ip_PnBold, 1), Prop("pni", rtf_ip_PnItalic, 1),
    Prop("pnstrike", rtf_ip_PnStrike, 1), Prop("pncf", rtf_ip_PnColor), Prop("pnf", rtf_ip_PnFont),
    Prop("pnfs", rtf_ip_PnFontSize, 24), Prop("pnindent", rtf_ip_PnIndent),
    Prop("pnsp", rtf_ip_PnSpace), Fixed("pnqc", rtf_ip_PnAlign, 2),
    Fixed("pnql", rtf_ip_PnAlign, 0), Fixed("pnqr", rtf_ip_PnAlign, 1),
    Prop("pnstart", rtf_ip_PnStart, 1),
    // Word 97 lists
    Prop("listid", rtf_ip_ListId), Prop("listsimple", rtf_ip_ListSimple, 1),
    Prop("levelstartat", rtf_ip_LevelStartAt, 1), Prop("levelnfc", rtf_ip_LevelNfc),
    Prop("leveljc", rtf_ip_LevelJc), Prop("levelold", rtf_ip_LevelOld, 1),
    Prop("levelindent", rtf_ip_LevelIndent), Prop("levelspace", rtf_ip_LevelSpace),
    Prop("levelfollow", rtf_ip_LevelFollow), Prop("levellegal", rtf_ip_LevelLegal, 1),
    Prop("levelnorestart", rtf_ip_LevelNoRestart, 1),
    Prop("listoverridecount", rtf_ip_OverrideCount),
    Prop("listoverridestartat", rtf_ip_OverrideStartAt, 1),
    // specials
    Special("bin", rtf_is_Bin), Special("*", rtf_is_SkipDestination), Special("'", rtf_is_Hex)};

// Compares by character code, so case counts ("trwWidth" is not "trwwidth") and a prefix comes
// before its longer forms, as "b" before "bin". Symbols take their place by code too: "'" and "*"
// sort before the letters, "{" and "~" after them. The search in RPRTFFindKeyword must use this
// same order.
constexpr bool KeywordLess(const TRPRTFsymbol& a, const TRPRTFsymbol& b) {
    return a.Keyword < b.Keyword;
}

// A lambda called on the spot, so that the sorting is done by the compiler and the result is a
// constant. The entries keep views of string literals, which last as long as the program, so
// copying and moving them leaves the keywords valid.
constexpr auto kKeywords = [] {
    // The size is taken from kUnsorted, so the copy below fits exactly and leaves no blank entry
    // to be sorted to the front.
    std::array<TRPRTFsymbol, std::size(kUnsorted)> table{};
    std::copy(std::begin(kUnsorted), std::end(kUnsorted), table.begin());
    // std::sort does not keep the order of equal elements, so with a keyword listed twice it would
    // be open which entry a lookup finds. The check for duplicates below rules that out.
    std::sort(table.begin(), table.end(), KeywordLess);
    return table;
}();

// 8 characters and 2 line-break symbols, 10 special characters, 58
// destinations, 293 properties and 3 specials, each keyword once.
static_assert(kKeywords.size() == 374);
// Looks for a neighbour pair that is not strictly rising. In a sorted table equal keywords stand
// side by side, so comparing neighbours is enough to find any duplicate: a second "cell" entry
// would stop the build here.
static_assert(std::adjacent_find(kKeywords.begin(), kKeywords.end(),
                                 [](const TRPRTFsymbol& a, const TRPRTFsymbol& b) {
                                     return !(a.Keyword < b.Keyword);
                                 }) == kKeywords.end(),
              "the keyword table must be sorted without duplicates");

} // namespace

// Expects the bare keyword, without the backslash and without the parameter: "fs" is found, "fs24"
// is not. An unknown or empty keyword gives nullptr, which the caller must check. A pointer that
// is returned refers to the constant table, so it stays valid and must not be freed.
const TRPRTFsymbol* RPRTFFindKeyword(std::string_view Keyword) {
    // Finds the first entry that is not less than the key, in at most 9 comparisons for 374
    // entries. The lambda compares an entry with a plain string_view, so no symbol has to be made
    // up for the key.
    auto it = std::lower_bound(
        kKeywords.begin(), kKeywords.end(), Keyword,
        [](const TRPRTFsymbol& entry, std::string_view key) { return entry.Keyword < key; });
    // The entry found may only be the next larger one: "ull" stops at "ulldash", so equality has
    // to be tested. The test for the end comes first, because a key greater than the last entry
    // leaves nothing to dereference.
    return it != kKeywords.end() && it->Keyword == Keyword ? &*it : nullptr;
}

// Gives a read-only view of the table without copying it. The entries come in sorted order, not in
// the subject groups of kUnsorted, and the view stays valid for the whole run of the program.
std::span<const TRPRTFsymbol> RPRTFKeywordTable() {
    return kKeywords;
}

} // namespace richtext
