// The table item: one item of a document (style number -60) that fills a
// line of its own and owns a grid of cells, each cell a formatted document.
// It lays the grid out for the width its document gives it (for the
// screen or, scaled, for another device), paints itself with backgrounds,
// rules, five border styles and a grid where borders are hidden, lives in
// its document (insertion, detaching into undo records, sub-document and
// cell navigation, hyperlink numbering, focus) and writes itself as RTF,
// HTML and plain text. A cell is edited in place by an editor control the
// editor library opens over it (RPTableStartEditing); the table owns it.
#pragma once

#include "platform/rtl/PropTable.h"
#include "richtext/model/CRPData.h"
#include "richtext/table/RPTableCellEditor.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTableRows.h"
#include "richtext/table/RPTableUndo.h"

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
// While a border is dragged: a column border (else a row border), Shift
// held at the press.
constexpr uint16_t rptsColDrag = 0x0010;
constexpr uint16_t rptsShiftDrag = 0x0020;
constexpr uint16_t rptsFresh = 0x0040;
constexpr uint16_t rptsHasSelection = 0x0100;
// The in-place editor is being resized by the table.
constexpr uint16_t rptsEditorResizing = 0x0080;
// A border is being dragged; the guide line shows at ResizeLinePos.
constexpr uint16_t rptsBorderDrag = 0x0200;

// The table's cursors for selecting a row or a column from its edge.
constexpr TCursor crRPSelectRow = 104;
constexpr TCursor crRPSelectCol = 105;

// Nested tables deeper than this are refused where documents are read.
constexpr int32_t kMaxTableNesting = 32;

class TRPTableItemInfo;
class TRPTableSW;

// An in-place editor that cannot be closed now.
class ERPTableInplaceError : public ERichPaneError {
public:
    using ERichPaneError::ERichPaneError;
};

using TRPTableDrawBorderEvent = std::function<void(
    TRPTableItemInfo& Sender, gui::TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right,
    int32_t Bottom, int32_t Width, gui::TColor LightColor, gui::TColor Color,
    gui::TColor BackgroundColor, TRPTableBorderStyle Style, bool Printing,
    const TRPBooleanRect* VisibleBorders, int32_t Row, int32_t Col, bool& DoDefault)>;

// Opens an in-place editor over a cell of a table in an editor's document
// and hands it to the table (InplaceEditor); set by the editor library
// (none: cells cannot be entered). False when nothing opened.
extern std::function<bool(TRPTableItemInfo& Table, int32_t Row, int32_t Col,
                          const TRPCellEditingStart& How)>
    RPTableStartEditing;
// Whether the editor showing Doc lets it change now; set by the editor
// library (none: no).
extern std::function<bool(TCustomRPData& Doc)> RPTableCanChange;
// Runs an editor operation on the content of the table's cells (see
// ApplyToCells); set by the editor (none: nothing happens).
extern std::function<void(TRPTableItemInfo& Table, int32_t Kind, int32_t UserData,
                          bool SelectedOnly)>
    RPTableApplyToCells;
// The pen style of the lines drawn where borders are hidden; psClear hides
// them.
extern gui::TPenStyle RPTableGridPenStyle;

