#include "GuiTestSupport.h"
#include "platform/gui/QtFont.h"
#include "platform/rtl/CodePage.h"

#include <QPainter>
#include <QTextLayout>
#include <numeric>

using namespace gui;

class TextMeasure : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        surface = std::make_unique<ImageCanvas>(400, 60);
        canvas().Font.SetName("Liberation Sans");
        canvas().Font.SetSize(10);
    }
    TCanvas& canvas() { return *surface->canvas; }
    std::unique_ptr<ImageCanvas> surface;
};

TEST_F(TextMeasure, FontSizeIsPointsAtTheCanvasResolution) {
    EXPECT_EQ(canvas().Font.GetHeight(), -13);
    TTextMetric tm = canvas().GetTextMetrics();
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmAscent, 12);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_GE(tm.tmExternalLeading, 0);
    canvas().SetPixelsPerInch(192, 192);
    canvas().Font.SetSize(10);
    EXPECT_EQ(canvas().Font.GetHeight(), -27);
}

TEST_F(TextMeasure, ExtentIsTheSumOfCharacterExtents) {
    for (std::u16string text : {u"Hello world", u"Příliš žluťoučký kůň", u"iiiWWW..."}) {
        std::vector<int32_t> extents;
        int32_t fit = 0;
        TSize size = canvas().GetTextExtentExPoint(text, 10000, &fit, &extents);
        ASSERT_EQ(extents.size(), text.size());
        EXPECT_EQ(fit, static_cast<int32_t>(text.size()));
        EXPECT_EQ(extents.back(), size.cx);
        int32_t sum = 0;
        for (char16_t ch : text)
            sum += canvas().TextWidth(std::u16string(1, ch));
        EXPECT_LE(std::abs(sum - size.cx), 1) << "text " << text.size();
        EXPECT_EQ(size.cy, canvas().GetTextMetrics().tmHeight);
        EXPECT_TRUE(std::is_sorted(extents.begin(), extents.end()));
    }
}

TEST_F(TextMeasure, SimpleTextMeasuresAsLaidOutText) {
    // A zero-width joiner at the end makes the text one that is shaped;
    // the characters before it must measure the same either way.
    for (const char* face : {"Liberation Sans", "DejaVu Sans", "Liberation Serif"})
        for (std::u16string text : {u"Příliš žluťoučký kůň úpěl ďábelské ódy",
                                    u"fine fluffy office waffle", u"Ωμέγα Кириллица 1,5 – “q”"}) {
            canvas().Font.SetName(face);
            std::vector<int32_t> simple = canvas().CharacterAdvances(text);
            std::vector<int32_t> shaped = canvas().CharacterAdvances(text + u"\u200D");
            shaped.pop_back();
            EXPECT_EQ(simple, shaped) << face;
        }
}

// Advances of a run of one direction as one line laid out from it gives
// them: the rounded caret position after each cluster less the one before.
std::vector<int32_t> LineAdvances(const TFont& font, QPaintDevice* device, std::u16string_view text,
                                  bool rightToLeft) {
    QTextLayout layout(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())),
                       QtFontOf(font), device);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const auto n = static_cast<int32_t>(text.size());
    std::vector<int32_t> advances(text.size(), 0);
    for (int32_t start = 0, p = 1; p <= n; ++p) {
        if (p < n && !layout.isValidCursorPosition(p)) continue;
        advances[start] = std::abs(static_cast<int32_t>(std::lround(line.cursorToX(p))) -
                                   static_cast<int32_t>(std::lround(line.cursorToX(start))));
        start = p;
    }
    return advances;
}

// A text as its directional runs in logical order.
struct Runs {
    std::vector<std::pair<std::u16string, bool>> pieces; // text, right to left
    std::u16string Text() const {
        std::u16string text;
        for (const auto& piece : pieces)
            text += piece.first;
        return text;
    }
};

