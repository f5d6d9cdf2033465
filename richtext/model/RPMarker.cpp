// List markers: the marker list and its stream form, the marker's RPF
// record, and the numbering of markers level by level with restarts, with
// the marker texts of bullets and numbers.
#include "richtext/model/RPMarker.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPSeqItem.h"

#include <algorithm>

namespace richtext {

// ---- the list ----

TRPMarkerList::TRPMarkerList() = default;
TRPMarkerList::~TRPMarkerList() = default;

// ---- the item ----

RTL_DEFINE_CLASS(TRPMarkerItemInfo, TRPRectItemInfo);

// Counter and MarkerText are not set here: they depend on the marker's place in a list, so
// RPRenumberMarkers works them out, or RPLoadMarkerList restores the counter.
std::unique_ptr<TRPMarkerItemInfo> TRPMarkerItemInfo::CreateWith(TCustomRPData* RPData,
                                                                 int32_t ListNo, int32_t Level,
                                                                 int32_t StartFrom, bool Reset) {
    auto marker = std::make_unique<TRPMarkerItemInfo>();
    marker->Created(RPData);
    marker->ListNo = ListNo;
    marker->Level = ClampLevel(Level);
    marker->StartFrom = StartFrom;
    marker->Reset = Reset;
    return marker;
}

// Keeps a level within 0..RPMaxMarkerLevel, the range the table of level texts has entries for.
int32_t TRPMarkerItemInfo::ClampLevel(int32_t ALevel) {
    return std::clamp(ALevel, 0, RPMaxMarkerLevel);
}

// Returns null for a list number outside the style's lists and for a list without levels, so
// callers must check. A level past the end uses the last one: in a list of three levels, level 5
// gets the settings of level 2.
TRPListLevel* RPGetListLevel(const TRPStyle& RPStyle, int32_t ListNo, int32_t Level) {
    const TRPListInfos& lists = RPStyle.GetListStyles();
    if (ListNo < 0 || ListNo >= lists.Count()) return nullptr;
    const TRPListLevelCollection& levels = lists.GetItem(ListNo)->Levels;
    if (levels.Count() == 0) return nullptr;
    return levels.GetItem(std::clamp(Level, 0, levels.Count() - 1));
}

TRPListLevel* TRPMarkerItemInfo::GetLevelInfo(const TRPStyle& RPStyle) const {
    return RPGetListLevel(RPStyle, ListNo, Level);
}

// Gives -1 without a list, which callers must not use as a position.
int32_t TRPMarkerItemInfo::GetIndexInList(const TRPMarkerList* List) {
    return List ? List->IndexOf(this) : -1;
}

// Counter and MarkerText are left out because they follow from the marker's place in its list, not
// from its properties. A source that is not a marker still hands its base properties on.
void TRPMarkerItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPMarkerItemInfo*>(&Source)) {
        ListNo = s->ListNo;
        Level = s->Level;
        StartFrom = s->StartFrom;
        Reset = s->Reset;
        NoHTMLImageSize = s->NoHTMLImageSize;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

void TRPMarkerItemInfo::ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) {
    RPData.AddMarkerToList(ItemNo);
}

// The marker list refers to its entries by plain pointer, so a marker leaving the document must
// leave the list too. ReattachToDocument is the counterpart that enters it again.
void TRPMarkerItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData,
                                           TRPUndoInfo* UndoInfo) {
    TRPRectItemInfo::DetachFromDocument(ItemNo, RPData, UndoInfo);
    RPData.RemoveMarkerFromList(*this, false);
}

void TRPMarkerItemInfo::FlagUsedStyles(TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::FlagUsedStyles(Data);
    TRPDeleteUnusedStylesData::Mark(Data.ListStylesInUse, ListNo);
}

// Relies on the marks FlagUsedStyles set for all items beforehand. A negative ListNo refers to no
// list style and stays as it is.
void TRPMarkerItemInfo::UpdateStyles(const TRPDeleteUnusedStylesData& Data) {
    TRPRectItemInfo::UpdateStyles(Data);
    if (Data.PurgeListStyles && ListNo >= 0)
        ListNo = TRPDeleteUnusedStylesData::Renumbered(Data.ListStylesInUse, ListNo);
}

// ---- RPF ----

std::string TRPMarkerItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    // The order must match ReadRPFHeaderFields: a marker of list 2 at level 0, starting from 5
    // with a reset, gives "2 0 5 1".
    return rtl::IntToStr(ListNo) + " " + rtl::IntToStr(Level) + " " + rtl::IntToStr(StartFrom) +
           " " + (Reset ? "1" : "0");
}

