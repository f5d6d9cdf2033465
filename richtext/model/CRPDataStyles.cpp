// Unused-style removal of a document: every item and every used style
// marks the styles it refers to, the unused ones are removed from the
// style sheet, and every reference is renumbered.
#include "richtext/model/CRPData.h"

#include <vector>

namespace richtext {

void TCustomRPData::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
    TRPStyle* style = GetRPStyle();
    if (!style) return;
    TRPDeleteUnusedStylesData data(TextStyles, ParaStyles, ListStyles);
    FlagUsedStyles(data);
    RemoveUnusedStyles(data);
    if (TextStyles && style->DefUnicodeStyle >= 0)
        style->DefUnicodeStyle =
            TRPDeleteUnusedStylesData::Renumbered(data.TextStylesInUse, style->DefUnicodeStyle);
}

void TCustomRPData::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPStyle* style = GetRPStyle();
    if (!style) return;
    Data.Init(*style);
    FlagItemUsedStyles(Data);
    FlagUsedStylesOfStyles(Data);
}

namespace {

// Marks, from every used style, the styles it refers to, and from those
// the ones they refer to. A style is marked before its references are
// followed, so a style naming itself (or a loop of styles) ends the walk.
// A reference outside the collection becomes -1.
template <class Refs>
void MarkReferences(TCustomRPInfos& styles, TRPIntegerList& inUse, Refs references) {
    std::vector<int32_t> pending;
    for (int32_t i = 0; i < inUse.Count(); ++i)
        if (inUse.GetItem(i) != 0) pending.push_back(i);
    while (!pending.empty()) {
        const int32_t i = pending.back();
        pending.pop_back();
        if (i >= styles.Count()) continue;
        for (int32_t* ref : references(*styles.GetInfo(i))) {
            if (*ref < 0) continue;
            if (*ref >= styles.Count()) {
                *ref = -1;
                continue;
            }
            if (inUse.GetItem(*ref) == 0) {
                inUse.SetItem(*ref, 1);
                pending.push_back(*ref);
            }
        }
    }
}

} // namespace

void TCustomRPData::FlagUsedStylesOfStyles(TRPDeleteUnusedStylesData& Data) {
    TRPStyle& style = *GetRPStyle();
    if (Data.PurgeParaStyles)
        MarkReferences(style.GetParaStyles(), Data.ParaStylesInUse, [](TCustomRPInfo& s) {
            auto& p = static_cast<TParaInfo&>(s);
            return std::vector<int32_t*>{&p.BaseStyleNo, &p.NextParaNo};
        });
    if (Data.PurgeTextStyles) {
        TParaInfos& paras = style.GetParaStyles();
        for (int32_t i = 0; i < paras.Count() && i < Data.ParaStylesInUse.Count(); ++i)
            if (Data.ParaStylesInUse.GetItem(i) != 0)
                TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, paras.GetItem(i)->DefStyleNo);
        MarkReferences(style.GetTextStyles(), Data.TextStylesInUse, [](TCustomRPInfo& s) {
            auto& t = static_cast<TFontInfo&>(s);
            return std::vector<int32_t*>{&t.BaseStyleNo, &t.NextStyleNo};
        });
    }
    if (Data.PurgeListStyles)
        MarkReferences(style.GetListStyles(), Data.ListStylesInUse,
                       [](TCustomRPInfo& s) { return std::vector<int32_t*>{&s.BaseStyleNo}; });
}

void TCustomRPData::RemoveUnusedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPStyle* style = GetRPStyle();
    if (!style) return;
    Data.CompactStyles(*style);
    UpdateItemStyles(Data);
    AfterDeleteStyles(Data);
}

void TCustomRPData::FlagItemUsedStyles(TRPDeleteUnusedStylesData& Data) {
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->FlagUsedStyles(Data);
}

void TCustomRPData::UpdateItemStyles(const TRPDeleteUnusedStylesData& Data) {
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->UpdateStyles(Data);
}

} // namespace richtext
