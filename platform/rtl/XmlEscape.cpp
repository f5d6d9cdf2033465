/*
 * Turns plain text into XML content, attributes and CDATA. XmlEscaped fills a new string through
 * AppendXmlEscaped, which asks XmlEntity about each byte; XmlAttribute has its own table because
 * whitespace matters there. None of the writers calls IsXmlChar, so a caller that may hold
 * forbidden characters has to check them first.
 */
#include "platform/rtl/XmlEscape.h"

namespace rtl {

bool IsXmlChar(char32_t C) {
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) ||
           (C >= 0xE000 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0x10FFFF);
}

std::string_view XmlEntity(char C) {
    switch (C) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return {};
    }
}

void AppendXmlEscaped(std::string& Out, std::string_view Text) {
    size_t from = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        std::string_view entity = XmlEntity(Text[i]);
        if (entity.empty()) continue;
        // Copies the untouched run before the special byte in one go. For "a<b" this appends "a"
        // and the entity at i = 1, and from = 2 leaves "b" for the append after the loop.
        Out.append(Text.substr(from, i - from)).append(entity);
        from = i + 1;
    }
    Out.append(Text.substr(from));
}

std::string XmlEscaped(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    AppendXmlEscaped(out, Text);
    return out;
}

std::string XmlAttribute(std::string_view Name, std::string_view Value) {
    std::string out = " ";
    // Name is written as it is; only the value is escaped.
    out.append(Name).append("=\"");
    for (char c : Value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c; // ">" ends nothing inside a quoted value
        }
    }
    return out + "\"";
}

std::string XmlCData(std::string_view Text) {
    std::string out = "<![CDATA[";
    size_t from = 0, found;
    while ((found = Text.find("]]>", from)) != std::string_view::npos) {
        out.append(Text.substr(from, found + 2 - from)).append("]]><![CDATA[");
        // Resumes at the ">", which becomes the first character of the new section.
        from = found + 2;
    }
    return out.append(Text.substr(from)).append("]]>");
}

} // namespace rtl
