// Where the characters of a group go: the destination keywords, what
// depends on the destination a group was in, and what happens when a
// destination ends with its group.
#include "RPRTF.h"

#include "richtext/interchange/RPRTFKeywords.h"

namespace richtext {

// Maps a destination keyword to state_.Destination and prepares whatever that destination collects
// into: tables are emptied, names cleared, list entries appended. Cases that return without
// assigning leave the group reading as before. EndDestination does the matching work when the
// group closes.
void TRPRTFReader::ChangeDestination(const TRPRTFsymbol& Symbol) {
    TRPRTFDestination& destination = state_.Destination;
    // A skipped group stays skipped.
    if (destination == rtf_ds_Skip) return;
    // A destination that only exists inside another one.
    auto inside = [&](TRPRTFDestination outer, TRPRTFDestination inner, bool ready = true) {
        // A wrong parent or a missing target gives rtf_ds_Skip, which the test at the top then
        // keeps for later keywords. A list keyword outside the list table, for example, is
        // skipped. Callers look at destination afterwards to learn whether they were accepted.
        destination = destination == outer && ready ? inner : rtf_ds_Skip;
    };
    switch (Symbol.Index) {
    case rtf_id_Skip:
        destination = rtf_ds_Skip;
        return;
    case rtf_id_Object:
        // Without a handler the object's content is read as text.
        if (OnNewObject) {
            object_ = std::make_unique<TRPRTFObject>();
            destination = rtf_ds_Object;
        }
        return;
    case rtf_id_ObjData:
        // If rtf_id_Object found no handler, the destination is not rtf_ds_Object, so the data is
        // skipped here instead of being read as text.
        inside(rtf_ds_Object, rtf_ds_ObjectData, object_ != nullptr);
        objectInserted_ = false;
        dataHex_ = {};
        return;
    case rtf_id_Result:
        // The result is the fallback for the object: it is read as normal content only while
        // objectInserted_ is false, so the two do not both appear.
        destination = objectInserted_ ? rtf_ds_Skip : rtf_ds_Normal;
        return;
    case rtf_id_ShapePicture:
        // Cleared for each shape picture, because rtf_id_NonShapePicture reads its alternative
        // copy only when this flag is still false.
        shapePictureInserted_ = false;
        destination = rtf_ds_ShapePicture;
        return;
    case rtf_id_NonShapePicture:
        destination = shapePictureInserted_ ? rtf_ds_Skip : rtf_ds_Normal;
        return;
    case rtf_id_NestTableProps:
        destination = rtf_ds_Normal;
        return;
    case rtf_id_ColorTable:
        colors_.Start();
        destination = rtf_ds_ColorTable;
        return;
    case rtf_id_FontTable:
        fonts_.Clear();
        destination = rtf_ds_FontTable;
        return;
    case rtf_id_StyleSheet:
        styleSheet_.Entries.clear();
        destination = rtf_ds_StyleSheet;
        return;
    case rtf_id_Header:
    case rtf_id_Footer: {
        // Flushing comes before HeaderFooterKind changes, so text read earlier is not handled as
        // part of the header or footer.
        FlushWithTables();
        state_.HeaderFooterKind = Symbol.Index == rtf_id_Header ? 1 : 2;
        bool supported = false;
        if (OnHeaderFooter)
            OnHeaderFooter(*this, static_cast<TRPRTFHeaderFooterType>(state_.HeaderFooterKind),
                           true, supported);
        // Without a handler, or when the handler leaves supported false, the whole group is
        // skipped.
        if (!supported) destination = rtf_ds_Skip;
        return;
    }
    case rtf_id_Footnote:
        // Notes are not nested and not read inside headers or footers, where HeaderFooterKind is 1
        // or 2.
        if (!OnNote || state_.InNote || state_.HeaderFooterKind != 0) {
            destination = rtf_ds_Skip;
            return;
        }
        FlushWithTables();
        FinishParagraph();
        OnNote(*this, rtf_ne_Start, position_);
        destination = rtf_ds_Normal;
        // The note's text starts outside any table even when its reference stands in a cell.
        state_.ParaProps.InTable = false;
        state_.ParaProps.NoOverlap = false;
        state_.InNote = true;
        // A note at table depth 2 stores 2 here and starts at 0. One saved value is enough because
        // a note inside a note is refused above.
        tableDepthBeforeNote_ = tableDepth_;
        tableDepth_ = 0;
        return;
    case rtf_id_Picture:
        return StartPicture();
    case rtf_id_BookmarkStart:
        FlushWithTables();
        state_.BookmarkName.clear();
        destination = rtf_ds_BookmarkStart;
        return;
    case rtf_id_Field:
        FlushWithTables();
        destination = rtf_ds_Field;
        return;
    case rtf_id_FieldInstruction:
        inside(rtf_ds_Field, rtf_ds_FieldInstruction);
        // Reset only for an accepted instruction, so a misplaced one leaves the current field's
        // data alone.
        if (destination == rtf_ds_FieldInstruction) {
            state_.FieldInstruction.Clear();
            state_.FieldResultHandled = false;
            state_.PictureFromFieldInserted = false;
            state_.FieldPicture.reset();
        }
        return;
    case rtf_id_FieldResult:
        // The result of a field that was reported as a whole is skipped.
        destination = state_.FieldResultHandled ? rtf_ds_Skip : rtf_ds_Normal;
        // The flag serves a single result; a later one is read normally unless its own instruction
        // is handled.
        state_.FieldResultHandled = false;
        return;
    case rtf_id_Marker:
        pendingMarker_ = std::make_unique<TRPRTFMarkerProperties>();
        destination = rtf_ds_Marker;
        return;
    case rtf_id_MarkerTextAfter:
        return inside(rtf_ds_Marker, rtf_ds_MarkerTextAfter, pendingMarker_ != nullptr);
    case rtf_id_MarkerTextBefore:
        return inside(rtf_ds_Marker, rtf_ds_MarkerTextBefore, pendingMarker_ != nullptr);
    case rtf_id_ListTable:
        lists_.Clear();
        destination = rtf_ds_ListTable;
        return;
    case rtf_id_List:
        inside(rtf_ds_ListTable, rtf_ds_List);
        // Appended only when accepted, since CurrentList takes the last entry as the one being
        // read.
        if (destination == rtf_ds_List) lists_.Add(0);
        return;
    case rtf_id_ListName:
        // Elsewhere this keyword changes nothing, unlike those that go through inside.
        if (destination == rtf_ds_List) destination = rtf_ds_ListName;
        return;
    case rtf_id_ListLevel:
        inside(rtf_ds_List, rtf_ds_ListLevel, CurrentList() != nullptr);
        // Acceptance already required a current list, so the pointer is not null here.
        if (destination == rtf_ds_ListLevel) CurrentList()->Levels.emplace_back();
        return;
    case rtf_id_LevelText:
        return inside(rtf_ds_ListLevel, rtf_ds_LevelText, CurrentLevel() != nullptr);
    case rtf_id_LevelNumbers:
        return inside(rtf_ds_ListLevel, rtf_ds_LevelNumbers, CurrentLevel() != nullptr);
    case rtf_id_OverrideTable:
        overrides_.Clear();
        destination = rtf_ds_OverrideTable;
        return;
    case rtf_id_Override:
        inside(rtf_ds_OverrideTable, rtf_ds_Override);
        if (destination == rtf_ds_Override) overrides_.Add(0);
        return;
    case rtf_id_OverrideLevel:
        inside(rtf_ds_Override, rtf_ds_OverrideLevel, CurrentOverride() != nullptr);
        if (destination == rtf_ds_OverrideLevel) CurrentOverride()->Levels.emplace_back();
        return;
    }
}

// Completes what a closing destination collected; those not listed need no final step.
void TRPRTFReader::EndDestination(TRPRTFDestination Closing) {
    switch (Closing) {
    case rtf_ds_FontTable:
        return fonts_.Finish();
    case rtf_ds_LevelText:
        if (TRPRTFListLevel97* level = CurrentLevel()) level->FinishText();
        return;
    case rtf_ds_LevelNumbers:
        if (TRPRTFListLevel97* level = CurrentLevel()) level->FinishNumbers();
        return;
    case rtf_ds_Picture:
        return EndPicture();
    case rtf_ds_ObjectData:
        return EndObjectData();
    case rtf_ds_Object:
        // The data group lies within the object group and ends first, so object_ still exists when
        // EndObjectData runs.
        object_.reset();
        return;
    case rtf_ds_FieldInstruction:
        return EndFieldInstruction();
    case rtf_ds_Field:
        return EndField();
    case rtf_ds_BookmarkStart:
        if (OnBookmarkStart) OnBookmarkStart(*this, state_.BookmarkName);
        state_.BookmarkName.clear();
        return;
    default:
        return;
    }
}

// Marker keywords edit pendingMarker_ directly inside a marker group, and otherwise the section's
// default marker for sectionMarkerLevel_.
TRPRTFMarkerProperties* TRPRTFReader::EditedMarker() {
    if (state_.Destination == rtf_ds_Marker) return pendingMarker_.get();
    return state_.SectProps.DefaultMarker(sectionMarkerLevel_);
}

TRPRTFList97* TRPRTFReader::CurrentList() {
    return lists_.Last();
}

// Null when there is no list or it has no level yet. Ask again after a level is added, because the
// result is whichever is last.
TRPRTFListLevel97* TRPRTFReader::CurrentLevel() {
    TRPRTFList97* list = CurrentList();
    return list && !list->Levels.empty() ? &list->Levels.back() : nullptr;
}

TRPRTFListOverride97* TRPRTFReader::CurrentOverride() {
    return overrides_.Last();
}

// Null until the style sheet has its first entry, so callers must test it.
TRPRTFStyleSheetEntry* TRPRTFReader::CurrentStyleEntry() {
    return styleSheet_.Entries.empty() ? nullptr : &styleSheet_.Entries.back();
}

} // namespace richtext