// The fields are read straight into the members, so when a later number is bad the earlier ones
// have already changed. The level is clamped once all four are read, since the text may hold any
// number.
bool TRPMarkerItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData*) {
    int32_t reset;
    if (!RPFReadInteger(Rest, ListNo) || !RPFReadInteger(Rest, Level) ||
        !RPFReadInteger(Rest, StartFrom) || !RPFReadInteger(Rest, reset))
        return false;
    Reset = reset != 0;
    Level = ClampLevel(Level);
    return true;
}

// Must equal the number of properties SaveRPFExtraProperties writes, because SaveRPF passes this
// count to the header before the properties follow. A new property has to be added in both
// methods.
int32_t TRPMarkerItemInfo::GetRPFExtraPropertyCount() const {
    return TRPRectItemInfo::GetRPFExtraPropertyCount() + (NoHTMLImageSize ? 1 : 0);
}

void TRPMarkerItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPRectItemInfo::SaveRPFExtraProperties(Stream);
    if (NoHTMLImageSize) RPFWriteExtraIntProperty(Stream, rpeipNoHTMLImageSize, 1);
}

void TRPMarkerItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                int32_t ParaNo, const std::string&, bool) {
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount(), ParaNo, false, 0);
    SaveRPFExtraProperties(Stream);
}

bool TRPMarkerItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    if (Code != rpeipNoHTMLImageSize) return TRPRectItemInfo::SetExtraIntProperty(Code, Value);
    NoHTMLImageSize = Value != 0;
    return true;
}

bool TRPMarkerItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    if (Code != rpeipNoHTMLImageSize) return TRPRectItemInfo::GetExtraIntProperty(Code, Value);
    Value = NoHTMLImageSize ? 1 : 0;
    return true;
}

namespace {
// Bytes per marker in the stream: list number 4, level 4, reset flag 1, start 4, counter 4.
constexpr int32_t kMarkerRecordSize = 17;
} // namespace

// Writes the first Count markers, or all of them when Count is larger. The length covers the zero,
// the count and the records but not itself: two markers give 2 * 17 + 8 = 42. RPLoadMarkerList
// must be called with the same WithLength.
void RPSaveMarkerList(rtl::TStream& Stream, const TRPMarkerList& List, int32_t Count,
                      bool WithLength) {
    Count = std::clamp(Count, 0, List.Count());
    if (WithLength) RPFWriteInt32(Stream, Count * kMarkerRecordSize + 8);
    RPFWriteInt32(Stream, 0);
    RPFWriteInt32(Stream, Count);
    for (int32_t i = 0; i < Count; ++i) {
        const TRPMarkerItemInfo& m = *List.GetItem(i);
        RPFWriteInt32(Stream, m.ListNo);
        RPFWriteInt32(Stream, m.Level);
        const uint8_t reset = m.Reset ? 1 : 0;
        Stream.WriteBuffer(&reset, 1);
        RPFWriteInt32(Stream, m.StartFrom);
        RPFWriteInt32(Stream, m.Counter);
    }
}

// Builds all markers in a local vector first, so data that raises an exception leaves List
// untouched. Levels go through CreateWith and are clamped there.
void RPLoadMarkerList(std::string_view Data, bool WithLength, TRPMarkerList& List,
                      TCustomRPData* RPData) {
    rtl::TMemoryStream stream{std::string(Data)};
    const int64_t header = WithLength ? 12 : 8;
    if (stream.GetSize() < header) throw ERichPaneError("Invalid RPF format");
    if (WithLength) RPFReadInt32(stream);
    RPFReadInt32(stream);
    const int32_t count = RPFReadInt32(stream);
    // Checked before anything is created, and by division so that a huge count cannot overflow a
    // product. Without a length, 42 bytes leave (42 - 8) / 17 = 2 records at most.
    if (count < 0 || count > (stream.GetSize() - header) / kMarkerRecordSize)
        throw ERichPaneError("Invalid RPF format");
    std::vector<std::unique_ptr<TRPMarkerItemInfo>> markers;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t listNo = RPFReadInt32(stream);
        const int32_t level = RPFReadInt32(stream);
        uint8_t reset;
        stream.ReadBuffer(&reset, 1);
        const int32_t startFrom = RPFReadInt32(stream);
        markers.push_back(
            TRPMarkerItemInfo::CreateWith(RPData, listNo, level, startFrom, reset != 0));
        markers.back()->Counter = RPFReadInt32(stream);
    }
    std::vector<TRPMarkerItemInfo*> entries;
    for (const auto& marker : markers)
        entries.push_back(marker.get());
    List.Assign(std::move(entries));
    // The list keeps these markers alive itself, as no document holds them. Moving the vector does
    // not move the markers, so the pointers just assigned stay valid.
    List.owned_ = std::move(markers);
}

