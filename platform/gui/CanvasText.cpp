// Text output and measuring of TCanvas. A text is cut into directional runs
// (Unicode bidirectional algorithm, paragraph direction from TA_RTLREADING)
// in visual order; each run is shaped by Qt on its own (simple text is
// measured from the font's glyph advances alone, to the same result), and
// every character gets a whole-pixel advance (the first unit of a cluster
// carries the cluster's width), plus the character extra.
#include "Canvas.h"
#include "ShapedTextAdvances.h"
#include "SimpleTextAdvances.h"
#include "TextCharClasses.h"
#include "platform/gui/QtFont.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unicode/ubidi.h>

namespace gui {

struct TCanvas::Run {
    int32_t Start = 0;  // logical index of the first character
    int32_t Length = 0; // characters
    bool RightToLeft = false;
    std::vector<int32_t> Advances; // per character of the run, logical order
    int32_t Width = 0;
};

namespace {

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Visual runs of the text: (logical start, length, right-to-left).
struct BidiRun {
    int32_t start;
    int32_t length;
    bool rtl;
};

// Whether a text may hold a right-to-left character or a directional
// control: what needs the bidirectional algorithm in a left-to-right
// paragraph.
bool MayNeedReordering(std::u16string_view text) {
    const TTextCharClasses& classes = TTextCharClasses::Get();
    for (char16_t c : text)
        if (classes[c] & tccMayReorder) return true;
    return false;
}

// The runs of a left-to-right paragraph of strong letters and neutrals
// only (no numbers, marks, controls or separators), which is most text
// with Hebrew in it: a letter's direction is its own, neutrals between two
// right-to-left letters are right to left, others (those at either end
// too) left to right; runs of levels 0 and 1 keep their logical order.
// False for other text.
bool LettersAndNeutralsRuns(std::u16string_view text, std::vector<BidiRun>& runs) {
    const auto n = static_cast<int32_t>(text.size());
    const TTextCharClasses& classes = TTextCharClasses::Get();
    // One pass without branches finds what the text holds and where its
    // right-to-left letters begin and end.
    uint8_t seen = 0;
    bool other = false;
    int32_t first = n, last = -1;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = classes[text[i]];
        seen |= c;
        other |= (c & (tccStrongLeft | tccStrongRight | tccNeutral)) == 0;
        const bool rtl = (c & tccStrongRight) != 0;
        first = rtl && first == n ? i : first;
        last = rtl ? i : last;
    }
    if (other) return false;
    if (!(seen & tccStrongLeft)) {
        // No left-to-right letter: at most one right-to-left run, from the
        // first to the last right-to-left letter.
        if (last < 0) {
            if (n > 0) runs.push_back({0, n, false});
            return true;
        }
        if (first > 0) runs.push_back({0, first, false});
        runs.push_back({first, last + 1 - first, true});
        if (last + 1 < n) runs.push_back({last + 1, n - last - 1, false});
        return true;
    }
    int32_t start = 0, lastRtl = -1; // the current run, its last R letter
    bool rtl = false;
    auto close = [&](int32_t end) {
        if (end > start) runs.push_back({start, end - start, rtl});
        start = end;
    };
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = classes[text[i]];
        if (c & tccStrongLeft) {
            if (rtl) {
                close(lastRtl + 1); // neutrals after the R letters go left to right
                rtl = false;
            }
        } else if (c & tccStrongRight) {
            if (!rtl) {
                close(i);
                rtl = true;
            }
            lastRtl = i;
        }
    }
    if (rtl) {
        close(lastRtl + 1);
        rtl = false;
    }
    close(n);
    return true;
}

