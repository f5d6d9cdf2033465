// The root document of a view: every question the document model and the
// layout ask about the outside world (margins, client size, scrolling,
// options, style sheet, colour, canvas) is answered from the view, every
// event is raised on the view, and copying puts the selection on the
// clipboard in the formats the view's options enable.
#pragma once

#include "richtext/view/RPControlData.h"

#include <memory>
#include <vector>

namespace richtext {

class TCustomRichPane;
class TRPDropSource;
class TRPSmartPopupButton;

class TRichPaneRPData : public TRPControlData {
public:
    explicit TRichPaneRPData(TCustomRichPane& RichPane);
    ~TRichPaneRPData() override;

    TCustomRichPane& RichPane;

    // ---- answers from the view ----
    TRPStyle* GetRPStyle() const override;
    uint16_t GetFlags() const override;
    void SetFlags(uint16_t Value) override;
    TRPOptions GetOptions() const override;
    void SetOptions(TRPOptions Value) override;
    TRPFOptions GetRPFOptions() const override;
    void SetRPFOptions(TRPFOptions Value) override;
    TRPRTFOptions GetRTFOptions() const override;
    TRPFReaderStyleMode GetRPFTextStylesReadMode() const override;
    TRPFReaderStyleMode GetRPFParaStylesReadMode() const override;
    bool GetWordWrap() const override;
    int32_t GetMaxLength() const override;
    TRPBiDiMode GetBiDiMode() const override;
    std::string GetDelimiters() const override;
    TRPRTFReaderProperties* GetRTFReadProperties() const override;
    rtl::TComponent* GetParentControl() const override;
    bool IsViewRootData() const override { return true; }
    std::string GetNoteText() const override;
    rtl::TStringList* GetDocProperties() override;
    gui::TColor GetColor() const override;
    gui::TCanvas* GetCanvas() override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetLeftMargin() const override;
    int32_t GetRightMargin() const override;
    int32_t GetTopMargin() const override;
    int32_t GetBottomMargin() const override;
    int32_t GetMinTextWidth() const override;
    int32_t GetMaxTextWidth() const override;
    int32_t GetHScrollRange() const override;
    int32_t GetVScrollRange() const override;
    int32_t GetVScrollStep() const override;
    int32_t GetHScrollOffset() const override;
    int32_t GetVScrollOffset() const override;
    TRPBackground* GetBackground() override;
    TCPEventKind GetCPEventKind() const override;
    int32_t GetVAlignOffset() override;
    void GetOrigin(int32_t& X, int32_t& Y) override;
    // Pictures animate unless the view's AnimationMode is rpaniDisabled.
    bool AllowAnimations() const override;

    // ---- the smart popup button (RPSmartPopup.cpp) ----
    // The button shown for an item; none when none is shown. Freed when
    // the document is cleared or changed, or its item cannot be placed.
    std::unique_ptr<TRPSmartPopupButton> SmartPopupButton;
    // Lets go of the button at once and frees it from the event loop (see
    // TRPSmartPopupButton::Retire).
    void FreeSmartPopup();
    // Frees the buttons let go of whose clicks have ended.
    void FreeRetiredSmartPopups();
    // After RPData's controls were placed: the button goes beside the end
    // of its item, when that item lives in RPData.
    void PlaceSmartPopup(TCustomRPFormattedData& RPData) override;
    // Places the button again in the document of its item.
    void UpdateSmartPopupPosition();
    void GetContentOrigin(int32_t& X, int32_t& Y) override;
    void AdjustScrollRange(int32_t Width, int32_t Height, bool UpdateHorizontal) override;
    // Keeps the vertical range within 32000 positions.
    void AdjustVScrollUnits() override;
    void VScrollTo(int32_t Y, bool Redraw) override;
    void HScrollTo(int32_t X) override;

