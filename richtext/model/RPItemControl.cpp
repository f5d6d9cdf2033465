// Control items: a control of the GUI layer placed in a paragraph at its
// own width or a share of the document's, shown in the view's window,
// printed as its picture (split across pages like a picture), stored as
// its class name and component stream, and made from a document only for
// classes registered as document controls.
#include "richtext/model/CRPData.h"
#include "richtext/model/CtrlImg.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPItemPrint.h"

#include <algorithm>

namespace richtext {

// Keeps a component alive inside a document item and moves it between the view, the undo list,
// paper and files. The item owns the component, while its parent changes as the item is inserted,
// detached and reattached. It is hidden on being taken over or inserted, and PlaceAt shows it once
// its position is known. Saving and loading in RPF depend on a fixed order of lines: name, class,
// properties, body. HTML, text and RTF are left to the document's component-saving call.
RTL_DEFINE_CLASS(TRPControlItemInfo, TRPRectItemInfo);

TRPControlItemInfo::~TRPControlItemInfo() = default;

namespace {
// How the RPF header describes the body: 1 means the component is not stored and the application
// is asked for it, 2 means raw bytes, and 0 means hex text. The numbers are part of the stored
// format, so changing them breaks existing documents.
constexpr int32_t kNoBody = 1;
constexpr int32_t kBinaryBody = 2;
} // namespace

// The item can hold a component that is not a visual control. The result is then null, as it is
// for an empty item, so callers check it even when Control is set.
gui::TControl* TRPControlItemInfo::GetControl() const {
    return dynamic_cast<gui::TControl*>(Control.get());
}

// An absent or non-visual component counts as 0 wide and 0 high, leaving only what the item adds
// around it.
int32_t TRPControlItemInfo::ControlWidth() const {
    const gui::TControl* control = GetControl();
    return control ? control->GetWidth() : 0;
}

int32_t TRPControlItemInfo::ControlHeight() const {
    const gui::TControl* control = GetControl();
    return control ? control->GetHeight() : 0;
}

// ---- size and answers ----

int32_t TRPControlItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas*,
                                        TCustomRPData*) {
    // A control sized by percentage follows the document's width, so its present width must not
    // set the minimum; 20 screen pixels are used as a floor instead.
    const int32_t width = PercentWidth != 0 ? 20 : GetWidth();
    return Sad ? RPScreenToDeviceX(width, *Sad) : width;
}

bool TRPControlItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    switch (Query) {
    case iqValid:
        return Control != nullptr;
    case iqHoldsFocus:
    case iqLiveResize:
        return true;
    case iqMouseResizable:
        // A percentage width would replace a dragged one at the next layout, so such a control
        // cannot be resized with the mouse.
        return Resizable && PercentWidth == 0;
    default:
        return TRPRectItemInfo::GetBoolProperty(Query);
    }
}

bool TRPControlItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqCurrentHighlight:
        return true;
    // The Tab key stops here only if the control has a window, wants tab stops and can take the
    // focus at this moment.
    case isqTabStop: {
        const gui::TControl* control = GetControl();
        return control && control->Windowed() && control->GetTabStop() && control->CanFocus();
    }
    case isqFocusRect:
        return false;
    // Percentage items get their size in AdjustToDocWidth, from the width available on the device.
    case isqSizedOnDevice:
        return HasPercentWidth();
    default:
        return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

// ---- placing and painting ----

void TRPControlItemInfo::PlaceAt(int32_t X, int32_t Y, bool Show) {
    gui::TControl* control = GetControl();
    if (!control) return;
    // The gap is left outside the control on both axes. Because the Tag is overwritten here, an
    // application cannot keep its own value in it.
    control->SetLeft(X + Spacing);
    // The view keeps a control's document position in its Tag.
    control->Tag = Y + Spacing;
    // The hook is given only the control, so the Tag must be set before the call. The hook itself
    // is optional.
    if (Show && RPUpdateControlTop) RPUpdateControlTop(*control);
    // Visibility comes last, so a control hidden since its insertion appears in its final place.
    control->SetVisible(Visible);
}

