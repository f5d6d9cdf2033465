// The base class every item kind derives from, with its paragraph flags,
// queries, word marks and extra properties, and the item-type registry that
// makes an item for a style number.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemSupport.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

// The Mode of ApplyConversionToSubDocs that converts text styles.
constexpr int32_t RPTextStylesConversion = -1;

class TCustomRPItemInfo : public rtl::TPersistent {
public:
    TCustomRPItemInfo() = default;
    ~TCustomRPItemInfo() override;
    TCustomRPItemInfo(const TCustomRPItemInfo&) = delete;
    TCustomRPItemInfo& operator=(const TCustomRPItemInfo&) = delete;
    RTL_DECLARE_CLASS;

    int32_t StyleNo = 0;
    int32_t ParaNo = 0;
    uint8_t ItemOptions = 0;
    uint8_t ItemState = 0;
    TRPCPInfo* Checkpoint = nullptr;
    int32_t JumpIndex = 0;
    TRPTag Tag;
    int32_t DrawItemIndex = -1;
    std::string Hint;

    // Called by the virtual constructor with the owning document (may be
    // nil); a kind that keeps its owner takes it here.
    virtual void Created(TCustomRPData* /*RPData*/) {}

    // ---- paragraph flags ----
    bool GetContinuesPrevItem() const { return (ItemOptions & rpioSameAsPrev) != 0; }
    bool GetPageBreakBefore() const { return (ItemOptions & rpioPageBreakBefore) != 0; }
    bool GetBR() const { return (ItemOptions & rpioBR) != 0; }
    bool IsParaStart() const { return (ItemOptions & (rpioSameAsPrev | rpioBR)) == 0; }
    void SetContinuesPrevItem(bool Value);
    // Refused (bit left clear) for items that occupy a whole line.
    void SetBR(bool Value);
    void SetPageBreakBefore(bool Value);
    // MaxInt resolves to the paragraph style's default text style (0 when
    // it has none).
    int32_t GetEffectiveStyleNo(const TRPStyle& RPStyle) const;

