// The editor's editing API: each operation goes to the innermost editor,
// asks RequestEdit, opens an undo group, lets the document data do the
// work and announces the change. Refusals answer False.
#include "richtext/editor/RichPaneEdit.h"

#include "platform/gui/Beep.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPHotGraphicItem.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPTabItem.h"
#include "richtext/model/RPUni.h"

#include <filesystem>
#include <functional>

namespace richtext {

// ---- inserting ----

bool TCustomRichPaneEdit::BeginInsertItem() {
    // True leaves an undo item open and the group depth raised by one, and EndInsertItem must
    // follow to close both. False leaves neither open, and EndInsertItem must not be called.
    TRPEditRPData& data = EditData();
    if (data.PartiallySelectedItem || !CanDeleteSelection()) {
        data.Beep();
        // RunInsertion returns at once when it gets False, so the mark it set has to be cleared
        // here, and again after a refused RequestEdit. Otherwise it would stay on after the
        // insertion was given up.
        data.State &= ~rpstInsertingText;
        return false;
    }
    if (!RequestEdit(false)) {
        data.State &= ~rpstInsertingText;
        return false;
    }
    data.BeginUndoItem(ugtInsert, true);
    // The raised depth keeps what follows in one group, so that deleting the selection and
    // inserting the new content are undone together.
    data.ChangeUndoGroupDepth(true);
    // The style is saved before the deletion, which can move the caret to text of another style,
    // and is set again below. The inserted content thus gets the style that was current when the
    // call began.
    const int32_t style = data.CurTextStyleNo;
    // The tag is also taken before the deletion, while the caret still stands where the user left
    // it.
    data.SetPendingTagFromCaret();
    // DeleteSelection asks RequestEdit again and calls Change itself, so replacing a selection can
    // announce two changes: one for the deletion and one from EndInsertItem.
    if (SelectionExists()) {
        DeleteSelection();
        // Deleting ended the recording; the insertion goes on in the group.
        data.BeginUndoItem(ugtInsert, true);
    }
    data.Deselect(nullptr, false);
    SetCurTextStyle(style);
    return true;
}

void TCustomRichPaneEdit::EndInsertItem() {
    // The depth is lowered before the undo item ends, the reverse of the order in BeginInsertItem.
    // Change is called even if the insertion put nothing in, because a selection may have been
    // deleted.
    EditData().ChangeUndoGroupDepth(false);
    EditData().EndUndoItem();
    Update();
    Change();
}

// The frame around the insertions: Insert does the work between BeginInsertItem and EndInsertItem,
// and its result becomes the answer. It is not called at all if the edit is refused.
bool TCustomRichPaneEdit::RunInsertion(bool InsertingText, const std::function<bool()>& Insert) {
    TRPEditRPData& data = EditData();
    // The mark is set before BeginInsertItem, so it is already on while permission is asked and
    // the selection is deleted.
    if (InsertingText) data.State |= rpstInsertingText;
    // A refused edit inserted nothing: that is no success.
    if (!BeginInsertItem()) return false;
    bool done = false;
    try {
        done = Insert();
    } catch (...) {
        // An exception still closes the undo group and clears the mark before it goes on to the
        // caller. Without this, later edits would be recorded into a group left open.
        data.State &= ~rpstInsertingText;
        EndInsertItem();
        throw;
    }
    data.State &= ~rpstInsertingText;
    EndInsertItem();
    // An insertion that put nothing in leaves no step to undo.
    if (!done) data.UndoList.DropEmptyLastGroup();
    return done;
}

bool TCustomRichPaneEdit::InsertItem(const std::string& Name,
                                     std::unique_ptr<TCustomRPItemInfo> Item) {
    // The call is handed down until an editor without an inplace editor takes it, so the item
    // lands where the caret really is. Most insertions below begin the same way.
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertItem(Name, std::move(Item));
    // Item is captured by reference because std::function needs a callable that can be copied, and
    // a unique_ptr cannot be. If the edit is refused, the item is destroyed when this call ends.
    return RunInsertion(false,
                        [&] { return EditData().InsertItemAtCaret(Item, Name, false, false); });
}

bool TCustomRichPaneEdit::InsertHLine(uint8_t Width, TRPBreakLineStyle Style, gui::TColor Color) {
    return InsertItem({}, TRPBreakItemInfo::CreateWith(&EditData(), Width, Style, Color));
}

bool TCustomRichPaneEdit::InsertTab() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->InsertTab();
    auto tab = std::make_unique<TRPTabItemInfo>();
    // The style is read after the call has been handed down, so it is that of the editor that
    // receives the tab, and before RunInsertion deletes any selection.
    tab->TextStyleNo = GetCurTextStyleNo();
    return InsertItem({}, std::move(tab));
}

