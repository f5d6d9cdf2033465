/*
 * Writes a document as an HTML page whose look comes from CSS, either through numbered classes or,
 * with rpsoInlineCSS, through style attributes on the tags. RPWriteCSSHTML runs a TRPCSSHTMLWriter
 * inside RPWriteHTMLPage, and its Write puts out head, body and end as far as the arguments ask
 * for them. The body is one pass over the items: an item that begins a line closes the open
 * paragraph and starts the next, or writes a line break, and then its content follows. Tags can
 * stay open from one item to the next, so the writer's fields remember what is open, and the
 * closing code relies on them.
 */
#include "richtext/interchange/RPCSSHTMLWriter.h"

#include "richtext/interchange/RPHTMLExport.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include <optional>

namespace richtext {

namespace {

// Ends in a semicolon so that more declarations can follow, and holds no quotes, so it can go into
// a style attribute unescaped.
constexpr std::string_view kPageBreakCSS = "page-break-before: always;";

// The declarations of a ' style="..."' attribute.
std::string Declarations(std::string_view attribute) {
    constexpr std::string_view start = " style=\"";
    // The prefix is 8 characters long. Without this check a text of just that length would make
    // the count below wrap round, as 8 - 8 - 1 is unsigned. For ' style="color:red"', 18
    // characters, the count is 9 and the result is "color:red".
    if (attribute.size() <= start.size() || attribute.substr(0, start.size()) != start) return {};
    return std::string(attribute.substr(start.size(), attribute.size() - start.size() - 1));
}

// The pointers refer to string literals, so a copy owns nothing.
struct BackgroundCSS {
    const char* Repeat;
    const char* Attachment;
    const char* Position; // nil: none
};

BackgroundCSS BackgroundOf(TBackgroundStyle style) {
    switch (style) {
    // No size is written to the CSS, so a stretched picture comes out like a centred one.
    case bsStretched:
    case bsCentered:
        return {"no-repeat", "fixed", "center center"};
    case bsTiled:
        return {"repeat", "fixed", nullptr};
    case bsTiledAndScrolled:
        return {"repeat", "scroll", nullptr};
    case bsTopLeft:
        return {"no-repeat", "fixed", "top left"};
    case bsTopRight:
        return {"no-repeat", "fixed", "top right"};
    case bsBottomLeft:
        return {"no-repeat", "fixed", "bottom left"};
    // Styles not named above also end here.
    default:
        return {"no-repeat", "fixed", "bottom right"};
    }
}

// Made for one page. It refers to the document and may point into itself through currentColor_, so
// it should not be copied.
class TRPCSSHTMLWriter {
public:
    TRPCSSHTMLWriter(TCustomRPData& data, rtl::TStream& stream, const TRPHTMLSaveArgs& args)
        : out_(data, stream, args, true), data_(data), style_(out_.Style), options_(args.Options),
          cpPrefix_(args.CPPrefix.empty() ? "RichPaneCheckpoint" : args.CPPrefix),
          currentColor_(args.CurrentFileColor ? args.CurrentFileColor : &ownColor_) {
        *currentColor_ = args.Color;
    }

    void Write() {
        if (out_.WritesHead()) WriteHead();
        if (out_.WritesBody()) WriteBody();
        if (out_.WritesEnd()) {
            out_.WriteLine("");
            out_.WriteExtra(rp_thms_End);
            out_.WriteLine("</body></html>");
        }
    }

private:
    void WriteHead();
    void WriteStyleElement();
    void WriteBody();
    void CloseParagraph(int32_t itemNo);
    void StartParagraph(int32_t itemNo);
    void WriteText(int32_t itemNo, int32_t styleNo);
    bool InlineCSS() const { return options_.Contains(rpsoInlineCSS); }
    bool NoDefaultCSS() const { return options_.Contains(rpsoNoDefCSSStyle); }
    bool PlainStyle0() const;
    std::string TextClassAttr(int32_t styleNo) const;
    // The class and the style declarations of a paragraph, and the two as
    // attributes with more declarations added (one style attribute).
    struct ParaAttrs {
        // A complete attribute, class name and all, or empty when the paragraph needs no class.
        std::string Class;
        // Bare declarations without 'style=' or quotes, already fit for an attribute, as Joined
        // does not escape them.
        std::string Style;
    };
    ParaAttrs ParaAttributes(int32_t itemNo) const;
    static std::string Joined(const ParaAttrs& attrs, std::string_view moreStyle);
    std::string ParaInlineCSS(int32_t itemNo) const;
    // The style of the next item when it continues this item's line.
    std::optional<int32_t> ContinuingStyle(int32_t itemNo) const;

