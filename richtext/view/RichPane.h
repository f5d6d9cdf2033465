// The rich-text view control: a scroller that owns its root document and
// a background, points to a style sheet, formats the document when asked
// and when resized, paints it without erasing first, scrolls while the
// mouse drags outside it, copies the selection, raises the view's events
// (also those posted to it by controls inside it), and builds, queries,
// loads and saves its document. TRichPane is the same control.
#pragma once

#include "richtext/view/RPDropTarget.h"
#include "richtext/view/RPLiveSpell.h"
#include "richtext/view/RPScroller.h"
#include "richtext/view/RichPaneRPData.h"

#include <functional>
#include <memory>

namespace gui {
class TBitmap;
class TGraphic;
} // namespace gui

namespace richtext {

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TRPLiveSpellingMode { rplspManualStart, rplspOnChange };
enum TRPAnimationMode { rpaniDisabled, rpaniManualStart, rpaniOnFormat };

class TRPAccessibleText;
class TRPAnimatorList;
class TRPSmartPopupButton;
class TRPSmartPopupProperties;
class TCustomRichPane;

// Asked for the picture a document being read names by Location (RTF's
// linked pictures), with the size wanted (0 when the reader has none);
// leaving Graphic empty gives no picture.
using TRPImportPictureEvent =
    std::function<void(TCustomRichPane& Sender, const std::string& Location, int32_t Width,
                       int32_t Height, std::unique_ptr<gui::TGraphic>& Graphic)>;

// A view event raised later, posted by a control inside the view (a table
// cell's editor); Kind as the view's deferred events number them.
class TRPMessageData : public gui::TPostedPayload {
public:
    explicit TRPMessageData(uint8_t AKind) : Kind(AKind) {}
    uint8_t Kind;
    std::string ClickedWord; // 0: a double click on a word
    int32_t StyleNo = 0;
    int32_t Id = 0;                    // 1: a hyperlink
    int32_t X = 0, Y = 0, ItemNo = -1; // 2, 3: document mouse up, down; 6: mouse move
    gui::TShiftState Shift;
    gui::TMouseButton Button = gui::mbLeft;
};
constexpr uint32_t RPDeferredEventMessage = 0x0400 + 15;

class TCustomRichPane : public TRPScroller {
public:
    TCustomRichPane();
    ~TCustomRichPane() override;

    RTL_DECLARE_CLASS;

    std::string NoteText = "?";
    TCursor Cursor = gui::crDefault;
    TRPOptions Options = TRPOptions::FromMask(326949);
    TRPRTFOptions RTFOptions = TRPRTFOptions::FromMask(14);
    bool ScrollTimerActive = false;
    std::string Delimiters;
    int32_t MaxLength = 0;
    TCPEventKind CPEventKind = cpeNone;
    int32_t MaxTextWidth = 0;
    int32_t MinTextWidth = 0;
    int32_t LeftMargin = 5;
    int32_t RightMargin = 5;
    int32_t TopMargin = 5;
    int32_t BottomMargin = 5;
    TRPFOptions RPFOptions = TRPFOptions::FromMask(49219);
    // What reading RPF into the view does with the styles stored there.
    TRPFReaderStyleMode RPFTextStylesReadMode = rpf_sInsertMerge;
    TRPFReaderStyleMode RPFParaStylesReadMode = rpf_sInsertMerge;
    uint8_t RPFWarnings = 0;
    bool WordWrap = true;
    TTextLayout VAlign = tlTop;
    int32_t DragScrollDY = 0;
    int32_t DragScrollDX = 0;
    uint16_t Flags = 3331;
    gui::TColor Color = gui::clNone;
    rtl::TStringList DocProperties;