std::vector<BidiRun> BidiRuns(std::u16string_view text, bool rtlParagraph,
                              std::vector<int32_t>* visualIndex) {
    std::vector<BidiRun> runs;
    runs.reserve(4); // most text with Hebrew in it has no more runs
    int32_t n = static_cast<int32_t>(text.size());
    if (!rtlParagraph && !visualIndex && LettersAndNeutralsRuns(text, runs)) return runs;
    runs.clear();
    auto oneRun = [&] {
        runs.push_back({0, n, false});
        if (visualIndex) {
            visualIndex->resize(n);
            std::iota(visualIndex->begin(), visualIndex->end(), 0);
        }
        return runs;
    };
    if (!rtlParagraph && !MayNeedReordering(text)) return oneRun();
    // One object per thread keeps its memory from one text to the next.
    thread_local std::unique_ptr<UBiDi, decltype(&ubidi_close)> kept{ubidi_open(), ubidi_close};
    UBiDi* bidi = kept.get();
    UErrorCode status = bidi ? U_ZERO_ERROR : U_MEMORY_ALLOCATION_ERROR;
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), n, rtlParagraph ? 1 : 0,
                      nullptr, &status);
    int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    if (U_FAILURE(status) || count <= 0) {
        oneRun();
    } else {
        for (int32_t v = 0; v < count; ++v) {
            int32_t start = 0, length = 0;
            UBiDiDirection dir = ubidi_getVisualRun(bidi, v, &start, &length);
            runs.push_back({start, length, dir == UBIDI_RTL});
        }
        if (visualIndex) {
            visualIndex->resize(n);
            for (int32_t i = 0; i < n; ++i)
                (*visualIndex)[i] = ubidi_getVisualIndex(bidi, i, &status);
        }
    }
    return runs;
}

// Adds the character extra to a run's advances and sums them into its
// width. Past kMaxExtent either way a text's further characters add
// nothing, so that no sum of its advances leaves 32 bits, however long.
// Every advance is far below the bound, so a run that stays within it
// whatever the order of its advances (every text but a hostile one) is
// summed in one plain pass.
void FinishAdvances(std::vector<int32_t>& Advances, int32_t Extra, int64_t& TextWidth,
                    int32_t& RunWidth) {
    int64_t sum = 0, sumAbs = 0;
    for (int32_t& a : Advances) {
        a += Extra;
        sum += a;
        sumAbs += std::abs(a);
    }
    if (std::abs(TextWidth) + sumAbs <= kMaxExtent) {
        TextWidth += sum;
        RunWidth += static_cast<int32_t>(sum);
        return;
    }
    for (int32_t& a : Advances) {
        a = static_cast<int32_t>(
            std::clamp<int64_t>(a, -kMaxExtent - TextWidth, kMaxExtent - TextWidth));
        TextWidth += a;
        RunWidth += a;
    }
}

} // namespace

std::vector<TCanvas::Run> TCanvas::LayOut(std::u16string_view text,
                                          const std::vector<int32_t>* dx) {
    std::vector<Run> result;
    if (text.empty()) return result;
    const bool rtlParagraph = (textAlign_ & TA_RTLREADING) != 0;
    int64_t width = 0;
    // Most text is one left-to-right run of simple characters.
    if (!dx && !rtlParagraph &&
        SimpleTextAdvances(Font, text, false, result.emplace_back().Advances)) {
        Run& run = result.back();
        run.Length = static_cast<int32_t>(text.size());
        FinishAdvances(run.Advances, charExtra_, width, run.Width);
        return result;
    }
    result.clear();
    const std::vector<BidiRun> bidiRuns = BidiRuns(text, rtlParagraph, nullptr);
    result.reserve(bidiRuns.size());
    for (const BidiRun& b : bidiRuns) {
        Run run;
        run.Start = b.start;
        run.Length = b.length;
        run.RightToLeft = b.rtl;
        if (dx) {
            run.Advances.assign(b.length, 0);
            for (int32_t i = 0; i < b.length; ++i) {
                size_t logical = static_cast<size_t>(b.start + i);
                run.Advances[i] = logical < dx->size() ? (*dx)[logical] : 0;
            }
        } else if (!SimpleTextAdvances(Font, text.substr(b.start, b.length), b.rtl, run.Advances)) {
            ShapedTextAdvances(QtFontOf(Font), Device(), text.substr(b.start, b.length), b.rtl,
                               run.Advances);
        }
        FinishAdvances(run.Advances, dx ? 0 : charExtra_, width, run.Width);
        result.push_back(std::move(run));
    }
    return result;
}

