// The table item: one item of a document (style number -60) that fills a
// line of its own and owns a grid of cells, each cell a formatted document.
// It lays the grid out for the width its document gives it (for the
// screen or, scaled, for another device), paints itself with backgrounds,
// rules, five border styles and a grid where borders are hidden, lives in
// its document (insertion, detaching into undo records, sub-document and
// cell navigation, hyperlink numbering, focus) and writes itself as RTF,
// HTML and plain text. Editing inside cells needs the editor control; the
// operations that open it are hooks (RPTableStartEditing).
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTableRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace richtext {

enum TRPTableOption {
    rptoEditing,
    rptoRowSizing,
    rptoColSizing,
    rptoRowSelect,
    rptoColSelect,
    rptoNoCellSelect,
    rptoRTFSaveCellPixelBestWidth,
    rptoRTFAllowAutofit,
    rptoHideGridLines,
    rptoOverlappingCorners,
    rptoCellBelowBorders,
    rptoIgnoreContentWidth,
    rptoIgnoreContentHeight
};
using TRPTableOptions = rtl::TSet<TRPTableOption, 16>;
enum TRPTablePrintOption { rptoHalftoneBorders, rptoRowsSplit, rptoWhiteBackground };
using TRPTablePrintOptions = rtl::TSet<TRPTablePrintOption, 8>;
enum TRPTableBorderStyle : uint8_t {
    rptbRaised,
    rptbLowered,
    rptbColor,
    rptbRaisedColor,
    rptbLoweredColor
};

// TableState bits.
constexpr uint16_t rptsInserted = 0x0001;
constexpr uint16_t rptsInEditor = 0x0002;
constexpr uint16_t rptsWidthsChanged = 0x0004;
constexpr uint16_t rptsFresh = 0x0040;
constexpr uint16_t rptsHasSelection = 0x0100;

// Nested tables deeper than this are refused where documents are read.
constexpr int32_t kMaxTableNesting = 32;

class TRPTableItemInfo;

using TRPTableDrawBorderEvent = std::function<void(
    TRPTableItemInfo& Sender, gui::TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right,
    int32_t Bottom, int32_t Width, gui::TColor LightColor, gui::TColor Color,
    gui::TColor BackgroundColor, TRPTableBorderStyle Style, bool Printing,
    const TRPBooleanRect* VisibleBorders, int32_t Row, int32_t Col, bool& DoDefault)>;

// Opens in-place editing of a cell with the caret at its start or end; set
// by the editor control (none: cells cannot be entered).
extern std::function<bool(TRPTableItemInfo& Table, int32_t Row, int32_t Col, bool CaretAtEnd)>
    RPTableStartEditing;
// The pen style of the lines drawn where borders are hidden; psClear hides
// them.
extern gui::TPenStyle RPTableGridPenStyle;

class TRPTableItemInfo : public TRPFullLineItemInfo {
public:
    TRPTableItemInfo();
    ~TRPTableItemInfo() override;
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    static std::unique_ptr<TRPTableItemInfo> CreateWith(int32_t RowCount, int32_t ColCount,
                                                        TCustomRPData* RPData);
    void Created(TCustomRPData* RPData) override;

    uint16_t TableState = rptsFresh;
    int32_t CachedItemNo = 0;
    int32_t ClientTop = 0;
    int32_t ClientLeft = 0;
    std::unique_ptr<TRPTableRows> Rows;
    int32_t CellVSpacing = 2;
    int32_t CellHSpacing = 2;
    int32_t CellHPadding = 1;
    int32_t CellVPadding = 1;
    int32_t BestWidth = 0;
    // Percentages beyond 100 are taken as 100.
    void SetBestWidth(int32_t Value) { BestWidth = Value < -100 ? -100 : Value; }
    int32_t BorderWidth = 0;
    gui::TColor BorderColor = gui::clWindowText;
    gui::TColor Color = gui::clWindow;
    int32_t CellBorderWidth = 0;
    int32_t HRuleWidth = 0;
    int32_t VRuleWidth = 0;
    gui::TColor HRuleColor = gui::clWindowText;
    gui::TColor CellBorderColor = gui::clWindowText;
    gui::TColor VRuleColor = gui::clWindowText;
    TRPTableBorderStyle BorderStyle = rptbRaised;
    TRPTableBorderStyle CellBorderStyle = rptbLowered;
    int32_t BorderHSpacing = 2;
    int32_t BorderVSpacing = 2;
    bool HOutermostRule = false;
    bool VOutermostRule = false;
    gui::TColor CellBorderLightColor = gui::clBtnHighlight;
    gui::TColor BorderLightColor = gui::clBtnHighlight;
    int32_t SelStartCol = -1;
    int32_t SelStartRow = -1;
    int32_t SelColOffs = 0;
    int32_t SelRowOffs = 0;
    TRPTableOptions Options{rptoEditing, rptoRowSizing, rptoColSizing, rptoRowSelect,
                            rptoColSelect};
    TRPTablePrintOptions PrintOptions{rptoHalftoneBorders, rptoRowsSplit};
    std::string TextRowSeparator = "\r\n";
    std::string TextColSeparator = "\r\n";
    int32_t FocusedRow = -1;
    int32_t FocusedCol = -1;
    int32_t EditedRow = -1;
    int32_t EditedCol = -1;
    TRPTableDrawBorderEvent OnDrawBorder;
    int32_t HeadingRowCount = 0;
    std::unique_ptr<TRPBackground> Background;
    std::string BackgroundImageFileName;
    std::unique_ptr<TRPBooleanRect> VisibleBorders;
    TRPTableItemFormattingInfo FormattingInfo;
    // Set only while the table is measured or laid out for another device.
    const TRPScreenDeviceInfo* ResolutionInfo = nullptr;

    // ---- the grid ----
    // Raise ERichPaneError "Invalid row or column index" outside the grid.
    TRPTableCellData* GetCell(int32_t Row, int32_t Col) const;
    int32_t GetRowCount() const { return Rows->Count(); }
    int32_t GetColCount() const { return Rows->GetColCount(); }
    // The cell document's slot; -1, -1 when it is no cell of this table.
    void GetCellPosition(const TCustomRPData* Data, int32_t& Row, int32_t& Col) const;
    // The table's index in its document; -1 outside one.
    int32_t GetOwnItemNo();
    // The layout must run again at the next chance.
    void Changed();
    int32_t GetCellPadding() const;
    void SetCellPadding(int32_t Value);
    gui::TGraphic* GetBackgroundImage() const;
    TRPItemBackgroundStyle GetBackgroundStyle() const;
    void SetBackgroundImage(const gui::TGraphic* Graphic);
    void SetBackgroundStyle(TRPItemBackgroundStyle Value);
    // How deep the table lies in nested tables: 0 in a document of its own.
    int32_t GetNestingLevel() const;

    // ---- geometry queries (screen pixels, table coordinates) ----
    int32_t GetHeight() const override { return FormattingInfo.Height; }
    int32_t GetWidth() const override { return FormattingInfo.Width; }
    int32_t GetColBorderAt(int32_t X, int32_t& ColStart, int32_t& BorderPos) const;
    int32_t GetRowBorderAt(int32_t Y, int32_t& RowStart, int32_t& BorderPos) const;
    int32_t GetColAt(int32_t X) const;
    int32_t GetRowAt(int32_t Y) const;
    static int32_t FindStartIndex(int32_t Pos, const TRPIntegerList& Starts);

    // ---- layout ----
    int32_t ScaleX(int32_t Value) const;
    int32_t ScaleY(int32_t Value) const;
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing) override;
    void UpdateLayout(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info,
                      gui::TCanvas* Canvas, bool Force);

    // ---- printing hooks ----
    bool CanRepeatHeadingRows() const;
    bool HasPageBreakBefore(int32_t FromRow, int32_t ToRow) const;
    // The table's (and, with Mode 2, the painted cell's) background behind
    // printed content.
    using TRPFullLineItemInfo::DrawBackgroundForPrinting;
    void DrawBackgroundForPrinting(gui::TCanvas& Canvas, const gui::TRect& Rect,
                                   const gui::TRect& TableRect, TRPColorMode ColorMode,
                                   int32_t Mode);
    TRPTableCellData* PaintingCell = nullptr;
    gui::TRect PaintingCellRect;

    // ---- painting ----
    void PaintFullWidth(int32_t Left, int32_t Right, int32_t Top, gui::TCanvas& Canvas,
                        TRPItemDrawStates State, TRPStyle& RPStyle,
                        IRPFormattedData* RPData) override;
    // Paints the whole table at (Left, Top); Printing scales lengths by
    // ResolutionInfo and draws no grid and no selection.
    void Paint(int32_t Left, int32_t Top, gui::TCanvas& Canvas, const gui::TRect& ClipRect,
               bool DrawSelected, bool Printing, TRPColorMode ColorMode, const TRPStyle* Style);
    // The table's colour or picture behind a cell, for the cell editor.
    void DrawTableBackgroundForCell(gui::TCanvas& Canvas, const TRPTableCellData& Cell,
                                    const gui::TRect& Rect);
    bool IsCellSelected(int32_t Row, int32_t Col) const;

    // ---- the table in its document ----
    bool GetBoolProperty(TRPItemQuery Query) const override;
    bool GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const override;
    bool OwnsControl(const rtl::TComponent* Control) const override;
    void BeforeInsert(TCustomRPData* RPData, std::string& Text, bool KeepDetached) override;
    void AfterInsert(TCustomRPData* RPData, int32_t ItemNo) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData, TRPUndoInfo* UndoInfo) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& RPData) override;
    bool EnterItem(int32_t From, int32_t X) override;
    void BuildJumps(int32_t Left, int32_t Top, int32_t& StartJumpNo) override;
    bool MoveFocus(bool GoForward, TCustomRPData*& RPData, int32_t& ItemNo) override;
    void ClearFocus() override;
    bool FocusPartWithControl(rtl::TComponent* Control) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
    TCustomRPData* GetSubRPData(std::unique_ptr<TRPStoreSubRPData>& Store,
                                TRPSubDataPosition Position) override;
    void ActivateStoredSubRPData(const TRPStoreSubRPData& Store) override;
    void ReleaseActiveSubRPData() override;
    void UpdateCachedCoords() override;
    int32_t GetSoftPageBreakOffset(int32_t Row) const override;
    void ClearSoftPageBreaks() override;

    // Direction 0 left, 1 up, 2 right, 3 down, 6 next, 7 previous; the
    // neighbour's own slot.
    bool GetNeighbourCell(int32_t Row, int32_t Col, int32_t Direction, int32_t& NewRow,
                          int32_t& NewCol, bool NoBeep, bool AllowAddRow);
    bool FindCellWithControl(const rtl::TComponent* Control, int32_t& Row, int32_t& Col,
                             int32_t& ItemNo) const;
    void ValidateFocusedCell();
    void ValidateEditedCell();
    void SetFocusedCell(int32_t Row, int32_t Col);
    void SetEditedCell(int32_t Row, int32_t Col);
    void ClearEditedCell();
    bool EditedCellHasSelection();

    // ---- RTF, HTML and text ----
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& RPData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    // The cell's colour, or the table's when the cell has none.
    gui::TColor GetCellRTFColor(const TRPTableCellData& Cell) const;

private:
    friend class TRPTableLayout;
    friend class TRPTablePainter;

    void InitTable(int32_t RowCount, int32_t ColCount, TCustomRPData* RPData);
    void CheckIndexes(int32_t Row, int32_t Col) const;
    // The covering cell of the last slot, or the previous cell.
    bool LastCellSlot(int32_t& Row, int32_t& Col);
    bool StartEditing(int32_t Row, int32_t Col, bool CaretAtEnd);
};

} // namespace richtext
