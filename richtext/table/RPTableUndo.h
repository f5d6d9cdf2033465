// Where a table's changes become undo records. Records belong to the
// editor, which the table library does not know: the editor installs one
// recorder, and a table asks it whether its document records (an editor's
// document with undo on) and hands it each step. Every step here is made
// before or as the change is made; objects a change takes out of the table
// (rows, cells, pictures) go to the recorder, which owns them from then on.
#pragma once

#include "richtext/model/RPViewServices.h"
#include "richtext/table/RPTableRows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace richtext {

class TCustomRPData;
class TRPTableItemInfo;

// Rows or column slots taken out of a grid: whole rows, or for every row
// its Count slots, row after row (nil for covered slots).
struct TRPTableLines {
    bool ByRows = true;
    int32_t Index = 0;
    int32_t Count = 0;
    std::vector<std::unique_ptr<TRPTableRow>> Rows;
    std::vector<std::unique_ptr<TRPTableCellData>> Cells;
};

// A cell a merge took out of its slot, and how many items it gave the
// merged cell (0 for an empty one).
struct TRPMergedCell {
    int32_t Row = 0;
    int32_t Col = 0;
    int32_t ItemCount = 0;
    std::unique_ptr<TRPTableCellData> Cell;
};
using TRPMergedCells = std::vector<TRPMergedCell>;

class TRPTableUndoRecorder {
public:
    virtual ~TRPTableUndoRecorder() = default;

    // Whether changes of tables in Doc are recorded.
    virtual bool IsUndoEnabled(TCustomRPData& Doc) = 0;
    // One undo group of the editing kind around an operation; False when
    // the operation joins a group recording already (of an outer
    // operation), which then has no end of its own.
    virtual bool BeginGroup(TCustomRPData& Doc) = 0;
    virtual void EndGroup(TCustomRPData& Doc) = 0;
    virtual int32_t MeasureBeforeChange(TCustomRPData& Doc, int32_t ItemNo) = 0;
    virtual void ReformatAfterChange(TCustomRPData& Doc, int32_t ItemNo, int32_t OldWidth) = 0;
    virtual void DoChange(TCustomRPData& Doc) = 0;
    // Brackets the steps of one operation, so that width is measured once.
    virtual void Terminator(TCustomRPData& Doc, int32_t ItemNo, bool Opening) = 0;
    // Whether Doc is an editor's document (whatever its undo limit).
    virtual bool IsEditorDocument(TCustomRPData& Doc) = 0;
    // A column (Val1 1) or row (Val1 0) numbered Val2 of the item was
    // resized: the editor counts as modified and tells its handler.
    virtual void ItemResized(TCustomRPData& Doc, int32_t ItemNo, int32_t Val1, int32_t Val2) = 0;

    // ---- grid steps ----
    virtual void Span(TCustomRPData& Doc, int32_t ItemNo, bool IsColSpan, int32_t Row, int32_t Col,
                      int32_t OldSpan) = 0;
    virtual void LinesInserted(TCustomRPData& Doc, int32_t ItemNo, bool ByRows, int32_t Index,
                               int32_t Count) = 0;
    virtual void LinesDeleted(TCustomRPData& Doc, int32_t ItemNo, TRPTableLines Lines) = 0;
    virtual void CellSplit(TCustomRPData& Doc, int32_t ItemNo, bool ByRows, int32_t Row,
                           int32_t Col, int32_t SecondLine, bool Shrink, int32_t OldBest) = 0;
    virtual void Merged(TCustomRPData& Doc, int32_t ItemNo, const TRPCellRect& Rect,
                        int32_t OldRowSpan, int32_t OldColSpan, int32_t OldBestWidth,
                        bool CombineBestWidth, TRPMergedCells Cells) = 0;
    virtual void Unmerged(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                          bool UnmergeRows, bool UnmergeCols, int32_t OldRowSpan,
                          int32_t OldColSpan, int32_t OldBestWidth, int32_t OldBestHeight) = 0;
    virtual void CellsCleared(TCustomRPData& Doc, int32_t ItemNo, const TRPIntegerList& RowIndexes,
                              const TRPIntegerList& ColIndexes,
                              std::vector<std::unique_ptr<TRPTableCellData>> Cells) = 0;

    // ---- properties: record and set ----
    virtual void SetTableIntProperty(TCustomRPData& Doc, int32_t ItemNo, std::string_view Name,
                                     int64_t Value, uint32_t Effects) = 0;
    virtual void SetCellIntProperty(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                                    std::string_view Name, int64_t Value, uint32_t Effects) = 0;
    virtual void SetCellStrProperty(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                                    std::string_view Name, const std::string& Value) = 0;
    // Recorded before a row's vertical alignment changes from Old.
    virtual void RowVAlign(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, TRPCellVAlign Old) = 0;
    // Several ordinal properties of one cell (names with new values) as
    // one record.
    virtual void SetCellIntProperties(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                                      const std::vector<std::pair<std::string, int64_t>>& Values,
                                      uint32_t Effects) = 0;
    // Row or Col below 0: the table's own.
    virtual void VisibleBorders(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                                const TRPBooleanRect& Old) = 0;
    virtual void BackgroundImage(TCustomRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                                 std::unique_ptr<gui::TGraphic> Old, TBackgroundStyle OldStyle) = 0;
};

// The editor's recorder; none without the editor.
extern TRPTableUndoRecorder* RPTableUndoRecorder;

// Where one table's changes go while they are recorded: the recorder, the
// table's document and its index there. Empty when nothing records.
struct TRPTableUndoTarget {
    TRPTableUndoRecorder* Recorder = nullptr;
    TCustomRPData* Doc = nullptr;
    int32_t ItemNo = -1;
    explicit operator bool() const { return Recorder != nullptr; }
};

// One undo group around an operation of the table while it records its
// changes (operations inside it join it); closed also when the operation
// fails.
class TRPTableUndoGroup {
public:
    explicit TRPTableUndoGroup(TRPTableItemInfo& Table);
    ~TRPTableUndoGroup();
    TRPTableUndoGroup(const TRPTableUndoGroup&) = delete;
    TRPTableUndoGroup& operator=(const TRPTableUndoGroup&) = delete;

private:
    TRPTableUndoTarget target_;
    bool opened_ = false;
};

// Brackets the steps of one grid operation with terminators.
class TRPTableTerminators {
public:
    explicit TRPTableTerminators(const TRPTableUndoTarget& Target);
    ~TRPTableTerminators() noexcept(false);
    TRPTableTerminators(const TRPTableTerminators&) = delete;
    TRPTableTerminators& operator=(const TRPTableTerminators&) = delete;

private:
    TRPTableUndoTarget target_;
    int uncaught_;
};

} // namespace richtext
