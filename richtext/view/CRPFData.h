// A document laid out for a width: the document model's items with their
// draw items (lines of placed pieces), the laid-out width and height, the
// selection held in draw-item positions, the hyperlink areas, and the hover,
// focus and checkpoint bookkeeping. It is abstract: the geometry it lays
// out into (client size, margins, scrolling, canvas) comes from what shows
// it (a view's document, a table cell, a printable document). Line
// formatting (RPFormat*.cpp, RPLineFinish.cpp), the services of the
// document (CRPFDataServices.cpp) and hit testing (CRPFDataHitTest.cpp)
// are members of this class too.
#pragma once

#include "platform/gui/Input.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPViewServices.h"
#include "richtext/view/DLines.h"
#include "richtext/view/RPFontInfoCache.h"
#include "richtext/view/RPJumpInfo.h"
#include "richtext/view/RPLineFormatState.h"
#include "richtext/view/RPSelectingInfo.h"
#include "richtext/view/RPSoftPageBreaks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gui {
class TBitmap;
}

namespace richtext {

// State bits of a formatted document (TCustomRPData::State); the model's
// rpstFirstParaAborted means the first paragraph continues a list of an
// earlier part, rpstLastParaAborted that the last one continues after.
constexpr uint32_t rpstMouseSelecting = 0x1;
constexpr uint32_t rpstLineSelecting = 0x2;
constexpr uint32_t rpstHoverActive = 0x4;
constexpr uint32_t rpstFormatLocked = 0x8;
constexpr uint32_t rpstDoubleClicked = 0x10;
constexpr uint32_t rpstDragPending = 0x20;
constexpr uint32_t rpstAllSelected = 0x40;
constexpr uint32_t rpstControlsLocked = 0x100;
constexpr uint32_t rpstActiveSubDataCleared = 0x200;
// The keyboard focus came with a mouse click: Tab navigation leaves the
// items' focus alone once.
constexpr uint32_t rpstMouseFocus = 0x800;
constexpr uint32_t rpstDeselecting = 0x1000;
constexpr uint32_t rpstDragNotStarted = 0x4000;
constexpr uint32_t rpstDragSourceRemovable = 0x8000;
constexpr uint32_t rpstKeepSoftPageBreaks = 0x800000;

// The view's flags (GetFlags) that layout and the control read;
// rpdfViewRoot is 0x100.
constexpr uint16_t rpdfBuildJumps = 0x1;
constexpr uint16_t rpdfTrimSpaces = 0x2;
constexpr uint16_t rpdfNoControlPlacement = 0x4;
constexpr uint16_t rpdfUseExternalLeading = 0x8;
constexpr uint16_t rpdfFreeMouseSelection = 0x10;
constexpr uint16_t rpdfPrintLayout = 0x20;
constexpr uint16_t rpdfPrintMeasure = 0x40;
constexpr uint16_t rpdfUseStylePPI = 0x400;
// The control gives its text to edit-box clients (assistive tools).
constexpr uint16_t rpdfAnswerTextMessages = 0x800;

// When a view reports checkpoints becoming visible.
enum TCPEventKind { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// Posted to the view by a press inside the selection: the drag starts
// once the press has been handled.
constexpr uint32_t RPStartDragMessage = 0x0400 + 16;

// Modes of FindDrawItemAtY.
constexpr int32_t rpfdLineMode = 1;
constexpr int32_t rpfdLastMode = 3;

using TRPOverlayDrawer =
    std::function<void(TCustomRPFormattedData& Sender, int32_t Flag, int32_t X, int32_t Y)>;
using TRPInvalidateNotifier =
    std::function<void(rtl::TComponent* Control, int32_t Flag, const gui::TRect& Rect)>;

class TCustomRPFormattedData : public TCustomRPData, public IRPFormattedData {
public:
    TCustomRPFormattedData();
    ~TCustomRPFormattedData() override;

