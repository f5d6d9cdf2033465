// The document of the editor control: a view's document that can be
// changed. It keeps the caret (the caret positions of the caret's line),
// the current text and paragraph styles that typing uses, the tag typed
// text takes, the undo and redo lists with the state saying where records
// go, the recorded editing primitives every editing operation is made of,
// and the custom caret an application may draw instead of the system one.
// Caret code is in RPEditCaret.cpp, primitives in RPEditPrimitives*.cpp,
// services in RPEditServices.cpp.
#pragma once

#include "platform/rtl/PropTable.h"
#include "richtext/editor/RPCharPos.h"
#include "richtext/editor/RPDragDropCaret.h"
#include "richtext/editor/RPItemResizer.h"
#include "richtext/editor/RPUndoList.h"
#include "richtext/view/RichPaneRPData.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {
class TBitmap;
}

namespace richtext {

class TCustomRichPaneEdit;
class TRPMarkerItemInfo;
class TRPUndoInsertItemsInfo;
class TRPUndoModifyItemIntProperty;
class TRPUndoModifyItemStrProperty;
class TRPUndoModifyItemIntProperties;

// Document state bits the editor adds to those of a formatted document.
constexpr uint32_t rpstMergingEditedUndo = 0x8000;
constexpr uint32_t rpstStylesFromCaret = 0x80000;
constexpr uint32_t rpstApplyingStyles = 0x800000;
constexpr uint32_t rpstInsertingText = 0x1000000;
// A typed character asks for the edit: live spelling keeps its place.
constexpr uint32_t rpstTyping = 0x10000000;
// The view flag that lets a read-only editor resize and drag items still.
constexpr uint16_t rpdfReadOnlyItemEditing = 0x200;

// The text and objects of items taken out of (or put into) a document.
using TRPStoredItem = TRPItemEntry;
using TRPStoredItems = std::vector<TRPStoredItem>;

class TRPEditRPData : public TRichPaneRPData, public IRPEditorData {
public:
    explicit TRPEditRPData(TCustomRichPane& RichPane);
    ~TRPEditRPData() override;

    int32_t LastSwitchableTextStyleNo = 0;
    TRPTag PendingTag;
    bool HasPendingTag = false;
    // The control of a control item whose size is being set through it.
    rtl::TComponent* ResizingControl = nullptr;
    bool LoadedItemInserted = false;
    bool CustomCaretTimerOn = false;
    gui::TRect CustomCaretRect;
    gui::TPoint CustomCaretDrawnAt;
    std::unique_ptr<gui::TBitmap> CustomCaretBackground;
    // The custom caret is kept off the window while it scrolls, until the
    // caret is placed again.
    bool CustomCaretHidden = false;
    int32_t CurTextStyleNo = 0;
    int32_t CurParaStyleNo = 0;
    TRPUndoList UndoList;
    TRPRedoList RedoList;
    // 0 nothing records, 1 records go to UndoList, 2 to RedoList.
    uint8_t UndoRecordingState = 0;
    int32_t CaretDrawItemNo = -1;
    // Index of the caret in CharPositions; CaretNotFound while building.
    int32_t CaretOffs = -1;
    TRPCharPosCollection CharPositions;
    int32_t CaretHeight = 0;

    static constexpr int32_t CaretNotFound = 100000;

    // The editor control showing the document; none when the control is
    // a plain view.
    TCustomRichPaneEdit* Editor() const;
    bool AcceptsEdits() const override;

    // ---- life cycle ----
    void Clear() override;
    void ClearFormatting() override;
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void SetPartiallySelectedItem(TCustomRPItemInfo* Item) override;
    void DoFormat(bool KeepPosition, bool Force, bool NoScrollRestore, int32_t Depth,
                  gui::TCanvas* Canvas, bool OnlyAppended, bool ForceItemLayout,
                  bool ItemLayoutFlag) override;
    void AfterFormatDone() override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    // Without a selection, or with an empty one, both ends are the caret.
    void GetDrawSelectionBounds(int32_t& StartNo, int32_t& EndNo, int32_t& StartOffset,
                                int32_t& EndOffset, bool Normalize) const override;
    void GetSelEndDrawPos(int32_t& DrawItemNo, int32_t& Offs) override;
    void ResetPartialSelection(TCustomRPItemInfo* Keep) override;
    // A search that does not start at an end goes on from the caret
    // (RPEditSelection.cpp).
    void GetSearchStart(bool Down, bool FromStart, int32_t& ItemNo, int32_t& Offs) override;
    // The current styles follow the renumbered sheet and are announced
    // again.
    void AfterDeleteStyles(const TRPDeleteUnusedStylesData& Data) override;

