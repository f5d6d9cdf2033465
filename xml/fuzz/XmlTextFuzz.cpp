// Feeds arbitrary bytes to the text parser, once from a string and once
// from a stream read in blocks of a few bytes: both must end in the same
// tree, or in the same error with the same partial tree. Whatever loads
// must write back as text that loads to the same text again, or be refused
// by the writer; anything else the library does with bad input is its own
// exception. The first byte chooses the layout, the block size and whether
// the name table has one bucket only (every name in one long bucket).
#include "xml/XmlCore.h"
#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The tree as compact text, or the writer's refusal.
std::string Written(const xml::IXmlDocumentPtr& doc) {
    bool keep = doc->GetKeepWhitespace();
    doc->SetKeepWhitespace(true);
    std::string text;
    try {
        text = doc->GetXml();
    } catch (const rtl::Exception& e) {
        text = "refused: " + e.Message;
    }
    doc->SetKeepWhitespace(keep);
    return text;
}

// The load's error, if any, and the tree it left.
template <class TLoad> std::string Outcome(const xml::IXmlDocumentPtr& doc, TLoad load) {
    std::string error;
    try {
        load();
    } catch (const rtl::Exception& e) {
        error = e.Message;
    }
    return error + "\n" + Written(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (text.starts_with(xml::XmlBinarySignature)) return 0; // the binary reader's target
    const bool keepWhitespace = options & 1;
    const int32_t blockSize = 1 + (options >> 1 & 15);
    rtl::TIntfPtr<xml::TXmlNameTable> names(
        new xml::TXmlNameTable(options & 0x20 ? 1 : xml::XmlNameTableBuckets));

    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument({}, {}, {}, names.Get());
    doc->SetKeepWhitespace(keepWhitespace);
    std::string fromString = Outcome(doc, [&] { doc->LoadFromString(text); });

    xml::IXmlDocumentPtr streamed = xml::MakeXmlDocument({}, {}, {}, names.Get());
    streamed->SetKeepWhitespace(keepWhitespace);
    std::string fromStream = Outcome(streamed, [&] {
        rtl::TMemoryStream stream(text);
        xml::TXmlStmSource source(stream, blockSize);
        xml::ParseNodes(*static_cast<xml::TXmlNode*>(streamed->GetObject()), source, *names,
                        keepWhitespace);
    });
    if (fromStream != fromString) std::abort();

    if (!fromString.starts_with('\n')) return 0; // the load failed
    std::string written;
    try {
        written = doc->GetXml();
    } catch (const rtl::Exception&) {
        return 0;
    }
    if (!keepWhitespace) return 0; // the indented layout adds its line breaks to mixed content
    xml::IXmlDocumentPtr again = xml::MakeXmlDocument({}, {}, {}, names.Get());
    again->SetKeepWhitespace(true);
    again->LoadFromString(written);
    if (again->GetXml() != written) std::abort();
    return 0;
}
