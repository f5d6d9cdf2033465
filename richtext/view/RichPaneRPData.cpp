// The view's document: answers from its view, events on its view, and
// copying the selection to the clipboard.
#include "richtext/view/RichPaneRPData.h"

#include "richtext/view/RPAnimation.h"
#include "richtext/view/RPSmartPopup.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphic.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

// The document keeps a reference to its view and reads most settings through it on every call, so
// the view must outlive the document, and a changed setting counts from the next call on.
TRichPaneRPData::TRichPaneRPData(TCustomRichPane& ARichPane) : RichPane(ARichPane) {}

// Clearing has to happen here and not be left to the base destructor: by then this class's
// overrides are gone, and virtual calls made while clearing would no longer reach them.
TRichPaneRPData::~TRichPaneRPData() {
    Clear();
}

// ---- the sub-document edited in place ----

rtl::TComponent* TRichPaneRPData::GetInplaceEditor() {
    // Null comes back both when no sub-document is active and when the active one is not formatted
    // data. The editor belongs to the sub-document; this class stores no pointer to it.
    auto* sub = dynamic_cast<TCustomRPFormattedData*>(ActiveSubData);
    return sub ? sub->GetOwnInplaceEditor() : nullptr;
}

// Nothing happens without an open editor, so a sub-document that is active without one, for
// instance for its selection, stays active.
void TRichPaneRPData::CloseInplaceEditor() {
    if (GetInplaceEditor()) ClearActiveSubData();
}

// The old sub-document is cleared before the fields are overwritten, because ClearActiveSubData
// finds what to deselect and release through those same fields. Passing the sub-document that is
// already active skips the clearing and only replaces the item. With a null SubData the item is
// dropped too, so an item is never kept without its sub-document.
void TRichPaneRPData::SetActiveSubData(TCustomRPData* SubData, TCustomRPItemInfo* Item) {
    if (SubData != ActiveSubData) ClearActiveSubData();
    ActiveSubData = SubData;
    ActiveSubDataItem = SubData ? Item : nullptr;
}

// The base part runs on every call, even a nested one; the rest runs once. Deselecting or
// releasing can lead back here, and the flag then ends the nested call early. TRPFinally lowers
// the flag on any way out, an exception included, so that a failure does not block later clearing.
void TRichPaneRPData::ClearActiveSubData() {
    TRPControlData::ClearActiveSubData();
    if (clearingActiveSubData_ || !ActiveSubData) return;
    clearingActiveSubData_ = true;
    TRPFinally done([this] { clearingActiveSubData_ = false; });
    // Both pointers are copied and the fields emptied before anything is called, so code reached
    // from Deselect or ReleaseActiveSubRPData already finds no active sub-document. The item is
    // released last, as the sub-document must still be usable while it is deselected.
    auto* sub = dynamic_cast<TCustomRPFormattedData*>(ActiveSubData);
    TCustomRPItemInfo* item = ActiveSubDataItem;
    ActiveSubData = nullptr;
    ActiveSubDataItem = nullptr;
    if (sub) sub->Deselect(nullptr, false);
    if (item) item->ReleaseActiveSubRPData();
}

