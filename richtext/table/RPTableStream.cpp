/*
 * Writes a table to a component stream and reads it back. WriteState emits the table's own
 * properties and picture, then the cells, then the rows' values; ReadState picks each part by its
 * name and hands it to the matching reader. A cell goes through TD into a memory stream of its
 * own, which is stored as one binary value. SaveInfo chooses rows, columns and content, and
 * ForEachSavedRow gives the writers one common row order. The cells have to come before the row
 * lists, whose values go only to rows the grid already has.
 */
#include "richtext/table/RPTableStream.h"

#include "platform/rtl/PropTable.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTablePrintItem.h"
#include "richtext/table/RPTableProps.h"

#include <algorithm>
#include <vector>

namespace richtext {

namespace {

constexpr std::string_view kTablePrefix = "T.";
constexpr std::string_view kCellPrefix = "C.";

[[noreturn]] void WrongEndOfCells() {
    throw rtl::EReadError("Wrong end of cells list");
}

// One cell as a component: its published properties ("C.<name>"), its
// document ("C.Data") and its picture ("C.BackgroundImg").
class TD : public rtl::TComponent {
public:
    explicit TD(TRPTableCellData& Cell) : C(Cell) {}
    // The cell at (Row, Col) as a printed page shows it.
    TD(TRPTableCellData& Cell, const TRPTablePrintedPart* Part, int32_t Row, int32_t Col)
        : C(Cell), part_(Part), row_(Row), col_(Col) {}
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TD, rtl::TComponent>("TD");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    void WriteState(rtl::TStream& Stream) const override {
        rtl::TWriter w(Stream);
        rtl::WriteProps(w, C, RPTableCellProps(), kCellPrefix);
        rtl::TMemoryStream data;
        // The printed part is asked first; when there is none, or it answers False, the cell's own
        // document is written if it has one to store.
        if (part_ && part_->WriteCellContent(row_, col_, data)) {
            w.WritePropName("C.Data");
            w.WriteBinary(data.DataString());
        } else if (C.HasDataProperty()) {
            C.WriteDataProperty(data);
            w.WritePropName("C.Data");
            w.WriteBinary(data.DataString());
        }
        if (C.HasBackgroundImgProperty()) {
            rtl::TMemoryStream picture;
            C.WriteBackgroundImgProperty(picture);
            w.WritePropName("C.BackgroundImg");
            w.WriteBinary(picture.DataString());
        }
        w.WriteListEnd();
    }

    void ReadState(rtl::TStream& Stream) override {
        rtl::TReader r(Stream);
        while (!r.EndOfList()) {
            const std::string name = r.ReadPropName();
            if (name == "C.Data") {
                rtl::TMemoryStream data(r.ReadBinary());
                if (!C.ReadDataProperty(data))
                    throw rtl::EReadError("The document of a table cell cannot be read");
            } else if (name == "C.BackgroundImg") {
                rtl::TMemoryStream picture(r.ReadBinary());
                C.ReadBackgroundImgProperty(picture);
            } else if (!name.starts_with(kCellPrefix) ||
                       !rtl::ReadProp(r, C, RPTableCellProps(),
                                      std::string_view(name).substr(kCellPrefix.size()))) {
                // The value has to be consumed even when nobody takes it, or the next name would
                // be read from the wrong place.
                r.SkipValue();
            }
        }
        r.ReadListEnd();
    }

