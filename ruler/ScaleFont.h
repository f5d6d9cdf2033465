// The font of the ruler's scale numbers: a font with a drawing angle in
// tenths of a degree (a vertical ruler writes its numbers at 900).
#pragma once

#include "platform/gui/Font.h"

#include <cstdint>

namespace ruler {

class TScaleFont : public gui::TFont {
public:
    int32_t GetOrientation() const { return orientation_; }
    void SetOrientation(int32_t v) {
        if (v == orientation_) return;
        orientation_ = v;
        if (OnChange) OnChange();
    }

private:
    int32_t orientation_ = 0;
};

} // namespace ruler
