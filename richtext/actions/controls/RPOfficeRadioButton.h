// A radio button drawn as a framed picture area with its caption below or
// above: the dialogs offer alignments, orientations, list styles and border
// kinds this way. Checked shows a frame in SelColor around the picture.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/ImageList.h"

#include <functional>
#include <string>

namespace richtext {

enum TORBTextPosition { orbtpBottom, orbtpTop };

class TRPOfficeRadioButton : public gui::TCustomControl {
public:
    TRPOfficeRadioButton();

    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    bool GetChecked() const { return checked_; }
    // Checking a button unchecks the other office radio buttons of its parent.
    void SetChecked(bool Value);

    gui::TColor FillColor = gui::clWindow;
    gui::TColor SelColor = gui::clHighlight;
    int32_t SelWidth = 2;
    int32_t TextAreaHeight = 30;
    bool Disabled3D = true;
    const gui::TCustomImageList* Images = nullptr;
    int32_t ImageIndex = -1;
    bool Square = false;
    bool LargeSelection = false;
    TORBTextPosition TextPosition = orbtpBottom;
    bool UseXPThemes = true;
    gui::TFont Font;
    bool RightToLeft = false;
    // Called with the picture area less the selection frame; the default
    // picture is drawn only when DoDefault stays True.
    std::function<void(TRPOfficeRadioButton&, gui::TCanvas&, const gui::TRect&, bool& DoDefault)>
        OnCustomDraw;

    // The picture area of a client rectangle: R less the caption strip,
    // made square when Square is set.
    gui::TRect PictureArea(const gui::TRect& R) const;

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Click() override;
    void FocusIn(gui::TWinControl* Previous) override;
    void FocusOut() override;
    // The check changed from a click or from the keyboard focus.
    virtual void Checked() {}

private:
    void DrawCaption(gui::TCanvas& Canvas, const gui::TRect& R);
    std::string caption_;
    bool checked_ = false;
};

} // namespace richtext