    // ---- virtual operations ----
    virtual int32_t GetAssociatedTextStyleNo() const { return -1; }
    virtual void SetAssociatedTextStyleNo(int32_t) {}
    // 20 pixels, scaled to the device when a resolution is given.
    virtual int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                                TCustomRPData* RPData);
    virtual gui::TGraphic* GetImage() const { return nullptr; }
    virtual bool GetBoolProperty(TRPItemQuery Query) const;
    virtual bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const;
    // Items that occupy a whole line paint here, between Left and Right.
    virtual void PaintFullWidth(int32_t Left, int32_t Right, int32_t Top, gui::TCanvas& Canvas,
                                TRPItemDrawStates State, TRPStyle& RPStyle,
                                IRPFormattedData* RPData);
    virtual void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                       TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem);
    // Draws the item on a bitmap for printing; Part -1 is the whole item.
    virtual bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                               TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode);
    // Prints the item at X, Y (X2: the right end of an item that fills its
    // line) on a printer canvas.
    virtual void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
                       const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode);
    virtual int32_t GetImageWidth(const TRPStyle&) const { return 0; }
    virtual int32_t GetImageHeight(const TRPStyle&) const { return 0; }
    virtual int32_t GetBorderWidth() const { return 0; }
    virtual int32_t GetBorderHeight() const { return 0; }
    virtual std::unique_ptr<TRPDrawLineInfo> CreatePrintingDrawItem(TCustomRPData* RPData,
                                                                    const TRPScreenDeviceInfo& Sad);
    // Before the document stores the item; may change its text.
    virtual void BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached);
    virtual void AfterInsert(TCustomRPData* RPData, int32_t ItemNo);
    // Sizes the draw item for the available width (outputs: the draw
    // item's size, the descent and the horizontal offset). The two flags
    // come from the document's formatting: ForceItemLayout asks an item
    // with a layout of its own to lay it out again even at an unchanged
    // width (its content may have been restyled); ItemLayoutFlag means what
    // the item makes of it (a table reformats its open cell editor).
    virtual void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                                  int32_t& HShift, const TRPScreenDeviceInfo* Sad,
                                  TCustomRPData* RPData, gui::TCanvas* Canvas, bool Printing,
                                  bool ForceItemLayout, bool ItemLayoutFlag);
    virtual void DrawBackgroundForPrinting(gui::TCanvas&, const gui::TRect&, TRPColorMode) {}

    // ---- RPF ----
    virtual std::string SaveRPFHeaderFields(TCustomRPData* RPData) const;
    virtual int32_t GetRPFExtraPropertyCount() const;
    virtual void SaveRPFExtraProperties(rtl::TStream& Stream) const;
    // The text after the common header fields.
    virtual bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData);
    // One line of the item's record; by default an extra property.
    virtual bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                             int32_t LineCount, int32_t BodyMode, std::string& Name,
                             bool& BinaryNext);
    // The item's record: ParaNo as the frame gives it; with ForceSameAsPrev
    // the item is written as continuing a paragraph begun before.
    virtual void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                         int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev);
    virtual void SaveRPFSelection(rtl::TStream&, TCustomRPData&, int32_t /*ItemNo*/,
                                  int32_t /*ParaNo*/) {}
    // The record of the part of the item a printed page shows (an item
    // split over pages); the whole item by default.
    virtual void SaveRPFPart(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                             int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev,
                             const TRPMultiDrawItemPart& /*Part*/) {
        SaveRPF(Stream, RPData, ItemNo, ParaNo, Name, ForceSameAsPrev);
    }
    // The plain text of the selected part (as AsText), for an item that
    // holds one.
    virtual std::string SelectedPartAsText(int32_t /*LineWidth*/, TCustomRPData* /*RPData*/,
                                           bool /*Unicode*/) {
        return {};
    }
    // "name=value": integer names, then string names, then custom ones.
    void ReadRPFExtraProperty(std::string_view Line);

    // ---- other forms ----
    virtual void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                            const std::string& Path, const std::string& ImagesPrefix,
                            int32_t& ImageCounter, gui::TColor CurrentFileColor,
                            TRPSaveOptions SaveOptions, bool UseCSS, TRPHTMLBulletInfos& Bullets);
    // One-byte text, or UTF-16 bytes from kinds that answer iqUnicodeText.
    virtual std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode);
    // Level: the table nesting level; the list-override offsets are the
    // base and the running override number of each list.
    virtual void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                         const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                         TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                         double TwipsPerPixel);
    // The RTF of the selected part, for an item that holds one (as
    // SaveRPFSelection); the whole item by default.
    virtual void SaveRTFSelection(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                  int32_t Level, const TRPColorList& ColorList,
                                  TRPRTFFontTable& FontTable, TRPIntegerList& ListOverrideOffsets1,
                                  TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) {
        SaveRTF(Stream, RPData, ItemNo, Level, ColorList, FontTable, ListOverrideOffsets1,
                ListOverrideOffsets2, TwipsPerPixel);
    }
    // Adds the item's colours and list overrides to an RTF export's tables.
    virtual void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                               TCustomRPData& RPData);

    // ---- life in a document ----
    virtual void AssignProperties(const TCustomRPItemInfo& Source);
    virtual void TransferAnimator(TCustomRPItemInfo&, TCustomRPData*) {}
    virtual void UpdatePaletteInfo(TRPPaletteAction, bool /*ForceRecreateCopy*/,
                                   intptr_t /*PaletteHandle*/, const gui::TLogPalette*) {}
    virtual void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo);
    virtual void ReattachToDocument(int32_t /*ItemNo*/, TCustomRPData&) {}
    virtual void MergeEditorUndo() {}
    virtual void ImportedFrom(TRPLoadFormat) {}
    virtual void AfterLoading(TRPLoadFormat) {}
    virtual void UpdateAnimator(TCustomRPData*) {}

    // ---- mouse, focus and jumps ----
    virtual bool MouseMove(uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                           TCustomRPData& RPData);
    virtual bool MouseDown(int32_t /*Button*/, uint32_t, int32_t, int32_t, int32_t,
                           TCustomRPData&) {
        return false;
    }
    virtual bool MouseUp(int32_t /*Button*/, uint32_t, int32_t, int32_t, int32_t, TCustomRPData&) {
        return false;
    }
    virtual bool EnterItem(int32_t /*From*/, int32_t /*X*/) { return false; }
    virtual TCursor GetHypertextCursor(const TRPStyle& RPStyle) const { return RPStyle.JumpCursor; }
    virtual void BuildJumps(int32_t /*Left*/, int32_t /*Top*/, int32_t& /*StartJumpNo*/) {}
    virtual void Focus() {}
    // Finds the next part inside the item that takes the focus (a table's
    // cells): the document that holds it and its item there.
    virtual bool MoveFocus(bool /*GoForward*/, TCustomRPData*& /*RPData*/, int32_t& /*ItemNo*/) {
        return false;
    }
    virtual void ClearFocus() {}
    virtual void ActivateJump(TCustomRPData&) {}
    virtual bool FocusPartWithControl(rtl::TComponent*) { return false; }
    virtual bool OwnsControl(const rtl::TComponent*) const { return false; }
    virtual bool OwnsInplaceEditor(const rtl::TComponent*) const { return false; }

    // ---- inner selections and sub-documents (tables) ----
    virtual void DeselectInner() {}
    virtual bool HasInnerSelection() const { return false; }
    virtual bool CanDeleteInnerSelection() const { return false; }
    virtual void DeleteInnerSelection() {}
    // Applies a style conversion inside the item's sub-documents (a
    // table's cells): only to its inner selection with InnerSelectionOnly.
    // Mode is the paragraph-style mode of the editor's operation, or
    // RPTextStylesConversion for text styles.
    virtual void ApplyConversionToSubDocs(int32_t /*UserData*/, bool /*InnerSelectionOnly*/,
                                          int32_t /*Mode*/) {}
    virtual void ConvertTextStyles(TCustomRPData& RPData, int32_t UserData);
    virtual void BeginInnerOperation() {}
    virtual void EndInnerOperation() {}
    virtual void BeforePropertyChange() {}
    virtual void AfterPropertyChange() {}
    virtual TCustomRPData* GetSubRPDataAt(int32_t /*X*/, int32_t /*Y*/) { return nullptr; }
    // A sub-document by position, with the stored position of it.
    virtual TCustomRPData* GetSubRPData(std::unique_ptr<TRPStoreSubRPData>& Store,
                                        TRPSubDataPosition Position);
    virtual void ActivateStoredSubRPData(const TRPStoreSubRPData&) {}
    virtual void ReleaseActiveSubRPData() {}
    virtual void UpdateCachedCoords() {}
    virtual int32_t GetSoftPageBreakOffset(int32_t Value) const { return Value; }
    virtual void ClearSoftPageBreaks() {}

    // ---- styles ----
    // Marks the styles the item uses; renumbers them after compaction.
    virtual void FlagUsedStyles(TRPDeleteUnusedStylesData& Data);
    virtual void UpdateStyles(const TRPDeleteUnusedStylesData& Data);

    // ---- extra properties ----
    virtual bool SetExtraIntProperty(TRPExtraItemProperty, int32_t) { return false; }
    virtual bool GetExtraIntProperty(TRPExtraItemProperty, int32_t&) const { return false; }
    virtual bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value);
    virtual bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const;
    virtual bool SetExtraCustomProperty(const std::string&, const std::string&) { return false; }

    // ---- word marks (1-based character offsets) ----
    const TRPWordPainterList* GetWordMarks() const { return wordMarks_.get(); }
    void AddMisspelling(int32_t StartOffset, int32_t Length);
    void ClearMisspellings();
    void ClearWordPainters(int32_t Position);
    // A character was inserted at Position; True when the caller should
    // check words again.
    bool AdjustWordPaintersOnInsert(int32_t Position, char16_t Ch, TCustomRPData& RPData);
    // Count characters were removed at Position; marks the deletion
    // touches are dropped. True when one was.
    bool AdjustWordPaintersOnDelete(int32_t Position, int32_t Count);
    bool GetMisspellingAt(int32_t Position, int32_t& StartOffset, int32_t& Length) const;
    bool IsMisspelledAt(int32_t Position) const;
    bool RemoveMisspelledWord(std::string_view ItemText, std::string_view Word);

