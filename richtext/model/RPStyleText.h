// Text styles: fonts with their effects, comparisons, CSS and RTF forms and
// the drawing of text.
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
#include "richtext/model/RPStyleRects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

class TCustomRPFontInfo : public TCustomRPInfo {
public:
    TCustomRPFontInfo() { StyleName = "Font Style"; }
    RTL_DECLARE_CLASS;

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
    RTL_DECLARE_CLASS;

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
    RTL_DECLARE_CLASS;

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

} // namespace richtext
