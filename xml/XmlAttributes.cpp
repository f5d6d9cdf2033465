// Attributes of a node: lookup, typed reading and writing.
#include "xml/XmlMessages.h"
#include "xml/XmlNodes.h"
#include "xml/XmlText.h"

#include "platform/rtl/CodePage.h"

namespace xml {

// Linear search in storage order, answering -1 when no attribute has this id. SetAttr overwrites
// on a match instead of adding, so it never gives a node a second entry for an id.
int32_t TXmlNode::AttrIndex(int32_t nameID) const {
    for (size_t i = 0; i < Attrs.size(); ++i)
        if (Attrs[i].NameID == nameID) return static_cast<int32_t>(i);
    return -1;
}

// The pointer leads into Attrs itself, so it holds only until an attribute is added or removed;
// the callers here use it at once. Null means the attribute is absent, which the typed readers
// turn into their default.
const TXmlValue* TXmlNode::FindAttr(int32_t nameID) const {
    int32_t index = AttrIndex(nameID);
    return index < 0 ? nullptr : &Attrs[index].Value;
}

// An attribute that exists keeps its position and takes the new value, whatever type it had
// before; a new one goes to the end. The setters below all end here.
void TXmlNode::SetAttr(int32_t nameID, TXmlValue value) {
    int32_t index = AttrIndex(nameID);
    if (index >= 0) {
        Attrs[index].Value = std::move(value);
        return;
    }
    int32_t count = GetAttrCount();
    // Reserving just before push_back, and only when the vector is full, lets GrowCapacity decide
    // the growth step in place of the vector's own policy.
    if (count == static_cast<int32_t>(Attrs.capacity())) Attrs.reserve(GrowCapacity(count));
    Attrs.push_back({nameID, std::move(value)});
}

int32_t TXmlNode::GetAttrNameID(int32_t index) {
    // The check covers negative indexes too and must come before the access, as Attrs[index]
    // checks nothing itself. GetAttrName relies on it as well.
    if (index < 0 || index >= GetAttrCount()) RaiseXmlError(TXmlMessage::ListIndexOutOfBounds);
    return Attrs[index].NameID;
}

std::string TXmlNode::GetAttrName(int32_t index) {
    return NameTable->GetName(GetAttrNameID(index));
}

// The overloads that take a name turn it into an id with ID and then do the same work as their
// ByID forms.
void TXmlNode::RemoveAttr(std::string_view name) {
    RemoveAttrByID(ID(name));
}

// Later attributes move down by one: removing index 1 of 4 puts the former 2 and 3 at 1 and 2, so
// a loop over indexes must allow for it. An absent attribute is no error.
void TXmlNode::RemoveAttrByID(int32_t nameID) {
    int32_t index = AttrIndex(nameID);
    if (index >= 0) Attrs.erase(Attrs.begin() + index);
}

bool TXmlNode::AttrExists(std::string_view name) {
    return AttrExistsByID(ID(name));
}

int32_t TXmlNode::GetAttrTypeByID(int32_t nameID) {
    const TXmlValue* value = FindAttr(nameID);
    // An absent attribute also answers varString, so the type alone does not tell whether it
    // exists; AttrExists does.
    return value ? value->Type() : rtl::varString;
}

int32_t TXmlNode::GetAttrType(std::string_view name) {
    return GetAttrTypeByID(ID(name));
}

// The default stands in only for an absent attribute. A value that is present is returned with its
// own type, even if it is empty.
TVariant TXmlNode::GetAttrVarByID(int32_t nameID, const TVariant& defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    return value ? value->ToVariant() : defaultValue;
}

TVariant TXmlNode::GetAttrVar(std::string_view name, const TVariant& defaultValue) {
    return GetAttrVarByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrVarByID(int32_t nameID, const TVariant& value) {
    SetAttr(nameID, TXmlValue(value));
}

void TXmlNode::SetAttrVar(std::string_view name, const TVariant& value) {
    SetAttr(ID(name), TXmlValue(value));
}

void TXmlNode::RaiseMissingAttr(int32_t nameID, TXmlMessage message) {
    RaiseXmlError(message, {NameTable->NameOf(nameID)});
}

std::string TXmlNode::NeedAttrByID(int32_t nameID) {
    const TXmlValue* value = FindAttr(nameID);
    // RaiseMissingAttr must not return, because the next line dereferences value.
    if (!value) RaiseMissingAttr(nameID, TXmlMessage::AttrNotSet);
    return ValueToText(*value);
}

std::string TXmlNode::NeedAttr(std::string_view name) {
    return NeedAttrByID(ID(name));
}

std::string TXmlNode::GetAttrStringByID(int32_t nameID, const std::string& defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) return defaultValue;
    // Text is copied out directly; only a typed value takes the way through a variant and
    // VarToStr.
    return value->IsString() ? std::string(value->Text()) : rtl::VarToStr(value->ToVariant());
}

std::string TXmlNode::GetAttrString(std::string_view name, const std::string& defaultValue) {
    return GetAttrStringByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrStringByID(int32_t nameID, std::string_view value) {
    SetAttr(nameID, TXmlValue(value));
}

void TXmlNode::SetAttrString(std::string_view name, std::string_view value) {
    SetAttr(ID(name), TXmlValue(value));
}

bool TXmlNode::GetAttrBoolByID(int32_t nameID, bool defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    // The default does not cover a failed conversion: a value that is present always goes to
    // VarToBool.
    return value ? rtl::VarToBool(value->ToVariant()) : defaultValue;
}

bool TXmlNode::GetAttrBool(std::string_view name, bool defaultValue) {
    return GetAttrBoolByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrBoolByID(int32_t nameID, bool value) {
    // Wrapping in TVariant keeps the value a typed boolean rather than text, and the binary form
    // then stores it as such.
    SetAttr(nameID, TXmlValue(TVariant(value)));
}

void TXmlNode::SetAttrBool(std::string_view name, bool value) {
    SetAttr(ID(name), TXmlValue(TVariant(value)));
}

int32_t TXmlNode::GetAttrIntByID(int32_t nameID, int32_t defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) return defaultValue;
    // Text is parsed straight from the stored characters, without building a variant first.
    return value->IsString() ? rtl::StrToInt(value->Text()) : rtl::VarToInt(value->ToVariant());
}

int32_t TXmlNode::GetAttrInt(std::string_view name, int32_t defaultValue) {
    return GetAttrIntByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrIntByID(int32_t nameID, int32_t value) {
    SetAttr(nameID, TXmlValue(TVariant(value)));
}

void TXmlNode::SetAttrInt(std::string_view name, int32_t value) {
    SetAttr(ID(name), TXmlValue(TVariant(value)));
}

TDateTime TXmlNode::GetAttrDateTimeByID(int32_t nameID, TDateTime defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) return defaultValue;
    // Text is read by ParseXmlDateTime, while a typed value needs only the variant conversion.
    if (value->IsString()) return ParseXmlDateTime(value->Text());
    return rtl::VarToDateTime(value->ToVariant());
}

TDateTime TXmlNode::GetAttrDateTime(std::string_view name, TDateTime defaultValue) {
    return GetAttrDateTimeByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrDateTimeByID(int32_t nameID, TDateTime value) {
    // TVariant::Date keeps the date type with the value, where SetAttrFloatByID stores a plain
    // number.
    SetAttr(nameID, TXmlValue(TVariant::Date(value)));
}

void TXmlNode::SetAttrDateTime(std::string_view name, TDateTime value) {
    SetAttrDateTimeByID(ID(name), value);
}

double TXmlNode::GetAttrFloatByID(int32_t nameID, double defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) return defaultValue;
    rtl::TVariant variant = value->ToVariant();
    if (variant.IsString()) return ParseXmlFloat(rtl::VarToStr(variant));
    return rtl::VarToDouble(variant);
}

double TXmlNode::GetAttrFloat(std::string_view name, double defaultValue) {
    return GetAttrFloatByID(ID(name), defaultValue);
}

void TXmlNode::SetAttrFloatByID(int32_t nameID, double value) {
    SetAttr(nameID, TXmlValue(TVariant(value)));
}

void TXmlNode::SetAttrFloat(std::string_view name, double value) {
    SetAttr(ID(name), TXmlValue(TVariant(value)));
}

int32_t TXmlNode::GetAttrHex(std::string_view name, int32_t defaultValue) {
    return GetAttrHexByID(ID(name), defaultValue);
}

int32_t TXmlNode::GetAttrHexByID(int32_t nameID, int32_t defaultValue) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) return defaultValue;
    // The "$" prefix makes StrToInt read the digits as hexadecimal: "1F" becomes "$1F" and gives
    // 31.
    std::string text = "$";
    text += rtl::VarToStr(value->ToVariant());
    return rtl::StrToInt(text);
}

