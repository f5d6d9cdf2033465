// Drops onto the editor: the drop caret follows the drag (painted from its
// state, a dotted line of inverted dashes), and a drop inserts the richest
// format it carries at the caret's place as one undo group that, for a
// selection moved inside the editor, also holds the deletion of the
// source. Dropped files go in as pictures, or by their extension as RTF,
// RPF or text.
#include "richtext/editor/RichPaneEdit.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/interchange/RPPictureFile.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RPDropSource.h"
#include "richtext/view/RPLinearPositions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace richtext {

// ---- the drop caret (the document side) ----

TRPDragDropCaretInfo* TRPEditRPData::IsDropTarget() const {
    // The drop caret belongs to the root document, and nested documents pass the question up to
    // it. Null means that no drag is over the editor.
    auto* root = dynamic_cast<TRPEditRPData*>(GetRealRootData());
    if (root && root != this) return root->IsDropTarget();
    return dragDropCaret_.get();
}

// Counted, so that several holders can share one drop caret; each call needs its
// ReleaseDragDropCaret, and the last release destroys the state.
void TRPEditRPData::AcquireDragDropCaret() {
    auto* root = dynamic_cast<TRPEditRPData*>(GetRealRootData());
    if (root && root != this) return root->AcquireDragDropCaret();
    if (!dragDropCaret_) dragDropCaret_ = std::make_unique<TRPDragDropCaretInfo>();
    ++dragDropCaret_->UseCount;
}

void TRPEditRPData::ReleaseDragDropCaret() {
    auto* root = dynamic_cast<TRPEditRPData*>(GetRealRootData());
    if (root && root != this) return root->ReleaseDragDropCaret();
    if (dragDropCaret_ && --dragDropCaret_->UseCount <= 0) dragDropCaret_.reset();
}

// Translates the caret's place from its own document into the control. An origin of (50, 200), a
// place of (30, 40), a height of 16 and a vertical scroll of 100 give x 80 to 82 and y 140 to 157.
// Without a target the rectangle is empty.
gui::TRect TRPEditRPData::DragDropCaretRect() const {
    const TRPDragDropCaretInfo* info = IsDropTarget();
    if (!info || !info->RPData) return {};
    int32_t x = 0, y = 0;
    info->RPData->GetOrigin(x, y);
    x += info->X - GetHScrollOffset();
    y += info->Y - info->RPData->GetVAlignOffset() - GetVScrollOffset();
    return {x, y, x + 2, y + info->Height + 1};
}

void TRPEditRPData::DrawDragDropCaret(gui::TCanvas& Canvas) {
    const TRPDragDropCaretInfo* info = IsDropTarget();
    const gui::TRect r = DragDropCaretRect();
    if (!info || !info->Shown || r.Right == r.Left) return;
    // Only the even rows are inverted, which makes the dots. The rows are counted in the control
    // and not from the caret's top, so a partial repaint meets the same pattern.
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        if (y % 2 == 0) Canvas.InvertRect({r.Left, y, r.Right, y + 1});
}

void TRPEditRPData::RemoveDragDropCaret() {
    TRPDragDropCaretInfo* info = IsDropTarget();
    if (!info || !info->Shown) return;
    // Shown is cleared before the repaint is asked for, so that painting leaves the caret out; its
    // place stays known for the rectangle.
    info->Shown = false;
    InvalidateRectInControl(DragDropCaretRect());
}

void TRPEditRPData::MoveDragDropCaret(int32_t X, int32_t Y) {
    TRPDragDropCaretInfo* info = IsDropTarget();
    if (!info) return;
    // The old caret must go while the state still holds its old place, or the wrong rectangle
    // would be repainted.
    RemoveDragDropCaret();
    TCustomRPFormattedData* data = nullptr;
    int32_t itemNo = -1, offs = 0;
    bool onContainer = false;
    FindItemAtPoint(X + GetHScrollOffset(), Y + GetVScrollOffset(), false, data, itemNo, offs,
                    onContainer);
    // Cleared first, so that a point without an item leaves no target behind; OleDragOver and
    // OleDrop take the null as no place to insert.
    info->RPData = nullptr;
    if (itemNo < 0 || !data) return;
    SetDragDropCaret(*data, itemNo, offs);
    if (!info->RPData) return;
    info->Shown = true;
    InvalidateRectInControl(DragDropCaretRect());
    if (!onContainer) info->RPData->MakeRectVisible(info->X, info->Y, 1, info->Height);
}