TRPStyle* TRichPaneRPData::GetRPStyle() const {
    return RichPane.GetStyle();
}
// Flags, options and RPF options are stored in the view alone. A setter here therefore changes
// what the view itself sees, and there is no second copy to keep in step.
uint16_t TRichPaneRPData::GetFlags() const {
    return RichPane.Flags;
}
void TRichPaneRPData::SetFlags(uint16_t Value) {
    RichPane.Flags = Value;
}
TRPOptions TRichPaneRPData::GetOptions() const {
    return RichPane.Options;
}
void TRichPaneRPData::SetOptions(TRPOptions Value) {
    RichPane.Options = Value;
}
TRPFOptions TRichPaneRPData::GetRPFOptions() const {
    return RichPane.RPFOptions;
}
void TRichPaneRPData::SetRPFOptions(TRPFOptions Value) {
    RichPane.RPFOptions = Value;
}
TRPRTFOptions TRichPaneRPData::GetRTFOptions() const {
    return RichPane.RTFOptions;
}
bool TRichPaneRPData::GetWordWrap() const {
    return RichPane.WordWrap;
}
int32_t TRichPaneRPData::GetMaxLength() const {
    return RichPane.MaxLength;
}
TRPBiDiMode TRichPaneRPData::GetBiDiMode() const {
    return RichPane.GetBiDiMode();
}
TRPFReaderStyleMode TRichPaneRPData::GetRPFTextStylesReadMode() const {
    return RichPane.RPFTextStylesReadMode;
}
TRPFReaderStyleMode TRichPaneRPData::GetRPFParaStylesReadMode() const {
    return RichPane.RPFParaStylesReadMode;
}
std::string TRichPaneRPData::GetDelimiters() const {
    return RichPane.Delimiters;
}
rtl::TComponent* TRichPaneRPData::GetParentControl() const {
    return &RichPane;
}
TRPRTFReaderProperties* TRichPaneRPData::GetRTFReadProperties() const {
    return &RichPane.GetRTFReadProperties();
}

std::string TRichPaneRPData::GetNoteText() const {
    return RichPane.NoteText;
}
// This points at the view's own list: a caller that edits it changes the view, and must not free
// it.
rtl::TStringList* TRichPaneRPData::GetDocProperties() {
    return &RichPane.DocProperties;
}
gui::TColor TRichPaneRPData::GetColor() const {
    return RichPane.GetColor();
}
gui::TCanvas* TRichPaneRPData::GetCanvas() {
    return &RichPane.FormatCanvas();
}
int32_t TRichPaneRPData::GetWidth() const {
    return RichPane.ClientWidth();
}
int32_t TRichPaneRPData::GetHeight() const {
    return RichPane.ClientHeight();
}
int32_t TRichPaneRPData::GetLeftMargin() const {
    return RichPane.LeftMargin;
}
int32_t TRichPaneRPData::GetRightMargin() const {
    return RichPane.RightMargin;
}
int32_t TRichPaneRPData::GetTopMargin() const {
    return RichPane.TopMargin;
}
int32_t TRichPaneRPData::GetBottomMargin() const {
    return RichPane.BottomMargin;
}
int32_t TRichPaneRPData::GetMinTextWidth() const {
    return RichPane.MinTextWidth;
}
int32_t TRichPaneRPData::GetMaxTextWidth() const {
    return RichPane.MaxTextWidth;
}
int32_t TRichPaneRPData::GetHScrollRange() const {
    return RichPane.HScrollExtent;
}
int32_t TRichPaneRPData::GetVScrollRange() const {
    return RichPane.VScrollExtent;
}
int32_t TRichPaneRPData::GetVScrollStep() const {
    return RichPane.VScrollStep;
}
// The horizontal position is used as it stands, in pixels, while the vertical one counts steps and
// has to be multiplied.
int32_t TRichPaneRPData::GetHScrollOffset() const {
    return RichPane.HScrollPos;
}
TRPBackground* TRichPaneRPData::GetBackground() {
    return &RichPane.Background();
}
TCPEventKind TRichPaneRPData::GetCPEventKind() const {
    return RichPane.CPEventKind;
}

// This is the distance from the top of the window to the top of the document, in pixels. Position
// 3 with step 10 and no alignment offset gives 30. A short document moved down by 100 and not
// scrolled gives -100, so adding the offset to a window Y of 100 yields document Y 0. The cast is
// there because GetVAlignOffset is not const.
int32_t TRichPaneRPData::GetVScrollOffset() const {
    return RichPane.VScrollPos * RichPane.VScrollStep -
           const_cast<TRichPaneRPData*>(this)->GetVAlignOffset();
}

// Only a document shorter than the window is moved down. With a window of 300 and a height of 100,
// 200 is free: centring gives 100, bottom alignment 200. With a height of 400 the free space is
// -100, and max turns the result into 0, so the top of a long document stays reachable by
// scrolling.
int32_t TRichPaneRPData::GetVAlignOffset() {
    const int32_t free = RichPane.ClientHeight() - LayoutHeight;
    switch (RichPane.VAlign) {
    case tlCenter:
        return std::max(free / 2, 0);
    case tlBottom:
        return std::max(free, 0);
    default:
        return 0;
    }
}

