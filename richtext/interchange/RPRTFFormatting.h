// The formatting the RTF reader keeps while it reads: character, paragraph,
// section and document properties with paragraph borders and tab stops,
// all in RTF's own units (twips, points, colour values). Event handlers
// read them to learn how the reported text is formatted.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "richtext/interchange/RPRTFLists.h"
#include "richtext/model/RPStyle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace richtext {

// Style 0 is none; any other value is that of a "brdr" style keyword.
class TRPRTFBorderSide {
public:
    uint8_t Style = 0;
    int32_t Width = 0; // twips
    gui::TColor Color = gui::clNone;
    int32_t Space = 0; // twips
};

// Four sides (0 left, 1 top, 2 right, 3 bottom), each made when first
// changed.
class TRPRTFParaBorder {
public:
    const TRPRTFBorderSide* GetSide(int32_t Side) const;
    TRPRTFBorderSide& Side(int32_t Side);
    // Some side has a style.
    bool HasBorder() const;

private:
    std::array<std::optional<TRPRTFBorderSide>, 4> sides_;
};

// Alignments: 0 left, 1 right, 2 centre, 3 decimal. Leaders: 0 none, 1 dots,
// 2 middle dots, 3 hyphens, 4 underline, 5 equal signs.
class TRPRTFTab {
public:
    int32_t Position = 0; // twips
    int32_t Align = 0;
    int32_t Leader = 0;
    bool ListTab = false;
};

class TRPRTFCharProperties {
public:
    bool Hidden = false;
    int32_t Size = 12; // points
    gui::TColor Color = gui::clWindowText;
    gui::TColor BackColor = gui::clNone;
    gui::TColor UnderlineColor = gui::clNone;
    int32_t FontIndex = -1; // in the font table; -1 none
    gui::TFontStyles Style;
    bool AllCaps = false;
    int32_t CharScale = 100; // percent
    TRPSubSuperScriptType SubSuperScript = rpsssNormal;
    int32_t VShift = 0;      // half points, up positive
    int32_t CharSpacing = 0; // twips
    int32_t Language = 0;
    std::string FontNameOverride; // only while a SYMBOL field is reported
    TRPUnderlineType UnderlineType = rputNormal;

    void Reset(int32_t DefLanguage, int32_t DefFontIndex);
};

// The most tab stops a paragraph keeps.
constexpr size_t kMaxTabs = 64;

class TRPRTFParaProperties {
public:
    int32_t LeftIndent = 0; // twips
    int32_t RightIndent = 0;
    int32_t FirstIndent = 0;
    int32_t ListTabPosition = -1000; // from a "jclisttab" tab; -1000 none
    int32_t SpaceBefore = 0;
    int32_t SpaceAfter = 0;
    TRPAlignment Alignment = rpaLeft;
    int32_t CurBorderSide = 0;
    int32_t LineSpacing = 240;
    bool LineSpacingMultiple = true;
    gui::TColor BackColor = gui::clNone;
    int32_t NestingLevel = 1;
    bool InTable = false;
    int32_t Shading = 0; // hundredths of a percent
    gui::TColor PatternColor = 0;
    int32_t ListOverrideIndex = -1;
    int32_t ListLevel = 0;
    bool KeepLinesTogether = false;
    bool KeepWithNext = false;
    bool PageBreakBefore = false;
    TRPBiDiMode BiDiMode = rpbdUnspecified; // "ltrpar", "rtlpar"
    bool NoOverlap = false;
    // The last tab is pending until the paragraph is finished.
    std::vector<TRPRTFTab> Tabs;
    bool TabsFinished = false;

    void Reset() { *this = TRPRTFParaProperties(); }

    const TRPRTFParaBorder* GetBorder() const { return border_ ? &*border_ : nullptr; }
    TRPRTFParaBorder& Border();
    const TRPRTFMarkerProperties* GetMarker() const { return marker_ ? &*marker_ : nullptr; }
    TRPRTFMarkerProperties* GetMarker() { return marker_ ? &*marker_ : nullptr; }
    void SetMarker(const TRPRTFMarkerProperties& Marker) { marker_ = Marker; }

    // The tab that position, alignment and leader keywords change; made
    // when there is none yet.
    TRPRTFTab& PendingTab();
    // "tx": the pending tab takes the position and a new one is opened.
    void CloseTab(int32_t Position);

    // Before any report: shading mixes background and pattern colours once;
    // the pending tab goes, and list tabs become the list tab position.
    void Finish();

private:
    std::optional<TRPRTFParaBorder> border_;
    std::optional<TRPRTFMarkerProperties> marker_;
};

// The mix of a background (none counts as white) with a pattern colour at
// a shading in hundredths of a percent.
gui::TColor RPRTFMixShading(gui::TColor Background, gui::TColor Pattern, int32_t Shading);

class TRPRTFSectionProperties {
public:
    int32_t Columns = 1;
    int32_t BreakKind = 4; // 0 none, 1 column, 2 even, 3 odd, 4 page
    int32_t PageNumX = 720;
    int32_t PageNumY = 720;
    int32_t PageNumFormat = 0; // decimal, upper roman, lower roman, upper and lower letter
    int32_t HeaderY = 720;
    int32_t FooterY = 720;
    // The default old-style markers of levels 1-11, made by "pnseclvl".
    std::vector<TRPRTFMarkerProperties> DefaultMarkers;

    void Reset() { *this = TRPRTFSectionProperties(); }
    // The default marker of a level 1-11 (the list is made on first use);
    // nullptr for other levels.
    TRPRTFMarkerProperties* DefaultMarker(int32_t Level);
    const TRPRTFMarkerProperties* GetDefaultMarker(int32_t Level) const;
};

class TRPRTFDocProperties {
public:
    int32_t PaperWidth = 12240; // twips
    int32_t PaperHeight = 15480;
    int32_t MarginLeft = 1800;
    int32_t MarginTop = 1440;
    int32_t MarginRight = 1800;
    int32_t MarginBottom = 1440;
    int32_t PageStart = 1;
    bool FacingPages = false;
    bool MirrorMargins = false;
    bool Landscape = false;
    int32_t ViewScale = 100;
    int32_t ViewZoom = 0;
};

} // namespace richtext