    // Events.
    std::function<void(TCustomRichPane&, int32_t)> OnJump;
    std::function<void(TCustomRichPane&, int32_t)> OnRPMouseMove;
    std::function<void(TCustomRichPane&, gui::TMouseButton, gui::TShiftState, int32_t, int32_t,
                       int32_t)>
        OnRPMouseDown, OnRPMouseUp;
    std::function<void(TCustomRichPane&, const std::string&, int32_t)> OnRPDblClick;
    // The word under a right click, its style and the screen point.
    std::function<void(TCustomRichPane&, const std::string&, int32_t, int32_t, int32_t)>
        OnRPRightClick;
    std::function<void(TCustomRichPane&, int32_t, std::string&)> OnURLNeeded;
    // A link read from a file, a paste or a drop (target, extras, where it
    // came from): the handler may set the link's text style, tag and name.
    std::function<void(TCustomRichPane&, const std::string&, const std::string&, TRPLoadFormat,
                       int32_t&, TRPTag&, std::string&)>
        OnReadHyperlink;
    // A link written into a file (jump id, its document and item, the
    // format): the handler sets the target and extras written.
    std::function<void(TCustomRichPane&, int32_t, TCustomRPData&, int32_t, TRPSaveFormat,
                       std::string&, std::string&)>
        OnWriteHyperlink;
    // The hint of an item of RPData, its own hint at first; a hint left
    // empty gives the hint of the place the item is in.
    std::function<void(TCustomRichPane&, TCustomRPData&, int32_t, std::string&)> OnItemHint;
    // An item is being inserted, was inserted, gets a new text (Text), is
    // being destroyed or moves to the undo list.
    std::function<void(TCustomRichPane&, TRPItemAction, TCustomRPItemInfo*, std::string&,
                       TCustomRPData*)>
        OnItemAction;
    // Progress of a long operation (reading RTF).
    std::function<void(TCustomRichPane&, TRPLongOperation, TRPProgressStage, uint8_t)> OnProgress;

    // ---- events of reading RPF without the objects stored: the handler
    // supplies the picture or control by name and tag, the image list by
    // its tag; none supplied leaves the item without it ----
    std::function<void(TCustomRichPane&, const std::string&, const TRPTag&,
                       std::unique_ptr<gui::TGraphic>&)>
        OnRPFPictureNeeded;
    std::function<void(TCustomRichPane&, const std::string&, const TRPTag&,
                       std::unique_ptr<rtl::TComponent>&)>
        OnRPFControlNeeded;
    std::function<void(TCustomRichPane&, int64_t, gui::TCustomImageList*&)> OnRPFImageListNeeded;

    // ---- events of the exports ----
    // The text of an embedded control in the format (Path: the export's
    // folder); empty leaves the control out.
    std::function<void(TCustomRichPane&, const std::string&, rtl::TComponent&, TRPSaveFormat,
                       std::string&)>
        OnSaveComponentToFile;
    // Item ItemNo of RPData: clearing DoDefault writes Output in its place.
    std::function<void(TCustomRichPane&, const std::string&, TCustomRPData&, int32_t, TRPSaveFormat,
                       bool, std::string&, bool&)>
        OnSaveItemToFile;
    // The picture of an item in HTML (ItemNo -1: the page's background):
    // clearing DoDefault makes Location the file the page names.
    std::function<void(TCustomRichPane&, TCustomRPData&, int32_t, const std::string&, gui::TColor,
                       std::string&, bool&)>
        OnHTMLSaveImage;
    // Any picture an export writes to a file (prefix and counter of the
    // export): clearing DoDefault makes Location the file the handler wrote.
    std::function<void(TCustomRichPane&, const gui::TGraphic&, TRPSaveFormat, const std::string&,
                       const std::string&, int32_t&, std::string&, bool&)>
        OnSaveImage2;
    // Extra code written where Area says: RTF with the object, its row and
    // column (or style number) and whether the style sheet is written;
    // HTML in the head, the body tag, the body's start or at the end.
    std::function<void(TCustomRichPane&, TRPRTFSaveArea, rtl::TPersistent*, int32_t, int32_t, bool,
                       std::string&)>
        OnSaveRTFExtra;
    std::function<void(TCustomRichPane&, TRPHTMLSaveArea, bool, std::string&)> OnSaveHTMLExtra;
    // Extra HTML where the paragraph of item ItemNo starts (ParaStart) or
    // ends, with CSS or without.
    std::function<void(TCustomRichPane&, int32_t, bool, bool, std::string&)> OnSaveParaToHTML;
    std::function<void(TCustomRichPane&, TRPCPInfo*)> OnCheckpointVisible;
    std::function<void(TCustomRichPane&, TRPControlAction, int32_t, rtl::TComponent*)>
        OnControlAction;
    std::function<void(TCustomRichPane&)> OnCopy;
    std::function<void(TCustomRichPane&)> OnSelect;
    std::function<void(TCustomRichPane&, gui::TCanvas&, bool)> OnPaint;
    TRPSpellingCheckEvent OnSpellingCheck;
    // Raised on the view that shows the whole document, also for what is
    // read into a cell's editor.
    TRPImportPictureEvent OnImportPicture;
    // Set by an OnImportPicture handler whose picture only stands in for
    // one that could not be had: the item is marked as a failed picture.
    bool ImportedPictureInvalid = false;

