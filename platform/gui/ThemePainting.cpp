/*
 * Paints edges, frames, focus marks, drop-down buttons, group boxes and text blocks onto a TCanvas
 * through its painter. Edges and plain frames are drawn in explicit colours, while the button,
 * focus and group drawers fill a Qt style option and hand it to the application's style. Drawing
 * and measuring text share one flag translation and one font source, so both wrap alike. No state
 * is kept here between calls, but the canvas font must be set before any text is drawn or
 * measured.
 */
#include "platform/gui/ThemePainting.h"
#include "platform/gui/QtFont.h"

#include "platform/gui/Colors.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace gui {

namespace {

QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Needs a QApplication to exist. The style is asked for on every call, because replacing the
// application's style deletes the old object and a kept pointer would dangle.
QStyle& Style() {
    return *QApplication::style();
}

// dtRightToLeft has no counterpart here: DrawTextBlock sets it as the painter's layout direction
// instead.
int QtTextFlags(uint32_t flags) {
    int f = (flags & dtCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    f |= (flags & dtVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (flags & dtWordBreak) f |= Qt::TextWordWrap;
    if (flags & dtPrefix) f |= Qt::TextShowMnemonic;
    return f;
}

} // namespace

bool VisualStylesActive() {
    return true;
}

void DrawSunkenEdge(TCanvas& Canvas, const TRect& R) {
    QPainter& p = Canvas.Painter();
    // QRect's right() is left + width - 1, so at left 0 and width 10 the lines fall on columns 0
    // and 9, still inside R.
    const QRect r = ToQRect(R);
    p.save();
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    // Drawn after the shadow, so the two corners that both colours share end up in the highlight.
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    p.setPen(ToQColor(cl3DDkShadow));
    p.drawLine(r.left() + 1, r.bottom() - 1, r.left() + 1, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    p.setPen(ToQColor(clBtnFace));
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.bottom() - 1, r.left() + 1, r.bottom() - 1);
    p.restore();
}

void DrawFrame(TCanvas& Canvas, const TRect& R, TColor Color, int32_t Width) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Color;
    // Each pass moves one pixel inwards: with R at 0, 0, 10, 10 and Width 2 the frames are 0, 0,
    // 10, 10 and 1, 1, 9, 9. A Width of 0 draws nothing, yet the canvas brush is still changed.
    for (int32_t i = 0; i < Width; ++i)
        Canvas.FrameRect({R.Left + i, R.Top + i, R.Right - i, R.Bottom - i});
}

void DrawFocusRect(TCanvas& Canvas, const TRect& R) {
    QStyleOptionFocusRect option;
    option.rect = ToQRect(R);
    option.palette = QApplication::palette();
    Style().drawPrimitive(QStyle::PE_FrameFocusRect, &option, &Canvas.Painter());
}

void DrawComboButton(TCanvas& Canvas, const TRect& R, TButtonLook Look) {
    QStyleOptionButton button;
    button.rect = ToQRect(R);
    button.palette = QApplication::palette();
    button.state = QStyle::State_Raised;
    if (Look != blDisabled) button.state |= QStyle::State_Enabled;
    // Raised and sunken exclude each other, so the raised bit is taken out first.
    if (Look == blPressed)
        button.state = (button.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    if (Look == blHot) button.state |= QStyle::State_MouseOver;
    Style().drawControl(QStyle::CE_PushButtonBevel, &button, &Canvas.Painter());
    QStyleOption arrow;
    // The arrow keeps 3 pixels clear on each side, so a 20 by 20 button leaves it 14 by 14; it
    // shares the button's state so that both look alike.
    arrow.rect = ToQRect(R).adjusted(3, 3, -3, -3);
    arrow.palette = button.palette;
    arrow.state = button.state;
    Style().drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &Canvas.Painter());
}

void DrawGroupFrame(TCanvas& Canvas, const TRect& R, std::u16string_view Caption, bool Enabled,
                    bool RightToLeft) {
    QStyleOptionGroupBox option;
    option.rect = ToQRect(R);
    option.palette = QApplication::palette();
    option.state = Enabled ? QStyle::State_Enabled : QStyle::State_None;
    option.text = QString::fromStdU16String(std::u16string(Caption));
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    option.direction = RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    option.fontMetrics = QFontMetrics(QtFontOf(Canvas.Font));
    option.lineWidth = 1;
    // The caption is measured and drawn in the same font.
    QPainter& painter = Canvas.Painter();
    painter.save();
    painter.setFont(QtFontOf(Canvas.Font));
    Style().drawComplexControl(QStyle::CC_GroupBox, &option, &painter);
    painter.restore();
}

int32_t DrawTextBlock(TCanvas& Canvas, const TRect& R, std::u16string_view Text, uint32_t Flags) {
    QPainter& p = Canvas.Painter();
    p.save();
    p.setFont(QtFontOf(Canvas.Font));
    p.setPen(ToQColor(Canvas.Font.GetColor()));
    p.setLayoutDirection((Flags & dtRightToLeft) ? Qt::RightToLeft : Qt::LeftToRight);
    QRect bounds;
    p.drawText(ToQRect(R), QtTextFlags(Flags), QString::fromStdU16String(std::u16string(Text)),
               &bounds);
    p.restore();
    // This is the height the whole text needs, which can exceed that of R.
    return bounds.height();
}

int32_t TextBlockHeight(TCanvas& Canvas, int32_t Width, std::u16string_view Text, uint32_t Flags) {
    const QFontMetrics metrics(QtFontOf(Canvas.Font));
    // The rectangle is made far taller than real text (1048576 pixels), so that Width alone
    // governs the wrapping.
    return metrics
        .boundingRect(QRect(0, 0, Width, 1 << 20), QtTextFlags(Flags),
                      QString::fromStdU16String(std::u16string(Text)))
        .height();
}

} // namespace gui
