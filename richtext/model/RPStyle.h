// The style sheet unit: the enumerations and option sets the whole engine
// uses; the styles (text, paragraph and list styles with their borders,
// backgrounds, tab stops and list levels) with their comparisons,
// similarity, CSS, RTF and HTML forms and the drawing of text; style
// templates with parent chains; and the style sheet component `TRPStyle`
// with its collections, colours, cursors and drawing hooks. Collections own
// their styles; items refer to them by index, and an index outside a text
// or paragraph collection reaches a substitute style instead of failing.
// Styles travel in the tagged property form of the platform (first byte 14
// for a collection), writing only what differs from the defaults.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"
#include "richtext/model/RPClasses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// ---- stored properties ----

// The stored properties of a class (name, default, how they are written,
// read and copied); defined inside this unit.
class TRPPropertyTable;

// An object whose stored properties a table describes.
class IRPStoredProperties {
public:
    virtual const TRPPropertyTable& GetPropertyTable() const = 0;

protected:
    ~IRPStoredProperties() = default;
};

// A style collection in the property form: the byte 14, each style with
// the properties that differ from their defaults, the end byte.
void RPWriteStyleCollection(rtl::TStream& Stream, const rtl::TCollection& Collection);
// Replaces the collection's items by those of the stream. Raises EReadError
// when the data does not begin with 14 or is malformed; answers True when
// properties of unknown names were skipped.
bool RPReadStyleCollection(rtl::TStream& Stream, rtl::TCollection& Collection);

// ---- base classes ----

// The base of every style.
class TCustomRPInfo : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t BaseStyleNo = -1;
    std::string StyleName;
    bool Standard = true;
    TRPStyleTemplateId StyleTemplateId = -1;

    // Copies StyleName, BaseStyleNo, Standard and StyleTemplateId from
    // another style; other sources go to the platform's assignment.
    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return StyleName; }

    // The comparisons each style kind provides.
    virtual bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                              bool IgnoreID) const;
    // Equality used by merging: this style comes from the collection merged
    // in, Value from the receiving one; Mapping holds the target index of
    // every source style before this one.
    virtual bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const;
    virtual int32_t GetSimilarity(const TCustomRPInfo& Value) const;

    // What a style kind adds to merging. A style that takes its target for
    // itself (a numbered list) keeps other sources from reusing it.
    virtual bool TakesMergeTarget() const { return false; }
    // Groups targets for the search of the most similar one: the lowest
    // group that has members is searched.
    virtual int32_t MergeSearchGroup(const TCustomRPInfo& /*target*/) const { return 0; }
    // Called on an appended copy with the style it was copied from.
    virtual void TakeIdentityFrom(const TCustomRPInfo& /*source*/) {}
    // Renumbers the appended copy's references to other styles.
    virtual void RenumberReferences(const TRPIntegerList& /*mapping*/,
                                    const TRPIntegerList* /*textMapping*/) {}

    // A style reference through a mapping: negative references stay, those
    // outside the mapping become -1 (none).
    static int32_t MapReference(int32_t reference, const TRPIntegerList& mapping);

    const TRPPropertyTable& GetPropertyTable() const override;
};

// A collection of styles of one kind, owned by the style sheet.
class TCustomRPInfos : public rtl::TCollection {
public:
    TCustomRPInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);

    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TCustomRPInfo* GetInfo(int32_t index) const; // EListError outside the collection

    // Merges Source (a collection of the same kind) into this one. Mode 0
    // reuses equal styles and appends the others, mode 1 maps to the most
    // similar style, mode 2 appends all. Mapping receives the target index
    // of every source style (0 when there is no target at all).
    void MergeCollection(const TCustomRPInfos& Source, int32_t Mode, TRPIntegerList& Mapping,
                         const TRPIntegerList* TextMapping);

protected:
    // To a string list: every StyleName in order.
    void AssignTo(rtl::TPersistent& Dest) const override;
    // The owner as a style sheet; the platform's class-cast error when the
    // owner is something else.
    TRPStyle& OwnerSheet() const;

private:
    int32_t FindEqualMapped(const TCustomRPInfo& source, int32_t sourceIndex,
                            const TRPIntegerList& mapping, const std::vector<bool>& taken) const;
    int32_t FindMostSimilar(const TCustomRPInfo& source) const;

    rtl::TPersistent* owner_;
};

// ---- four-sided values, borders, backgrounds and tab stops ----

