// The small objects kept around items: checkpoints, positions of
// sub-documents, unused-style removal, the page parts of split items and the
// bullet files of HTML export.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemTypes.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace richtext {

// A checkpoint: a named position at an item, linked in its document's
// chain in item order.
class TRPCPInfo {
public:
    TRPCPInfo() = default;
    TRPCPInfo(const TRPCPInfo&) = delete;
    TRPCPInfo& operator=(const TRPCPInfo&) = delete;

    std::string Name;
    TRPCPInfo* Next = nullptr;
    TRPCPInfo* Prev = nullptr;
    bool RaiseEvent = false;
    bool Persistent = false;
    TCustomRPItemInfo* ItemInfo = nullptr; // the owner; none while pending
    int32_t ItemNo = -1;                   // refreshed before use
    TRPTag Tag;

    // Name, RaiseEvent, Tag (a text tag duplicated) and Persistent; not the
    // links, the owner or the item number.
    void Assign(const TRPCPInfo& Source, bool TagsArePChars);
    static std::unique_ptr<TRPCPInfo> CreateCopy(const TRPCPInfo& Source, bool TagsArePChars);
};

// Which sub-document of an item is meant (tables derive a row and column).
class TRPStoreSubRPData {
public:
    virtual ~TRPStoreSubRPData() = default;
    virtual std::unique_ptr<TRPStoreSubRPData> Duplicate() const { return nullptr; }
    // The order of this position and another of the same item.
    virtual int32_t Compare(const TRPStoreSubRPData& /*Other*/) const { return 0; }
};

// The working data of unused-style removal: which kinds are purged, which
// styles are in use (1) or not (0), and after compaction the shift of every
// kept style (1 + the number of removed styles before it; 0 for removed).
class TRPDeleteUnusedStylesData {
public:
    TRPDeleteUnusedStylesData(bool PurgeTextStyles, bool PurgeParaStyles, bool PurgeListStyles);

    bool Initialized = false;
    bool Compacted = false;
    TRPIntegerList TextStylesInUse;
    TRPIntegerList ParaStylesInUse;
    TRPIntegerList ListStylesInUse;
    bool PurgeTextStyles;
    bool PurgeParaStyles;
    bool PurgeListStyles;

    // Fills the lists once: kinds not purged are wholly used; in purged
    // kinds the standard styles and DefUnicodeStyle are (a DefUnicodeStyle
    // outside the text styles becomes -1).
    void Init(TRPStyle& RPStyle);
    // Marks a style used; references outside the list are ignored.
    static void Mark(TRPIntegerList& InUse, int32_t StyleNo);
    // Removes the unused styles of the purged kinds once and renumbers the
    // references between the kept ones.
    void CompactStyles(TRPStyle& RPStyle);
    // A reference after compaction: R minus the removed styles before it;
    // -1 for a reference to a removed style or outside the list.
    static int32_t Renumbered(const TRPIntegerList& InUse, int32_t StyleNo);
};

// Removes the styles whose entry is 0 and turns the list into shifts; the
// kept styles' base and next references are renumbered (-1 where they
// named a removed style).
void RPCompactStyleCollection(TCustomRPInfos& Styles, TRPIntegerList& InUse);

// The slice of a split item printed on one page.
class TRPMultiDrawItemPart {
public:
    virtual ~TRPMultiDrawItemPart() = default;
    int32_t Height = 0; // device pixels of the slice
    virtual int32_t GetPartImageHeight() const { return 0; }
    virtual int32_t GetPartStart() const { return -1; }
    virtual bool HasSplitCells() const { return false; }
    virtual void AdjustSplitCells() {}
};

// One image file already written by an HTML export.
struct TRPHTMLBulletInfo {
    std::string FileName;
    gui::TColor BackColor = gui::clNone;
    const gui::TCustomImageList* ImageList = nullptr;
    int32_t ImageIndex = -1;
    const gui::TGraphic* Graphic = nullptr;
};
using TRPHTMLBulletInfos = TRPList<TRPHTMLBulletInfo>;

} // namespace richtext
