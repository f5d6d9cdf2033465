#include "RPRTFReaderState.h"

namespace richtext {

void TRPRTFSharedText::Append(char Ch) {
    // Another holder appended past this end, or shares an older text: the
    // part this holder sees becomes its own.
    if (!buffer_ || buffer_->size() != length_) buffer_ = std::make_shared<std::string>(View());
    buffer_->push_back(Ch);
    ++length_;
}

void TRPRTFSharedText::Assign(std::string_view Text) {
    buffer_ = std::make_shared<std::string>(Text);
    length_ = Text.size();
}

void TRPRTFSharedText::Clear() {
    buffer_.reset();
    length_ = 0;
}

TRPRTFRowProperties& TRPRTFReaderState::RowProperties() {
    if (!row_)
        row_ = std::make_shared<TRPRTFRowProperties>();
    else if (row_.use_count() > 1)
        row_ = std::make_shared<TRPRTFRowProperties>(*row_);
    return *row_;
}

void TRPRTFReaderState::Reset() {
    DefLanguage = 0;
    DefFontNumber = 0;
    DefFontIndex = -1;
    CharProps.Reset(DefLanguage, DefFontIndex);
    ParaProps.Reset();
    SectProps.Reset();
    DocProps = TRPRTFDocProperties();
    row_.reset();
    InNote = false;
    BorderTarget = 1;
    FieldInstruction.Clear();
    BookmarkName.clear();
    PictureFromFieldInserted = false;
    FieldResultHandled = false;
    FieldPicture.reset();
    HeaderFooterKind = 0;
    UnicodeFallback = 1;
}

void TRPRTFReaderState::AssignGroupState(const TRPRTFReaderState& Source) {
    DefLanguage = Source.DefLanguage;
    CharProps = Source.CharProps;
    ParaProps = Source.ParaProps;
    // The section's default markers are set in groups of their own and
    // hold for the rest of the section.
    std::vector<TRPRTFMarkerProperties> defaultMarkers = std::move(SectProps.DefaultMarkers);
    SectProps = Source.SectProps;
    SectProps.DefaultMarkers = std::move(defaultMarkers);
    DocProps = Source.DocProps;
    row_ = Source.row_;
    InNote = Source.InNote;
    BorderTarget = Source.BorderTarget;
    Destination = Source.Destination;
    InputMode = Source.InputMode;
    FieldInstruction = Source.FieldInstruction;
    FieldResultHandled = Source.FieldResultHandled;
    HeaderFooterKind = Source.HeaderFooterKind;
    UnicodeFallback = Source.UnicodeFallback;
}

} // namespace richtext
