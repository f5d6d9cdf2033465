// Feeds arbitrary bytes, behind the signature, to the binary reader.
// Whatever loads must save to a binary form that loads and saves to the
// same bytes again; bad data ends in the library's exception.
#include "xml/XmlCore.h"

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string binary(xml::XmlBinarySignature);
    binary.append(reinterpret_cast<const char*>(data), size);
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    std::string saved;
    try {
        doc->LoadFromString(binary);
        saved = doc->GetBinaryXml();
    } catch (const rtl::Exception&) {
        return 0;
    }
    try {
        doc->GetXml(); // may refuse what text cannot hold, nothing worse
    } catch (const rtl::Exception&) {
    }
    xml::IXmlDocumentPtr again = xml::MakeXmlDocument();
    again->LoadFromString(saved);
    if (again->GetBinaryXml() != saved) std::abort();
    return 0;
}
