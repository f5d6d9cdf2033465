#include "app/ActionImages.h"

#include "app/Pictogram.h"

#include <cmath>
#include <iterator>

namespace chatapp {

namespace {

using gui::RGB;
using gui::TColor;
using P = TPictogram;

// The palette: one ink for outlines and letters, greys for text lines and
// light fills, and four accents with their pale tints.
constexpr TColor kInk = RGB(51, 65, 85);
constexpr TColor kGrey = RGB(148, 163, 184);
constexpr TColor kPale = RGB(226, 232, 240);
constexpr TColor kPaper = gui::clWhite;
constexpr TColor kBlue = RGB(37, 99, 235);
constexpr TColor kBlueTint = RGB(191, 219, 254);
constexpr TColor kGreen = RGB(22, 163, 74);
constexpr TColor kGreenTint = RGB(187, 247, 208);
constexpr TColor kRed = RGB(220, 38, 38);
constexpr TColor kRedTint = RGB(254, 202, 202);
constexpr TColor kYellow = RGB(250, 204, 21);
constexpr TColor kAmber = RGB(245, 158, 11);
constexpr TColor kAmberDark = RGB(180, 83, 9);

// ---- Shared strokes -------------------------------------------------------

// A sheet of paper with its top right corner folded.
void Page(P& p, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
    p.Shape({{X0, Y0}, {X1 - 3, Y0}, {X1, Y0 + 3}, {X1, Y1}, {X0, Y1}}, kPaper, kInk);
    p.Shape({{X1 - 3, Y0}, {X1 - 3, Y0 + 3}, {X1, Y0 + 3}}, kPale, kInk);
}

// Horizontal lines of text, one every Step rows from Y0 to Y1.
void Lines(P& p, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1, int32_t Step, TColor Color) {
    for (int32_t y = Y0; y <= Y1; y += Step)
        p.Line(X0, y, X1, y, Color);
}

// An arrow from (X0, Y0) to its tip at (X1, Y1), horizontal or vertical,
// with a head Head pixels long; a thick one has a shaft three pixels wide.
void Arrow(P& p, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Head, TColor Color,
           bool Thick = true) {
    const int32_t dx = (X1 > X0) - (X1 < X0), dy = (Y1 > Y0) - (Y1 < Y0);
    const int32_t px = -dy, py = dx; // across the arrow
    const int32_t bx = X1 - dx * Head, by = Y1 - dy * Head;
    const int32_t w = Thick ? 1 : 0;
    p.Shape({{X0 + px * w, Y0 + py * w},
             {bx + px * w, by + py * w},
             {bx + px * Head, by + py * Head},
             {X1, Y1},
             {bx - px * Head, by - py * Head},
             {bx - px * w, by - py * w},
             {X0 - px * w, Y0 - py * w}},
            Color, Color);
}

// Plus and cross marks filling a square of Size pixels.
void Plus(P& p, int32_t X0, int32_t Y0, int32_t Size, TColor Color) {
    const int32_t a = (Size - 1) / 2, b = Size / 2;
    p.Fill(X0 + a, Y0, X0 + b, Y0 + Size - 1, Color);
    p.Fill(X0, Y0 + a, X0 + Size - 1, Y0 + b, Color);
}
void Minus(P& p, int32_t X0, int32_t Y0, int32_t Size, TColor Color) {
    p.Fill(X0, Y0 + (Size - 1) / 2, X0 + Size - 1, Y0 + Size / 2, Color);
}
void Cross(P& p, int32_t X0, int32_t Y0, int32_t Size, TColor Color, bool Bold = false) {
    const int32_t e = Size - 1;
    p.Line(X0, Y0, X0 + e, Y0 + e, Color);
    p.Line(X0 + e, Y0, X0, Y0 + e, Color);
    if (!Bold) return;
    p.Line(X0 + 1, Y0, X0 + e, Y0 + e - 1, Color);
    p.Line(X0, Y0 + 1, X0 + e - 1, Y0 + e, Color);
    p.Line(X0 + e - 1, Y0, X0, Y0 + e - 1, Color);
    p.Line(X0 + e, Y0 + 1, X0 + 1, Y0 + e, Color);
}

// The colour a command applies, as a bar along the bottom.
void ColorBar(P& p, TColor Color) {
    p.Fill(0, 13, 15, 15, Color);
}

// A dialog window: frame with a title bar; its contents go in 2..13 x 5..13.
void Dialog(P& p) {
    p.Box(0, 1, 15, 14, kPaper, kInk);
    p.Fill(1, 2, 14, 3, kBlue);
}

// A table of Count by Count cells from the top left corner: the cells from
// column C0, row R0 to column C1, row R1 filled with Tint, and a mark in
// one cell.
constexpr int32_t kCell = 5;
enum class TMark { None, Plus, Cross };
struct TCells {
    int32_t C0 = 0, R0 = 0, C1 = -1, R1 = -1;
    TColor Tint = kPaper;
    TMark Mark = TMark::None;
    int32_t MarkColumn = 0, MarkRow = 0;
};
void Table(P& p, int32_t Count, TCells Cells) {
    const int32_t size = Count * kCell;
    p.Fill(0, 0, size, size, kPaper);
    if (Cells.C1 >= Cells.C0 && Cells.R1 >= Cells.R0)
        p.Fill(Cells.C0 * kCell, Cells.R0 * kCell, (Cells.C1 + 1) * kCell, (Cells.R1 + 1) * kCell,
               Cells.Tint);
    for (int32_t i = 0; i <= Count; ++i) {
        p.Line(i * kCell, 0, i * kCell, size, kInk);
        p.Line(0, i * kCell, size, i * kCell, kInk);
    }
    const int32_t x = Cells.MarkColumn * kCell + 1, y = Cells.MarkRow * kCell + 1;
    if (Cells.Mark == TMark::Plus) Plus(p, x, y, kCell - 1, kGreen);
    if (Cells.Mark == TMark::Cross) Cross(p, x, y, kCell - 1, kRed);
}

// The sides of a cell border: the ones given drawn solid (the outer ones
// two pixels wide, inwards), the rest of a two by two grid dotted.
enum TSides : uint32_t { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kInner = 16, kAll = 31 };
void CellBorders(P& p, uint32_t Solid) {
    struct TSide {
        uint32_t Mask;
        int32_t X0, Y0, X1, Y1;
        int32_t InX, InY; // one pixel inwards
    };
    static constexpr TSide kSides[] = {{kLeft, 1, 1, 1, 15, 1, 0},  {kRight, 15, 1, 15, 15, -1, 0},
                                       {kTop, 1, 1, 15, 1, 0, 1},   {kBottom, 1, 15, 15, 15, 0, -1},
                                       {kInner, 8, 1, 8, 15, 0, 0}, {kInner, 1, 8, 15, 8, 0, 0}};
    for (const TSide& side : kSides)
        p.Dots(side.X0, side.Y0, side.X1, side.Y1, kGrey);
    for (const TSide& side : kSides)
        if (Solid & side.Mask) {
            p.Line(side.X0, side.Y0, side.X1, side.Y1, kInk);
            p.Line(side.X0 + side.InX, side.Y0 + side.InY, side.X1 + side.InX, side.Y1 + side.InY,
                   kInk);
        }
}

// A table cell with two lines of text at the top (0), middle (1) or
// bottom (2).
void CellText(P& p, int32_t Place, TColor Color) {
    p.Box(1, 1, 14, 14, kPaper, kInk);
    const int32_t y = 4 + Place * 3;
    p.Fill(4, y - 1, 11, y - 1, Color);
    p.Fill(4, y + 1, 9, y + 1, Color);
}

// Paragraph lines aligned one way: lengths of the lines from the margin.
enum class TAlign { Left, Center, Right, Justify };
void AlignedLines(P& p, TAlign Align) {
    static constexpr int32_t kLengths[] = {16, 10, 14, 8, 12};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t length = kLengths[i];
        if (Align == TAlign::Justify) length = i == 4 ? 9 : 16;
        const int32_t x0 = Align == TAlign::Right    ? 16 - length
                           : Align == TAlign::Center ? (16 - length) / 2
                                                     : 0;
        p.Fill(x0, 1 + i * 3, x0 + length - 1, 2 + i * 3, kInk);
    }
}

// A framed picture: sky, sun and two hills.
void Landscape(P& p, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
    p.Box(X0, Y0, X1, Y1, kBlueTint, kInk);
    const int32_t w = X1 - X0, h = Y1 - Y0;
    p.Oval(X1 - 5, Y0 + 2, X1 - 3, Y0 + 4, kYellow, kAmber);
    p.Shape({{X0 + 1, Y1 - 1},
             {X0 + w / 3, Y0 + h / 2},
             {X0 + w / 2, Y0 + h * 2 / 3},
             {X0 + w * 2 / 3, Y0 + h / 2 - 1},
             {X1 - 1, Y1 - 2},
             {X1 - 1, Y1 - 1}},
            kGreen, kGreen);
}

// A card listing properties, over the bottom right corner.
void PropertiesCard(P& p) {
    p.Box(7, 6, 15, 15, kPaper, kInk);
    for (int32_t y = 8; y <= 12; y += 2) {
        p.Fill(9, y, 9, y, kBlue);
        p.Line(11, y, 13, y, kGrey);
    }
}

// A 3.5-inch diskette.
void Floppy(P& p, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
    p.Box(X0, Y0, X1, Y1, kBlue, RGB(30, 64, 175));
    p.Fill(X0 + 3, Y0 + 1, X1 - 3, Y0 + 4, kPale);
    p.Fill(X1 - 5, Y0 + 2, X1 - 4, Y0 + 3, kInk);
    p.Fill(X0 + 2, Y1 - 5, X1 - 2, Y1 - 1, kPaper);
    p.Line(X0 + 3, Y1 - 3, X1 - 3, Y1 - 3, kGrey);
}

// A printer with a printed sheet coming out; its body stops at Right.
void Printer(P& p, int32_t Right) {
    p.Box(3, 0, Right - 3, 5, kPaper, kInk);
    p.Box(0, 5, Right, 11, RGB(100, 116, 139), kInk);
    p.Fill(Right - 3, 7, Right - 2, 7, kGreen);
    p.Box(3, 9, Right - 3, 15, kPaper, kInk);
    Lines(p, 5, Right - 5, 11, 13, 2, kGrey);
}

// A magnifying glass with its lens at (X0, Y0), Size pixels across.
void Magnifier(P& p, int32_t X0, int32_t Y0, int32_t Size) {
    const int32_t e = Size - 1;
    const int32_t hx = X0 + e - 1, hy = Y0 + e - 1; // where the handle starts
    for (int32_t i = 0; i <= 4; ++i) {
        p.Line(hx + i, hy + i - 1, hx + i, hy + i + 1, kInk);
        p.Line(hx + i - 1, hy + i, hx + i + 1, hy + i, kInk);
    }
    p.Oval(X0, Y0, X0 + e, Y0 + e, kPaper, kInk);
    p.Oval(X0 + 1, Y0 + 1, X0 + e - 1, Y0 + e - 1, kBlueTint, kInk);
}

// A clipboard with its clip.
void Clipboard(P& p) {
    p.Box(1, 2, 12, 15, kAmber, kAmberDark);
    p.Box(4, 1, 9, 3, kGrey, kInk);
}

// A pilcrow Size pixels high and 11 wide with its top left corner at X0,
// Y0: a round bowl on the left of two stems joined by a bar.
void Pilcrow(P& p, int32_t X0, int32_t Y0, int32_t Size) {
    const int32_t bowl = Size / 2 + 1;
    const double radius = bowl / 2.0;
    for (int32_t row = 0; row < bowl; ++row) {
        const double dy = (row + 0.5 - radius) / radius;
        const auto reach = static_cast<int32_t>(std::lround(6 * std::sqrt(1 - dy * dy)));
        p.Fill(X0 + 6 - reach, Y0 + row, X0 + 6, Y0 + row, kInk);
    }
    p.Fill(X0 + 6, Y0, X0 + 10, Y0 + 1, kInk);
    p.Fill(X0 + 6, Y0, X0 + 7, Y0 + Size - 1, kInk);
    p.Fill(X0 + 9, Y0, X0 + 10, Y0 + Size - 1, kInk);
}

// A lightning bolt in the top right corner.
void Bolt(P& p) {
    p.Shape({{12, 0}, {15, 0}, {13, 3}, {15, 3}, {10, 9}, {11, 5}, {9, 5}}, kYellow, kAmberDark);
}

// A pencil across the bottom right corner, its point down to the left.
void Pencil(P& p) {
    p.Shape({{13, 6}, {15, 8}, {9, 14}, {6, 15}, {7, 12}}, kYellow, kInk);
    p.Line(7, 13, 8, 14, kInk);
}

// Two pages, the lower one meeting the bottom of the upper one across a
// dashed break.
void PageBreak(P& p) {
    p.Polyline({{2, 0}, {2, 4}, {13, 4}, {13, 0}}, kInk);
    p.Fill(3, 0, 12, 3, kPaper);
    Lines(p, 4, 11, 1, 3, 2, kGrey);
    p.Dots(0, 7, 15, 7, kBlue);
    p.Polyline({{2, 15}, {2, 10}, {13, 10}, {13, 15}}, kInk);
    p.Fill(3, 11, 12, 15, kPaper);
    Lines(p, 4, 11, 12, 14, 2, kGrey);
}

// Text lines to the right of a vertical double arrow, one every Step rows.
void LineSpacing(P& p, int32_t Step) {
    Arrow(p, 2, 8, 2, 0, 2, kBlue, false);
    Arrow(p, 2, 8, 2, 15, 2, kBlue, false);
    for (int32_t y = 1; y <= 15; y += Step)
        p.Fill(6, y, 15, y, kInk);
}

// The sample "ab" (a pilcrow for a paragraph) above an arrow that shows
// the way text runs, mirrored for right to left.
void Direction(P& p, bool Paragraph, bool RightToLeft) {
    p.SetMirrored(RightToLeft);
    if (Paragraph)
        Pilcrow(p, 2, 0, 10);
    else
        p.Letters(u"ab", 9, {1, 0, 14, 10}, kInk);
    Arrow(p, 1, 13, 14, 13, 2, kBlue);
}

// ---- The pictures, by action ---------------------------------------------

void OpenDocument(P& p) {
    p.Shape({{0, 2}, {5, 2}, {6, 3}, {13, 3}, {13, 14}, {0, 14}}, kAmber, kAmberDark);
    p.Shape({{3, 7}, {15, 7}, {13, 14}, {0, 14}}, kYellow, kAmberDark);
}
void SaveAs(P& p) {
    Floppy(p, 0, 0, 12, 12);
    Pencil(p);
}
void Export(P& p) {
    Page(p, 0, 0, 10, 15);
    Lines(p, 2, 7, 4, 12, 2, kGrey);
    Arrow(p, 5, 10, 15, 10, 4, kGreen);
}
void PrintPreview(P& p) {
    Page(p, 0, 0, 11, 15);
    Lines(p, 2, 8, 4, 12, 2, kGrey);
    Magnifier(p, 5, 5, 7);
}
void QuickPrint(P& p) {
    Printer(p, 13);
    Bolt(p);
}
void PageSetup(P& p) {
    Page(p, 1, 0, 14, 15);
    p.Dots(4, 3, 4, 13, kBlue);
    p.Dots(11, 5, 11, 13, kBlue);
    p.Dots(4, 3, 8, 3, kBlue);
    p.Dots(4, 13, 11, 13, kBlue);
    Lines(p, 6, 9, 6, 11, 2, kGrey);
}
void Cut(P& p) {
    for (int32_t d = 0; d <= 1; ++d) {
        p.Line(3 + d, 0, 9 + d, 9, kInk);
        p.Line(12 - d, 0, 6 - d, 9, kInk);
    }
    for (int32_t x : {1, 9}) {
        p.Oval(x, 9, x + 5, 14, gui::clNone, kRed);
        p.Oval(x + 1, 10, x + 4, 13, gui::clNone, kRed);
    }
}
void Copy(P& p) {
    Page(p, 0, 0, 9, 11);
    Lines(p, 2, 6, 4, 8, 2, kGrey);
    Page(p, 5, 4, 14, 15);
    Lines(p, 7, 11, 8, 13, 2, kGrey);
}
void Paste(P& p) {
    Clipboard(p);
    Page(p, 6, 6, 15, 15);
    Lines(p, 8, 12, 10, 13, 3, kGrey);
}
void PasteSpecial(P& p) {
    Clipboard(p);
    Page(p, 6, 6, 15, 15);
    p.Letters(u"A", 7, {7, 8, 14, 14}, kBlue);
}
void SelectAll(P& p) {
    p.Fill(1, 1, 14, 14, kBlueTint);
    p.Dots(0, 0, 15, 0, kInk);
    p.Dots(0, 15, 15, 15, kInk);
    p.Dots(0, 0, 0, 15, kInk);
    p.Dots(15, 1, 15, 15, kInk);
    Lines(p, 3, 12, 4, 12, 2, kBlue);
}
// A curved arrow turning back to the left, or to the right when mirrored:
// two strokes two pixels wide joined by a half ring on the right.
void TurnBack(P& p, bool Mirrored) {
    p.SetMirrored(Mirrored);
    constexpr double kCentreX = 9.5, kCentreY = 8.5, kInner = 2.6, kOuter = 4.6;
    for (int32_t y = 0; y < P::Size; ++y)
        for (int32_t x = 10; x < P::Size; ++x) {
            const double d = std::hypot(x + 0.5 - kCentreX, y + 0.5 - kCentreY);
            if (d >= kInner && d < kOuter) p.Fill(x, y, x, y, kBlue);
        }
    p.Fill(5, 4, 9, 5, kBlue);
    p.Fill(7, 11, 9, 12, kBlue);
    p.Shape({{1, 4}, {5, 0}, {5, 4}}, kBlue, kBlue);
    p.Shape({{1, 5}, {5, 5}, {5, 9}}, kBlue, kBlue);
}
void FindNext(P& p) {
    Magnifier(p, 0, 0, 9);
    Arrow(p, 6, 13, 15, 13, 3, kGreen);
}
void Replace(P& p) {
    p.Letters(u"a", 7, {0, 0, 6, 7}, kInk);
    p.Letters(u"b", 8, {8, 8, 15, 15}, kBlue);
    p.Polyline({{7, 3}, {11, 3}, {11, 5}}, kGreen);
    p.Shape({{9, 5}, {13, 5}, {11, 7}}, kGreen, kGreen);
}
void CharCase(P& p) {
    p.Letters(u"Aa", 11, {0, 2, 15, 14}, kInk);
}
void Fonts(P& p) {
    Dialog(p);
    p.Letters(u"A", 8, {2, 5, 13, 13}, kInk);
}
void FontEx(P& p) {
    Dialog(p);
    p.Letters(u"A", 8, {1, 5, 9, 13}, kInk);
    p.Fill(11, 5, 13, 6, kRed);
    p.Fill(11, 8, 13, 9, kGreen);
    p.Fill(11, 11, 13, 12, kBlue);
}
void Bold(P& p) {
    p.Letters(u"B", 13, {0, 1, 15, 14}, kInk);
}
void Italic(P& p) {
    // A slanted capital with bars, clearer at this size than any font's.
    p.Shape({{8, 3}, {10, 3}, {7, 12}, {5, 12}}, kInk, kInk);
    p.Fill(6, 1, 13, 2, kInk);
    p.Fill(2, 13, 9, 14, kInk);
}
void Underline(P& p) {
    p.Letters(u"U", 11, {0, 0, 15, 11}, kInk);
    p.Fill(2, 13, 13, 14, kInk);
}
void Strikeout(P& p) {
    p.Letters(u"S", 13, {0, 1, 15, 14}, kInk);
    p.Fill(0, 7, 15, 8, kRed);
}
void Overline(P& p) {
    p.Fill(2, 1, 13, 2, kInk);
    p.Letters(u"O", 11, {0, 4, 15, 15}, kInk);
}
void FontGrow(P& p) {
    p.Letters(u"A", 13, {0, 2, 11, 15}, kInk);
    Arrow(p, 13, 7, 13, 0, 2, kBlue, false);
}
void FontShrink(P& p) {
    p.Letters(u"A", 9, {0, 6, 10, 15}, kInk);
    Arrow(p, 13, 0, 13, 7, 2, kBlue, false);
}
void FontGrowOnePoint(P& p) {
    p.Letters(u"A", 13, {0, 2, 10, 15}, kInk);
    Plus(p, 10, 0, 5, kGreen);
}
void FontShrinkOnePoint(P& p) {
    p.Letters(u"A", 9, {0, 6, 10, 15}, kInk);
    Minus(p, 10, 0, 5, kRed);
}
void AllCaps(P& p) {
    p.Letters(u"AB", 10, {0, 2, 15, 13}, kInk);
}
void FontColor(P& p) {
    p.Letters(u"A", 11, {0, 0, 15, 11}, kInk);
    ColorBar(p, kRed);
}
void FontBackColor(P& p) {
    p.Fill(0, 0, 15, 11, RGB(254, 240, 138));
    p.Letters(u"ab", 9, {0, 1, 15, 11}, kInk);
    ColorBar(p, kYellow);
}
void Paragraph(P& p) {
    Dialog(p);
    p.Line(6, 6, 13, 6, kInk);
    Lines(p, 2, 13, 8, 10, 2, kInk);
    p.Line(2, 12, 9, 12, kInk);
}
// Indented lines between two full ones, with an arrow into the indent
// or out of it.
void Indent(P& p, bool Increase) {
    p.Fill(0, 1, 15, 1, kInk);
    Lines(p, 7, 15, 4, 10, 3, kInk);
    p.Fill(0, 13, 15, 13, kInk);
    if (Increase)
        Arrow(p, 0, 7, 5, 7, 3, kBlue);
    else
        Arrow(p, 5, 7, 0, 7, 3, kBlue);
}
void WordWrap(P& p) {
    p.Fill(0, 2, 15, 2, kInk);
    p.Fill(0, 7, 9, 7, kInk);
    p.Fill(0, 12, 3, 12, kInk);
    p.Polyline({{10, 7}, {13, 7}, {14, 8}, {14, 11}, {13, 12}, {8, 12}}, kBlue);
    p.Shape({{5, 12}, {8, 9}, {8, 15}}, kBlue, kBlue);
}
void ParaColor(P& p) {
    p.Fill(0, 0, 15, 11, kBlueTint);
    Lines(p, 2, 13, 2, 10, 2, kInk);
    ColorBar(p, RGB(56, 189, 248));
}
void ParaBorder(P& p) {
    p.Box(0, 0, 15, 15, kPale, kInk);
    p.Frame(1, 1, 14, 14, kInk);
    Lines(p, 4, 11, 4, 11, 2, kInk);
}
void DeleteTable(P& p) {
    Table(p, 3, {});
    Cross(p, 2, 2, 12, kRed, true);
}
// One cell across the picture with a divider and two arrows, towards the
// divider (merging) or away from it (splitting).
void MergeOrSplit(P& p, bool Merge) {
    p.Box(0, 2, 15, 13, kPaper, kInk);
    if (Merge) {
        p.Dots(7, 3, 7, 12, kGrey);
        p.Dots(8, 4, 8, 12, kGrey);
    } else {
        p.Fill(7, 3, 8, 12, kInk);
    }
    for (bool mirrored : {false, true}) {
        p.SetMirrored(mirrored);
        if (Merge)
            Arrow(p, 1, 7, 6, 7, 3, kBlue, false);
        else
            Arrow(p, 6, 7, 2, 7, 3, kBlue, false);
    }
}
void CellVAlignDefault(P& p) {
    CellText(p, 0, kGrey);
    p.Dots(4, 9, 11, 9, kGrey);
    p.Dots(4, 12, 11, 12, kGrey);
}
void TableProperties(P& p) {
    Table(p, 2, {});
    PropertiesCard(p);
}
void TableGrid(P& p) {
    for (int32_t i = 0; i <= 3; ++i) {
        p.Dots(i * kCell, 0, i * kCell, 15, kBlue);
        p.Dots(0, i * kCell, 15, i * kCell, kBlue);
    }
    p.Line(1, 2, 3, 2, kGrey);
    p.Line(6, 7, 8, 7, kGrey);
    p.Line(11, 12, 13, 12, kGrey);
}
void DocumentColor(P& p) {
    p.Shape({{2, 0}, {10, 0}, {13, 3}, {13, 11}, {2, 11}}, RGB(187, 247, 208), kInk);
    ColorBar(p, kGreen);
}
void FillColor(P& p) {
    // A pail tipped over to the right, paint running from its mouth.
    p.Polyline({{1, 7}, {1, 4}, {4, 1}, {6, 1}}, kInk);
    p.Shape({{0, 8}, {6, 2}, {11, 7}, {5, 13}}, kPaper, kInk);
    p.Shape({{6, 3}, {10, 7}, {9, 8}, {5, 4}}, kAmber, kAmber);
    p.Shape({{11, 7}, {13, 9}, {13, 11}, {12, 12}, {11, 11}, {11, 9}}, kAmber, kAmberDark);
    ColorBar(p, kAmber);
}
void RemovePageBreak(P& p) {
    PageBreak(p);
    Cross(p, 5, 5, 5, kRed, true);
}
void ItemProperties(P& p) {
    Landscape(p, 0, 0, 11, 10);
    PropertiesCard(p);
}
void Background(P& p) {
    Page(p, 1, 0, 14, 15);
    Landscape(p, 3, 5, 12, 13);
}
void InsertFile(P& p) {
    Page(p, 5, 0, 15, 15);
    Lines(p, 9, 12, 4, 12, 2, kGrey);
    Arrow(p, 0, 10, 9, 10, 4, kGreen);
}
void InsertHLine(P& p) {
    Lines(p, 0, 15, 1, 4, 3, kGrey);
    p.Fill(0, 7, 15, 8, kInk);
    Lines(p, 0, 15, 11, 14, 3, kGrey);
}
// A link of a chain: a ring with cut corners, two pixels thick.
void ChainLink(P& p, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TColor Color) {
    auto octagon = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t cut) {
        return std::vector<gui::TPoint>{{x0 + cut, y0}, {x1 - cut, y0}, {x1, y0 + cut},
                                        {x1, y1 - cut}, {x1 - cut, y1}, {x0 + cut, y1},
                                        {x0, y1 - cut}, {x0, y0 + cut}};
    };
    p.Shape(octagon(X0, Y0, X1, Y1, 2), Color, Color);
    p.Shape(octagon(X0 + 2, Y0 + 2, X1 - 2, Y1 - 2, 1), P::Transparent, P::Transparent);
}
void InsertHyperlink(P& p) {
    constexpr TColor kLight = RGB(96, 165, 250);
    ChainLink(p, 6, 6, 15, 13, kLight);
    ChainLink(p, 0, 2, 9, 9, kBlue);
    p.Fill(6, 8, 7, 9, kLight); // the links pass through each other
}
void InsertSymbol(P& p) {
    p.Letters(u"\u03A9", 13, {0, 1, 15, 14}, kInk);
}
void ParaList(P& p) {
    Dialog(p);
    for (int32_t y = 6; y <= 12; y += 3) {
        p.Fill(3, y, 4, y + 1, kBlue);
        p.Line(6, y, 12, y, kInk);
    }
}
void ParaBullets(P& p) {
    for (int32_t y = 1; y <= 11; y += 5) {
        p.Fill(0, y, 2, y + 2, kBlue);
        p.Fill(5, y + 1, 15, y + 1, kInk);
    }
}
void ParaNumbering(P& p) {
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t y = 2 + i * 7;
        p.Digit(static_cast<char>('1' + i), 0, y, kBlue);
        p.Fill(5, y + 1, 15, y + 1, kInk);
        p.Fill(5, y + 4, 12, y + 4, kInk);
    }
}