std::vector<int32_t> TCanvas::CharacterAdvances(std::u16string_view text) {
    std::vector<Run> runs = LayOut(text, nullptr);
    // The run at the text's start lends its vector to the whole text.
    const auto first =
        std::find_if(runs.begin(), runs.end(), [](const Run& run) { return run.Start == 0; });
    if (first == runs.end()) return std::vector<int32_t>(text.size(), 0);
    std::vector<int32_t> advances = std::move(first->Advances);
    advances.resize(text.size(), 0);
    for (auto run = runs.begin(); run != runs.end(); ++run)
        if (run != first)
            std::copy(run->Advances.begin(), run->Advances.end(), advances.begin() + run->Start);
    return advances;
}

TSize TCanvas::TextExtent(std::u16string_view text) {
    int32_t width = 0;
    for (const Run& run : LayOut(text, nullptr))
        width += run.Width;
    return {width, GetTextMetrics().tmHeight};
}

TSize TCanvas::GetTextExtentExPoint(std::u16string_view text, int32_t maxExtent, int32_t* fit,
                                    std::vector<int32_t>* extents) {
    // The advances become the running extents in place.
    std::vector<int32_t> advances = CharacterAdvances(text);
    int32_t sum = 0, fitCount = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        sum += advances[i];
        advances[i] = sum;
        if (sum <= maxExtent && fitCount == static_cast<int32_t>(i))
            fitCount = static_cast<int32_t>(i + 1);
    }
    if (extents) *extents = std::move(advances);
    if (fit) *fit = fitCount;
    return {sum, GetTextMetrics().tmHeight};
}

TTextMetric TCanvas::GetTextMetrics() {
    const TQtFontMeasures& fm = QtFontMeasuresOf(Font, Device());
    TTextMetric tm;
    tm.tmAscent = fm.Ascent;
    tm.tmDescent = fm.Descent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - QtFontOf(Font).pixelSize());
    tm.tmExternalLeading = std::max(0, fm.Leading);
    tm.tmAveCharWidth = fm.AverageCharWidth;
    tm.tmMaxCharWidth = fm.MaxWidth;
    tm.tmWeight = Font.GetStyle().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = Font.GetStyle().Contains(fsItalic);
    tm.tmUnderlined = Font.GetStyle().Contains(fsUnderline);
    tm.tmStruckOut = Font.GetStyle().Contains(fsStrikeOut);
    tm.tmCharSet = Font.GetCharset();
    return tm;
}

namespace {
int32_t BigEndian16(const QByteArray& table, int offset) {
    auto b = [&](int i) { return static_cast<uint8_t>(table[offset + i]); };
    return static_cast<int16_t>((b(0) << 8) | b(1));
}
} // namespace

std::optional<TOutlineTextMetric> TCanvas::GetOutlineTextMetrics() {
    QRawFont raw = QRawFont::fromFont(QtFontOf(Font));
    if (!raw.isValid()) return std::nullopt;
    QByteArray os2 = raw.fontTable("OS/2");
    QByteArray post = raw.fontTable("post");
    double unitsPerEm = raw.unitsPerEm();
    if (os2.size() < 78 || post.size() < 12 || unitsPerEm <= 0) return std::nullopt;
    double scale = raw.pixelSize() / unitsPerEm;
    auto px = [&](int32_t units) { return static_cast<int32_t>(std::lround(units * scale)); };
    TOutlineTextMetric otm;
    otm.otmTextMetrics = GetTextMetrics();
    otm.otmEMSquare = static_cast<uint32_t>(unitsPerEm);
    otm.otmptSubscriptSize = {px(BigEndian16(os2, 10)), px(BigEndian16(os2, 12))};
    otm.otmptSubscriptOffset = {px(BigEndian16(os2, 14)), px(BigEndian16(os2, 16))};
    otm.otmptSuperscriptSize = {px(BigEndian16(os2, 18)), px(BigEndian16(os2, 20))};
    otm.otmptSuperscriptOffset = {px(BigEndian16(os2, 22)), px(BigEndian16(os2, 24))};
    otm.otmsStrikeoutSize = static_cast<uint32_t>(std::max(1, px(BigEndian16(os2, 26))));
    otm.otmsStrikeoutPosition = px(BigEndian16(os2, 28));
    otm.otmAscent = px(BigEndian16(os2, 68));
    otm.otmDescent = px(BigEndian16(os2, 70));
    otm.otmLineGap = static_cast<uint32_t>(std::max(0, px(BigEndian16(os2, 72))));
    if (os2.size() >= 90 && BigEndian16(os2, 0) >= 2) {
        otm.otmsXHeight = static_cast<uint32_t>(std::max(0, px(BigEndian16(os2, 86))));
        otm.otmsCapEmHeight = static_cast<uint32_t>(std::max(0, px(BigEndian16(os2, 88))));
    }
    // An underline the font puts below the baseline stays below it after
    // rounding, however small the font.
    int32_t underline = BigEndian16(post, 8);
    otm.otmsUnderscorePosition = underline < 0 ? std::min(-1, px(underline)) : px(underline);
    otm.otmsUnderscoreSize = std::max(1, px(BigEndian16(post, 10)));
    return otm;
}

