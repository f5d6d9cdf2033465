/*
 * Points the document model's writer hooks at this library's functions; until it has run, those
 * hooks do not lead to these writers.
 */
#include "richtext/interchange/RPWriterHooks.h"

#include "richtext/interchange/RPCSSHTMLWriter.h"
#include "richtext/interchange/RPHTMLWriter.h"
#include "richtext/interchange/RPRTFFormat.h"
#include "richtext/interchange/RPRTFWriter.h"

namespace richtext {

void RPInstallWriters() {
    RPRTFWriter = RPWriteRTF;
    RPHTMLWriter = RPWriteHTML;
    RPCSSHTMLWriter = RPWriteCSSHTML;
    RPWriteRTFFontAttributes = RPWriteRTFMarkerFontAttributes;
}

} // namespace richtext