    // ---- undo groups ----
    TRPUndoList* GetActiveUndoList();
    bool BeginUndoItem(TRPUndoGroupType GroupType, bool MergeEditedItem);
    bool BeginUndoItemWithText(TRPUndoGroupType GroupType, const std::string& Text,
                               bool MergeEditedItem);
    bool BeginRedoItem(TRPUndoGroupType GroupType, const std::string& Text);
    // Ends recording: later primitives outside a group record nothing.
    void EndUndoItem() { UndoRecordingState = 0; }
    void MergeEditedItemUndo();
    void ChangeUndoGroupDepth(bool Increase);
    void AddModifyItemTerminator(int32_t ItemNo, bool Opening);

    // ---- caret ----
    void BuildCaretPositions(int32_t Wanted);
    // The caret's line built with the caret at a draw-item offset (after a
    // non-text item at offset 1, as after a character).
    void BuildCaretPositionsAt(int32_t DrawOffset);
    void ChangeCaret(bool ForceCreate, bool MakeVisible, bool KeepCurStyles, bool RecheckResizer);
    void EnsureCaretItem();
    int32_t GetCaretItemNo() override;
    int32_t GetCaretOffset() override;
    // The caret's text item and offset; on another kind of item, the text
    // item right after it in the same line, at its start. False when there
    // is no such item.
    bool GetCaretTextPosition(int32_t& ItemNo, int32_t& Offset);
    // Puts the caret at an item position (offsets as GetCaretOffset).
    void SetCaretAtItem(int32_t ItemNo, int32_t Offset) override;
    gui::TPoint GetCaretClientPoint() const;
    bool NoCaret() const { return DrawLines.Count() == 0; }
    bool IsCaretAtLineStart(bool ParaStartOnly);
    bool IsCaretAtLineEnd(bool ParaEndOnly);
    bool IsCaretOnLastLine() const;
    bool IsCaretAtFirstPosition() const { return CaretOffs == 0; }
    bool IsCaretAtLastPosition() const {
        return CaretOffs == static_cast<int32_t>(CharPositions.size()) - 1;
    }
    void MoveCaretOffListMarker(bool ToNext);
    void MoveOffListMarker(int32_t& ItemNo, int32_t& Offset, bool ToNext) const;

    // ---- hyperlinks ----
    virtual void ActivateJumps(bool Force);
    virtual void DeactivateJumps();

    // ---- services ----
    void ReformatItem(bool FullFormat, int32_t ItemIndex, bool Refresh);
    int32_t MeasureItemBeforeChange(int32_t ItemIndex);
    void ReformatItemAfterChange(int32_t ItemIndex, int32_t OldWidth);
    void ReformatAfterEdit(bool WidthMayHaveChanged, int32_t FirstDrawItem, int32_t LastDrawItem,
                           int32_t ItemDelta);
    void DoEditorChange(bool ClearRedo);
    // Lays the whole tree out again from an edit in this document, which
    // may be a cell's: the root keeps its caret's place, so that the
    // cell's editor (with the edit under way in it) stays open.
    void FormatRootKeepingEditors();
    // Live spelling restarts with the live-spelling thread of the view,
    // which does not exist yet: nothing but dropping the item's marks.
    void RestartLiveSpelling(int32_t ItemIndex, int32_t Offset, bool DropMarks);
    // One character (Text, raw) was typed at Position of the item: live
    // spelling moves the item's marks instead of checking it again.
    void AdjustSpellingOnTyping(int32_t ItemNo, int32_t Position, std::string_view Text);
    void SetCurTextStyleFromData(int32_t Style);
    void SetCurParaStyleFromData(int32_t Style);
    int32_t GetResolvedTextStyle() const;
    void InsertPageBreak();
    bool HasPersistentCheckpoint(int32_t ItemNo) const;
    bool ParaHasPersistentCheckpoint(int32_t ItemNo) const;
    bool ReleasePersistentCheckpoint(int32_t ItemNo, bool ToPrevious);
    void DropPendingTag();
    void SetPendingTagFromCaret();
    void StartCustomCaretTimer();
    void StopCustomCaretTimer();
    void CustomCaretTick();
    // Before the window scrolls: the drawn custom caret's rectangle is
    // painted again at once without it, so that no copy of it moves.
    void EraseCustomCaret();
    // After the scroll: the caret shows at its new place.
    void ShowCustomCaretAgain();

