#include "ShapedTextAdvances.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace gui {

namespace {

// Clusters measured per layout, and the text either side of them that the
// shaping sees (joining forms, ligatures and marks reach only a few
// characters). A layout's caret positions cost time linear in its length,
// so a layout stays short.
constexpr int32_t kPiece = 256;
constexpr int32_t kContext = 32;

// One line holding the text, of the given direction, from x = 0.
void LayOutLine(QTextLayout& layout, bool rightToLeft) {
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

void ShapedTextAdvances(const QFont& Font, QPaintDevice* Device, std::u16string_view Text,
                        bool RightToLeft, std::vector<int32_t>& Advances) {
    const auto n = static_cast<int32_t>(Text.size());
    Advances.assign(Text.size(), 0);
    // The cluster boundaries with the width of the text before them, in
    // logical order; widths are sums of whole 64ths of a pixel, so exact.
    std::vector<std::pair<int32_t, double>> bounds{{0, 0.0}};
    int32_t start = 0, piece = kPiece;
    while (start < n) {
        const int32_t from = std::max(0, start - kContext);
        const int32_t to = std::min(n, start + piece + kContext);
        const std::u16string_view window = Text.substr(from, to - from);
        QTextLayout layout(QString(reinterpret_cast<const QChar*>(window.data()),
                                   static_cast<qsizetype>(window.size())),
                           Font, Device);
        LayOutLine(layout, RightToLeft);
        const QTextLine line = layout.lineAt(0);
        // The piece ends at its last cluster boundary, which the window
        // sees with context on both sides (or at the run's end).
        int32_t end = std::min(n, start + piece);
        if (end < n)
            while (end > start && !layout.isValidCursorPosition(end - from))
                --end;
        if (end == start) { // a cluster longer than a piece
            piece *= 2;
            continue;
        }
        const double origin = line.cursorToX(start - from);
        const double width = bounds.back().second;
        for (int32_t p = start + 1; p <= end; ++p)
            if (p == end || layout.isValidCursorPosition(p - from))
                bounds.emplace_back(p, width + std::abs(line.cursorToX(p - from) - origin));
        start = end;
        piece = kPiece;
    }
    // Right to left, the caret after the text's first cluster stands at its
    // width less that cluster's.
    const double total = bounds.back().second;
    auto x = [&](double before) {
        return static_cast<int32_t>(std::lround(RightToLeft ? total - before : before));
    };
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        Advances[bounds[i].first] = std::abs(x(bounds[i + 1].second) - x(bounds[i].second));
}

} // namespace gui
