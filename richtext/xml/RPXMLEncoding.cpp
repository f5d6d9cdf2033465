/*
 * Converts XML text between UTF-8 and single-byte code pages, in both directions. An encoding is
 * either a shared conversion table, built on first use by TableFor, or no table at all for UTF-8.
 * Reading runs through WalkText, which handles references and ASCII the same way for both decoders
 * and leaves bytes from 0x80 up to each of them. Writing goes character by character through
 * RPXMLEscapeChar, which falls back to a numeric reference where the encoding has no byte.
 */
#include "richtext/xml/RPXMLEncoding.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/XmlEscape.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace richtext {

// Both directions of one code page. The reverse table covers every UTF-16 unit, so a lookup is a
// single index, and its signed 16-bit entries hold 0 to 255 as well as -1.
struct TRPXMLEncoding::Table {
    std::array<char16_t, 256> toUnicode{};
    // The byte of each UTF-16 unit, -1 for none.
    std::vector<int16_t> fromUnicode = std::vector<int16_t>(0x10000, -1);
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Only pages with one byte per character fit the table, so others are refused even when the
// platform can convert them.
bool IsSingleByteCodePage(int32_t cp) {
    return cp == 874 || (cp >= 1250 && cp <= 1258) || cp == 20127 || cp == 28591 || cp == 28592 ||
           cp == 28595 || cp == 20866 || cp == 21866;
}

// The table of a code page, made once; nullptr when it cannot be converted.
const TRPXMLEncoding::Table* TableFor(int32_t cp) {
    static std::mutex lock;
    static std::map<int32_t, std::unique_ptr<TRPXMLEncoding::Table>> tables;
    // The map is shared by all callers. Entries are never removed and each table has its own
    // allocation, so the pointer returned stays valid after the lock is released.
    std::lock_guard guard(lock);
    // A page that cannot be converted is remembered as a null entry, so the attempt is made only
    // once.
    if (auto it = tables.find(cp); it != tables.end()) return it->second.get();
    std::unique_ptr<TRPXMLEncoding::Table> table;
    if (IsSingleByteCodePage(cp) && rtl::IsCodePageSupported(cp)) {
        std::string bytes(256, '\0');
        for (int b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        const std::u16string chars = rtl::AnsiToUnicode(bytes, cp);
        // Any other count means that bytes and characters do not pair up one to one, and the page
        // is treated as not convertible.
        if (chars.size() == 256) {
            table = std::make_unique<TRPXMLEncoding::Table>();
            for (int b = 0; b < 256; ++b)
                table->toUnicode[b] = chars[b];
            // A byte the code page leaves undefined maps to itself; other
            // readers reject it, so such characters go out as references.
            for (int b = 255; b >= 0; --b) {
                // Going down from 255 lets the lowest byte win when two bytes give the same
                // character.
                const char16_t u = chars[b];
                // Byte 0x81 that comes back as U+0081 gets no reverse entry, while 0xA0 for U+00A0
                // keeps its own. In page 20127 that exception does not apply, as ASCII ends at
                // 0x7F.
                if (b >= 0x80 && u == b && (b < 0xA0 || cp == 20127)) continue;
                table->fromUnicode[u] = static_cast<int16_t>(b);
            }
        }
    }
    return (tables[cp] = std::move(table)).get();
}

// Changes only A to Z, so the result does not depend on the locale and other bytes stay as they
// are.
std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Eight digits are the most that surely fit 32 bits in base 16. The whole text has to be digits:
// "12a" fails in base 10, as does an empty string.
bool ParseNumber(std::string_view s, int base, uint32_t& value) {
    if (s.empty() || s.size() > 8) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// The number of the reference or entity at text[pos] == '&' (surrogates
// and characters XML does not allow included); the length of what it
// spans in len. False when it is none of them.
bool DecodeReference(std::string_view text, size_t pos, uint32_t& ch, size_t& len) {
    const size_t semi = text.find(';', pos + 1);
    // Keeps a stray ampersand from pairing with a distant semicolon. The longest number accepted,
    // with # and x and eight digits, has its semicolon 11 places after the ampersand, so the limit
    // cuts off nothing valid.
    if (semi == std::string_view::npos || semi - pos > 12) return false;
    const std::string_view name = text.substr(pos + 1, semi - pos - 1);
    len = semi - pos + 1;
    if (name == "lt")
        ch = '<';
    else if (name == "gt")
        ch = '>';
    else if (name == "amp")
        ch = '&';
    else if (name == "apos")
        ch = '\'';
    else if (name == "quot")
        ch = '"';
    else if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        if (!ParseNumber(name.substr(hex ? 2 : 1), hex ? 16 : 10, ch)) return false;
    } else
        return false;
    return true;
}

// The character of a reference: a high surrogate directly followed by a
// reference to a low one is the character of the pair (writers that work
// in UTF-16 units write one reference per unit); a lone surrogate and
// what XML does not allow give U+FFFD.
bool DecodeCharacter(std::string_view text, size_t pos, char32_t& ch, size_t& len) {
    uint32_t value = 0;
    if (!DecodeReference(text, pos, value, len)) return false;
    uint32_t low = 0;
    size_t lowLen = 0;
    // For D83D followed by DE00 the sum is 0x10000 + 0xF400 + 0x200, which is U+1F600; len then
    // covers both references.
    if (value >= 0xD800 && value <= 0xDBFF && pos + len < text.size() && text[pos + len] == '&' &&
        DecodeReference(text, pos + len, low, lowLen) && low >= 0xDC00 && low <= 0xDFFF) {
        ch = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        len += lowLen;
        return true;
    }
    ch = rtl::IsXmlChar(value) ? value : kReplacement;
    return true;
}

// Raw text of a body: CR LF and tab fold to a space, references and
// entities are decoded, and a character XML does not allow, as a byte or
// as a reference, gives U+FFFD; every character goes to Char, the text at
// each byte of 0x80 and above to High, which answers where the text goes on.
template <class OnChar, class OnHigh>
void WalkText(std::string_view Raw, OnChar&& Char, OnHigh&& High) {
    size_t i = 0;
    while (i < Raw.size()) {
        const char c = Raw[i];
        char32_t ch = 0;
        size_t len = 0;
        // An ampersand that starts no known reference falls through to the ASCII branch and stays
        // as a plain character, with the text after it read as usual.
        if (c == '&' && DecodeCharacter(Raw, i, ch, len)) {
            Char(ch);
            i += len;
        } else if (c == '\t') {
            Char(' ');
            ++i;
        } else if (c == '\r' && i + 1 < Raw.size() && Raw[i + 1] == '\n') {
            // Only the pair folds; a CR or LF standing alone passes through the ASCII branch
            // unchanged.
            Char(' ');
            i += 2;
        } else if (static_cast<uint8_t>(c) < 0x80) {
            Char(rtl::IsXmlChar(static_cast<uint8_t>(c)) ? static_cast<char32_t>(c) : kReplacement);
            ++i;
        } else {
            // High has to return a position after i, or the loop would not end.
            i = High(i);
        }
    }
}

} // namespace

std::optional<TRPXMLEncoding> TRPXMLEncoding::FromName(std::string_view Name) {
    const std::string name = LowerAscii(Name);
    if (name == "utf-8" || name == "utf8") return UTF8();
    int32_t cp = 0;
    auto numberAfter = [&](std::string_view prefix) {
        // The prefix has to be followed by nothing but a number, and cp is set only when both
        // parts match.
        if (name.rfind(prefix, 0) != 0) return false;
        uint32_t n = 0;
        if (!ParseNumber(std::string_view(name).substr(prefix.size()), 10, n)) return false;
        cp = static_cast<int32_t>(n);
        return true;
    };
    // The body is empty because the test itself has already set cp.
    if (numberAfter("windows-") || numberAfter("cp") || numberAfter("x-cp")) {
    } else if (numberAfter("iso-8859-") || numberAfter("iso8859-")) {
        // iso-8859-2 becomes 28592. A part that IsSingleByteCodePage does not list, such as 15,
        // finds no table and gives nullopt.
        cp += 28590;
    } else if (name == "us-ascii" || name == "ascii") {
        cp = 20127;
    } else if (name == "koi8-r") {
        cp = 20866;
    } else if (name == "koi8-u") {
        cp = 21866;
    }
    if (const Table* table = cp ? TableFor(cp) : nullptr) return TRPXMLEncoding(table, cp);
    return std::nullopt;
}

// Unlike FromName it does not report an unknown page but falls back to the ANSI page, which 0 also
// stands for.
TRPXMLEncoding TRPXMLEncoding::ForCodePage(int32_t CodePage) {
    if (CodePage == rtl::CP_UTF8) return UTF8();
    const int32_t cp = CodePage == 0 ? rtl::CP_ANSI : CodePage;
    if (const Table* table = TableFor(cp)) return TRPXMLEncoding(table, cp);
    return TRPXMLEncoding(TableFor(rtl::CP_ANSI), rtl::CP_ANSI);
}

TRPXMLEncoding TRPXMLEncoding::UTF8() {
    return TRPXMLEncoding(nullptr, rtl::CP_UTF8);
}

char16_t TRPXMLEncoding::ToUnicode(uint8_t Byte) const {
    return table_ ? table_->toUnicode[Byte] : Byte;
}

int32_t TRPXMLEncoding::FromUnicode(char32_t Ch) const {
    // Characters above U+FFFF have no byte in these pages and would index beyond the table.
    // Without a table the answer is -1 for every character, so it says nothing about UTF-8.
    if (!table_ || Ch > 0xFFFF) return -1;
    return table_->fromUnicode[Ch];
}

// U+20AC takes the three-byte form E2 82 AC. The value is not checked, so surrogates and numbers
// above U+10FFFF have to be replaced before the call.
void RPXMLAppendUTF8(std::string& Out, char32_t c) {
    if (c < 0x80) {
        Out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Pos has to lie inside the text. Every malformed case moves on by one byte and gives U+FFFD, so
// reading picks up again at the next valid start and a caller's loop always advances.
char32_t RPXMLNextUTF8(std::string_view Text, size_t& Pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(Text[i]); };
    const uint8_t b0 = byte(Pos);
    if (b0 < 0x80) {
        ++Pos;
        return b0;
    }
    int extra = 0;
    // The smallest value each length may encode. Overlong forms fall below it: C0 80 decodes to 0,
    // less than 0x80, and is rejected.
    char32_t c = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0)
        extra = 1, c = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        extra = 2, c = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        extra = 3, c = b0 & 0x07, min = 0x10000;
    else {
        ++Pos;
        return kReplacement;
    }
    // The last byte of the sequence has to exist before any of them is read.
    if (Pos + extra >= Text.size()) {
        ++Pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((byte(Pos + i) & 0xC0) != 0x80) {
            ++Pos;
            return kReplacement;
        }
        c = (c << 6) | (byte(Pos + i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++Pos;
        return kReplacement;
    }
    Pos += extra + 1;
    return c;
}

void RPXMLDecodeText(std::string_view Raw, const TRPXMLEncoding& Encoding, std::string& Out) {
    Out.reserve(Out.size() + Raw.size());
    WalkText(
        Raw, [&](char32_t ch) { RPXMLAppendUTF8(Out, ch); },
        [&](size_t i) {
            if (!Encoding.IsUTF8()) {
                RPXMLAppendUTF8(Out, Encoding.ToUnicode(static_cast<uint8_t>(Raw[i])));
                return i + 1;
            }
            // RPXMLNextUTF8 moves i, so the start is kept to copy a valid sequence as it stands
            // instead of encoding it again.
            const size_t start = i;
            const char32_t ch = RPXMLNextUTF8(Raw, i);
            if (ch == kReplacement || !rtl::IsXmlChar(ch))
                RPXMLAppendUTF8(Out, kReplacement);
            else
                Out.append(Raw.substr(start, i - start));
            return i;
        });
}

// The result stays in the code page: bytes from 0x80 up are already in it and pass unchanged, and
// only references need converting. In page 1252 a reference to 8364 becomes byte 0x80.
void RPXMLDecodeTextBytes(std::string_view Raw, int32_t CodePage, std::string& Out) {
    const TRPXMLEncoding encoding = TRPXMLEncoding::ForCodePage(CodePage);
    Out.reserve(Out.size() + Raw.size());
    WalkText(
        Raw,
        [&](char32_t ch) {
            // ASCII skips the table; another character without a byte in the page becomes a
            // question mark.
            const int32_t b = ch < 0x80 ? static_cast<int32_t>(ch) : encoding.FromUnicode(ch);
            Out.push_back(b >= 0 ? static_cast<char>(b) : '?');
        },
        [&](size_t i) {
            Out.push_back(Raw[i]);
            return i + 1;
        });
}

std::string RPXMLUTF8ToCodePage(std::string_view Text, int32_t CodePage) {
    // Pure ASCII reads the same in these pages, so no table is fetched for it.
    if (std::all_of(Text.begin(), Text.end(),
                    [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
        return std::string(Text);
    const TRPXMLEncoding encoding = TRPXMLEncoding::ForCodePage(CodePage);
    if (encoding.IsUTF8()) return std::string(Text);
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        // RPXMLNextUTF8 advances i, which is why the loop has no step of its own. A malformed byte
        // arrives as U+FFFD and is looked up like any other character.
        const int32_t b = encoding.FromUnicode(RPXMLNextUTF8(Text, i));
        out.push_back(b >= 0 ? static_cast<char>(b) : '?');
    }
    return out;
}

std::string RPXMLCodePageToUTF8(std::string_view Text, int32_t CodePage) {
    const TRPXMLEncoding encoding = TRPXMLEncoding::ForCodePage(CodePage);
    if (encoding.IsUTF8()) return std::string(Text);
    std::string out;
    // Only a lower bound, since one byte can turn into up to three in UTF-8.
    out.reserve(Text.size());
    for (char c : Text)
        RPXMLAppendUTF8(out, encoding.ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

void RPXMLEscapeChar(char32_t c, bool InAttribute, const TRPXMLEncoding& Encoding,
                     std::string& Out) {
    auto reference = [&] {
        // Room enough for the ten digits of the largest 32-bit number.
        char buffer[16];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(c));
        (void)ec;
        Out += "&#";
        Out.append(buffer, end);
        Out.push_back(';');
    };
    switch (c) {
    case '&':
        Out += "&amp;";
        return;
    case '<':
        Out += "&lt;";
        return;
    case '>':
        Out += "&gt;";
        return;
    case '"':
        if (InAttribute) {
            Out += "&quot;";
            return;
        }
        break;
    // As plain characters these could come back changed: WalkText turns a tab or a CR LF pair into
    // a space, while a reference decodes to the exact character.
    case '\t':
    case '\n':
    case '\r':
        reference();
        return;
    default:
        break;
    }
    // Has to come before the ASCII test, which would otherwise write control characters such as
    // U+0001 as they are.
    if (!rtl::IsXmlChar(c)) {
        // XML allows neither the character nor a reference to it.
        Out.push_back('?');
    } else if (c < 0x7F) {
        Out.push_back(static_cast<char>(c));
    } else if (c <= 0x9F) {
        reference(); // DEL and the C1 controls, which code pages leave undefined
    } else if (Encoding.IsUTF8()) {
        RPXMLAppendUTF8(Out, c);
    } else if (const int32_t b = Encoding.FromUnicode(c); b >= 0) {
        Out.push_back(static_cast<char>(b));
    } else {
        // No byte exists, but the number keeps the character: U+4E2D in page 1252 goes out as a
        // reference to 20013.
        reference();
    }
}

} // namespace richtext
