// The drop-down colour picker: a first button for no colour or the
// automatic colour, the 40 named colours in 5 rows of 8, and a button to
// the desktop's full colour dialog. It closes after a choice, on Escape
// and when the user clicks outside it; then OnClosed tells the owner,
// which reads Chosen and SelectedColor and frees the picker later.
#pragma once

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

#include <functional>
#include <string>
#include <vector>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TRPColorPickerPanel;

// One button of the picker, in client coordinates.
struct TRPColorPickerButton {
    gui::TRect Bounds;
    gui::TColor Tag = gui::clNone;
    std::string Caption;
    std::string Hint;
    bool HasSwatch = false;
    bool Grouped = true; // pressing one button of the group releases the others
    bool Down = false;
};

class TfrmColor : public TfrmRPBase {
public:
    TfrmColor();
    ~TfrmColor() override;

    bool PopupMode = false;
    // Opens without the desktop's pop-up sound (a colour combo's list).
    bool NoSound = false;
    // Replaces the first button's caption when not empty.
    std::string AutoCaption;
    gui::TColor SelectedColor = gui::clNone;
    bool Chosen = false;
    // Runs once when the picker closes (never inside a destructor); the
    // owner must not free the picker inside this call.
    std::function<void(TfrmColor&)> OnClosed;

    // ColorDialog: the full colour dialog (none: the picker's own).
    void Init(gui::TColor AutoColor, gui::TColorDialog* ColorDialog, gui::TColor Color);
    // Below Rect (screen coordinates), or above it and right-aligned with
    // it where the screen that holds it ends.
    void PopupBelow(const gui::TRect& Rect);
    void PopupAtCursor();
    void PopupBelowControl(const gui::TWinControl& Control);
    // Where PopupBelow puts a picker of Width × Height within WorkArea.
    static gui::TPoint PlaceBelow(const gui::TRect& Rect, int32_t Width, int32_t Height,
                                  const gui::TRect& WorkArea);
    static gui::TPoint PlaceAt(gui::TPoint Pos, int32_t Width, int32_t Height,
                               const gui::TRect& WorkArea);

    const std::vector<TRPColorPickerButton>& Buttons() const { return buttons_; }
    int32_t FocusedIndex() const { return focused_; }
    // The last button, which opens the full colour dialog.
    const TRPColorPickerButton& MoreColorsButton() const { return moreColors_; }

    void ColorButtonClick(int32_t Index);
    void MoreColorsClick();
    void FormKeyDown(uint16_t Key);
    void FormClose();

private:
    void Build(int32_t Rows, int32_t Cols);
    void SelectFocused();
    int32_t SwatchCount() const { return static_cast<int32_t>(buttons_.size()) - leading_; }
    void ShowAt(gui::TPoint TopLeft);

    gui::TColorDialog* colorDialog_ = nullptr;
    std::unique_ptr<gui::TColorDialog> ownDialog_;
    gui::TColor autoColor_ = gui::clNone;
    std::vector<TRPColorPickerButton> buttons_;
    TRPColorPickerButton moreColors_;
    int32_t focused_ = -1;
    int32_t leading_ = 1;
    int32_t cols_ = 8;
    bool closed_ = false;
    TRPColorPickerPanel* panel_ = nullptr;
};

// The picker as the colour combo opens it (its picker factory).
class TRPColorPickerPopup : public TRPColorPickerWindow {
public:
    void Popup(const gui::TRect& Below, gui::TColor AutoColor, gui::TColorDialog* ColorDialog,
               gui::TColor Chosen, const std::string& FirstCaption,
               std::function<void(bool Chosen, gui::TColor Color)> Closed) override;
    void Close() override;

private:
    std::unique_ptr<TfrmColor> form_;
};

} // namespace richtext
