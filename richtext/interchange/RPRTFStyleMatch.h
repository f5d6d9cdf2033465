// The text and paragraph styles of a style sheet for the formatting an RTF
// reader reports: one given style, the most similar existing style by a
// weighted score, or an equal style, added to the sheet when there is none.
// The document builder asks it for every text item and paragraph it makes.
#pragma once

#include "richtext/interchange/RPRTF.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <functional>

namespace richtext {

// Whether a style may be chosen in closest matching.
using TRPRTFAllowStyleEvent = std::function<bool(int32_t StyleNo, bool TextStyle)>;

class TRPRTFStyleMatcher {
public:
    // PixelsPerTwip: the screen's pixels per inch / 1440.
    TRPRTFStyleMatcher(TRPStyle& Sheet, double PixelsPerTwip);

    TRPReaderStyleMode TextStyleMode = rprsUseClosest;
    TRPReaderStyleMode ParaStyleMode = rprsUseClosest;
    int32_t TextStyleNo = 0;
    int32_t ParaStyleNo = 0;
    bool UseHypertextStyles = false;
    TRPRTFAllowStyleEvent OnAllowStyle;

    // The text style of the reader's current character formatting.
    int32_t ChooseTextStyle(const TRPRTFReader& Reader, bool Unicode, bool Hyperlink,
                            bool NoteReference);
    // The paragraph style of paragraph properties (finished first).
    int32_t ChooseParaStyle(TRPRTFParaProperties& Para);
    // The style of new tables and empty cells: style 0 or, when adding, a
    // copy of it without indents and with the alignment.
    int32_t DefaultParaStyle(TRPAlignment Alignment);

    // RTF twips in pixels, halves to the even neighbour.
    int32_t Pixels(int32_t Twips) const;

private:
    struct TextFormat;
    TextFormat TextFormatOf(const TRPRTFReader& Reader, bool NoteReference) const;
    int64_t TextScore(const TFontInfo& Style, const TextFormat& Format) const;
    bool TextMatches(const TFontInfo& Style, const TextFormat& Format, bool Unicode,
                     bool Hyperlink) const;
    int64_t ParaScore(const TParaInfo& Style, const TRPRTFParaProperties& Para) const;
    bool Allowed(int32_t StyleNo, bool TextStyle) const {
        return !OnAllowStyle || OnAllowStyle(StyleNo, TextStyle);
    }

    TRPStyle& sheet_;
    double k_;
    int32_t defaultParaStyle_ = -1;
};

// An RTF border style keyword's value and width (pixels, unrounded) as a
// border of the style sheet; RightOrBottom tells the side it is on, for the
// thick-and-thin kinds.
struct TRPRTFConvertedBorder {
    TRPBorderStyle Style = rpbNone;
    int32_t Width = 0;
    int32_t InternalWidth = 0;
};
TRPRTFConvertedBorder RPRTFConvertBorderStyle(int32_t RTFStyle, double Width, bool RightOrBottom);

} // namespace richtext
