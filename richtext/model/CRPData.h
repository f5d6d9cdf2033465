// The document of the rich-text engine: an ordered list of items, each an
// item object with a stored text of its own, and a chain of named
// checkpoints. Text, style, paragraph and tag access; appending in every
// form; freeing; checkpoints; paragraph and line navigation; and the
// structure operations over a tree of nested documents (moving, joining and
// normalising items, unused-style removal, list and sequence numbering,
// enumeration, comparing positions).
//
// Most settings and events are not the document's own: it asks the
// document at the top of its tree (its root), and the document data of a
// view answers from the control. Here a document that is its own root
// answers with the model's defaults.
#pragma once

#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

class TRPMarkerList;
class TRPSeqList;
class TRPMarkerItemInfo;
class TRPSeqItemInfo;

// The options of a view (the document asks its root).
enum TRPOption {
    rpoAllowSelection,
    rpoSingleClick,
    rpoScrollToEnd,
    rpoClientTextWidth,
    rpoShowCheckpoints,
    rpoShowPageBreaks,
    rpoShowSpecialCharacters,
    rpoTagsArePChars,
    rpoAutoCopyText,
    rpoAutoCopyUnicodeText,
    rpoAutoCopyRPF,
    rpoAutoCopyImage,
    rpoAutoCopyRTF,
    rpoFormatInvalidate,
    rpoDblClickSelectsWord,
    rpoRClickDeselects,
    rpoDisallowDrag,
    rpoShowItemHints,
    rpoFastFormatting
};
using TRPOptions = rtl::TSet<TRPOption, 32>;

// The warnings of an RPF read, bit by bit: 0x01 unknown picture format,
// 0x02 unknown control, 0x04 style outside the map or sheet, 0x08 image
// index too large, 0x10 text converted to UTF-16, 0x20 UTF-16 converted to
// one-byte text, 0x40 unreadable picture, 0x80 unknown style property.
enum TRPFWarning {
    rpfwUnknownPicFmt,
    rpfwUnknownCtrls,
    rpfwConvUnknownStyles,
    rpfwConvLargeImageIdx,
    rpfwConvToUnicode,
    rpfwConvFromUnicode,
    rpfwInvalidPicture,
    rpfwUnknownStyleProperties
};
using TRPFWarnings = rtl::TSet<TRPFWarning, 8>;

// State bits of a document (the others belong to formatting and editing).
constexpr uint32_t rpstClearing = 0x80;
// Set by a table that wrote its rows as RTF: the row end closed the
// paragraph, so the RTF writer writes no paragraph end after the table.
constexpr uint32_t rpstRTFTableRowEnded = 0x10000;
constexpr uint32_t rpstLoadingRPFWithSize = 0x20000;
constexpr uint32_t rpstFirstParaAborted = 0x200000;
constexpr uint32_t rpstLastParaAborted = 0x400000;
constexpr uint32_t rpstEmptyingAfterMove = 0x40000000;

// The characters a view splits words at, by default.
extern const std::string_view RPDefaultDelimiters;

// The font table of one RTF export: fonts in order of first use, each
// entry's index its RTF font number.
struct TRPRTFFontTableItem {
    std::string FontName;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
};
class TRPRTFFontTable {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    const TRPRTFFontTableItem& GetItem(int32_t Index) const { return items_.at(Index); }
    // The entry of the name (case-insensitive) and charset; -1 when none.
    int32_t IndexOf(std::string_view FontName, gui::TFontCharset Charset) const;
    int32_t AddUnique(std::string_view FontName, gui::TFontCharset Charset);

private:
    std::vector<TRPRTFFontTableItem> items_;
};

// The layout that travels with an RPF document: the view's margins, text
// widths and BiDi mode, and, for a part of a document (a printed page),
// whether its first and last paragraphs continue beyond it, with the list
// marker that began the first one. Its stream form is little-endian: in
// the binary chunk form a total length first, then the block type (0 with
// margins, 1 the continuation part only), the size of what follows, the
// 25 bytes of margins (type 0) and the 16 bytes of the continuation part
// when one of its flags is set. Reading refuses a block that is shorter
// than it says or than its type needs (ERichPaneError "Invalid RPF
// format").
class TRPLayoutInfo {
public:
    bool Loaded = false;
    int32_t LeftMargin = 0;
    int32_t RightMargin = 0;
    int32_t TopMargin = 0;
    int32_t BottomMargin = 0;
    int32_t MinTextWidth = 0;
    int32_t MaxTextWidth = 0;
    uint8_t BiDiMode = rpbdUnspecified;
    bool LastParaAborted = false;
    bool FirstParaAborted = false;
    int32_t FirstMarkerListNo = -1;
    int32_t FirstMarkerLevel = 0;

