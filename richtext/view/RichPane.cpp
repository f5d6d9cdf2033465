// The view control: construction with its defaults, formatting, painting,
// drag scrolling, keys, deferred events, content, selection, copying, and
// load and save through its document.
#include "richtext/view/RichPane.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FlagGuard.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RPAccessibleText.h"
#include "richtext/view/RPAnimation.h"
#include "richtext/view/RPSmartPopup.h"

#include <algorithm>

namespace richtext {

// Input, painting, content and file calls are passed on to the document in rpData_, and the
// control adds repainting, timers, focus handling and error results around them. Content calls
// only change the document, so a caller sets a style, adds items and then calls FormatDocument. A
// left press starts timer 1, mouse moves set the drag amounts, each tick scrolls by them and the
// release stops the timer. A cell's in-place editor is a view as well, so several methods look for
// the root view or pass work to the inner editor. HTML export keeps its state in members that
// picture writing reads.
RTL_DEFINE_CLASS(TCustomRichPane, TRPScroller);

RTL_DEFINE_CLASS(TRichPane, TCustomRichPane);

TCustomRichPane::TCustomRichPane()
    : TCustomRichPane(
          [](TCustomRichPane& Pane) { return std::make_unique<TRichPaneRPData>(Pane); }) {}

// The document is made in the body, not in the initialiser list, because the factory receives this
// view and every member, formatSurface_ included, exists by then. Until that line has run rpData_
// is null, which is why the resize and scroll bar overrides test it. The bounds are set after it,
// when the document is still empty.
TCustomRichPane::TCustomRichPane(const TRPDataFactory& MakeData)
    : Delimiters(std::string(RPDefaultDelimiters)),
      background_(std::make_unique<TRPBackground>(true)),
      formatSurface_(std::make_unique<gui::TBitmap>(1, 1)) {
    rpData_ = MakeData(*this);
    SetBorderStyle(gui::bsSingle);
    SetBounds(0, 0, 100, 40);
    accessibleText_ = std::make_unique<TRPAccessibleText>(*this);
    SetAccessibleText(accessibleText_.get());
}

TCustomRichPane::~TCustomRichPane() {
    // Set before anything is taken down, because clearing the document can send the focus back
    // here, and TakeFocus stops early once it sees the flag.
    destroying_ = true;
    // Detached while accessibleText_ still exists, so the base class holds no pointer to it when
    // the member is destroyed. The document is likewise cleared here, while the view's other
    // members are still alive.
    SetAccessibleText(nullptr);
    StopScrollTimer();
    StopLiveSpelling();
    rpData_->Clear();
    FreeAnimators();
}

gui::TCanvas& TCustomRichPane::FormatCanvas() {
    return formatSurface_->Canvas();
}

gui::TColor TCustomRichPane::GetColor() const {
    if (Color != gui::clNone) return Color;
    return style_ ? style_->Color : gui::clWindow;
}

// The view keeps the pointer without owning the style, so the style has to outlive its use here.
// Null is accepted: formatting then does nothing and Paint shows a message instead. A new style is
// not laid out here; the caller formats afterwards.
void TCustomRichPane::SetStyle(TRPStyle* Value) {
    style_ = Value;
    if (Options.Contains(rpoFormatInvalidate)) Invalidate();
}

void TCustomRichPane::SetBackgroundStyle(TBackgroundStyle Value) {
    background_->Style = Value;
    BackgroundChanged();
}

void TCustomRichPane::SetBackgroundBitmap(const gui::TGraphic* Value) {
    background_->AssignImage(Value);
    BackgroundChanged();
}

// Works out FullRedraw again, which AfterScroll reads to decide whether an open in-place editor
// must repaint. Whatever changes the background, loading included, has to end here or that flag
// goes stale.
void TCustomRichPane::BackgroundChanged() {
    FullRedraw = background_->NeedsFullRedraw();
    if (Options.Contains(rpoFormatInvalidate)) Invalidate();
}

// ---- formatting ----

void TCustomRichPane::FormatInternal(bool KeepPosition, bool Force, bool OnlyAppended,
                                     bool ForceItemLayout, bool ItemLayoutFlag) {
    // Without a style there are no fonts to measure with, and with a scroll step of 0 there is no
    // unit to scroll by, so formatting is skipped without an error and the old layout stays.
    if (VScrollStep == 0 || !rpData_ || !style_) return;
    rpData_->DoFormat(KeepPosition, Force, false, 0, &FormatCanvas(), OnlyAppended, ForceItemLayout,
                      ItemLayoutFlag);
}

// Lays everything out afresh without keeping the scroll position, while ReformatDocument keeps it.
// Only this method starts animations in rpaniOnFormat mode.
void TCustomRichPane::FormatDocument() {
    FormatInternal(false, true, false, true, false);
    if (Options.Contains(rpoFormatInvalidate)) Invalidate();
    if (animationMode_ == rpaniOnFormat) StartAnimation();
}

void TCustomRichPane::ReformatDocument() {
    FormatInternal(true, true, false, true, true);
    if (Options.Contains(rpoFormatInvalidate)) Invalidate();
}

void TCustomRichPane::ResetFormatting() {
    StopScrollTimer();
    rpData_->ClearFormatting();
}

// The order matters: spelling, animation and the scroll timer stop first, since they work on the
// items, and the smart popup button goes before the items because it holds a plain pointer to one
// of them. FormatDocument must follow once new content is in.
void TCustomRichPane::ClearDocument() {
    StopLiveSpelling();
    if (animationMode_ == rpaniOnFormat) StopAnimation();
    ResetFormatting();
    rpData_->FreeSmartPopup();
    rpData_->Clear();
}

void TCustomRichPane::Deselect() {
    rpData_->Deselect(nullptr, true);
}

void TCustomRichPane::SelectAll() {
    rpData_->SelectAll();
}

void TCustomRichPane::Resize() {
    // The new size changes line breaks, so the text is laid out again at the kept position,
    // unforced, before the base class handles the resize. An empty document needs no layout.
    if (rpData_ && rpData_->GetItemCount() > 0) FormatInternal(true, false, false, false, false);
    TRPScroller::Resize();
}

// With items present the base class does not reset the positions, so the reader's place is kept.
// InitScrollBars follows the same test and lets a format pass take the place of the base class's
// set-up.
void TCustomRichPane::InitScrollPositions() {
    if (rpData_ && rpData_->GetItemCount() > 0) return;
    TRPScroller::InitScrollPositions();
}

void TCustomRichPane::InitScrollBars() {
    if (rpData_ && rpData_->GetItemCount() > 0)
        FormatInternal(true, false, false, false, false);
    else
        TRPScroller::InitScrollBars();
}

void TCustomRichPane::SetVScrollStep(int32_t Value) {
    if (Value <= 0) return;
    // Keeps the number of scroll units within 32000 while the bar is visible. With a document
    // height of 100000, a step of 3 gives 33333 units and is refused, while a step of 4 gives
    // 25000 and is taken. A refused value leaves the old step without telling the caller.
    if (GetVScrollVisible() && GetDocumentHeight() / Value > 32000) return;
    TRPScroller::SetVScrollStep(Value);
}

// The selection is dropped because the new direction lays the lines out differently. The format
// pass is skipped while rpstFormatLocked is set, which ApplyLayoutInfo uses to change the mode
// without formatting.
void TCustomRichPane::SetBiDiMode(TRPBiDiMode Value) {
    if (Value == GetBiDiMode()) return;
    TRPScroller::SetBiDiMode(Value);
    if (!rpData_) return;
    Deselect();
    if (!(rpData_->State & rpstFormatLocked)) FormatDocument();
}

// The handlers are copied, so one assigned to Source later does not reach this view until this is
// called again. Events that are not listed here keep this view's own handlers.
void TCustomRichPane::AssignEvents(const TCustomRichPane& Source) {
    OnURLNeeded = Source.OnURLNeeded;
    OnSelect = Source.OnSelect;
    OnRPRightClick = Source.OnRPRightClick;
    OnRPDblClick = Source.OnRPDblClick;
    OnJump = Source.OnJump;
    OnRPMouseMove = Source.OnRPMouseMove;
    OnCopy = Source.OnCopy;
    OnRPMouseDown = Source.OnRPMouseDown;
    OnRPMouseUp = Source.OnRPMouseUp;
    OnControlAction = Source.OnControlAction;
    OnClick = Source.OnClick;
    OnKeyDown = Source.OnKeyDown;
    OnKeyUp = Source.OnKeyUp;
    OnKeyPress = Source.OnKeyPress;
    OnDblClick = Source.OnDblClick;
    OnImportPicture = Source.OnImportPicture;
    OnItemHint = Source.OnItemHint;
    OnItemAction = Source.OnItemAction;
    OnRPFPictureNeeded = Source.OnRPFPictureNeeded;
    OnRPFControlNeeded = Source.OnRPFControlNeeded;
    OnRPFImageListNeeded = Source.OnRPFImageListNeeded;
    OnSaveComponentToFile = Source.OnSaveComponentToFile;
    OnSaveItemToFile = Source.OnSaveItemToFile;
    OnSaveParaToHTML = Source.OnSaveParaToHTML;
    OnHTMLSaveImage = Source.OnHTMLSaveImage;
    OnSaveImage2 = Source.OnSaveImage2;
    OnReadHyperlink = Source.OnReadHyperlink;
    rpData_->InvalidateNotifier = Source.rpData_->InvalidateNotifier;
}

TRPLayoutInfo TCustomRichPane::GetLayoutInfo() const {
    TRPLayoutInfo info;
    info.LeftMargin = LeftMargin;
    info.RightMargin = RightMargin;
    info.TopMargin = TopMargin;
    info.BottomMargin = BottomMargin;
    info.MinTextWidth = MinTextWidth;
    info.MaxTextWidth = MaxTextWidth;
    info.BiDiMode = static_cast<uint8_t>(GetBiDiMode());
    return info;
}

void TCustomRichPane::ApplyLayoutInfo(const TRPLayoutInfo& Info) {
    LeftMargin = Info.LeftMargin;
    RightMargin = Info.RightMargin;
    BottomMargin = Info.BottomMargin;
    TopMargin = Info.TopMargin;
    MinTextWidth = Info.MinTextWidth;
    MaxTextWidth = Info.MaxTextWidth;
    // No formatting: callers format when they are done.
    const uint32_t locked = rpData_->State & rpstFormatLocked;
    rpData_->State |= rpstFormatLocked;
    try {
        SetBiDiMode(static_cast<TRPBiDiMode>(Info.BiDiMode));
    } catch (...) {
        rpData_->State = (rpData_->State & ~rpstFormatLocked) | locked;
        throw;
    }
    // Puts back only the lock bit, as it was on entry. If a caller had already locked formatting
    // it stays locked, and changes SetBiDiMode made to other state bits survive. The catch branch
    // does the same before passing the exception on.
    rpData_->State = (rpData_->State & ~rpstFormatLocked) | locked;
}

// ---- painting ----

void TCustomRichPane::DrawMessage(gui::TCanvas& Canvas, const gui::TRect& ClipRect,
                                  const std::string& Text) {
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = GetColor();
    Canvas.FillRect(ClipRect);
    Canvas.Font.SetName("MS Sans Serif");
    Canvas.Font.SetSize(8);
    Canvas.Font.SetColor(gui::clWindowText);
    Canvas.Font.SetStyle({});
    Canvas.Brush.Style = gui::bsClear;
    int32_t y = 0;
    size_t from = 0;
    // Splits at carriage returns. For "ab\rc" the first pass finds the end at 2 and draws "ab",
    // the second starts at 3, finds no separator, takes the size 4 as the end and draws "c"; from
    // is then 5 and the loop stops. Using <= lets an empty text still count as one line.
    while (from <= Text.size()) {
        const size_t end = std::min(Text.find('\r', from), Text.size());
        const std::u16string line = rtl::AnsiToUnicode(Text.substr(from, end - from));
        Canvas.TextRect(ClientRect(), 0, y, line);
        y += Canvas.TextHeight(u"Wg");
        from = end + 1;
    }
}

void TCustomRichPane::Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) {
    if (!style_) {
        DrawMessage(Canvas, ClipRect,
                    "Style is not defined\rCreate a TRPStyle object and assign it to " + Name +
                        ".Style");
        return;
    }
    // The flag is read once, since toggling may change it. The overlay is toggled before painting
    // and again after OnPaint, so that it is drawn over the fresh content and both toggles happen
    // or neither does.
    const bool overlay = rpData_->OverlayDrawn;
    if (overlay) rpData_->ToggleOverlay();
    rpData_->Paint(Canvas, ClipRect);
    if (OnPaint) OnPaint(*this, Canvas, false);
    if (overlay) rpData_->ToggleOverlay();
}

