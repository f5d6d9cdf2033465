// A colour chosen on a colour grid, or through the full colour dialog,
// with its name in a label: the background colour of the fill-colour and
// paragraph border dialogs. It works on the dialog's own Color and
// NoColor (no colour decided yet) fields.
#pragma once

#include "platform/gui/Colors.h"

namespace gui {
class TColorDialog;
class TLabel;
} // namespace gui

namespace richtext {

class TRPColorGrid;

class TRPAGridColorChoice {
public:
    TRPAGridColorChoice(TRPColorGrid& Grid, gui::TLabel& Label, gui::TColor& Color, bool& NoColor)
        : grid_(Grid), label_(Label), color_(Color), noColor_(NoColor) {}

    // With no colour decided the label is cleared and the grid shows none;
    // otherwise Color takes Value (as RGB) and the label its name, or
    // "RGB(r,g,b)" for a colour the grid lacks.
    void SetColor(gui::TColor Value);
    // The user picked a cell (a change made by SetColor is ignored).
    void GridChanged();
    // The full dialog on the colour (yellow when there is none); True when
    // the user chose one, which is then set.
    bool ChooseInDialog(gui::TColorDialog& Dialog);

private:
    TRPColorGrid& grid_;
    gui::TLabel& label_;
    gui::TColor& color_;
    bool& noColor_;
    bool updating_ = false;
};

} // namespace richtext
