// One cell of a table: a complete formatted document of its own with the
// cell's properties (colours, borders shown, wanted size, spans, vertical
// alignment, background picture, hint) and the box the table's layout
// gives it. Its view questions go through its row to the document that
// holds the table; while an undo record keeps it, it reports no table.
#pragma once

#include "platform/rtl/PropTable.h"
#include "richtext/table/RPItemFormattedData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace richtext {

class TRPTableItemInfo;
class TRPTableRow;

enum TRPCellVAlign : uint8_t { rpcTop, rpcMiddle, rpcBottom, rpcVDefault };

// A cell document being written without its content (a selection-only
// save writes cells outside the selection this way).
constexpr uint32_t rpstCellSavedEmpty = 0x20000000;
// Set on a cell while the table formats it.
constexpr uint32_t rpstCellFormatting = 0x100;
// A selected cell.
constexpr uint32_t rpstCellSelected = 0x40;

class TRPTableCellData : public TRPItemFormattedData, public rtl::IPublished {
public:
    explicit TRPTableCellData(TRPDataList* AList);
    ~TRPTableCellData() override;

    gui::TColor Color = gui::clNone;
    TRPCellVAlign VAlign = rpcVDefault;
    // > 0 content pixels, < 0 percent of the table's percent base for the
    // whole box (-30 = 30 %), 0 from the content.
    int32_t BestWidth = 0;
    int32_t BestHeight = 0;
    int32_t RowSpan = 1;
    int32_t ColSpan = 1;
    // The cell box from the table's top-left corner, paddings included.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::unique_ptr<TRPBooleanRect> VisibleBorders;
    TCustomRPData* ActiveSubData = nullptr;
    TCustomRPItemInfo* ActiveSubDataItem = nullptr;
    TRPUndoInfo* DetachedOwner = nullptr;
    gui::TColor BorderColor = gui::clNone;
    gui::TColor BorderLightColor = gui::clNone;
    // Exists only while it holds a picture or a picture style.
    std::unique_ptr<TRPBackground> Background;
    std::string BackgroundImageFileName;
    std::string Hint;

    int64_t GetOrdPropByName(std::string_view Name) const override;
    void SetOrdPropByName(std::string_view Name, int64_t Value) override;
    std::string GetStrPropByName(std::string_view Name) const override;
    void SetStrPropByName(std::string_view Name, const std::string& Value) override;

    // The table owning the cell; nil when detached or outside a table.
    TRPTableItemInfo* GetTable() const;
    TRPTableRow* GetRow() const;
    bool IsTransparent() const { return Color == gui::clNone; }
    // Percentages beyond 100 are taken as 100.
    void SetBestWidth(int32_t Value) { BestWidth = Value < -100 ? -100 : Value; }
    void SetBestHeight(int32_t Value) { BestHeight = Value; }
    // Stores the colour and repaints the table's document.
    void SetColor(gui::TColor Value);
    gui::TGraphic* GetBackgroundImage() const;
    TRPItemBackgroundStyle GetBackgroundStyle() const;
    // A copy of Graphic (or Graphic itself without MakeCopy) becomes the
    // cell's picture; an empty picture removes the background.
    void AssignBackgroundImage(const gui::TGraphic* Graphic, bool MakeCopy);
    void SetBackgroundImage(const gui::TGraphic* Graphic) { AssignBackgroundImage(Graphic, true); }
    void SetBackgroundStyle(TRPItemBackgroundStyle Value);
    void SetVisibleBorders(const TRPBooleanRect& Value);
    bool IsVisibleBordersStored() const;
    // Colours, borders, alignment, background and hint; with DivideBest
    // the wanted sizes divided (toward zero) among the parts.
    void CopyCellAttributes(const TRPTableCellData& Source, bool DivideBest, int32_t ColDivisor,
                            int32_t RowDivisor);
    void CopyCellPosition(const TRPTableCellData& Source);
    // VAlign, or the row's; a row's rpcVDefault means the middle.
    TRPCellVAlign GetRealVAlign() const;
    // How far the content starts below the top of the content area.
    int32_t GetExtraVOffset() const;
    bool HasContent(bool ForStoring) const;
    // False when a text item in a delete-protected style or an
    // unremovable item would be lost.
    bool IsCellDeletable() const;
    int32_t GetCellContentHeight(bool IgnoreContentHeight);
    int32_t GetCellContentMinWidth(const TRPScreenDeviceInfo* Resolution, gui::TCanvas* Canvas);
    // The cell moves into an undo record (Owner) and back.
    void DetachFromTable(TRPUndoInfo* Owner);
    void ReattachToTable();

    // The two binary properties of the cell's component form: "Data" (the
    // document with its size) and "BackgroundImg" (class name, picture).
    bool HasDataProperty() const;
    void WriteDataProperty(rtl::TStream& Stream);
    // False when the document inside could not be read or lies deeper in
    // nested tables than a document may.
    bool ReadDataProperty(rtl::TStream& Stream);
    bool HasBackgroundImgProperty() const;
    void WriteBackgroundImgProperty(rtl::TStream& Stream) const;
    // Nothing at the end of the stream; a class name that is too long, not
    // a picture class, or picture data that cannot be read raise
    // ERichPaneError and leave the cell as it was.
    void ReadBackgroundImgProperty(rtl::TStream& Stream);

    // ---- the document's overrides ----
    TRPOptions GetOptions() const override;
    void DoItemAction(TRPItemAction Action, TCustomRPItemInfo* Item, std::string& Text,
                      TCustomRPData* RPData) override;
    gui::TColor GetColor() const override;
    void GetOrigin(int32_t& X, int32_t& Y) override;
    void GetContentOrigin(int32_t& X, int32_t& Y) override;
    int32_t GetHScrollRange() const override { return GetWidth(); }
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetHScrollOffset() const override;
    int32_t GetVScrollOffset() const override;
    TRPBackground* GetBackground() override { return Background.get(); }
    bool SupportsPageBreaks() const override { return false; }
    int32_t GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const override;
    // While an editor is open on the cell its hyperlinks are the editor's.
    bool GetJumpLocation(int32_t JumpNo, TCustomRPFormattedData*& RPData, int32_t& ItemNo) override;
    TCustomRPData* GetEditedSubData() const override { return ActiveSubData; }
    TCustomRPItemInfo* GetEditedItem() const override { return ActiveSubDataItem; }
    // The table's in-place editor while it edits this cell.
    rtl::TComponent* GetOwnInplaceEditor() override;
    // Where the table's document is edited, opens the table's in-place
    // editor on this cell and answers its document; else the cell itself.
    TCustomRPData* Edit() override;
    void DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                    const std::string& DefaultHint) override;
    void DoControlAction(TRPControlAction Action, int32_t ItemNo,
                         rtl::TComponent* Control) override;
    // The lists of the document, while the cell is in it: none before.
    TRPSeqList* GetSeqList(bool AllowCreate) override;
    TRPMarkerList* GetMarkerList(bool AllowCreate) override;
    void SetFocusedItem(int32_t ItemNo) override;
    void BeforeInvalidate() override;

private:
    // The editor's document while the table's editor edits this cell.
    TCustomRPFormattedData* EditorDocument() const;
    // The content area's padding of the table (0 without a table).
    int32_t HPadding() const;
    int32_t VPadding() const;
    void RepaintTable() const;
    // Whether the cell's table, and every table or note holding it, is an
    // item of its document (a table made for a document already names it).
    bool InDocument() const;
    // The table document's origin (or content origin) plus the table's
    // place in it and the cell's content area in the table.
    void OriginFrom(bool Content, int32_t& X, int32_t& Y);
};

} // namespace richtext
