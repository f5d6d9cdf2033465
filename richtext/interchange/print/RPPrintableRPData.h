// The printout of the print component: the document laid out at the text
// width of a page, the page metrics in device pixels (margins, the space
// the view's top and bottom margins add to every page, the mirrored left
// margin), its notes placed on pages of the printer's size, and the
// drawing of any page: the page colour, the page events, clipping to the
// print area, the text, the footnotes and the endnotes.
#pragma once

#include "richtext/interchange/print/RPMainPtblRPData.h"

namespace richtext {

class TRPPrint;

class TPrintableRPData : public TCustomMainPtblRPData {
public:
    TPrintableRPData(TRPPrint& Owner, TRPStyle* Style);

    TRPPrint& Owner;
    // The printer's printable area and the page's margins inside it
    // (device pixels); the mirrored left margin serves even pages when
    // margins are mirrored.
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    int32_t PageLeft = 0;
    int32_t PageRight = 0;
    int32_t PageBottom = 0;
    int32_t MirroredLeft = 0;
    // The view's top and bottom margins in screen pixels as copied; as
    // printed they are TopSpace and BottomSpace.
    int32_t TopSpaceScreen = 0;
    int32_t BottomSpaceScreen = 0;

    // The height of the text on a page (device pixels).
    int32_t GetTextHeight() const { return PageHeight - PageTop - PageBottom; }
    int32_t GetTextAreaHeight(int32_t) const override { return GetTextHeight(); }
    int32_t GetPrintableAreaLeft(int32_t PageNo) const override;

    // After formatting: lays out the notes and cuts the text into pages.
    void Paginate();
    // Draws a page on a canvas whose origin is the printable area's top
    // left. Nothing for a page below 1; a page beyond the last has its
    // colour and events but no items.
    void DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview);

    // The print component's OnPrintComponent gives the pictures of
    // controls when it has one.
    bool GetPrintComponentImage(rtl::TComponent& Control,
                                std::unique_ptr<gui::TBitmap>& Image) override;

protected:
    void NotifyFormatting(int32_t PageCompleted, int32_t Step) override;

private:
    // The page's background picture, else its colour by colour mode.
    void FillPageBackground(gui::TCanvas& Canvas, int32_t PageNo);
};

} // namespace richtext