    // ---- fields ----
    TRPCPInfo* LastVisibleCheckpoint = nullptr;
    TRPOverlayDrawer OverlayDrawer;
    TCustomRPItemInfo* MouseCaptureItem = nullptr;
    std::unique_ptr<TRPSelectingInfo> SelectingInfo;
    bool OverlayDrawn = false;
    int32_t OverlayX = 0;
    int32_t OverlayY = 0;
    TRPList<TRPJumpInfo> Jumps;
    int32_t JumpCounter = 0;
    int32_t LastFormattedItemNo = -1;
    int32_t HoverJumpNo = -1;
    int32_t DrawItemUnderMouse = -1;
    TCustomRPFormattedData* HoverSubData = nullptr;
    int32_t JumpUnderMouse = -1;
    TCustomRPItemInfo* PartiallySelectedItem = nullptr;
    bool SkipNextFormat = false;
    std::unique_ptr<TRPSoftPageBreakList> SoftPageBreaks;
    int32_t PressedDrawItemNo = -1;
    TRPInvalidateNotifier InvalidateNotifier;
    TCustomRPItemInfo* CurrentItem = nullptr;
    int32_t LayoutWidth = -1;
    int32_t LayoutHeight = 0;
    int32_t WrapWidth = -1;
    int32_t FocusedItemIndex = -1;
    TRPDrawLines DrawLines;
    int32_t SelStartDrawItem = -1;
    int32_t SelEndDrawItem = -1;
    int32_t SelStartDrawOffset = 0;
    int32_t SelEndDrawOffset = 0;

    // ---- geometry supplied by what shows the document ----
    virtual TRPSoftPageBreakList* GetSoftPageBreaks() { return SoftPageBreaks.get(); }
    // Called at the end of painting with the shifts from document to
    // canvas coordinates and the draw items painted.
    virtual void PaintHook(gui::TCanvas& /*Canvas*/, int32_t /*XShift*/, int32_t /*YShift*/,
                           int32_t /*FirstDrawItem*/, int32_t /*LastDrawItem*/) {}
    // Screen and device pixels per inch of the canvas.
    virtual void GetResolutionInfo(gui::TCanvas& Canvas, TRPScreenDeviceInfo& Resolution);
    // A printable document that continues a list answers its list and level.
    virtual bool GetListStartInfo(int32_t& ListNo, int32_t& Level);
    virtual int32_t GetVAlignOffset() { return 0; }
    virtual void ClearFormatting();
    virtual void GetOrigin(int32_t& X, int32_t& Y);
    virtual int32_t GetHScrollRange() const = 0;
    virtual int32_t GetVScrollRange() const = 0;
    virtual int32_t GetLeftMargin() const = 0;
    virtual int32_t GetRightMargin() const = 0;
    virtual int32_t GetTopMargin() const = 0;
    virtual int32_t GetBottomMargin() const = 0;
    virtual int32_t GetMinTextWidth() const = 0;
    virtual int32_t GetMaxTextWidth() const = 0;
    // The client width the document is laid out into.
    int32_t GetWidth() const override = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void AdjustScrollRange(int32_t Width, int32_t Height, bool Redraw) = 0;
    virtual void AdjustVScrollUnits() = 0;
    virtual int32_t GetHScrollOffset() const { return 0; }
    virtual int32_t GetVScrollOffset() const { return 0; }
    virtual void VScrollTo(int32_t Y, bool Redraw) = 0;
    virtual void HScrollTo(int32_t X) = 0;
    virtual int32_t GetVScrollStep() const = 0;
    virtual TRPBackground* GetBackground() = 0;
    // The formatting canvas, asked of the root document.
    virtual gui::TCanvas* GetCanvas();
    // Calls the overlay drawer when one is set and flips OverlayDrawn.
    virtual void ToggleOverlay();
    // Lays the document out (RPFormat.cpp).
    virtual void DoFormat(bool KeepPosition, bool Force, bool NoScrollRestore, int32_t Depth,
                          gui::TCanvas* Canvas, bool OnlyAppended, bool ForceItemLayout,
                          bool ItemLayoutFlag);

    // ---- overrides of the document ----
    void FreeItem(std::unique_ptr<TCustomRPItemInfo> Item, bool Clearing) override;
    void DeleteItems(int32_t First, int32_t Count) override;
    void Clear() override;
    void GetStoreRange(int32_t Scope, TRPStoreRange& Range) override;

