/*
 * Keeps the interface languages and hands out the messages of the one selected. Registering stores
 * a language's name, character set, code page and source table; its texts are converted from UTF-8
 * to that code page only when needed, on the first registration or when the language is selected.
 * The current language therefore has its texts ready, and the getters rely on that. The free
 * functions pass their calls to one shared list, which is built on first use with English
 * selected.
 */
#include "richtext/actions/lang/RPALanguages.h"

#include "platform/gui/MessageService.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

namespace richtext {
namespace {

// Colours of the palette, 0x00BBGGRR, in the order of their names.
constexpr gui::TColor kPaletteColors[RPAColorCount] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x969696,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};

// Group-box captions hold at most this many bytes of their text.
constexpr size_t kPaddedTextBytes = 255;

// All texts of a table go through one conversion, joined by NUL bytes
// (every code page here keeps NUL as one byte of its own and uses it in no
// other character), so registering costs two conversions, not 646.
std::vector<std::string> ConvertMessages(const char* const* messages, int codePage) {
    std::string joined;
    for (int i = 0; i < RPAMessageCount; ++i) {
        joined += messages[i];
        // Each text, the last too, ends in a NUL: an empty text and "A" are joined as NUL, A, NUL
        // and split back into two texts, the empty one included.
        joined += '\0';
    }
    const std::string converted = rtl::Utf8ToAnsi(joined, codePage);
    std::vector<std::string> result;
    result.reserve(RPAMessageCount);
    size_t start = 0;
    for (size_t end; (end = converted.find('\0', start)) != std::string::npos; start = end + 1)
        result.emplace_back(converted, start, end - start);
    // A different count would shift texts to the wrong message numbers, so the table is refused.
    if (result.size() != static_cast<size_t>(RPAMessageCount))
        throw rtl::Exception("Language table does not convert to code page " +
                             std::to_string(codePage));
    return result;
}

} // namespace

TRPALanguageList::TRPALanguageList() {
    for (int i = 0; i < RPAColorCount; ++i)
        Colors[i] = {"", kPaletteColors[i]};
}

void TRPALanguageList::RegisterLanguage(const TRPALanguageSource& source,
                                        std::string_view helpFileName) {
    auto info = std::make_unique<TRPALanguageInfo>();
    info->Name = rtl::Utf8ToAnsi(source.Name, source.CodePage);
    info->Charset = source.Charset;
    info->CodePage = source.CodePage;
    info->Source = source.Messages;
    info->HelpFileName = helpFileName;
    // Only the first language is converted at once, as it becomes current below. The list and
    // Current are changed after the conversion, so a throw here leaves both as they were.
    if (Current == -1) info->Messages = ConvertMessages(info->Source, info->CodePage);
    Languages.push_back(std::move(info));
    if (Current == -1) Current = 0;
}

void TRPALanguageList::SelectLanguage(std::string_view name) {
    for (size_t i = 0; i < Languages.size(); ++i) {
        TRPALanguageInfo& info = *Languages[i];
        // Names are compared as bytes in each language's own code page, so a UTF-8 name with
        // letters outside ASCII would not match. With equal names the first one registered is
        // chosen.
        if (info.Name != name) continue;
        // Converted before Current is changed, so a failing conversion leaves the former language
        // in use; a converted table is kept for later selections.
        if (info.Messages.empty()) info.Messages = ConvertMessages(info.Source, info.CodePage);
        Current = static_cast<int>(i);
        // The palette names are bare pointers into this language's texts. They hold because each
        // language sits in its own heap object, which stays put when the vector grows or the list
        // is moved.
        for (int c = 0; c < RPAColorCount; ++c)
            Colors[c].Name = Languages[i]->Messages[RPAFirstColorMessage + c].c_str();
        return;
    }
    throw rtl::Exception("Invalid language: " + std::string(name));
}

const TRPALanguageInfo* TRPALanguageList::CurrentInfo() const {
    return Current >= 0 ? Languages[Current].get() : nullptr;
}

