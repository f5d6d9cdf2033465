// The Qt side of a font, for the GUI layer and tests: the Qt font a TFont
// becomes, made on first use after a change with full hinting and no kerning
// so that character advances are whole pixels and add up like the platform's.
// Equal fonts share one Qt font with what was measured of it.
#pragma once

#include "platform/gui/Font.h"

#include <QFont>

class QPaintDevice;

namespace gui {

struct TFontAdvances;

// What text measuring asks of a font's metrics, read once per resolution.
struct TQtFontMeasures {
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t Leading = 0;
    int32_t AverageCharWidth = 0;
    int32_t MaxWidth = 0;
    int32_t LineWidth = 0;
    int32_t UnderlinePos = 0;
    int32_t StrikeOutPos = 0;
};

const QFont& QtFontOf(const TFont& font);
// The font's metrics on a device of the given one's resolution.
const TQtFontMeasures& QtFontMeasuresOf(const TFont& font, const QPaintDevice* device);
// The font's table of simple-text advances (SimpleTextAdvances.h).
TFontAdvances& QtFontAdvancesOf(const TFont& font);

} // namespace gui
