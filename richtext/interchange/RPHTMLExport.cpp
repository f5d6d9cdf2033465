/*
 * Holds what the two HTML writers share. RPWriteHTMLPage checks for a style sheet, puts a filter
 * in front of the target stream and runs the writer's callback on it. The callback builds a
 * TRPHTMLExport, whose members turn items, links, checkpoints, the background picture and notes
 * into HTML. The open list marker, the checkpoint count, the picture counter and the bullet infos
 * persist between calls, so items have to be written in document order. Notes re-enter the
 * document's save methods with a second set of arguments that points at the same counter and
 * bullets.
 */
#include "richtext/interchange/RPHTMLExport.h"

#include "richtext/interchange/RPLinkTargets.h"
#include "richtext/interchange/RPXMLCharRefs.h"

#include "platform/rtl/CodePage.h"
#include "richtext/model/RPNote.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

// The colour of the rule drawn above the footnotes and above the endnotes, used both as a CSS
// value and as an HTML attribute.
constexpr std::string_view kNoteSeparatorColor = "#c0c0c0";

} // namespace

// The style sheet test has to come first, because RPHTMLPageCodePage and the TRPHTMLExport
// constructor both dereference the style without checking it.
bool RPWriteHTMLPage(TCustomRPData& RPData, rtl::TStream& Stream, const TRPHTMLSaveArgs& Args,
                     const std::function<void(rtl::TStream& Out)>& Write) {
    if (!RPData.GetRPStyle()) return false;
    try {
        TRPXMLCharRefFilter filter(Stream, Args.Options.Contains(rpsoXHTML),
                                   RPHTMLPageCodePage(RPData, Args.Options));
        Write(filter);
        // Flushed inside the try block, so that an error while the last bytes are written also
        // gives False.
        filter.Flush();
        return true;
    } catch (...) {
        return false;
    }
}

// Needs a document with a style sheet holding at least one text style, unless rpsoUTF8 is set,
// which returns before either is looked at.
int32_t RPHTMLPageCodePage(const TCustomRPData& RPData, TRPSaveOptions Options) {
    if (Options.Contains(rpsoUTF8)) return rtl::CP_UTF8;
    const gui::TFontCharset charset = RPData.GetRPStyle()->GetTextStyles().GetItem(0)->Charset;
    if (!RPCharsetToHTMLName(charset).empty()) return RPCharsetToCodePage(charset);
    return RPResolveCodePage(RPData.GetStyleCodePage(0));
}

std::string RPCodePageToHTMLName(int32_t CodePage) {
    if (CodePage == rtl::CP_UTF8) return "UTF-8";
    // The charsets with an HTML name, the ANSI one first.
    static const gui::TFontCharset kCharsets[] = {0,   238, 204, 161, 162, 177, 178, 186,
                                                  163, 222, 128, 129, 130, 134, 136, 255};
    // The first charset that maps to the code page wins, so the order of the table decides the
    // name when several share one.
    for (gui::TFontCharset charset : kCharsets)
        if (RPCharsetToCodePage(charset) == CodePage) return RPCharsetToHTMLName(charset);
    return {};
}

// Args is kept by reference and must outlive this object. A counter or bullet list passed in by
// the caller is used in place of the own one, which lets a note's document go on numbering where
// the main document stopped.
TRPHTMLExport::TRPHTMLExport(TCustomRPData& RPData, rtl::TStream& AStream,
                             const TRPHTMLSaveArgs& AArgs, bool AUseCSS)
    : Data(RPData), Stream(AStream), Args(AArgs), Options(AArgs.Options),
      Style(*RPData.GetRPStyle()), UseCSS(AUseCSS),
      imageCounter_(AArgs.ImageCounter ? AArgs.ImageCounter : &ownImageCounter_),
      bullets_(AArgs.Bullets ? AArgs.Bullets : &ownBullets_) {}

// The three tests split a page into parts that can be saved separately. With none of the options
// set all three are True; with rpsoFirstOnly only the head is written, with rpsoMiddleOnly only
// the body, with rpsoLastOnly only the end.
bool TRPHTMLExport::WritesHead() const {
    return !Options.Contains(rpsoMiddleOnly) && !Options.Contains(rpsoLastOnly);
}

bool TRPHTMLExport::WritesBody() const {
    return !Options.Contains(rpsoFirstOnly) && !Options.Contains(rpsoLastOnly);
}

bool TRPHTMLExport::WritesEnd() const {
    return !Options.Contains(rpsoFirstOnly) && !Options.Contains(rpsoMiddleOnly);
}

// In an 8-bit page the bytes pass through unchanged, whatever CodePage says; the code page matters
// only for UTF-8 output.
std::string TRPHTMLExport::InPageEncoding(std::string_view Text, int32_t CodePage) const {
    return UTF8() ? RPAnsiToUTF8(CodePage, Text) : std::string(Text);
}

void TRPHTMLExport::WriteExtra(TRPHTMLSaveArea Area) {
    const std::string code = Data.DoSaveHTMLExtra(Area, UseCSS);
    if (code.empty()) return;
    Write(Area == rp_thms_BodyAttribute ? " " + code : code);
}

