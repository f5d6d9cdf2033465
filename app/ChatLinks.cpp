#include "app/ChatLinks.h"

#include "platform/gui/MessageService.h"
#include "platform/gui/UrlOpener.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/view/RichPane.h"

#include <algorithm>
#include <string_view>

namespace chatapp {

namespace {

// Whether a mail address carries only the fields a mail is written from.
// A mail program may act on others: some attach the local file that an
// "attach" field names.
bool HasOnlyMailFields(std::string_view Address) {
    const size_t query = Address.find('?');
    if (query == std::string_view::npos) return true;
    std::string_view fields = Address.substr(query + 1);
    while (!fields.empty()) {
        const size_t end = std::min(fields.find('&'), fields.size());
        const std::string_view field = fields.substr(0, end);
        fields.remove_prefix(std::min(end + 1, fields.size()));
        if (field.empty()) continue;
        // The mail program reads the field's name with its escapes decoded.
        const std::string name =
            rtl::LowerCase(richtext::RPDecodeURLEscapes(field.substr(0, field.find('=')), false));
        if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body")
            return false;
    }
    return true;
}

} // namespace

bool IsOpenableLink(const std::string& Target) {
    const std::string lower = rtl::LowerCase(Target);
    const bool web = lower.starts_with("http://") || lower.starts_with("https://");
    const bool mail = lower.starts_with("mailto:") && HasOnlyMailFields(Target);
    return (web || mail) && std::none_of(Target.begin(), Target.end(), [](char c) {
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
