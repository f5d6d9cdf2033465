// What tests of documents with notes share: a footnote or endnote appended
// to a document, continuing its last paragraph, with lines of text.
#pragma once

#include "richtext/model/RPNote.h"

#include <memory>
#include <string>

namespace richtext::testing {

// The note's text is Lines paragraphs "Text 1".."Text Lines" in paragraph
// style ParaNo of the note's sheet.
template <class Note>
Note& AppendNote(TCustomRPData& Into, const std::string& Text, int32_t Lines, int32_t ParaNo = 0) {
    std::unique_ptr<Note> note = Note::CreateWith(&Into, 0, 1, false);
    note->ParaNo = -1;
    note->SetContinuesPrevItem(true);
    Into.AddItem({}, std::move(note));
    const int32_t at = Into.GetItemCount() - 1;
    Into.AddSeqToList(at);
    auto& added = static_cast<Note&>(*Into.GetItem(at));
    for (int32_t i = 1; i <= Lines; ++i)
        added.NoteData->AddText(Text + " " + std::to_string(i), 0, ParaNo);
    return added;
}

} // namespace richtext::testing
