// The items of a document: the base class every item kind derives from,
// with its paragraph flags, queries, word marks and extra properties; the
// item-type registry that makes an item for a style number; the text, tab
// and break items; pictures, embedded controls and image-list items on the
// rectangular item, with the engine's RTF picture writer and the image
// files of HTML export; and the small objects kept around items:
// checkpoints, positions of sub-documents, unused-style removal and the
// page parts of split items.
// Items are owned by the document that holds them; a checkpoint belongs to
// its document's chain (an item carries a copy of its own only until it is
// added to a document).
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {
class TBitmap;
}

namespace richtext {

class TCustomRPData;
class TCustomRPItemInfo;
class TRPRTFFontTable;

// ---- item kinds and flags ----

// Style numbers of the item kinds; 0 or more is a text style.
constexpr int32_t rpsBreak = -1;
constexpr int32_t rpsCheckpoint = -2;
constexpr int32_t rpsPicture = -3;
constexpr int32_t rpsHotspot = -4;
constexpr int32_t rpsComponent = -5;
constexpr int32_t rpsBullet = -6;
constexpr int32_t rpsBack = -7;
constexpr int32_t rpsVersionInfo = -8;
constexpr int32_t rpsDocProperty = -9;
constexpr int32_t rpsHotPicture = -10;
constexpr int32_t rpsListMarker = -11;
constexpr int32_t rpsTab = -12;
constexpr int32_t rpsTable = -60;
constexpr int32_t rpsLabel = -200;
constexpr int32_t rpsSequence = -202;
constexpr int32_t rpsFootnote = -203;
constexpr int32_t rpsEndnote = -204;
constexpr int32_t rpsNoteReference = -205;
// On a text item: the default text style of the item's paragraph style.
constexpr int32_t rpsDefStyleNo = 2147483647;

// Item option bits (0x08, UTF-16 text, is rpioUnicode of RPUni.h).
constexpr uint8_t rpioSameAsPrev = 0x01;
constexpr uint8_t rpioPageBreakBefore = 0x02;
constexpr uint8_t rpioBR = 0x04;
constexpr uint8_t rpioStored = 0x0F; // the bits RPF keeps
// Item state bits.
constexpr uint8_t rpisSpellChecked = 0x01;

// How a view treats palettes (the view's DoInPaletteMode).
enum TRPPaletteAction { rppaDoNothing, rppaAssignPalette, rppaCreateCopies, rppaCreateCopiesEx };

enum TRPItemQuery {
    iqOccupiesLine,
    iqValid,
    iqReadsBodyLines,
    iqChangesCanvasFont,
    iqUnicodeText,
    iqTextExport,
    iqHoldsFocus,
    iqMouseResizable,
    iqLiveResize,
    iqEnterable,
    iqClickSelects,
    iqHTMLBlock,
    iqFollowsTextStyle
};

enum TRPItemStyleQuery {
    isqCurrentHighlight,
    isqPrintAsBitmap,
    isqJump,
    isqTabStop,
    isqHoverRedraw,
    isqFocusRect,
    isqSizedOnDevice
};

// The view's draw state of an item, by bit.
enum TRPItemDrawState {
    rpidsSelected = 0,
    rpidsCurrent = 1,
    rpidsHover = 2,
    rpidsControlFocused = 6,
    rpidsStylePPI = 7,
    rpidsRightToLeft = 8,
    rpidsShowSpecialCharacters = 9,
    rpidsSpecialMode = 10,
    rpidsPrintToBitmap = 11
};
using TRPItemDrawStates = rtl::TSet<TRPItemDrawState, 16>;

// Extra properties travelling in RPF as "name=value" lines.
enum TRPExtraItemProperty {
    rpeipNone,
    rpeipVShift,
    rpeipVShiftAbs,
    rpeipImageWidth,
    rpeipImageHeight,
    rpeipTransparent,
    rpeipTransparentMode,
    rpeipTransparentColor,
    rpeipMinHeightOnPage,
    rpeipSpacing,
    rpeipResizable,
    rpeipDeleteProtect,
    rpeipNoHTMLImageSize,
    rpeipAnimationInterval,
    rpeipVisible
};
enum TRPExtraItemStrProperty { rpespNone, rpespHint, rpespAlt, rpespImageFileName };
// The RPF names of the codes ("" for none).
std::string_view RPExtraIntPropertyName(TRPExtraItemProperty Code);
std::string_view RPExtraStrPropertyName(TRPExtraItemStrProperty Code);

// Writes "name=value". String values have their line breaks encoded, so
// that a value can never split its record; reading decodes them.
void RPFWriteExtraIntProperty(rtl::TStream& Stream, TRPExtraItemProperty Code, int32_t Value);
void RPFWriteExtraStrProperty(rtl::TStream& Stream, TRPExtraItemStrProperty Code,
                              std::string_view Value);

// How an item answers when a document asks it for a sub-document.
enum TRPSubDataPosition {
    rpdpFirst = 0,
    rpdpLast = 1,
    rpdpCurrentUp = 2,
    rpdpCurrentDown = 3,
    rpdpNext = 4,
    rpdpPrev = 5
};

// ---- objects kept around items ----

// A checkpoint: a named position at an item, linked in its document's
// chain in item order.
class TRPCPInfo {
public:
    TRPCPInfo() = default;
    TRPCPInfo(const TRPCPInfo&) = delete;
    TRPCPInfo& operator=(const TRPCPInfo&) = delete;

