// Opening an address with the desktop's program for it (the browser, the
// mail program), through one replaceable handler so that tests record the
// addresses instead of starting programs.
#pragma once

#include <functional>
#include <string>

namespace gui {

// Answers whether the desktop accepted the address (UTF-8).
using TUrlOpener = std::function<bool(const std::string& Url)>;

bool OpenUrl(const std::string& Url);
// Replaces the opener (tests); an empty one goes back to the desktop's.
// Answers the one it replaced.
TUrlOpener SetUrlOpener(TUrlOpener Opener);

} // namespace gui
