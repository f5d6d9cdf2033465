// The document builder's part for notes, hyperlinks, pictures and numbered
// sequences. A link's target is kept as text in the item's tag (unless the
// view's hyperlink handler keeps it otherwise): nothing here opens it.
#include "platform/gui/Metafile.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPRTFFields.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPNote.h"
#include "richtext/model/RPSeqItem.h"

#include <algorithm>
#include <cmath>

namespace richtext {

namespace {
// A picture side at a scale in percent, within what a picture may be: a
// stored size times a scale can pass what 32 bits hold.
int32_t ScaledSide(int32_t Side, int32_t Scale) {
    const double scaled = std::round(static_cast<double>(Side) * Scale / 100);
    return static_cast<int32_t>(std::clamp(scaled, 0.0, double{gui::kMaxGraphicSide}));
}

std::string_view Trimmed(std::string_view S) {
    while (!S.empty() && static_cast<uint8_t>(S.front()) <= ' ')
        S.remove_prefix(1);
    while (!S.empty() && static_cast<uint8_t>(S.back()) <= ' ')
        S.remove_suffix(1);
    return S;
}

// The value of a switch ("\l", "\o") outside quotes: a quoted text or a
// word.
std::string SwitchValue(std::string_view Extras, char Switch) {
    bool quoted = false;
    for (size_t i = 0; i + 2 < Extras.size(); ++i) {
        if (Extras[i] == '"') quoted = !quoted;
        if (quoted || Extras[i] != '\\' || Extras[i + 1] != Switch || Extras[i + 2] != ' ')
            continue;
        std::string_view rest = Trimmed(Extras.substr(i + 3));
        if (!rest.empty() && rest.front() == '"') {
            const size_t end = rest.find('"', 1);
            return std::string(rest.substr(1, end == std::string_view::npos ? end : end - 1));
        }
        return std::string(rest.substr(0, rest.find(' ')));
    }
    return {};
}

bool IsAbsolute(std::string_view Target) {
    return Target.empty() || Target.front() == '#' || Target.find(':') != std::string_view::npos ||
           (Target.size() >= 2 && Target[0] == Target[1] &&
            (Target[0] == '/' || Target[0] == '\\'));
}
} // namespace

// ---- hyperlinks ----

bool TRPRTFDocumentBuilder::ParseHyperlink(std::string_view Instruction,
                                           const std::string& BasePath, bool BaseLinks,
                                           std::string& Target, std::string& Extras,
                                           std::string& Hint) {
    std::string_view code = Trimmed(Instruction);
    if (!code.empty() && code.front() == '\\') code.remove_prefix(1);
    if (code.size() < 9 || !rtl::SameText(code.substr(0, 9), "HYPERLINK")) return false;
    const std::optional<TRPRTFFieldArgument> argument = RPRTFGetFieldArgument(code, false);
    std::string rest(code);
    Target.clear();
    if (argument) {
        Target = argument->Text;
        rest.erase(argument->Start, argument->Length);
    }
    Extras = std::string(Trimmed(std::string_view(rest).substr(std::min<size_t>(9, rest.size()))));
    for (size_t at = Target.find("\\\\"); at != std::string::npos; at = Target.find("\\\\", at + 1))
        Target.erase(at, 1);
    std::string anchor = SwitchValue(Extras, 'l');
    Hint = SwitchValue(Extras, 'o');
    if (!anchor.empty() && anchor.front() != '#') anchor.insert(0, "#");
    Target = RPDecodeURLEscapes(Target + anchor, false);
    if (BaseLinks && !IsAbsolute(Target)) Target = RPRTFFolderPath(BasePath) + Target;
    return true;
}

bool TRPRTFDocumentBuilder::ReadHyperlink(std::string& Target, std::string& Extras,
                                          std::string& Hint) const {
    return ParseHyperlink(reader_->GetState().FieldInstruction.View(), options_.BasePath,
                          options_.BasePathLinks, Target, Extras, Hint);
}

// Makes the item a link: the view's handler may set its tag, style and
// text; the target stays in the tag as text otherwise.
void TRPRTFDocumentBuilder::LinkItem(TCustomRPItemInfo& Item, std::string& Text) {
    std::string target, extras, hint;
    if (!ReadHyperlink(target, extras, hint)) return;
    int32_t styleNo = Item.StyleNo;
    TRPTag tag;
    target_.DoReadHyperlink(target, extras, rplfRTF, styleNo, tag, Text);
    if (tag == TRPTag()) tag.Text = target;
    Item.Tag = tag;
    if (styleNo >= 0 && Item.StyleNo >= 0) Item.StyleNo = styleNo;
    Item.Hint = hint;
}

// ---- notes ----

int32_t TRPRTFDocumentBuilder::InsertNoteReference(TRPRTFPosition Position) {
    const int32_t styleNo = matcher_->ChooseTextStyle(*reader_, false, false, true);
    std::unique_ptr<TRPNoteReferenceItemInfo> reference =
        TRPNoteReferenceItemInfo::CreateWith(current_, styleNo);
    reference->ParaNo = ParaStyleFor(Effective(Position));
    reference->ImportedFrom(rplfRTF);
    noteRefIndex_ = InsertItem({}, std::move(reference), Position);
    noteRefDocument_ = current_;
    return noteRefIndex_;
}

void TRPRTFDocumentBuilder::Note(TRPRTFNoteEventType What, TRPRTFPosition Position) {
    switch (What) {
    case rtf_ne_Character:
        InsertNoteReference(Position);
        break;
    case rtf_ne_Start: {
        if (noteRefDocument_ != current_ || noteRefIndex_ < 0) InsertNoteReference(Position);
        TCustomRPData& document = *current_;
        const int32_t at = noteRefIndex_;
        std::unique_ptr<TRPFootnoteItemInfo> note =
            TRPFootnoteItemInfo::CreateWith(&document, 0, 1, false);
        note->AssignProperties(*document.GetItem(at));
        note->ItemOptions = document.GetItem(at)->ItemOptions;
        note->ParaNo = document.GetItem(at)->ParaNo;
        note->ImportedFrom(rplfRTF);
        TRPNoteData* text = note->NoteData.get();
        // The note takes the reference's place.
        document.DeleteItems(at, 1);
        document.InsertItemAt(at, {}, std::move(note));
        stack_.push_back({current_, nullptr});
        current_ = text;
        noteRefIndex_ = -1;
        noteRefDocument_ = nullptr;
        break;
    }
    case rtf_ne_EndNote: {
        // "ftnalt" inside the note: the footnote becomes an endnote.
        if (stack_.empty() || !stack_.back().IsNote()) break;
        TCustomRPData& outer = *stack_.back().Saved;
        for (int32_t i = outer.GetItemCount() - 1; i >= 0; --i) {
            auto* footnote = dynamic_cast<TRPFootnoteItemInfo*>(outer.GetItem(i));
            if (!footnote || footnote->NoteData.get() != current_) continue;
            std::unique_ptr<TRPEndnoteItemInfo> endnote =
                TRPEndnoteItemInfo::CreateWith(&outer, footnote->StyleNo, 1, false);
            endnote->AssignProperties(*footnote);
            endnote->ItemOptions = footnote->ItemOptions;
            endnote->SeqName = "@endnote@";
            endnote->ImportedFrom(rplfRTF);
            // The footnote's items themselves move over, not the copy of
            // them that assigning its properties made, and what waits among
            // them (a marker, a page break) moves with them.
            TRPNoteData* text = endnote->NoteData.get();
            text->Clear();
            text->AppendItemsFrom(footnote->NoteData.get());
            MovePendingTo(current_, *text);
            outer.DeleteItems(i, 1);
            outer.InsertItemAt(i, {}, std::move(endnote));
            current_ = text;
            break;
        }
        noteRefIndex_ = -1;
        break;
    }
    case rtf_ne_End: {
        noteRefIndex_ = -1;
        noteRefDocument_ = nullptr;
        // The innermost entry that is no table: a note ends only itself.
        auto inner = std::find_if(stack_.rbegin(), stack_.rend(),
                                  [](const TSubDocument& Entry) { return !Entry.Table; });
        if (inner == stack_.rend() || !inner->IsNote()) break;
        // A table in the note that never finished a row is still open here
        // (its end was refused); the reader has left it, so it ends with
        // the note and keeps its text in the note.
        while (stack_.back().Table)
            EndTable(true);
        current_ = stack_.back().Saved;
        stack_.pop_back();
        break;
    }
    }
}

// ---- pictures ----

void TRPRTFDocumentBuilder::NewPicture(TRPRTFPicture* RTFPicture,
                                       std::unique_ptr<gui::TGraphic>& Graphic,
                                       TRPRTFPosition Position, const std::string& FileName,
                                       bool& Inserted) {
    Inserted = false;
    if (!Graphic) {
        // A shape picture without a graphic lets its plain alternative in.
        if (RTFPicture && RTFPicture->ShapePicture) return;
        const gui::TGraphic& invalid = sheet_->GetInvalidPicture();
        Graphic = RPCreateGraphic(invalid.ClassType());
        if (!Graphic) return;
        Graphic->Assign(invalid);
    }
    Position = Effective(Position);
    std::string target, extras, hint;
    std::unique_ptr<TCustomRPItemInfo> item;
    if (ReadHyperlink(target, extras, hint)) {
        int32_t styleNo = rpsPicture;
        TRPTag tag;
        std::string name;
        target_.DoReadHyperlink(target, extras, rplfRTF, styleNo, tag, name);
        // Without the view's own link style the picture is a hot picture
        // keeping its target as text.
        if (styleNo == rpsPicture) styleNo = rpsHotPicture;
        if (tag == TRPTag()) tag.Text = target;
        item = RPCreateItemByStyleNo(current_, styleNo);
        auto* picture = dynamic_cast<TRPGraphicItemInfo*>(item.get());
        if (!picture) return;
        picture->Image = std::move(Graphic);
        item->Tag = tag;
    } else {
        item = TRPGraphicItemInfo::CreateWith(current_, std::move(Graphic), TRPVAlign(0));
    }
    auto& picture = static_cast<TRPGraphicItemInfo&>(*item);
    const gui::TGraphic& image = *picture.Image;
    if (RTFPicture && (dynamic_cast<const gui::TMetafile*>(&image) || RTFPicture->ScaleX != 100)) {
        const int32_t width =
            RTFPicture->DisplayWidth >= 1 ? RTFPicture->DisplayWidth : image.GetWidth();
        const int32_t height =
            RTFPicture->DisplayHeight >= 1 ? RTFPicture->DisplayHeight : image.GetHeight();
        picture.ImageWidth = ScaledSide(width, RTFPicture->ScaleX);
        picture.ImageHeight = ScaledSide(height, RTFPicture->ScaleY);
    }
    item->ParaNo = ParaStyleFor(Position);
    item->Hint = hint;
    if (options_.StoreImagesFileNames && !FileName.empty())
        item->SetExtraStrProperty(rpespImageFileName, FileName);
    item->ImportedFrom(rplfRTF);
    InsertItem({}, std::move(item), Position);
    Inserted = true;
}

// ---- sequences ----

void TRPRTFDocumentBuilder::NewSeq(TRPRTFPosition Position, const std::string& SeqName,
                                   TRPRTFSeqType Type, bool Reset, int32_t StartFrom) {
    Position = Effective(Position);
    std::string name = SeqName;
    // The note numbering names belong to notes.
    if (rtl::SameText(name, "@footnote@") || rtl::SameText(name, "@endnote@")) name.insert(0, "_");
    const int32_t styleNo = matcher_->ChooseTextStyle(*reader_, false, false, false);
    std::unique_ptr<TRPSeqItemInfo> seq = TRPSeqItemInfo::CreateWith(
        current_, name, static_cast<TRPSeqType>(Type), styleNo, StartFrom, Reset);
    seq->ParaNo = ParaStyleFor(Position);
    seq->ImportedFrom(rplfRTF);
    InsertItem({}, std::move(seq), Position);
}

} // namespace richtext
