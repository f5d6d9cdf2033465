// Right-to-left text: the visual order of runs and their drawing.
#include "richtext/model/RPUni.h"
#include "richtext/model/RPUniCanvasText.h"

namespace richtext {

// ---- right-to-left text ----

namespace {

// The placement of an item text, usable only when its width is within a
// pixel of the expected one and it has a height; one-byte text must be of a
// single-byte code page (a character per byte).
bool MakePlacement(gui::TCanvas& canvas, std::string_view text, uint8_t options,
                   int32_t expectedWidth, std::u16string& units,
                   gui::TCharacterPlacement& placement) {
    bool unicode = RPIsUnicodeText(options);
    units = unicode ? RPRawToWideString(text) : RPOneByteForCanvas(canvas, text).Text;
    // A one-byte text whose unit count differs from its byte count has two-byte characters, and
    // the callers' character positions would no longer match the units.
    if (units.empty() || (!unicode && units.size() != text.size())) return false;
    uint32_t flags = gui::GCP_REORDER | gui::GCP_GLYPHSHAPE | gui::GCP_DIACRITIC;
    if (!canvas.GetCharacterPlacement(units, flags, placement)) return false;
    // Clearing these advances keeps the callers' running x from giving zero-width characters any
    // room.
    if (unicode)
        for (size_t i = 0; i < units.size(); ++i)
            if (RPIsZeroWidthChar(units[i])) placement.Dx[i] = 0;
    return std::abs(placement.Size.cx - expectedWidth) <= 1 && placement.Size.cy >= 1;
}

// Inverts Order, which gives each unit's visual cell, into the unit shown in each cell: Order {1,
// 2, 0} becomes {2, 0, 1}. Cells that no unit claims stay -1, and callers must test for that
// before indexing.
std::vector<int32_t> VisualToLogical(const gui::TCharacterPlacement& placement) {
    std::vector<int32_t> logical(placement.Order.size(), -1);
    for (size_t i = 0; i < placement.Order.size(); ++i) {
        int32_t v = placement.Order[i];
        if (v >= 0 && v < static_cast<int32_t>(logical.size()))
            logical[v] = static_cast<int32_t>(i);
    }
    return logical;
}

} // namespace

// Walks the cells from left to right, adding up widths in x, and stores the caret after unit i in
// Positions[i + 1]. For widths 10 and 8, left-to-right text gives {0, 11, 19} and right-to-left
// text gives {18, 8, 0}, since there the caret after a character is at its left edge.
bool RPGetCaretPositions(gui::TCanvas& Canvas, std::string_view Text,
                         std::vector<int32_t>& Positions, int32_t ExpectedWidth,
                         uint8_t ItemOptions) {
    std::u16string units;
    gui::TCharacterPlacement placement;
    if (!MakePlacement(Canvas, Text, ItemOptions, ExpectedWidth, units, placement)) return false;
    size_t n = units.size();
    Positions.assign(n + 1, -1);
    int32_t x = 0;
    for (int32_t i : VisualToLogical(placement)) {
        if (i < 0) continue;
        int32_t w = placement.Dx[i];
        if (placement.Class[i] == gui::GCPCLASS_RTL) {
            Positions[i + 1] = x;
            if (i == 0) Positions[0] = x + w;
        } else {
            Positions[i + 1] = x + w + 1;
            if (i == 0) Positions[0] = x;
        }
        x += w;
    }
    // Units without a cell take the caret of the boundary before them; going upwards means that
    // one is already filled.
    for (size_t i = 0; i <= n; ++i)
        if (Positions[i] < 0) Positions[i] = i == 0 ? 0 : Positions[i - 1];
    return true;
}

bool RPGetCharRangeBounds(gui::TCanvas& Canvas, std::string_view Text, int32_t Position,
                          int32_t Count, int32_t ExpectedWidth, uint8_t ItemOptions, int32_t& Left,
                          int32_t& Right) {
    std::vector<int32_t> positions;
    if (!RPGetCaretPositions(Canvas, Text, positions, ExpectedWidth, ItemOptions)) return false;
    int32_t n = static_cast<int32_t>(positions.size()) - 1;
    // A Count of 0 passes and gives an empty range, with Left equal to Right.
    if (Position < 1 || Count < 0 || Position + Count - 1 > n) return false;
    Left = positions[Position - 1];
    Right = positions[Position + Count - 1];
    // In right-to-left text the caret before the range lies to the right of the one after it.
    if (Right < Left) std::swap(Left, Right);
    return true;
}

// Returns False before drawing anything when Draw is off or the placement is unusable; True also
// covers a range that marks no characters.
bool RPDrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, bool Draw, int32_t First,
                         int32_t Last, uint8_t ItemOptions, gui::TCanvas& Canvas,
                         std::string_view Text, int32_t Height) {
    if (!Draw) return false;
    std::u16string units;
    gui::TCharacterPlacement placement;
    if (!MakePlacement(Canvas, Text, ItemOptions, Width, units, placement)) return false;
    int32_t n = static_cast<int32_t>(units.size());
    std::vector<bool> marked(n, false);
    for (int32_t i = std::max(First, 1); i <= std::min(Last, n); ++i)
        marked[i - 1] = true;
    std::vector<int32_t> visual = VisualToLogical(placement);
    auto isMarked = [&](int32_t v) { return visual[v] >= 0 && marked[visual[v]]; };
    // Each pass draws one run of neighbouring marked characters that follow
    // each other in logical order, clipped to their cells.
    for (bool drawn = true; drawn;) {
        drawn = false;
        int32_t x = 0;
        for (int32_t v = 0; v < n && !drawn; ++v) {
            if (!isMarked(v)) {
                // Skipped cells still move x, or later runs would be clipped too far left.
                x += visual[v] >= 0 ? placement.Dx[visual[v]] : 0;
                continue;
            }
            int32_t end = v, width = placement.Dx[visual[v]];
            // A difference of 1 either way continues the run, so both directions form runs; a jump
            // in logical order ends it and leaves the rest to a later pass.
            while (end + 1 < n && isMarked(end + 1) &&
                   std::abs(visual[end + 1] - visual[end]) == 1) {
                ++end;
                width += placement.Dx[visual[end]];
            }
            // Unmarking the run is what ends the outer loop, as each pass starts again at the
            // first cell and must not find it twice.
            for (int32_t k = v; k <= end; ++k)
                marked[visual[k]] = false;
            // The whole text is drawn from X each time and only the clip selects the run, so
            // characters keep the shape and place they have in the full text. With four cells 10
            // wide and the middle two marked, the clip spans X + 10 to X + 30.
            gui::TRect clip{X + x, Y, X + x + width, Y + Height};
            Canvas.ExtTextOut(X, Y, gui::ETO_OPAQUE | gui::ETO_CLIPPED, &clip, units);
            drawn = true;
        }
    }
    return true;
}

} // namespace richtext