// ---- numbering ----

namespace {

constexpr int32_t kLevelTexts = RPMaxMarkerLevel + 1;

// Depends on the order of the enumeration: the letter and roman types must stay together between
// these two.
bool IsLetterOrRoman(TRPListType type) {
    return type >= rplstLowerAlpha && type <= rplstUpperRoman;
}

// The number text of a counting list type, as sequences write numbers.
std::string NumberText(int32_t n, TRPListType type) {
    switch (type) {
    case rplstDecimal:
    // UpdateMarkerText gives such a marker no text of its own, but a numbered marker below it can
    // still show its counter as a parent number.
    case rplstImageListCounter:
        return RPNumberText(n, rpseqDecimal);
    case rplstLowerAlpha:
        return RPNumberText(n, rpseqLowerAlpha);
    case rplstUpperAlpha:
        return RPNumberText(n, rpseqUpperAlpha);
    case rplstLowerRoman:
        return RPNumberText(n, rpseqLowerRoman);
    case rplstUpperRoman:
        return RPNumberText(n, rpseqUpperRoman);
    default:
        return {};
    }
}

// Where a marker was found: its list and position.
struct Found {
    // Null when nothing was found; marker() may be called only after checking this.
    TRPMarkerList* list = nullptr;
    int32_t position = -1;
    TRPMarkerItemInfo* marker() const { return list->GetItem(position); }
};

// The nearest marker of the list before a place with a lower level, going
// on through the chain of lists this one continues.
Found FindParent(TRPMarkerList* list, int32_t position, int32_t listNo, int32_t level) {
    // Each list of the chain is searched once; a chain longer than this is a
    // loop.
    for (int32_t lists = 0; list && lists < 1000; ++lists) {
        // The place itself is excluded, so the search starts just before it. Levels may be
        // skipped: the parent of a level 3 marker can be at level 1.
        for (int32_t p = std::min(position, list->Count()) - 1; p >= 0; --p) {
            const TRPMarkerItemInfo& m = *list->GetItem(p);
            if (m.ListNo == listNo && m.Level < level) return {list, p};
        }
        list = list->PrecedingMarkerList;
        // A preceding list is searched from its end, as all of it comes before this one.
        position = list ? list->Count() : 0;
    }
    return {};
}

// The 256 level texts of a multi-level number, empty between uses: every
// numbered marker needs them, and a table made afresh for each would cost
// more than the numbering itself.
class TLevelTexts {
public:
    TLevelTexts() : texts_(Shared()) {}
    // Empties every text so that the next marker does not see numbers left by deeper levels of
    // this one. Only one object may be in use per thread at a time, as they all share the table.
    ~TLevelTexts() {
        for (std::string& text : texts_)
            text.clear();
    }
    TLevelTexts(const TLevelTexts&) = delete;
    TLevelTexts& operator=(const TLevelTexts&) = delete;
    std::vector<std::string>& operator*() { return texts_; }

private:
    static std::vector<std::string>& Shared() {
        thread_local std::vector<std::string> texts(kLevelTexts);
        return texts;
    }
    std::vector<std::string>& texts_;
};

// Climbs from the marker through its parents to level 0, noting one number text per level, then
// fills the level's format with them. A level 1 marker counting 3 under a level 0 marker counting
// 2 has "2" and "3" to show in a decimal list. The marker must have level info, which
// UpdateMarkerText checks first.
std::string MultiLevelText(TRPMarkerList& list, int32_t index, const TRPStyle& style) {
    TRPMarkerItemInfo& m = *list.GetItem(index);
    const TRPListLevel& level = *m.GetLevelInfo(style);
    const bool legal = level.Options.Contains(rploLegalStyleNumbering);
    TLevelTexts levelTexts;
    std::vector<std::string>& texts = *levelTexts;
    Found cur{&list, index};
    int32_t curLevel = m.Level;
    TRPListType curType = level.ListType;
    while (curLevel >= 0) {
        TRPListType type = curType;
        // In legal style the parent numbers become decimal while the marker's own level keeps its
        // type: under a parent II, the parent part reads 2.
        if (curLevel < m.Level && legal && IsLetterOrRoman(curType)) type = rplstDecimal;
        if (curLevel < kLevelTexts) texts[curLevel] = NumberText(cur.marker()->Counter, type);
        if (curLevel == 0) break;
        const Found parent = FindParent(cur.list, cur.position, m.ListNo, curLevel);
        const int32_t parentLevel = parent.list ? parent.marker()->Level : -1;
        // Levels with no marker between this one and its parent show their start number. For a
        // level 3 marker directly under level 0, these are levels 1 and 2; with no parent at all,
        // every level from 0 up.
        for (int32_t lv = std::max(parentLevel + 1, 0); lv < curLevel && lv < kLevelTexts; ++lv)
            if (const TRPListLevel* skipped = RPGetListLevel(style, m.ListNo, lv))
                texts[lv] = NumberText(skipped->StartFrom, skipped->ListType);
        if (!parent.list) break;
        cur = parent;
        // A parent is strictly shallower, so the level falls on each round and the loop ends.
        curLevel = parent.marker()->Level;
        const TRPListLevel* parentInfo = parent.marker()->GetLevelInfo(style);
        curType = parentInfo ? parentInfo->ListType : rplstDecimal;
    }
    // A format that does not fit shows the marker's own number.
    const std::string own = texts[std::clamp(m.Level, 0, kLevelTexts - 1)];
    return RPFormatTexts(level.FormatString, texts).value_or(own);
}

void UpdateMarkerText(TRPMarkerList& list, int32_t index, const TRPStyle& style) {
    TRPMarkerItemInfo& m = *list.GetItem(index);
    const TRPListLevel* level = m.GetLevelInfo(style);
    if (!level) {
        m.MarkerText.clear();
        return;
    }
    switch (level->ListType) {
    case rplstBullet:
        // A bullet whose format does not fit shows the format itself.
        static const std::vector<std::string> kNoTexts(20);
        m.MarkerText = RPFormatTexts(level->FormatString, kNoTexts).value_or(level->FormatString);
        break;
    case rplstDecimal:
    case rplstLowerAlpha:
    case rplstUpperAlpha:
    case rplstLowerRoman:
    case rplstUpperRoman:
        m.MarkerText = MultiLevelText(list, index, style);
        break;
    default:
        // Types without a text are cleared, so that a number from an earlier list type does not
        // linger.
        m.MarkerText.clear();
        break;
    }
}

} // namespace

