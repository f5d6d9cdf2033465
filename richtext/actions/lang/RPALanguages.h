// The registry of interface languages: every text of the editing actions,
// their dialogs, the colour pickers and the ruler is fetched by message
// number from the current language, and selecting a language renames the
// shared 40-colour palette. Texts are kept in the language's code page.
#pragma once

#include "platform/gui/Colors.h"
#include "richtext/actions/lang/RPALanguageSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

constexpr int RPAColorCount = 40;
// Message of the palette's first colour name; entry i is named by 247 + i.
constexpr int RPAFirstColorMessage = 247;
// Character set the dialogs use while no language is current.
constexpr uint8_t RPADefaultCharset = 1;

// One registered language, its name and texts converted to its code page.
// The texts are converted when the language first becomes current: a
// program starts with 21 languages and uses one or two.
struct TRPALanguageInfo {
    std::string Name;
    uint8_t Charset = 0;
    uint16_t CodePage = 0;
    // RPAMessageCount texts once converted (then never resized), else empty.
    std::vector<std::string> Messages;
    std::string HelpFileName;
    const char* const* Source = nullptr; // the UTF-8 texts
};

// One entry of the palette; Name points into a registered table, or at an
// empty text before the first selection.
struct TRPAColorInfo {
    const char* Name;
    gui::TColor Color;
};
using TRPAColors = std::array<TRPAColorInfo, RPAColorCount>;

// A list of languages with a current one. The program has one, made with
// the 21 built-in languages on first use (RPALanguages below); tests may make
// their own. A message number outside 0..645, or any lookup while no
// language is current, gives the empty text.
class TRPALanguageList {
public:
    TRPALanguageList();

    // Appends the language; the first one registered becomes current.
    void RegisterLanguage(const TRPALanguageSource& source, std::string_view helpFileName = {});
    // Makes the language of exactly this name (bytes in its own code page)
    // current and renames the palette; an unknown name raises
    // rtl::Exception "Invalid language: " + name and changes nothing.
    void SelectLanguage(std::string_view name);

    int GetCount() const { return static_cast<int>(Languages.size()); }
    const TRPALanguageInfo& GetLanguage(int index) const { return *Languages.at(index); }
    int GetCurrentLanguage() const { return Current; }

    // The text itself, valid as long as the list.
    const char* GetMessagePChar(int id) const;
    std::string GetMessage(int id) const { return GetMessagePChar(id); }
    // A blank, the text cut to 255 bytes on a character boundary, a blank.
    std::string GetPaddedMessage(int id) const;

    uint8_t GetCharset() const;
    // rtl::CP_ANSI while no language is current.
    int GetCodePage() const;
    std::string GetLanguageName() const;
    std::string GetHelpFileName() const;
    const TRPAColors& GetColors() const { return Colors; }

private:
    const TRPALanguageInfo* CurrentInfo() const;

    std::vector<std::unique_ptr<TRPALanguageInfo>> Languages;
    int Current = -1;
    TRPAColors Colors;
};

// The program's languages: "English (US)", "Russian", "Svenska",
// "Norsk (Bokmål)", "German", "Italian", "Francais", "Portuguese (Brazilian)",
// "Czech", "Dutch (NL)", "Slovak", "Farsi", "Lithuanian", "Spanish",
// "Ukrainian", "Turkish", "Byelorussian", "Chinese (Simplified)",
// "Hungarian", "Polish", "Chinese (Big5)" in this order, registered when
// any of the functions below is first called; "English (US)" is current
// until another language is selected.
TRPALanguageList& RPALanguages();

void RPARegisterLanguage(const TRPALanguageSource& Language, std::string_view HelpFileName = {});
void RPASelectLanguage(std::string_view Name);
std::string RPAGetMessage(int Id);
const char* RPAGetMessagePChar(int Id);
std::string RPAGetPaddedMessage(int Id);
uint8_t RPALanguageCharset();
int RPALanguageCodePage();
std::string RPAGetLanguageName();
std::string RPAGetHelpFileName();
const TRPAColors& RPAColors();
// Index of the current language in registration order, -1 while none.
int CurrentLanguage();
// A message box button's caption in the current language, for
// gui::SetMessageButtonCaptions: OK and Cancel (messages 208 and 209);
// the tables hold no Yes and No, so those answer empty.
std::u16string RPAMessageButtonCaption(uint32_t Button);

} // namespace richtext
