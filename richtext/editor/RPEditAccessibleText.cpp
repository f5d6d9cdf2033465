#include "richtext/editor/RPEditAccessibleText.h"

#include "richtext/editor/RPLinearPositions.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

bool TRPEditAccessibleText::AccessibleTextEnabled() {
    return (editor_.Flags & rpdfAnswerTextMessages) != 0;
}

bool TRPEditAccessibleText::AccessibleTextReadOnly() {
    return editor_.GetReadOnly();
}

int32_t TRPEditAccessibleText::AccessibleTextLength() {
    return editor_.GetItemCount() == 0 ? 0 : RPGetLinearTextLength(editor_);
}

std::u16string TRPEditAccessibleText::AccessibleTextRange(int32_t Start, int32_t Count) {
    if (editor_.GetItemCount() == 0) return {};
    return RPGetLinearTextRange(editor_, Start, Count);
}

void TRPEditAccessibleText::GetAccessibleSelection(int32_t& Start, int32_t& End) {
    int32_t start = 0, length = 0;
    RPGetSelectionLinearBounds(editor_, start, length);
    Start = std::min(start, start + length);
    End = std::max(start, start + length);
}

void TRPEditAccessibleText::SetAccessibleSelection(int32_t Start, int32_t End) {
    RPSetSelectionLinearBounds(editor_, Start, End - Start);
    editor_.Invalidate();
}

int32_t TRPEditAccessibleText::GetAccessibleCaret() {
    return RPGetCaretLinearOffset(editor_);
}

void TRPEditAccessibleText::SetAccessibleCaret(int32_t Pos) {
    RPSetCaretLinearOffset(editor_, Pos);
}

void TRPEditAccessibleText::SetAccessibleText(std::u16string_view Text) {
    editor_.ClearDocument();
    editor_.RPData().AppendUnicodePlainText(RPWideStringToRaw(Text), 0, 0, false, 0);
    editor_.FormatDocument();
}

} // namespace richtext