    // ---- hooks: neutral here, filled by the view, the editor and cells ----
    virtual rtl::TComponent* GetInplaceEditor() { return nullptr; }
    virtual void CloseInplaceEditor() {}
    virtual rtl::TComponent* GetOwnInplaceEditor() { return nullptr; }
    // The document holding this one's items now: the in-place editor's
    // while one is open on it (the items move there), else this one.
    TCustomRPFormattedData& GetCurrentData();
    virtual void DoAfterFormat(int32_t /*FirstItemNo*/, int32_t /*LastItemNo*/, bool /*Partial*/) {}
    virtual void AfterFormatDone() {}
    virtual void ResetFontInfoCache(gui::TCanvas* /*Canvas*/) {}
    // Frees the cache when this document made it for one pass; Cache
    // becomes nil.
    virtual void FreeFontInfoCache(TRPFontInfoCache*& Cache);
    // Asked of the root document for this one; a root without a cache of
    // its own makes one for the asking document, which frees it. The root
    // asking for itself keeps its cache from pass to pass.
    virtual TRPFontInfoCache* GetFontInfoCache(gui::TCanvas* Canvas, TCustomRPFormattedData* Owner);
    virtual void SetFocusedItem(int32_t ItemNo) { FocusedItemIndex = ItemNo; }
    virtual void GetContentOrigin(int32_t& X, int32_t& Y);
    virtual void BeforeInvalidate() {}
    virtual void PlaceSmartPopup(TCustomRPFormattedData& /*RPData*/) {}
    // SubData (a table cell of Item) becomes the sub-document being edited.
    virtual void SetActiveSubData(TCustomRPData* /*SubData*/, TCustomRPItemInfo* /*Item*/) {}
    virtual void SetActiveSubDataOfView() {}
    virtual void ClearActiveSubData() { State |= rpstActiveSubDataCleared; }
    virtual void AdjustMouseUpSelection() {}
    virtual void AfterPaintBackground() {}
    virtual void BeforePaintDocument() {}
    virtual void AfterPaintDocument() {}
    // Invalidate the control that shows the document, or the areas of one
    // hyperlink in it (the view's document does it).
    virtual void InvalidateControl() {}
    virtual bool IsAssignedOnCheckpointVisible() const = 0;
    virtual void DoCheckpointVisible(TRPCPInfo* Checkpoint) = 0;
    virtual TCPEventKind GetCPEventKind() const { return cpeNone; }
    // The coordinate hook the mouse code passes document coordinates
    // through; unchanged here.
    virtual void AdjustMouseCoord(int32_t& /*Value*/) const {}
    virtual void Deselect(TCustomRPItemInfo* NewPartial, bool RaiseSelect);

    // ---- IRPFormattedData ----
    int32_t GetFirstJumpNo() const override { return FirstJumpNo; }
    // Forwarded to the root unless this is the root, which answers False.
    bool AllowAnimations() const override;
    // A picture of this document (the view's own or a table cell's) gets
    // or loses its animator by the bitmap rule; it draws in this document.
    void MakeAnimator(TRPGraphicItemInfo& Item) override;
    // Forwarded to the real root unless this is the view's own document.
    void DoStyleConversion(int32_t& StyleNo, int32_t ParaNo, bool Flag, int32_t UserData) override;
    // Forwarded to the real root document.
    void SetControlCursor(TCursor Cursor) override;
    // Forwarded to the real root document.
    void SetControlHint(const std::string& Hint) override;

    // ---- draw items, selection and positions (CRPFData.cpp) ----
    void ResetHover();
    int32_t GetDrawItemStartOffset(int32_t DrawItemNo) const;
    int32_t GetDrawItemEndOffset(int32_t DrawItemNo) const;
    bool IsTextDrawItem(int32_t DrawItemNo) const;
    void DrawItemToItem(int32_t DrawItemNo, int32_t DrawOffset, int32_t& ItemNo,
                        int32_t& ItemOffset) const;
    void ItemToDrawItem(int32_t ItemNo, int32_t ItemOffset, int32_t& DrawItemNo,
                        int32_t& DrawOffset) const;
    void ItemToFirstDrawItem(int32_t ItemNo, int32_t& DrawItemNo) const;
    void ItemStartToDrawItem(int32_t ItemNo, int32_t& DrawItemNo) const;
    int32_t FindFirstDrawItemOf(int32_t ItemNo) const;
    void SetSelectionFromItems(int32_t StartItemNo, int32_t EndItemNo, int32_t StartOffset,
                               int32_t EndOffset);
    void GetLineDrawItems(int32_t DrawItemNo, int32_t& First, int32_t& Last) const;
    void Format(bool ForceItemLayout);
    // Mode 1 (rpfdLineMode): where painting of an area starting at Y
    // begins; mode 3 (rpfdLastMode): the first draw item at or below Y.
    int32_t FindDrawItemAtY(int32_t Y, int32_t Mode) const;
    int32_t FindLineStartBefore(int32_t Y) const { return FindDrawItemAtY(Y, rpfdLineMode); }
    virtual int32_t GetFirstVisibleItem() const;
    virtual int32_t GetLastVisibleItem() const;
    TCustomRPFormattedData* GetFormattedRoot() const;
    TCustomRPFormattedData* GetFormattedRealRoot() const;

