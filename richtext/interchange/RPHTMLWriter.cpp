/*
 * Writes a document as HTML whose formatting is in tags. RPWriteHTML runs the writer through
 * RPWriteHTMLPage, and Write produces head, body and end as the options ask. The body is one pass
 * over the items: each item either continues the line, breaks it, or closes the open paragraph and
 * starts another, and then its anchor, link and content follow. Two flags record which closing tag
 * is due, while the open list is remembered by the TRPHTMLExport member, so closing must come
 * before starting.
 */
#include "richtext/interchange/RPHTMLWriter.h"

#include "richtext/interchange/RPHTMLExport.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

class TRPClassicHTMLWriter {
public:
    TRPClassicHTMLWriter(TCustomRPData& data, rtl::TStream& stream, const TRPHTMLSaveArgs& args)
        : out_(data, stream, args, false), data_(data), style_(out_.Style) {}

    // The end part closes the body and html tags that WriteHead opened, so pages saved in parts
    // must be joined as first, middle, last.
    void Write() {
        if (out_.WritesHead()) WriteHead();
        if (out_.WritesBody()) WriteBody();
        if (out_.WritesEnd()) {
            out_.WriteExtra(rp_thms_End);
            out_.WriteLine("</body></html>");
        }
    }

private:
    void WriteHead();
    void WriteBody();
    void StartParagraph(int32_t itemNo);
    void CloseParagraph(int32_t itemNo);
    std::string ParagraphStartTag(int32_t itemNo) const;
    std::string PageBreakAttr(int32_t itemNo) const;
    void WriteContent(int32_t itemNo);
    // The opening or closing tags of text style 0 around the body.
    std::string Style0Tags(bool opening) const;

    TRPHTMLExport out_;
    TCustomRPData& data_;
    const TRPStyle& style_;
    bool paragraphOpen_ = false;
    bool listItemOpen_ = false;
};

void TRPClassicHTMLWriter::WriteHead() {
    if (out_.XHTML()) out_.WriteXMLDeclaration();
    out_.WriteLine("<html><head><title>" + out_.Title() + "</title>");
    out_.WriteContentTypeMeta();
    out_.WriteExtra(rp_thms_Head);
    out_.WriteLine("</head>");
    // The body tag stays open until the margins are written; everything between, including the
    // view's extra code, has to be attributes.
    out_.Write("<body");
    const TRPSaveOptions options = out_.Options;
    if (out_.Args.Color != gui::clNone)
        out_.Write(" bgcolor=" + RPColorToHTML(out_.Args.Color, true));
    if (const std::string location = out_.BackgroundLocation(); !location.empty()) {
        out_.Write(" background=\"" + location + "\"");
        // Any style other than tiled-and-scrolled keeps the picture fixed while the text scrolls.
        if (out_.Args.Background->Style != bsTiledAndScrolled)
            out_.Write(" bgproperties=" + RPHTMLStrAttrValue("fixed", options));
    }
    out_.WriteExtra(rp_thms_BodyAttribute);
    out_.WriteLine(" leftmargin=" + RPHTMLIntAttrValue(out_.Args.LeftMargin, options) +
                   " topmargin=" + RPHTMLIntAttrValue(out_.Args.TopMargin, options) +
                   " rightmargin=" + RPHTMLIntAttrValue(out_.Args.RightMargin, options) +
                   " bottommargin=" + RPHTMLIntAttrValue(out_.Args.BottomMargin, options) + ">");
    out_.WriteExtra(rp_thms_Body);
}

// Style 0 is formatted on its own here, whereas WriteContent passes True to get tags relative to
// it. Opening and closing must be given the same styles, or the tags will not pair up.
std::string TRPClassicHTMLWriter::Style0Tags(bool opening) const {
    const TFontInfo& style0 = *style_.GetTextStyles().GetItem(0);
    const std::string tags = opening ? RPHTMLFontOpenTags(style0, style0, false, out_.Options)
                                     : RPHTMLFontCloseTags(style0, style0, false);
    return out_.InPageEncoding(tags, 0);
}

// Begins with a blank so that it can follow a tag name or another attribute directly.
std::string TRPClassicHTMLWriter::PageBreakAttr(int32_t itemNo) const {
    return out_.Options.Contains(rpsoForceNonTextCSS) && data_.GetPageBreakBefore(itemNo)
               ? " style=\"page-break-before: always;\""
               : "";
}

std::string TRPClassicHTMLWriter::ParagraphStartTag(int32_t itemNo) const {
    const TParaInfo& para = *style_.GetParaStyles().GetItem(data_.GetItemPara(itemNo));
    std::string tag = "<div";
    // Left alignment has no attribute, being the default, and direction is written only when the
    // paragraph style sets one.
    const char* alignment = para.Alignment == rpaRight     ? "right"
                            : para.Alignment == rpaCenter  ? "center"
                            : para.Alignment == rpaJustify ? "justify"
                                                           : nullptr;
    if (alignment) tag += " align=" + RPHTMLStrAttrValue(alignment, out_.Options);
    if (para.BiDiMode == rpbdLeftToRight) tag += " dir=" + RPHTMLStrAttrValue("LTR", out_.Options);
    if (para.BiDiMode == rpbdRightToLeft) tag += " dir=" + RPHTMLStrAttrValue("RTL", out_.Options);
    return tag + PageBreakAttr(itemNo) + ">";
}

// The item number is that of the paragraph about to start, or the item count after the last one;
// it only serves the view's extra code. At most one of the flags is set, since StartParagraph sets
// one and is called only after this.
void TRPClassicHTMLWriter::CloseParagraph(int32_t itemNo) {
    if (listItemOpen_) {
        out_.WriteLine("</li>");
        out_.WriteParaExtra(itemNo, false);
        listItemOpen_ = false;
    }
    if (paragraphOpen_) {
        out_.WriteLine("</div>");
        out_.WriteParaExtra(itemNo, false);
        paragraphOpen_ = false;
    }
}

