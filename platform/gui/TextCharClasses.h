// What text measuring asks of each UTF-16 unit, from one table of the whole
// range built on first use: whether the unit is simple in a run of either
// direction (its glyph follows the last one without shaping) and its
// bidirectional category, so that a long text costs a lookup per unit.
#pragma once

#include <cstdint>

namespace gui {

enum TTextCharClass : uint8_t {
    tccSimpleLeftToRight = 0x01, // simple in a left-to-right run
    tccSimpleRightToLeft = 0x02, // simple in a right-to-left run
    tccStrongLeft = 0x04,        // a strong left-to-right character
    tccStrongRight = 0x08,       // a strong right-to-left character (Hebrew)
    tccNeutral = 0x10,           // a space, other neutral or number separator
    tccMayReorder = 0x20,        // right-to-left, a surrogate or a direction control
};

class TTextCharClasses {
public:
    static const TTextCharClasses& Get();
    uint8_t operator[](char16_t Unit) const { return classes_[Unit]; }

private:
    TTextCharClasses();
    uint8_t classes_[0x10000];
};

} // namespace gui