    // Must stay declared before style_, which is initialised from out_.Style: members are
    // initialised in the order of declaration.
    TRPHTMLExport out_;
    TCustomRPData& data_;
    const TRPStyle& style_;
    const TRPSaveOptions options_;
    const std::string cpPrefix_;
    gui::TColor ownColor_ = gui::clNone;
    // The background behind what is being written: the paragraph's own colour, or else the page's.
    gui::TColor* currentColor_;
    // True for a paragraph written as a p or as a div; list items have their own flag.
    bool paragraphOpen_ = false;
    bool listItemOpen_ = false;
    // 0 none, 1 the block's div, 2 with the alignment div inside it.
    int32_t divs_ = 0;
    // The text style whose span is still open, -1 for none.
    int32_t openSpan_ = -1;
};

// ---- the head ----

void TRPCSSHTMLWriter::WriteHead() {
    if (out_.XHTML()) {
        out_.WriteXMLDeclaration();
        out_.WriteLine("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    } else {
        out_.WriteLine("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        out_.Write("<html>");
    }
    out_.WriteLine("<head><title>" + out_.Title() + "</title>");
    out_.WriteContentTypeMeta();
    out_.WriteLine("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + out_.TagEnd() +
                   ">");
    WriteStyleElement();
    const TRPHTMLSaveArgs& args = out_.Args;
    // With an external sheet the style element leaves out the text and paragraph classes, so that
    // sheet has to define the rpts and rpps names used in the body. Inline CSS uses no such
    // classes and needs no link.
    if (!args.ExternalCSS.empty() && !InlineCSS())
        out_.WriteLine("<link type=\"text/css\" href=\"" + RPEscapeHTMLAttr(args.ExternalCSS) +
                       "\" rel=\"stylesheet\"" + out_.TagEnd() + ">");
    out_.WriteExtra(rp_thms_Head);
    out_.WriteLine("</head>");
    // The tag is written in pieces so that the extra attributes land inside it.
    out_.Write("<body");
    out_.WriteExtra(rp_thms_BodyAttribute);
    out_.WriteLine(">");
    out_.WriteExtra(rp_thms_Body);
}

void TRPCSSHTMLWriter::WriteStyleElement() {
    const TRPHTMLSaveArgs& args = out_.Args;
    out_.Write("<style type=\"text/css\">");
    // In HTML the CSS sits inside a comment, which old browsers without CSS skip. An XML parser
    // would drop the comment with the rules in it, so XHTML gets none.
    if (out_.XHTML())
        out_.WriteLine("");
    else
        out_.WriteLine("<!--");
    // The rules are gathered in memory first, because XHTML needs them escaped as a whole.
    rtl::TMemoryStream css;
    RPStreamWriteLn(css, "body {");
    // The order is that of the CSS shorthand: top, right, bottom, left.
    RPStreamWriteLn(css, "  margin: " + rtl::IntToStr(args.TopMargin) + "px " +
                             rtl::IntToStr(args.RightMargin) + "px " +
                             rtl::IntToStr(args.BottomMargin) + "px " +
                             rtl::IntToStr(args.LeftMargin) + "px;");
    if (args.Color != gui::clNone)
        RPStreamWriteLn(css, "  background-color: " + RPColorToHTML(args.Color, false) + ";");
    // The background's style is read only once there is a location for its picture.
    if (const std::string location = out_.BackgroundLocation(); !location.empty()) {
        const BackgroundCSS background = BackgroundOf(args.Background->Style);
        RPStreamWriteLn(css, "  background-image: url(\"" + location + "\");");
        RPStreamWriteLn(css, std::string("  background-repeat: ") + background.Repeat + ";");
        RPStreamWriteLn(css,
                        std::string("  background-attachment: ") + background.Attachment + ";");
        if (background.Position)
            RPStreamWriteLn(css,
                            std::string("  background-position: ") + background.Position + ";");
    }
    RPStreamWriteLn(css, "}");
    if (args.ExternalCSS.empty() && !InlineCSS()) {
        TRPSaveCSSOptions cssOptions;
        // The body follows the same option: with it, paragraph style 0 gets a class and text style
        // 0 a span.
        if (NoDefaultCSS()) cssOptions.Include(rpcssNoDefaultStyle);
        if (out_.UTF8()) cssOptions.Include(rpcssUTF8);
        if (options_.Contains(rpsoDefault0Style)) cssOptions.Include(rpcssSkipTextStyle0);
        style_.SaveCSS(css, cssOptions);
    }
    // Extra styles come last, so at equal specificity they win over the rules above.
    if (!args.ExtraStyles.empty())
        RPStreamWriteLn(css, out_.InPageEncoding(args.ExtraStyles, style_.DefCodePage));
    // In XML the style element's content is text like any other.
    out_.Write(out_.XHTML() ? RPEscapeHTMLAttr(css.DataString()) : css.DataString());
    if (!out_.XHTML()) out_.Write("-->");
    out_.WriteLine("</style>");
}

// ---- classes and inline styles ----

bool TRPCSSHTMLWriter::PlainStyle0() const {
    // Tells whether text in style 0 can stand without a span. A link style, a background colour or
    // missing default CSS each rule that out.
    const TFontInfos& texts = style_.GetTextStyles();
    return texts.Count() > 0 && !texts.GetItem(0)->Jump &&
           texts.GetItem(0)->BackColor == gui::clNone && !NoDefaultCSS();
}

std::string TRPCSSHTMLWriter::TextClassAttr(int32_t styleNo) const {
    // The result has no leading space, here or in the inline case; the callers put one before it.
    if (!InlineCSS())
        return "class=" + RPHTMLStrAttrValue("rpts" + rtl::IntToStr(styleNo), options_);
    rtl::TMemoryStream css;
    style_.GetTextStyles().GetItem(styleNo)->SaveCSS(css, nullptr, out_.UTF8(), false);
    // Quotes in the CSS, as around a font name, would otherwise end the attribute early.
    return "style=\"" + RPEscapeHTMLAttr(css.DataString()) + "\"";
}

// Gives declarations without the attribute around them. The page break is added before the
// escaping, so the result can go between quotes as it is.
std::string TRPCSSHTMLWriter::ParaInlineCSS(int32_t itemNo) const {
    rtl::TMemoryStream css;
    style_.GetParaStyles()
        .GetItem(data_.GetItemPara(itemNo))
        ->SaveCSS(css, nullptr, false, false, false);
    std::string text = css.DataString();
    if (data_.GetPageBreakBefore(itemNo)) text = RPAppendWithSpace(text, kPageBreakCSS);
    return RPEscapeHTMLAttr(text);
}

TRPCSSHTMLWriter::ParaAttrs TRPCSSHTMLWriter::ParaAttributes(int32_t itemNo) const {
    if (InlineCSS()) return {{}, ParaInlineCSS(itemNo)};
    const int32_t paraNo = data_.GetItemPara(itemNo);
    ParaAttrs attrs;
    // Paragraph style 0 goes without a class while the default CSS is in use. With a page break
    // before it, such a paragraph has a Style and an empty Class.
    if (paraNo > 0 || NoDefaultCSS())
        attrs.Class = "class=" + RPHTMLStrAttrValue("rpps" + rtl::IntToStr(paraNo), options_);
    if (data_.GetPageBreakBefore(itemNo)) attrs.Style = kPageBreakCSS;
    return attrs;
}

std::string TRPCSSHTMLWriter::Joined(const ParaAttrs& attrs, std::string_view moreStyle) {
    // A class of rpps2, a page break and a further "color: red;" become the class followed by
    // style="page-break-before: always; color: red;". If both style parts are empty, the class
    // stands alone.
    const std::string style = RPAppendWithSpace(attrs.Style, moreStyle);
    return style.empty() ? attrs.Class : RPAppendWithSpace(attrs.Class, "style=\"" + style + "\"");
}

// ---- the body ----

void TRPCSSHTMLWriter::CloseParagraph(int32_t itemNo) {
    // Called with the item that starts the next paragraph, or with the item count at the end. When
    // nothing is open, as before the first item, it writes nothing.
    if (listItemOpen_) {
        out_.WriteLine("</li>");
        out_.WriteParaExtra(itemNo, false);
        listItemOpen_ = false;
    } else if (paragraphOpen_) {
        if (divs_ > 0) {
            // The alignment div is the inner one, so it closes first.
            if (divs_ == 2) out_.Write("</div>");
            out_.WriteLine("</div>");
        } else {
            out_.WriteLine("</p>");
        }
        out_.WriteParaExtra(itemNo, false);
    }
    paragraphOpen_ = false;
    divs_ = 0;
}

void TRPCSSHTMLWriter::StartParagraph(int32_t itemNo) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    // The colour is set before anything of the paragraph is written, since the marker's CSS and
    // the items written later are given it.
    const TParaInfo& para = *style_.GetParaStyles().GetItem(item.ParaNo);
    *currentColor_ = para.Background.Color != gui::clNone ? para.Background.Color : out_.Args.Color;
    auto* marker = dynamic_cast<TRPMarkerItemInfo*>(&item);
    // Null for an ordinary item and also for a marker without a level, which is written as a plain
    // paragraph further down.
    const TRPListLevel* level = marker ? marker->GetLevelInfo(style_) : nullptr;
    if (level && options_.Contains(rpsoMarkersAsText)) {
        out_.WriteParaExtra(itemNo, true);
        // In these cases the paragraph has no class to name, so its own CSS is spelled out in the
        // tag, together with the indent of the level.
        if ((item.ParaNo == 0 && !NoDefaultCSS()) || InlineCSS())
            out_.Write("<p style=\"" + ParaInlineCSS(itemNo) + " " + level->GetHTMLIndentCSS() +
                       "\">");
        else
            out_.Write("<p " + Joined(ParaAttributes(itemNo), level->GetHTMLIndentCSS()) + ">");
        paragraphOpen_ = true;
        return;
    }
    if (level) {
        // This call compares the new marker with the previous one, still held in ListMarker, so
        // the assignment below must come after it.
        marker->SaveHTMLListSwitch(out_.Stream, out_.ListMarker, true, style_);
        out_.WriteParaExtra(itemNo, true);
        out_.ListMarker = marker;
        // A numbered item states its counter, so the number does not depend on the browser's own
        // count.
        std::string tag = level->HasNumbering()
                              ? "<li value=" + RPHTMLIntAttrValue(marker->Counter, options_)
                              : std::string("<li");
        // The item's own declarations join the paragraph's in one attribute.
        const std::string itemCSS =
            marker->GetHTMLListItemCSS(data_, itemNo, out_.Bullets(), options_, out_.Args.Path,
                                       out_.Args.ImagesPrefix, out_.ImageCounter(), *currentColor_);
        // The marker's CSS arrives as a whole style attribute and is unwrapped first; a tag may
        // not carry two.
        if (const std::string attrs = Joined(ParaAttributes(itemNo), Declarations(itemCSS));
            !attrs.empty())
            tag += " " + attrs;
        out_.Write(tag + ">");
        listItemOpen_ = true;
        return;
    }
    // A break gets no paragraph around it. paragraphOpen_ stays false, so the next CloseParagraph
    // finds nothing to close.
    if (item.StyleNo == rpsBreak) return;
    out_.CloseLists();
    out_.WriteParaExtra(itemNo, true);
    std::string classAttr = Joined(ParaAttributes(itemNo), {});
    if (marker) {
        out_.Write(classAttr.empty() ? "<p>" : "<p " + classAttr + ">");
        paragraphOpen_ = true;
        return;
    }
    // The space lets the attributes follow the tag name directly; an empty text stays empty,
    // giving a plain "<p>" or "<div>".
    if (!classAttr.empty()) classAttr.insert(classAttr.begin(), ' ');
    // A div is used because a p element cannot hold block content.
    if (item.GetBoolProperty(iqHTMLBlock)) {
        out_.Write("<div" + classAttr + ">");
        divs_ = 1;
        const char* alignment = para.Alignment == rpaRight    ? "right"
                                : para.Alignment == rpaCenter ? "center"
                                                              : nullptr;
        // Left and justified paragraphs have a null alignment and get no second div. divs_ tells
        // CloseParagraph how many to close.
        if (!out_.XHTML() && alignment) {
            out_.Write("<div align=" + RPHTMLStrAttrValue(alignment, options_) + ">");
            divs_ = 2;
        }
    } else {
        out_.Write("<p" + classAttr + ">");
    }
    paragraphOpen_ = true;
}

std::optional<int32_t> TRPCSSHTMLWriter::ContinuingStyle(int32_t itemNo) const {
    // The last item has no successor, and an item that starts a line or follows a line break does
    // not continue this one. Without a style to continue, the span is closed, so it does not reach
    // past a line break or the paragraph's end.
    if (itemNo + 1 >= data_.GetItemCount() || !data_.GetItem(itemNo + 1)->GetContinuesPrevItem())
        return std::nullopt;
    const int32_t styleNo = out_.TextStyleOf(itemNo + 1);
    if (styleNo < 0) return std::nullopt;
    return styleNo;
}

void TRPCSSHTMLWriter::WriteText(int32_t itemNo, int32_t styleNo) {
    TCustomRPItemInfo& item = *data_.GetItem(itemNo);
    const TFontInfo& style = *style_.GetTextStyles().GetItem(styleNo);
    // Nothing is written for such an item, neither tags nor text.
    if (!ShouldFormatStyleInHTML(style)) return;
    const bool hyperlink = out_.IsHyperlink(itemNo);
    std::string link;
    if (hyperlink) {
        // The link tag carries the style itself, so a hyperlink needs no span of its own.
        link = out_.HyperlinkStartTag(itemNo, TextClassAttr(styleNo));
        out_.Write(link);
    } else if (styleNo != openSpan_) {
        // Plain style 0 text is written bare.
        if (styleNo == 0 && PlainStyle0() && !InlineCSS()) {
            openSpan_ = -1;
        } else {
            out_.Write("<span " + TextClassAttr(styleNo) + ">");
            openSpan_ = styleNo;
        }
    }
    // The hint's span lies inside the style's span, so it is closed first below.
    const bool hint = !hyperlink && !item.Hint.empty();
    if (hint)
        out_.Write("<span " +
                   out_.InPageEncoding(RPMakeHintAttr(1, item.Hint), style_.DefCodePage) + ">");
    // An item that is not text can still be given a text style by TextStyleOf; its content is then
    // written by WriteItem within the same span.
    if (item.StyleNo >= 0)
        out_.Write(out_.ItemText(itemNo, styleNo));
    else
        out_.WriteItem(itemNo, *currentColor_);
    if (hint) out_.Write("</span>");
    if (hyperlink) {
        // The start tag can be empty, and then there is nothing to close.
        if (!link.empty()) out_.Write("</a>");
        return;
    }
    if (openSpan_ < 0) return;
    const std::optional<int32_t> next = ContinuingStyle(itemNo);
    // Neighbours in one style share a span: for items in styles 2, 2 and 0 it opens at the first
    // and closes after the second.
    if (next && *next == styleNo && !style.Jump) return;
    out_.Write("</span>");
    openSpan_ = -1;
}

void TRPCSSHTMLWriter::WriteBody() {
    const int32_t count = data_.GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        TCustomRPItemInfo& item = *data_.GetItem(i);
        if (!item.GetContinuesPrevItem()) {
            // When a paragraph or list item is open and a new one follows, CloseParagraph ends the
            // line itself. A line break, or a start with nothing open, needs the newline from
            // here.
            if (!((paragraphOpen_ || listItemOpen_) && !item.GetBR())) out_.WriteLine("");
            if (item.GetBR()) {
                // A line break stays inside the open paragraph, so nothing is closed or started.
                out_.Write("<br" + out_.TagEnd() + ">");
            } else {
                CloseParagraph(i);
                StartParagraph(i);
            }
        }
        // Comes after the paragraph's start tag, so the anchor lies inside the paragraph it marks.
        out_.WriteCheckpointAnchor(item.Checkpoint, cpPrefix_, false);
        const int32_t styleNo = out_.TextStyleOf(i);
        if (styleNo >= 0) {
            WriteText(i, styleNo);
            continue;
        }
        // Without a text style there is no class to pass. An item that is no link gives an empty
        // tag, and the closing tag is then left out too.
        const std::string link = out_.HyperlinkStartTag(i, {});
        out_.Write(link);
        out_.WriteItem(i, *currentColor_);
        if (!link.empty()) out_.Write("</a>");
    }
    // The last paragraph has no following item to close it. It must close before the lists do, as
    // a list item lies inside its list; the checkpoint after the last item and the notes then
    // stand outside both.
    CloseParagraph(count);
    out_.CloseLists();
    out_.WriteCheckpointAnchor(data_.NotAddedCP, cpPrefix_, false);
    out_.WriteNotes();
}

} // namespace

bool RPWriteCSSHTML(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    // The writer uses the stream handed to the callback, not Stream, so RPWriteHTMLPage decides
    // where the page goes first. Its result is returned unchanged.
    return RPWriteHTMLPage(RPData, Stream, Args,
                           [&](rtl::TStream& out) { TRPCSSHTMLWriter(RPData, out, Args).Write(); });
}

} // namespace richtext
