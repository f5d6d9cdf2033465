// Mouse cursor shapes by number: the platform's standard shapes (negative
// numbers) and custom shapes registered under positive numbers from a
// picture with its hot spot (a table's row and column selection arrows).
#pragma once

#include "platform/gui/Types.h"

#include <cstdint>

namespace gui {

class TBitmap;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// Makes a custom cursor from the picture (its white pixels transparent
// where the bitmap is transparent) with the hot spot; Id must be positive.
// Raises rtl::Exception for another number.
void RegisterCursor(TCursor Id, const TBitmap& Picture, TPoint HotSpot);
// Gives a standard shape a custom number as well (raises rtl::Exception
// for a number that is not positive or a shape that is not standard).
void RegisterCursor(TCursor Id, TCursor Standard);
// True for a standard shape and for a registered custom one.
bool IsCursorKnown(TCursor Id);

} // namespace gui