void TRPHTMLExport::WriteParaExtra(int32_t ItemNo, bool Opening) {
    Write(Data.DoSaveParaToHTML(ItemNo, Opening, UseCSS));
}

// ---- the head ----

std::string TRPHTMLExport::CharsetName() const {
    if (UTF8()) return "UTF-8";
    const std::string name = RPCharsetToHTMLName(Style.GetTextStyles().GetItem(0)->Charset);
    // The default charset means the document's code page: say which.
    return name.empty() ? RPCodePageToHTMLName(RPHTMLPageCodePage(Data, Options)) : name;
}

void TRPHTMLExport::WriteXMLDeclaration() {
    Write("<?xml version=\"1.0\"");
    if (const std::string charset = CharsetName(); !charset.empty())
        Write(" encoding=\"" + charset + "\"");
    WriteLine("?>");
}

// Writes nothing when the charset has no HTML name, rather than declaring an empty one.
void TRPHTMLExport::WriteContentTypeMeta() {
    if (const std::string charset = CharsetName(); !charset.empty())
        WriteLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                  "\"" + TagEnd() + ">");
}

std::string TRPHTMLExport::Title() const {
    return RPEscapeHTMLAttr(InPageEncoding(Args.Title, Style.DefCodePage));
}

// ---- shared pieces of the body ----

void TRPHTMLExport::WriteCheckpointAnchor(const TRPCPInfo* Checkpoint, const std::string& Prefix,
                                          bool LineEndBefore) {
    if (!Checkpoint) return;
    if (LineEndBefore) WriteLine("");
    std::string name = Checkpoint->Name;
    // The count goes up for named checkpoints too, so a generated number is the checkpoint's
    // position in the document. With the prefix "RichPaneCheckpoint", the third checkpoint becomes
    // "RichPaneCheckpoint2" even if the first two were written by name.
    if (!Options.Contains(rpsoUseCheckpointsNames) || name.empty())
        name = Prefix + rtl::IntToStr(checkpointCount_);
    WriteLine("<a name=\"" + RPEscapeHTMLAttr(InPageEncoding(name, Style.DefCodePage)) + "\"></a>");
    ++checkpointCount_;
}

// Closes from the level of the last marker down to -1, that is, outside all levels. Forgetting the
// marker makes a second call do nothing and lets the next list start afresh.
void TRPHTMLExport::CloseLists() {
    if (!ListMarker) return;
    ListMarker->SaveHTMLLevelChange(Stream, ListMarker->Level, UseCSS, Style, -1);
    ListMarker = nullptr;
}

bool TRPHTMLExport::IsHyperlink(int32_t ItemNo) const {
    return Data.GetItem(ItemNo)->GetStyleBoolProperty(isqJump, const_cast<TRPStyle&>(Style));
}

// The caller writes the closing tag only if this returns something. A target that fails the link
// check is dropped, but extra attributes from the view still produce an anchor, then without href.
std::string TRPHTMLExport::HyperlinkStartTag(int32_t ItemNo, const std::string& ClassAttr) {
    if (!IsHyperlink(ItemNo)) return {};
    const TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
    std::string target, extras;
    // JumpIndex counts within this document; FirstJumpNo shifts it to the number the view knows
    // the link by.
    Data.DoWriteHyperlink(item.JumpIndex + Data.FirstJumpNo, Data, ItemNo, rpsfHTML, target,
                          extras);
    if (!RPIsSafeLinkTarget(target)) target.clear();
    if (target.empty() && extras.empty()) return {};
    if (!extras.empty()) extras.insert(extras.begin(), ' ');
    const std::string classAttr = ClassAttr.empty() ? ClassAttr : " " + ClassAttr;
    const std::string tag = target.empty() ? "<a" + classAttr + extras + ">"
                                           : "<a" + classAttr + " href=\"" +
                                                 RPEscapeHTMLAttr(target) + "\"" + extras + ">";
    return InPageEncoding(tag, Style.DefCodePage);
}

int32_t TRPHTMLExport::TextStyleOf(int32_t ItemNo) const {
    const TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
    return item.StyleNo >= 0 ? Data.GetEffectiveStyle(item) : item.GetAssociatedTextStyleNo();
}

