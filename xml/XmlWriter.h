// The text writer: a node and everything under it as XML text, compact
// when the owning document keeps whitespace, otherwise indented with one
// TAB per level and CR LF line breaks. It writes only what the parser
// reads back unchanged and raises for anything else.
#pragma once

#include <string>

namespace xml {

class TXmlNode;

std::string NodeXml(TXmlNode& node);

} // namespace xml