    // ---- live spelling (RPLiveSpell.cpp) ----
    TRPLiveSpellingMode LiveSpellingMode = rplspManualStart;
    // The view's spelling thread, owned and joined here; none when off.
    std::unique_ptr<TRPWordEnumThread> SpellThread;
    void StartLiveSpelling();
    void StopLiveSpelling();
    // Work in hand is dropped; checking goes on from the earliest rewound
    // point after a quiet interval. Call it after any change of the
    // document or of where its items live (a cell and its editor).
    virtual void LiveSpellingPause();
    void LiveSpellingRewind(TCustomRPData& RPData, int32_t ItemNo, int32_t Offset);
    void LiveSpellingForgetData(const TCustomRPData& CellData);
    // After the character Ch was typed at Pos of the item, or Count
    // characters were deleted there: the item's marks move with the text.
    // A word the walk had passed is asked again when the caret leaves it
    // (LiveSpellingCheckModifiedWord), at once when a mark was touched.
    void LiveSpellingAdjustOnInsert(TCustomRPData& RPData, int32_t ItemNo, int32_t Pos,
                                    char16_t Ch);
    void LiveSpellingAdjustOnDelete(TCustomRPData& RPData, int32_t ItemNo, int32_t Pos,
                                    int32_t Count);
    // The caret leaves the item (ItemNo of RPData): a word typed into is
    // checked again, its item's marked words keeping their marks.
    void LiveSpellingCheckModifiedWord(TCustomRPData& RPData, int32_t ItemNo);
    // The spelling thread of the view that shows the whole document.
    TRPWordEnumThread* RootSpellThread();
    // The word is no longer marked anywhere (nested documents included).
    void ClearWordMisspelling(std::u16string_view Word);

    // ---- picture animation (RPAnimation.cpp) ----
    TRPAnimationMode GetAnimationMode() const { return animationMode_; }
    void SetAnimationMode(TRPAnimationMode Value);
    void StartAnimation();
    void StopAnimation();
    TRPAnimatorList* GetAnimatorList() const { return animators_.get(); }
    // Registers a picture's animator (the document's InsertAnimator).
    void InsertAnimator(std::unique_ptr<TRPAnimator>& Animator);

    TRPStyle* GetStyle() const { return style_; }
    virtual void SetStyle(TRPStyle* Value);
    // The RTF import options, made on first use; setting copies every
    // option of the given object, and nil goes back to the defaults.
    // (A cell's in-place editor answers those of the editor holding it.)
    virtual TRPRTFReaderProperties& GetRTFReadProperties();
    void SetRTFReadProperties(const TRPRTFReaderProperties* Value);
    TRichPaneRPData& RPData() const { return *rpData_; }
    // The view is going: its document clears without raising its events.
    bool Destroying() const { return destroying_; }
    TRPBackground& Background() const { return *background_; }
    TBackgroundStyle GetBackgroundStyle() const { return background_->Style; }
    void SetBackgroundStyle(TBackgroundStyle Value);
    void SetBackgroundBitmap(const gui::TGraphic* Value);
    // Color, else the style sheet's colour, else the window colour.
    gui::TColor GetColor() const;
    TRPTabNavigationType GetTabNavigation() const { return rpData_->TabNavigation; }
    virtual void SetTabNavigation(TRPTabNavigationType Value) { rpData_->TabNavigation = Value; }
    bool GetAllowSelection() const { return Options.Contains(rpoAllowSelection); }

    // ---- formatting ----
    void FormatDocument();
    void ReformatDocument();
    virtual void ResetFormatting();
    void ClearDocument();
    void Clear() { ClearDocument(); }
    void Deselect();
    void SelectAll();
    int32_t GetDocumentHeight() const { return rpData_->LayoutHeight; }
    void SetVScrollStep(int32_t Value) override;
    void SetBiDiMode(TRPBiDiMode Value) override;
    TRPLayoutInfo GetLayoutInfo() const;
    // Takes over Source's event handlers (the in-place cell editor's way
    // of answering as its table's view does).
    void AssignEvents(const TCustomRichPane& Source);
    virtual void ApplyLayoutInfo(const TRPLayoutInfo& Info);
    // The client point a context menu opens at; (-1, -1) when the keyboard
    // opened it, which the view places at its client origin. The editor
    // moves it to its caret and below a misspelled word there.
    virtual void AdjustKeyboardPopupPoint(gui::TPoint& Point);

