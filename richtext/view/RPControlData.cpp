// Off-screen painting of a control's document and Tab navigation among
// its focusable items.
#include "richtext/view/RPControlData.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Control.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

// Builds the clip rectangle's part of the document in the off-screen picture and copies it to the
// control in one step. The focus mark is drawn on the control's canvas after the copy, so the
// picture never contains it and the inverting mark starts from fresh pixels.
void TRPControlData::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    if (ClipRect.IsEmpty()) return;
    // The picture's pixel (0, 0) stands for the clip rectangle's corner. It
    // starts as a new one would: white, with a new canvas's state.
    offscreen_.SetSize(ClipRect.Width(), ClipRect.Height());
    gui::TCanvas& memory = offscreen_.Canvas();
    memory.ResetState();
    memory.FillRect(gui::Bounds(0, 0, ClipRect.Width(), ClipRect.Height()));
    memory.ResetState();
    memory.SetPixelsPerInch(Canvas.PixelsPerInchX(), Canvas.PixelsPerInchY());
    std::string failure;
    DrawBackground(memory, ClipRect);
    AfterPaintBackground();
    BeforePaintDocument();
    // A failure in the document must not leave the paint half done: it is logged and kept as text,
    // so that AfterPaintDocument and the copy still run and the message can be written over the
    // result.
    try {
        PaintDocument(memory, ClipRect, false, false, false, false);
    } catch (const std::exception& e) {
        failure = e.what();
        rtl::LogError("Painting a document failed: " + failure);
    } catch (...) {
        failure = "unknown failure";
        rtl::LogError("Painting a document failed");
    }
    AfterPaintDocument();
    memory.ReleasePainter();
    Canvas.Draw(ClipRect.Left, ClipRect.Top, offscreen_);
    if (!failure.empty()) {
        Canvas.Font.SetName("Arial");
        Canvas.Font.SetSize(10);
        Canvas.Font.SetColor(0x0000FF);
        Canvas.Font.SetStyle({});
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = gui::clWhite;
        Canvas.TextOut(0, 0, rtl::AnsiToUnicode("Error:" + failure));
    }
    DrawFocusRects(Canvas);
}

// The focused item may lie in a cell's document, so its index is checked against that document,
// not this one.
void TRPControlData::DrawFocusRects(gui::TCanvas& Canvas) {
    TCustomRPFormattedData* data = FocusedControlData;
    if (!data || FocusedControlItemNo < 0 || FocusedControlItemNo >= data->GetItemCount()) return;
    TRPStyle* sheet = GetRPStyle();
    if (!sheet || !data->GetItem(FocusedControlItemNo)->GetStyleBoolProperty(isqFocusRect, *sheet))
        return;
    // From the focused document's coordinates (a cell's) to the client's.
    int32_t dataX = 0, dataY = 0, ownX = 0, ownY = 0;
    data->GetContentOrigin(dataX, dataY);
    GetContentOrigin(ownX, ownY);
    // With the cell's content at 50, this document's at 5 and a horizontal scroll of 20, dx is 25,
    // and a draw item at Left 10 gets a mark from 34: one pixel outside it. For an item of this
    // document itself the origins cancel and only the scroll counts.
    const int32_t dx = dataX - ownX - GetHScrollOffset();
    const int32_t dy = dataY - ownY - GetVScrollOffset();
    // The draw items of one item follow each other, so the walk stops at the first with another
    // item number; an item broken over several lines gets a mark on each.
    for (int32_t i = data->FindFirstDrawItemOf(FocusedControlItemNo);
         i >= 0 && i < data->DrawLines.Count() &&
         data->DrawLines.GetItem(i)->ItemNo == FocusedControlItemNo;
         ++i) {
        const TRPDrawLineInfo& d = *data->DrawLines.GetItem(i);
        Canvas.DrawFocusRect(
            gui::Bounds(d.Left - 1 + dx, d.Top - 1 + dy, d.Width + 2, d.Height + 2));
    }
}

void TRPControlData::EraseFocusRects() {
    if (FocusedControlData && FocusedControlItemNo >= 0) InvalidateControl();
}

// The focused pair is dropped before the inherited clearing, so nothing keeps pointing into a
// document while its layout goes.
void TRPControlData::ClearFormatting() {
    FocusedControlItemNo = -1;
    FocusedControlData = nullptr;
    TCustomRPFormattedData::ClearFormatting();
}

// Clearing the focus mark can lead back here; the state flag makes such a nested call return at
// once. The flag is lowered when the inner block ends, even by an exception, so the inherited
// Deselect runs without it.
void TRPControlData::Deselect(TCustomRPItemInfo* NewPartial, bool RaiseSelect) {
    if (State & rpstDeselecting) return;
    {
        State |= rpstDeselecting;
        struct Clear {
            uint32_t& state;
            ~Clear() { state &= ~rpstDeselecting; }
        } clear{State};
        const bool hadFocus = FocusedControlItemNo >= 0;
        ClearItemFocusMark();
        if (hadFocus) InvalidateControl();
        FocusedControlItemNo = -1;
        FocusedControlData = nullptr;
    }
    TCustomRPFormattedData::Deselect(NewPartial, RaiseSelect);
}

