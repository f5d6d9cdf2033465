/*
 * Keeps a framed grid of picture radio buttons in step with a list of items and makes it act as
 * one radio control. Item i and button i belong together by position: a setter on an item copies
 * that item to its button, while adding or removing items goes through UpdateButtons, which
 * matches the number of buttons, copies the shared properties and lays the grid out again. Buttons
 * report checks and arrow keys back to the group, where itemIndex_ records the selection. Plain
 * shared fields such as Images reach the buttons only when UpdateButtons runs.
 */
#include "richtext/actions/controls/RPOfficeRadioGroup.h"

#include "platform/gui/ThemePainting.h"

#include <algorithm>

namespace richtext {

using namespace gui;

// ---- items ----

void TOfficeGroupItem::Changed() {
    // An item has no owner until Add links it, so a change made before that touches only the item.
    if (owner_) owner_->group_.ItemChanged(owner_->IndexOf(*this));
}

void TOfficeGroupItem::SetFillColor(TColor Value) {
    fillColor_ = Value;
    Changed();
}

void TOfficeGroupItem::SetImageIndex(int32_t Value) {
    imageIndex_ = Value;
    Changed();
}

void TOfficeGroupItem::SetEnabled(bool Value) {
    enabled_ = Value;
    Changed();
}

void TOfficeGroupItem::SetHint(const std::string& Value) {
    hint_ = Value;
    Changed();
}

void TOfficeGroupItem::SetCaption(const std::string& Value) {
    caption_ = Value;
    Changed();
}

TOfficeGroupItem& TOfficeGroupItems::Add() {
    items_.push_back(std::make_unique<TOfficeGroupItem>());
    items_.back()->owner_ = this;
    group_.UpdateButtons();
    return *items_.back();
}

// Index must name an existing item, as erase does not check it. The button at that place stays:
// UpdateButtons drops the last button and copies the remaining items afresh.
void TOfficeGroupItems::Delete(int32_t Index) {
    items_.erase(items_.begin() + Index);
    group_.UpdateButtons();
}

void TOfficeGroupItems::Clear() {
    items_.clear();
    group_.UpdateButtons();
}

int32_t TOfficeGroupItems::IndexOf(const TOfficeGroupItem& Item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == &Item) return static_cast<int32_t>(i);
    return -1;
}

// ---- the buttons of a group ----

// A button made by a group: it reports its check and its arrow keys there.
class TOfficeGroupButton : public TRPOfficeRadioButton {
public:
    explicit TOfficeGroupButton(TRPOfficeRadioGroup& Group) : group_(Group) {}

protected:
    void Checked() override { group_.ButtonChecked(*this); }
    uint32_t GetDlgCode() override { return dlgcWantArrows; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override {
        // The group looks first and zeroes an arrow key it has handled; other keys go on to the
        // base class.
        group_.ButtonKey(*this, Key);
        if (Key) TRPOfficeRadioButton::KeyDown(Key, Shift);
    }
    void DblClick() override {
        TRPOfficeRadioButton::DblClick();
        if (group_.OnDblClickItem) group_.OnDblClickItem(group_);
    }

private:
    TRPOfficeRadioGroup& group_;
};

// ---- the group ----

TRPOfficeRadioGroup::TRPOfficeRadioGroup() {
    SetTabStop(true);
    SetBounds(0, 0, 200, 200);
}

// Defined here because destroying the vector of unique_ptr needs the full TOfficeGroupButton,
// which the header only declares.
TRPOfficeRadioGroup::~TRPOfficeRadioGroup() = default;

void TRPOfficeRadioGroup::SetCaption(const std::string& Value) {
    caption_ = Value;
    Invalidate();
}

TRPOfficeRadioButton& TRPOfficeRadioGroup::Button(int32_t Index) const {
    return *buttons_.at(Index);
}

int32_t TRPOfficeRadioGroup::IndexOf(const TOfficeGroupButton& Button) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == &Button) return static_cast<int32_t>(i);
    return -1;
}

int32_t TRPOfficeRadioGroup::Rows() const {
    // Rounds up: 5 buttons in 2 columns give (5 + 2 - 1) / 2 = 3 rows. The minimum of 1 keeps the
    // count usable as a divisor.
    return std::max<int32_t>((ButtonCount() + columns_ - 1) / columns_, 1);
}

void TRPOfficeRadioGroup::SetItemIndex(int32_t Value) {
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    if (Value == itemIndex_) return;
    if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(false);
    // Moved between the two SetChecked calls, so a button that reports through ButtonChecked
    // during either one finds its own index here and is ignored; OnClick then fires once, below.
    itemIndex_ = Value;
    if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(true);
    if (OnClick) OnClick(*this);
}

void TRPOfficeRadioGroup::SetColumns(int32_t Value) {
    columns_ = std::clamp(Value, 1, 16);
    LayOut();
    Invalidate();
}

void TRPOfficeRadioGroup::SetMargin(int32_t Value) {
    margin_ = std::max(Value, 0);
    LayOut();
}

void TRPOfficeRadioGroup::SetEnabled(bool Value) {
    TCustomControl::SetEnabled(Value);
    for (auto& button : buttons_)
        button->SetEnabled(Value);
}