// ---- mouse and timers ----

void TCustomRichPane::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                int32_t Y) {
    // OnMouseDown comes after the document took the click, so that its
    // handler sees the caret and selection the click made.
    rpData_->MouseDown(Button, Shift, X, Y);
    TRPScroller::MouseDown(Button, Shift, X, Y);
    // Started for any left press; the ticks scroll nothing until a move outside the client area
    // sets a drag amount.
    if (Button == gui::mbLeft) StartScrollTimer(false);
}

namespace {
// The drag-scroll amount for a coordinate against a client extent.
int32_t DragAmount(int32_t V, int32_t Extent) {
    // The scroll grows with the distance from the edge. For an extent of 100, positions 0 to 100
    // give 0, -20 to -1 give -1, 101 to 120 give 1, and -21 or 121 jump to -10 and 10. The wider
    // limits must be tested first, or the narrower ones would catch those values.
    if (V < -20) return -10;
    if (V < 0) return -1;
    if (V > Extent + 20) return 10;
    if (V > Extent) return 1;
    return 0;
}
} // namespace

void TCustomRichPane::MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    TRPScroller::MouseMove(Shift, X, Y);
    DocumentMouseMove(Shift, X, Y);
}

// The amounts are set on every move, also with no button down, and have an effect only while timer
// 1 runs. They are stored before the document sees the move, because its handling may scroll and
// look at them.
void TCustomRichPane::DocumentMouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) {
    DragScrollDY = DragAmount(Y, ClientHeight());
    DragScrollDX = DragAmount(X, ClientWidth());
    rpData_->MouseMove(Shift, X, Y);
}