    void SaveToStream(rtl::TStream& Stream, bool WithLength, bool ContinuationOnly) const;
    // The block without its total length as one hexadecimal line.
    void SaveToHexLine(rtl::TStream& Stream, bool ContinuationOnly) const;
    void LoadFromStream(rtl::TStream& Stream, bool WithLength);
    void LoadFromHexLine(std::string_view Line);
    void LoadFromString(std::string_view Bytes, bool WithLength);
};

// The maps of an RPF read from the style indexes of the stream to those of
// the document's style sheet; a missing map takes indexes as they are.
struct TRPFStyleMaps {
    std::unique_ptr<TRPIntegerList> TextStyles;
    std::unique_ptr<TRPIntegerList> ParaStyles;
    std::unique_ptr<TRPIntegerList> ListStyles;
};

// How an RPF read inserts: a whole load replaces the style sheet's styles
// and applies background, layout, document properties and parameters; an
// editing insert goes through the editor (IRPEditorData), keeps protected
// text out and leaves paragraph numbers alone; the first item may be
// given a paragraph (-1: it continues the item before it).
struct TRPFReadArgs {
    bool WholeLoad = false;
    bool EditingInsert = false;
    TRPBackground* Background = nullptr;
    TRPLayoutInfo* Layout = nullptr;
    bool FirstParaOverride = false;
    int32_t FirstParaNo = -1;
    bool KeepStyleMaps = false;
};
struct TRPFReadResult {
    gui::TColor Color = gui::clNone;
    int32_t ItemsAdded = 0;
    bool Aborted = false;
};

// An item with its stored text, as the item list keeps it.
struct TRPItemEntry {
    std::string Text;
    std::unique_ptr<TCustomRPItemInfo> Item;
};

// The items of a document: each entry a stored text and its item object.
class TRPItemList {
public:
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // Index checks raise ERichPaneError "Item index is out of bounds".
    const std::string& GetText(int32_t Index) const { return entries_[Check(Index)].Text; }
    void SetText(int32_t Index, std::string Text) { entries_[Check(Index)].Text = std::move(Text); }
    TCustomRPItemInfo* GetItem(int32_t Index) const { return entries_[Check(Index)].Item.get(); }
    // Takes the item out of its entry; the entry stays, empty.
    std::unique_ptr<TCustomRPItemInfo> TakeItem(int32_t Index) {
        return std::move(entries_[Check(Index)].Item);
    }
    void Add(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item);
    void Insert(int32_t Index, std::string Text, std::unique_ptr<TCustomRPItemInfo> Item);
    // Inserts the entries at Index in their order, moving what follows once.
    void InsertRun(int32_t Index, std::vector<TRPItemEntry> Entries);
    // Takes Count entries from First out of the list, in their order.
    std::vector<TRPItemEntry> TakeRun(int32_t First, int32_t Count);
    // Deletes entries (whatever items they still hold are freed).
    void Delete(int32_t First, int32_t Count);
    // Empties the list; the items go to the caller.
    std::vector<std::unique_ptr<TCustomRPItemInfo>> TakeAll();
    int32_t IndexOf(const TCustomRPItemInfo* Item) const;

private:
    using Entry = TRPItemEntry;
    int32_t Check(int32_t Index) const;
    std::vector<Entry> entries_;
};

// Called for each item of a tree of documents; clearing Continue stops.
using TRPEnumItemsProc = std::function<void(TCustomRPData& RPData, int32_t ItemNo, bool& Continue)>;

class TCustomRPData : public rtl::TPersistent, public IRPListStylesDocument {
public:
    TCustomRPData();
    ~TCustomRPData() override;
    TCustomRPData(const TCustomRPData&) = delete;
    TCustomRPData& operator=(const TCustomRPData&) = delete;
    RTL_DECLARE_CLASS;

    int32_t FirstJumpNo = 0;
    bool AllowNewPara = true;
    TRPCPInfo* FirstCP = nullptr;
    TRPCPInfo* LastCP = nullptr;
    TRPCPInfo* NotAddedCP = nullptr; // pending: made before its item exists
    uint32_t State = 0;
    int32_t FirstParaListNo = -1;
    int32_t FirstParaLevel = -1;
    int32_t CPCount = 0; // the chain's checkpoints and the pending one

