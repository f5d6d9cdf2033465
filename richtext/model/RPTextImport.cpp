// Plain-text import: one-byte and UTF-16 text cut into paragraphs, lines,
// page breaks and (when the style sheet keeps tabs) tab items, appended to
// the document; from strings, streams and files.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPUni.h"

#include <filesystem>

namespace richtext {

namespace {

constexpr char16_t kTab = 9, kLF = 10, kVT = 11, kFF = 12, kCR = 13;
// These two separators, like the vertical tab, end a piece in UTF-16 text; the one-byte reader
// leaves a vertical tab inside the piece.
constexpr char16_t kLineSeparator = 0x2028, kParagraphSeparator = 0x2029;

// How one break character of plain text ends the piece before it.
enum class TBreak { None, Paragraph, Line, ParagraphSeparator, Page, Tab };

// The appending state shared by both algorithms: the pending paragraph and
// page break, and the flush of a piece.
class TPlainTextAppender {
public:
    // A firstParaNo of 0 or more starts with a paragraph pending, so even an empty first piece is
    // appended. With -1 the text continues the document's last line.
    TPlainTextAppender(TCustomRPData& data, int32_t styleNo, int32_t firstParaNo, int32_t paraNo,
                       const TRPTag& tag)
        : data_(data), styleNo_(styleNo), paraNo_(paraNo), currentParaNo_(firstParaNo),
          paraPending_(firstParaNo >= 0), tag_(tag) {
        const TRPStyle* style = data.GetRPStyle();
        // Tabs become items when SpacesInTab is below 1. Without a style sheet they stay in the
        // text.
        tabMode_ = style && style->SpacesInTab < 1;
        pageBreaks_ = data.SupportsPageBreaks();
    }

    bool TabMode() const { return tabMode_; }

    // Appends the piece when it is not empty or a paragraph is pending.
    template <class Append> bool Flush(Append append) {
        // An empty piece still counts while a paragraph is pending, which is how blank lines
        // survive: "a", LF, LF, "b" gives "a", an empty paragraph and "b". A trailing LF likewise
        // leaves an empty last paragraph.
        if (!piecePending_ && !paraPending_) return false;
        append(paraPending_ || pageBreakPending_ ? currentParaNo_ : -1);
        paraPending_ = piecePending_ = false;
        // The break is set on the item just appended, so this has to follow the append.
        if (pageBreakPending_) data_.SetPageBreakBefore(data_.GetItemCount() - 1, true);
        pageBreakPending_ = false;
        return true;
    }
    void SetPiecePending(bool value) { piecePending_ = value; }

    void Break(TBreak kind) {
        // The first paragraph uses firstParaNo and those after a break use paraNo_. A page break
        // that the document does not support still starts a paragraph.
        currentParaNo_ = paraNo_;
        paraPending_ = true;
        if (kind == TBreak::Page && pageBreaks_) pageBreakPending_ = true;
    }

