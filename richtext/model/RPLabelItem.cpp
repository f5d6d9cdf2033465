// Label items: their owner, copying, the text style they keep in use, and
// their RPF record.
#include "richtext/model/RPLabelItem.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"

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

// ---- RPF ----

namespace {
constexpr std::string_view kProtect = "protect";
constexpr std::string_view kNoProtect = "no-protect";
constexpr int32_t kLabelLines = 6; // the text, four fields, the name
} // namespace

void TRPLabelItemInfo::SaveRPFLabelFields(rtl::TStream& Stream) const {
    RPFWriteLine(Stream, rtl::IntToStr(TextStyleNo));
    RPFWriteLine(Stream, rtl::IntToStr(MinWidth));
    RPFWriteLine(Stream, rtl::IntToStr(Alignment));
    RPFWriteLine(Stream, ProtectTextStyleNo ? kProtect : kNoProtect);
}

bool TRPLabelItemInfo::ReadRPFLabelField(int32_t Index, std::string_view Line) {
    int32_t value = 0;
    switch (Index) {
    case 0:
        return RPFReadIntegerLine(Line, TextStyleNo);
    case 1:
        return RPFReadIntegerLine(Line, MinWidth);
    case 2:
        // Left, right or centred.
        if (!RPFReadIntegerLine(Line, value) || value < 0 || value > 2) return false;
        Alignment = static_cast<uint8_t>(value);
        return true;
    default:
        ProtectTextStyleNo = Line == kProtect;
        return true;
    }
}

void TRPLabelItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t ParaNo,
                               const std::string& Name, bool ForceSameAsPrev) {
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount() + kLabelLines, ParaNo,
                   ForceSameAsPrev, 0);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Text));
    SaveRPFLabelFields(Stream);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
}

bool TRPLabelItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo,
                                   int32_t, int32_t, std::string& Name, bool&) {
    switch (LineNo) {
    case 0:
        Text = RPFDecodeLineBreaks(Line);
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
        return ReadRPFLabelField(LineNo - 1, Line);
    case 5:
        Name = RPFDecodeLineBreaks(Line);
        SetOwnerRPData(AData);
        return true;
    default:
        ReadRPFExtraProperty(Line);
        return true;
    }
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