class TRPRect : public rtl::TPersistent {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    void Assign(const rtl::TPersistent& Source) override;
    void AssignSelectedSides(const TRPRect& Source, bool ALeft, bool ATop, bool ARight,
                             bool ABottom);
    void SetAll(int32_t Value);
    gui::TRect AssignToRect() const { return {Left, Top, Right, Bottom}; }
    // Raises each side of Rect to at least this object's value.
    void ExtendRect(gui::TRect& Rect) const;
    // Moves the sides of Rect outwards by the four values (scaled from
    // screen to device pixels).
    void InflateRect(gui::TRect& Rect) const;
    void InflateRectScaled(gui::TRect& Rect, const TRPScreenDeviceInfo& ScreenDevice) const;
    bool IsEqual(const TRPRect& Value) const;
    bool IsEqualExcept(const TRPRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                       bool IgnoreBottom) const;
    int32_t GetSimilarity(const TRPRect& Value, int32_t Weight) const;
};

class TRPBooleanRect : public rtl::TPersistent {
public:
    explicit TRPBooleanRect(bool Value = true) { SetAll(Value); }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool Top = true;
    bool Left = true;
    bool Right = true;
    bool Bottom = true;

    void Assign(const rtl::TPersistent& Source) override;
    void SetAll(bool Value) { Top = Left = Right = Bottom = Value; }
    void SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom);
    void AssignSelectedSides(const TRPBooleanRect& Source, bool ALeft, bool ATop, bool ARight,
                             bool ABottom);
    bool IsEqual(const TRPBooleanRect& Value) const;
    bool IsEqualToValues(bool ALeft, bool ATop, bool ARight, bool ABottom) const;
    bool IsAllEqual(bool Value) const;
    bool IsEqualExcept(const TRPBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop,
                       bool IgnoreRight, bool IgnoreBottom) const;
};

class TRPBorder : public rtl::TPersistent {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TColor Color = gui::clWindowText;
    TRPBorderStyle Style = rpbNone;
    int32_t Width = 1;
    int32_t InternalWidth = 1;
    TRPBooleanRect VisibleBorders{true};
    TRPRect BorderOffsets;

    void Assign(const rtl::TPersistent& Source) override;
    // The width of all lines with their gaps.
    int32_t GetTotalWidth() const;
    // A border is visible when it has lines and a colour.
    bool IsVisible() const { return Style != rpbNone && Color != gui::clNone; }
    // Draws the border around Rect (screen pixels), or around Rect in device
    // pixels with widths and offsets scaled to the device.
    void Draw(const gui::TRect& Rect, gui::TCanvas& Canvas) const;
    void DrawScaled(const gui::TRect& Rect, gui::TCanvas& Canvas, TRPColorMode ColorMode,
                    const TRPScreenDeviceInfo& ScreenDevice) const;
    bool IsEqual(const TRPBorder& Value) const;
    // The border flags of the paragraph properties select what is ignored
    // or copied.
    bool IsEqualExcept(const TRPBorder& Value, TRPParaInfoProperties Ignored) const;
    void AssignSelectedProperties(const TRPBorder& Source, TRPParaInfoProperties Properties);
    int32_t GetSimilarity(const TRPBorder& Value) const;

private:
    void DrawLines(gui::TRect rect, gui::TCanvas& canvas, TRPColorMode colorMode, int32_t unit,
                   int32_t gap, int32_t width) const;
};

class TRPBackgroundRect : public rtl::TPersistent {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TRPRect BorderOffsets;
    TColor Color = gui::clNone;

    void Assign(const rtl::TPersistent& Source) override;
    void InflateRect(gui::TRect& Rect) const { BorderOffsets.InflateRect(Rect); }
    void InflateRectScaled(gui::TRect& Rect, const TRPScreenDeviceInfo& ScreenDevice) const {
        BorderOffsets.InflateRectScaled(Rect, ScreenDevice);
    }
    // Fills Rect including its right and bottom edges; nothing without a
    // colour or in the black-and-white modes.
    void Draw(const gui::TRect& Rect, gui::TCanvas& Canvas, TRPColorMode ColorMode) const;
    bool IsEqual(const TRPBackgroundRect& Value) const;
    bool IsEqualExcept(const TRPBackgroundRect& Value, TRPParaInfoProperties Ignored) const;
    void AssignSelectedProperties(const TRPBackgroundRect& Source,
                                  TRPParaInfoProperties Properties);
    int32_t GetSimilarity(const TRPBackgroundRect& Value) const;
};

class TRPTabInfos;

// A tab stop; changing its position keeps its collection sorted.
class TRPTabInfo : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t GetPosition() const { return position_; }
    void SetPosition(int32_t Value);
    std::string Leader;
    TRPTabAlign Align = rptaLeft;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override;
    bool IsEqual(const TRPTabInfo& Value) const;
    int32_t GetSimilarity(const TRPTabInfo& Value) const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    int32_t position_ = 0;
};