const char* TRPALanguageList::GetMessagePChar(int id) const {
    const TRPALanguageInfo* info = CurrentInfo();
    if (!info || id < 0 || id >= RPAMessageCount) return "";
    return info->Messages[id].c_str();
}

// Only the text is cut, so with both blanks the result has up to 257 bytes. The code page goes
// along so that the cut can respect characters of more than one byte; an unknown id gives two
// blanks.
std::string TRPALanguageList::GetPaddedMessage(int id) const {
    std::string padded = " ";
    padded += rtl::AnsiTruncate(GetMessagePChar(id), kPaddedTextBytes, GetCodePage());
    padded += ' ';
    return padded;
}

uint8_t TRPALanguageList::GetCharset() const {
    const TRPALanguageInfo* info = CurrentInfo();
    return info ? info->Charset : RPADefaultCharset;
}

int TRPALanguageList::GetCodePage() const {
    const TRPALanguageInfo* info = CurrentInfo();
    return info ? info->CodePage : rtl::CP_ANSI;
}

std::string TRPALanguageList::GetLanguageName() const {
    const TRPALanguageInfo* info = CurrentInfo();
    return info ? info->Name : std::string();
}

std::string TRPALanguageList::GetHelpFileName() const {
    const TRPALanguageInfo* info = CurrentInfo();
    return info ? info->HelpFileName : std::string();
}

TRPALanguageList& RPALanguages() {
    // Languages registered later are appended, so the built-in ones keep the indexes 0 to 20.
    static TRPALanguageList list = [] {
        TRPALanguageList languages;
        // The order is the one callers see in the list and must not change.
        for (const TRPALanguageSource* source :
             {&RPALanguageEnglish,    &RPALanguageRussian,      &RPALanguageSvenska,
              &RPALanguageNorsk,      &RPALanguageGerman,       &RPALanguageItalian,
              &RPALanguageFrancais,   &RPALanguagePortuguese,   &RPALanguageCzech,
              &RPALanguageDutch,      &RPALanguageSlovak,       &RPALanguageFarsi,
              &RPALanguageLithuanian, &RPALanguageSpanish,      &RPALanguageUkrainian,
              &RPALanguageTurkish,    &RPALanguageByelorussian, &RPALanguageChineseSimplified,
              &RPALanguageHungarian,  &RPALanguagePolish,       &RPALanguageChineseBig5})
            languages.RegisterLanguage(*source);
        // Names the palette in English as well.
        languages.SelectLanguage(languages.GetLanguage(0).Name);
        return languages;
    }();
    return list;
}

void RPARegisterLanguage(const TRPALanguageSource& Language, std::string_view HelpFileName) {
    RPALanguages().RegisterLanguage(Language, HelpFileName);
}
void RPASelectLanguage(std::string_view Name) {
    RPALanguages().SelectLanguage(Name);
}
std::string RPAGetMessage(int Id) {
    return RPALanguages().GetMessage(Id);
}
const char* RPAGetMessagePChar(int Id) {
    return RPALanguages().GetMessagePChar(Id);
}
std::string RPAGetPaddedMessage(int Id) {
    return RPALanguages().GetPaddedMessage(Id);
}
uint8_t RPALanguageCharset() {
    return RPALanguages().GetCharset();
}
int RPALanguageCodePage() {
    return RPALanguages().GetCodePage();
}
std::string RPAGetLanguageName() {
    return RPALanguages().GetLanguageName();
}
std::string RPAGetHelpFileName() {
    return RPALanguages().GetHelpFileName();
}
const TRPAColors& RPAColors() {
    return RPALanguages().GetColors();
}
int CurrentLanguage() {
    return RPALanguages().GetCurrentLanguage();
}

// A button other than OK or Cancel gives an empty caption. The message is held in the current
// language's code page, hence the conversion with that same page.
std::u16string RPAMessageButtonCaption(uint32_t Button) {
    const int id = Button == gui::mbOK ? 208 : Button == gui::mbCancel ? 209 : -1;
    if (id < 0) return {};
    return rtl::AnsiToUnicode(RPAGetMessage(id), RPALanguageCodePage());
}

} // namespace richtext