    // ---- recorded editing primitives ----
    void RecordReformatRange(int32_t First, int32_t Last, bool Full);
    void UndoableDeleteItem(int32_t Index, bool& WidthWasWidest);
    void UndoableDeleteItems(int32_t First, int32_t Last, bool& WidthWasWidest);
    void UndoableReplaceItemObject(int32_t Index, std::string Text,
                                   std::unique_ptr<TCustomRPItemInfo> NewItem);
    void UndoableReplaceItem(int32_t Index, std::unique_ptr<TCustomRPItemInfo> NewItem);
    void UndoableDeleteSubstring(int32_t Index, int32_t Pos, int32_t Count);
    void UndoableInsertSubstring(int32_t Index, int32_t Pos, const std::string& Text);
    void UndoableChangeText(int32_t Index, const std::string& Text);
    bool UndoableSetParaNo(int32_t First, int32_t Last, int32_t Para, bool& WidthChanged);
    bool UndoableSetParaNos(int32_t First, const std::vector<int32_t>& List, bool& WidthChanged);
    bool ApplyParaNo(int32_t First, int32_t Last, int32_t Para, bool& WidthChanged);
    void UndoableSetStyleNo(int32_t Index, int32_t Style);
    void UndoableSetAssociatedTextStyle(int32_t Index, int32_t Style);
    void UndoableInsertItem(int32_t Index, std::string Text,
                            std::unique_ptr<TCustomRPItemInfo> Item, bool Reattach,
                            bool& WidthChanged);
    TRPUndoInsertItemsInfo* RecordInsertItems(int32_t Index, int32_t Count);
    void FinishInsertItems(int32_t Index, int32_t Count, TRPUndoInsertItemsInfo* Record,
                           bool& WidthChanged);
    // Puts Items (in document order) back at Index, time linear in their
    // number.
    void UndoableInsertItems(int32_t Index, TRPStoredItems Items, bool Reattach,
                             bool& WidthChanged);
    void UndoableResizeControl(int32_t Index, int32_t Width, int32_t Height, bool Reformat);
    void SetControlSize(int32_t ItemIndex, int32_t Width, int32_t Height, bool Reformat);
    void UndoableSetNewLine(int32_t Index, bool SameAsPrev, int32_t Para, bool& WidthChanged);
    void UndoableSetLineBreak(int32_t Index, bool LineBreak, bool& WidthChanged);
    void UndoableSetPageBreak(int32_t Index, bool PageBreak);
    void UndoableSetExtraIntProperty(int32_t Index, TRPExtraItemProperty Property, int32_t Value);
    void UndoableSetExtraStrProperty(int32_t Index, TRPExtraItemStrProperty Property,
                                     const std::string& Text);
    void UndoableSetTag(int32_t Index, const TRPTag& Tag);
    // Sets a published property of item Index (of Target, a part of the
    // item, when given) by name between the item's BeforePropertyChange and
    // AfterPropertyChange. Record, filled with the old value, goes to the
    // active undo list; nothing happens (and none is answered) when the
    // value is already Value.
    TRPUndoModifyItemIntProperty*
    SetItemIntPropertyByName(int32_t Index, rtl::IPublished* Target, std::string_view PropName,
                             int64_t Value, bool ChangesSize, bool ChangesWidth,
                             std::unique_ptr<TRPUndoModifyItemIntProperty> Record);
    TRPUndoModifyItemStrProperty*
    SetItemStrPropertyByName(int32_t Index, rtl::IPublished* Target, std::string_view PropName,
                             const std::string& Text,
                             std::unique_ptr<TRPUndoModifyItemStrProperty> Record);
    // Several ordinal properties (names with their new values) at once,
    // from the last to the first, between one BeforePropertyChange and
    // AfterPropertyChange: Record gets the old value of each that changes
    // and goes to the active undo list when it holds any (answered; none
    // when nothing changed).
    TRPUndoModifyItemIntProperties*
    SetItemIntPropertiesByName(int32_t Index, rtl::IPublished* Target,
                               const std::vector<std::pair<std::string, int64_t>>& Values,
                               bool ChangesSize, bool ChangesWidth,
                               std::unique_ptr<TRPUndoModifyItemIntProperties> Record);
    void UndoableAddCheckpoint(int32_t Index, std::unique_ptr<TRPCPInfo> Checkpoint);
    void UndoableDeleteCheckpoint(int32_t Index);
    void UndoableMoveCheckpoint(int32_t From, int32_t To);
    void UndoableJoinItems(int32_t Index, bool& WidthChanged);
    int32_t GetLastItemOfPara(int32_t Index) const;
    std::unique_ptr<TCustomRPItemInfo> NewTextItem(const TRPTag& Tag, int32_t Para, int32_t Style,
                                                   bool SameAsPrev, bool LineBreak);
    std::unique_ptr<TCustomRPItemInfo> NewTextItemLike(const TRPTag& Tag,
                                                       const TCustomRPItemInfo& Item,
                                                       bool SameAsPrev, bool LineBreak);
    std::unique_ptr<TCustomRPItemInfo> CreateSplitTextItem(const TCustomRPItemInfo& Item);
    TCustomRPItemInfo* UndoableInsertNewTextItem(const std::string& Text, int32_t Index,
                                                 const TRPTag& Tag, int32_t Para, int32_t Style,
                                                 bool SameAsPrev, bool LineBreak,
                                                 bool& WidthChanged);
    TCustomRPItemInfo* UndoableInsertTextItemLike(const std::string& Text, int32_t Index,
                                                  const TRPTag& Tag, const TCustomRPItemInfo& Item,
                                                  bool SameAsPrev, bool LineBreak,
                                                  bool& WidthChanged);
    TCustomRPItemInfo* UndoableInsertEmptyTextItem(int32_t Index, const TRPTag& Tag, int32_t Para,
                                                   int32_t Style, bool SameAsPrev, bool LineBreak);
    // The minimal width of the line item ItemNo begins, against the layout
    // width: whether a change from OldWidth may have moved the widest line.
    bool ItemWidthChanged(int32_t ItemNo, int32_t OldWidth);

