// The clipboard and history commands of an edit control as other programs
// ask them of it: cut, paste, clear, undo and redo, and whether undo, redo
// and paste have anything to do. A control's accessible text object
// (AccessibleText.h) may offer them too; the tools then see them as the
// control's actions "cut", "paste", "clear", "undo" and "redo".
#pragma once

namespace gui {

class IEditCommands {
public:
    virtual void EditCut() = 0;
    virtual void EditPaste() = 0;
    // Deletes the selection.
    virtual void EditClear() = 0;
    virtual void EditUndo() = 0;
    virtual void EditRedo() = 0;
    virtual bool EditCanUndo() = 0;
    virtual bool EditCanRedo() = 0;
    // Whether the control takes something the clipboard holds now.
    virtual bool EditCanPaste() = 0;

protected:
    ~IEditCommands() = default;
};

} // namespace gui
