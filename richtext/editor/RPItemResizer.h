// The eight square handles on the edges of the one picture or control
// selected in an editor, and the frame of the new size a drag on one of
// them shows. It works in coordinates relative to the item's top-left
// corner and knows nothing of the document: the editor's document asks it
// where its handles are, feeds it the mouse and applies the size it ends with.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Input.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>

namespace richtext {

class TCustomRPItemInfo;

class TRPItemResizer {
public:
    // Handles: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left,
    // 4 top-middle, 5 right-middle, 6 bottom-middle, 7 left-middle.
    static constexpr int32_t HandleCount = 8;

    TRPItemResizer(TRPDrawLineInfo& ADrawItem, int32_t ADrawItemNo, int32_t AItemNo,
                   TCustomRPItemInfo& AItem);

    int32_t Width, Height;
    TRPDrawLineInfo* DrawItem;
    int32_t DrawItemNo, ItemNo;
    bool Dragging = false;
    bool Cancelled = false;
    int32_t Handle = 0;
    int32_t GrabX = 0, GrabY = 0;
    int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
    TCustomRPItemInfo* Item;
    bool HandlesOutside = false;

    // Where a handle sits, as drawn (Adjusted) or on the item's outline.
    gui::TPoint HandleCentre(int32_t AHandle, bool Adjusted) const;
    // The handle under a point, -1 for none.
    int32_t HandleAt(int32_t X, int32_t Y) const;
    static TCursor HandleCursor(int32_t AHandle);
    // Left, Top: the item's top-left corner on the canvas.
    void PaintHandles(gui::TCanvas& Canvas, int32_t Left, int32_t Top) const;
    void PaintFrame(gui::TCanvas& Canvas, int32_t Left, int32_t Top) const;

    // A drag of AHandle taken at X, Y.
    void StartDrag(int32_t AHandle, int32_t X, int32_t Y);
    // The frame for the mouse at X, Y: Ctrl mirrors the opposite edge,
    // Shift (and always a corner) keeps the proportions.
    void MoveFrame(int32_t X, int32_t Y, gui::TShiftState Shift);
    // The frame's size becomes the size.
    void EndDrag();
    void CancelDrag();

private:
    // The item's size inside its border spacing.
    int32_t InnerWidth() const;
    int32_t InnerHeight() const;
};

} // namespace richtext
