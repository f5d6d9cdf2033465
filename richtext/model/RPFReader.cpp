// The RPF reader: turns an RPF stream into items inserted at an index of a
// document, mapping the stream's styles onto the document's style sheet as
// the read modes say, applying the blocks a whole load takes (styles,
// background, layout, document properties and parameters) and recording
// warnings. The stream is untrusted: every count, length and style index is
// checked against what there is, bad data ends the read with False and
// keeps what was inserted before, and sub-documents nest only so deep.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include "platform/gui/Bitmap.h"

#include <algorithm>

namespace richtext {

namespace {

// Sub-documents (table cells, notes) read inside an item's record nest
// their reads; deeper nesting than this is refused as bad data. It admits
// the deepest document the model holds: the document itself, tables 32
// levels deep in cells and notes 8 deep in the innermost cell.
constexpr int kMaxNesting = 48;
// Counts the ReadRPFAtIndex calls now active on this thread, so loads on other threads do not use
// up each other's depth. The reader also takes the value 1 as the sign of an outermost read.
thread_local int readNesting = 0;

// The mode from the record header decides how body bytes are stored. In mode 2 the last line is a
// chunk with a 4-byte length before it, in mode 3 text lines are hexadecimal digits. Blocks treat
// every mode but 2 as hexadecimal.
constexpr int32_t kBodyBinary = 2;
constexpr int32_t kBodyHex = 3;
constexpr int32_t kLastBodyMode = 3;

// The subtype field of an rpsDocProperty header, which tells ReadBlockLine what the record's lines
// hold. Subtypes not listed here are accepted and their lines ignored.
constexpr int32_t kBlockTextStyles = 1;
constexpr int32_t kBlockParaStyles = 2;
constexpr int32_t kBlockLayout = 3;
constexpr int32_t kBlockListStyles = 4;
constexpr int32_t kBlockDocProperties = 5;
constexpr int32_t kBlockMarkers = 6;
constexpr int32_t kBlockDocParameters = 7;

// The bytes 29 20: U+2029, the end of a UTF-16 line.
bool IsUnicodeLineEnd(std::string_view data, size_t at) {
    // Reads two bytes, so the caller must make sure that at + 1 is still inside the data.
    return data[at] == '\x29' && data[at + 1] == '\x20';
}

// Tells a real index into the text styles from rpsDefStyleNo, which must not go through MapStyle:
// it names no entry of the stream's sheet and is resolved only when the item's effective style is
// asked for.
bool IsTextStyleNo(int32_t styleNo) {
    return styleNo >= 0 && styleNo != rpsDefStyleNo;
}

// The header of the record being read.
struct TRPFHeader {
    // The number as ReadStyleRef gave it, before MapStyle. The kind of record is decided by this
    // field, while Item->StyleNo holds the mapped index.
    int32_t StyleNo = 0;
    int32_t ParaNo = 0;
    int32_t BodyMode = 0;
    int32_t Subtype = 0;
    int32_t LineCount = 0;
    // While a line is being handled this is its zero-based number, because FinishLine raises it
    // only afterwards.
    int32_t LinesRead = 0;
    std::unique_ptr<TCustomRPItemInfo> Item; // the text template for text records
    int32_t BackStyle = bsNoBitmap;
    gui::TColor BackColor = gui::clNone;
    std::string BackClassName;
    bool RaiseEvent = false;
    bool Persistent = false;
    TRPTag Tag;
    std::string ItemName;
};

// Header expects the first line of a record, Lines hands body lines to ReadDataLine, and Skip only
// counts them so that the next header is found after a record nobody reads.
enum class TReadState { Header, Lines, Skip };

} // namespace

// A read of one stream into one document.
class TRPFReader {
public:
    TRPFReader(TCustomRPData& data, int32_t& index, const TRPFReadArgs& args,
               TRPFReadResult& result);
    // The whole read; answers whether it ended after a complete record.
    bool Run(std::string_view buffer);
    // Clean-up after the read, however it ended.
    void Finish(bool succeeded);

private:
    // ---- lines ----
    bool TakeLine(std::string_view& line);
    bool OnlyPaddingLeft() const;

    // ---- records ----
    bool ReadHeader(std::string_view line);
    bool ReadStyleRef(std::string_view& p, const TCustomRPInfos& styles, int32_t& no, bool& byName);
    bool MapStyle(int32_t& no, const TRPIntegerList* map, int32_t count, bool mapMayConvert);
    void StartRecord();
    bool ReadDataLine(std::string_view line);
    bool FinishLine();
    bool FinishRecord();

    // ---- items ----
    bool InsertTextLine(std::string_view line);
    bool InsertReadItem(std::unique_ptr<TCustomRPItemInfo> item, std::string text);
    bool ConvertText(TCustomRPItemInfo& item, std::string& text);
    void MapListNo(TRPMarkerItemInfo& marker);
    bool InsertItem(std::unique_ptr<TCustomRPItemInfo> item, std::string text);
    void AttachPendingCheckpoint(TCustomRPItemInfo& item);
    void LinkCheckpoint(TRPCPInfo& cp, TCustomRPItemInfo& item);
    void DisposePendingCheckpoint();
    void FixParaNumbers(int32_t itemNo);

    // ---- blocks ----
    bool ReadBlockLine(std::string_view line);
    bool ReadBlockBytes(std::string_view line, std::string& bytes) const;
    bool ReadStyleBlock(std::string_view line);
    void ReadBackgroundPicture(std::string_view line);

    void Warn(TRPFWarning warning) { warnings_.Include(warning); }
    bool ConvertUnknownStyles() const { return options_.Contains(rpfoConvUnknownStylesToZero); }
    // Document-wide blocks take effect only when a whole document is loaded and the option asks
    // for them. Otherwise their lines are still consumed, but change nothing.
    bool TakesBlock(TRPFOption option) const {
        return args_.WholeLoad && options_.Contains(option);
    }

    TCustomRPData& data_;
    // The caller's own variable: it moves on with each insertion and ends up behind the last
    // inserted item.
    int32_t& index_;
    const TRPFReadArgs& args_;
    TRPFReadResult& result_;
    TRPStyle& style_;
    TRPFOptions options_;
    bool tagsAreTexts_;
    // Belongs to the root document, so table cells and notes read inside this read map their
    // styles through the same tables.
    TRPFStyleMaps& maps_;
    TRPFWarnings warnings_;

