/*
 * Converts text between code pages, UTF-8 and UTF-16, and builds case mapping, comparison,
 * character classes and truncation on those conversions. A single-byte code page is decoded once
 * through iconv into a cached table, while multi-byte text opens a converter for each call. UTF-16
 * is the form in the middle: bytes are widened, handled unit by unit with ICU, and narrowed again,
 * with "?" for characters the target lacks. Both caches fill under their own lock and never drop
 * or change a finished entry, so callers can go on using a table after the lock is released.
 */
#include "CodePage.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/uchar.h>

namespace rtl {
namespace {

std::string IconvName(int codePage) {
    switch (codePage) {
    case CP_UTF8:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28595:
        return "ISO-8859-5";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 874:
        return "CP874";
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    case 10029:
        return "MAC-CENTRALEUROPE";
    default:
        // Any other number gets a name by pattern, such as 1252 to "CP1252"; whether that code
        // page exists is left to iconv_open.
        return "CP" + std::to_string(codePage);
    }
}

// One byte -> UTF-16 table per single-byte code page; multi-byte code pages
// (the Far East ones, UTF-8) go through iconv for every call.
struct SingleByteTable {
    std::array<char16_t, 256> toUnicode{};
    // Tells real characters from the undefined bytes, which toUnicode fills with their own value.
    std::bitset<256> defined;
    std::map<char16_t, unsigned char> fromUnicode;
};

// A multi-byte code page has to be listed here; otherwise TableFor would decode its bytes one at a
// time and lose the characters made of several.
bool IsMultiByte(int codePage) {
    return codePage == CP_UTF8 || codePage == 932 || codePage == 936 || codePage == 949 ||
           codePage == 950 || codePage == 1361;
}

std::u16string IconvToUtf16(std::string_view text, const std::string& from);
std::string IconvFromUtf16(std::u16string_view text, const std::string& to);

const SingleByteTable* TableFor(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard guard(lock);
    auto it = tables.find(codePage);
    // May be null: a code page that iconv doesn't know is remembered as well, so it isn't tried
    // again.
    if (it != tables.end()) return it->second.get();
    std::unique_ptr<SingleByteTable> table;
    iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        table = std::make_unique<SingleByteTable>();
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[8];
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Back to the initial state, so that nothing left from the previous byte affects this
            // one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
            // Decoders that combine a letter with a following accent (1255,
            // 1258) hold the letter back until they are flushed.
            if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &outp, &outLeft);
            char16_t u = static_cast<char16_t>(b); // undefined bytes map to themselves
            // Counts as defined only if exactly one UTF-16 unit came out, which leaves 6 of the 8
            // bytes. In code page 1252 the byte 0x80 yields AC 20, put together as 0x20AC, the
            // euro sign.
            if (r != static_cast<size_t>(-1) && outLeft == sizeof out - 2) {
                u = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                          (static_cast<unsigned char>(out[1]) << 8));
                table->defined.set(static_cast<size_t>(b));
            }
            table->toUnicode[b] = u;
        }
        iconv_close(cd);
        // The first byte that maps to a character wins, so round trips of
        // defined bytes are exact.
        for (int b = 255; b >= 0; --b)
            table->fromUnicode[table->toUnicode[b]] = static_cast<unsigned char>(b);
    }
    return (tables[codePage] = std::move(table)).get();
}

