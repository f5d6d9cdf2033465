#include "xml/XmlValue.h"

namespace xml {

using namespace rtl;

TXmlValue::TXmlValue(const TVariant& value) : type_(value.Type()) {
    switch (type_) {
    case varEmpty:
    case varNull:
        break;
    case varSingle:
    case varDouble:
    case varDate:
        float_ = value.RawFloat();
        break;
    case varString:
        bytes_ = value.RawString();
        break;
    case varOleStr:
        bytes_.assign(reinterpret_cast<const char*>(value.RawOleString().data()),
                      value.RawOleString().size() * sizeof(char16_t));
        break;
    case varByteArray:
        bytes_.assign(value.RawBytes().begin(), value.RawBytes().end());
        break;
    default: // the integer types, Boolean and currency
        int_ = value.RawInt();
    }
}

TVariant TXmlValue::ToVariant() const {
    switch (type_) {
    case varEmpty:
        return TVariant();
    case varNull:
        return TVariant::Null();
    case varSingle:
    case varDouble:
    case varDate:
        return TVariant::OfFloat(type_, float_);
    case varString:
        return TVariant(std::string(bytes_.data(), bytes_.size()));
    case varOleStr: {
        std::u16string units(bytes_.size() / sizeof(char16_t), u'\0');
        bytes_.copy(reinterpret_cast<char*>(units.data()), units.size() * sizeof(char16_t));
        return TVariant(std::move(units));
    }
    case varByteArray:
        return TVariant(std::vector<uint8_t>(bytes_.begin(), bytes_.end()));
    default:
        return TVariant::Of(type_, int_);
    }
}

} // namespace xml