void TCustomRichPane::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                              int32_t Y) {
    TRPScroller::MouseUp(Button, Shift, X, Y);
    DocumentMouseUp(Button, Shift, X, Y);
}

void TCustomRichPane::DocumentMouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X,
                                      int32_t Y) {
    // The timer stops before the document handles the release, so no drag scroll follows while
    // that release is worked on.
    if (Button == gui::mbLeft) StopScrollTimer();
    rpData_->MouseUp(Button, Shift, X, Y);
}

void TCustomRichPane::AdjustKeyboardPopupPoint(gui::TPoint& Point) {
    if (Point.X == -1 && Point.Y == -1) Point = {0, 0};
}

void TCustomRichPane::ContextPopup(gui::TPoint Pos, bool& Handled) {
    // Done before the change of view, because (-1, -1) marks a keyboard popup and would be an
    // ordinary point after the conversion.
    AdjustKeyboardPopupPoint(Pos);
    TCustomRichPane* root = RPRootView(RPData());
    if (!root || root == this) return TRPScroller::ContextPopup(Pos, Handled);
    // The point goes from this view's client area to the screen and then into the root's client
    // area. The base method is named explicitly to get past the root's own override, which would
    // adjust the point a second time.
    root->TRPScroller::ContextPopup(root->ScreenToClient(ClientToScreen(Pos)), Handled);
}

