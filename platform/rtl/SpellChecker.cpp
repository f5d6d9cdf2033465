/*
 * Answers spelling questions with a Hunspell engine that holds one loaded dictionary. The engine
 * works in the dictionary's own encoding, so the code page is worked out once, when the checker is
 * built, and each word is converted from UTF-16 to it before the engine sees it.
 */
#include "platform/rtl/SpellChecker.h"

#include "platform/rtl/CodePage.h"

#include <hunspell.hxx>

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace rtl {

namespace {

// The code page of a dictionary's SET line; 0 when it is not one we convert to.
int DictionaryCodePage(const std::string& Encoding) {
    if (Encoding == "UTF-8" || Encoding == "utf-8") return CP_UTF8;
    constexpr std::string_view iso = "ISO8859-";
    if (Encoding.compare(0, iso.size(), iso) == 0) {
        const int part = std::atoi(Encoding.c_str() + iso.size());
        // "ISO8859-2" becomes 28592; a suffix that does not start with a number gives 0 from atoi
        // and is refused.
        if (part >= 1 && part <= 16 && IsCodePageSupported(28590 + part)) return 28590 + part;
    }
    return 0;
}

bool Readable(const std::string& Path) {
    std::error_code error;
    return std::filesystem::is_regular_file(Path, error);
}

} // namespace

struct TSpellChecker::TImpl {
    TImpl(const std::string& Affix, const std::string& Dictionary)
        : Engine(Affix.c_str(), Dictionary.c_str()),
          CodePage(DictionaryCodePage(Engine.get_dict_encoding())) {}
    // Must stay above CodePage: members are initialised in declaration order, and CodePage asks
    // the engine for its encoding.
    Hunspell Engine;
    int CodePage;
    std::mutex Lock;
};

TSpellChecker::TSpellChecker(const std::string& AffixPath, const std::string& DictionaryPath) {
    if (!Readable(AffixPath) || !Readable(DictionaryPath))
        throw ESpellChecker("Cannot open the dictionary " + DictionaryPath);
    impl_ = std::make_unique<TImpl>(AffixPath, DictionaryPath);
    // The encoding is known only once the engine has loaded the pair, so this test comes after.
    if (impl_->CodePage == 0)
        throw ESpellChecker("Unsupported dictionary encoding " + impl_->Engine.get_dict_encoding());
}

TSpellChecker::~TSpellChecker() = default;

std::unique_ptr<TSpellChecker> TSpellChecker::ForLanguage(const std::string& Language) {
    // The first folder that holds both files wins.
    for (const char* folder : {"/usr/share/hunspell/", "/usr/share/myspell/dicts/"}) {
        const std::string base = folder + Language;
        if (Readable(base + ".aff") && Readable(base + ".dic"))
            return std::make_unique<TSpellChecker>(base + ".aff", base + ".dic");
    }
    throw ESpellChecker("No dictionary is installed for " + Language);
}

bool TSpellChecker::Check(std::u16string_view Word) {
    std::string bytes;
    if (impl_->CodePage == CP_UTF8) {
        bytes = Utf16ToUtf8(Word);
    } else {
        bytes = UnicodeToAnsi(Word, impl_->CodePage);
        // A character the code page lacks came out as "?": no such word.
        if (AnsiToUnicode(bytes, impl_->CodePage) != Word) return false;
    }
    // The word is converted before the lock is taken, so threads wait only for the engine itself.
    std::lock_guard<std::mutex> guard(impl_->Lock);
    return impl_->Engine.spell(bytes);
}

} // namespace rtl
