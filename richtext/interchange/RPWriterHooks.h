// Connects the document model to the writers of this library: after
// RPInstallWriters, a document's SaveRTFToStream, SaveHTMLToStream and
// SaveCSSHTMLToStream write through them, and list markers write their
// fonts with the RTF writer's font attributes. The program calls it once
// at start, before any document is saved.
#pragma once

namespace richtext {

void RPInstallWriters();

} // namespace richtext