    std::string Name;
    TRPCPInfo* Next = nullptr;
    TRPCPInfo* Prev = nullptr;
    bool RaiseEvent = false;
    bool Persistent = false;
    TCustomRPItemInfo* ItemInfo = nullptr; // the owner; none while pending
    int32_t ItemNo = -1;                   // refreshed before use
    TRPTag Tag;

    // Name, RaiseEvent, Tag (a text tag duplicated) and Persistent; not the
    // links, the owner or the item number.
    void Assign(const TRPCPInfo& Source, bool TagsArePChars);
    static std::unique_ptr<TRPCPInfo> CreateCopy(const TRPCPInfo& Source, bool TagsArePChars);
};

// Which sub-document of an item is meant (tables derive a row and column).
class TRPStoreSubRPData {
public:
    virtual ~TRPStoreSubRPData() = default;
    virtual std::unique_ptr<TRPStoreSubRPData> Duplicate() const { return nullptr; }
    // The order of this position and another of the same item.
    virtual int32_t Compare(const TRPStoreSubRPData& /*Other*/) const { return 0; }
};

// The working data of unused-style removal: which kinds are purged, which
// styles are in use (1) or not (0), and after compaction the shift of every
// kept style (1 + the number of removed styles before it; 0 for removed).
class TRPDeleteUnusedStylesData {
public:
    TRPDeleteUnusedStylesData(bool PurgeTextStyles, bool PurgeParaStyles, bool PurgeListStyles);

    bool Initialized = false;
    bool Compacted = false;
    TRPIntegerList TextStylesInUse;
    TRPIntegerList ParaStylesInUse;
    TRPIntegerList ListStylesInUse;
    bool PurgeTextStyles;
    bool PurgeParaStyles;
    bool PurgeListStyles;