    // ---- items ----
    int32_t GetItemCount() const { return items_->Count(); }
    TCustomRPItemInfo* GetItem(int32_t ItemNo) const { return items_->GetItem(ItemNo); }
    int32_t GetItemNo(const TCustomRPItemInfo* Item) const { return items_->IndexOf(Item); }
    const std::string& GetRawItemText(int32_t ItemNo) const { return items_->GetText(ItemNo); }
    void SetRawItemText(int32_t ItemNo, std::string Text) {
        items_->SetText(ItemNo, std::move(Text));
    }
    // One-byte text; a Unicode text item converted to its style's code page.
    std::string GetItemAnsiText(int32_t ItemNo) const;
    // The stored form of a UTF-16 text for the item.
    std::string ItemUnicodeToRaw(int32_t ItemNo, std::u16string_view Text) const;
    void SetItemUnicodeText(int32_t ItemNo, std::u16string_view Text);
    int32_t GetItemLength(int32_t ItemNo) const;
    int32_t GetItemStartOffset(int32_t ItemNo) const;
    int32_t GetItemEndOffset(int32_t ItemNo) const;
    int32_t GetItemStyle(int32_t ItemNo) const;
    int32_t GetEffectiveStyle(const TCustomRPItemInfo& Item) const;
    int32_t ResolveStyleNo(int32_t StyleNo, int32_t ParaNo) const;
    int32_t GetItemPara(int32_t ItemNo) const { return GetItem(ItemNo)->ParaNo; }
    uint8_t GetItemOptions(int32_t ItemNo) const { return GetItem(ItemNo)->ItemOptions; }
    const TRPTag& GetItemTag(int32_t ItemNo) const { return GetItem(ItemNo)->Tag; }
    void SetItemTag(int32_t ItemNo, const TRPTag& Tag);
    bool StartsNewLine(int32_t ItemNo) const;
    bool IsParaStart(int32_t ItemNo) const;
    // ERichPaneError "Item index is out of bounds" outside the items.
    bool GetPageBreakBefore(int32_t ItemNo) const;
    void SetPageBreakBefore(int32_t ItemNo, bool Value);
    int32_t GetFirstParaItem(int32_t ItemNo) const;
    int32_t GetFirstLineItem(int32_t ItemNo) const;
    void ExpandToParas(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const;
    void ExpandToLines(int32_t First, int32_t Last, int32_t& NewFirst, int32_t& NewLast) const;
    void ClampItemNo(int32_t& ItemNo) const;
    // ERichPaneError "Can't get or set this kind of information for this
    // item" unless the item is of the class or derives from it.
    void CheckItemClass(int32_t ItemNo, rtl::TPersistentClass ItemClass) const;
    int32_t FindControlItemNo(const rtl::TComponent* Control) const;
    void GetBulletProps(int32_t ItemNo, std::string& Name, gui::TCustomImageList*& ImageList,
                        int32_t& ImageIndex, TRPTag& Tag) const;
    void SetBulletProps(int32_t ItemNo, const std::string& Name, gui::TCustomImageList* ImageList,
                        int32_t ImageIndex, const TRPTag& Tag);
    bool GetItemExtraIntProperty(int32_t ItemNo, TRPExtraItemProperty Prop, int32_t& Value) const;
    bool GetItemExtraStrProperty(int32_t ItemNo, TRPExtraItemStrProperty Prop,
                                 std::string& Value) const;
    TRPBiDiMode GetItemBiDiMode(int32_t ItemNo) const;
    TRPBiDiMode GetParaBiDiMode(int32_t ParaNo) const;
    int32_t GetStyleCodePage(int32_t StyleNo) const;
    uint32_t GetStyleLocale(int32_t StyleNo) const;
    int32_t GetDefaultCodePage() const;
    bool IsAnsiDelimiter(char Ch) const;
    // The character at a 1-based position of an item text.
    bool IsDelimiter(std::string_view Text, int32_t Position, uint8_t ItemOptions) const;
    // Character boundaries: surrogate pairs and combining sequences of
    // Unicode text items are stepped over whole.
    int32_t GetNextCharPos(std::string_view Text, int32_t ItemNo, int32_t Offset) const;
    int32_t GetPrevCharPos(std::string_view Text, int32_t ItemNo, int32_t Offset) const;
    void Beep() const;
    bool TagsArePChars() const { return GetOptions().Contains(rpoTagsArePChars); }

    // ---- appending ----
    void AddItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item);
    // As AddItem, keeping the item's option bits and paragraph.
    void AppendItemUnchanged(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item);
    // StyleNo below 0 means the paragraph's default text style; ParaNo -1
    // continues the last paragraph.
    void AppendRawText(std::string Text, int32_t StyleNo, int32_t ParaNo, const TRPTag& Tag);
    void AppendTextWithTag(std::string Text, int32_t StyleNo, int32_t ParaNo, const TRPTag& Tag);
    void AddText(std::string Text, int32_t StyleNo, int32_t ParaNo);
    // One-byte text, converted to UTF-16 for a Unicode text style.
    void AppendRawAnsiText(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                           const TRPTag& Tag);
    void AppendAnsiTextWithTag(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                               const TRPTag& Tag);
    // UTF-16 text, converted to the code page of a one-byte text style.
    void AppendUnicodeTextWithTag(std::u16string_view Text, int32_t StyleNo, int32_t ParaNo,
                                  const TRPTag& Tag);
    void SetAppendParaMode(bool Value) { AllowNewPara = Value; }
    // Inserts a read item at Index as it stands (its paragraph flags are
    // the reader's business): the item's BeforeInsert, the entry, its
    // AfterInsert, then its place in the sequence and marker lists.
    void InsertItemAt(int32_t Index, std::string Text, std::unique_ptr<TCustomRPItemInfo> Item);
    // InsertItemAt for a run of items in document order, with what follows
    // the run moved once: time linear in the run, however long.
    void InsertItemsAt(int32_t Index, std::vector<TRPItemEntry> Items);
    // Makes the pending checkpoint; answers its number (CPCount - 1 when
    // one is pending already, which stays unchanged).
    int32_t AddNamedCheckpoint(const std::string& Name, bool RaiseEvent, const TRPTag& Tag);
    // Tabs as the style sheet's SpacesInTab blanks (8 without a sheet).
    std::string ReplaceTabs(std::string_view Text, int32_t StyleNo, bool Unicode) const;

