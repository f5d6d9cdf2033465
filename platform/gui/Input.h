// What mouse handlers receive and what they show: the mouse buttons, the
// shift state of a mouse or key event (keys, held buttons, a double click)
// and the screen cursors, numbered as the platform numbers its stock cursors.
#pragma once

#include "platform/rtl/BitSet.h"

#include <cstdint>

namespace gui {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::TSet<TShiftStateItem, 7>;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crDrag = -12;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHandPoint = -21;

} // namespace gui