void TCustomRichPane::DblClick() {
    TRPScroller::DblClick();
    const gui::TPoint p = DblClickPos();
    rpData_->DblClick(p.X, p.Y);
}

void TCustomRichPane::MouseLeave() {
    rpData_->ResetHover();
}

void TCustomRichPane::StartScrollTimer(bool Slow) {
    // A timer that already runs keeps its interval, whatever Slow says; to change the speed it
    // must be stopped first.
    if (ScrollTimerActive) return;
    SetTimer(1, Slow ? 300 : 100);
    ScrollTimerActive = true;
}

void TCustomRichPane::StopScrollTimer() {
    if (!ScrollTimerActive) return;
    KillTimer(1);
    ScrollTimerActive = false;
}

void TCustomRichPane::Timer(uint32_t Id) {
    // Timer 2 belongs to picture animation and timer 1 to drag scrolling. A new timer needs an id
    // other than these.
    if (Id == 2) AnimationTick();
    if (Id != 1) return;
    if (DragScrollDY != 0) SetVScrollPos(VScrollPos + DragScrollDY, true);
    if (DragScrollDX != 0) SetHScrollPos(HScrollPos + DragScrollDX);
    if (DragScrollDY != 0 || DragScrollDX != 0) GenerateMouseMove();
}

void TCustomRichPane::GenerateMouseMove() {
    // A move may scroll (a drag keeps the caret in view) and a scroll
    // generates a move: the move under way stands for it, or a drag at the
    // window's edge would scroll on within itself to the document's end.
    if (generatingMouseMove_) return;
    rtl::TFlagGuard generating(generatingMouseMove_);
    const gui::TPoint p = CursorPos();
    // After a scroll, other content lies under a pointer that has not moved, so the move is
    // replayed to bring hover and selection up to date. A pointer outside the client area gives no
    // move.
    if (ClientRect().Contains(p)) MouseMove(CurrentShiftState(), p.X, p.Y);
}

void TCustomRichPane::VScrolled() {
    TRPScroller::VScrolled();
    GenerateMouseMove();
    // Only vertical scrolling reports checkpoints; HScrolled leaves this step out.
    rpData_->NotifyCheckpointVisibility();
    AfterScroll(false);
}

void TCustomRichPane::HScrolled() {
    TRPScroller::HScrolled();
    GenerateMouseMove();
    AfterScroll(false);
}

// Calls itself on the open in-place editor with RefreshNow set, so an editor that has a background
// of this kind passes the repaint on to an editor nested in it.
void TCustomRichPane::AfterScroll(bool RefreshNow) {
    if (RefreshNow) Refresh();
    // The in-place editor moved with the content; what it shows through
    // of this background did not.
    if (FullRedraw)
        if (auto* editor = dynamic_cast<TCustomRichPane*>(rpData_->GetInplaceEditor()))
            editor->AfterScroll(true);
}

