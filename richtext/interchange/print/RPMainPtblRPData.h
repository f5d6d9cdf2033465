// A whole printout cut into pages: the footnotes of each page laid out at
// the bottom of its text area under a short separator line, the endnotes
// after the text (under the text of its last page when they fit, else on
// pages of their own), and their drawing. Pages may differ in height: the
// print component's pages are all the printer's, the report helper's are
// what its caller asks for page by page.
#pragma once

#include "richtext/interchange/print/RPEndnotePtblRPData.h"
#include "richtext/interchange/print/RPPrintedFootnote.h"

#include <functional>
#include <memory>
#include <vector>

namespace richtext {

// Asked for the picture an embedded control prints as: the handler sets
// ComponentImage (left empty, the control prints as an empty area); without
// a handler the control prints as its own picture.
template <class TSender>
using TRPPrintComponentEvent = std::function<void(TSender& Sender, rtl::TComponent& PrintMe,
                                                  std::unique_ptr<gui::TBitmap>& ComponentImage)>;
// What a printout's GetPrintComponentImage answers with such an event.
template <class TSender>
bool RPAskPrintComponent(const TRPPrintComponentEvent<TSender>& Event, TSender& Sender,
                         rtl::TComponent& Control, std::unique_ptr<gui::TBitmap>& Image) {
    if (!Event) return false;
    Image.reset();
    Event(Sender, Control, Image);
    return true;
}

class TCustomMainPtblRPData : public TCustomMultiPagePtblRPData {
public:
    using TCustomMultiPagePtblRPData::TCustomMultiPagePtblRPData;
    ~TCustomMainPtblRPData() override;

    // The top of a page's text area on the page and the room the view's top
    // and bottom margins take inside it (device pixels).
    int32_t PageTop = 0;
    int32_t TopSpace = 0;
    int32_t BottomSpace = 0;
    // The room above the first note of a page, and the pen of its line.
    int32_t SeparatorHeight = 0;
    int32_t SeparatorPenWidth = 1;

    std::vector<std::unique_ptr<TRPPrintedFootnote>> Footnotes;
    std::vector<std::unique_ptr<TRPEndnotePtblRPData>> Endnotes;
    // The endnotes drawn on each page from the last page of the main text.
    std::vector<std::vector<TRPEndnotePiece>> EndnotePages;

    // The height of page PageNo's text area, the top and bottom space
    // included; the pages endnotes add have the last page's height.
    virtual int32_t GetTextAreaHeight(int32_t PageNo) const = 0;
    virtual int32_t GetPrintableAreaLeft(int32_t /*PageNo*/) const { return 0; }
    // Pages of the main text, and with the pages endnotes add.
    int32_t GetMainPageCount() const { return static_cast<int32_t>(Pages.size()); }
    int32_t GetTotalPageCount() const;
    // ERichPaneError "Invalid page number is specified for printing" for
    // a page the printout does not have.
    void CheckPageNo(int32_t PageNo) const;

    void ClearNotes();
    // After formatting, before the text is cut into pages: lays the
    // footnotes out, so that the page breaker keeps room for them.
    void PrepareFootnotes();
    // After the text is cut: the footnotes go to the bottom of their pages
    // and the endnotes after the text.
    void PlaceNotes();
    // The notes of a page on a canvas whose origin is the page's top left.
    void DrawFootnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);
    void DrawEndnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);

protected:
    bool IgnoresFootnotes() const override { return false; }
    TRPPrintedFootnote* GetFootnoteRPData(TRPFootnoteItemInfo* Footnote) override;
    int32_t GetNoteSeparatorHeight() const override { return SeparatorHeight; }

private:
    // Lays a note's text out like the main text.
    void FormatNote(TCustomPrintableRPData& Note);
    void PlaceFootnotes();
    void PaginateEndnotes();
    void DrawSeparator(gui::TCanvas& Canvas, int32_t PageNo, int32_t Y, bool Full);
};

} // namespace richtext