// Only the vertical alignment shifts the origin; scrolling is not part of it. GetVScrollOffset
// subtracts the same shift, so the two must change together.
void TRichPaneRPData::GetOrigin(int32_t& X, int32_t& Y) {
    X = 0;
    Y = GetVAlignOffset();
}

void TRichPaneRPData::GetContentOrigin(int32_t& X, int32_t& Y) {
    GetOrigin(X, Y);
}

// The height is turned into steps and rounded up, so that the last partial step can be reached:
// 101 pixels at step 10 make 11 units, not 10. The width stays in pixels. A step of 0 counts as 1
// to avoid dividing by zero.
void TRichPaneRPData::AdjustScrollRange(int32_t Width, int32_t Height, bool UpdateHorizontal) {
    const int32_t step = std::max(RichPane.VScrollStep, 1);
    RichPane.UpdateScrollBars(Width, (Height + step - 1) / step, UpdateHorizontal, true);
}

// The step grows so that the vertical range stays within 32000 units. A height of 1000000 at step
// 10 would need 100000 units; 1000000 / 32000 gives 31, which still makes 32258 units, so the step
// becomes 32 and the range 31250. One increment is enough, because the first division rounds down
// by less than one.
void TRichPaneRPData::AdjustVScrollUnits() {
    const int32_t height = LayoutHeight;
    if (RichPane.GetVScrollVisible() && height / std::max(RichPane.VScrollStep, 1) > 32000) {
        int32_t step = height / 32000;
        if (height / step > 32000) ++step;
        RichPane.SetVScrollStep(step);
    } else if (RichPane.VScrollStep > 10 && height / 10 <= 32000) {
        // Once the document is short enough for step 10 again, here up to 320009 pixels, the
        // coarse step is given up. In between, say at 500000 with step 32, neither branch applies
        // and the step stays, since 10 would overrun the limit.
        RichPane.SetVScrollStep(10);
    }
}

void TRichPaneRPData::VScrollTo(int32_t Y, bool Redraw) {
    // ScrollTo takes Y as it is, while SetVScrollPos wants steps, so the quiet path divides and
    // rounds down: Y 57 at step 10 becomes position 5.
    if (Redraw)
        RichPane.ScrollTo(Y);
    else
        RichPane.SetVScrollPos(Y / std::max(RichPane.VScrollStep, 1), false);
}

void TRichPaneRPData::HScrollTo(int32_t X) {
    RichPane.SetHScrollPos(X);
}

std::string TRichPaneRPData::DoURLNeeded(int32_t Id) {
    std::string url;
    if (RichPane.OnURLNeeded) RichPane.OnURLNeeded(RichPane, Id, url);
    return url;
}

std::unique_ptr<gui::TGraphic> TRichPaneRPData::DoImportPicture(const std::string& Location,
                                                                int32_t Width, int32_t Height,
                                                                bool& Invalid) {
    // The event is raised on the view of the real root document, so a document nested in another
    // asks the outermost view's handler. Its own view serves only when the root is not of this
    // class.
    auto* root = dynamic_cast<TRichPaneRPData*>(GetRealRootData());
    TCustomRichPane& view = root ? root->RichPane : RichPane;
    std::unique_ptr<gui::TGraphic> graphic;
    if (!view.OnImportPicture) return graphic;
    // The handler reports a bad picture through this field of the view. It is lowered before the
    // call so that an earlier answer cannot leak in, and again after it has been read. Without a
    // handler the method has already returned, and the caller's Invalid keeps its value.
    view.ImportedPictureInvalid = false;
    view.OnImportPicture(view, Location, Width, Height, graphic);
    Invalid = view.ImportedPictureInvalid;
    view.ImportedPictureInvalid = false;
    return graphic;
}

