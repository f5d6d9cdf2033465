// Breaking a text item into draw items: how many characters fit the rest
// of the line (found by interpolation on measured widths), where the text
// may break (a space, or the line-breaking pairs of Unicode text), spaces
// swallowed at breaks, soft hyphens, character clusters kept whole, and the
// line metrics of each piece.
#include "richtext/view/CRPFData.h"

#include "richtext/model/RPUni.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace richtext {

namespace {

constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kZeroWidthSpace = 0x200B;

// One chunk of an item's text measured once: the extent of every prefix,
// from which the width of any run of its characters follows.
class TChunkMeasure {
public:
    // The limit is INT_MAX and the returned fit is ignored, since only the extents are wanted
    // here; BreakText works out the fit itself from Width.
    TChunkMeasure(gui::TCanvas& Canvas, std::string_view Display, uint8_t Options) {
        int32_t fit = 0;
        RPGetTextFitPtr(Canvas, Display, Options, &extents_, fit, INT_MAX);
    }
    // The width of Count characters from the 0-based character From.
    int32_t Width(int32_t From, int32_t Count) const {
        // With extents 5, 11, 18, two characters from index 1 measure 18 - 5 = 13. From + Count
        // must stay within the measured chunk, as no bound is checked.
        if (Count <= 0) return 0;
        return extents_[From + Count - 1] - (From > 0 ? extents_[From - 1] : 0);
    }

private:
    std::vector<int32_t> extents_;
};

// A character of an item text, one-byte or UTF-16, by 0-based index.
char16_t CharAt(std::string_view Text, int32_t Index, bool Unicode) {
    // The cast keeps bytes above 0x7F from turning negative when they are widened.
    if (!Unicode) return static_cast<unsigned char>(Text[Index]);
    char16_t unit = 0;
    // Copied rather than read through a pointer, because a byte view gives no promise of two-byte
    // alignment.
    std::memcpy(&unit, Text.data() + 2 * static_cast<size_t>(Index), 2);
    return unit;
}

std::string_view CharRange(std::string_view Text, int32_t From, int32_t Count, bool Unicode) {
    const size_t size = Unicode ? 2 : 1;
    return Text.substr(From * size, Count * size);
}

} // namespace

