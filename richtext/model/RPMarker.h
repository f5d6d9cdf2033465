// List markers: the item that starts a paragraph of a bulleted or numbered
// list, naming a list style and a level, and the marker list that keeps
// the markers of a document tree in document order, with the numbering of
// the markers (counters and marker texts, level by level, with restarts).
// A marker measures and paints itself by its level (a text bullet, a
// number, a picture, an image-list image or a Unicode bullet), and writes
// itself as plain text, RTF list text, HTML (itself, or the ol/ul tags of
// the HTML writers) and RPF. Levels are kept within 0..255, the 256 levels
// a multi-level number can name.
#pragma once

#include "richtext/model/RPItem.h"
#include "richtext/model/RPNumberingList.h"

#include <memory>
#include <string_view>
#include <vector>

namespace richtext {

class TRPMarkerItemInfo;

// The last level a marker may name (multi-level numbers have 256 texts).
constexpr int32_t RPMaxMarkerLevel = 255;

// The markers of a root document in document order (not owned), and the
// list whose numbering this one continues. A list read from a stream owns
// the markers it made (RPLoadMarkerList).
class TRPMarkerList : public TRPNumberingList<TRPMarkerItemInfo> {
public:
    TRPMarkerList();
    ~TRPMarkerList();
    TRPMarkerList(const TRPMarkerList&) = delete;
    TRPMarkerList& operator=(const TRPMarkerList&) = delete;

    TRPMarkerList* PrecedingMarkerList = nullptr;

private:
    friend void RPLoadMarkerList(std::string_view Data, bool WithLength, TRPMarkerList& List,
                                 TCustomRPData* RPData);
    std::vector<std::unique_ptr<TRPMarkerItemInfo>> owned_;
};

class TRPMarkerItemInfo : public TRPRectItemInfo {
public:
    TRPMarkerItemInfo() { StyleNo = rpsListMarker; }
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPMarkerItemInfo>
    CreateWith(TCustomRPData* RPData, int32_t ListNo, int32_t Level, int32_t StartFrom, bool Reset);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Descent = 0;
    int32_t LeftOverhang = 0;
    int32_t ListIndex = -1; // position in the marker list, kept by the list
    int32_t ListNo = 0;     // list style; negative: no marker shown
    int32_t Level = 0;
    int32_t Counter = 1;
    bool Reset = false;
    int32_t StartFrom = 0;
    std::string MarkerText;
    bool NoHTMLImageSize = false;

    // The level range a document may hold.
    static int32_t ClampLevel(int32_t Level);
    // The level shown: Level clamped to the list style's last level; nil
    // without a list style or levels.
    TRPListLevel* GetLevelInfo(const TRPStyle& RPStyle) const;
    int32_t GetIndexInList(const TRPMarkerList* List);
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;

