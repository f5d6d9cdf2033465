#include "richtext/actions/color/RPAFillColorAction.h"

#include "platform/gui/Beep.h"
#include "platform/gui/StdControls.h"
#include "richtext/actions/color/RPAColorActions.h"
#include "richtext/actions/dialogs/RPFillColorForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"
#include "richtext/table/RPTableItem.h"

namespace richtext {

using namespace gui;

RTL_DEFINE_CLASS(TrvActionFillColor, TrvAction);

namespace {

constexpr int MsgText = 307;
constexpr int MsgParagraph = 308;
constexpr int MsgTable = 309;
constexpr int MsgCell = 310;

// The colours met in the selection.
struct TFillScan : TRPAWalkData {
    explicit TFillScan(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    bool TextFound = false, TextMixed = false;
    TColor TextColor = clNone;
    bool ParaFound = false, ParaMixed = false;
    TColor ParaColor = clNone;
    TRPRect Padding;
    TRPBooleanRect PaddingSides{true};
};

// The table at the caret, searched through the open cell editors, with
// the editor whose document holds it.
TRPTableItemInfo* CaretTable(TCustomRichPaneEdit& Edit, TCustomRichPaneEdit*& TableEditor) {
    TCustomRPItemInfo* item = nullptr;
    if (!Edit.GetCurrentItemOfClass(TRPTableItemInfo::StaticClass(), TableEditor, item))
        return nullptr;
    return static_cast<TRPTableItemInfo*>(item);
}

// Runs a temporary colour action on Edit with the chosen colour.
template <class Action, class Prepare>
void ApplyWith(TCustomRichPaneEdit& Edit, TColor Color, Prepare prepare) {
    Action action;
    action.SetControl(&Edit);
    action.UserInterface = rpacNone;
    action.SetColor(Color);
    prepare(action);
    action.ExecuteTarget(nullptr);
}

} // namespace

TrvActionFillColor::TrvActionFillColor() {
    MessageId = 74;
}

void TrvActionFillColor::VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit&,
                                   TRPAWalkData& UserData) {
    auto& scan = static_cast<TFillScan&>(UserData);
    const TCustomRPItemInfo& item = *RPData.GetItem(ItemNo);
    if (item.StyleNo >= 0) {
        const TColor back = scan.Sheet.GetTextStyles().GetItem(item.StyleNo)->BackColor;
        if (!scan.TextFound) {
            scan.TextFound = true;
            scan.TextColor = back;
        } else if (back != scan.TextColor) {
            scan.TextMixed = true;
        }
    }
    const TRPBackgroundRect& background =
        scan.Sheet.GetParaStyles().GetItem(item.ParaNo)->Background;
    if (!scan.ParaFound) {
        scan.ParaFound = true;
        scan.ParaColor = background.Color;
        scan.Padding.Assign(background.BorderOffsets);
        scan.PaddingSides.SetAll(true);
    } else if (background.Color != scan.ParaColor) {
        scan.ParaMixed = true;
        const TRPRect& p = background.BorderOffsets;
        TRPBooleanRect& sides = scan.PaddingSides;
        sides.Left = sides.Left && p.Left == scan.Padding.Left;
        sides.Top = sides.Top && p.Top == scan.Padding.Top;
        sides.Right = sides.Right && p.Right == scan.Padding.Right;
        sides.Bottom = sides.Bottom && p.Bottom == scan.Padding.Bottom;
    }
}

void TrvActionFillColor::ExecuteTarget(TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TfrmRPFillColor dialog;
    dialog.ColorDialog = RPAColorDialog(ColorDialog);

    TFillScan scan(*edit->GetStyle());
    int32_t first = 0, last = 0;
    RPAGetTrimmedSelection(*edit, first, last);
    WalkItems(edit->RPData(), *edit, first, last, scan);

    TComboBox& list = *dialog.cmb;
    auto show = [&](TColor Color) {
        dialog.NoColor = false;
        dialog.SetColor(Color);
    };
    if (AllowApplyingTo.Contains(rpafcaText)) list.Items().Add(RPAGetMessage(MsgText), rpfctText);
    if (AllowApplyingTo.Contains(rpafcaParagraph))
        list.Items().Add(RPAGetMessage(MsgParagraph), rpfctParagraph);
    list.SetItemIndex(-1); // a list box takes its first entry when filled
    TCustomRichPaneEdit* tableEditor = nullptr;
    TRPTableItemInfo* table = CaretTable(*edit, tableEditor);
    if (table) {
        // The cell being edited is no cell selection: the table is offered.
        TRPCellRect cells;
        const bool cellSelection = table->GetSelectionBounds(false, cells);
        if (cellSelection && AllowApplyingTo.Contains(rpafcaCell)) {
            list.Items().Add(RPAGetMessage(MsgCell), rpfctCell);
            TColor shared = clNone;
            if (RPAGetSelectedCellsColor(*table, shared)) show(shared);
            list.SetItemIndex(list.Items().GetCount() - 1);
        }
        if (AllowApplyingTo.Contains(rpafcaTable)) {
            list.Items().Add(RPAGetMessage(MsgTable), rpfctTable);
            if (!cellSelection) {
                show(table->Color);
                list.SetItemIndex(list.Items().GetCount() - 1);
            }
        }
    }
    if (list.GetItemIndex() < 0) {
        if (edit->SelectionExists() && AllowApplyingTo.Contains(rpafcaText)) {
            list.SetItemIndex(0);
            if (scan.TextFound && !scan.TextMixed) show(scan.TextColor);
        } else if (AllowApplyingTo.Contains(rpafcaParagraph)) {
            list.SetItemIndex(list.Items().GetObject(0) == rpfctParagraph ? 0 : 1);
            if (scan.ParaFound && !scan.ParaMixed) show(scan.ParaColor);
        }
    }
    dialog.SetPadding(scan.Padding, scan.PaddingSides);
    if (list.Items().GetCount() == 0) return MessageBeep();
    dialog.FormActivate();
    if (dialog.ShowModal() != mrOk || dialog.NoColor) return;

    const TColor color = dialog.Color;
    switch (dialog.SelectedTarget()) {
    case rpfctTable:
        table->SetIntProperty("Color", color);
        tableEditor->Change();
        break;
    case rpfctCell:
        RPASetSelectedCellsColor(*tableEditor, *table, color);
        break;
    case rpfctParagraph: {
        TRPRect padding;
        TRPBooleanRect sides;
        dialog.GetPadding(padding, sides);
        ApplyWith<TrvActionParaColorAndPadding>(*edit, color, [&](auto& action) {
            action.SetPadding(padding);
            action.SetPaddingSides(sides);
        });
        break;
    }
    case rpfctText:
        ApplyWith<TrvActionFontBackColor>(*edit, color, [](auto&) {});
        break;
    default:
        break;
    }
}

} // namespace richtext
