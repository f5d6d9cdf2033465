// "Table Properties...": the properties dialog's table pages for the table
// at the caret (its Rows and Cells pages while cells are selected); OK
// applies them as one undo step.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

#include <string>

namespace richtext {

class TRPTableItemInfo;

class TrvActionTableProperties : public TrvAction {
public:
    TrvActionTableProperties();
    RTL_DECLARE_CLASS;

    // Open-picture filter of the background pictures.
    std::string BackgroundGraphicFilter;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // Enabled while the caret is in a table.
    void UpdateTarget(gui::TWinControl* Target) override;

private:
    // The table at the caret and the editor that holds it.
    static TRPTableItemInfo* CaretTable(TCustomRichPaneEdit& Edit, TCustomRichPaneEdit*& Holder);
};

} // namespace richtext
