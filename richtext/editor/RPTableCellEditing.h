// In-place editing of table cells in an editor: RPInstallCellEditing lets
// tables open cell editors (TRPTableInplaceEdit) through the editor; the
// rest is what those editors and their tables call.
#pragma once

#include "richtext/table/RPTableCellEditor.h"

#include <cstdint>

namespace richtext {

class TRPTableInplaceEdit;
class TRPTableItemInfo;

void RPInstallCellEditing();

// Opens an editor over the cell of a table in an editor's document: the
// cell's items move into it; False when the table lies elsewhere.
bool RPOpenCellEditor(TRPTableItemInfo& Table, int32_t Row, int32_t Col,
                      const TRPCellEditingStart& How);
// Run while the editor is freed: its undo becomes one step of the table's
// document and the items go back to the cell; Silent lays nothing out.
void RPCellEditorClosing(TRPTableInplaceEdit& Editor, bool Silent);
// After every change in the editor: the table follows the content's size.
void RPCellEditorContentChanged(TRPTableInplaceEdit& Editor, bool ClearRedo);
// Moves the editing to the neighbouring cell (Direction as in
// GetNeighbourCell, 4 and 5 the outer document's start and end), or out
// of the table at its edges. The editor is freed.
void RPMoveToNeighbourCell(TRPTableInplaceEdit& Editor, int32_t Direction);

} // namespace richtext