// ---- keys and focus ----

bool TCustomRichPane::IsCopyShortcut(gui::TShiftState Shift, uint16_t Key) {
    // Alt rules the shortcut out because AltGr arrives as Ctrl+Alt on Windows and is used to type
    // characters. Shift is not looked at, so Ctrl+Shift+C copies too. Key is a virtual key code,
    // so 'C' stands for the key in either case.
    return Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) &&
           (Key == 'C' || Key == gui::VK_INSERT);
}

void TCustomRichPane::KeyDown(uint16_t& Key, gui::TShiftState Shift) {
    // The base class goes first and gets Key by reference, so a change made to it there decides
    // what the steps below see.
    TRPScroller::KeyDown(Key, Shift);
    if (IsCopyShortcut(Shift, Key)) CopySelection();
    const TRPTabNavigationType nav = rpData_->TabNavigation;
    if (nav != rptnNone && Key == gui::VK_TAB && !Shift.Contains(gui::ssAlt) &&
        (Shift.Contains(gui::ssCtrl) == (nav == rptnCtrlTab))) {
        // The focus now moves by keyboard, so the mark that TakeFocus left for a mouse click must
        // go before MoveFocus picks the next item.
        rpData_->State &= ~rpstMouseFocus;
        if (auto* next = dynamic_cast<gui::TControl*>(
                rpData_->MoveFocus(Shift.Contains(gui::ssShift), this)))
            if (next != this) next->SetFocus();
    }
    if (Key == gui::VK_RETURN) rpData_->ActivateFocusedItem();
    // The shortcut of the whole document's smart popup button clicks it.
    auto* root = dynamic_cast<TRichPaneRPData*>(rpData_->GetRealRootData());
    // The button and its shortcut are taken from the root document's view, so the key also works
    // while a cell's editor has the focus.
    if (root && root->SmartPopupButton &&
        root->RichPane.GetSmartPopupProperties().IsShortCut(Key, Shift)) {
        TRPSmartPopupButton& button = *root->SmartPopupButton;
        if (button.OnClick) button.OnClick(button);
    }
}

// Tells a surrounding dialog which keys to leave to the view. Tab is claimed only when navigation
// is on, so otherwise it still moves between the dialog's controls. With an item focused all keys
// are claimed, or Enter could press the dialog's default button instead of reaching
// ActivateFocusedItem.
uint32_t TCustomRichPane::GetDlgCode() {
    uint32_t code = gui::dlgcWantArrows;
    if (rpData_->TabNavigation != rptnNone) code |= gui::dlgcWantTab;
    if (rpData_->FocusedItemIndex != -1) code |= gui::dlgcWantAllKeys;
    return code;
}

void TCustomRichPane::FocusIn(gui::TWinControl* Previous) {
    TakeFocus(Previous);
}

bool TCustomRichPane::TakeFocus(gui::TWinControl* Previous) {
    TRPScroller::FocusIn(Previous);
    if (destroying_) return true;
    bool enclosingGoes = false;
    // Looks up the parents for a view that is being destroyed. In that case the focus is not
    // handed to the inner editor, which is about to go with it.
    for (gui::TControl* parent = GetParent(); parent && !enclosingGoes;
         parent = parent->GetParent())
        if (auto* view = dynamic_cast<TCustomRichPane*>(parent)) enclosingGoes = view->destroying_;
    auto* inner = dynamic_cast<gui::TWinControl*>(rpData_->GetInplaceEditor());
    if (!enclosingGoes && inner && inner->GetVisible() && inner->CanFocus()) {
        inner->SetFocus();
        return false;
    }
    if (rpData_->TabNavigation != rptnNone) {
        // A click or a window coming forward gives the focus to the view,
        // not to its first item; Tab from a neighbour does.
        if (!Previous || FocusByMouse()) rpData_->State |= rpstMouseFocus;
        if (auto* next = dynamic_cast<gui::TControl*>(
                rpData_->MoveFocus(CurrentShiftState().Contains(gui::ssShift), Previous)))
            if (next != this) next->SetFocus();
    }
    // The selection is drawn in other colours without the focus, so a repaint is needed only if
    // the style's active and inactive colours differ. FocusOut makes the same test for the way
    // back.
    if (style_ && (style_->SelTextColor != style_->InactiveSelTextColor ||
                   style_->SelColor != style_->InactiveSelColor))
        Invalidate();
    return true;
}

void TCustomRichPane::FocusOut() {
    TRPScroller::FocusOut();
    if (style_ && (style_->SelTextColor != style_->InactiveSelTextColor ||
                   style_->SelColor != style_->InactiveSelColor))
        Invalidate();
}