bool TCustomRichPaneEdit::InsertPicture(const std::string& Name,
                                        std::unique_ptr<gui::TGraphic> Graphic, TRPVAlign VAlign) {
    // Handing down comes before the item is created, because CreateWith needs the document data of
    // the editor that will hold the picture.
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertPicture(Name, std::move(Graphic), VAlign);
    return InsertItem(Name,
                      TRPGraphicItemInfo::CreateWith(&EditData(), std::move(Graphic), VAlign));
}

bool TCustomRichPaneEdit::InsertTaggedText(const std::string& Text, const TRPTag& Tag) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->InsertTaggedText(Text, Tag);
    TRPEditRPData& data = EditData();
    std::unique_ptr<TCustomRPItemInfo> item =
        data.NewTextItem(Tag, data.CurParaStyleNo, GetCurTextStyleNo(), false, false);
    // Tabs are replaced while the text is still in its ANSI form, before the conversion below.
    // Without a style sheet the number of spaces is given as 0.
    std::string text = RPReplaceTabs(Text, GetStyle() ? GetStyle()->SpacesInTab : 0);
    // A Unicode item keeps its raw text in Unicode form, so the ANSI text is converted with the
    // code page of the item's effective style. For other items it goes in as it is.
    if (RPIsUnicodeText(item->ItemOptions))
        text = RPAnsiToUnicode(data.GetStyleCodePage(data.GetEffectiveStyle(*item)), text);
    // The text can be moved out because RunInsertion calls this at most once.
    return RunInsertion(
        false, [&] { return data.InsertItemAtCaret(item, std::move(text), false, false); });
}

bool TCustomRichPaneEdit::InsertText(const std::string& Text, bool CaretBefore) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertText(Text, CaretBefore);
    // The answer tells only whether the edit was allowed: once the insertion has run it is True,
    // even for an empty Text.
    return RunInsertion(true, [&] {
        EditData().InsertText(Text, CaretBefore);
        return true;
    });
}

bool TCustomRichPaneEdit::InsertUnicodeText(std::u16string_view Text, bool CaretBefore) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertUnicodeText(Text, CaretBefore);
    // The switch has to come before RunInsertion, because BeginInsertItem saves the current style
    // and sets it again after deleting the selection. It also takes place when the edit is then
    // refused.
    SwitchToUnicodeStyle();
    return RunInsertion(true, [&] {
        EditData().InsertUnicodeText(Text, CaretBefore);
        return true;
    });
}

bool TCustomRichPaneEdit::InsertRawUnicodeText(std::u16string_view Text) {
    return InsertUnicodeText(Text, false);
}

bool TCustomRichPaneEdit::InsertTextFromStream(rtl::TStream& Stream, bool OemCharset) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertTextFromStream(Stream, OemCharset);
    // Here the reader's own result counts: if it answers False, the undo group is dropped when
    // empty and the caller gets False.
    return RunInsertion(true, [&] { return EditData().InsertTextFromStream(Stream, OemCharset); });
}

bool TCustomRichPaneEdit::InsertUnicodeTextFromStream(rtl::TStream& Stream) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->InsertUnicodeTextFromStream(Stream);
    SwitchToUnicodeStyle();
    return RunInsertion(true, [&] { return EditData().InsertUnicodeTextFromStream(Stream); });
}

bool TCustomRichPaneEdit::InsertDocStream(rtl::TStream& Stream) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->InsertDocStream(Stream);
    // A document is not marked as text being inserted, so rpstInsertingText stays off, as it does
    // for items and RTF.
    return RunInsertion(false, [&] { return EditData().InsertRPFStreamAtCaret(Stream); });
}

bool TCustomRichPaneEdit::InsertRTFStream(rtl::TStream& Stream) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->InsertRTFStream(Stream);
    GetRTFReadProperties(); // the document reads RTF only with the control's settings
    return RunInsertion(false, [&] { return EditData().InsertRTFStreamAtCaret(Stream); });
}