void TRichPaneRPData::DoReadHyperlink(const std::string& Target, const std::string& Extras,
                                      TRPLoadFormat DocFormat, int32_t& StyleNo, TRPTag& ItemTag,
                                      std::string& ItemName) {
    // A picture read as a link is a hot picture, one of an image list a
    // hotspot: the handler is shown the kind the item will have.
    if (StyleNo == rpsPicture)
        StyleNo = rpsHotPicture;
    else if (StyleNo == rpsBullet)
        StyleNo = rpsHotspot;
    // The converted StyleNo goes back to the caller even when no handler is set; ItemTag and
    // ItemName then stay as they came in.
    if (RichPane.OnReadHyperlink)
        RichPane.OnReadHyperlink(RichPane, Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

void TRichPaneRPData::DoWriteHyperlink(int32_t Id, TCustomRPData& RPData, int32_t ItemNo,
                                       TRPSaveFormat SaveFormat, std::string& Target,
                                       std::string& Extras) {
    // Both results are emptied first, so text left in the caller's strings by an earlier link
    // cannot be written again. An item number out of range leaves Extras empty.
    Target.clear();
    Extras.clear();
    // The writers leave a link's hint to these extras: a title attribute
    // in HTML, a field switch in RTF (the save format is the hint's kind).
    if (ItemNo >= 0 && ItemNo < RPData.GetItemCount())
        Extras = RPMakeHintAttr(static_cast<int32_t>(SaveFormat), RPData.GetItem(ItemNo)->Hint);
    // The handler finds the hint already in Extras and may extend or replace it. OnURLNeeded is
    // asked only when this handler is not set: a handler that leaves Target empty gets an empty
    // target, not the other event's answer.
    if (RichPane.OnWriteHyperlink)
        RichPane.OnWriteHyperlink(RichPane, Id, RPData, ItemNo, SaveFormat, Target, Extras);
    else
        Target = DoURLNeeded(Id);
}

void TRichPaneRPData::DoControlAction(TRPControlAction Action, int32_t ItemNo,
                                      rtl::TComponent* Control) {
    if (RichPane.OnControlAction) RichPane.OnControlAction(RichPane, Action, ItemNo, Control);
}

void TRichPaneRPData::DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                                 const std::string& DefaultHint) {
    // The handler is called only for an existing item and starts from that item's own hint. The
    // default fills in last, so a handler that empties the hint gets DefaultHint shown, not
    // silence.
    Hint.clear();
    if (ItemNo >= 0 && ItemNo < RPData.GetItemCount()) {
        Hint = RPData.GetItem(ItemNo)->Hint;
        if (RichPane.OnItemHint) RichPane.OnItemHint(RichPane, RPData, ItemNo, Hint);
    }
    if (Hint.empty()) Hint = DefaultHint;
}

void TRichPaneRPData::DoItemAction(TRPItemAction Action, TCustomRPItemInfo* Item, std::string& Text,
                                   TCustomRPData* RPData) {
    if (RichPane.OnItemAction) RichPane.OnItemAction(RichPane, Action, Item, Text, RPData);
}

bool TRichPaneRPData::HasProgressHandler() const {
    return static_cast<bool>(RichPane.OnProgress);
}

void TRichPaneRPData::DoProgress(TRPLongOperation Operation, TRPProgressStage Stage,
                                 uint8_t PercentDone) {
    if (RichPane.OnProgress) RichPane.OnProgress(RichPane, Operation, Stage, PercentDone);
}

std::unique_ptr<gui::TGraphic> TRichPaneRPData::DoRPFPictureNeeded(const std::string& Name,
                                                                   const TRPTag& Tag) {
    // The handler fills an owning pointer that passes to the caller; null means there is no
    // handler or it supplied nothing.
    std::unique_ptr<gui::TGraphic> graphic;
    if (RichPane.OnRPFPictureNeeded) RichPane.OnRPFPictureNeeded(RichPane, Name, Tag, graphic);
    return graphic;
}

std::unique_ptr<rtl::TComponent> TRichPaneRPData::DoRPFControlNeeded(const std::string& Name,
                                                                     const TRPTag& Tag) {
    std::unique_ptr<rtl::TComponent> control;
    if (RichPane.OnRPFControlNeeded) RichPane.OnRPFControlNeeded(RichPane, Name, Tag, control);
    return control;
}

gui::TCustomImageList* TRichPaneRPData::DoRPFImageListNeeded(int64_t ImageListTag) {
    // The list comes back as a plain pointer, unlike the picture and the control above, which are
    // handed over as owned objects.
    gui::TCustomImageList* list = nullptr;
    if (RichPane.OnRPFImageListNeeded) RichPane.OnRPFImageListNeeded(RichPane, ImageListTag, list);
    return list;
}

std::string TRichPaneRPData::DoSaveComponentToFile(const std::string& Path,
                                                   rtl::TComponent& Control,
                                                   TRPSaveFormat SaveFormat) {
    std::string output;
    if (RichPane.OnSaveComponentToFile)
        RichPane.OnSaveComponentToFile(RichPane, Path, Control, SaveFormat, output);
    return output;
}

bool TRichPaneRPData::DoSaveItemToFile(const std::string& Path, TCustomRPData& RPData,
                                       int32_t ItemNo, TRPSaveFormat SaveFormat, bool Unicode,
                                       std::string& Output) {
    // True tells the caller that the handler has dealt with the item and Output holds its result.
    // The flag given to the handler has the opposite sense and starts as true, so a handler that
    // ignores it leaves the usual saving in force.
    if (!RichPane.OnSaveItemToFile) return false;
    bool doDefault = true;
    RichPane.OnSaveItemToFile(RichPane, Path, RPData, ItemNo, SaveFormat, Unicode, Output,
                              doDefault);
    return !doDefault;
}

void TRichPaneRPData::DoHTMLSaveImage(TCustomRPData& RPData, int32_t ItemNo,
                                      const std::string& Path, gui::TColor BackgroundColor,
                                      std::string& Location, bool& DoDefault) {
    // Whatever the caller passed in, the default saving applies unless the handler switches it
    // off; DoSaveImage2 follows the same rule.
    DoDefault = true;
    if (RichPane.OnHTMLSaveImage)
        RichPane.OnHTMLSaveImage(RichPane, RPData, ItemNo, Path, BackgroundColor, Location,
                                 DoDefault);
}

void TRichPaneRPData::DoSaveImage2(const gui::TGraphic& Graphic, TRPSaveFormat SaveFormat,
                                   const std::string& Path, const std::string& ImagePrefix,
                                   int32_t& ImageSaveNo, std::string& Location, bool& DoDefault) {
    DoDefault = true;
    if (RichPane.OnSaveImage2)
        RichPane.OnSaveImage2(RichPane, Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo,
                              Location, DoDefault);
}

std::string TRichPaneRPData::DoSaveRTFExtra(TRPRTFSaveArea Area, rtl::TPersistent* Object,
                                            int32_t Row, int32_t Column, bool InStyleSheet) {
    // The code stays empty without a handler, and the same holds for the HTML and paragraph
    // variants below.
    std::string code;
    if (RichPane.OnSaveRTFExtra)
        RichPane.OnSaveRTFExtra(RichPane, Area, Object, Row, Column, InStyleSheet, code);
    return code;
}

std::string TRichPaneRPData::DoSaveHTMLExtra(TRPHTMLSaveArea Area, bool CSSVersion) {
    std::string code;
    if (RichPane.OnSaveHTMLExtra) RichPane.OnSaveHTMLExtra(RichPane, Area, CSSVersion, code);
    return code;
}

std::string TRichPaneRPData::DoSaveParaToHTML(int32_t ParaNo, bool ParaStart, bool CSSVersion) {
    std::string code;
    if (RichPane.OnSaveParaToHTML)
        RichPane.OnSaveParaToHTML(RichPane, ParaNo, ParaStart, CSSVersion, code);
    return code;
}

std::string TRichPaneRPData::WriteExportImage(int32_t Format, const std::string& Path,
                                              const gui::TGraphic& Graphic,
                                              gui::TColor BackgroundColor,
                                              const std::string& ImagesPrefix,
                                              int32_t& ImageCounter, bool OverrideFiles) {
    // During an HTML export the view saves the picture, and ImagesPrefix and OverrideFiles are not
    // handed to it. Otherwise the base class writes the file with all the arguments.
    if (RichPane.ExportingHTML()) {
        // What lies under the picture and the counter are the writer's.
        RichPane.HTMLBackColor = BackgroundColor;
        // SaveImageForHTML takes no counter argument, so the number travels through the view's
        // field and is read back afterwards. If 4 goes in and saving raises it to 5, the caller
        // continues from 5; without the copy back, the next picture would start from 4 again.
        RichPane.HTMLImageCounter = ImageCounter;
        std::string location = RichPane.SaveImageForHTML(Format, Path, Graphic);
        ImageCounter = RichPane.HTMLImageCounter;
        return location;
    }
    return TCustomRPFormattedData::WriteExportImage(Format, Path, Graphic, BackgroundColor,
                                                    ImagesPrefix, ImageCounter, OverrideFiles);
}

void TRichPaneRPData::DoJump(int32_t Id) {
    if (RichPane.OnJump) RichPane.OnJump(RichPane, Id);
}

void TRichPaneRPData::DoRPMouseMove(int32_t Id) {
    if (RichPane.OnRPMouseMove) RichPane.OnRPMouseMove(RichPane, Id);
}

void TRichPaneRPData::DoRPDblClick(const std::string& Word, int32_t StyleNo) {
    if (RichPane.OnRPDblClick) RichPane.OnRPDblClick(RichPane, Word, StyleNo);
}

void TRichPaneRPData::DoRPRightClick(const std::string& Word, int32_t StyleNo, int32_t ScreenX,
                                     int32_t ScreenY) {
    if (RichPane.OnRPRightClick) RichPane.OnRPRightClick(RichPane, Word, StyleNo, ScreenX, ScreenY);
}

void TRichPaneRPData::DoRPMouseDown(gui::TMouseButton Button, gui::TShiftState Shift,
                                    int32_t ItemNo, int32_t X, int32_t Y) {
    if (RichPane.OnRPMouseDown) RichPane.OnRPMouseDown(RichPane, Button, Shift, ItemNo, X, Y);
}

void TRichPaneRPData::DoRPMouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t ItemNo,
                                  int32_t X, int32_t Y) {
    if (RichPane.OnRPMouseUp) RichPane.OnRPMouseUp(RichPane, Button, Shift, ItemNo, X, Y);
}