protected:
    // The common header line of an item record (the "%d %d %s %d %d %s %s"
    // format); the tail comes from SaveRPFHeaderFields.
    void WriteRPFHeader(rtl::TStream& Stream, TCustomRPData& RPData, int32_t LineCount,
                        int32_t ParaNo, bool ForceSameAsPrev, int32_t BodyMode) const;
    // Has a formatted document follow this item's hyperlink (JumpIndex);
    // a document without a view has no hyperlinks to follow.
    void JumpFrom(TCustomRPData& RPData) const;
    // The same for an item whose text style, in the document's style
    // sheet, makes it a hyperlink.
    void JumpFromStyledItem(TCustomRPData& RPData) const;

private:
    // Drops the marks for which Drop answers True; frees an empty list.
    template <class F> bool DropMarks(F drop);
    void FreeEmptyMarks();

    std::unique_ptr<TRPWordPainterList> wordMarks_;
};

// ---- the registry ----

// The class of new text items.
extern rtl::TPersistentClass RPTextItemClass;
// Registers an item class for a StyleNo below -9. Raises ERichPaneError
// "Can't register RichPane item type - this StyleNo is already registered"
// for -9 and above and for a StyleNo taken by another class.
void RPRegisterItemClass(int32_t StyleNo, rtl::TPersistentClass ItemClass);
// A new item of a class through its virtual constructor.
std::unique_ptr<TCustomRPItemInfo> RPCreateItemOfClass(rtl::TPersistentClass ItemClass,
                                                       TCustomRPData* RPData);
// A new item for a kind; nil for an unknown kind.
std::unique_ptr<TCustomRPItemInfo> RPCreateItemByStyleNo(TCustomRPData* RPData, int32_t StyleNo);
// A new item of the source's class with its properties and tag, and a copy
// of its checkpoint when asked.
std::unique_ptr<TCustomRPItemInfo> RPCreateItemCopy(const TCustomRPItemInfo& Source,
                                                    TCustomRPData* RPData, bool CopyCheckpoint);

// Formats texts as list markers and sequences do: "%s" takes the next
// text, "%N:s" text N (and the next ones after it), "%%" a percent sign,
// with an optional "-" and width. Format strings come from documents, so
// nothing else is substituted and nothing raises: any other directive, a
// missing text or a width beyond 1024 answers none, and the caller shows
// its fallback.
std::optional<std::string> RPFormatTexts(std::string_view Format,
                                         const std::vector<std::string>& Texts);

} // namespace richtext