void TCustomRichPane::PostedEvent(uint32_t Message, std::unique_ptr<gui::TPostedPayload> Payload) {
    // The record is ours and goes when this returns, also when an event
    // handler raises.
    if (Message == RPStartDragMessage) return rpData_->DoDragDrop();
    if (Message == RPFreeSmartPopupMessage) {
        if (auto* root = dynamic_cast<TRichPaneRPData*>(rpData_->GetRealRootData()))
            root->FreeRetiredSmartPopups();
        return;
    }
    auto* data = dynamic_cast<TRPMessageData*>(Payload.get());
    if (Message != RPDeferredEventMessage || !data) return;
    switch (data->Kind) {
    case 0:
        if (OnRPDblClick) OnRPDblClick(*this, data->ClickedWord, data->StyleNo);
        break;
    case 1:
        rpData_->DoJump(data->Id);
        break;
    case 2:
        if (OnRPMouseUp)
            OnRPMouseUp(*this, data->Button, data->Shift, data->ItemNo, data->X, data->Y);
        break;
    case 3:
        if (OnRPMouseDown)
            OnRPMouseDown(*this, data->Button, data->Shift, data->ItemNo, data->X, data->Y);
        break;
    case 4:
        // Kinds 4 to 6 run the view's own methods, so the base class events and the document's
        // handling both take place, as if the input had come to this view directly. Kinds 0, 2 and
        // 3 only raise the event.
        Click();
        break;
    case 5:
        DblClick();
        break;
    case 6:
        MouseMove(data->Shift, data->X, data->Y);
        break;
    default:
        break;
    }
}

// ---- content and selection ----

void TCustomRichPane::AddItem(const std::string& Name, std::unique_ptr<TCustomRPItemInfo> Item) {
    rpData_->AddItem(Name, std::move(Item));
}

void TCustomRichPane::AddText(const std::string& Text, int32_t StyleNo, int32_t ParaNo) {
    rpData_->AddText(Text, StyleNo, ParaNo);
}

void TCustomRichPane::AppendTextWithTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo,
                                        const TRPTag& Tag) {
    rpData_->AppendTextWithTag(Text, StyleNo, ParaNo, Tag);
}

void TCustomRichPane::AppendTextToLastPara(const std::string& Text, int32_t StyleNo,
                                           const TRPTag& Tag) {
    // -1 as the paragraph number continues the last paragraph instead of starting a new one.
    rpData_->AppendTextWithTag(Text, StyleNo, -1, Tag);
}

void TCustomRichPane::AppendAnsiTextWithTag(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                                            const TRPTag& Tag) {
    rpData_->AppendAnsiTextWithTag(Text, StyleNo, ParaNo, Tag);
}

void TCustomRichPane::AppendPlainText(std::string_view Text, int32_t StyleNo, int32_t ParaNo) {
    rpData_->AppendPlainText(Text, StyleNo, ParaNo, ParaNo, {});
}

void TCustomRichPane::SetAppendParaMode(bool Value) {
    rpData_->SetAppendParaMode(Value);
}

int32_t TCustomRichPane::SetItemListInfo(int32_t ItemNo, int32_t ListNo, int32_t ListLevel,
                                         int32_t StartFrom, bool UseStartFrom, int32_t ParaNo) {
    // The document takes these values in another order than this method. bool and int32_t convert
    // to each other silently, so a swapped pair would still compile.
    return rpData_->SetItemListInfo(ItemNo, ListNo, UseStartFrom, ParaNo, StartFrom, ListLevel);
}

int32_t TCustomRichPane::GetItemListInfo(int32_t ItemNo, int32_t& ListNo, int32_t& ListLevel,
                                         int32_t& StartFrom, bool& UseStartFrom) const {
    return rpData_->GetItemListInfo(ItemNo, ListNo, ListLevel, StartFrom, UseStartFrom);
}

void TCustomRichPane::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
    rpData_->DeleteUnusedStyles(TextStyles, ParaStyles, ListStyles);
}

void TCustomRichPane::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    rpData_->FlagUsedStyles(Data);
}

void TCustomRichPane::TakeSoftPageBreaks(IRPPrintedPages& Pages) {
    rpData_->AssignSoftPageBreaks(Pages);
}

void TCustomRichPane::ClearSoftPageBreaks() {
    if (rpData_->ClearSoftPageBreaks()) Invalidate();
}

bool TCustomRichPane::GetPageBreakBefore(int32_t ItemNo) const {
    // Valid indexes run from 0 to GetItemCount() - 1, so an empty document refuses every index.
    // The test comes first because the item is dereferenced right after it.
    if (ItemNo < 0 || ItemNo >= GetItemCount()) throw ERichPaneError("Item index is out of bounds");
    return GetItem(ItemNo)->GetPageBreakBefore();
}

