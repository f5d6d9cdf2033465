/*
 * Keeps a ruler and one editor in step in both directions. HookEditor puts handlers on the
 * editor's events, which lead to the Update and Sync methods that load the ruler, while the Do
 * overrides carry a drag on the ruler back into the editor. The flag updating_ marks the first
 * direction, and the overrides that write margins, indents and table sizes stop while it is set,
 * so loaded values are not written back. Margins and scrolling concern the bound editor; paragraph
 * and list work goes to its innermost editor, which may be a table cell's.
 */
#include "ruler/RPRuler.h"

#include "platform/rtl/FlagGuard.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RPTableInplaceEdit.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItemSupport.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <algorithm>
#include <memory>

namespace ruler {

using namespace richtext;

namespace {

TRPTabAlign EditorTabAlign(TTabAlign align) {
    switch (align) {
    case taCenterAlign:
        return rptaCenter;
    case taRightAlign:
        return rptaRight;
    default: // decimal and word-bar stops have no paragraph counterpart
        return rptaLeft;
    }
}

// The way back loses nothing further: a decimal stop dragged onto the ruler is stored as left and
// then shows as a left stop.
TTabAlign RulerTabAlign(TRPTabAlign align) {
    switch (align) {
    case rptaCenter:
        return taCenterAlign;
    case rptaRight:
        return taRightAlign;
    default:
        return taLeftAlign;
    }
}

// Runs Edit in one undo group of Editor, the group depth lowered again
// whatever happens.
template <class Edit>
void AsOneUndoStep(TCustomRichPaneEdit& Editor, Edit edit, TRPUndoGroupType Type = ugtPara) {
    Editor.BeginUndoItem(Type);
    Editor.ChangeUndoGroupDepth(true);
    // Declared after the depth was raised, so its destructor lowers exactly what was raised, also
    // when edit throws.
    struct TLower {
        TCustomRichPaneEdit& editor;
        ~TLower() { editor.ChangeUndoGroupDepth(false); }
    } lower{Editor};
    edit();
}

// The width a percentage-wide table is a share of: the cell holding it
// when it lies in another table's cell, else the editor's text width.
int32_t TableRoom(TCustomRichPaneEdit& Owner) {
    // A cell editor without a cell gives 0, which DoTableColumnChanged takes as a width not known
    // yet.
    if (auto* cellEditor = dynamic_cast<TRPTableInplaceEdit*>(&Owner))
        return cellEditor->Cell ? cellEditor->Cell->GetWidth() : 0;
    return Owner.RPData().WrapWidth;
}

} // namespace

// Receives the editor's free notification on the ruler's behalf. The address is compared with the
// bound editor, so the removal of some other component changes nothing.
class TRPRuler::TEditorWatch : public rtl::TComponent {
public:
    explicit TEditorWatch(TRPRuler& Ruler) : ruler_(Ruler) {}
    void Notification(rtl::TComponent& Component, rtl::TOperation Operation) override {
        if (Operation == rtl::opRemove && &Component == ruler_.editor_) ruler_.EditorDestroyed();
    }

private:
    TRPRuler& ruler_;
};

TRPRuler::TRPRuler() : watch_(std::make_unique<TEditorWatch>(*this)) {
    SetInset(0);
}

// Defined here, where TEditorWatch is a complete type, because the unique_ptr that owns the watch
// needs the full class to delete it.
TRPRuler::~TRPRuler() {
    // A ruler that goes first leaves the editor its own handlers.
    UnhookEditor();
}

// The old editor gets its handlers back while editor_ still points to it, and only then is the
// pointer switched. Null simply unbinds. During loading the handlers are not installed yet; Loaded
// does that, since the ruler type decides which events are taken.
void TRPRuler::SetRichPaneEdit(TCustomRichPaneEdit* Editor) {
    UnhookEditor();
    if (editor_) editor_->RemoveFreeNotification(watch_.get());
    editor_ = Editor;
    if (editor_) editor_->FreeNotification(watch_.get());
    if (!Loading()) HookEditor();
}

void TRPRuler::SetRPRulerOptions(TRPRulerOptions Value) {
    if (Value == rpRulerOptions_) return;
    rpRulerOptions_ = Value;
    Invalidate();
}

void TRPRuler::Loaded() {
    TRuler::Loaded();
    HookEditor();
}

void TRPRuler::EditorDestroyed() {
    // Its events are gone already: nothing to give back.
    hooked_ = false;
    // With the pointer null and hooked_ false, a later UnhookEditor, from the destructor or from
    // SetRichPaneEdit, returns at once and never reaches the dead editor.
    editor_ = nullptr;
    ForgetSavedHandlers();
}

// Hides the guide line as well, so a position from one editor is not drawn in the next one.
void TRPRuler::ForgetSavedHandlers() {
    guideLinePos_ = -1;
    savedVScrolled_ = nullptr;
    savedCaretMove_ = nullptr;
    savedHScrolled_ = nullptr;
    savedParaStyleChanged_ = nullptr;
    savedResize_ = nullptr;
    savedPaint_ = nullptr;
}

// Moves the editor's own handlers into the saved fields and installs lambdas that call them in
// turn. A second call does nothing, as it would save the ruler's own lambdas as if they were the
// editor's. A vertical ruler takes vertical scrolling; a horizontal one takes horizontal scrolling
// and caret moves.
void TRPRuler::HookEditor() {
    if (!editor_ || hooked_) return;
    hooked_ = true;
    if (GetRulerType() == rtVertical) {
        savedVScrolled_ = std::move(editor_->OnVScrolled);
        editor_->OnVScrolled = [this](TRPScroller& sender) {
            EditorScrolled();
            if (savedVScrolled_) savedVScrolled_(sender);
        };
    } else {
        savedCaretMove_ = std::move(editor_->OnCaretMove);
        savedHScrolled_ = std::move(editor_->OnHScrolled);
        editor_->OnCaretMove = [this](TCustomRichPaneEdit& sender) {
            SyncListMarker();
            if (savedCaretMove_) savedCaretMove_(sender);
        };
        editor_->OnHScrolled = [this](TRPScroller& sender) {
            EditorScrolled();
            if (savedHScrolled_) savedHScrolled_(sender);
        };
        // The default tab width is read only here, at hooking, and not again when the style sheet
        // changes later.
        if (TRPStyle* sheet = editor_->GetStyle()) SetDefaultTabWidth(ToUnits(sheet->DefTabWidth));
    }
    savedParaStyleChanged_ = std::move(editor_->OnCurParaStyleChanged);
    savedResize_ = std::move(editor_->OnResize);
    editor_->OnCurParaStyleChanged = [this](TCustomRichPaneEdit& sender) {
        // The editor's own handler runs first here, so the ruler then reads whatever paragraph
        // state that handler leaves behind.
        if (savedParaStyleChanged_) savedParaStyleChanged_(sender);
        EditorParaStyleChanged();
    };
    editor_->OnResize = [this](gui::TCustomControl& sender) {
        EditorResize();
        if (savedResize_) savedResize_(sender);
    };
    // The guide line is drawn over the editor's own painting, so a repaint
    // takes the old line away.
    savedPaint_ = std::move(editor_->OnPaint);
    editor_->OnPaint = [this](TCustomRichPane& sender, gui::TCanvas& canvas, bool prepaint) {
        if (savedPaint_) savedPaint_(sender, canvas, prepaint);
        DrawGuideLine(canvas);
    };
}

// Gives back the same set of events that HookEditor took. The set is chosen by ruler type again,
// so the type has to be the one in force when the handlers were installed.
void TRPRuler::UnhookEditor() {
    if (!editor_ || !hooked_) return;
    hooked_ = false;
    if (GetRulerType() == rtVertical) {
        editor_->OnVScrolled = std::move(savedVScrolled_);
    } else {
        editor_->OnCaretMove = std::move(savedCaretMove_);
        editor_->OnHScrolled = std::move(savedHScrolled_);
    }
    editor_->OnCurParaStyleChanged = std::move(savedParaStyleChanged_);
    editor_->OnResize = std::move(savedResize_);
    editor_->OnPaint = std::move(savedPaint_);
    ForgetSavedHandlers();
}

void TRPRuler::EditorScrolled() {
    UpdateInset();
}

// The inset comes from the scroll position and, from right to left, also from the editor's width;
// the page width comes from the text width. All of them can change with the editor's size.
void TRPRuler::EditorResize() {
    UpdateInset();
    UpdateMargins();
    SyncTable();
}

void TRPRuler::EditorParaStyleChanged() {
    if (editor_->GetItemCount() == 0) return;
    if (GetRulerType() == rtHorizontal) {
        TRPBiDiMode mode =
            editor_->GetStyle()->GetParaStyles().GetItem(editor_->GetCurParaStyleNo())->BiDiMode;
        // A paragraph without a direction of its own takes the editor's.
        if (mode == rpbdUnspecified) mode = editor_->GetBiDiMode();
        SetBiDiModeRuler(mode == rpbdRightToLeft ? bmRightToLeft : bmUseBiDiMode);
    } else {
        SetBiDiModeRuler(bmLeftToRight);
    }
    // The order matters: the table mode is settled first, then the paragraph style's indents are
    // loaded, and last the list level's indents replace them where the caret paragraph has a
    // marker.
    SyncTable();
    UpdateParagraph();
    SyncListMarker();
}

void TRPRuler::DoBiDiModeChanged() {
    TRuler::DoBiDiModeChanged();
    // The inset formula differs by direction, so it has to be worked out again.
    UpdateInset();
}

// A negative wrap width counts as 0, so it cannot shrink the page width or shift the inset.
int32_t TRPRuler::TextWidth() const {
    return std::max(editor_->RPData().WrapWidth, 0);
}

void TRPRuler::UpdateInset() {
    if (!editor_ || !rpRulerOptions_.Contains(rproAutoAdjustInset)) return;
    // The client area starts at the editor's outer edge: the control keeps
    // its frame outside the bounds it is given.
    if (GetRulerType() == rtHorizontal) {
        const int32_t hpos = editor_->HScrollPos;
        // Turns a ruler x into a document x. With the editor scrolled by 30 the offset is -30, and
        // a mark at 100 lies at 100 + 30 = 130 in the document.
        guideOffset_ = -hpos;
        if (IsRightToLeft())
            SetInset(editor_->GetWidth() + hpos - TextWidth() - editor_->LeftMargin -
                     editor_->RightMargin - 1);
        else
            SetInset(guideOffset_);
    } else {
        // The vertical position is counted in steps, not pixels: position 3 with a step of 10
        // gives -30.
        guideOffset_ = -editor_->VScrollPos * editor_->VScrollStep;
        SetInset(guideOffset_);
    }
}

void TRPRuler::UpdateMargins() {
    if (!editor_ || updating_ || !rpRulerOptions_.Contains(rproAutoAdjustMargins)) return;
    // DoMarginChanged writes nothing to the editor while this flag is set, so the margins loaded
    // below do not trigger a reformat.
    rtl::TFlagGuard guard(updating_);
    if (GetRulerType() == rtHorizontal) {
        SetLeftMargin(ToUnits(editor_->LeftMargin));
        SetRightMargin(ToUnits(editor_->RightMargin));
        SetPageWidth(ToUnits(TextWidth() + editor_->LeftMargin + editor_->RightMargin));
    } else {
        SetTopMargin(ToUnits(editor_->TopMargin));
        SetBottomMargin(ToUnits(editor_->BottomMargin));
        SetPageHeight(ToUnits(editor_->GetDocumentHeight()));
    }
}

// Loads indents and tab stops from the style of the innermost editor's caret paragraph. Nothing is
// loaded while tabs are being written, since that would clear the list ParaStyleConversion reads.
void TRPRuler::UpdateParagraph() {
    if (!editor_ || updating_ || tabsChanging_ || GetRulerType() != rtHorizontal) return;
    rtl::TFlagGuard guard(updating_);
    const TCustomRichPaneEdit& inner = editor_->GetInnermostEditor();
    const TParaInfo& s = *editor_->GetStyle()->GetParaStyles().GetItem(inner.GetCurParaStyleNo());
    const int32_t start = IsRightToLeft() ? s.RightIndent : s.LeftIndent;
    const int32_t end = IsRightToLeft() ? s.LeftIndent : s.RightIndent;
    // The ruler holds the first line's place from the margin and the other lines' offset from that
    // first line. A left indent of 40 with a first-line indent of -20 gives 20 and 20.
    // DoIndentChanged reverses this.
    SetFirstIndent(ToUnits(start + s.FirstIndent));
    SetLeftIndent(-ToUnits(s.FirstIndent));
    SetRightIndent(ToUnits(end));
    if (s.Tabs.Count() == 0) {
        Tabs().Clear();
        return;
    }
    Tabs().BeginUpdate();
    Tabs().Clear();
    for (int32_t i = 0; i < s.Tabs.Count(); ++i) {
        const TRPTabInfo& stop = *s.Tabs.GetItem(i);
        TTab& tab = Tabs().Add();
        tab.SetPosition(ToUnits(stop.GetPosition()));
        tab.SetAlign(RulerTabAlign(stop.Align));
    }
    Tabs().EndUpdate();
}

// Steps back from the caret item to the item that starts its paragraph, since a list marker is a
// paragraph's first item. Gives -1 when there is no caret item or the paragraph begins with
// something else.
int32_t TRPRuler::CaretParaMarker(TCustomRichPaneEdit& Editor) const {
    int32_t n = Editor.GetCaretItemNo();
    if (n < 0) return -1;
    while (n > 0 && !Editor.IsParaStart(n))
        --n;
    return Editor.GetItemStyle(n) == rpsListMarker ? n : -1;
}

// Also switches list mode on or off by what it finds. The two early returns, for no caret item and
// for a marker whose level is not found, leave list mode as it was.
bool TRPRuler::GetListMarkerIndents(TRulerFloat& First, TRulerFloat& Left) {
    TCustomRichPaneEdit& e = editor_->GetInnermostEditor();
    if (e.GetCaretItemNo() < 0) return false;
    const int32_t marker = CaretParaMarker(e);
    bool found = false;
    if (marker >= 0) {
        const auto* item = static_cast<const TRPMarkerItemInfo*>(e.GetItem(marker));
        const TRPListLevel* level = item->GetLevelInfo(*e.GetStyle());
        if (!level) return false;
        First = ToUnits(level->LeftIndent + level->FirstIndent);
        Left = -ToUnits(level->FirstIndent);
        ListEditor().Level = item->Level;
        found = true;
    }
    ListEditor().SetActive(found);
    return found;
}

void TRPRuler::SyncListMarker() {
    if (!editor_ || GetRulerType() != rtHorizontal) return;
    bool wasActive = ListEditor().GetActive();
    {
        // The guard ends with this block because UpdateParagraph below returns at once while
        // updating_ is set.
        rtl::TFlagGuard guard(updating_);
        TRulerFloat first = 0, left = 0;
        if (GetListMarkerIndents(first, left)) {
            // In table mode the indents shown are those of the table editor, so the list level's
            // values go there.
            if (TableEditor().GetActive()) {
                TableEditor().SetFirstIndent(first);
                TableEditor().SetLeftIndent(left);
            } else {
                SetFirstIndent(first);
                SetLeftIndent(left);
            }
        }
    }
    // On leaving a list the ruler still shows the list level's indents, so the paragraph's own are
    // loaded again.
    if (wasActive && !ListEditor().GetActive()) UpdateParagraph();
}

void TRPRuler::SyncTable() {
    if (!editor_) return;
    // Table mode follows the caret into an open cell editor.
    const bool listWasActive = ListEditor().GetActive();
    {
        rtl::TFlagGuard guard(updating_);
        // Table mode is switched on before the geometry is filled in, and off again when the caret
        // turns out to be in no table.
        TableEditor().SetActive(editor_->GetInplaceEditor() != nullptr);
        if (TableEditor().GetActive() && !FillTableEditor()) TableEditor().SetActive(false);
    }
    // Changing table mode can end list mode, and then the paragraph's own indents have to be shown
    // again.
    if (listWasActive && !ListEditor().GetActive()) UpdateParagraph();
}

// ---- the guide line ----

void TRPRuler::DoRulerItemSelect(int32_t x) {
    TRuler::DoRulerItemSelect(x);
    if (editor_) MoveGuideLine(x - guideOffset_);
}

void TRPRuler::DoRulerItemMove(int32_t x, bool removing) {
    TRuler::DoRulerItemMove(x, removing);
    // A mark being dragged off the ruler has no place to show, so -1 hides the line.
    if (editor_) MoveGuideLine(removing ? -1 : x - guideOffset_);
}

void TRPRuler::DoRulerItemRelease() {
    TRuler::DoRulerItemRelease();
    if (editor_) MoveGuideLine(-1);
}

// An unchanged position costs no repaint. Otherwise the editor repaints, and its paint handler
// draws the line at the new place.
void TRPRuler::MoveGuideLine(int32_t Pos) {
    if (Pos == guideLinePos_) return;
    guideLinePos_ = Pos;
    editor_->Invalidate();
}

void TRPRuler::DrawGuideLine(gui::TCanvas& Canvas) {
    if (guideLinePos_ < 0) return;
    Canvas.Pen.Color = gui::clBlack;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = LineStyle;
    if (GetRulerType() == rtHorizontal) {
        // Back from document to window: 130 with a scroll of 30 is drawn at 100, under the mark on
        // the ruler.
        const int32_t x = guideLinePos_ - editor_->HScrollPos;
        Canvas.MoveTo(x, 0);
        Canvas.LineTo(x, editor_->GetHeight());
    } else {
        const int32_t y = guideLinePos_ - editor_->VScrollPos * editor_->VScrollStep;
        Canvas.MoveTo(0, y);
        Canvas.LineTo(editor_->GetWidth(), y);
    }
}

// ---- ruler to editor ----

void TRPRuler::DoMarginChanged() {
    TRuler::DoMarginChanged();
    if (!editor_ || updating_ || !rpRulerOptions_.Contains(rproAutoAdjustMargins)) return;
    // With rpfoSaveLayout a margin change counts as an edit of the document: permission is asked
    // before anything is touched, and Change is reported after the reformat.
    if (editor_->RPFOptions.Contains(rpfoSaveLayout) && !editor_->RequestEditForced()) return;
    int32_t dTop = 0, dBottom = 0;
    if (GetRulerType() == rtHorizontal) {
        editor_->LeftMargin = Rnd(UnitsToPixels(GetLeftMargin()));
        editor_->RightMargin = Rnd(UnitsToPixels(GetRightMargin()));
        if (!editor_->Options.Contains(rpoClientTextWidth)) {
            // Equal limits fix the text width to what the page leaves: a page of 800 with margins
            // of 40 each gives 720. With rpoClientTextWidth the limits are left alone.
            editor_->MinTextWidth = editor_->MaxTextWidth =
                Rnd(UnitsToPixels(GetPageWidth()) - editor_->LeftMargin - editor_->RightMargin);
        }
    } else {
        const int32_t top = Rnd(UnitsToPixels(GetTopMargin()));
        const int32_t bottom = Rnd(UnitsToPixels(GetBottomMargin()));
        // The differences are taken before the new margins overwrite the old ones. On a horizontal
        // ruler both stay 0 and no scrolling follows.
        dTop = top - editor_->TopMargin;
        dBottom = bottom - editor_->BottomMargin;
        editor_->TopMargin = top;
        editor_->BottomMargin = bottom;
    }
    // The whole document again, the scroll position left for the step
    // below to correct.
    editor_->RPData().DoFormat(true, true, true, 0, &editor_->FormatCanvas(), false, true, true);
    editor_->Invalidate();
    if (editor_->RPFOptions.Contains(rpfoSaveLayout)) editor_->Change();
    // A top margin's change scrolls the view against it (not at the very
    // top when it shrinks); a bottom margin's only while room is left.
    const int32_t vpos = editor_->VScrollPos, vstep = editor_->VScrollStep;
    const int32_t off = vpos * vstep;
    if (dTop != 0) {
        if (off != 0 || dTop > 0) editor_->ScrollTo(off - dTop);
    } else if (dBottom != 0) {
        if (editor_->GetVScrollMax() - vpos > vstep || dBottom >= 0)
            editor_->ScrollTo(off + dBottom);
    }
    // Read back from the editor, so the ruler shows the margins as rounded to whole pixels and the
    // page size after the reformat.
    UpdateMargins();
    SyncTable();
}

void TRPRuler::DoIndentChanged() {
    TRuler::DoIndentChanged();
    if (!editor_ || updating_) return;
    TCustomRichPaneEdit& e = editor_->GetInnermostEditor();
    const int32_t f0 = ToPixels(GetFirstIndent());
    // The left marker is relative to the first line, so the two are added: a first line at 20 and
    // a left offset of 20 give a start of 40 and a first-line indent of 20 - 40 = -20.
    const int32_t start = Rnd(PixelsPerUnit() * GetLeftIndent() + f0);
    indentF_ = f0 - start;
    const int32_t end = ToPixels(GetRightIndent());
    // The start side is the right one in right-to-left text. The three fields carry the result to
    // ParaStyleConversion, which the editor calls back during the conversion.
    indentL_ = IsRightToLeft() ? end : start;
    indentR_ = IsRightToLeft() ? start : end;
    if (!e.RequestEdit(false)) return;
    // A list paragraph's indents change its list style and its paragraph
    // style together: one step for the user.
    AsOneUndoStep(e, [&] {
        if (ListEditor().GetActive()) ApplyListIndents(e, start, indentF_);
        // The editor's own conversion handler is set aside while the ruler's answers, and the
        // destructor of restore puts it back even if the conversion throws.
        TRPStyleConversionEvent saved = std::move(e.OnParaStyleConversion);
        e.OnParaStyleConversion = [this](TCustomRichPaneEdit& sender, int32_t styleNo, int32_t,
                                         bool, int32_t& newStyleNo) {
            ParaStyleConversion(sender, styleNo, newStyleNo);
        };
        struct TRestore {
            TCustomRichPaneEdit& editor;
            TRPStyleConversionEvent& saved;
            ~TRestore() { editor.OnParaStyleConversion = std::move(saved); }
        } restore{e, saved};
        e.ConvertParaStyles(0);
    });
}

// Works on a copy of the marker's list style, with only the level shown on the ruler changed, and
// then applies a style equal to that copy. The marker's level, start value and reset flag are
// handed back as they were read.
void TRPRuler::ApplyListIndents(TCustomRichPaneEdit& Editor, int32_t Start, int32_t First) {
    const int32_t marker = CaretParaMarker(Editor);
    if (marker < 0) return;
    int32_t listNo = 0, level = 0, startFrom = 0;
    bool reset = false;
    Editor.GetItemListInfo(marker, listNo, level, startFrom, reset);
    TRPListInfos& lists = Editor.GetStyle()->GetListStyles();
    TRPListInfo copy;
    copy.Assign(*lists.GetItem(listNo));
    if (TRPListLevel* changed = copy.Levels.GetItem(ListEditor().Level)) {
        changed->LeftIndent = Start;
        changed->FirstIndent = First;
    }
    int32_t chosen = -1;
    if (copy.HasNumbering()) {
        // A numbered list keeps its counting: the changed indents go to a
        // style of their own that no other paragraph shares.
        TRPDeleteUnusedStylesData used(false, false, true);
        used.Init(*Editor.GetStyle());
        Editor.FlagUsedStyles(used);
        // Takes the first equal style that no paragraph uses; only when there is none is a new one
        // added. Repeated drags can thus reuse styles left behind by earlier ones.
        for (int32_t i = 0; i < lists.Count() && chosen < 0; ++i)
            if (used.ListStylesInUse.GetItem(i) == 0 &&
                lists.GetItem(i)->IsEqualStyle(copy, false, true))
                chosen = i;
        if (chosen < 0) {
            TRPListInfo& added = *lists.Add();
            added.Assign(copy);
            added.Standard = false;
            chosen = lists.Count() - 1;
        }
    } else {
        chosen = lists.FindEqualStyle(copy, true);
    }
    Editor.ApplyParaList(chosen, level, startFrom, reset, false);
}

// Answers with the number of a style that equals StyleNo apart from the ruler's indents and tab
// stops. An existing equal style is preferred, and a new one is added only when the search gives a
// negative number.
void TRPRuler::ParaStyleConversion(TCustomRichPaneEdit& Sender, int32_t StyleNo,
                                   int32_t& NewStyleNo) {
    TParaInfos& styles = Sender.GetStyle()->GetParaStyles();
    TParaInfo copy;
    copy.Assign(*styles.GetItem(StyleNo));
    // In a list the first-line and start indents belong to the list level and went through
    // ApplyListIndents, so only the end-side indent is written here: the right one, or the left
    // one in right-to-left text.
    if (!ListEditor().GetActive()) {
        copy.LeftIndent = indentL_;
        copy.FirstIndent = indentF_;
        copy.RightIndent = indentR_;
    } else if (IsRightToLeft()) {
        copy.LeftIndent = indentL_;
    } else {
        copy.RightIndent = indentR_;
    }
    // The stops are rebuilt from the ruler, so one removed there disappears from the style too.
    copy.Tabs.Clear();
    for (int i = 0; i < Tabs().Count(); ++i) {
        const TTab& tab = Tabs()[i];
        TRPTabInfo& stop = *copy.Tabs.Add();
        stop.SetPosition(ToPixels(tab.GetPosition()));
        stop.Align = EditorTabAlign(tab.GetAlign());
    }
    NewStyleNo = styles.FindEqualStyle(StyleNo, copy, RPAllParaInfoProperties);
    if (NewStyleNo >= 0) return;
    TParaInfo& added = *styles.Add();
    added.Assign(copy);
    added.Standard = false;
    NewStyleNo = styles.Count() - 1;
}

void TRPRuler::DoTabChanged() {
    // Tab stops are part of the paragraph style: they reach the editor
    // together with the indents, reported as an indent change.
    rtl::TFlagGuard guard(tabsChanging_);
    DoIndentChanged();
}

void TRPRuler::DoLevelButtonUp(int direction) {
    TRuler::DoLevelButtonUp(direction);
    if (!editor_) return;
    TCustomRichPaneEdit& e = editor_->GetInnermostEditor();
    AsOneUndoStep(e, [&] { e.ShiftListLevels(direction); });
}

void TRPRuler::DoTableColumnChanged() {
    TRuler::DoTableColumnChanged();
    if (!editor_ || updating_ || GetRulerType() != rtHorizontal) return;
    TRulerTableEditor& e = TableEditor();
    TRPTableItemInfo* t = nullptr;
    TCustomRichPaneEdit* owner = nullptr;
    const int col = e.ChangedColumn;
    // CaretTable comes last and sets t and owner, which are used only once every condition holds.
    if (e.GetActive() && e.SizeDelta != 0 && col >= 0 && col < e.Cells().Count() &&
        CaretTable(t, owner)) {
        const int32_t itemNo = owner->GetItemNo(t);
        // The old width has to be measured before the resize, because ReformatItemAfterChange
        // compares against it afterwards.
        const int32_t oldWidth = owner->EditData().MeasureItemBeforeChange(itemNo);
        // A BestWidth of 0 means automatic, a positive one is in pixels and a negative one is a
        // percentage. An automatic table gets a pixel width for the resize and is set back to 0
        // afterwards.
        const bool automatic = t->BestWidth == 0;
        AsOneUndoStep(
            *owner,
            [&] {
                const int32_t w = ToPixels(e.GetTableWidth()) + 2 * t->BorderWidth;
                // Recorded, so that undo gives the table its width back.
                if (t->BestWidth >= 0) {
                    t->SetIntProperty("BestWidth", w);
                } else if (const int32_t available = TableRoom(*owner); available > 0) {
                    // A percentage of a width not known yet stays as it is.
                    t->SetIntProperty("BestWidth", std::max(-(w * 100 / available) - 1, -100));
                }
                t->ResizeCol(col,
                             ToPixels(e.Cells()[col].ColumnWidth + e.SizeDelta + e.CellBorderWidth +
                                      e.CellHSpacing / 2),
                             e.ResizeTable);
                owner->Change();
                if (automatic) {
                    t->SetIntProperty("BestWidth", 0);
                    owner->Change();
                }
            },
            ugtModifyItem);
        owner->EditData().ReformatItemAfterChange(itemNo, oldWidth);
    }
    // Runs even when no column was resized, so the ruler returns to the table's real geometry.
    SyncTable();
}

// The vertical counterpart of DoTableColumnChanged: it needs an active table mode, a nonzero drag
// and a valid row, and it reloads the table geometry at the end whether or not a row was resized.
void TRPRuler::DoTableRowChanged() {
    TRuler::DoTableRowChanged();
    if (!editor_ || updating_ || GetRulerType() != rtVertical) return;
    TRulerTableEditor& e = TableEditor();
    TRPTableItemInfo* t = nullptr;
    TCustomRichPaneEdit* owner = nullptr;
    const int row = e.ChangedRow;
    if (e.GetActive() && e.SizeDelta != 0 && row >= 0 && row < e.Rows().Count() &&
        CaretTable(t, owner))
        t->ResizeRow(
            row, ToPixels(e.Rows()[row].GetRowHeight() + e.CellBorderWidth + e.CellVSpacing / 2));
    SyncTable();
}

} // namespace ruler
