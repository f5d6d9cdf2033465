// Numbers of the language messages that several dialogs and actions show,
// named once so that every user fetches the same text.
#pragma once

namespace richtext {

constexpr int MsgOk = 208;
constexpr int MsgCancel = 209;
constexpr int MsgPercent = 216;
constexpr int MsgPixels = 217;
constexpr int MsgError = 226;
constexpr int MsgTransparent = 245;
// "Auto": a picture's automatic transparent colour, a printer's automatic
// paper source.
constexpr int MsgAutomatic = 393;

} // namespace richtext
