// Helpers shared by the XML library's tests.
#pragma once

#include "xml/XmlCore.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace xmltest {

// A library message as the library keeps it: windows-1251 bytes.
inline std::string Msg(const char* utf8, std::initializer_list<rtl::TFormatArg> args = {}) {
    std::string text = rtl::Utf8ToAnsi(utf8, 1251);
    return args.size() == 0 ? text : rtl::Format(text, args);
}

// The message of the rtl::Exception that action raises; "" when none.
inline std::string RaisedMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return "";
}

inline xml::IXmlDocumentPtr Parse(const std::string& text, bool keepWhitespace = false) {
    xml::IXmlDocumentPtr doc = xml::MakeXmlDocument();
    doc->SetKeepWhitespace(keepWhitespace);
    doc->LoadFromString(text);
    return doc;
}

} // namespace xmltest
