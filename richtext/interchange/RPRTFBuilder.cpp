/*
 * Turns the events of an RTF reader into items of a rich text document. Read creates the reader,
 * Prepare hooks its events to this builder, and the parse then drives the handlers. Text gets a
 * style first, is converted to that style's encoding and goes through InsertItem, which settles
 * paragraph, line and page breaks. current_ is the document receiving items; a header or footer
 * pushes the previous one on stack_ and its end restores it. The handlers depend on reader_,
 * sheet_ and matcher_, so they work only while Read is running.
 */
#include "richtext/interchange/RPRTFBuilder.h"

#include "richtext/interchange/RPRTFBuilderTable.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"

#include <algorithm>
#include <cmath>

namespace richtext {

namespace {
// Index goes in as the insertion place and comes back as the index of the last item put into
// Document, or -1 when nothing reached it. The builder serves this one import only.
int32_t ImportRTF(TRPRTFReaderProperties& Options, rtl::TStream& Stream, TCustomRPData& Document,
                  int32_t& Index, bool Inserting, bool LinkedFiles) {
    TRPRTFDocumentBuilder builder(Options, Document, Index, Inserting);
    const int32_t code = builder.Read(Stream, LinkedFiles);
    Index = builder.GetLastInserted();
    return code;
}

// Twips in millimetres, as headers and footers keep their distances.
int32_t TwipsToMillimetres(int32_t Twips) {
    // An inch is 1440 twips or 25.4 mm, which gives the factor 127/7200. For example, 720 twips
    // give 12.7 and are stored as 13, so the result is exact only to the millimetre.
    return static_cast<int32_t>(std::lround(Twips * 127.0 / 7200.0));
}
} // namespace

std::string RPRTFFolderPath(const std::string& Folder) {
    // An empty folder stays empty, since adding a separator would turn relative names into names
    // under the root. Both kinds of slash count as an ending.
    if (Folder.empty() || Folder.back() == '/' || Folder.back() == '\\') return Folder;
    return Folder + '/';
}

void RPInstallRTFReader() {
    RPRTFImport = ImportRTF;
}

// Options and Target are kept by reference and must outlive the builder. The index is clamped to
// the document: with 5 items, 9 becomes 5 (append) and -1 becomes 0.
TRPRTFDocumentBuilder::TRPRTFDocumentBuilder(TRPRTFReaderProperties& Options, TCustomRPData& Target,
                                             int32_t Index, bool Inserting)
    : options_(Options), target_(Target), current_(&Target),
      index_(std::clamp(Index, 0, Target.GetItemCount())), inserting_(Inserting) {}

TRPRTFDocumentBuilder::~TRPRTFDocumentBuilder() {
    // Matters when an exception leaves Read before its own cleanup. Otherwise the stack is already
    // empty here.
    AbandonOpenDocuments();
}

int32_t TRPRTFDocumentBuilder::Read(rtl::TStream& Stream, bool LinkedFiles) {
    options_.Aborted = false;
    sheet_ = target_.GetRPStyle();
    // Styles are matched against the sheet, so without one nothing is read. The code is both
    // stored in the options and returned.
    if (!sheet_) return options_.ErrorCode = rtf_ec_Exception;
    TRPRTFReader reader;
    // Points at a local, so it is valid only until Read returns and is reset to null below.
    reader_ = &reader;
    Prepare(reader, LinkedFiles);
    int32_t code = reader.ReadFromStream(Stream);
    try {
        // A table the input left open was closed by the reader; a marker
        // still waiting for its paragraph gets the last formatting.
        UpdateMarker();
    } catch (const std::exception&) {
        // An error reported by the reader is kept; the exception sets the code only if reading had
        // succeeded.
        if (code == rtf_ec_OK) code = rtf_ec_Exception;
    }
    // Whatever stayed open (a note, tables at a read error) is left behind.
    AbandonOpenDocuments();
    reader_ = nullptr;
    return options_.ErrorCode = code;
}

void TRPRTFDocumentBuilder::Prepare(TRPRTFReader& Reader, bool LinkedFiles) {
    // Pixels per twip: at 96 pixels per inch k is 1/15, so 720 twips become 48 pixels.
    const double k = RPGetScreenPixelsPerInch() / 1440.0;
    matcher_ = std::make_unique<TRPRTFStyleMatcher>(*sheet_, k);
    matcher_->TextStyleMode = options_.TextStyleMode;
    matcher_->ParaStyleMode = options_.ParaStyleMode;
    matcher_->TextStyleNo = options_.GetTextStyleNo();
    matcher_->ParaStyleNo = options_.GetParaStyleNo();
    matcher_->UseHypertextStyles = options_.UseHypertextStyles;
    matcher_->OnAllowStyle = options_.OnAllowStyle;
    // Counted before parsing starts, so it covers only the list styles that were there before this
    // import.
    listStylesBefore_ = sheet_->GetListStyles().Count();

    Reader.PixelsPerInch = RPGetScreenPixelsPerInch();
    // The cast carries over the bare number, so both enumerations must keep their values in the
    // same order.
    Reader.ConvertHighlight = static_cast<TRPRTFHighlightConvert>(options_.ConvertHighlight);
    Reader.BasePath = RPRTFFolderPath(options_.BasePath);
    Reader.LinkedFilesAllowed = LinkedFiles;
    Reader.ExtractMetafileBitmaps = options_.ExtractMetafileBitmaps;
    Reader.DefCodePage = static_cast<uint32_t>(target_.GetDefaultCodePage());
    // Must agree with the test in AddTextItem, which makes tab items under the same condition.
    Reader.TabsAsRuns = sheet_->SpacesInTab == 0;

    Reader.OnUpdateMarker = [this](TRPRTFReader&) { UpdateMarker(); };
    // Content the options ignore gets no handler, so its events never reach the builder.
    if (!options_.IgnoreSequences)
        Reader.OnNewSeq = [this](TRPRTFReader&, TRPRTFPosition Position, const std::string& Name,
                                 TRPRTFSeqType Type, bool Reset, int32_t StartFrom) {
            NewSeq(Position, Name, Type, Reset, StartFrom);
        };
    if (!options_.IgnoreNotes)
        Reader.OnNote = [this](TRPRTFReader&, TRPRTFNoteEventType What, TRPRTFPosition Position) {
            Note(What, Position);
        };
    Reader.OnNewText = [this](TRPRTFReader&, const std::string& Text, TRPRTFPosition Position) {
        NewText(Text, Position);
    };
    if (options_.UnicodeMode != rpruNoUnicode)
        Reader.OnNewUnicodeText = [this](TRPRTFReader&, const std::u16string& Text,
                                         TRPRTFPosition Position) {
            NewUnicodeText(Text, Position);
        };
    if (!options_.IgnorePictures) {
        Reader.OnNewPicture =
            [this](TRPRTFReader&, TRPRTFPicture* Picture, std::unique_ptr<gui::TGraphic>& Graphic,
                   TRPRTFPosition Position, const std::string& FileName,
                   bool& Inserted) { NewPicture(Picture, Graphic, Position, FileName, Inserted); };
        Reader.OnImportPicture = [this](TRPRTFReader&, const std::string& Location,
                                        std::unique_ptr<gui::TGraphic>& Graphic, bool& Invalid) {
            // current_ is looked up when the event arrives, so a picture inside a header is loaded
            // by the header document.
            Graphic = current_->DoImportPicture(Location, 0, 0, Invalid);
        };
    }
    if (target_.HasProgressHandler())
        Reader.OnProgress = [this](TRPRTFReader&, TRPRTFProgressStage Stage, uint8_t Percent) {
            target_.DoProgress(rploLoading, static_cast<TRPProgressStage>(Stage), Percent);
        };
    // Only the document is remembered; InsertItem gives the break to the next item placed there.
    // Several breaks with no item between them therefore count as one.
    Reader.OnRequiredPageBreak = [this](TRPRTFReader&) { pendingBreak_ = current_; };
    Reader.OnEndParsing = [this](TRPRTFReader&) { EndParsing(); };
    if (!options_.IgnoreTables)
        Reader.OnTable = [this](TRPRTFReader&, TRPRTFTableEventKind What, bool& Processed) {
            Table(What, Processed);
        };
    if (options_.HeaderDocument || options_.FooterDocument) {
        // Cleared before reading, so that input without a header or footer leaves these documents
        // empty rather than with old content.
        if (options_.HeaderDocument) options_.HeaderDocument->Clear();
        if (options_.FooterDocument) options_.FooterDocument->Clear();
        Reader.OnHeaderFooter = [this](TRPRTFReader&, TRPRTFHeaderFooterType Kind, bool Starting,
                                       bool& Supported) {
            HeaderFooter(Kind, Starting, Supported);
        };
    }
    if (!options_.IgnoreBookmarks)
        Reader.OnBookmarkStart = [this](TRPRTFReader&, const std::string& Name) {
            pendingBookmark_ = Name;
        };
}

// ---- text ----

TRPRTFPosition TRPRTFDocumentBuilder::Effective(TRPRTFPosition Position) const {
    // Applying this twice changes nothing, which matters because AddTextItem and InsertItem both
    // call it.
    return options_.LineBreaksAsParagraphs && Position == rtf_ts_NewLine ? rtf_ts_NewPara
                                                                         : Position;
}

int32_t TRPRTFDocumentBuilder::CodePageOfFont() const {
    const TRPRTFFont* font = reader_->GetCurrentFont();
    const int32_t codePage = font ? RPCharsetToCodePage(font->Charset) : 0;
    // A missing font or a charset without a code page of its own (0) falls back to the reader's
    // current page.
    return codePage != 0 ? codePage : reader_->GetCodePage();
}

bool TRPRTFDocumentBuilder::StyleIsUnicode(int32_t StyleNo) const {
    const TFontInfos& styles = sheet_->GetTextStyles();
    // Numbers outside the style list count as not Unicode instead of being looked up.
    return StyleNo >= 0 && StyleNo < styles.Count() && styles.GetItem(StyleNo)->Unicode;
}

void TRPRTFDocumentBuilder::NewText(const std::string& Text, TRPRTFPosition Position) {
    if (options_.SkipHiddenText && reader_->GetState().CharProps.Hidden) return;
    AddTextItem(Text, false, Position);
}

void TRPRTFDocumentBuilder::NewUnicodeText(const std::u16string& Text, TRPRTFPosition Position) {
    if (options_.SkipHiddenText && reader_->GetState().CharProps.Hidden) return;
    // The UTF-16 text is packed into a byte string, so both kinds of text can share AddTextItem.
    AddTextItem(RPWideStringToRaw(Text), true, Position);
}

// Text: one-byte characters, or UTF-16 bytes when TextIsUnicode.
void TRPRTFDocumentBuilder::AddTextItem(const std::string& Text, bool TextIsUnicode,
                                        TRPRTFPosition Position) {
    Position = Effective(Position);
    std::string target, extras, hint;
    const bool link = ReadHyperlink(target, extras, hint);
    const bool wantUnicode = TextIsUnicode || options_.UnicodeMode == rpruOnlyUnicode;
    const std::string_view instruction = reader_->GetState().FieldInstruction.View();
    const bool hypertext = instruction.find("HYPERLINK") != std::string_view::npos;
    // The style is chosen before any conversion, because the matcher may answer a style whose
    // encoding differs from the one asked for; the stored text has to follow the style.
    const int32_t styleNo = matcher_->ChooseTextStyle(*reader_, wantUnicode, hypertext, false);
    const bool unicodeStyle = StyleIsUnicode(styleNo);
    // The explicit length 2 keeps the zero byte of the UTF-16 tab, which a plain literal
    // conversion would cut off.
    const bool isTab = TextIsUnicode ? Text == std::string("\t\0", 2) : Text == "\t";
    const int32_t paraStyle = ParaStyleFor(Position);

    if (sheet_->SpacesInTab == 0 && isTab) {
        auto tab = std::make_unique<TRPTabItemInfo>();
        tab->TextStyleNo = styleNo;
        tab->ParaNo = paraStyle;
        tab->ImportedFrom(rplfRTF);
        InsertItem({}, std::move(tab), Position);
        return;
    }
    std::string stored;
    // The text is converted only when its encoding differs from the style's. For example, the byte
    // E9 in code page 1252 with a Unicode style is stored as the bytes E9 00.
    if (unicodeStyle == TextIsUnicode)
        stored = Text;
    else if (TextIsUnicode)
        stored = reader_->WideToAnsi(RPRawToWideString(Text));
    else
        stored = RPAnsiToUnicode(CodePageOfFont(), Text);
    stored = current_->ReplaceTabs(stored, styleNo, unicodeStyle);

    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, current_);
    item->ImportedFrom(rplfRTF);
    item->StyleNo = styleNo;
    item->ParaNo = paraStyle;
    if (unicodeStyle) item->ItemOptions |= rpioUnicode;
    // LinkItem takes the text by reference, so it has to run before the text is moved into
    // InsertItem.
    if (link) LinkItem(*item, stored);
    InsertItem(std::move(stored), std::move(item), Position);
}

