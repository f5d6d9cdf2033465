// The language the desktop's dialogs speak in this program: Qt's own (file,
// font, colour and print dialogs, the message boxes' buttons) through Qt's
// translations (Debian ships them in qt6-translations-l10n), the platform's
// find and replace dialogs through its own texts. English until set.
#pragma once

#include <string>

namespace gui {

// Language: an ISO 639 code such as "cs"; empty or "en" goes back to
// English. Answers whether Qt's translations of it were found (the
// platform's own texts follow it either way).
bool SetDesktopLanguage(const std::string& Language);

// A text of the platform's own dialogs (English, UTF-8) in the desktop's
// language.
std::u16string DesktopText(const char* English);

} // namespace gui