    // ---- the smart popup button (RPSmartPopup.cpp) ----
    TRPSmartPopupProperties& GetSmartPopupProperties();
    std::function<void(TCustomRichPane&, TRPSmartPopupButton&)> OnSmartPopupClick;
    // Binds a shown smart popup button to the caret's item (an editor's).
    virtual void AdjustSmartPopup() {}
    // Takes the whole document's smart popup button away (after a change).
    void RemoveSmartPopup();

    // ---- content (nothing is formatted: callers format afterwards) ----
    void AddItem(const std::string& Name, std::unique_ptr<TCustomRPItemInfo> Item);
    void AddText(const std::string& Text, int32_t StyleNo, int32_t ParaNo);
    // ParaNo -1 continues the last paragraph.
    void AppendTextWithTag(const std::string& Text, int32_t StyleNo, int32_t ParaNo,
                           const TRPTag& Tag);
    void AppendTextToLastPara(const std::string& Text, int32_t StyleNo, const TRPTag& Tag);
    // One-byte text, converted for a Unicode text style.
    void AppendAnsiTextWithTag(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                               const TRPTag& Tag);
    void AppendPlainText(std::string_view Text, int32_t StyleNo, int32_t ParaNo);
    // Off: appended text continues the last paragraph whatever it asks.
    void SetAppendParaMode(bool Value);
    // Sets or inserts the list marker that starts the item's paragraph
    // (an index outside the items appends a new paragraph of ParaNo);
    // answers the marker's index, -1 when the paragraph starts with an
    // item that occupies its line.
    int32_t SetItemListInfo(int32_t ItemNo, int32_t ListNo, int32_t ListLevel, int32_t StartFrom,
                            bool UseStartFrom, int32_t ParaNo = 0);
    // The marker that starts the item's paragraph with its values; -1
    // (values untouched) when the paragraph starts with none.
    int32_t GetItemListInfo(int32_t ItemNo, int32_t& ListNo, int32_t& ListLevel, int32_t& StartFrom,
                            bool& UseStartFrom) const;
    void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data);
    // Where the printed pages break, shown with rpoShowPageBreaks; clearing
    // repaints when there were any.
    void TakeSoftPageBreaks(IRPPrintedPages& Pages);
    void ClearSoftPageBreaks();

    // ---- item and document queries ----
    int32_t GetItemCount() const { return rpData_->GetItemCount(); }
    TCustomRPItemInfo* GetItem(int32_t ItemNo) const { return rpData_->GetItem(ItemNo); }
    int32_t GetItemNo(const TCustomRPItemInfo* Item) const { return rpData_->GetItemNo(Item); }
    int32_t GetItemStyle(int32_t ItemNo) const { return rpData_->GetItemStyle(ItemNo); }
    const TRPTag& GetItemTag(int32_t ItemNo) const { return rpData_->GetItemTag(ItemNo); }
    const std::string& GetRawItemText(int32_t ItemNo) const {
        return rpData_->GetRawItemText(ItemNo);
    }
    std::string GetItemAnsiText(int32_t ItemNo) const { return rpData_->GetItemAnsiText(ItemNo); }
    int32_t GetItemStartOffset(int32_t ItemNo) const { return rpData_->GetItemStartOffset(ItemNo); }
    int32_t GetItemEndOffset(int32_t ItemNo) const { return rpData_->GetItemEndOffset(ItemNo); }
    bool StartsNewLine(int32_t ItemNo) const { return rpData_->StartsNewLine(ItemNo); }
    bool IsParaStart(int32_t ItemNo) const { return rpData_->IsParaStart(ItemNo); }
    bool GetPageBreakBefore(int32_t ItemNo) const;
    bool GetItemExtraIntProperty(int32_t ItemNo, TRPExtraItemProperty Prop, int32_t& Value) const {
        return rpData_->GetItemExtraIntProperty(ItemNo, Prop, Value);
    }
    bool GetItemExtraStrProperty(int32_t ItemNo, TRPExtraItemStrProperty Prop,
                                 std::string& Value) const {
        return rpData_->GetItemExtraStrProperty(ItemNo, Prop, Value);
    }
    // The item of a hyperlink's jump number, -1 when none; and the
    // document (a cell's too) and item that hold it.
    int32_t GetLinkItemNo(int32_t JumpNo) const { return rpData_->GetJumpItemNo(JumpNo); }
    bool GetLinkLocation(int32_t JumpNo, TCustomRPFormattedData*& RPData, int32_t& ItemNo) const {
        return rpData_->GetJumpLocation(JumpNo, RPData, ItemNo);
    }
    bool GetItemCoords(int32_t ItemNo, int32_t& Left, int32_t& Top) const {
        return rpData_->GetItemCoords(ItemNo, Left, Top);
    }

