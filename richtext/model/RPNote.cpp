// Footnotes, endnotes and note references: the note's text as a
// sub-document, numbering from the style sheet, the per-page numbers of
// printing, and the RTF, HTML and RPF forms.
#include "richtext/model/RPNote.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPPrintServices.h"

namespace richtext {

namespace {
// Notes are sequence items that each own a sub-document with their text, and most document-wide
// operations are handled twice: once by the base item, then by NoteData. The number travels the
// other way: the note's label text is handed out by TRPNoteData::GetNoteText, and references
// inside the text fetch it from there. When the style sheet restarts footnotes on each page,
// printing replaces that number with one taken from the page. Saving to RPF nests a complete RPF
// document in the note's last line, and copying a note reuses the same route. The item kinds are
// registered here during static initialization.
[[maybe_unused]] const bool registered =
    (RPRegisterItemClass(rpsFootnote, TRPFootnoteItemInfo::StaticClass()),
     RPRegisterItemClass(rpsEndnote, TRPEndnoteItemInfo::StaticClass()),
     RPRegisterItemClass(rpsNoteReference, TRPNoteReferenceItemInfo::StaticClass()), true);

// Null data gives a null sheet, so a note that belongs to no document can still be asked for its
// numbering; callers have to test the result.
const TRPStyle* SheetOf(const TCustomRPData* data) {
    return data ? data->GetRPStyle() : nullptr;
}

bool FootnotesNumberedPerPage(const TCustomRPData* data) {
    const TRPStyle* style = SheetOf(data);
    return style && style->FootnotePageReset;
}

// The notes being read inside one another on this thread.
thread_local int32_t noteNesting = 0;
// Raises the thread's nesting count for the life of a scope. The destructor lowers it on every way
// out, early returns and exceptions included. Copying is deleted because a copy would lower the
// count a second time.
struct NestingGuard {
    NestingGuard() { ++noteNesting; }
    ~NestingGuard() { --noteNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};
} // namespace

// ---- the note's text ----

RTL_DEFINE_CLASS(TRPNoteData, TRPSubData);

// MainItem is the note that owns this text. A reference in the text reaches this method through
// its RPData and so gets the note's current label; the result is empty when the main item is not a
// label.
std::string TRPNoteData::GetNoteText() const {
    auto* label = dynamic_cast<const TRPLabelItemInfo*>(MainItem);
    return label ? label->Text : std::string();
}

// ---- notes ----

RTL_DEFINE_CLASS(TCustomRPNoteItemInfo, TRPSeqItemInfo);

// NoteData exists from construction on, which is why the methods below use it without a null test.
// It starts with this note as its main item and no main document; SetOwnerRPData supplies the
// document later.
TCustomRPNoteItemInfo::TCustomRPNoteItemInfo()
    : NoteData(std::make_unique<TRPNoteData>(this, nullptr)) {}

TCustomRPNoteItemInfo::~TCustomRPNoteItemInfo() = default;

// Keeps the sub-document's main document equal to the note's owner, null included.
void TCustomRPNoteItemInfo::SetOwnerRPData(TCustomRPData* AData) {
    TRPSeqItemInfo::SetOwnerRPData(AData);
    NoteData->SetMainDocument(AData);
}

// Items inside the note's text have to follow the note into the document, as a nested item would
// otherwise stay unattached. DetachFromDocument is the counterpart.
void TCustomRPNoteItemInfo::ReattachToDocument(int32_t ItemNo, TCustomRPData& AData) {
    TRPSeqItemInfo::ReattachToDocument(ItemNo, AData);
    NoteData->ReattachAllItems();
}

void TCustomRPNoteItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& AData,
                                               TRPUndoInfo* UndoInfo) {
    TRPSeqItemInfo::DetachFromDocument(ItemNo, AData, UndoInfo);
    NoteData->DetachAllItems(UndoInfo);
}

// Copies the text by saving the source to memory as RPF and loading it here, so the two notes
// share no items. A source that is not a note contributes base properties alone, and
// self-assignment skips the round trip.
void TCustomRPNoteItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    auto* source = dynamic_cast<const TCustomRPNoteItemInfo*>(&Source);
    if (source && source != this) {
        TRPMemoryStream copy;
        source->NoteData->SaveNoteRPF(copy, true);
        // Writing left the position at the end of the stream; without the rewind the load would
        // find nothing to read.
        copy.Seek(0, rtl::TSeekOrigin::soBeginning);
        NoteData->LoadNoteRPF(copy);
    }
    TRPSeqItemInfo::AssignProperties(Source);
}

