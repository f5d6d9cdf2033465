// Label items: measuring on the screen, drawing with the field highlight,
// sizes for printing, their life in a document, and their HTML, RTF and
// RPF forms.
#include "richtext/model/RPLabelItem.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

// Keeps a label's text and style and works out its size only when needed. UpdateMe measures with a
// screen font and caches the result until Measured is cleared, which style conversion, copying,
// renumbering and RPF reading do. Painting and printing both go through DrawLabelText, while
// formatting for another device measures again with that device's canvas. The owning document, set
// through SetOwnerRPData, supplies the style collection that measuring needs. RPF writing and
// reading share one fixed order of lines and have to change together.
RTL_DEFINE_CLASS(TRPLabelItemInfo, TRPRectItemInfo);

namespace {
// The initializer runs at program start and registers the class for rpsLabel; the comma expression
// merely gives the constant a value.
[[maybe_unused]] const bool registered =
    (RPRegisterItemClass(rpsLabel, TRPLabelItemInfo::StaticClass()), true);

// The document's flag that lets fonts use the text styles' own resolution.
constexpr uint16_t kUseStylePPI = 0x400;
// Minimum widths beyond this are no layout anyone meant; keeping them
// small keeps every coordinate sum inside 32 bits.
constexpr int32_t kMaxMinWidth = 32767;

bool UsesStylePPI(const TCustomRPData* data) {
    return data && (data->GetFlags() & kUseStylePPI) != 0;
}

// A label's one-byte text in the code page of the canvas's font.
std::u16string WideText(const gui::TCanvas& canvas, std::string_view text) {
    // The font must be applied to the canvas first, since its charset decides how the bytes are
    // read.
    return rtl::AnsiToUnicode(text,
                              RPResolveCodePage(RPCharsetToCodePage(canvas.Font.GetCharset())));
}

bool IsScreen(const TRPScreenDeviceInfo* sad) {
    // No device information counts as the screen, and so does a device with the screen's
    // resolution in both directions.
    return !sad || (sad->ppixDevice == sad->ppixScreen && sad->ppiyDevice == sad->ppiyScreen);
}
} // namespace

std::unique_ptr<TRPLabelItemInfo>
TRPLabelItemInfo::CreateWith(TCustomRPData* AData, int32_t ATextStyleNo, const std::string& AText) {
    auto label = std::make_unique<TRPLabelItemInfo>();
    label->Created(AData);
    label->VAlign = rpvaBaseline;
    label->TextStyleNo = ATextStyleNo;
    label->Text = AText;
    return label;
}

void TRPLabelItemInfo::SetOwnerRPData(TCustomRPData* AData) {
    RPData = AData;
    // Losing the owner keeps the last known resolution setting, as there is no document to ask.
    if (AData) UseStylePPI = UsesStylePPI(AData);
}

std::string TRPLabelItemInfo::GetLabelText(TCustomRPData*, TRPDrawLineInfo*) {
    return Text;
}

std::string TRPLabelItemInfo::GetTextForDocument(TCustomRPData*) {
    return Text;
}

// ---- measuring ----

void TRPLabelItemInfo::UpdateMe() {
    TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
    // Without a style nothing is measured and Measured stays false, so a later call tries again
    // once the label has an owner. Code that changes the text, style or minimum width must clear
    // Measured, or the old size stays in use.
    if (!style || Measured) return;
    // A canvas over the screen: fonts at the screen's resolution.
    gui::TBitmap screen(1, 1);
    gui::TCanvas& canvas = screen.Canvas();
    style->ApplyTextStyle(canvas, TextStyleNo, false, 0, UseStylePPI, rpbdUnspecified);
    const gui::TTextMetric tm = canvas.GetTextMetrics();
    Descent = tm.tmDescent;
    Height = tm.tmHeight;
    // Width includes the minimum: a text of 30 pixels with MinWidth 50 gives 50.
    Width = std::max(canvas.TextWidth(WideText(canvas, Text)), MinWidth);
    Measured = true;
}

int32_t TRPLabelItemInfo::GetTextWidth(gui::TCanvas& Canvas, TRPDrawLineInfo* DrawItem,
                                       TCustomRPData* AData) {
    TRPStyle* style = AData ? AData->GetRPStyle() : nullptr;
    if (!style) return 0;
    // This measures the bare text on the given canvas; MinWidth is not applied and the cached size
    // is not touched.
    style->ApplyTextStyle(Canvas, TextStyleNo, false, 0, UsesStylePPI(AData), rpbdUnspecified);
    return Canvas.TextWidth(WideText(Canvas, GetLabelText(AData, DrawItem)));
}

