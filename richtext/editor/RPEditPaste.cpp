// Pasting: the clipboard's richest format goes in at the caret through
// the editing operations (permission, undo group, change notice), RPF
// before RTF before the plain formats; a format that fails hands over to
// the next. The platform has one plain-text format, Unicode, which stands
// for both plain formats of the clipboard the editor was made for.
#include "richtext/editor/RichPaneEdit.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/CodePage.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/interchange/RPPictureFile.h"
#include "richtext/interchange/RPRTF.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPRTFReaderProperties.h"
#include "richtext/model/RPUni.h"

namespace richtext {

bool TCustomRichPaneEdit::CanPaste() {
    // Asked on every idle moment, so from the formats the clipboard layer
    // read at its last change: text covers a list of files as well.
    return gui::ClipboardHasFormat(RPClipboardFormatRPF) ||
           gui::ClipboardHasFormat(RPClipboardFormatRTF) || gui::ClipboardHasText() ||
           gui::ClipboardHasImage() || gui::ClipboardHasFormat(gui::MimeEnhMetafile) ||
           gui::ClipboardHasFormat(gui::MimeMetafile);
}

void TCustomRichPaneEdit::Paste() {
    if (!RequestEdit(false)) return;
    try {
        bool doDefault = true;
        if (OnPaste) OnPaste(GetRootEditor(), doDefault);
        if (!doDefault) return;
        // A format that cannot be read hands over to the next one.
        const gui::TDataSource data = gui::ClipboardData();
        if (RPDataHasFormat(data, rpddRPF) && PasteDoc()) return;
        if (RPDataHasFormat(data, rpddRTF) && PasteRTF()) return;
        PastePlainFormats();
    } catch (const std::exception&) {
        EditData().Beep();
    }
}

void TCustomRichPaneEdit::PastePlainFormats() {
    const gui::TDataSource data = gui::ClipboardData();
    if (RPDataHasFormat(data, rpddUnicodeText)) {
        PasteUnicodeText();
        return;
    }
    if (PasteFiles(false)) return;
    if (RPDataHasFormat(data, rpddBitmap))
        PasteBitmap(false);
    else if (RPDataHasFormat(data, rpddMetafile))
        PasteMetafile(false);
}

bool TCustomRichPaneEdit::PasteText() {
    if (!RequestEdit(false)) return false;
    const gui::TDataSource data = gui::ClipboardData();
    if (!RPDataHasFormat(data, rpddText)) return false;
    // The text goes in as one-byte text of the current style: in its code page.
    const int32_t codePage = GetInnermostEditor().EditData().CurTextCodePage();
    return InsertText(TRPDropTarget::GetAsText(data, RPResolveCodePage(codePage)), false);
}

bool TCustomRichPaneEdit::PasteUnicodeText() {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->PasteUnicodeText();
    if (!RequestEdit(false)) return false;
    const std::u16string text = TRPDropTarget::GetAsUnicodeText(gui::ClipboardData());
    return !text.empty() && InsertRawUnicodeText(text);
}

bool TCustomRichPaneEdit::PastePicture(std::unique_ptr<gui::TGraphic> Picture, bool UseTextAsName) {
    std::string name;
    if (UseTextAsName)
        name = TRPDropTarget::GetAsText(gui::ClipboardData(), EditData().GetDefaultCodePage());
    return InsertPicture(name, std::move(Picture), rpvaBaseline);
}

bool TCustomRichPaneEdit::PasteBitmap(bool UseTextAsName) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->PasteBitmap(UseTextAsName);
    if (!RequestEdit(false)) return false;
    std::unique_ptr<gui::TBitmap> bitmap = TRPDropTarget::GetAsBitmap(gui::ClipboardData(), true);
    return bitmap && PastePicture(std::move(bitmap), UseTextAsName);
}

bool TCustomRichPaneEdit::PasteMetafile(bool UseTextAsName) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->PasteMetafile(UseTextAsName);
    if (!RequestEdit(false)) return false;
    std::unique_ptr<gui::TMetafile> metafile = TRPDropTarget::GetAsMetafile(gui::ClipboardData());
    if (!metafile) return false;
    if (metafile->GetInch() == 0) metafile->SetInch(1440);
    const gui::TMetafile* held = metafile.get();
    const int32_t width = held->GetWidth(), height = held->GetHeight();
    if (!PastePicture(std::move(metafile), UseTextAsName)) return false;
    // Its size as it came, not an edit of its own.
    TCustomRichPaneEdit& editor = GetInnermostEditor();
    if (auto* item = dynamic_cast<TRPGraphicItemInfo*>(editor.GetCurrentItem());
        item && item->Image.get() == held) {
        item->SetExtraIntProperty(rpeipImageWidth, width);
        item->SetExtraIntProperty(rpeipImageHeight, height);
    }
    return true;
}

bool TCustomRichPaneEdit::PasteFiles(bool UseFileNameAsName) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->PasteFiles(UseFileNameAsName);
    if (!RequestEdit(false)) return false;
    const std::vector<std::string> files = TRPDropTarget::GetFileList(gui::ClipboardData());
    if (files.empty()) return false;
    bool inserted = false;
    BeginUndoItem(ugtInsert);
    ChangeUndoGroupDepth(true);
    try {
        for (const std::string& file : files) {
            std::unique_ptr<gui::TGraphic> picture = RPLoadPictureFile(file);
            if (!picture) continue;
            if (!InsertPicture(UseFileNameAsName ? file : std::string(), std::move(picture),
                               rpvaBaseline))
                continue;
            ChangeCurrentItemExtraStrProperty(rpespImageFileName, file, true);
            inserted = true;
        }
    } catch (...) {
        ChangeUndoGroupDepth(false);
        throw;
    }
    ChangeUndoGroupDepth(false);
    return inserted;
}

bool TCustomRichPaneEdit::PasteDoc() {
    std::unique_ptr<rtl::TMemoryStream> stream =
        TRPDropTarget::GetAsStream(gui::ClipboardData(), RPClipboardFormatRPF);
    // An empty block is nothing to paste: the next format gets its turn.
    return stream && stream->GetSize() > 0 && InsertDocStream(*stream);
}

bool TCustomRichPaneEdit::PasteRTF() {
    const gui::TDataSource data = gui::ClipboardData();
    std::unique_ptr<rtl::TMemoryStream> stream =
        TRPDropTarget::GetAsStream(data, RPClipboardFormatRTF);
    if (!stream) return false;
    // Pictures named relative to a page on the web are not fetched: only
    // a local folder becomes the reader's base path.
    bool web = false;
    std::string base = TRPDropTarget::GetBasePath(data, web);
    TRPRTFReaderProperties& reader = GetRTFReadProperties();
    reader.BasePath = web ? std::string() : std::move(base);
    bool inserted = false;
    try {
        inserted = InsertRTFStream(*stream);
    } catch (...) {
        reader.BasePath.clear();
        throw;
    }
    reader.BasePath.clear();
    return inserted;
}

} // namespace richtext
