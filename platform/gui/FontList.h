// The installed fonts as the font boxes of the dialogs see them: names,
// the sizes a font offers, and the scripts (character sets) it covers.
#pragma once

#include "platform/gui/Font.h"

#include <string>
#include <vector>

namespace gui {

// Family names of the installed fonts, each once however many foundries
// make it, in the desktop's order (code-page texts).
std::vector<std::string> InstalledFontNames();
bool FontInstalled(const std::string& Name);

// Whether the font scales to any size (an outline font). A font that is
// not installed answers for the font the desktop draws in its place.
bool FontIsScalable(const std::string& Name);
// The point sizes a bitmap font has, ascending, without repeats.
std::vector<int32_t> FontBitmapSizes(const std::string& Name);

// A script a font covers, by its character set, with its English name
// ("Western", "Central European", "Cyrillic", ...).
struct TFontScript {
    TFontCharset Charset;
    std::string Name;
};
// The scripts of the font, in the order of the charset table; a Latin
// font covers a Latin character set only when it has that set's letters.
std::vector<TFontScript> FontScripts(const std::string& Name);

// The desktop's font for dialogs, standing in for the classic Windows
// dialog fonts ("MS Sans Serif", "MS Shell Dlg", "Tahoma"), which Linux
// desktops do not have.
std::string DesktopDialogFontName();
bool IsClassicDialogFontName(const std::string& Name);

} // namespace gui
