/*
 * Checks the Czech text that GetServerErrorText gives for a server error code, once as readable
 * text and once as raw bytes. The first test converts each text to UTF-8 before comparing; the
 * second compares the bytes directly, so the encoding is checked without relying on the converter.
 */
#include "chat/connection/unitChatLoc.h"

#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

namespace chat {
namespace {

// Besides the known codes, the table holds zero, a negated known code and the neighbours 16, 20
// and 24, which must all fall back to the unknown-error text.
TEST(GetServerErrorText, GivesTheCzechTextOfEachCode) {
    struct Case {
        int32_t code;
        const char* utf8;
    } cases[] = {
        {11, "Špatné heslo pro přihlášení na server."},
        {12, "Zadané uživatelské jméno na serveru již existuje."},
        {13, "Uživatelské jméno má méně znaků než 4."},
        {14, "Není zadáno uživatelské jméno."},
        {15, "Do domény se nepodařilo přihlásit, protože byl překročen maximální povolený počet "
             "přihlášených klientů."},
        {21, "Špatné přístupové údaje do místnosti."},
        {22, "Do místnosti se nepodařilo přihlásit, protože byl překročen maximální povolený "
             "počet přihlášených klientů."},
        {23, "Nepodařilo se odeslat informaci všem přihlášeným klientům v místnosti."},
        {0, "Neznámá chyba"},
        {-11, "Neznámá chyba"},
        {16, "Neznámá chyba"},
        {20, "Neznámá chyba"},
        {24, "Neznámá chyba"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtl::AnsiToUtf8(GetServerErrorText(c.code)), c.utf8) << c.code;
}

// The literal is broken after \x9A because a hex escape takes in every hex digit that follows, and
// the "e" of "en" would become part of it.
TEST(GetServerErrorText, TextsAreWindows1250Bytes) {
    EXPECT_EQ(GetServerErrorText(11), "\x8A"
                                      "patn\xE9 heslo pro p\xF8ihl\xE1\x9A"
                                      "en\xED na server.");
    EXPECT_EQ(GetServerErrorText(99), "Nezn\xE1m\xE1 chyba");
}

} // namespace
} // namespace chat
