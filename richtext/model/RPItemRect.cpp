// The intermediate item classes: non-text items (delete protection),
// items that fill a line, and inline rectangles (vertical alignment and
// shift, the gap around them).
#include "richtext/model/CRPData.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPItemPrint.h"

namespace richtext {

// ---- non-text items ----

RTL_DEFINE_CLASS(TRPNonTextItemInfo, TCustomRPItemInfo);

// A source of another class leaves DeleteProtect as it is; the base class still copies its share.
void TRPNonTextItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPNonTextItemInfo*>(&Source))
        DeleteProtect = s->DeleteProtect;
    TCustomRPItemInfo::AssignProperties(Source);
}

int32_t TRPNonTextItemInfo::GetRPFExtraPropertyCount() const {
    // Has to agree with the condition in SaveRPFExtraProperties, because the count is written
    // ahead of the lines.
    return TCustomRPItemInfo::GetRPFExtraPropertyCount() + (DeleteProtect ? 1 : 0);
}

void TRPNonTextItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TCustomRPItemInfo::SaveRPFExtraProperties(Stream);
    if (DeleteProtect) RPFWriteExtraIntProperty(Stream, rpeipDeleteProtect, 1);
}

// Each class handles its own codes and passes the others up, so the result for an unknown code
// comes from the base. Any value but 0 turns protection on.
bool TRPNonTextItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    if (Code != rpeipDeleteProtect) return TCustomRPItemInfo::SetExtraIntProperty(Code, Value);
    DeleteProtect = Value != 0;
    return true;
}

bool TRPNonTextItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    if (Code != rpeipDeleteProtect) return TCustomRPItemInfo::GetExtraIntProperty(Code, Value);
    Value = DeleteProtect ? 1 : 0;
    return true;
}

// ---- items that fill a line ----

RTL_DEFINE_CLASS(TRPFullLineItemInfo, TRPNonTextItemInfo);

// Answers this one query itself and leaves the others to the base class.
bool TRPFullLineItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    return Query == iqOccupiesLine || TRPNonTextItemInfo::GetBoolProperty(Query);
}

// ---- inline rectangles ----

RTL_DEFINE_CLASS(TRPRectItemInfo, TRPNonTextItemInfo);

// Copies the rectangle's fields only from another rectangle. The base call stays outside the test
// so that the fields shared by other items are copied in any case.
void TRPRectItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPRectItemInfo*>(&Source)) {
        MinHeightOnPage = s->MinHeightOnPage;
        VAlign = s->VAlign;
        VShift = s->VShift;
        VShiftAbs = s->VShiftAbs;
        Spacing = s->Spacing;
    }
    TRPNonTextItemInfo::AssignProperties(Source);
}

// The alignment goes into the header as its number, and ReadRPFHeaderFields turns it back.
std::string TRPRectItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    return rtl::IntToStr(VAlign);
}

namespace {
// An empty header tail: nothing, or a line end the reader left.
bool EmptyTail(std::string_view rest) {
    return rest.empty() || rest[0] == '\0' || rest[0] == '\r' || rest[0] == '\n';
}
} // namespace

bool TRPRectItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData*) {
    // A header without this field is accepted and means the baseline. Text that is not a number
    // makes the read fail, while a number out of range does not.
    if (EmptyTail(Rest)) {
        VAlign = rpvaBaseline;
        return true;
    }
    int32_t align;
    if (!RPFReadInteger(Rest, align)) return false;
    // Alignments the engine does not know are read as the baseline.
    VAlign = align >= rpvaBaseline && align <= rpvaAbsMiddle ? static_cast<TRPVAlign>(align)
                                                             : rpvaBaseline;
    return true;
}

