// The undo records of tables: the table at ItemIndex is addressed by its
// index and its cells by row and column. Each Undo runs the opposite grid
// step of the table and records its reverse (with the direction flag
// turned) into whatever list records then, so that redo is undo again.
// Rows, cells and pictures a step took out of the table belong to the
// record holding them: its destructor frees them, and undoing hands the
// very same objects back to the table (or on to the reverse record).
// RPInstallTableUndo lets tables in editors record through these records.
#pragma once

#include "richtext/editor/RPUndoRecords.h"
#include "richtext/table/RPTableUndo.h"

#include <memory>
#include <type_traits>

namespace richtext {

class TRPTableItemInfo;

// Makes tables in editors' documents record their changes here (and lets
// them apply styles to their cells' content).
void RPInstallTableUndo();
// The table at ItemIndex; ERichPaneError when the item is no table.
TRPTableItemInfo& RPTableAt(TRPEditRPData& Data, int32_t ItemIndex);

// A record of RecordClass for table ItemIndex in Data's active undo list;
// none when no list records.
template <class R>
R* RPAddTableUndoRecord(TRPEditRPData& Data, int32_t ItemIndex, bool ChangesSize,
                        bool ChangesWidth) {
    TRPUndoList* list = Data.GetActiveUndoList();
    if (!list) return nullptr;
    auto record = std::make_unique<R>();
    record->ActionCode = rpuaModifyItem;
    record->ItemIndex = ItemIndex;
    if constexpr (std::is_base_of_v<TRPUndoModifyItemProps, R>) {
        record->ChangesSize = ChangesSize;
        record->ChangesWidth = ChangesWidth;
    }
    R* added = record.get();
    list->AddInfo(std::move(record), Data.Editor());
    return added;
}

// The base of the table records: the table they address.
class TRPTableUndoInfo : public TRPUndoModifyItemProps {
protected:
    TRPTableItemInfo& Table(TRPEditRPData& Data) const;
};

// ---- properties ----

// The cell at (RowIndex, ColumnIndex) of the table whose property a
// by-name record (Base) sets back; Self is the record class itself.
TRPTableCellData* RPChangedTableCell(TRPEditRPData& Data, int32_t ItemIndex, int32_t Row,
                                     int32_t Col);
template <class Self, class Base> class TRPUndoModifyCellProperty : public Base {
public:
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    std::unique_ptr<Base> NewReverse() const override { return std::make_unique<Self>(); }
    void InitReverseInfo(Base& Reverse) const override {
        auto& reverse = static_cast<TRPUndoModifyCellProperty&>(Reverse);
        reverse.RowIndex = RowIndex;
        reverse.ColumnIndex = ColumnIndex;
    }
    void Undo(TRPEditRPData& Data) override {
        this->TargetObject = RPChangedTableCell(Data, this->ItemIndex, RowIndex, ColumnIndex);
        Base::Undo(Data);
    }
};

class TRPUndoModifyCellIntProperty
    : public TRPUndoModifyCellProperty<TRPUndoModifyCellIntProperty, TRPUndoModifyItemIntProperty> {
};
class TRPUndoModifyCellStrProperty
    : public TRPUndoModifyCellProperty<TRPUndoModifyCellStrProperty, TRPUndoModifyItemStrProperty> {
};
class TRPUndoModifyCellIntProperties
    : public TRPUndoModifyCellProperty<TRPUndoModifyCellIntProperties,
                                       TRPUndoModifyItemIntProperties> {};

// The four flags of the table's (a row or column below 0) or a cell's
// visible borders.
class TRPUndoModifyVisibleBorders : public TRPTableUndoInfo {
public:
    int32_t RowIndex = -1;
    int32_t ColumnIndex = -1;
    bool LeftVisible = true;
    bool RightVisible = true;
    bool TopVisible = true;
    bool BottomVisible = true;
    void Undo(TRPEditRPData& Data) override;
};

// The vertical alignment a row had.
class TRPUndoModifyRowVAlign : public TRPTableUndoInfo {
public:
    int32_t RowIndex = 0;
    TRPCellVAlign SavedVAlign = rpcTop;
    void Undo(TRPEditRPData& Data) override;
};

// The picture object of the table's (a row or column below 0) or a
// cell's background, with the style it had.
class TRPUndoModifyBackgroundImage : public TRPTableUndoInfo {
public:
    int32_t RowIndex = -1;
    int32_t ColumnIndex = -1;
    std::unique_ptr<gui::TGraphic> SavedImage;
    TBackgroundStyle SavedStyle = bsNoBitmap;
    void Undo(TRPEditRPData& Data) override;
};

// ---- the grid ----

class TRPUndoSpan : public TRPTableUndoInfo {
public:
    bool IsColumnSpan = false;
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    int32_t OldSpanValue = 1;
    void Undo(TRPEditRPData& Data) override;
};

// Whole rows (columns) put in or taken out. IsDelete: Undo takes Count
// lines from Index out (into the reverse record); else it puts the saved
// lines back.
class TRPUndoDeleteLines : public TRPTableUndoInfo {
public:
    bool IsDelete = false;
    int32_t Index = 0;
    int32_t Count = 0;
    TRPTableLines Saved;
    // Detaches the saved lines' cells into this record.
    void TakeOwnership();
    void Undo(TRPEditRPData& Data) override;

protected:
    virtual bool ByRows() const = 0;
    virtual std::unique_ptr<TRPUndoDeleteLines> NewReverse() const = 0;
};

class TRPUndoDeleteRows : public TRPUndoDeleteLines {
protected:
    bool ByRows() const override { return true; }
    std::unique_ptr<TRPUndoDeleteLines> NewReverse() const override {
        return std::make_unique<TRPUndoDeleteRows>();
    }
};

class TRPUndoDeleteCols : public TRPUndoDeleteLines {
protected:
    bool ByRows() const override { return false; }
    std::unique_ptr<TRPUndoDeleteLines> NewReverse() const override {
        return std::make_unique<TRPUndoDeleteCols>();
    }
};

// A merged cell split at SecondLine when lines go (IsSplit False: Undo
// joins the two parts again and gives back OldBestValue).
class TRPUndoCellSplit : public TRPTableUndoInfo {
public:
    bool IsSplit = false;
    bool Shrink = false;
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    int32_t SecondLine = 0;
    int32_t OldBestValue = 0;
    void Undo(TRPEditRPData& Data) override;

protected:
    virtual bool ByRows() const = 0;
    virtual std::unique_ptr<TRPUndoCellSplit> NewReverse() const = 0;
};

class TRPUndoCellSpitHorz : public TRPUndoCellSplit {
protected:
    bool ByRows() const override { return true; }
    std::unique_ptr<TRPUndoCellSplit> NewReverse() const override {
        return std::make_unique<TRPUndoCellSpitHorz>();
    }
};

class TRPUndoCellSpitVert : public TRPUndoCellSplit {
protected:
    bool ByRows() const override { return false; }
    std::unique_ptr<TRPUndoCellSplit> NewReverse() const override {
        return std::make_unique<TRPUndoCellSpitVert>();
    }
};

// A merge of the rectangle from (RowIndex, ColumnIndex) of the new spans.
// IsMerge False: Undo puts the merged cells back with their items.
class TRPUndoMerge : public TRPTableUndoInfo {
public:
    bool IsMerge = false;
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    int32_t OldColSpanValue = 1;
    int32_t OldRowSpanValue = 1;
    int32_t NewColSpanValue = 1;
    int32_t NewRowSpanValue = 1;
    int32_t OldBestWidthValue = 0;
    bool CombineBestWidth = true;
    TRPMergedCells MergedCells;
    void TakeOwnership();
    void Undo(TRPEditRPData& Data) override;
};

// A merged cell given back its single cells (IsUnmerge), or merged again
// to the old spans and wanted sizes.
class TRPUndoUnmerge : public TRPTableUndoInfo {
public:
    bool IsUnmerge = false;
    bool SplitColumns = false;
    bool SplitRows = false;
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    int32_t OldColSpanValue = 1;
    int32_t OldRowSpanValue = 1;
    int32_t OldBestHeightValue = 0;
    int32_t OldBestWidthValue = 0;
    void Undo(TRPEditRPData& Data) override;
};

// Cells emptied (IsClear: Undo empties them again) or put back.
class TRPUndoCellsClear : public TRPTableUndoInfo {
public:
    bool IsClear = false;
    TRPIntegerList RowIndexes;
    TRPIntegerList ColumnIndexes;
    std::vector<std::unique_ptr<TRPTableCellData>> SavedCells;
    void TakeOwnership();
    void Undo(TRPEditRPData& Data) override;
};

// Steps recorded in the content of cells: the table is laid out again, and
// the document's width is judged by the table's minimal width.
class TRPUndoCellsComposite : public TRPCompositeUndo {
public:
    int32_t OldMinWidth = 0;
    bool RequiresFormat() const override { return true; }
    bool AffectsDocWidthBefore(TRPEditRPData& Data) override;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
};

// The steps recorded while a cell's text was edited: the groups of the
// cell's editor (its redo groups when ForRedo) and its caret then. Undo
// opens the cell's editor again (unless it is open there), hands it all
// the groups and has it take back (or put back) the last of them from
// the event loop; what it records then comes back to the document when
// it closes. So the record leaves no reverse of its own.
class TRPUndoCellModify : public TRPUndoCellsComposite {
public:
    int32_t RowIndex = 0;
    int32_t ColumnIndex = 0;
    int32_t CellCaretItem = -1;
    int32_t CellCaretOffset = 0;
    bool RequiresFormatBeforeUndo() const override { return true; }
    void Undo(TRPEditRPData& Data) override;
};

// A style applied to the content of several cells at once: NestedList
// holds, cell after cell, the groups recorded for each; the k-th cell is
// (RowIndexes[k], ColumnIndexes[k]) and GroupCounts[k] of the groups are
// its. Undo takes all of them back (ForRedo: puts them back) in a
// temporal editor on each cell's content.
class TRPUndoMultiCellsModify : public TRPUndoCellsComposite {
public:
    TRPIntegerList RowIndexes;
    TRPIntegerList ColumnIndexes;
    TRPIntegerList GroupCounts;
    void Undo(TRPEditRPData& Data) override;
};

// Hands the undo (ForRedo: redo) groups of the cell (Row, Col) of table
// ItemNo, recorded by an editor of the cell's content whose caret was at
// (CaretItem, CaretOffset), to Doc as one step of its own: a
// TRPUndoCellModify alone in a group (before the group of an operation
// recording now). List is left empty; an empty List changes nothing.
void RPMoveCellEditorUndo(TRPEditRPData& Doc, int32_t ItemNo, int32_t Row, int32_t Col,
                          int32_t CaretItem, int32_t CaretOffset, TRPUndoList& List, bool ForRedo);

} // namespace richtext
