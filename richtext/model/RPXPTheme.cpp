#include "RPXPTheme.h"

namespace richtext {

namespace {
TRPThemeAPI& TheAPI() {
    static TRPThemeAPI api;
    return api;
}
} // namespace

const TRPThemeAPI& RPThemeAPI() {
    return TheAPI();
}

// No theme library exists on this platform, so nothing is loaded.
void RPLoadThemeAPI() {}

void RPFreeThemeAPI() {
    TheAPI() = TRPThemeAPI();
}

} // namespace richtext