    // ---- typing and text insertion (RPEditTyping.cpp) ----
    // A typed character or short string, in the current text style's
    // encoding (UTF-16 bytes for a Unicode style); a refusal beeps.
    void InsertStringAtCaret(const std::string& Text);
    // Text split at CR, LF and FF into paragraphs (and at tabs into tab
    // items when the sheet's SpacesInTab is below 1), inserted at the caret
    // inside the caller's undo group. Characters the current style's code
    // page cannot hold keep a Unicode style. One-byte text is in the
    // current text style's code page (CurTextCodePage).
    void InsertText(const std::string& Text, bool CaretBefore);
    void InsertUnicodeText(std::u16string_view Text, bool CaretBefore);
    // The rest of the stream as one-byte text (OEM code page when asked)
    // or as UTF-16 with an optional byte-order mark; False on an error.
    bool InsertTextFromStream(rtl::TStream& Stream, bool OemCharset);
    bool InsertUnicodeTextFromStream(rtl::TStream& Stream);
    // A Unicode text style like StyleNo: StyleNo itself, an equal Unicode
    // style of the sheet, or a new one appended to it.
    int32_t UnicodeVariantOf(int32_t StyleNo);
    // Raw item text of Text in text style StyleNo, switching StyleNo to its
    // Unicode variant when the style's code page cannot hold Text.
    std::string EncodeForStyle(std::u16string_view Text, int32_t& StyleNo);
    // The code page of the current text style, in which one-byte text at
    // the caret is written.
    int32_t CurTextCodePage() const;

