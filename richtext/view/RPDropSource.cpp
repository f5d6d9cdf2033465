// Rendering a dragged selection in the formats copying puts on the
// clipboard.
#include "richtext/view/RPDropSource.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"
#include "richtext/view/RichPaneRPData.h"

namespace richtext {

// Turns a view's selection into bytes for each drag format. The format list is worked out anew
// from the current selection at each call, and both preparing ahead and rendering on demand test a
// format against it before the selection is read. One prepared result is held together with its
// format and a flag. After Detach, that result is the only thing that can still be handed out.
std::vector<std::string> TRPDropSource::Formats() {
    std::vector<std::string> formats;
    if (!view_) return formats;
    formats = {std::string(RPClipboardFormatRPF), std::string(RPClipboardFormatRTF),
               std::string(gui::MimePlainText)};
    const gui::TGraphic* image = view_->GetSelectedImage();
    if (dynamic_cast<const gui::TBitmap*>(image)) {
        formats.emplace_back(gui::MimeBitmap);
    } else if (auto* metafile = dynamic_cast<const gui::TMetafile*>(image);
               metafile && metafile->Enhanced()) {
        formats.emplace_back(gui::MimeEnhMetafile);
    }
    return formats;
}

bool TRPDropSource::IsFormatSupported(std::string_view Mime) {
    for (const std::string& f : Formats())
        if (f == Mime) return true;
    return false;
}

std::string TRPDropSource::RenderStream(std::string_view Mime) {
    // This test also covers a null view: Formats is empty then, so nothing below dereferences it.
    if (!IsFormatSupported(Mime)) return {};
    TRichPaneRPData& data = view_->RPData();
    if (Mime == RPClipboardFormatRPF)
        return data.SelectionRPFBlock(view_->GetColor(), &view_->Background());
    if (Mime == RPClipboardFormatRTF) {
        rtl::TMemoryStream rtf;
        TRPRTFSaveArgs args;
        args.SelectionOnly = true;
        args.Color = view_->GetColor();
        args.Background = &view_->Background();
        return data.SaveRTFToStream(rtf, args) ? rtf.DataString() : std::string();
    }
    if (Mime == gui::MimePlainText)
        return rtl::Utf16ToUtf8(RPRawToWideString(data.GetSelectedText(true)));
    // Only the two picture formats get here, as Formats lists nothing else.
    rtl::TMemoryStream picture;
    if (const gui::TGraphic* image = view_->GetSelectedImage()) image->SaveToStream(picture);
    return picture.DataString();
}

std::string TRPDropSource::Render(std::string_view Mime) {
    // A request for another format leaves the prepared data waiting.
    if (hasPrepared_ && Mime == preparedFormat_) {
        hasPrepared_ = false;
        return std::move(prepared_);
    }
    return view_ ? RenderStream(Mime) : std::string();
}

bool TRPDropSource::PrepareData(std::string_view Mime) {
    // Cleared first, so a failed preparation cannot leave an earlier result to be handed out.
    hasPrepared_ = false;
    if (!view_ || !IsFormatSupported(Mime)) return false;
    prepared_ = RenderStream(Mime);
    preparedFormat_ = std::string(Mime);
    hasPrepared_ = true;
    return true;
}

} // namespace richtext
