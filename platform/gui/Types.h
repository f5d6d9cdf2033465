// Points, sizes and rectangles in device or logical pixels, with the
// platform's conventions: a rectangle includes its left and top edges and
// excludes its right and bottom edges.
#pragma once

#include <cstdint>

namespace gui {

// Lengths that add up without bound (a text's extent, the lines of a
// document, the rows of a table) saturate at this many pixels, far beyond
// any screen or page, so that a position plus a length never leaves 32 bits.
constexpr int32_t kMaxExtent = 1 << 28;
constexpr int32_t ClampExtent(int64_t Value) {
    return Value > kMaxExtent    ? kMaxExtent
           : Value < -kMaxExtent ? -kMaxExtent
                                 : static_cast<int32_t>(Value);
}

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const TSize&) const = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    bool operator==(const TRect&) const = default;
};

inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

} // namespace gui