    // RPF: the header tail "ListNo Level StartFrom Reset" and the extra
    // property lines (the rectangle's and "nohtmlsize").
    std::string SaveRPFHeaderFields(TCustomRPData* RPData) const override;
    bool ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) override;
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) override;
    bool GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const override;

    // ---- geometry and painting (RPMarkerDraw.cpp) ----
    int32_t GetWidth() const override { return Width; }
    int32_t GetHeight() const override { return Height; }
    int32_t GetLeftOverhang() const override { return LeftOverhang; }
    int32_t GetImageWidth(const TRPStyle& RPStyle) const override;
    int32_t GetImageHeight(const TRPStyle& RPStyle) const override;
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    void AdjustToDocWidth(int32_t AWidth, TRPDrawLineInfo& DrawItem, int32_t& ADescent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                          bool ItemLayoutFlag) override;
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    void Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
               TRPStyle& RPStyle, TRPDrawLineInfo* DrawItem) override;
    void Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t X2, bool Preview,
               const TRPScreenDeviceInfo& Sad, TCustomRPData* RPData, TRPDrawLineInfo* DrawItem,
               int32_t Part, TRPColorMode ColorMode) override;
    bool PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData* RPData,
                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode ColorMode) override;

    // ---- plain text, RTF and HTML (RPMarkerForms.cpp) ----
    // One-byte text, or UTF-16 bytes with Unicode.
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    // Whether the marker restarts a counting level and so has an RTF list
    // override of its own (the others use their list's).
    bool HasOwnRTFOverride(const TRPStyle& RPStyle) const;
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& RPData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t NestingLevel,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    // The marker itself, under rpsoMarkersAsText; otherwise the HTML
    // writers write lists with the three operations below.
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    // The tags that lead from the previous marker's list and level (none:
    // no list open) to this marker's.
    void SaveHTMLListSwitch(rtl::TStream& Stream, const TRPMarkerItemInfo* Previous, bool UseCSS,
                            const TRPStyle& RPStyle) const;
    // Closes the levels of this marker's list from FromLevel down to just
    // above ToLevel, or opens them from just above FromLevel up to ToLevel
    // (-1: outside the list).
    void SaveHTMLLevelChange(rtl::TStream& Stream, int32_t FromLevel, bool UseCSS,
                             const TRPStyle& RPStyle, int32_t ToLevel) const;
    // The style attribute of the list item the marker starts (empty when
    // it has no declarations).
    std::string GetHTMLListItemCSS(TCustomRPData& RPData, int32_t ItemNo,
                                   TRPHTMLBulletInfos& Bullets, TRPSaveOptions SaveOptions,
                                   const std::string& Path, const std::string& ImagesPrefix,
                                   int32_t& ImageCounter, gui::TColor BackgroundColor);

private:
    struct Geometry;
    Geometry Measure(gui::TCanvas* Canvas, TCustomRPData* RPData, const TRPScreenDeviceInfo* Sad,
                     bool MinWidthMode) const;
    void PaintMarker(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPColorMode ColorMode,
                     const TRPStyle& RPStyle, const TRPDrawLineInfo* DrawItem) const;
    // The image of image-list levels, with the counter's offset.
    int32_t GetListImageIndex(const TRPListLevel& ListLevel) const;
    // The file of the level's picture or image in an HTML export (the
    // view may name it), written once per export; empty without one.
    std::string SaveHTMLImage(TCustomRPData& RPData, int32_t ItemNo, const TRPListLevel& ListLevel,
                              const std::string& Path, const std::string& ImagesPrefix,
                              int32_t& ImageCounter, gui::TColor BackColor,
                              TRPSaveOptions SaveOptions, TRPHTMLBulletInfos& Bullets) const;
};

// The stream form of the first Count markers of a list: with WithLength a
// 32-bit total length (Count * 17 + 8), then 0, Count and per marker
// ListNo, Level, Reset (a byte), StartFrom and Counter, little-endian.
void RPSaveMarkerList(rtl::TStream& Stream, const TRPMarkerList& List, int32_t Count,
                      bool WithLength);
// Replaces the list's markers by new ones it owns, made for RPData from
// the stream form; raises ERichPaneError "Invalid RPF format" for data
// whose count does not fit its length.
void RPLoadMarkerList(std::string_view Data, bool WithLength, TRPMarkerList& List,
                      TCustomRPData* RPData);

TRPListLevel* RPGetListLevel(const TRPStyle& RPStyle, int32_t ListNo, int32_t Level);
// Renumbers the markers of item Index's list from there to the end.
void RPRenumberMarkers(TRPMarkerList& List, int32_t Index, const TRPStyle& RPStyle);
// Sets a canvas up for a level's text: its marker font (sized for the
// style sheet's pixels-per-inch override, else for the canvas), no
// character spacing, text at its left top corner.
void RPApplyMarkerFont(gui::TCanvas& Canvas, const TRPListLevel& ListLevel,
                       const TRPStyle& RPStyle);
// Inserts Item right after Prev (at the start without one).
void RPInsertMarkerInList(TRPMarkerList& List, TRPMarkerItemInfo& Item, TRPMarkerItemInfo* Prev);

} // namespace richtext
