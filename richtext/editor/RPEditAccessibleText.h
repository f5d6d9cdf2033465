// The editor's side for other programs: the view's text for assistive
// tools, and the edit commands (cut, paste, clear, undo, redo and whether
// they have anything to do) run as the editor's own operations.
#pragma once

#include "platform/gui/EditCommands.h"
#include "richtext/view/RPAccessibleText.h"

namespace richtext {

class TCustomRichPaneEdit;

class TRPEditAccessibleText final : public TRPAccessibleText, public gui::IEditCommands {
public:
    explicit TRPEditAccessibleText(TCustomRichPaneEdit& Editor);

    void EditCut() override;
    void EditPaste() override;
    void EditClear() override;
    // Undo beeps when there is nothing to undo; redo then does nothing.
    void EditUndo() override;
    void EditRedo() override;
    bool EditCanUndo() override;
    bool EditCanRedo() override;
    // Nothing while the editor is read-only.
    bool EditCanPaste() override;

private:
    TCustomRichPaneEdit& editor_;
};

} // namespace richtext