void TRPControlItemInfo::AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem,
                                          int32_t& Descent, int32_t& HShift,
                                          const TRPScreenDeviceInfo* Sad, TCustomRPData*,
                                          gui::TCanvas*, bool Printing, bool, bool) {
    HShift = 0;
    // With a fixed width the draw item's size is left untouched, and only the gap below the
    // control counts as descent.
    if (!HasPercentWidth()) {
        Descent = Spacing;
        return;
    }
    // The share includes the gaps: 50 percent of 600 is 300, and with Spacing 5 the control
    // becomes 290 wide. The division drops fractions.
    const int32_t share = Width * PercentWidth / 100;
    // Printing must not resize the control that is showing on screen, so only the draw item takes
    // the printed width.
    gui::TControl* control = GetControl();
    // A share narrower than the gaps leaves the control no width at all.
    if (control && !Printing) control->SetWidth(std::max(share - 2 * Spacing, 0));
    DrawItem.Width = share;
    // Read after the width was set, so that a height which follows from the width is the new one.
    // The share is already in the units of Width, whereas the height and the spacing still need
    // converting for a device.
    const int32_t height = ControlHeight() + 2 * Spacing;
    DrawItem.Height = Sad ? RPScreenToDeviceY(height, *Sad) : height;
    Descent = Sad ? RPScreenToDeviceY(Spacing, *Sad) : Spacing;
}

void TRPControlItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                               TRPStyle& RPStyle, TRPDrawLineInfo*) {
    // A hidden control gets no selection or current-item frame either.
    if (!Visible) return;
    PaintStateFrames(Canvas, State, RPStyle, gui::Bounds(X, Y, GetWidth(), GetHeight()));
    // The control paints itself in its own window.
}

// ---- printing ----

bool TRPControlItemInfo::PrintToBitmap(gui::TBitmap& Bitmap, bool, TCustomRPData* RPData,
                                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode) {
    // False means there is nothing to print: the control is hidden or missing, or no picture of it
    // could be made.
    if (!Visible || !Control) return false;
    std::unique_ptr<gui::TBitmap> image;
    // The application is asked first and the control is captured only if it declines. If it
    // accepts but supplies no image, the capture is not tried.
    if (!RPData || !RPData->GetPrintComponentImage(*Control, image))
        image = RPGetControlImage(*Control);
    if (!image) return false;
    // Negative, so that a later part pulls the picture up: for a part starting at 300 the image is
    // drawn at -300 and the bitmap shows what follows.
    const int32_t top = -RPPrintPartTop(DrawItem, Part);
    // An item allowed to split keeps the bitmap's size, because the bitmap stands for one part
    // only.
    if (MinHeightOnPage > 0) {
        Bitmap.Canvas().Draw(0, top, *image);
    } else {
        // Otherwise the bitmap grows to hold the image, which is then centred. A 100 by 40 bitmap
        // with an 80 by 60 image becomes 100 by 60, with the image at 10, 0.
        Bitmap.SetSize(std::max(Bitmap.GetWidth(), image->GetWidth()),
                       std::max(Bitmap.GetHeight(), image->GetHeight()));
        Bitmap.Canvas().Draw((Bitmap.GetWidth() - image->GetWidth()) / 2,
                             (Bitmap.GetHeight() - image->GetHeight()) / 2, *image);
    }
    Bitmap.Canvas().ReleasePainter();
    return true;
}

std::unique_ptr<TRPDrawLineInfo>
TRPControlItemInfo::CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) {
    // Splitting is permitted without a condition here, unlike for pictures with a changed height.
    return CreatePagedPrintingDrawItem(RPData, Sad, true);
}

// ---- life in a document ----

void TRPControlItemInfo::Focus() {
    gui::TControl* control = GetControl();
    // A control without a window cannot receive the keyboard focus.
    if (control && control->Windowed()) control->SetFocus();
}

// Takes ownership and destroys the component held before; passing null just empties the item. The
// control is hidden before it gets its parent, so it does not show up at a position that has not
// been calculated yet.
void TRPControlItemInfo::TakeControl(std::unique_ptr<rtl::TComponent> AControl,
                                     rtl::TComponent* Parent) {
    Control = std::move(AControl);
    if (!Control) return;
    if (gui::TControl* control = GetControl()) control->SetVisible(false);
    Control->SetParentComponent(Parent);
}