int32_t TRPLabelItemInfo::GetWidth() const {
    // Measuring is put off until a size is asked for, so this const getter may write to the label.
    const_cast<TRPLabelItemInfo*>(this)->UpdateMe();
    return Width;
}

int32_t TRPLabelItemInfo::GetHeight() const {
    const_cast<TRPLabelItemInfo*>(this)->UpdateMe();
    return Height;
}

int32_t TRPLabelItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas*,
                                      TCustomRPData*) {
    UpdateMe();
    // Once measured, Width already covers MinWidth; the maximum matters while the label has no
    // style and could not be measured.
    const int32_t width = std::max(Width, MinWidth);
    return Sad ? RPScreenToDeviceX(width, *Sad) : width;
}

bool TRPLabelItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    switch (Query) {
    case iqChangesCanvasFont:
    case iqTextExport:
        return true;
    case iqFollowsTextStyle:
        // This agrees with ConvertTextStyles, which leaves a protected label alone.
        return !ProtectTextStyleNo;
    default:
        return TRPRectItemInfo::GetBoolProperty(Query);
    }
}

bool TRPLabelItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqCurrentHighlight:
        return RPStyle.FieldHighlightType == rpfhCurrent;
    case isqPrintAsBitmap:
        return false;
    case isqJump:
    case isqTabStop:
    case isqFocusRect:
        return RPStyle.GetTextStyles().GetItem(TextStyleNo)->Jump;
    case isqHoverRedraw:
        // A redraw on hover is needed only for a jump whose style looks different under the mouse.
        return RPStyle.GetTextStyles().GetItem(TextStyleNo)->Jump &&
               RPStyle.IsHoverSensitive(TextStyleNo);
    case isqSizedOnDevice:
        return true;
    default:
        return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

// ---- painting ----

void TRPLabelItemInfo::DrawLabelText(const gui::TRect& R, gui::TCanvas& Canvas,
                                     const std::string& AText, TRPColorMode ColorMode,
                                     TRPStyle& RPStyle, TRPItemDrawStates State) {
    TRPTextDrawStates textState;
    if (State.Contains(rpidsSelected)) textState.Include(rptsSelected);
    if (State.Contains(rpidsControlFocused)) textState.Include(rptsControlFocused);
    if (State.Contains(rpidsHover)) textState.Include(rptsHover);
    RPStyle.ApplyTextStyle(Canvas, TextStyleNo, false, 0, State.Contains(rpidsStylePPI),
                           rpbdUnspecified);
    // Colours are applied before the field highlight below, which replaces the style's own
    // background.
    RPStyle.ApplyTextStyleColor(Canvas, TextStyleNo, textState, ColorMode, ColorMode != rpcmColor);
    // The current-field highlight needs both the item to be current and the control to have the
    // focus.
    const bool current = State.Contains(rpidsCurrent) && State.Contains(rpidsControlFocused);
    // Selection takes precedence, so a selected label shows no field highlight.
    if (!State.Contains(rpidsSelected) &&
        (RPStyle.FieldHighlightType == rpfhAlways ||
         (RPStyle.FieldHighlightType == rpfhCurrent && current))) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = RPStyle.FieldHighlightColor;
    }
    if (Canvas.Brush.Style != gui::bsClear && Canvas.Brush.Color != gui::clNone) Canvas.FillRect(R);
    // The background is already filled, so the text is drawn with a clear brush and adds none of
    // its own.
    Canvas.Brush.Style = gui::bsClear;
    // One line from the top of R, aligned horizontally, never clipped.
    const std::u16string text = WideText(Canvas, AText);
    int32_t x = R.Left;
    if (Alignment == 1 || Alignment == 2) {
        // Alignment 1 is right and 2 is centred. In a rectangle 100 wide a text of 60 leaves 40,
        // which moves x by 40 or by 20. A text wider than R gives a negative value and starts left
        // of R.
        const int32_t free = R.Right - R.Left - Canvas.TextWidth(text);
        x += Alignment == 1 ? free : free / 2;
    }
    Canvas.TextOut(x, R.Top, text);
}

void TRPLabelItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                             TRPStyle& RPStyle, TRPDrawLineInfo*) {
    // The rectangle uses the cached Width and Height, so they have to be brought up to date first.
    UpdateMe();
    DrawLabelText({X, Y, X + Width, Y + Height}, Canvas, Text, rpcmColor, RPStyle, State);
}

