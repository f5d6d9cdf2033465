/*
 * Draws small vector pictures scaled to the rectangle they are given, and installs drawing
 * functions as the custom drawing of radio buttons and groups. The text-line painter is the shared
 * base: the page picture calls it inside its sheet and the border picture inside its frame. The
 * painters set the pen, brush or font they need and do not restore them, so a caller must set its
 * own again afterwards. The two installers switch the default drawing off and then call the
 * function they were given.
 */
#include "richtext/actions/dialogs/RPDialogPictures.h"

#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/model/RPStyleRects.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {
constexpr int32_t LineCount = 5;

// The area the lines take: the picture less a margin.
TRect Inner(const TRect& R, int32_t Margin) {
    return {R.Left + Margin, R.Top + Margin, R.Right - Margin, R.Bottom - Margin};
}
} // namespace

void RPADrawTextLinesPicture(TCanvas& Canvas, const TRect& Rect, TRPAlignment Alignment,
                             int32_t FirstIndent) {
    // A wide, low picture (a button with a one-line caption under it) keeps
    // a thin margin above and below, and fewer lines, rather than none.
    const int32_t marginX = std::max<int32_t>(4, Rect.Width() / 6);
    // A 60 by 40 picture gets margins of 10 and 6, which leaves 40 by 28 for the lines.
    const int32_t marginY = std::max<int32_t>(1, std::min(Rect.Width(), Rect.Height()) / 6);
    const TRect r = {Rect.Left + marginX, Rect.Top + marginY, Rect.Right - marginX,
                     Rect.Bottom - marginY};
    // Each line takes at least 3 pixels of height: an area 14 high gets 4 lines, one below 6 would
    // get a single line and stays blank.
    const int32_t lines = std::min(LineCount, r.Height() / 3);
    if (r.Width() < 4 || lines < 2) return;
    Canvas.Pen.Color = clGrayText;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    const int32_t step = r.Height() / lines, indent = r.Width() / 4;
    for (int32_t i = 0; i < lines; ++i) {
        // Shorter lines show the alignment; the last line of justified
        // text is the only short one.
        const bool shortLine = Alignment == rpaJustify ? i == lines - 1 : i % 2 == 1;
        int32_t left = r.Left, right = r.Right;
        // Only the sign of FirstIndent counts; the shift is a quarter of the width whatever its
        // size.
        if (FirstIndent > 0 && i == 0) left += indent;
        if (FirstIndent < 0 && i > 0) left += indent;
        if (shortLine) {
            const int32_t cut = (right - left) / 3;
            if (Alignment == rpaRight)
                left += cut;
            else if (Alignment == rpaCenter)
                left += cut / 2, right -= cut / 2;
            else
                right -= cut;
        }
        // Half a step down puts the line in the middle of its band: a step of 5 gives 2, 7, 12, 17
        // and 22 below the top.
        const int32_t y = r.Top + i * step + step / 2;
        Canvas.MoveTo(left, y);
        Canvas.LineTo(right, y);
    }
}

void RPADrawPagePicture(TCanvas& Canvas, const TRect& Rect, bool Landscape) {
    // A sheet of about the proportions of A4, as large as the area allows.
    const int32_t longSide = std::min(Landscape ? Rect.Width() : Rect.Height(),
                                      (Landscape ? Rect.Height() : Rect.Width()) * 7 / 5);
    // In an area 70 wide and 100 high a standing sheet is 70 by 98, a lying one 70 by 50.
    const int32_t shortSide = longSide * 5 / 7;
    const int32_t w = Landscape ? longSide : shortSide, h = Landscape ? shortSide : longSide;
    const TRect sheet = {Rect.Left + (Rect.Width() - w) / 2, Rect.Top + (Rect.Height() - h) / 2,
                         Rect.Left + (Rect.Width() + w) / 2, Rect.Top + (Rect.Height() + h) / 2};
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(sheet);
    // FrameRect paints with the brush and not the pen, so the brush changes colour between the two
    // calls.
    Canvas.Brush.Color = clWindowText;
    Canvas.FrameRect(sheet);
    RPADrawTextLinesPicture(Canvas, sheet, rpaJustify, 0);
}

void RPADrawBorderPicture(TCanvas& Canvas, const TRect& Rect, TRPBorderStyle Style) {
    // A picture 80 wide keeps 10 free around the frame; one narrower than 32 keeps 3.
    const TRect frame = Inner(Rect, std::max<int32_t>(3, Rect.Width() / 8));
    RPADrawTextLinesPicture(Canvas, Inner(frame, 2), rpaJustify, 0);
    TRPBorder border;
    border.Style = Style;
    border.Color = clWindowText;
    border.Width = Style == rpbThickInside || Style == rpbThickOutside ? 2 : 1;
    border.Draw(frame, Canvas);
}

void RPADrawTabPicture(TCanvas& Canvas, const TRect& Rect, TRPTabAlign Align, TColor Color) {
    const int32_t side = std::min(Rect.Width(), Rect.Height());
    const int32_t thick = std::max<int32_t>(2, side / 5);
    const int32_t left = Rect.Left + (Rect.Width() - side) / 2;
    const int32_t top = Rect.Top + (Rect.Height() - side) / 2;
    // With a side of 20 the strokes are 4 thick and a middle stem starts 8 from the left.
    // Alignments other than left and right share the middle stem.
    const int32_t stem = Align == rptaLeft    ? left
                         : Align == rptaRight ? left + side - thick
                                              : left + (side - thick) / 2;
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = bsSolid;
    Canvas.FillRect({stem, top, stem + thick, top + side});
    Canvas.FillRect({left, top + side - thick, left + side, top + side});
}

void RPADrawTextPicture(TCanvas& Canvas, const TRect& Rect, std::u16string_view Text,
                        int32_t VerticalShift) {
    Canvas.Font.SetName("DejaVu Sans");
    // A negative height asks for the size of the characters themselves, not of the whole line
    // cell.
    Canvas.Font.SetHeight(-std::max<int32_t>(8, Rect.Height() / 3));
    Canvas.Font.SetColor(clWindowText);
    Canvas.Brush.Style = bsClear;
    // Measured after the font is set, as the centring below depends on its size.
    const TSize size = Canvas.TextExtent(Text);
    // The shift is subtracted because y grows downwards, so a positive one raises the text.
    Canvas.TextOut(Rect.Left + (Rect.Width() - size.cx) / 2,
                   Rect.Top + (Rect.Height() - size.cy) / 2 - VerticalShift, Text);
}

void RPASetGroupPictures(TRPOfficeRadioGroup& Group,
                         std::function<void(TCanvas&, const TRect&, int32_t)> Draw) {
    // Draw is copied into the handler, so anything it captures by reference must live as long as
    // the handler does.
    Group.OnCustomDraw = [Draw](TRPOfficeRadioGroup&, int32_t Item, TCanvas& Canvas,
                                const TRect& Rect, bool& DoDefault) {
        DoDefault = false;
        Draw(Canvas, Rect, Item);
    };
    Group.UpdateButtons();
}

void RPASetButtonPicture(TRPOfficeRadioButton& Button,
                         std::function<void(TCanvas&, const TRect&)> Draw) {
    Button.OnCustomDraw = [Draw](TRPOfficeRadioButton&, TCanvas& Canvas, const TRect& Rect,
                                 bool& DoDefault) {
        DoDefault = false;
        Draw(Canvas, Rect);
    };
}

} // namespace richtext
