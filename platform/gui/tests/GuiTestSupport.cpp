// Leaks the sanitizer should not report: caches that fontconfig and Qt's
// font database keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libfreetype\n";
}