    // Views a string local to ReadRPFAtIndex that is already gone when Finish runs, so Finish must
    // not read from it.
    std::string_view buffer_;
    size_t pos_ = 0;
    bool chunkNext_ = false;    // the next line is a binary chunk
    bool unicodeLines_ = false; // the record's lines are UTF-16 lines

    TReadState state_ = TReadState::Header;
    TRPFHeader header_;
    // Version 1.0 is assumed until a version record says otherwise. The version decides whether a
    // header has an options field (1.2 on) and whether tags may be quoted (1.3 on).
    int32_t major_ = 1;
    int32_t minor_ = 0;

    int32_t startIndex_;
    // The checkpoint after which the next one is linked, null when it becomes the first of the
    // document.
    TRPCPInfo* linkAfter_ = nullptr;
    // A checkpoint whose item has not been read yet. It is owned here until an item or the
    // document takes it over.
    std::unique_ptr<TRPCPInfo> pending_;
    bool pendingIsOwn_ = false; // the document's own pending checkpoint
    // Not owned: the document holds the item. Null means that this read has inserted nothing yet,
    // which decides about the first paragraph override, the editor's insertion and whether style
    // blocks are still allowed.
    TCustomRPItemInfo* lastInserted_ = nullptr;
};

// Dereferences the style sheet, so a document without one must be turned away before a reader is
// made, as ReadRPFAtIndex does.
TRPFReader::TRPFReader(TCustomRPData& data, int32_t& index, const TRPFReadArgs& args,
                       TRPFReadResult& result)
    : data_(data), index_(index), args_(args), result_(result), style_(*data.GetRPStyle()),
      options_(data.GetRPFOptions()), tagsAreTexts_(data.TagsArePChars()),
      maps_(*data.GetRPFStyleMaps()) {
    // Writes the corrected value back to the caller too: with 5 items an index of 9 becomes 5 and
    // -1 becomes 0.
    index_ = std::clamp(index_, 0, data_.GetItemCount());
    startIndex_ = index_;
    if (index_ == data_.GetItemCount()) {
        linkAfter_ = data_.LastCP;
        // A checkpoint left waiting at the end of the document belongs to the first item added
        // there. The reader takes ownership and clears the document's pointer, so that only one of
        // them owns it. Finish gives it back if no item came.
        if (!args_.EditingInsert && data_.NotAddedCP) {
            pending_.reset(data_.NotAddedCP);
            data_.NotAddedCP = nullptr;
            pendingIsOwn_ = true;
        }
    } else {
        linkAfter_ = data_.FindCheckpointBefore(index_);
    }
    // The warnings of sub-documents read inside this read add to its own.
    if (readNesting == 1) data_.SetRPFWarnings({});
    // The old properties go even if the options do not load new ones, so those of the previous
    // document do not stay behind.
    if (args_.WholeLoad)
        if (rtl::TStringList* properties = data_.GetDocProperties()) properties->Clear();
}

// ---- lines ----

bool TRPFReader::TakeLine(std::string_view& line) {
    const size_t size = buffer_.size();
    // The flag holds for one line only and is cleared before anything can fail. Since pos_ never
    // passes the end, size - pos_ cannot wrap.
    if (chunkNext_) {
        chunkNext_ = false;
        if (size - pos_ < 4) return false;
        // Little-endian, and each byte is made unsigned first so that values from 0x80 up do not
        // extend their sign. The bytes 05 01 00 00 give 5 + 256 = 261.
        const uint32_t length =
            static_cast<uint32_t>(static_cast<uint8_t>(buffer_[pos_])) |
            static_cast<uint32_t>(static_cast<uint8_t>(buffer_[pos_ + 1])) << 8 |
            static_cast<uint32_t>(static_cast<uint8_t>(buffer_[pos_ + 2])) << 16 |
            static_cast<uint32_t>(static_cast<uint8_t>(buffer_[pos_ + 3])) << 24;
        // The length is compared with what is left instead of being added to pos_, so a huge value
        // cannot overflow the sum.
        if (length > size - pos_ - 4) return false;
        line = buffer_.substr(pos_ + 4, length);
        pos_ += 4 + length;
        return true;
    }
    if (unicodeLines_ && state_ != TReadState::Header) {
        for (size_t at = pos_; at + 1 < size; at += 2)
            if (IsUnicodeLineEnd(buffer_, at)) {
                line = buffer_.substr(pos_, at - pos_);
                pos_ = at + 2;
                return true;
            }
        // Unlike a one-byte line, a UTF-16 line must have its terminator: without one the data was
        // cut off.
        return false;
    }
    // The end of the data also ends a line, so the last one needs no CR LF.
    size_t end = pos_;
    while (end < size && buffer_[end] != '\r' && buffer_[end] != '\n' && buffer_[end] != '\0')
        ++end;
    line = buffer_.substr(pos_, end - pos_);
    pos_ = end;
    // At most one NUL, one CR and one LF are taken, in that order, as a single line end. CR LF
    // therefore ends one line, while two CR LF pairs leave an empty line between them, which
    // counts towards the record's lines.
    if (pos_ < size && buffer_[pos_] == '\0') ++pos_;
    if (pos_ < size && buffer_[pos_] == '\r') ++pos_;
    if (pos_ < size && buffer_[pos_] == '\n') ++pos_;
    return true;
}

// Data that ends in NUL bytes (as on the clipboard) ends there.
bool TRPFReader::OnlyPaddingLeft() const {
    // Asked only between records. Inside a record a NUL is just a line end and must still be
    // counted.
    return std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.end(),
                       [](char c) { return c == '\0'; });
}