// Renumbers from Index to the end, because a counter depends only on markers before it; those
// before Index must already be right. With all starts at 1 and level reset on level 1, the levels
// 0, 0, 1, 1, 0 count 1, 2, 1, 2, 3. Markers of other lists are passed over.
void RPRenumberMarkers(TRPMarkerList& List, int32_t Index, const TRPStyle& RPStyle) {
    if (Index < 0 || Index >= List.Count()) return;
    const int32_t listNo = List.GetItem(Index)->ListNo;
    if (listNo < 0) return;
    for (int32_t k = Index; k < List.Count(); ++k) {
        TRPMarkerItemInfo& m = *List.GetItem(k);
        if (m.ListNo != listNo) continue;
        const TRPListLevel* level = m.GetLevelInfo(RPStyle);
        const int32_t levelStart = level ? level->StartFrom : 1;
        // A reset marker takes its own StartFrom, not the level's, and ignores what comes before
        // it.
        if (m.Reset) {
            m.Counter = m.StartFrom;
        } else {
            m.Counter = levelStart;
            for (int32_t p = k - 1; p >= 0; --p) {
                const TRPMarkerItemInfo& prev = *List.GetItem(p);
                if (prev.ListNo != listNo) continue;
                if (prev.Level == m.Level) {
                    m.Counter = RPAddToCounter(prev.Counter, 1);
                    break;
                }
                // With rploLevelReset the search ends at a shallower marker, so counting starts
                // anew below it. Without the option the search goes on past it, and the count
                // continues from the last marker of the same level.
                if (prev.Level < m.Level) {
                    if (level && level->Options.Contains(rploLevelReset)) {
                        m.Counter = levelStart;
                        break;
                    }
                } else {
                    // A deeper marker already showed this level's start number in its text, so
                    // this marker takes the next one: level 1 followed by level 0 gives the latter
                    // 2, not 1. The search continues, as a marker of the same level further back
                    // takes precedence.
                    m.Counter = RPAddToCounter(levelStart, 1);
                }
            }
        }
        // Must come after the counter is set. The parents whose numbers the text shows stand
        // earlier, so their counters are already final.
        UpdateMarkerText(List, k, RPStyle);
    }
}

// A null Prev puts the marker at the front. Counters and texts are not touched here; they are
// right again only after RPRenumberMarkers has run from the new position.
void RPInsertMarkerInList(TRPMarkerList& List, TRPMarkerItemInfo& Item, TRPMarkerItemInfo* Prev) {
    List.Insert(Prev ? Prev->GetIndexInList(&List) + 1 : 0, &Item);
}

} // namespace richtext
