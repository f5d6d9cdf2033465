// Bodies in and out of the XML component, for its fuzz targets: a read
// from bytes that tells a clean error from success, and a save to bytes.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/xml/RichPaneXML.h"

#include <string>

namespace richtext::fuzzing {

// Calls Read with a stream holding Bytes; false when it raised an error.
template <class F> bool ReadBody(const std::string& Bytes, F Read) {
    rtl::TMemoryStream stream;
    stream.WriteString(Bytes);
    stream.SetPosition(0);
    try {
        Read(stream);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

inline std::string SaveBody(TRichPaneXML& Component) {
    rtl::TMemoryStream stream;
    Component.SaveToStream(stream);
    return stream.DataString();
}

} // namespace richtext::fuzzing
