// The value of an attribute, a text node or an element: a variant of the
// platform's types kept in 48 bytes (a TVariant takes 112), since a
// document holds one for every attribute and text. Strings, the UTF-16
// units of an OLE string and the bytes of a byte array share one buffer.
#pragma once

#include "xml/XmlMemory.h"

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

class TXmlValue {
public:
    TXmlValue() = default;
    explicit TXmlValue(std::string_view text) : type_(rtl::varString), bytes_(text) {}
    explicit TXmlValue(const std::string& text) : TXmlValue(std::string_view(text)) {}
    explicit TXmlValue(const rtl::TVariant& value);

    rtl::TVariant ToVariant() const;
    rtl::TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == rtl::varEmpty; }
    bool IsString() const { return type_ == rtl::varString; }
    // The text of an 8-bit string value.
    std::string_view Text() const { return bytes_; }

private:
    rtl::TVarType type_ = rtl::varEmpty;
    union {
        int64_t int_ = 0;
        double float_;
    };
    TXmlString bytes_;
};

} // namespace xml
