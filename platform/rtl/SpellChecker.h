// A spell checker over an installed dictionary (an .aff and .dic pair):
// answers whether a word is spelled correctly. One checker may be asked
// from several threads; the questions are answered one at a time.
#pragma once

#include "platform/rtl/Exception.h"

#include <memory>
#include <string>
#include <string_view>

namespace rtl {

// A dictionary that cannot be opened or whose encoding is not supported.
class ESpellChecker : public Exception {
    using Exception::Exception;
};

class TSpellChecker {
public:
    // Opens AffixPath and DictionaryPath; raises ESpellChecker when either
    // is missing or unreadable.
    TSpellChecker(const std::string& AffixPath, const std::string& DictionaryPath);
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // The system's dictionary of a language ("cs_CZ"), from the usual
    // dictionary folders; raises ESpellChecker when none is installed.
    static std::unique_ptr<TSpellChecker> ForLanguage(const std::string& Language);

    // True when the dictionary knows the word; a word the dictionary's
    // encoding cannot hold is not known.
    bool Check(std::u16string_view Word);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace rtl
