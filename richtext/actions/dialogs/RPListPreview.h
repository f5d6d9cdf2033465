// What the list dialogs' previews share: a list style with every indent
// halved (previews are drawn at half size), and a preview paragraph of list
// 0: a text on the marker's line and, after a line break, the same again.
#pragma once

#include <cstdint>
#include <string>

namespace richtext {

class TCustomRPData;
class TRPListInfo;

// Left, first and marker indents of every level halved, halves to even.
void RPAHalveListIndents(TRPListInfo& List);
void RPAAppendListPreviewParagraph(TCustomRPData& Data, int32_t Level, const std::string& Text,
                                   int32_t StyleNo, int32_t Tag);

} // namespace richtext