    // ---- freeing ----
    // Takes the item out of the numbering lists, frees its checkpoint, then
    // the item.
    virtual void FreeItem(std::unique_ptr<TCustomRPItemInfo> Item, bool Clearing);
    // Reports the item's end, then frees it; the entry stays.
    void FreeItemNo(int32_t ItemNo, bool Clearing);
    // Takes item ItemNo out of the list and the numbering lists without
    // freeing it (the editor's undo records keep removed items); its
    // checkpoint stays with it.
    std::unique_ptr<TCustomRPItemInfo> ExtractItem(int32_t ItemNo);
    // ExtractItem for the items First..First + Count - 1, with what follows
    // moved once; the entries come back in document order.
    std::vector<TRPItemEntry> ExtractItems(int32_t First, int32_t Count);
    virtual void DeleteItems(int32_t First, int32_t Count);
    virtual void Clear();

    // ---- checkpoints ----
    // ERichPaneError "Checkpoint already exists" when the item has one.
    void CreateCheckpoint(int32_t ItemNo, const TRPTag& Tag, const std::string& Name,
                          bool RaiseEvent);
    void InsertCheckpoint(TRPCPInfo& CP, int32_t ItemNo);
    // Links CP as the chain's last checkpoint, owned by Item (which must be
    // the last item that has one).
    void LinkCheckpointAfterLast(TRPCPInfo& CP, TCustomRPItemInfo& Item);
    void SetCheckpointProps(int32_t ItemNo, const TRPTag& Tag, const std::string& Name,
                            bool RaiseEvent);
    // ERichPaneError "Parameter can't be NIL" for nil.
    void GetCheckpointProps(const TRPCPInfo* CP, TRPTag& Tag, std::string& Name,
                            bool& RaiseEvent) const;
    TRPCPInfo* GetItemCheckpoint(int32_t ItemNo) const { return GetItem(ItemNo)->Checkpoint; }
    TRPCPInfo* FindCheckpointBefore(int32_t ItemNo);
    void UnlinkCheckpoint(TRPCPInfo& CP, bool DecCPCount);
    void FreeCheckpoint(TRPCPInfo*& CP, bool Unlink, bool DecCPCount);
    void UpdateCPItemNumbers();

    // ---- sharing the item list (printing) ----
    virtual bool ShareItems() const { return false; }
    // For a document that shares: Clear, then use the other's items.
    void ShareItemsFrom(TCustomRPData& Source);
    void TakeItemsFrom(TCustomRPData& Source);
    // After Clear: the document uses its own (empty) item list again.
    void StopSharingItems() { items_ = ownItems_.get(); }
    bool SharesItems() const { return items_ != ownItems_.get(); }

