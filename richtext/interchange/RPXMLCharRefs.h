// A stream that passes HTML on to another stream and, when asked, turns
// the named character references of HTML ("&nbsp;", "&alpha;", ...) into
// numeric ones ("&#160;"): XML knows only its five own names, so an XHTML
// page that carries no DTD is well-formed only with numeric references.
// Names it does not know, and the five of XML, pass unchanged.
#pragma once

#include "platform/rtl/Streams.h"

#include <string>

namespace richtext {

class TRPXMLCharRefFilter : public rtl::TStream {
public:
    // With Convert False every byte passes as it is.
    TRPXMLCharRefFilter(rtl::TStream& Target, bool Convert);
    ~TRPXMLCharRefFilter() override;

    int32_t Write(const void* Buffer, int32_t Count) override;
    // Writes what is held back (a reference not yet ended).
    void Flush();

    // Not readable; the position is what was written.
    int32_t Read(void*, int32_t) override { return 0; }
    int64_t Seek(int64_t Offset, rtl::TSeekOrigin Origin) override;
    void SetSize(int64_t) override {}

private:
    rtl::TStream& target_;
    bool convert_;
    int64_t written_ = 0;
    // The "&..." of a reference whose end has not come yet.
    std::string pending_;
};

// The code point of an HTML character reference name; 0 when unknown.
char32_t RPHTMLEntityCodePoint(std::string_view Name);

} // namespace richtext