    // Both readers flush before they call this, so a pending paragraph has already gone to the
    // piece before the tab. For a tab at the very start with paragraph 0, the empty piece takes
    // the 0 and the tab gets -1, staying on that line.
    void AppendTab() {
        auto tab = std::make_unique<TRPTabItemInfo>();
        tab->TextStyleNo = styleNo_ < 0 ? rpsDefStyleNo : styleNo_;
        tab->ParaNo = paraPending_ ? currentParaNo_ : -1;
        tab->Tag = tag_;
        paraPending_ = false;
        data_.AddItem({}, std::move(tab));
    }

private:
    TCustomRPData& data_;
    int32_t styleNo_;
    int32_t paraNo_;
    int32_t currentParaNo_;
    bool paraPending_;
    bool pageBreakPending_ = false;
    bool piecePending_ = false;
    bool tabMode_ = false;
    bool pageBreaks_ = true;
    TRPTag tag_;
};

// Restores AllowNewPara when the append ends, however it ends.
auto KeepAllowNewPara(TCustomRPData& data) {
    // The caller has to keep the result in a named variable; a discarded temporary would restore
    // the value at once.
    return TRPFinally([&data, saved = data.AllowNewPara] { data.AllowNewPara = saved; });
}

std::string ReadRest(rtl::TStream& stream) {
    // Reads from the current position, not from the start; a position past the end counts as
    // nothing left.
    const int64_t size = stream.GetSize() - stream.GetPosition();
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

} // namespace

// Cuts the text at break characters and hands each piece to the appender. An exception is answered
// with false, and the pieces appended before it stay in the document.
bool TCustomRPData::AppendAnsiPlainText(std::string_view Text, int32_t StyleNo, int32_t FirstParaNo,
                                        int32_t ParaNo, bool SingleParagraph, const TRPTag& Tag) {
    try {
        auto restore = KeepAllowNewPara(*this);
        TPlainTextAppender appender(*this, StyleNo, FirstParaNo, ParaNo, Tag);
        size_t start = 0;
        auto flush = [&](size_t end) {
            const std::string_view piece = Text.substr(start, end - start);
            appender.SetPiecePending(!piece.empty());
            const bool appended = appender.Flush([&](int32_t paraNo) {
                if (appender.TabMode())
                    AppendRawAnsiText(piece, StyleNo, paraNo, Tag);
                else
                    AppendAnsiTextWithTag(piece, StyleNo, paraNo, Tag);
            });
            // Later pieces become lines of the first one's paragraph.
            if (appended && SingleParagraph) AllowNewPara = false;
        };
        for (size_t i = 0; i < Text.size(); ++i) {
            const char c = Text[i];
            // Outside tab mode a tab is ordinary text and stays in its piece.
            const bool tab = c == '\t' && appender.TabMode();
            if (c != '\n' && c != '\r' && c != '\f' && !tab) continue;
            // The piece is flushed before the second half of a pair is skipped, so neither break
            // character gets into it. In "ab", CR, LF, "cd" the flush ends at 2, i moves to 3 and
            // the next piece starts at 4.
            flush(i);
            // CR LF and LF CR end one paragraph.
            if ((c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ||
                (c == '\n' && i + 1 < Text.size() && Text[i + 1] == '\r'))
                ++i;
            start = i + 1;
            if (tab)
                appender.AppendTab();
            else
                appender.Break(c == '\f' ? TBreak::Page : TBreak::Paragraph);
        }
        // The text after the last break has no character to end it, so it is flushed here.
        flush(Text.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TCustomRPData::AppendPlainText(std::string_view Text, int32_t StyleNo, int32_t FirstParaNo,
                                    int32_t ParaNo, const TRPTag& Tag) {
    AppendAnsiPlainText(Text, StyleNo, FirstParaNo, ParaNo, false, Tag);
}

bool TCustomRPData::LoadTextFromStream(rtl::TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                                       bool SingleParagraph) {
    try {
        std::string text = ReadRest(Stream);
        // An empty stream succeeds and appends nothing, even when ParaNo asks for a new paragraph;
        // the UTF-16 loader adds an empty item in that case.
        if (text.empty()) return true;
        ReplaceNullChars(text);
        return AppendAnsiPlainText(text, StyleNo, ParaNo, ParaNo, SingleParagraph, {});
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRPData::LoadText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                             bool SingleParagraph) {
    try {
        // A file that cannot be opened raises here and is answered with false.
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadTextFromStream(file, StyleNo, ParaNo, SingleParagraph);
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike the one-byte reader this one lets exceptions through, so a direct caller has to handle
// them. AllowNewPara is set at the breaks and governs the piece that follows each of them.
void TCustomRPData::AppendUnicodePlainText(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                                           bool SingleParagraph, int32_t FirstParaNo) {
    std::u16string units = RPRawToWideString(Text); // an odd length raises
    char16_t* start = units.data();
    int32_t count = static_cast<int32_t>(units.size());
    // Moves start past a byte-order mark and lowers count to match. The view below points into
    // units, which therefore has to live until the end.
    RPSkipUnicodeBOM(start, count);
    const std::u16string_view text(start, static_cast<size_t>(count));
    if (text.empty() && FirstParaNo != -1) {
        AddText({}, StyleNo, FirstParaNo);
        return;
    }
    auto restore = KeepAllowNewPara(*this);
    TPlainTextAppender appender(*this, StyleNo, FirstParaNo, ParaNo, {});
    size_t pieceStart = 0;
    auto flush = [&](size_t end) {
        const std::u16string_view piece = text.substr(pieceStart, end - pieceStart);
        appender.SetPiecePending(!piece.empty());
        appender.Flush(
            [&](int32_t paraNo) { AppendUnicodeTextWithTag(piece, StyleNo, paraNo, {}); });
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        TBreak kind = TBreak::None;
        switch (c) {
        case kLF:
        case kCR:
            kind = TBreak::Paragraph;
            break;
        case kVT:
        case kLineSeparator:
            kind = TBreak::Line;
            break;
        case kParagraphSeparator:
            kind = TBreak::ParagraphSeparator;
            break;
        case kFF:
            kind = TBreak::Page;
            break;
        case kTab:
            if (appender.TabMode()) kind = TBreak::Tab;
            break;
        default:
            break;
        }
        if (kind == TBreak::None) continue;
        flush(i);
        if ((c == kCR && i + 1 < text.size() && text[i + 1] == kLF) ||
            (c == kLF && i + 1 < text.size() && text[i + 1] == kCR))
            ++i;
        pieceStart = i + 1;
        // Sets AllowNewPara before the next piece is flushed. In "a", VT, "b", LF, "c" without
        // SingleParagraph, "b" is appended with it off and "c" with it on. A page break leaves the
        // value as it was.
        switch (kind) {
        case TBreak::Paragraph:
            AllowNewPara = !SingleParagraph;
            break;
        case TBreak::Line:
            AllowNewPara = false;
            break;
        case TBreak::ParagraphSeparator:
            // A paragraph separator allows a new paragraph even under SingleParagraph, unlike CR
            // and LF.
            AllowNewPara = true;
            break;
        case TBreak::Tab:
            appender.AppendTab();
            AllowNewPara = !SingleParagraph;
            // A tab skips Break, so the text after it continues the same line.
            continue;
        default:
            break;
        }
        appender.Break(kind);
    }
    flush(text.size());
}

bool TCustomRPData::LoadUnicodeTextFromStream(rtl::TStream& Stream, int32_t StyleNo, int32_t ParaNo,
                                              bool SingleParagraph) {
    try {
        const std::string bytes = ReadRest(Stream);
        // The byte count is checked before conversion, as UTF-16 needs two bytes for each unit;
        // the check is inside the try, so a failure becomes false.
        RPCheckUnicodeLength(static_cast<int64_t>(bytes.size()));
        AppendUnicodePlainText(bytes, StyleNo, ParaNo, SingleParagraph, ParaNo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TCustomRPData::LoadUnicodeText(const std::string& FileName, int32_t StyleNo, int32_t ParaNo,
                                    bool SingleParagraph) {
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadUnicodeTextFromStream(file, StyleNo, ParaNo, SingleParagraph);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace richtext
