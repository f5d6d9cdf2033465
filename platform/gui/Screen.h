// The screen as the engines see it: its resolution is a setting (96 pixels
// per inch unless changed), so layouts are repeatable on any display; and
// the one application object Qt needs before fonts and painting work.
#pragma once

namespace gui {

int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int pixelsPerInch);

// Creates a QGuiApplication when the program has none yet (tools and tests
// that draw without windows); the object lives until the program ends.
void EnsureGuiApplication();

} // namespace gui