// Each round takes one line and the state decides who gets it. Data that simply stops gives False
// with Aborted unset, while refused data also sets Aborted, so the caller can tell the two apart.
bool TRPFReader::Run(std::string_view buffer) {
    buffer_ = buffer;
    while (pos_ < buffer_.size()) {
        if (state_ == TReadState::Header && OnlyPaddingLeft()) break;
        std::string_view line;
        if (!TakeLine(line)) return false; // the data ends inside a record
        bool read = true;
        switch (state_) {
        case TReadState::Header:
            read = ReadHeader(line);
            if (read) StartRecord();
            // A record without lines has no FinishLine call to complete it, so it is finished
            // here. This is how an item stored entirely in its header gets inserted.
            if (read && header_.LineCount == 0) read = FinishRecord();
            break;
        case TReadState::Lines:
            read = ReadDataLine(line) && FinishLine();
            break;
        case TReadState::Skip:
            read = FinishLine();
            break;
        }
        if (!read) {
            result_.Aborted = true;
            return false;
        }
    }
    // False when a record is still open: a header that announces 3 lines followed by only 2 leaves
    // the state at Lines or Skip.
    return state_ == TReadState::Header;
}

// ---- headers ----

// A style by number, or by quoted name among the sheet's styles: a name
// names a style of the document's own sheet, so it is not mapped again; an
// unknown name is style 0 with the warning.
bool TRPFReader::ReadStyleRef(std::string_view& p, const TCustomRPInfos& styles, int32_t& no,
                              bool& byName) {
    byName = false;
    // A failed integer read leaves the cursor in place, so the quoted form is tried on the same
    // characters.
    if (RPFReadInteger(p, no)) return true;
    std::string name;
    if (!RPFReadQuoted(p, name)) return false;
    byName = true;
    // When several styles share the name, the first one wins.
    for (no = 0; no < styles.Count(); ++no)
        if (styles.GetInfo(no)->StyleName == name) return true;
    // The loop has left the number at Count(), which is no valid index. Unlike MapStyle, this
    // falls back to 0 without asking the option.
    no = 0;
    Warn(rpfwConvUnknownStyles);
    return true;
}

// A style index of the stream through its map, then checked against the
// sheet: outside either it is 0 with the option, else the read fails.
bool TRPFReader::MapStyle(int32_t& no, const TRPIntegerList* map, int32_t count,
                          bool mapMayConvert) {
    // With a map of 4, 0, 2 the stream's style 0 becomes 4 and style 2 stays 2, while 3 lies
    // outside the map. The replacement 0 is already an index of the document's sheet and is not
    // mapped again.
    if (map) {
        if (no < 0 || no >= map->Count()) {
            Warn(rpfwConvUnknownStyles);
            // Paragraph styles pass False for mapMayConvert, so an index outside their map ends
            // the read even with the option set.
            if (!mapMayConvert || !ConvertUnknownStyles()) return false;
            no = 0;
        } else {
            no = map->GetItem(no);
        }
    }
    // Checks the result whether or not there was a map, so a map entry that points beyond the
    // sheet is caught as well. The warning is set before failing and still reaches the document
    // through Finish.
    if (no < 0 || no >= count) {
        Warn(rpfwConvUnknownStyles);
        if (!ConvertUnknownStyles()) return false;
        no = 0;
    }
    return true;
}

// Fields are read strictly in stream order: style, line count, paragraph, options, body mode, tag,
// then those of the record's kind. A field must be consumed even when its value is not needed, or
// the following ones would be misread.
bool TRPFReader::ReadHeader(std::string_view p) {
    header_ = TRPFHeader();
    int32_t styleNo, paraNo;
    bool styleByName, paraByName;
    if (!ReadStyleRef(p, style_.GetTextStyles(), styleNo, styleByName)) return false;
    header_.StyleNo = styleNo;
    // A version record has only these two numbers. LineCount stays 0 from the reset above, so the
    // record ends with its header.
    if (styleNo == rpsVersionInfo) return RPFReadInteger(p, major_) && RPFReadInteger(p, minor_);
    // A negative count has to be refused because FinishLine waits for LinesRead to equal it, which
    // would not happen.
    if (!RPFReadInteger(p, header_.LineCount) || header_.LineCount < 0) return false;
    if (!ReadStyleRef(p, style_.GetParaStyles(), paraNo, paraByName)) return false;
    header_.ParaNo = paraNo;

    // These three kinds create no item. Their lines are handled by the reader itself in
    // ReadDataLine.
    const bool ownLines =
        styleNo == rpsDocProperty || styleNo == rpsBack || styleNo == rpsCheckpoint;
    if (!ownLines) {
        // The result is null for a kind that is not known. The header is then still checked and
        // its lines are skipped, so the read can go on behind the record.
        header_.Item = styleNo >= 0 ? RPCreateItemOfClass(RPTextItemClass, &data_)
                                    : RPCreateItemByStyleNo(&data_, styleNo);
        if (header_.Item) {
            header_.Item->StyleNo = styleNo;
            header_.Item->ImportedFrom(rplfRPF);
        }
    }
    TCustomRPItemInfo* item = header_.Item.get();
    // Options are stored from version 1.2 on.
    if (std::pair(major_, minor_) >= std::pair(1, 2)) {
        // Only the bits of rpioStored are taken over; other bits in the stream must not switch on
        // states that exist only in memory.
        int32_t options;
        if (!RPFReadInteger(p, options)) return false;
        if (item) item->ItemOptions = static_cast<uint8_t>(options & rpioStored);
    }
    if (!RPFReadInteger(p, header_.BodyMode) || header_.BodyMode < 0 ||
        header_.BodyMode > kLastBodyMode)
        return false;
    const bool quotesAllowed = tagsAreTexts_ && std::pair(major_, minor_) >= std::pair(1, 3);
    TRPTag tag;
    if (!RPFReadTag(p, tagsAreTexts_, quotesAllowed, tag)) return false;
    if (item) item->Tag = tag;
    header_.Tag = std::move(tag);

    if (styleNo == rpsDocProperty) {
        if (!RPFReadInteger(p, header_.Subtype)) return false;
        // Done at the header and not at the first line, so that a block with no lines also clears
        // the old parameters.
        if (header_.Subtype == kBlockDocParameters && TakesBlock(rpfoLoadDocProperties))
            if (TRPDocParameters* parameters = data_.GetDocParameters(false)) parameters->Reset();
    }
    // A style given by name is already an index of the document's sheet, and mapping it would pick
    // a different style.
    if (IsTextStyleNo(styleNo) && !styleByName) {
        if (!MapStyle(styleNo, maps_.TextStyles.get(), style_.GetTextStyles().Count(), true))
            return false;
        if (item) item->StyleNo = styleNo;
    }
    // -1 continues the paragraph before; no other negative index names one.
    if (item && paraNo != -1 && !paraByName) {
        // Passing False makes a paragraph index outside the map an error. Without a map, an index
        // such as -2 becomes 0 or fails, depending on the option.
        if (!MapStyle(paraNo, maps_.ParaStyles.get(), style_.GetParaStyles().Count(), false))
            return false;
    }
    if (item) item->ParaNo = paraNo;

    if (styleNo == rpsBack) {
        int32_t backColor;
        // The range is checked before the number is cast to TBackgroundStyle below, so no value
        // outside the enumeration gets into the background.
        if (!RPFReadInteger(p, header_.BackStyle) || !RPFReadInteger(p, backColor) ||
            header_.BackStyle < bsNoBitmap || header_.BackStyle > bsBottomRight)
            return false;
        header_.BackColor = static_cast<gui::TColor>(backColor);
        if (TakesBlock(rpfoLoadBack)) {
            result_.Color = header_.BackColor;
            if (args_.Background) {
                args_.Background->Style = static_cast<TBackgroundStyle>(header_.BackStyle);
                // Starts with an empty picture, so a record without a picture, or with one that
                // cannot be read, does not keep the previous image.
                args_.Background->SetImage(std::make_unique<gui::TBitmap>());
            }
        }
        return true;
    }
    if (styleNo == rpsCheckpoint) {
        // Both flags are 0 when the line ends before them.
        int32_t raiseEvent = 0, persistent = 0;
        if (!p.empty() && !RPFReadInteger(p, raiseEvent)) return false;
        if (!p.empty() && !RPFReadInteger(p, persistent)) return false;
        header_.RaiseEvent = raiseEvent != 0;
        header_.Persistent = persistent != 0;
        return true;
    }
    // The item reads the rest of the header line itself. For an unknown kind the rest is ignored.
    return !item || item->ReadRPFHeaderFields(p, &data_);
}