// Stores the logical place for the insertion and the pixel place for painting. When the offset has
// no draw item, the state stays unchanged.
void TRPEditRPData::SetDragDropCaret(TCustomRPFormattedData& RPData, int32_t ItemNo, int32_t Offs) {
    TRPDragDropCaretInfo* info = IsDropTarget();
    if (!info) return;
    int32_t drawItemNo = -1, drawOffs = 0;
    RPData.ItemToDrawItem(ItemNo, Offs, drawItemNo, drawOffs);
    if (drawItemNo < 0) return;
    info->RPData = &RPData;
    info->ItemNo = ItemNo;
    info->ItemOffs = Offs;
    const TRPDrawLineInfo& d = *RPData.DrawLines.GetItem(drawItemNo);
    // The left edge is the default, and it remains wherever the measuring below yields nothing.
    info->X = d.Left;
    info->Y = d.Top;
    info->Height = d.Height;
    if (RPData.GetItemStyle(d.ItemNo) < 0) {
        // An item that is not text has two places only, before it and behind it.
        if (drawOffs > RPData.GetDrawItemStartOffset(drawItemNo)) info->X = d.Left + d.Width;
        return;
    }
    if (d.CharCount == 0) return;
    const bool rightToLeft = RPData.GetItemBiDiMode(d.ItemNo) == rpbdRightToLeft;
    if (drawOffs <= 1 && !rightToLeft) return;
    const TCustomRPItemInfo& item = *RPData.GetItem(d.ItemNo);
    // The characters are measured in the item's own style, since the widths depend on its font.
    gui::TCanvas& canvas = RichPane.FormatCanvas();
    GetRPStyle()
        ->GetTextStyles()
        .GetItem(RPData.GetEffectiveStyle(item))
        ->ApplyToCanvas(canvas, RPData.GetParaBiDiMode(item.ParaNo), false, 0, false);
    if (rightToLeft) {
        // Characters stand in their visual order: the caret goes where the
        // character at the offset begins, not after the extent before it.
        std::vector<int32_t> positions;
        // Offsets count from 1 and the positions from 0.
        const size_t at = static_cast<size_t>(std::max(drawOffs - 1, 0));
        if (RPGetCaretPositions(canvas, RPData.DrawLines.GetDrawItemText(drawItemNo, RPData),
                                positions, d.Width - d.JustifyExtra, item.ItemOptions) &&
            at < positions.size())
            info->X = d.Left + positions[at];
        return;
    }
    // The extent of the characters before the offset, in the item's style.
    std::vector<int32_t> extents;
    int32_t fit = 0;
    // Ten times the item's width is passed as the limit, so that the limit does not cut the
    // measured text short.
    RPGetTextFit(canvas, RPData.DrawLines.GetDrawItemText(drawItemNo, RPData), d.Width * 10,
                 item.ItemOptions, fit, extents);
    // Each extent reaches from the item's start to the end of one character, so offset 4, with
    // three characters before it, uses extents[2]. The minimum guards against fewer extents than
    // characters.
    const size_t before = std::min<size_t>(static_cast<size_t>(drawOffs - 1), extents.size());
    if (before > 0) info->X = d.Left + extents[before - 1];
}

// Prepares the drop position for a deletion that will shift item numbers. False forbids the
// deletion, because the drop would land inside what is removed; a Pos of -1 means that the
// position needs no correction.
bool TRPEditRPData::DropCaretBeforeDeletion(int32_t& Pos) {
    Pos = -1;
    TRPDragDropCaretInfo* info = IsDropTarget();
    if (!info || info->RPData != this) return true;
    if (IsItemPosInSelection(info->ItemNo, info->ItemOffs, true)) return false;
    int32_t start = 0, startOffs = 0, end = 0, endOffs = 0;
    GetSelectionBounds(start, startOffs, end, endOffs, true);
    int32_t drop = 0, from = 0, to = 0;
    // Linear positions can be corrected by plain subtraction: with a selection from 10 to 25 and a
    // drop at 40, the drop moves to 40 - 15 = 25. A drop before the selection is not shifted at
    // all.
    if (!RPItemToLinear(*this, *this, info->ItemNo, info->ItemOffs, drop) ||
        !RPItemToLinear(*this, *this, start, startOffs, from) ||
        !RPItemToLinear(*this, *this, end, endOffs, to) || drop < to)
        return true;
    Pos = drop - (to - from);
    return true;
}

