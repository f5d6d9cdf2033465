// The enlarged character over the symbol dialog's chosen cell: painted in
// the highlight colours with a font as tall as the panel allows, widened
// when the character is wider than the cell it stands over. The mouse goes
// through it to the grid.
#pragma once

#include "platform/gui/CustomControl.h"
#include "platform/gui/Font.h"

#include <string>

namespace richtext {

class TZoomPanel : public gui::TCustomControl {
public:
    TZoomPanel();

    std::string FontName;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
    // The character: a UTF-16 unit for the Unicode set, else a byte; none
    // while Empty.
    char16_t Character = 0;
    bool Empty = true;
    int32_t DesignedWidth = 0;

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
};

// The character a cell of the symbol table shows: the UTF-16 unit itself
// for the Unicode set, else the byte read in the character set's code page.
std::u16string RPASymbolText(char16_t Code, gui::TFontCharset Charset);

} // namespace richtext