// The tab stops of a paragraph style, sorted by position.
class TRPTabInfos : public rtl::TCollection {
public:
    explicit TRPTabInfos(rtl::TPersistent* Owner);
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TRPTabInfo* Add() { return static_cast<TRPTabInfo*>(TCollection::Add()); }
    TRPTabInfo* GetItem(int32_t Index) const {
        return static_cast<TRPTabInfo*>(TCollection::GetItem(Index));
    }
    void SortTabs();
    bool IsEqual(const TRPTabInfos& Value) const;
    int32_t Find(int32_t Position) const; // -1 when no stop is there
    // Keeps only the stops that Value has equally at the same position.
    void IntersectWith(const TRPTabInfos& Value);
    // Copies every stop of Value onto the own stop at its position, adding
    // one where there is none.
    void AddFrom(const TRPTabInfos& Value);
    void DeleteAtPositions(const TRPIntegerList& Positions);
    int32_t GetSimilarity(const TRPTabInfos& Value) const;

private:
    rtl::TPersistent* owner_;
};

// ---- text styles ----

class TCustomRPFontInfo : public TCustomRPInfo {
public:
    TCustomRPFontInfo() { StyleName = "Font Style"; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TRPBiDiMode BiDiMode = rpbdUnspecified;
    bool Jump = false;
    TCursor JumpCursor = crJump;
    std::string FontName = "Arial";
    int32_t Size = 10;
    TColor Color = gui::clWindowText;
    TColor BackColor = gui::clNone;
    TColor HoverColor = gui::clNone;
    TColor HoverBackColor = gui::clNone;
    TColor UnderlineColor = gui::clNone;
    TColor HoverUnderlineColor = gui::clNone;
    TRPUnderlineType UnderlineType = rputNormal;
    TRPHoverEffects HoverEffects;
    gui::TFontStyles Style;
    TRPFontStyles StyleEx;
    int32_t VShift = 0;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
    TRPProtectOptions Protection;
    TRPTextOptions Options;
    int32_t CharScale = 100;
    int32_t CharSpacing = 0;
    TRPSubSuperScriptType SubSuperScriptType = rpsssNormal;

    // From a text style every property, from a platform font its name,
    // size, colour, style and character set.
    void Assign(const rtl::TPersistent& Source) override;
    void AssignSelectedProperties(const TCustomRPFontInfo& Source,
                                  TRPFontInfoProperties Properties);

    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    // Equality in every property outside Ignored.
    virtual bool IsEqualExcept(const TCustomRPFontInfo& Value, TRPFontInfoProperties Ignored) const;
    int32_t GetSimilarity(const TCustomRPInfo& Value) const override;
    int32_t MergeSearchGroup(const TCustomRPInfo& target) const override;

    // CSS declarations of the style, relative to BaseStyle when given.
    void SaveCSS(rtl::TStream& Stream, const TCustomRPFontInfo* BaseStyle, bool UTF8,
                 bool Multiline) const;
    // The RTF control words of the style; FontMap gives the font-table
    // index of each style number.
    void SaveRTF(rtl::TStream& Stream, int32_t StyleNo, const TRPColorList& ColorTable,
                 const TRPIntegerList& FontMap, double TwipsPerPixel) const;
    // The CSS decoration list (empty for none) and the underline border of
    // the normal or the hover form (also used by the sheet's hover rules).
    std::string CSSTextDecoration(bool Hover) const;
    std::string CSSUnderlineBorder(bool Hover) const;

    // ---- drawing ----
    void FillLogFont(gui::TLogFont& LogFont, gui::TCanvas& Canvas, bool UsePPIOverride) const;
    // The height of the script font; 0 for normal text.
    int32_t GetScriptHeight(gui::TCanvas& Canvas) const;
    void ApplyToCanvas(gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode, bool IgnoreScript,
                       int32_t ScriptHeight, bool UsePPIOverride) const;
    void ApplyBiDiMode(gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode) const;
    void ApplyColor(gui::TCanvas& Canvas, const TRPStyle& Sheet, TRPColorMode ColorMode,
                    bool Printing, TRPTextDrawStates DrawState) const;

    const TRPPropertyTable& GetPropertyTable() const override;

protected:
    void AssignTo(rtl::TPersistent& Dest) const override;

private:
    int32_t ResolutionFor(gui::TCanvas& canvas, bool usePPIOverride) const;
    int32_t PPIOverride(bool usePPIOverride) const;
};

class TFontInfo : public TCustomRPFontInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool Unicode = false;
    int32_t NextStyleNo = -1;
    TRPFontInfoProperties ModifiedProperties;