void TRPLabelItemInfo::Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t, bool,
                             const TRPScreenDeviceInfo& Sad, TCustomRPData* AData,
                             TRPDrawLineInfo* DrawItem, int32_t, TRPColorMode ColorMode) {
    TRPStyle* style = AData ? AData->GetRPStyle() : nullptr;
    if (!style) return;
    UpdateMe();
    // The rectangle is the screen size scaled to the device, not the size held in DrawItem.
    const gui::TRect r{X, Y, X + RPScreenToDeviceX(Width, Sad), Y + RPScreenToDeviceY(Height, Sad)};
    // The state carries no selection, hover or focus, so a highlight meant only for the current
    // field does not appear on paper.
    TRPItemDrawStates state;
    if (UsesStylePPI(AData)) state.Include(rpidsStylePPI);
    DrawLabelText(r, Canvas, GetLabelText(AData, DrawItem), ColorMode, *style, state);
}

void TRPLabelItemInfo::AdjustToDocWidth(int32_t AWidth, TRPDrawLineInfo& DrawItem,
                                        int32_t& ADescent, int32_t& HShift,
                                        const TRPScreenDeviceInfo* Sad, TCustomRPData* AData,
                                        gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                                        bool ItemLayoutFlag) {
    // The base runs first because its width, height and descent are replaced below, while the
    // HShift it sets is kept.
    TRPRectItemInfo::AdjustToDocWidth(AWidth, DrawItem, ADescent, HShift, Sad, AData, Canvas,
                                      Printing, ForceItemLayout, ItemLayoutFlag);
    TRPStyle* style = AData ? AData->GetRPStyle() : nullptr;
    // A missing Sad counts as the screen and leaves here, so the code below can dereference it.
    if (IsScreen(Sad) || !Canvas || !style) {
        UpdateMe();
        DrawItem.Width = Width;
        DrawItem.Height = Height;
        ADescent = Descent;
        return;
    }
    // On another device the text is measured with the device's own font, because scaled screen
    // widths would not match the printed glyphs exactly.
    style->ApplyTextStyle(*Canvas, TextStyleNo, false, 0, UsesStylePPI(AData), rpbdUnspecified);
    ADescent = Canvas->GetTextMetrics().tmDescent;
    const gui::TSize size = Canvas->TextExtent(WideText(*Canvas, GetTextForDocument(AData)));
    // The minimum width holds on paper too, so that an aligned text stays
    // inside its item.
    DrawItem.Width = std::max(size.cx, RPScreenToDeviceX(MinWidth, *Sad));
    DrawItem.Height = size.cy;
}

// ---- life in a document ----

void TRPLabelItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // A source of another kind has none of these fields, so the label keeps its own and only the
    // base properties are copied.
    if (auto* s = dynamic_cast<const TRPLabelItemInfo*>(&Source)) {
        TextStyleNo = s->TextStyleNo;
        Text = s->Text;
        ProtectTextStyleNo = s->ProtectTextStyleNo;
        MinWidth = s->MinWidth;
        Alignment = s->Alignment;
        Cursor = s->Cursor;
        // The size is measured again instead of copied, since this label may belong to another
        // document. The owner is not copied either; insertion sets it.
        Measured = false;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

void TRPLabelItemInfo::AfterInsert(TCustomRPData* AData, int32_t) {
    SetOwnerRPData(AData);
}

void TRPLabelItemInfo::ReattachToDocument(int32_t, TCustomRPData& AData) {
    SetOwnerRPData(&AData);
}

void TRPLabelItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& AData,
                                          TRPUndoInfo* UndoInfo) {
    TRPRectItemInfo::DetachFromDocument(ItemNo, AData, UndoInfo);
    // In an undo record the label answers to the record's document; with
    // no record it has no owner left.
    SetOwnerRPData(UndoInfo ? UndoInfo->GetRPData() : nullptr);
}

bool TRPLabelItemInfo::MouseMove(uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                                 TCustomRPData& AData) {
    bool result = TRPRectItemInfo::MouseMove(Shift, X, Y, ItemNo, AData);
    // A Cursor of 0 means none of its own, and the base result stands. With any other value the
    // move counts as handled, even when the document cannot set a cursor.
    if (Cursor != 0) {
        if (auto* formatted = dynamic_cast<IRPFormattedData*>(&AData))
            formatted->SetControlCursor(Cursor);
        result = true;
    }
    return result;
}

void TRPLabelItemInfo::ConvertTextStyles(TCustomRPData& AData, int32_t UserData) {
    if (ProtectTextStyleNo) return;
    if (auto* formatted = dynamic_cast<IRPFormattedData*>(&AData))
        formatted->DoStyleConversion(TextStyleNo, ParaNo, false, UserData);
    // The conversion may have changed the style, and with it the font the cached size was based
    // on.
    Measured = false;
}