    // Fills the lists once: kinds not purged are wholly used; in purged
    // kinds the standard styles and DefUnicodeStyle are (a DefUnicodeStyle
    // outside the text styles becomes -1).
    void Init(TRPStyle& RPStyle);
    // Marks a style used; references outside the list are ignored.
    static void Mark(TRPIntegerList& InUse, int32_t StyleNo);
    // Removes the unused styles of the purged kinds once and renumbers the
    // references between the kept ones.
    void CompactStyles(TRPStyle& RPStyle);
    // A reference after compaction: R minus the removed styles before it;
    // -1 for a reference to a removed style or outside the list.
    static int32_t Renumbered(const TRPIntegerList& InUse, int32_t StyleNo);
};

// Removes the styles whose entry is 0 and turns the list into shifts; the
// kept styles' base and next references are renumbered (-1 where they
// named a removed style).
void RPCompactStyleCollection(TCustomRPInfos& Styles, TRPIntegerList& InUse);

// The slice of a split item printed on one page.
class TRPMultiDrawItemPart {
public:
    virtual ~TRPMultiDrawItemPart() = default;
    int32_t Height = 0; // device pixels of the slice
    virtual int32_t GetPartImageHeight() const { return 0; }
    virtual int32_t GetPartStart() const { return -1; }
    virtual bool HasSplitCells() const { return false; }
    virtual void AdjustSplitCells() {}
};

// One image file already written by an HTML export.
struct TRPHTMLBulletInfo {
    std::string FileName;
    gui::TColor BackColor = gui::clNone;
    const gui::TCustomImageList* ImageList = nullptr;
    int32_t ImageIndex = -1;
    const gui::TGraphic* Graphic = nullptr;
};
using TRPHTMLBulletInfos = TRPList<TRPHTMLBulletInfo>;

// ---- the item base class ----

class TCustomRPItemInfo : public rtl::TPersistent {
public:
    TCustomRPItemInfo() = default;
    ~TCustomRPItemInfo() override;
    TCustomRPItemInfo(const TCustomRPItemInfo&) = delete;
    TCustomRPItemInfo& operator=(const TCustomRPItemInfo&) = delete;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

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
    // item's size, the descent and the horizontal offset).
    virtual void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                                  int32_t& HShift, const TRPScreenDeviceInfo* Sad,
                                  TCustomRPData* RPData, gui::TCanvas* Canvas, bool Printing);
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
    virtual void ApplyConversionToSubDocs(int32_t /*UserData*/) {}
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

// ---- intermediate classes ----

class TRPNonTextItemInfo : public TCustomRPItemInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool DeleteProtect = false;

    // Height and width in screen pixels including the gaps.
    virtual int32_t GetHeight() const { return 0; }
    virtual int32_t GetWidth() const { return 0; }
    virtual int32_t GetLeftOverhang() const { return 0; }
    // Moves item-owned windows after formatting.
    virtual void PlaceAt(int32_t /*X*/, int32_t /*Y*/, bool /*Show*/) {}

    void AssignProperties(const TCustomRPItemInfo& Source) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
};

// An item that fills a line of its own.
class TRPFullLineItemInfo : public TRPNonTextItemInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    bool GetBoolProperty(TRPItemQuery Query) const override;
};

// An inline rectangle with a vertical alignment, a vertical shift and a
// gap around it.
class TRPRectItemInfo : public TRPNonTextItemInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t MinHeightOnPage = 0;
    TRPVAlign VAlign = rpvaBaseline;
    int32_t VShift = 0;
    bool VShiftAbs = false;
    int32_t Spacing = 1;

    int32_t GetBorderWidth() const override { return Spacing; }
    int32_t GetBorderHeight() const override { return Spacing; }
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    // "vertical-align : Npx" for a shifted item on the baseline; empty
    // otherwise.
    std::string GetVShiftCSS(const TRPStyle& RPStyle) const;

protected:
    // The frames around an item's Box (its gap included): the selection's
    // colour on it when selected, the current item's a pixel outside it.
    static void PaintStateFrames(gui::TCanvas& Canvas, TRPItemDrawStates State,
                                 const TRPStyle& RPStyle, const gui::TRect& Box);
    // An item printed through a bitmap with a minimum height on a page is
    // split across pages, when Splittable; any other gets one draw item.
    std::unique_ptr<TRPDrawLineInfo> CreatePagedPrintingDrawItem(TCustomRPData* RPData,
                                                                 const TRPScreenDeviceInfo& Sad,
                                                                 bool Splittable);
};