bool TRichPaneRPData::IsAssignedOnRPDblClick() const {
    return static_cast<bool>(RichPane.OnRPDblClick);
}

bool TRichPaneRPData::IsAssignedOnRPRightClick() const {
    return static_cast<bool>(RichPane.OnRPRightClick);
}

bool TRichPaneRPData::IsAssignedOnRPMouseDown() const {
    return static_cast<bool>(RichPane.OnRPMouseDown);
}

bool TRichPaneRPData::IsAssignedOnRPMouseUp() const {
    return static_cast<bool>(RichPane.OnRPMouseUp);
}

bool TRichPaneRPData::IsAssignedOnJump() const {
    return static_cast<bool>(RichPane.OnJump);
}

TCursor TRichPaneRPData::GetNormalCursor() const {
    return RichPane.Cursor;
}

bool TRichPaneRPData::IsAssignedOnCheckpointVisible() const {
    return static_cast<bool>(RichPane.OnCheckpointVisible);
}

void TRichPaneRPData::DoCheckpointVisible(TRPCPInfo* Checkpoint) {
    if (RichPane.OnCheckpointVisible) RichPane.OnCheckpointVisible(RichPane, Checkpoint);
}

void TRichPaneRPData::DoSelect() {
    // Clearing a view that goes deselects: nobody is left to be told.
    if (RichPane.Destroying() || !RichPane.HandleAllocated()) return;
    if (RichPane.OnSelect) RichPane.OnSelect(RichPane);
}

