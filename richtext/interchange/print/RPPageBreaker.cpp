// Page breaking of a printable document, line by line.
#include "richtext/interchange/print/RPMultiPagePtblRPData.h"

#include "richtext/interchange/print/RPPrintedFootnote.h"
#include "richtext/interchange/print/RPTablePrint.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"

#include <algorithm>
#include <unordered_set>

namespace richtext {

namespace {
// The scope of WriteRPFRange that writes one printed page.
constexpr int32_t kPageScope = 2;
} // namespace

// One line: its draw items, its top with the paragraph's space before and
// its bottom with the space after, in document y.
struct TCustomMultiPagePtblRPData::TLine {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t ParaNo = 0;
    bool ParaStart = false;
    bool BreakBefore = false;
};

bool TCustomMultiPagePtblRPData::KeepsLinesTogether(int32_t ParaNo) const {
    return GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Options.Contains(rppaoKeepLinesTogether);
}

bool TCustomMultiPagePtblRPData::KeepsWithNext(int32_t ParaNo) const {
    return GetRPStyle()->GetParaStyles().GetItem(ParaNo)->Options.Contains(rppaoKeepWithNext);
}

std::vector<TCustomMultiPagePtblRPData::TLine> TCustomMultiPagePtblRPData::BuildLines() {
    std::vector<TLine> lines;
    const TRPScreenDeviceInfo sad = GetResolution();
    const TParaInfos& paras = GetRPStyle()->GetParaStyles();
    const int32_t count = DrawLines.Count();
    for (int32_t first = 0; first < count;) {
        int32_t last = first;
        while (last + 1 < count && !DrawLines.GetItem(last + 1)->LineStart)
            ++last;
        TLine line;
        line.First = first;
        line.Last = last;
        const TCustomRPItemInfo& item = *GetItem(DrawLines.GetItem(first)->ItemNo);
        line.ParaNo = item.ParaNo;
        line.ParaStart = IsDrawItemParaStart(first);
        line.BreakBefore = first > 0 && IsFirstDrawItemOfItem(first) && item.GetPageBreakBefore();
        line.Top = INT32_MAX;
        line.Bottom = INT32_MIN;
        for (int32_t k = first; k <= last; ++k) {
            const TRPDrawLineInfo& d = *DrawLines.GetItem(k);
            line.Top = std::min(line.Top, d.Top);
            line.Bottom = std::max(line.Bottom, d.Top + d.Height + d.ExtraSpaceBelow);
        }
        const TParaInfo& para = *paras.GetItem(line.ParaNo);
        if (line.ParaStart) line.Top -= RPScreenToDeviceY(para.SpaceBefore, sad);
        if (IsDrawItemParaEnd(last)) line.Bottom += RPScreenToDeviceY(para.SpaceAfter, sad);
        lines.push_back(line);
        first = last + 1;
    }
    return lines;
}

size_t TCustomMultiPagePtblRPData::FindBreak(const std::vector<TLine>& Lines, size_t Overflow,
                                             size_t PageFirst, int32_t PageHeight) const {
    auto paraStartLine = [&](size_t k) {
        while (k > 0 && !Lines[k].ParaStart)
            --k;
        return k;
    };
    // A paragraph kept together moves whole, unless it began on this
    // page's first line or is taller than a page: then it breaks at a line.
    size_t b = Overflow;
    if (KeepsLinesTogether(Lines[Overflow].ParaNo)) {
        const size_t start = paraStartLine(Overflow);
        size_t end = Overflow;
        while (end + 1 < Lines.size() && !Lines[end + 1].ParaStart)
            ++end;
        if (start > PageFirst && Lines[end].Bottom - Lines[start].Top <= PageHeight) b = start;
    }
    // Paragraphs kept with the next one go along, unless that would leave
    // the page empty: then the first break stands.
    const size_t candidate = b;
    while (b > PageFirst && Lines[b].ParaStart && KeepsWithNext(Lines[b - 1].ParaNo)) {
        size_t previous = b - 1;
        if (KeepsLinesTogether(Lines[previous].ParaNo)) previous = paraStartLine(previous);
        if (previous <= PageFirst) return candidate;
        b = previous;
    }
    return b;
}

void TCustomMultiPagePtblRPData::BreakPages(int32_t FirstTextHeight, int32_t TextHeight,
                                            int32_t FirstPageStartY, int32_t NextPageStartY) {
    BreakPages({FirstTextHeight, TextHeight}, FirstPageStartY, NextPageStartY);
}

void TCustomMultiPagePtblRPData::BreakPages(const std::vector<int32_t>& TextHeights,
                                            int32_t FirstPageStartY, int32_t NextPageStartY) {
    // Pages beyond the list have the last height.
    auto heightOf = [&](size_t page) {
        return TextHeights[std::min(page, TextHeights.size() - 1)];
    };
    const int32_t lastHeight = TextHeights.back();
    Pages.clear();
    EndY = FirstPageStartY;
    const std::vector<TLine> lines = BuildLines();
    if (lines.empty()) {
        Pages.emplace_back();
        return;
    }
    int32_t startY = FirstPageStartY, height = heightOf(0);
    size_t firstLine = 0;
    int32_t pageTop = 0, reserve = 0;
    // The footnotes of the current page with the line that brought each,
    // and those of the pages before it.
    std::vector<std::pair<size_t, TRPPrintedFootnote*>> notes;
    std::unordered_set<TRPPrintedFootnote*> placed;

    auto begin = [&](size_t line, int32_t part, int32_t y) {
        TRPPageInfo page;
        page.StartY = y;
        page.StartY2 = y;
        page.StartDrawItemNo = lines[line].First;
        page.StartPart = part;
        Pages.push_back(page);
        firstLine = line;
        pageTop = y;
        reserve = 0;
        notes.clear();
    };
    auto finish = [&](int32_t contentBottom) {
        TRPPageInfo& page = Pages.back();
        page.DocumentHeight = contentBottom - pageTop;
        for (const auto& note : notes) {
            page.FootnoteList.push_back(note.second);
            placed.insert(note.second);
        }
        EndY = startY + page.DocumentHeight;
        NotifyFormatting(static_cast<int32_t>(Pages.size()), 1);
        startY = NextPageStartY;
        height = heightOf(Pages.size());
    };

    // The footnotes of Refs the page does not list yet (nor an earlier
    // page), and the room they take with the separator for the page's first.
    auto gather = [&](const TRPFootnoteRefs& refs, std::vector<TRPPrintedFootnote*>& added) {
        int32_t need = 0;
        if (IgnoresFootnotes()) return need;
        for (const auto& [d, footnote] : refs) {
            TRPPrintedFootnote* doc = GetFootnoteRPData(footnote);
            if (!doc) continue;
            if (auto* ref = dynamic_cast<TRPFootnoteDrawItem*>(d)) ref->DocumentRef = doc;
            const bool listed = placed.count(doc) > 0 ||
                                std::any_of(notes.begin(), notes.end(),
                                            [&](const auto& note) { return note.second == doc; }) ||
                                std::find(added.begin(), added.end(), doc) != added.end();
            if (listed) continue;
            need += doc->LayoutHeight;
            if (notes.empty() && added.empty()) need += GetNoteSeparatorHeight();
            added.push_back(doc);
        }
        return need;
    };
    // The next part of a table cut over pages with the footnotes in it: a
    // part whose notes take room is built again in the room they leave.
    auto splitWithFootnotes = [&](TRPMultiDrawItemInfo& split, TRPTablePrintInfo* table, size_t li,
                                  int32_t room) {
        bool more = split.SplitAt(room);
        if (!table || IgnoresFootnotes()) return more;
        auto partNotes = [&](std::vector<TRPPrintedFootnote*>& added) {
            TRPFootnoteRefs refs;
            table->CollectFootnotes(split.PartsList.Count() - (more ? 2 : 1), refs);
            return gather(refs, added);
        };
        std::vector<TRPPrintedFootnote*> added;
        int32_t need = partNotes(added);
        if (need > 0) {
            if (more) split.PartsList.DeleteAndFree(split.PartsList.Count() - 1);
            more = split.SplitAt(std::max(room - need, 1));
            added.clear();
            need = partNotes(added);
        }
        for (TRPPrintedFootnote* doc : added)
            notes.emplace_back(li, doc);
        reserve += need;
        return more;
    };

    begin(0, 0, lines[0].Top);
    for (size_t li = 0; li < lines.size();) {
        const TLine& line = lines[li];
        const bool first = li == firstLine && Pages.back().StartPart == 0;
        const int32_t avail = height - startY - reserve;
        if (!first && line.BreakBefore) {
            finish(lines[li - 1].Bottom);
            begin(li, 0, line.Top);
            continue;
        }
        auto* split = line.First == line.Last
                          ? dynamic_cast<TRPMultiDrawItemInfo*>(DrawLines.GetItem(line.First))
                          : nullptr;
        // A table with rows that start new pages is cut even where it fits.
        auto* table = dynamic_cast<TRPTablePrintInfo*>(split);
        const bool forced = table && table->HasRowPageBreaks();
        if (split && (line.Bottom - pageTop > avail || forced) && split->InitSplit()) {
            int32_t room = pageTop + avail - split->Top;
            if (first || split->CanSplitFirst(room)) {
                if (first) Pages.back().StartPart = 1;
                while (splitWithFootnotes(*split, table, li, room)) {
                    finish(pageTop + avail);
                    begin(li, split->PartsList.Count(), split->Top);
                    room = height - startY;
                }
                // The items after the split item follow its last part.
                TRPPageInfo& page = Pages.back();
                if (page.StartPart > 0 && page.StartDrawItemNo == line.First) {
                    const int32_t lastPart =
                        split->PartsList.GetItem(split->PartsList.Count() - 1)->Height;
                    page.StartY2 = line.Bottom - lastPart;
                    pageTop = page.StartY2;
                }
                ++li;
                continue;
            }
            split->PartsList.Clear();
        }
        // The footnotes this line brings (a table: those in its cells).
        TRPFootnoteRefs refs;
        for (int32_t k = line.First; k <= line.Last; ++k) {
            TRPDrawLineInfo* d = DrawLines.GetItem(k);
            if (auto* footnote = dynamic_cast<TRPFootnoteItemInfo*>(GetItem(d->ItemNo)))
                refs.emplace_back(d, footnote);
            if (auto* whole = dynamic_cast<TRPTablePrintInfo*>(d))
                whole->CollectFootnotes(-1, refs);
        }
        std::vector<TRPPrintedFootnote*> added;
        const int32_t need = gather(refs, added);
        if (!first && line.Bottom - pageTop > avail - need) {
            const size_t b = FindBreak(lines, li, firstLine, lastHeight - NextPageStartY);
            finish(lines[b - 1].Bottom);
            // Footnotes of the lines that move go with them (the new page
            // collects them again).
            begin(b, 0, lines[b].Top);
            li = b;
            continue;
        }
        for (TRPPrintedFootnote* doc : added)
            notes.emplace_back(li, doc);
        reserve += need;
        ++li;
    }
    finish(lines.back().Bottom);
}

TRPPageRange TCustomMultiPagePtblRPData::GetDrawItemsRange(int32_t PageNo) const {
    TRPPageRange range;
    if (PageNo < 1 || PageNo > GetPageCount() || DrawLines.Count() == 0) return range;
    const TRPPageInfo& page = Pages[PageNo - 1];
    range.First = page.StartDrawItemNo;
    range.FirstPart = page.StartPart - 1;
    range.StartY = page.StartY;
    range.StartY2 = page.StartY2;
    range.Last = DrawLines.Count() - 1;
    if (PageNo < GetPageCount()) {
        const TRPPageInfo& next = Pages[PageNo];
        range.Last = next.StartDrawItemNo - 1;
        if (next.StartPart > 1) {
            range.Last = next.StartDrawItemNo;
            range.LastPart = next.StartPart - 2;
        }
    }
    return range;
}

bool TCustomMultiPagePtblRPData::CanPlaceFirstLine(int32_t Height) {
    const std::vector<TLine> lines = BuildLines();
    if (lines.empty()) return true;
    size_t last = 0;
    while (last + 1 < lines.size()) {
        const TLine& next = lines[last + 1];
        const bool together =
            next.ParaStart ? KeepsWithNext(lines[last].ParaNo) : KeepsLinesTogether(next.ParaNo);
        if (!together) break;
        ++last;
    }
    return lines[last].Bottom - lines[0].Top <= Height;
}

bool TCustomMultiPagePtblRPData::SavePageToStream(rtl::TStream& Stream, int32_t PageNo,
                                                  TRPLayoutInfo* Layout, TRPBackground* Background,
                                                  gui::TColor Color) {
    savingPage_ = PageNo;
    TRPFinally done([this] { savingPage_ = 0; });
    return WriteRPFRange(Stream, kPageScope, Color, Background, Layout);
}

void TCustomMultiPagePtblRPData::GetStoreRange(int32_t Scope, TRPStoreRange& Range) {
    if (Scope != kPageScope || savingPage_ < 1)
        return TCustomPrintableRPData::GetStoreRange(Scope, Range);
    Range.SelectedPartOf = nullptr;
    Range.StartPart = Range.EndPart = nullptr;
    Range.StartItemNo = Range.EndItemNo = -1;
    Range.StartOffs = Range.EndOffs = 0;
    const TRPPageRange range = GetDrawItemsRange(savingPage_);
    if (range.Last < range.First) return;
    const TRPDrawLineInfo& first = *DrawLines.GetItem(range.First);
    const TRPDrawLineInfo& last = *DrawLines.GetItem(range.Last);
    Range.StartItemNo = first.ItemNo;
    Range.StartOffs =
        IsTextDrawItem(range.First) ? first.TextOffset : GetItemStartOffset(first.ItemNo);
    Range.EndItemNo = last.ItemNo;
    Range.EndOffs = IsTextDrawItem(range.Last) ? last.TextOffset + last.CharCount
                                               : GetItemEndOffset(last.ItemNo);
    // The parts of split items (tables) where the page starts and ends.
    const auto partOf = [this](int32_t DrawItemNo, int32_t Part) -> const TRPMultiDrawItemPart* {
        auto* split = dynamic_cast<TRPMultiDrawItemInfo*>(DrawLines.GetItem(DrawItemNo));
        return split && Part >= 0 && Part < split->PartsList.Count()
                   ? split->PartsList.GetItem(Part)
                   : nullptr;
    };
    Range.StartPart = partOf(range.First, range.FirstPart);
    Range.EndPart = partOf(range.Last, range.LastPart);
}

TRPTablePrintInfo* TCustomMultiPagePtblRPData::PageTable(int32_t PageNo, int32_t& Part) const {
    if (PageNo < 1 || PageNo > GetPageCount() || DrawLines.Count() == 0) return nullptr;
    const TRPPageInfo& page = Pages[PageNo - 1];
    auto* table = dynamic_cast<TRPTablePrintInfo*>(DrawLines.GetItem(page.StartDrawItemNo));
    Part = page.StartPart - 1;
    return table && Part >= 0 && Part < table->PartsList.Count() ? table : nullptr;
}

bool TCustomMultiPagePtblRPData::PageStartsInSplitCells(int32_t PageNo) {
    int32_t part = 0;
    const TRPTablePrintInfo* table = PageTable(PageNo, part);
    return table && table->GetPart(part)->HasSplitCells();
}

void TCustomMultiPagePtblRPData::AssignSplitCellsPageBreak(int32_t PageNo,
                                                           TCustomRPFormattedData& RPData) {
    int32_t part = 0;
    if (TRPTablePrintInfo* table = PageTable(PageNo, part))
        table->AssignSplitCellsPageBreak(
            part, RPData, DrawLines.GetItem(Pages[PageNo - 1].StartDrawItemNo)->ItemNo);
}

void TCustomMultiPagePtblRPData::GetSoftPageBreakInfo(int32_t PageNo, int32_t& ItemNo,
                                                      int32_t& Offset, int32_t& ExtraData) {
    ItemNo = -1;
    Offset = 0;
    ExtraData = -1;
    if (PageNo < 1 || PageNo > GetPageCount() || DrawLines.Count() == 0) return;
    const TRPPageInfo& page = Pages[PageNo - 1];
    const TRPDrawLineInfo& d = *DrawLines.GetItem(page.StartDrawItemNo);
    ItemNo = d.ItemNo;
    Offset = GetItem(d.ItemNo)->StyleNo >= 0 ? d.TextOffset : 0;
    if (page.StartPart > 0)
        if (auto* split =
                dynamic_cast<TRPMultiDrawItemInfo*>(DrawLines.GetItem(page.StartDrawItemNo));
            split && page.StartPart - 1 < split->PartsList.Count())
            ExtraData = split->PartsList.GetItem(page.StartPart - 1)->GetPartStart();
}

} // namespace richtext
