// The RTF reader: reads RTF from a file or stream and reports what it finds
// through events (runs of text with their place in the paragraph
// structure, pictures, objects, table boundaries, notes, headers and
// footers, sequences, bookmarks, list markers, page breaks, progress) while
// it keeps the current formatting for the handlers to read. It knows
// nothing of documents; the document builder drives it. RTF comes from
// files and the clipboard: every failure ends the read with a result code.
#pragma once

#include "platform/rtl/Classes.h"
#include "richtext/interchange/RPRTFFields.h"
#include "richtext/interchange/RPRTFPictureData.h"
#include "richtext/interchange/RPRTFReaderState.h"
#include "richtext/interchange/RPRTFTables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace richtext {

class TRPRTFReader;
struct TRPRTFsymbol;

// Where a reported run (or picture, object, sequence, note mark) starts.
enum TRPRTFPosition { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum TRPRTFHighlightConvert { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };
enum TRPRTFHeaderFooterType { rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer };
enum TRPRTFNoteEventType { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TRPRTFTableEventKind {
    rpf_tbl_TableStart,
    rpf_tbl_TableEnd,
    rpf_tbl_TableForcedEnd,
    rpf_tbl_RowEnd,
    rpf_tbl_CellEnd
};
enum TRPRTFProgressStage { rpprtfprStarting, rpprtfprRunning, rpprtfprEnding };

// The result of a read.
enum TRPRTFErrorCode : int32_t {
    rtf_ec_OK = 0,
    rtf_ec_StackUnderflow = 1,   // a "}" without an open group
    rtf_ec_StackOverflow = 2,    // groups nested deeper than the reader keeps
    rtf_ec_UnmatchedBrace = 3,   // the input ended with groups still open
    rtf_ec_InvalidHex = 4,       // a character after \' that is not a hexadecimal digit
    rtf_ec_BadTable = 5,         // an unknown keyword kind in the keyword table
    rtf_ec_Assertion = 6,        // an input mode that does not exist
    rtf_ec_EndOfFile = 7,        // the input ended right after a backslash
    rtf_ec_FileOpenError = 8,    // the file cannot be opened
    rtf_ec_Exception = 9,        // an exception escaped the parse
    rtf_ec_InvalidPicture = 10,  // bad picture or object data
    rtf_ec_HandlerException = 11 // an event handler raised an exception
};

// The deepest nesting of groups the reader follows.
constexpr int32_t kMaxRTFGroupDepth = 1024;
// The deepest table nesting a paragraph may ask for ("itap"): as deep as a
// document holds tables in cells. A deeper paragraph stays at that depth.
constexpr int32_t kMaxRTFTableDepth = 32;
// The largest picture file an INCLUDEPICTURE field may name.
constexpr int64_t kMaxLinkedPictureBytes = 32ll << 20;

using TRPRTFNewTextEvent =
    std::function<void(TRPRTFReader& Sender, const std::string& Text, TRPRTFPosition Position)>;
using TRPRTFNewUnicodeTextEvent =
    std::function<void(TRPRTFReader& Sender, const std::u16string& Text, TRPRTFPosition Position)>;
// The handler takes the graphic (moves it out) to keep it; otherwise the
// reader frees it.
using TRPRTFNewPictureEvent = std::function<void(
    TRPRTFReader& Sender, TRPRTFPicture* RTFPicture, std::unique_ptr<gui::TGraphic>& Graphic,
    TRPRTFPosition Position, const std::string& FileName, bool& Inserted)>;
using TRPRTFNewObjectEvent = std::function<void(TRPRTFReader& Sender, TRPRTFObject& RTFObject,
                                                TRPRTFPosition Position, bool& Inserted)>;
using TRPRTFImportPictureEvent =
    std::function<void(TRPRTFReader& Sender, const std::string& Location,
                       std::unique_ptr<gui::TGraphic>& Graphic, bool& Invalid)>;
using TRPRTFNewSeqEvent =
    std::function<void(TRPRTFReader& Sender, TRPRTFPosition Position, const std::string& SeqName,
                       TRPRTFSeqType NumberingType, bool Reset, int32_t StartFrom)>;
using TRPRTFTableEvent =
    std::function<void(TRPRTFReader& Sender, TRPRTFTableEventKind WhatHappens, bool& Processed)>;
using TRPRTFNoteEvent =
    std::function<void(TRPRTFReader& Sender, TRPRTFNoteEventType What, TRPRTFPosition Position)>;
using TRPRTFHeaderFooterEvent = std::function<void(
    TRPRTFReader& Sender, TRPRTFHeaderFooterType HFType, bool Starting, bool& Supported)>;
using TRPRTFNotifyEvent = std::function<void(TRPRTFReader& Sender)>;
using TRPBookmarkEvent = std::function<void(TRPRTFReader& Sender, const std::string& BookmarkName)>;
using TRPRTFTranslateKeywordEvent =
    std::function<void(TRPRTFReader& Sender, const std::string& Keyword, int32_t Param, bool fParam,
                       std::string& Text, bool& DoDefault)>;
using TRPRTFProgressEvent =
    std::function<void(TRPRTFReader& Sender, TRPRTFProgressStage Stage, uint8_t PercentDone)>;

class TRPRTFReader : public rtl::TComponent {
public:
    TRPRTFReader();
    ~TRPRTFReader() override;
    RTL_DECLARE_CLASS;

