// Code pages and languages: conversions between item text and code pages,
// the keyboard's language, HTML text in a page encoding and the display form
// of item text.
#include "platform/gui/KeyboardLanguage.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/UnicodeChars.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

namespace richtext {

// ---- code pages and languages ----

int32_t RPCharsetToCodePage(gui::TFontCharset Charset) {
    switch (Charset) {
    case 0:
        return 1252;
    case 77:
        return 2;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 1;
    default:
        return 0;
    }
}

// The system's code pages are those of the Czech system the program was
// made for: ANSI windows-1250, OEM 852, Macintosh Central European.
int32_t RPResolveCodePage(int32_t CodePage) {
    switch (CodePage) {
    case 0:
        return rtl::CP_ANSI;
    case 1:
        return 852;
    case 2:
        return 10029;
    default:
        return CodePage;
    }
}

uint16_t RPCharsetToLanguage(gui::TFontCharset Charset) {
    switch (Charset) {
    case 0:
        return 1033;
    case 128:
        return 1041;
    case 129:
        return 1042;
    case 130:
        return 2066;
    case 134:
        return 2052;
    case 136:
        return 1028;
    case 161:
        return 1032;
    case 162:
        return 1055;
    case 163:
        return 1066;
    case 177:
        return 1037;
    case 204:
        return 1049;
    case 222:
        return 1054;
    case 1:
    case 178:
    case 186:
    case 238:
        return 0;
    default:
        return 1024;
    }
}

uint32_t RPMakeLocale(uint16_t LanguageId) {
    return LanguageId | 0x400u;
}

namespace {
// A code page iconv knows, or the system's.
int32_t UsableCodePage(int32_t codePage) {
    int32_t resolved = RPResolveCodePage(codePage);
    return rtl::IsCodePageSupported(resolved) ? resolved : rtl::CP_ANSI;
}
} // namespace

std::string RPAnsiToUnicode(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    return RPWideStringToRaw(rtl::AnsiToUnicode(Text, UsableCodePage(CodePage)));
}

std::string RPAnsiToUTF8(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    return rtl::Utf16ToUtf8(rtl::AnsiToUnicode(Text, UsableCodePage(CodePage)));
}

std::string RPUnicodeToAnsi(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    std::u16string w = RPRawToWideString(Text);
    int32_t codePage = UsableCodePage(CodePage);
    // Composite check: decomposed sequences become precomposed characters;
    // marks that still cannot be written are dropped.
    w = rtl::ComposeText(w);
    std::u16string kept;
    kept.reserve(w.size());
    for (char16_t c : w)
        if (!rtl::IsNonSpacingMark(c) || rtl::UnicodeToAnsi(std::u16string(1, c), codePage) != "?")
            kept.push_back(c);
    return rtl::UnicodeToAnsi(kept, codePage);
}

bool RPUnicodeFitsCodePage(std::string_view, int32_t) {
    return false;
}

int32_t RPLanguageCodePage(uint16_t LanguageId) {
    switch (LanguageId & 0x3FF) {
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return 1250;
    case 0x1A: // Croatian, Serbian (Cyrillic 0x0C1A)
        return LanguageId == 0x0C1A ? 1251 : 1250;
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x2F: // Macedonian
        return 1251;
    case 0x06: // Danish
    case 0x07: // German
    case 0x09: // English
    case 0x0A: // Spanish
    case 0x0B: // Finnish
    case 0x0C: // French
    case 0x0F: // Icelandic
    case 0x10: // Italian
    case 0x13: // Dutch
    case 0x14: // Norwegian
    case 0x16: // Portuguese
    case 0x1D: // Swedish
        return 1252;
    case 0x08:
        return 1253; // Greek
    case 0x1F:
        return 1254; // Turkish
    case 0x0D:
        return 1255; // Hebrew
    case 0x01:
        return 1256; // Arabic
    case 0x25:       // Estonian
    case 0x26:       // Latvian
    case 0x27:       // Lithuanian
        return 1257;
    case 0x2A:
        return 1258; // Vietnamese
    case 0x1E:
        return 874; // Thai
    case 0x11:
        return 932; // Japanese
    case 0x04:
        return (LanguageId == 0x0404 || LanguageId == 0x0C04) ? 950 : 936; // Chinese
    case 0x12:
        return 949; // Korean
    default:
        return 0;
    }
}

uint16_t RPGetKeyboardLanguage() {
    return gui::KeyboardLanguageId();
}

int32_t RPGetKeyboardCodePage() {
    int32_t codePage = RPLanguageCodePage(RPGetKeyboardLanguage());
    return codePage != 0 ? codePage : rtl::CP_ANSI;
}

std::string RPKeyboardAnsiToUnicode(std::string_view Text) {
    return RPAnsiToUnicode(RPGetKeyboardCodePage(), Text);
}

int32_t RPGetFileTextType(const std::string& FileName) {
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        int64_t size = file.GetSize();
        if (size == 0) return 3;
        if (size % 2 != 0) return 0;
        std::string head(static_cast<size_t>(std::min<int64_t>(size, 502)), '\0');
        file.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
        if (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0) return 1;
        return head.find('\0', 2) != std::string::npos ? 1 : 2;
    } catch (const rtl::Exception&) {
        return 4;
    }
}

