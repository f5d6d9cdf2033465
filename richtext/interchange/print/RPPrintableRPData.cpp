#include "richtext/interchange/print/RPPrintableRPData.h"

#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"

#include <algorithm>

namespace richtext {

TPrintableRPData::TPrintableRPData(TRPPrint& AOwner, TRPStyle* Style)
    : TCustomMultiPagePtblRPData(Style), Owner(AOwner) {}

TPrintableRPData::~TPrintableRPData() {
    ClearNotes();
}

void TPrintableRPData::ClearNotes() {
    for (TRPPageInfo& page : Pages)
        page.FootnoteList.clear();
    EndnotePages.clear();
    Footnotes.clear();
    Endnotes.clear();
}

int32_t TPrintableRPData::GetTotalPageCount() const {
    const int32_t main = GetMainPageCount();
    if (main == 0 || EndnotePages.empty()) return main;
    return main + static_cast<int32_t>(EndnotePages.size()) - 1;
}

int32_t TPrintableRPData::GetPrintableAreaLeft(int32_t PageNo) const {
    return Owner.MirrorMargins && PageNo % 2 == 0 ? MirroredLeft : PageLeft;
}

void TPrintableRPData::NotifyFormatting(int32_t PageCompleted, int32_t) {
    Owner.NotifyFormatting(PageCompleted, rppsProceeding);
}

TRPPrintedFootnote* TPrintableRPData::GetFootnoteRPData(TRPFootnoteItemInfo* Footnote) {
    for (const auto& note : Footnotes)
        if (note->GetFootnoteItem() == Footnote) return note.get();
    return nullptr;
}

void TPrintableRPData::FormatNote(TCustomPrintableRPData& Note) {
    Note.PageData = this;
    Note.SetDeviceResolution(GetCanvas()->PixelsPerInchY());
    Note.ClientWidth = ClientWidth;
    Note.ClientHeight = GetTextHeight();
    Note.LeftMargin = LeftMargin;
    Note.RightMargin = RightMargin;
    Note.Transparent = true;
    Note.ColorMode = ColorMode;
    Note.Format(false);
}

void TPrintableRPData::PrepareFootnotes() {
    for (TRPFootnoteItemInfo* f = RPGetFirstFootnoteInData(*this); f;
         f = RPGetNextFootnote(*this, f)) {
        if (!f->NoteData) continue;
        auto note = std::make_unique<TRPPrintedFootnote>(Sheet, *f);
        note->ShareItemsFrom(*f->NoteData);
        FormatNote(*note);
        Footnotes.push_back(std::move(note));
    }
}

void TPrintableRPData::PlaceFootnotes() {
    // From the bottom of the text area upwards, the last note lowest; a
    // list taller than the page is cut at the top of the text area.
    const bool numberedPerPage = Sheet->FootnotePageReset;
    for (size_t p = 0; p < Pages.size(); ++p) {
        TRPPageInfo& page = Pages[p];
        int32_t bottom = PageTop + GetTextHeight();
        for (size_t i = page.FootnoteList.size(); i-- > 0;) {
            TRPPrintedFootnote& note = *page.FootnoteList[i];
            note.Top = bottom - note.LayoutHeight;
            note.NumberOnPage = static_cast<int32_t>(i) + 1;
            bottom = note.Top;
        }
        // The labels were laid out for the widest likely number; they
        // show the page's own numbers now.
        if (!numberedPerPage || page.FootnoteList.empty()) continue;
        const TRPPageRange range = GetDrawItemsRange(static_cast<int32_t>(p) + 1);
        RemeasureNoteLabels(range.First, range.Last);
        for (TRPPrintedFootnote* note : page.FootnoteList)
            note->RemeasureNoteLabels(0, note->DrawLines.Count() - 1);
    }
}

void TPrintableRPData::PaginateEndnotes() {
    TRPEndnoteItemInfo* e = RPGetFirstEndnoteInData(*this);
    if (Pages.empty() || !e) return;
    const int32_t full = GetTextHeight() - TopSpace - BottomSpace;
    // On the last page of the text the endnotes end above its footnotes.
    int32_t limit = full;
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
            piece.Y = p == 1 ? y : SeparatorHeight;
            if (p > 1) {
                EndnotePages.emplace_back();
                limit = full;
                firstOnPage = true;
            }
            if (firstOnPage)
                piece.Separator =
                    EndnotePages.size() == 1 ? TRPEndnotePiece::sepShort : TRPEndnotePiece::sepFull;
            firstOnPage = false;
            EndnotePages.back().push_back(piece);
        }
        y = note->EndY;
        Endnotes.push_back(std::move(note));
    }
    // Endnotes that all fit under the text of its last page add no page.
    if (EndnotePages.size() == 1 && EndnotePages.front().empty()) EndnotePages.clear();
}