// Only a new paragraph asks the matcher. Other text takes the paragraph style of the item before
// it: the one before index_ in the target, the last one in other documents, or style 0 when there
// is none.
int32_t TRPRTFDocumentBuilder::ParaStyleFor(TRPRTFPosition Position) {
    if (Position == rtf_ts_NewPara) return matcher_->ChooseParaStyle(reader_->GetState().ParaProps);
    const int32_t before = current_ == &target_ ? index_ - 1 : current_->GetItemCount() - 1;
    return before >= 0 ? current_->GetItemPara(before) : 0;
}

// ---- placing items ----

int32_t TRPRTFDocumentBuilder::InsertItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item,
                                          TRPRTFPosition Position, bool Markers) {
    // The reference stays usable after the pointer is moved into the document, and the steps
    // following the insertion rely on it.
    TCustomRPItemInfo& item = *Item;
    Position = Effective(Position);
    const bool ownLine = item.GetBoolProperty(iqOccupiesLine);
    // When a marker was inserted it starts the paragraph, so this item continues on its line.
    // Marker items are excluded so that a marker never asks for one of its own.
    if (Position == rtf_ts_NewPara && Markers && item.StyleNo != rpsListMarker && !ownLine &&
        InsertMarker(item.ParaNo))
        Position = rtf_ts_ContinuePara;

    TCustomRPData& document = *current_;
    const bool intoTarget = &document == &target_;
    // Worked out after the marker step, since a marker inserted there moves the place for this
    // item.
    const int32_t at = intoTarget ? index_ : document.GetItemCount();
    // A page break takes effect at a paragraph: what follows it starts one.
    const bool pageBreak = pendingBreak_ == &document;
    if (pageBreak) {
        Position = rtf_ts_NewPara;
        pendingBreak_ = nullptr;
    }
    // With both flags clear the item starts a paragraph; the branches below set one again only
    // where joining is possible.
    item.ItemOptions &= ~(rpioSameAsPrev | rpioBR);
    // An item cannot continue a paragraph that is not there, nor share the
    // line of an item that fills its own.
    const bool canContinue =
        at > 0 && !ownLine && !document.GetItem(at - 1)->GetBoolProperty(iqOccupiesLine);
    // Items of one paragraph must share a paragraph style, so it is copied from the neighbour:
    // placed at 4 after an item with style 2, this one gets 2 whatever it came with.
    if (canContinue && Position == rtf_ts_ContinuePara) {
        item.SetContinuesPrevItem(true);
        item.ParaNo = document.GetItemPara(at - 1);
    } else if (canContinue && Position == rtf_ts_NewLine) {
        item.SetBR(true);
        item.ParaNo = document.GetItemPara(at - 1);
    }
    if (pageBreak) item.SetPageBreakBefore(true);
    document.InsertItemAt(at, std::move(Text), std::move(Item));
    if (intoTarget || &document == options_.HeaderDocument || &document == options_.FooterDocument)
        item.AfterLoading(rplfRTF);
    AttachBookmark(document, item, at);
    if (intoTarget) {
        // Only the target is filled at a moving place; other documents are appended to. Two items
        // read at index 3 leave lastInserted_ at 4 and index_ at 5.
        lastInserted_ = at;
        ++index_;
    }
    return at;
}

