// Linear character positions: places in a view's document counted as in a
// flat text of the whole tree, tables' cells included, in UTF-16 units.
// Every item that starts a line counts one break (CR in the flat text)
// except the document's first; a non-text item counts one character (a tab
// as a tab, others as a space); a table counts its line's break, a break
// and the text of each cell, and a break after its last cell.
#pragma once

#include <cstdint>
#include <string>

namespace richtext {

class TCustomRPData;
class TCustomRichPane;

constexpr int32_t RPParaBreakLength = 1;
constexpr char16_t RPNonTextChar = u' ';

// The linear length of one item, and of a document (its first break
// included).
int32_t RPGetItemLinearLength(TCustomRPData& RPData, int32_t ItemNo);
int32_t RPGetDataLinearLength(TCustomRPData& RPData);
// Pos := the linear place, inside RPData, of (ItemNo, Offset) of
// TargetData (RPData itself or a document nested in it), counting
// RPData's first break; False when TargetData is not in RPData.
bool RPItemToLinear(TCustomRPData& RPData, const TCustomRPData& TargetData, int32_t ItemNo,
                    int32_t Offset, int32_t& Pos);
// Walks RPData consuming Pos; the document, item and caret offset where it
// ends. False beyond the end; a negative Pos falls on the first position.
bool RPLinearToItem(TCustomRPData& RPData, int32_t& Pos, TCustomRPData*& FoundData, int32_t& ItemNo,
                    int32_t& Offset);

// The caret of the innermost editor; 0 without one.
int32_t RPGetCaretLinearOffset(TCustomRichPane& View);
void RPSetCaretLinearOffset(TCustomRichPane& View, int32_t Pos);
// The selection of the innermost edited document: its anchor and a signed
// length (negative for a selection made backwards); 0 and 0 without one.
void RPGetSelectionLinearBounds(TCustomRichPane& View, int32_t& Start, int32_t& Length);
// Selects Start..Start + Length when both ends lie in one document.
void RPSetSelectionLinearBounds(TCustomRichPane& View, int32_t Start, int32_t Length);
// Count characters of the flat text from Start (all the rest when Count is
// below 1; none when it is 0).
std::u16string RPGetLinearTextRange(TCustomRichPane& View, int32_t Start, int32_t Count);
int32_t RPGetLinearTextLength(TCustomRichPane& View);

} // namespace richtext
