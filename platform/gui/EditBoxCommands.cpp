/*
 * Finds the Qt line edit behind a control and passes the clipboard and undo commands on to it. The
 * queries and commands share one lookup, so they agree on which controls are served. A command to
 * a control without a line edit does nothing.
 */
#include "platform/gui/EditBoxCommands.h"

#include "platform/gui/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace gui {

namespace {

QLineEdit* EditLineOf(const TWinControl& Control) {
    QWidget* widget = Control.Widget();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
    // A combo box that is not editable has no line edit; lineEdit() is then null and the control
    // counts as unserved.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    return nullptr;
}

template <class F> void OnEditLine(TWinControl& Control, F Command) {
    if (QLineEdit* line = EditLineOf(Control)) Command(*line);
}

} // namespace

bool EditBoxServes(const TWinControl& Control) {
    return EditLineOf(Control) != nullptr;
}

bool EditBoxHasSelection(const TWinControl& Control) {
    const QLineEdit* line = EditLineOf(Control);
    return !line || line->hasSelectedText();
}

bool EditBoxCanUndo(const TWinControl& Control) {
    const QLineEdit* line = EditLineOf(Control);
    return line && line->isUndoAvailable();
}

void EditBoxCopy(TWinControl& Control) {
    OnEditLine(Control, [](QLineEdit& line) { line.copy(); });
}

void EditBoxCut(TWinControl& Control) {
    OnEditLine(Control, [](QLineEdit& line) { line.cut(); });
}

void EditBoxPaste(TWinControl& Control) {
    OnEditLine(Control, [](QLineEdit& line) { line.paste(); });
}

void EditBoxUndo(TWinControl& Control) {
    OnEditLine(Control, [](QLineEdit& line) { line.undo(); });
}

} // namespace gui