int32_t TRPRectItemInfo::GetRPFExtraPropertyCount() const {
    // Counts the values that differ from 0, false and 1, the same tests as in
    // SaveRPFExtraProperties. A VShift of -3 with Spacing 0 gives two lines, since a Spacing of 0
    // has to be stored while 1 is left out.
    return TRPNonTextItemInfo::GetRPFExtraPropertyCount() + (VShift != 0 ? 1 : 0) +
           (VShiftAbs ? 1 : 0) + (Spacing != 1 ? 1 : 0);
}

void TRPRectItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPNonTextItemInfo::SaveRPFExtraProperties(Stream);
    if (VShift != 0) RPFWriteExtraIntProperty(Stream, rpeipVShift, VShift);
    if (VShiftAbs) RPFWriteExtraIntProperty(Stream, rpeipVShiftAbs, 1);
    if (Spacing != 1) RPFWriteExtraIntProperty(Stream, rpeipSpacing, Spacing);
}

bool TRPRectItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    switch (Code) {
    case rpeipVShift:
        VShift = Value;
        return true;
    case rpeipVShiftAbs:
        VShiftAbs = Value != 0;
        return true;
    case rpeipSpacing:
        // A negative gap is read as 0; the printing code adds the gap twice to the picture height
        // and relies on it not shrinking the item.
        Spacing = std::max(Value, 0);
        return true;
    default:
        return TRPNonTextItemInfo::SetExtraIntProperty(Code, Value);
    }
}

bool TRPRectItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    switch (Code) {
    case rpeipVShift:
        Value = VShift;
        return true;
    case rpeipVShiftAbs:
        Value = VShiftAbs ? 1 : 0;
        return true;
    case rpeipSpacing:
        Value = Spacing;
        return true;
    default:
        return TRPNonTextItemInfo::GetExtraIntProperty(Code, Value);
    }
}

// Returns an empty string when there is nothing to shift, and SaveToHTML then leaves out the style
// attribute. Alignments other than the baseline ignore the shift.
std::string TRPRectItemInfo::GetVShiftCSS(const TRPStyle& RPStyle) const {
    const int32_t height = GetImageHeight(RPStyle);
    if (VShift == 0 || height == 0 || VAlign != rpvaBaseline) return {};
    // VShift is in pixels when VShiftAbs is set, otherwise a percentage of the image height: 20
    // with a height of 50 gives 10px.
    const int32_t shift = VShiftAbs ? VShift : rtl::MulDiv(height, VShift, 100);
    // CSS lengths need their unit.
    return "vertical-align : " + rtl::IntToStr(shift) + "px";
}

// The two frames are independent, so an item that is both selected and current gets both.
void TRPRectItemInfo::PaintStateFrames(gui::TCanvas& Canvas, TRPItemDrawStates State,
                                       const TRPStyle& RPStyle, const gui::TRect& Box) {
    if (State.Contains(rpidsSelected))
        RPFrameRect(
            Canvas,
            State.Contains(rpidsControlFocused) ? RPStyle.SelColor : RPStyle.InactiveSelColor, Box);
    // Drawn one pixel outside the box so that it does not cover the selection frame: a box from 10
    // to 30 is framed from 9 to 31.
    if (State.Contains(rpidsCurrent))
        RPFrameRect(Canvas, RPStyle.CurrentItemColor,
                    {Box.Left - 1, Box.Top - 1, Box.Right + 1, Box.Bottom + 1});
}

std::unique_ptr<TRPDrawLineInfo>
TRPRectItemInfo::CreatePagedPrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad,
                                             bool Splittable) {
    // A splittable draw item needs a style, an item printed as a bitmap and a minimum part height
    // other than 0. In other cases the plain draw item is made and the item stays in one piece.
    TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    if (!Splittable || !style || !GetStyleBoolProperty(isqPrintAsBitmap, *style) ||
        MinHeightOnPage == 0)
        return TRPNonTextItemInfo::CreatePrintingDrawItem(RPData, Sad);
    // The draw item keeps references to this item and the style, so neither may be destroyed while
    // printing still uses it.
    return std::make_unique<TRPMultiImagePrintInfo>(*this, *style, Sad);
}

} // namespace richtext