// Places Count characters of an item, starting StartOffset characters into it. Each pass of the
// main loop finds how many characters fit, moves the end back to a permitted break, and adds one
// draw item. A pass that can place nothing on a partly filled line only asks for a new line and
// repeats; on a new line at least one character is placed, so the loop ends.
void TCustomRPFormattedData::BreakText(TRPLineFormatState& S, std::string_view DisplayText,
                                       std::string_view Text, int32_t StartOffset, int32_t Count,
                                       int32_t ItemNo) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    const uint8_t options = item.ItemOptions;
    const bool unicode = RPIsUnicodeText(options);
    const uint16_t flags = GetFlags();
    const bool trimSpaces = (flags & rpdfTrimSpaces) != 0;
    const bool printMeasure = (flags & rpdfPrintMeasure) != 0;
    const bool wraps = ParagraphWraps(item.ParaNo);
    // The style is selected before the font, hyphen width and metrics are read from S, and before
    // the chunk is measured on its canvas.
    SelectTextStyle(S, ItemNo);
    const TFontInfo& font = *S.FontItem->FontInfo;
    const int32_t hyphenWidth = S.FontItem->HyphenWidth;
    const int32_t leading = (flags & rpdfUseExternalLeading) ? S.TextMetric.tmExternalLeading : 0;
    const bool afterMarker = ItemNo > 0 && GetItemStyle(ItemNo - 1) == rpsListMarker;
    const bool nextContinues =
        ItemNo + 1 < GetItemCount() && GetItem(ItemNo + 1)->GetContinuesPrevItem();

    // The chunk's characters are 0-based from here on.
    const std::string_view display = CharRange(DisplayText, StartOffset, Count, unicode);
    const std::string_view stored = CharRange(Text, StartOffset, Count, unicode);
    const TChunkMeasure measure(*S.Canvas, display, options);
    const std::u16string wide = unicode ? RPRawToWideString(stored) : std::u16string();
    auto storedChar = [&](int32_t i) { return unicode ? wide[i] : CharAt(stored, i, false); };
    // A soft hyphen displayed as a zero-width space adds nothing to the measured extents, so a
    // piece that ends on it needs the hyphen's width added separately.
    auto shownHyphen = [&](int32_t i) {
        return unicode && wide[i] == kSoftHyphen && CharAt(display, i, true) == kZeroWidthSpace;
    };
    // The end (exclusive) and the start of the character cluster that
    // holds character i.
    auto clusterEnd = [&](int32_t i) {
        // GetNextCharPos works in 1-based item positions. With StartOffset 10 and i = 3 it is
        // asked about 14; an answer of 16 gives 16 - 1 - 10 = 5, so the cluster covers indexes 3
        // and 4.
        return GetNextCharPos(Text, ItemNo, StartOffset + i + 1) - 1 - StartOffset;
    };
    auto clusterStart = [&](int32_t i) {
        return GetPrevCharPos(Text, ItemNo, StartOffset + i + 2) - 1 - StartOffset;
    };
    // Extends a piece of Fit characters from Pos over the rest of the
    // cluster its last character begins (at most to the chunk's end).
    auto extendOverCluster = [&](int32_t Pos, int32_t Fit, int32_t Available, bool CutBack) {
        if (!unicode || Fit <= 0) return Fit;
        const int32_t end = std::min(clusterEnd(Pos + Fit - 1), Pos + Count) - Pos;
        if (end <= Fit) return Fit;
        // With CutBack a cluster that would overflow is left for the next line, which may reduce
        // the piece to 0 characters; without it the whole cluster is kept even if it overflows.
        if (CutBack && measure.Width(Pos, end) > Available)
            return std::max(clusterStart(Pos + Fit - 1) - Pos, 0);
        return end;
    };

    // How many characters from Pos fit Available.
    auto fitChars = [&](int32_t Pos, int32_t Remaining, int32_t Available) -> int32_t {
        int32_t limit = Remaining;
        if (S.MaxLength > 0 && wraps && S.MaxLength - S.LineCharCount < limit)
            limit = std::max(S.MaxLength - S.LineCharCount, 0);
        // Unicode text measured for the printer is counted one character at a time instead of
        // interpolated, and a cluster at its end is not cut back.
        if (unicode && printMeasure) {
            if (!wraps) return limit;
            int32_t fit = 0;
            while (fit < limit && measure.Width(Pos, fit + 1) <= Available)
                ++fit;
            if (fit > 0 && shownHyphen(Pos + fit - 1) &&
                measure.Width(Pos, fit) + hyphenWidth > Available)
                --fit;
            // The break search looks one character past the fit. Stepping back keeps a soft hyphen
            // that did not fit out of its reach.
            if (fit > 0 && fit < Remaining && storedChar(Pos + fit) == kSoftHyphen) --fit;
            return extendOverCluster(Pos, fit, Available, false);
        }
        const int32_t full = measure.Width(Pos, limit);
        if (!wraps || (full <= Available && full >= 0)) return limit;
        // lo characters fit and hi do not; each guess assumes even widths between them. With 100
        // available and 20 characters 200 wide, the first guess is 10. If those measure 95, the
        // next guess is 10 + 5 * 10 / 105 = 10, raised to 11; if 11 measure 104, the result is 10.
        int32_t lo = 0, loW = 0, hi = limit, hiW = full;
        while (lo + 1 < hi) {
            // Equal widths at both ends would divide by zero below.
            if (hiW == loW) ++hiW;
            // In 64 bits: a long item's width times its length overflows 32.
            const int64_t guess =
                lo + static_cast<int64_t>(Available - loW) * (hi - lo) / (hiW - loW);
            // Keeping the guess strictly between lo and hi makes the bracket shrink on each pass.
            const int32_t c = static_cast<int32_t>(std::clamp<int64_t>(guess, lo + 1, hi - 1));
            int32_t w = measure.Width(Pos, c);
            if (shownHyphen(Pos + c - 1)) w += hyphenWidth;
            if (w == Available) {
                lo = c;
                break;
            }
            if (w < Available && w > 0) {
                lo = c;
                loW = w;
            } else {
                hi = c;
                hiW = w;
            }
        }
        if (!unicode) return lo;
        if (lo > 0 && lo < Remaining && storedChar(Pos + lo) == kSoftHyphen) --lo;
        return extendOverCluster(Pos, lo, Available, true);
    };

    bool first = StartOffset == 0;
    bool newLine = first && !item.GetContinuesPrevItem();
    int32_t pos = 0;
    int32_t extra = 0;
    while (Count > 0) {
        if (newLine) {
            extra = StartNewLine(S, ItemNo, !S.ParaStart);
            S.X = 0;
            // A line begun by wrapping drops one leading space, unless the break before it already
            // swallowed one. Count > 1 leaves at least one character to place.
            if (trimSpaces && !S.SpaceSwallowed && !S.ParaStart && Count > 1 &&
                storedChar(pos) == ' ') {
                ++pos;
                --Count;
            }
            S.SpaceSwallowed = false;
        }
        const int32_t available = std::max(0, S.LineWidth - S.X);
        int32_t fit = S.MaxLength > 0 && S.MaxLength <= S.LineCharCount && wraps
                          ? 0
                          : fitChars(pos, Count, available);
        // At the start of a line, or right after a list marker, something has to be placed even if
        // it is too wide; otherwise the loop would not advance or the marker would stand alone.
        const bool mustPlace = newLine || (first && afterMarker);
        if (fit == 0) {
            if (!mustPlace) {
                S.X = 0;
                S.ParaStart = false;
                newLine = true;
                continue;
            }
            // Places at least the first cluster, or one byte of one-byte text, however narrow the
            // line is.
            fit = unicode ? std::max(std::min(clusterEnd(pos), pos + Count) - pos, 1) : 1;
        }
        bool swallowed = false;
        if (fit < Count) {
            int32_t brk = 0; // 1-based within the rest of the chunk; 0 none
            if (unicode) {
                brk = RPFindUnicodeWrapPos(std::u16string_view(wide).substr(pos, Count), fit + 1,
                                           fit + 1 == Count);
            } else {
                // A space just past the fit may serve as the break, since it can be swallowed: for
                // "ab cd" with fit 2 the limit is 3 and the break is the space. The chunk's last
                // character is left to the check below, which also asks whether the next item
                // continues the paragraph.
                const int32_t limit = fit + 1 == Count ? fit : fit + 1;
                for (int32_t i = limit; i >= 1 && !brk; --i)
                    if (CharAt(display, pos + i - 1, false) == ' ') brk = i;
            }
            if (!brk && trimSpaces && (fit + 1 < Count || nextContinues) &&
                storedChar(pos + fit) == ' ')
                brk = fit + 1;
            if (brk) {
                // A swallowed space belongs to no draw item. A space that is the piece's only
                // character is kept, so that the piece is not empty.
                if (trimSpaces && storedChar(pos + brk - 1) == ' ' && brk > 1) {
                    fit = brk - 1;
                    swallowed = true;
                } else {
                    fit = brk;
                }
            } else if (!mustPlace) {
                // No break was found in what fits, so the rest moves to a new line whole. Only
                // where a piece must be placed is a word cut at the fit.
                S.X = 0;
                S.ParaStart = false;
                newLine = true;
                continue;
            }
        }
        const int32_t pieceStart = pos;
        pos += fit;
        Count -= fit;
        if (swallowed) {
            // The flag stays set only when the swallowed space ended the chunk, to tell whoever
            // starts the next line.
            S.SpaceSwallowed = true;
            ++pos;
            --Count;
            if (Count > 0) S.SpaceSwallowed = false;
        }

        auto drawItem = std::make_unique<TRPDrawLineInfo>();
        const int32_t width = measure.Width(pieceStart, fit);
        // The offset moves height from descent to ascent: 12 and 4 with an offset of 3 become 15
        // and 1, leaving out the external leading.
        const int32_t ascent = S.TextMetric.tmAscent + leading + S.SubSuperOffset;
        const int32_t descent = S.TextMetric.tmDescent - S.SubSuperOffset;
        int32_t top = 0;
        uint8_t lineStart = 0;
        if (newLine) {
            lineStart = 255;
            top = S.BeginLine(extra, ascent);
            extra = 0;
            S.BelowBaseline = descent;
        } else {
            // RaiseAscent comes first, so that the top is taken from the baseline as it stands
            // afterwards.
            RaiseAscent(S, ascent);
            top = S.BaselineY - ascent;
            S.BelowBaseline = std::max(S.BelowBaseline, descent);
        }
        drawItem->SetPlacement(S.X + S.LineLeft, top, ItemNo, lineStart);
        drawItem->SetSize(width, S.TextMetric.tmHeight);
        drawItem->TextOffset = StartOffset + pieceStart + 1;
        drawItem->CharCount = fit;
        S.LineCharCount += fit;
        const int32_t drawItemNo = S.DrawItemIndex;
        InsertDrawItem(S, std::move(drawItem), ItemNo, first);
        // All chunks of an item share one number. If JumpCounter is 4, the first chunk's pieces
        // get 4 and the counter then becomes 5, so a later chunk uses 5 - 1 = 4. This holds only
        // while no other item takes a number in between.
        if (font.Jump)
            AddJump(drawItemNo, StartOffset > 0 ? JumpCounter - 1 : JumpCounter, font.JumpCursor);
        S.X += width;
        newLine = true;
        S.ParaStart = false;
        first = false;
    }
    if (font.Jump && StartOffset == 0) item.JumpIndex = JumpCounter++;
}

} // namespace richtext