// ---- text, tab and break items ----

class TRPTextItemInfo : public TCustomRPItemInfo {
public:
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    // A quoted hint after the common fields.
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void ActivateJump(TCustomRPData& RPData) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
};

class TRPTabItemInfo : public TRPRectItemInfo {
public:
    TRPTabItemInfo() { StyleNo = rpsTab; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t TextStyleNo = 0; // MaxInt: the paragraph's default text style
    std::string Leader;

    int32_t GetAssociatedTextStyleNo() const override { return TextStyleNo; }
    void SetAssociatedTextStyleNo(int32_t Value) override { TextStyleNo = Value; }
    int32_t GetEffectiveTextStyleNo(const TRPStyle& RPStyle) const;

    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing) override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void ConvertTextStyles(TCustomRPData& RPData, int32_t UserData) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;

private:
    // The painter shared by the screen and the printer.
    void PaintTab(gui::TCanvas& Canvas, int32_t X, int32_t Y, const TRPDrawLineInfo& DrawItem,
                  TRPStyle& RPStyle, TRPItemDrawStates State, bool UseStylePPI, bool Printing,
                  TRPColorMode ColorMode);
};

enum TRPBreakLineStyle { blsSolid, blsRectangle, bls3D, blsDotted, blsDashed };

class TRPBreakItemInfo : public TRPFullLineItemInfo {
public:
    TRPBreakItemInfo() { StyleNo = rpsBreak; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    static std::unique_ptr<TRPBreakItemInfo> CreateWith(TCustomRPData* RPData, uint8_t LineWidth,
                                                        TRPBreakLineStyle LineStyle,
                                                        gui::TColor Color);

    uint8_t LineWidth = 1;
    TRPBreakLineStyle LineStyle = blsSolid;
    gui::TColor Color = gui::clNone; // clNone: the colour of text style 0

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void PaintFullWidth(int32_t Left, int32_t Right, int32_t Top, gui::TCanvas& Canvas,
                        TRPItemDrawStates State, TRPStyle& RPStyle,
                        IRPFormattedData* RPData) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& RPData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;

private:
    gui::TColor LineColor(const TRPStyle& RPStyle) const;
};

// ---- pictures ----

class TRPGraphicItemInfo;

// Creates or updates the animator of a picture in a formatted document that
// allows animations; the view's animation unit sets it (empty: pictures do
// not animate).
extern std::function<void(TRPGraphicItemInfo& Item, TCustomRPData& RPData)> RPMakeAnimator;

// A picture inline in a paragraph, at its own or an explicit size,
// optionally animated; a hot picture is a hyperlink too.
class TRPGraphicItemInfo : public TRPRectItemInfo {
public:
    TRPGraphicItemInfo() { StyleNo = rpsPicture; }
    ~TRPGraphicItemInfo() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    // A picture item showing Graphic, which it takes over.
    static std::unique_ptr<TRPGraphicItemInfo>
    CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

