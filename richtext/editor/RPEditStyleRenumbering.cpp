// The editor's document after the sheet lost its unused styles: the
// current text and paragraph styles (kept, as they count as used) take
// their new numbers, and the editor announces them again.
#include "richtext/editor/RPEditRPData.h"

#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItemSupport.h"

namespace richtext {

void TRPEditRPData::AfterDeleteStyles(const TRPDeleteUnusedStylesData& Data) {
    auto renumbered = [](const TRPIntegerList& InUse, int32_t StyleNo) {
        return std::max(TRPDeleteUnusedStylesData::Renumbered(InUse, StyleNo), 0);
    };
    CurTextStyleNo = renumbered(Data.TextStylesInUse, CurTextStyleNo);
    LastSwitchableTextStyleNo = renumbered(Data.TextStylesInUse, LastSwitchableTextStyleNo);
    CurParaStyleNo = renumbered(Data.ParaStylesInUse, CurParaStyleNo);
    if (TCustomRichPaneEdit* editor = Editor(); editor && !GetInplaceEditor()) {
        State |= rpstActiveSubDataCleared;
        editor->SetCurParaStyle(CurParaStyleNo);
        editor->SetCurTextStyle(CurTextStyleNo);
    }
    TRichPaneRPData::AfterDeleteStyles(Data);
}

} // namespace richtext
