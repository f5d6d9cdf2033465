/*
 * Places, hit-tests and paints the resize handles of one item and turns mouse positions into a new
 * size. Painting and hit-testing both take their positions from HandleCentre, so they agree.
 * StartDrag must come before MoveFrame, which depends on the handle and grab offset it stores.
 * Each move rebuilds the frame, and PaintFrame draws it from the shared Frame fields. EndDrag
 * copies the frame's size into Width and Height, while CancelDrag leaves them alone.
 */
#include "richtext/editor/RPItemResizer.h"

#include "platform/gui/Cursors.h"
#include "richtext/model/RPRectItem.h"

#include <cmath>

namespace richtext {

namespace {

// Which edges a handle sits on: -1 left or top, 1 right or bottom, 0 the
// middle of the other axis.
constexpr int32_t kSideX[TRPItemResizer::HandleCount] = {-1, 1, 1, -1, 0, 1, 0, -1};
// Both tables and the cursor list in HandleCursor share one handle order. The corners must stay at
// 0 to 3, because MoveFrame tests Handle < 4 to keep their proportions.
constexpr int32_t kSideY[TRPItemResizer::HandleCount] = {-1, -1, 1, 1, -1, 0, 1, 0};
constexpr int32_t kHalf = 3; // a handle is 7 pixels square

} // namespace

// The draw item and the item are kept as plain pointers and not owned, so they must outlive the
// resizer.
TRPItemResizer::TRPItemResizer(TRPDrawLineInfo& ADrawItem, int32_t ADrawItemNo, int32_t AItemNo,
                               TCustomRPItemInfo& AItem)
    : Width(ADrawItem.Width), Height(ADrawItem.Height), DrawItem(&ADrawItem),
      DrawItemNo(ADrawItemNo), ItemNo(AItemNo), Item(&AItem) {}

gui::TPoint TRPItemResizer::HandleCentre(int32_t AHandle, bool Adjusted) const {
    const int32_t sx = kSideX[AHandle], sy = kSideY[AHandle];
    gui::TPoint p{sx < 0   ? 0
                  : sx > 0 ? Width
                           : Width / 2,
                  sy < 0   ? 0
                  : sy > 0 ? Height
                           : Height / 2};
    if (!Adjusted) return p;
    // Inside the item, unless asked or the item is too small for them.
    const int32_t inward = HandlesOutside || Width < 12 || Height < 12 ? -kHalf : kHalf;
    // In an item 100 wide, a right-hand handle sits at 97, or at 103 when outside. A side of 0
    // leaves that axis unmoved.
    p.X -= sx * inward;
    p.Y -= sy * inward;
    return p;
}

int32_t TRPItemResizer::HandleAt(int32_t X, int32_t Y) const {
    // Where handles overlap the lowest number wins, so a corner is preferred to an edge's middle.
    for (int32_t h = 0; h < HandleCount; ++h) {
        const gui::TPoint c = HandleCentre(h, true);
        if (std::abs(X - c.X) <= kHalf && std::abs(Y - c.Y) <= kHalf) return h;
    }
    return -1;
}

TCursor TRPItemResizer::HandleCursor(int32_t AHandle) {
    static constexpr TCursor cursors[HandleCount] = {
        gui::crSizeNWSE, gui::crSizeNESW, gui::crSizeNWSE, gui::crSizeNESW,
        gui::crSizeNS,   gui::crSizeWE,   gui::crSizeNS,   gui::crSizeWE};
    return cursors[AHandle];
}

void TRPItemResizer::PaintHandles(gui::TCanvas& Canvas, int32_t Left, int32_t Top) const {
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Brush.Style = gui::bsClear;
    for (int32_t h = 0; h < HandleCount; ++h) {
        const gui::TPoint c = HandleCentre(h, true);
        const int32_t x = Left + c.X, y = Top + c.Y;
        // A black square with a light inside that shows on any picture
        // (the canvas has no inverting pen).
        Canvas.Pen.Color = gui::clBlack;
        // The right and bottom bounds are one past the last pixel: x - 3 to x + 4 makes the 7
        // pixels.
        Canvas.Rectangle(x - kHalf, y - kHalf, x + kHalf + 1, y + kHalf + 1);
        Canvas.Pen.Color = gui::clWhite;
        // The brush is clear, so the light inside is built from two nested outlines.
        Canvas.Rectangle(x - 2, y - 2, x + 3, y + 3);
        Canvas.Rectangle(x - 1, y - 1, x + 2, y + 2);
    }
    Canvas.Pen.Color = gui::clBlack;
}

void TRPItemResizer::PaintFrame(gui::TCanvas& Canvas, int32_t Left, int32_t Top) const {
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = gui::psDot;
    Canvas.Pen.Color = gui::clBlack;
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Rectangle(Left + FrameLeft, Top + FrameTop, Left + FrameRight, Top + FrameBottom);
    Canvas.Pen.Style = gui::psSolid;
}

void TRPItemResizer::StartDrag(int32_t AHandle, int32_t X, int32_t Y) {
    const gui::TPoint c = HandleCentre(AHandle, false);
    Dragging = true;
    Cancelled = false;
    Handle = AHandle;
    // Measured from the outline, not from the drawn handle, so the edge does not jump when the
    // drag begins. With a width of 100, grabbing the right handle at 98 stores -2, and moving the
    // mouse to 108 puts the edge at 110.
    GrabX = X - c.X;
    GrabY = Y - c.Y;
    FrameLeft = FrameTop = 0;
    FrameRight = Width;
    FrameBottom = Height;
}

int32_t TRPItemResizer::InnerWidth() const {
    return dynamic_cast<const TRPRectItemInfo*>(Item) ? Width - 2 * Item->GetBorderWidth() : Width;
}

int32_t TRPItemResizer::InnerHeight() const {
    return dynamic_cast<const TRPRectItemInfo*>(Item) ? Height - 2 * Item->GetBorderHeight()
                                                      : Height;
}

void TRPItemResizer::MoveFrame(int32_t X, int32_t Y, gui::TShiftState Shift) {
    // Starts from the item's size and not from the last frame, so moves do not add up and
    // releasing Ctrl or Shift takes effect at the next move.
    int32_t left = 0, top = 0, right = Width, bottom = Height;
    const int32_t px = X - GrabX, py = Y - GrabY;
    const bool movesLeft = kSideX[Handle]<0, movesRight = kSideX[Handle]> 0;
    const bool movesTop = kSideY[Handle]<0, movesBottom = kSideY[Handle]> 0;
    if (movesLeft) left = px;
    if (movesRight) right = px;
    if (movesTop) top = py;
    if (movesBottom) bottom = py;
    // At least two pixels, whichever way the edge went.
    if (left >= right - 1) {
        if (movesLeft) left = right - 2;
        if (movesRight) right = left + 2;
    }
    if (top >= bottom - 1) {
        if (movesTop) top = bottom - 2;
        if (movesBottom) bottom = top + 2;
    }
    const bool mirror = Shift.Contains(gui::ssCtrl);
    if (mirror) {
        // With a width of 100, a left edge pulled to -10 puts the right edge at 110.
        if (movesLeft) right = Width - left;
        if (movesTop) bottom = Height - top;
        if (movesRight) left = Width - right;
        if (movesBottom) top = Height - bottom;
    }
    const int32_t w0 = InnerWidth(), h0 = InnerHeight();
    // The inner sizes are divisors below, so proportions are kept just when both are at least 1.
    if ((Shift.Contains(gui::ssShift) || Handle < 4) && w0 >= 1 && h0 >= 1) {
        // The axis with the larger scale leads. Without a border, a 100 by 50 item whose right
        // edge is pulled to 150 with Shift has scales 1.5 and 1, so its height becomes 75.
        const double kx = static_cast<double>(right - left) / w0;
        const double ky = static_cast<double>(bottom - top) / h0;
        // The other axis follows: its span gets Size (rounded to the
        // nearest, halves to even), both ends moving when mirrored.
        auto follow = [mirror](int32_t& Low, int32_t& High, bool MovesLow, double Size) {
            const int32_t size = static_cast<int32_t>(std::lrint(Size));
            int32_t t = size - (High - Low);
            if (mirror) {
                // Integer division drops an odd pixel, so both ends move by the same amount.
                t /= 2;
                Low -= t;
                High += t;
            } else if (MovesLow) {
                Low -= t;
            } else {
                High = Low + size;
            }
        };
        if (kx > ky)
            follow(top, bottom, movesTop, kx * h0);
        else
            follow(left, right, movesLeft, ky * w0);
    }
    FrameLeft = left;
    FrameTop = top;
    FrameRight = right;
    FrameBottom = bottom;
}

void TRPItemResizer::EndDrag() {
    // Just the size is taken over; where the frame stood relative to the item is not applied here.
    Width = FrameRight - FrameLeft;
    Height = FrameBottom - FrameTop;
    Dragging = false;
}

void TRPItemResizer::CancelDrag() {
    Dragging = false;
    // Stays set until the next StartDrag clears it.
    Cancelled = true;
}

} // namespace richtext