// Turns the corrected linear position back into an item and an offset. If none is found in this
// document, the state keeps its old values.
void TRPEditRPData::DropCaretAfterDeletion(int32_t Pos) {
    TRPDragDropCaretInfo* info = IsDropTarget();
    if (Pos < 0 || !info) return;
    TCustomRPData* found = nullptr;
    int32_t itemNo = -1, offs = 0;
    // The walk does not count the document's first break.
    int32_t pos = Pos - RPParaBreakLength;
    if (RPLinearToItem(*this, pos, found, itemNo, offs) && found == this) {
        info->ItemNo = itemNo;
        info->ItemOffs = offs;
    }
}

bool TRPEditRPData::CanDragMove() {
    return Editor() && !Editor()->GetReadOnly();
}

void TRPEditRPData::DoneDragging(bool DeleteSource) {
    TRichPaneRPData::DoneDragging(DeleteSource);
    // The source is deleted only when the drag says so, after the base class has finished its own
    // part.
    if (DeleteSource && Editor()) Editor()->DeleteSelection();
}

// ---- a drag over the editor ----

bool TCustomRichPaneEdit::OleCanAcceptFormat(TRPDragDropFormat Format) const {
    // The format's number is the index of its bit in the set.
    return AcceptDragDropFormats & (1u << Format);
}

namespace {
// A point of Editor's client area in Root's.
gui::TPoint ToRoot(TCustomRichPaneEdit& Editor, TCustomRichPaneEdit& Root, gui::TPoint P) {
    // Each editor has its own client coordinates, so the way from one to the other goes through
    // the screen.
    return &Editor == &Root ? P : Root.ScreenToClient(Editor.ClientToScreen(P));
}
} // namespace

// Refuses an editor without a style and a read-only one, unless the root's flag lets it through.
// True means that a drop caret is now held, which OleDragLeave or OleDrop must release.
bool TCustomRichPaneEdit::OleDragEnter(int32_t X, int32_t Y) {
    if (!GetStyle()) return false;
    TCustomRichPaneEdit& root = GetRootEditor();
    if (GetReadOnly() && !(root.RPData().GetFlags() & 0x200)) return false;
    EditData().AcquireDragDropCaret();
    StartScrollTimer(true);
    // Needs the drop caret acquired above. Its answer is ignored, because the drag may still move
    // to a place that accepts it.
    OleDragOver(X, Y);
    GetInnermostEditor().EditData().ChangeCaret(false, false, true, false);
    return true;
}

void TCustomRichPaneEdit::DoOleDragEnter(const gui::TDataSource& Data, gui::TShiftState Shift,
                                         uint32_t Allowed, uint32_t& Effect, gui::TPoint Point) {
    if (!OnOleDragEnter) return;
    TCustomRichPaneEdit& root = GetRootEditor();
    const gui::TPoint p = ToRoot(*this, root, Point);
    TRPOleDropEffect effect = RPDropEffectOf(Effect);
    // The handler sees the root editor, the point in the root's coordinates and the effect in the
    // component's own type. What it leaves in effect becomes the drag's effect.
    OnOleDragEnter(root, Data, Shift, p.X, p.Y, RPDropEffectsOf(Allowed), effect);
    Effect = RPDropEffectValue(effect);
}

bool TCustomRichPaneEdit::OleDragOver(int32_t X, int32_t Y) {
    // The view scrolls while the pointer is within 20 pixels of an edge: at a height of 300, up
    // for Y below 20 and down for Y above 280.
    DragScrollDY = Y < 20 ? -1 : Y > ClientHeight() - 20 ? 1 : 0;
    TRPEditRPData& data = EditData();
    TRPDragDropCaretInfo* info = data.IsDropTarget();
    if (!info) return false;
    data.MoveDragDropCaret(X, Y);
    // The answer tells whether a drop would be possible at the caret just moved, not merely
    // whether a drag is going on.
    return info->RPData && info->RPData->CanInsertAt(info->ItemNo, info->ItemOffs);
}

void TCustomRichPaneEdit::DoOleDragOver(gui::TShiftState Shift, uint32_t Allowed, uint32_t& Effect,
                                        gui::TPoint Point) {
    if (!OnOleDragOver) return;
    TCustomRichPaneEdit& root = GetRootEditor();
    const gui::TPoint p = ToRoot(*this, root, Point);
    TRPOleDropEffect effect = RPDropEffectOf(Effect);
    OnOleDragOver(root, Shift, p.X, p.Y, RPDropEffectsOf(Allowed), effect);
    Effect = RPDropEffectValue(effect);
}