    // ---- selection and copying ----
    bool SelectionExists() const { return rpData_->SelectionExists(false, true); }
    void GetSelectionBounds(int32_t& StartItemNo, int32_t& StartOffs, int32_t& EndItemNo,
                            int32_t& EndOffs, bool Normalize) const;
    void SetSelectionBounds(int32_t StartItemNo, int32_t StartOffs, int32_t EndItemNo,
                            int32_t EndOffs);
    std::string GetSelText();
    std::u16string GetSelUnicodeText();
    gui::TGraphic* GetSelectedImage() { return rpData_->GetSelectedImage(); }
    // False when copying is off (no format enabled and no OnCopy); True
    // otherwise, also without a selection.
    bool CopySelection();

    // ---- load and save: True on success, never an exception ----
    bool LoadRPFFromStream(rtl::TStream& Stream);
    bool LoadRPF(const std::string& FileName);
    bool SaveRPFToStream(rtl::TStream& Stream, bool SelectionOnly);
    bool SaveRPF(const std::string& FileName, bool SelectionOnly);
    bool SaveRTFToStream(rtl::TStream& Stream, bool SelectionOnly);
    bool SaveRTF(const std::string& FileName, bool SelectionOnly);
    // Clears the document and reads the RTF file with RTFReadProperties
    // (through the RTF document builder, once it is installed).
    bool LoadRTF(const std::string& FileName);
    bool SaveHTML(const std::string& FileName, const std::string& Title,
                  const std::string& ImagesPrefix, TRPSaveOptions Options);
    bool SaveCSSHTML(const std::string& FileName, const std::string& Title,
                     const std::string& ImagesPrefix, const std::string& ExtraStyles,
                     const std::string& ExternalCSS, const std::string& CPPrefix,
                     TRPSaveOptions Options);
    // The HTML export under way: its picture prefix and options, the
    // colour pictures are drawn on and the number of the next picture file.
    std::string HTMLImagePrefix;
    TRPSaveOptions HTMLSaveOptions;
    gui::TColor HTMLBackColor = gui::clNone;
    int32_t HTMLImageCounter = 0;
    // Writes a picture of the HTML export under way (Format 1: JPEG, else
    // a bitmap) and answers its location as the page names it.
    virtual std::string SaveImageForHTML(int32_t Format, const std::string& Path,
                                         const gui::TGraphic& Graphic);
    bool ExportingHTML() const { return exportingHTML_; }
    bool LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                  bool AsSingleParagraph);
    bool LoadUnicodeText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                         bool AsSingleParagraph);
    bool SaveText(const std::string& FileName, int32_t LineWidth);
    bool SaveUnicodeText(const std::string& FileName, int32_t LineWidth);
    bool SaveTextToStream(const std::string& Path, rtl::TStream& Stream, int32_t LineWidth,
                          bool SelectionOnly, bool TextOnly);
    bool SaveUnicodeTextToStream(const std::string& Path, rtl::TStream& Stream, int32_t LineWidth,
                                 bool SelectionOnly, bool TextOnly);

    // ---- drops: a plain view refuses them, an editor takes them
    // (RichPaneDragDrop.cpp); points are client points ----
    virtual bool OleDragEnter(int32_t /*X*/, int32_t /*Y*/) { return false; }
    virtual void DoOleDragEnter(const gui::TDataSource& /*Data*/, gui::TShiftState /*Shift*/,
                                uint32_t /*Allowed*/, uint32_t& /*Effect*/, gui::TPoint /*Point*/) {
    }
    virtual bool OleDragOver(int32_t /*X*/, int32_t /*Y*/) { return false; }
    virtual void DoOleDragOver(gui::TShiftState /*Shift*/, uint32_t /*Allowed*/,
                               uint32_t& /*Effect*/, gui::TPoint /*Point*/) {}
    virtual void OleDragLeave() {}
    // Answers the effect taken (a gui::TDropEffect).
    virtual uint32_t OleDrop(const gui::TDataSource& /*Data*/, bool /*Move*/, uint32_t /*Allowed*/,
                             gui::TPoint /*Point*/, gui::TShiftState /*Shift*/) {
        return gui::deNone;
    }
    virtual bool OleCanAcceptFormat(TRPDragDropFormat /*Format*/) const { return false; }
    TRPDropTarget* GetDropTarget() const { return dropTarget_.get(); }
    void ReleaseOleDropTarget() { dropTarget_.reset(); }

    // ---- drag scrolling ----
    void StartScrollTimer(bool Slow);
    void StopScrollTimer();
    // The document's part of a move or release (drag scrolling included,
    // the control's own mouse events not raised), also for one that a
    // control inside the view (a cell's editor) passes on at the view's
    // client point.
    void DocumentMouseMove(gui::TShiftState Shift, int32_t X, int32_t Y);
    void DocumentMouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y);

    // Closes the in-place cell editor, so that what is written holds the
    // edited cell's content (every save does it first).
    void WriteBackCellEditor();

    static bool IsCopyShortcut(gui::TShiftState Shift, uint16_t Key);
    // The canvas formatting measures on (the screen's resolution).
    gui::TCanvas& FormatCanvas();

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void DblClick() override;
    void MouseLeave() override;
    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    // The point, adjusted, goes to the OnContextPopup of the view of the
    // whole document, in its client coordinates.
    void ContextPopup(gui::TPoint Pos, bool& Handled) override;
    uint32_t GetDlgCode() override;
    void Timer(uint32_t Id) override;
    void FocusIn(gui::TWinControl* Previous) override;
    void FocusOut() override;
    // The view's part of taking the focus. With a cell edited in place the
    // focus goes on to the cell's editor, where typing belongs: then False.
    bool TakeFocus(gui::TWinControl* Previous);
    void PostedEvent(uint32_t Message, std::unique_ptr<gui::TPostedPayload> Payload) override;
    uint32_t DragEnter(const gui::TDataSource& Data, gui::TPoint Pos, gui::TShiftState Shift,
                       uint32_t Allowed) override;
    uint32_t DragOver(gui::TPoint Pos, gui::TShiftState Shift, uint32_t Allowed) override;
    void DragLeave() override;
    uint32_t Drop(const gui::TDataSource& Data, gui::TPoint Pos, gui::TShiftState Shift,
                  uint32_t Allowed) override;
    void VScrolled() override;
    void HScrolled() override;
    void InitScrollPositions() override;
    void InitScrollBars() override;
    void BackgroundChanged();
    // After every scroll: with Refresh the control repaints at once; a
    // background that stays put also repaints an open in-place editor.
    virtual void AfterScroll(bool Refresh);
    void GenerateMouseMove();
    // A control whose document is of a class derived from the view's
    // (an editor) makes it here.
    using TRPDataFactory = std::function<std::unique_ptr<TRichPaneRPData>(TCustomRichPane&)>;
    explicit TCustomRichPane(const TRPDataFactory& MakeData);

