// The printout of the print component: the document laid out at the text
// width of a page, the page metrics in device pixels (margins, the space
// the view's top and bottom margins add to every page, the mirrored left
// margin), the printable footnote documents with the footnotes of each page
// at its bottom, the endnotes after the text, and the drawing of any page:
// the page colour, the page events, clipping to the print area, the text,
// the footnotes and the endnotes with their separator lines.
#pragma once

#include "richtext/interchange/print/RPEndnotePtblRPData.h"
#include "richtext/interchange/print/RPPrintedFootnote.h"

#include <memory>
#include <vector>

namespace richtext {

class TRPPrint;

class TPrintableRPData : public TCustomMultiPagePtblRPData {
public:
    TPrintableRPData(TRPPrint& Owner, TRPStyle* Style);
    ~TPrintableRPData() override;

    TRPPrint& Owner;
    // The printer's printable area and the page's margins inside it
    // (device pixels); the mirrored left margin serves even pages when
    // margins are mirrored.
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    int32_t PageLeft = 0;
    int32_t PageTop = 0;
    int32_t PageRight = 0;
    int32_t PageBottom = 0;
    int32_t MirroredLeft = 0;
    // The view's top and bottom margins: screen pixels as copied, device
    // pixels as printed at the top and bottom of every page.
    int32_t TopSpaceScreen = 0;
    int32_t BottomSpaceScreen = 0;
    int32_t TopSpace = 0;
    int32_t BottomSpace = 0;
    int32_t SeparatorHeight = 0;
    int32_t SeparatorPenWidth = 1;

    std::vector<std::unique_ptr<TRPPrintedFootnote>> Footnotes;
    std::vector<std::unique_ptr<TRPEndnotePtblRPData>> Endnotes;
    // The endnotes drawn on each page from the last page of the main text.
    std::vector<std::vector<TRPEndnotePiece>> EndnotePages;

    // The height of the text on a page (device pixels).
    int32_t GetTextHeight() const { return PageHeight - PageTop - PageBottom; }
    // Pages of the main text, and with the pages endnotes add.
    int32_t GetMainPageCount() const { return static_cast<int32_t>(Pages.size()); }
    int32_t GetTotalPageCount() const;
    int32_t GetPrintableAreaLeft(int32_t PageNo) const;

    // After formatting: lays out the notes and cuts the text into pages.
    void Paginate();
    void ClearNotes();
    // Draws a page on a canvas whose origin is the printable area's top
    // left. Nothing for a page below 1; a page beyond the last has its
    // colour and events but no items.
    void DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);

protected:
    bool IgnoresFootnotes() const override { return false; }
    TRPPrintedFootnote* GetFootnoteRPData(TRPFootnoteItemInfo* Footnote) override;
    int32_t GetNoteSeparatorHeight() const override { return SeparatorHeight; }
    void NotifyFormatting(int32_t PageCompleted, int32_t Step) override;

private:
    // Lays a note's text out like the main text.
    void FormatNote(TCustomPrintableRPData& Note);
    void PrepareFootnotes();
    void PlaceFootnotes();
    void PaginateEndnotes();
    void DrawFootnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);
    void DrawEndnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);
    void DrawSeparator(gui::TCanvas& Canvas, int32_t PageNo, int32_t Y, bool Full);
    // The page's background picture, else its colour by colour mode.
    void FillPageBackground(gui::TCanvas& Canvas, int32_t PageNo);
};

} // namespace richtext