std::u16string IconvToUtf16(std::string_view text, const std::string& from) {
    std::u16string result;
    iconv_t cd = iconv_open("UTF-16LE", from.c_str());
    // A name iconv doesn't know gives an empty result, the same as empty text does.
    if (cd == reinterpret_cast<iconv_t>(-1)) return result;
    char* inp = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    // The size is no limit on the text: when the buffer fills up, iconv reports E2BIG and the loop
    // goes on with the buffer emptied. The extra 8 bytes leave room for a whole character even in
    // very short texts.
    std::string out(text.size() * 4 + 8, '\0');
    while (inLeft > 0) {
        char* outp = out.data();
        size_t outLeft = out.size();
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        size_t produced = out.size() - outLeft;
        for (size_t i = 0; i + 1 < produced; i += 2)
            result.push_back(static_cast<char16_t>(static_cast<unsigned char>(out[i]) |
                                                   (static_cast<unsigned char>(out[i + 1]) << 8)));
        // What was decoded before the bad byte is already in the result. The UTF-8 bytes 41 FF 42
        // give "A", then "?" for FF, then "B" after the restart.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: one "?" per bad byte.
            result.push_back(u'?');
            ++inp;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return result;
}

std::string IconvFromUtf16(std::u16string_view text, const std::string& to) {
    std::string result;
    iconv_t cd = iconv_open(to.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return result;
    std::string in;
    in.reserve(text.size() * 2);
    // Split by hand, low byte first, to match the "UTF-16LE" named above on any host.
    for (char16_t c : text) {
        in.push_back(static_cast<char>(c & 0xFF));
        in.push_back(static_cast<char>(c >> 8));
    }
    char* inp = in.data();
    size_t inLeft = in.size();
    std::string out(text.size() * 4 + 8, '\0');
    while (inLeft > 0) {
        char* outp = out.data();
        size_t outLeft = out.size();
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        result.append(out.data(), out.size() - outLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Not representable (or a lone surrogate): "?" for the character.
            result.push_back('?');
            // Counted in bytes, not units: 2 for a single unit, 4 for a surrogate pair, so that an
            // emoji written to code page 932 leaves one "?" and not two.
            size_t skip = 2;
            char16_t c = static_cast<char16_t>(static_cast<unsigned char>(inp[0]) |
                                               (static_cast<unsigned char>(inp[1]) << 8));
            if (c >= 0xD800 && c <= 0xDBFF && inLeft >= 4) skip = 4;
            inp += skip;
            inLeft -= std::min(skip, inLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return result;
}

} // namespace

bool IsCodePageSupported(int codePage) {
    if (IsMultiByte(codePage)) {
        iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return false;
        iconv_close(cd);
        return true;
    }
    // For a single-byte code page the check builds the table, which later conversions then find
    // ready.
    return TableFor(codePage) != nullptr;
}

std::u16string AnsiToUnicode(std::string_view text, int codePage) {
    if (IsMultiByte(codePage)) return IconvToUtf16(text, IconvName(codePage));
    const SingleByteTable* table = TableFor(codePage);
    // An unknown single-byte code page is read as CP_ANSI, so CP_ANSI itself must be one that
    // iconv knows.
    if (!table) table = TableFor(CP_ANSI);
    // One unit per byte, so positions in text and result agree; CharClasses relies on this to
    // index by byte value.
    std::u16string result(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        result[i] = table->toUnicode[static_cast<unsigned char>(text[i])];
    return result;
}

bool IsDefinedByte(unsigned char byte, int codePage) {
    // A single byte of a multi-byte code page can't be judged without its neighbours, so it
    // passes; so does any byte of an unknown code page.
    if (IsMultiByte(codePage)) return true;
    const SingleByteTable* table = TableFor(codePage);
    return !table || table->defined.test(byte);
}

std::string UnicodeToAnsi(std::u16string_view text, int codePage) {
    if (IsMultiByte(codePage)) return IconvFromUtf16(text, IconvName(codePage));
    const SingleByteTable* table = TableFor(codePage);
    if (!table) table = TableFor(CP_ANSI);
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // Undefined bytes are in this map too: if 0x81 has no character, AnsiToUnicode makes it
        // U+0081 and it comes back here as 0x81.
        auto it = table->fromUnicode.find(c);
        if (it != table->fromUnicode.end()) {
            result.push_back(static_cast<char>(it->second));
            continue;
        }
        result.push_back('?');
        // A surrogate pair is one character: one "?".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    return IconvFromUtf16(text, "UTF-8");
}
std::u16string Utf8ToUtf16(std::string_view text) {
    return IconvToUtf16(text, "UTF-8");
}

std::string AnsiToUtf8(std::string_view text, int codePage) {
    return Utf16ToUtf8(AnsiToUnicode(text, codePage));
}
std::string Utf8ToAnsi(std::string_view text, int codePage) {
    return UnicodeToAnsi(Utf8ToUtf16(text), codePage);
}

std::string_view AnsiTruncate(std::string_view text, size_t maxBytes, int codePage) {
    // In a single-byte code page every cut falls between characters. The result is a view into
    // text and lives no longer than text does.
    if (text.size() <= maxBytes || !IsMultiByte(codePage)) return text.substr(0, maxBytes);
    iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return text.substr(0, maxBytes);
    // Walk whole characters: the shortest run of bytes from pos that decodes
    // completely is one character.
    size_t pos = 0;
    // This ends because text is longer than maxBytes and every round moves on by at least one
    // byte. Cutting the UTF-8 bytes 61 C3 A9 to 2 takes 61, then finds that C3 A9 would reach 3,
    // and returns just the "a".
    for (;;) {
        // Stays 1 for an invalid byte or a sequence cut off by the end of the text, in step with
        // the one "?" per bad byte in IconvToUtf16.
        size_t length = 1;
        for (size_t n = 1; n <= 4 && pos + n <= text.size(); ++n) {
            char* inp = const_cast<char*>(text.data() + pos);
            size_t inLeft = n;
            char out[8];
            char* outp = out;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) {
                length = n;
                break;
            }
            if (errno != EINVAL) // invalid, not merely incomplete
                break;
        }
        if (pos + length > maxBytes) break;
        pos += length;
    }
    iconv_close(cd);
    return text.substr(0, pos);
}

const TCharClassTable& CharClasses(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<TCharClassTable>> tables;
    std::lock_guard guard(lock);
    auto& table = tables[codePage];
    if (!table) {
        table = std::make_unique<TCharClassTable>();
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        // For multi-byte code pages only the 128 ASCII values are classified. The resize below
        // fills the rest with zeros, so bytes from 0x80 up are neither letters nor digits there.
        std::u16string u = IsMultiByte(codePage) ? std::u16string(all.begin(), all.begin() + 128)
                                                 : AnsiToUnicode(all, codePage);
        u.resize(256, u'\0');
        for (int b = 0; b < 256; ++b) {
            table->alpha[b] = u_isalpha(u[b]);
            table->alnum[b] = u_isalnum(u[b]);
        }
    }
    return *table;
}

namespace {
// Maps one unit to one unit and so keeps the length: the German sharp s stays as it is and doesn't
// become "SS". Surrogates have no case partner and pass unchanged.
void MapUnits(std::u16string& u, bool upper) {
    for (char16_t& c : u) {
        const UChar32 mapped = upper ? u_toupper(c) : u_tolower(c);
        // A partner outside the basic plane would change the length.
        if (mapped <= 0xFFFF) c = static_cast<char16_t>(mapped);
    }
}

std::string MapCase(std::string_view text, int codePage, bool upper) {
    std::u16string u = AnsiToUnicode(text, codePage);
    MapUnits(u, upper);
    std::string result = UnicodeToAnsi(u, codePage);
    // A case partner outside the code page keeps the original byte.
    if (result.size() != text.size()) return std::string(text);
    // A "?" that the text didn't have marks a partner the code page lacks. In 1252 the micro sign
    // 0xB5 has the Greek capital Mu as its upper case, which 1252 can't hold, so 0xB5 stays. This
    // needs equal positions on both sides, hence the length test before it.
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == '?' && text[i] != '?') result[i] = text[i];
    return result;
}
} // namespace

std::string AnsiUpperCase(std::string_view text, int codePage) {
    return MapCase(text, codePage, true);
}
std::string AnsiLowerCase(std::string_view text, int codePage) {
    return MapCase(text, codePage, false);
}

std::u16string WideUpperCase(std::u16string_view text) {
    std::u16string u(text);
    MapUnits(u, true);
    return u;
}

// The order is that of the case-folded UTF-16 units, not of a dictionary: the first difference
// decides, and otherwise the shorter text comes first. "abc" against "ABD" gives -1 because c is
// below d, and so does "ab" against "ABC".
int AnsiCompareText(std::string_view a, std::string_view b, int codePage) {
    std::u16string ua = AnsiToUnicode(a, codePage), ub = AnsiToUnicode(b, codePage);
    size_t n = std::min(ua.size(), ub.size());
    for (size_t i = 0; i < n; ++i) {
        UChar32 ca = u_foldCase(ua[i], U_FOLD_CASE_DEFAULT);
        UChar32 cb = u_foldCase(ub[i], U_FOLD_CASE_DEFAULT);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

namespace {
// Empty text counts as ASCII, so AnsiSameText settles two empty texts without any conversion.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool AnsiSameText(std::string_view a, std::string_view b, int codePage) {
    // Every code page maps the ASCII letters to themselves and any other
    // byte to one character, so ASCII names (of tables, fields and indexes,
    // looked up on every move) are equal exactly when their letters fold
    // alike. Their order may differ (a yen sign for the backslash), so only
    // the equality takes this way.
    if (IsAscii(a) && IsAscii(b))
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
    // Reached as soon as one side has a byte from 0x80 up; both texts are then converted in full.
    return AnsiCompareText(a, b, codePage) == 0;
}

} // namespace rtl
