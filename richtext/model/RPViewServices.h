// What the document model asks of the layout, the view and the editor
// beyond the operations of the document data itself (TCustomRPData): the
// interfaces of formatted documents and of the editor's insertion of read
// items, the few objects of theirs the model creates or touches (draw
// items, backgrounds, undo records, picture animators, word marks), and
// the hook that places child controls. The model depends only on these
// declarations; the view provides the real implementations and tests
// provide stand-ins.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Graphic.h"
#include "platform/rtl/Classes.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

class TRPGraphicItemInfo;

class TCustomRPData;
class TCustomRPItemInfo;
class TRPMultiDrawItemPart;

// The items one store operation covers: first and last item with their
// offsets, and the partial selections of items that hold sub-documents
// (tables) where the range starts or ends inside one.
struct TRPStoreRange {
    int32_t StartItemNo = -1;
    int32_t StartOffs = 0;
    int32_t EndItemNo = -1;
    int32_t EndOffs = 0;
    // The item (the range's only one) that holds the selected part, a
    // table with selected cells; not owned.
    TCustomRPItemInfo* SelectedPartOf = nullptr;
    // Where a printed page starts and ends inside split items, the parts
    // of them on the page; not owned.
    const TRPMultiDrawItemPart* StartPart = nullptr;
    const TRPMultiDrawItemPart* EndPart = nullptr;
};

// A document laid out by the view (a TCustomRPData that also implements
// this; its GetStoreRange answers the selection for scope 1). Items find
// out whether their document is one by asking for this interface.
class IRPFormattedData {
public:
    // The jump number of the document's item jump index 0.
    virtual int32_t GetFirstJumpNo() const = 0;
    // Raises the view's OnJump (answered by the view's own document data).
    virtual void DoJump(int32_t JumpNo) = 0;
    // Asks the editor's OnStyleConversion for a new text style number;
    // nothing for the view's own top-level document.
    virtual void DoStyleConversion(int32_t& StyleNo, int32_t ParaNo, bool Flag,
                                   int32_t UserData) = 0;
    // Whether pictures may animate.
    virtual bool AllowAnimations() const = 0;
    // Creates or updates the animator of a picture of this document when
    // it allows animations; the view's animation unit does (by default
    // pictures do not animate).
    virtual void MakeAnimator(TRPGraphicItemInfo& /*Item*/) {}
    // The width in pixels of the document area.
    virtual int32_t GetWidth() const = 0;
    virtual void SetControlCursor(TCursor Cursor) = 0;
    virtual void SetControlHint(const std::string& Hint) = 0;

protected:
    ~IRPFormattedData() = default;
};

// The flag of the view's own top-level document data (its GetFlags).
constexpr uint16_t rpdfViewRoot = 0x100;

// The editor's insertion of what an RPF read brings: the first item of a
// read is inserted at the insertion point under the editor's rules
// (ParaNo -1: the item continues the paragraph before it); False makes
// the read fail. Index and ItemsAdded advance past what was inserted. The
// view's other services to the model (flags, URLs, control actions, the
// edited sub-document, style renumbering after unused styles were deleted)
// are operations of the document data, TCustomRPData.
class IRPEditorData {
public:
    virtual bool InsertLoadedItem(std::unique_ptr<TCustomRPItemInfo> Item, std::string Text,
                                  int32_t ParaNo, int32_t& Index, int32_t& ItemsAdded) = 0;

protected:
    ~IRPEditorData() = default;
};

// Places a child control of the view: its Top becomes the value the view
// keeps in the control's Tag, clamped to -10000..10000. Empty until the
// view library sets it.
extern std::function<void(rtl::TComponent& Control)> RPUpdateControlTop;

// Told of every document as it is destroyed, on the GUI thread, so that
// what walks documents in the background never keeps one that is gone.
// Empty until the view library sets it.
extern std::function<void(const TCustomRPData& Document)> RPDocumentDestroyed;

// One piece of one item placed on one line of a laid-out document: a
// whole non-text item, or a run of characters of a text item. Positions
// are device pixels of the formatting canvas in document coordinates
// (margins included, scrolling not applied).
class TRPDrawLineInfo {
public:
    TRPDrawLineInfo() = default;
    virtual ~TRPDrawLineInfo() = default;
    // A plain draw item placed and sized by the two setters.
    static std::unique_ptr<TRPDrawLineInfo> CreateEx(int32_t ALeft, int32_t ATop, int32_t AWidth,
                                                     int32_t AHeight, int32_t AItemNo,
                                                     uint8_t ALineStart);

