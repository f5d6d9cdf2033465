// Feeds arbitrary bytes, behind the signature, to the binary reader, from
// a string and from a stream: both must end in the same document or the
// same error. Whatever loads must save to a binary form that loads and
// saves to the same bytes again; bad data ends in the library's exception.
#include "xml/XmlCore.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The load's error, or the document in the binary form.
template <class TLoad> std::string Outcome(const xml::IXmlDocumentPtr& doc, TLoad load) {
    try {
        load();
        return doc->GetBinaryXml();
    } catch (const rtl::Exception& e) {
        return "error: " + e.Message;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0; // a stream of the signature alone is no binary form
    std::string binary(xml::XmlBinarySignature);
    binary.append(reinterpret_cast<const char*>(data), size);
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    std::string saved = Outcome(doc, [&] { doc->LoadFromString(binary); });
    xml::IXmlDocumentPtr streamed = xml::MakeXmlDocument();
    std::string fromStream = Outcome(streamed, [&] {
        rtl::TMemoryStream stream(binary);
        streamed->LoadFromStream(stream);
    });
    if (fromStream != saved) std::abort();
    if (saved.starts_with("error: ")) return 0;
    try {
        doc->GetXml(); // may refuse what text cannot hold, nothing worse
    } catch (const rtl::Exception&) {
    }
    xml::IXmlDocumentPtr again = xml::MakeXmlDocument();
    again->LoadFromString(saved);
    if (again->GetBinaryXml() != saved) std::abort();
    return 0;
}
