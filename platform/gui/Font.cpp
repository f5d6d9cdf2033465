/*
 * Keeps a font's description and makes the matching Qt font, with its measures, only when asked.
 * Changes to the description go through Changed, which drops the made font and notifies the owner.
 * The next QtFontOf, QtFontMeasuresOf or QtFontAdvancesOf call goes through TQtFontMaker::Get,
 * which looks for an equal font in a short per-thread list before making one. Fonts with equal
 * descriptions can therefore share one Qt font and what was measured with it.
 */
#include "Font.h"
#include "QtFont.h"

#include "SimpleTextAdvances.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/SysUtils.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace gui {

namespace {
// The widest em a stretched font is made with, in pixels: the rasteriser
// still draws such glyphs.
constexpr int kMaxStretchedEm = 1024;
} // namespace

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) {}

RTL_DEFINE_CLASS(TFont, rtl::TPersistent);

// The Qt font is dropped before OnChange runs, so a handler that measures text already gets the
// new font.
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

// The sign flips because a negative height is an em height: -16 at 96 pixels per inch is 16 * 72 /
// 96 = 12 points. A positive cell height therefore reads as a negative size.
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

// Colour plays no part in the Qt font, so the made one is kept and only the owner is told.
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

// Zero and negative values are ignored, since GetSize divides by the resolution. The pixel height
// stays, so the point size shifts: -16 is 12 points at 96 but 6 at 192.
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

// The fields are set directly and not through the setters, so OnChange fires once for the whole
// record.
void TFont::SetLogFont(const TLogFont& lf) {
    name_ = lf.lfFaceName;
    height_ = lf.lfHeight;
    width_ = lf.lfWidth;
    style_.Clear();
    // Weights are reduced to two: 600 is bold and reads back as FW_BOLD, 500 is not and reads back
    // as FW_NORMAL.
    if (lf.lfWeight >= 600) style_.Include(fsBold);
    if (lf.lfItalic) style_.Include(fsItalic);
    if (lf.lfUnderline) style_.Include(fsUnderline);
    if (lf.lfStrikeOut) style_.Include(fsStrikeOut);
    charset_ = lf.lfCharSet;
    // The low two bits hold the pitch; the value 3 has no TFontPitch and is taken as fpFixed.
    pitch_ = static_cast<TFontPitch>(std::min<uint8_t>(lf.lfPitchAndFamily & 3, fpFixed));
    Changed();
}

void TFont::Assign(const rtl::TPersistent& Source) {
    auto* font = dynamic_cast<const TFont*>(&Source);
    if (!font) {
        TPersistent::Assign(Source);
        return;
    }
    // The resolution is left out, so the copy keeps its own and may report another point size for
    // the same height.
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
    // What it was made from: an equal font shares it, with what it measured.
    std::string Name;
    int32_t Height = 0;
    TFontStyles Style;
    TFontPitch Pitch = fpDefault;
    int32_t Width = 0;
    int32_t PixelsPerInch = 0;
    // The measures per device resolution and the simple-text advances,
    // made on first use.
    mutable std::vector<std::pair<std::pair<int, int>, TQtFontMeasures>> Measures;
    mutable std::unique_ptr<TFontAdvances> Advances;

    // This must compare each field that Make reads, or a font would be given one made for another
    // description. Character set and colour are absent because Make ignores them.
    bool MadeFrom(const TFont& font) const {
        return Height == font.height_ && Width == font.width_ && Style == font.style_ &&
               Pitch == font.pitch_ && PixelsPerInch == font.pixelsPerInch_ && Name == font.name_;
    }
};

struct TQtFontMaker {
    static const TFont::TQtFont& Get(const TFont& font) {
        if (!font.qtFont_) font.qtFont_ = Shared(font);
        return *font.qtFont_;
    }
    // The fonts made last: text styles are applied to canvases over and
    // over, and a Qt font with its measures is costly to make.
    static std::shared_ptr<const TFont::TQtFont> Shared(const TFont& font) {
        static thread_local std::vector<std::shared_ptr<const TFont::TQtFont>> made;
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i]->MadeFrom(font)) {
                // A hit trades places with the first entry, so repeated use is found at once: a
                // hit on C turns A, B, C into C, B, A.
                if (i > 0) std::swap(made[i], made[0]);
                return made[0];
            }
        constexpr size_t kKept = 32;
        // Only the list lets go of the font here; a TFont that still holds it keeps it alive.
        if (made.size() == kKept) made.pop_back();
        made.insert(made.begin(), Make(font));
        return made[0];
    }
    static std::shared_ptr<const TFont::TQtFont> Make(const TFont& font);
    static const TQtFontMeasures& Measures(const TFont& font, const QPaintDevice* device);
    static TFontAdvances& Advances(const TFont& font);
};