    void Assign(const rtl::TPersistent& Source) override;
    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const override;
    bool IsEqualExcept(const TCustomRPFontInfo& Value,
                       TRPFontInfoProperties Ignored) const override;
    void RenumberReferences(const TRPIntegerList& mapping,
                            const TRPIntegerList* textMapping) override;

    // Draws one run of this style's text (UTF-16 bytes when Unicode, else
    // one byte a character) at Left + SpaceBefore, Top.
    void DrawText(std::string_view Text, gui::TCanvas& Canvas, TRPBiDiMode DefBiDiMode,
                  TRPColorMode ColorMode, bool Justify, bool Printing, TRPTextDrawStates DrawState,
                  const TRPStyle& Sheet, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                  int32_t SpaceBefore, int32_t StyleNo) const;

    const TRPPropertyTable& GetPropertyTable() const override;
};

class TFontInfos : public TCustomRPInfos {
public:
    TFontInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);
    ~TFontInfos() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // Font heights are computed for this resolution by callers that ask
    // for it; 0 uses the canvas's.
    int32_t PixelsPerInchOverride = 0;

    TFontInfo* Add() { return static_cast<TFontInfo*>(TCollection::Add()); }
    // The style at Index, or the substitute for an index outside.
    TFontInfo* GetItem(int32_t Index) const;
    // The substitute: a copy of style 0 drawn white on red.
    TFontInfo* GetInvalidItem() const;
    int32_t FindEqualStyle(int32_t PreferredIndex, const TCustomRPFontInfo& Style,
                           TRPFontInfoProperties Mask) const;
    int32_t FindStyleForCharset(int32_t StyleNo, gui::TFontCharset Charset) const;

private:
    mutable std::unique_ptr<TFontInfo> substituteStyle_;
};

// ---- paragraph styles ----

class TCustomRPParaInfo : public TCustomRPInfo {
public:
    TCustomRPParaInfo() : Tabs(this) { StyleName = "Paragraph Style"; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t FirstIndent = 0;
    int32_t LeftIndent = 0;
    int32_t RightIndent = 0;
    int32_t SpaceBefore = 0;
    int32_t SpaceAfter = 0;
    int32_t LineSpacing = 100;
    TRPLineSpacingType LineSpacingType = rplsPercent;
    TRPAlignment Alignment = rpaLeft;
    TRPBorder Border;
    TRPBackgroundRect Background;
    TRPParaOptions Options;
    TRPBiDiMode BiDiMode = rpbdUnspecified;
    TRPTabInfos Tabs;

    void Assign(const rtl::TPersistent& Source) override;
    void AssignSelectedProperties(const TCustomRPParaInfo& Source,
                                  TRPParaInfoProperties Properties);
    bool HasExtraLineSpacing() const;

    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    virtual bool IsEqualExcept(const TCustomRPParaInfo& Value, TRPParaInfoProperties Ignored) const;
    int32_t GetSimilarity(const TCustomRPInfo& Value) const override;

    void SaveCSS(rtl::TStream& Stream, const TCustomRPParaInfo* BaseStyle, bool IgnoreLeftIndents,
                 bool OmitLeftAlignment, bool Multiline) const;

    const TRPPropertyTable& GetPropertyTable() const override;
};

class TParaInfo : public TCustomRPParaInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t NextParaNo = -1;
    int32_t DefStyleNo = -1;
    TRPParaInfoProperties1 ModifiedProperties1;
    TRPParaInfoProperties2 ModifiedProperties2;

    void Assign(const rtl::TPersistent& Source) override;
    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const override;
    bool IsEqualExcept(const TCustomRPParaInfo& Value,
                       TRPParaInfoProperties Ignored) const override;
    void RenumberReferences(const TRPIntegerList& mapping,
                            const TRPIntegerList* textMapping) override;

    const TRPPropertyTable& GetPropertyTable() const override;
};

class TParaInfos : public TCustomRPInfos {
public:
    TParaInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);
    ~TParaInfos() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TParaInfo* Add() { return static_cast<TParaInfo*>(TCollection::Add()); }
    // The style at Index, or the substitute for an index outside.
    TParaInfo* GetItem(int32_t Index) const;
    // The substitute: a copy of style 0 framed in red.
    TParaInfo* GetInvalidItem() const;
    int32_t FindEqualStyle(int32_t PreferredIndex, const TCustomRPParaInfo& Style,
                           TRPParaInfoProperties Mask) const;

private:
    mutable std::unique_ptr<TParaInfo> substituteStyle_;
};

// ---- list styles ----

// The font of a list marker: Arial, 8 points unless changed.
class TRPMarkerFont : public gui::TFont {
public:
    TRPMarkerFont();
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // Size 8, clWindowText, the default character set, no style, "Arial"
    // in any case.
    bool IsDefault() const;
    bool IsEqual(const TRPMarkerFont& Value) const;
};

