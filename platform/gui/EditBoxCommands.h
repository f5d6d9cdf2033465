// The clipboard and history commands of a plain edit box and of the edit
// line of a combo box that has one, for commands that serve such boxes as
// well as their own controls. Other controls are not served.
#pragma once

namespace gui {

class TWinControl;

// Whether the control is an edit box or a combo box with an edit line.
bool EditBoxServes(const TWinControl& Control);
// An unserved control answers True, as it decides for itself.
bool EditBoxHasSelection(const TWinControl& Control);
bool EditBoxCanUndo(const TWinControl& Control);
void EditBoxCopy(TWinControl& Control);
void EditBoxCut(TWinControl& Control);
void EditBoxPaste(TWinControl& Control);
void EditBoxUndo(TWinControl& Control);

} // namespace gui
