/*
 * Fills every text slot of a ruler with its message in the current interface language, or with a
 * dash where the table holds 0.
 */
#include "ruler/RPALocalizeRuler.h"

#include "ruler/CustomRuler.h"

#include "platform/rtl/CodePage.h"
#include "richtext/actions/lang/RPALanguages.h"

#include <array>

namespace ruler {

void RPALocalizeRuler(TCustomRuler& Ruler) {
    // The message of each text, in the order of TRulerTexts; 0 for "-".
    constexpr std::array<int, TRulerTexts::Count> messages{627, 629, 630, 631, 632, 633, 634, 635,
                                                           636, 637, 638, 628, 641, 0,   639, 640,
                                                           0,   641, 0,   639, 640, 0};
    // Messages arrive in the language's own code page, so each one is converted to UTF-8 before
    // the ruler gets it.
    const int codePage = richtext::RPALanguageCodePage();
    for (int i = 0; i < TRulerTexts::Count; ++i)
        Ruler.RulerTexts.SetText(
            i, messages[i] ? rtl::AnsiToUtf8(richtext::RPAGetMessage(messages[i]), codePage) : "-");
}

} // namespace ruler
