// Themed drawing of the platform's visual styles, loaded at run time where
// the platform has a theme library. This platform has none: after
// RPLoadThemeAPI the library handle and every entry point stay empty, and
// the view and the dialogs draw their plain forms.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Types.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace richtext {

using HTHEME = void*;

// The entry points of the theme library; each is empty when absent.
struct TRPThemeAPI {
    void* Library = nullptr;
    std::function<bool()> IsThemeActive;
    std::function<bool()> IsAppThemed;
    std::function<HTHEME(void* window, std::u16string_view classList)> OpenThemeData;
    std::function<int32_t(HTHEME theme)> CloseThemeData;
    std::function<int32_t(void* window, gui::TCanvas& canvas, const gui::TRect* rect)>
        DrawThemeParentBackground;
    std::function<int32_t(HTHEME theme, gui::TCanvas& canvas, int32_t part, int32_t state,
                          std::u16string_view text, uint32_t flags, uint32_t flags2,
                          const gui::TRect& rect)>
        DrawThemeText;
    std::function<int32_t(HTHEME theme, gui::TCanvas& canvas, int32_t part, int32_t state,
                          const gui::TRect& rect, uint32_t edge, uint32_t flags,
                          gui::TRect* contentRect)>
        DrawThemeEdge;
    std::function<int32_t(HTHEME theme, gui::TCanvas& canvas, int32_t part, int32_t state,
                          const gui::TRect& rect, const gui::TRect* clipRect)>
        DrawThemeBackground;
    std::function<bool(HTHEME theme, int32_t part, int32_t state)>
        IsThemeBackgroundPartiallyTransparent;
};

// The loaded entry points (all empty until, and after, RPLoadThemeAPI here).
const TRPThemeAPI& RPThemeAPI();
void RPLoadThemeAPI();
void RPFreeThemeAPI();

} // namespace richtext
