/*
 * Keeps a dialog's colour, its "no colour" flag, the grid and the name label in step: grid picks
 * and dialog choices both end in SetColor, which reads the flag, so the flag must be updated
 * first.
 */
#include "richtext/actions/dialogs/RPGridColorChoice.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/controls/RPColorGrid.h"

#include <string>

namespace richtext {

using namespace gui;

namespace {
constexpr TColor NoColorStart = 0x0000FFFF;
} // namespace

void TRPAGridColorChoice::SetColor(TColor Value) {
    if (Value != clNone) Value = ColorToRGB(Value);
    // Value is dropped here and the colour field keeps its former content.
    if (noColor_) {
        label_.SetCaption("");
        grid_.SetIndeterminate(true);
        return;
    }
    color_ = Value;
    updating_ = true;
    grid_.SetChosenColor(Value);
    updating_ = false;
    if (!grid_.GetIndeterminate())
        label_.SetCaption(grid_.GetChosenColorName());
    else
        label_.SetCaption("RGB(" + std::to_string(GetRValue(Value)) + "," +
                          std::to_string(GetGValue(Value)) + "," +
                          std::to_string(GetBValue(Value)) + ")");
}

void TRPAGridColorChoice::GridChanged() {
    if (updating_) return;
    // An indeterminate grid means no colour is decided, and SetColor then clears the label.
    noColor_ = grid_.GetIndeterminate();
    SetColor(grid_.GetChosenColor());
}

bool TRPAGridColorChoice::ChooseInDialog(TColorDialog& Dialog) {
    Dialog.Color = color_ == clNone ? NoColorStart : ColorToRGB(color_);
    if (!Dialog.Execute()) return false;
    // Left set, the flag would make SetColor discard the chosen colour.
    noColor_ = false;
    SetColor(Dialog.Color);
    return true;
}

} // namespace richtext
