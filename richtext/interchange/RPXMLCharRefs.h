// A stream that passes HTML on to another stream and, for XHTML, makes
// what passes readable by every XML reader. The named character references
// of HTML ("&nbsp;", "&alpha;", ...) become numeric ones ("&#160;"): XML
// knows only its five own names, and the page carries no DTD. A character
// XML forbids even as a reference (a control byte, a reference to one, and
// in UTF-8 a surrogate, U+FFFE or U+FFFF) becomes U+FFFD. A byte that the
// page's single-byte code page leaves undefined, which decoders refuse,
// becomes a reference to the character this system reads it as. Names it
// does not know, and the five of XML, pass unchanged.
#pragma once

#include "platform/rtl/Streams.h"

#include <bitset>
#include <string>

namespace richtext {

class TRPXMLCharRefFilter : public rtl::TStream {
public:
    // With Convert False every byte passes as it is. CodePage is the one
    // the page declares (CP_UTF8 for UTF-8).
    TRPXMLCharRefFilter(rtl::TStream& Target, bool Convert, int32_t CodePage);
    ~TRPXMLCharRefFilter() override;

    int32_t Write(const void* Buffer, int32_t Count) override;
    // Writes what is held back (a reference not yet ended).
    void Flush();

    // Not readable; the position is what was written.
    int32_t Read(void*, int32_t) override { return 0; }
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override;
    void SetSize(int64_t) override {}

private:
    // The byte C when nothing is held back.
    void Start(char C, std::string& Out);
    // Whether C continues what is held back; what C ends, or what it does
    // not continue, goes to Out.
    bool Continue(char C, std::string& Out);
    bool ContinueReference(char C, std::string& Out);
    bool ContinueUTF8(char C, std::string& Out);

    rtl::TStream& target_;
    bool convert_;
    bool utf8_;
    std::bitset<256> undefined_; // bytes of a single-byte page without a character
    int64_t written_ = 0;
    // The "&..." of a reference whose end has not come yet, or the start of
    // a UTF-8 sequence that may be a character XML forbids.
    std::string pending_;
};

// The code point of an HTML character reference name; 0 when unknown.
char32_t RPHTMLEntityCodePoint(std::string_view Name);

} // namespace richtext
