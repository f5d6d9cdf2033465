// The printable document of one footnote: the note's text laid out at the
// page's text width, placed at the bottom of the page that shows its
// reference, with its number on that page for the labels that restart
// numbering on every page.
#pragma once

#include "richtext/interchange/print/RPPtblRPData.h"
#include "richtext/model/RPPrintServices.h"

namespace richtext {

class TRPPrintedFootnote : public TCustomPrintableRPData, public TRPFootnotePtblRPData {
public:
    TRPPrintedFootnote(TRPStyle* Style, TRPFootnoteItemInfo& Footnote)
        : TCustomPrintableRPData(Style), Footnote_(Footnote) {}

    // Where the note is drawn on its page (device pixels of the page) and
    // its number there.
    int32_t Top = 0;
    int32_t NumberOnPage = 1;

    int32_t GetFootnoteNumberOnPage() const override { return NumberOnPage; }
    TRPFootnoteItemInfo* GetFootnoteItem() const override { return &Footnote_; }

private:
    TRPFootnoteItemInfo& Footnote_;
};

} // namespace richtext