void TCustomRichPaneEdit::OleDragLeave() {
    StopScrollTimer();
    TRPEditRPData& data = EditData();
    // Hiding comes before releasing, since the last release destroys the state from which the
    // rectangle to repaint is computed.
    data.RemoveDragDropCaret();
    data.ReleaseDragDropCaret();
    if (!data.IsDropTarget())
        GetInnermostEditor().EditData().ChangeCaret(false, false, true, false);
    if (OnOleDragLeave) OnOleDragLeave(GetRootEditor());
}

// ---- the drop ----

namespace {

// The format a drag from this editor is best taken in.
std::string_view PreferredFormat(TCustomRichPaneEdit& Editor) {
    // Used only for a drag that started in this editor. The order goes from the document formats,
    // which keep the most, through the selected image to plain text; an empty answer leaves the
    // choice to the general order in OleDrop.
    if (Editor.OleCanAcceptFormat(rpddRPF)) return RPClipboardFormatRPF;
    if (Editor.OleCanAcceptFormat(rpddRTF)) return RPClipboardFormatRTF;
    const gui::TGraphic* image = Editor.GetSelectedImage();
    if (dynamic_cast<const gui::TBitmap*>(image) && Editor.OleCanAcceptFormat(rpddBitmap))
        return gui::MimeBitmap;
    if (auto* metafile = dynamic_cast<const gui::TMetafile*>(image);
        metafile && metafile->Enhanced() && Editor.OleCanAcceptFormat(rpddMetafile))
        return gui::MimeEnhMetafile;
    if (Editor.OleCanAcceptFormat(rpddUnicodeText) || Editor.OleCanAcceptFormat(rpddText))
        return gui::MimePlainText;
    return {};
}

// The undo group and the selection of what a drop inserted: opened before
// the first insertion, closed once at the end.
class TDropBracket {
public:
    // GroupOpen tells whether a group is already open that Close has to end.
    TDropBracket(TCustomRichPaneEdit& Editor, bool GroupOpen)
        : editor_(Editor), groupOpen_(GroupOpen) {}

    bool GroupOpen() const { return groupOpen_; }
    // A move's deletion opened the group already.
    void TakeOpenGroup() { groupOpen_ = true; }
    void Open() {
        // Several formats may be tried in turn, and each may call Open; only the first call opens
        // the group and records the start.
        if (opened_) return;
        opened_ = true;
        if (!groupOpen_) {
            editor_.BeginUndoItem(ugtInsert);
            editor_.ChangeUndoGroupDepth(true);
            groupOpen_ = true;
        }
        // The caret's place before the insertion is the start of the later selection, so the caret
        // must already stand at the drop position.
        TRPEditRPData& data = editor_.GetInnermostEditor().EditData();
        startItem_ = data.GetCaretItemNo();
        startOffs_ = data.GetCaretOffset();
        atItemStart_ = startItem_ >= 0 && startOffs_ <= data.GetItemStartOffset(startItem_);
        wasText_ = startItem_ >= 0 && data.GetItemStyle(startItem_) >= 0;
    }
    void Close() {
        if (!opened_) return;
        opened_ = false;
        if (groupOpen_) {
            // Ends the group first and reports the change afterwards, so that the program is told
            // about a completed edit.
            editor_.ChangeUndoGroupDepth(false);
            editor_.Change();
            editor_.Invalidate();
            groupOpen_ = false;
        }
        TRPEditRPData& data = editor_.GetInnermostEditor().EditData();
        // If the recorded item no longer exists, the selection is left as it is.
        if (startItem_ < 0 || startItem_ >= data.GetItemCount()) return;
        int32_t offs = startOffs_;
        // An insertion at an item's start can put a new item under the old number, and text starts
        // at offset 1 while other items start at 0. A picture dropped before text item 3 becomes
        // item 3, so the recorded offset 1 turns into 0.
        if (atItemStart_) {
            const bool isText = data.GetItemStyle(startItem_) >= 0;
            if (wasText_ && !isText)
                offs = 0;
            else if (isText && offs == 0)
                offs = 1;
        }
        data.SetSelectionBounds(startItem_, offs, data.GetCaretItemNo(), data.GetCaretOffset());
        data.InvalidateControl();
    }

private:
    TCustomRichPaneEdit& editor_;
    bool groupOpen_;
    bool opened_ = false;
    int32_t startItem_ = -1;
    int32_t startOffs_ = 0;
    bool atItemStart_ = false;
    bool wasText_ = false;
};

} // namespace