void TRPFReader::StartRecord() {
    header_.LinesRead = 0;
    chunkNext_ = unicodeLines_ = false;
    if (header_.StyleNo == rpsVersionInfo) {
        header_.LineCount = 0;
        return;
    }
    const TCustomRPItemInfo* item = header_.Item.get();
    const int32_t styleNo = header_.StyleNo;
    const bool ownLines =
        styleNo == rpsDocProperty || styleNo == rpsBack || styleNo == rpsCheckpoint;
    // An item that does not ask for its body lines goes to Skip, yet it is still inserted when the
    // record ends.
    if (ownLines || (item && item->GetBoolProperty(iqReadsBodyLines))) {
        state_ = TReadState::Lines;
        // Hexadecimal text is written as digits with CR LF even when it encodes UTF-16, so only
        // raw Unicode text uses the U+2029 line ends.
        unicodeLines_ = styleNo >= 0 && item && RPIsUnicodeText(item->ItemOptions) &&
                        header_.BodyMode != kBodyHex;
    } else {
        state_ = TReadState::Skip;
    }
    // The last line of a binary record is a chunk.
    chunkNext_ = header_.BodyMode == kBodyBinary && header_.LineCount == 1;
    if (header_.LineCount == 0) state_ = TReadState::Header;
}

bool TRPFReader::FinishLine() {
    ++header_.LinesRead;
    if (header_.LinesRead == header_.LineCount) return FinishRecord();
    // With 3 lines the flag is set after the second, so the third is taken by its length. A record
    // of one line was dealt with in StartRecord.
    if (header_.BodyMode == kBodyBinary && header_.LinesRead == header_.LineCount - 1)
        chunkNext_ = true;
    return true;
}

bool TRPFReader::FinishRecord() {
    state_ = TReadState::Header;
    chunkNext_ = unicodeLines_ = false;
    const int32_t styleNo = header_.StyleNo;
    // Text lines were inserted one by one as they came, and the other kinds listed here leave no
    // item, so there is nothing to insert at the end.
    if (styleNo >= 0 || styleNo == rpsVersionInfo || styleNo == rpsDocProperty ||
        styleNo == rpsBack || styleNo == rpsCheckpoint) {
        header_.Item.reset(); // a text record's template
        return true;
    }
    if (!header_.Item) {
        // Otherwise the checkpoint that belonged to the unknown item would be attached to whatever
        // item comes next.
        DisposePendingCheckpoint(); // an item kind this engine does not know
        return true;
    }
    return InsertReadItem(std::move(header_.Item), std::move(header_.ItemName));
}

bool TRPFReader::ReadDataLine(std::string_view line) {
    const int32_t lineNo = header_.LinesRead;
    switch (header_.StyleNo) {
    case rpsDocProperty:
        return ReadBlockLine(line);
    case rpsBack:
        if (lineNo == 0)
            header_.BackClassName = line;
        else if (lineNo == 1)
            ReadBackgroundPicture(line);
        return true;
    case rpsCheckpoint:
        // A second checkpoint before the next item is ignored.
        if (lineNo == 0 && !pending_) {
            pending_ = std::make_unique<TRPCPInfo>();
            pending_->Name = RPFDecodeLineBreaks(line);
            pending_->Tag = header_.Tag;
            pending_->RaiseEvent = header_.RaiseEvent;
            pending_->Persistent = header_.Persistent;
            pendingIsOwn_ = false;
        }
        return true;
    default:
        break;
    }
    // Every line of a text record becomes an item of its own, so a record with 3 lines inserts 3
    // items.
    if (header_.StyleNo >= 0) return InsertTextLine(line);
    bool binaryNext = false;
    // Item cannot be null here: a negative style reaches the Lines state only with an item that
    // reads body lines.
    if (!header_.Item->ReadRPFLine(line, &data_, lineNo, header_.LineCount, header_.BodyMode,
                                   header_.ItemName, binaryNext))
        return false;
    // An item may ask for a chunk before its last line. FinishLine can add the flag but does not
    // take it away, and FinishRecord clears it when no line follows.
    chunkNext_ = chunkNext_ || binaryNext;
    return true;
}

