// The smart popup button: a small button that an application shows at the
// end of an item of a view (with choices about that item). The view's
// properties describe it; the view's document owns the shown button, keeps
// it beside its item and frees it when its item can no longer be found, the
// document is cleared or an editor changes it; an editor binds it to its
// caret item.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Controls.h"

#include <cstdint>
#include <string>

namespace gui {
class TCustomImageList;
class TPopupMenu;
} // namespace gui

namespace richtext {

class TCustomRichPane;
class TCustomRPData;
class TCustomRPItemInfo;

enum TRPSmartPopupType { rpsptDropDown, rpsptShowDialog, rpsptSimple };
enum TRPSmartPopupPosition { rpsppTopLeft, rpsppTopRight, rpsppBottomRight, rpsppBottomLeft };

class TRPSmartPopupButton;

// Posted to a view to free the smart popup buttons its document let go of.
constexpr uint32_t RPFreeSmartPopupMessage = 0x0400 + 17;

// How a view's smart popup button looks and where it sits.
class TRPSmartPopupProperties {
public:
    explicit TRPSmartPopupProperties(TCustomRichPane& ARichPane) : RichPane(ARichPane) {}

    int32_t ImageIndex = 0;
    gui::TCustomImageList* ImageList = nullptr;
    gui::TColor Color = gui::clWindow;
    gui::TColor HoverLineColor = gui::clInfoText;
    gui::TColor LineColor = gui::clHighlight;
    gui::TColor HoverColor = gui::clInfoBk;
    gui::TPopupMenu* Menu = nullptr;
    std::string Hint;
    // Ctrl+Shift+Down: the key (low byte) with the shift bits gui::scShift,
    // gui::scCtrl and gui::scAlt.
    uint16_t ShortCut = 24616;
    TRPSmartPopupType ButtonType = rpsptDropDown;
    // The button showing these properties; none when no button is shown.
    TRPSmartPopupButton* Button = nullptr;
    TRPSmartPopupPosition Position = rpsppBottomRight;
    TCustomRichPane& RichPane;

    // Everything but the button and the view.
    void Assign(const TRPSmartPopupProperties& Source);
    // Whether the key with its shift state is the ShortCut.
    bool IsShortCut(uint16_t Key, gui::TShiftState Shift) const;
};

// A button on the view, bound to an item; a click raises the view's
// OnSmartPopupClick. The application makes it and hands it to the view's
// document (its SmartPopupButton), which owns it from then on.
class TRPSmartPopupButton : public gui::TButton {
public:
    explicit TRPSmartPopupButton(TCustomRichPane& View);
    ~TRPSmartPopupButton() override;

    // The item it stands for: its source document, index and object.
    TCustomRPData* RPData = nullptr;
    int32_t ItemNo = -1;
    TCustomRPItemInfo* Item = nullptr;

    // Hides the button for good and leaves its properties. Its own click
    // may be what removed it, so it is only freed later, from the event
    // loop, once no click of it runs (CanBeFreed).
    void Retire();
    bool CanBeFreed() const { return retired_ && clicking_ == 0; }

private:
    void RunClick();

    TCustomRichPane& view_;
    bool retired_ = false;
    // Clicks of it that run now (a click handler may run an event loop, in
    // which the button is clicked again).
    int32_t clicking_ = 0;
};

} // namespace richtext
