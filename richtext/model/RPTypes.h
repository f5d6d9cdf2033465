// The enumerations, option sets and values the whole rich-text engine uses,
// and the small text helpers of styles (CSS strings).
#pragma once

#include "platform/gui/Colors.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"

namespace richtext {

using gui::TColor;

class TRPStyle;
class IRPFormattedData;
struct TRPScreenDeviceInfo;

enum TRPSaveFormat { rpsfText, rpsfHTML, rpsfRTF, rpsfRPF };
enum TRPLoadFormat { rplfText, rplfHTML, rplfRTF, rplfRPF, rplfURL, rplfOther };
enum TRPRTFSaveArea {
    rp_rtfs_TextStyle,
    rp_rtfs_ParaStyle,
    rp_rtfs_CellProps,
    rp_rtfs_RowProps,
    rp_rtfs_Doc
};
enum TRPHTMLSaveArea { rp_thms_Head, rp_thms_BodyAttribute, rp_thms_Body, rp_thms_End };
enum TRPReaderUnicode { rpruMixed, rpruNoUnicode, rpruOnlyUnicode };
enum TRPReaderStyleMode { rprsUseSpecified, rprsUseClosest, rprsAddIfNeeded };
enum TRPFReaderStyleMode { rpf_sIgnore, rpf_sInsertMap, rpf_sInsertMerge };
enum TRPColorMode {
    rpcmColor,
    rpcmPrinterColor,
    rpcmGrayScale,
    rpcmBlackAndWhite,
    rpcmBlackOnWhite
};
enum TRPItemBackgroundStyle { rpbsColor, rpbsStretched, rpbsTiled, rpbsCentered };
enum TRPTextDrawState {
    rptsSelected,
    rptsHover,
    rptsItemStart,
    rptsItemEnd,
    rptsDrawItemStart,
    rptsDrawItemEnd,
    rptsControlFocused,
    rptsSpecialCharacters
};
using TRPTextDrawStates = rtl::TSet<TRPTextDrawState, 8>;
enum TRPPageBreakType { rppbSoftPageBreak, rppbPageBreak };
enum TRPVAlign { rpvaBaseline, rpvaMiddle, rpvaAbsTop, rpvaAbsBottom, rpvaAbsMiddle };
enum TRPSeqType {
    rpseqDecimal,
    rpseqLowerAlpha,
    rpseqUpperAlpha,
    rpseqLowerRoman,
    rpseqUpperRoman
};
enum TRPFOption {
    rpfoSavePicturesBody,
    rpfoSaveControlsBody,
    rpfoIgnoreUnknownPicFmt,
    rpfoIgnoreUnknownCtrls,
    rpfoConvUnknownStylesToZero,
    rpfoConvLargeImageIdxToZero,
    rpfoSaveBinary,
    rpfoUseStyleNames,
    rpfoSaveBack,
    rpfoLoadBack,
    rpfoSaveTextStyles,
    rpfoSaveParaStyles,
    rpfoSaveLayout,
    rpfoLoadLayout,
    rpfoSaveDocProperties,
    rpfoLoadDocProperties
};
using TRPFOptions = rtl::TSet<TRPFOption, 16>;
enum TRPLongOperation { rploLoading, rploConverting };
enum TRPProgressStage { rppstgStarting, rppstgRunning, rppstgEnding };
enum TRPControlAction {
    rpcaAfterRPFLoad,
    rpcaDestroy,
    rpcaMoveToUndoList,
    rpcaMoveFromUndoList,
    rpcaDestroyInUndoList,
    rpcaBeforeRPFSave,
    rpcaAfterRPFSave
};
enum TRPItemAction {
    rpiaInserting,
    rpiaInserted,
    rpiaTextModifying,
    rpiaDestroying,
    rpiaMovingToUndoList
};
enum TRPSaveOption {
    rpsoOverrideImages,
    rpsoFirstOnly,
    rpsoMiddleOnly,
    rpsoLastOnly,
    rpsoDefault0Style,
    rpsoNoHypertextImageBorders,
    rpsoImageSizes,
    rpsoForceNonTextCSS,
    rpsoUseCheckpointsNames,
    rpsoMarkersAsText,
    rpsoInlineCSS,
    rpsoNoDefCSSStyle,
    rpsoUseItemImageFileNames,
    rpsoXHTML,
    rpsoUTF8
};
using TRPSaveOptions = rtl::TSet<TRPSaveOption, 16>;
enum TRPRTFOption {
    rprtfSaveStyleSheet,
    rprtfDuplicateUnicode,
    rprtfSaveEMFAsWMF,
    rprtfSaveJpegAsJpeg,
    rprtfSaveBitmapDefault,
    rprtfSaveEMFDefault,
    rprtfSavePicturesBinary,
    rprtfPNGInsteadOfBitmap,
    rprtfSaveDocParameters
};
using TRPRTFOptions = rtl::TSet<TRPRTFOption, 16>;
enum TRPUnits { rpuInches, rpuCentimeters, rpuMillimeters, rpuPicas, rpuPixels, rpuPoints };

enum TRPSelectionMode { rpsmChar, rpsmWord, rpsmParagraph };
enum TRPSelectionStyle { rpssItems, rpssLines };
enum TRPFieldHighlightType { rpfhNever, rpfhCurrent, rpfhAlways };
using TRPCodePage = int32_t;

// Text style enumerations.
enum TRPBiDiMode { rpbdUnspecified, rpbdLeftToRight, rpbdRightToLeft };
enum TRPUnderlineType {
    rputNormal,
    rputThick,
    rputDouble,
    rputDotted,
    rputThickDotted,
    rputDashed,
    rputThickDashed,
    rputLongDashed,
    rputThickLongDashed,
    rputDashDotted,
    rputThickDashDotted,
    rputDashDotDotted,
    rputThickDashDotDotted
};
enum TRPHoverEffect { rpheUnderline };
using TRPHoverEffects = rtl::TSet<TRPHoverEffect, 1>;
enum TRPFontStyleEx { rpfsOverline, rpfsAllCaps };
using TRPFontStyles = rtl::TSet<TRPFontStyleEx, 2>;
enum TRPProtectOption {
    rpprStyleProtect,
    rpprStyleSplitProtect,
    rpprModifyProtect,
    rpprDeleteProtect,
    rpprConcateProtect,
    rpprRPFInsertProtect,
    rpprDoNotAutoSwitch,
    rpprParaStartProtect,
    rpprSticking,
    rpprSticking2,
    rpprSticking3,
    rpprStickToTop,
    rpprStickToBottom
};
using TRPProtectOptions = rtl::TSet<TRPProtectOption, 13>;
enum TRPTextOption { rpteoHTMLCode, rpteoRTFCode };
using TRPTextOptions = rtl::TSet<TRPTextOption, 2>;
enum TRPSubSuperScriptType { rpsssNormal, rpsssSubscript, rpsssSuperScript };
enum TRPFontInfoProperty {
    rpfiFontName,
    rpfiSize,
    rpfiCharset,
    rpfiUnicode,
    rpfiBold,
    rpfiItalic,
    rpfiUnderline,
    rpfiStrikeout,
    rpfiOverline,
    rpfiAllCaps,
    rpfiSubSuperScriptType,
    rpfiVShift,
    rpfiColor,
    rpfiBackColor,
    rpfiJump,
    rpfiHoverBackColor,
    rpfiHoverColor,
    rpfiHoverUnderline,
    rpfiJumpCursor,
    rpfiNextStyleNo,
    rpfiProtection,
    rpfiCharScale,
    rpfiBaseStyleNo,
    rpfiBiDiMode,
    rpfiCharSpacing,
    rpfiHTMLCode,
    rpfiRTFCode,
    rpfiUnderlineType,
    rpfiUnderlineColor,
    rpfiHoverUnderlineColor,
    rpfiCustom
};
using TRPFontInfoProperties = rtl::TSet<TRPFontInfoProperty, 32>;
inline const TRPFontInfoProperties RPAllFontInfoProperties =
    TRPFontInfoProperties::FromMask(0x7FFFFFFF);

// Paragraph style enumerations.
enum TRPAlignment { rpaLeft, rpaRight, rpaCenter, rpaJustify };
enum TRPLineSpacingType { rplsPercent, rplsSpaceBetween };
enum TRPParaOption {
    rppaoNoWrap,
    rppaoReadOnly,
    rppaoStyleProtect,
    rppaoDoNotWantReturns,
    rppaoKeepLinesTogether,
    rppaoKeepWithNext,
    rppaoWidowOrphanControl
};
using TRPParaOptions = rtl::TSet<TRPParaOption, 7>;
enum TRPParaInfoProperty {
    rppiFirstIndent,
    rppiLeftIndent,
    rppiRightIndent,
    rppiSpaceBefore,
    rppiSpaceAfter,
    rppiAlignment,
    rppiNextParaNo,
    rppiDefStyleNo,
    rppiLineSpacing,
    rppiLineSpacingType,
    rppiBackground_Color,
    rppiBackground_BO_Left,
    rppiBackground_BO_Top,
    rppiBackground_BO_Right,
    rppiBackground_BO_Bottom,
    rppiBorder_Color,
    rppiBorder_Style,
    rppiBorder_Width,
    rppiBorder_InternalWidth,
    rppiBorder_BO_Left,
    rppiBorder_BO_Top,
    rppiBorder_BO_Right,
    rppiBorder_BO_Bottom,
    rppiBorder_Vis_Left,
    rppiBorder_Vis_Top,
    rppiBorder_Vis_Right,
    rppiBorder_Vis_Bottom,
    rppiNoWrap,
    rppiReadOnly,
    rppiStyleProtect,
    rppiDoNotWantReturns,
    rppiKeepLinesTogether,
    rppiKeepWithNext,
    rppiTabs,
    rppiBiDiMode,
    rppiCustom
};
using TRPParaInfoProperties = rtl::TSet<TRPParaInfoProperty, 40>;
// The stored halves of the set: ordinals 0-26 and 27-34 (rppiCustom
// belongs to neither); values of these types hold only their own ordinals.
using TRPParaInfoProperties1 = TRPParaInfoProperties;
using TRPParaInfoProperties2 = TRPParaInfoProperties;
inline const TRPParaInfoProperties RPAllParaInfoProperties =
    TRPParaInfoProperties::FromMask(0xFFFFFFFFFull);
inline const TRPParaInfoProperties RPParaInfoProperties1Mask =
    TRPParaInfoProperties::FromMask(0x7FFFFFFull);
inline const TRPParaInfoProperties RPParaInfoProperties2Mask =
    TRPParaInfoProperties::FromMask(0x7F8000000ull);

// Borders and tab stops.
enum TRPBorderStyle { rpbNone, rpbSingle, rpbDouble, rpbTriple, rpbThickInside, rpbThickOutside };
enum TRPTabAlign { rptaLeft, rptaRight, rptaCenter };

// List styles.
enum TRPListType {
    rplstBullet,
    rplstPicture,
    rplstImageList,
    rplstDecimal,
    rplstLowerAlpha,
    rplstUpperAlpha,
    rplstLowerRoman,
    rplstUpperRoman,
    rplstImageListCounter,
    rplstUnicodeBullet
};
enum TRPMarkerAlignment { rpmaLeft, rpmaRight, rpmaCenter };
enum TRPListLevelOption { rploContinuous, rploLevelReset, rploLegalStyleNumbering };
using TRPListLevelOptions = rtl::TSet<TRPListLevelOption, 3>;

// The kinds of special characters the view can show.
enum TRPSpecialCharacter { rpscSpace, rpscNBSP, rpscSoftHyphen, rpscParagraph };
using TRPSpecialCharacters = rtl::TSet<TRPSpecialCharacter, 4>;

// Options of the style sheet's CSS.
enum TRPSaveCSSOption {
    rpcssUseBaseStyles,
    rpcssOmitParaLeftAlignment,
    rpcssNoDefaultStyle,
    rpcssUTF8,
    rpcssSkipTextStyle0
};
using TRPSaveCSSOptions = rtl::TSet<TRPSaveCSSOption, 5>;

using rtl::opInsert;
using rtl::opRemove;
using rtl::TOperation;

using TRPStyleTemplateId = int32_t;
using TCursor = int16_t;

// ---- engine-wide values ----

// Comparisons include StyleName (off), and styles appended by merging or
// find-or-add lose Standard (on).
extern bool RPCompareStyleNames;
extern bool RPResetStandardFlag;
// List styles leave their list ids out of streams (off).
extern bool RPDontStoreListIDs;
// The special characters shown when the view draws them (all).
extern TRPSpecialCharacters RPVisibleSpecialChars;

// Ids of lists and style templates, 1 to 2147483646, from one generator
// seeded from the system; tests seed it to get repeatable ids.
int32_t RPNewStyleId();
void RPSeedStyleIds(uint32_t Seed);

// The cursors the style sheet registers in the platform's cursor table
// (gui/Cursors.h), so that a control shows them by number: the jump cursor
// (the system's pointing hand) and the flip arrow for selecting whole lines.
constexpr TCursor crJump = 101;
constexpr TCursor crRPFlipArrow = 106;
void RPRegisterStyleCursors();

// Writers of every CSS and HTML writer: the bytes of S; S and CR LF; S and,
// when Multiline, CR LF.
void RPStreamWrite(rtl::TStream& Stream, std::string_view S);
void RPStreamWriteLn(rtl::TStream& Stream, std::string_view S);
void RPWriteCSSPart(rtl::TStream& Stream, std::string_view S, bool Multiline);
// A CSS string literal in single quotes with everything that could end it,
// the comment or the enclosing HTML element escaped; a text made safe for
// a CSS comment ("*/" and "</" removed).
std::string RPCSSString(std::string_view S);
std::string RPCSSCommentText(std::string_view S);

} // namespace richtext
