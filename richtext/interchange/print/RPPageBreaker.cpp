// Page breaking of a printable document, line by line.
#include "richtext/interchange/print/RPMultiPagePtblRPData.h"

#include "richtext/interchange/print/RPPrintedFootnote.h"
#include "richtext/interchange/print/RPTablePrint.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// Where breaking stands between two pages: the next line, the page begun
// (already in Pages) with its top, the room its footnotes take, and a split
// item on that line that goes on with its next part.
struct TCustomMultiPagePtblRPData::TBreakState {
    std::shared_ptr<const std::vector<TLine>> Lines;
    int32_t NextPageStartY = 0;
    size_t Line = 0;
    size_t FirstLine = 0;
    int32_t StartY = 0;
    int32_t PageTop = 0;
    int32_t Reserve = 0;
    bool Splitting = false;
    // The room the split item's first page left it.
    int32_t SplitAvail = 0;
    // The last page met a split item: its parts cannot be taken back here.
    bool TouchedSplit = false;
    bool Done = false;
    // Pages as the state found them, the last one begun.
    size_t PageCount = 0;
    TRPPageInfo OpenPage;
    int32_t EndY = 0;
    // The footnotes of the page begun with the line that brought each,
    // and those of the pages before it.
    std::vector<std::pair<size_t, TRPPrintedFootnote*>> Notes;
    std::unordered_set<TRPPrintedFootnote*> Placed;
    // A line wanting a page break before it whose break the page begun
    // already made, beginning with the paragraphs kept with that line.
    size_t BrokenBefore = SIZE_MAX;
};

TCustomMultiPagePtblRPData::TCustomMultiPagePtblRPData(TRPStyle* Style)
    : TCustomPrintableRPData(Style) {}

TCustomMultiPagePtblRPData::~TCustomMultiPagePtblRPData() = default;

void TCustomMultiPagePtblRPData::BreakPages(const std::vector<int32_t>& TextHeights,
                                            int32_t FirstPageStartY, int32_t NextPageStartY) {
    TBreakState state;
    StartBreaking(state, FirstPageStartY, NextPageStartY);
    // Pages beyond the list have the last height.
    for (size_t page = 0;; ++page)
        if (!BreakPage(state, TextHeights[std::min(page, TextHeights.size() - 1)],
                       TextHeights.back()))
            break;
}

void TCustomMultiPagePtblRPData::StartPages(int32_t FirstPageStartY, int32_t NextPageStartY) {
    state_ = std::make_unique<TBreakState>();
    saved_.reset();
    StartBreaking(*state_, FirstPageStartY, NextPageStartY);
}

bool TCustomMultiPagePtblRPData::NextPage(int32_t TextHeight) {
    if (!state_) StartPages(0, 0);
    saved_ = std::make_unique<TBreakState>(*state_);
    return BreakPage(*state_, TextHeight, TextHeight);
}

bool TCustomMultiPagePtblRPData::TakeBackLastPage() {
    if (!state_ || !saved_ || state_->TouchedSplit) return false;
    state_ = std::move(saved_);
    Pages.resize(state_->PageCount);
    if (!Pages.empty()) Pages.back() = state_->OpenPage;
    EndY = state_->EndY;
    return true;
}

void TCustomMultiPagePtblRPData::StartBreaking(TBreakState& S, int32_t FirstPageStartY,
                                               int32_t NextPageStartY) {
    Pages.clear();
    EndY = FirstPageStartY;
    S.Lines = std::make_shared<const std::vector<TLine>>(BuildLines());
    S.NextPageStartY = NextPageStartY;
    S.StartY = FirstPageStartY;
    if (S.Lines->empty()) {
        Pages.emplace_back();
        S.Done = true;
    } else {
        TRPPageInfo page;
        page.StartY = page.StartY2 = S.PageTop = S.Lines->front().Top;
        page.StartDrawItemNo = S.Lines->front().First;
        Pages.push_back(page);
    }
    S.PageCount = Pages.size();
    S.OpenPage = Pages.back();
    S.EndY = EndY;
}

