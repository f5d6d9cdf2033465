// A printable document cut into pages: the page breaker keeps whole lines
// on a page, keeps the lines of a paragraph together and a paragraph with
// the next one where their styles ask, breaks before items marked with a
// page break, splits tall pictures into parts over pages, and reserves room
// for the footnotes that fall on each page. Every step makes progress: a
// line (or a group kept together) taller than a page goes on a page of its
// own and is cut at its bottom, so breaking always ends.
#pragma once

#include "richtext/interchange/print/RPPageInfo.h"
#include "richtext/interchange/print/RPPtblRPData.h"
#include "richtext/view/RPSoftPageBreaks.h"

#include <memory>

namespace richtext {

class TRPFootnoteItemInfo;
class TRPTablePrintInfo;

class TCustomMultiPagePtblRPData : public TCustomPrintableRPData, public IRPPrintedPages {
public:
    explicit TCustomMultiPagePtblRPData(TRPStyle* Style);
    ~TCustomMultiPagePtblRPData() override;

    TRPPageCollection Pages;
    // Where the content ends on the last page, from the top of its text area.
    int32_t EndY = 0;

    // Cuts the formatted document into pages of TextHeight device pixels
    // (the first of FirstTextHeight); content starts FirstPageStartY below
    // the top of the first page and NextPageStartY below the others. An
    // empty document has one empty page.
    void BreakPages(int32_t FirstTextHeight, int32_t TextHeight, int32_t FirstPageStartY,
                    int32_t NextPageStartY);
    // The same with the text height of each page (pages beyond the list
    // have its last); not empty.
    void BreakPages(const std::vector<int32_t>& TextHeights, int32_t FirstPageStartY,
                    int32_t NextPageStartY);
    // The same a page at a time, each page costing only its own lines:
    // StartPages begins anew, NextPage cuts the next page TextHeight high
    // and answers whether content is left for more, and TakeBackLastPage
    // undoes the last NextPage (once; False when it cannot, as when that
    // page cut a split item: then break anew).
    void StartPages(int32_t FirstPageStartY, int32_t NextPageStartY);
    bool NextPage(int32_t TextHeight);
    bool TakeBackLastPage();
    // The draw items of page PageNo (from 1).
    TRPPageRange GetDrawItemsRange(int32_t PageNo) const;
    // Whether the first lines that must stay together fit into Height.
    bool CanPlaceFirstLine(int32_t Height);
    // Writes the items of page PageNo in the engine's document format (a
    // split item at either end of the page whole); False when writing
    // failed.
    bool SavePageToStream(rtl::TStream& Stream, int32_t PageNo, TRPLayoutInfo* Layout,
                          TRPBackground* Background, gui::TColor Color);
    // The page being saved for the page scope; other scopes as before.
    void GetStoreRange(int32_t Scope, TRPStoreRange& Range) override;

    // ---- IRPPrintedPages: the view's soft page breaks ----
    int32_t GetPageCount() const override { return static_cast<int32_t>(Pages.size()); }
    // A page that begins inside a table row whose cells were cut.
    bool PageStartsInSplitCells(int32_t PageNo) override;
    // The cut cells of that table in RPData (the document printed, or the
    // one this printout was copied from) record where they were cut.
    void AssignSplitCellsPageBreak(int32_t PageNo, TCustomRPFormattedData& RPData) override;
    void GetSoftPageBreakInfo(int32_t PageNo, int32_t& ItemNo, int32_t& Offset,
                              int32_t& ExtraData) override;

protected:
    virtual bool IgnoresFootnotes() const { return true; }
    // The printable document of a footnote of this document; nil for none.
    virtual TRPPrintedFootnote* GetFootnoteRPData(TRPFootnoteItemInfo*) { return nullptr; }
    virtual int32_t GetNoteSeparatorHeight() const { return 0; }
    // A page was completed (Step 1).
    virtual void NotifyFormatting(int32_t /*PageCompleted*/, int32_t /*Step*/) {}

private:
    int32_t savingPage_ = 0;
    // The table part a page begins with; nil for none.
    TRPTablePrintInfo* PageTable(int32_t PageNo, int32_t& Part) const;
    struct TLine;
    struct TBreakState;
    std::unique_ptr<TBreakState> state_, saved_;
    std::vector<TLine> BuildLines();
    void StartBreaking(TBreakState& S, int32_t FirstPageStartY, int32_t NextPageStartY);
    // Cuts the page begun, Height high (a paragraph kept together moves
    // whole when no taller than FullHeight); False when it was the last.
    bool BreakPage(TBreakState& S, int32_t Height, int32_t FullHeight);
    size_t FindBreak(const std::vector<TLine>& Lines, size_t Overflow, size_t PageFirst,
                     int32_t PageHeight) const;
    bool KeepsLinesTogether(int32_t ParaNo) const;
    bool KeepsWithNext(int32_t ParaNo) const;
};

} // namespace richtext
