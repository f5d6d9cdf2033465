// The character side of rich-text XML: the encodings a body may be in
// (UTF-8 or a single-byte code page), decoding raw element and attribute
// text with its entities and character references, and escaping values for
// output so that every character reads back unchanged: what the output
// encoding cannot hold becomes one character reference per code point, and
// characters XML forbids even as references become "?".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace richtext {

class TRPXMLEncoding {
public:
    // UTF-8, or the single-byte code page named ("windows-1250", "cp1250",
    // "iso-8859-2", "us-ascii", ...); none for names this system cannot
    // convert (multi-byte code pages among them).
    static std::optional<TRPXMLEncoding> FromName(std::string_view Name);
    // A single-byte code page (0: the ANSI code page); the ANSI code page
    // when this one cannot be converted.
    static TRPXMLEncoding ForCodePage(int32_t CodePage);
    static TRPXMLEncoding UTF8();

    bool IsUTF8() const { return table_ == nullptr; }
    int32_t CodePage() const { return codePage_; }
    // The character of a byte of a single-byte code page.
    char16_t ToUnicode(uint8_t Byte) const;
    // The byte of a character; -1 when the code page has none for it.
    int32_t FromUnicode(char32_t Ch) const;

    struct Table;

private:
    TRPXMLEncoding(const Table* table, int32_t codePage) : table_(table), codePage_(codePage) {}
    const Table* table_;
    int32_t codePage_;
};

// Appends the UTF-8 form of one code point.
void RPXMLAppendUTF8(std::string& Out, char32_t Ch);
// The next code point of UTF-8 text at Pos (advanced); a byte that starts
// no valid sequence gives U+FFFD and is stepped over alone.
char32_t RPXMLNextUTF8(std::string_view Text, size_t& Pos);

// Raw text of a body in Encoding, appended to Out as UTF-8: CR LF and tab
// fold to a space; "&lt;", "&gt;", "&amp;", "&apos;", "&quot;", "&#N;"
// and "&#xH;" are decoded (two references to a surrogate pair give its
// character; a lone surrogate and a character XML does not allow give
// U+FFFD); anything else after "&" stays as written.
void RPXMLDecodeText(std::string_view Raw, const TRPXMLEncoding& Encoding, std::string& Out);
// Raw text of an 8-bit body as 8-bit text of a code page, appended to Out:
// decoded as above, but every byte of 0x80 and above is kept as it is
// (a sender writes them in the code page of the text), and the characters
// of references become bytes of the code page ("?" for what it lacks).
void RPXMLDecodeTextBytes(std::string_view Raw, int32_t CodePage, std::string& Out);
// UTF-8 text as 8-bit text of a code page ("?" for what it cannot hold).
std::string RPXMLUTF8ToCodePage(std::string_view Text, int32_t CodePage);
std::string RPXMLCodePageToUTF8(std::string_view Text, int32_t CodePage);

// Escapes one code point of a value for output in Encoding.
void RPXMLEscapeChar(char32_t Ch, bool InAttribute, const TRPXMLEncoding& Encoding,
                     std::string& Out);

} // namespace richtext
