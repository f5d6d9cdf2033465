/*
 * Gathers paragraph settings over several styles and applies the shared or edited ones to a style.
 * Reset comes first, since it marks the members valid that TakeFirst and Intersect then narrow
 * down. Line spacing is held in percent only, so styles with another kind of spacing are
 * translated or drop that member. Tab stops are reduced to a common set instead of being dropped
 * when styles differ.
 */
#include "richtext/actions/styles/RPAParagraphValues.h"

#include "richtext/actions/styles/RPAIndentSteps.h"

namespace richtext {

TRPAParagraphValues::TRPAParagraphValues() : Tabs(nullptr) {}

void TRPAParagraphValues::Reset(bool TabsValid) {
    ValidProperties = RPAllParaProperties;
    if (!TabsValid) ValidProperties.Exclude(rpapTabs);
    DeleteAllTabs = false;
    TabsToDelete.Clear();
    Tabs.Clear();
}

int32_t TRPAParagraphValues::PercentLineSpacing(const TCustomRPParaInfo& Para) {
    if (Para.LineSpacingType == rplsPercent) return Para.LineSpacing;
    // A spacing of 0 between lines is the same as 100 percent; other values that are not
    // percentages give -1.
    return Para.LineSpacing == 0 ? 100 : -1;
}

void TRPAParagraphValues::TakeFirst(const TCustomRPParaInfo& Para) {
    Alignment = Para.Alignment;
    FirstIndent = Para.FirstIndent;
    LeftIndent = Para.LeftIndent;
    RightIndent = Para.RightIndent;
    SpaceBefore = Para.SpaceBefore;
    SpaceAfter = Para.SpaceAfter;
    LineSpacing = PercentLineSpacing(Para);
    // The -1 marker must not reach ApplyTo as a percentage. Two styles that both give -1 compare
    // equal in Intersect, but the member is already excluded by then.
    if (LineSpacing < 0) ValidProperties.Exclude(rpapLineSpacing);
    KeepLinesTogether = Para.Options.Contains(rppaoKeepLinesTogether);
    KeepWithNext = Para.Options.Contains(rppaoKeepWithNext);
    if (ValidProperties.Contains(rpapTabs)) Tabs.Assign(Para.Tabs);
}

void TRPAParagraphValues::Intersect(const TCustomRPParaInfo& Para) {
    auto keepIf = [&](TRPAParaProperty p, bool same) {
        if (!same) ValidProperties.Exclude(p);
    };
    keepIf(rpapAlignment, Alignment == Para.Alignment);
    keepIf(rpapFirstIndent, FirstIndent == Para.FirstIndent);
    keepIf(rpapLeftIndent, LeftIndent == Para.LeftIndent);
    keepIf(rpapRightIndent, RightIndent == Para.RightIndent);
    keepIf(rpapSpaceBefore, SpaceBefore == Para.SpaceBefore);
    keepIf(rpapSpaceAfter, SpaceAfter == Para.SpaceAfter);
    keepIf(rpapLineSpacing, LineSpacing == PercentLineSpacing(Para));
    keepIf(rpapKeepLinesTogether,
           KeepLinesTogether == Para.Options.Contains(rppaoKeepLinesTogether));
    keepIf(rpapKeepWithNext, KeepWithNext == Para.Options.Contains(rppaoKeepWithNext));
    // Differing tab stops leave rpapTabs valid, and only the stops that survive the intersection
    // are kept. An empty list has nothing more to lose, so the call is skipped.
    if (ValidProperties.Contains(rpapTabs) && Tabs.Count() > 0) Tabs.IntersectWith(Para.Tabs);
}

void TRPAParagraphValues::ApplyTo(TCustomRPParaInfo& Para) const {
    const TRPAParaProperties& v = ValidProperties;
    if (v.Contains(rpapAlignment)) Para.Alignment = Alignment;
    if (v.Contains(rpapFirstIndent)) Para.FirstIndent = FirstIndent;
    if (v.Contains(rpapLeftIndent)) Para.LeftIndent = LeftIndent;
    if (v.Contains(rpapRightIndent)) Para.RightIndent = RightIndent;
    if (v.Contains(rpapSpaceBefore)) Para.SpaceBefore = SpaceBefore;
    if (v.Contains(rpapSpaceAfter)) Para.SpaceAfter = SpaceAfter;
    if (v.Contains(rpapLineSpacing)) {
        Para.LineSpacing = LineSpacing;
        // The type is set with the value, or a style that used another kind of spacing would read
        // the percentage in its old unit.
        Para.LineSpacingType = rplsPercent;
    }
    if (v.Contains(rpapKeepLinesTogether))
        Para.Options.Set(rppaoKeepLinesTogether, KeepLinesTogether);
    if (v.Contains(rpapKeepWithNext)) Para.Options.Set(rppaoKeepWithNext, KeepWithNext);
    // Stands before the early return below so that the indents are corrected even when tab stops
    // are not applied.
    RPAKeepClearOfBorder(Para);
    if (!v.Contains(rpapTabs)) return;
    if (DeleteAllTabs)
        Para.Tabs.Clear();
    else
        Para.Tabs.DeleteAtPositions(TabsToDelete);
    // Adding comes after deleting, so a position that is in both TabsToDelete and Tabs ends up
    // with the new stop.
    Para.Tabs.AddFrom(Tabs);
}

} // namespace richtext
