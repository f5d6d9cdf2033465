// The reader's input, its parse loop, groups and control words.
#include "RPRTF.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/Exception.h"
#include "richtext/interchange/RPRTFKeywords.h"
#include "richtext/model/RPUni.h"

#include <limits>

namespace richtext {

namespace {

constexpr size_t kInputBufferSize = 4096;
// Files larger than this report their progress.
constexpr int64_t kProgressThreshold = 20480;

// Tests ASCII ranges only, whatever the locale, so a byte above 0x7F ends a control word instead
// of joining it.
bool IsAsciiLetter(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

} // namespace

TRPRTFReader::TRPRTFReader() = default;
TRPRTFReader::~TRPRTFReader() = default;

RTL_DEFINE_CLASS(TRPRTFReader, rtl::TComponent);

// Only a failure to open gives rtf_ec_FileOpenError; trouble while reading is reported by
// ReadFromStream.
TRPRTFErrorCode TRPRTFReader::ReadFromFileName(const std::string& FileName) {
    std::unique_ptr<rtl::TFileStream> file;
    try {
        file = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    } catch (const rtl::Exception&) {
        return rtf_ec_FileOpenError;
    }
    return ReadFromStream(*file);
}

// The parse ends early by throwing Stop, whose code becomes the result here; any other exception
// becomes rtf_ec_Exception. The tables and the state stay readable after the read, until the next
// one resets them.
TRPRTFErrorCode TRPRTFReader::ReadFromStream(rtl::TStream& Stream) {
    Reset();
    stream_ = &Stream;
    TRPRTFErrorCode result = rtf_ec_OK;
    try {
        total_ = Stream.GetSize();
        streamPos_ = Stream.GetPosition();
        buffer_.resize(kInputBufferSize);
        bufferLength_ = bufferPos_ = 0;
        // Decided once for the whole read, so that the starting, running and ending reports go
        // together.
        progress_ = total_ > kProgressThreshold && OnProgress;
        if (progress_) OnProgress(*this, rpprtfprStarting, 0);
        ParseLoop();
    } catch (const Stop& stop) {
        result = stop.Code;
    } catch (...) {
        result = rtf_ec_Exception;
    }
    buffer_ = {};
    stream_ = nullptr;
    // The ending is reported after a failed read as well. An exception from this handler does not
    // replace an earlier error code.
    if (progress_) {
        try {
            OnProgress(*this, rpprtfprEnding, 0);
        } catch (...) {
            if (result == rtf_ec_OK) result = rtf_ec_Exception;
        }
    }
    return result;
}

// Reports before it reads, so the percentage covers the bytes fetched so far: in a stream of 40960
// bytes read from its start, the second call reports 4096 * 100 / 40960 = 10.
void TRPRTFReader::Refill() {
    if (progress_)
        OnProgress(*this, rpprtfprRunning,
                   static_cast<uint8_t>(total_ > 0 ? streamPos_ * 100 / total_ : 0));
    const int64_t wanted = std::min<int64_t>(kInputBufferSize, total_ - streamPos_);
    const int32_t got =
        wanted > 0 ? stream_->Read(buffer_.data(), static_cast<int32_t>(wanted)) : 0;
    // A stream that gives nothing although a byte is wanted ends the read; ReadFromStream turns
    // this into rtf_ec_Exception. A short but non-empty read is fine, since bufferLength_ follows
    // what came.
    if (got <= 0) throw rtl::EReadError("Stream read error");
    bufferLength_ = static_cast<size_t>(got);
    bufferPos_ = 0;
    streamPos_ += got;
}

// Brings back the state of a fresh reader, so nothing of an earlier document leaks into this one.
// The saved group states are left allocated: with depth_ at 0 they are overwritten before they are
// read again.
void TRPRTFReader::Reset() {
    styleSheet_.Entries.clear();
    fonts_.Clear();
    colors_.Clear();
    lists_.Clear();
    overrides_.Clear();
    depth_ = 0;
    state_.Reset();
    state_.Destination = rtf_ds_Normal;
    state_.InputMode = rtf_im_Normal;
    text_.clear();
    textW_.clear();
    position_ = rtf_ts_NewPara;
    pushedBack_ = false;
    forceFlush_ = false;
    picture_.reset();
    object_.reset();
    pendingMarker_.reset();
    sectionMarkerLevel_ = 0;
    codePage_ = static_cast<int32_t>(DefCodePage);
    skipCount_ = 0;
    tableDepth_ = tableDepthBeforeNote_ = 0;
    rowAlignment_.reset();
    binCount_ = 0;
    escapeHex_ = dataHex_ = {};
    skipUnknownDestination_ = false;
    shapePictureInserted_ = false;
    objectInserted_ = false;
    sectionEnded_ = false;
    // Filled in once; later reads keep this value.
    if (PixelsPerInch == 0) PixelsPerInch = gui::ScreenPixelsPerInch();
}

void TRPRTFReader::ParseLoop() {
    while (!AtEnd()) {
        const uint8_t ch = ReadChar();
        const TRPRTFInputMode mode = state_.InputMode;
        // Comes before the switch because binary bytes may equal braces, backslashes or line
        // breaks. The mode is reset only after ParseChar, which looks at it to store picture bytes
        // raw. With a count of 3, binCount_ goes 2, 1, 0 and the fourth byte is parsed normally
        // again.
        if (mode == rtf_im_Binary) {
            ParseChar(ch);
            if (--binCount_ <= 0) state_.InputMode = rtf_im_Normal;
            continue;
        }
        switch (ch) {
        case '\r':
        case '\n':
            // Line breaks in the source are not text: they use up no skipCount_ and may even stand
            // between the two digits of a hexadecimal escape.
            continue;
        case '\\':
            ParseControlWord();
            continue;
        case '{':
            // Characters still to be skipped do not carry over a group boundary, here or at the
            // closing brace.
            skipCount_ = 0;
            PushGroup();
            continue;
        case '}':
            skipCount_ = 0;
            PopGroup();
            if (depth_ == 0) return Finish(); // what follows the document is not read
            continue;
        }
        if (mode == rtf_im_Normal) {
            if (skipCount_ > 0)
                --skipCount_;
            else
                ParseChar(ch);
        } else if (mode == rtf_im_Hex) {
            const int digit = HexDigit(ch);
            if (digit < 0) throw Stop{rtf_ec_InvalidHex};
            // For "\'e9" the first digit sets 0xE0 and the loop goes on; the second completes
            // 0xE9. The finished byte then counts as one character for skipCount_, not as four.
            if (!escapeHex_.Add(digit)) continue;
            state_.InputMode = rtf_im_Normal;
            if (skipCount_ > 0)
                --skipCount_;
            else
                ParseChar(escapeHex_.Value, true);
        } else {
            throw Stop{rtf_ec_Assertion};
        }
    }
    Finish();
}

void TRPRTFReader::Finish() {
    UpdateMarker();
    // Open tables are closed before the brace check, so the handler hears of their end even when
    // the input stops inside a group.
    for (; tableDepth_ > 0; --tableDepth_) {
        bool processed = true;
        CallTable(rpf_tbl_TableForcedEnd, processed);
    }
    colors_.Finish();
    if (depth_ > 0) throw Stop{rtf_ec_UnmatchedBrace};
    FlushText(rtf_ts_ContinuePara);
}

void TRPRTFReader::PushGroup() {
    if (depth_ >= kMaxRTFGroupDepth) throw Stop{rtf_ec_StackOverflow};
    // Grows by one state per new depth and reuses it afterwards. The state around the group at
    // depth_ is at saved_[depth_ - 1].
    if (saved_.size() <= static_cast<size_t>(depth_))
        saved_.push_back(std::make_unique<TRPRTFReaderState>());
    saved_[depth_]->AssignGroupState(state_);
    ++depth_;
    state_.InputMode = rtf_im_Normal;
    // Each group directly inside the style sheet is a new style. Groups nested in it already have
    // the entry as their destination and add none.
    if (state_.Destination == rtf_ds_StyleSheet) {
        styleSheet_.Entries.emplace_back();
        state_.Destination = rtf_ds_StyleSheetEntry;
    }
}

// The order matters: what needs the inner group's state runs first, then the outer state is
// restored, then come the steps that must see or change the outer state.
void TRPRTFReader::PopGroup() {
    if (depth_ == 0) throw Stop{rtf_ec_StackUnderflow};
    if (depth_ == 1) {
        UpdateMarker();
        if (OnEndParsing) OnEndParsing(*this);
    }
    TRPRTFReaderState& saved = *saved_[depth_ - 1];
    const TRPRTFDestination closing = state_.Destination;
    // Only the brace that closes the entry itself stores its formatting, not one of a group nested
    // in the entry.
    if (closing == rtf_ds_StyleSheetEntry && saved.Destination == rtf_ds_StyleSheet)
        if (TRPRTFStyleSheetEntry* entry = CurrentStyleEntry()) {
            entry->CharProps = state_.CharProps;
            entry->ParaProps = state_.ParaProps;
        }
    if (closing == rtf_ds_FieldInstruction) {
        // The enclosing field still sees what its instruction collected.
        saved.FieldInstruction = state_.FieldInstruction;
        saved.FieldResultHandled = state_.FieldResultHandled;
    }
    // The collected text has the inner formatting, so it is reported before that is replaced.
    if (closing == rtf_ds_Normal) FlushText(rtf_ts_ContinuePara);
    // A nested group with the same destination does not end it; a picture, for instance, ends with
    // the group that started it.
    if (closing != saved.Destination) EndDestination(closing);
    if (state_.HeaderFooterKind != saved.HeaderFooterKind && OnHeaderFooter) {
        SyncTables(true);
        bool supported = false;
        OnHeaderFooter(*this, static_cast<TRPRTFHeaderFooterType>(state_.HeaderFooterKind), false,
                       supported);
    }
    // Has to be worked out before the restore overwrites InNote.
    const bool noteEnded = state_.InNote && !saved.InNote;
    state_.AssignGroupState(saved);
    --depth_;
    if (noteEnded) {
        for (; tableDepth_ > 0; --tableDepth_) {
            bool processed = true;
            CallTable(rpf_tbl_TableEnd, processed);
            if (!processed) break;
        }
        // The note's own tables are closed by now; the levels around it go on. For a note in a
        // cell at depth 1 the count returns to 1.
        tableDepth_ = tableDepthBeforeNote_;
        if (OnNote) OnNote(*this, rtf_ne_End, position_);
    }
    // Done after the restore, which would otherwise overwrite the marker just set.
    if (closing == rtf_ds_Marker && state_.Destination != rtf_ds_Marker && pendingMarker_) {
        state_.ParaProps.SetMarker(*pendingMarker_);
        pendingMarker_.reset();
    }
}

void TRPRTFReader::ParseControlWord() {
    if (AtEnd()) throw Stop{rtf_ec_EndOfFile};
    uint8_t ch = ReadChar();
    keyword_.assign(1, static_cast<char>(ch));
    if (!IsAsciiLetter(ch)) return TranslateKeyword(keyword_, 0, false); // a control symbol

    // The letters, then an optional "-" and digits; a blank ends the word
    // and is swallowed, anything else is read again.
    bool more = !AtEnd();
    // The test reads one character past the word, so ch holds the first non-letter afterwards
    // unless the input ended.
    while (more && IsAsciiLetter(ch = ReadChar())) {
        keyword_.push_back(static_cast<char>(ch));
        more = !AtEnd();
    }
    bool negative = false, hasParam = false, overflow = false;
    int64_t value = 0;
    if (more && ch == '-') {
        negative = true;
        more = !AtEnd();
        if (more) ch = ReadChar();
    }
    while (more && ch >= '0' && ch <= '9') {
        hasParam = true;
        value = value * 10 + (ch - '0');
        // Starting again from 0 keeps value small however many digits follow, and the flag makes
        // the parameter 0. It still counts as given.
        if (value > std::numeric_limits<int32_t>::max()) {
            overflow = true;
            value = 0;
        }
        more = !AtEnd();
        if (more) ch = ReadChar();
    }
    // "\li-720 x" gives "li" with -720 and drops the blank; in "\li-720\b" the second backslash is
    // pushed back for ParseLoop. At the end of input there is nothing to push back.
    if (more && ch != ' ') PushBack();
    int32_t param = overflow ? 0 : static_cast<int32_t>(negative ? -value : value);
    TranslateKeyword(keyword_, param, hasParam);
}

void TRPRTFReader::TranslateKeyword(const std::string& Keyword, int32_t Param, bool HasParam) {
    if (OnTranslateKeyword) {
        std::string text;
        bool doDefault = true;
        OnTranslateKeyword(*this, Keyword, Param, HasParam, text, doDefault);
        // The handler's text goes in as if it stood in the document at this place, ahead of the
        // keyword's normal effect.
        for (char ch : text)
            ParseChar(static_cast<uint8_t>(ch));
        if (!doDefault) return;
    }
    const TRPRTFsymbol* symbol = RPRTFFindKeyword(Keyword);
    // The mark left by "\*" holds for the next keyword only, so it is taken and cleared before
    // ParseSpecial can set it again.
    const bool afterStar = skipUnknownDestination_;
    skipUnknownDestination_ = false;
    if (!symbol) {
        // In "{\*\foo text}" with "foo" unknown the rest of the group is skipped; in "{\foo text}"
        // only the word is ignored and the text is read.
        if (afterStar) state_.Destination = rtf_ds_Skip;
        return;
    }
    switch (symbol->Kind) {
    case rtf_kwd_Char:
        if (skipCount_ > 0)
            --skipCount_;
        else
            ParseChar(static_cast<uint8_t>(symbol->Index));
        return;
    case rtf_kwd_SpecialChar:
        return ParseSpecialChar(*symbol);
    case rtf_kwd_Destination:
        return ChangeDestination(*symbol);
    case rtf_kwd_Property: {
        const int32_t value = symbol->UseDefault || !HasParam ? symbol->DefaultValue : Param;
        // Text collected so far belongs to the old character formatting and is reported before the
        // property changes it.
        if (state_.Destination == rtf_ds_Normal && symbol->Affects == rtf_af_Char)
            FlushWithTables();
        return ApplyProperty(*symbol, value);
    }
    case rtf_kwd_Special:
        return ParseSpecial(*symbol, HasParam ? Param : 0);
    }
    throw Stop{rtf_ec_BadTable};
}

void TRPRTFReader::ParseSpecialChar(const TRPRTFsymbol& Symbol) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    // The symbol carries two forms: DefaultValue is the character for a Unicode handler, Index the
    // byte for all other cases.
    if (state_.Destination == rtf_ds_Normal && OnNewUnicodeText)
        AddUnicodeChar(static_cast<char16_t>(Symbol.DefaultValue));
    else
        ParseChar(static_cast<uint8_t>(Symbol.Index));
}

void TRPRTFReader::ParseSpecial(const TRPRTFsymbol& Symbol, int32_t Param) {
    const bool skipping = state_.Destination == rtf_ds_Skip;
    switch (Symbol.Index) {
    case rtf_is_Bin:
        // A count of 0 or less has no bytes to pass over.
        if (Param > 0) {
            // Set in skipped destinations too, because a brace among the raw bytes would otherwise
            // upset the group count.
            binCount_ = Param;
            state_.InputMode = rtf_im_Binary;
        }
        return;
    case rtf_is_Hex:
        // The digits then pass as ordinary characters that a skipped destination ignores, so a bad
        // escape there does not end the read.
        if (skipping) return;
        state_.InputMode = rtf_im_Hex;
        escapeHex_ = {};
        return;
    case rtf_is_SkipDestination:
        if (!skipping) skipUnknownDestination_ = true;
        return;
    }
    throw Stop{rtf_ec_BadTable};
}

void TRPRTFReader::ParseChar(uint8_t Ch, bool Escaped) {
    // Names in the tables end at a ";"; an escaped one ("\'3b") is part of
    // the name.
    const bool nameEnd = Ch == ';' && !Escaped;
    auto appendName = [Ch, nameEnd](std::string* name) {
        if (name && !nameEnd) name->push_back(static_cast<char>(Ch));
    };
    switch (state_.Destination) {
    case rtf_ds_Normal:
        return OutputChar(Ch);
    case rtf_ds_FontTable:
        // Blanks before the first font name no font.
        if (!nameEnd && (Ch != ' ' || fonts_.Count() > 0)) appendName(&fonts_.LastFont().Name);
        return;
    case rtf_ds_ColorTable:
        if (Ch == ';') colors_.NextEntry();
        return;
    case rtf_ds_StyleSheetEntry:
        if (TRPRTFStyleSheetEntry* entry = CurrentStyleEntry()) appendName(&entry->Name);
        return;
    case rtf_ds_Picture:
        if (!picture_) return;
        // Bytes after "\bin" are the picture itself; outside that mode the characters are its
        // textual form, which ReadPictureData takes.
        if (state_.InputMode == rtf_im_Binary)
            picture_->Data.Write(&Ch, 1);
        else
            ReadPictureData(Ch);
        return;
    case rtf_ds_ObjectData:
        return AddObjectData(Ch);
    case rtf_ds_BookmarkStart:
        state_.BookmarkName.push_back(static_cast<char>(Ch));
        return;
    case rtf_ds_FieldInstruction:
        return state_.FieldInstruction.Append(static_cast<char>(Ch));
    case rtf_ds_MarkerTextAfter:
    case rtf_ds_MarkerTextBefore:
        if (pendingMarker_) {
            std::string& text = state_.Destination == rtf_ds_MarkerTextAfter
                                    ? pendingMarker_->TextAfter
                                    : pendingMarker_->TextBefore;
            // Longer marker text is cut off at the limit without an error.
            if (text.size() < kMaxMarkerText) text.push_back(static_cast<char>(Ch));
        }
        return;
    case rtf_ds_ListName:
        if (TRPRTFList97* list = CurrentList()) appendName(&list->Name);
        return;
    case rtf_ds_LevelText:
        // Text takes the byte as it is. Once TextW has content it gets the converted character as
        // well, so the two stay in step.
        if (TRPRTFListLevel97* level = CurrentLevel()) {
            level->Text.push_back(static_cast<char>(Ch));
            if (!level->TextW.empty())
                level->TextW += AnsiToWide(std::string_view(reinterpret_cast<char*>(&Ch), 1));
        }
        return;
    case rtf_ds_LevelNumbers:
        if (TRPRTFListLevel97* level = CurrentLevel())
            level->Numbers.push_back(static_cast<char>(Ch));
        return;
    default: // the destinations whose characters are ignored
        return;
    }
}

// FontIndex is a place in the font table, whereas the default is a font number and has to be
// looked up first.
const TRPRTFFont* TRPRTFReader::GetCurrentFont() const {
    if (const TRPRTFFont* font = fonts_.GetItem(state_.CharProps.FontIndex)) return font;
    return fonts_.GetItem(fonts_.IndexOfNumber(state_.DefFontNumber, state_.DefFontNumber));
}

// Uses the code page of the moment, so bytes should be converted before the document changes it.
std::u16string TRPRTFReader::AnsiToWide(std::string_view Text) const {
    return RPRTFAnsiToWide(Text, codePage_);
}

std::string TRPRTFReader::WideToAnsi(std::u16string_view Text) const {
    return RPRTFWideToAnsi(Text, codePage_);
}

std::u16string RPRTFAnsiToWide(std::string_view Text, int32_t CodePage) {
    return RPRawToWideString(RPAnsiToUnicode(CodePage, Text));
}

std::string RPRTFWideToAnsi(std::u16string_view Text, int32_t CodePage) {
    return RPUnicodeToAnsi(CodePage, RPWideStringToRaw(Text));
}

} // namespace richtext
