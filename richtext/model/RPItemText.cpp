// The text item: its kind is its text style; its text lives in the
// document's item list, and the document's writers write it.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"

namespace richtext {

// Answers style questions for text items, reads their hint from RPF, and keeps their style number
// right while unused styles are removed. Here StyleNo is itself the text style.
RTL_DEFINE_CLASS(TRPTextItemInfo, TCustomRPItemInfo);

bool TRPTextItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqJump:
    case isqTabStop:
    case isqFocusRect:
        return RPStyle.GetTextStyles().GetItem(GetEffectiveStyleNo(RPStyle))->Jump;
    case isqHoverRedraw: {
        // StyleNo may be the default marker, so it is resolved before it indexes the text styles.
        const int32_t styleNo = GetEffectiveStyleNo(RPStyle);
        return RPStyle.GetTextStyles().GetItem(styleNo)->Jump && RPStyle.IsHoverSensitive(styleNo);
    }
    default:
        return TCustomRPItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

bool TRPTextItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData*) {
    if (Rest.empty() || Rest[0] == '\0' || Rest[0] == '\r' || Rest[0] == '\n') return true;
    std::string hint;
    // An unreadable hint is dropped and the item still loads, because a hint is not essential to
    // the text.
    if (!RPFReadQuoted(Rest, hint)) hint.clear();
    Hint = std::move(hint);
    return true;
}

void TRPTextItemInfo::ActivateJump(TCustomRPData& RPData) {
    JumpFromStyledItem(RPData);
}

void TRPTextItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TCustomRPItemInfo::FlagUsedStyles(Data);
    if (StyleNo != rpsDefStyleNo) TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, StyleNo);
}

void TRPTextItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TCustomRPItemInfo::UpdateStyles(Data);
    // The item must have been marked before compaction. A removed style yields -1, which as a
    // StyleNo means rpsBreak.
    if (Data.PurgeTextStyles && StyleNo != rpsDefStyleNo)
        StyleNo = TRPDeleteUnusedStylesData::Renumbered(Data.TextStylesInUse, StyleNo);
}

} // namespace richtext