uint32_t TCanvas::GetFontLanguageInfo() {
    switch (Font.GetCharset()) {
    case ARABIC_CHARSET:
        return GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_DIACRITIC | GCP_KASHIDA;
    case HEBREW_CHARSET:
        return GCP_REORDER | GCP_DIACRITIC;
    case THAI_CHARSET:
        return GCP_DIACRITIC;
    default:
        return 0;
    }
}

bool TCanvas::GetCharacterPlacement(std::u16string_view text, uint32_t /*flags*/,
                                    TCharacterPlacement& placement) {
    int32_t n = static_cast<int32_t>(text.size());
    placement.Order.clear();
    BidiRuns(text, (textAlign_ & TA_RTLREADING) != 0, &placement.Order);
    placement.Class.assign(n, GCPCLASS_LATIN);
    placement.Dx.assign(n, 0);
    int32_t width = 0;
    for (const Run& run : LayOut(text, nullptr)) {
        for (int32_t i = 0; i < run.Length; ++i) {
            placement.Dx[run.Start + i] = run.Advances[i];
            if (run.RightToLeft) placement.Class[run.Start + i] = GCPCLASS_RTL;
        }
        width += run.Width;
    }
    placement.Size = {width, GetTextMetrics().tmHeight};
    return n > 0;
}

void TCanvas::DrawRun(const Run& run, std::u16string_view text, int32_t x, int32_t baseline,
                      bool useAdvances) {
    QPainter& p = Painter();
    std::u16string_view piece = text.substr(run.Start, run.Length);
    if (!useAdvances) {
        // Simple text needs no shaping: its glyphs go one after another.
        // Only on raster devices (a printer keeps the characters with the
        // glyphs) without scaling, and without lines that Qt draws along.
        const QFont& font = p.font();
        QGlyphRun glyphs;
        if (!run.RightToLeft && !font.underline() && !font.strikeOut() &&
            p.paintEngine()->type() == QPaintEngine::Raster &&
            p.transform().type() <= QTransform::TxTranslate &&
            SimpleGlyphRun(Font, piece, glyphs)) {
            p.drawGlyphRun(QPointF(x, baseline), glyphs);
            return;
        }
        // Qt shapes and draws the run in one pass: the same glyphs at the
        // same places as a laid-out line of the run's direction.
        p.setLayoutDirection(run.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        p.drawText(QPointF(x, baseline), ToQString(piece));
        return;
    }
    // Character by character at the given advances; clusters of a
    // right-to-left run go from its right end leftwards.
    int32_t pos = run.RightToLeft ? x + run.Width : x;
    for (int32_t i = 0; i < run.Length;) {
        int32_t end = i + 1;
        while (end < run.Length && run.Advances[end] == 0)
            ++end;
        int32_t advance = 0;
        for (int32_t k = i; k < end; ++k)
            advance += run.Advances[k];
        int32_t left = run.RightToLeft ? pos - advance : pos;
        p.drawText(QPointF(left, baseline), ToQString(piece.substr(i, end - i)));
        pos = run.RightToLeft ? pos - advance : pos + advance;
        i = end;
    }
}

void TCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                         std::u16string_view text, const std::vector<int32_t>* dx) {
    OutputRuns(x, y, options, rect, text, LayOut(text, dx), dx != nullptr);
}

