/*
 * Turns an edit box into a number field whose only store is its text: GetValue parses and bounds
 * the text each time, and SetValue bounds a number and writes it back. Arrows, keys and the mouse
 * wheel read the value, add an increment and write the result. Typed text may be out of limits or
 * unreadable while the field has the focus; DoExit puts it right on leaving.
 */
#include "richtext/actions/controls/RPSpinEdit.h"

#include "richtext/actions/controls/RPBoxHeight.h"

#include "platform/gui/Beep.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace richtext {

using namespace gui;

namespace {

// So small that, for values of ordinary size, comparing against it amounts to a test for equality.
constexpr double Epsilon = 1e-20;
constexpr int32_t ArrowWidth = 15;

} // namespace

TRPSpinEdit::TRPSpinEdit() {
    auto upDown = std::make_unique<TUpDown>();
    upDown_ = upDown.get();
    InsertControl(std::move(upDown));
    upDown_->OnArrowPressed = [this](TUpDown&) {
        if (CanFocus()) SetFocus();
    };
    upDown_->OnClick = [this](TUpDown&, TUDBtnType kind) {
        Step(kind == btNext ? Increment : -Increment);
    };
    SetTextMargins(0, ArrowWidth + 2);
    PlaceArrows();
    SetText("0");
}

void TRPSpinEdit::PlaceArrows() {
    const TRect r = GetBoundsRect();
    upDown_->SetBounds(std::max(r.Width() - ArrowWidth - 2, 0), 2, ArrowWidth,
                       std::max(r.Height() - 4, 0));
}

// Never lower than the text of its font needs.
void TRPSpinEdit::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    TEdit::SetBounds(Left, Top, Width, std::max(Height, RPBoxHeight(Font, 2)));
    if (upDown_) PlaceArrows();
}

// Only a value inside the limits is rounded; a limit is returned as it stands. For whole values
// within 0 to 1000, 2.5 gives 2 and 1200 gives 1000.
double TRPSpinEdit::Bound(double X) const {
    const bool noLimits = std::fabs(MaxValue - MinValue) < Epsilon;
    if (noLimits || (MinValue - X <= Epsilon && X - MaxValue <= Epsilon))
        return IntegerValue ? static_cast<double>(rtl::Round(X)) : X;
    return X > MaxValue ? MaxValue : MinValue;
}

bool TRPSpinEdit::TextValue(double& Value) const {
    std::string text = rtl::Trim(GetText());
    // Either decimal sign is accepted, and a leading plus is dropped: "+1,5" reads as 1.5.
    std::replace(text.begin(), text.end(), ',', '.');
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    return !text.empty() && rtl::TryStrToFloat(text, Value);
}

double TRPSpinEdit::GetValue() const {
    double value = 0;
    if (!TextValue(value)) value = 0;
    return Bound(value);
}

void TRPSpinEdit::SetValue(double Value) {
    const double v = Bound(Value);
    if (IntegerValue || Digits == 0) {
        SetText(rtl::FloatToStr(v));
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Digits, 0, 18), v);
        SetText(buffer);
    }
}

int64_t TRPSpinEdit::AsInteger() const {
    return rtl::Round(GetValue());
}

bool TRPSpinEdit::GetIndeterminate() const {
    return rtl::Trim(GetText()).empty();
}

void TRPSpinEdit::SetIndeterminate(bool Value) {
    if (Value)
        SetText("");
    else if (GetIndeterminate())
        SetValue(0);
}

void TRPSpinEdit::Step(double Amount) {
    if (GetReadOnly()) {
        MessageBeep(0);
        return;
    }
    // A blank field counts as the bounded 0, so with the default limits a step up by 1 writes 1
    // and ends the indeterminate state.
    SetValue(GetValue() + Amount);
}

void TRPSpinEdit::KeyDown(uint16_t& Key, TShiftState) {
    if (!GetEnabled()) return;
    switch (Key) {
    case VK_PRIOR:
        Step(10 * Increment);
        break;
    case VK_NEXT:
        Step(-10 * Increment);
        break;
    case VK_UP:
        Step(Increment);
        break;
    case VK_DOWN:
        Step(-Increment);
        break;
    default:
        return;
    }
    Key = 0;
}

void TRPSpinEdit::KeyPress(char16_t& Key) {
    if (!GetEnabled()) return;
    const bool control = Key < u' ';
    bool allowed = (control && Key != u'\r') || Key == u'+' || Key == u'-' ||
                   (Key >= u'0' && Key <= u'9') || (!IntegerValue && (Key == u'.' || Key == u','));
    // With typing turned off, Backspace and printable characters are refused, while other control
    // characters except Enter still pass.
    if (!EditorEnabled && (Key == u'\b' || !control)) allowed = false;
    if (!allowed) {
        Key = 0;
        MessageBeep(0);
    }
}

bool TRPSpinEdit::MouseWheel(int32_t WheelDelta) {
    if (!GetReadOnly() && WheelDelta != 0)
        SetValue(GetValue() + (WheelDelta > 0 ? Increment : -Increment));
    return true;
}

void TRPSpinEdit::DoExit() {
    double value;
    if (GetIndeterminate()) return;
    // Text that already holds a permitted value is left as typed, without being reformatted. A
    // blank has returned above and so stays indeterminate.
    if (!TextValue(value) || std::fabs(value - Bound(value)) >= Epsilon) SetValue(GetValue());
}

} // namespace richtext