namespace {

// False when the file cannot be opened.
bool WithFile(const std::string& FileName, const std::function<bool(rtl::TStream&)>& Read) {
    // The answer is also False when Read answers False or throws a standard exception.
    // RunInsertion has closed its undo group by then, so swallowing the exception leaves no
    // recording open.
    try {
        // While the stream is open, others may read the file but not write to it.
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return Read(stream);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TCustomRichPaneEdit::InsertTextFile(const std::string& FileName, bool OemCharset) {
    return WithFile(FileName,
                    [&](rtl::TStream& Stream) { return InsertTextFromStream(Stream, OemCharset); });
}

bool TCustomRichPaneEdit::InsertUnicodeTextFile(const std::string& FileName) {
    return WithFile(FileName,
                    [&](rtl::TStream& Stream) { return InsertUnicodeTextFromStream(Stream); });
}

bool TCustomRichPaneEdit::InsertDocFile(const std::string& FileName) {
    return WithFile(FileName, [&](rtl::TStream& Stream) { return InsertDocStream(Stream); });
}

bool TCustomRichPaneEdit::InsertRTFFile(const std::string& FileName) {
    TRPRTFReaderProperties& reader = GetRTFReadProperties();
    // Relative names in the file are looked up from its own folder: "docs/a.rtf" gives "docs", and
    // a bare "a.rtf" gives an empty path.
    reader.BasePath = std::filesystem::path(FileName).parent_path().string();
    reader.LinkedFiles = true;
    // Both settings hold for this one call and are reset however it ends. They go back to empty
    // and False, not to the values they had before.
    TRPFinally forget([&reader] {
        reader.BasePath.clear();
        reader.LinkedFiles = false;
    });
    // WithFile answers False both for a file that would not open and for one that could not be
    // read. This flag tells them apart, so that only the first sets the file-open error and a
    // reading error keeps its own code.
    bool opened = false;
    const bool done = WithFile(FileName, [&](rtl::TStream& Stream) {
        opened = true;
        return InsertRTFStream(Stream);
    });
    if (!opened) reader.ErrorCode = rtf_ec_FileOpenError;
    return done;
}

// ---- page breaks ----

void TCustomRichPaneEdit::InsertPageBreak() {
    // Page breaks belong to the outermost document: while an inplace editor is open the command
    // only beeps.
    if (GetInplaceEditor()) return gui::MessageBeep();
    if (!RequestEdit(false)) return;
    EditData().InsertPageBreak();
}

void TCustomRichPaneEdit::RemovePageBreak() {
    if (GetInplaceEditor()) return gui::MessageBeep();
    if (!RequestEdit(false)) return;
    TRPEditRPData& data = EditData();
    data.BeginUndoItem(ugtRemovePageBreak, true);
    // Only the item's page break mark changes, so a repaint follows and no item is formatted
    // again.
    data.UndoableSetPageBreak(data.GetCaretItemNo(), false);
    data.EndUndoItem();
    Change();
    Invalidate();
}

// ---- item properties ----

void TCustomRichPaneEdit::ChangeItemText(int32_t ItemNo, const std::string& NewText) {
    // ItemNo counts in this editor's own document, and the call is not handed down to an inplace
    // editor.
    if (!RequestEdit(false)) return;
    TRPEditRPData& data = EditData();
    data.BeginUndoItem(ugtModifyItem, true);
    int32_t startItem = -1, startOffs = 0, endItem = -1, endOffs = 0;
    // The bounds are taken before the text changes and set again after the reformatting. A start
    // item still at -1 means there is nothing to restore.
    data.GetSelectionBounds(startItem, startOffs, endItem, endOffs, false);
    // The old width can be measured only while the old text is in place; ReformatItemAfterChange
    // needs it below.
    const int32_t oldWidth = data.MeasureItemBeforeChange(ItemNo);
    data.UndoableChangeText(ItemNo, NewText);
    data.EndUndoItem();
    data.RestartLiveSpelling(ItemNo, 1, true);
    data.ReformatItemAfterChange(ItemNo, oldWidth);
    if (startItem >= 0) data.SetSelectionBounds(startItem, startOffs, endItem, endOffs);
    Change();
}

void TCustomRichPaneEdit::ChangeItemTag(int32_t ItemNo, const TRPTag& Tag) {
    TRPEditRPData& data = EditData();
    // An equal tag ends the call before permission is asked, so it makes no undo step and
    // announces no change.
    if (data.GetItem(ItemNo)->Tag == Tag || !RequestEdit(false)) return;
    data.BeginUndoItem(ugtTag, true);
    data.UndoableSetTag(ItemNo, Tag);
    data.EndUndoItem();
    Change();
}

void TCustomRichPaneEdit::ChangeCurrentTag(const TRPTag& Tag) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->ChangeCurrentTag(Tag);
    // Permission is asked here even if the tag proves to be the same, and ChangeItemTag asks once
    // more when it differs.
    if (!RequestEdit(false)) return;
    ChangeItemTag(EditData().GetCaretItemNo(), Tag);
}

void TCustomRichPaneEdit::ChangeItemExtraIntProperty(int32_t ItemNo, TRPExtraItemProperty Prop,
                                                     int32_t Value, bool AutoReformat) {
    TRPEditRPData& data = EditData();
    int32_t old = 0;
    // An item that does not know the property answers False and is left alone. So is one that
    // already has the value, and in both cases no permission is asked.
    if (!data.GetItem(ItemNo)->GetExtraIntProperty(Prop, old) || old == Value) return;
    if (!RequestEdit(false)) return;
    data.BeginUndoItem(ugtModifyItem, true);
    const int32_t oldWidth = AutoReformat ? data.MeasureItemBeforeChange(ItemNo) : 0;
    data.UndoableSetExtraIntProperty(ItemNo, Prop, Value);
    data.EndUndoItem();
    // Without AutoReformat neither the layout nor Change is seen to here. A caller that sets
    // several properties can measure the item once before them, then reformat and announce once
    // after them.
    if (!AutoReformat) return;
    data.ReformatItemAfterChange(ItemNo, oldWidth);
    Change();
}

void TCustomRichPaneEdit::ChangeCurrentItemExtraIntProperty(TRPExtraItemProperty Prop,
                                                            int32_t Value, bool AutoReformat) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ChangeCurrentItemExtraIntProperty(Prop, Value, AutoReformat);
    ChangeItemExtraIntProperty(EditData().GetCaretItemNo(), Prop, Value, AutoReformat);
}

void TCustomRichPaneEdit::ChangeItemExtraStrProperty(int32_t ItemNo, TRPExtraItemStrProperty Prop,
                                                     const std::string& Value, bool Notify) {
    TRPEditRPData& data = EditData();
    std::string old;
    if (!data.GetItem(ItemNo)->GetExtraStrProperty(Prop, old) || old == Value) return;
    if (!RequestEdit(false)) return;
    data.BeginUndoItem(ugtModifyItem, true);
    data.UndoableSetExtraStrProperty(ItemNo, Prop, Value);
    data.EndUndoItem();
    // Notify governs only the announcement: the value is set and can be undone either way, and the
    // item is never formatted again here.
    if (Notify) Change();
}

void TCustomRichPaneEdit::ChangeCurrentItemExtraStrProperty(TRPExtraItemStrProperty Prop,
                                                            const std::string& Value, bool Notify) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ChangeCurrentItemExtraStrProperty(Prop, Value, Notify);
    ChangeItemExtraStrProperty(EditData().GetCaretItemNo(), Prop, Value, Notify);
}

