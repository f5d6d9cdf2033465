// Hyperlinks of a laid-out document: their areas numbered across the view
// (cells of tables continue the numbering), the lookup of a number, the
// areas under a point, repainting one hyperlink, and the overlay an item
// draws over the document while the mouse moves.
#include "platform/gui/CustomControl.h"
#include "richtext/view/CRPFData.h"

namespace richtext {

// StartNo comes in as the first free number and goes out as the next one, which lets nested
// documents continue the count. With StartNo 3, a hyperlink on two lines gets 3 twice, and a table
// with two more takes 4 and 5, so StartNo ends at 6. All areas go into the root's list, in
// coordinates shifted by Left and Top.
void TCustomRPFormattedData::BuildJumpList(int32_t& StartNo, int32_t Left, int32_t Top) {
    TRPStyle* style = GetRPStyle();
    TCustomRPFormattedData* root = GetFormattedRoot();
    if (!style || !root) return;
    JumpCounter = 0;
    int32_t lastItem = -1;
    for (int32_t d = 0; d < DrawLines.Count(); ++d) {
        const TRPDrawLineInfo& drawItem = *DrawLines.GetItem(d);
        TCustomRPItemInfo& item = *GetItem(drawItem.ItemNo);
        if (!item.GetStyleBoolProperty(isqJump, *style)) {
            if (item.StyleNo < 0) {
                int32_t next = StartNo + JumpCounter;
                item.BuildJumps(Left + drawItem.Left, Top + drawItem.Top, next);
                JumpCounter = next - StartNo;
            }
            continue;
        }
        // A hyperlink wrapped over several lines keeps one number.
        const bool sameItem = drawItem.ItemNo == lastItem;
        // One area is made for each draw item, so a wrapped hyperlink has several with the same
        // JumpId. Taking 1 off for a repeat relies on its pieces following each other in
        // DrawLines.
        auto jump = std::make_unique<TRPJumpInfo>();
        jump->RPData = this;
        jump->Left = Left + drawItem.Left;
        jump->Top = Top + drawItem.Top;
        jump->Width = drawItem.Width;
        jump->Height = drawItem.Height;
        jump->JumpId = StartNo + JumpCounter - (sameItem ? 1 : 0);
        jump->DrawItemNo = d;
        jump->Cursor = item.StyleNo < 0
                           ? item.GetHypertextCursor(*style)
                           : style->GetTextStyles().GetItem(GetEffectiveStyle(item))->JumpCursor;
        // Must come before the Add, which moves jump away and leaves it null.
        item.JumpIndex = jump->JumpId;
        root->Jumps.Add(std::move(jump));
        if (!sameItem) {
            ++JumpCounter;
            lastItem = drawItem.ItemNo;
        }
    }
    StartNo += JumpCounter;
}

// The index counts within the document that holds the hyperlink, which may be a table cell;
// callers that need that document use GetJumpLocation. An unknown number gives -1.
int32_t TCustomRPFormattedData::GetJumpItemNo(int32_t JumpNo) {
    TCustomRPFormattedData* rpData = nullptr;
    int32_t itemNo = -1;
    GetJumpLocation(JumpNo, rpData, itemNo);
    return itemNo;
}

// The sub-document being edited is asked first, and the test against this stops endless recursion.
// JumpNo includes FirstJumpNo while stored ids do not: with FirstJumpNo 100, number 103 looks for
// id 3.
bool TCustomRPFormattedData::GetJumpLocation(int32_t JumpNo, TCustomRPFormattedData*& RPData,
                                             int32_t& ItemNo) {
    RPData = nullptr;
    ItemNo = -1;
    if (auto* edited = dynamic_cast<TCustomRPFormattedData*>(GetEditedSubData()))
        if (edited != this && edited->GetJumpLocation(JumpNo, RPData, ItemNo)) return true;
    const int32_t id = JumpNo - FirstJumpNo;
    for (int32_t i = 0; i < Jumps.Count(); ++i) {
        const TRPJumpInfo& jump = *Jumps.GetItem(i);
        if (jump.JumpId != id || !jump.RPData) continue;
        // An area may point past the end of DrawLines if the layout has shrunk since the list was
        // built; such an entry is passed over.
        if (jump.DrawItemNo < 0 || jump.DrawItemNo >= jump.RPData->DrawLines.Count()) continue;
        RPData = jump.RPData;
        ItemNo = RPData->DrawLines.GetItem(jump.DrawItemNo)->ItemNo;
        return true;
    }
    return false;
}

// Takes view coordinates and adds the scroll offsets, as areas are stored in document coordinates.
// Inclusive adds one pixel at the right and bottom: Left 10 with Width 5 then also takes 15. The
// result points into Jumps, so it must not be kept across a rebuild of the list.
const TRPJumpInfo* TCustomRPFormattedData::FindJumpAt(int32_t X, int32_t Y, bool Inclusive) const {
    const int32_t x = X + GetHScrollOffset(), y = Y + GetVScrollOffset();
    const int32_t edge = Inclusive ? 1 : 0;
    for (int32_t i = 0; i < Jumps.Count(); ++i) {
        const TRPJumpInfo& jump = *Jumps.GetItem(i);
        if (jump.Left <= x && x < jump.Left + jump.Width + edge && jump.Top <= y &&
            y < jump.Top + jump.Height + edge)
            return &jump;
    }
    return nullptr;
}

// Expects the stored JumpId, without FirstJumpNo. Every piece of a wrapped hyperlink is marked,
// with 5 pixels around it, before the single Update.
void TCustomRPFormattedData::InvalidateJump(int32_t JumpId) {
    if (const TRPStyle* style = GetRPStyle(); style && style->FullRedraw) {
        InvalidateControl();
        return;
    }
    const int32_t hoff = GetHScrollOffset(), voff = GetVScrollOffset();
    for (int32_t i = 0; i < Jumps.Count(); ++i) {
        const TRPJumpInfo& jump = *Jumps.GetItem(i);
        if (jump.JumpId != JumpId) continue;
        InvalidateRectInControl({jump.Left - 5 - hoff, jump.Top - 5 - voff,
                                 jump.Left + jump.Width + 5 - hoff,
                                 jump.Top + jump.Height + 5 - voff});
    }
    if (auto* control = dynamic_cast<gui::TCustomControl*>(GetParentControl())) control->Update();
}

// ---- the overlay ----

void TCustomRPFormattedData::ShowOverlayAt(int32_t X, int32_t Y) {
    // OverlayDrawn is not checked here, so an overlay already up has to be hidden first, or the
    // toggle would act on that one.
    OverlayX = X;
    OverlayY = Y;
    ToggleOverlay();
}

// The flag is read before the toggle, so the result tells whether an overlay was up on entry.
bool TCustomRPFormattedData::HideOverlay() {
    const bool drawn = OverlayDrawn;
    if (drawn) ToggleOverlay();
    return drawn;
}

void TCustomRPFormattedData::SetOverlayDrawer(const void* Owner, TRPOverlayDrawer Proc) {
    // Done while the old drawer is still in place, since the overlay on screen is its work.
    HideOverlay();
    overlayOwner_ = Owner;
    OverlayDrawer = std::move(Proc);
}

// Does nothing for an owner that has since been replaced, so a late call cannot take away the
// drawer of its successor.
void TCustomRPFormattedData::RemoveOverlayDrawer(const void* Owner) {
    if (!IsOverlayDrawer(Owner)) return;
    HideOverlay();
    overlayOwner_ = nullptr;
    OverlayDrawer = nullptr;
}

// Owner is only compared as an address. With no drawer set the answer is false even for a null
// Owner.
bool TCustomRPFormattedData::IsOverlayDrawer(const void* Owner) const {
    return OverlayDrawer && overlayOwner_ == Owner;
}

} // namespace richtext