void TRPRTFDocumentBuilder::AttachBookmark(TCustomRPData& Document, TCustomRPItemInfo& Item,
                                           int32_t ItemNo) {
    // An item that already has a checkpoint keeps it, and the name goes on waiting for the next
    // item.
    if (pendingBookmark_.empty() || Item.Checkpoint) return;
    auto* checkpoint = new TRPCPInfo;
    checkpoint->Name = std::move(pendingBookmark_);
    // A moved-from string has no guaranteed content, and the emptiness test above depends on it
    // being empty.
    pendingBookmark_.clear();
    ++Document.CPCount;
    // Reading appends: a checkpoint after the last item is linked last
    // without renumbering the chain.
    if (ItemNo == Document.GetItemCount() - 1) {
        Document.LinkCheckpointAfterLast(*checkpoint, Item);
        return;
    }
    // Reached when items follow the new one, as when reading into the middle of the target; the
    // item number then tells where in the chain the checkpoint belongs.
    checkpoint->ItemInfo = &Item;
    Item.Checkpoint = checkpoint;
    Document.InsertCheckpoint(*checkpoint, ItemNo);
}

// ---- the document ----

void TRPRTFDocumentBuilder::AbandonOpenDocuments() {
    // Innermost first: an open table's rows are collected in a cell of the
    // table around it, and a note's text lives in the cell that holds it.
    while (!stack_.empty())
        stack_.pop_back();
    // current_ may have pointed into a document that went away with the stack, so it returns to
    // the target.
    current_ = &target_;
    // Null matches no waiting document, so everything still pending is dropped, even a page break
    // in the target.
    ForgetPendingIn(nullptr);
}

