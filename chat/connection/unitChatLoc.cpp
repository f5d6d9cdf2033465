/*
 * Looks up the Czech text for a chat server error code, falling back to a general text. Both the
 * table and the fallback are converted to the ANSI code page on the first call and stay constant
 * afterwards.
 */
#include "chat/connection/unitChatLoc.h"

#include "platform/rtl/CodePage.h"

#include <map>

namespace chat {

std::string GetServerErrorText(int32_t ErrorCode) {
    // Converted once from the UTF-8 source to the ANSI code page.
    static const std::map<int32_t, std::string> Texts = [] {
        std::map<int32_t, std::string> texts;
        // The literals are UTF-8; a new code needs only a new row here, as the loop converts each
        // one.
        for (const auto& [code, text] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {11, "Špatné heslo pro přihlášení na server."},
                 {12, "Zadané uživatelské jméno na serveru již existuje."},
                 {13, "Uživatelské jméno má méně znaků než 4."},
                 {14, "Není zadáno uživatelské jméno."},
                 {15, "Do domény se nepodařilo přihlásit, protože byl překročen maximální "
                      "povolený počet přihlášených klientů."},
                 {21, "Špatné přístupové údaje do místnosti."},
                 {22, "Do místnosti se nepodařilo přihlásit, protože byl překročen maximální "
                      "povolený počet přihlášených klientů."},
                 {23, "Nepodařilo se odeslat informaci všem přihlášeným klientům v místnosti."},
             })
            texts[code] = rtl::Utf8ToAnsi(text);
        return texts;
    }();
    static const std::string Unknown = rtl::Utf8ToAnsi("Neznámá chyba");
    // Uses find because a const map has no operator[]; code 0, for instance, has no row and gives
    // Unknown.
    auto found = Texts.find(ErrorCode);
    return found != Texts.end() ? found->second : Unknown;
}

} // namespace chat