void TRichPaneRPData::DoCopy() {
    if (RichPane.OnCopy) RichPane.OnCopy(RichPane);
}

bool TRichPaneRPData::IsAssignedOnCopy() const {
    return static_cast<bool>(RichPane.OnCopy);
}

void TRichPaneRPData::InvalidateControl() {
    RichPane.Invalidate();
}

void TRichPaneRPData::InvalidateRectInControl(const gui::TRect& Rect) {
    RichPane.InvalidateRect(Rect);
    // The root document's notifier is told as well, with this view as the sender, because the
    // rectangle is the one given to this view and means little without it.
    if (TCustomRPFormattedData* root = GetFormattedRealRoot())
        if (root->InvalidateNotifier) root->InvalidateNotifier(&RichPane, 0, Rect);
}

void TRichPaneRPData::UpdateView() {
    RichPane.Update();
}

bool TRichPaneRPData::ControlFocused() const {
    // Focus in an editor opened inside the view counts as focus of the view. The question is
    // passed on to the editor's own document, so it also works for editors nested several levels
    // deep.
    if (RichPane.Focused()) return true;
    auto* inner =
        dynamic_cast<TCustomRichPane*>(const_cast<TRichPaneRPData*>(this)->GetInplaceEditor());
    return inner && inner->RPData().ControlFocused();
}