// What a list-style collection asks of the document it is streamed with;
// the document data answers it.
class IRPListStylesDocument {
public:
    virtual gui::TCustomImageList* DoRPFImageListNeeded(int64_t ImageListTag) = 0;

protected:
    ~IRPListStylesDocument() = default;
};

class TRPListLevel : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    TRPListLevel();
    ~TRPListLevel() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TRPListType ListType = rplstBullet;
    int32_t ImageIndex = 0;
    std::string FormatString = "\xB7";
    std::u16string FormatStringW;
    int32_t LeftIndent = 0;
    int32_t FirstIndent = 10;
    int32_t MarkerIndent = 0;
    TRPMarkerAlignment MarkerAlignment = rpmaLeft;
    TRPListLevelOptions Options{rploContinuous, rploLevelReset};
    int32_t StartFrom = 1;

    // The image list of image-list markers (not owned). The style sheet
    // that holds the level asks the list to tell it when the list goes
    // away, and then clears it here.
    gui::TCustomImageList* GetImageList() const { return imageList_; }
    void SetImageList(gui::TCustomImageList* Value);

    // The marker picture: none until set. Setting none, or a picture
    // without content, removes it; otherwise a transparent copy is kept.
    const gui::TGraphic* GetPicture() const { return picture_.get(); }
    void SetPicture(const gui::TGraphic* Value);
    // The marker font, made on first use; SetFont(nullptr) removes it.
    TRPMarkerFont& GetFont();
    const TRPMarkerFont* FindFont() const { return font_.get(); }
    void SetFont(const gui::TFont* Value);

    bool UsesFont() const;
    bool HasNumbering() const;
    bool HasTextNumbering() const;
    bool HasPicture() const;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override;
    bool IsEqual(const TRPListLevel& Value) const;
    int32_t GetSimilarity(const TRPListLevel& Value) const;

    // HTML list forms of the level.
    std::string GetHTMLIndentCSS() const;
    void HTMLOpenTag(rtl::TStream& Stream, bool UseCSS) const;
    void HTMLCloseTag(rtl::TStream& Stream) const;

    // The document the level's collection is streamed with, if any.
    IRPListStylesDocument* StreamingDocument() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    class TRPListInfos* ListStyles() const;

    gui::TCustomImageList* imageList_ = nullptr;
    std::unique_ptr<gui::TGraphic> picture_;
    std::unique_ptr<TRPMarkerFont> font_;
};

class TRPListLevelCollection : public rtl::TCollection {
public:
    explicit TRPListLevelCollection(rtl::TPersistent* Owner);
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TRPListLevel* Add() { return static_cast<TRPListLevel*>(TCollection::Add()); }
    TRPListLevel* GetItem(int32_t Index) const {
        return static_cast<TRPListLevel*>(TCollection::GetItem(Index));
    }
    bool IsEqual(const TRPListLevelCollection& Value) const;

private:
    rtl::TPersistent* owner_;
};

class TRPListInfos;

class TRPListInfo : public TCustomRPInfo {
public:
    TRPListInfo() : Levels(this) { StyleName = "List Style"; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TRPListLevelCollection Levels;
    bool OneLevelPreview = false;

    // The list's identity, drawn on first use; 0 means none yet.
    int32_t GetListID() const;
    void SetListID(int32_t Value) { listID_ = Value; }

    // Levels, OneLevelPreview and (only when the receiving collection keeps
    // list ids) the id, then the base properties.
    void Assign(const rtl::TPersistent& Source) override;
    bool HasNumbering() const;
    bool AllNumbered() const;
    bool HasTextNumbering() const;

    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    bool IsEqualMapped(const TCustomRPInfo& Value, const TRPIntegerList& Mapping) const override;
    int32_t GetSimilarity(const TCustomRPInfo& Value) const override;
    bool TakesMergeTarget() const override { return HasNumbering(); }
    void TakeIdentityFrom(const TCustomRPInfo& source) override;

    // The collection this style belongs to, if it is in a list collection.
    TRPListInfos* ListCollection() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    mutable int32_t listID_ = 0;
};

class TRPListInfos : public TCustomRPInfos {
public:
    TRPListInfos(rtl::TPersistentClass ItemClass, rtl::TPersistent* Owner);
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // The document being read or written while the collection is streamed
    // with an RPF document.
    IRPListStylesDocument* DocumentData = nullptr;
    // While set, assigning a list style into this collection copies its id.
    bool KeepListIDs = false;

