// Documents: making them, their factory operations, loading and saving.
#include "xml/XmlBinary.h"
#include "xml/XmlMemory.h"
#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"

namespace xml {

void TXmlDocument::Clear() {
    RemoveAllChildren();
    RemoveAllAttrs();
}

// Unlike Clear, this leaves the document's own attributes in place. Version "1.0" with an empty
// encoding gives the data version="1.0" encoding="..." with XmlDefaultEncoding between the last
// quotes.
IXmlElementPtr TXmlDocument::NewDocumentByID(std::string_view version, std::string_view encoding,
                                             int32_t rootNameID) {
    RemoveAllChildren();
    std::string data = "version=\"" + std::string(version) + "\" encoding=\"" +
                       std::string(encoding.empty() ? XmlDefaultEncoding : encoding) + "\"";
    InsertChild(0, new TXmlProcessingInstruction(NameTable.Get(), NameTable->XmlID, data));
    return AppendElementByID(rootNameID);
}

IXmlElementPtr TXmlDocument::NewDocument(std::string_view version, std::string_view encoding,
                                         std::string_view rootName) {
    return NewDocumentByID(version, encoding, ID(rootName));
}

// The element is returned unattached, for the caller to insert. nameID must come from this
// document's NameTable, the table the element is made with.
IXmlElementPtr TXmlDocument::CreateElementByID(int32_t nameID) {
    return new TXmlElement(NameTable.Get(), nameID);
}

IXmlElementPtr TXmlDocument::CreateElement(std::string_view name) {
    return CreateElementByID(ID(name));
}

IXmlNodePtr TXmlDocument::CreateText(std::string_view text) {
    return new TXmlText(NameTable.Get(), text);
}

IXmlNodePtr TXmlDocument::CreateCDATASection(std::string_view text) {
    return new TXmlCDATASection(NameTable.Get(), text);
}

IXmlNodePtr TXmlDocument::CreateComment(std::string_view text) {
    return new TXmlComment(NameTable.Get(), text);
}

IXmlNodePtr TXmlDocument::CreateProcessingInstruction(std::string_view target,
                                                      std::string_view data) {
    return CreateProcessingInstructionByID(ID(target), data);
}

IXmlNodePtr TXmlDocument::CreateProcessingInstructionByID(int32_t targetID, std::string_view data) {
    return new TXmlProcessingInstruction(NameTable.Get(), targetID, data);
}

std::string TXmlDocument::GetBinaryXml() {
    return DocumentToBinary(*this, 0);
}

// The signature is tested before Clear because the binary path clears for itself. Either way the
// old content is gone before reading starts, so a load that fails does not bring it back.
void TXmlDocument::LoadFromString(const std::string& text) {
    if (text.starts_with(XmlBinarySignature)) return LoadBinaryFromString(text);
    Clear();
    // What the parser allocates through XmlAllocate is carved from this arena's blocks. The tree
    // outlives the arena, whose destructor gives up only its own count on the block.
    TXmlLoadArena arena;
    TXmlStrSource source(text);
    ParseNodes(*this, source, *NameTable, KeepWhitespace);
}

void TXmlDocument::LoadBinaryFromString(const std::string& data) {
    Clear();
    TXmlLoadArena arena;
    ReadDocumentBinary(*this, data);
}

void TXmlDocument::LoadFromStream(rtl::TStream& stream) {
    Clear();
    TXmlLoadArena arena;
    const auto signatureSize = static_cast<int32_t>(XmlBinarySignature.size());
    // Reading starts at the stream's current position. A stream with no more bytes left than the
    // signature takes is parsed as text, so ReadBuffer is never asked for more than remains.
    if (stream.GetSize() - stream.GetPosition() > signatureSize) {
        std::string head(signatureSize, '\0');
        stream.ReadBuffer(head.data(), signatureSize);
        // The stream already stands past the signature here, whereas LoadBinaryFromString hands
        // over data that still begins with it.
        if (head == XmlBinarySignature) return ReadDocumentBinary(*this, stream);
        // Steps back over the bytes just tested, so that the text parser sees them too.
        stream.Seek(-signatureSize, rtl::TSeekOrigin::soCurrent);
    }
    TXmlStmSource source(stream, XmlStreamBufferSize);
    ParseNodes(*this, source, *NameTable, KeepWhitespace);
}

void TXmlDocument::LoadFromFile(const std::string& fileName) {
    // Opened before LoadFromStream clears anything: an exception from opening leaves the present
    // content in place.
    rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TXmlDocument::LoadFromResource(std::string_view, std::string_view) {
    // No program resources exist on this platform: every resource is missing.
}

void TXmlDocument::SaveToStream(rtl::TStream& stream) {
    stream.WriteString(GetXml());
}

void TXmlDocument::SaveToFile(const std::string& fileName) {
    rtl::TFileStream stream(fileName, rtl::fmCreate);
    SaveToStream(stream);
}

void TXmlDocument::SaveBinaryToStream(rtl::TStream& stream, int32_t options) {
    WriteDocumentBinary(*this, stream, options);
}

void TXmlDocument::SaveBinaryToFile(const std::string& fileName, int32_t options) {
    rtl::TFileStream stream(fileName, rtl::fmCreate);
    SaveBinaryToStream(stream, options);
}

IXmlDocumentPtr MakeXmlDocument(std::string_view rootName, std::string_view version,
                                std::string_view encoding, const IXmlNameTablePtr& nameTable) {
    // A table passed in must really be a TXmlNameTable, as the cast is unchecked. Without one,
    // documents share a single table and so its name ids.
    TXmlNameTable* table =
        nameTable ? static_cast<TXmlNameTable*>(nameTable->GetObject()) : &SharedNameTable();
    // Held by a counted pointer before NewDocument runs, so an exception there still releases the
    // document.
    rtl::TIntfPtr<TXmlDocument> document(new TXmlDocument(table));
    // An empty root name gives a document without declaration or root; version and encoding are
    // then ignored.
    if (!rootName.empty()) document->NewDocument(version, encoding, rootName);
    return document;
}

} // namespace xml