// The content is tried as a picture first, whatever the file is called; only then does the
// extension decide. False covers an unknown extension as well as a failed reading, so the caller
// can go on with the next file.
bool TCustomRichPaneEdit::InsertDroppedFile(const std::string& FileName) {
    try {
        if (std::unique_ptr<gui::TGraphic> picture = RPLoadPictureFile(FileName))
            return InsertPicture({}, std::move(picture), rpvaBaseline);
        std::string ext = std::filesystem::path(FileName).extension().string();
        // Makes ".RTF" match ".rtf". The parameter is an unsigned char because tolower is
        // undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".rtf") return InsertRTFFile(FileName);
        if (ext == ".rpf") return InsertDocFile(FileName);
        if (ext == ".txt") return InsertTextFile(FileName, false);
    } catch (const std::exception&) {
        // A file that cannot be inserted is passed over.
    }
    return false;
}

// Returns the effect that really took place, and deNone when nothing went in. It works in stages:
// check the place, delete a moved source, set the caret, ask the program, then insert the best
// format.
uint32_t TCustomRichPaneEdit::OleDrop(const gui::TDataSource& Data, bool Move, uint32_t Allowed,
                                      gui::TPoint Point, gui::TShiftState Shift) {
    StopScrollTimer();
    TCustomRichPaneEdit& root = GetRootEditor();
    TRPEditRPData& rootData = root.EditData();
    rootData.RemoveDragDropCaret();
    uint32_t result = gui::deNone;
    TDropBracket bracket(root, false);
    // Every way out from here on goes through finish, which closes the group, drops it if it
    // stayed empty, releases a drop caret still held and refreshes the caret.
    const auto finish = [&] {
        bracket.Close();
        if (result == gui::deNone) rootData.UndoList.DropEmptyLastGroup();
        if (rootData.IsDropTarget()) rootData.ReleaseDragDropCaret();
        // A move that inserted nothing still ends its group.
        if (bracket.GroupOpen()) {
            root.ChangeUndoGroupDepth(false);
            root.Invalidate();
        }
        GetInnermostEditor().EditData().ChangeCaret(false, false, true, false);
        return result;
    };
    TRPDragDropCaretInfo* info = rootData.IsDropTarget();
    if (!info || !info->RPData) return finish();
    TCustomRPFormattedData* target = info->RPData;
    // A drop onto the dragged selection itself inserts nothing and only places the caret.
    if (target->IsItemPosInSelection(info->ItemNo, info->ItemOffs,
                                     Move || (rootData.State & rpstDragNotStarted))) {
        if (auto* edited = dynamic_cast<TRPEditRPData*>(target->Edit()))
            edited->SetCaretAtItem(info->ItemNo, info->ItemOffs);
        target->InvalidateControl();
        return finish();
    }
    if (!target->CanInsertAt(info->ItemNo, info->ItemOffs)) return finish();
    std::string_view preferred;
    if (TRPDropSource* source = rootData.GetDropSource()) {
        preferred = PreferredFormat(root);
        // If the source cannot supply the preferred format, the general order below is used.
        if (!preferred.empty() && !source->PrepareData(preferred)) preferred = {};
        // The deletion goes before the insertion and into the same undo group, so one undo takes
        // back the whole move. DeleteSelection also corrects the drop position held in the state.
        if (Move) {
            root.BeginUndoItem(ugtInsert);
            root.ChangeUndoGroupDepth(true);
            bracket.TakeOpenGroup();
            root.DeleteSelection();
            rootData.State &= ~rpstDragSourceRemovable;
        }
    }
    // The deletion may have moved the position (and ended the drag's caret).
    info = rootData.IsDropTarget();
    if (!info) return finish();
    auto* edited = dynamic_cast<TRPEditRPData*>(target->Edit());
    if (!edited) {
        rootData.Beep();
        return finish();
    }
    // The place must be read before the release below, which can destroy the state info points to.
    edited->SetCaretAtItem(info->ItemNo, info->ItemOffs);
    rootData.ReleaseDragDropCaret();

    // Asked for only after Edit, which may have made another, nested editor the innermost one.
    TCustomRichPaneEdit& editor = GetInnermostEditor();
    uint32_t effect = Move ? gui::deMove : gui::deCopy;
    if (OnOleDrop) {
        bool doDefault = true;
        // Opened before the handler runs, so that whatever the handler inserts belongs to the same
        // undo group and selection.
        bracket.Open();
        const gui::TPoint p = ToRoot(*this, root, Point);
        TRPOleDropEffect handlerEffect = RPDropEffectOf(effect);
        OnOleDrop(root, Data, Shift, p.X, p.Y, RPDropEffectsOf(Allowed), handlerEffect, doDefault);
        // A handler that did the work itself also decides the effect that is returned.
        if (!doDefault) {
            result = RPDropEffectValue(handlerEffect);
            return finish();
        }
    }
    // A format needs both the editor's permission and its presence in the data.
    const auto offered = [&](TRPDragDropFormat Format) {
        return OleCanAcceptFormat(Format) && RPDataHasFormat(Data, Format);
    };
    // As in the other readers below, the bracket opens only once the data is in hand. A False lets
    // the next format be tried.
    const auto stream = [&](TRPDragDropFormat Format, std::string_view Mime, bool Rtf) {
        if (!offered(Format)) return false;
        std::unique_ptr<rtl::TMemoryStream> s = TRPDropTarget::GetAsStream(Data, Mime);
        if (!s) return false;
        bracket.Open();
        return Rtf ? editor.InsertRTFStream(*s) : editor.InsertDocStream(*s);
    };
    const auto text = [&] {
        if (!offered(rpddUnicodeText) && !offered(rpddText)) return false;
        const std::u16string t = TRPDropTarget::GetAsUnicodeText(Data);
        if (t.empty()) return false;
        bracket.Open();
        return editor.InsertRawUnicodeText(t);
    };
    const auto url = [&] {
        if (!offered(rpddURL)) return false;
        const std::string address = Data.Addresses().front();
        bracket.Open();
        if (!OnReadHyperlink) return editor.InsertText(address, false);
        // The program decides how a dropped address becomes a link: its
        // text style, its tag (the target) and its text.
        int32_t styleNo = editor.GetEffectiveCurTextStyle();
        TRPTag tag;
        std::string name = address;
        OnReadHyperlink(*this, address, "", rplfURL, styleNo, tag, name);
        // A style number that the handler set out of range is ignored, and the text goes in with
        // the current style.
        if (GetStyle() && styleNo >= 0 && styleNo < GetStyle()->GetTextStyles().Count())
            editor.SetCurTextStyle(styleNo);
        return editor.InsertTaggedText(name, tag);
    };
    const auto bitmap = [&] {
        if (!offered(rpddBitmap)) return false;
        std::unique_ptr<gui::TBitmap> b = TRPDropTarget::GetAsBitmap(Data, true);
        if (!b) return false;
        bracket.Open();
        return editor.InsertPicture({}, std::move(b), rpvaBaseline);
    };
    const auto metafile = [&] {
        if (!offered(rpddMetafile)) return false;
        std::unique_ptr<gui::TMetafile> m = TRPDropTarget::GetAsMetafile(Data);
        if (!m) return false;
        bracket.Open();
        return editor.InsertPicture({}, std::move(m), rpvaBaseline);
    };
    const auto files = [&] {
        if (!offered(rpddFiles)) return false;
        const std::vector<std::string> names = TRPDropTarget::GetFileList(Data);
        TRPDropFileAction action = rpdfNone;
        bool doDefault = true;
        if (OnDropFiles) OnDropFiles(root, names, action, doDefault);
        bracket.Open();
        // The program has dealt with the files itself, and any action other than none counts as an
        // insertion.
        if (!doDefault) return action != rpdfNone;
        // A file counts only when it went in.
        bool any = false;
        for (const std::string& name : names)
            any = editor.InsertDroppedFile(name) || any;
        return any;
    };
    bool inserted = false;
    // A preferred format is the only one tried; a failure does not move on to the others.
    if (preferred == RPClipboardFormatRPF)
        inserted = stream(rpddRPF, RPClipboardFormatRPF, false);
    else if (preferred == RPClipboardFormatRTF)
        inserted = stream(rpddRTF, RPClipboardFormatRTF, true);
    else if (preferred == gui::MimePlainText)
        inserted = text();
    else if (preferred == gui::MimeBitmap)
        inserted = bitmap();
    else if (preferred == gui::MimeEnhMetafile)
        inserted = metafile();
    else
        inserted = stream(rpddRPF, RPClipboardFormatRPF, false) ||
                   stream(rpddRTF, RPClipboardFormatRTF, true) || url() || text() || bitmap() ||
                   metafile() || files();
    // Set only after success, so a failed move is reported as deNone.
    if (inserted) result = effect;
    return finish();
}

} // namespace richtext