    std::unique_ptr<TRPAnimator> Animator;
    bool Resizable = true;
    std::unique_ptr<gui::TGraphic> Image;
    // A copy for drawing under the view's palette.
    std::unique_ptr<gui::TGraphic> PaletteImage;
    // Explicit size in screen pixels; 0 or less: the picture's own. Sizes
    // read from documents are kept within what a picture may hold.
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    int32_t Interval = 0;
    bool NoHTMLImageSize = false;
    std::string Alt;
    std::string ImageFileName;

    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    gui::TGraphic* GetImage() const override { return Image.get(); }
    int32_t GetImageWidth(const TRPStyle&) const override { return PictureWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return PictureHeight(); }
    int32_t GetWidth() const override { return PictureWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return PictureHeight() + 2 * Spacing; }
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    // Metafiles: stretched into their box, clipped to it.
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    // A draw item that splits across pages when MinHeightOnPage allows it
    // and the picture is not stretched vertically.
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void TransferAnimator(TCustomRPItemInfo& Source, TCustomRPData* RPData) override;
    void UpdateAnimator(TCustomRPData* RPData) override;
    void UpdatePaletteInfo(TRPPaletteAction Action, bool ForceRecreateCopy, intptr_t PaletteHandle,
                           const gui::TLogPalette* LogPalette) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) override;
    bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    // The header, the name, and with rpfoSavePicturesBody the class name,
    // the extra properties and the picture (a picture that cannot be
    // written is replaced by the style sheet's InvalidPicture).
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    // Without a body the picture is only asked of the document
    // (DoRPFPictureNeeded), never read from a file the document names.
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    // <img> with escaped attribute values and a percent-encoded source.
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;

protected:
    template <class Item>
    static std::unique_ptr<Item> MakeWith(TCustomRPData* RPData,
                                          std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

private:
    int32_t PictureWidth() const;
    int32_t PictureHeight() const;
    bool HasExplicitSize() const { return ImageWidth > 0 || ImageHeight > 0; }
    bool ReadPictureBody(std::string_view Body, TCustomRPData* RPData, bool Binary);
};

class TRPHotGraphicItemInfo : public TRPGraphicItemInfo {
public:
    TRPHotGraphicItemInfo() { StyleNo = rpsHotPicture; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    static std::unique_ptr<TRPHotGraphicItemInfo>
    CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign);

    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void ActivateJump(TCustomRPData& RPData) override;
};

// The graphic class written as PNG in RTF (\pngblip); none unless the
// application sets one.
extern rtl::TPersistentClass RPPngGraphicClass;

// Writes a picture as an RTF \pict group: scaled to an explicit size (W, H
// above 0, unless the animator says export ignores scaling), as a PNG,
// device-independent bitmap, JPEG, enhanced or Windows metafile by its
// class and the options, in hexadecimal or with rprtfSavePicturesBinary as
// \bin data. T is the twips per pixel of the device. Nothing for nil.
void RPWriteRTFPicture(rtl::TStream& Stream, const gui::TGraphic* Graphic, int32_t W,
                       TRPAnimator* Animator, TRPRTFOptions Options, int32_t H, double T);

// ---- embedded controls ----

// A control of the GUI layer (a gui::TControl; another component is kept
// but neither placed, drawn nor focused) in a paragraph, at its own width
// or at a percentage of the document's; it paints itself on screen and
// prints as its picture.
class TRPControlItemInfo : public TRPRectItemInfo {
public:
    TRPControlItemInfo() { StyleNo = rpsComponent; }
    ~TRPControlItemInfo() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    bool Resizable = false;
    bool Visible = true;
    std::unique_ptr<rtl::TComponent> Control;
    // 1 to 100: the control takes that share of the document's width.
    int32_t PercentWidth = 0;

    int32_t GetWidth() const override { return ControlWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return ControlHeight() + 2 * Spacing; }
    int32_t GetImageWidth(const TRPStyle&) const override { return ControlWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return ControlHeight(); }
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void PlaceAt(int32_t X, int32_t Y, bool Show) override;
    // With a percent width the control's width follows the document's
    // (never below 0); while printing only the draw item does.
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing) override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) override;
    bool OwnsControl(const rtl::TComponent* AControl) const override {
        return AControl && AControl == Control.get();
    }
    void Focus() override;
    void BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    // With rpfoSaveControlsBody the control's class name and component
    // stream follow the extra properties.
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    // Only classes registered as document controls are made from data.
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    // HTML, RTF and text come from the view (DoSaveComponentToFile).
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;

private:
    // The control as a control of the GUI layer, or nil.
    gui::TControl* GetControl() const;
    int32_t ControlWidth() const;
    int32_t ControlHeight() const;
    bool HasPercentWidth() const { return PercentWidth >= 1 && PercentWidth <= 100; }
    // Hidden, and shown in Parent (or nowhere).
    void TakeControl(std::unique_ptr<rtl::TComponent> AControl, rtl::TComponent* Parent);
};

