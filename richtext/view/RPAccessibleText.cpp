/*
 * Serves a view's text, selection and caret to assistive tools by passing each request to the
 * linear-position functions, so no text or offset is kept here. An empty document answers length 0
 * and an empty range without calling them. Replacing the text clears the document, appends the new
 * paragraphs and then formats, in that order.
 */
#include "richtext/view/RPAccessibleText.h"

#include "richtext/model/RPUni.h"
#include "richtext/view/RPLinearPositions.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

bool TRPAccessibleText::AccessibleTextEnabled() {
    return (view_.Flags & rpdfAnswerTextMessages) != 0;
}

bool TRPAccessibleText::AccessibleTextReadOnly() {
    return !view_.RPData().AcceptsEdits();
}

int32_t TRPAccessibleText::AccessibleTextLength() {
    return view_.GetItemCount() == 0 ? 0 : RPGetLinearTextLength(view_);
}

std::u16string TRPAccessibleText::AccessibleTextRange(int32_t Start, int32_t Count) {
    if (view_.GetItemCount() == 0) return {};
    return RPGetLinearTextRange(view_, Start, Count);
}

void TRPAccessibleText::GetAccessibleSelection(int32_t& Start, int32_t& End) {
    int32_t start = 0, length = 0;
    RPGetSelectionLinearBounds(view_, start, length);
    // A negative length is put in order here: start 9 with length -4 gives Start 5 and End 9.
    Start = std::min(start, start + length);
    End = std::max(start, start + length);
}

void TRPAccessibleText::SetAccessibleSelection(int32_t Start, int32_t End) {
    RPSetSelectionLinearBounds(view_, Start, End - Start);
    view_.Invalidate();
}

int32_t TRPAccessibleText::GetAccessibleCaret() {
    return RPGetCaretLinearOffset(view_);
}

void TRPAccessibleText::SetAccessibleCaret(int32_t Pos) {
    RPSetCaretLinearOffset(view_, Pos);
}

void TRPAccessibleText::SetAccessibleText(std::u16string_view Text) {
    view_.ClearDocument();
    view_.RPData().AppendUnicodePlainText(RPWideStringToRaw(Text), 0, 0, false, 0);
    view_.FormatDocument();
}

} // namespace richtext