// The view is asked first, and its output replaces the item's text. Otherwise the text takes one
// of several routes, depending on whether it is stored as Unicode, whether the page is UTF-8 and
// whether the font is Symbol.
std::string TRPHTMLExport::ItemText(int32_t ItemNo, int32_t StyleNo) {
    TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
    std::string output;
    if (Data.DoSaveItemToFile(Args.Path, Data, ItemNo, rpsfHTML, UTF8(), output))
        return UTF8() ? RPUnicodeToHTML(output, true) : output;
    const std::string& text = Data.GetRawItemText(ItemNo);
    // An empty item that is alone in its paragraph becomes a line break, since browsers give an
    // empty block no height and the blank line would vanish.
    if (text.empty() && Data.StartsNewLine(ItemNo) &&
        (ItemNo + 1 == Data.GetItemCount() || Data.IsParaStart(ItemNo + 1)))
        return "<br" + TagEnd() + ">";
    const TFontInfo& style = *Style.GetTextStyles().GetItem(StyleNo);
    // Text in a style marked as HTML code is passed on with the raw flag, as it already holds
    // markup.
    const bool raw = style.Options.Contains(rpteoHTMLCode);
    const bool symbol = UseCSS && rtl::SameText(style.FontName, "Symbol");
    if (RPIsUnicodeText(item.ItemOptions)) {
        if (symbol) return RPSymbolUnicodeTextToHTML(text);
        // An 8-bit page cannot hold every Unicode character, so there the text is written with
        // entities.
        return UTF8() ? RPUnicodeToHTML(text, raw) : RPUnicodeToHTMLEntities(text, raw);
    }
    if (symbol) return RPSymbolTextToHTML(text);
    return InPageEncoding(RPEscapeHTML(text, raw), Data.GetStyleCodePage(StyleNo));
}

void TRPHTMLExport::WriteItem(int32_t ItemNo, gui::TColor CurrentColor) {
    TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
    std::string output;
    if (Data.DoSaveItemToFile(Args.Path, Data, ItemNo, rpsfHTML, UTF8(), output)) {
        Write(UTF8() ? RPUnicodeToHTML(output, true) : output);
        return;
    }
    item.SaveToHTML(Stream, Data, ItemNo, Args.Path, Args.ImagesPrefix, ImageCounter(),
                    CurrentColor, Options, UseCSS, Bullets());
}

// Saves the picture as a file and may advance the picture counter, so it should be called once for
// a page.
std::string TRPHTMLExport::BackgroundLocation() {
    const TRPBackground* background = Args.Background;
    if (!background || background->Style == bsNoBitmap || !background->GetImage() ||
        background->GetImage()->Empty())
        return {};
    std::string location;
    bool doDefault = true;
    // The item number -1 stands for the background, which belongs to no item. The view can store
    // the picture itself and clear doDefault; if it leaves the flag set, whatever it put in
    // location is replaced by the default file's.
    Data.DoHTMLSaveImage(Data, -1, Args.Path, Args.Color, location, doDefault);
    if (doDefault)
        location =
            Data.SaveImage(rpsfHTML, Args.Path, *background->GetImage(), Args.Color,
                           Args.ImagesPrefix, ImageCounter(), Options.Contains(rpsoOverrideImages));
    return location.empty() ? location : RPPathToHTML(location, Options, Style.DefCodePage);
}

// ---- notes ----

void TRPHTMLExport::WriteNotes() {
    // Notes are documents written by the same writers, so each of them arrives here as well;
    // stopping at anything but the root keeps them from writing the whole list again.
    if (Data.GetRealRootData() != &Data) return;
    WriteNotesOf(TRPFootnoteItemInfo::StaticClass());
    WriteNotesOf(TRPEndnoteItemInfo::StaticClass());
}

// Writes nothing, not even the separator, when the document has no note of this class.
void TRPHTMLExport::WriteNotesOf(rtl::TPersistentClass NoteClass) {
    TCustomRPNoteItemInfo* note = RPGetNextNote(Data, nullptr, NoteClass);
    if (!note) return;
    const std::string color = UseCSS || Options.Contains(rpsoForceNonTextCSS)
                                  ? "style= \"color : " + std::string(kNoteSeparatorColor) + "\""
                                  : "color=\"" + std::string(kNoteSeparatorColor) + "\"";
    WriteLine("<hr " + RPHTMLFlagAttr("noshade", Options) + " " + color +
              " width=\"30%\" align=\"left\" size=\"2\" " + TagEnd() + ">");
    TRPHTMLSaveArgs args;
    args.Path = Args.Path;
    args.ImagesPrefix = Args.ImagesPrefix;
    args.Options = Options;
    // A note goes inside the page already begun, so only its body is wanted. The other two options
    // have to be removed, because either of them would turn WritesBody off.
    args.Options.Include(rpsoMiddleOnly);
    args.Options.Exclude(rpsoFirstOnly);
    args.Options.Exclude(rpsoLastOnly);
    args.Color = Args.Color;
    args.CPPrefix = Args.CPPrefix;
    // Sharing the counter keeps the pictures in notes from starting again at the numbers the main
    // text has used.
    args.ImageCounter = &ImageCounter();
    args.Bullets = &Bullets();
    args.CurrentFileColor = Args.CurrentFileColor;
    for (; note; note = RPGetNextNote(Data, note, NoteClass)) {
        // The anchor comes before the note's content, so that a link to the note's name lands at
        // its beginning.
        Write("<a name=\"" + RPEscapeHTMLAttr(note->GetHTMLAnchorName()) + "\"></a>");
        if (UseCSS)
            note->NoteData->SaveCSSHTMLToStream(Stream, args);
        else
            note->NoteData->SaveHTMLToStream(Stream, args);
    }
}

} // namespace richtext