bool TCustomMultiPagePtblRPData::BreakPage(TBreakState& S, int32_t height, int32_t FullHeight) {
    if (S.Done) return false;
    const std::vector<TLine>& lines = *S.Lines;
    S.TouchedSplit = S.Splitting;

    auto begin = [&](size_t line, int32_t part, int32_t y) {
        TRPPageInfo page;
        page.StartY = y;
        page.StartY2 = y;
        page.StartDrawItemNo = lines[line].First;
        page.StartPart = part;
        Pages.push_back(page);
        S.FirstLine = line;
        S.PageTop = y;
        S.Reserve = 0;
        S.Notes.clear();
        S.BrokenBefore = SIZE_MAX;
        S.PageCount = Pages.size();
        S.OpenPage = page;
        S.EndY = EndY;
    };
    auto finish = [&](int32_t contentBottom) {
        TRPPageInfo& page = Pages.back();
        page.DocumentHeight = contentBottom - S.PageTop;
        for (const auto& note : S.Notes) {
            page.FootnoteList.push_back(note.second);
            S.Placed.insert(note.second);
        }
        EndY = S.StartY + page.DocumentHeight;
        NotifyFormatting(static_cast<int32_t>(Pages.size()), 1);
        S.StartY = S.NextPageStartY;
    };
    // Ends the page before line B and begins the next one with it. The
    // footnotes of the lines from B on leave this page: the next one
    // gathers them again.
    auto breakBefore = [&](size_t b) {
        std::erase_if(S.Notes, [b](const auto& note) { return note.first >= b; });
        finish(lines[b - 1].Bottom);
        begin(b, 0, lines[b].Top);
        S.Line = b;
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
            const bool listed = S.Placed.count(doc) > 0 ||
                                std::any_of(S.Notes.begin(), S.Notes.end(),
                                            [&](const auto& note) { return note.second == doc; }) ||
                                std::find(added.begin(), added.end(), doc) != added.end();
            if (listed) continue;
            need += doc->LayoutHeight;
            if (S.Notes.empty() && added.empty()) need += GetNoteSeparatorHeight();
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
            S.Notes.emplace_back(li, doc);
        S.Reserve += need;
        return more;
    };
    // The split item on the current line takes its next part; True when
    // that filled the page (the next one is begun).
    auto splitOn = [&](TRPMultiDrawItemInfo& split, int32_t room) {
        const TLine& line = lines[S.Line];
        if (splitWithFootnotes(split, dynamic_cast<TRPTablePrintInfo*>(&split), S.Line, room)) {
            finish(S.PageTop + S.SplitAvail);
            begin(S.Line, split.PartsList.Count(), split.Top);
            S.Splitting = true;
            return true;
        }
        S.Splitting = false;
        // The items after the split item follow its last part.
        TRPPageInfo& page = Pages.back();
        if (page.StartPart > 0 && page.StartDrawItemNo == line.First) {
            const int32_t lastPart = split.PartsList.GetItem(split.PartsList.Count() - 1)->Height;
            page.StartY2 = line.Bottom - lastPart;
            S.PageTop = page.StartY2;
        }
        ++S.Line;
        return false;
    };

    if (S.Splitting) {
        auto& split = dynamic_cast<TRPMultiDrawItemInfo&>(*DrawLines.GetItem(lines[S.Line].First));
        if (splitOn(split, height - S.StartY)) return true;
    }
    while (S.Line < lines.size()) {
        const size_t li = S.Line;
        const TLine& line = lines[li];
        const bool first = li == S.FirstLine && Pages.back().StartPart == 0;
        const int32_t avail = height - S.StartY - S.Reserve;
        if (!first && line.BreakBefore && li != S.BrokenBefore) {
            // Paragraphs kept with this one go to the new page with it.
            const size_t b = FindBreak(lines, li, S.FirstLine, FullHeight - S.NextPageStartY);
            breakBefore(b);
            if (b < li) S.BrokenBefore = li;
            return true;
        }
        auto* split = line.First == line.Last
                          ? dynamic_cast<TRPMultiDrawItemInfo*>(DrawLines.GetItem(line.First))
                          : nullptr;
        // A table with rows that start new pages is cut even where it fits.
        auto* table = dynamic_cast<TRPTablePrintInfo*>(split);
        const bool forced = table && table->HasRowPageBreaks();
        if (split && (line.Bottom - S.PageTop > avail || forced)) S.TouchedSplit = true;
        if (split && (line.Bottom - S.PageTop > avail || forced) && split->InitSplit()) {
            const int32_t room = S.PageTop + avail - split->Top;
            if (first || split->CanSplitFirst(room)) {
                if (first) Pages.back().StartPart = 1;
                S.SplitAvail = avail;
                if (splitOn(*split, room)) return true;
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
        if (!first && line.Bottom - S.PageTop > avail - need) {
            breakBefore(FindBreak(lines, li, S.FirstLine, FullHeight - S.NextPageStartY));
            return true;
        }
        for (TRPPrintedFootnote* doc : added)
            S.Notes.emplace_back(li, doc);
        S.Reserve += need;
        ++S.Line;
    }
    finish(lines.back().Bottom);
    S.Done = true;
    return false;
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