// Only addresses are compared and no document is accessed, because those that held the pending
// things may already be destroyed.
void TRPRTFDocumentBuilder::ForgetPendingIn(const TCustomRPData* Kept) {
    if (markerDocument_ != Kept) {
        markerDocument_ = nullptr;
        markerIndex_ = -1;
    }
    if (noteRefDocument_ != Kept) {
        noteRefDocument_ = nullptr;
        noteRefIndex_ = -1;
    }
    if (pendingBreak_ != Kept) pendingBreak_ = nullptr;
}

// The indexes stay unchanged, so the caller must have moved the items to the same positions: a
// marker at 2 in From has to be at 2 in To.
void TRPRTFDocumentBuilder::MovePendingTo(const TCustomRPData* From, TCustomRPData& To) {
    if (markerDocument_ == From) markerDocument_ = &To;
    if (noteRefDocument_ == From) noteRefDocument_ = &To;
    if (pendingBreak_ == From) pendingBreak_ = &To;
}

void TRPRTFDocumentBuilder::EndParsing() {
    // Reading into an existing document must not replace its page setup.
    if (inserting_ || !options_.ReadDocParameters) return;
    TRPDocParameters* params = target_.GetRootData()->GetDocParameters(true);
    if (!params) return;
    const TRPRTFDocProperties& doc = reader_->GetState().DocProps;
    params->PageWidth = params->TwipsToUnits(doc.PaperWidth);
    params->PageHeight = params->TwipsToUnits(doc.PaperHeight);
    params->LeftMargin = params->TwipsToUnits(doc.MarginLeft);
    params->RightMargin = params->TwipsToUnits(doc.MarginRight);
    params->TopMargin = params->TwipsToUnits(doc.MarginTop);
    params->BottomMargin = params->TwipsToUnits(doc.MarginBottom);
    params->ZoomPercent = doc.ViewScale;
    // A ViewZoom other than 0, 1 or 2 leaves the zoom mode as it was.
    if (doc.ViewZoom == 0) params->ZoomMode = rpzmCustom;
    if (doc.ViewZoom == 1) params->ZoomMode = rpzmFullPage;
    if (doc.ViewZoom == 2) params->ZoomMode = rpzmPageWidth;
    params->MirrorMargins = doc.MirrorMargins;
    params->Orientation = doc.Landscape ? poLandscape : poPortrait;
    const TRPRTFSectionProperties& section = reader_->GetState().SectProps;
    // A distance of zero or less keeps the value the parameters already have.
    if (section.HeaderY > 0) params->HeaderY = params->TwipsToUnits(section.HeaderY);
    if (section.FooterY > 0) params->FooterY = params->TwipsToUnits(section.FooterY);
}

