// What property keywords do to paragraphs, borders, sections and the
// document, table rows and cells, and the keywords that report events.
// Colour-table references that name no entry change nothing.
#include "RPRTF.h"

#include "richtext/interchange/RPRTFKeywords.h"

#include <algorithm>
#include <cstdlib>

namespace richtext {

// Color is written only when the index is in the table, so a caller may pass a field directly and
// keep its earlier colour on failure. Callers that must convert the colour first test the result
// instead.
bool TRPRTFReader::ColorOf(int32_t Index, gui::TColor& Color) const {
    if (!colors_.IsValid(Index)) return false;
    Color = colors_.GetItem(Index);
    return true;
}

// clWindowText stands for the automatic colour. As a background it means no fill, so it becomes
// clNone; stored unchanged, it would paint the background in the text colour.
gui::TColor TRPRTFReader::BackgroundOf(gui::TColor Color) {
    return Color == gui::clWindowText ? gui::clNone : Color;
}

// Works on the paragraph properties of the current reader state. Actions without a case here go on
// to ApplyBorderProperty, which shares the selected paragraph side with this state.
void TRPRTFReader::ApplyParaProperty(int32_t Action, int32_t Value) {
    TRPRTFParaProperties& para = state_.ParaProps;
    switch (Action) {
    case rtf_ip_LeftIndent:
        para.LeftIndent = Value;
        break;
    case rtf_ip_RightIndent:
        para.RightIndent = Value;
        break;
    case rtf_ip_FirstIndent:
        para.FirstIndent = Value;
        break;
    case rtf_ip_SpaceBefore:
        para.SpaceBefore = Value;
        break;
    case rtf_ip_SpaceAfter:
        para.SpaceAfter = Value;
        break;
    case rtf_ip_LineSpacing:
        para.LineSpacing = Value;
        break;
    case rtf_ip_LineSpacingMult:
        para.LineSpacingMultiple = Value != 0;
        break;
    case rtf_ip_Alignment:
        para.Alignment = static_cast<TRPAlignment>(Value);
        break;
    case rtf_ip_Keep:
        para.KeepLinesTogether = true;
        break;
    case rtf_ip_KeepNext:
        para.KeepWithNext = true;
        break;
    case rtf_ip_PageBreakBefore:
        para.PageBreakBefore = Value != 0;
        break;
    case rtf_ip_Direction:
        para.BiDiMode = static_cast<TRPBiDiMode>(Value);
        break;
    case rtf_ip_InTable:
        para.InTable = true;
        break;
    // The stored level is clamped, but table membership follows the sign of the value as given: 0
    // or -1 gives level 0 outside any table, and a value above kMaxRTFTableDepth stays in a table
    // at the deepest level.
    case rtf_ip_NestingLevel:
        para.NestingLevel = std::clamp(Value, 0, kMaxRTFTableDepth);
        para.InTable = Value > 0;
        break;
    case rtf_ip_ParaDefaults:
        para.Reset();
        break;
    // The number is turned into an index at once, so the override table must have been read before
    // the text that refers to it. An unknown number gives -1, and of overrides with the same
    // number the first is taken.
    case rtf_ip_ListOverride:
        para.ListOverrideIndex = overrides_.IndexOf(Value);
        break;
    case rtf_ip_ListLevel:
        para.ListLevel = std::max(Value, 0);
        break;
    // The position comes last in a tab's description: alignment, leader and list-tab keywords
    // gather on the pending tab, and this one completes it.
    case rtf_ip_TabPosition:
        para.CloseTab(Value);
        break;
    case rtf_ip_TabAlign:
        para.PendingTab().Align = Value;
        break;
    case rtf_ip_TabLeader:
        para.PendingTab().Leader = Value;
        break;
    case rtf_ip_ListTab:
        para.PendingTab().ListTab = true;
        break;
    case rtf_ip_ParaBackColor:
        if (gui::TColor color; ColorOf(Value, color)) para.BackColor = BackgroundOf(color);
        break;
    case rtf_ip_PatternColor:
        ColorOf(Value, para.PatternColor);
        break;
    // Shading is in hundredths of a percent, so 2500 is a quarter and 12000 is held at 10000.
    case rtf_ip_Shading:
        para.Shading = std::clamp(Value, 0, 10000);
        break;
    case rtf_ip_NoOverlap:
        para.NoOverlap = Value != 0;
        break;
    default:
        ApplyBorderProperty(Action, Value);
    }
}

// Finds the side that style, width and colour keywords change: 1 is the paragraph, 2 the row, 3
// the pending cell. The paragraph, the row and the cell each remember their own current side. Any
// other target gives nullptr, and the caller then drops the keyword.
TRPRTFBorderSide* TRPRTFReader::TargetBorderSide() {
    switch (state_.BorderTarget) {
    case 1:
        return &state_.ParaProps.Border().Side(state_.ParaProps.CurBorderSide);
    case 2: {
        TRPRTFRowProperties& row = state_.RowProperties();
        return &row.Border.Side(row.BorderSide);
    }
    case 3: {
        TRPRTFCellProperties& cell = state_.RowProperties().PendingCell();
        return &cell.Border.Side(cell.BorderSide);
    }
    default:
        return nullptr;
    }
}

// Borders are read in two steps. A side keyword selects the target and its side, and the keywords
// after it change that side until another is selected. For example, RowBorderSide with 1 followed
// by BorderWidth with 15 sets the width of the row's side 1 to 15.
void TRPRTFReader::ApplyBorderProperty(int32_t Action, int32_t Value) {
    switch (Action) {
    // Clearing the target makes the style, width and colour of a character border fall away;
    // otherwise they would overwrite the side selected before it.
    case rtf_ip_CharBorder:
        state_.BorderTarget = 0;
        return;
    case rtf_ip_ParaBorderSide:
        state_.BorderTarget = 1;
        state_.ParaProps.CurBorderSide = Value;
        return;
    case rtf_ip_RowBorderSide:
        state_.BorderTarget = 2;
        state_.RowProperties().BorderSide = Value;
        return;
    case rtf_ip_CellBorderSide:
        state_.BorderTarget = 3;
        state_.RowProperties().PendingCell().BorderSide = Value;
        return;
    case rtf_ip_BorderSpace:
        state_.ParaProps.Border().Side(state_.ParaProps.CurBorderSide).Space = Value;
        return;
    }
    TRPRTFBorderSide* side = TargetBorderSide();
    if (!side) return;
    // Style 0 counts as not yet given, so the first nonzero style of a side stays: 1 followed by 3
    // leaves 1. Width and colour take the latest value.
    if (Action == rtf_ip_BorderStyle && side->Style == 0) side->Style = static_cast<uint8_t>(Value);
    if (Action == rtf_ip_BorderWidth) side->Width = Value;
    if (Action == rtf_ip_BorderColor) ColorOf(Value, side->Color);
}

// Section and document values lie in separate records of the reader state, so SectionDefaults
// resets the section and leaves paper size and margins alone. The facing, mirror and landscape
// flags can only be switched on here.
void TRPRTFReader::ApplyDocProperty(int32_t Action, int32_t Value) {
    TRPRTFSectionProperties& section = state_.SectProps;
    TRPRTFDocProperties& doc = state_.DocProps;
    switch (Action) {
    case rtf_ip_Columns:
        section.Columns = Value;
        break;
    case rtf_ip_SectionBreak:
        section.BreakKind = Value;
        break;
    case rtf_ip_PageNumX:
        section.PageNumX = Value;
        break;
    case rtf_ip_PageNumY:
        section.PageNumY = Value;
        break;
    case rtf_ip_PageNumFormat:
        section.PageNumFormat = Value;
        break;
    case rtf_ip_HeaderY:
        section.HeaderY = Value;
        break;
    case rtf_ip_FooterY:
        section.FooterY = Value;
        break;
    case rtf_ip_SectionDefaults:
        section.Reset();
        break;
    case rtf_ip_PaperWidth:
        doc.PaperWidth = Value;
        break;
    case rtf_ip_PaperHeight:
        doc.PaperHeight = Value;
        break;
    case rtf_ip_MarginLeft:
        doc.MarginLeft = Value;
        break;
    case rtf_ip_MarginRight:
        doc.MarginRight = Value;
        break;
    case rtf_ip_MarginTop:
        doc.MarginTop = Value;
        break;
    case rtf_ip_MarginBottom:
        doc.MarginBottom = Value;
        break;
    case rtf_ip_PageStart:
        doc.PageStart = Value;
        break;
    case rtf_ip_FacingPages:
        doc.FacingPages = true;
        break;
    case rtf_ip_MirrorMargins:
        doc.MirrorMargins = true;
        break;
    case rtf_ip_Landscape:
        doc.Landscape = true;
        break;
    case rtf_ip_ViewScale:
        doc.ViewScale = Value;
        break;
    case rtf_ip_ViewZoom:
        doc.ViewZoom = Value;
        break;
    }
}

void TRPRTFReader::ApplyRowProperty(int32_t Action, int32_t Value) {
    // Alignment is held by the reader and not in the row record, so the reset by RowDefaults does
    // not touch it.
    if (Action == rtf_ip_RowAlign) {
        rowAlignment_ = Value;
        return;
    }
    TRPRTFRowProperties& row = state_.RowProperties();
    // Depends on the order of the enumerators: sixteen in sequence, in groups of four sides.
    // RowSpacingTop lies 9 after RowPaddingLeft, so 9 % 4 gives side 1 (top) and 9 / 4 gives group
    // 2 (spacing). Inserting or reordering an action in this range would send values to the wrong
    // field.
    if (Action >= rtf_ip_RowPaddingLeft && Action <= rtf_ip_RowSpacingUnitBottom) {
        const int32_t side = (Action - rtf_ip_RowPaddingLeft) % 4;
        switch ((Action - rtf_ip_RowPaddingLeft) / 4) {
        case 0:
            row.Padding[side] = Value;
            break;
        case 1:
            row.PaddingInTwips[side] = Value == 3;
            break;
        case 2:
            row.Spacing[side] = Value;
            break;
        default:
            row.SpacingInTwips[side] = Value == 3;
        }
        return;
    }
    // The width keywords of rows and cells: "...fts..." 2 marks a percentage
    // (and negates a width given before), 3 twips, anything else no width.
    auto setWidthUnit = [Value](int32_t& width, bool& percent) {
        if (Value == 2) {
            percent = true;
            width = -width;
        } else if (Value != 3) {
            width = 0;
        }
    };
    switch (Action) {
    case rtf_ip_RowDefaults:
        row.Reset();
        break;
    case rtf_ip_RowHeader:
        row.Header = true;
        break;
    case rtf_ip_LastRow:
        row.LastRow = true;
        break;
    case rtf_ip_RowGap:
        row.Gap = Value;
        break;
    case rtf_ip_RowLeft:
        row.Left = Value;
        break;
    case rtf_ip_RowHeight:
        // In RTF a negative height means an exact one and a positive height a minimum. The sign is
        // dropped, so -300 and 300 are both kept as 300.
        row.Height = std::abs(Value);
        break;
    // A percentage is stored as a negative width, whichever keyword comes first: 2500 followed by
    // unit 2 is negated by setWidthUnit, while unit 2 followed by 2500 is negated here. Both end
    // as -2500.
    case rtf_ip_RowWidth:
        row.Width = row.WidthIsPercent ? -Value : Value;
        break;
    case rtf_ip_RowWidthUnit:
        setWidthUnit(row.Width, row.WidthIsPercent);
        break;
    // A cell that holds 1 keeps it against later merge keywords, while any other value is
    // replaced. Vertical merging follows the same rule.
    case rtf_ip_CellHMerge:
        if (TRPRTFCellProperties& cell = row.PendingCell(); cell.HMerge != 1) cell.HMerge = Value;
        break;
    case rtf_ip_CellVMerge:
        if (TRPRTFCellProperties& cell = row.PendingCell(); cell.VMerge != 1) cell.VMerge = Value;
        break;
    case rtf_ip_CellWidth: {
        TRPRTFCellProperties& cell = row.PendingCell();
        cell.Width = cell.WidthIsPercent ? -Value : Value;
        break;
    }
    case rtf_ip_CellWidthUnit: {
        TRPRTFCellProperties& cell = row.PendingCell();
        setWidthUnit(cell.Width, cell.WidthIsPercent);
        break;
    }
    case rtf_ip_CellBackColor:
        if (gui::TColor color; ColorOf(Value, color))
            row.PendingCell().BackColor = BackgroundOf(color);
        break;
    case rtf_ip_CellPatternColor:
        ColorOf(Value, row.PendingCell().PatternColor);
        break;
    case rtf_ip_CellShading:
        row.PendingCell().Shading = std::clamp(Value, 0, 10000);
        break;
    case rtf_ip_CellVAlign:
        row.PendingCell().VAlign = Value;
        break;
    // The cell's right edge ends its definition, so the other cell keywords must come before it;
    // they all work on the pending cell.
    case rtf_ip_CellX:
        row.CloseCell(Value);
        break;
    // These sizes share their fields with the ordinary width keywords but skip the percentage sign
    // rule, and EngineSizes records that the row was given such values.
    case rtf_ip_EngineCellWidth:
        row.PendingCell().Width = Value;
        row.EngineSizes = true;
        break;
    case rtf_ip_EngineCellHeight:
        row.PendingCell().BestHeight = Value;
        row.EngineSizes = true;
        break;
    case rtf_ip_EngineTableWidth:
        row.Width = Value;
        row.EngineSizes = true;
        break;
    }
}

// Handles keywords that act at their place in the text. Pending text is flushed before page,
// note-character and cell events, so handlers receive it in document order.
void TRPRTFReader::ApplyEventProperty(int32_t Action, int32_t Value) {
    switch (Action) {
    case rtf_ip_CodePage:
        codePage_ = Value;
        break;
    case rtf_ip_Unicode:
        OutputUnicode(Value);
        break;
    // The count of fallback characters that follow a Unicode character; a negative count is taken
    // as 0.
    case rtf_ip_UnicodeSkip:
        state_.UnicodeFallback = std::max(Value, 0);
        break;
    case rtf_ip_SectionEnd:
        EndSection();
        break;
    case rtf_ip_Page:
        // Without a handler nothing is flushed, and the text before and after the break runs on
        // together.
        if (OnRequiredPageBreak) {
            FlushWithTables();
            OnRequiredPageBreak(*this);
        }
        break;
    // The position is changed after the handler has received the current one, so that text
    // following the note character continues the same paragraph.
    case rtf_ip_FootnoteChar:
        if (OnNote) {
            FlushWithTables();
            FinishParagraph();
            OnNote(*this, rtf_ne_Character, position_);
            position_ = rtf_ts_ContinuePara;
        }
        break;
    case rtf_ip_EndnoteMark:
        if (OnNote && state_.InNote) OnNote(*this, rtf_ne_EndNote, position_);
        break;
    case rtf_ip_Cell: {
        // The cell's last text must be flushed before CellEnd is reported, or it would arrive
        // after its cell had ended.
        SyncTables(true);
        FlushText(rtf_ts_NewPara);
        bool processed = true;
        CallTable(rpf_tbl_CellEnd, processed);
        break;
    }
    case rtf_ip_Row: {
        // The row properties are finished first, so that the table calls below work with the
        // completed row.
        state_.RowProperties().Finish();
        SyncTables(true);
        bool processed = true;
        CallTable(rpf_tbl_RowEnd, processed);
        break;
    }
    // The level is remembered for the marker's later keywords and text. When the section has no
    // marker for it, the destination becomes Skip and the group's characters are dropped.
    case rtf_ip_SectionMarker:
        sectionMarkerLevel_ = Value;
        state_.Destination =
            state_.SectProps.DefaultMarker(Value) ? rtf_ds_SectionMarker : rtf_ds_Skip;
        break;
    }
}

} // namespace richtext
