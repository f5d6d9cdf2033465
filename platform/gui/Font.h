// A font as the engines describe it (face name, height in pixels or size in
// points at the font's resolution, style flags, character set, average
// character width for horizontal scaling) and its logical-font record. The
// GUI layer turns it into a Qt font (QtFont.h).
#pragma once

#include "platform/gui/Colors.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gui {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle, 4>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;

constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset BALTIC_CHARSET = 186;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset OEM_CHARSET = 255;

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

// The logical-font record: a negative height is the character (em) height,
// a positive one the cell height; a width of 0 is the font's natural
// average character width.
struct TLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName;
};

class TFont : public rtl::TPersistent {
public:
    TFont();

    RTL_DECLARE_CLASS;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& value);
    // Size in points at PixelsPerInch: -MulDiv(Height, 72, PixelsPerInch).
    int32_t GetSize() const;
    void SetSize(int32_t value);
    int32_t GetHeight() const { return height_; }
    void SetHeight(int32_t value);
    TColor GetColor() const { return color_; }
    void SetColor(TColor value);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles value);
    TFontCharset GetCharset() const { return charset_; }
    void SetCharset(TFontCharset value);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(TFontPitch value);
    // The average character width the font is scaled to; 0 is natural.
    int32_t GetWidth() const { return width_; }
    void SetWidth(int32_t value);
    int32_t GetPixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int32_t value);

    TLogFont GetLogFont() const;
    void SetLogFont(const TLogFont& logFont); // as selecting a new font handle

    // Copies name, height, colour, style, charset, pitch and width.
    void Assign(const rtl::TPersistent& Source) override;

    std::function<void()> OnChange;

private:
    friend struct TQtFontMaker; // the GUI layer's side (QtFont.h)
    struct TQtFont;
    void Changed();

    std::string name_ = "Arial";
    int32_t height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int32_t width_ = 0;
    int32_t pixelsPerInch_;
    mutable std::shared_ptr<const TQtFont> qtFont_; // made on first use after a change
};

} // namespace gui
