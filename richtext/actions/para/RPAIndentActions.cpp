/*
 * Moves paragraph indents and list levels together. ExecuteTarget converts the selected
 * paragraphs, for which the subclasses supply ApplyConversion, and then shifts the list levels by
 * LevelShift.
 */
#include "richtext/actions/para/RPAIndentActions.h"

#include "richtext/actions/styles/RPAIndentSteps.h"
#include "richtext/editor/RichPaneEdit.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionIndent, TrvActionParaStyles);
RTL_DEFINE_CLASS(TrvActionIndentInc, TrvActionIndent);
RTL_DEFINE_CLASS(TrvActionIndentDec, TrvActionIndent);

void TrvActionIndent::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
    inner.BeginUndoItem(ugtPara);
    // The deeper group joins both changes into one undo step. Each way out must restore the depth,
    // hence the catch and rethrow; otherwise later edits would fall into this group.
    inner.ChangeUndoGroupDepth(true);
    try {
        ConvertSelection(*edit, 0);
        edit->ShiftListLevels(LevelShift());
    } catch (...) {
        inner.ChangeUndoGroupDepth(false);
        throw;
    }
    inner.ChangeUndoGroupDepth(false);
}

TrvActionIndentInc::TrvActionIndentInc() {
    MessageId = 86;
}

void TrvActionIndentInc::ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t,
                                         int32_t) {
    RPAIncreaseIndent(Info, RPAIndentsRightSide(Info, Editor.GetBiDiMode()), IndentStep, IndentMax);
}

TrvActionIndentDec::TrvActionIndentDec() {
    MessageId = 88;
}

void TrvActionIndentDec::ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t,
                                         int32_t) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    const bool right = RPAIndentsRightSide(Info, inner.GetBiDiMode());
    // The margin passed is the one on the side being moved, since the helper keeps a hanging first
    // line within it.
    RPADecreaseIndent(Info, right, IndentStep, right ? inner.RightMargin : inner.LeftMargin);
}

} // namespace richtext
