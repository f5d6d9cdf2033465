// The vocabulary of the RTF reader: one record per control word it knows,
// what kind of word it is, the parameter it takes when none (or always) is
// given, and the action it starts. The table is sorted by keyword when the
// program is built, and lookups are ordinal, case-sensitive binary searches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace richtext {

enum TRPRTFKeywordKind : uint8_t {
    rtf_kwd_Char,        // a character given to the destination
    rtf_kwd_SpecialChar, // a typographic character with an 8-bit and a UTF-16 code
    rtf_kwd_Destination, // changes where the group's characters go
    rtf_kwd_Property,    // changes the reader state or the current table entry
    rtf_kwd_Special      // "bin", "*" and "'"
};

// What a property keyword changes: text in the normal destination is flushed
// before a change of character formatting.
enum TRPRTFAffects : uint8_t { rtf_af_None, rtf_af_Char, rtf_af_Para };

enum TRPRTFDestinationAction : int32_t {
    rtf_id_Skip,
    rtf_id_Object,
    rtf_id_ObjData,
    rtf_id_Result,
    rtf_id_ShapePicture,
    rtf_id_NonShapePicture,
    rtf_id_NestTableProps,
    rtf_id_ColorTable,
    rtf_id_FontTable,
    rtf_id_StyleSheet,
    rtf_id_Header,
    rtf_id_Footer,
    rtf_id_Footnote,
    rtf_id_Picture,
    rtf_id_BookmarkStart,
    rtf_id_Field,
    rtf_id_FieldInstruction,
    rtf_id_FieldResult,
    rtf_id_Marker,
    rtf_id_MarkerTextAfter,
    rtf_id_MarkerTextBefore,
    rtf_id_ListTable,
    rtf_id_List,
    rtf_id_ListName,
    rtf_id_ListLevel,
    rtf_id_LevelText,
    rtf_id_LevelNumbers,
    rtf_id_OverrideTable,
    rtf_id_Override,
    rtf_id_OverrideLevel
};

