// The numbered and bulleted paragraphs RTF carries, as the reader collects
// them: old-style paragraph markers ("pn" groups and their section
// defaults) and the Word 97 list table with its override table. The
// document builder turns them into list styles and marker items.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "richtext/interchange/RPRTFNumberedList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

// What both marker forms share. List types: 0 none, 1 decimal, 2 lower
// letter, 3 upper letter, 4 lower roman, 5 upper roman, 6 bullet;
// alignments: 0 left, 1 right, 2 centre.
class TRPRTFCustomMarkerProperties {
public:
    int32_t ListType = 0;
    int32_t FontIndex = -1; // in the font table; -1 none
    int32_t Indent = 0;     // twips
    int32_t Space = 0;      // twips
    int32_t StartAt = 1;
    gui::TFontStyles FontStyle;
    gui::TColor Color = gui::clWindowText; // the automatic colour
    int32_t Alignment = 0;
    bool FontGiven = false;
    bool SizeGiven = false;
    bool ColorGiven = false;
    int32_t FontSize = 12; // points
};

// The longest text before or after an old-style number that is kept.
constexpr size_t kMaxMarkerText = 255;

// An old-style marker. Levels 1-9 are outline levels, 10 "pnlvlbody" and
// 11 "pnlvlblt".
class TRPRTFMarkerProperties : public TRPRTFCustomMarkerProperties {
public:
    int32_t Level = 0;
    bool Hanging = false;
    std::string TextAfter;
    std::string TextBefore;
};

// One level of a Word 97 list. The level text and the level numbers are
// held as a length byte followed by the characters; the UTF-16 text has the
// same shape and exists only when the level text holds Unicode characters.
class TRPRTFListLevel97 : public TRPRTFCustomMarkerProperties {
public:
    bool Old = false;
    bool Legal = false;
    bool NoRestart = false;
    std::string Text;
    std::string Numbers;
    std::u16string TextW;
    int32_t Follow = 0;
    int32_t LeftIndent = 0;      // twips
    int32_t FirstIndent = 0;     // twips
    int32_t TabPosition = -1000; // twips; -1000 none
    bool IndentsFromPara = false;
    bool SizeFromPara = false;

    // Cuts the texts to the length their first character gives.
    void FinishText();
    void FinishNumbers();
};

class TRPRTFList97 {
public:
    std::vector<TRPRTFListLevel97> Levels;
    int32_t ListId = 0;
    int32_t TemplateId = 0;
    bool Simple = false;
    std::string Name;
};

// The lists in file order; a list is found by its "listid".
using TRPRTFListTable97 = TRPRTFNumberedList<TRPRTFList97, &TRPRTFList97::ListId>;

class TRPRTFListOverrideLevel97 {
public:
    bool StartOverridden = false;
    int32_t StartAt = 1;
};

class TRPRTFListOverride97 {
public:
    std::vector<TRPRTFListOverrideLevel97> Levels;
    int32_t ListIndex = -1; // in the list table; -1 when no list has the id
    int32_t Number = 0;     // "ls"
    int32_t Count = 0;
};

// The overrides in file order; paragraphs name them by number ("ls").
using TRPRTFListOverrideTable97 =
    TRPRTFNumberedList<TRPRTFListOverride97, &TRPRTFListOverride97::Number>;

} // namespace richtext