    void UpdateItemsPaletteInfo();
    // Every item's BeforeInsert for another document; its text is stored.
    void UpdateItemsForData(TCustomRPData* RPData, bool Clearing);
    int32_t GetStoreScope(bool SelectionOnly) const { return SelectionOnly ? 1 : 0; }
    // Here the whole document (the formatted document gives the selection).
    virtual void GetStoreRange(int32_t Scope, TRPStoreRange& Range);

    // ---- structure operations over trees of documents ----
    // Moves every item of Source to the end of this document.
    void AppendItemsFrom(TCustomRPData* Source);
    bool CanJoinItems(int32_t ItemNo, const TCustomRPItemInfo* First, bool Forced,
                      const TCustomRPItemInfo* Second) const;
    // Joins the item after ItemNo into it (CanJoinItems must answer True).
    void JoinItems(int32_t ItemNo);
    void NormalizeItems(int32_t First, int32_t Last);
    void NormalizeSubDocuments(int32_t ItemNo);
    void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
    virtual void FlagUsedStyles(TRPDeleteUnusedStylesData& Data);
    void RemoveUnusedStyles(TRPDeleteUnusedStylesData& Data);
    void FlagItemUsedStyles(TRPDeleteUnusedStylesData& Data);
    void UpdateItemStyles(const TRPDeleteUnusedStylesData& Data);
    // Calls Proc for every item of the tree, sub-documents after their
    // item; answers False when a call stopped the walk.
    bool EnumItems(const TRPEnumItemsProc& Proc);
    int32_t FindItemOrContainer(int32_t StartItemNo, const TCustomRPItemInfo* Item);
    // The order of item ItemNo here and item OtherItemNo of Other, which
    // may lie in nested documents. ERichPaneError "Error when comparing
    // positions in the document" when they share no ancestor.
    int32_t ComparePositions(int32_t ItemNo, TCustomRPData& Other, int32_t OtherItemNo);

    // ---- list markers and numbered sequences ----
    void AddSeqToList(int32_t ItemNo);
    void RemoveSeqFromList(TCustomRPItemInfo& Item, bool Clearing);
    void AddMarkerToList(int32_t ItemNo);
    void RemoveMarkerFromList(TCustomRPItemInfo& Item, bool Clearing);
    // Both, for the item and whatever its sub-documents hold: an item that
    // is freed takes its cells' numbered items out with it, since cells out
    // of the document no longer reach the lists.
    void RemoveFromLists(TCustomRPItemInfo& Item, bool Clearing);
    void RenumberMarkersFrom(int32_t ItemNo, bool AllowCreateList);
    TCustomRPItemInfo* FindPrevItemOfClass(int32_t ItemNo, rtl::TPersistentClass ItemClass);
    TRPSeqItemInfo* FindPrevSeqItem(int32_t ItemNo);
    TRPMarkerItemInfo* FindPrevMarker(int32_t ItemNo);
    int32_t FindLastSeqByNames(int32_t ListPosition, const std::vector<std::string>& Names);
    int32_t FindLastMarkerOfLists(int32_t ListPosition, const TRPIntegerList& ListNos);
    // Puts a list marker at the start of the paragraph of ItemNo (or at
    // the end for an index outside the items); answers its index, -1 when
    // the paragraph starts with an item that occupies its line.
    int32_t SetItemListInfo(int32_t ItemNo, int32_t ListNo, bool Reset, int32_t ParaNo,
                            int32_t StartFrom, int32_t Level);
    int32_t GetItemListInfo(int32_t ItemNo, int32_t& ListNo, int32_t& Level, int32_t& StartFrom,
                            bool& Reset) const;

    // ---- the document's place in its tree ----
    virtual TCustomRPData* GetRPData() { return this; }
    virtual TCustomRPData* GetSourceRPData() { return this; }
    virtual TRPStyle* GetRPStyle() const;
    virtual TCustomRPData* GetParentData() const { return nullptr; }
    virtual TCustomRPData* GetRootData() const { return const_cast<TCustomRPData*>(this); }
    virtual TCustomRPData* GetRealParentData() const { return nullptr; }
    virtual TCustomRPData* GetRealRootData() const { return const_cast<TCustomRPData*>(this); }
    // The index of the item holding this document in its parent and the
    // position of this document in it; -1 for a top-level document.
    virtual int32_t GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const;

