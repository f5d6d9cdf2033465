/*
 * Shows a small pop-up grid of colours and reports the outcome through a callback. Init has to
 * come first: it stores the starting colour and the colour dialog and builds the button list. A
 * Popup method then places and shows the window, and the panel passes clicks and keys to the form,
 * which updates SelectedColor and Chosen. A choice, Escape and an outside click all end in
 * FormClose, which calls OnClosed. The buttons are plain records, so the panel paints them and
 * finds the one under the mouse by its bounds.
 */
#include "richtext/actions/dialogs/RPColorPicker.h"

#include "platform/gui/Beep.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Input.h"
#include "platform/gui/ThemePainting.h"
#include "richtext/actions/lang/RPALanguages.h"

#include <algorithm>

namespace richtext {

using namespace gui;

namespace {

constexpr int MsgTransparent = 287;
constexpr int MsgAuto = 288;
constexpr int MsgMoreColors = 289;
constexpr int32_t CellSize = 18;
constexpr int32_t ButtonHeight = 22;
constexpr int32_t Margin = 6;
// What the full colour dialog starts on when there is no colour.
constexpr TColor NoColorStart = 0x0000FFFF;

// The swatch of a colour in its 14 × 14 glyph cell at (X, Y): a shadow
// frame from (1,1) to (13,13), the colour inside it.
void DrawSwatch(TCanvas& Canvas, int32_t X, int32_t Y, TColor Color) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnShadow;
    Canvas.FrameRect({X + 1, Y + 1, X + 13, Y + 13});
    Canvas.Brush.Color = Color;
    Canvas.FillRect({X + 2, Y + 2, X + 12, Y + 12});
}

} // namespace

// The picker's client area: paints the buttons and hands clicks and keys
// to the form (the picker has no focusable control of its own).
class TRPColorPickerPanel : public TCustomControl {
public:
    explicit TRPColorPickerPanel(TfrmColor& Form) : form_(Form) { SetBorder(false); }

protected:
    // Claims the arrows, Return and Escape for KeyDown, which would otherwise serve dialog
    // navigation.
    uint32_t GetDlgCode() override { return dlgcWantAllKeys | dlgcWantArrows; }
    void KeyDown(uint16_t& Key, TShiftState) override { form_.FormKeyDown(Key); }
    // The choice is made when the button is released. A point in a gap, such as the 4 pixels
    // between the first button and the swatches, does nothing.
    void MouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
        if (Button != mbLeft) return;
        const TPoint p{X, Y};
        const auto& buttons = form_.Buttons();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (Contains(buttons[i].Bounds, p))
                return form_.ColorButtonClick(static_cast<int32_t>(i));
        if (Contains(form_.MoreColorsButton().Bounds, p)) form_.MoreColorsClick();
    }
    std::string HintAt(TPoint Pos) override {
        for (const TRPColorPickerButton& b : form_.Buttons())
            if (Contains(b.Bounds, Pos)) return b.Hint;
        return {};
    }
    void Paint(TCanvas& Canvas, const TRect&) override {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color =
            form_.PopupMode && RPADialogSettings().UseXPThemes ? clMenu : clBtnFace;
        Canvas.FillRect(ClientRect());
        for (const TRPColorPickerButton& b : form_.Buttons())
            PaintButton(Canvas, b);
        PaintButton(Canvas, form_.MoreColorsButton());
        // With visual styles a flat one-pixel frame replaces the raised edge below.
        if (RPADialogSettings().UseXPThemes && VisualStylesActive())
            return DrawFrame(Canvas, ClientRect(), clBtnShadow, 1);
        // A raised edge: light above and left, shadow below and right.
        const TRect r = ClientRect();
        Canvas.Brush.Color = clBtnHighlight;
        Canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
        Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
        Canvas.Brush.Color = clBtnShadow;
        Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
        Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
    }