    // ---- inserting an item at the caret (RPEditInsertItem.cpp) ----
    // False (after a beep, the item freed) when refused; a list marker
    // offered where it cannot go is dropped (Item nil) with True.
    // CallItemTextEdit: OnItemTextEdit sees both halves of a split text
    // item (with the text before the split), its answer recorded.
    bool InsertItemAtCaret(std::unique_ptr<TCustomRPItemInfo>& Item, std::string Text,
                           bool TakeNeighbourTag, bool CaretBefore, bool CallItemTextEdit = true);
    bool InsertItemAtCaretCore(std::unique_ptr<TCustomRPItemInfo>& Item, std::string Text,
                               bool TakeNeighbourTag, int32_t& Index, int32_t& ItemDelta,
                               bool& WidthChanged, bool CallItemTextEdit = false);
    // The editor's OnItemTextEdit for item ItemNo, whose text was OldText;
    // the tag and style it asks for are set with undo.
    void FireItemTextEdit(int32_t ItemNo, const std::string& OldText);
    // A numbered marker put in the paragraph of ItemNo goes on with the
    // list of the previous paragraph's marker when their levels are equal.
    void ContinuePreviousList(TRPMarkerItemInfo& Marker, int32_t ItemNo);

    // ---- caret movement keys (RPEditCaretKeys.cpp); True: at the edge ----
    bool CaretLeft(bool Shift, bool Ctrl);
    bool CaretRight(bool Shift, bool Ctrl);
    bool CaretUp(bool Shift, bool Ctrl);
    bool CaretDown(bool Shift, bool Ctrl);
    bool CaretHome(bool Ctrl);
    bool CaretEnd(bool Ctrl);
    void CaretPageUp();
    void CaretPageDown();
    void CaretToPrevParaStart();
    void CaretToNextParaEnd();

    // ---- document-level styles, lists and item resizing ----
    // (RPEditParaStyles.cpp, RPEditTextStyles.cpp, RPEditLists.cpp,
    // RPEditResizing.cpp.) None opens an undo group except where said; the
    // editor control's operations open it and ask RequestEdit first.

    // Mode 0 gives the paragraphs of the selection (or of the caret)
    // paragraph style Value; another Mode converts each paragraph's style
    // through the editor's CurStyleConversion with Value as its user data.
    void ApplyParaStyleCore(int32_t Value, int32_t Mode);
    // The editor's conversion of a text style (the style itself without a
    // conversion routine); AppliedToText is False for the caret's current
    // style alone, which a style that must not switch by itself keeps.
    int32_t ConvertTextStyleNo(int32_t OldStyleNo, int32_t ParaStyleNo, int32_t UserData,
                               bool WholeParagraphs, bool AppliedToText = true);
    // Converts the text styles of the selection (WholeParagraphs: of its
    // whole paragraphs) through the editor's CurStyleConversion as one
    // ugtTextStyle group: text items are split at the selection's ends and
    // rejoined afterwards. Without a selection only the current text style
    // changes (and an empty caret item with it). An item holding an inner
    // selection (a table's cells) does it all with Mode instead.
    void ApplyStyleConversion(int32_t UserData, int32_t Mode, bool WholeParagraphs);
    // The Mode of the text style conversion running now (or run last): the
    // kind of conversion a wholly selected item applies to its
    // sub-documents.
    int32_t TextStyleMode() const { return textStyleMode_; }
    // A non-text item that draws text converts its associated text style;
    // the change is recorded.
    void ConvertAssociatedTextStyle(int32_t ItemIndex, int32_t UserData);
    void DoStyleConversion(int32_t& StyleNo, int32_t ParaNo, bool Flag, int32_t UserData) override;