void TRPControlItemInfo::BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached) {
    if (Control) {
        if (gui::TControl* control = GetControl()) control->SetVisible(false);
        // A detached insertion, or one without a document, leaves the component without a parent;
        // it is still owned by the item.
        Control->SetParentComponent(KeepDetached || !RPData ? nullptr : RPData->GetParentControl());
    }
    TRPRectItemInfo::BeforeInsert(RPData, Text, KeepDetached);
}

// Only the parent is removed. The component lives on in the item, so undo brings back the same
// object with its state. The document is notified after the removal; ReattachToDocument reverses
// this and notifies before giving the parent back.
void TRPControlItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData,
                                            TRPUndoInfo* UndoInfo) {
    if (Control) Control->SetParentComponent(nullptr);
    RPData.ControlAction(rpcaMoveToUndoList, ItemNo, *this);
    TRPRectItemInfo::DetachFromDocument(ItemNo, RPData, UndoInfo);
}

void TRPControlItemInfo::ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) {
    RPData.ControlAction(rpcaMoveFromUndoList, ItemNo, *this);
    if (Control) Control->SetParentComponent(RPData.GetParentControl());
}

void TRPControlItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // The component itself is not copied, since it has a single owner; the new item needs its own.
    if (auto* s = dynamic_cast<const TRPControlItemInfo*>(&Source)) {
        PercentWidth = s->PercentWidth;
        Resizable = s->Resizable;
        Visible = s->Visible;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

// ---- extra properties ----

bool TRPControlItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    switch (Code) {
    case rpeipMinHeightOnPage:
        MinHeightOnPage = Value;
        return true;
    case rpeipResizable:
        Resizable = Value != 0;
        return true;
    case rpeipVisible:
        Visible = Value != 0;
        // A control without a parent keeps its present state, and PlaceAt applies the stored flag
        // later.
        if (gui::TControl* control = GetControl(); control && control->GetParent())
            control->SetVisible(Visible);
        return true;
    default:
        return TRPRectItemInfo::SetExtraIntProperty(Code, Value);
    }
}

bool TRPControlItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    switch (Code) {
    case rpeipMinHeightOnPage:
        Value = MinHeightOnPage;
        return true;
    case rpeipResizable:
        Value = Resizable ? 1 : 0;
        return true;
    case rpeipVisible:
        Value = Visible ? 1 : 0;
        return true;
    default:
        return TRPRectItemInfo::GetExtraIntProperty(Code, Value);
    }
}

// ---- RPF ----

int32_t TRPControlItemInfo::GetRPFExtraPropertyCount() const {
    // Counts the lines that SaveRPFExtraProperties writes, and the two must change together.
    // Visible is counted when it is off, because only the hidden state is stored.
    return TRPRectItemInfo::GetRPFExtraPropertyCount() + (MinHeightOnPage > 0) + Resizable +
           !Visible;
}

void TRPControlItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPRectItemInfo::SaveRPFExtraProperties(Stream);
    if (MinHeightOnPage > 0)
        RPFWriteExtraIntProperty(Stream, rpeipMinHeightOnPage, MinHeightOnPage);
    if (Resizable) RPFWriteExtraIntProperty(Stream, rpeipResizable, 1);
    if (!Visible) RPFWriteExtraIntProperty(Stream, rpeipVisible, 0);
}

// Writes the name, then the class name if there is a body, the properties, and the body last. The
// count adds 3 for name, class and body, or 1 for the name alone. With one property and a body
// there are 4 lines: 0 the name, 1 the class, 2 the property, 3 the body. ReadRPFLine finds the
// parts by these positions.
void TRPControlItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                 int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev) {
    const TRPFOptions options = RPData.GetRPFOptions();
    // An empty item is written without a body even if the option asks for bodies.
    const bool body = options.Contains(rpfoSaveControlsBody) && Control;
    const bool binary = options.Contains(rpfoSaveBinary);
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount() + (body ? 3 : 1), ParaNo,
                   ForceSameAsPrev,
                   !body    ? kNoBody
                   : binary ? kBinaryBody
                            : 0);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    if (!body) {
        SaveRPFExtraProperties(Stream);
        return;
    }
    RPFWriteLine(Stream, Control->ClassName());
    SaveRPFExtraProperties(Stream);
    // The two notifications enclose just the component's own data, letting the document prepare
    // the control and restore it afterwards.
    RPData.ControlAction(rpcaBeforeRPFSave, ItemNo, *this);
    if (binary)
        RPFWriteControlBytes(Stream, *Control);
    else
        RPFWriteLine(Stream, RPFSaveControlToHex(*Control));
    RPData.ControlAction(rpcaAfterRPFSave, ItemNo, *this);
}

