// List markers: the item that starts a paragraph of a bulleted or numbered
// list, naming a list style and a level, and the marker list that keeps
// the markers of a document tree in document order, with the numbering of
// the markers (counters and marker texts, level by level, with restarts).
// Declared here with what the document's list operations need and the
// marker's RPF forms; measuring, painting and the RTF and HTML forms come
// with its own part.
#pragma once

#include "richtext/model/RPItem.h"

#include <memory>
#include <string_view>
#include <vector>

namespace richtext {

class TRPMarkerItemInfo;

// The markers of a root document in document order (not owned), and the
// list whose numbering this one continues. A list read from a stream owns
// the markers it made (RPLoadMarkerList).
class TRPMarkerList {
public:
    TRPMarkerList();
    ~TRPMarkerList();
    TRPMarkerList(const TRPMarkerList&) = delete;
    TRPMarkerList& operator=(const TRPMarkerList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TRPMarkerItemInfo* GetItem(int32_t Index) const {
        return items_.at(static_cast<size_t>(Index));
    }
    int32_t IndexOf(const TRPMarkerItemInfo* Item) const;
    void Insert(int32_t Index, TRPMarkerItemInfo* Item);
    void Delete(int32_t Index);

    TRPMarkerList* PrecedingMarkerList = nullptr;

private:
    friend void RPLoadMarkerList(std::string_view Data, bool WithLength, TRPMarkerList& List,
                                 TCustomRPData* RPData);
    std::vector<TRPMarkerItemInfo*> items_;
    std::vector<std::unique_ptr<TRPMarkerItemInfo>> owned_;
};

class TRPMarkerItemInfo : public TRPRectItemInfo {
public:
    TRPMarkerItemInfo() { StyleNo = rpsListMarker; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    static std::unique_ptr<TRPMarkerItemInfo>
    CreateWith(TCustomRPData* RPData, int32_t ListNo, int32_t Level, int32_t StartFrom, bool Reset);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Descent = 0;
    int32_t LeftOverhang = 0;
    int32_t ListIndex = -1; // cached position in the marker list
    int32_t ListNo = 0;     // list style; negative: no marker shown
    int32_t Level = 0;
    int32_t Counter = 1;
    bool Reset = false;
    int32_t StartFrom = 0;
    std::string MarkerText;
    bool NoHTMLImageSize = false;

    // The level shown: Level clamped to the list style's last level; nil
    // without a list style or levels.
    TRPListLevel* GetLevelInfo(const TRPStyle& RPStyle) const;
    int32_t GetIndexInList(const TRPMarkerList* List);
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;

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
// Inserts Item right after Prev (at the start without one).
void RPInsertMarkerInList(TRPMarkerList& List, TRPMarkerItemInfo& Item, TRPMarkerItemInfo* Prev);

} // namespace richtext
