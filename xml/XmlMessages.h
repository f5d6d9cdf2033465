// The library's message table: Russian texts kept as windows-1251 bytes,
// and the one routine that raises them.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <initializer_list>
#include <string>

namespace xml {

enum class TXmlMessage {
    ListIndexOutOfBounds,
    BadEnumValue,
    EnumAttrNotFound,
    AttrNotSet,
    NotSupported,
    ChildNotFound,
    NodeInsideItself,
    ReferenceExpected,
    NumberExpected,
    HexNumberExpected,
    BadNameCharacter,
    BadEntityName,
    NameStart,
    UnfinishedElement,
    ExpectedCharacter,
    ExpectedString,
    AttrValueExpected,
    StringExpected,
    LessThanInAttr,
    TooDeep,
    UnwritableContent,
    BinaryWriteNodeType,
    BinaryWriteValueType,
    BinaryReadNodeType,
    BinaryReadValueType,
    BinaryReadData,
};

// The message's text (windows-1251), with its %s and %c placeholders.
const std::string& XmlMessageText(TXmlMessage message);

[[noreturn]] void RaiseXmlError(TXmlMessage message,
                                std::initializer_list<rtl::TFormatArg> args = {});

} // namespace xml