private:
    // Right and bottom edges are excluded, so neighbouring swatches do not share a pixel: the
    // first covers X from 6 to 23 and the next starts at 24.
    static bool Contains(const TRect& R, TPoint P) {
        return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
    }
    void PaintButton(TCanvas& Canvas, const TRPColorPickerButton& b) {
        if (b.Down) DrawFrame(Canvas, b.Bounds, clHighlight, 1);
        int32_t textLeft = b.Bounds.Left;
        if (b.HasSwatch) {
            // Centres the 14-pixel glyph: 4 pixels from the top in a button 22 high, 2 in a swatch
            // 18 high.
            const int32_t top = b.Bounds.Top + (b.Bounds.Height() - 14) / 2;
            const int32_t left =
                b.Caption.empty() ? b.Bounds.Left + (b.Bounds.Width() - 14) / 2 : b.Bounds.Left + 4;
            DrawSwatch(Canvas, left, top, b.Tag);
            // The caption is centred in the room to the right of the swatch, not across the whole
            // button.
            textLeft = left + 14;
        }
        if (b.Caption.empty()) return;
        Canvas.Font.Assign(form_.Font);
        Canvas.Font.SetColor(clBtnText);
        // Captions carry their accelerator ("&Auto"), underlined as in menus.
        DrawTextBlock(Canvas, {textLeft, b.Bounds.Top, b.Bounds.Right, b.Bounds.Bottom},
                      ToUnicode(b.Caption), dtCenter | dtVCenter | dtPrefix);
    }

    TfrmColor& form_;
};

TfrmColor::TfrmColor() {
    SetClientSize(670, 460);
    auto panel = std::make_unique<TRPColorPickerPanel>(*this);
    // The form owns the panel once it is inserted; the raw pointer stays for resizing and
    // repainting.
    panel_ = panel.get();
    InsertControl(std::move(panel));
    ActiveControl = panel_;
    SetPopupWindow();
    // The desktop closes a pop-up window when the user clicks outside it:
    // that is a close without a choice.
    OnSystemClose = [](TForm& f) { static_cast<TfrmColor&>(f).FormClose(); };
    FormCreate();
    PopupMode = true;
    SetCaption("");
}

TfrmColor::~TfrmColor() {
    // A picker freed while open tells nobody: its owner is the one freeing it.
    OnClosed = nullptr;
}

// AutoCaption must be set before this call, because Build reads it. A dialog passed in stays the
// caller's and must outlive its use here; for null the form makes its own, so MoreColorsClick has
// one to run.
void TfrmColor::Init(TColor AutoColor, TColorDialog* ColorDialog, TColor Color) {
    if (!ColorDialog) {
        ownDialog_ = std::make_unique<TColorDialog>();
        ColorDialog = ownDialog_.get();
    }
    colorDialog_ = ColorDialog;
    autoColor_ = AutoColor;
    SelectedColor = Color;
    Chosen = false;
    Build(5, 8);
}

