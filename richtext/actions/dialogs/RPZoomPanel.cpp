/*
 * Paints one character enlarged and centred on a highlighted panel, after turning its code into
 * text for the font's charset.
 */
#include "richtext/actions/dialogs/RPZoomPanel.h"

#include "platform/gui/Canvas.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPUni.h"

namespace richtext {

using namespace gui;

std::u16string RPASymbolText(char16_t Code, TFontCharset Charset) {
    if (Charset == DEFAULT_CHARSET) return std::u16string(1, Code);
    // Outside the default charset only the low byte counts, read in the charset's code page:
    // 0xF0B7 becomes 0xB7.
    const char byte = static_cast<char>(Code & 0xFF);
    return rtl::AnsiToUnicode(std::string_view(&byte, 1), RPCharsetToCodePage(Charset));
}

TZoomPanel::TZoomPanel() {
    SetMouseTransparent(true);
}

void TZoomPanel::Paint(TCanvas& Canvas, const TRect&) {
    const TRect all = ClientRect();
    Canvas.Brush.Color = clHighlight;
    Canvas.FillRect(all);
    Canvas.Brush.Color = clActiveBorder;
    Canvas.FrameRect(all);
    if (Empty) return;
    Canvas.Font.SetName(FontName);
    Canvas.Font.SetCharset(Charset);
    Canvas.Font.SetStyle({});
    Canvas.Font.SetHeight(std::max(all.Height() - 10, 1));
    Canvas.Font.SetColor(clHighlightText);
    const std::u16string text = RPASymbolText(Character, Charset);
    const TSize size = Canvas.TextExtent(text);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut((all.Width() - size.cx) / 2, (all.Height() - size.cy) / 2, text);
    Canvas.Brush.Style = bsSolid;
    // Text wider than DesignedWidth sets the panel's width; the comparison with the current width
    // keeps the next paint from resizing again.
    if (size.cx > DesignedWidth && size.cx != GetWidth()) SetWidth(size.cx);
}

} // namespace richtext