    // ---- settings of the root ----
    virtual bool GetWordWrap() const;
    virtual TRPOptions GetOptions() const;
    virtual void SetOptions(TRPOptions Value);
    virtual TRPFOptions GetRPFOptions() const;
    virtual void SetRPFOptions(TRPFOptions Value);
    virtual TRPRTFOptions GetRTFOptions() const;
    virtual void SetRTFOptions(TRPRTFOptions Value);
    virtual TRPFWarnings GetRPFWarnings() const;
    virtual void SetRPFWarnings(TRPFWarnings Value);
    virtual TRPFReaderStyleMode GetRPFTextStylesReadMode() const;
    virtual TRPFReaderStyleMode GetRPFParaStylesReadMode() const;
    // A 16-bit flag set kept by the derived class; bit 0x100 marks the
    // view's own top-level document.
    virtual uint16_t GetFlags() const = 0;
    virtual void SetFlags(uint16_t Value) = 0;
    virtual int32_t GetMaxLength() const;
    virtual intptr_t GetPaletteHandle() const;
    virtual const gui::TLogPalette* GetLogicalPalette() const;
    virtual TRPPaletteAction GetDoInPaletteMode() const;
    virtual TRPBiDiMode GetBiDiMode() const;
    virtual gui::TColor GetColor() const { return gui::clNone; }
    virtual std::string GetDelimiters() const;
    virtual TRPRTFReaderProperties* GetRTFReadProperties() const;
    virtual rtl::TComponent* GetParentControl() const;
    virtual TRPDocParameters* GetDocParameters(bool AllowCreate);
    virtual rtl::TStringList* GetDocProperties() { return nullptr; }
    virtual bool SupportsPageBreaks() const { return true; }
    virtual bool IsViewRootData() const { return false; }