void TRichPaneRPData::SetControlCursor(TCursor Cursor) {
    RichPane.SetCursor(Cursor);
}

void TRichPaneRPData::SetControlHint(const std::string& Hint) {
    RichPane.SetHint(Hint);
}

std::vector<rtl::TComponent*> TRichPaneRPData::GetTabOrderList() {
    std::vector<rtl::TComponent*> order;
    // The form's tab order; the parent's when the view is on no form.
    const gui::TWinControl* root = gui::ParentFormOf(RichPane);
    // A view with neither a form nor a windowed parent gets an empty list.
    if (!root) root = dynamic_cast<gui::TWinControl*>(RichPane.GetParent());
    if (!root) return order;
    // All ancestors are walked, not just the direct parent, so a control inside a panel that sits
    // in the view is found too. The view does not count as inside itself.
    auto insideView = [&](const gui::TControl& c) {
        for (const gui::TControl* p = c.GetParent(); p; p = p->GetParent())
            if (p == &RichPane) return true;
        return false;
    };
    // The view is listed even when its own TabStop is off or it cannot take the focus, which keeps
    // its place among the others known. Other controls must be reachable by Tab, and those hosted
    // in the view are left out.
    for (gui::TWinControl* c : gui::TabOrderList(*root))
        if (c == &RichPane || (c->GetTabStop() && c->CanFocus() && !insideView(*c)))
            order.push_back(c);
    return order;
}

// ---- copying ----

TCustomRPFormattedData& TRichPaneRPData::SelectionSource() {
    // The search goes inwards: an open editor is asked first and may itself hold another, then the
    // cell being edited, and at last this document. The reference can belong to an editor's
    // document, so it should not be kept after that editor closes.
    if (auto* editor = dynamic_cast<TCustomRichPane*>(GetInplaceEditor()))
        return editor->RPData().SelectionSource();
    auto* cell = dynamic_cast<TCustomRPFormattedData*>(GetEditedSubData());
    return cell ? *cell : *this;
}

std::string TRichPaneRPData::GetSelectedText(bool Unicode) {
    // The text is taken from the innermost selection. An empty result stands for no selection as
    // well as for a failed save. With Unicode set, the string holds raw two-byte characters, which
    // Copy converts before use.
    TCustomRPFormattedData& source = SelectionSource();
    if (!source.SelectionExists(false, true)) return {};
    rtl::TMemoryStream stream;
    if (!source.SaveTextToStream("", stream, 80, true, false, Unicode, false)) return {};
    return stream.DataString();
}