    // ---- services (CRPFDataServices.cpp) ----
    virtual void MakeRectVisible(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    bool GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const;
    bool GetItemClientCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const;
    int32_t GetDocHScrollOffset() const;
    int32_t GetDocVScrollOffset() const;
    // Tab-order search; -1 when nothing takes the focus in that direction.
    int32_t FindFocusableItem(int32_t ItemNo, bool Forward, TCustomRPData*& RPData,
                              int32_t& FoundItemNo);
    void ClearItemFocusMark();
    void NotifyCheckpointVisibility();
    void AssignSoftPageBreaks(IRPPrintedPages& Print);
    void AddSoftPageBreak(IRPPrintedPages& PrintData, int32_t PageNo);
    bool ClearSoftPageBreaks();
    void LockFormatting() { State |= rpstFormatLocked; }
    void UnlockFormatting() { State &= ~rpstFormatLocked; }
    bool ItemHasProtection(int32_t ItemNo, TRPProtectOption Option) const;
    bool ParaHasOption(int32_t ParaNo, TRPParaOption Option) const;
    bool IsItemParaReadOnly(int32_t ItemNo) const;
    bool IsStickingBetween(int32_t ItemNo, bool Silent) const;
    bool CanInsertAt(int32_t ItemNo, int32_t Offs) const;
    bool IsDrawItemParaStart(int32_t DrawItemNo) const;
    bool IsFirstDrawItemOfItem(int32_t DrawItemNo) const;
    bool IsDrawItemItemLineStart(int32_t DrawItemNo) const;
    bool IsDrawItemParaEnd(int32_t DrawItemNo) const;
    bool IsDrawItemAtLineStart(int32_t DrawItemNo) const;
    bool IsDrawItemWrapEnd(int32_t DrawItemNo) const;
    int32_t GetDrawItemStyle(int32_t DrawItemNo) const;
    bool HasHiddenTextAfter(int32_t DrawItemNo) const;

    // ---- hit testing (CRPFDataHitTest.cpp) ----
    int32_t GetDrawItemAtPoint(int32_t X, int32_t Y) const;
    void FindDrawItemAt(int32_t X, int32_t Y, int32_t& DrawItemNo, int32_t& Offset, bool Strict);
    void UpdateDrawItemUnderMouse(int32_t X, int32_t Y, int32_t HScroll, int32_t VScroll);

    // ---- reformatting after an edit (RPFormatParas.cpp) ----
    // Widens a draw-item range to whole paragraphs plus one paragraph on
    // each side.
    void ExpandDrawItemsToParas(int32_t FirstDrawItem, int32_t LastDrawItem, int32_t& First,
                                int32_t& Last) const;
    // Widens the range to whole line groups and reformats it; ItemDelta is
    // the number of items the edit added (negative: removed).
    void FormatParasAroundDrawItems(int32_t FirstDrawItem, int32_t LastDrawItem, int32_t ItemDelta,
                                    bool UpdateNow);
    // A full layout would choose another layout width (the widest line
    // changed): a partial one cannot serve.
    bool LayoutWidthOutdated();
    // Lays out exactly draw items First..Last again, in place.
    void FormatParas(int32_t First, int32_t Last, int32_t ItemDelta, bool ForceItemLayout,
                     bool UpdateNow);

    // ---- minimal widths (RPFormatMinWidth.cpp) ----
    int32_t GetMinDocWidth(int32_t First, const TRPScreenDeviceInfo* Resolution,
                           gui::TCanvas* Canvas);
    int32_t GetItemMinWidth(int32_t ItemNo);
    int32_t GetRangeMinWidth(int32_t FirstItemNo, int32_t LastItemNo);

    // ---- painting (RPPaint.cpp) ----
    // Paints the part Rect (control coordinates) of the document; the
    // canvas point (0, 0) stands for Rect's top-left corner. OnlyWhole
    // skips draw items that end below Rect; SpecialMode and PrintToBitmap
    // are handed to the items (table cells use them).
    void PaintDocument(gui::TCanvas& Canvas, const gui::TRect& Rect, bool FromLineStart,
                       bool OnlyWhole, bool SpecialMode, bool PrintToBitmap);
    // The background under Rect (control coordinates, canvas origin at its
    // top-left corner).
    virtual void DrawBackground(gui::TCanvas& Canvas, const gui::TRect& Rect);
    // What lies under an item that paints transparently: the paragraph's
    // background colour, else the document's colour, and with a background
    // picture (UsesBitmap) Bitmap holding the background under Rect, or
    // under the item's image with FromItem (document coordinates).
    virtual void GetItemBackground(int32_t ItemNo, const gui::TRect& Rect, bool FromItem,
                                   gui::TColor& Color, std::unique_ptr<gui::TBitmap>& Bitmap,
                                   bool& UsesBitmap);
    void InvalidateDrawItem(int32_t DrawItemNo, int32_t Grow);
    // Marks Rect of the control for repainting; nothing without a control.
    virtual void InvalidateRectInControl(const gui::TRect& /*Rect*/) {}
    // Paints what is marked for repainting now; nothing without a control.
    virtual void UpdateView() {}
    // The control (or an editor open inside it) has the keyboard focus.
    virtual bool ControlFocused() const { return false; }
    // The user may edit the document now: it is an editor's that is not
    // read-only.
    virtual bool AcceptsEdits() const { return false; }
    // The caret of an editor's document as an item position (item -1
    // without one: a plain view has none), and placing it; a document
    // without a caret gets an empty selection there.
    virtual int32_t GetCaretItemNo() { return -1; }
    virtual int32_t GetCaretOffset() { return -1; }
    virtual void SetCaretAtItem(int32_t ItemNo, int32_t Offset) {
        SetSelectionBounds(ItemNo, Offset, ItemNo, Offset);
    }

    // ---- the selection (CRPFDataSelection.cpp) ----
    // The anchor and the moving end as stored, or (Normalize) the one that
    // comes first in the document first.
    virtual void GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffset,
                                        int32_t& EndOffset, bool Normalize) const;
    // The same in item positions; item -1 without a selection.
    void GetSelectionBounds(int32_t& StartItemNo, int32_t& StartItemOffs, int32_t& EndItemNo,
                            int32_t& EndItemOffs, bool Normalize) const;
    // What callers outside ask; the editor answers from its caret.
    virtual void QuerySelectionBounds(int32_t& StartItemNo, int32_t& StartItemOffs,
                                      int32_t& EndItemNo, int32_t& EndItemOffs, bool Normalize);
    // Anchor at the start position, moving end at the end position; an end
    // on a list marker moves to the item after it.
    void SetSelectionBounds(int32_t StartItemNo, int32_t StartItemOffs, int32_t EndItemNo,
                            int32_t EndItemOffs);
    // Len characters of one item from Offs, the moving end at the range's
    // start when Backward; the anchor is scrolled into view.
    virtual void SelectRangeInItem(int32_t ItemNo, int32_t Offs, int32_t Len, bool Backward);
    // A selection that covers at least one position (AskPartial: or a
    // selection inside an item); ResetEmpty drops an empty one unless the
    // mouse is selecting.
    bool SelectionExists(bool ResetEmpty, bool AskPartial);
    // The anchor a Shift-press extends from.
    virtual void GetSelEndDrawPos(int32_t& DrawItemNo, int32_t& Offs);
    void ClampSelectionOffsets();
    bool IsDrawPosInSelection(int32_t DrawItemNo, int32_t Offs, bool Inclusive);
    bool IsItemPosInSelection(int32_t ItemNo, int32_t Offs, bool Inclusive);
    bool IsSelectionForward() const;
    bool SelectionCrossesParagraph() const;
    void SelectAll();
    // Ends the selection inside PartiallySelectedItem and the in-place
    // editing, except in Keep.
    virtual void ResetPartialSelection(TCustomRPItemInfo* Keep);
    virtual void SetPartiallySelectedItem(TCustomRPItemInfo* Item);
    virtual void BeforeSelectionChange();
    virtual void AfterSelectionChange(bool /*Moved*/) {}
    virtual void DoSelect();
    // A cell with a selection becomes its table's active cell.
    void NotifyParentOfSubSelection();
    // Word bounds by the view's Delimiters inside a text draw item, in
    // caret offsets of the draw item.
    bool IsDrawPosInsideWord(int32_t DrawItemNo, int32_t Offs) const;
    void GetWordBoundsInDrawItem(int32_t DrawItemNo, int32_t Offs, int32_t& From,
                                 int32_t& To) const;
    void ExpandSelectionToLines(bool CollapseToAnchor);
    bool ExpandSelectionToParagraphs(bool OnlyAcross);