void TRPOfficeRadioGroup::UpdateButtons() {
    itemIndex_ = std::clamp(itemIndex_, -1, items_.Count() - 1);
    while (ButtonCount() < items_.Count()) {
        auto button = std::make_unique<TOfficeGroupButton>(*this);
        button->SetVisible(false);
        button->SetEnabled(GetEnabled());
        button->SetParent(this);
        buttons_.push_back(std::move(button));
    }
    buttons_.resize(items_.Count());
    for (int32_t i = 0; i < ButtonCount(); ++i) {
        TRPOfficeRadioButton& b = *buttons_[i];
        b.Images = Images;
        b.SelColor = SelColor;
        b.SelWidth = SelWidth;
        b.TextAreaHeight = TextAreaHeight;
        b.Disabled3D = Disabled3D;
        b.TextPosition = TextPosition;
        b.Square = Square;
        b.UseXPThemes = UseXPThemes;
        b.Font.Assign(Font);
        b.RightToLeft = RightToLeft;
        // The handler captures the position i, which stays right because buttons are added and
        // dropped only at the end.
        if (OnCustomDraw)
            b.OnCustomDraw = [this, i](TRPOfficeRadioButton&, TCanvas& c, const TRect& r, bool& d) {
                OnCustomDraw(*this, i, c, r, d);
            };
        else
            b.OnCustomDraw = nullptr;
        CopyItem(i);
    }
    // While this is set ButtonChecked ignores reports, so restoring the selection fires no
    // OnClick.
    updating_ = true;
    if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(true);
    updating_ = false;
    LayOut();
    Invalidate();
}

void TRPOfficeRadioGroup::CopyItem(int32_t Index) {
    const TOfficeGroupItem& item = items_[Index];
    TRPOfficeRadioButton& b = *buttons_[Index];
    b.FillColor = item.GetFillColor();
    b.ImageIndex = item.GetImageIndex();
    b.SetEnabled(item.GetEnabled() && GetEnabled());
    b.SetHint(item.GetHint());
    b.SetCaption(item.GetCaption());
}

void TRPOfficeRadioGroup::ItemChanged(int32_t Index) {
    if (Index < 0 || Index >= ButtonCount()) return;
    CopyItem(Index);
    buttons_[Index]->Invalidate();
}

void TRPOfficeRadioGroup::LayOut() {
    if (buttons_.empty()) return;
    TCanvas measure;
    measure.Font.Assign(Font);
    const int32_t textHeight = TextBlockHeight(measure, 1000, u"Wg", 0);
    const int32_t rows = Rows();
    // With a client width of 182, margin 10 and 2 columns, w is 81, the columns start at 15 and
    // 96, and each button is 71 wide. Right to left, the first column gets 182 + 10 - 15 - 81 = 96
    // and the second 15, the exact mirror image.
    const int32_t w = (ClientWidth() - 2 * margin_) / columns_;
    const int32_t lineHeight = textHeight + 1;
    // A group too small for its buttons still gives each a row of a pixel.
    const int32_t rowHeight = std::max((ClientHeight() - textHeight - 2 * margin_ - 1) / rows, 1);
    for (int32_t i = 0; i < ButtonCount(); ++i) {
        const int32_t col = i / rows, row = i % rows;
        int32_t x = col * w + margin_ + margin_ / 2;
        if (RightToLeft) x = ClientWidth() + margin_ - x - w;
        buttons_[i]->SetBounds(x, row * rowHeight + lineHeight + margin_, std::max(w - margin_, 0),
                               rowHeight);
        buttons_[i]->SetVisible(true);
    }
}

int32_t TRPOfficeRadioGroup::NextButton(int32_t From, uint16_t Key) const {
    const int32_t rows = Rows();
    const int32_t cells = columns_ * rows;
    // Cells are numbered down each column. With 3 rows and 2 columns, Left from cell 1 gives 1 - 3
    // - 1 = -3, wrapped below to 3, one row up in the last column; Right from 3 gives 7, wrapped
    // to 1.
    auto step = [&](int32_t c) {
        switch (Key) {
        case VK_UP:
            return c - 1;
        case VK_DOWN:
            return c + 1;
        case VK_LEFT:
            return c == 0 ? cells - 1 : c < rows ? c - rows - 1 : c - rows;
        default: // VK_RIGHT
            return c == cells - 1 ? 0 : c >= cells - rows ? c + rows + 1 : c + rows;
        }
    };
    int32_t c = From;
    // Every cell is tried at most once, so a grid whose buttons all refuse
    // the focus ends the search.
    for (int32_t tries = 0; tries < cells; ++tries) {
        c = ((step(c) % cells) + cells) % cells;
        // The last cells may have no button and are stepped over: with 5 buttons in 6 cells, Down
        // from 4 tries 5 and then 0.
        if (c < ButtonCount() && buttons_[c]->CanFocus()) return c;
    }
    return -1;
}

void TRPOfficeRadioGroup::ButtonKey(const TOfficeGroupButton& Button, uint16_t& Key) {
    if (Key < VK_LEFT || Key > VK_DOWN) return;
    const int32_t next = NextButton(IndexOf(Button), Key);
    if (next >= 0) buttons_[next]->SetFocus();
    // Cleared even when no button can take the focus, so the base class does not see the arrow.
    Key = 0;
}

void TRPOfficeRadioGroup::ButtonChecked(const TOfficeGroupButton& Button) {
    if (updating_) return;
    const int32_t index = IndexOf(Button);
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (OnClick) OnClick(*this);
}

void TRPOfficeRadioGroup::Resize() {
    TCustomControl::Resize();
    LayOut();
}

void TRPOfficeRadioGroup::FocusIn(TWinControl* Previous) {
    TCustomControl::FocusIn(Previous);
    // Hands the focus on to the selected button, from which the arrow keys then move.
    if (itemIndex_ >= 0 && buttons_[itemIndex_]->CanFocus()) buttons_[itemIndex_]->SetFocus();
}

void TRPOfficeRadioGroup::Paint(TCanvas& Canvas, const TRect& ClipRect) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(ClipRect);
    Canvas.Font.Assign(Font);
    DrawGroupFrame(Canvas, ClientRect(), ToUnicode(caption_), GetEnabled(), RightToLeft);
}

} // namespace richtext