// Styles used only inside the note's text must be flagged too, or they would be taken for unused.
// UpdateStyles has to cover the same text, so that its items follow the styles' new places.
void TCustomRPNoteItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPLabelItemInfo::FlagUsedStyles(Data);
    NoteData->FlagItemUsedStyles(Data);
}

void TCustomRPNoteItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPLabelItemInfo::UpdateStyles(Data);
    NoteData->UpdateItemStyles(Data);
}

int32_t TCustomRPNoteItemInfo::GetPositionInSeqList() {
    return RPData ? GetIndexInList(RPData->GetSeqList(false)) : -1;
}

// ---- RTF and HTML ----

void TCustomRPNoteItemInfo::FillRTFTables(TRPColorList& ColorList,
                                          TRPIntegerList& ListOverrideCount, TCustomRPData&) {
    // Collects the colours and list overrides of the note's text ahead of writing. SaveRTF
    // receives the colour list as const and can no longer add to it.
    NoteData->MakeRTFTables(ColorList, ListOverrideCount, false);
}

void TCustomRPNoteItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t,
                                    const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                                    TRPIntegerList& ListOverrideOffsets1,
                                    TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) {
    // Writes the automatic reference mark, then opens the group that line by line holds the text.
    // A footnote begins "\chftn{\footnote " and an endnote "\chftn{\footnote\ftnalt "; the final
    // space ends the control word so that the text cannot run into it.
    RPStreamWrite(Stream, "\\chftn{\\footnote" + GetRTFNoteTypeText());
    // The note's text as an embedded part: no header, no background, the
    // caller's tables; its paragraphs are not those of a table cell.
    TRPRTFSaveArgs args;
    args.CompleteDocument = false;
    args.ColorList = &ColorList;
    args.FontTable = &FontTable;
    args.ListOverrideOffsets1 = &ListOverrideOffsets1;
    args.ListOverrideOffsets2 = &ListOverrideOffsets2;
    args.TwipsPerPixel = TwipsPerPixel;
    NoteData->SaveRTFToStream(Stream, args);
    RPStreamWrite(Stream, "}");
}

void TCustomRPNoteItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo,
                                       const std::string& Path, const std::string& ImagesPrefix,
                                       int32_t& ImageCounter, gui::TColor CurrentFileColor,
                                       TRPSaveOptions SaveOptions, bool UseCSS,
                                       TRPHTMLBulletInfos& Bullets) {
    // The link wraps the ordinary sequence label. Its name is built from the note's place in the
    // sequence list, so the target has to be named while that list is unchanged.
    RPStreamWrite(Stream, "<a href=\"#" + RPEscapeHTMLAttr(GetHTMLAnchorName()) + "\">");
    TRPSeqItemInfo::SaveToHTML(Stream, AData, ItemNo, Path, ImagesPrefix, ImageCounter,
                               CurrentFileColor, SaveOptions, UseCSS, Bullets);
    RPStreamWrite(Stream, "</a>");
}

// ---- RPF ----

void TCustomRPNoteItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t,
                                    int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev) {
    const bool binary = AData.GetRPFOptions().Contains(rpfoSaveBinary);
    WriteRPFHeader(Stream, AData, GetRPFExtraPropertyCount() + 8, ParaNo, ForceSameAsPrev,
                   binary ? 2 : 0);
    SaveRPFLabelLines(Stream);
    RPFWriteLine(Stream, Reset ? "1" : "0");
    RPFWriteLine(Stream, rtl::IntToStr(StartFrom));
    // Line breaks are encoded to keep the name on one line; a raw break would shift the number of
    // each line after it.
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
    TRPMemoryStream body;
    // A note inside a note being copied is part of the copy.
    const auto* writer = dynamic_cast<const TRPSubData*>(&AData);
    // The cast gives null when the note is not being saved from a sub-document, and the flag is
    // then false. Otherwise the copy state of the enclosing text is passed down to each deeper
    // level.
    NoteData->SaveNoteRPF(body, writer && writer->IsSavingCopy());
    // Binary form stores the size first, so the body may contain line-break bytes. Text form needs
    // hexadecimal to fit the body on a single line.
    if (binary)
        RPFWriteStreamWithSize(body, Stream);
    else
        RPFWriteLine(Stream, RPFStreamToHex(body));
}