void TfrmColor::Build(int32_t Rows, int32_t Cols) {
    cols_ = Cols;
    // One button precedes the swatches: index 0 is the first button, and indexes 1 to 40 are the
    // swatches of a 5 by 8 grid.
    leading_ = 1;
    focused_ = -1;
    buttons_.clear();
    int32_t y = Margin;

    TRPColorPickerButton first;
    first.Bounds = {Margin, y, Margin + Cols * CellSize, y + ButtonHeight};
    first.Tag = autoColor_;
    first.HasSwatch = autoColor_ != clNone;
    first.Caption = RPAGetMessage(autoColor_ == clNone ? MsgTransparent : MsgAuto);
    if (!AutoCaption.empty()) first.Caption = AutoCaption;
    buttons_.push_back(first);
    y += ButtonHeight + 4;

    const TRPAColors& colors = RPAColors();
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c) {
            // The palette is read in rows of 8: row 2, column 3 is colour 19 and becomes button
            // 20.
            const TRPAColorInfo& info = colors[static_cast<size_t>(8 * r + c)];
            TRPColorPickerButton swatch;
            swatch.Bounds = {Margin + CellSize * c, y + CellSize * r, Margin + CellSize * (c + 1),
                             y + CellSize * (r + 1)};
            swatch.Tag = info.Color;
            swatch.HasSwatch = true;
            swatch.Hint = info.Name;
            buttons_.push_back(swatch);
        }
    // The first button equal to the colour is pressed and focused.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].Tag == SelectedColor) {
            // Stopping here keeps a single button down when the automatic colour is also in the
            // palette. Without a match focused_ stays -1.
            buttons_[i].Down = true;
            focused_ = static_cast<int32_t>(i);
            break;
        }

    y += Rows * CellSize + 4;
    // Kept outside buttons_, so the arrow keys do not reach it.
    moreColors_ = {};
    moreColors_.Bounds = {Margin, y, Margin + Cols * CellSize, y + ButtonHeight};
    moreColors_.Caption = RPAGetMessage(MsgMoreColors);
    moreColors_.Grouped = false;

    // For 5 rows of 8 the width is 8 * 18 + 12 = 156. Here y is 6 + 26 + 94 = 126, so the height
    // is 126 + 22 + 8 = 156.
    const int32_t width = Cols * CellSize + 12;
    const int32_t height = y + ButtonHeight + 8;
    SetClientSize(width, height);
    panel_->SetBounds(0, 0, width, height);
    panel_->Invalidate();
}

void TfrmColor::ColorButtonClick(int32_t Index) {
    SelectedColor = buttons_.at(static_cast<size_t>(Index)).Tag;
    // Set before FormClose, since OnClosed reads it during that call.
    Chosen = true;
    FormClose();
}

void TfrmColor::MoreColorsClick() {
    colorDialog_->Color = SelectedColor == clNone ? NoColorStart : SelectedColor;
    // Cancelling the colour dialog leaves the picker open and its colour unchanged.
    if (!colorDialog_->Execute()) return;
    SelectedColor = colorDialog_->Color;
    Chosen = true;
    FormClose();
}

void TfrmColor::FormKeyDown(uint16_t Key) {
    const int32_t last = static_cast<int32_t>(buttons_.size()) - 1;
    const int32_t firstSwatch = leading_;
    // With 41 buttons last is 40, and the bottom row starts at 40 - 8 + 1 = 33.
    const int32_t lastRowStart = last - cols_ + 1;
    int32_t f = focused_;
    switch (Key) {
    case VK_RETURN:
        // Return accepts SelectedColor as it stands, which is the colour given to Init if no arrow
        // was pressed.
        Chosen = true;
        return FormClose();
    case VK_ESCAPE:
        return FormClose();
    case VK_LEFT:
        // Left from the first button wraps to the last swatch; with nothing focused it goes to the
        // first button.
        f = f < 0 ? 0 : f - 1;
        if (f < 0) f = last;
        break;
    case VK_RIGHT:
        f = f + 1 > last ? 0 : f + 1;
        break;
    case VK_UP:
        // Up keeps the column and wraps: 20 goes to 12, and 5 in the top row goes to 33 + 4 = 37.
        // Index 1 must be tested before the top row, because it leads to the first button instead.
        if (f < 0 || f == firstSwatch)
            f = 0;
        else if (f < leading_)
            f = last;
        else if (f < firstSwatch + cols_)
            f = lastRowStart + (f - firstSwatch);
        else
            f -= cols_;
        break;
    case VK_DOWN:
        // Down mirrors this: 12 goes to 20, and 35 goes to 1 + 2 = 3. The last swatch is tested
        // before the bottom row it belongs to, because it leads to the first button.
        if (f < 0)
            f = 0;
        else if (f < leading_)
            f = firstSwatch;
        else if (f == last)
            f = 0;
        else if (f >= lastRowStart)
            f = firstSwatch + (f - lastRowStart);
        else
            f += cols_;
        break;
    default:
        // Returning here matters while focused_ is -1, as SelectFocused would then index out of
        // range and throw.
        return;
    }
    focused_ = f;
    SelectFocused();
}