void ExpectMeasuredAsLaidOutLines(TCanvas& canvas, QPaintDevice* device,
                                  const std::vector<Runs>& texts) {
    // Small and scaled fonts too.
    for (const char* face : {"Liberation Sans", "DejaVu Sans"})
        for (auto [size, width] : {std::pair{10, 0}, {7, 0}, {13, 7}}) {
            canvas.Font.SetName(face);
            canvas.Font.SetSize(size);
            canvas.Font.SetWidth(width);
            for (const Runs& runs : texts) {
                std::vector<int32_t> expected;
                for (const auto& [piece, rightToLeft] : runs.pieces) {
                    std::vector<int32_t> line =
                        LineAdvances(canvas.Font, device, piece, rightToLeft);
                    expected.insert(expected.end(), line.begin(), line.end());
                }
                const std::u16string text = runs.Text();
                EXPECT_EQ(canvas.CharacterAdvances(text), expected)
                    << face << " " << size << " " << width << " "
                    << QString::fromStdU16String(text).toStdString();
                EXPECT_EQ(canvas.TextWidth(text),
                          std::accumulate(expected.begin(), expected.end(), 0));
            }
        }
}

TEST_F(TextMeasure, RunsMeasureAsLinesLaidOutFromThem) {
    // Punctuation, Hebrew and CJK need no shaping and are measured from the
    // font's advances (CJK from a fallback font's); mirrored characters,
    // Arabic, marks and controls are shaped. Either way each run measures
    // as Qt lays it out.
    ExpectMeasuredAsLaidOutLines(
        canvas(), &surface->image,
        {
            {{{u"„Řekla,“ že – prý — dál… ‚ano‘ ‰ € №", false}}},
            {{{u"שלום", true}}},
            {{{u"שלום עולם, מה נשמע", true}, {u".", false}}},
            {{{u"אב (גד) הו", true}}},
            {{{u"你好，世界。中文测试。カタカナ 한국어", false}}},
            {{{u"abc “", false}, {u"דף ספר", true}, {u" 中文 – x", false}}},
            {{{u"“", false}, {u"שלום, עולם", true}, {u"”, x", false}}},
            {{{u"a\u0001b\tc – d\u200Be", false}}},
            {{{u"مرحبا بالعالم", true}}},
            {{{u"e\u0301a\u0308 Příliš „x“", false}}},
            {{{u"שָׁלוֹם", true}}},
        });
}

TEST_F(TextMeasure, LongRunsMeasureAsLinesLaidOutFromThem) {
    // Long shaped runs are laid out in pieces; where the pieces meet, the
    // clusters, their joining and the rounding of the positions must come
    // out as from one line. One cluster is longer than any piece.
    auto repeat = [](std::u16string_view part, int count) {
        std::u16string text;
        for (int i = 0; i < count; ++i)
            text += part;
        return text;
    };
    ExpectMeasuredAsLaidOutLines(canvas(), &surface->image,
                                 {
                                     {{{repeat(u"بالعالم", 90), true}}},
                                     {{{repeat(u"שָׁלוֹם", 90), true}}},
                                     {{{repeat(u"Příliš\u0001 „žluťoučký“ – ", 30), false}}},
                                     {{{u"x" + repeat(u"\u0301", 700) + u"y", false}}},
                                 });
}

TEST_F(TextMeasure, TextsMeasuredOneAfterAnotherMeasureAsAlone) {
    // Typing measures a paragraph again and again with a character more or
    // less; what each measure takes over from the one before must give what
    // the text gives laid out on its own. Scaled and small fonts have
    // advances of fractions of a pixel.
    const std::u16string base = u"Příliš žluťoučký kůň úpěl ďábelské ódy na kraji lesa.";
    const std::u16string edits[] = {
        base,
        base.substr(0, 10) + u"x" + base.substr(10),
        base.substr(0, 10) + u"xW" + base.substr(10),
        base.substr(0, 10) + u"x" + base.substr(10),
        base.substr(0, 30),
        base,
        base.substr(0, 9) + base.substr(10),
        u"W" + base,
        base + u"i",
        base.substr(0, 20) + u"\u200D" + base.substr(20),
        base,
    };
    for (const char* face : {"Liberation Sans", "DejaVu Sans"})
        for (int32_t size : {7, 10, 13})
            for (int32_t width : {0, 7}) {
                canvas().Font.SetName(face);
                canvas().Font.SetSize(size);
                canvas().Font.SetWidth(width);
                for (const std::u16string& text : edits) {
                    std::vector<int32_t> measured = canvas().CharacterAdvances(text);
                    std::vector<int32_t> shaped = canvas().CharacterAdvances(text + u"\u200D");
                    shaped.pop_back();
                    EXPECT_EQ(measured, shaped) << face << " " << size << " " << width;
                }
            }
}

