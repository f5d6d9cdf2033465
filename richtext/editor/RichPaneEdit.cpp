#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditRPData.h"

namespace richtext {

RTL_DEFINE_CLASS(TCustomRichPaneEdit, TCustomRichPane);

RTL_DEFINE_CLASS(TRichPaneEdit, TCustomRichPaneEdit);

TCustomRichPaneEdit::TCustomRichPaneEdit()
    : TCustomRichPaneEdit(
          [](TCustomRichPane& Pane) { return std::make_unique<TRPEditRPData>(Pane); }) {}

TCustomRichPaneEdit::TCustomRichPaneEdit(const TRPDataFactory& MakeData)
    : TCustomRichPane(MakeData) {
    Cursor = gui::crIBeam;
    // The vertical bar stays (disabled) when the document fits, so that the
    // lines keep their width while the text grows and shrinks.
    VScrollDisableNoScroll = true;
    Flags =
        static_cast<uint16_t>((Flags | rpdfEditor) & ~(rpdfBuildJumps | rpdfUseExternalLeading));
}

TCustomRichPaneEdit::~TCustomRichPaneEdit() {
    destroying_ = true;
    EditData().StopCustomCaretTimer();
}

TRPEditRPData& TCustomRichPaneEdit::EditData() const {
    return static_cast<TRPEditRPData&>(RPData());
}

void TCustomRichPaneEdit::SetReadOnly(bool Value) {
    readOnly_ = Value;
    if (Value)
        EditData().ActivateJumps(true);
    else
        EditData().DeactivateJumps();
    if (GetStyle() && EditData().DrawLines.Count() > 0)
        EditData().ChangeCaret(false, false, true, false);
    Invalidate();
}

int32_t TCustomRichPaneEdit::GetUndoLimit() const {
    return EditData().UndoList.UndoLimit;
}

void TCustomRichPaneEdit::SetUndoLimit(int32_t Value) {
    EditData().UndoList.UndoLimit = Value;
}

int32_t TCustomRichPaneEdit::GetCurTextStyleNo() const {
    return EditData().CurTextStyleNo;
}

int32_t TCustomRichPaneEdit::GetCurParaStyleNo() const {
    return EditData().CurParaStyleNo;
}

void TCustomRichPaneEdit::SetCurTextStyle(int32_t StyleNo) {
    TRPEditRPData& data = EditData();
    if (StyleNo == data.CurTextStyleNo && !(data.State & rpstActiveSubDataCleared)) return;
    data.State &= ~rpstActiveSubDataCleared;
    data.CurTextStyleNo = StyleNo;
    DoCurTextStyleChanged();
}

void TCustomRichPaneEdit::SetCurParaStyle(int32_t StyleNo) {
    TRPEditRPData& data = EditData();
    if (StyleNo == data.CurParaStyleNo && !(data.State & rpstActiveSubDataCleared)) return;
    data.CurParaStyleNo = StyleNo;
    DoCurParaStyleChanged();
}

void TCustomRichPaneEdit::DoCurTextStyleChanged() {
    if (GetStyle() && !destroying_ && OnCurTextStyleChanged) OnCurTextStyleChanged(*this);
}

void TCustomRichPaneEdit::DoCurParaStyleChanged() {
    if (GetStyle() && !destroying_ && OnCurParaStyleChanged) OnCurParaStyleChanged(*this);
}

void TCustomRichPaneEdit::DoChange(bool ClearRedo) {
    Modified = true;
    EditData().DeactivateJumps();
    if (ClearRedo) EditData().RedoList.Clear();
    if (OnChange) OnChange(*this);
}

void TCustomRichPaneEdit::DoCaretMove() {
    if (!destroying_ && OnCaretMove) OnCaretMove(*this);
}

int32_t TCustomRichPaneEdit::GetCaretItemNo() const {
    return EditData().GetCaretItemNo();
}

int32_t TCustomRichPaneEdit::GetCaretOffset() const {
    return EditData().GetCaretOffset();
}

void TCustomRichPaneEdit::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    TCustomRichPane::Paint(Canvas, ClipRect);
}

void TCustomRichPaneEdit::Timer(uint32_t Id) {
    TCustomRichPane::Timer(Id);
    if (Id == RPCustomCaretTimerId) EditData().CustomCaretTick();
}

void TCustomRichPaneEdit::FocusIn(gui::TWinControl* Previous) {
    TCustomRichPane::FocusIn(Previous);
    TRPEditRPData& data = EditData();
    data.EnsureCaretItem();
    if (GetStyle() && data.DrawLines.Count() > 0) {
        data.ChangeCaret(false, false, true, false);
        Invalidate();
    }
}

void TCustomRichPaneEdit::FocusOut() {
    TCustomRichPane::FocusOut();
    if (destroying_) return;
    EditData().DeactivateJumps();
    if (GetStyle() && EditData().DrawLines.Count() > 0) {
        HideCaret();
        DestroyCaret();
    }
}

void TCustomRichPaneEdit::VScrolled() {
    if (OnVScrolled) OnVScrolled(*this);
    if (EditData().DrawLines.Count() > 0) EditData().ChangeCaret(false, false, true, false);
    GenerateMouseMove();
    AfterScroll(false);
}

void TCustomRichPaneEdit::HScrolled() {
    if (OnHScrolled) OnHScrolled(*this);
    if (EditData().DrawLines.Count() > 0) EditData().ChangeCaret(false, false, true, false);
    GenerateMouseMove();
    AfterScroll(false);
}

} // namespace richtext