void TCustomRichPaneEdit::ChangeCurrentBreakInfo(uint8_t Width, TRPBreakLineStyle Style,
                                                 gui::TColor Color, const TRPTag& Tag) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ChangeCurrentBreakInfo(Width, Style, Color, Tag);
    if (!RequestEdit(false)) return;
    TRPEditRPData& data = EditData();
    const int32_t itemNo = data.GetCaretItemNo();
    // The kind of item is checked before the undo item is opened, so the exception leaves no
    // recording behind.
    if (!dynamic_cast<TRPBreakItemInfo*>(data.GetItem(itemNo)))
        throw ERichPaneError("Can't get or set this kind of information for this item");
    std::unique_ptr<TRPBreakItemInfo> line =
        TRPBreakItemInfo::CreateWith(&data, Width, Style, Color);
    // The new line first takes over the old item's other properties. The four values given are
    // written after that, since copying can bring back the old ones.
    line->AssignProperties(*data.GetItem(itemNo));
    line->LineWidth = Width;
    line->LineStyle = Style;
    line->Color = Color;
    line->Tag = Tag;
    data.BeginUndoItem(ugtModifyItem, true);
    // The whole object is exchanged rather than its fields changed, so undo can put the old line
    // back. The item keeps its text.
    data.UndoableReplaceItemObject(itemNo, data.GetRawItemText(itemNo), std::move(line));
    data.EndUndoItem();
    data.ReformatItem(false, itemNo, false);
    Invalidate();
    Change();
}

