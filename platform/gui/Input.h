// What a control's mouse and key handlers are told: the button, the shift
// state (modifier keys, held buttons, a double click) and key codes with
// the platform's virtual-key numbers, so handlers compare keys by number.
#pragma once

#include "platform/rtl/BitSet.h"

#include <cstdint>

namespace gui {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::TSet<TShiftStateFlag, 8>;

// Virtual-key numbers; letters and digits are their upper-case ASCII codes.
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_CLEAR = 0x0C; // keypad 5 without Num Lock
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14; // Caps Lock
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_SNAPSHOT = 0x2C; // Print Screen
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_LWIN = 0x5B; // either system (Meta) key
constexpr uint16_t VK_APPS = 0x5D;
constexpr uint16_t VK_F1 = 0x70; // VK_F1 + n - 1 is Fn, up to F24
constexpr uint16_t VK_NUMLOCK = 0x90;
constexpr uint16_t VK_SCROLL = 0x91; // Scroll Lock
// Punctuation keys by their place on a US keyboard.
constexpr uint16_t VK_OEM_1 = 0xBA;      // ; :
constexpr uint16_t VK_OEM_PLUS = 0xBB;   // = +
constexpr uint16_t VK_OEM_COMMA = 0xBC;  // , <
constexpr uint16_t VK_OEM_MINUS = 0xBD;  // - _
constexpr uint16_t VK_OEM_PERIOD = 0xBE; // . >
constexpr uint16_t VK_OEM_2 = 0xBF;      // / ?
constexpr uint16_t VK_OEM_3 = 0xC0;      // ` ~
constexpr uint16_t VK_OEM_4 = 0xDB;      // [ {
constexpr uint16_t VK_OEM_5 = 0xDC;      // \ |
constexpr uint16_t VK_OEM_6 = 0xDD;      // ] }
constexpr uint16_t VK_OEM_7 = 0xDE;      // ' "
// A key that types a character and has no number of its own (an accented
// letter, a symbol of another layout).
constexpr uint16_t VK_PACKET = 0xE7;

} // namespace gui
