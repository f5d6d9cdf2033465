// The columns of the current table row on a horizontal ruler: each cell's
// width (negative for a cell covered by a merged neighbour, which has no
// separator), the width of its column, and the pixel place of the separator
// after it as last painted. Positions are computed by the table editor.
#pragma once

#include "ruler/RulerCollection.h"
#include "ruler/RulerTypes.h"

namespace ruler {

class TRulerTableEditor;

class TRulerCell {
public:
    explicit TRulerCell(TRulerCollection<TRulerCell>& collection) : collection_(collection) {}

    TRulerFloat GetCellWidth() const { return cellWidth_; }
    void SetCellWidth(TRulerFloat v) {
        cellWidth_ = v;
        collection_.Changed();
    }
    // The middle of the spacing after the cell, from the table's left border.
    TRulerFloat GetPosition() const;
    // Moves the separator: this cell takes the difference from the next
    // visible one, so the columns after it keep their places.
    void SetPosition(TRulerFloat v);
    int Index() const { return collection_.IndexOf(this); }
    void Assign(const TRulerCell& c) {
        cellWidth_ = c.cellWidth_;
        ColumnWidth = c.ColumnWidth;
        Left = c.Left;
    }

    TRulerFloat ColumnWidth = -1;
    int32_t Left = 0;

private:
    TRulerCollection<TRulerCell>& collection_;
    TRulerFloat cellWidth_ = 0;
};

class TRulerCells : public TRulerCollection<TRulerCell> {
public:
    explicit TRulerCells(TRulerTableEditor& editor) : Editor(editor) {}
    TRulerTableEditor& Editor;
};

} // namespace ruler
