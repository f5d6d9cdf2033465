// Tab stops of the ruler: a tab has an alignment, a colour and a position in
// program units from the start-side margin (or from the current table cell's
// content), and its glyph's pixel place as last painted. The collection keeps
// its tabs sorted by position.
#pragma once

#include "ruler/RulerCollection.h"
#include "ruler/RulerTypes.h"

namespace ruler {

class TCustomRuler;

class TTab {
public:
    explicit TTab(TRulerCollection<TTab>& collection);

    TTabAlign GetAlign() const { return align_; }
    void SetAlign(TTabAlign v);
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    TRulerFloat GetPosition() const { return position_; }
    // Stores the position and sorts the collection.
    void SetPosition(TRulerFloat v);
    int Index() const { return collection_.IndexOf(this); }

    // The alignment as drawn: left and right swap in right-to-left.
    TTabAlign DisplayAlign() const;
    // Pixels from the glyph's Left to its hot spot.
    int32_t Offset() const;

    // A whole copy: alignment, colour and position.
    void Assign(const TTab& source);
    // The grey ghost of a dragged tab: alignment and place only.
    void AssignGhost(const TTab& source);

    int32_t Left = 0;
    int32_t Top = 0;
    bool Deleting = false;

private:
    TRulerCollection<TTab>& collection_;
    TTabAlign align_;
    TColor color_ = gui::clBlack;
    TRulerFloat position_ = 0;
};

class TTabs : public TRulerCollection<TTab> {
public:
    explicit TTabs(TCustomRuler& ruler) : Ruler(ruler) {}
    void SortTabs();

    TCustomRuler& Ruler;
    // Set by the mouse code around adding a tab, so the ruler hears of it
    // only when the tab is released.
    bool SuppressChange = false;
};

// The hot-spot offset of a tab glyph of this alignment.
int32_t TabOffset(TTabAlign align);

} // namespace ruler
