/*
 * Keeps the font, colour and style tables of an RTF file usable while they are read and looked up.
 * A colour table is opened by Start, grows with NextEntry and loses an untouched last entry in
 * Finish; SetComponent needs an open entry, as it changes the last one.
 */
#include "RPRTFTables.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace richtext {

int32_t TRPRTFFontList::IndexOfNumber(int32_t Number, int32_t DefNumber) const {
    if (entries_.empty()) return -1;
    for (int32_t number : {Number, DefNumber})
        if (int32_t index = IndexOf(number); index >= 0) return index;
    // The table is not empty here, so index 0 exists.
    return 0;
}

TRPRTFFont& TRPRTFFontList::LastFont() {
    return entries_.empty() ? Add(-1) : entries_.back();
}

void TRPRTFFontList::Finish() {
    for (TRPRTFFont& font : entries_) {
        std::string_view suffix;
        switch (font.Charset) {
        case 161:
            suffix = " greek";
            break;
        case 162:
            suffix = " tur";
            break;
        case 186:
            suffix = " baltic";
            break;
        case 204:
            suffix = " cyr";
            break;
        case 238:
            suffix = " ce";
            break;
        default:
            continue;
        }
        // The length test keeps the subtraction from wrapping. With set 204, "Times New Roman Cyr"
        // loses its last four characters, the space included.
        const std::string& name = font.Name;
        if (name.size() >= suffix.size() &&
            rtl::SameText(std::string_view(name).substr(name.size() - suffix.size()), suffix))
            font.Name.resize(name.size() - suffix.size());
    }
}

void TRPRTFColorList::Start() {
    colors_.assign(1, gui::clWindowText);
    placeholder_ = true;
}

void TRPRTFColorList::NextEntry() {
    colors_.push_back(gui::clWindowText);
    placeholder_ = true;
}

void TRPRTFColorList::SetComponent(int32_t Shift, int32_t Value) {
    gui::TColor& color = colors_.back();
    // The first component turns the automatic colour into black.
    if (color == gui::clWindowText) color = 0;
    // Only the byte at Shift is replaced: 0xFF with Value 128 at Shift 8 becomes 0x80FF.
    color = (color & ~(0xFF << Shift)) | (std::clamp(Value, 0, 255) << Shift);
    placeholder_ = false;
}

void TRPRTFColorList::Finish() {
    if (placeholder_ && !colors_.empty()) colors_.pop_back();
    placeholder_ = false;
}

void TRPRTFColorList::Clear() {
    colors_.clear();
    placeholder_ = false;
}

// The first match wins, and the pointer holds only until Entries changes.
const TRPRTFStyleSheetEntry* TRPRTFStyleSheet::Find(int32_t Number, int32_t Kind) const {
    for (const TRPRTFStyleSheetEntry& entry : Entries)
        if (entry.Number == Number && entry.Kind == Kind) return &entry;
    return nullptr;
}

} // namespace richtext