    // The extra width justification gave the draw item (part of Width).
    int32_t JustifyExtra = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ItemNo = 0;
    // Text: the 1-based character of the item's text shown first (1 for
    // an empty text) and the number of characters shown; 0 and 0 for
    // other items.
    int32_t TextOffset = 0;
    int32_t CharCount = 0;
    // The extra height percent line spacing adds below the line; the same
    // in every draw item of the line.
    int32_t ExtraSpaceBelow = 0;
    // Non-zero when the draw item begins a line (formatting stores 255).
    uint8_t LineStart = 0;
    // The horizontal draw offset a list marker sets and adds to x.
    int32_t OffsX = 0;

    virtual void SetPlacement(int32_t ALeft, int32_t ATop, int32_t AItemNo, uint8_t ALineStart);
    virtual void SetSize(int32_t AWidth, int32_t AHeight);
    // Page splitting: an item that cannot be split answers False to all.
    virtual bool InitSplit() { return false; }
    virtual bool CanSplitFirst(int32_t /*Y*/) { return false; }
    virtual bool SplitAt(int32_t /*Y*/) { return false; }
};

enum TBackgroundStyle {
    bsNoBitmap,
    bsStretched,
    bsTiled,
    bsTiledAndScrolled,
    bsCentered,
    bsTopLeft,
    bsTopRight,
    bsBottomLeft,
    bsBottomRight
};

// The background of a view or a table cell: a colour the caller supplies
// and an optional picture placed by Style. It paints any part of a larger
// area; only bsTiledAndScrolled moves with the document's scrolling.
// What lies under a background picture on a printed page. Pictures reach
// the printer opaque, so a transparent one is first laid on a bitmap of
// what the page shows beneath it; the printable document paints that.
class TRPPrintedBackgroundSource {
public:
    virtual ~TRPPrintedBackgroundSource() = default;
    // Fills Bitmap (screen pixels) with what the page shows under the
    // bitmap's top-left at the device position X, Y of the canvas; with
    // BackgroundMode not 0 the item being drawn adds its own background.
    virtual void DrawBackgroundToBitmap(int32_t X, int32_t Y, int32_t BackgroundMode,
                                        const TRPScreenDeviceInfo& Resolution,
                                        gui::TBitmap& Bitmap) = 0;
};

class TRPBackground {
public:
    // With CreateBitmap an empty bitmap is made for the picture.
    explicit TRPBackground(bool CreateBitmap);
    virtual ~TRPBackground();

    TBackgroundStyle Style = bsNoBitmap;
    // The picture (nullptr only when none was made or set).
    gui::TGraphic* GetImage() const { return image_.get(); }
    void SetImage(std::unique_ptr<gui::TGraphic> Image) { image_ = std::move(Image); }
    std::unique_ptr<gui::TGraphic> TakeImage() { return std::move(image_); }
    // Takes a copy of Graphic (of its own class), or none for nullptr.
    void AssignImage(const gui::TGraphic* Graphic);
    void FreePicture() { image_.reset(); }

    // A picture that does not move with the content: scrolling repaints all.
    bool NeedsFullRedraw() const;
    // Nothing to store: no picture style and no picture.
    bool IsEmpty() const;
    bool HasPicture() const;
    // The colour shows under or around the picture.
    bool NeedsColorFill() const;
    TRPItemBackgroundStyle GetItemBackStyle() const;
    void SetItemBackStyle(TRPItemBackgroundStyle Value);

    // Paints the part Rect of an area AreaWidth x AreaHeight whose origin
    // lies at (AreaX, AreaY) in Rect's coordinates; the canvas point (0, 0)
    // stands for Rect's top-left corner (with Clip this is arranged here).
    // HScroll and VScroll are the document's scroll offsets; Color clNone
    // paints no colour.
    void Draw(gui::TCanvas& Canvas, const gui::TRect& Rect, int32_t HScroll, int32_t VScroll,
              int32_t AreaX, int32_t AreaY, int32_t AreaWidth, int32_t AreaHeight,
              gui::TColor Color, bool Clip, bool ToPrinter) const;
    // Paints the part PartRect of the area AreaRect (both in the canvas's
    // coordinates) for a device of the given resolution (the picture scaled
    // from screen to device): stretched over the area's size from the
    // part's corner, tiled from the part's corner (never scrolled), or one
    // copy placed in the area; tiles are cut at the part's edges.
    // GraphicFlag is handed to every picture drawn. A transparent picture
    // on no colour is laid on what Document paints under it (BackgroundMode
    // handed on); without a Document it is drawn as it is.
    void DrawPart(gui::TCanvas& Canvas, const gui::TRect& PartRect, const gui::TRect& AreaRect,
                  const TRPScreenDeviceInfo& Resolution, gui::TColor Color, bool GraphicFlag,
                  TRPPrintedBackgroundSource* Document = nullptr, int32_t BackgroundMode = 0) const;

private:
    std::unique_ptr<gui::TGraphic> image_;
};

