// The record that every placement routine of one formatting pass shares:
// where the next draw item goes, the metrics of the line being filled, the
// pending right or centre tab, and the font of the text style last used.
#pragma once

#include "platform/gui/Canvas.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>

namespace richtext {

class TRPFontInfoCache;
class TRPFontInfoCacheItem;

struct TRPLineFormatState {
    // x of the next draw item, relative to LineLeft.
    int32_t X = 0;
    // Before the first line: where it starts; then the current baseline.
    int32_t BaselineY = 0;
    // Space below the baseline the next line must skip (the deepest
    // descent, plus paragraph spacing once a paragraph starts).
    int32_t BelowBaseline = 0;
    // The line's highest extent above its baseline.
    int32_t Ascent = 0;
    // The line being filled is the first of a paragraph or of a line break.
    bool ParaStart = true;
    // Width available to the line; -1 before the first line.
    int32_t LineWidth = -1;
    // Absolute x where the line starts.
    int32_t LineLeft = 0;
    // Where the next draw item is inserted.
    int32_t DrawItemIndex = 0;
    // Baseline offset of the current text style.
    int32_t SubSuperOffset = 0;
    // The paragraph's left indent without the first-line indent (an
    // implicit tab stop), and the line's indent on the right.
    int32_t HangingIndent = 0;
    int32_t RightIndent = 0;
    // The text style whose font and metrics are current; -1 none.
    int32_t CachedStyleNo = -1;
    // The current paragraph's first item; -1 not looked up.
    int32_t ParaStartItem = -1;
    // Characters on the line (a non-text item that joins a line counts 1).
    int32_t LineCharCount = 0;
    int32_t MaxLength = 0;
    bool ForceItemLayout = false;
    bool ItemLayoutFlag = false;
    // Until the first line has begun; finishing a line then only clears it.
    bool NoLinePending = true;
    // The line holds an item aligned to the line's top, bottom or middle.
    bool HasAbsVAlign = false;
    // A right or centre tab waiting for the text after it; -1 none.
    int32_t PendingTabDrawItem = -1;
    TRPTabAlign PendingTabAlign = rptaLeft;
    int32_t PendingTabPos = 0;
    // The last break swallowed a space.
    bool SpaceSwallowed = false;
    TRPFontInfoCache* FontCache = nullptr;
    // The metrics of CachedStyleNo and the canvas carrying its font.
    TRPFontInfoCacheItem* FontItem = nullptr;
    gui::TCanvas* Canvas = nullptr;
    gui::TTextMetric TextMetric;
    bool WordWrap = true;
    // The canvas the pass lays out for (items size themselves on it).
    gui::TCanvas* FormatCanvas = nullptr;
    // The pass's resolution and its left margin in device pixels.
    TRPScreenDeviceInfo Resolution;
    int32_t LeftMarginDev = 0;

    // Moves the baseline down by Extra before a line begins. No line
    // begins below gui::kMaxExtent: the last lines of a document taller
    // than that lie over each other there, and no coordinate wraps.
    void SkipBeforeLine(int32_t Extra) { BaselineY = gui::ClampExtent(int64_t{BaselineY} + Extra); }
    // Begins a line Extra below the last one, rising LineAscent above its
    // baseline, at the left; returns the line's top.
    int32_t BeginLine(int32_t Extra, int32_t LineAscent) {
        SkipBeforeLine(Extra);
        X = 0;
        const int32_t top = BaselineY + BelowBaseline;
        Ascent = LineAscent;
        BaselineY = top + Ascent;
        return top;
    }
};

} // namespace richtext