void TCustomRichPane::GetSelectionBounds(int32_t& StartItemNo, int32_t& StartOffs,
                                         int32_t& EndItemNo, int32_t& EndOffs,
                                         bool Normalize) const {
    rpData_->GetSelectionBounds(StartItemNo, StartOffs, EndItemNo, EndOffs, Normalize);
}

void TCustomRichPane::SetSelectionBounds(int32_t StartItemNo, int32_t StartOffs, int32_t EndItemNo,
                                         int32_t EndOffs) {
    rpData_->SetSelectionBounds(StartItemNo, StartOffs, EndItemNo, EndOffs);
    Invalidate();
}

std::string TCustomRichPane::GetSelText() {
    return rpData_->GetSelectedText(false);
}

std::u16string TCustomRichPane::GetSelUnicodeText() {
    // The document hands the Unicode text over as raw bytes in a std::string, so it must be
    // converted here and cannot be used as ANSI text.
    return RPRawToWideString(rpData_->GetSelectedText(true));
}

bool TCustomRichPane::CopySelection() {
    return rpData_->Copy(GetColor(), background_.get());
}

// ---- load and save ----

bool TCustomRichPane::LoadRPFFromStream(rtl::TStream& Stream) {
    // The reader works on a copy of the colour, which is stored afterwards even when reading
    // failed. Margins and direction are applied only if the stream held them (info.Loaded).
    // Nothing is formatted here, and this method does not clear the document itself as LoadRTF
    // does.
    gui::TColor color = Color;
    TRPLayoutInfo info;
    bool result = false;
    try {
        result = rpData_->LoadRPFFromStream(Stream, color, &info, background_.get());
    } catch (const std::exception&) {
        result = false;
    }
    if (info.Loaded) ApplyLayoutInfo(info);
    Color = color;
    BackgroundChanged();
    return result;
}

bool TCustomRichPane::LoadRPF(const std::string& FileName) {
    try {
        // Others may read the file meanwhile (a second window showing the
        // same document), not write it.
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadRPFFromStream(file);
    } catch (const std::exception&) {
        return false;
    }
}

void TCustomRichPane::WriteBackCellEditor() {
    // A cell edited in place holds its items in its editor until it closes.
    rpData_->CloseInplaceEditor();
}