// A picture drawn by a shared routine with these arguments.
template <auto Draw, auto... Arguments> void With(P& p) {
    Draw(p, Arguments...);
}

// Every action that shows a picture, in the order of the image list.
struct TActionPicture {
    const char* Name;
    void (*Draw)(P&);
};
constexpr TActionPicture kPictures[] = {
    {"rpActionNew1", With<Page, 2, 0, 13, 15>},
    {"rpActionOpen1", OpenDocument},
    {"rpActionSave1", With<Floppy, 0, 0, 15, 15>},
    {"rpActionSaveAs1", SaveAs},
    {"rpActionExport1", Export},
    {"rpActionPrintPreview1", PrintPreview},
    {"rpActionPrint1", With<Printer, 15>},
    {"rpActionQuickPrint1", QuickPrint},
    {"rpActionPageSetup1", PageSetup},
    {"rpActionCut1", Cut},
    {"rpActionCopy1", Copy},
    {"rpActionPaste1", Paste},
    {"rpActionPasteSpecial1", PasteSpecial},
    {"rpActionSelectAll1", SelectAll},
    {"rpActionUndo1", With<TurnBack, false>},
    {"rpActionRedo1", With<TurnBack, true>},
    {"rpActionFind1", With<Magnifier, 0, 0, 11>},
    {"rpActionFindNext1", FindNext},
    {"rpActionReplace1", Replace},
    {"rpActionCharCase1", CharCase},
    {"rpActionFonts1", Fonts},
    {"rpActionFontEx1", FontEx},
    {"rpActionFontBold1", Bold},
    {"rpActionFontItalic1", Italic},
    {"rpActionFontUnderline1", Underline},
    {"rpActionFontStrikeout1", Strikeout},
    {"rpActionFontGrow1", FontGrow},
    {"rpActionFontShrink1", FontShrink},
    {"rpActionFontGrowOnePoint1", FontGrowOnePoint},
    {"rpActionFontShrinkOnePoint1", FontShrinkOnePoint},
    {"rpActionFontAllCaps1", AllCaps},
    {"rpActionFontOverline1", Overline},
    {"rpActionFontColor1", FontColor},
    {"rpActionFontBackColor1", FontBackColor},
    {"rpActionParagraph1", Paragraph},
    {"rpActionIndentInc1", With<Indent, true>},
    {"rpActionIndentDec1", With<Indent, false>},
    {"rpActionWordWrap1", WordWrap},
    {"rpActionAlignLeft1", With<AlignedLines, TAlign::Left>},
    {"rpActionAlignRight1", With<AlignedLines, TAlign::Right>},
    {"rpActionAlignCenter", With<AlignedLines, TAlign::Center>},
    {"rpActionAlignJustify1", With<AlignedLines, TAlign::Justify>},
    {"rpActionParaColor1", ParaColor},
    {"rpActionLineSpacing1001", With<LineSpacing, 2>},
    {"rpActionLineSpacing1501", With<LineSpacing, 3>},
    {"rpActionLineSpacing2001", With<LineSpacing, 4>},
    {"rpActionParaBorder1", ParaBorder},
    {"rpActionInsertTable1", With<Table, 3, TCells{0, 0, 2, 0, kBlueTint}>},
    {"rpActionTableInsertRowsAbove1",
     With<Table, 3, TCells{0, 0, 2, 0, kGreenTint, TMark::Plus, 1, 0}>},
    {"rpActionTableInsertRowsBelow1",
     With<Table, 3, TCells{0, 2, 2, 2, kGreenTint, TMark::Plus, 1, 2}>},
    {"rpActionTableInsertColLeft1",
     With<Table, 3, TCells{0, 0, 0, 2, kGreenTint, TMark::Plus, 0, 1}>},
    {"rpActionTableInsertColRight1",
     With<Table, 3, TCells{2, 0, 2, 2, kGreenTint, TMark::Plus, 2, 1}>},
    {"rpActionTableDeleteRows1", With<Table, 3, TCells{0, 1, 2, 1, kRedTint, TMark::Cross, 1, 1}>},
    {"rpActionTableDeleteCols1", With<Table, 3, TCells{1, 0, 1, 2, kRedTint, TMark::Cross, 1, 1}>},
    {"rpActionTableDeleteTable1", DeleteTable},
    {"rpActionTableMergeCells1", With<MergeOrSplit, true>},
    {"rpActionTableSplitCells1", With<MergeOrSplit, false>},
    {"rpActionTableSelectTable1", With<Table, 3, TCells{0, 0, 2, 2, kBlueTint}>},
    {"rpActionTableSelectRows1", With<Table, 3, TCells{0, 1, 2, 1, kBlueTint}>},
    {"rpActionTableSelectCols1", With<Table, 3, TCells{1, 0, 1, 2, kBlueTint}>},
    {"rpActionTableSelectCell1", With<Table, 3, TCells{1, 1, 1, 1, kBlueTint}>},
    {"rpActionTableCellVAlignTop1", With<CellText, 0, kInk>},
    {"rpActionTableCellVAlignMiddle1", With<CellText, 1, kInk>},
    {"rpActionTableCellVAlignBottom1", With<CellText, 2, kInk>},
    {"rpActionTableCellVAlignDefault1", CellVAlignDefault},
    {"rpActionTableProperties1", TableProperties},
    {"rpActionTableGrid1", TableGrid},
    {"rpActionTableCellLeftBorder1", With<CellBorders, kLeft>},
    {"rpActionTableCellRightBorder1", With<CellBorders, kRight>},
    {"rpActionTableCellTopBorder1", With<CellBorders, kTop>},
    {"rpActionTableCellBottomBorder1", With<CellBorders, kBottom>},
    {"rpActionTableCellAllBorders1", With<CellBorders, kAll>},
    {"rpActionTableCellNoBorders1", With<CellBorders, 0u>},
    {"rpActionColor1", DocumentColor},
    {"rpActionFillColor1", FillColor},
    {"rpActionInsertPageBreak1", PageBreak},
    {"rpActionRemovePageBreak1", RemovePageBreak},
    {"rpActionItemProperties1", ItemProperties},
    {"rpActionBackground1", Background},
    {"rpActionShowSpecialCharacters1", With<Pilcrow, 2, 1, 14>},
    {"rpActionInsertFile1", InsertFile},
    {"rpActionInsertPicture1", With<Landscape, 0, 1, 15, 14>},
    {"rpActionInsertHLine1", InsertHLine},
    {"rpActionInsertHyperlink1", InsertHyperlink},
    {"rpActionInsertSymbol1", InsertSymbol},
    {"rpActionParaList1", ParaList},
    {"rpActionParaBullets1", ParaBullets},
    {"rpActionParaNumbering1", ParaNumbering},
    {"rpActionTextRTL1", With<Direction, false, true>},
    {"rpActionTextLTR1", With<Direction, false, false>},
    {"rpActionParaRTL1", With<Direction, true, true>},
    {"rpActionParaLTR1", With<Direction, true, false>},
};

} // namespace

void FillActionImages(gui::TImageList& List) {
    List.Clear();
    List.SetSize(TPictogram::Size, TPictogram::Size);
    for (const TActionPicture& picture : kPictures) {
        TPictogram pictogram;
        picture.Draw(pictogram);
        List.AddMasked(pictogram.Bitmap(), TPictogram::Transparent);
    }
}

int32_t ActionImageIndex(const std::string& ComponentName) {
    for (size_t i = 0; i < std::size(kPictures); ++i)
        if (ComponentName == kPictures[i].Name) return static_cast<int32_t>(i);
    return -1;
}

} // namespace chatapp