    // ---- options ----
    uint32_t DefCodePage = 0; // until the document names one with "ansicpg"
    TRPRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
    bool ExtractMetafileBitmaps = true;
    int32_t PixelsPerInch = 0; // 0: the screen's, taken when a read starts
    // The folder (ending in a path separator) that relative picture names
    // of fields are resolved against.
    std::string BasePath;
    // Whether INCLUDEPICTURE and IMPORT fields may name picture files:
    // only for RTF read from a file, and then only regular files under
    // BasePath (its folder; a missing one there is still offered to
    // OnImportPicture, for a placeholder). Without it no file is read and
    // OnImportPicture is never asked: clipboard or drop RTF reads nothing.
    bool LinkedFilesAllowed = false;
    // Tab characters are reported as runs of their own.
    bool TabsAsRuns = false;

    // ---- events ----
    TRPRTFNewTextEvent OnNewText;
    TRPRTFNewUnicodeTextEvent OnNewUnicodeText;
    TRPRTFNewPictureEvent OnNewPicture;
    TRPRTFNewObjectEvent OnNewObject;
    TRPRTFImportPictureEvent OnImportPicture;
    TRPRTFNewSeqEvent OnNewSeq;
    TRPRTFTableEvent OnTable;
    TRPRTFNoteEvent OnNote;
    TRPRTFHeaderFooterEvent OnHeaderFooter;
    TRPRTFNotifyEvent OnUpdateMarker;
    TRPRTFNotifyEvent OnRequiredPageBreak;
    TRPBookmarkEvent OnBookmarkStart;
    TRPRTFTranslateKeywordEvent OnTranslateKeyword;
    TRPRTFProgressEvent OnProgress;
    TRPRTFNotifyEvent OnEndParsing;

    // ---- reading ----
    TRPRTFErrorCode ReadFromFileName(const std::string& FileName);
    // Reads from the stream's position to its end.
    TRPRTFErrorCode ReadFromStream(rtl::TStream& Stream);

    // ---- what handlers read ----
    TRPRTFReaderState& GetState() { return state_; }
    const TRPRTFReaderState& GetState() const { return state_; }
    const TRPRTFFontList& GetFontTable() const { return fonts_; }
    const TRPRTFColorList& GetColorTable() const { return colors_; }
    const TRPRTFStyleSheet& GetStyleSheet() const { return styleSheet_; }
    const TRPRTFListTable97& GetListTable() const { return lists_; }
    const TRPRTFListOverrideTable97& GetListOverrideTable() const { return overrides_; }
    int32_t GetCodePage() const { return codePage_; }
    const TRPRTFMarkerProperties* GetPendingMarker() const { return pendingMarker_.get(); }
    TRPRTFPicture* GetPicture() const { return picture_.get(); }
    TRPRTFObject* GetObject() const { return object_.get(); }
    int32_t GetTableDepth() const { return tableDepth_; }
    // The row alignment of "trql", "trqr", "trqc" (0 left, 1 right, 2
    // centre) given since the last table start; nullopt when none was.
    std::optional<int32_t> GetRowAlignment() const { return rowAlignment_; }
    // The font of the current text: the character properties' font, or the
    // document's default font while none is set; nullptr for no font.
    const TRPRTFFont* GetCurrentFont() const;