    // Operation 0 applies list ListNo at level LevelOrDelta (negative: the
    // old level, or 0) to the selected paragraphs, 1 removes their markers,
    // 2 shifts their levels by LevelOrDelta; one ugtList group.
    void ApplyListOperation(int32_t Operation, int32_t ListNo, int32_t LevelOrDelta,
                            int32_t StartFrom, bool UseStartFrom);
    // Lays out again (recorded, so that undo and redo do too) the
    // paragraphs after FromItem up to the last marker of the lists and the
    // last item of the sequences whose numbers a change before it moved.
    void RenumberLists(int32_t FromItem, const TRPIntegerList& ListNos,
                       const std::vector<std::string>& SeqNames);
    // The lists with text numbers and the sequences (names lower-cased,
    // sorted, unique) that items First..Last, widened to paragraphs, hold;
    // the positions in the marker and sequence lists of the first of them
    // (FirstPositions) or of the last minus one; LastItem the range's end.
    struct TRPAffectedLists {
        TRPIntegerList ListNos;
        std::vector<std::string> SeqNames;
        int32_t MarkerPosition = -1;
        int32_t SeqPosition = -1;
        int32_t LastItem = -1;
    };
    bool CollectAffectedLists(int32_t First, int32_t Last, bool FirstPositions,
                              TRPAffectedLists& Lists);
    void RenumberListsOfRange(int32_t First, int32_t Last);

    // The handles of the one selected picture or control (none otherwise).
    std::unique_ptr<TRPItemResizer> Resizer;
    void UpdateResizer();
    void UpdateResizerIfMoved();
    // Escape during a drag: the frame goes, nothing changes. False when
    // no drag runs.
    bool CancelResizing();
    // One ugtModifyItem group: a control takes the size, a picture the
    // size inside its border spacing.
    void ResizeItem(int32_t ItemIndex, int32_t NewWidth, int32_t NewHeight);
    void PaintHook(gui::TCanvas& Canvas, int32_t XShift, int32_t YShift, int32_t FirstDrawItem,
                   int32_t LastDrawItem) override;
    void ToggleOverlay() override;
    void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(gui::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, int32_t X, int32_t Y) override;
    // A click that selected nothing on a resizable item selects the item.
    void AdjustMouseUpSelection() override;
    // The caret goes to the selection's moving end (off a list marker),
    // scrolled into view when Moved; the handles follow (RPEditSelection.cpp).
    void AfterSelectionChange(bool Moved) override;
    // The word typed into at the innermost editor's caret is checked
    // again when the caret is about to leave it.
    void BeforeSelectionChange() override;

    // ---- deleting and breaking at the caret ----
    // (RPEditDelete.cpp, RPEditBackspace.cpp, RPEditDeleteKey.cpp,
    // RPEditBreaks.cpp). Each operation is one undo group; a refusal beeps,
    // changes nothing and answers False.
    //
    // Whether the selection may go as a whole: protected text, read-only
    // paragraphs and persistent checkpoints that a join would bury refuse.
    bool CanDeleteSelection();
    // Removes the selection (group ugtDelete); the paragraphs at its ends
    // join into one of the first one's style. True also when there was
    // nothing to delete.
    bool DeleteSelection();
    // What precedes the caret: a word (Word), one whole character
    // (WholeCharacter), else one code point; at a line start a page break,
    // a list marker, an empty paragraph or the join with the line before.
    // Internal marks the call made again at the end of the previous line.
    void BackspaceAtCaret(bool Word, bool WholeCharacter, bool Internal);
    // What follows the caret: one whole character, or at a paragraph end
    // the join with the next paragraph. Ctrl changes nothing.
    void DeleteAtCaret(bool Ctrl, bool Internal);
    // The caret at an item position after an edit, off a list marker;
    // ApplyParaStyle gives its whole paragraph the current paragraph style.
    void PlaceCaretAtItem(int32_t ItemNo, int32_t Offset, bool ApplyParaStyle);
    // Enter (or Shift+Enter with LineBreak) at the caret (group
    // ugtTextEntry); lists continue, Enter on an empty list item ends one.
    bool InsertParagraphBreak(bool LineBreak, bool Internal = false);
    // A copy of the list marker that begins the paragraph of item From,
    // inserted at At (recorded when Recorded); False without a marker.
    bool DuplicateListMarker(int32_t From, int32_t At, bool& WidthChanged, bool Recorded);
    // Whether the editor lets an edit start now (read-only refuses with a
    // beep); a document without an editor always may.
    bool RequestEditFromData();

