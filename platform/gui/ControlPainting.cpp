// How controls paint themselves into a picture: any windowed control as
// its widget renders (or, behind it, as its parent erases itself), a button as a raised push-button
// frame with its caption centred, an edit box as its colour, border and text, a panel as itself and
// then each windowed child at its place.
#include "platform/gui/Controls.h"

#include <QPainter>
#include <QWidget>

namespace gui {

namespace {

// A one-pixel edge round a box: the top row and the left column (but
// their last pixels) in one colour, the bottom row and the right column
// in the other, as the platform draws 3-D edges.
void Edge(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
    if (r.IsEmpty()) return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = topLeft;
    canvas.FillRect({r.Left, r.Top, r.Right - 1, r.Top + 1});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom - 1});
    canvas.Brush.Color = bottomRight;
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

TRect Shrunk(const TRect& r, int32_t by) {
    return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by};
}

void PrepareText(TCanvas& canvas, const TFont& font) {
    canvas.Font.Assign(font);
    canvas.Brush.Style = bsClear;
}

} // namespace

void TWinControl::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
    widget_->ensurePolished();
    widget_->render(&Canvas.Painter(), QPoint(X, Y), QRegion(),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

bool TWinControl::GetRightToLeft() const {
    return widget_->layoutDirection() == Qt::RightToLeft;
}

void TWinControl::SetRightToLeft(bool Value) {
    widget_->setLayoutDirection(Value ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TWinControl::PaintParentBackground(TCanvas& Canvas) const {
    QWidget* parent = widget_->parentWidget();
    if (!parent) return false;
    const QWidget* area = ClientWidget();
    // The parent's brush lines up with the parent, not with this control.
    const QPoint origin = area->mapTo(parent, QPoint(0, 0));
    QPainter& painter = Canvas.Painter();
    painter.save();
    painter.setBrushOrigin(-origin);
    painter.fillRect(area->rect(), parent->palette().brush(parent->backgroundRole()));
    painter.restore();
    return true;
}

void TButton::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
    const TRect box = Bounds(X, Y, GetWidth(), GetHeight());
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(box);
    Edge(Canvas, box, clBtnHighlight, cl3DDkShadow);
    Edge(Canvas, Shrunk(box, 1), cl3DLight, clBtnShadow);
    PrepareText(Canvas, Font);
    const std::u16string caption = ToUnicode(GetCaption());
    const TSize extent = Canvas.TextExtent(caption);
    Canvas.TextRect(box, X + (box.Width() - extent.cx) / 2, Y + (box.Height() - extent.cy) / 2,
                    caption);
}

void TEdit::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
    TRect box = Bounds(X, Y, GetWidth(), GetHeight());
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = color_;
    Canvas.FillRect(box);
    if (borderStyle_ == bsSingle) {
        if (Ctl3D) {
            Edge(Canvas, box, clBtnShadow, clBtnHighlight);
            Edge(Canvas, Shrunk(box, 1), cl3DDkShadow, cl3DLight);
            box = Shrunk(box, 2);
        } else {
            Canvas.Brush.Color = clWindowFrame;
            Canvas.FrameRect(box);
            box = Shrunk(box, 1);
        }
    }
    box = Shrunk(box, 1);
    PrepareText(Canvas, Font);
    Canvas.TextRect(box, box.Left, box.Top, ToUnicode(DisplayText()));
}

void TPanel::PaintTo(TCanvas& Canvas, int32_t X, int32_t Y) const {
    Widget()->ensurePolished();
    Widget()->render(&Canvas.Painter(), QPoint(X, Y), QRegion(), QWidget::DrawWindowBackground);
    for (const TControl* child : Controls())
        DrawControl(*child, Canvas, X + child->GetLeft(), Y + child->GetTop());
}

} // namespace gui
