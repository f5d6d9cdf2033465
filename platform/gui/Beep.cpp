#include "Beep.h"

#include <utility>

namespace gui {

namespace {
TBeepHandler& Installed() {
    static TBeepHandler handler;
    return handler;
}
TBeepHandler& Fallback() {
    static TBeepHandler handler;
    return handler;
}
} // namespace

void MessageBeep(uint32_t Type) {
    if (Installed())
        Installed()(Type);
    else if (Fallback())
        Fallback()(Type);
}

TBeepHandler SetBeepHandler(TBeepHandler Handler) {
    return std::exchange(Installed(), std::move(Handler));
}

void SetDefaultBeepHandler(TBeepHandler Handler) {
    Fallback() = std::move(Handler);
}

} // namespace gui
