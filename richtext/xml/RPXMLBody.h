// The body of a document: the "document" element's children, one element
// per item ("text", "utext", "break", "image", "hotimage", "bullet",
// "hotspot", "control", "marker", "tab", "table" with a body per cell), with "default",
// "pagebreak", "check" and "linebreak" between them. Writing walks the items; reading inserts at
// most one item per element at an insertion index, validating every style number against the sheet.
// Nothing a body says reaches a local file (unless trusted), makes a control (unless the
// application makes it) or takes effect before an item exists to carry it.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/xml/RPXMLBullets.h"
#include "richtext/xml/RPXMLTree.h"

#include <functional>

namespace richtext {

class TCustomRPFormattedData;

// The values item elements leave out.
struct TRPXMLDefaults {
    int32_t StyleNo = 0;
    int32_t ParaNo = 0;
    TRPVAlign VAlign = rpvaBaseline;
    gui::TColor BreakColor = gui::clNone;
    uint8_t BreakWidth = 1;
    bool operator==(const TRPXMLDefaults&) const = default;
};

using TRPXMLSaveControlProc = std::function<void(rtl::TComponent& Control, std::string& Data)>;
using TRPXMLLoadControlProc =
    std::function<void(const std::string& Data, std::unique_ptr<rtl::TComponent>& Control)>;
using TRPXMLUnknownItemProc = std::function<void(TCustomRPData& RPData, int32_t ItemNo,
                                                 TCustomRPItemInfo& Item, TXMLTag& Node)>;
using TRPXMLUnknownTagProc =
    std::function<void(const TXMLTag& Node, TCustomRPData& RPData, int32_t ItemNo)>;

struct TRPXMLWriteContext {
    const TCustomRPData* RPData = nullptr;
    const TRPStyle* Style = nullptr;
    TRPXMLDefaults Defaults;
    // Cell bodies leave out the "default" element: they share the body's.
    bool WriteDefaultElement = true;
    bool TagsAreTexts = false;
    bool UseStyleNames = false;
    bool SaveImgToFiles = false;
    std::string BasePath;
    const TBulletList* Bullets = nullptr;
    // With a formatted document, "linebreak" elements mark where lines wrap.
    const TCustomRPFormattedData* LineBreaks = nullptr;
    TRPXMLSaveControlProc OnSaveControl;
    TRPXMLUnknownItemProc OnUnknownItem;
};

struct TRPXMLReadContext {
    TCustomRPData* RPData = nullptr;
    TRPStyle* Style = nullptr;
    TRPXMLDefaults Defaults;
    const TRPIntegerList* TextMap = nullptr;
    const TRPIntegerList* ParaMap = nullptr;
    const TRPIntegerList* ListMap = nullptr;
    bool TagsAreTexts = false;
    const TImgListList* Pool = nullptr;
    TRPXMLFiles Files;
    TRPXMLImageLists* ImageLists = nullptr; // receives hotspot lists
    rtl::TComponent* ParentControl = nullptr;
    TRPXMLLoadControlProc OnLoadControl;
    TRPXMLUnknownTagProc OnUnknownTag;
    int32_t Index = 0;
};

// Appends the body of the whole document to Body.
void RPXMLWriteBody(TXMLTag& Body, const TRPXMLWriteContext& Context);
// Reads the body's elements into the document at Context.Index (which
// advances past what was inserted).
void RPXMLReadBody(const TXMLTag& Body, TRPXMLReadContext& Context);

} // namespace richtext