// Chooses between a list item, a plain block and nothing. Expects the previous paragraph to be
// closed already.
void TRPClassicHTMLWriter::StartParagraph(int32_t itemNo) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(&item)) {
        const TRPListLevel* level = marker->GetLevelInfo(style_);
        // A marker that is to be text, or that has no list level to take its kind from, starts an
        // ordinary paragraph; WriteContent then writes the marker itself.
        if (out_.Options.Contains(rpsoMarkersAsText) || !level) {
            out_.CloseLists();
            out_.WriteParaExtra(itemNo, true);
            out_.Write(ParagraphStartTag(itemNo));
            paragraphOpen_ = true;
            return;
        }
        // The switch needs the previous marker to know which lists to close or open, so ListMarker
        // may be replaced only afterwards.
        marker->SaveHTMLListSwitch(out_.Stream, out_.ListMarker, false, style_);
        out_.WriteParaExtra(itemNo, true);
        out_.ListMarker = marker;
        listItemOpen_ = true;
        // The number is written out instead of being left to the browser, so a list that resumes
        // at 4 after other text shows 4 and not 1.
        out_.Write(level->HasNumbering()
                       ? "<li value=" + RPHTMLIntAttrValue(marker->Counter, out_.Options) +
                             PageBreakAttr(itemNo) + ">"
                       : "<li" + PageBreakAttr(itemNo) + ">");
        return;
    }
    // A break stands outside any div. Both flags stay False, so the next CloseParagraph writes
    // nothing for it.
    if (item.StyleNo == rpsBreak) return;
    out_.CloseLists();
    out_.WriteParaExtra(itemNo, true);
    out_.Write(ParagraphStartTag(itemNo));
    paragraphOpen_ = true;
}

void TRPClassicHTMLWriter::WriteContent(int32_t itemNo) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    const int32_t styleNo = out_.TextStyleOf(itemNo);
    // Items without a text style, such as pictures, get no font tags or hint span here.
    if (styleNo < 0) {
        out_.WriteItem(itemNo, out_.Args.Color);
        if (item.StyleNo == rpsBreak) out_.WriteLine("");
        return;
    }
    const TFontInfo& style = *style_.GetTextStyles().GetItem(styleNo);
    // For a style that is not to be formatted in HTML the item is left out altogether, text
    // included.
    if (!ShouldFormatStyleInHTML(style)) return;
    const TFontInfo& style0 = *style_.GetTextStyles().GetItem(0);
    // The hint span is only for items that are not hyperlinks.
    const bool hint = !out_.IsHyperlink(itemNo) && !item.Hint.empty();
    if (hint)
        out_.Write("<span " +
                   out_.InPageEncoding(RPMakeHintAttr(1, item.Hint), style_.DefCodePage) + ">");
    // Style 0 needs no tags, as WriteBody has them open around the whole text; other styles write
    // their difference from it. A hinted item in style 2 gives span, font tags, text, closing font
    // tags, closing span.
    if (styleNo != 0)
        out_.Write(out_.InPageEncoding(RPHTMLFontOpenTags(style, style0, true, out_.Options), 0));
    // An item that is not text but has an associated text style is written by itself inside that
    // style's tags.
    if (item.StyleNo >= 0)
        out_.Write(out_.ItemText(itemNo, styleNo));
    else
        out_.WriteItem(itemNo, out_.Args.Color);
    if (styleNo != 0) out_.Write(out_.InPageEncoding(RPHTMLFontCloseTags(style, style0, true), 0));
    if (hint) out_.Write("</span>");
}

void TRPClassicHTMLWriter::WriteBody() {
    // With rpsoDefault0Style the surrounding tags are omitted, and text in style 0 takes the
    // browser's default look.
    const bool wrapStyle0 = !out_.Options.Contains(rpsoDefault0Style);
    if (wrapStyle0) out_.WriteLine(Style0Tags(true));
    const int32_t count = data_.GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        const TCustomRPItemInfo& item = *data_.GetItem(i);
        if (!item.GetContinuesPrevItem()) {
            // A line break inside a paragraph keeps the div or list item open.
            if (item.GetBR()) {
                out_.WriteLine("<br" + out_.TagEnd() + ">");
            } else {
                CloseParagraph(i);
                StartParagraph(i);
            }
        }
        // The checkpoint's anchor is complete before the link opens, because HTML does not allow
        // one anchor inside another.
        out_.WriteCheckpointAnchor(item.Checkpoint, "RichPaneCheckpoint", true);
        const std::string link = out_.HyperlinkStartTag(i, {});
        out_.Write(link);
        WriteContent(i);
        if (!link.empty()) out_.Write("</a>");
    }
    // The last list item has to end before its lists do, and both before the style 0 tags that
    // enclose them.
    CloseParagraph(count);
    out_.CloseLists();
    if (wrapStyle0) out_.WriteLine(Style0Tags(false));
    out_.WriteCheckpointAnchor(data_.NotAddedCP, "RichPaneCheckpoint", false);
    // Notes follow the closing style 0 tags, since each note's document goes through this method
    // and writes its own pair.
    out_.WriteNotes();
}

} // namespace

bool RPWriteHTML(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    // The writer is built inside the callback, after the style sheet has been checked, and writes
    // to the filter rather than to Stream.
    return RPWriteHTMLPage(RPData, Stream, Args, [&](rtl::TStream& out) {
        TRPClassicHTMLWriter(RPData, out, Args).Write();
    });
}

} // namespace richtext
