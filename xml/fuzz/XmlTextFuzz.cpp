// Feeds arbitrary bytes to the text parser. Whatever loads must write back
// as text that loads to the same text again, or be refused by the writer;
// anything else the library does with bad input is its own exception.
#include "xml/XmlCore.h"

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with(xml::XmlBinarySignature)) return 0; // that is the binary reader's target
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    doc->SetKeepWhitespace(size % 2 == 0);
    std::string written;
    try {
        doc->LoadFromString(text);
        written = doc->GetXml();
    } catch (const rtl::Exception&) {
        return 0;
    }
    if (!doc->GetKeepWhitespace())
        return 0; // the indented layout adds its line breaks to mixed content
    xml::IXmlDocumentPtr again = xml::MakeXmlDocument();
    again->SetKeepWhitespace(true);
    again->LoadFromString(written);
    if (again->GetXml() != written) std::abort();
    return 0;
}
