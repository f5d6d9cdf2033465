// The HTML writer whose formatting lives in CSS: HTML 4.01 Transitional,
// or XHTML under rpsoXHTML, with a style sheet in the head made from the
// document's style sheet (or a link to an external one), paragraphs as p
// elements of classes "rppsN", runs of text as spans of classes "rptsN",
// or all of it as inline style attributes under rpsoInlineCSS.
//
// XHTML pages carry the XML declaration and the XHTML namespace but no
// document type: what the items write (list values, picture borders,
// anchors by name, table attributes) is not XHTML 1.1, so no DTD is
// claimed; the page is well-formed XML, with numeric character references
// and its style element escaped as XML text.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

// What TCustomRPData::SaveCSSHTMLToStream does: False for a document
// without a style sheet or when an error ended the writing (what was
// written stays), else True. *Args.CurrentFileColor follows the colour
// behind the paragraph being written.
bool RPWriteCSSHTML(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args);

} // namespace richtext