void TRPControlData::ActivateFocusedItem() {
    if (!FocusedControlData || FocusedControlItemNo < 0 ||
        FocusedControlItemNo >= FocusedControlData->GetItemCount())
        return;
    FocusedControlData->GetItem(FocusedControlItemNo)->ActivateJump(*FocusedControlData);
}

rtl::TComponent* TRPControlData::MoveFocus(bool Backward, rtl::TComponent* FromControl) {
    return MoveFocusAt(Backward, FromControl, 0);
}

namespace {
// The window a control lives in: its topmost parent.
const gui::TControl* TopParent(const rtl::TComponent* Component) {
    const auto* control = dynamic_cast<const gui::TControl*>(Component);
    while (control && control->GetParent())
        control = control->GetParent();
    return control;
}
} // namespace

void TRPControlData::FocusItemWithControl(rtl::TComponent* Control) {
    // The item already focused is tried first, which spares the search when it owns the control.
    // When no item holds the control, nothing changes.
    int32_t itemNo = FocusedItemIndex >= 0 && FocusedItemIndex < GetItemCount() &&
                             GetItem(FocusedItemIndex)->OwnsControl(Control)
                         ? FocusedItemIndex
                         : FindControlItemNo(Control);
    if (itemNo < 0) return;
    ClearItemFocusMark();
    // The old mark may be in a cell's document, which clearing this document's mark alone is not
    // relied on to reach.
    if (FocusedControlData && FocusedControlData != this) FocusedControlData->ClearItemFocusMark();
    SetFocusedItem(itemNo);
    TCustomRPItemInfo* item = GetItem(itemNo);
    item->FocusPartWithControl(Control);
    if (item->GetBoolProperty(iqHoldsFocus)) {
        FocusedControlItemNo = itemNo;
        FocusedControlData = this;
    }
    InvalidateControl();
}

rtl::TComponent* TRPControlData::MoveFocusAt(bool Backward, rtl::TComponent* FromControl,
                                             int32_t Depth) {
    rtl::TComponent* self = GetControl();
    // The focus came with a click: the items keep theirs.
    if (State & rpstMouseFocus) {
        State &= ~rpstMouseFocus;
        return nullptr;
    }
    // A control of another window hands over no tab order.
    if (FromControl && FromControl != self && TopParent(FromControl) != TopParent(self))
        return nullptr;
    // Read before FocusItemWithControl can change the index: the later decisions depend on whether
    // an item had the focus when the call began.
    const bool hadFocusedItem = FocusedItemIndex != -1;
    if (hadFocusedItem && !FromControl) return nullptr;
    // Tab pressed in a control of an item goes on from that item.
    if (FromControl && FromControl != self) FocusItemWithControl(FromControl);
    EraseFocusRects();
    ClearItemFocusMark();
    TCustomRPData* found = nullptr;
    int32_t foundItemNo = -1;
    // The answer is the item's index in this document, or -1; found and foundItemNo name the item
    // that takes the focus, which may be in another document, such as a cell's.
    const int32_t next = FindFocusableItem(FocusedItemIndex, !Backward, found, foundItemNo);
    if (next == -1) {
        FocusedControlData = nullptr;
        FocusedControlItemNo = -1;
    } else {
        FocusedControlData = dynamic_cast<TCustomRPFormattedData*>(found);
        FocusedControlItemNo = foundItemNo;
    }
    // Focus arriving from outside with no item to receive it stays with the control itself.
    if (FromControl != self && next == -1 && !hadFocusedItem) return self;
    SetFocusedItem(next);
    if (next != -1) {
        InvalidateControl();
        if (FocusedControlData && FocusedControlItemNo >= 0 &&
            FocusedControlItemNo < FocusedControlData->GetItemCount())
            FocusedControlData->GetItem(FocusedControlItemNo)->Focus();
        if (FocusedControlData && FocusedControlItemNo >= 0) {
            const int32_t drawNo = FocusedControlData->FindFirstDrawItemOf(FocusedControlItemNo);
            if (drawNo >= 0) {
                const TRPDrawLineInfo& d = *FocusedControlData->DrawLines.GetItem(drawNo);
                MakeRectVisible(d.Left, d.Top, d.Width, d.Height);
            }
        }
        return nullptr;
    }
    // The focus leaves the items: the next control in tab order that is
    // neither this one nor inside it.
    const std::vector<rtl::TComponent*> order = GetTabOrderList();
    const int32_t n = static_cast<int32_t>(order.size());
    auto it = std::find(order.begin(), order.end(), self);
    int32_t at = it != order.end() ? static_cast<int32_t>(it - order.begin()) : (Backward ? 0 : n);
    for (int32_t step = 1; step <= n; ++step) {
        // The double remainder keeps the index in range when stepping back: with 4 entries and
        // this control at 0, step 1 backward gives (-1 + 4) % 4 = 3, the last one.
        rtl::TComponent* candidate = order[((at + (Backward ? -step : step)) % n + n) % n];
        if (candidate != self) return candidate;
    }
    // Only this control takes the focus: wrap inside it, once.
    if (hadFocusedItem && Depth == 0) return MoveFocusAt(Backward, self, Depth + 1);
    return nullptr;
}

} // namespace richtext
