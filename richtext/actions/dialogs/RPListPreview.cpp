/*
 * Prepares a style and sample text for small list previews. Halving changes the style it is given,
 * so pass a copy if the real indents are still needed.
 */
#include "richtext/actions/dialogs/RPListPreview.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPStyleList.h"

namespace richtext {

void RPAHalveListIndents(TRPListInfo& List) {
    // Dividing by 2.0 keeps the half for Round: 25 gives 12 and 27 gives 14.
    auto half = [](int32_t v) { return static_cast<int32_t>(rtl::Round(v / 2.0)); };
    for (int32_t i = 0; i < List.Levels.Count(); ++i) {
        TRPListLevel& level = *List.Levels.GetItem(i);
        level.LeftIndent = half(level.LeftIndent);
        level.FirstIndent = half(level.FirstIndent);
        level.MarkerIndent = half(level.MarkerIndent);
    }
}

void RPAAppendListPreviewParagraph(TCustomRPData& Data, int32_t Level, const std::string& Text,
                                   int32_t StyleNo, int32_t Tag) {
    // The marker goes in at the end of the data before the texts, so that they follow it in its
    // paragraph.
    Data.SetItemListInfo(Data.GetItemCount(), 0, true, 0, 1, Level);
    const TRPTag tag{Tag, {}};
    Data.AppendRawText(Text, StyleNo, -1, tag);
    Data.AppendRawText(Text, StyleNo, -1, tag);
    Data.GetItem(Data.GetItemCount() - 1)->SetBR(true);
}

} // namespace richtext
