// The printable document of one endnote: the note's text laid out at the
// page's text width and cut into pages after the main text, the first
// starting below the text before it (or on a new page when its first lines
// do not fit there).
#pragma once

#include "richtext/interchange/print/RPMultiPagePtblRPData.h"

namespace richtext {

class TRPEndnoteItemInfo;

class TRPEndnotePtblRPData : public TCustomMultiPagePtblRPData {
public:
    TRPEndnotePtblRPData(TRPStyle* Style, TRPEndnoteItemInfo& Endnote)
        : TCustomMultiPagePtblRPData(Style), EndnoteItem(Endnote) {}

    TRPEndnoteItemInfo& EndnoteItem;
    bool StartsNewPage = false;
};

// One endnote's page drawn on a printed page: the note, which of its pages,
// where it starts below the top of the text area, and the separator line
// above it (none, a third of the width, or the whole width).
struct TRPEndnotePiece {
    TRPEndnotePtblRPData* Note = nullptr;
    int32_t PageNo = 1;
    int32_t Y = 0;
    enum TSeparator { sepNone, sepShort, sepFull } Separator = sepNone;
};

} // namespace richtext
