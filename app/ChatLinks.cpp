#include "app/ChatLinks.h"

#include "platform/gui/MessageService.h"
#include "platform/gui/UrlOpener.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace chatapp {

bool IsOpenableLink(const std::string& Target) {
    const std::string lower = rtl::LowerCase(Target);
    const bool scheme = lower.starts_with("http://") || lower.starts_with("https://") ||
                        lower.starts_with("mailto:");
    return scheme && std::none_of(Target.begin(), Target.end(), [](char c) {
               return static_cast<unsigned char>(c) <= ' ' || c == 0x7F;
           });
}

std::string JumpTarget(richtext::TCustomRichPane& Pane, int32_t JumpId) {
    richtext::TCustomRPFormattedData* data = nullptr;
    int32_t itemNo = -1;
    if (!Pane.GetLinkLocation(JumpId, data, itemNo)) return {};
    return data->GetItemTag(itemNo).Text;
}

bool OpenChatLink(const std::string& Target) {
    return IsOpenableLink(Target) && gui::OpenUrl(rtl::AnsiToUtf8(Target));
}

void ShowRefusedLink(const std::string& Target) {
    gui::MessageService().MessageDlg(rtl::Format(richtext::RPAGetMessage(354), {Target}),
                                     richtext::RPAGetMessage(226), gui::mtWarning, gui::mbOK);
}

} // namespace chatapp
