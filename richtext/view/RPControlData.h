// The document of a control: a formatted document that paints the visible
// part of its control through one off-screen picture (background, then
// the document; a failure shows as a red message instead of the document)
// and moves the keyboard focus between focusable items with Tab.
#pragma once

#include "platform/gui/Bitmap.h"
#include "richtext/view/CRPFData.h"

namespace richtext {

enum TRPTabNavigationType { rptnNone, rptnTab, rptnCtrlTab };

class TRPControlData : public TCustomRPFormattedData {
public:
    int32_t FocusedControlItemNo = -1;
    TCustomRPFormattedData* FocusedControlData = nullptr;
    TRPTabNavigationType TabNavigation = rptnTab;

    // Paints the part ClipRect of the control on its canvas, the focus
    // mark last.
    virtual void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect);
    // The keyboard-focus mark around each draw item of the focused item
    // (a hyperlink or a control), when the item shows one; it inverts what
    // it covers, so drawing it again takes it away.
    void DrawFocusRects(gui::TCanvas& Canvas);

    void ClearFormatting() override;
    void Deselect(TCustomRPItemInfo* NewPartial, bool RaiseSelect) override;
    void ActivateFocusedItem();
    // Tab navigation; nothing when the focus came with a click (state
    // rpstMouseFocus, cleared here). FromControl is the control itself when Tab was
    // pressed in it, or the control that had the focus before. Answers the
    // control that should take the focus when it leaves the items (none
    // when an item took it or it stays). Wrapping inside the control when
    // nothing else takes the focus happens at most once.
    rtl::TComponent* MoveFocus(bool Backward, rtl::TComponent* FromControl);

protected:
    // The control's windowed neighbours in tab order (the control's own
    // entry included); empty without a parent.
    virtual std::vector<rtl::TComponent*> GetTabOrderList() { return {}; }
    // The control itself.
    virtual rtl::TComponent* GetControl() const { return GetParentControl(); }

private:
    // The mark goes with the next paint (the view repaints its whole
    // picture, so there is nothing to invert back).
    void EraseFocusRects();
    // The item that holds Control (a control item, or a cell with one)
    // becomes the focused item.
    void FocusItemWithControl(rtl::TComponent* Control);
    rtl::TComponent* MoveFocusAt(bool Backward, rtl::TComponent* FromControl, int32_t Depth);

    // The off-screen picture, kept between paints: a new one of the
    // control's size for every paint cost more than the painting.
    gui::TBitmap offscreen_;
};

} // namespace richtext
