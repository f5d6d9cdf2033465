// Rich-text bodies for the chat application's tests: another user's side
// of a body (a document laid out offscreen with the chat's XML form), a
// document with bold text, a link and a picture, the body a message notice
// carries, and a dump of a document that shows what a message must keep.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RPXMLLayoutPane.h"
#include "richtext/xml/RichPaneXML.h"

#include <memory>
#include <string>

namespace apptest {

using namespace richtext;

// The data of the message notice a peer read ("<![CDATA[...]]>").
inline std::string NoticeData(const std::string& notice) {
    const size_t start = notice.find("<![CDATA[");
    const size_t end = notice.rfind("]]></data>");
    if (start == std::string::npos || end == std::string::npos) return "(no data) " + notice;
    return notice.substr(start + 9, end - start - 9);
}

// A line per item: its kind or text style (bold, link), text and tag.
inline std::string Dump(const TCustomRPData& data) {
    const TRPStyle& sheet = *data.GetRPStyle();
    std::string dump;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *data.GetItem(i);
        dump += data.StartsNewLine(i) ? "\n" : " | ";
        if (item.StyleNo < 0) {
            dump += "item " + std::to_string(item.StyleNo);
            if (auto* picture = dynamic_cast<const TRPGraphicItemInfo*>(&item))
                dump += " " + std::to_string(picture->GetImageWidth(sheet)) + "x" +
                        std::to_string(picture->GetImageHeight(sheet));
        } else {
            const TFontInfo& font = *sheet.GetTextStyles().GetItem(data.GetItemStyle(i));
            if (font.Style.Contains(gui::fsBold)) dump += "bold ";
            if (font.Jump) dump += "link ";
            dump += "\"" + rtl::AnsiToUtf8(data.GetRawItemText(i)) + "\"";
        }
        if (!item.Tag.Text.empty()) dump += " -> " + item.Tag.Text;
    }
    return dump;
}

// Another user's side of a body: a document laid out offscreen with the
// chat's form of the XML component.
struct PeerDocument {
    PeerDocument() : data(&sheet), pane(data) {
        xml.RichPane = &pane;
        TRPOptions options = data.GetOptions();
        options.Include(rpoTagsArePChars);
        data.SetOptions(options);
    }
    std::string Save() {
        RPXMLUseChatForm(xml, false);
        rtl::TMemoryStream stream;
        xml.SaveToStream(stream);
        return stream.DataString();
    }
    void Load(const std::string& body) {
        RPXMLUseChatForm(xml, true);
        rtl::TMemoryStream stream(body);
        xml.LoadFromStream(stream);
    }
    TRPStyle sheet;
    TRPLayoutRPData data;
    TRPXMLLayoutPane pane;
    TRichPaneXML xml;
};

inline std::unique_ptr<gui::TBitmap> Square(gui::TColor color) {
    auto bitmap = std::make_unique<gui::TBitmap>(32, 20);
    bitmap->Canvas().Brush.Color = color;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, 32, 20));
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

// Bold text, a link and a picture on a sheet with a bold and a link style.
inline void FillRichText(TCustomRPData& data, TRPStyle& sheet) {
    while (sheet.GetTextStyles().Count() < 3)
        sheet.GetTextStyles().Add();
    sheet.GetTextStyles().GetItem(1)->Style.Include(gui::fsBold);
    sheet.GetTextStyles().GetItem(2)->Jump = true;
    data.AddText(rtl::Utf8ToAnsi("Ahoj, tady je "), 0, 0);
    data.AddText(rtl::Utf8ToAnsi("tučné písmo"), 1, -1);
    data.AddText(" a ", 0, -1);
    data.AppendTextWithTag("odkaz", 2, -1, {0, "https://example.com/chat?a=1&b=2"});
    auto picture = TRPGraphicItemInfo::CreateWith(&data, Square(gui::clBlue), rpvaBaseline);
    picture->ParaNo = 0;
    data.AddItem("obrázek", std::move(picture));
}

} // namespace apptest
