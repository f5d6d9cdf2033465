// The font boxes of the dialogs and the formatting tool bar: every
// installed font, the sizes a font offers, and the scripts (character
// sets) a font covers.
#pragma once

#include "platform/gui/StdControls.h"

namespace richtext {

// The installed font names, filled when the box is made.
class TRPFontComboBox : public gui::TComboBox {
public:
    TRPFontComboBox();
};

// The sizes of FontName: the sixteen standard sizes for an outline font,
// the sizes it has for a bitmap font. Only digits can be typed.
class TRPFontSizeComboBox : public gui::TComboBox {
public:
    const std::string& GetFontName() const { return fontName_; }
    void SetFontName(const std::string& Name);
    void FillSizes();

protected:
    void KeyPress(char16_t& Key) override;

private:
    std::string fontName_;
};

// The scripts of FontName sorted by name, each entry with its charset as
// its object; with AddDefaultCharset a last entry DefaultCharsetCaption
// stands for the default charset (1).
class TRPFontCharsetComboBox : public gui::TComboBox {
public:
    TRPFontCharsetComboBox();
    const std::string& GetFontName() const { return fontName_; }
    void SetFontName(const std::string& Name);
    bool GetAddDefaultCharset() const { return addDefault_; }
    void SetAddDefaultCharset(bool Value);
    std::string DefaultCharsetCaption = "(Default)";
    int32_t GetCharset(int32_t Index) const { return Items().GetObject(Index); }
    int32_t IndexOfCharset(int32_t Charset) const;

private:
    void Refill();
    std::string fontName_;
    bool addDefault_ = false;
};

} // namespace richtext