    // ---- the mouse (CRPFDataMouse.cpp); points in client coordinates ----
    virtual void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y);
    // At the point of the double click's own event (not wherever the
    // pointer is by the time it is handled).
    void DblClick(int32_t X, int32_t Y);
    // The moving end to a document point; whether the selection changed.
    bool ExtendSelectionByMouse(int32_t X, int32_t Y);
    bool ExtendLineSelection(int32_t X, int32_t Y);
    // Item takes the mouse; the document coordinates of its first draw item.
    void CaptureMouse(TCustomRPItemInfo* Item, int32_t& Left, int32_t& Top);
    void ReleaseMouseCapture(TCustomRPItemInfo* Item);
    // The word under a client point, in the innermost document there: its
    // characters as the item stores them (empty on a delimiter), the item
    // offset of its first character, the item and its style.
    bool FindWordAt(int32_t X, int32_t Y, std::string& Word, TCustomRPFormattedData*& RPData,
                    int32_t& Offs, int32_t& ItemNo, int32_t& StyleNo);
    virtual gui::TPoint ClientToScreen(gui::TPoint P) const;
    virtual gui::TPoint ScreenToClient(gui::TPoint P) const;
    // Whether a press inside the selection starts a drag of it; nothing
    // drags until the root answers True.
    virtual bool CanStartDrag();
    // A press inside the selection was released before its drag began: a
    // click at the client point X, Y (the base does nothing).
    virtual void ClickInsideSelection(int32_t /*X*/, int32_t /*Y*/) {}
    // The deepest item position at a document point (table cells entered;
    // CRPFDataDragDrop.cpp): ItemNo -1 when there is none; OnContainer for
    // a table itself.
    void FindItemAtPoint(int32_t X, int32_t Y, bool Strict, TCustomRPFormattedData*& RPData,
                         int32_t& ItemNo, int32_t& Offs, bool& OnContainer);
    virtual TCursor GetNormalCursor() const;

