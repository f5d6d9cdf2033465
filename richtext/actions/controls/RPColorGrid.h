// The grid of the 40 named palette colours under one wide default cell
// (row 0), as the fill-colour and background dialogs show it: the chosen
// colour is the default colour, a palette colour, or indeterminate when a
// colour outside the palette was set.
#pragma once

#include "richtext/actions/controls/RPGrid.h"

#include <string>

namespace richtext {

class TRPColorGrid : public TRPCustomGrid {
public:
    TRPColorGrid();

    std::string FirstCaption = "Default";
    gui::TColor GetFirstColor() const { return firstColor_; }
    void SetFirstColor(gui::TColor Value);
    // Only read as True while the desktop draws in a visual style.
    bool GetFlat() const;
    void SetFlat(bool Value);
    bool GetIndeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool Value);
    int32_t FirstRowHeight() const { return 24; }

    gui::TColor GetChosenColor() const;
    // The default colour selects row 0, a palette colour its cell (first
    // match); any other colour makes the grid indeterminate.
    void SetChosenColor(gui::TColor Value);
    std::string GetChosenColorName() const;

    std::function<void(TRPColorGrid&)> OnColorChange;

    int32_t RowTop(int32_t Row) const override;
    bool SelectCell(int32_t Col, int32_t Row) override;

protected:
    int32_t ClientHeightFor(int32_t Rows) const override;
    void DrawCell(gui::TCanvas& Canvas, int32_t Col, int32_t Row, bool Selected,
                  const gui::TRect& R) override;

private:
    int32_t PaletteIndex(int32_t Col, int32_t Row) const;
    void DrawCellFrame(gui::TCanvas& Canvas, const gui::TRect& R, bool Selected);

    gui::TColor firstColor_ = gui::clNone;
    bool flat_ = false;
    bool indeterminate_ = false;
};

} // namespace richtext
