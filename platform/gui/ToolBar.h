// Tool bars: a row of flat picture buttons, each bound to an action (its
// hint, enabled and checked states and image) or to a click handler, with
// separators and other controls (such as combo boxes) between them. A
// cool bar stacks tool bars as bands in rows and sizes itself to them.
#pragma once

#include "platform/gui/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui {

class TAction;
class TCustomImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle {
    tbsButton,   // a push button
    tbsCheck,    // stays down while its action is checked
    tbsDropDown, // a button with an arrow that opens DropdownMenu
    tbsSeparator
};

// A flat button that never takes the keyboard focus, so that the action
// it executes finds the control that had the focus before the click.
class TToolButton : public TWinControl {
public:
    TToolButton();
    ~TToolButton() override;
    RTL_DECLARE_CLASS;

    TToolButtonStyle Style = tbsButton;
    // Check buttons of one group on a bar act as radio buttons; with
    // AllowAllUp, all of them may be up at once.
    bool Grouped = false;
    bool AllowAllUp = false;
    // A bound action gives the hint, enabled and checked states and image,
    // and a click executes it with this button as its action component.
    TAction* GetAction() const { return action_; }
    void SetAction(TAction* Value);
    // Without an action: the picture of the bar's image list to show.
    int32_t ImageIndex = -1;
    // Pressed look; the colour actions press their button while their
    // picker is open. A check button is down while its action is checked;
    // another button follows a change of the action's Checked while its
    // Down was in step with it.
    bool GetDown() const { return down_; }
    void SetDown(bool Value);
    // The drop-down arrow of a tbsDropDown button opens this menu (after
    // its OnPopup), under the button.
    TPopupMenu* DropdownMenu = nullptr;
    std::function<void(TToolButton&)> OnClick;
    // Presses the button as a click would: the action or OnClick.
    void Click();
    // Presses the drop-down arrow as a click would.
    void ClickArrow();
    // The bar the button is on, if any.
    TToolBar* Bar() const;

    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

private:
    friend class TToolBar;
    // Shows the style, picture, hint, enabled, checked and down states.
    void Refresh();
    void ShowDown();
    // Releases the other buttons of this one's group.
    void ReleaseGroup();

    TAction* action_ = nullptr;
    bool down_ = false;
    bool actionChecked_ = false; // the action's Checked as last shown
};

class TToolBar : public TWinControl {
public:
    TToolBar();
    ~TToolBar() override;
    RTL_DECLARE_CLASS;

    std::string Caption;
    // The buttons' pictures (not owned); set before adding buttons, or
    // call Arrange after.
    TCustomImageList* Images = nullptr;
    bool Flat = true;
    bool ShowHint = true;
    int32_t ButtonWidth = 23;
    int32_t ButtonHeight = 22;
    // Appends a button (bound to Action when given) and answers it.
    TToolButton& AddButton(TAction* Action = nullptr, TToolButtonStyle Style = tbsButton);
    void AddSeparator();
    // Appends another control (a combo box) at its own width.
    void AddControl(std::unique_ptr<TWinControl> Control);
    // The buttons and separators, in order.
    int32_t ButtonCount() const;
    TToolButton& Button(int32_t Index) const;
    // The width and height the bar needs for what it holds.
    TPoint PreferredSize() const;
    // Places the buttons and controls again (after a change of a width, a
    // style, a picture or the image list), and the cool bar's bands.
    void Arrange();

private:
    int32_t ItemWidth(const TControl& Control) const;
    std::vector<TToolButton*> buttons_;
};

// Bands of tool bars in rows: a band starts a new row when BreakBefore
// is set, or when it would run past the right edge, so that every button
// stays reachable in a narrow window. AutoSize keeps the bar's height
// equal to its rows' heights.
class TCoolBar : public TWinControl {
public:
    TCoolBar();
    ~TCoolBar() override;
    RTL_DECLARE_CLASS;

    bool AutoSize = true;
    // Takes the tool bar over as the next band.
    TToolBar& AddBand(std::unique_ptr<TToolBar> Bar, bool BreakBefore = false);
    int32_t BandCount() const;
    TToolBar& Band(int32_t Index) const;
    // The rows' height at the bar's present width.
    int32_t PreferredHeight() const;
    // Called when the height changed with the bands (so the form re-lays out).
    std::function<void(TCoolBar&)> OnResize;
    // With AutoSize the height given is replaced by the rows' height at the
    // new width (read it back with GetHeight).
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    // Places the bands again at their bars' sizes (bars call it as they
    // grow) and, with AutoSize, sizes the cool bar to them.
    void Arrange();

private:
    // Places the bands within Width (when Place is set) and answers the
    // rows' height.
    int32_t LayOutBands(int32_t Width, bool Place) const;
    struct TBand {
        TToolBar* Bar;
        bool BreakBefore;
    };
    std::vector<TBand> bands_;
};

} // namespace gui