void TPrintableRPData::Paginate() {
    ClearNotes();
    gui::TCanvas& canvas = *GetCanvas();
    Sheet->ApplyTextStyle(canvas, 0, false, 0, false, rpbdUnspecified);
    SeparatorHeight = canvas.TextHeight(u"-");
    SeparatorPenWidth = std::max(1, RPScreenToDeviceX(1, GetResolution()));
    PrepareFootnotes();
    const int32_t height = GetTextHeight() - TopSpace - BottomSpace;
    BreakPages(height, height, 0, 0);
    PlaceFootnotes();
    PaginateEndnotes();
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
        const int32_t width = std::max(RPDeviceToScreenX(ClientWidth, sad), 1);
        const int32_t height = std::max(RPDeviceToScreenY(GetTextHeight(), sad), 1);
        PageBitmap = std::make_unique<gui::TBitmap>(width, height);
        PageBitmapLeft = left;
        PageBitmapTop = PageTop;
        gui::TCanvas& picture = PageBitmap->Canvas();
        picture.Brush.Style = gui::bsSolid;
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

void TPrintableRPData::DrawSeparator(gui::TCanvas& Canvas, int32_t PageNo, int32_t Y, bool Full) {
    const TRPScreenDeviceInfo sad = GetResolution();
    const int32_t left = GetPrintableAreaLeft(PageNo) + RPScreenToDeviceX(LeftMargin, sad);
    const int32_t width = Full ? GetTextWidth() : GetTextWidth() / 3;
    Canvas.Pen.Color = 0x808080;
    Canvas.Pen.Width = SeparatorPenWidth;
    Canvas.Pen.Style = gui::psSolid;
    const int32_t y = Y - SeparatorHeight / 2;
    Canvas.MoveTo(left + SeparatorHeight / 2, y);
    Canvas.LineTo(left + width - SeparatorHeight, y);
}

void TPrintableRPData::DrawFootnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    if (PageNo > GetMainPageCount()) return;
    const TRPFootnoteRefList& notes = Pages[PageNo - 1].FootnoteList;
    if (notes.empty()) return;
    const int32_t left = GetPrintableAreaLeft(PageNo);
    for (TRPPrintedFootnote* note : notes)
        note->DrawRange(Canvas, note->GetWholeRange(), left, note->Top, Preview);
    DrawSeparator(Canvas, PageNo, notes.front()->Top, false);
}

void TPrintableRPData::DrawEndnotes(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    const int32_t index = PageNo - GetMainPageCount();
    if (index < 0 || index >= static_cast<int32_t>(EndnotePages.size())) return;
    const int32_t left = GetPrintableAreaLeft(PageNo);
    const int32_t top = PageTop + TopSpace;
    for (const TRPEndnotePiece& piece : EndnotePages[index]) {
        if (piece.Separator != TRPEndnotePiece::sepNone)
            DrawSeparator(Canvas, PageNo, top + piece.Y,
                          piece.Separator == TRPEndnotePiece::sepFull);
        piece.Note->DrawRange(Canvas, piece.Note->GetDrawItemsRange(piece.PageNo), left,
                              top + piece.Y, Preview);
    }
}

void TPrintableRPData::DrawPage(int32_t PageNo, gui::TCanvas& Canvas, bool Preview) {
    if (PageNo < 1) return;
    if (!GetRPStyle())
        throw ERichPaneError("Style of printable TRichPane component is not assigned");
    const gui::TRect pageRect{0, 0, ClientWidth + PageLeft + PageRight,
                              GetTextHeight() + PageTop + PageBottom};
    const int32_t left = GetPrintableAreaLeft(PageNo);
    const gui::TRect printArea{left, PageTop, left + ClientWidth, PageTop + GetTextHeight()};
    TRPFinally freeBackground([this] { PageBitmap.reset(); });
    FillPageBackground(Canvas, PageNo);
    if (Owner.OnPagePrepaint)
        Owner.OnPagePrepaint(Owner, PageNo, Canvas, Preview, pageRect, printArea);
    auto postpaint = [&] {
        if (Owner.OnPagePostpaint)
            Owner.OnPagePostpaint(Owner, PageNo, Canvas, Preview, pageRect, printArea);
    };
    const int level = Canvas.SaveDC();
    try {
        if (Owner.ClipMargins) Canvas.IntersectClipRect(printArea);
        if (PageNo <= GetMainPageCount())
            DrawRange(Canvas, GetDrawItemsRange(PageNo), left, PageTop + TopSpace, Preview);
        DrawEndnotes(PageNo, Canvas, Preview);
    } catch (...) {
        Canvas.RestoreDC(level);
        postpaint();
        throw;
    }
    Canvas.RestoreDC(level);
    try {
        DrawFootnotes(PageNo, Canvas, Preview);
    } catch (...) {
        postpaint();
        throw;
    }
    postpaint();
}

} // namespace richtext