private:
    // Runs the document's HTML writer with the export state set.
    bool ExportHTML(const std::function<bool(TRPHTMLSaveArgs&)>& Write, const std::string& Title,
                    const std::string& ImagesPrefix, TRPSaveOptions Options);
    void FormatInternal(bool KeepPosition, bool Force, bool OnlyAppended, bool ForceItemLayout,
                        bool ItemLayoutFlag);
    void DrawMessage(gui::TCanvas& Canvas, const gui::TRect& ClipRect, const std::string& Text);
    // What an edit of the item's text tells the thread: MarkDropped when
    // a mark was touched (or a word ended) and the item is asked again.
    static void AfterSpellingEdit(TRPWordEnumThread& Thread, TCustomRPData& Source, int32_t ItemNo,
                                  bool MarkDropped);

    TRPStyle* style_ = nullptr;
    // Made on first use; outlives the document, whose button refers to it.
    std::unique_ptr<TRPSmartPopupProperties> smartPopupProperties_;
    std::unique_ptr<TRPBackground> background_;
    std::unique_ptr<TRichPaneRPData> rpData_;
    std::unique_ptr<TRPRTFReaderProperties> rtfReadProperties_;
    std::unique_ptr<gui::TBitmap> formatSurface_;
    // What assistive tools read of the document.
    std::unique_ptr<TRPAccessibleText> accessibleText_;
    std::unique_ptr<TRPDropTarget> dropTarget_;
    bool destroying_ = false;
    bool exportingHTML_ = false;
    bool generatingMouseMove_ = false;
    TRPAnimationMode animationMode_ = rpaniManualStart;
    bool animationsStarted_ = false;
    std::unique_ptr<TRPAnimatorList> animators_;
    void FreeAnimators();
    void AnimationTick();
};

class TRichPane : public TCustomRichPane {
public:
    RTL_DECLARE_CLASS;
};

} // namespace richtext