bool TCustomRichPane::SaveRPFToStream(rtl::TStream& Stream, bool SelectionOnly) {
    WriteBackCellEditor();
    TRPLayoutInfo info = GetLayoutInfo();
    try {
        // Passes Color as it is set, possibly clNone, and not the resolved GetColor(), so a view
        // that follows its style sheet is not tied to today's colour. HTML export passes the
        // resolved colour instead.
        return rpData_->SaveRPFToStream(Stream, SelectionOnly, Color, background_.get(), &info);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveRPF(const std::string& FileName, bool SelectionOnly) {
    try {
        rtl::TFileStream file(FileName, rtl::fmCreate);
        return SaveRPFToStream(file, SelectionOnly);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveRTFToStream(rtl::TStream& Stream, bool SelectionOnly) {
    WriteBackCellEditor();
    TRPRTFSaveArgs args;
    args.SelectionOnly = SelectionOnly;
    args.Color = Color;
    args.Background = background_.get();
    try {
        return rpData_->SaveRTFToStream(Stream, args);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveRTF(const std::string& FileName, bool SelectionOnly) {
    WriteBackCellEditor();
    TRPRTFSaveArgs args;
    args.SelectionOnly = SelectionOnly;
    args.Color = Color;
    args.Background = background_.get();
    try {
        return rpData_->SaveRTF(FileName, args);
    } catch (const std::exception&) {
        return false;
    }
}

TRPRTFReaderProperties& TCustomRichPane::GetRTFReadProperties() {
    if (!rtfReadProperties_) rtfReadProperties_ = std::make_unique<TRPRTFReaderProperties>();
    return *rtfReadProperties_;
}

void TCustomRichPane::SetRTFReadProperties(const TRPRTFReaderProperties* Value) {
    if (!Value) {
        // Frees the object, so a reference obtained earlier from GetRTFReadProperties must not be
        // used after this. The next call makes a new one with the defaults.
        rtfReadProperties_.reset();
        return;
    }
    // Goes through the virtual getter, so a view that overrides it copies the options into the
    // object it answers with.
    GetRTFReadProperties().Assign(*Value);
}

bool TCustomRichPane::LoadRTF(const std::string& FileName) {
    // The old content goes before the file is opened, so a failed load leaves the view without it.
    // The reader reports success as 0; any other code or an exception gives false.
    ClearDocument();
    bool result = false;
    try {
        result = rpData_->LoadRTFFromFile(FileName) == 0;
    } catch (const std::exception&) {
        result = false;
    }
    BackgroundChanged();
    return result;
}

// Options here is the parameter and hides the view's own Options. The prefix, options, colour and
// counter go into members because SaveImageForHTML reads them while Write runs, and args points at
// the same counter so that all pictures share one numbering, starting from 0.
bool TCustomRichPane::ExportHTML(const std::function<bool(TRPHTMLSaveArgs&)>& Write,
                                 const std::string& Title, const std::string& ImagesPrefix,
                                 TRPSaveOptions Options) {
    WriteBackCellEditor();
    HTMLImagePrefix = ImagesPrefix;
    HTMLSaveOptions = Options;
    HTMLImageCounter = 0;
    HTMLBackColor = GetColor();
    TRPHTMLSaveArgs args;
    args.Title = Title;
    args.ImagesPrefix = ImagesPrefix;
    args.Options = Options;
    args.Color = GetColor();
    args.Background = background_.get();
    args.LeftMargin = LeftMargin;
    args.TopMargin = TopMargin;
    args.RightMargin = RightMargin;
    args.BottomMargin = BottomMargin;
    args.ImageCounter = &HTMLImageCounter;
    exportingHTML_ = true;
    // Clears the flag on every way out, also when Write throws.
    TRPFinally done([this] { exportingHTML_ = false; });
    try {
        return Write(args);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveHTML(const std::string& FileName, const std::string& Title,
                               const std::string& ImagesPrefix, TRPSaveOptions Options) {
    // The lambda holds references to the parameters, which is sound because ExportHTML runs it
    // before it returns. SaveCSSHTML relies on the same and adds its style sheet values to the
    // prepared arguments.
    return ExportHTML([&](TRPHTMLSaveArgs& Args) { return rpData_->SaveHTML(FileName, Args); },
                      Title, ImagesPrefix, Options);
}

bool TCustomRichPane::SaveCSSHTML(const std::string& FileName, const std::string& Title,
                                  const std::string& ImagesPrefix, const std::string& ExtraStyles,
                                  const std::string& ExternalCSS, const std::string& CPPrefix,
                                  TRPSaveOptions Options) {
    return ExportHTML(
        [&](TRPHTMLSaveArgs& Args) {
            Args.ExtraStyles = ExtraStyles;
            Args.ExternalCSS = ExternalCSS;
            Args.CPPrefix = CPPrefix;
            return rpData_->SaveCSSHTML(FileName, Args);
        },
        Title, ImagesPrefix, Options);
}

// Relies on the members ExportHTML sets, so it gives a proper location only while an export is
// under way.
std::string TCustomRichPane::SaveImageForHTML(int32_t Format, const std::string& Path,
                                              const gui::TGraphic& Graphic) {
    return rpData_->WriteImageFile(Format, Path, Graphic, HTMLBackColor, HTMLImagePrefix,
                                   HTMLImageCounter, HTMLSaveOptions.Contains(rpsoOverrideImages));
}

bool TCustomRichPane::LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                               bool AsSingleParagraph) {
    try {
        return rpData_->LoadText(FileName, StyleNo, ParaNo, AsSingleParagraph);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::LoadUnicodeText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                                      bool AsSingleParagraph) {
    try {
        return rpData_->LoadUnicodeText(FileName, StyleNo, ParaNo, AsSingleParagraph);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveText(const std::string& FileName, int32_t LineWidth) {
    WriteBackCellEditor();
    try {
        // The last argument chooses the encoding: false writes one-byte text, and SaveUnicodeText
        // passes true. The stream versions choose it with the argument before the last.
        return rpData_->SaveText(FileName, LineWidth, false);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveUnicodeText(const std::string& FileName, int32_t LineWidth) {
    WriteBackCellEditor();
    try {
        return rpData_->SaveText(FileName, LineWidth, true);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRichPane::SaveTextToStream(const std::string& Path, rtl::TStream& Stream,
                                       int32_t LineWidth, bool SelectionOnly, bool TextOnly) {
    WriteBackCellEditor();
    return rpData_->SaveTextToStream(Path, Stream, LineWidth, SelectionOnly, TextOnly, false,
                                     false);
}

bool TCustomRichPane::SaveUnicodeTextToStream(const std::string& Path, rtl::TStream& Stream,
                                              int32_t LineWidth, bool SelectionOnly,
                                              bool TextOnly) {
    WriteBackCellEditor();
    return rpData_->SaveTextToStream(Path, Stream, LineWidth, SelectionOnly, TextOnly, true, false);
}

} // namespace richtext