// ---- items ----

bool TRPFReader::InsertTextLine(std::string_view line) {
    std::string text;
    if (header_.BodyMode != kBodyHex)
        text = line;
    else if (!RPFHexToBytes(line, text))
        return false;
    const TCustomRPItemInfo& source = *header_.Item;
    // An editing insert leaves out text in a style protected against RPF insertion. Only the line
    // is dropped and the read goes on.
    if (args_.EditingInsert) {
        // Resolving the style needs a paragraph. Text that continues one (-1) uses that of the
        // item before the insertion point, or 0 at the start of the document.
        const int32_t styleNo =
            data_.ResolveStyleNo(source.StyleNo, source.ParaNo >= 0 ? source.ParaNo
                                                 : index_ > 0 ? data_.GetItem(index_ - 1)->ParaNo
                                                              : 0);
        if (style_.GetTextStyles().GetItem(styleNo)->Protection.Contains(rpprRPFInsertProtect))
            return true;
    }
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, &data_);
    item->ImportedFrom(rplfRPF);
    item->AssignProperties(source);
    item->StyleNo = source.StyleNo;
    item->Tag = source.Tag;
    return InsertReadItem(std::move(item), std::move(text));
}

// Makes the bytes agree with the Unicode setting of the style the item will really have. The bytes
// and the rpioUnicode bit must change together, since the bit tells everyone else how to read the
// text.
bool TRPFReader::ConvertText(TCustomRPItemInfo& item, std::string& text) {
    const int32_t styleNo = data_.GetEffectiveStyle(item);
    const bool styleUnicode = style_.GetTextStyles().GetItem(styleNo)->Unicode;
    const bool unicode = RPIsUnicodeText(item.ItemOptions);
    // UTF-16 takes two bytes per unit, so an odd length is damaged data and ends the read.
    if (unicode && text.size() % 2 != 0) return false;
    if (unicode && !styleUnicode) {
        text = RPUnicodeToAnsi(data_.GetStyleCodePage(styleNo), text);
        item.ItemOptions &= ~rpioUnicode;
        Warn(rpfwConvFromUnicode);
    } else if (!unicode && styleUnicode) {
        text = RPAnsiToUnicode(data_.GetStyleCodePage(styleNo), text);
        item.ItemOptions |= rpioUnicode;
        Warn(rpfwConvToUnicode);
    }
    return true;
}

// Never fails, unlike MapStyle: with a map that holds only the entry 5, list 0 becomes 5 and list
// 1 becomes 0 with the warning. It also serves the marker list of ReadBlockLine.
void TRPFReader::MapListNo(TRPMarkerItemInfo& marker) {
    if (marker.ListNo < 0) return; // a marker that shows nothing
    if (const TRPIntegerList* map = maps_.ListStyles.get()) {
        if (marker.ListNo < map->Count()) {
            marker.ListNo = map->GetItem(marker.ListNo);
        } else {
            Warn(rpfwConvUnknownStyles);
            marker.ListNo = 0;
        }
    }
    const int32_t lists = style_.GetListStyles().Count();
    if (marker.ListNo >= lists) {
        Warn(rpfwConvUnknownStyles);
        // Without any list styles even 0 would be out of range, so the marker gets -1 and shows
        // nothing.
        marker.ListNo = lists > 0 ? 0 : -1;
    }
}

// True means that the read may go on, also when the item was dropped. Only False ends the read.
bool TRPFReader::InsertReadItem(std::unique_ptr<TCustomRPItemInfo> item, std::string text) {
    const bool isText = item->StyleNo >= 0;
    if (!isText) {
        // Some items other than text carry a text style as well, and its number comes from the
        // stream and needs the same mapping.
        int32_t associated = item->GetAssociatedTextStyleNo();
        if (IsTextStyleNo(associated)) {
            if (!MapStyle(associated, maps_.TextStyles.get(), style_.GetTextStyles().Count(), true))
                return true; // dropped; the read goes on
            item->SetAssociatedTextStyleNo(associated);
        }
        if (!item->GetBoolProperty(iqValid)) return true;
    }
    // Applied before -1 is resolved, so an override of -1 is handled just like one from the
    // stream.
    if (lastInserted_ == nullptr && args_.FirstParaOverride) item->ParaNo = args_.FirstParaNo;
    if (item->ParaNo == -1) {
        // Continuing works only behind an item that leaves room on its line. At the start of the
        // document, or behind an item that fills its line, the item starts paragraph 0 instead.
        if (index_ > 0 && !data_.GetItem(index_ - 1)->GetBoolProperty(iqOccupiesLine)) {
            item->SetContinuesPrevItem(true);
            item->ParaNo = data_.GetItem(index_ - 1)->ParaNo;
        } else {
            item->ItemOptions &= ~rpioSameAsPrev;
            item->ParaNo = 0;
        }
    }
    // Options read as the setters would leave them: continuing a line
    // excludes the breaks before it, a page break a line break; an item
    // that fills its line neither continues nor breaks a line, and nothing
    // continues it.
    uint8_t& options = item->ItemOptions;
    if (options & rpioSameAsPrev)
        options &= ~(rpioPageBreakBefore | rpioBR);
    else if (options & rpioPageBreakBefore)
        options &= ~rpioBR;
    if (item->GetBoolProperty(iqOccupiesLine)) options &= ~(rpioSameAsPrev | rpioBR);
    if (index_ > 0 && data_.GetItem(index_ - 1)->GetBoolProperty(iqOccupiesLine))
        options &= ~rpioSameAsPrev;
    item->UpdatePaletteInfo(data_.GetDoInPaletteMode(), false, data_.GetPaletteHandle(),
                            data_.GetLogicalPalette());
    // Has to follow the paragraph handling above, because the effective style may depend on the
    // item's final paragraph.
    if (isText && !ConvertText(*item, text)) return false;
    auto* marker = dynamic_cast<TRPMarkerItemInfo*>(item.get());
    // The number before mapping is kept as the key for correcting the map entry below.
    const int32_t streamListNo = marker ? marker->ListNo : -1;
    if (marker) MapListNo(*marker);
    const int32_t mappedListNo = marker ? marker->ListNo : -1;
    // Must come before the insertion, which moves the item away. In an editing insert the editor
    // needs to find the checkpoint on the item.
    AttachPendingCheckpoint(*item);
    TCustomRPItemInfo* inserted = item.get();
    if (!InsertItem(std::move(item), std::move(text))) return false;
    lastInserted_ = inserted;
    // The editor may have put the marker into another list.
    if (marker && marker->ListNo != mappedListNo && maps_.ListStyles && streamListNo >= 0 &&
        streamListNo < maps_.ListStyles->Count())
        maps_.ListStyles->SetItem(streamListNo, marker->ListNo);
    // Both insertions leave the index right after the item.
    data_.ControlAction(rpcaAfterRPFLoad, index_ - 1, *inserted);
    // While LoadRPFWithSize is running, this call is left out.
    if (!(data_.State & rpstLoadingRPFWithSize)) inserted->AfterLoading(rplfRPF);
    return true;
}

