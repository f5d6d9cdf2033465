// What the formatting-action tests share: an offscreen editor holding
// "hello " (style 0) and "world" (style 1) in one paragraph and "next"
// (style 0) in a second, a selection set from code, and an action run as
// the tool bar runs it (updated, then executed) with its undo steps
// counted.
#pragma once

#include "richtext/actions/framework/RPAAction.h"
#include "richtext/editor/tests/EditTestSupport.h"
#include "richtext/model/RPStyle.h"

namespace richtext::testing {

class ActionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Data().AddText("hello ", 0, 0);
        Data().AppendRawText("world", 1, -1, {});
        Data().AddText("next", 0, 0);
        editor->FormatDocument();
    }
    void Select(int32_t A, int32_t AO, int32_t B, int32_t BO) {
        Data().SetCaretAtItem(B, BO);
        Data().SetSelectionBounds(A, AO, B, BO);
    }
    // Runs the action on the editor; answers the undo steps it added.
    int32_t Run(TrvAction& Action) {
        Action.SetControl(editor.get());
        const int32_t before = Data().UndoList.Count();
        Action.Execute(editor.get());
        return Data().UndoList.Count() - before;
    }
    int32_t StyleOf(int32_t ItemNo) { return Data().GetItem(ItemNo)->StyleNo; }
    int32_t ParaOf(int32_t ItemNo) { return Data().GetItemPara(ItemNo); }
    const TFontInfo& TextStyle(int32_t ItemNo) {
        return *sheet.GetTextStyles().GetItem(StyleOf(ItemNo));
    }
    const TParaInfo& ParaStyle(int32_t ItemNo) {
        return *sheet.GetParaStyles().GetItem(ParaOf(ItemNo));
    }
    int32_t TextStyleCount() const { return sheet.GetTextStyles().Count(); }
    int32_t ParaStyleCount() const { return sheet.GetParaStyles().Count(); }
};

} // namespace richtext::testing
