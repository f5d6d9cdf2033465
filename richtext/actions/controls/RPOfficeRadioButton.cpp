/*
 * Draws a picture button with a caption and makes it behave as one of a radio group: checking it
 * unchecks the others under the same parent. A click or the arriving focus checks the button and
 * then calls Checked(), while SetChecked alone changes the state without that call. Paint works
 * from back to front, with fill, picture, focus and selection frames and then the caption;
 * TextAreaHeight divides the client area between picture and text.
 */
#include "richtext/actions/controls/RPOfficeRadioButton.h"

#include "platform/gui/ThemePainting.h"
#include "richtext/actions/popup/RPAPopupMenuHelper.h"

namespace richtext {

using namespace gui;

TRPOfficeRadioButton::TRPOfficeRadioButton() {
    SetTabStop(false);
    SetBounds(0, 0, 100, 100);
}

void TRPOfficeRadioButton::SetCaption(const std::string& Value) {
    caption_ = Value;
    Invalidate();
}

void TRPOfficeRadioButton::SetChecked(bool Value) {
    // Siblings are passed false, which skips the loop, so the calls nest one level deep.
    // Unchecking touches no other button and can leave the group with none checked.
    if (checked_ == Value) return;
    checked_ = Value;
    if (Value)
        if (auto* parent = dynamic_cast<TWinControl*>(GetParent()))
            for (TControl* sibling : parent->Controls())
                if (auto* other = dynamic_cast<TRPOfficeRadioButton*>(sibling);
                    other && other != this)
                    other->SetChecked(false);
    Invalidate();
}

void TRPOfficeRadioButton::Click() {
    // If the press has already brought the focus, FocusIn did this, and Checked() is not called a
    // second time.
    if (!checked_) {
        SetChecked(true);
        Checked();
    }
    TCustomControl::Click();
}

void TRPOfficeRadioButton::FocusIn(TWinControl* Previous) {
    // The keyboard focus selects the button, as in a group of radio buttons.
    if (!checked_) {
        SetChecked(true);
        Checked();
    }
    Invalidate();
    TCustomControl::FocusIn(Previous);
}

void TRPOfficeRadioButton::FocusOut() {
    Invalidate();
    TCustomControl::FocusOut();
}

TRect TRPOfficeRadioButton::PictureArea(const TRect& R) const {
    TRect p = R;
    if (TextPosition == orbtpBottom)
        p.Bottom -= TextAreaHeight;
    else
        p.Top += TextAreaHeight;
    if (Square) {
        // A client area of 100 by 100 with 20 for text at the bottom leaves 100 by 80; the square
        // then runs from (100 - 80) / 2 = 10 to 90.
        if (p.Width() > p.Height()) {
            p.Left = (p.Width() - p.Height()) / 2;
            p.Right = p.Left + p.Height();
        } else if (p.Height() > p.Width()) {
            const int32_t side = p.Width();
            p.Top = (p.Height() - side) / 2;
            p.Bottom = p.Top + side;
        }
    }
    return p;
}

void TRPOfficeRadioButton::Paint(TCanvas& Canvas, const TRect&) {
    const TRect r = ClientRect();
    const bool themed = UseXPThemes && VisualStylesActive();
    const bool enabled = GetEnabled();
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(r);

    TRect p = PictureArea(r);
    Canvas.Brush.Color = enabled ? FillColor : clBtnFace;
    Canvas.FillRect(p);
    if (themed) {
        Canvas.Brush.Color = Focused() ? clHighlight : clBtnShadow;
        Canvas.FrameRect(p);
    }

    bool doDefault = true;
    // Without LargeSelection the selection frame starts 4 pixels in and is SelWidth thick, so the
    // handler gets the area inside it: with SelWidth 2, 6 pixels from each edge.
    const int32_t inset = SelWidth + 4;
    if (OnCustomDraw)
        OnCustomDraw(*this, Canvas,
                     {p.Left + inset, p.Top + inset, p.Right - inset, p.Bottom - inset}, doDefault);
    if (doDefault && Images && ImageIndex >= 0 && ImageIndex < Images->Count()) {
        const int32_t x = (p.Left + p.Right - Images->GetWidth()) / 2;
        const int32_t y = (p.Top + p.Bottom - Images->GetHeight()) / 2;
        if (enabled)
            Images->Draw(Canvas, x, y, ImageIndex);
        else
            Images->DrawBlended(Canvas, x, y, ImageIndex, clBtnFace);
    }
    if (!themed) DrawSunkenEdge(Canvas, p);

    if (!LargeSelection) {
        // Both branches end 4 pixels in, with focus as 3 + 1, so the selection frame does not move
        // when the focus changes.
        if (Focused()) {
            p = {p.Left + 3, p.Top + 3, p.Right - 3, p.Bottom - 3};
            DrawFocusRect(Canvas, p);
            p = {p.Left + 1, p.Top + 1, p.Right - 1, p.Bottom - 1};
        } else {
            p = {p.Left + 4, p.Top + 4, p.Right - 4, p.Bottom - 4};
        }
    }
    if (checked_) DrawFrame(Canvas, p, SelColor, SelWidth);
    if (TextAreaHeight > 0) DrawCaption(Canvas, r);
}

void TRPOfficeRadioButton::DrawCaption(TCanvas& Canvas, const TRect& R) {
    const TRect t = TextPosition == orbtpBottom
                        ? TRect{R.Left, R.Bottom - TextAreaHeight, R.Right, R.Bottom}
                        : TRect{R.Left, R.Top, R.Right, R.Top + TextAreaHeight};
    const std::u16string text = ToUnicode(caption_);
    const uint32_t flags = dtCenter | dtWordBreak | dtPrefix | (RightToLeft ? dtRightToLeft : 0);
    Canvas.Font.Assign(Font);
    TRect block = t;
    // Text above the picture sits against the lower edge of its area: with a height of 40 and a
    // text block of 26 it starts at 40 - 2 - 26 = 12.
    if (TextPosition == orbtpTop)
        block.Top = t.Bottom - 2 - TextBlockHeight(Canvas, t.Width(), text, flags);
    else
        block.Top = t.Top + 2;
    // A text area of 1 pixel would otherwise leave Top, 2 pixels down, below Bottom.
    block.Bottom = std::max(block.Bottom, block.Top);
    const bool themed = UseXPThemes && VisualStylesActive();
    if (!GetEnabled() && Disabled3D && !themed) {
        // The light copy goes first, one pixel right and down, so that the grey text drawn over it
        // looks engraved.
        Canvas.Font.SetColor(clBtnHighlight);
        DrawTextBlock(Canvas, {block.Left + 1, block.Top + 1, block.Right + 1, block.Bottom + 1},
                      text, flags);
    }
    Canvas.Font.SetColor(GetEnabled() ? Font.GetColor() : clGrayText);
    DrawTextBlock(Canvas, block, text, flags);
}

} // namespace richtext