    // ---- inserting documents at the caret (RPEditStreamInsert.cpp) ----
    // An RPF or RTF fragment goes in at the caret inside the caller's undo
    // group (a ugtInsert group of its own when none is open): its seams
    // joined with the text around it, the lists it touches renumbered, the
    // caret after it. A failed read inserts nothing, beeps and answers
    // False; the editor's background colour stays as it is. RTF answers
    // True at once for an exhausted stream and False without reader
    // settings.
    bool InsertRPFStreamAtCaret(rtl::TStream& Stream);
    bool InsertRTFStreamAtCaret(rtl::TStream& Stream);
    // The first item of an RPF read at the caret: it continues the item
    // before it (ParaNo -1) where that can be, else starts a paragraph.
    bool InsertLoadedItem(std::unique_ptr<TCustomRPItemInfo> Item, std::string Text, int32_t ParaNo,
                          int32_t& Index, int32_t& ItemsAdded) override;
    // In an editor the hyperlinks are numbered only while saving, so that
    // the saved ones carry their numbers (hyperlink mode keeps its own).
    bool SaveRTFToStream(rtl::TStream& Stream, const TRPRTFSaveArgs& Args) override;
    bool SaveHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) override;
    bool SaveCSSHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) override;
    // Joins the inserted items First+1..Last with each other and with the
    // items around them where the document allows; Last, Delta (the item
    // count's change) and LastOffset (the caret's offset in Last) follow.
    void JoinAfterInsertion(int32_t& First, int32_t& Last, int32_t& Delta, int32_t& LastOffset);

    // ---- the drop caret and the dragged selection (RPEditDragDrop.cpp) ----
    // The real root document's drop caret while a drag is over the editor.
    TRPDragDropCaretInfo* IsDropTarget() const;
    void AcquireDragDropCaret();
    void ReleaseDragDropCaret();
    // To the position under a client point, scrolled into view.
    void MoveDragDropCaret(int32_t X, int32_t Y);
    void RemoveDragDropCaret();
    void SetDragDropCaret(TCustomRPFormattedData& RPData, int32_t ItemNo, int32_t Offs);
    // Drawn by inverting the dots of a dotted line (client coordinates).
    void DrawDragDropCaret(gui::TCanvas& Canvas);
    void DoneDragging(bool DeleteSource) override;

protected:
    bool CanDragMove() override;

