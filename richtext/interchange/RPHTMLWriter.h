// The classic HTML writer of documents: formatting as font, bold, italic,
// underline and strike-out tags, paragraphs as div elements with align
// and dir attributes, lists as HTML lists, pictures as image files beside
// the page, notes after the text. Output is 8-bit text in the document's
// code page, or UTF-8; under rpsoXHTML it is well-formed XML.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

// What TCustomRPData::SaveHTMLToStream does: False for a document without
// a style sheet or when an error ended the writing (what was written
// stays), else True.
bool RPWriteHTML(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args);

} // namespace richtext
