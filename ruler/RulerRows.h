// The rows of the current table on a vertical ruler: each row's height
// (negative for a hidden row) and the pixel place of the separator below it
// as last painted. Positions are computed by the table editor.
#pragma once

#include "ruler/RulerCollection.h"
#include "ruler/RulerTypes.h"

namespace ruler {

class TRulerTableEditor;

class TRulerRow {
public:
    explicit TRulerRow(TRulerCollection<TRulerRow>& collection) : collection_(collection) {}

    TRulerFloat GetRowHeight() const { return rowHeight_; }
    void SetRowHeight(TRulerFloat v) {
        rowHeight_ = v;
        collection_.Changed();
    }
    // The middle of the spacing below the row, from the table's top border.
    TRulerFloat GetPosition() const;
    // Moves the separator: the row grows and the rows below move.
    void SetPosition(TRulerFloat v);
    int Index() const { return collection_.IndexOf(this); }
    void Assign(const TRulerRow& r) {
        rowHeight_ = r.rowHeight_;
        Top = r.Top;
    }

    int32_t Top = 0;

private:
    TRulerCollection<TRulerRow>& collection_;
    TRulerFloat rowHeight_ = 0;
};

class TRulerRows : public TRulerCollection<TRulerRow> {
public:
    explicit TRulerRows(TRulerTableEditor& editor) : Editor(editor) {}
    TRulerTableEditor& Editor;
};

} // namespace ruler
