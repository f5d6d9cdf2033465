// The source form of one interface language's message table: its registered
// name, Windows character set and code page, and its 646 texts in UTF-8.
// The registry converts name and texts to the code page when it registers
// the language; each language's table lives in its own RPALang<Key>.cpp.
#pragma once

#include <cstdint>

namespace richtext {

// Messages are numbered 0 to 645; message 0 is the empty text everywhere.
constexpr int RPAMessageCount = 646;

struct TRPALanguageSource {
    const char* Name;            // UTF-8
    uint8_t Charset;             // Windows character-set number
    uint16_t CodePage;           // Windows code page of the converted texts
    const char* const* Messages; // RPAMessageCount UTF-8 texts
};

// The 21 tables, declared here so that each definition has external linkage.
extern const TRPALanguageSource RPALanguageEnglish;
extern const TRPALanguageSource RPALanguageRussian;
extern const TRPALanguageSource RPALanguageSvenska;
extern const TRPALanguageSource RPALanguageNorsk;
extern const TRPALanguageSource RPALanguageGerman;
extern const TRPALanguageSource RPALanguageItalian;
extern const TRPALanguageSource RPALanguageFrancais;
extern const TRPALanguageSource RPALanguagePortuguese;
extern const TRPALanguageSource RPALanguageCzech;
extern const TRPALanguageSource RPALanguageDutch;
extern const TRPALanguageSource RPALanguageSlovak;
extern const TRPALanguageSource RPALanguageFarsi;
extern const TRPALanguageSource RPALanguageLithuanian;
extern const TRPALanguageSource RPALanguageSpanish;
extern const TRPALanguageSource RPALanguageUkrainian;
extern const TRPALanguageSource RPALanguageTurkish;
extern const TRPALanguageSource RPALanguageByelorussian;
extern const TRPALanguageSource RPALanguageChineseSimplified;
extern const TRPALanguageSource RPALanguageHungarian;
extern const TRPALanguageSource RPALanguagePolish;
extern const TRPALanguageSource RPALanguageChineseBig5;

} // namespace richtext