    // Conversions with the current code page.
    std::u16string AnsiToWide(std::string_view Text) const;
    std::string WideToAnsi(std::u16string_view Text) const;

private:
    // Ends the read with a result code.
    struct Stop {
        TRPRTFErrorCode Code;
    };

    // input
    bool AtEnd() const {
        return !pushedBack_ && bufferPos_ >= bufferLength_ && streamPos_ >= total_;
    }
    uint8_t ReadChar() {
        if (pushedBack_) {
            pushedBack_ = false;
            return lastChar_;
        }
        if (bufferPos_ >= bufferLength_) Refill();
        return lastChar_ = buffer_[bufferPos_++];
    }
    void PushBack() { pushedBack_ = true; }
    void Refill();
    // A byte put together from two hexadecimal digits, the high one first.
    struct THexByte {
        uint8_t Value = 0;
        bool High = true;
        // Takes a digit; true when it completed the byte.
        bool Add(int Digit) {
            Value = static_cast<uint8_t>(High ? Digit << 4 : Value | Digit);
            High = !High;
            return High;
        }
    };
    static int HexDigit(uint8_t Ch) {
        if (Ch >= '0' && Ch <= '9') return Ch - '0';
        Ch |= 0x20;
        return Ch >= 'a' && Ch <= 'f' ? Ch - 'a' + 10 : -1;
    }

    // the parse
    void Reset();
    void ParseLoop();
    void Finish();
    void PushGroup();
    void PopGroup();
    void ParseControlWord();
    void TranslateKeyword(const std::string& Keyword, int32_t Param, bool HasParam);
    // Escaped: the byte came from "\'hh".
    void ParseChar(uint8_t Ch, bool Escaped = false);
    void ParseSpecialChar(const TRPRTFsymbol& Symbol);
    void ParseSpecial(const TRPRTFsymbol& Symbol, int32_t Param);

    // text
    void OutputChar(uint8_t Ch);
    void AddUnicodeChar(char16_t Code);
    void OutputUnicode(int32_t Param);
    void OutputAnsiOf(char16_t Code);
    void FlushText(TRPRTFPosition Ending);
    void FlushWithTables() {
        SyncTables(false);
        FlushText(rtf_ts_ContinuePara);
    }
    void SetHidden(bool Hidden);
    void SyncTables(bool AllowClosing);
    void CallTable(TRPRTFTableEventKind Kind, bool& Processed);
    void UpdateMarker();
    // Before a report: the paragraph's properties are finished, and a page
    // break it or the section before it asks for is reported first.
    void FinishParagraph();
    // "sect": the paragraph ends, unless one just ended, and the section.
    void EndSection();

    // destinations and properties
    void ChangeDestination(const TRPRTFsymbol& Symbol);
    void EndDestination(TRPRTFDestination Closing);
    void ApplyProperty(const TRPRTFsymbol& Symbol, int32_t Value);
    bool ApplyTableEntryProperty(int32_t Action, int32_t Value);
    bool ApplyPictureProperty(int32_t Action, int32_t Value);
    bool ApplyMarkerProperty(TRPRTFMarkerProperties& Marker, int32_t Action, int32_t Value);
    bool ApplyListProperty(int32_t Action, int32_t Value);
    void ApplyCharProperty(int32_t Action, int32_t Value);
    void ApplyParaProperty(int32_t Action, int32_t Value);
    void ApplyBorderProperty(int32_t Action, int32_t Value);
    void ApplyDocProperty(int32_t Action, int32_t Value);
    void ApplyRowProperty(int32_t Action, int32_t Value);
    void ApplyEventProperty(int32_t Action, int32_t Value);
    bool ColorOf(int32_t Index, gui::TColor& Color) const;
    // An automatic colour as a background means no background.
    static gui::TColor BackgroundOf(gui::TColor Color);
    TRPRTFBorderSide* TargetBorderSide();
    TRPRTFMarkerProperties* EditedMarker();
    // The entries the list destinations fill; nullptr when there is none.
    TRPRTFList97* CurrentList();
    TRPRTFListLevel97* CurrentLevel();
    TRPRTFListOverride97* CurrentOverride();
    TRPRTFStyleSheetEntry* CurrentStyleEntry();

