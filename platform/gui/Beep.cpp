/*
 * Passes beeps and named event sounds to handlers held in two function-local statics. Each service
 * has an installed handler and a fallback, and stays silent while both are empty.
 */
#include "Beep.h"

#include <utility>

namespace gui {

namespace {
// A service that tests replace, over the default the widget library sets.
template <class H> struct TReplaceable {
    H Installed;
    H Fallback;
    // An installed handler replaces the fallback entirely; the two never sound together.
    template <class... A> void Run(A&&... Args) const {
        if (Installed)
            Installed(std::forward<A>(Args)...);
        else if (Fallback)
            Fallback(std::forward<A>(Args)...);
    }
};
TReplaceable<TBeepHandler>& Beeps() {
    // Created on first use, so a handler can be set even during static initialisation.
    static TReplaceable<TBeepHandler> service;
    return service;
}
TReplaceable<TSystemSoundHandler>& Sounds() {
    static TReplaceable<TSystemSoundHandler> service;
    return service;
}
} // namespace

void MessageBeep(uint32_t Type) {
    Beeps().Run(Type);
}

TBeepHandler SetBeepHandler(TBeepHandler Handler) {
    // Returns only what was installed, never the fallback, so handing the result back restores the
    // earlier state.
    return std::exchange(Beeps().Installed, std::move(Handler));
}

void SetDefaultBeepHandler(TBeepHandler Handler) {
    Beeps().Fallback = std::move(Handler);
}

void PlaySystemSound(const std::string& Name) {
    Sounds().Run(Name);
}

TSystemSoundHandler SetSystemSoundHandler(TSystemSoundHandler Handler) {
    return std::exchange(Sounds().Installed, std::move(Handler));
}

void SetDefaultSystemSoundHandler(TSystemSoundHandler Handler) {
    Sounds().Fallback = std::move(Handler);
}

} // namespace gui