gui::TGraphic* TRichPaneRPData::GetSelectedImage() {
    TCustomRPFormattedData& d = SelectionSource();
    if (!d.SelectionExists(false, false)) return nullptr;
    int32_t startItem, endItem, startOffs, endOffs;
    // The tests below rely on the start not lying after the end.
    d.GetSelectionBounds(startItem, startOffs, endItem, endOffs, true);
    auto atEnd = [&](int32_t item, int32_t offs) { return offs >= d.GetItemEndOffset(item); };
    auto atStart = [&](int32_t item, int32_t offs) { return offs <= d.GetItemStartOffset(item); };
    int32_t selected = -1;
    // One selected item can be bounded in four ways. Take a picture as item 5: the selection may
    // run from 0 to 1 within item 5, from the end of 4 to the end of 5, from the start of 5 to the
    // start of 6, or from the end of 4 to the start of 6. Each yields 5. Any wider selection
    // leaves -1 and gives null, even if it contains a picture.
    if (startItem == endItem && startOffs == 0 && endOffs == 1 && d.GetItemStyle(startItem) < 0)
        selected = startItem;
    else if (endItem == startItem + 1 && atEnd(startItem, startOffs) && atEnd(endItem, endOffs))
        selected = endItem;
    else if (endItem == startItem + 1 && atStart(startItem, startOffs) && atStart(endItem, endOffs))
        selected = startItem;
    else if (endItem == startItem + 2 && atEnd(startItem, startOffs) && atStart(endItem, endOffs))
        selected = startItem + 1;
    // The image stays with its item, so the caller must not free it or keep it beyond a change to
    // the document.
    return selected >= 0 ? d.GetItem(selected)->GetImage() : nullptr;
}

std::string TRichPaneRPData::SelectionRPFBlock(gui::TColor Color, TRPBackground* Background) {
    rtl::TMemoryStream stream;
    SaveRPFToStream(stream, true, Color, Background, nullptr);
    return RPClipboardRPFBlock(stream.DataString());
}

bool TRichPaneRPData::Copy(gui::TColor Color, TRPBackground* Background) {
    // A cell edited in place copies its editor's selection.
    if (auto* editor = dynamic_cast<TCustomRichPane*>(GetInplaceEditor()))
        return editor->RPData().Copy(gui::clNone, nullptr);
    // The options are read once, before OnCopy runs, so a handler that changes them does not
    // affect the formats of this copy. An OnCopy handler alone is enough to make copying count as
    // enabled.
    const TRPOptions options = GetOptions();
    const bool enabled = options.Contains(rpoAutoCopyText) || options.Contains(rpoAutoCopyRPF) ||
                         options.Contains(rpoAutoCopyUnicodeText) ||
                         options.Contains(rpoAutoCopyRTF) || options.Contains(rpoAutoCopyImage) ||
                         IsAssignedOnCopy();
    // The answer says whether copying is on, not whether there was
    // anything to copy; cells selected in a table are a selection too.
    if (!enabled) return false;
    // With nothing selected the method leaves before OnCopy is raised and before the clipboard is
    // touched, so its former content stays.
    if (!SelectionExists(true, true)) return true;
    DoCopy();
    gui::TClipboardWriter clipboard;
    if (options.Contains(rpoAutoCopyRPF))
        clipboard.AddBytes(RPClipboardFormatRPF, SelectionRPFBlock(Color, Background));
    // Plain text goes once, as Unicode: the one-byte text is its subset.
    if (options.Contains(rpoAutoCopyText) || options.Contains(rpoAutoCopyUnicodeText)) {
        // A selection that yields no text adds no text format, rather than an empty one.
        const std::string wide = GetSelectedText(true);
        if (!wide.empty()) clipboard.AddText(RPRawToWideString(wide));
    }
    if (options.Contains(rpoAutoCopyImage))
        if (const gui::TGraphic* image = GetSelectedImage()) {
            try {
                clipboard.AddImage(*image);
            } catch (const std::exception&) {
                // A picture that cannot be put there leaves the other formats.
            }
        }
    // The RTF is written to memory first and added only if saving reports success, so a partly
    // written document is not offered for pasting.
    if (options.Contains(rpoAutoCopyRTF)) {
        rtl::TMemoryStream rtf;
        TRPRTFSaveArgs args;
        args.SelectionOnly = true;
        args.Color = Color;
        args.Background = Background;
        if (SaveRTFToStream(rtf, args)) clipboard.AddBytes(RPClipboardFormatRTF, rtf.DataString());
    }
    // The formats are gathered first and committed together, so this must follow the last Add
    // call. An exception from a step other than adding the image leaves the method before this
    // point.
    clipboard.Commit();
    return true;
}

bool TRichPaneRPData::AllowAnimations() const {
    return RichPane.GetAnimationMode() != rpaniDisabled;
}

} // namespace richtext