    // ---- events raised on the view ----
    std::string DoURLNeeded(int32_t Id) override;
    std::unique_ptr<gui::TGraphic> DoImportPicture(const std::string& Location, int32_t Width,
                                                   int32_t Height, bool& Invalid) override;
    void DoReadHyperlink(const std::string& Target, const std::string& Extras,
                         TRPLoadFormat DocFormat, int32_t& StyleNo, TRPTag& ItemTag,
                         std::string& ItemName) override;
    void DoItemAction(TRPItemAction Action, TCustomRPItemInfo* Item, std::string& Text,
                      TCustomRPData* RPData) override;
    bool HasProgressHandler() const override;
    void DoProgress(TRPLongOperation Operation, TRPProgressStage Stage,
                    uint8_t PercentDone) override;
    // Nothing unless the handler supplies it.
    std::unique_ptr<gui::TGraphic> DoRPFPictureNeeded(const std::string& Name,
                                                      const TRPTag& Tag) override;
    std::unique_ptr<rtl::TComponent> DoRPFControlNeeded(const std::string& Name,
                                                        const TRPTag& Tag) override;
    gui::TCustomImageList* DoRPFImageListNeeded(int64_t ImageListTag) override;
    std::string DoSaveComponentToFile(const std::string& Path, rtl::TComponent& Control,
                                      TRPSaveFormat SaveFormat) override;
    // False without a handler; else whether it cleared DoDefault.
    bool DoSaveItemToFile(const std::string& Path, TCustomRPData& RPData, int32_t ItemNo,
                          TRPSaveFormat SaveFormat, bool Unicode, std::string& Output) override;
    void DoHTMLSaveImage(TCustomRPData& RPData, int32_t ItemNo, const std::string& Path,
                         gui::TColor BackgroundColor, std::string& Location,
                         bool& DoDefault) override;
    void DoSaveImage2(const gui::TGraphic& Graphic, TRPSaveFormat SaveFormat,
                      const std::string& Path, const std::string& ImagePrefix, int32_t& ImageSaveNo,
                      std::string& Location, bool& DoDefault) override;
    std::string DoSaveRTFExtra(TRPRTFSaveArea Area, rtl::TPersistent* Object, int32_t Row,
                               int32_t Column, bool InStyleSheet) override;
    std::string DoSaveHTMLExtra(TRPHTMLSaveArea Area, bool CSSVersion) override;
    std::string DoSaveParaToHTML(int32_t ParaNo, bool ParaStart, bool CSSVersion) override;
    // Extras start as the item's hint for the format; OnWriteHyperlink
    // sets the target, else OnURLNeeded gives it.
    void DoWriteHyperlink(int32_t Id, TCustomRPData& RPData, int32_t ItemNo,
                          TRPSaveFormat SaveFormat, std::string& Target,
                          std::string& Extras) override;
    void DoControlAction(TRPControlAction Action, int32_t ItemNo,
                         rtl::TComponent* Control) override;
    // The item's own hint, then OnItemHint; DefaultHint when that leaves
    // none or no item is meant (ItemNo < 0).
    void DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                    const std::string& DefaultHint) override;
    // The pictures of the view's own HTML export are written by the view.
    std::string WriteExportImage(int32_t Format, const std::string& Path,
                                 const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                                 const std::string& ImagesPrefix, int32_t& ImageCounter,
                                 bool OverrideFiles) override;
    void DoJump(int32_t Id) override;
    void DoRPMouseMove(int32_t Id) override;
    void DoRPDblClick(const std::string& Word, int32_t StyleNo) override;
    void DoRPRightClick(const std::string& Word, int32_t StyleNo, int32_t ScreenX,
                        int32_t ScreenY) override;
    void DoRPMouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t ItemNo, int32_t X,
                       int32_t Y) override;
    void DoRPMouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t ItemNo, int32_t X,
                     int32_t Y) override;
    bool IsAssignedOnRPDblClick() const override;
    bool IsAssignedOnRPRightClick() const override;
    bool IsAssignedOnRPMouseDown() const override;
    bool IsAssignedOnRPMouseUp() const override;
    bool IsAssignedOnJump() const override;
    TCursor GetNormalCursor() const override;
    bool IsAssignedOnCheckpointVisible() const override;
    void DoCheckpointVisible(TRPCPInfo* Checkpoint) override;
    void DoSelect() override;
    void DoCopy();
    bool IsAssignedOnCopy() const;

    // ---- the control ----
    void InvalidateControl() override;
    void InvalidateRectInControl(const gui::TRect& Rect) override;
    void UpdateView() override;
    bool ControlFocused() const override;
    void SetControlCursor(TCursor Cursor) override;
    void SetControlHint(const std::string& Hint) override;

    // ---- the sub-document edited in place (a table cell) ----
    TCustomRPData* ActiveSubData = nullptr;
    TCustomRPItemInfo* ActiveSubDataItem = nullptr;
    TCustomRPData* GetEditedSubData() const override { return ActiveSubData; }
    TCustomRPItemInfo* GetEditedItem() const override { return ActiveSubDataItem; }
    // The editor open over the active sub-document; closing it ends that
    // sub-document's editing.
    rtl::TComponent* GetInplaceEditor() override;
    void CloseInplaceEditor() override;
    void SetActiveSubData(TCustomRPData* SubData, TCustomRPItemInfo* Item) override;
    // The sub-document loses its selection and its item lets it go.
    void ClearActiveSubData() override;

    // ---- copying (the selection to the clipboard) ----
    // The document whose selection these take: that of a cell edited in
    // place (the cell editor's document) or active in the view (the cell),
    // however deep; else this one.
    TCustomRPFormattedData& SelectionSource();
    // Puts the selection (also cells selected in a table) on the clipboard
    // in every format the options enable, after OnCopy; answers whether
    // copying is on (an option or OnCopy), with a selection or without.
    bool Copy(gui::TColor Color, TRPBackground* Background);
    // The selection as plain text (one-byte, or UTF-16 bytes), line width
    // 80; empty without a selection.
    std::string GetSelectedText(bool Unicode);
    // The picture of the single selected item; none otherwise.
    gui::TGraphic* GetSelectedImage();
    // RPF of the selection behind its 4-byte length.
    std::string SelectionRPFBlock(gui::TColor Color, TRPBackground* Background);

    // ---- dragging the selection out (RichPaneDragDrop.cpp) ----
    // No drag running and dragging not switched off.
    bool CanStartDrag() override;
    // Makes the drag's source; Allowed: copy, and move from an editor.
    virtual bool InitDragging(std::shared_ptr<TRPDropSource>& DropSource, uint32_t& Allowed);
    // The drag is over; an editor deletes the dragged selection when
    // DeleteSource.
    virtual void DoneDragging(bool DeleteSource);
    bool IsDragSource() const { return dropSource_ != nullptr; }
    TRPDropSource* GetDropSource() const { return dropSource_.get(); }
    // Runs the drag of the selection; a press released before the drag
    // began counts as a click at the pointer.
    void DoDragDrop();
    // The caret goes to the client point X, Y.
    void ClickInsideSelection(int32_t X, int32_t Y) override;

protected:
    std::vector<rtl::TComponent*> GetTabOrderList() override;
    // May the editor move the selection: the base copies only.
    virtual bool CanDragMove() { return false; }

private:
    std::shared_ptr<TRPDropSource> dropSource_;
    bool clearingActiveSubData_ = false;
    // Buttons let go of and not yet freed (hidden).
    std::vector<std::unique_ptr<TRPSmartPopupButton>> retiredSmartPopups_;
};

} // namespace richtext