void TCustomRichPaneEdit::ChangeCurrentPictureInfo(const std::string& Name,
                                                   std::unique_ptr<gui::TGraphic> Graphic,
                                                   TRPVAlign VAlign, const TRPTag& Tag) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ChangeCurrentPictureInfo(Name, std::move(Graphic), VAlign, Tag);
    if (!RequestEdit(false)) return;
    TRPEditRPData& data = EditData();
    const int32_t itemNo = data.GetCaretItemNo();
    auto* old = dynamic_cast<TRPGraphicItemInfo*>(data.GetItem(itemNo));
    if (!old) throw ERichPaneError("Can't get or set this kind of information for this item");
    // The item's own picture stays with the undo record: the new item shows
    // a copy of it.
    if (!Graphic && old->Image) {
        // The copy is made with the same graphic class as the old picture. If none can be created,
        // Graphic stays null and the new item has no picture.
        Graphic = RPCreateGraphic(old->Image->ClassType());
        if (Graphic) Graphic->Assign(*old->Image);
    }
    // A new picture of the same size and alignment needs only a repaint: 32 by 32 for 32 by 32
    // does, while 32 by 48 has the item formatted again. The null tests come first because the
    // size tests use both pictures.
    const bool resized = !Graphic || !old->Image || VAlign != old->VAlign ||
                         Graphic->GetWidth() != old->Image->GetWidth() ||
                         Graphic->GetHeight() != old->Image->GetHeight();
    // This has to be measured before the exchange, although it is used only if the size or
    // alignment changed.
    const int32_t oldWidth = data.MeasureItemBeforeChange(itemNo);
    // Creating the item by the old one's class keeps its kind, so a picture of a derived class
    // does not turn into a plain one.
    std::unique_ptr<TCustomRPItemInfo> fresh = RPCreateItemOfClass(old->ClassType(), &data);
    auto& picture = static_cast<TRPGraphicItemInfo&>(*fresh);
    // The old properties are copied first and the new picture, alignment and tag go over them; in
    // the other order the old values could win.
    picture.AssignProperties(*old);
    picture.Image = std::move(Graphic);
    picture.PaletteImage.reset();
    picture.VAlign = VAlign;
    picture.Tag = Tag;
    data.BeginUndoItem(ugtModifyItem, true);
    data.UndoableReplaceItemObject(itemNo, Name, std::move(fresh));
    data.EndUndoItem();
    if (resized) data.ReformatItemAfterChange(itemNo, oldWidth);
    Invalidate();
    Change();
}

void TCustomRichPaneEdit::ConvertPictureItem(int32_t ItemNo, bool ToHotPicture) {
    TRPEditRPData& data = EditData();
    // A negative ItemNo stands for the caret item of the innermost editor. Any other number counts
    // in this editor's own document and is not handed down.
    if (ItemNo < 0) {
        if (TCustomRichPaneEdit* inner = GetInplaceEditor())
            return inner->ConvertPictureItem(ItemNo, ToHotPicture);
        ItemNo = data.GetCaretItemNo();
    }
    // Only the opposite kind is converted, so an item that is already of the wanted kind is left
    // alone without asking permission.
    if (ItemNo < 0 || data.GetItemStyle(ItemNo) != (ToHotPicture ? rpsPicture : rpsHotPicture) ||
        !RequestEdit(false))
        return;
    std::unique_ptr<TCustomRPItemInfo> replacement;
    if (ToHotPicture)
        replacement = std::make_unique<TRPHotGraphicItemInfo>();
    else
        replacement = std::make_unique<TRPGraphicItemInfo>();
    data.BeginUndoItem(ugtModifyItem, true);
    // The raised depth holds together whatever steps the replacement records, so a single undo
    // brings the old item back.
    data.ChangeUndoGroupDepth(true);
    data.UndoableReplaceItem(ItemNo, std::move(replacement));
    data.ChangeUndoGroupDepth(false);
    data.EndUndoItem();
    Invalidate();
    Change();
}