    TRPListInfo* Add() { return static_cast<TRPListInfo*>(TCollection::Add()); }
    // EListError for a bad index: list styles have no substitute.
    TRPListInfo* GetItem(int32_t Index) const {
        return static_cast<TRPListInfo*>(TCollection::GetItem(Index));
    }
    void SetItem(int32_t Index, const TRPListInfo& Style) { GetItem(Index)->Assign(Style); }
    int32_t FindEqualStyle(const TRPListInfo& Style, bool AddIfNeeded);
    int32_t FindListStyleByLevels(const TRPListLevelCollection& Levels,
                                  const std::string& StyleName, bool AddIfNeeded);
    // Takes the list as a component: it is told while the list is being
    // destroyed, when only its address is still good.
    void RemoveImageList(const rtl::TComponent* ImageList);
};

// ---- style templates ----

class TRPStyleTemplate;

// The style parts of a template. Their base properties (BaseStyleNo,
// StyleName, Standard, StyleTemplateId) are not stored; reading them raises
// ERichPaneError "This property is not valid here".
class TRPSTFontInfo : public TCustomRPFontInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    TRPStyleTemplate* GetOwner() const { return owner_; }
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplate;
    TRPStyleTemplate* owner_ = nullptr;
};

class TRPSTParaInfo : public TCustomRPParaInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    TRPStyleTemplate* GetOwner() const { return owner_; }
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplate;
    TRPStyleTemplate* owner_ = nullptr;
};

class TRPSTListInfo : public TRPListInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    TRPStyleTemplate* GetOwner() const { return owner_; }
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplate;
    TRPStyleTemplate* owner_ = nullptr;
};

class TRPStyleTemplateCollection;

// A named bundle of the text and paragraph properties marked valid in it;
// the rest come from its parent, then from the template named "Normal",
// then from style 0 of the sheet.
class TRPStyleTemplate : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    TRPStyleTemplate();
    ~TRPStyleTemplate() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& Value);
    // The id, drawn on first use (never 0, unique in the collection).
    TRPStyleTemplateId GetId() const;
    TRPStyleTemplateId GetParentId() const { return parentId_; }
    // Links the parent when the template is in a sheet that is not being
    // loaded; a parent that would close a loop raises ERichPaneError
    // "Circular references are not allowed" and leaves no parent.
    void SetParentId(TRPStyleTemplateId Value);
    TRPStyleTemplate* GetParent() const { return parent_; }
    const std::vector<TRPStyleTemplate*>& GetChildren() const { return children_; }

    TRPSTFontInfo TextStyle;
    TRPSTParaInfo ParaStyle;
    TRPSTListInfo ListStyle;
    TRPFontInfoProperties ValidTextProperties;
    TRPParaInfoProperties1 ValidParaProperties1;
    TRPParaInfoProperties2 ValidParaProperties2;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override { return name_; }

    // Copies the template's properties into the style (the rest from the
    // fallbacks); with Record the style remembers the template and loses
    // the applied properties from its modified sets, without Record its
    // modified properties keep their values.
    void ApplyToTextStyle(TCustomRPFontInfo& TextStyle, const TCustomRPParaInfo* ParaStyle,
                          bool Record) const;
    void ApplyToParaStyle(TCustomRPParaInfo& ParaStyle, bool Record) const;

    TRPStyleTemplateCollection* Templates() const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    friend class TRPStyleTemplateCollection;
    bool Linking() const;
    void LeaveParent();
    void SetIdFromStream(TRPStyleTemplateId value) { id_ = value; }
    void SetParentIdFromStream(TRPStyleTemplateId value) {
        LeaveParent();
        parentId_ = value;
    }
    friend struct TRPStyleTemplateProps;

    std::string name_;
    mutable TRPStyleTemplateId id_ = 0;
    TRPStyleTemplateId parentId_ = -1;
    TRPStyleTemplate* parent_ = nullptr;
    std::vector<TRPStyleTemplate*> children_;
};

class TRPStyleTemplateCollection : public rtl::TCollection {
public:
    explicit TRPStyleTemplateCollection(TRPStyle* Owner);
    ~TRPStyleTemplateCollection() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    rtl::TPersistent* GetOwner() const override;
    TRPStyle* OwnerSheet() const { return owner_; }

    // The format of default names.
    std::string DefStyleName = "Style %d";

