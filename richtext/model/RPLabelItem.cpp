// Label items: their owner, copying, and the text style they keep in use.
#include "richtext/model/RPLabelItem.h"

#include "richtext/model/CRPData.h"

namespace richtext {

rtl::TPersistentClass TRPLabelItemInfo::StaticClass() {
    return rtl::DefineClass<TRPLabelItemInfo, TRPRectItemInfo>("TRPLabelItemInfo");
}

namespace {
[[maybe_unused]] const bool registered =
    (RPRegisterItemClass(rpsLabel, TRPLabelItemInfo::StaticClass()), true);
// The document's flag that lets fonts use the text styles' own resolution.
constexpr uint16_t kUseStylePPI = 0x400;
} // namespace

void TRPLabelItemInfo::SetOwnerRPData(TCustomRPData* AData) {
    RPData = AData;
    if (AData) UseStylePPI = (AData->GetFlags() & kUseStylePPI) != 0;
}

void TRPLabelItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPLabelItemInfo*>(&Source)) {
        TextStyleNo = s->TextStyleNo;
        Text = s->Text;
        ProtectTextStyleNo = s->ProtectTextStyleNo;
        MinWidth = s->MinWidth;
        Alignment = s->Alignment;
        Cursor = s->Cursor;
        Measured = false;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

void TRPLabelItemInfo::AfterInsert(TCustomRPData* AData, int32_t) {
    SetOwnerRPData(AData);
}

void TRPLabelItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::FlagUsedStyles(Data);
    if (TextStyleNo != rpsDefStyleNo)
        TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, TextStyleNo);
}

void TRPLabelItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::UpdateStyles(Data);
    if (Data.PurgeTextStyles && TextStyleNo != rpsDefStyleNo) {
        TextStyleNo = TRPDeleteUnusedStylesData::Renumbered(Data.TextStylesInUse, TextStyleNo);
        Measured = false;
    }
}

} // namespace richtext
