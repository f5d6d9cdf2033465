// The style sheet's shared declarations: the enumerations and option sets
// the whole engine uses, the base classes of every style and style
// collection with merging of one collection into another, and the text
// style's properties. A style collection owns its styles; items refer to
// them by index.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"

#include <cstdint>
#include <string>

namespace richtext {

using gui::TColor;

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

using TRPStyleTemplateId = int32_t;
using TCursor = int16_t;

// Engine-wide switches of style handling: comparisons include StyleName
// (off), and styles appended by merging or find-or-add lose Standard (on).
extern bool RPCompareStyleNames;
extern bool RPResetStandardFlag;

// The base of every style.
class TCustomRPInfo : public rtl::TCollectionItem {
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

private:
    int32_t FindEqualMapped(const TCustomRPInfo& source, int32_t sourceIndex,
                            const TRPIntegerList& mapping, const std::vector<bool>& taken) const;
    int32_t FindMostSimilar(const TCustomRPInfo& source) const;

    rtl::TPersistent* owner_;
};

// The properties of a text style (the style kind items of text refer to).
class TCustomRPFontInfo : public TCustomRPInfo {
public:
    TCustomRPFontInfo() { StyleName = "Font Style"; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    TRPBiDiMode BiDiMode = rpbdUnspecified;
    bool Jump = false;
    TCursor JumpCursor = 101;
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
};

class TFontInfo : public TCustomRPFontInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool Unicode = false;
    int32_t NextStyleNo = -1;
    TRPFontInfoProperties ModifiedProperties;
};

} // namespace richtext
