// A view as the target of drops: the formats an editor tells apart, the
// effects the drop protocol numbers, the view's answers to a drag over it
// (enter, over, leave, drop, through the view's hooks), and the readers
// that turn dropped or pasted data into streams, text, pictures and file
// lists, each checking what another program handed over.
#pragma once

#include "platform/gui/DataTransfer.h"
#include "platform/gui/Input.h"
#include "platform/gui/Types.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Streams.h"

#include <memory>
#include <string>
#include <vector>

namespace gui {
class TBitmap;
class TMetafile;
} // namespace gui

namespace richtext {

class TCustomRichPane;

enum TRPDragDropFormat {
    rpddRPF,
    rpddRTF,
    rpddText,
    rpddUnicodeText,
    rpddBitmap,
    rpddMetafile,
    rpddURL,
    rpddFiles
};
using TRPDragDropFormats = rtl::TSet<TRPDragDropFormat, 8>;

enum TRPOleDropEffect { rpdeNone, rpdeCopy, rpdeMove, rpdeLink };
using TRPOleDropEffects = rtl::TSet<TRPOleDropEffect, 8>;
// The protocol's effect bits (gui::TDropEffect) as a set and back.
TRPOleDropEffects RPDropEffectsOf(uint32_t Effects);
TRPOleDropEffect RPDropEffectOf(uint32_t Effect);
uint32_t RPDropEffectValue(TRPOleDropEffect Effect);

// Whether the data offers the format. The text of a list of files is no
// text: the files are what it carries.
bool RPDataHasFormat(const gui::TDataSource& Data, TRPDragDropFormat Format);

class TRPDropTarget {
public:
    explicit TRPDropTarget(TCustomRichPane& View) : View(View) {}

    TCustomRichPane& View;
    // The view's answer when the drag entered.
    bool Accepting = false;

    // The four calls of a drag over the view (client points); each answers
    // the effect taken.
    uint32_t DragEnter(const gui::TDataSource& Data, gui::TPoint Point, gui::TShiftState Shift,
                       uint32_t Allowed);
    uint32_t DragOver(gui::TPoint Point, gui::TShiftState Shift, uint32_t Allowed);
    void DragLeave();
    uint32_t Drop(const gui::TDataSource& Data, gui::TPoint Point, gui::TShiftState Shift,
                  uint32_t Allowed);

    bool HasAcceptableFormat(const gui::TDataSource& Data) const;
    uint32_t ChooseEffect(gui::TShiftState Shift, uint32_t Allowed) const;
    // A drag of the view's own selection, without Ctrl, moving allowed.
    bool IsMoveWithinView(gui::TShiftState Shift, uint32_t Allowed) const;

    // ---- the readers (a format that cannot be had gives nothing) ----
    // The bytes of a format as a stream at 0. An RPF block gives the RPF
    // behind its length; a length beyond the block refuses it (null).
    static std::unique_ptr<rtl::TMemoryStream> GetAsStream(const gui::TDataSource& Data,
                                                           std::string_view Mime);
    // Plain text in the code page, and as UTF-16; empty when there is none.
    static std::string GetAsText(const gui::TDataSource& Data, int CodePage);
    static std::u16string GetAsUnicodeText(const gui::TDataSource& Data);
    // A BMP (its header, colour table and rows checked against the block)
    // first when TryDIB, else or then the picture of any image format.
    static std::unique_ptr<gui::TBitmap> GetAsBitmap(const gui::TDataSource& Data, bool TryDIB);
    static std::unique_ptr<gui::TMetafile> GetAsMetafile(const gui::TDataSource& Data);
    static std::vector<std::string> GetFileList(const gui::TDataSource& Data);
    // The folder of the page the HTML form of the data came from (its
    // "SourceURL:" line): a local folder, or an http address when Web.
    static std::string GetBasePath(const gui::TDataSource& Data, bool& Web);
};

} // namespace richtext