TEST_F(TextMeasure, SimpleTextDrawsTheSamePixelsAsShapedText) {
    // Simple text is drawn glyph by glyph without shaping; it must look
    // exactly as Qt draws the text, in any face, size and style, and with
    // the origin moved.
    const TFontStyles styles[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    for (const char* face :
         {"Liberation Sans", "DejaVu Sans", "Liberation Serif", "Liberation Mono"})
        for (int32_t size : {6, 10, 13, 24})
            for (const TFontStyles& style : styles)
                for (std::u16string text : {u"Příliš žluťoučký kůň úpěl ďábelské ódy.",
                                            u"WAVE To (1,5) [x] Ωμέγα Кириллица"}) {
                    ImageCanvas ours(400, 60), qt(400, 60);
                    TCanvas& c = *ours.canvas;
                    c.Font.SetName(face);
                    c.Font.SetSize(size);
                    c.Font.SetStyle(style);
                    c.Font.SetColor(clBlue);
                    c.Brush.Style = bsClear;
                    c.SetViewportOrg({3, 2});
                    c.TextOut(5, 4, text);
                    c.ReleasePainter();
                    QPainter p(&qt.image);
                    p.setFont(QtFontOf(c.Font));
                    p.setPen(Qt::blue);
                    p.drawText(QPointF(8, 6 + c.GetTextMetrics().tmAscent),
                               QString::fromStdU16String(text));
                    p.end();
                    EXPECT_TRUE(ours.image == qt.image) << face << " " << size;
                }
}

TEST_F(TextMeasure, FitCountIsTheLongestPrefixThatFits) {
    std::u16string text = u"The quick brown fox";
    std::vector<int32_t> extents;
    canvas().GetTextExtentExPoint(text, 0, nullptr, &extents);
    for (int32_t max : {0, extents[0] - 1, extents[0], extents[4], extents[4] + 1,
                        extents.back() - 1, extents.back() + 5}) {
        int32_t fit = -1;
        canvas().GetTextExtentExPoint(text, max, &fit, nullptr);
        int32_t expected = 0;
        while (expected < static_cast<int32_t>(text.size()) && extents[expected] <= max)
            ++expected;
        EXPECT_EQ(fit, expected) << "max " << max;
    }
    int32_t fit = -1;
    canvas().GetTextExtentExPoint(u"", 100, &fit, nullptr);
    EXPECT_EQ(fit, 0);
}

TEST_F(TextMeasure, CharacterSpacingAndHorizontalScalingWiden) {
    std::u16string text = u"abcdef";
    int32_t plain = canvas().TextWidth(text);
    canvas().SetTextCharacterExtra(2);
    EXPECT_EQ(canvas().TextWidth(text), plain + 2 * 6);
    canvas().SetTextCharacterExtra(0);
    int32_t average = canvas().GetTextMetrics().tmAveCharWidth;
    canvas().Font.SetWidth(average * 2);
    int32_t wide = canvas().TextWidth(text);
    EXPECT_GT(wide, plain * 17 / 10);
    EXPECT_LT(wide, plain * 23 / 10);
}

// A glyph stretched thousands of pixels wide made the rasteriser fail and
// the drawing crash: such text still draws, stretched as far as it can be.
TEST_F(TextMeasure, FarStretchedTextStillDraws) {
    const std::u16string text = u"\u00E6IrW%";
    for (const char* face : {"Liberation Sans", "Nimbus Roman", "DejaVu Sans"})
        for (int32_t height : {-31, -59, -120}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(height));
            ImageCanvas c(100, 100);
            c.canvas->Font.SetName(face);
            c.canvas->Font.SetHeight(height);
            const int32_t plain = c.canvas->TextWidth(text);
            c.canvas->Font.SetWidth(4096);
            EXPECT_GT(c.canvas->TextWidth(text), plain * 5);
            c.canvas->TextOut(0, 50, text);
        }
}

