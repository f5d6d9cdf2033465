// The drop target's calls go to the view's hooks: the editor decides what
// it takes and where; the readers check every length a block declares.
#include "richtext/view/RPDropTarget.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPClasses.h"
#include "richtext/view/RichPane.h"
#include "richtext/view/RichPaneRPData.h"

#include <algorithm>
#include <cctype>

namespace richtext {

// Translates between the drop protocol and the view, and reads dropped data into streams, text,
// pictures and paths. DragEnter decides from the formats on offer and the view's answer whether
// the drag is taken, and keeps that in Accepting. DragOver, DragLeave and Drop act on the view
// only while Accepting is set, so they rely on a DragEnter before them. The readers are static and
// use none of this state.
TRPOleDropEffects RPDropEffectsOf(uint32_t Effects) {
    // The shift leaves bit 0, the place of rpdeNone, clear: a mask of 3 becomes 6, bits 1 and 2,
    // the ordinals of rpdeCopy and rpdeMove.
    return TRPOleDropEffects::FromMask((Effects & 7) << 1);
}

// Takes a single effect; a combination of bits matches no case and gives rpdeNone.
TRPOleDropEffect RPDropEffectOf(uint32_t Effect) {
    switch (Effect) {
    case gui::deCopy:
        return rpdeCopy;
    case gui::deMove:
        return rpdeMove;
    case gui::deLink:
        return rpdeLink;
    default:
        return rpdeNone;
    }
}

uint32_t RPDropEffectValue(TRPOleDropEffect Effect) {
    // None, copy and move go through as their ordinals 0, 1 and 2; link has ordinal 3, which is no
    // single bit, and has to be mapped.
    return Effect == rpdeLink ? gui::deLink : static_cast<uint32_t>(Effect);
}

bool RPDataHasFormat(const gui::TDataSource& Data, TRPDragDropFormat Format) {
    switch (Format) {
    case rpddRPF:
        return Data.HasFormat(RPClipboardFormatRPF);
    case rpddRTF:
        return Data.HasFormat(RPClipboardFormatRTF);
    case rpddText:
    case rpddUnicodeText:
        return Data.HasText() && Data.FileNames().empty();
    case rpddBitmap:
        return Data.HasFormat(gui::MimeBitmap) || Data.HasImage();
    case rpddMetafile:
        return Data.HasFormat(gui::MimeEnhMetafile) || Data.HasFormat(gui::MimeMetafile);
    case rpddURL:
        return !Data.Addresses().empty();
    case rpddFiles:
        return !Data.FileNames().empty();
    }
    return false;
}

// ---- the target's calls ----

bool TRPDropTarget::HasAcceptableFormat(const gui::TDataSource& Data) const {
    // Relies on the enum running without gaps from rpddRPF to rpddFiles; a format added behind
    // rpddFiles would not be tried.
    for (int f = rpddRPF; f <= rpddFiles; ++f) {
        const auto format = static_cast<TRPDragDropFormat>(f);
        if (View.OleCanAcceptFormat(format) && RPDataHasFormat(Data, format)) return true;
    }
    return false;
}

bool TRPDropTarget::IsMoveWithinView(gui::TShiftState Shift, uint32_t Allowed) const {
    return !Shift.Contains(gui::ssCtrl) && (Allowed & gui::deMove) && View.RPData().IsDragSource();
}

// With copy and move both allowed, a drag of the view's own selection moves, the same drag with
// Ctrl held copies, and data from elsewhere copies.
uint32_t TRPDropTarget::ChooseEffect(gui::TShiftState Shift, uint32_t Allowed) const {
    if (IsMoveWithinView(Shift, Allowed)) return gui::deMove;
    return (Allowed & gui::deCopy) ? gui::deCopy : gui::deLink;
}

uint32_t TRPDropTarget::DragEnter(const gui::TDataSource& Data, gui::TPoint Point,
                                  gui::TShiftState Shift, uint32_t Allowed) {
    Accepting = false;
    uint32_t effect = HasAcceptableFormat(Data) ? ChooseEffect(Shift, Allowed) : gui::deNone;
    // Called even when no format fits, with deNone as the effect; OleDragEnter below is not asked
    // in that case unless this call changes the effect.
    View.DoOleDragEnter(Data, Shift, Allowed, effect, Point);
    if (effect != gui::deNone) {
        Accepting = View.OleDragEnter(Point.X, Point.Y);
        if (!Accepting) effect = gui::deNone;
    }
    return effect;
}

uint32_t TRPDropTarget::DragOver(gui::TPoint Point, gui::TShiftState Shift, uint32_t Allowed) {
    // A refused point does not clear Accepting, so the same drag can be taken again further on.
    if (!Accepting || !View.OleDragOver(Point.X, Point.Y)) return gui::deNone;
    uint32_t effect = ChooseEffect(Shift, Allowed);
    View.DoOleDragOver(Shift, Allowed, effect, Point);
    return effect;
}

void TRPDropTarget::DragLeave() {
    // Only an entry the view accepted is followed by its leave hook.
    if (Accepting) View.OleDragLeave();
    Accepting = false;
}

uint32_t TRPDropTarget::Drop(const gui::TDataSource& Data, gui::TPoint Point,
                             gui::TShiftState Shift, uint32_t Allowed) {
    if (!Accepting) return gui::deNone;
    // Cleared before the view takes the data, so a DragLeave during or after the drop calls no
    // hook.
    Accepting = false;
    uint32_t effect = View.OleDrop(Data, IsMoveWithinView(Shift, Allowed), Allowed, Point, Shift);
    // Keeps the answer within ChooseEffect's rule: if only linking is allowed and the view reports
    // a copy, the source is told deLink.
    if (effect == gui::deCopy && !(Allowed & gui::deCopy)) effect = gui::deLink;
    return effect;
}

// ---- the readers ----

namespace {
// Reads a little-endian number and needs at least four bytes. The casts to uint8_t keep bytes from
// 0x80 up from being sign-extended. The bytes 10 01 00 00 (hex) give 0x110, which is 272.
uint32_t Le32(std::string_view b) {
    return static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8 |
           static_cast<uint8_t>(b[2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}
} // namespace

std::unique_ptr<rtl::TMemoryStream> TRPDropTarget::GetAsStream(const gui::TDataSource& Data,
                                                               std::string_view Mime) {
    if (!Data.HasFormat(Mime)) return nullptr;
    std::string bytes = Data.Bytes(Mime);
    if (Mime == RPClipboardFormatRPF) {
        if (bytes.size() < 4) {
            // Too short to hold a length: the caller gets an empty stream, not null.
            bytes.clear();
        } else {
            // The length comes from another program: more than the block
            // holds is no RPF block.
            const uint64_t length = Le32(bytes);
            // The subtraction cannot wrap, as at least four bytes are present here. A 12-byte
            // block declaring 10 bytes has only 8 behind the length and is refused; a 20-byte
            // block declaring 10 gives those 10, and the rest is dropped.
            if (length > bytes.size() - 4) return nullptr;
            bytes = bytes.substr(4, static_cast<size_t>(length));
        }
    }
    return std::make_unique<rtl::TMemoryStream>(std::move(bytes));
}

std::string TRPDropTarget::GetAsText(const gui::TDataSource& Data, int CodePage) {
    return rtl::UnicodeToAnsi(GetAsUnicodeText(Data), CodePage);
}

std::u16string TRPDropTarget::GetAsUnicodeText(const gui::TDataSource& Data) {
    if (!RPDataHasFormat(Data, rpddUnicodeText)) return {};
    std::u16string text = Data.Text();
    // The text ends at its first zero character, and whatever follows it is dropped.
    if (const size_t zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
    return text;
}

std::unique_ptr<gui::TBitmap> TRPDropTarget::GetAsBitmap(const gui::TDataSource& Data,
                                                         bool TryDIB) {
    if (TryDIB && Data.HasFormat(gui::MimeBitmap)) {
        const std::string file = Data.Bytes(gui::MimeBitmap);
        // The block is a BMP file: its packed bitmap follows the 14-byte
        // file header.
        if (file.starts_with("BM") && file.size() > 14) {
            try {
                std::unique_ptr<gui::TBitmap> bitmap =
                    gui::BitmapOfDib(std::string_view(file).substr(14));
                if (bitmap && !bitmap->Empty()) return bitmap;
            } catch (const std::exception&) {
                // Unusable bits: the platform's picture is tried.
            }
        }
    }
    std::unique_ptr<gui::TBitmap> image = Data.Image();
    // An empty picture counts as none, so callers need to test only for null.
    if (image && image->Empty()) image.reset();
    return image;
}

std::unique_ptr<gui::TMetafile> TRPDropTarget::GetAsMetafile(const gui::TDataSource& Data) {
    // The enhanced form is tried first; one that throws or loads empty passes the turn to the
    // other.
    for (std::string_view mime : {gui::MimeEnhMetafile, gui::MimeMetafile}) {
        if (!Data.HasFormat(mime)) continue;
        try {
            rtl::TMemoryStream stream(Data.Bytes(mime));
            auto metafile = std::make_unique<gui::TMetafile>();
            metafile->LoadFromStream(stream);
            if (!metafile->Empty()) return metafile;
        } catch (const std::exception&) {
            // Not a metafile after all.
        }
    }
    return nullptr;
}

std::vector<std::string> TRPDropTarget::GetFileList(const gui::TDataSource& Data) {
    return Data.FileNames();
}

std::string TRPDropTarget::GetBasePath(const gui::TDataSource& Data, bool& Web) {
    Web = false;
    const std::string html = Data.Bytes(RPClipboardFormatHTML);
    const size_t at = html.find("SourceURL:");
    if (at == std::string::npos) return {};
    // Skips the 10 characters of "SourceURL:".
    std::string path = html.substr(at + 10);
    // The explicit length 3 makes the zero character one of the terminators; a plain literal would
    // end at it. Without a terminator the search gives npos, and the minimum keeps the whole rest.
    path.resize(std::min(path.size(), path.find_first_of(std::string_view("\0\r\n", 3))));
    // Only the path is lowered, so a prefix must be given in lower case.
    const auto startsWith = [&](std::string_view Prefix) {
        if (path.size() < Prefix.size()) return false;
        for (size_t i = 0; i < Prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(path[i])) != Prefix[i]) return false;
        return true;
    };
    if (startsWith("file://")) {
        path.erase(0, 7);
    } else if (startsWith("http://")) {
        path.erase(0, 7);
        Web = true;
    }
    const size_t slash = path.find_last_of("/\\");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    return Web ? "http://" + path : path;
}

} // namespace richtext