bool TRPControlItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                                     bool& BinaryNext) {
    rtl::TComponent* parent = RPData ? RPData->GetParentControl() : nullptr;
    if (LineNo == 0) {
        Name = RPFDecodeLineBreaks(Line);
        // With no stored body the application supplies the control, identified by the item's name
        // and Tag. The name must therefore be decoded first.
        if (BodyMode == kNoBody && RPData)
            TakeControl(RPData->DoRPFControlNeeded(Name, Tag), parent);
        return true;
    }
    if (BodyMode == kNoBody) {
        ReadRPFExtraProperty(Line);
        return true;
    }
    // Tells the caller to deliver the next line as raw bytes. There is no return here, because the
    // same line still has to be read: with 3 lines in total it is the class line.
    if (BodyMode == kBinaryBody && LineNo == LineCount - 2) BinaryNext = true;
    if (LineNo == LineCount - 1) {
        // The body is loaded into the component that the class line created, so the lines have to
        // arrive in order.
        const bool read = BodyMode == kBinaryBody
                              ? RPFReadControlBytes(Line, Control, {}, parent)
                              : RPFLoadControlFromHex(Line, Control, {}, parent);
        if (read && Control) {
            // Loading can bring in a stored visible state, so the control is hidden again until
            // PlaceAt shows it.
            if (gui::TControl* control = GetControl()) control->SetVisible(false);
            return true;
        }
        // A component that could not be made or loaded is dropped whole instead of being kept half
        // read. The load goes on only if the document ignores unknown controls; the item then
        // stays without a control and reports itself as not valid.
        Control.reset();
        if (RPData) {
            TRPFWarnings warnings = RPData->GetRPFWarnings();
            warnings.Include(rpfwUnknownCtrls);
            RPData->SetRPFWarnings(warnings);
        }
        return RPData && RPData->GetRPFOptions().Contains(rpfoIgnoreUnknownCtrls);
    }
    if (LineNo == 1) {
        // Only classes registered as document controls are made from data.
        std::unique_ptr<rtl::TComponent> control;
        if (rtl::TPersistentClass cls = RPFindDocumentControlClass(Line)) {
            std::unique_ptr<rtl::TPersistent> object = rtl::CreateObject(cls);
            // The type is tested before ownership is released, so an object that is not a
            // component is still destroyed here.
            if (dynamic_cast<rtl::TComponent*>(object.get()))
                control.reset(static_cast<rtl::TComponent*>(object.release()));
        }
        // An unknown class leaves the item empty but does not fail yet. The last line decides,
        // because that is where the warning and the option are handled.
        TakeControl(std::move(control), parent);
        return true;
    }
    ReadRPFExtraProperty(Line);
    return true;
}

// ---- other forms (from the view) ----

void TRPControlItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                    const std::string& Path, const std::string&, int32_t&,
                                    gui::TColor, TRPSaveOptions, bool, TRPHTMLBulletInfos&) {
    if (!Control) return;
    // The document is given a path for HTML, where extra files may be needed; text and RTF pass an
    // empty one.
    const std::string html = RPData.DoSaveComponentToFile(Path, *Control, rpsfHTML);
    if (!html.empty()) RPStreamWrite(Stream, html);
}

std::string TRPControlItemInfo::AsText(int32_t, TCustomRPData* RPData, bool) {
    // Producing text needs both the component and the document, so without either the item
    // contributes an empty string.
    if (!Control || !RPData) return {};
    return RPData->DoSaveComponentToFile({}, *Control, rpsfText);
}

void TRPControlItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t,
                                 const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                                 TRPIntegerList&, double) {
    if (!Control) return;
    const std::string rtf = RPData.DoSaveComponentToFile({}, *Control, rpsfRTF);
    // An empty answer adds nothing to the RTF.
    if (!rtf.empty()) RPStreamWrite(Stream, rtf);
}

} // namespace richtext