bool TRPFReader::InsertItem(std::unique_ptr<TCustomRPItemInfo> item, std::string text) {
    // Only the first item of an editing insert goes through the editor, which updates the index
    // and the number of added items itself. Those after it are inserted directly at the index it
    // left.
    if (lastInserted_ == nullptr && args_.EditingInsert)
        if (auto* editor = dynamic_cast<IRPEditorData*>(&data_)) {
            // Worked out before the item is moved into the call, since it can no longer be read
            // afterwards.
            const int32_t paraNo = item->GetContinuesPrevItem() ? -1 : item->ParaNo;
            return editor->InsertLoadedItem(std::move(item), std::move(text), paraNo, index_,
                                            result_.ItemsAdded);
        }
    data_.InsertItemAt(index_, std::move(text), std::move(item));
    ++index_;
    ++result_.ItemsAdded;
    return true;
}

// Puts the checkpoint into the document's doubly linked list behind linkAfter_. At either end
// FirstCP or LastCP is updated instead of a neighbour, and in an empty list both are. The caller
// is responsible for CPCount.
void TRPFReader::LinkCheckpoint(TRPCPInfo& cp, TCustomRPItemInfo& item) {
    cp.Prev = linkAfter_;
    cp.Next = linkAfter_ ? linkAfter_->Next : data_.FirstCP;
    if (cp.Next)
        cp.Next->Prev = &cp;
    else
        data_.LastCP = &cp;
    if (linkAfter_)
        linkAfter_->Next = &cp;
    else
        data_.FirstCP = &cp;
    // The next checkpoint goes behind this one, which keeps the list in the order of the items.
    linkAfter_ = &cp;
    cp.ItemInfo = &item;
    item.Checkpoint = &cp;
}

void TRPFReader::AttachPendingCheckpoint(TCustomRPItemInfo& item) {
    if (!pending_) return;
    if (args_.EditingInsert) {
        // The item carries it; the editor links it when it inserts the item.
        item.Checkpoint = pending_.release();
        return;
    }
    // The document's own pending checkpoint is counted already.
    if (!pendingIsOwn_) ++data_.CPCount;
    LinkCheckpoint(*pending_.release(), item);
    pendingIsOwn_ = false;
}

void TRPFReader::DisposePendingCheckpoint() {
    if (!pending_) return;
    // Only the document's own checkpoint was in CPCount; one from the stream is counted when it is
    // linked or handed over.
    if (pendingIsOwn_) --data_.CPCount;
    pending_.reset();
    pendingIsOwn_ = false;
}

// From the first item of the paragraph of ItemNo, every item that
// continues the paragraph takes its number.
void TRPFReader::FixParaNumbers(int32_t itemNo) {
    const int32_t count = data_.GetItemCount();
    if (count == 0) return;
    // The clamp is needed because Finish passes the index behind the last item, which may equal
    // the count.
    const int32_t first = data_.GetFirstParaItem(std::clamp(itemNo, 0, count - 1));
    const int32_t paraNo = data_.GetItem(first)->ParaNo;
    // If new items of paragraph style 2 end in front of old text that continues their line with
    // style 7, the old text gets 2 as well, up to the next paragraph start.
    for (int32_t i = first + 1; i < count && !data_.IsParaStart(i); ++i)
        data_.GetItem(i)->ParaNo = paraNo;
}

// ---- blocks ----

bool TRPFReader::ReadBlockBytes(std::string_view line, std::string& bytes) const {
    if (header_.BodyMode == kBodyBinary) {
        bytes.assign(line);
        return true;
    }
    return RPFHexToBytes(line, bytes);
}

bool TRPFReader::ReadStyleBlock(std::string_view line) {
    const int32_t subtype = header_.Subtype;
    // List styles have no mode of their own and follow the paragraph styles' mode.
    const TRPFReaderStyleMode mode = subtype == kBlockTextStyles ? data_.GetRPFTextStylesReadMode()
                                                                 : data_.GetRPFParaStylesReadMode();
    // No map is made, so the stream's indexes are used directly against the document's sheet.
    if (mode == rpf_sIgnore) return true;
    // Styles come before the items that use them: a block after items
    // would change the styles those were read and checked with.
    if (lastInserted_) return false;
    std::string bytes;
    if (!ReadBlockBytes(line, bytes)) return false;
    rtl::TMemoryStream stream(std::move(bytes));

    std::unique_ptr<TCustomRPInfos> read;
    TCustomRPInfos* sheetStyles;
    std::unique_ptr<TRPIntegerList>* map;
    if (subtype == kBlockTextStyles) {
        read = std::make_unique<TFontInfos>(style_.GetTextStyleClass(), &style_);
        sheetStyles = &style_.GetTextStyles();
        map = &maps_.TextStyles;
    } else if (subtype == kBlockParaStyles) {
        read = std::make_unique<TParaInfos>(style_.GetParaStyleClass(), &style_);
        sheetStyles = &style_.GetParaStyles();
        map = &maps_.ParaStyles;
    } else {
        auto lists = std::make_unique<TRPListInfos>(style_.GetListStyleClass(), &style_);
        lists->DocumentData = &data_;
        read = std::move(lists);
        sheetStyles = &style_.GetListStyles();
        map = &maps_.ListStyles;
    }
    if (RPReadStyleCollection(stream, *read)) Warn(rpfwUnknownStyleProperties);
    // An empty collection must not wipe the sheet. If a map exists already, from an earlier block
    // or kept from an earlier read, it stays in force and this block is ignored.
    if (read->Count() == 0 || *map) return true;
    if (args_.WholeLoad) {
        // Null for text and paragraph styles. For lists the flag is on only during Assign, and the
        // guard puts the old value back even if Assign throws.
        auto* lists = dynamic_cast<TRPListInfos*>(sheetStyles);
        const bool keepIDs = lists && lists->KeepListIDs;
        if (lists) lists->KeepListIDs = true;
        TRPFinally restore([lists, keepIDs] {
            if (lists) lists->KeepListIDs = keepIDs;
        });
        // The stream's styles replace the sheet, so its indexes fit without a map.
        sheetStyles->Assign(*read);
        return true;
    }
    *map = std::make_unique<TRPIntegerList>();
    const int32_t mergeMode = mode == rpf_sInsertMap ? 1 : 0;
    // Paragraph styles are merged with the text style map at hand, which is null unless a text
    // style block came before.
    sheetStyles->MergeCollection(*read, mergeMode, **map,
                                 subtype == kBlockParaStyles ? maps_.TextStyles.get() : nullptr);
    return true;
}

