/*
 * Tabs reach their ruler through the collection that owns them: a changed alignment notifies that
 * collection, a colour only repaints, and a position re-sorts it.
 */
#include "ruler/Tabs.h"

#include "ruler/CustomRuler.h"

namespace ruler {

namespace {
// The downcast is valid only while every TTab is constructed with a TTabs as its collection.
TTabs& Owner(TRulerCollection<TTab>& c) {
    return static_cast<TTabs&>(c);
}
} // namespace

int32_t TabOffset(TTabAlign align) {
    switch (align) {
    case taLeftAlign:
        return 0;
    case taRightAlign:
        return 4;
    case taCenterAlign:
    case taDecimalAlign:
    case taWordBarAlign:
        return 3;
    }
    return 0;
}

TTab::TTab(TRulerCollection<TTab>& collection)
    : collection_(collection), align_(Owner(collection).Ruler.TabSettings.DefaultTabAlign) {}

void TTab::SetAlign(TTabAlign v) {
    if (v == align_) return;
    align_ = v;
    collection_.Changed();
}

void TTab::SetColor(TColor v) {
    color_ = v;
    Owner(collection_).Ruler.Invalidate();
}

void TTab::SetPosition(TRulerFloat v) {
    position_ = v;
    // Sorting can change this tab's Index, so read it again afterwards.
    Owner(collection_).SortTabs();
}

TTabAlign TTab::DisplayAlign() const {
    if (!Owner(collection_).Ruler.IsRightToLeft()) return align_;
    if (align_ == taLeftAlign) return taRightAlign;
    if (align_ == taRightAlign) return taLeftAlign;
    return align_;
}

int32_t TTab::Offset() const {
    // In right-to-left a stored left tab displays as right, giving 4 instead of 0.
    return TabOffset(DisplayAlign());
}

// Fields are written directly, so this neither notifies nor re-sorts.
void TTab::Assign(const TTab& source) {
    align_ = source.align_;
    color_ = source.color_;
    position_ = source.position_;
}

void TTab::AssignGhost(const TTab& source) {
    align_ = source.align_;
    Left = source.Left;
    Top = source.Top;
}

void TTabs::SortTabs() {
    Sort([](const TTab& a, const TTab& b) { return a.GetPosition() < b.GetPosition(); });
}

} // namespace ruler
