// The clipboard and history commands of the editor (Undo, Redo, Cut, Copy,
// Paste, Paste Special, Select All) and Character Case. Undo, Cut, Copy and Paste also
// serve a focused edit box or editable combo box (a size box on a tool
// bar): then they act on the box, whatever editor the panel names.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

namespace richtext {

// The box commands by their codes: 0 whether the control is served, 1 has
// a selection, 2 can paste, 3 can undo, 4 copy, 5 cut, 6 paste, 7 undo;
// other codes answer True.
bool RPAEditBoxOperation(gui::TWinControl& Control, int32_t Code);

class TrvCustomEditAction : public TrvAction {
public:
    RTL_DECLARE_CLASS;
    // The focused control is a box the commands serve.
    static bool IsEditBoxTarget(gui::TWinControl* Target);
    bool HandlesTarget(gui::TWinControl* Target) override;

protected:
    // Code for a box target, else Test of the editor; both after the
    // master switch and Disabled.
    void UpdateFor(gui::TWinControl* Target, int32_t Code, bool (*Test)(TCustomRichPaneEdit&));
    // Code on a box target; False when the target is no box.
    static bool RunOnEditBox(gui::TWinControl* Target, int32_t Code);
};

class TrvActionUndo : public TrvCustomEditAction {
public:
    TrvActionUndo();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionRedo : public TrvAction {
public:
    TrvActionRedo();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionCut : public TrvCustomEditAction {
public:
    TrvActionCut();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionCopy : public TrvCustomEditAction {
public:
    TrvActionCopy();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

// A box follows the clipboard even when the actions are switched off.
class TrvActionPaste : public TrvCustomEditAction {
public:
    TrvActionPaste();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

// Pastes in the format chosen from the list of what the clipboard holds;
// an empty clipboard shows no list. Works on the editor only.
class TrvActionPasteSpecial : public TrvActionPaste {
public:
    TrvActionPasteSpecial();
    RTL_DECLARE_CLASS;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionSelectAll : public TrvAction {
public:
    TrvActionSelectAll();
    RTL_DECLARE_CLASS;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

// Cycles the selection mixed -> lower -> upper -> title -> lower ...; a
// selection without letters stays as it is.
class TrvActionCharCase : public TrvAction {
public:
    TrvActionCharCase();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
