// The tables at the head of an RTF file as the reader keeps them: fonts by
// number, colours by index and the style sheet. Formatting refers to them
// by number or index; a reference to an entry that does not exist falls
// back as each table says and never fails.
#pragma once

#include "richtext/interchange/RPRTFFormatting.h"
#include "richtext/interchange/RPRTFNumberedList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace richtext {

// Families ("fnil".."fbidi") 0-7; the character set is a Windows one.
class TRPRTFFont {
public:
    int32_t Number = 0;
    std::string Name;
    int32_t Family = 0;
    gui::TFontCharset Charset = gui::DEFAULT_CHARSET;
};

class TRPRTFFontList : public TRPRTFNumberedList<TRPRTFFont, &TRPRTFFont::Number> {
public:
    // The index of the first font numbered Number; else of the font
    // numbered DefNumber; else 0; -1 for an empty table.
    int32_t IndexOfNumber(int32_t Number, int32_t DefNumber) const;
    // The last font, for the characters and properties of the table; text
    // before the first "f" makes an entry of its own, numbered -1.
    TRPRTFFont& LastFont();
    // At the end of the table: names lose the script suffix their character
    // set implies ("Arial CE" with set 238 is "Arial").
    void Finish();
};

// Entries start as the automatic colour (the window-text colour) and become
// RGB values when a component is given. The entry opened after the last ";"
// is a placeholder until a component touches it.
class TRPRTFColorList {
public:
    int32_t Count() const { return static_cast<int32_t>(colors_.size()); }
    gui::TColor GetItem(int32_t Index) const { return colors_.at(Index); }
    // Whether an index names an entry.
    bool IsValid(int32_t Index) const { return Index >= 0 && Index < Count(); }

    // "colortbl": empties the table and opens the first entry.
    void Start();
    // ";": closes the entry and opens the next.
    void NextEntry();
    // "red", "green", "blue": Shift 0, 8 or 16.
    void SetComponent(int32_t Shift, int32_t Value);
    // At the end of reading: drops the placeholder nothing touched.
    void Finish();
    void Clear();

private:
    std::vector<gui::TColor> colors_;
    bool placeholder_ = false;
};

// Kinds: 0 character ("cs"), 1 paragraph ("s"), 2 section ("ds").
class TRPRTFStyleSheetEntry {
public:
    TRPRTFParaProperties ParaProps;
    TRPRTFCharProperties CharProps;
    bool Additive = false;
    bool Hidden = false;
    int32_t Number = 0;
    int32_t Kind = 1;
    int32_t BasedOn = -1; // the number of the entry, -1 none
    int32_t Next = -1;    // the number of the entry; -1: the entry itself
    std::string Name;
};

class TRPRTFStyleSheet {
public:
    std::vector<TRPRTFStyleSheetEntry> Entries;

    // The entry numbered Number of a kind, nullptr when there is none.
    const TRPRTFStyleSheetEntry* Find(int32_t Number, int32_t Kind) const;
};

} // namespace richtext