bool TRPFReader::ReadBlockLine(std::string_view line) {
    const int32_t lineNo = header_.LinesRead;
    switch (header_.Subtype) {
    case kBlockTextStyles:
    case kBlockParaStyles:
    case kBlockListStyles:
        // Only the second line holds the styles; the others are accepted and ignored.
        return lineNo != 1 || ReadStyleBlock(line);
    case kBlockLayout:
        if (lineNo == 1 && args_.Layout && TakesBlock(rpfoLoadLayout)) {
            TRPLayoutInfo& layout = *args_.Layout;
            if (header_.BodyMode == kBodyBinary)
                layout.LoadFromString(line, false);
            else
                layout.LoadFromHexLine(line);
            // The list of the marker that begins the cut-off paragraph is numbered as in the
            // stream, so it goes through the same map as the markers. A negative number is left
            // alone.
            if (layout.FirstParaAborted && layout.FirstMarkerListNo >= 0 && maps_.ListStyles) {
                if (layout.FirstMarkerListNo < maps_.ListStyles->Count()) {
                    layout.FirstMarkerListNo = maps_.ListStyles->GetItem(layout.FirstMarkerListNo);
                } else {
                    Warn(rpfwConvUnknownStyles);
                    layout.FirstMarkerListNo = 0;
                }
            }
        }
        return true;
    case kBlockDocProperties:
        if (TakesBlock(rpfoLoadDocProperties))
            if (rtl::TStringList* properties = data_.GetDocProperties())
                properties->Add(RPFDecodeLineBreaks(line));
        return true;
    case kBlockMarkers:
        if (lineNo == 1 && TakesBlock(rpfoLoadLayout))
            if (TRPMarkerList* previous = data_.GetPrevMarkerList()) {
                std::string bytes;
                if (!ReadBlockBytes(line, bytes)) return false;
                RPLoadMarkerList(bytes, false, *previous, &data_);
                // The markers just loaded still carry the stream's list numbers.
                for (int32_t i = 0; i < previous->Count(); ++i)
                    MapListNo(*previous->GetItem(i));
            }
        return true;
    case kBlockDocParameters:
        if (TakesBlock(rpfoLoadDocProperties))
            if (TRPDocParameters* parameters = data_.GetDocParameters(true))
                parameters->ReadDocLine(line);
        return true;
    default:
        return true; // a block of a later version
    }
}

// The picture of a background record, in the class its record names; a
// class that is no registered picture class, or data it cannot read, leaves
// the background without a picture and sets the warning.
void TRPFReader::ReadBackgroundPicture(std::string_view line) {
    if (!TakesBlock(rpfoLoadBack) || !args_.Background) return;
    // Must precede GetClass, which finds only registered classes.
    gui::RegisterGraphicClasses();
    rtl::TPersistentClass graphicClass = rtl::GetClass(header_.BackClassName);
    std::unique_ptr<gui::TGraphic> picture = graphicClass ? RPCreateGraphic(graphicClass) : nullptr;
    std::string bytes;
    bool loaded = false;
    if (picture && ReadBlockBytes(line, bytes)) {
        // Broken picture data may raise an exception. It is caught here so that it costs only the
        // picture and not the rest of the document.
        try {
            RPFLoadGraphicFromString(bytes, *picture);
            loaded = true;
        } catch (const rtl::Exception&) {
        }
    }
    if (!loaded) {
        Warn(rpfwInvalidPicture);
        return;
    }
    args_.Background->SetImage(std::move(picture));
}

// ---- the end of a read ----

void TRPFReader::Finish(bool succeeded) {
    if (succeeded && lastInserted_ && lastInserted_->StyleNo == rpsListMarker) {
        // A marker never ends a list: an empty text continues its paragraph.
        const int32_t markerNo = data_.GetItemNo(lastInserted_);
        // The marker ends a list if it is the last item or a new paragraph starts right behind it.
        if (markerNo >= 0 &&
            (markerNo + 1 >= data_.GetItemCount() || data_.IsParaStart(markerNo + 1))) {
            std::unique_ptr<TCustomRPItemInfo> empty = RPCreateItemOfClass(RPTextItemClass, &data_);
            empty->StyleNo = 0;
            empty->ParaNo = lastInserted_->ParaNo;
            empty->ItemOptions = rpioSameAsPrev;
            // The option must match style 0, because this item is inserted without passing through
            // ConvertText.
            if (style_.GetTextStyles().GetItem(0)->Unicode) empty->ItemOptions |= rpioUnicode;
            index_ = markerNo + 1;
            InsertItem(std::move(empty), std::string());
        }
    }
    if (!args_.EditingInsert && result_.ItemsAdded > 0) {
        // Both ends need it: the first new item may continue an old paragraph, and old items
        // behind the insertion may now continue a new one.
        FixParaNumbers(startIndex_);
        FixParaNumbers(index_);
    }
    // Nothing below may use maps_ any more, as the object it refers to may be gone.
    if (!args_.KeepStyleMaps) data_.FreeRPFStyleMaps();
    if (pending_) {
        // A checkpoint read last waits for the document's next item.
        if (succeeded && index_ == data_.GetItemCount() && !data_.NotAddedCP) {
            // The document's own checkpoint is in the count already, while one from the stream
            // enters it here.
            if (!pendingIsOwn_) ++data_.CPCount;
            data_.NotAddedCP = pending_.release();
        } else if (pendingIsOwn_) {
            data_.NotAddedCP = pending_.release();
        } else {
            pending_.reset();
        }
    }
    // Adds to the document's warnings instead of replacing them, so those recorded by nested reads
    // are kept.
    data_.SetRPFWarnings(data_.GetRPFWarnings() + warnings_);
}

