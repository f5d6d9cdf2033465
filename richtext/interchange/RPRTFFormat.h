// The formatting half of an RTF export: the tables one export shares with
// all its nested parts (fonts, colours, list overrides), the prologue from
// "{\rtf1" to the list override table, and the paragraph and character
// property groups that the style sheet and the body both write. Lengths
// are pixels turned into twips; every name and text that comes from a
// document is escaped, so nothing a document holds can end a group early.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/model/RPMarker.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

namespace richtext {

// The tables of one RTF export: made and filled by the outer call and
// handed to the nested ones (table cells, notes) through TRPRTFSaveArgs.
struct TRPRTFExportTables {
    TRPColorList ColorList;
    TRPRTFFontTable FontTable;
    TRPIntegerList ListOverrideCount;
    TRPIntegerList ListOverrideOffsets1;
    TRPIntegerList ListOverrideOffsets2;

    // Fonts of every text style, then of every list level drawn with a
    // font; colours and override counts from the document (MakeRTFTables)
    // and the document colour unless it is clWindow.
    void Fill(TCustomRPData& RPData, gui::TColor DocumentColor);
};

// Writes the prologue and the property groups of one export (or of one
// nested part of it) and keeps the state the body shares with them: the
// current paragraph style, list level and text style.
class TRPRTFFormatWriter {
public:
    TRPRTFFormatWriter(TCustomRPData& RPData, rtl::TStream& Stream, const TRPColorList& ColorList,
                       TRPRTFFontTable& FontTable, double TwipsPerPixel, int32_t NestingLevel);

    // The twips per pixel of the screen: 1440 over its pixels per inch.
    static double ScreenTwipsPerPixel();

    int32_t CurrentParaNo = -1;
    // The level of the current list paragraph; nil when none.
    const TRPListLevel* CurrentListLevel = nullptr;
    // -1 makes the next text write its character properties.
    int32_t CurrentTextNo = -1;

    TRPRTFOptions GetOptions() const { return options_; }
    double GetTwipsPerPixel() const { return twips_; }
    int32_t GetNestingLevel() const { return nestingLevel_; }
    const TRPStyle& GetStyle() const { return style_; }
    int32_t Twips(int32_t Pixels) const;

    // Everything from "{\rtf1" to the document's extra code; the override
    // counts become the starting override numbers of each list.
    void WriteHeader(TRPRTFExportTables& Tables);
    // Body form (InStyleSheet False): the style becomes current, and the
    // nesting level is written. Marker: the list marker that starts the
    // paragraph, or nil.
    void WriteParaProperties(int32_t ParaNo, bool InStyleSheet, const TRPMarkerItemInfo* Marker);
    void WriteTextStyleProperties(int32_t StyleNo, bool InStyleSheet);

private:
    void Write(std::string_view S);
    void WriteLine(std::string_view S);
    void WriteFontTable(const TRPRTFFontTable& FontTable);
    void WriteColorTable();
    void WriteStyleSheet();
    // Writes the list table and answers the list id of every list style.
    std::vector<int32_t> WriteListTable();
    void WriteListLevel(const TRPListLevel& Level, int32_t LevelNo);
    void WriteListOverrideTable(const std::vector<int32_t>& ListIds, TRPRTFExportTables& Tables);
    void WriteTabs(const TRPTabInfos& Tabs, int32_t Threshold);
    void WriteBorder(const TRPBorder& Border);
    int32_t ColorIndex(gui::TColor Color) const;

    TCustomRPData& data_;
    rtl::TStream& stream_;
    const TRPStyle& style_;
    const TRPColorList& colors_;
    TRPRTFFontTable& fonts_;
    TRPIntegerList styleToFont_;
    double twips_;
    int32_t nestingLevel_;
    TRPRTFOptions options_;
};

// Draws ids until one is not taken, takes it and answers it: the list
// and template ids of one export never repeat.
int32_t RPTakeUniqueId(std::set<int32_t>& Taken, const std::function<int32_t()>& Draw);

// The font attributes of a list marker's font (font number, bold, italic,
// underline, strike-out, size, language, colour); what list markers and
// the list table write.
void RPWriteRTFMarkerFontAttributes(rtl::TStream& Stream, const gui::TFont& Font,
                                    const TRPColorList& ColorList, const TRPStyle& RPStyle,
                                    TRPRTFFontTable& FontTable);

} // namespace richtext