void TXmlNode::SetAttrHex(std::string_view name, int32_t value, int32_t digits) {
    SetAttrHexByID(ID(name), value, digits);
}

// The attribute is stored as text, padded with zeros to at least digits places: 255 with 4 digits
// becomes "00FF".
void TXmlNode::SetAttrHexByID(int32_t nameID, int32_t value, int32_t digits) {
    // The 32-bit pattern, so -1 reads back from "FFFFFFFF".
    SetAttr(nameID, TXmlValue(rtl::IntToHex(static_cast<uint32_t>(value), digits)));
}

// Shared by the four enum readers: the result is the position of the attribute's text in values,
// compared without regard to case. With values "low" and "high", the text "HIGH" gives 1. The
// absent result serves only a missing attribute; text that is not in the list raises even when the
// caller gave a default.
int32_t TXmlNode::EnumIndex(int32_t nameID, const std::vector<std::string>& values,
                            int32_t absentResult, bool required) {
    const TXmlValue* value = FindAttr(nameID);
    if (!value) {
        if (required) RaiseMissingAttr(nameID, TXmlMessage::EnumAttrNotFound);
        return absentResult;
    }
    std::string text = ValueToText(*value);
    for (size_t i = 0; i < values.size(); ++i)
        if (rtl::AnsiSameText(text, values[i])) return static_cast<int32_t>(i);
    // The message lists the allowed values one to a line, with the break put before each value but
    // the first.
    std::string allowed;
    for (size_t i = 0; i < values.size(); ++i)
        allowed += (i ? "\r\n" : "") + values[i];
    RaiseXmlError(TXmlMessage::BadEnumValue,
                  {NameTable->NameOf(nameID), GetNodeName(), std::string_view(allowed)});
}

int32_t TXmlNode::GetAttrEnum(std::string_view name, const std::vector<std::string>& values,
                              int32_t defaultValue) {
    return EnumIndex(ID(name), values, defaultValue, false);
}

int32_t TXmlNode::GetAttrEnumByID(int32_t nameID, const std::vector<std::string>& values,
                                  int32_t defaultValue) {
    return EnumIndex(nameID, values, defaultValue, false);
}

int32_t TXmlNode::NeedAttrEnum(std::string_view name, const std::vector<std::string>& values) {
    // The 0 has no effect, since a required attribute that is missing raises before absentResult
    // is used.
    return EnumIndex(ID(name), values, 0, true);
}

int32_t TXmlNode::NeedAttrEnumByID(int32_t nameID, const std::vector<std::string>& values) {
    return EnumIndex(nameID, values, 0, true);
}

} // namespace xml
