// Lays a rich-text document out for any canvas and width and cuts it into
// pages of heights the caller chooses, one page at a time, so that any page
// can be drawn into any rectangle: a document-to-picture renderer on the
// printing engine's page breaker, with footnotes at the bottom of their
// pages and endnotes after the text as printed pages have them; drawing
// tells of the hyperlinks and checkpoints it draws. The caller fills
// RichPane() (style sheet, items, margins), calls Init, then
// FormatNextPage until it answers False, then draws pages.
#pragma once

#include "richtext/interchange/print/RPMainPtblRPData.h"

#include <functional>
#include <vector>

namespace richtext {

class TRPReportHelper;

// A hyperlink drawn on a page (the document that holds it, its item and
// the rectangle on the canvas), and a checkpoint drawn (its place).
using TRPReportHyperlinkEvent = std::function<void(TRPReportHelper& Sender, TCustomRPData& RPData,
                                                   int32_t ItemNo, const gui::TRect& Rect)>;
using TRPReportCheckpointEvent = std::function<void(TRPReportHelper& Sender, TCustomRPData& RPData,
                                                    int32_t ItemNo, int32_t X, int32_t Y)>;

// The helper's document: it owns its items. Its margins are screen
// pixels; its client width and height are the page's size in pixels of
// the canvas it was laid out for.
class TReportRPData : public TCustomMainPtblRPData {
public:
    TReportRPData(TRPReportHelper& Owner, TRPStyle* Style);
    TRPReportHelper& Owner;
    bool ShareItems() const override { return false; }
    // The helper's events answer.
    void NotifyHyperlinkDrawn(TCustomRPData& RPData, int32_t ItemNo,
                              const gui::TRect& Rect) override;
    void NotifyCheckpointDrawn(TCustomRPData& RPData, int32_t ItemNo, int32_t X,
                               int32_t Y) override;
    bool GetPrintComponentImage(rtl::TComponent& Control,
                                std::unique_ptr<gui::TBitmap>& Image) override;
    // The height the caller asked for the page being cut.
    int32_t PageHeight = 0;
    // The heights asked for the pages cut so far (canvas pixels).
    std::vector<int32_t> PageHeights;
    int32_t GetTextAreaHeight(int32_t PageNo) const override;
};

class TRPReportHelper {
public:
    TRPReportHelper();
    TRPReportHelper(const TRPReportHelper&) = delete;
    TRPReportHelper& operator=(const TRPReportHelper&) = delete;

    TRPColorMode ColorMode = rpcmColor;
    // Pages are drawn without filling them with the document's colour.
    bool TransparentBackground = false;
    TRPReportHyperlinkEvent OnDrawHyperlink;
    TRPReportCheckpointEvent OnDrawCheckpoint;
    TRPPrintComponentEvent<TRPReportHelper> OnPrintComponent;

    TReportRPData& RichPane() { return data_; }

    // Lays the document out for Canvas at Width pixels of that canvas;
    // the top and bottom margins are left to each page.
    void Init(gui::TCanvas& Canvas, int32_t Width);
    // Cuts the next page of at most Height canvas pixels (margins and
    // footnotes included); False when every line is placed already. After
    // the last page the endnotes follow the text, on pages of the last
    // height when they do not fit under it.
    bool FormatNextPage(int32_t Height);
    // Every line placed on a page (also for an empty document).
    bool IsFinished() const;
    // The pages cut, with those the endnotes add once every line is placed.
    int32_t GetPageCount() const;
    // Where the text of the last page ends, from the page's top (canvas
    // pixels, the bottom margin not counted).
    int32_t LastPageEndY();
    // Draws page PageNo (from 1), a page of the document's client width
    // and height, scaled into Rect of a canvas.
    void DrawPreview(int32_t PageNo, gui::TCanvas& Canvas, const gui::TRect& Rect);

private:
    TReportRPData data_;
    std::vector<int32_t> heights_;
    int32_t placed_ = 0;
    bool formatted_ = false;
};

} // namespace richtext
