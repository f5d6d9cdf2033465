/*
 * Paginates the formatted text and draws single pages, taking settings and event handlers from the
 * owning TRPPrint. Paginate leaves the pages that DrawPage later looks up by number. DrawPage
 * paints in a fixed order: background, prepaint handler, main text, endnotes, footnotes, postpaint
 * handler. A background picture is kept in PageBitmap only while its page is being drawn.
 */
#include "richtext/interchange/print/RPPrintableRPData.h"

#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/RPFuncs.h"

#include <algorithm>

namespace richtext {

TPrintableRPData::TPrintableRPData(TRPPrint& AOwner, TRPStyle* Style)
    : TCustomMainPtblRPData(Style), Owner(AOwner) {}

int32_t TPrintableRPData::GetPrintableAreaLeft(int32_t PageNo) const {
    // Even pages start at MirroredLeft when margins are mirrored. The text width is the same on
    // both sides, so only the starting x changes.
    return Owner.MirrorMargins && PageNo % 2 == 0 ? MirroredLeft : PageLeft;
}

void TPrintableRPData::NotifyFormatting(int32_t PageCompleted, int32_t) {
    // The step passed in is ignored: progress from here is reported as proceeding, and FormatPages
    // itself sends the starting and finished events.
    Owner.NotifyFormatting(PageCompleted, rppsProceeding);
}

void TPrintableRPData::Paginate() {
    PrepareFootnotes();
    // A text height of 6000 with 50 above and 50 below leaves 5900 for each page's text. Footnotes
    // are prepared before the breaking, and notes are placed once the pages exist.
    const int32_t height = GetTextHeight() - TopSpace - BottomSpace;
    BreakPages(height, height, 0, 0);
    PlaceNotes();
}

void TPrintableRPData::FillPageBackground(gui::TCanvas& Canvas, int32_t PageNo) {
    const gui::TColor color = RPApplyColorModeBack(GetPrintColor(), ColorMode);
    const int32_t left = GetPrintableAreaLeft(PageNo);
    const TRPBackground* background = Background;
    if (background && background->Style != bsNoBitmap && background->GetImage() &&
        !background->GetImage()->Empty()) {
        // The picture is drawn at the screen's resolution on the page's
        // colour and scaled to the device; items printed through pictures
        // copy what lies under them from it.
        const TRPScreenDeviceInfo sad = GetResolution();
        // At least one pixel each way, so that a tiny text area still gives a valid bitmap.
        const int32_t width = std::max(RPDeviceToScreenX(ClientWidth, sad), 1);
        const int32_t height = std::max(RPDeviceToScreenY(GetTextHeight(), sad), 1);
        PageBitmap = std::make_unique<gui::TBitmap>(width, height);
        PageBitmapLeft = left;
        PageBitmapTop = PageTop;
        gui::TCanvas& picture = PageBitmap->Canvas();
        picture.Brush.Style = gui::bsSolid;
        // The bitmap needs a solid ground even when the page has no colour, so white stands in for
        // clNone.
        picture.Brush.Color = color == gui::clNone ? gui::clWhite : color;
        picture.FillRect({0, 0, width, height});
        background->Draw(picture, {0, 0, width, height}, 0, 0, 0, 0, width, height, gui::clNone,
                         false, true);
        picture.ReleasePainter();
        RPDrawGraphic(Canvas, left, PageTop, true, *PageBitmap, &sad, -1, -1);
        return;
    }
    if (color == gui::clNone) return;
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = color;
    Canvas.FillRect({left, PageTop, left + ClientWidth, PageTop + GetTextHeight()});
    Canvas.Brush.Style = gui::bsClear;
}

void TPrintableRPData::DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    if (PageNo < 1) return;
    if (!GetRPStyle())
        throw ERichPaneError("Style of printable TRichPane component is not assigned");
    const gui::TRect pageRect{0, 0, ClientWidth + PageLeft + PageRight,
                              GetTextHeight() + PageTop + PageBottom};
    const int32_t left = GetPrintableAreaLeft(PageNo);
    const gui::TRect printArea{left, PageTop, left + ClientWidth, PageTop + GetTextHeight()};
    // Runs on every way out, after the postpaint handler, so the bitmap is available to everything
    // drawn on the page.
    TRPFinally freeBackground([this] { PageBitmap.reset(); });
    FillPageBackground(Canvas, PageNo);
    if (Owner.OnPagePrepaint)
        Owner.OnPagePrepaint(Owner, PageNo, Canvas, Preview, pageRect, printArea);
    // Called once on success and also when drawing the text or notes fails, so a handler can undo
    // what its prepaint did. An exception from the prepaint handler itself skips it.
    auto postpaint = [&] {
        if (Owner.OnPagePostpaint)
            Owner.OnPagePostpaint(Owner, PageNo, Canvas, Preview, pageRect, printArea);
    };
    const int level = Canvas.SaveDC();
    try {
        if (Owner.ClipMargins) Canvas.IntersectClipRect(printArea);
        // Page numbers above the main count hold endnotes only and have no range of draw items.
        if (PageNo <= GetMainPageCount())
            DrawRange(Canvas, GetDrawItemsRange(PageNo), left, PageTop + TopSpace, Preview);
        DrawEndnotes(PageNo, Canvas, Preview);
    } catch (...) {
        Canvas.RestoreDC(level);
        postpaint();
        throw;
    }
    // Lifts the margin clipping before the footnotes and the postpaint handler, which therefore
    // draw unclipped by it.
    Canvas.RestoreDC(level);
    try {
        DrawFootnotes(PageNo, Canvas, Preview);
    } catch (...) {
        postpaint();
        throw;
    }
    postpaint();
}

bool TPrintableRPData::GetPrintComponentImage(rtl::TComponent& Control,
                                              std::unique_ptr<gui::TBitmap>& Image) {
    return RPAskPrintComponent(Owner.OnPrintComponent, Owner, Control, Image);
}

} // namespace richtext