// Takes the record one line at a time; returning false reports a failed read. The body is tested
// for before the switch because its line number varies with the count of extra properties.
bool TCustomRPNoteItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo,
                                        int32_t LineCount, int32_t BodyMode, std::string& Name,
                                        bool& BinaryNext) {
    if (LineNo == LineCount - 1) {
        // The note's text: an RPF document of its own.
        NestingGuard nesting;
        // The count already includes this note: an outermost note sees 1, the eighth level sees 8
        // and is read, and the ninth is refused. The guard lowers the count on this return as
        // well.
        if (noteNesting > RPMaxNoteNesting) return false;
        TRPMemoryStream body;
        if (BodyMode == 2)
            body.Write(Line.data(), static_cast<int32_t>(Line.size()));
        else if (!RPFHexToStream(Line, body))
            return false;
        body.Seek(0, rtl::TSeekOrigin::soBeginning);
        int32_t index = 0;
        TRPFReadArgs args;
        args.KeepStyleMaps = true; // the maps of the read this note is part of
        TRPFReadResult result;
        return NoteData->ReadRPFAtIndex(body, index, args, result);
    }
    if (BodyMode == 2 && LineNo == LineCount - 2) BinaryNext = true;
    switch (LineNo) {
    case 0:
    case 1:
    case 2:
    case 3:
        return ReadRPFLabelLine(Line, LineNo);
    case 4:
        // Any text other than "0" counts as true.
        Reset = Line != "0";
        return true;
    case 5:
        return RPFReadIntegerLine(Line, StartFrom);
    case 6:
        ReadRPFNameLine(Line, AData, Name);
        return true;
    default:
        ReadRPFExtraProperty(Line);
        return true;
    }
}

// ---- footnotes ----

RTL_DEFINE_CLASS(TRPFootnoteItemInfo, TCustomRPNoteItemInfo);

// StyleNo must be the kind under which this class is registered above. The sequence name differs
// from that of endnotes, which keeps the two kinds apart in the shared list.
TRPFootnoteItemInfo::TRPFootnoteItemInfo() {
    StyleNo = rpsFootnote;
    SeqName = "@footnote@";
}

std::unique_ptr<TRPFootnoteItemInfo> TRPFootnoteItemInfo::CreateWith(TCustomRPData* AData,
                                                                     int32_t ATextStyleNo,
                                                                     int32_t AStartFrom,
                                                                     bool AReset) {
    return CreateNote<TRPFootnoteItemInfo>(AData, ATextStyleNo, AStartFrom, AReset);
}

// Looked up in the style sheet on each call, so a changed setting applies without touching the
// note. Without a sheet the numbering is decimal.
TRPSeqType TRPFootnoteItemInfo::GetNumberType() const {
    const TRPStyle* style = SheetOf(RPData);
    return style ? style->FootnoteNumbering : rpseqDecimal;
}

// The position counts all sequence items, not footnotes alone: a footnote preceded by one endnote
// is "footnote1", counting from 0.
std::string TRPFootnoteItemInfo::GetHTMLAnchorName() {
    return "footnote" + rtl::IntToStr(GetPositionInSeqList());
}

// The page's own number is not known while the document is laid out, so a fixed number reserves
// the width. A null AData falls back to the note's owner.
std::string TRPFootnoteItemInfo::GetTextForDocument(TCustomRPData* AData) {
    return FootnotesNumberedPerPage(AData ? AData : RPData) ? GetNumberText(4) : Text;
}

// Uses the page number when the draw item comes from CreatePrintingDrawItem under per-page
// numbering and its DocumentRef has been set. A null draw item, one of another class or an unset
// reference gives the document-wide Text.
std::string TRPFootnoteItemInfo::GetLabelText(TCustomRPData*, TRPDrawLineInfo* DrawItem) {
    auto* footnoteDrawItem = dynamic_cast<TRPFootnoteDrawItem*>(DrawItem);
    if (footnoteDrawItem && footnoteDrawItem->DocumentRef)
        return GetNumberText(footnoteDrawItem->DocumentRef->GetFootnoteNumberOnPage());
    return Text;
}