    // ---- events of the view, reached through the root ----
    virtual void DoItemAction(TRPItemAction, TCustomRPItemInfo*, std::string& /*Text*/,
                              TCustomRPData*) {}
    virtual std::string DoURLNeeded(int32_t ItemNo) = 0;
    virtual void DoControlAction(TRPControlAction Action, int32_t ItemNo,
                                 rtl::TComponent* Control) = 0;
    // For a control item: DoControlAction of the real root.
    void ControlAction(TRPControlAction Action, int32_t ItemNo, TCustomRPItemInfo& Item);
    // True when the view's handler wrote item ItemNo of RPData itself.
    virtual bool DoSaveItemToFile(const std::string& Path, TCustomRPData& RPData, int32_t ItemNo,
                                  TRPSaveFormat SaveFormat, bool Unicode, std::string& Output);
    virtual std::string DoSaveComponentToFile(const std::string& Path, rtl::TComponent& Control,
                                              TRPSaveFormat SaveFormat);
    virtual std::string GetNoteText() const;
    // The printed image of a control as the print component's
    // OnPrintComponent gives it: True when the printing document (the real
    // root) has that event, which sets Image; else the control prints as its
    // own picture.
    virtual bool GetPrintComponentImage(rtl::TComponent& Control,
                                        std::unique_ptr<gui::TBitmap>& Image);
    virtual bool HasProgressHandler() const;
    virtual void DoProgress(TRPLongOperation Operation, TRPProgressStage Stage,
                            uint8_t PercentDone);
    // InStyleSheet: the style is written into the style sheet, not the text.
    virtual std::string DoSaveRTFExtra(TRPRTFSaveArea Area, rtl::TPersistent* Object, int32_t Row,
                                       int32_t Column, bool InStyleSheet);
    virtual std::string DoSaveHTMLExtra(TRPHTMLSaveArea Area, bool CSSVersion);
    virtual std::string DoSaveParaToHTML(int32_t ParaNo, bool ParaStart, bool CSSVersion);
    virtual void DoReadHyperlink(const std::string& Target, const std::string& Extras,
                                 TRPLoadFormat DocFormat, int32_t& StyleNo, TRPTag& ItemTag,
                                 std::string& ItemName);
    virtual void DoWriteHyperlink(int32_t Id, TCustomRPData& RPData, int32_t ItemNo,
                                  TRPSaveFormat SaveFormat, std::string& Target,
                                  std::string& Extras);
    virtual std::unique_ptr<gui::TGraphic>
    DoImportPicture(const std::string& Location, int32_t Width, int32_t Height, bool& Invalid);
    // The hint of an item, asked of the real parent (the view's handler).
    virtual void DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                            const std::string& DefaultHint);
    virtual std::unique_ptr<gui::TGraphic> DoRPFPictureNeeded(const std::string& Name,
                                                              const TRPTag& Tag);
    virtual std::unique_ptr<rtl::TComponent> DoRPFControlNeeded(const std::string& Name,
                                                                const TRPTag& Tag);
    gui::TCustomImageList* DoRPFImageListNeeded(int64_t ImageListTag) override;
    // The view may name the file of a picture in HTML output; DoDefault
    // True leaves the work to the engine.
    virtual void DoHTMLSaveImage(TCustomRPData& RPData, int32_t ItemNo, const std::string& Path,
                                 gui::TColor BackgroundColor, std::string& Location,
                                 bool& DoDefault);
    // The view may write any picture of an export itself, numbering it
    // with ImageSaveNo; DoDefault True leaves the work to the engine.
    virtual void DoSaveImage2(const gui::TGraphic& Graphic, TRPSaveFormat SaveFormat,
                              const std::string& Path, const std::string& ImagePrefix,
                              int32_t& ImageSaveNo, std::string& Location, bool& DoDefault);

    // ---- the view's services ----
    virtual TCustomRPData* GetEditedSubData() const { return nullptr; }
    virtual TCustomRPItemInfo* GetEditedItem() const { return nullptr; }
    virtual TCustomRPData* Edit() { return this; }
    // The marker and sequence lists of the tree (kept by the real root).
    virtual TRPSeqList* GetSeqList(bool AllowCreate);
    virtual TRPMarkerList* GetMarkerList(bool AllowCreate);
    virtual TRPMarkerList* GetPrevMarkerList() { return nullptr; }
    virtual void DestroySeqList();
    virtual void DestroyMarkerList();
    virtual void AfterDeleteStyles(const TRPDeleteUnusedStylesData&) {}

    // ---- RPF (RPFWriter.cpp, RPFReader.cpp) ----
    // Scope 0: the whole document, 1: the selection, 2: a printed page.
    // False when an exception occurred; what was written stays.
    bool WriteRPFRange(rtl::TStream& Stream, int32_t Scope, gui::TColor Color,
                       TRPBackground* Background, TRPLayoutInfo* Layout);
    bool SaveRPFToStream(rtl::TStream& Stream, bool SelectionOnly, gui::TColor Color,
                         TRPBackground* Background, TRPLayoutInfo* Layout);
    bool SaveRPF(const std::string& FileName, bool SelectionOnly, gui::TColor Color,
                 TRPBackground* Background, TRPLayoutInfo* Layout);
    // The whole document behind its 4-byte length, in binary form, without
    // background or layout: how tables and notes store their sub-documents.
    virtual void SaveRPFWithSize(rtl::TStream& Stream);
    static void WriteCheckpointRecord(rtl::TStream& Stream, bool TagsAreTexts, const TRPCPInfo* CP);
    // Reads RPF at Index (clipped to the items; it advances past what was
    // inserted). Every count, length and style index of the stream is
    // checked: bad data ends the read with False and the warning bits,
    // keeping what was inserted before.
    bool ReadRPFAtIndex(rtl::TStream& Stream, int32_t& Index, const TRPFReadArgs& Args,
                        TRPFReadResult& Result);
    bool InsertRPFFromStream(rtl::TStream& Stream, int32_t Index, bool WholeLoad,
                             TRPLayoutInfo* Layout, TRPBackground* Background, gui::TColor& Color);
    // Clear, then a whole load. The style sheet's styles are replaced by
    // the stream's: a sheet shared by several controls changes for all.
    bool LoadRPFFromStream(rtl::TStream& Stream, gui::TColor& Color, TRPLayoutInfo* Layout,
                           TRPBackground* Background);
    bool LoadRPF(const std::string& FileName, gui::TColor& Color, TRPLayoutInfo* Layout,
                 TRPBackground* Background);
    // Reads what SaveRPFWithSize wrote; the position ends after it even
    // when the document inside cannot be read.
    bool LoadRPFWithSize(rtl::TStream& Stream);
    void ApplyLayoutContinuation(const TRPLayoutInfo& Layout);
    // The style maps of a read, kept by the root; freed after each read
    // unless the read keeps them.
    virtual TRPFStyleMaps* GetRPFStyleMaps();
    virtual void FreeRPFStyleMaps();

    // ---- plain text (RPTextImport.cpp, RPTextExport.cpp) ----
    // One-byte text split at CR, LF and FF into paragraphs (and at TAB into
    // tab items when the style sheet keeps tabs).
    void AppendPlainText(std::string_view Text, int32_t StyleNo, int32_t FirstParaNo,
                         int32_t ParaNo, const TRPTag& Tag);
    bool AppendAnsiPlainText(std::string_view Text, int32_t StyleNo, int32_t FirstParaNo,
                             int32_t ParaNo, bool SingleParagraph, const TRPTag& Tag);
    bool LoadTextFromStream(rtl::TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                            bool SingleParagraph);
    bool LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                  bool SingleParagraph);
    // UTF-16 bytes (a byte-order mark is skipped, a swapped one obeyed).
    void AppendUnicodePlainText(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                                bool SingleParagraph, int32_t FirstParaNo);
    bool LoadUnicodeTextFromStream(rtl::TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                                   bool SingleParagraph);
    bool LoadUnicodeText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                         bool SingleParagraph);
    bool SaveTextToStream(const std::string& Path, rtl::TStream& Stream, int32_t LineWidth,
                          bool SelectionOnly, bool TextOnly, bool Unicode, bool WriteBOM);
    bool SaveText(const std::string& FileName, int32_t LineWidth, bool Unicode);

    // ---- export files (RPExportFiles.cpp) ----
    // Each creates the file and passes its folder as the pictures' path.
    bool SaveHTML(const std::string& FileName, TRPHTMLSaveArgs Args);
    bool SaveCSSHTML(const std::string& FileName, TRPHTMLSaveArgs Args);
    bool SaveRTF(const std::string& FileName, TRPRTFSaveArgs Args);
    // The RTF reader's result code; 6 without reader properties.
    int32_t LoadRTFFromFile(const std::string& FileName);
    // A picture written for HTML export (Format 1: JPEG, else a bitmap);
    // its location as the page names it (relative to Path unless the
    // prefix is absolute), or what the view's DoSaveImage2 gave. A nested
    // document's pictures are written by its real root.
    virtual std::string SaveImage(int32_t Format, const std::string& Path,
                                  const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                                  const std::string& ImagesPrefix, int32_t& ImageCounter,
                                  bool OverrideFiles);
    std::string WriteImageFile(int32_t Format, const std::string& Path,
                               const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                               const std::string& ImagesPrefix, int32_t& ImageCounter,
                               bool OverrideFiles);
    // The file SaveImage writes when the view leaves it to the engine: a
    // view's document has its view write it.
    virtual std::string WriteExportImage(int32_t Format, const std::string& Path,
                                         const gui::TGraphic& Graphic, gui::TColor BackgroundColor,
                                         const std::string& ImagesPrefix, int32_t& ImageCounter,
                                         bool OverrideFiles);
    // Prefix (an absolute path is taken as it is, else it goes into Path),
    // the next counter value and Extension: the first such name that is no
    // file, or that may be overwritten.
    virtual std::string MakeUniqueFileName(const std::string& Path, const std::string& Prefix,
                                           bool OverrideFiles, int32_t& Counter,
                                           const std::string& Extension);
    // The colour table and list-override counts of an RTF export.
    void MakeRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount, bool Rebuild);

    // ---- writers of interchange (RPPrintServices.h); False without one ----
    virtual bool SaveRTFToStream(rtl::TStream& Stream, const TRPRTFSaveArgs& Args);
    virtual bool SaveHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args);
    virtual bool SaveCSSHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args);

