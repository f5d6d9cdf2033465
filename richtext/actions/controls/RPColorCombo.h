// A drop-down box that shows a colour: a swatch, or a caption while the
// colour is the "automatic" one. Its drop-down is a colour picker window,
// made by the picker factory the dialogs install.
#pragma once

#include "platform/gui/CustomControl.h"

#include <functional>
#include <memory>
#include <string>

namespace gui {
class TColorDialog;
}

namespace richtext {

// The drop-down colour picker as the combo uses it.
class TRPColorPickerWindow {
public:
    virtual ~TRPColorPickerWindow() = default;
    // Shows the picker below the screen rectangle Below, starting at
    // Chosen; its "More Colors..." asks through ColorDialog (none: one of
    // its own). Closed is called once, with whether a colour was chosen.
    virtual void Popup(const gui::TRect& Below, gui::TColor AutoColor,
                       gui::TColorDialog* ColorDialog, gui::TColor Chosen,
                       const std::string& FirstCaption,
                       std::function<void(bool Chosen, gui::TColor Color)> Closed) = 0;
    virtual void Close() = 0;
};
using TRPColorPickerFactory = std::function<std::unique_ptr<TRPColorPickerWindow>()>;
// The factory every colour combo uses (none: the combo does not drop down).
void SetColorPickerFactory(TRPColorPickerFactory Factory);
bool ColorPickerFactoryInstalled();

// The lightness of a colour on the 0..240 scale (system colours resolved).
int32_t ColorLightness(gui::TColor Color);

class TRPColorCombo : public gui::TCustomControl {
public:
    TRPColorCombo();
    ~TRPColorCombo() override;

    gui::TColor AutoColor = gui::clNone;
    std::string TransparentCaption = "Transparent";
    std::string AutoCaption = "Auto";
    std::string DefaultCaption;
    bool UseXPThemes = true;
    gui::TFont Font;
    // Handed to the picker for its full colour dialog (none: its own).
    gui::TColorDialog* ColorDialog = nullptr;

    gui::TColor GetChosenColor() const { return chosen_; }
    // Clears Indeterminate.
    void SetChosenColor(gui::TColor Value);
    bool GetIndeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool Value);
    std::function<void(TRPColorCombo&)> OnColorChange;

    // The caption shown over the swatch, empty when a colour is shown alone.
    std::string ShownCaption() const;
    // The colour of that caption.
    gui::TColor CaptionColor() const;
    bool PickerOpen() const { return picker_ != nullptr; }
    // Opens the picker, or closes it when it is open.
    void DropDown();

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseLeave() override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    uint32_t GetDlgCode() override { return gui::dlgcWantArrows; }
    void FocusIn(gui::TWinControl* Previous) override;
    void FocusOut() override;

private:
    void PickerClosed(bool Chosen, gui::TColor Color);

    gui::TColor chosen_ = gui::clNone;
    bool indeterminate_ = false;
    bool pressed_ = false;
    bool hot_ = false;
    std::unique_ptr<TRPColorPickerWindow> picker_;
    std::unique_ptr<TRPColorPickerWindow> closedPicker_;
};

} // namespace richtext
