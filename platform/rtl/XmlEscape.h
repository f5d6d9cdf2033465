// Escaping of text written into XML by hand: content and attribute values
// with their entities, and CDATA sections that no text can end early. One
// place for the rules, so every writer of markup reads back the same way.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Whether XML 1.0 allows the character at all: the others (most controls,
// surrogates, U+FFFE and U+FFFF) cannot be written even as references.
bool IsXmlChar(char32_t C);

// & < > " as their entities, every other byte as it is: safe as element
// content and inside a double-quoted attribute.
void AppendXmlEscaped(std::string& Out, std::string_view Text);
// The entity AppendXmlEscaped writes for C; empty for a byte written as it is.
std::string_view XmlEntity(char C);
std::string XmlEscaped(std::string_view Text);

// ` name="value"`: & < " as their entities, and TAB, LF and CR as character
// references so that attribute normalisation leaves them what they are.
std::string XmlAttribute(std::string_view Name, std::string_view Value);

// The text in CDATA sections: a "]]>" inside is split after its "]]" across
// two sections, so that it cannot end a section early.
std::string XmlCData(std::string_view Text);

} // namespace rtl