class TRPUndoList;
class TRPEditRPData;

// An undo record of the editor: one reversible step of an undo group. The
// editor's record classes derive from it; items see only this face (a
// detached item may keep the record that holds it).
class TRPUndoInfo {
public:
    virtual ~TRPUndoInfo() = default;
    // The record's category; 11 marks a typing record.
    uint8_t ActionCode = 0;
    // The list holding the record and that list's document.
    TRPUndoList* OwnerList = nullptr;
    TCustomRPData* OwnerData = nullptr;
    virtual TCustomRPData* GetRPData() const { return OwnerData; }

    // The questions that performing a group asks of each record.
    virtual bool AffectsDocWidthBefore(TRPEditRPData& /*Data*/) { return false; }
    virtual bool AffectsDocWidthAfter(TRPEditRPData& /*Data*/) { return false; }
    virtual bool RequiresFormat() const { return true; }
    virtual bool RequiresRootReformat() const { return false; }
    virtual bool RequiresFormatBeforeUndo() const { return false; }
    // Reverses the step; the primitive it calls records the reverse.
    virtual void Undo(TRPEditRPData& /*Data*/) {}
    // The items the step touched; untouched values mean none.
    virtual void GetAffectedRange(int32_t& /*FirstItem*/, int32_t& /*LastItem*/,
                                  TRPEditRPData& /*Data*/) {}
    // Items added (positive) or removed by undoing the step.
    virtual int32_t GetItemDelta() const { return 0; }
};

class TRPAnimatorList;

// The animator of a picture item: the view's animator list advances its
// frames; the picture paints the current one.
class TRPAnimator {
public:
    virtual ~TRPAnimator() = default;
    // The list that drives it (none when not registered), the picture item
    // and its document, the current frame and the milliseconds left until
    // the next one.
    TRPAnimatorList* List = nullptr;
    TCustomRPItemInfo* Item = nullptr;
    TCustomRPData* RPData = nullptr;
    int32_t FrameIndex = 0;
    int32_t Interval = 0;
    virtual int32_t GetFrameCount() { return 1; }
    // Called instead of drawing a due frame of a picture out of sight.
    virtual void Reset() {}
    virtual void Restart() {}
    virtual void ChangeFrame() {}
    // Draws the current frame at a point of the canvas.
    virtual void Draw(int32_t X, int32_t Y, gui::TCanvas& Canvas, bool Animation) = 0;
    // The size of the frame for export.
    virtual gui::TSize GetExportImageSize() = 0;
    virtual void DrawForExport(gui::TCanvas& Canvas) = 0;
    // Whether export must skip the picture's scaling.
    virtual bool ExportIgnoresScale() { return false; }
    // Rebinds the animator to a picture item and, when given, a document.
    virtual void Update(TCustomRPData* RPData, TCustomRPItemInfo* Item) = 0;
};

// A mark over a word of an item's text (1-based start offset, length in
// characters), painted over the word's characters in one draw item.
class TRPWordPainter {
public:
    TRPWordPainter(int32_t AStartOffset, int32_t ALength)
        : StartOffset(AStartOffset), Length(ALength) {}
    virtual ~TRPWordPainter() = default;

    int32_t StartOffset;
    int32_t Length;

    // Rect holds the word's characters in the draw item, in canvas
    // coordinates; Index is the painter's place in its item's list.
    virtual void Draw(gui::TCanvas& Canvas, const TRPDrawLineInfo& DrawItem,
                      TCustomRPData& Document, const gui::TRect& Rect, int32_t Index) = 0;
};

// A misspelled word: a zigzag under it in the style sheet's live-spelling
// colour.
class TRPWordMisspellPainter : public TRPWordPainter {
public:
    using TRPWordPainter::TRPWordPainter;
    void Draw(gui::TCanvas& Canvas, const TRPDrawLineInfo& DrawItem, TCustomRPData& Document,
              const gui::TRect& Rect, int32_t Index) override;
};

// The zigzag's points along the bottom of Rect: every 2 pixels from the
// left, alternately 2 pixels up and on the bottom, the last one at the
// right edge, at most 1024; none when fewer than 2 would remain.
std::vector<gui::TPoint> RPZigzagPoints(const gui::TRect& Rect);

// An item's word marks; the list owns them.
class TRPWordPainterList : public TRPList<TRPWordPainter> {};

} // namespace richtext