// The class of the draw item is what GetLabelText later tests, so this condition decides whether a
// per-page number can be shown at all.
std::unique_ptr<TRPDrawLineInfo>
TRPFootnoteItemInfo::CreatePrintingDrawItem(TCustomRPData* AData, const TRPScreenDeviceInfo& Sad) {
    if (FootnotesNumberedPerPage(AData ? AData : RPData))
        return std::make_unique<TRPFootnoteDrawItem>();
    return TCustomRPNoteItemInfo::CreatePrintingDrawItem(AData, Sad);
}

// ---- endnotes ----

RTL_DEFINE_CLASS(TRPEndnoteItemInfo, TCustomRPNoteItemInfo);

TRPEndnoteItemInfo::TRPEndnoteItemInfo() {
    StyleNo = rpsEndnote;
    SeqName = "@endnote@";
}

std::unique_ptr<TRPEndnoteItemInfo> TRPEndnoteItemInfo::CreateWith(TCustomRPData* AData,
                                                                   int32_t ATextStyleNo,
                                                                   int32_t AStartFrom,
                                                                   bool AReset) {
    return CreateNote<TRPEndnoteItemInfo>(AData, ATextStyleNo, AStartFrom, AReset);
}

// Follows the sheet's endnote setting, with lower-case Roman numerals when there is no sheet.
TRPSeqType TRPEndnoteItemInfo::GetNumberType() const {
    const TRPStyle* style = SheetOf(RPData);
    return style ? style->EndnoteNumbering : rpseqLowerRoman;
}

std::string TRPEndnoteItemInfo::GetHTMLAnchorName() {
    return "endnote" + rtl::IntToStr(GetPositionInSeqList());
}

// ---- note references ----

RTL_DEFINE_CLASS(TRPNoteReferenceItemInfo, TRPLabelItemInfo);

std::unique_ptr<TRPNoteReferenceItemInfo>
TRPNoteReferenceItemInfo::CreateWith(TCustomRPData* AData, int32_t ATextStyleNo) {
    auto reference = std::make_unique<TRPNoteReferenceItemInfo>();
    reference->Created(AData);
    reference->TextStyleNo = ATextStyleNo;
    return reference;
}

// The label text is fetched after the base step, since OwnerNoteText depends on RPData.
void TRPNoteReferenceItemInfo::Created(TCustomRPData* AData) {
    TRPLabelItemInfo::Created(AData);
    Text = OwnerNoteText();
}

// The virtual GetNoteText lets the containing data decide the answer; inside a note's text that is
// the note's label. A reference in no document gives an empty string.
std::string TRPNoteReferenceItemInfo::OwnerNoteText() const {
    return RPData ? RPData->GetNoteText() : std::string();
}

void TRPNoteReferenceItemInfo::AdjustToDocWidth(int32_t AWidth, TRPDrawLineInfo& DrawItem,
                                                int32_t& ADescent, int32_t& HShift,
                                                const TRPScreenDeviceInfo* Sad,
                                                TCustomRPData* AData, gui::TCanvas* Canvas,
                                                bool Printing, bool ForceItemLayout,
                                                bool ItemLayoutFlag) {
    // Text is a cached copy of the note's number. When the number goes from 9 to 10, clearing
    // Measured makes the base class measure again instead of keeping the narrower width; an
    // unchanged number keeps its measurement.
    const std::string noteText = OwnerNoteText();
    if (Text != noteText) {
        Text = noteText;
        Measured = false;
    }
    TRPLabelItemInfo::AdjustToDocWidth(AWidth, DrawItem, ADescent, HShift, Sad, AData, Canvas,
                                       Printing, ForceItemLayout, ItemLayoutFlag);
}

// On a footnote's printed page with per-page numbering, the footnote itself formats the page
// number, so the reference matches the mark in the main text. Other data, or a page without a
// footnote item, falls back to the owner's label.
std::string TRPNoteReferenceItemInfo::GetLabelText(TCustomRPData* AData, TRPDrawLineInfo*) {
    auto* page = dynamic_cast<TRPFootnotePtblRPData*>(AData);
    if (page && FootnotesNumberedPerPage(AData))
        if (TRPFootnoteItemInfo* footnote = page->GetFootnoteItem())
            return footnote->GetNumberText(page->GetFootnoteNumberOnPage());
    return OwnerNoteText();
}

void TRPNoteReferenceItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData,
                                          int32_t ItemNo, const std::string& Path,
                                          const std::string& ImagesPrefix, int32_t& ImageCounter,
                                          gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions,
                                          bool UseCSS, TRPHTMLBulletInfos& Bullets) {
    // Refreshed here because saving may happen without a layout since the number last changed.
    Text = OwnerNoteText();
    TRPLabelItemInfo::SaveToHTML(Stream, AData, ItemNo, Path, ImagesPrefix, ImageCounter,
                                 CurrentFileColor, SaveOptions, UseCSS, Bullets);
}

void TRPNoteReferenceItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData&, int32_t, int32_t,
                                       const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                                       TRPIntegerList&, double) {
    // Writes the automatic mark rather than the number, leaving the RTF reader to fill it in. The
    // space ends the control word.
    RPStreamWrite(Stream, "\\chftn ");
}

void TRPNoteReferenceItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t,
                                       int32_t ParaNo, const std::string& Name,
                                       bool ForceSameAsPrev) {
    // Four label lines and the name make 5. There is no body, hence mode 0, and extra properties
    // come last.
    WriteRPFHeader(Stream, AData, GetRPFExtraPropertyCount() + 5, ParaNo, ForceSameAsPrev, 0);
    SaveRPFLabelLines(Stream);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
}

bool TRPNoteReferenceItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* AData,
                                           int32_t LineNo, int32_t, int32_t, std::string& Name,
                                           bool&) {
    switch (LineNo) {
    case 0:
    case 1:
    case 2:
    case 3:
        return ReadRPFLabelLine(Line, LineNo);
    case 4:
        ReadRPFNameLine(Line, AData, Name);
        // Replaces whatever the label lines loaded, so a reference pasted into another note takes
        // that note's number.
        Text = OwnerNoteText();
        return true;
    default:
        ReadRPFExtraProperty(Line);
        return true;
    }
}

// ---- walking the notes ----

TCustomRPNoteItemInfo* RPGetNextNote(TCustomRPData& RPData, TCustomRPNoteItemInfo* Note,
                                     rtl::TPersistentClass NoteClass) {
    TRPSeqList* list = RPData.GetSeqList(false);
    if (!list) return nullptr;
    // Resumes just after the given note: place 2 continues at 3. A note that is not in the list
    // has index -1 and yields 0, which the next test tells apart from a walk starting without a
    // note. Removing the current note therefore ends a walk, so fetch the next one first.
    const int32_t first = Note ? Note->GetIndexInList(list) + 1 : 0;
    if (Note && first == 0) return nullptr; // a note outside the list has no next one
    for (int32_t i = first; i < list->Count(); ++i)
        if (list->GetItem(i)->InheritsFrom(NoteClass))
            return static_cast<TCustomRPNoteItemInfo*>(list->GetItem(i));
    return nullptr;
}

TRPFootnoteItemInfo* RPGetFirstFootnoteInData(TCustomRPData& RPData) {
    return RPGetNextFootnote(RPData, nullptr);
}

TRPFootnoteItemInfo* RPGetNextFootnote(TCustomRPData& RPData, TRPFootnoteItemInfo* Note) {
    // The cast is valid because RPGetNextNote returns items of the requested class or its
    // descendants, or null.
    return static_cast<TRPFootnoteItemInfo*>(
        RPGetNextNote(RPData, Note, TRPFootnoteItemInfo::StaticClass()));
}

TRPEndnoteItemInfo* RPGetFirstEndnoteInData(TCustomRPData& RPData) {
    return RPGetNextEndnote(RPData, nullptr);
}

// Passes over footnotes and other sequence items in the shared list, so the endnotes come out in
// list order.
TRPEndnoteItemInfo* RPGetNextEndnote(TCustomRPData& RPData, TRPEndnoteItemInfo* Note) {
    return static_cast<TRPEndnoteItemInfo*>(
        RPGetNextNote(RPData, Note, TRPEndnoteItemInfo::StaticClass()));
}

} // namespace richtext