// ---- image-list items ----

// One image of an image list (owned by the application) in a paragraph;
// a hotspot is a hyperlink that may show another image under the mouse.
class TRPBulletItemInfo : public TRPRectItemInfo {
public:
    TRPBulletItemInfo() { StyleNo = rpsBullet; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    gui::TCustomImageList* ImageList = nullptr; // not owned
    int32_t ImageIndex = 0;
    bool NoHTMLImageSize = false;
    std::string Alt;

    // The image shown, under the mouse (Hot) or not.
    virtual int32_t GetImageIndex(bool /*Hot*/) const { return ImageIndex; }
    int32_t GetImageWidth(const TRPStyle&) const override { return ListWidth(); }
    int32_t GetImageHeight(const TRPStyle&) const override { return ListHeight(); }
    int32_t GetWidth() const override { return ListWidth() + 2 * Spacing; }
    int32_t GetHeight() const override { return ListHeight() + 2 * Spacing; }
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;
    bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) override;
    bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const override;
    // The image list's Tag and the image index.
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    // The list comes from the document (DoRPFImageListNeeded); an index
    // outside the list, or negative, sets the warning for a large image
    // index and fails unless rpfoConvLargeImageIdxToZero makes it 0.
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    // <img> of the image's file, written once per export and background.
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;

protected:
    // An image index read from a document, checked against the list.
    static bool CheckReadImageIndex(int32_t& Index, const gui::TCustomImageList* List,
                                    TCustomRPData* RPData);
    // The list's number and the image index; the cursor moves past them.
    bool ReadListAndIndex(std::string_view& Rest, TCustomRPData* RPData);

private:
    int32_t ListWidth() const { return ImageList ? ImageList->GetWidth() : 0; }
    int32_t ListHeight() const { return ImageList ? ImageList->GetHeight() : 0; }
};

class TRPHotspotItemInfo : public TRPBulletItemInfo {
public:
    TRPHotspotItemInfo() { StyleNo = rpsHotspot; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t HotImageIndex = 0;

    int32_t GetImageIndex(bool Hot) const override { return Hot ? HotImageIndex : ImageIndex; }
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void ActivateJump(TCustomRPData& RPData) override;
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    // The bullet's fields and the hot image index (the normal one when
    // missing).
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
};

// Writes image Index of the list as an RTF \pict group: a bitmap
// (rprtfSaveBitmapDefault) or a Windows metafile showing it; T is the
// twips per pixel of the device. Nothing for a missing list or an index
// outside it.
void RPWriteRTFImageListImage(rtl::TStream& Stream, const gui::TCustomImageList* ImageList,
                              int32_t Index, TRPRTFOptions Options, double T);

// Where an HTML export finds the picture of an item (ItemNo -1: of a
// document itself): its stored file made relative to Path when the options
// ask for item file names, unless the view names it (DoHTMLSaveImage), else
// a new file the document's SaveImage writes. Not yet encoded for HTML.
std::string RPHTMLImageLocation(TCustomRPData& RPData, int32_t ItemNo, const gui::TGraphic* Graphic,
                                const std::string& FileName, const std::string& Path,
                                const std::string& ImagesPrefix, int32_t& ImageCounter,
                                gui::TColor Color, TRPSaveOptions Options);

// The file of an image-list image or a small picture in an HTML export,
// on the background colour: written once per export (Bullets remembers
// it), named by the document's SaveImage and converted for HTML.
std::string RPSaveBulletImageForHTML(const gui::TCustomImageList* ImageList, int32_t ImageIndex,
                                     const gui::TGraphic* Graphic, TRPHTMLBulletInfos& Bullets,
                                     TRPSaveOptions SaveOptions, gui::TColor BackColor,
                                     const std::string& ImagesPrefix, int32_t& ImageCounter,
                                     const std::string& Path, TCustomRPData& RPData);

} // namespace richtext
