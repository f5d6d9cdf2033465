// The RTF writer of documents: a whole document or its selection as an RTF
// file, or the body of a nested part (a table cell, a note) inside the
// export of the document that holds it. Paragraphs, character formatting,
// bookmarks for checkpoints, HYPERLINK fields, and every item that is not
// text through its own RTF. Never raises: an error ends the writing with
// False, and what was written stays in the stream.
#pragma once

#include "richtext/model/CRPData.h"

namespace richtext {

// What TCustomRPData::SaveRTFToStream does. The outer call (Level 0 with
// CompleteDocument) always writes a complete file, prologue and closing
// brace included, even for an empty document or selection; a nested call
// with nothing to write writes nothing.
bool RPWriteRTF(TCustomRPData& RPData, rtl::TStream& Stream, const TRPRTFSaveArgs& Args);

} // namespace richtext
