// The binary form of a document: the signature, an option word, the name
// table, then the document's attributes and nodes with their values kept
// as typed variants. Little-endian; counts, lengths, ids and variant types
// are compact integers. The reader checks every stored count, id and index
// against the bytes that remain and raises the library's read error for
// data that cannot be right.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

class TXmlDocument;

std::string DocumentToBinary(TXmlDocument& document, int32_t options);
void WriteDocumentBinary(TXmlDocument& document, rtl::TStream& stream, int32_t options);

// Loads into an emptied document, which gets a name table of its own.
// From a string that begins with the signature, or from a stream whose
// signature has been read already.
void ReadDocumentBinary(TXmlDocument& document, std::string_view data);
void ReadDocumentBinary(TXmlDocument& document, rtl::TStream& stream);

} // namespace xml