void TRPRTFDocumentBuilder::HeaderFooter(TRPRTFHeaderFooterType Kind, bool Starting,
                                         bool& Supported) {
    TCustomRPData* document = Kind == rtf_hf_Header
                                  ? options_.HeaderDocument
                                  : (Kind == rtf_hf_Footer ? options_.FooterDocument : nullptr);
    // Other kinds, and those the caller gave no document for, leave Supported and the stack
    // untouched. Their end events stop here too, so they cannot close a header that is open.
    if (!document) return;
    if (!Starting) {
        EndHeaderFooter();
        return;
    }
    // Each start clears again, so a later header or footer of the same kind replaces the earlier
    // one.
    document->Clear();
    // The entry must be saved before current_ changes. Its flag marks where EndHeaderFooter stops
    // unwinding.
    stack_.push_back({current_, nullptr, true});
    current_ = document;
    Supported = true;
    const TRPRTFSectionProperties& section = reader_->GetState().SectProps;
    if (Kind == rtf_hf_Header)
        options_.HeaderY = TwipsToMillimetres(section.HeaderY);
    else
        options_.FooterY = TwipsToMillimetres(section.FooterY);
}

void TRPRTFDocumentBuilder::EndHeaderFooter() {
    const bool open = std::any_of(stack_.begin(), stack_.end(),
                                  [](const TSubDocument& Entry) { return Entry.HeaderFooter; });
    // Without an open entry the loop below would run past the bottom of the stack.
    if (!open) return;
    // What the header or footer left open ends with it: a table whose row
    // was never finished keeps its text there, and what follows goes back
    // to the document the header interrupted (a cell, say).
    while (!stack_.back().HeaderFooter) {
        if (stack_.back().Table) {
            // The loop goes on only if EndTable takes the table's entry off the stack.
            EndTable(true);
        } else {
            current_ = stack_.back().Saved;
            stack_.pop_back();
        }
    }
    // The saved document is read before the pop, which destroys the entry holding it.
    current_ = stack_.back().Saved;
    stack_.pop_back();
}

} // namespace richtext
