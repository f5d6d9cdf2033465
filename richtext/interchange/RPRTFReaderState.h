// The state of the RTF reader: the current formatting, where the characters
// of the current group go, how the input is read and what a field or
// bookmark has collected so far. Opening a group saves a copy of what
// travels with groups; closing it brings the copy back.
#pragma once

#include "platform/gui/Graphic.h"
#include "richtext/interchange/RPRTFTableProps.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

// Where the characters of a group go.
enum TRPRTFDestination : uint8_t {
    rtf_ds_Normal,
    rtf_ds_Skip,
    rtf_ds_FontTable,
    rtf_ds_StyleSheet,
    rtf_ds_ColorTable,
    rtf_ds_StyleSheetEntry,
    rtf_ds_Picture,
    rtf_ds_ShapePicture,
    rtf_ds_Object,
    rtf_ds_ObjectData,
    rtf_ds_BookmarkStart,
    rtf_ds_Field,
    rtf_ds_FieldInstruction,
    rtf_ds_Marker,
    rtf_ds_MarkerTextAfter,
    rtf_ds_MarkerTextBefore,
    rtf_ds_SectionMarker,
    rtf_ds_ListTable,
    rtf_ds_List,
    rtf_ds_ListLevel,
    rtf_ds_ListName,
    rtf_ds_LevelText,
    rtf_ds_LevelNumbers,
    rtf_ds_OverrideTable,
    rtf_ds_Override,
    rtf_ds_OverrideLevel
};

enum TRPRTFInputMode : uint8_t { rtf_im_Normal, rtf_im_Binary, rtf_im_Hex };

// A text that grows by appending and that nested groups share: copying it
// costs nothing, and appending copies only when another holder has already
// appended past this holder's end.
class TRPRTFSharedText {
public:
    std::string_view View() const {
        return buffer_ ? std::string_view(buffer_->data(), length_) : std::string_view();
    }
    void Append(char Ch);
    void Assign(std::string_view Text);
    void Clear();

private:
    std::shared_ptr<std::string> buffer_;
    size_t length_ = 0;
};

class TRPRTFReaderState {
public:
    // What travels with groups.
    int32_t DefLanguage = 0;
    TRPRTFCharProperties CharProps;
    TRPRTFParaProperties ParaProps;
    TRPRTFSectionProperties SectProps;
    TRPRTFDocProperties DocProps;
    bool InNote = false;
    int32_t BorderTarget = 1; // 0 none, 1 paragraph, 2 table row, 3 table cell
    TRPRTFDestination Destination = rtf_ds_Normal;
    TRPRTFInputMode InputMode = rtf_im_Normal;
    TRPRTFSharedText FieldInstruction;
    bool FieldResultHandled = false;
    int32_t HeaderFooterKind = 0; // 0 main text, 1 header, 2 footer
    // "uc": the fallback characters after each "u". A group's count ends
    // with it, as writers expect when they put "uc" inside a group.
    int32_t UnicodeFallback = 1;

    // What stays with the current state for the whole read.
    std::string BookmarkName;
    bool PictureFromFieldInserted = false;
    std::unique_ptr<gui::TGraphic> FieldPicture;
    int32_t DefFontNumber = 0;
    int32_t DefFontIndex = -1;

    // The row properties, nullptr before the first row keyword.
    const TRPRTFRowProperties* GetRowProperties() const { return row_.get(); }
    // The row properties for a change: made when missing, copied first when
    // a saved state shares them.
    TRPRTFRowProperties& RowProperties();

    // The values of a new read; destination and input mode stay.
    void Reset();
    // Copies what travels with groups (a source without row properties
    // drops them here); the section's default markers stay.
    void AssignGroupState(const TRPRTFReaderState& Source);

private:
    std::shared_ptr<TRPRTFRowProperties> row_;
};

} // namespace richtext