void TRPLabelItemInfo::ActivateJump(TCustomRPData& AData) {
    JumpFromStyledItem(AData);
}

void TRPLabelItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::FlagUsedStyles(Data);
    // A protected label is marked too: protection stops conversion, not removal, so an unmarked
    // style could be deleted while still in use.
    if (TextStyleNo != rpsDefStyleNo)
        TRPDeleteUnusedStylesData::Mark(Data.TextStylesInUse, TextStyleNo);
}

void TRPLabelItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::UpdateStyles(Data);
    if (Data.PurgeTextStyles && TextStyleNo != rpsDefStyleNo) {
        // The number changes even for a protected label, because it has to follow the same style
        // to its new place. This must run after the styles were compacted, when the list holds
        // shifts.
        TextStyleNo = TRPDeleteUnusedStylesData::Renumbered(Data.TextStylesInUse, TextStyleNo);
        Measured = false;
    }
}

// ---- other forms ----

void TRPLabelItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData, int32_t,
                                  const std::string&, const std::string&, int32_t&, gui::TColor,
                                  TRPSaveOptions SaveOptions, bool, TRPHTMLBulletInfos&) {
    std::string html = RPEscapeHTML(Text, false);
    // The text is in its style's code page; the page may be UTF-8.
    if (SaveOptions.Contains(rpsoUTF8))
        html = RPAnsiToUTF8(AData.GetStyleCodePage(TextStyleNo), html);
    RPStreamWrite(Stream, html);
}

void TRPLabelItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t,
                               const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                               TRPIntegerList&, double) {
    RPStreamWrite(Stream, RPEscapeRTF(Text, false, false));
}

// ---- RPF ----

void TRPLabelItemInfo::SaveRPFLabelLines(rtl::TStream& Stream) const {
    RPFWriteLine(Stream, rtl::IntToStr(TextStyleNo));
    RPFWriteLine(Stream, rtl::IntToStr(MinWidth));
    RPFWriteLine(Stream, rtl::IntToStr(Alignment));
    RPFWriteLine(Stream, ProtectTextStyleNo ? "protect" : "no-protect");
}

bool TRPLabelItemInfo::ReadRPFLabelLine(std::string_view Line, int32_t I) {
    if (I == 3) {
        // Any word other than "protect" reads as unprotected, and the line is not rejected.
        ProtectTextStyleNo = Line == "protect";
        return true;
    }
    int32_t value = 0;
    if (!RPFReadIntegerLine(Line, value)) return false;
    switch (I) {
    case 0:
        TextStyleNo = value;
        break;
    case 1:
        // A value out of range is brought inside, so -5 becomes 0 and 50000 becomes 32767, whereas
        // a wrong alignment fails the line.
        MinWidth = std::clamp(value, 0, kMaxMinWidth);
        break;
    default:
        // Left, right or centred.
        if (value < 0 || value > 2) return false;
        // The range check above makes the narrowing to one byte lossless.
        Alignment = static_cast<uint8_t>(value);
        break;
    }
    Measured = false;
    return true;
}

void TRPLabelItemInfo::ReadRPFNameLine(std::string_view Line, TCustomRPData* AData,
                                       std::string& Name) {
    Name = RPFDecodeLineBreaks(Line);
    // The name is the last fixed line, and reading it also ties the label to its document, from
    // which later measuring takes its style.
    SetOwnerRPData(AData);
}

void TRPLabelItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t, int32_t ParaNo,
                               const std::string& Name, bool ForceSameAsPrev) {
    // The 6 stands for the text, the four label lines and the name; extra properties are counted
    // on top. A line added below must be added to this count and to ReadRPFLine.
    WriteRPFHeader(Stream, AData, GetRPFExtraPropertyCount() + 6, ParaNo, ForceSameAsPrev, 0);
    // The record is read line by line, so a line break inside the text or the name has to be
    // encoded, or the following lines would shift.
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Text));
    SaveRPFLabelLines(Stream);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
}

bool TRPLabelItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo,
                                   int32_t, int32_t, std::string& Name, bool&) {
    switch (LineNo) {
    case 0:
        Text = RPFDecodeLineBreaks(Line);
        Measured = false;
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
        return ReadRPFLabelLine(Line, LineNo - 1);
    case 5:
        ReadRPFNameLine(Line, AData, Name);
        return true;
    default:
        // The result is not checked, so an extra property that cannot be read does not stop the
        // label from loading.
        ReadRPFExtraProperty(Line);
        return true;
    }
}

} // namespace richtext