// ---- HTML ----

namespace {
// Blanks that HTML would collapse are written as "&nbsp;": the first and the
// last, and every blank after one that was kept.
struct BlankRule {
    bool prevKept = false;
    bool Keep(size_t i, size_t n) {
        bool keep = i != 0 && i + 1 != n && !prevKept;
        prevKept = keep;
        return keep;
    }
};

const char* AsciiEntity(char16_t c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case 0xA0:
        return "&nbsp;";
    default:
        return nullptr;
    }
}

// The code point at i (a surrogate pair as one; a lone surrogate as U+FFFD)
// and the number of units it takes.
char32_t CodePointAt(std::u16string_view w, size_t i, size_t& units) {
    units = 1;
    char16_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
        w[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
    }
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
}
} // namespace

std::string RPCharToHTMLEntity(char16_t Ch) {
    const char* e = AsciiEntity(Ch);
    return e ? e : "";
}

std::string RPUnicodeToHTMLEntities(std::string_view Text, bool RawCode) {
    std::u16string w = RPRawToWideString(Text);
    std::string out;
    BlankRule blanks;
    for (size_t i = 0; i < w.size();) {
        char16_t c = w[i];
        size_t units = 1;
        if (c < 128 && RawCode) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out += blanks.Keep(i, w.size()) ? " " : "&nbsp;";
        } else if (c < 128) {
            const char* e = AsciiEntity(c);
            out += e ? e : std::string(1, static_cast<char>(c));
            blanks.prevKept = false;
        } else if (c == 0xA0) {
            out += "&nbsp;"; // leaves the blank rule as it was
        } else {
            out += "&#" + rtl::IntToStr(CodePointAt(w, i, units)) + ";";
            blanks.prevKept = false;
        }
        i += units;
    }
    return out;
}

std::string RPUnicodeToHTML(std::string_view Text, bool Plain) {
    std::u16string w = RPRawToWideString(Text);
    if (Plain) return rtl::Utf16ToUtf8(w);
    std::string out;
    std::u16string run;
    BlankRule blanks;
    auto flush = [&] {
        out += rtl::Utf16ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < w.size(); ++i) {
        char16_t c = w[i];
        if (c == ' ') {
            if (blanks.Keep(i, w.size())) {
                run.push_back(c);
            } else {
                flush();
                out += "&nbsp;";
            }
            continue;
        }
        blanks.prevKept = false;
        if (const char* e = AsciiEntity(c)) {
            flush();
            out += e;
        } else {
            run.push_back(c);
        }
    }
    flush();
    return out;
}

// ---- display form ----

std::string RPPrepareDrawText(std::string_view Text, const TCustomRPFontInfo& Style,
                              uint8_t ItemOptions, bool AtLineEnd, bool ShowSpecialChars,
                              bool DropZeroWidth) {
    bool allCaps = Style.StyleEx.Contains(rpfsAllCaps);
    if (!RPIsUnicodeText(ItemOptions))
        return allCaps
                   ? rtl::AnsiUpperCase(Text, UsableCodePage(RPCharsetToCodePage(Style.Charset)))
                   : std::string(Text);
    RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
    if (!allCaps) {
        // Most text shows as it is stored: no soft hyphen to show and, when
        // asked, no zero-width character to drop. Without a byte 0xAD it
        // has no soft hyphen.
        bool changes = false;
        const bool suspect = DropZeroWidth || Text.find('\xAD') != std::string_view::npos;
        for (size_t i = 0; suspect && i < Text.size() && !changes; i += 2) {
            const auto c = static_cast<char16_t>(static_cast<uint8_t>(Text[i]) |
                                                 static_cast<uint8_t>(Text[i + 1]) << 8);
            changes = c == 0xAD || (DropZeroWidth && RPIsZeroWidthChar(c));
        }
        if (!changes) return std::string(Text);
    }
    std::u16string w = RPRawToWideString(Text);
    if (allCaps) {
        // Character by character, so that offsets into the text stay valid.
        for (size_t i = 0; i < w.size(); ++i) {
            size_t units = 1;
            char32_t cp = CodePointAt(w, i, units);
            char32_t upper = rtl::UpperCaseChar(cp);
            if (units == 1 && upper <= 0xFFFF && !(upper >= 0xD800 && upper <= 0xDFFF))
                w[i] = static_cast<char16_t>(upper);
            else if (units == 2 && upper > 0xFFFF) {
                w[i] = static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10));
                w[i + 1] = static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF));
            }
            i += units - 1;
        }
    }
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == 0xAD && !(AtLineEnd && !ShowSpecialChars && i + 1 == w.size()))
            w[i] = ShowSpecialChars ? 0xAC : 0x200B;
    if (DropZeroWidth) std::erase_if(w, RPIsZeroWidthChar);
    return RPWideStringToRaw(w);
}

} // namespace richtext