// Moves the colour along with the focus but leaves Chosen alone. After arrows and Escape
// SelectedColor has changed while Chosen is false, so an owner must look at Chosen first.
void TfrmColor::SelectFocused() {
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i].Down = static_cast<int32_t>(i) == focused_;
    SelectedColor = buttons_.at(static_cast<size_t>(focused_)).Tag;
    panel_->Invalidate();
}

void TfrmColor::FormClose() {
    if (closed_) return;
    // Set before Hide and OnClosed, so that a nested call returns at once and the owner is told
    // once.
    closed_ = true;
    Hide();
    if (OnClosed) OnClosed(*this);
}

TPoint TfrmColor::PlaceBelow(const TRect& Rect, int32_t Width, int32_t Height,
                             const TRect& WorkArea) {
    TPoint p{Rect.Left, Rect.Bottom};
    // On a work area 1080 high, a button from 1000 to 1022 has no room below for 156 pixels, so
    // the picker goes to 1000 - 156 = 844.
    if (p.Y + Height > WorkArea.Bottom) p.Y = Rect.Top - Height;
    if (p.X + Width > WorkArea.Right) p.X = Rect.Right - Width;
    // Kept on the screen that holds the button, which need not start at 0.
    p.X = std::max(p.X, WorkArea.Left);
    p.Y = std::max(p.Y, WorkArea.Top);
    return p;
}

TPoint TfrmColor::PlaceAt(TPoint Pos, int32_t Width, int32_t Height, const TRect& WorkArea) {
    TPoint p = Pos;
    // Shifts the picker back inside instead of flipping it. The left and top limits come last, so
    // the upper left corner stays visible if the area is too small.
    if (p.X + Width > WorkArea.Right) p.X = WorkArea.Right - Width;
    if (p.Y + Height > WorkArea.Bottom) p.Y = WorkArea.Bottom - Height;
    p.X = std::max(p.X, WorkArea.Left);
    p.Y = std::max(p.Y, WorkArea.Top);
    return p;
}

void TfrmColor::ShowAt(TPoint TopLeft) {
    SetBounds(TopLeft.X, TopLeft.Y, ClientWidth(), ClientHeight());
    // Lets FormClose work again for this showing.
    closed_ = false;
    Show();
    // The desktop's pop-up sound, as a menu opening makes it.
    if (!NoSound) gui::PlaySystemSound("MenuPopup");
}

void TfrmColor::PopupBelow(const TRect& Rect) {
    ShowAt(PlaceBelow(Rect, ClientWidth(), ClientHeight(),
                      ScreenWorkAreaAt({Rect.Left, Rect.Bottom})));
}

void TfrmColor::PopupAtCursor() {
    // Read once, so that the position and the screen are taken from the same point.
    const TPoint pos = MouseScreenPos();
    ShowAt(PlaceAt(pos, ClientWidth(), ClientHeight(), ScreenWorkAreaAt(pos)));
}

void TfrmColor::PopupBelowControl(const TWinControl& Control) {
    PopupBelow(Control.ScreenBounds());
}

void TRPColorPickerPopup::Popup(const TRect& Below, TColor AutoColor, TColorDialog* ColorDialog,
                                TColor Chosen, const std::string& FirstCaption,
                                std::function<void(bool, TColor)> Closed) {
    // Replacing form_ frees the previous picker, whose destructor drops its callback. Closed must
    // therefore not call Popup, because that would free the form whose FormClose is still running.
    form_ = std::make_unique<TfrmColor>();
    // A combo's list opens silently.
    form_->NoSound = true;
    form_->AutoCaption = FirstCaption;
    form_->Init(AutoColor, ColorDialog, Chosen);
    form_->OnClosed = [Closed = std::move(Closed)](TfrmColor& f) {
        if (Closed) Closed(f.Chosen, f.SelectedColor);
    };
    form_->PopupBelow(Below);
}

void TRPColorPickerPopup::Close() {
    // The form is hidden, not freed; it lives until the next Popup or the end of this object. If
    // it is closed already, nothing happens.
    if (form_) form_->FormClose();
}

} // namespace richtext
