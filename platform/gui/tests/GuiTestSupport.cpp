// Leaks the sanitizer should not report: caches that fontconfig and Qt's
// font database keep until the process ends, and the X connection's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libfreetype\n"
           "leak:libxcb\nleak:libX11\nleak:libQt6XcbQpa\nleak:libdbus\n";
}