int32_t TCanvas::OutputRuns(int32_t x, int32_t y, uint32_t options, const TRect* rect,
                            std::u16string_view text, const std::vector<Run>& runs, bool placed) {
    QPainter& p = Painter();
    int32_t width = 0;
    for (const Run& run : runs)
        width += run.Width;
    const int32_t left = x;
    TTextMetric tm = GetTextMetrics();
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (textAlign_ & TA_RIGHT)
        x -= width;
    int32_t baseline = y + tm.tmAscent;
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (textAlign_ & TA_BOTTOM)
        baseline = y - tm.tmDescent;

    p.save();
    if (rect && (options & ETO_OPAQUE) && Brush.Color != clNone)
        p.fillRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()),
                   ToQColor(Brush.Color));
    if (rect && (options & ETO_CLIPPED))
        p.setClipRect(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()),
                      p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Placed characters get their underline and strike-out drawn over the
    // whole extent rather than glyph by glyph.
    bool useAdvances = placed || charExtra_ != 0;
    QFont font = QtFontOf(Font);
    if (useAdvances) {
        font.setUnderline(false);
        font.setStrikeOut(false);
    }
    p.setFont(font);
    p.setPen(ToQColor(Font.GetColor()));
    int32_t runX = x;
    for (const Run& run : runs) {
        DrawRun(run, text, runX, baseline, useAdvances);
        runX += run.Width;
    }
    if (useAdvances && width > 0) {
        const TQtFontMeasures& fm = QtFontMeasuresOf(Font, Device());
        QColor color = ToQColor(Font.GetColor());
        int thickness = std::max(1, fm.LineWidth);
        if (Font.GetStyle().Contains(fsUnderline))
            p.fillRect(QRect(x, baseline + fm.UnderlinePos, width, thickness), color);
        if (Font.GetStyle().Contains(fsStrikeOut))
            p.fillRect(QRect(x, baseline - fm.StrikeOutPos, width, thickness), color);
    }
    p.restore();
    return left + width;
}

void TCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text) {
    // One layout serves the opaque cell, the output and the pen's new place.
    const std::vector<Run> runs = LayOut(text, nullptr);
    if (Brush.Style != bsClear && Brush.Color != clNone) {
        int32_t width = 0;
        for (const Run& run : runs)
            width += run.Width;
        TTextMetric tm = GetTextMetrics();
        int32_t left = x, top = y;
        if ((textAlign_ & TA_CENTER) == TA_CENTER)
            left -= width / 2;
        else if (textAlign_ & TA_RIGHT)
            left -= width;
        if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
            top -= tm.tmAscent;
        else if (textAlign_ & TA_BOTTOM)
            top -= tm.tmHeight;
        TRect cell = Bounds(left, top, width, tm.tmHeight);
        PenPos.X = OutputRuns(x, y, ETO_OPAQUE, &cell, text, runs, false);
    } else {
        PenPos.X = OutputRuns(x, y, 0, nullptr, text, runs, false);
    }
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, std::u16string_view text) {
    uint32_t options = ETO_CLIPPED;
    if (Brush.Style != bsClear && Brush.Color != clNone) options |= ETO_OPAQUE;
    ExtTextOut(x, y, options, &r, text);
}

} // namespace gui

namespace gui {

void TCanvas::RotatedTextOut(int32_t x, int32_t y, int32_t angle, std::u16string_view text) {
    if (angle % 3600 == 0) {
        ExtTextOut(x, y, 0, nullptr, text);
        return;
    }
    QPainter& p = Painter();
    p.save();
    p.translate(x, y);
    p.rotate(-angle / 10.0);
    ExtTextOut(0, 0, 0, nullptr, text);
    p.restore();
}

} // namespace gui