protected:
    // The root when it is another document, else nil: the R operations
    // forward to it and answer the model's defaults otherwise.
    TCustomRPData* ForwardRoot() const;
    TCustomRPData* ForwardRealRoot() const;

private:
    // The RPF reader inserts items at any index.
    friend class TRPFReader;

    void AppendItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item, bool Unchanged);
    int32_t ParaForLookup(int32_t ParaNo) const;
    void DeleteItemRange(int32_t First, int32_t Count, bool Clearing);
    bool EnumItemsIn(TCustomRPData& RPData, const TRPEnumItemsProc& Proc);
    bool ItemContains(TCustomRPItemInfo& Holder, const TCustomRPItemInfo* Item);
    TCustomRPItemInfo* FindPrevItemOfClassIn(TCustomRPData& RPData, int32_t ItemNo,
                                             rtl::TPersistentClass ItemClass);
    void FlagUsedStylesOfStyles(TRPDeleteUnusedStylesData& Data);

    std::unique_ptr<TRPItemList> ownItems_;
    TRPItemList* items_;
    std::unique_ptr<TRPSeqList> seqList_;
    std::unique_ptr<TRPMarkerList> markerList_;
    std::unique_ptr<TRPFStyleMaps> rpfStyleMaps_;
};

// Whether the HTML writers format text of the style: not for RTF code
// that is not HTML code as well.
bool ShouldFormatStyleInHTML(const TCustomRPFontInfo& Style);
// Replaces every occurrence of Search in one pass from the left; text put
// in is not searched again.
void RPReplaceAll(std::string& S, std::string_view Search, std::string_view Replacement);
// Every NUL character becomes "?".
void ReplaceNullChars(std::string& S);

} // namespace richtext