    // A new template; it gets a unique default name unless the owner sheet
    // is being loaded.
    TRPStyleTemplate* Add() { return static_cast<TRPStyleTemplate*>(TCollection::Add()); }
    TRPStyleTemplate* GetItem(int32_t Index) const {
        return static_cast<TRPStyleTemplate*>(TCollection::GetItem(Index));
    }
    int32_t FindById(TRPStyleTemplateId Id) const;
    TRPStyleTemplate* GetNormalStyleTemplate() const { return normal_; }
    void ResetTextStyle(TCustomRPFontInfo& TextStyle, const TCustomRPParaInfo* ParaStyle) const;
    void ResetParaStyle(TCustomRPParaInfo& ParaStyle) const;
    // Resolves every parent from its id after loading; a parent that would
    // close a loop is dropped.
    void UpdateParents();
    void Assign(const rtl::TPersistent& Source) override;

protected:
    // Names new templates; unlinks leaving ones from parents and children.
    void Notify(rtl::TCollectionItem& Item, rtl::TCollectionNotification Action) override;

private:
    friend class TRPStyleTemplate;
    void AssignDefaultName(TRPStyleTemplate& item);

    TRPStyle* owner_;
    int32_t lastDefaultNo_ = 0;
    TRPStyleTemplate* normal_ = nullptr;
};

// ---- the style sheet ----

using TRPApplyStyleEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo, bool& DoDefault)>;
using TRPApplyStyleColorEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo,
                       TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPDrawStyleTextEvent =
    std::function<void(TRPStyle& Sender, std::string_view s, gui::TCanvas& Canvas, int32_t StyleNo,
                       int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width,
                       int32_t Height, TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPStyleHoverSensitiveEvent =
    std::function<void(TRPStyle& Sender, int32_t StyleNo, bool& Sensitive)>;
using TRPDrawTextBackEvent = std::function<void(
    TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top,
    int32_t Width, int32_t Height, TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPDrawCheckpointEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo,
                       int32_t XShift, bool RaiseEvent, rtl::TComponent* Control, bool& DoDefault)>;
using TRPDrawPageBreakEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t Y, int32_t XShift,
                       TRPPageBreakType PageBreakType, rtl::TComponent* Control, bool& DoDefault)>;
using TRPDrawParaRectEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t ParaNo,
                       const gui::TRect& ARect, bool& DoDefault)>;

class TRPStyle : public rtl::TComponent, public IRPStoredProperties {
public:
    TRPStyle();
    ~TRPStyle() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    // The style classes of the collections; a descendant sheet substitutes
    // its own (the collections are made on first use with these).
    virtual rtl::TPersistentClass GetTextStyleClass() const { return TFontInfo::StaticClass(); }
    virtual rtl::TPersistentClass GetParaStyleClass() const { return TParaInfo::StaticClass(); }
    virtual rtl::TPersistentClass GetListStyleClass() const { return TRPListInfo::StaticClass(); }

    // The collections; each setter assigns.
    TFontInfos& GetTextStyles() const;
    void SetTextStyles(const TFontInfos& Value) { GetTextStyles().Assign(Value); }
    TParaInfos& GetParaStyles() const;
    void SetParaStyles(const TParaInfos& Value) { GetParaStyles().Assign(Value); }
    TRPListInfos& GetListStyles() const;
    void SetListStyles(const TRPListInfos& Value) { GetListStyles().Assign(Value); }
    TRPStyleTemplateCollection& GetStyleTemplates() const;
    void SetStyleTemplates(const TRPStyleTemplateCollection& Value) {
        GetStyleTemplates().Assign(Value);
    }

    int32_t SpacesInTab = 0;
    int32_t DefTabWidth = 48;
    TCursor JumpCursor = crJump;
    TCursor LineSelectCursor = crRPFlipArrow;
    bool FullRedraw = false;
    bool UseSound = true;
    TColor Color = gui::clWindow;
    TColor HoverColor = gui::clNone;
    TColor CurrentItemColor = gui::clNone;
    TColor SelColor = gui::clHighlight;
    TColor SelTextColor = gui::clHighlightText;
    TColor InactiveSelColor = gui::clHighlight;
    TColor InactiveSelTextColor = gui::clHighlightText;
    TColor CheckpointColor = gui::clGreen;
    TColor CheckpointEvColor = gui::clLime;
    TColor PageBreakColor = gui::clBtnShadow;
    TColor SoftPageBreakColor = gui::clBtnFace;
    TColor LiveSpellingColor = gui::clRed;
    TRPSelectionMode SelectionMode = rpsmWord;
    TRPSelectionStyle SelectionStyle = rpssItems;
    TColor FieldHighlightColor = gui::clBtnFace;
    TRPFieldHighlightType FieldHighlightType = rpfhCurrent;
    TRPSeqType FootnoteNumbering = rpseqDecimal;
    TRPSeqType EndnoteNumbering = rpseqLowerRoman;
    bool FootnotePageReset = true;
    int32_t DefUnicodeStyle = -1;
    TRPCodePage DefCodePage = 0;