TEST_F(TextMeasure, ResetCanvasMeasuresAsANewOne) {
    // Everything a past user may leave on a kept measuring canvas.
    canvas().SetPixelsPerInch(144, 120);
    canvas().Font.SetName("DejaVu Serif");
    canvas().Font.SetSize(17);
    canvas().Font.SetStyle(TFontStyles{fsBold, fsItalic});
    canvas().Font.SetPitch(fpFixed);
    canvas().Font.SetWidth(30);
    canvas().SetTextCharacterExtra(3);
    canvas().SetTextAlign(TA_RIGHT | TA_BASELINE);
    canvas().Pen.Width = 4;
    canvas().Brush.Style = bsClear;
    canvas().IntersectClipRect(TRect{5, 5, 10, 10});
    canvas().SetViewportOrg(TPoint{7, 9});
    canvas().ResetState();
    TCanvas fresh(&surface->image);
    EXPECT_EQ(canvas().PixelsPerInchY(), fresh.PixelsPerInchY());
    for (TCanvas* c : {&canvas(), &fresh}) {
        c->Font.SetName("Liberation Sans");
        c->Font.SetSize(10);
    }
    EXPECT_EQ(canvas().Font.GetHeight(), fresh.Font.GetHeight());
    const std::u16string text = u"Příliš žluťoučký kůň";
    EXPECT_EQ(canvas().CharacterAdvances(text), fresh.CharacterAdvances(text));
    EXPECT_EQ(canvas().TextExtent(text).cx, fresh.TextExtent(text).cx);
    EXPECT_EQ(canvas().GetTextMetrics().tmAveCharWidth, fresh.GetTextMetrics().tmAveCharWidth);
    EXPECT_EQ(canvas().GetTextCharacterExtra(), 0);
    EXPECT_EQ(canvas().GetTextAlign(), fresh.GetTextAlign());
    EXPECT_EQ(canvas().Pen.Width, fresh.Pen.Width);
    EXPECT_EQ(canvas().Brush.Style, fresh.Brush.Style);
    EXPECT_EQ(canvas().ClipRect(), fresh.ClipRect());
    EXPECT_EQ(canvas().GetViewportOrg(), fresh.GetViewportOrg());
}

TEST_F(TextMeasure, OutlineMetricsGiveUnderlineStrikeOutAndScripts) {
    auto otm = canvas().GetOutlineTextMetrics();
    ASSERT_TRUE(otm.has_value());
    EXPECT_EQ(otm->otmEMSquare, 2048u);
    EXPECT_LT(otm->otmsUnderscorePosition, 0); // below the baseline
    EXPECT_GE(otm->otmsUnderscoreSize, 1);
    EXPECT_GT(otm->otmsStrikeoutPosition, 0);
    EXPECT_GT(otm->otmptSubscriptSize.Y, 0);
    EXPECT_LT(otm->otmptSubscriptSize.Y, 13);
    EXPECT_GT(otm->otmptSuperscriptOffset.Y, 0);
    EXPECT_GT(otm->otmptSubscriptOffset.Y, 0);
}

