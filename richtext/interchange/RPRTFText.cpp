// The reader's text: characters are collected into runs, reported with the
// position where each run starts, and kept in step with the table nesting
// and the list markers of the paragraph.
#include "RPRTF.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

void TRPRTFReader::OutputChar(uint8_t Ch) {
    const bool lineEnd = Ch == 10 || Ch == 13;
    if (lineEnd) UpdateMarker();
    SyncTables(true);
    switch (Ch) {
    case 0:
        FlushText(rtf_ts_ContinuePara);
        break;
    case 10:
        FlushText(rtf_ts_NewPara);
        break;
    case 13:
        FlushText(rtf_ts_NewLine);
        break;
    case 9:
        if (TabsAsRuns) {
            FlushText(rtf_ts_ContinuePara);
            text_.push_back('\t');
            FlushText(rtf_ts_ContinuePara);
            break;
        }
        [[fallthrough]];
    default:
        if (!textW_.empty()) FlushText(rtf_ts_ContinuePara);
        text_.push_back(static_cast<char>(Ch));
    }
    if (lineEnd) UpdateMarker();
}

void TRPRTFReader::EndSection() {
    // Counted among fallback characters like the paragraph end it is.
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    if (state_.Destination != rtf_ds_Normal) return ParseChar(10);
    // A section ends its paragraph, unless a paragraph end came just
    // before: "\par\sect" is one paragraph end, not an empty paragraph.
    if (!text_.empty() || !textW_.empty() || position_ != rtf_ts_NewPara) OutputChar(10);
    sectionEnded_ = true;
}

void TRPRTFReader::FinishParagraph() {
    TRPRTFParaProperties& para = state_.ParaProps;
    para.Finish();
    if (position_ != rtf_ts_NewPara) return;
    // The section before ended with a page break unless its successor
    // starts on the same page or in the next column.
    const bool sectionPage = sectionEnded_ && state_.SectProps.BreakKind >= 2;
    sectionEnded_ = false;
    if (para.PageBreakBefore || sectionPage) CallHandler(OnRequiredPageBreak);
}

void TRPRTFReader::AddUnicodeChar(char16_t Code) {
    SyncTables(true);
    if (!text_.empty()) FlushText(rtf_ts_ContinuePara);
    if (Code != 0) textW_.push_back(Code);
}

void TRPRTFReader::OutputAnsiOf(char16_t Code) {
    for (char ch : WideToAnsi(std::u16string(1, Code)))
        ParseChar(static_cast<uint8_t>(ch));
}

void TRPRTFReader::OutputUnicode(int32_t Param) {
    const auto code = static_cast<char16_t>(Param & 0xFFFF);
    switch (state_.Destination) {
    case rtf_ds_Normal:
        // Without a Unicode handler the fallback characters are the text.
        if (OnNewUnicodeText) {
            skipCount_ = state_.UnicodeFallback;
            AddUnicodeChar(code);
        }
        return;
    case rtf_ds_MarkerTextAfter:
    case rtf_ds_MarkerTextBefore: {
        // Symbol fonts keep their characters at F000 plus the byte.
        const TRPRTFFont* font =
            pendingMarker_ ? fonts_.GetItem(pendingMarker_->FontIndex) : nullptr;
        if (font && rtl::SameText(font->Name, "Symbol") && (code >> 8) == 0xF0) {
            skipCount_ = state_.UnicodeFallback;
            ParseChar(static_cast<uint8_t>(code & 0xFF));
            return;
        }
        break;
    }
    case rtf_ds_LevelText:
        skipCount_ = state_.UnicodeFallback;
        if (TRPRTFListLevel97* level = CurrentLevel()) {
            // The UTF-16 text starts as the 8-bit text so far, length
            // character included.
            if (level->TextW.empty()) level->TextW = AnsiToWide(level->Text);
            level->TextW.push_back(code);
            level->Text += WideToAnsi(std::u16string(1, code));
        }
        return;
    default:
        break;
    }
    if (state_.UnicodeFallback > 0) {
        skipCount_ = state_.UnicodeFallback;
        OutputAnsiOf(code);
    }
}

void TRPRTFReader::FlushText(TRPRTFPosition Ending) {
    if (text_.empty() && textW_.empty() && !forceFlush_) {
        // Nothing to report: a pending position survives a plain flush, and
        // a paragraph or line end after another one makes an empty run.
        if (position_ == rtf_ts_ContinuePara || Ending == rtf_ts_ContinuePara) {
            if (position_ == rtf_ts_ContinuePara) position_ = Ending;
            return;
        }
        FinishParagraph();
        CallHandler(OnNewText, std::string(), position_);
        position_ = Ending;
        return;
    }
    FinishParagraph();
    forceFlush_ = false;
    const TRPRTFPosition position = position_;
    position_ = Ending;
    if (OnNewUnicodeText && !textW_.empty())
        CallHandler(OnNewUnicodeText, textW_, position);
    else
        CallHandler(OnNewText, text_, position);
    text_.clear();
    textW_.clear();
}

void TRPRTFReader::SetHidden(bool Hidden) {
    TRPRTFCharProperties& chars = state_.CharProps;
    if (Hidden == chars.Hidden) return;
    if (state_.Destination == rtf_ds_Normal) {
        // Hidden text starts: a pending position goes out with it, so an
        // empty run carrying it is hidden too.
        if (Hidden) {
            if (text_.empty() && textW_.empty()) chars.Hidden = true;
            forceFlush_ = true;
        }
        FlushText(rtf_ts_ContinuePara);
    }
    chars.Hidden = Hidden;
}

void TRPRTFReader::SyncTables(bool AllowClosing) {
    const TRPRTFParaProperties& para = state_.ParaProps;
    const int32_t target = para.InTable ? para.NestingLevel : 0;
    for (; tableDepth_ < target; ++tableDepth_) {
        bool processed = true;
        CallTable(rpf_tbl_TableStart, processed);
    }
    if (!AllowClosing || para.NoOverlap) return;
    for (; tableDepth_ > target; --tableDepth_) {
        bool processed = true;
        CallTable(rpf_tbl_TableEnd, processed);
        if (!processed) break;
    }
}

void TRPRTFReader::CallTable(TRPRTFTableEventKind Kind, bool& Processed) {
    UpdateMarker();
    if (OnTable) OnTable(*this, Kind, Processed);
    // A row's alignment comes in its definition, before the first cell
    // starts the table, so it is forgotten only once its table has ended.
    if (Kind == rpf_tbl_TableEnd) rowAlignment_.reset();
}

void TRPRTFReader::UpdateMarker() {
    if (!OnUpdateMarker) return;
    if (TRPRTFMarkerProperties* marker = state_.ParaProps.GetMarker()) {
        const TRPRTFCharProperties& chars = state_.CharProps;
        if (!marker->ColorGiven) marker->Color = chars.Color;
        if (!marker->FontGiven) marker->FontIndex = chars.FontIndex;
        if (!marker->SizeGiven) marker->FontSize = chars.Size;
        for (gui::TFontStyle style : {gui::fsBold, gui::fsItalic, gui::fsStrikeOut})
            if (chars.Style.Contains(style))
                marker->FontStyle.Include(style);
            else
                marker->FontStyle.Exclude(style);
    }
    OnUpdateMarker(*this);
}

} // namespace richtext
