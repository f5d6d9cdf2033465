// "Table Properties...": the properties dialog's table pages for the table
// at the caret (its Rows and Cells pages while cells are selected); OK
// applies them as one undo step.
#pragma once

#include "richtext/actions/table/RPATableCellActions.h"

#include <string>

namespace richtext {

class TrvActionTableProperties : public TrvActionTableCell {
public:
    TrvActionTableProperties();
    RTL_DECLARE_CLASS;

    // Open-picture filter of the background pictures.
    std::string BackgroundGraphicFilter;

    // Enabled while the caret is in a table.
    bool CanExecute(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table, int32_t ItemNo) override;
    // The dialog's changes reformat the table themselves.
    bool ExecuteOnTable(TCustomRichPaneEdit& Editor, TRPTableItemInfo& Table,
                        int32_t ItemNo) override;
};

} // namespace richtext