private:
    // Deleting the selection keeps the drop caret on its place: False when
    // the caret lies inside the selection; Pos is its linear place once the
    // selection is gone (-1: it stays as it is).
    bool DropCaretBeforeDeletion(int32_t& Pos);
    void DropCaretAfterDeletion(int32_t Pos);
    gui::TRect DragDropCaretRect() const;
    std::unique_ptr<TRPDragDropCaretInfo> dragDropCaret_;
    // Clears the selection inside Item (and its active sub-document)
    // before Item leaves the document.
    void ForgetSelectionIn(const TCustomRPItemInfo& Item);
    // ---- deleting and breaking: shared steps ----
    // The caret's entry names the caret's draw item; False without a caret.
    bool TakeCaretDrawItem();
    // Ends the operation's group, unless an enclosing operation raised the
    // group depth: then its group goes on recording.
    void EndEditGroup();
    bool IsEmptyTextItem(int32_t ItemNo) const;
    bool FollowsListMarker(int32_t ItemNo) const;
    void DeleteSelectionCore();
    // An edit that failed part-way: its group ends and the layout is made
    // whole again.
    void FinishFailedEdit();
    // Backspace and Delete; FirstDraw..LastDraw is the reformat range.
    void BackspaceInParagraph(int32_t ItemNo, int32_t C, bool Word, bool WholeCharacter,
                              int32_t FirstDraw, int32_t LastDraw);
    void BackspaceAtLineStart(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw);
    void DeleteCharsAtCaret(int32_t ItemNo, int32_t Position, int32_t Count, int32_t FirstDraw,
                            int32_t LastDraw);
    void ReplaceByEmptyTextItem(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw);
    void DeleteItemAtCaret(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw);
    // In its own group unless GroupType is ugtNone (then in the open one).
    void RemovePageBreakAt(int32_t ItemNo, TRPUndoGroupType GroupType);
    void DeleteInLine(bool Ctrl, bool Internal);
    void DeleteAtParagraphEnd(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw);
    void RemoveEmptyItem(int32_t ItemNo, bool Forward, int32_t FirstDraw, int32_t LastDraw);
    void JoinNextParagraph(int32_t ItemNo, int32_t FirstDraw, int32_t LastDraw);
    // Enter and Shift+Enter.
    bool BreakAtLineBoundary(int32_t ItemNo, bool LineBreak, bool Internal);
    bool BreakBeforeItem(int32_t ItemNo, bool LineBreak);
    bool SplitItemAtCaret(int32_t ItemNo, int32_t Position, bool LineBreak);
    // Inserting a fragment: Read puts it in at an item index and answers
    // whether it succeeded and whether the whole document must be laid out.
    struct TRPFragmentRead {
        bool Succeeded = false;
        bool FullFormat = false;
    };
    bool InsertFragmentAtCaret(const std::function<TRPFragmentRead(int32_t Index)>& Read);
    void JoinFragmentEnd(int32_t Last, int32_t& Delta);
    bool SaveWithJumps(const std::function<bool()>& Save);
    // The fragment goes in where the caret's item began its line.
    bool fragmentTakesLineStart_ = false;

    struct CaretPass;
    void AddPlainPositions(CaretPass& P, int32_t DrawItemNo, bool FirstOfLine);
    bool AddComplexPositions(CaretPass& P, int32_t DrawItemNo, bool FirstOfLine);
    void AddTextPositions(CaretPass& P, int32_t DrawItemNo, const std::vector<int32_t>& Xs,
                          int32_t Shift);
    // The caret at CharPositions[CaretOffs]: its height, the control's
    // caret and CustomCaretRect; X and Y its document point.
    void PlaceCaret(int32_t& X, int32_t& Y);
    // The item that gives the typing style and the hyperlink at the caret:
    // the caret's, but the next one of its line when a backward selection
    // ends between them (the caret shows that end after the item before).
    int32_t CaretStyleItemNo() const;
    void ApplyCaretStyles(bool KeepCurStyles);
    void ResetCaretToStart();
    void SetItemText(int32_t Index, std::string Text);
    void AddRecord(std::unique_ptr<TRPUndoInfo> Record);
    void DrawCustomCaret(gui::TCanvas& Canvas);
    // Caret to draw item DrawItemNo at DrawOffset, off a list marker.
    void MoveCaretToDrawItem(int32_t DrawItemNo, int32_t DrawOffset, bool Forward);

    // ---- helpers of the style and list operations ----
    struct TRPStyledSelection;
    bool ParaNoWouldChange(int32_t ItemNo, int32_t Para) const;
    int32_t KeepUnicodeStyle(int32_t ItemNo, int32_t StyleNo);
    void ConvertItem(int32_t ItemNo, int32_t UserData);
    void ConvertItemWhole(int32_t ItemNo, int32_t UserData);
    void CutHead(int32_t ItemNo, int32_t Pos, int32_t& Delta);
    void CutTail(int32_t ItemNo, int32_t Pos, int32_t& Delta);
    void ConvertSelectedItems(TRPStyledSelection& S, int32_t UserData);
    void JoinConvertedItems(TRPStyledSelection& S);
    // Runs Work in one undo group with the group depth raised, so that all
    // it records lands there; the group ends however Work ends.
    void RecordAsOneGroup(TRPUndoGroupType GroupType, const std::function<void()>& Work);
    void ChangeParagraphMarkers(int32_t Operation, int32_t ListNo, int32_t LevelOrDelta,
                                int32_t StartFrom, bool UseStartFrom);
    void ReformatParasAfterStyling(int32_t FirstDraw, int32_t LastDraw, int32_t Delta,
                                   bool WidthChanged);
    void ParaDrawRange(int32_t FirstItem, int32_t LastItem, int32_t& FirstDraw,
                       int32_t& LastDraw) const;
    bool styleWholeParagraphs_ = false;
    int32_t textStyleMode_ = 1;
};

} // namespace richtext
