// Measuring Unicode and code-page text of items: extents, character
// positions and fitting on a canvas.
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/RPUniCanvasText.h"

#include <algorithm>

namespace richtext {

// ---- measuring ----

namespace {

bool IsDoubleByteCodePage(int32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

// Only the first byte is judged: 0xA0 qualifies under 936 but not under 932, where it falls
// between the two ranges.
bool IsLeadByte(int32_t codePage, uint8_t b) {
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
        return false;
    }
}

int32_t CanvasCodePage(gui::TCanvas& canvas) {
    return RPResolveCodePage(RPCharsetToCodePage(canvas.Font.GetCharset()));
}

// The width of each zero-width character that occurs in the text, measured
// once per call.
std::array<int32_t, 3> ZeroWidthWidths(gui::TCanvas& canvas, std::u16string_view text) {
    // The order must match ZeroWidthIndex, which turns a character into its slot in the returned
    // array.
    static const char16_t kChars[3] = {0x200B, 0x200D, 0x2060};
    std::array<int32_t, 3> widths{};
    for (int k = 0; k < 3; ++k)
        if (text.find(kChars[k]) != std::u16string_view::npos)
            widths[k] = canvas.TextWidth(std::u16string(1, kChars[k]));
    return widths;
}

// Anything but the first two characters yields 2, so callers test with RPIsZeroWidthChar first.
int32_t ZeroWidthIndex(char16_t ch) {
    return ch == 0x200B ? 0 : ch == 0x200D ? 1 : 2;
}

} // namespace

// Converts code-page text to UTF-16 and records in Bytes how many source bytes each unit stands
// for. Bytes stays empty for a single-byte code page; otherwise its entries add up to the size of
// text.
TRPCanvasText RPOneByteForCanvas(gui::TCanvas& canvas, std::string_view text) {
    int32_t codePage = CanvasCodePage(canvas);
    TRPCanvasText result;
    if (!IsDoubleByteCodePage(codePage)) {
        // A single-byte code page: one unit per byte.
        result.Text = rtl::AnsiToUnicode(text, codePage);
        return result;
    }
    for (size_t i = 0; i < text.size();) {
        // A lead byte that ends the text is taken alone; a length of 2 would count a byte that is
        // not there.
        size_t length =
            IsLeadByte(codePage, static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
        std::u16string units = rtl::AnsiToUnicode(text.substr(i, length), codePage);
        // A character that converts to nothing still needs a unit to carry its bytes, or later
        // extents would shift.
        if (units.empty()) units = u"?";
        for (size_t k = 0; k < units.size(); ++k) {
            result.Text.push_back(units[k]);
            // A character giving several units puts its byte count on the last one, the others
            // getting 0.
            result.Bytes.push_back(k + 1 == units.size() ? static_cast<int32_t>(length) : 0);
        }
        i += length;
    }
    return result;
}

gui::TSize RPGetUnicodeTextExtent(gui::TCanvas& Canvas, std::u16string_view Text) {
    gui::TSize size = Canvas.TextExtent(Text);
    if (std::none_of(Text.begin(), Text.end(), [](char16_t c) { return RPIsZeroWidthChar(c); }))
        return size;
    std::array<int32_t, 3> widths = ZeroWidthWidths(Canvas, Text);
    for (char16_t c : Text)
        if (RPIsZeroWidthChar(c)) size.cx -= widths[ZeroWidthIndex(c)];
    return size;
}

int32_t RPTextWidth(std::string_view Text, gui::TCanvas& Canvas, uint8_t ItemOptions) {
    if (RPIsUnicodeText(ItemOptions))
        return RPGetUnicodeTextExtent(Canvas, RPRawToWideString(Text)).cx;
    return Canvas.TextWidth(RPOneByteForCanvas(Canvas, Text).Text);
}

// Fit and Extents count bytes for code-page text and UTF-16 units for Unicode text. Empty text
// returns before the canvas is used, with Fit 0 and Extents cleared.
gui::TSize RPGetTextFitPtr(gui::TCanvas& Canvas, std::string_view Text, uint8_t ItemOptions,
                           std::vector<int32_t>* Extents, int32_t& Fit, int32_t MaxExtent) {
    Fit = 0;
    if (Extents) Extents->clear();
    if (Text.empty()) return {};
    std::vector<int32_t> unitExtents;
    if (!RPIsUnicodeText(ItemOptions)) {
        TRPCanvasText m = RPOneByteForCanvas(Canvas, Text);
        gui::TSize size = Canvas.GetTextExtentExPoint(m.Text, MaxExtent, nullptr, &unitExtents);
        std::vector<int32_t> byteExtents;
        if (m.Bytes.empty() ||
            std::all_of(m.Bytes.begin(), m.Bytes.end(), [](int32_t b) { return b == 1; })) {
            byteExtents = std::move(unitExtents); // a unit per byte
        } else {
            // Repeats each unit's extent once per byte: Bytes 1, 2 with extents 7, 19 give 7, 19,
            // 19. Both bytes of a character share an extent, so Fit cannot stop between them.
            for (size_t u = 0; u < m.Text.size(); ++u)
                byteExtents.insert(byteExtents.end(), m.Bytes[u], unitExtents[u]);
        }
        while (Fit < static_cast<int32_t>(byteExtents.size()) && byteExtents[Fit] <= MaxExtent)
            ++Fit;
        if (Extents) *Extents = std::move(byteExtents);
        return size;
    }
    std::u16string w = RPRawToWideString(Text);
    gui::TSize size = Canvas.GetTextExtentExPoint(w, MaxExtent, &Fit, &unitExtents);
    if (std::none_of(w.begin(), w.end(), [](char16_t c) { return RPIsZeroWidthChar(c); })) {
        if (Extents) *Extents = std::move(unitExtents);
        return size;
    }
    std::array<int32_t, 3> widths = ZeroWidthWidths(Canvas, w);
    int32_t removed = 0;
    // Extents are cumulative, so each loses the widths of all zero-width characters up to and
    // including its own. With U+200B measured at 5, raw extents 10, 15, 25 become 10, 10, 20.
    for (size_t i = 0; i < w.size(); ++i) {
        if (RPIsZeroWidthChar(w[i])) removed += widths[ZeroWidthIndex(w[i])];
        unitExtents[i] -= removed;
    }
    if (removed > 0) {
        size.cx -= removed;
        // The canvas counted Fit with the raw widths. In that example a MaxExtent of 20 gave 2,
        // which now rises to 3.
        while (Fit < static_cast<int32_t>(w.size()) && unitExtents[Fit] <= MaxExtent)
            ++Fit;
    }
    if (Extents) *Extents = std::move(unitExtents);
    return size;
}

void RPGetTextFit(gui::TCanvas& Canvas, std::string_view Text, int32_t MaxExtent,
                  uint8_t ItemOptions, int32_t& Fit, std::vector<int32_t>& Extents) {
    RPGetTextFitPtr(Canvas, Text, ItemOptions, &Extents, Fit, MaxExtent);
}

} // namespace richtext
