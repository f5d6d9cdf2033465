// Case changes of an editor's selection: lower, upper and title case of
// the selected text of every text item, one undo step, the selection kept;
// and the test of which cases the selection's letters are in. A text keeps
// its length in every case, so positions stay where they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

class TCustomRichPaneEdit;

enum TRPCaseType { rpctLower = 0, rpctUpper = 1, rpctTitle = 2 };

// Text (an item's stored text: UTF-16 bytes when Unicode, else bytes in
// CodePage) in the case; PrevText is what stands before it in its item,
// so that a word begun there goes on in title case.
std::string RPChangeTextCase(std::string_view PrevText, std::string_view Text, bool Unicode,
                             int CodePage, TRPCaseType CaseType);
// Clears NoLower for a lower-case letter and NoUpper for an upper-case one;
// answers whether scanning further can still clear something.
bool RPScanTextCase(std::string_view Text, bool Unicode, int CodePage, bool& NoLower,
                    bool& NoUpper);
// Both stay True when the selection holds no letter.
void RPGetSelectionCase(TCustomRichPaneEdit& Edit, bool& NoLower, bool& NoUpper);
void RPChangeCharCase(TCustomRichPaneEdit& Edit, TRPCaseType CaseType);

} // namespace richtext