enum TRPRTFPropertyAction : int32_t {
    // character formatting
    rtf_ip_Bold,
    rtf_ip_Italic,
    rtf_ip_Strike,
    rtf_ip_Underline,
    rtf_ip_UnderlineKind,
    rtf_ip_UnderlineColor,
    rtf_ip_CharScale,
    rtf_ip_CharSpacing,
    rtf_ip_Language,
    rtf_ip_Up,
    rtf_ip_Down,
    rtf_ip_SubSuper,
    rtf_ip_Caps,
    rtf_ip_FontSize,
    rtf_ip_Color,
    rtf_ip_CharBackColor,
    rtf_ip_Highlight,
    rtf_ip_Hidden,
    rtf_ip_Font,
    rtf_ip_AssocFont,
    rtf_ip_Plain,
    rtf_ip_DefFont,
    rtf_ip_DefLanguage,
    // paragraph formatting
    rtf_ip_LeftIndent,
    rtf_ip_RightIndent,
    rtf_ip_FirstIndent,
    rtf_ip_SpaceBefore,
    rtf_ip_SpaceAfter,
    rtf_ip_LineSpacing,
    rtf_ip_LineSpacingMult,
    rtf_ip_Alignment,
    rtf_ip_Keep,
    rtf_ip_KeepNext,
    rtf_ip_PageBreakBefore,
    rtf_ip_Direction,
    rtf_ip_InTable,
    rtf_ip_NestingLevel,
    rtf_ip_ParaDefaults,
    rtf_ip_ListOverride,
    rtf_ip_ListLevel,
    rtf_ip_TabPosition,
    rtf_ip_TabAlign,
    rtf_ip_TabLeader,
    rtf_ip_ListTab,
    rtf_ip_CharBorder,
    rtf_ip_ParaBorderSide,
    rtf_ip_RowBorderSide,
    rtf_ip_CellBorderSide,
    rtf_ip_BorderStyle,
    rtf_ip_BorderWidth,
    rtf_ip_BorderColor,
    rtf_ip_BorderSpace,
    rtf_ip_ParaBackColor,
    rtf_ip_PatternColor,
    rtf_ip_Shading,
    rtf_ip_NoOverlap,
    // sections and the document
    rtf_ip_Columns,
    rtf_ip_SectionBreak,
    rtf_ip_PageNumX,
    rtf_ip_PageNumY,
    rtf_ip_PageNumFormat,
    rtf_ip_HeaderY,
    rtf_ip_FooterY,
    rtf_ip_SectionDefaults,
    rtf_ip_PaperWidth,
    rtf_ip_PaperHeight,
    rtf_ip_MarginLeft,
    rtf_ip_MarginRight,
    rtf_ip_MarginTop,
    rtf_ip_MarginBottom,
    rtf_ip_PageStart,
    rtf_ip_FacingPages,
    rtf_ip_MirrorMargins,
    rtf_ip_Landscape,
    rtf_ip_ViewScale,
    rtf_ip_ViewZoom,
    // reader events and text
    rtf_ip_CodePage,
    rtf_ip_Unicode,
    rtf_ip_UnicodeSkip,
    rtf_ip_Page,
    rtf_ip_FootnoteChar,
    rtf_ip_EndnoteMark,
    rtf_ip_Cell,
    rtf_ip_Row,
    rtf_ip_SectionEnd,
    rtf_ip_SectionMarker,
    // table rows and cells
    rtf_ip_RowDefaults,
    rtf_ip_RowAlign,
    rtf_ip_RowHeader,
    rtf_ip_LastRow,
    rtf_ip_RowGap,
    rtf_ip_RowLeft,
    rtf_ip_RowHeight,
    // four sides in a row each: left, top, right, bottom
    rtf_ip_RowPaddingLeft,
    rtf_ip_RowPaddingTop,
    rtf_ip_RowPaddingRight,
    rtf_ip_RowPaddingBottom,
    rtf_ip_RowPaddingUnitLeft,
    rtf_ip_RowPaddingUnitTop,
    rtf_ip_RowPaddingUnitRight,
    rtf_ip_RowPaddingUnitBottom,
    rtf_ip_RowSpacingLeft,
    rtf_ip_RowSpacingTop,
    rtf_ip_RowSpacingRight,
    rtf_ip_RowSpacingBottom,
    rtf_ip_RowSpacingUnitLeft,
    rtf_ip_RowSpacingUnitTop,
    rtf_ip_RowSpacingUnitRight,
    rtf_ip_RowSpacingUnitBottom,
    rtf_ip_RowWidth,
    rtf_ip_RowWidthUnit,
    rtf_ip_CellHMerge,
    rtf_ip_CellVMerge,
    rtf_ip_CellWidth,
    rtf_ip_CellWidthUnit,
    rtf_ip_CellBackColor,
    rtf_ip_CellPatternColor,
    rtf_ip_CellShading,
    rtf_ip_CellVAlign,
    rtf_ip_CellX,
    rtf_ip_EngineCellWidth,
    rtf_ip_EngineCellHeight,
    rtf_ip_EngineTableWidth,
    // pictures and objects
    rtf_ip_PicType,
    rtf_ip_Wmetafile,
    rtf_ip_Dibitmap,
    rtf_ip_PicWidth,
    rtf_ip_PicHeight,
    rtf_ip_PicGoalWidth,
    rtf_ip_PicGoalHeight,
    rtf_ip_PicScaleX,
    rtf_ip_PicScaleY,
    rtf_ip_BitsPerPixel,
    rtf_ip_Planes,
    rtf_ip_WidthBytes,
    rtf_ip_PicBmp,
    rtf_ip_ObjType,
    rtf_ip_ObjWidth,
    rtf_ip_ObjHeight,
    // font, colour and style tables
    rtf_ip_FontFamily,
    rtf_ip_FontCharset,
    rtf_ip_Red,
    rtf_ip_Green,
    rtf_ip_Blue,
    rtf_ip_Style,
    rtf_ip_CharStyle,
    rtf_ip_SectionStyle,
    rtf_ip_BasedOn,
    rtf_ip_NextStyle,
    rtf_ip_Additive,
    rtf_ip_StyleHidden,
    // old-style list markers
    rtf_ip_PnLevel,
    rtf_ip_PnHang,
    rtf_ip_PnType,
    rtf_ip_PnBold,
    rtf_ip_PnItalic,
    rtf_ip_PnUnderline,
    rtf_ip_PnStrike,
    rtf_ip_PnColor,
    rtf_ip_PnFont,
    rtf_ip_PnFontSize,
    rtf_ip_PnIndent,
    rtf_ip_PnSpace,
    rtf_ip_PnAlign,
    rtf_ip_PnStart,
    // Word 97 lists
    rtf_ip_ListId,
    rtf_ip_ListSimple,
    rtf_ip_LevelStartAt,
    rtf_ip_LevelNfc,
    rtf_ip_LevelJc,
    rtf_ip_LevelOld,
    rtf_ip_LevelIndent,
    rtf_ip_LevelSpace,
    rtf_ip_LevelFollow,
    rtf_ip_LevelLegal,
    rtf_ip_LevelNoRestart,
    rtf_ip_OverrideCount,
    rtf_ip_OverrideStartAt
};

enum TRPRTFSpecialAction : int32_t { rtf_is_Bin, rtf_is_SkipDestination, rtf_is_Hex };

struct TRPRTFsymbol {
    std::string_view Keyword;
    // The parameter when none is given (or always, with UseDefault); for
    // special characters the UTF-16 code.
    int32_t DefaultValue;
    bool UseDefault;
    TRPRTFKeywordKind Kind;
    // The 8-bit character code (kinds 0 and 1) or the action of the kind.
    int32_t Index;
    TRPRTFAffects Affects;
};

// The record of a control word, nullptr when the reader does not know it.
const TRPRTFsymbol* RPRTFFindKeyword(std::string_view Keyword);
// Every record, sorted by keyword.
std::span<const TRPRTFsymbol> RPRTFKeywordTable();

} // namespace richtext