    // The picture drawn in place of one that cannot be shown: the built-in
    // one until set; SetInvalidPicture(nullptr) goes back to it.
    const gui::TGraphic& GetInvalidPicture() const;
    void SetInvalidPicture(const gui::TGraphic* Value);
    bool HasOwnInvalidPicture() const { return invalidPictureSet_; }

    TRPApplyStyleEvent OnApplyStyle;
    TRPApplyStyleColorEvent OnApplyStyleColor;
    TRPDrawStyleTextEvent OnDrawStyleText;
    TRPStyleHoverSensitiveEvent OnStyleHoverSensitive;
    TRPDrawTextBackEvent OnDrawTextBack;
    TRPDrawCheckpointEvent OnDrawCheckpoint;
    TRPDrawPageBreakEvent OnDrawPageBreak;
    TRPDrawParaRectEvent OnDrawParaBack;

    // What is being drawn while a drawing event runs.
    int32_t DrawingItemNo = -1;
    int32_t DrawingOffset = 0;
    IRPFormattedData* DrawingData = nullptr;

    void ResetTextStyles();
    void ResetParaStyles();

    // ---- drawing hooks: each offers the work to its event first ----
    void ApplyTextStyle(gui::TCanvas& Canvas, int32_t StyleNo, bool IgnoreScript,
                        int32_t ScriptHeight, bool UsePPIOverride, TRPBiDiMode DefBiDiMode);
    void ApplyTextStyleColor(gui::TCanvas& Canvas, int32_t StyleNo, TRPTextDrawStates DrawState,
                             TRPColorMode ColorMode, bool Printing);
    void DrawTextStyleText(std::string_view s, gui::TCanvas& Canvas, int32_t StyleNo,
                           int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width,
                           int32_t Height, TRPTextDrawStates DrawState, TRPBiDiMode DefBiDiMode,
                           TRPColorMode ColorMode, bool Justify, bool Printing,
                           IRPFormattedData* Data, int32_t ItemNo, int32_t Offset);
    void DrawTextBackground(gui::TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top,
                            int32_t Width, int32_t Height, TRPTextDrawStates DrawState,
                            IRPFormattedData* Data, int32_t ItemNo);
    bool IsHoverSensitive(int32_t StyleNo);
    TColor GetHoverColor(int32_t StyleNo) const;
    TColor GetHoverColorOf(TColor AColor) const {
        return AColor == gui::clNone ? HoverColor : AColor;
    }
    void DrawCheckpoint(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo, int32_t XShift,
                        bool RaiseEvent, rtl::TComponent* Control, IRPFormattedData* Data,
                        int32_t Left, int32_t Width);
    void DrawPageBreak(gui::TCanvas& Canvas, int32_t Y, int32_t XShift,
                       TRPPageBreakType PageBreakType, rtl::TComponent* Control,
                       IRPFormattedData& Data, int32_t ItemNo);
    void DrawParaBackground(gui::TCanvas& Canvas, int32_t ParaNo, const gui::TRect& Rect,
                            TRPColorMode ColorMode);

    // The next tab stop after X (device pixels) in a paragraph of style
    // ParaNo: its position, alignment and leader.
    int32_t GetNextTabStop(int32_t ParaNo, int32_t X, int32_t RightSideIndent,
                           int32_t LeftSideIndent, TRPBiDiMode BiDiMode,
                           const TRPScreenDeviceInfo& ScreenDevice, TRPTabAlign& Align,
                           std::string& Leader) const;

    // The whole style sheet as CSS.
    void SaveCSS(rtl::TStream& Stream, TRPSaveCSSOptions Options) const;

    // ---- component life ----
    // The stored properties; ReadState reads them as one loading pass and
    // then runs Loaded.
    void WriteState(rtl::TStream& Stream) const override;
    void ReadState(rtl::TStream& Stream) override;
    bool IsLoading() const { return loading_; }
    virtual void Loaded();
    // A removed image list is cleared from every list level that used it.
    void Notification(rtl::TComponent& AComponent, TOperation Operation) override;

    const TRPPropertyTable& GetPropertyTable() const override;

private:
    void EnsureCollections() const;
    void SetDrawingContext(IRPFormattedData* data, int32_t itemNo, int32_t offset);

    mutable std::unique_ptr<TFontInfos> textStyles_;
    mutable std::unique_ptr<TParaInfos> paraStyles_;
    mutable std::unique_ptr<TRPListInfos> listStyles_;
    mutable std::unique_ptr<TRPStyleTemplateCollection> styleTemplates_;
    mutable std::unique_ptr<gui::TGraphic> invalidPicture_;
    bool invalidPictureSet_ = false;
    bool loading_ = false;
};

} // namespace richtext
