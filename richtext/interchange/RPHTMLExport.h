// What the classic HTML writer and the CSS writer share for one document:
// the save options and the head/body/end split, the charset the page
// declares, the title, checkpoint anchors, hyperlink start tags, the text
// of items, items written by themselves, the background picture file and
// the notes appended after the text. Every text that comes from the
// document is escaped for where it goes, and a link is written only to a
// target that cannot run script.
#pragma once

#include "richtext/model/CRPData.h"
#include "richtext/model/RPMarker.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace richtext {

class TRPHTMLExport {
public:
    TRPHTMLExport(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args,
                  bool UseCSS);

    TCustomRPData& Data;
    rtl::TStream& Stream;
    const TRPHTMLSaveArgs& Args;
    const TRPSaveOptions Options;
    const TRPStyle& Style;
    const bool UseCSS;

    bool WritesHead() const;
    bool WritesBody() const;
    bool WritesEnd() const;
    bool XHTML() const { return Options.Contains(rpsoXHTML); }
    bool UTF8() const { return Options.Contains(rpsoUTF8); }
    std::string TagEnd() const { return RPHTMLTagEnd(Options); }
    // Text of the document's code page in the page's encoding.
    std::string InPageEncoding(std::string_view Text, int32_t CodePage) const;

    void Write(std::string_view S) { RPStreamWrite(Stream, S); }
    void WriteLine(std::string_view S) { RPStreamWriteLn(Stream, S); }
    // Extra code of the view for an area; the body attributes get a
    // leading space.
    void WriteExtra(TRPHTMLSaveArea Area);
    // The paragraph extra code at the start or end of the paragraph of an
    // item (ItemNo may be the item count: after the last item).
    void WriteParaExtra(int32_t ItemNo, bool Opening);

    // "UTF-8", the HTML name of text style 0's charset, or for the default
    // charset the name of the document's code page; empty when unknown.
    std::string CharsetName() const;
    void WriteXMLDeclaration();
    void WriteContentTypeMeta();
    // The title escaped as text, in the page's encoding.
    std::string Title() const;

    int32_t& ImageCounter() { return *imageCounter_; }
    TRPHTMLBulletInfos& Bullets() { return *bullets_; }

    // The marker of the last list item, while its lists are open; closing
    // them forgets it.
    TRPMarkerItemInfo* ListMarker = nullptr;
    void CloseLists();

    // The anchor of a checkpoint (nothing without one), after a line end
    // when asked.
    void WriteCheckpointAnchor(const TRPCPInfo* Checkpoint, const std::string& Prefix,
                               bool LineEndBefore);
    // The start tag of an item's hyperlink; empty when the item is none or
    // has neither target nor extra text.
    std::string HyperlinkStartTag(int32_t ItemNo, const std::string& ClassAttr);
    bool IsHyperlink(int32_t ItemNo) const;
    // The style a text item, or an item with an associated text style, is
    // written in; -1 for other items.
    int32_t TextStyleOf(int32_t ItemNo) const;
    // The HTML of a text item's text.
    std::string ItemText(int32_t ItemNo, int32_t StyleNo);
    // An item that is not text: the view's output or the item's own.
    void WriteItem(int32_t ItemNo, gui::TColor CurrentColor);
    // The location of the background picture's file; empty without one.
    std::string BackgroundLocation();
    // Footnotes, then endnotes, after a separator each, through the same
    // writer; only for the top document of a view.
    void WriteNotes();

private:
    void WriteNotesOf(rtl::TPersistentClass NoteClass);

    int32_t ownImageCounter_ = 0;
    TRPHTMLBulletInfos ownBullets_;
    int32_t* imageCounter_;
    TRPHTMLBulletInfos* bullets_;
    int32_t checkpointCount_ = 0;
};

// What both writers do around their work: refuse a document without a
// style sheet, make the bytes of an rpsoXHTML page readable as XML (see
// TRPXMLCharRefFilter), and answer False for an error (what was written
// stays).
bool RPWriteHTMLPage(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args,
                     const std::function<void(rtl::TStream& Out)>& Write);

// The code page a page's text is in: UTF-8 under rpsoUTF8, else that of
// text style 0's charset when HTML names it, else the document's own.
int32_t RPHTMLPageCodePage(const TCustomRPData& RPData, TRPSaveOptions Options);

// The HTML charset name of a code page; empty when it has none.
std::string RPCodePageToHTMLName(int32_t CodePage);

} // namespace richtext
