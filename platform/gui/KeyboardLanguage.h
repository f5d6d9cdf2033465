// The language of the keyboard's current input, as a Windows language id
// (0x0405 Czech, 0x0409 English (US), ...); 0 for a language without one.
// A watch is told, on the GUI thread, whenever the input language changes.
#pragma once

#include <cstdint>
#include <functional>

namespace gui {

uint16_t KeyboardLanguageId();

// Calls its handler with the new language id after every change of the
// input method's locale, until it is destroyed.
class TKeyboardLanguageWatch {
public:
    explicit TKeyboardLanguageWatch(std::function<void(uint16_t LanguageId)> Handler);
    ~TKeyboardLanguageWatch();
    TKeyboardLanguageWatch(const TKeyboardLanguageWatch&) = delete;
    TKeyboardLanguageWatch& operator=(const TKeyboardLanguageWatch&) = delete;

private:
    friend void AnnounceKeyboardLanguage(uint16_t LanguageId);
    std::function<void(uint16_t)> handler_;
};

// Tells every watch that the input language is now LanguageId: what a
// change of the input method's locale does (and a test's layout switch).
void AnnounceKeyboardLanguage(uint16_t LanguageId);

} // namespace gui