    TRPTableCellData& C;

private:
    const TRPTablePrintedPart* part_ = nullptr;
    int32_t row_ = -1;
    int32_t col_ = -1;
};

} // namespace

TRPTableSW::TRPTableSW(TRPTableItemInfo& Table)
    : TRPTableSW(Table, {0, 0, Table.GetRowCount(), Table.GetColCount(), false, false}) {}

// The table is held by reference and the info by value, but PrintPart inside it stays a plain
// pointer: table and part must outlive the component's use.
TRPTableSW::TRPTableSW(TRPTableItemInfo& Table, const TRPTableStreamSaveInfo& Info)
    : T(Table), SaveInfo(Info) {}

RTL_DEFINE_CLASS(TRPTableSW, rtl::TComponent);

// ---- the component ----

void TRPTableSW::WriteState(rtl::TStream& Stream) const {
    rtl::TWriter w(Stream);
    rtl::WriteProps(w, T, RPTableProps(), kTablePrefix);
    if (const gui::TGraphic* image = T.GetBackgroundImage(); image && !image->Empty()) {
        rtl::TMemoryStream picture;
        RPWriteBackgroundImgBytes(picture, *image);
        w.WritePropName("T.BackgroundImg");
        w.WriteBinary(picture.DataString());
    }
    w.WritePropName("C");
    WriteCells(w);
    if (RowVAlignStored()) {
        w.WritePropName("RowVAlign");
        WriteRowVAlign(w);
    }
    if (RowPageBreakStored()) {
        w.WritePropName("RowPageBreakBefore");
        WriteRowPageBreak(w);
    }
    w.WriteListEnd();
}

void TRPTableSW::ReadState(rtl::TStream& Stream) {
    rtl::TReader r(Stream);
    while (!r.EndOfList()) {
        const std::string name = r.ReadPropName();
        if (name == "C") {
            ReadCells(r);
        } else if (name == "RowVAlign") {
            ReadRowVAlign(r);
        } else if (name == "RowPageBreakBefore") {
            ReadRowPageBreak(r);
        } else if (name == "T.BackgroundImg") {
            rtl::TMemoryStream picture(r.ReadBinary());
            std::unique_ptr<gui::TGraphic> graphic = RPReadBackgroundImgBytes(picture);
            T.SetBackgroundImage(graphic.get());
        } else if (!name.starts_with(kTablePrefix) ||
                   !rtl::ReadProp(r, T, RPTableProps(),
                                  std::string_view(name).substr(kTablePrefix.size()))) {
            r.SkipValue();
        }
    }
    r.ReadListEnd();
}

// ---- the saved rows ----

int32_t TRPTableSW::HeadingRowsToWrite() const {
    return SaveInfo.SaveHeadingRows ? std::clamp(T.HeadingRowCount, 0, T.GetRowCount()) : 0;
}

template <class F> void TRPTableSW::ForEachSavedRow(F f) const {
    // With 2 heading rows, StartRow 5 and RowCount 3, f gets (0, 2), (1, 2), (5, 8), (6, 8), (7,
    // 8). The second value is the row after the block, which bounds row spans in WriteCells.
    const int32_t heading = HeadingRowsToWrite();
    for (int32_t r = 0; r < heading; ++r)
        f(r, heading);
    for (int32_t r = SaveInfo.StartRow; r < SaveInfo.StartRow + SaveInfo.RowCount; ++r)
        f(r, SaveInfo.StartRow + SaveInfo.RowCount);
}

bool TRPTableSW::RowVAlignStored() const {
    // The list is written only when some saved row is not aligned to the top; without it, new rows
    // keep the rpcTop they are made with.
    bool stored = false;
    ForEachSavedRow(
        [&](int32_t r, int32_t) { stored = stored || T.Rows->GetRow(r)->VAlign != rpcTop; });
    return stored;
}

bool TRPTableSW::RowPageBreakStored() const {
    bool stored = false;
    ForEachSavedRow(
        [&](int32_t r, int32_t) { stored = stored || T.Rows->GetRow(r)->PageBreakBefore; });
    return stored;
}

void TRPTableSW::WriteRowVAlign(rtl::TWriter& Writer) const {
    Writer.WriteListBegin();
    ForEachSavedRow([&](int32_t r, int32_t) { Writer.WriteInteger(T.Rows->GetRow(r)->VAlign); });
    Writer.WriteListEnd();
}

void TRPTableSW::WriteRowPageBreak(rtl::TWriter& Writer) const {
    Writer.WriteListBegin();
    ForEachSavedRow(
        [&](int32_t r, int32_t) { Writer.WriteBoolean(T.Rows->GetRow(r)->PageBreakBefore); });
    Writer.WriteListEnd();
}

// The list holds one value per row written; it is read to its end, values
// beyond the rows the table has being passed over.
void TRPTableSW::ReadRowVAlign(rtl::TReader& Reader) {
    Reader.ReadListBegin();
    for (int32_t r = SaveInfo.StartRow; !Reader.EndOfList(); ++r) {
        const int32_t v = Reader.ReadInteger();
        // Checked before the cast, and also for rows the table lacks, so a bad value raises an
        // error wherever it stands in the list.
        if (v < rpcTop || v > rpcVDefault)
            throw rtl::EReadError("Invalid property value: RowVAlign");
        if (r < T.GetRowCount()) T.Rows->GetRow(r)->VAlign = static_cast<TRPCellVAlign>(v);
    }
    Reader.ReadListEnd();
}

void TRPTableSW::ReadRowPageBreak(rtl::TReader& Reader) {
    Reader.ReadListBegin();
    for (int32_t r = SaveInfo.StartRow; !Reader.EndOfList(); ++r) {
        // Read first, tested after: skipping the read for a missing row would keep the loop from
        // ever reaching the end of the list.
        const bool v = Reader.ReadBoolean();
        if (r < T.GetRowCount()) T.Rows->GetRow(r)->PageBreakBefore = v;
    }
    Reader.ReadListEnd();
}

// ---- the cells ----

// Written as the reader reads them: for every slot of the saved rows and
// columns not yet covered by a cell written before, the cell covering it,
// with its spans cut to the saved block and to the slots still free.
void TRPTableSW::WriteCells(rtl::TWriter& Writer) const {
    const int32_t heading = HeadingRowsToWrite();
    const int32_t rows = heading + SaveInfo.RowCount, cols = SaveInfo.ColCount;
    Writer.WriteInteger(rows);
    if (rows <= 0) return;
    Writer.WriteInteger(cols);
    Writer.WriteListBegin();
    // One byte per slot of the written grid; a negative column count gives an empty map, not a
    // huge size.
    std::vector<uint8_t> covered(static_cast<size_t>(rows) * std::max(cols, 0), 0);
    // w counts written rows while c is a table column, hence StartCol is taken off: with StartCol
    // 2 and cols 3, slot(1, 4) is byte 1 * 3 + 2 = 5.
    const auto slot = [&](int32_t w, int32_t c) -> uint8_t& {
        return covered[static_cast<size_t>(w) * cols + (c - SaveInfo.StartCol)];
    };
    T.BeginInnerOperation();
    TRPFinally leave([this] { T.EndInnerOperation(); });
    int32_t written = 0; // the row of the written grid
    ForEachSavedRow([&](int32_t r, int32_t blockEnd) {
        for (int32_t c = SaveInfo.StartCol; c < SaveInfo.StartCol + cols; ++c) {
            if (slot(written, c)) continue;
            int32_t cr = 0, cc = 0;
            TRPTableCellData* cell = T.Rows->GetCoveringCell(r, c, cr, cc);
            if (!cell) throw rtl::EWriteError("The table's grid has an uncovered slot");
            // The covering cell may begin left of or above the block, so only what remains of it
            // from (r, c) counts. A cell at column 1 with ColSpan 4, met at c = 2 in a block of
            // columns 2..3, gives min(2, 1 + 4 - 2) = 2.
            int32_t colSpan = std::min(SaveInfo.StartCol + cols - c, cc + cell->ColSpan - c);
            // blockEnd stops a heading cell from running into the saved range: with one heading
            // row, a cell at row 0 with RowSpan 3 is written with min(1, 3) = 1.
            int32_t rowSpan = std::min(blockEnd - r, cr + cell->RowSpan - r);
            for (int32_t i = 1; i < colSpan; ++i)
                if (slot(written, c + i)) colSpan = i;
            // Slots marked here are passed over later, in this row and in those below. written + i
            // stays inside the map because rowSpan never passes blockEnd.
            for (int32_t i = 0; i < rowSpan; ++i)
                for (int32_t j = 0; j < colSpan; ++j)
                    slot(written + i, c + j) = 1;
            Writer.WriteInteger(colSpan);
            Writer.WriteInteger(rowSpan);
            const bool empty = SaveInfo.SelectedCellsOnly && !T.IsCellSelected(cr, cc);
            // The flag sits on the table's live cell just while TD writes it; unflag removes it
            // even after an error.
            if (empty) cell->State |= rpstCellSavedEmpty;
            TRPFinally unflag([&] {
                if (empty) cell->State &= ~rpstCellSavedEmpty;
            });
            rtl::TMemoryStream frame;
            rtl::WriteComponent(frame, TD(*cell, SaveInfo.PrintPart, cr, cc));
            Writer.WriteBinary(frame.DataString());
        }
        ++written;
    });
    Writer.WriteListEnd();
}

void TRPTableSW::ReadCells(rtl::TReader& Reader) {
    // The edited cell, the selection and the formatting belong to the old grid and are dropped
    // before it is replaced.
    T.ClearEditedCell();
    T.TableState &= ~rptsHasSelection;
    T.SelStartRow = T.SelStartCol = -1;
    T.FormattingInfo.Clear();
    T.Changed();
    const int32_t rows = Reader.ReadInteger();
    if (rows == 0) {
        T.Rows->Reset(0, 0);
        return;
    }
    const int32_t cols = Reader.ReadInteger();
    // The grid is bounded before anything is allocated; cells are made only
    // for the entries the stream holds.
    if (rows < 0 || cols <= 0 || rows > kMaxTableRows || cols > kMaxTableCols ||
        static_cast<int64_t>(rows) * cols > kMaxTableSlots)
        throw rtl::EReadError("Invalid table size");
    T.Rows->ResetEmpty(rows, cols);
    // At most 1048576 bytes: 1024 rows of 1024 columns pass the check above, 1025 rows do not.
    std::vector<uint8_t> covered(static_cast<size_t>(rows) * cols, 0);
    const auto slot = [&](int32_t r, int32_t c) -> uint8_t& {
        return covered[static_cast<size_t>(r) * cols + c];
    };
    Reader.ReadListBegin();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            if (slot(r, c)) continue;
            if (Reader.EndOfList()) WrongEndOfCells();
            // Spans reaching outside the grid or over cells read before
            // are cut back to the free slots.
            int32_t colSpan = std::clamp(Reader.ReadInteger(), 1, cols - c);
            // A span of 0 or less becomes 1, and one of 9 at r = 2 in a grid of 5 rows becomes 3.
            int32_t rowSpan = std::clamp(Reader.ReadInteger(), 1, rows - r);
            // With slot c + 2 taken by a cell reaching down from above, a ColSpan of 4 becomes 2.
            for (int32_t i = 1; i < colSpan; ++i)
                if (slot(r, c + i)) colSpan = i;
            for (int32_t i = 1; i < rowSpan; ++i)
                for (int32_t j = 0; j < colSpan; ++j)
                    if (slot(r + i, c + j)) rowSpan = i;
            // Marking the whole rectangle keeps later cells out of it, so the rectangles never
            // overlap and together fill the grid, as CheckGrid demands.
            for (int32_t i = 0; i < rowSpan; ++i)
                for (int32_t j = 0; j < colSpan; ++j)
                    slot(r + i, c + j) = 1;
            TRPTableRow& row = *T.Rows->GetRow(r);
            (void)row.SetItem(c, std::make_unique<TRPTableCellData>(&row));
            TRPTableCellData& cell = *row.GetCell(c);
            cell.ColSpan = colSpan;
            cell.RowSpan = rowSpan;
            // The outer reader has passed the whole frame before the cell is read from it, so
            // whatever the cell leaves unread cannot shift the next entry.
            rtl::TMemoryStream frame(Reader.ReadBinary());
            TD component(cell);
            rtl::ReadComponent(frame, component);
        }
    // Entries left over once every slot is covered are an error too.
    if (!Reader.EndOfList()) WrongEndOfCells();
    Reader.ReadListEnd();
}

} // namespace richtext