    // pictures, objects, fields and bookmarks
    void StartPicture();
    void ReadPictureData(uint8_t First);
    void AddObjectData(uint8_t Ch);
    void EndPicture();
    void EndObjectData();
    void EndFieldInstruction();
    void EndField();
    void IncludePicture(std::string_view Instruction);
    std::unique_ptr<gui::TGraphic> ImportPicture(const std::string& Location, bool& Invalid);
    // The file a field's name stands for, when the rule above lets it be
    // read; nullopt otherwise.
    std::optional<std::string> LinkedFilePath(const std::string& FileName) const;
    bool OutputSymbol(std::string_view Instruction);
    bool ReportSequence(std::string_view Instruction);
    bool ReportPicture(TRPRTFPicture* Picture, std::unique_ptr<gui::TGraphic>& Graphic,
                       const std::string& FileName);
    // Calls an event when it is set; an exception in it ends the read with
    // rtf_ec_HandlerException.
    template <class Handler, class... Args> void CallHandler(Handler& Event, Args&&... Arguments) {
        if (!Event) return;
        try {
            Event(*this, std::forward<Args>(Arguments)...);
        } catch (...) {
            throw Stop{rtf_ec_HandlerException};
        }
    }

    // input
    rtl::TStream* stream_ = nullptr;
    int64_t total_ = 0;
    int64_t streamPos_ = 0;
    std::vector<uint8_t> buffer_;
    size_t bufferLength_ = 0;
    size_t bufferPos_ = 0;
    uint8_t lastChar_ = 0;
    bool pushedBack_ = false;
    bool progress_ = false;

    // text and position
    std::string text_;
    std::u16string textW_;
    TRPRTFPosition position_ = rtf_ts_NewPara;
    bool forceFlush_ = false;

    // states: the current one and the saved ones, kept for reuse
    TRPRTFReaderState state_;
    std::vector<std::unique_ptr<TRPRTFReaderState>> saved_;
    int32_t depth_ = 0;

    // tables
    TRPRTFFontList fonts_;
    TRPRTFColorList colors_;
    TRPRTFStyleSheet styleSheet_;
    TRPRTFListTable97 lists_;
    TRPRTFListOverrideTable97 overrides_;

    // what is being read
    std::unique_ptr<TRPRTFPicture> picture_;
    std::unique_ptr<TRPRTFObject> object_;
    std::unique_ptr<TRPRTFMarkerProperties> pendingMarker_;
    int32_t sectionMarkerLevel_ = 0;

    int32_t codePage_ = 0;
    int32_t skipCount_ = 0;
    int32_t tableDepth_ = 0;
    // The table levels open where the note being read began: the handler
    // keeps them open through the note, and they go on after it.
    int32_t tableDepthBeforeNote_ = 0;
    std::optional<int32_t> rowAlignment_;
    int32_t binCount_ = 0;
    // The bytes of \' and of object data being put together.
    THexByte escapeHex_;
    THexByte dataHex_;
    std::string pictureBlock_;
    bool skipUnknownDestination_ = false;
    bool shapePictureInserted_ = false;
    bool objectInserted_ = false;
    // A section ended; the next paragraph learns whether on a new page.
    bool sectionEnded_ = false;
    std::string keyword_;
};

// Code-page conversions of the reader and its handlers: with no character
// for a byte or a character, "?".
std::u16string RPRTFAnsiToWide(std::string_view Text, int32_t CodePage);
std::string RPRTFWideToAnsi(std::u16string_view Text, int32_t CodePage);

} // namespace richtext