void TCustomRichPaneEdit::ConvertToHotGraphic(int32_t ItemNo) {
    ConvertPictureItem(ItemNo, true);
}

void TCustomRichPaneEdit::ConvertToPicture(int32_t ItemNo) {
    ConvertPictureItem(ItemNo, false);
}

void TCustomRichPaneEdit::CutSelection() {
    // The copy has to succeed before anything is deleted; if it fails, the selection stays in the
    // document. DeleteSelection then asks permission again for itself.
    if (RequestEdit(false) && CopySelection()) DeleteSelection();
}

int32_t TCustomRichPaneEdit::MeasureCurrentItemBeforeChange() {
    // One half of a pair: take the width here, change the item, then give the width to
    // ReformatCurrentItemAfterChange. Both look up the caret item afresh, so the caret must stay
    // on the same item in between.
    TRPEditRPData& data = GetInnermostEditor().EditData();
    return data.MeasureItemBeforeChange(data.GetCaretItemNo());
}

void TCustomRichPaneEdit::ReformatCurrentItemAfterChange(int32_t OldWidth) {
    TRPEditRPData& data = GetInnermostEditor().EditData();
    data.ReformatItemAfterChange(data.GetCaretItemNo(), OldWidth);
}

// ---- queries ----

TCustomRPItemInfo* TCustomRichPaneEdit::GetCurrentItem() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->GetCurrentItem();
    const int32_t item = EditData().GetCaretItemNo();
    // The result is null when there is no caret item, and callers must test for it. The item still
    // belongs to the document.
    return item >= 0 ? EditData().GetItem(item) : nullptr;
}

int32_t TCustomRichPaneEdit::GetCurrentItemStyle() {
    // Without a caret item the style is -1; GetCurrentItemTag answers with an empty tag in the
    // same case.
    TCustomRPItemInfo* item = GetCurrentItem();
    return item ? item->StyleNo : -1;
}

TRPTag TCustomRichPaneEdit::GetCurrentItemTag() {
    TCustomRPItemInfo* item = GetCurrentItem();
    return item ? item->Tag : TRPTag{};
}

std::string TCustomRichPaneEdit::GetCurrentItemText() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->GetCurrentItemText();
    const int32_t item = EditData().GetCaretItemNo();
    // The text comes in the form the item stores it, so for a Unicode item it is not ANSI text.
    return item >= 0 ? EditData().GetRawItemText(item) : std::string();
}

bool TCustomRichPaneEdit::SearchText(const std::string& Text, uint32_t Options) {
    // Three bits of Options become three separate flags, with bit 2 passed before bit 1. Options
    // 5, for example, gives False, True, True, and higher bits are ignored.
    return EditData().SearchText((Options & 2) != 0, (Options & 1) != 0, (Options & 4) != 0, false,
                                 Text);
}

bool TCustomRichPaneEdit::GetMisspellingAtCaret(bool SelectIt, std::string& Word,
                                                int32_t& StyleNo) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->GetMisspellingAtCaret(SelectIt, Word, StyleNo);
    TRPEditRPData& data = EditData();
    int32_t item = -1, offset = 0, start = 0, length = 0;
    // Word and StyleNo are written only once a misspelling has been found. Without a text position
    // at the caret, or with no misspelling there, they stay untouched.
    if (!data.GetCaretTextPosition(item, offset) ||
        !data.GetItem(item)->GetMisspellingAt(offset, start, length))
        return false;
    const uint8_t options = data.GetItemOptions(item);
    // Start and length count characters, not bytes, so the item's options are passed along to tell
    // how wide a character is in the raw text.
    const std::string word = RPCopyChars(data.GetRawItemText(item), start, length, options);
    // The caller gets the word in ANSI form: a Unicode word is converted with the code page of the
    // item's style, and any other is given as stored.
    Word = RPIsUnicodeText(options)
               ? RPUnicodeToAnsi(data.GetStyleCodePage(data.GetItemStyle(item)), word)
               : word;
    StyleNo = data.GetItemStyle(item);
    if (SelectIt) {
        // The end is the offset after the last letter: a word of 5 characters starting at 4 is
        // selected from 4 to 9.
        data.SetSelectionBounds(item, start, item, start + length);
        Invalidate();
    }
    return true;
}

} // namespace richtext