TEST_F(TextMeasure, RightToLeftRunsArePlacedInVisualOrder) {
    // "ab " then three Hebrew letters: the Hebrew run is reversed on screen.
    std::u16string text = u"ab \u05D0\u05D1\u05D2";
    TCharacterPlacement placement;
    ASSERT_TRUE(canvas().GetCharacterPlacement(text, GCP_REORDER, placement));
    EXPECT_EQ(placement.Order, (std::vector<int32_t>{0, 1, 2, 5, 4, 3}));
    EXPECT_EQ(placement.Class[0], GCPCLASS_LATIN);
    EXPECT_EQ(placement.Class[3], GCPCLASS_RTL);
    EXPECT_EQ(std::accumulate(placement.Dx.begin(), placement.Dx.end(), 0), placement.Size.cx);
    EXPECT_EQ(placement.Size.cx, canvas().TextWidth(text));
    canvas().SetTextAlign(TA_RTLREADING);
    ASSERT_TRUE(canvas().GetCharacterPlacement(text, GCP_REORDER, placement));
    // The Latin run keeps its own order at the far left of the line.
    EXPECT_EQ(placement.Order, (std::vector<int32_t>{4, 5, 3, 2, 1, 0}));
}

TEST_F(TextMeasure, NeutralsTakeTheDirectionOfTheLettersAroundThem) {
    // In a left-to-right line, neutrals between two Hebrew letters go
    // right to left; those at either end, or next to a Latin letter, left
    // to right (so "!?" after a Hebrew word keeps its order).
    const uint8_t L = GCPCLASS_LATIN, R = GCPCLASS_RTL;
    const struct {
        std::u16string text;
        std::vector<uint8_t> classes;
    } cases[] = {
        {u"\u05D0\u05D1!?", {R, R, L, L}},
        {u"!?\u05D0\u05D1", {L, L, R, R}},
        {u"\u05D0 \u05D1 c", {R, R, R, L, L}},
        {u"c \u05D0 \u05D1.", {L, L, R, R, R, L}},
        {u"\u05D0\u05D1", {R, R}},
        {u" . ", {L, L, L}},
    };
    for (const auto& c : cases) {
        TCharacterPlacement placement;
        ASSERT_TRUE(canvas().GetCharacterPlacement(c.text, GCP_REORDER, placement));
        EXPECT_EQ(placement.Class, c.classes) << rtl::Utf16ToUtf8(c.text);
    }
}

TEST_F(TextMeasure, TextInkStaysInsideItsExtentAndOpaqueTextFillsItsCell) {
    TCanvas& c = canvas();
    c.Font.SetColor(clBlack);
    c.Brush.Style = bsClear;
    std::u16string text = u"Wxyz";
    int32_t width = c.TextWidth(text);
    c.TextOut(10, 10, text);
    QImage& image = surface->image;
    int inkLeft = 1000, inkRight = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    EXPECT_GE(inkLeft, 10);
    EXPECT_LE(inkRight, 10 + width);
    EXPECT_LE(inkLeft, 12);

    // The ink is the font's colour, drawn plainly or with placed characters.
    auto hasRedInk = [&](int from, int to) {
        for (int y = 0; y < 40; ++y)
            for (int x = from; x < to; ++x) {
                QColor p = image.pixelColor(x, y);
                if (p.red() > 200 && p.green() < 100 && p.blue() < 100) return true;
            }
        return false;
    };
    c.Font.SetColor(clRed);
    c.TextOut(100, 10, u"I");
    c.SetTextCharacterExtra(1);
    c.TextOut(150, 10, u"I");
    c.SetTextCharacterExtra(0);
    EXPECT_TRUE(hasRedInk(100, 110));
    EXPECT_TRUE(hasRedInk(150, 160));

    c.Brush.Style = bsSolid;
    c.Brush.Color = clYellow;
    c.TextOut(200, 10, u"a");
    EXPECT_EQ(image.pixel(200, 10) | 0xFF000000u, qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(200, 10 + c.GetTextMetrics().tmHeight) | 0xFF000000u,
              qRgb(255, 255, 255));
}

TEST_F(TextMeasure, ExplicitAdvancesPlaceEachCharacter) {
    TCanvas& c = canvas();
    c.Brush.Style = bsClear;
    c.Font.SetColor(clBlack);
    std::vector<int32_t> dx = {40, 40};
    c.ExtTextOut(0, 0, 0, nullptr, u"ll", &dx);
    QImage& image = surface->image;
    auto inkInColumns = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inkInColumns(0, 10));
    EXPECT_FALSE(inkInColumns(10, 40));
    EXPECT_TRUE(inkInColumns(40, 50));
}