const QFont& QtFontOf(const TFont& font) {
    return TQtFontMaker::Get(font).Font;
}

const TQtFontMeasures& QtFontMeasuresOf(const TFont& font, const QPaintDevice* device) {
    return TQtFontMaker::Measures(font, device);
}

TFontAdvances& QtFontAdvancesOf(const TFont& font) {
    return TQtFontMaker::Advances(font);
}

const TQtFontMeasures& TQtFontMaker::Measures(const TFont& font, const QPaintDevice* device) {
    const TFont::TQtFont& qt = TQtFontMaker::Get(font);
    // Measures are filed by resolution and not by device, so devices of equal resolution share
    // them; 0, 0 stands for no device.
    const std::pair<int, int> dpi =
        device ? std::pair(device->logicalDpiX(), device->logicalDpiY()) : std::pair(0, 0);
    for (const auto& [key, measures] : qt.Measures)
        if (key == dpi) return measures;
    const QFontMetrics fm(qt.Font, device);
    TQtFontMeasures m;
    m.Ascent = fm.ascent();
    m.Descent = fm.descent();
    m.Leading = fm.leading();
    m.AverageCharWidth = fm.averageCharWidth();
    m.MaxWidth = fm.maxWidth();
    m.LineWidth = fm.lineWidth();
    m.UnderlinePos = fm.underlinePos();
    m.StrikeOutPos = fm.strikeOutPos();
    // Adding an entry can move the earlier ones, so a returned reference holds only until the font
    // is measured at a new resolution.
    qt.Measures.emplace_back(dpi, m);
    return qt.Measures.back().second;
}

TFontAdvances& TQtFontMaker::Advances(const TFont& font) {
    const TFont::TQtFont& qt = TQtFontMaker::Get(font);
    if (!qt.Advances) qt.Advances = MakeFontAdvances(qt.Font);
    return *qt.Advances;
}

std::shared_ptr<const TFont::TQtFont> TQtFontMaker::Make(const TFont& font) {
    QFont f(QString::fromUtf8(font.name_.c_str()));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (font.pitch_ == fpFixed) f.setFixedPitch(true);
    f.setBold(font.style_.Contains(fsBold));
    f.setItalic(font.style_.Contains(fsItalic));
    f.setUnderline(font.style_.Contains(fsUnderline));
    f.setStrikeOut(font.style_.Contains(fsStrikeOut));
    // A height of 0 means a default of 12 pixels at 96 per inch, 24 at 192. A negative height is
    // the em itself.
    int pixels =
        font.height_ == 0 ? rtl::MulDiv(12, font.pixelsPerInch_, 96) : std::abs(font.height_);
    if (font.height_ > 0) {
        // A cell height: the em is the share of it without internal leading.
        QFont reference(f);
        // Measuring at 1000 pixels gives the ratio of cell to em with little rounding: if the cell
        // is 1150, a height of 23 needs an em of 23 * 1000 / 1150 = 20.
        reference.setPixelSize(1000);
        QFontMetricsF fm(reference);
        double cell = fm.ascent() + fm.descent();
        if (cell > 0) pixels = static_cast<int>(std::lround(font.height_ * 1000.0 / cell));
    }
    // Rounding can reach 0, which Qt refuses as a pixel size and which would be a divisor below.
    pixels = std::max(pixels, 1);
    f.setPixelSize(pixels);
    if (font.width_ > 0) {
        int natural = QFontMetrics(f).averageCharWidth();
        // FreeType fails on glyphs stretched thousands of pixels wide, and
        // Qt then draws from a glyph it never got: a stretch stops where
        // the em would pass kMaxStretchedEm pixels, never below normal.
        const int most = std::clamp(kMaxStretchedEm * 100 / pixels, 100, 4000);
        // A width of 12 over a natural 8 gives a stretch of 150 percent. The limit is 4000 for a
        // 16-pixel em, 1600 for 64 and 100 for 2000. Without a natural width there is nothing to
        // scale from.
        if (natural > 0)
            f.setStretch(
                std::clamp(static_cast<int>(std::lround(font.width_ * 100.0 / natural)), 1, most));
    }
    auto made = std::make_shared<TFont::TQtFont>();
    // The description is stored beside the font so that MadeFrom can recognise it later.
    made->Font = f;
    made->Name = font.name_;
    made->Height = font.height_;
    made->Style = font.style_;
    made->Pitch = font.pitch_;
    made->Width = font.width_;
    made->PixelsPerInch = font.pixelsPerInch_;
    return made;
}

} // namespace gui