// ---- the document's operations ----

bool TCustomRPData::ReadRPFAtIndex(rtl::TStream& Stream, int32_t& Index, const TRPFReadArgs& Args,
                                   TRPFReadResult& Result) {
    Result = TRPFReadResult();
    if (!GetRPStyle() || readNesting >= kMaxNesting) {
        Result.Aborted = true;
        return false;
    }
    // Must happen before the reader is made, whose constructor looks for 1 to know that it is
    // outermost. The guard below lowers the count on every way out.
    ++readNesting;
    TRPFinally leave([] { --readNesting; });
    // Declared outside the try block so that Finish can still run when Run throws.
    std::unique_ptr<TRPFReader> reader;
    bool succeeded = false;
    try {
        reader = std::make_unique<TRPFReader>(*this, Index, Args, Result);
        const int64_t size = Stream.GetSize() - Stream.GetPosition();
        // A position beyond the end would give a negative size, which is taken as no data.
        std::string buffer(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
        Stream.ReadBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
        succeeded = reader->Run(buffer);
    } catch (const std::exception&) {
        Result.Aborted = true;
    }
    // Null when the constructor threw, and then there is nothing to finish.
    if (!reader) return false;
    try {
        reader->Finish(succeeded);
    } catch (const std::exception&) {
        succeeded = false;
    }
    return succeeded;
}

// The index is passed by value, so the caller does not learn where the insertion ended. Color is
// overwritten even when the read fails.
bool TCustomRPData::InsertRPFFromStream(rtl::TStream& Stream, int32_t Index, bool WholeLoad,
                                        TRPLayoutInfo* Layout, TRPBackground* Background,
                                        gui::TColor& Color) {
    TRPFReadArgs args;
    args.WholeLoad = WholeLoad;
    args.Layout = Layout;
    args.Background = Background;
    TRPFReadResult result;
    const bool succeeded = ReadRPFAtIndex(Stream, Index, args, result);
    Color = result.Color;
    return succeeded;
}

bool TCustomRPData::LoadRPFFromStream(rtl::TStream& Stream, gui::TColor& Color,
                                      TRPLayoutInfo* Layout, TRPBackground* Background) {
    // The old content is gone before the first byte is read, so a failed load does not bring it
    // back.
    Clear();
    return InsertRPFFromStream(Stream, 0, true, Layout, Background, Color);
}

bool TCustomRPData::LoadRPF(const std::string& FileName, gui::TColor& Color, TRPLayoutInfo* Layout,
                            TRPBackground* Background) {
    // If opening the file throws, Clear has not run yet and the document keeps its content.
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadRPFFromStream(file, Color, Layout, Background);
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRPData::LoadRPFWithSize(rtl::TStream& Stream) {
    const int64_t remaining = Stream.GetSize() - Stream.GetPosition();
    if (remaining < 4) {
        Stream.Seek(0, rtl::TSeekOrigin::soEnd);
        return false;
    }
    // The length says no more than the bytes there are.
    const int64_t length = std::clamp<int64_t>(RPFReadInt32(Stream), 0, remaining - 4);
    std::string bytes(static_cast<size_t>(length), '\0');
    Stream.ReadBuffer(bytes.data(), length);
    // The document is read from a copy of its own bytes, because ReadRPFAtIndex takes everything
    // up to the end of its stream. The outer stream stays right behind the embedded document.
    rtl::TMemoryStream document(std::move(bytes));
    TRPLayoutInfo layout;
    gui::TColor color;
    // The former value of the bit is kept, so a load inside another one does not switch it off for
    // the outer load.
    const uint32_t loading = State & rpstLoadingRPFWithSize;
    State |= rpstLoadingRPFWithSize;
    bool succeeded;
    {
        TRPFinally restore(
            [this, loading] { State = (State & ~rpstLoadingRPFWithSize) | loading; });
        succeeded = LoadRPFFromStream(document, color, &layout, nullptr);
    }
    // Depends only on whether a layout was loaded, so it is applied even if the read failed later
    // on.
    if (layout.Loaded) ApplyLayoutContinuation(layout);
    return succeeded;
}

void TCustomRPData::ApplyLayoutContinuation(const TRPLayoutInfo& Layout) {
    if (Layout.FirstParaAborted) {
        State |= rpstFirstParaAborted;
        // FirstMarkerListNo was already mapped to the document's list styles by ReadBlockLine if
        // there was a map.
        FirstParaListNo = Layout.FirstMarkerListNo;
        FirstParaLevel = Layout.FirstMarkerLevel;
    } else {
        State &= ~rpstFirstParaAborted;
        FirstParaListNo = FirstParaLevel = -1;
    }
    if (Layout.LastParaAborted)
        State |= rpstLastParaAborted;
    else
        State &= ~rpstLastParaAborted;
}

TRPFStyleMaps* TCustomRPData::GetRPFStyleMaps() {
    // Goes up to the root, so all parts of one document share a single set of maps, made at first
    // use.
    if (TCustomRPData* root = ForwardRoot()) return root->GetRPFStyleMaps();
    if (!rpfStyleMaps_) rpfStyleMaps_ = std::make_unique<TRPFStyleMaps>();
    return rpfStyleMaps_.get();
}

void TCustomRPData::FreeRPFStyleMaps() {
    // Resets only this document's own pointer. A sub-document has a root and no maps of its own,
    // so the end of its read leaves alone the maps that the outer reader still refers to.
    rpfStyleMaps_.reset();
}

} // namespace richtext
