#include "Font.h"
#include "QtFont.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/SysUtils.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace gui {

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) {}

RTL_DEFINE_CLASS(TFont, rtl::TPersistent);

void TFont::Changed() {
    qtFont_.reset();
    if (OnChange) OnChange();
}

void TFont::SetName(const std::string& value) {
    if (value != name_) {
        name_ = value;
        Changed();
    }
}

int32_t TFont::GetSize() const {
    return -rtl::MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(int32_t value) {
    SetHeight(-rtl::MulDiv(value, pixelsPerInch_, 72));
}

void TFont::SetHeight(int32_t value) {
    if (value != height_) {
        height_ = value;
        Changed();
    }
}

void TFont::SetColor(TColor value) {
    if (value != color_) {
        color_ = value;
        if (OnChange) OnChange();
    }
}

void TFont::SetStyle(TFontStyles value) {
    if (!(value == style_)) {
        style_ = value;
        Changed();
    }
}

void TFont::SetCharset(TFontCharset value) {
    if (value != charset_) {
        charset_ = value;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch value) {
    if (value != pitch_) {
        pitch_ = value;
        Changed();
    }
}

void TFont::SetWidth(int32_t value) {
    if (value != width_) {
        width_ = value;
        Changed();
    }
}

void TFont::SetPixelsPerInch(int32_t value) {
    if (value > 0) pixelsPerInch_ = value;
}

TLogFont TFont::GetLogFont() const {
    TLogFont lf;
    lf.lfHeight = height_;
    lf.lfWidth = width_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = static_cast<uint8_t>(pitch_);
    lf.lfFaceName = name_;
    return lf;
}

void TFont::SetLogFont(const TLogFont& lf) {
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    width_ = lf.lfWidth;
    style_.Clear();
    if (lf.lfWeight >= 600) style_.Include(fsBold);
    if (lf.lfItalic) style_.Include(fsItalic);
    if (lf.lfUnderline) style_.Include(fsUnderline);
    if (lf.lfStrikeOut) style_.Include(fsStrikeOut);
    charset_ = lf.lfCharSet;
    pitch_ = static_cast<TFontPitch>(std::min<uint8_t>(lf.lfPitchAndFamily & 3, fpFixed));
    Changed();
}

void TFont::Assign(const rtl::TPersistent& Source) {
    auto* font = dynamic_cast<const TFont*>(&Source);
    if (!font) {
        TPersistent::Assign(Source);
        return;
    }
    name_ = font->name_;
    height_ = font->height_;
    color_ = font->color_;
    style_ = font->style_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    width_ = font->width_;
    Changed();
}

struct TFont::TQtFont {
    QFont Font;
};

struct TQtFontMaker {
    static const QFont& Get(const TFont& font) {
        if (!font.qtFont_) font.qtFont_ = std::make_shared<const TFont::TQtFont>(Make(font));
        return font.qtFont_->Font;
    }
    static TFont::TQtFont Make(const TFont& font);
};

const QFont& QtFontOf(const TFont& font) {
    return TQtFontMaker::Get(font);
}

TFont::TQtFont TQtFontMaker::Make(const TFont& font) {
    QFont f(QString::fromUtf8(font.name_.c_str()));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (font.pitch_ == fpFixed) f.setFixedPitch(true);
    f.setBold(font.style_.Contains(fsBold));
    f.setItalic(font.style_.Contains(fsItalic));
    f.setUnderline(font.style_.Contains(fsUnderline));
    f.setStrikeOut(font.style_.Contains(fsStrikeOut));
    int pixels =
        font.height_ == 0 ? rtl::MulDiv(12, font.pixelsPerInch_, 96) : std::abs(font.height_);
    if (font.height_ > 0) {
        // A cell height: the em is the share of it without internal leading.
        QFont reference(f);
        reference.setPixelSize(1000);
        QFontMetricsF fm(reference);
        double cell = fm.ascent() + fm.descent();
        if (cell > 0) pixels = static_cast<int>(std::lround(font.height_ * 1000.0 / cell));
    }
    f.setPixelSize(std::max(pixels, 1));
    if (font.width_ > 0) {
        int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(
                std::clamp(static_cast<int>(std::lround(font.width_ * 100.0 / natural)), 1, 4000));
    }
    return {f};
}

} // namespace gui
