// What the document model asks of interchange and printing: the RTF and
// HTML writers behind the document's save operations, the RTF font writer
// of list markers, RTF reading (RPRTFReaderProperties.h), and the printing
// objects the items create or recognise (split draw items with their page parts, footnote
// draw items and printable footnote documents). The model depends only on
// these declarations; interchange and printing fill the hooks and derive
// the classes, and tests provide stand-ins.
#pragma once

#include "platform/gui/Font.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <functional>
#include <string>

namespace richtext {

class TCustomRPData;
class TRPRTFFontTable;
class TRPFootnoteItemInfo;

// The arguments of an RTF export of a document. The outer call (Level 0
// with CompleteDocument) makes the tables and writes the whole file; a
// table cell's document is written with CompleteDocument and Level its
// nesting depth, a note's text with Level 0 and CompleteDocument False,
// no background and clNone colour, both with the caller's tables.
struct TRPRTFSaveArgs {
    std::string Path;
    bool SelectionOnly = false;
    int32_t Level = 0;
    bool CompleteDocument = true;
    gui::TColor Color = gui::clNone;
    TRPBackground* Background = nullptr;
    const TRPColorList* ColorList = nullptr;
    TRPIntegerList* ListOverrideCount = nullptr;
    TRPIntegerList* ListOverrideOffsets1 = nullptr;
    TRPIntegerList* ListOverrideOffsets2 = nullptr;
    TRPRTFFontTable* FontTable = nullptr;
    double TwipsPerPixel = 15;
};

// The arguments of an HTML export of a document. The picture counter,
// the colour behind the current paragraph and the list of image files
// already written are shared with the nested documents (table cells,
// notes) through the pointers; a writer given none uses its own.
struct TRPHTMLSaveArgs {
    std::string Path;
    std::string Title;
    std::string ImagesPrefix;
    TRPSaveOptions Options;
    gui::TColor Color = gui::clNone;
    TRPBackground* Background = nullptr;
    int32_t LeftMargin = 0;
    int32_t TopMargin = 0;
    int32_t RightMargin = 0;
    int32_t BottomMargin = 0;
    // The CSS writer only: CSS added to the style element, a style-sheet
    // file linked in its place, the prefix of unnamed checkpoint anchors
    // (empty: "RichPaneCheckpoint").
    std::string ExtraStyles;
    std::string ExternalCSS;
    std::string CPPrefix;
    int32_t* ImageCounter = nullptr;
    gui::TColor* CurrentFileColor = nullptr;
    TRPHTMLBulletInfos* Bullets = nullptr;
};

// The writers of interchange, which the model's save operations call; the
// interchange library sets them (RPInstallWriters), and without them a save
// answers False.
extern std::function<bool(TCustomRPData&, rtl::TStream&, const TRPRTFSaveArgs&)> RPRTFWriter;
extern std::function<bool(TCustomRPData&, rtl::TStream&, const TRPHTMLSaveArgs&)> RPHTMLWriter;
extern std::function<bool(TCustomRPData&, rtl::TStream&, const TRPHTMLSaveArgs&)> RPCSSHTMLWriter;

// Writes a font as RTF control words (font number, bold, italic,
// underline, strike-out, size in half points, language when the character
// set differs, colour index); list markers write their font with it. The
// interchange library sets it (RPInstallWriters).
extern std::function<void(rtl::TStream& Stream, const gui::TFont& Font,
                          const TRPColorList& ColorList, const TRPStyle& RPStyle,
                          TRPRTFFontTable& FontTable)>
    RPWriteRTFFontAttributes;

// The printing draw item of an item that can be split across pages; it
// owns its page parts.
class TRPMultiDrawItemInfo : public TRPDrawLineInfo {
public:
    TRPList<TRPMultiDrawItemPart> PartsList;
};

// A printable document of one footnote: it keeps the footnote's number on
// its page and the footnote item.
class TRPFootnotePtblRPData {
public:
    virtual ~TRPFootnotePtblRPData() = default;
    virtual int32_t GetFootnoteNumberOnPage() const = 0;
    virtual TRPFootnoteItemInfo* GetFootnoteItem() const = 0;
};

// The draw item of a footnote whose numbering restarts on every page; it
// refers to the footnote's printable document.
class TRPFootnoteDrawItem : public TRPDrawLineInfo {
public:
    TRPFootnotePtblRPData* DocumentRef = nullptr;
};

} // namespace richtext