    // ---- the view's events, raised through the real root document ----
    virtual void DoRPDblClick(const std::string& Word, int32_t StyleNo);
    virtual void DoRPRightClick(const std::string& Word, int32_t StyleNo, int32_t ScreenX,
                                int32_t ScreenY);
    virtual void DoRPMouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t ItemNo,
                               int32_t X, int32_t Y);
    virtual void DoRPMouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t ItemNo,
                             int32_t X, int32_t Y);
    virtual bool IsAssignedOnRPDblClick() const;
    virtual bool IsAssignedOnRPRightClick() const;
    virtual bool IsAssignedOnRPMouseDown() const;
    virtual bool IsAssignedOnRPMouseUp() const;
    virtual bool IsAssignedOnJump() const;
    void DoJump(int32_t JumpNo) override;
    // The pointer moved onto hyperlink JumpNo, or off every one (-1).
    virtual void DoRPMouseMove(int32_t JumpNo);

    // ---- text search (CRPFDataSearch.cpp) ----
    // Finds Text (one-byte in the style sheet's code page, or UTF-16)
    // down or up from the selection (FromStart: from the document's end)
    // through tab items and sub-documents, and selects the match; False
    // leaves the selection as it was. Never wraps.
    bool SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart,
                    const std::string& Text);
    bool SearchUnicodeText(bool Down, bool MatchCase, bool WholeWord, bool FromStart,
                           std::u16string_view Text);
    // Where a search begins: the selection's moving end, else the first or
    // last visible item; the editor starts at its caret.
    virtual void GetSearchStart(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs);
    // The first or last 1-based position of Sub in S (0: none); with
    // WholeWord only occurrences between delimiters count.
    int32_t FindFirstMatch(std::u16string_view Sub, std::u16string_view S, bool WholeWord) const;
    int32_t FindLastMatch(std::u16string_view Sub, std::u16string_view S, bool WholeWord) const;

    // ---- hyperlinks (CRPFDataJumps.cpp) ----
    // Appends the hyperlink areas of this document, numbered from StartNo
    // on (cells of tables continue the numbering), to the root's list,
    // moved by (Left, Top) into the root's coordinates; StartNo ends after
    // the last number given.
    void BuildJumpList(int32_t& StartNo, int32_t Left, int32_t Top);
    // The item of a jump number (FirstJumpNo applied); -1 when absent.
    int32_t GetJumpItemNo(int32_t JumpNo);
    virtual bool GetJumpLocation(int32_t JumpNo, TCustomRPFormattedData*& RPData, int32_t& ItemNo);
    // Repaints every area of one hyperlink (grown by 5 pixels).
    virtual void InvalidateJump(int32_t JumpId);
    // The overlay an item draws over the document (an inverting figure
    // that follows the mouse), erased and redrawn around every move;
    // Owner names who registered it.
    void ShowOverlayAt(int32_t X, int32_t Y);
    bool HideOverlay();
    void SetOverlayDrawer(const void* Owner, TRPOverlayDrawer Proc);
    void RemoveOverlayDrawer(const void* Owner);
    bool IsOverlayDrawer(const void* Owner) const;

    // After layout: changes one draw item's width and re-aligns its line
    // (printing).
    void ChangeDrawItemWidth(int32_t DrawItemNo, int32_t NewWidth);

