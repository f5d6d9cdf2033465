/*
 * Lays out, places and draws the footnotes and endnotes of a printout whose main text the base
 * class cuts into pages. The order of calls matters: once the text is formatted, PrepareFootnotes
 * lays out the footnotes and measures the separator, the text is then cut with room kept for them,
 * and PlaceNotes fixes the footnotes' positions and lets the endnotes run on from where the text
 * ends. The drawing methods work from the positions those steps stored.
 */
#include "richtext/interchange/print/RPMainPtblRPData.h"

#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"

#include <algorithm>

namespace richtext {

TCustomMainPtblRPData::~TCustomMainPtblRPData() {
    ClearNotes();
}

void TCustomMainPtblRPData::ClearNotes() {
    // The pages' lists and EndnotePages hold plain pointers to the notes, so they are emptied
    // before the lists that own the notes.
    for (TRPPageInfo& page : Pages)
        page.FootnoteList.clear();
    EndnotePages.clear();
    Footnotes.clear();
    Endnotes.clear();
}

// The first entry of EndnotePages stands for the last page of the main text, not for an added one:
// 5 text pages and 3 entries make 7 pages.
int32_t TCustomMainPtblRPData::GetTotalPageCount() const {
    const int32_t main = GetMainPageCount();
    if (main == 0 || EndnotePages.empty()) return main;
    return main + static_cast<int32_t>(EndnotePages.size()) - 1;
}

void TCustomMainPtblRPData::CheckPageNo(int32_t PageNo) const {
    if (PageNo < 1 || PageNo > GetTotalPageCount())
        throw ERichPaneError("Invalid page number is specified for printing");
}

// Null for a footnote that PrepareFootnotes skipped because it has no NoteData; the page breaker
// then keeps no room for it.
TRPPrintedFootnote* TCustomMainPtblRPData::GetFootnoteRPData(TRPFootnoteItemInfo* Footnote) {
    for (const auto& note : Footnotes)
        if (note->GetFootnoteItem() == Footnote) return note.get();
    return nullptr;
}

// Takes over the main text's resolution, width and margins before Format runs. The height is that
// of page 1 wherever the note will land; endnotes get their real page heights later, from
// BreakPages.
void TCustomMainPtblRPData::FormatNote(TCustomPrintableRPData& Note) {
    Note.PageData = this;
    Note.SetDeviceResolution(GetCanvas()->PixelsPerInchY());
    Note.ClientWidth = ClientWidth;
    Note.ClientHeight = std::max(GetTextAreaHeight(1), 1);
    Note.LeftMargin = LeftMargin;
    Note.RightMargin = RightMargin;
    Note.Transparent = true;
    Note.ColorMode = ColorMode;
    Note.Format(false);
}

void TCustomMainPtblRPData::PrepareFootnotes() {
    ClearNotes();
    gui::TCanvas& canvas = *GetCanvas();
    Sheet->ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
    // Measured in text style 0, applied just above. The page breaker asks for this height through
    // GetNoteSeparatorHeight, so it must be known before the text is cut.
    SeparatorHeight = canvas.TextHeight(u"-");
    SeparatorPenWidth = std::max(1, RPScreenToDeviceX(1, GetResolution()));
    for (TRPFootnoteItemInfo* f = RPGetFirstFootnoteInData(*this); f;
         f = RPGetNextFootnote(*this, f)) {
        if (!f->NoteData) continue;
        auto note = std::make_unique<TRPPrintedFootnote>(Sheet, *f);
        note->ShareItemsFrom(*f->NoteData);
        FormatNote(*note);
        Footnotes.push_back(std::move(note));
    }
}

// Footnotes go first, because PaginateEndnotes reads the Top of the last page's first footnote to
// know where the endnotes must stop.
void TCustomMainPtblRPData::PlaceNotes() {
    PlaceFootnotes();
    PaginateEndnotes();
}

void TCustomMainPtblRPData::PlaceFootnotes() {
    // From the bottom of the text area upwards, the last note lowest; a
    // list taller than the page is cut at the top of the text area.
    const bool numberedPerPage = Sheet->FootnotePageReset;
    for (size_t p = 0; p < Pages.size(); ++p) {
        TRPPageInfo& page = Pages[p];
        int32_t bottom = PageTop + GetTextAreaHeight(static_cast<int32_t>(p) + 1);
        // With the bottom at 1000 and two notes 40 and 60 high, the second gets Top 940 and the
        // first 900.
        for (size_t i = page.FootnoteList.size(); i-- > 0;) {
            TRPPrintedFootnote& note = *page.FootnoteList[i];
            note.Top = bottom - note.LayoutHeight;
            note.NumberOnPage = static_cast<int32_t>(i) + 1;
            bottom = note.Top;
        }
    }
    // The labels were laid out for the widest likely number; they show
    // their pages' own numbers now (a table's cells may hold notes of
    // several pages, so every page is numbered first).
    if (!numberedPerPage) return;
    for (size_t p = 0; p < Pages.size(); ++p) {
        TRPPageInfo& page = Pages[p];
        if (page.FootnoteList.empty()) continue;
        const TRPPageRange range = GetDrawItemsRange(static_cast<int32_t>(p) + 1);
        RemeasureNoteLabels(range.First, range.Last);
        for (TRPPrintedFootnote* note : page.FootnoteList)
            note->RemeasureNoteLabels(0, note->DrawLines.Count() - 1);
    }
}

// Appends to EndnotePages and Endnotes, so it relies on PrepareFootnotes having emptied them. Here
// y and limit count from below the top space of the text area, as EndY does.
void TCustomMainPtblRPData::PaginateEndnotes() {
    TRPEndnoteItemInfo* e = RPGetFirstEndnoteInData(*this);
    if (Pages.empty() || !e) return;
    const int32_t main = GetMainPageCount();
    const int32_t full = GetTextAreaHeight(main + 1) - TopSpace - BottomSpace;
    // On the last page of the text the endnotes end above its footnotes.
    int32_t limit = GetTextAreaHeight(main) - TopSpace - BottomSpace;
    const TRPPageInfo& last = Pages.back();
    if (!last.FootnoteList.empty())
        limit = last.FootnoteList.front()->Top - SeparatorHeight - PageTop - TopSpace;
    int32_t y = EndY + SeparatorHeight;
    EndnotePages.emplace_back();
    bool firstOnPage = true;
    for (; e; e = RPGetNextEndnote(*this, e)) {
        if (!e->NoteData) continue;
        auto note = std::make_unique<TRPEndnotePtblRPData>(Sheet, *e);
        note->ShareItemsFrom(*e->NoteData);
        FormatNote(*note);
        if (!note->CanPlaceFirstLine(limit - y)) {
            note->StartsNewPage = true;
            EndnotePages.emplace_back();
            y = SeparatorHeight;
            limit = full;
            firstOnPage = true;
        }
        note->BreakPages(limit, full, y, SeparatorHeight);
        for (int32_t p = 1; p <= note->GetPageCount(); ++p) {
            TRPEndnotePiece piece;
            piece.Note = note.get();
            piece.PageNo = p;
            // Must match the start positions given to BreakPages above, or the note would be drawn
            // away from where it was cut.
            piece.Y = p == 1 ? y : SeparatorHeight;
            if (p > 1) {
                EndnotePages.emplace_back();
                limit = full;
                firstOnPage = true;
            }
            // Only the first piece on a page has a line above it. It is short on the last text
            // page, where EndnotePages still has one entry, and full on added pages.
            if (firstOnPage)
                piece.Separator =
                    EndnotePages.size() == 1 ? TRPEndnotePiece::sepShort : TRPEndnotePiece::sepFull;
            firstOnPage = false;
            EndnotePages.back().push_back(piece);
        }
        // The next note follows directly on the page where this one ended; limit already belongs
        // to that page.
        y = note->EndY;
        Endnotes.push_back(std::move(note));
    }
    // Endnotes that all fit under the text of its last page add no page.
    if (EndnotePages.size() == 1 && EndnotePages.front().empty()) EndnotePages.clear();
}

void TCustomMainPtblRPData::DrawSeparator(gui::TCanvas& Canvas, int32_t PageNo, int32_t Y,
                                          bool Full) {
    const TRPScreenDeviceInfo sad = GetResolution();
    const int32_t left = GetPrintableAreaLeft(PageNo) + RPScreenToDeviceX(LeftMargin, sad);
    const int32_t width = Full ? GetTextWidth() : GetTextWidth() / 3;
    Canvas.Pen.Color = 0x808080;
    Canvas.Pen.Width = SeparatorPenWidth;
    Canvas.Pen.Style = gui::psSolid;
    // The line runs through the middle of the room kept above the note. With SeparatorHeight 20
    // and a text width of 900, a short one goes from left + 10 to left + 280.
    const int32_t y = Y - SeparatorHeight / 2;
    Canvas.MoveTo(left + SeparatorHeight / 2, y);
    Canvas.LineTo(left + width - SeparatorHeight, y);
}

void TCustomMainPtblRPData::DrawFootnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    if (PageNo < 1 || PageNo > GetMainPageCount()) return;
    const TRPFootnoteRefList& notes = Pages[PageNo - 1].FootnoteList;
    if (notes.empty()) return;
    const int32_t left = GetPrintableAreaLeft(PageNo);
    for (TRPPrintedFootnote* note : notes)
        note->DrawRange(Canvas, note->GetWholeRange(), left, note->Top, Preview);
    // The first note in the list is the topmost, since PlaceFootnotes stacks them upwards from the
    // last.
    DrawSeparator(Canvas, PageNo, notes.front()->Top, false);
}

void TCustomMainPtblRPData::DrawEndnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    // Index 0 is the last page of the main text, which can show both endnotes and footnotes.
    const int32_t index = PageNo - GetMainPageCount();
    if (index < 0 || index >= static_cast<int32_t>(EndnotePages.size())) return;
    const int32_t left = GetPrintableAreaLeft(PageNo);
    // A piece's Y leaves out the page top and top space, so they are added here; a footnote's Top
    // already counts from the top of the page.
    const int32_t top = PageTop + TopSpace;
    for (const TRPEndnotePiece& piece : EndnotePages[index]) {
        if (piece.Separator != TRPEndnotePiece::sepNone)
            DrawSeparator(Canvas, PageNo, top + piece.Y,
                          piece.Separator == TRPEndnotePiece::sepFull);
        piece.Note->DrawRange(Canvas, piece.Note->GetDrawItemsRange(piece.PageNo), left,
                              top + piece.Y, Preview);
    }
}

} // namespace richtext
