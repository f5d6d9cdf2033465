// The Qt side of a font, for the GUI layer and tests: the Qt font a TFont
// becomes, made on first use after a change with full hinting and no kerning
// so that character advances are whole pixels and add up like the platform's.
#pragma once

#include "platform/gui/Font.h"

#include <QFont>

namespace gui {

const QFont& QtFontOf(const TFont& font);

} // namespace gui