protected:
    // The characters a text draw item shows, prepared for display in its
    // style (printing draws them too).
    std::string DisplayTextOf(int32_t DrawItemNo, bool SpecialChars);
    // ---- the placement routines of one pass (RPFormat*.cpp), shared with
    // the partial reformat of the editor ----
    // Fills the state for a pass that inserts draw items at DrawItemIndex
    // from BaselineY on; gets the font cache.
    void BeginFormatPass(TRPLineFormatState& S, gui::TCanvas& Canvas, int32_t BaselineY,
                         int32_t DrawItemIndex, bool ForceItemLayout, bool ItemLayoutFlag);
    // Places items First..Last one after another.
    void FormatItems(TRPLineFormatState& S, int32_t First, int32_t Last);
    // Finishes the pending tab and the last line; the extra height below it.
    int32_t FinishFormatPass(TRPLineFormatState& S, bool LastOfParagraph);
    void FormatItemPart(TRPLineFormatState& S, std::string_view DisplayText, std::string_view Text,
                        int32_t StartOffset, int32_t Count, int32_t ItemNo);
    // Starts a new line for item ItemNo; the extra height of the line it
    // finished.
    int32_t StartNewLine(TRPLineFormatState& S, int32_t ItemNo, bool TrimTrailing);
    // ---- line finishing (RPLineFinish.cpp) ----
    void GetLineIndents(TRPLineFormatState& S, int32_t ItemNo, int32_t& LineIndent,
                        int32_t& RightIndent, int32_t& HangingIndent);
    void FinishPendingTab(TRPLineFormatState& S);
    int32_t FinishLine(TRPLineFormatState& S, int32_t EndIndex, bool LastOfParagraph);