class TRPTableItemInfo : public TRPFullLineItemInfo, public rtl::IPublished {
public:
    TRPTableItemInfo();
    ~TRPTableItemInfo() override;
    RTL_DECLARE_CLASS;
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
    // Raised while the table writes its cells (mouse events wait).
    int32_t InnerOperationCount = 0;
    void BeginInnerOperation() override { ++InnerOperationCount; }
    void EndInnerOperation() override { --InnerOperationCount; }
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
    // ---- published properties by name (the property tables) ----
    int64_t GetOrdPropByName(std::string_view Name) const override;
    void SetOrdPropByName(std::string_view Name, int64_t Value) override;
    std::string GetStrPropByName(std::string_view Name) const override;
    void SetStrPropByName(std::string_view Name, const std::string& Value) override;
    // A change by name runs with the inserted mark off, so that the
    // setters it reaches write their fields.
    void BeforePropertyChange() override;
    void AfterPropertyChange() override;
    // Sets an ordinal property of the table. In a document the change is
    // made by name with the inserted mark off, which is where an undo
    // record belongs; a value equal to the current one changes nothing.
    void SetIntProperty(std::string_view Name, int64_t Value);
    void SetPropertyWithUndo(std::string_view Name, int64_t Value);
    // The same for a cell's ordinal and text properties; the table's
    // document is repainted.
    void SetCellIntProperty(std::string_view Name, int64_t Value, int32_t Row, int32_t Col);
    void SetCellStrProperty(std::string_view Name, const std::string& Value, int32_t Row,
                            int32_t Col);
    void SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, int32_t Row,
                               int32_t Col);
    // The vertical alignment of a row's cells that follow their row.
    void SetRowVAlign(int32_t Row, TRPCellVAlign Value);
    void SetCellBackgroundImage(const gui::TGraphic* Graphic, int32_t Row, int32_t Col);
    // Gives the cell at (Row, Col) the look of Source (colours, borders,
    // alignment, picture, hint; with WithSize also its wanted sizes divided
    // by ColDivisor and RowDivisor), recorded for undo in an editor.
    void AssignCellAttributesWithUndo(int32_t Row, int32_t Col, const TRPTableCellData& Source,
                                      bool WithSize, int32_t ColDivisor, int32_t RowDivisor);
    // The table's (Row or Col below 0) or a cell's background.
    std::unique_ptr<TRPBackground>& BackgroundOf(int32_t Row, int32_t Col);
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
    // A screen length on the layout's device, within gui::kMaxExtent.
    int32_t ScaleX(int64_t Value) const;
    int32_t ScaleY(int64_t Value) const;
    int32_t GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas* Canvas,
                        TCustomRPData* RPData) override;
    void AdjustToDocWidth(int32_t Width, TRPDrawLineInfo& DrawItem, int32_t& Descent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* RPData,
                          gui::TCanvas* Canvas, bool Printing, bool Force,
                          bool ReformatEditor) override;
    // Force lays the table out even at an unchanged width, formatting the
    // cells with Force; ReformatEditor has an open cell editor whose width
    // stays reformat its document.
    void UpdateLayout(int32_t AvailableWidth, TRPTableItemFormattingInfo& Info,
                      gui::TCanvas* Canvas, bool Force, bool ReformatEditor);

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
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) override;

    // ---- painting ----
    void PaintFullWidth(int32_t Left, int32_t Right, int32_t Top, gui::TCanvas& Canvas,
                        TRPItemDrawStates State, TRPStyle& RPStyle,
                        IRPFormattedData* RPData) override;
    // The item's own Paint stays callable beside the table's.
    using TRPFullLineItemInfo::Paint;
    // Paints the whole table at (Left, Top); Printing scales lengths by
    // ResolutionInfo and draws no grid and no selection. The special-mode
    // and print-to-bitmap bits of State reach the cells' documents.
    void Paint(int32_t Left, int32_t Top, gui::TCanvas& Canvas, const gui::TRect& ClipRect,
               bool DrawSelected, bool Printing, TRPColorMode ColorMode, const TRPStyle* Style,
               TRPItemDrawStates State = {});
    // The table's colour or picture behind a cell, for the cell editor.
    void DrawTableBackgroundForCell(gui::TCanvas& Canvas, const TRPTableCellData& Cell,
                                    const gui::TRect& Rect);
    // Whether the slot's covering cell meets the multi-cell selection.
    bool IsCellSelected(int32_t Row, int32_t Col) const;

    // ---- the mouse (table coordinates; RPTableMouse.cpp) ----
    bool MouseMove(uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                   TCustomRPData& RPData) override;
    bool MouseDown(int32_t Button, uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                   TCustomRPData& RPData) override;
    bool MouseUp(int32_t Button, uint32_t Shift, int32_t X, int32_t Y, int32_t ItemNo,
                 TCustomRPData& RPData) override;
    bool HasInnerSelection() const override { return (TableState & rptsHasSelection) != 0; }
    TCustomRPData* GetSubRPDataAt(int32_t X, int32_t Y) override;
    // The cell whose box (less one pixel all round) holds the point;
    // GetCellAt tries the cell found last first.
    bool FindCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col) const;
    bool GetCellAt(int32_t X, int32_t Y, int32_t& Row, int32_t& Col);
    // Anchors a cell selection dragged with the mouse; False when the
    // document or the table allows no cell selection.
    bool StartCellSelection(int32_t Row, int32_t Col);
    bool IsWholeTableSelected() const;
    // The document's overlay callback while a border is dragged: moves the
    // guide line to the client point, and the table paints it there.
    void DrawResizeLine(TCustomRPFormattedData& Sender, int32_t Flag, int32_t X, int32_t Y);
    // The cell selection being dragged with the left button.
    bool MouseSelecting = false;
    int32_t LastHitRow = -1;
    int32_t LastHitCol = -1;
    // The dragged border (1..ColCount or 1..RowCount), where its column or
    // row starts, the pointer at the press, the border centre less that,
    // and the guide line (table coordinates).
    int32_t ResizeIndex = 0;
    int32_t ResizeFromPos = 0;
    int32_t ResizeStartPos = 0;
    int32_t ResizeOffset = 0;
    int32_t ResizeLinePos = 0;
    // The table's place in its document while it holds the mouse.
    int32_t CachedLeft = 0;
    int32_t CachedTop = 0;

    // ---- resizing (RPTableResize.cpp) ----
    // Height and Width are the row's or column's new outer size; Shift
    // keeps the next column as it is.
    void ResizeRow(int32_t Row, int32_t Height);
    void ResizeCol(int32_t Col, int32_t Width, bool ShiftHeld);
    void SetRowBestHeight(int32_t Row, int32_t NewHeight, int32_t NewBottom);
    void SetColPixelWidth(int32_t Col, int32_t W, bool IsNext);
    void SetColPercentWidth(int32_t Col, int32_t W, int32_t NewRight);

    // ---- cell selection (programmatic) ----
    // The table must be in a formatted document that allows selection.
    void Select(int32_t StartRow, int32_t StartCol, int32_t RowOffs, int32_t ColOffs);
    void SelectRows(int32_t FirstRow, int32_t Count);
    void SelectCols(int32_t FirstCol, int32_t Count);
    void Deselect();
    void DeselectInner() override { Deselect(); }
    // The multi-cell selection as a rectangle of slots grown to its corner
    // cells; with IncludeEditedCell and no selection, the edited cell.
    bool GetSelectionBounds(bool IncludeEditedCell, TRPCellRect& Rect);
    // The same, grown by every cell met along the rectangle's edges.
    bool GetNormalizedSelectionBounds(bool IncludeEditedCell, TRPCellRect& Rect);

    // ---- undo ----
    // Where the table's changes are recorded: set while the table is in an
    // editor's document with undo on (nested tables change without).
    TRPTableUndoTarget GetUndoTarget();
    int32_t GetUndoItemNo() { return GetUndoTarget().ItemNo; }
    // After the grid changed (also by undo): the layout is redone at the
    // next formatting.
    void AfterGridChange();

    // ---- editing operations: one step each, the in-place editor closed
    // around them; bad indexes raise "Invalid row or column index" ----
    void InsertCols(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select);
    void InsertRows(int32_t Index, int32_t Count, int32_t CopyIndex, bool Select);
    // Around the selection (or the edited cell); a beep without either.
    void InsertColsLeft(int32_t Count);
    void InsertColsRight(int32_t Count);
    void InsertRowsAbove(int32_t Count);
    void InsertRowsBelow(int32_t Count);
    void DeleteRows(int32_t Index, int32_t Count, bool DecreaseHeight);
    void DeleteCols(int32_t Index, int32_t Count, bool DecreaseWidth);
    void DeleteSelectedRows();
    void DeleteSelectedCols();
    // Rows (columns) without a cell of their own.
    void DeleteEmptyRows();
    void DeleteEmptyCols();
    void MergeCells(int32_t TopRow, int32_t LeftCol, int32_t ColCount, int32_t RowCount,
                    bool AllowEmptyLines);
    void MergeSelectedCells(bool AllowEmptyLines);
    bool CanMergeSelectedCells(bool AllowEmptyLines);
    void SplitSelectedCellsVertically(int32_t ColCount);
    void SplitSelectedCellsHorizontally(int32_t RowCount);
    void UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols);
    bool CanDeleteInnerSelection() const override;
    // Applies paragraph style UserData (Kind 0), text style UserData
    // (1), the editor's paragraph (2) or text (3) style conversion, or
    // paragraph (4) or text (5) style template UserData to the whole content
    // of the cells (the selected ones when SelectedOnly) that the
    // application lets be edited, in the editor showing the table: one step
    // in the table's document, or a part of the step recording there now.
    // Kind RPTextStylesConversion takes the kind of the text style
    // conversion the document runs.
    void ApplyToCells(int32_t Kind, int32_t UserData, bool SelectedOnly);
    // A style operation of the document reaches the cells: the selected
    // ones (InnerSelectionOnly), or all when the table is wholly selected.
    void ApplyConversionToSubDocs(int32_t UserData, bool InnerSelectionOnly,
                                  int32_t Mode) override {
        ApplyToCells(Mode, UserData, InnerSelectionOnly);
    }
    // Empties the selected cells that the application lets be edited.
    void DeleteInnerSelection() override;
    // Asked before a cell is edited (Automatic: by an operation, not by
    // the user); editing is allowed when unset.
    std::function<void(TRPTableItemInfo& Sender, int32_t Row, int32_t Col, bool Automatic,
                       bool& AllowEdit)>
        OnCellEditing;
    bool DoCellEditing(int32_t Row, int32_t Col, bool Automatic);

    // ---- in-place editing (RPTableInplace.cpp) ----
    std::unique_ptr<TRPTableCellEditor> InplaceEditor;
    TRPSavedEditorState SavedEditorState;
    // The table's minimal width in its document, and the editor content's,
    // when editing started or last changed.
    int32_t EditorMinWidth = 0;
    int32_t EditorMinTextWidth = 0;
    // After the editor closed (Clearing: the document is being cleared).
    std::function<void(TRPTableItemInfo& Sender, int32_t Row, int32_t Col, bool Clearing)>
        OnCellEndEdit;
    // Opens an editor over the cell, asking OnCellEditing unless NoQuery;
    // ItemNo -1: the table's own index. False when none opened.
    bool StartEditing(int32_t ItemNo, int32_t Row, int32_t Col, const TRPCellEditingStart& How);
    void EditCell(int32_t Row, int32_t Col) { EditCellImpl(Row, Col, false); }
    // Force opens the cell whatever the options and OnCellEditing say;
    // KeepCellSelection opens it with the cell's own selection.
    void EditCellImpl(int32_t Row, int32_t Col, bool Force, bool KeepCellSelection = false);
    // Frees the editor (its items go back to the cell); ClearActive first
    // ends the cell as its document's active sub-document.
    void DestroyEditor(bool ClearActive);
    // Around a change that lays the table out anew: the editor closes
    // with its cell and selection kept, and opens again after it.
    void CloseEditorForReformat();
    void ReopenEditorAfterReformat();
    // The open editor with its cell; nil with -1, -1.
    TRPTableCellEditor* GetOpenCellEditor(int32_t& Row, int32_t& Col) const;
    bool OwnsInplaceEditor(const rtl::TComponent* Editor) const override;
    // The open editor's steps become steps of the document (before the
    // document records one of its own).
    void MergeEditorUndo() override;
    // The table lies in an editor's document whose editor allows a change.
    bool CanChange();
    gui::TColor GetCellColor(const TRPTableCellData& Cell) const;
    bool IsCellSeeThrough(const TRPTableCellData& Cell) const;
    void PlaceAt(int32_t Left, int32_t Top, bool Show) override;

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
    void SetEditedCell(int32_t Row, int32_t Col, bool KeepCellSelection = false);
    void ClearEditedCell();
    bool EditedCellHasSelection();

    // ---- RPF: the item record with the table as a component stream ----
    int32_t GetRPFExtraPropertyCount() const override;
    void SaveRPFExtraProperties(rtl::TStream& Stream) const override;
    bool SetExtraStrProperty(TRPExtraItemStrProperty Code, const std::string& Value) override;
    bool GetExtraStrProperty(TRPExtraItemStrProperty Code, std::string& Value) const override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    // The rows a printed page shows, after the heading rows, each cell with
    // what the page shows of it.
    void SaveRPFPart(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                     const std::string& Name, bool ForceSameAsPrev,
                     const TRPMultiDrawItemPart& Part) override;
    // The selected rectangle of cells (the whole table without one).
    void SaveRPFSelection(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                          int32_t ParaNo) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;
    void ImportedFrom(TRPLoadFormat Format) override;
    void AfterLoading(TRPLoadFormat Format) override;

    // ---- RTF, HTML and text ----
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& RPData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    // The selected rectangle of cells as a table of its own (the whole
    // table without one), the same cells SaveRPFSelection writes.
    void SaveRTFSelection(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                          int32_t Level, const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                          TRPIntegerList& ListOverrideOffsets1,
                          TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    std::string AsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    // The cells of the (normalised) cell selection, as AsText writes them.
    std::string SelectedPartAsText(int32_t LineWidth, TCustomRPData* RPData, bool Unicode) override;
    // The cell's colour, or the table's when the cell has none.
    gui::TColor GetCellRTFColor(const TRPTableCellData& Cell) const;

private:
    friend class TRPTableLayout;
    friend class TRPTablePainter;

    void InitTable(int32_t RowCount, int32_t ColCount, TCustomRPData* RPData);
    void CheckIndexes(int32_t Row, int32_t Col) const;
    // The covering cell of the last slot, or the previous cell.
    bool LastCellSlot(int32_t& Row, int32_t& Col);
    // Opens an editor over the cell with the caret at its start or end.
    bool StartEditingAt(int32_t Row, int32_t Col, bool CaretAtEnd);
    // Appends a row copying the last one as one step of the editor.
    void AppendRowLikeLast();
    void UpdateCellSelection();
    // The content box (the cell less its padding) holds the point.
    bool InContentBox(const TRPTableCellData& Cell, int32_t X, int32_t Y) const;
    // Hands a mouse event at the point to the cell's own document when the
    // point lies in its content box (the cell being edited takes its events
    // through its editor); whether it lies there.
    template <class F> bool ForwardToCell(int32_t Row, int32_t Col, int32_t X, int32_t Y, F Event);
    // Taking and giving back the document's mouse; the table's place is
    // cached while it holds it.
    void CaptureDocMouse(TCustomRPFormattedData& Doc);
    void ReleaseDocMouse(TCustomRPFormattedData& Doc);
    bool StartBorderDrag(TCustomRPFormattedData& Doc, int32_t X, int32_t Y, uint32_t Shift);
    void EndBorderDrag(TCustomRPFormattedData& Doc, int32_t X, int32_t Y);
    void SelectFromEdge(int32_t X, int32_t Y);
    void SetMoveCursor(TCustomRPFormattedData& Doc, int32_t X, int32_t Y);
    // The cell being edited when a border drag began, edited again after.
    int32_t dragEditedRow_ = -1;
    int32_t dragEditedCol_ = -1;
    // Hands the table's (Row or Col below 0) or a cell's picture to undo
    // before it is replaced.
    void RecordPictureChange(int32_t Row, int32_t Col);
    // The cells of Rect as plain text: cells joined by TextColSeparator,
    // each row ended by TextRowSeparator.
    std::string CellsAsText(const TRPCellRect& Rect, int32_t LineWidth, TCustomRPData* RPData,
                            bool Unicode);
    void SaveRPFRecord(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ParaNo,
                       const std::string& Name, bool ForceSameAsPrev, const TRPTableSW& Component);
    // The rows and columns of Rect as RTF.
    void SaveRTFCells(const TRPCellRect& Rect, rtl::TStream& Stream, TCustomRPData& RPData,
                      int32_t ItemNo, int32_t Level, const TRPColorList& ColorList,
                      TRPRTFFontTable& FontTable, TRPIntegerList& ListOverrideOffsets1,
                      TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel);
    // The selection (or the edited cell); a beep and False without either.
    bool SelectionOrBeep(TRPCellRect& Rect);
    void DeleteLines(bool ByRows, int32_t Index, int32_t Count, bool Decrease);
    // Opens editing again after rows or columns went away: in the
    // remembered cell, cut to the grid and moved to its covering cell.
    void ReopenEditing(int32_t Row, int32_t Col);
};

} // namespace richtext
