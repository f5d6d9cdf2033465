// Paragraph styles: alignment, indents, spacing, borders, backgrounds and tab
// stops.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Font.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyleText.h"

#include <cstdint>
#include <memory>

namespace richtext {

// Holds the formatting that TParaInfo and the paragraph part of style templates have in common.
// References to other styles are added by TParaInfo.
class TCustomRPParaInfo : public TCustomRPInfo {
public:
    TCustomRPParaInfo() : Tabs(this) { StyleName = "Paragraph Style"; }
    RTL_DECLARE_CLASS;

    int32_t FirstIndent = 0;
    int32_t LeftIndent = 0;
    int32_t RightIndent = 0;
    int32_t SpaceBefore = 0;
    int32_t SpaceAfter = 0;
    // The meaning depends on LineSpacingType: a percentage for rplsPercent, where 100 is normal
    // spacing, otherwise an amount of space where 0 adds nothing.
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
    // SaveCSS does not use this; GetSimilarity does, to compare styles whose spacing types differ.
    bool HasExtraLineSpacing() const;

    bool IsEqualStyle(const TCustomRPInfo& Value, bool IgnoreReferences,
                      bool IgnoreID) const override;
    // Virtual so that TParaInfos::FindEqualStyle, which sees only this base type, still compares
    // the extra fields of a TParaInfo.
    virtual bool IsEqualExcept(const TCustomRPParaInfo& Value, TRPParaInfoProperties Ignored) const;
    int32_t GetSimilarity(const TCustomRPInfo& Value) const override;

    void SaveCSS(rtl::TStream& Stream, const TCustomRPParaInfo* BaseStyle, bool IgnoreLeftIndents,
                 bool OmitLeftAlignment, bool Multiline) const;

    const TRPPropertyTable& GetPropertyTable() const override;
};

class TParaInfo : public TCustomRPParaInfo {
public:
    RTL_DECLARE_CLASS;

    // An index into the paragraph styles. It must be renumbered through RenumberReferences when
    // styles move, and IsEqualMapped treats a negative value as matching anything.
    int32_t NextParaNo = -1;
    // Follows the text style numbering, so it is renumbered by the text mapping and not the
    // paragraph one.
    int32_t DefStyleNo = -1;
    // The modified flags are split into two sets, each stored as its own property. Equality
    // requires both to match.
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
    RTL_DECLARE_CLASS;

    // The cast is unchecked, so ItemClass must be TParaInfo or a class derived from it.
    TParaInfo* Add() { return static_cast<TParaInfo*>(TCollection::Add()); }
    // The style at Index, or the substitute for an index outside.
    TParaInfo* GetItem(int32_t Index) const;
    // The substitute: a copy of style 0 framed in red.
    TParaInfo* GetInvalidItem() const;
    int32_t FindEqualStyle(int32_t PreferredIndex, const TCustomRPParaInfo& Style,
                           TRPParaInfoProperties Mask) const;

private:
    // Mutable because the const GetInvalidItem fills it on first use. The collection owns it, but
    // it is not counted among the items.
    mutable std::unique_ptr<TParaInfo> substituteStyle_;
};

} // namespace richtext
