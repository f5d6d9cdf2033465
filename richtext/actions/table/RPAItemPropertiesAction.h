// "Object Properties...": the properties dialog for the picture, line or
// table at the caret of the innermost editor, applied as one undo step.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

#include <functional>
#include <string>

namespace richtext {

class TrvActionItemProperties : public TrvAction {
public:
    TrvActionItemProperties();
    RTL_DECLARE_CLASS;

    // Open-picture filters of the dialog's picture and background choices.
    std::string GraphicFilter;
    std::string BackgroundGraphicFilter;
    // Asked first; DoDefault left True lets the dialog follow.
    std::function<void(rtl::TComponent& Sender, TCustomRichPaneEdit& Editor, bool& DoDefault)>
        OnCustomItemPropertiesDialog;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // Enabled at a picture, a line or a table, unless a selection holds
    // another item or more than one.
    void UpdateTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