private:
    // The width a layout from item First on needs: the client width, the
    // widest line, the minimal text width.
    int32_t WantedLayoutWidth(gui::TCanvas& Canvas, const TRPScreenDeviceInfo& Resolution,
                              int32_t First);
    // Layout pieces (RPFormat*.cpp, RPLineFinish.cpp).
    void PlaceFullLineItem(TRPLineFormatState& S, int32_t ItemNo);
    void PlaceRectItem(TRPLineFormatState& S, int32_t ItemNo);
    void PlaceEmptyText(TRPLineFormatState& S, int32_t StartOffset, int32_t ItemNo);
    void BreakText(TRPLineFormatState& S, std::string_view DisplayText, std::string_view Text,
                   int32_t StartOffset, int32_t Count, int32_t ItemNo);
    void SelectTextStyle(TRPLineFormatState& S, int32_t ItemNo);
    void RaiseAscent(TRPLineFormatState& S, int32_t A);
    void InsertDrawItem(TRPLineFormatState& S, std::unique_ptr<TRPDrawLineInfo> DrawItem,
                        int32_t ItemNo, bool RecordFirst);
    void AddJump(int32_t DrawItemNo, int32_t JumpId, TCursor Cursor);
    int32_t LineStartBefore(int32_t EndIndex) const;
    int32_t ApplyAbsVAlign(int32_t First, int32_t Last);
    void ReorderLine(const TRPLineFormatState& S, int32_t First, int32_t Last, TRPBiDiMode Dir);
    // Moves the controls of draw items From..To - 1 to their places.
    void PlaceControls(int32_t FromDrawItem = 0, int32_t ToDrawItem = INT32_MAX);
    // The first draw item of Item (number ItemNo, -1 when unknown): the one
    // it recorded, found again when an edit before it moved the draw items
    // (the draw items follow the items' order).
    int32_t FirstDrawItemOf(TCustomRPItemInfo& Item, int32_t ItemNo) const;
    bool IsListMarkerItem(int32_t ItemNo) const;
    const TRPListLevel* GetParaListLevel(int32_t ParaStartItem, bool ForContinuation);
    int32_t LineIndentWidth(int32_t LineStartItem, int32_t ParaStartItem,
                            const TRPScreenDeviceInfo* Resolution);
    int32_t ItemMinWidth(int32_t ItemNo, const TRPScreenDeviceInfo* Resolution,
                         gui::TCanvas& Canvas);
    int32_t LineMinWidth(int32_t ItemNo, int32_t& ParaStartItem,
                         const TRPScreenDeviceInfo* Resolution, gui::TCanvas& Canvas);
    int32_t TextWidthOf(int32_t ItemNo, gui::TCanvas& Canvas);
    bool ParagraphWraps(int32_t ParaNo) const;
    int32_t DevX(const TRPLineFormatState& S, int32_t Value) const;
    int32_t DevY(const TRPLineFormatState& S, int32_t Value) const;

    // Painting pieces (RPPaint.cpp).
    struct PaintPass;
    void PaintParagraphBackgrounds(PaintPass& P, int32_t First, int32_t Last);
    void PaintSoftPageBreaks(PaintPass& P, int32_t First, int32_t Last);
    void StartSelectionBand(PaintPass& P, int32_t LineFirst);
    void FillSelectionBand(PaintPass& P, int32_t Left, int32_t Right);
    void PaintItemDrawItem(PaintPass& P, int32_t DrawItemNo, bool SpecialMode, bool PrintToBitmap);
    void PaintTextDrawItem(PaintPass& P, int32_t DrawItemNo);
    void PaintParagraphMark(PaintPass& P, int32_t DrawItemNo);
    void PaintWordMarks(PaintPass& P, int32_t First, int32_t Last);
    void ApplyStyleOnce(PaintPass& P, int32_t StyleNo, int32_t ItemNo);
    bool EndsLogicalLine(int32_t DrawItemNo) const;
    bool IsHovered(const TCustomRPItemInfo& Item) const;
    int32_t LineTop(int32_t DrawItemNo) const;
    int32_t TextAreaRight() const;

    // Selection pieces (CRPFDataSelection.cpp): line or paragraph bounds
    // of a draw item, by the draw items' line starts or paragraph starts.
    void GetRowStart(int32_t& DrawItemNo, int32_t& Offs, bool Paragraph) const;
    void GetRowEnd(int32_t& DrawItemNo, int32_t& Offs, bool Paragraph) const;
    void ExpandSelectionTo(bool CollapseToAnchor, bool Paragraph);
    // The character of a draw item at a 1-based offset is a delimiter.
    bool IsDrawItemDelimiter(int32_t DrawItemNo, int32_t Offs) const;

    // The characters of a text draw item as shown, with its text style
    // applied to the formatting canvas.
    std::string PrepareDrawItemText(int32_t DrawItemNo, TRPBiDiMode BiDi);
    // The jump whose area, moved by the scroll offsets, holds the client
    // point; the right and bottom edges count only when Inclusive.
    const TRPJumpInfo* FindJumpAt(int32_t X, int32_t Y, bool Inclusive) const;
    void HoverAt(gui::TShiftState Shift, int32_t X, int32_t Y);
    void ActivateJumpAt(int32_t X, int32_t Y);
    void FocusParentControl();
    // The real root when it is another document: where events go.
    TCustomRPFormattedData* ForwardTarget() const;
    void ClampToClient(int32_t& X, int32_t& Y) const;
    // Search pieces (CRPFDataSearch.cpp); Text is already upper-cased
    // unless MatchCase.
    bool SearchPrepared(bool Down, bool MatchCase, bool WholeWord, bool FromStart,
                        const std::u16string& Text);
    // In one text item from caret position Offs (0: all of it).
    bool SearchInItem(int32_t ItemNo, int32_t Offs, bool Down, bool MatchCase, bool WholeWord,
                      const std::u16string& Text);
    bool SearchSubDocuments(TCustomRPItemInfo& Item, TRPSubDataPosition First, bool Down,
                            bool MatchCase, bool WholeWord, bool FromStart,
                            const std::u16string& Text);
    std::u16string GetSearchDelimiters() const;
    std::u16string GetItemSearchText(int32_t ItemNo) const;
    // How many of the item's own characters (bytes of one-byte text) the
    // UTF-16 units are.
    int32_t SearchUnitsToItemChars(int32_t ItemNo, std::u16string_view Units) const;

    std::unique_ptr<TRPFontInfoCache> passCache_;
    const void* overlayOwner_ = nullptr;
    // The draw items whose items place themselves (controls), in order:
    // found again by the first placing after a full layout and kept in
    // step by the partial ones, so that placing after an edit does not
    // walk the whole document.
    std::vector<int32_t> placedDrawItems_;
    bool placedDrawItemsKnown_ = false;
    bool IsPlacedDrawItem(int32_t DrawItemNo) const;
};

} // namespace richtext
