// The numeric field of the editing dialogs: an edit box with up and down
// arrows that holds a number within limits, whole or with decimals, or a
// blank that means the selection has no common value (Indeterminate).
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/StdControls.h"

namespace richtext {

class TRPSpinEdit : public gui::TEdit {
public:
    TRPSpinEdit();

    bool EditorEnabled = true;
    double Increment = 1;
    double MaxValue = 1000;
    double MinValue = 0;
    bool IntegerValue = true;
    int32_t Digits = 2;

    // The number, always within the limits: a text outside them reads as the
    // nearest limit, a blank or unreadable text as the bounded value of 0.
    double GetValue() const;
    // Writes the bounded value.
    void SetValue(double Value);
    int64_t AsInteger() const;
    bool GetIndeterminate() const;
    void SetIndeterminate(bool Value);

    // x within the limits (rounded half to even for whole values); equal
    // limits mean none.
    double Bound(double X) const;
    gui::TUpDown& UpDown() const { return *upDown_; }
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;

protected:
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    bool MouseWheel(int32_t WheelDelta) override;
    void DoExit() override;
    bool CanChangeByClipboard() const override { return EditorEnabled && !GetReadOnly(); }

private:
    void PlaceArrows();
    void Step(double Amount);
    bool TextValue(double& Value) const;
    gui::TUpDown* upDown_ = nullptr;
};

} // namespace richtext
