// List markers as plain text, as RTF list text with its list override,
// and as HTML: the marker itself, the ol/ul tags of list and level
// changes, and the style of a list item.
#include "richtext/model/RPMarker.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/RPUni.h"

#include <algorithm>

namespace richtext {

namespace {

const TRPStyle* SheetOf(const TCustomRPData* data) {
    return data ? data->GetRPStyle() : nullptr;
}

// The default font is static because a reference to it is returned and must outlive the call.
const TRPMarkerFont& FontOf(const TRPListLevel& level) {
    static const TRPMarkerFont defaultFont;
    return level.FindFont() ? *level.FindFont() : defaultFont;
}

// The comparison ignores case, so a font stored as "symbol" is still found.
bool FontNamed(const TRPListLevel& level, std::string_view name) {
    return rtl::SameText(FontOf(level).GetName(), name);
}

// Symbol-font bullets as characters every font has.
std::string SymbolToText(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast matters: where char is signed, bytes above 0x7F would be negative and match no
        // case. Bytes without a case are copied unchanged, and one byte may become up to three
        // characters.
        switch (static_cast<uint8_t>(c)) {
        case 0xA7:
        case 0xA8:
        case 0xA9:
        case 0xAA:
        case 0xB7:
        case 0xD7:
        case 0xE0:
            out += '*';
            break;
        case 0xDB:
            out += "<=>";
            break;
        case 0xDC:
            out += "<=";
            break;
        case 0xDE:
            out += "=>";
            break;
        case 0xAB:
            out += "<->";
            break;
        case 0xAC:
            out += "<-";
            break;
        case 0xAE:
            out += "->";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// UTF-16 text in the ANSI code page; what the code page lacks becomes "*".
std::string UnicodeToAnsiWithStars(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // A surrogate pair is converted as one character, since neither half means anything alone.
        // An unpaired half is passed on by itself, so the loop still moves forward.
        const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const size_t n = pair ? 2 : 1;
        const std::u16string_view ch = text.substr(i, n);
        const std::string ansi = rtl::UnicodeToAnsi(ch);
        // A "?" in the result stands for a character the code page lacks, unless the source
        // character was a question mark itself, which is kept.
        out += ansi == "?" && ch != u"?" ? "*" : ansi;
        i += n;
    }
    return out;
}

// The Unicode code point a Wingdings character stands for in HTML.
int32_t WingdingsCodePoint(uint8_t c) {
    // Single characters are looked up first and ranges after the switch. Several characters share
    // one code point, so the mapping cannot be reversed.
    switch (c) {
    case 40:
        return 9742;
    case 69:
        return 9756;
    case 70:
        return 9758;
    case 74:
        return 9786;
    case 82:
        return 9788;
    case 92:
        return 2384;
    case 107:
        return 38;
    case 108:
        return 9679;
    case 109:
    case 161:
    case 162:
    case 163:
    case 166:
        return 9675;
    case 110:
        return 9632;
    case 111:
    case 112:
    case 113:
    case 114:
    case 120:
    case 121:
    case 122:
    case 127:
    case 168:
    case 253:
    case 254:
    case 255:
        return 9633;
    case 115:
    case 116:
    case 119:
        return 9830;
    case 117:
    case 118:
        return 9670;
    case 158:
        return 183;
    case 160:
    case 167:
        return 9642;
    case 164:
    case 165:
        return 9678;
    case 213:
    case 215:
    case 219:
    case 223:
    case 231:
    case 239:
        return 9668;
    case 214:
    case 216:
    case 220:
    case 224:
    case 232:
    case 240:
        return 9658;
    case 217:
    case 221:
    case 225:
    case 233:
    case 241:
        return 9650;
    case 218:
    case 222:
    case 226:
    case 234:
    case 242:
        return 9660;
    case 249:
    case 250:
        return 9643;
    default:
        break;
    }
    // Two runs of numbered signs become plain digits, so their circles are lost: 129 and 140 both
    // give 49, the digit 1.
    if (c >= 128 && c <= 138) return c - 80;
    if (c >= 139 && c <= 149) return c - 91;
    if (c >= 169 && c <= 182) return 9733;
    if (c >= 183 && c <= 194) return 9678;
    // Whatever has no closer match becomes the ordinary bullet, U+2022, so each character of the
    // marker text gives exactly one entity.
    return 8226;
}

} // namespace

// ---- plain text ----

std::string TRPMarkerItemInfo::AsText(int32_t, TCustomRPData* RPData, bool Unicode) {
    const TRPStyle* style = SheetOf(RPData);
    const TRPListLevel* level = style ? GetLevelInfo(*style) : nullptr;
    if (!level) return {};
    std::string text;
    switch (level->ListType) {
    case rplstUnicodeBullet:
        // A Unicode bullet is taken from the list style, not from MarkerText. It returns early
        // because it is already UTF-16; sending it through the one-byte path below would lose what
        // the code page lacks.
        if (Unicode) return RPWideStringToRaw(level->FormatStringW + u" ");
        return UnicodeToAnsiWithStars(level->FormatStringW + u" ");
    case rplstPicture:
    case rplstImageList:
    case rplstImageListCounter:
        // An image has no text form, so an asterisk stands in for it.
        text = "* ";
        break;
    case rplstBullet:
    case rplstDecimal:
    case rplstLowerAlpha:
    case rplstUpperAlpha:
    case rplstLowerRoman:
    case rplstUpperRoman:
        // Only Symbol bullets are replaced. Bytes in another symbol font, such as Wingdings, go
        // out as they are.
        text = (FontNamed(*level, "Symbol") ? SymbolToText(MarkerText) : MarkerText) + " ";
        break;
    default:
        return {};
    }
    // The Unicode form is returned as raw UTF-16 bytes in a std::string, so its length is twice
    // the number of UTF-16 units.
    return Unicode ? RPAnsiToUnicode(rtl::CP_ANSI, text) : text;
}

// ---- RTF ----

namespace {
// List numbers can be negative or exceed what the writer prepared, so the tables are reached only
// through this test.
bool InList(const TRPIntegerList& list, int32_t index) {
    return index >= 0 && index < list.Count();
}
} // namespace

bool TRPMarkerItemInfo::HasOwnRTFOverride(const TRPStyle& RPStyle) const {
    const TRPListLevel* level = GetLevelInfo(RPStyle);
    // Reset matters only where there is a number to restart. Counting image lists are left out
    // because SaveRTF writes them as plain images, without a list override.
    return Reset && level && level->HasNumbering() && level->ListType != rplstImageListCounter;
}

// Counts, per list style, the overrides that restarting markers will need. It uses the same test
// as SaveRTF, and the two must stay in step, or the override numbers written would not match the
// number counted.
void TRPMarkerItemInfo::FillRTFTables(TRPColorList&, TRPIntegerList& ListOverrideCount,
                                      TCustomRPData& RPData) {
    const TRPStyle* style = SheetOf(&RPData);
    if (style && HasOwnRTFOverride(*style) && InList(ListOverrideCount, ListNo))
        ListOverrideCount.SetItem(ListNo, ListOverrideCount.GetItem(ListNo) + 1);
}

void TRPMarkerItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t,
                                const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                                TRPIntegerList& ListOverrideOffsets1,
                                TRPIntegerList& ListOverrideOffsets2, double TwipsPerPixel) {
    const TRPStyle* style = SheetOf(&RPData);
    const TRPListLevel* level = style ? GetLevelInfo(*style) : nullptr;
    if (!level) return;
    switch (level->ListType) {
    case rplstPicture:
        // Picture and image-list markers are written as images in the text and return here, so
        // their paragraphs get no list text and no list reference.
        RPWriteRTFPicture(Stream, level->GetPicture(), 0, nullptr, RPData.GetRTFOptions(), 0,
                          TwipsPerPixel);
        return;
    case rplstImageList:
    case rplstImageListCounter:
        RPWriteRTFImageListImage(Stream, level->GetImageList(), GetListImageIndex(*level),
                                 RPData.GetRTFOptions(), TwipsPerPixel);
        return;
    default:
        break;
    }
    RPStreamWrite(Stream, "{\\listtext\\pard\\plain");
    // The font writer is a hook that may be unset; the list text then simply has no font
    // attributes.
    if (RPWriteRTFFontAttributes)
        RPWriteRTFFontAttributes(Stream, FontOf(*level), ColorList, *style, FontTable);
    // The space ends the last control word. Without it, marker text such as "1." would be read as
    // that word's number.
    RPStreamWrite(Stream, " ");
    if (level->ListType == rplstUnicodeBullet)
        RPWriteRTFUnicodeText(Stream, RPWideStringToRaw(level->FormatStringW), style->DefCodePage,
                              false, RPData.GetRTFOptions().Contains(rprtfDuplicateUnicode));
    else
        RPStreamWrite(Stream, RPEscapeRTF(MarkerText, false, false));
    // A restarting marker has an override of its own, the others share
    // their list's; a list the writer did not prepare takes its base.
    int32_t overrideNo = ListNo + 1;
    if (HasOwnRTFOverride(*style) && InList(ListOverrideOffsets2, ListNo)) {
        // The table holds the last override number given out for the list, so it is raised before
        // it is read: from 4, the first restarting marker gets 5 and the next 6. Each marker must
        // therefore be saved once, in document order.
        ListOverrideOffsets2.SetItem(ListNo, ListOverrideOffsets2.GetItem(ListNo) + 1);
        overrideNo = ListOverrideOffsets2.GetItem(ListNo);
    } else if (InList(ListOverrideOffsets1, ListNo)) {
        overrideNo = ListOverrideOffsets1.GetItem(ListNo);
    }
    // The level shown, which a list of fewer levels has.
    const int32_t shownLevel =
        std::min(Level, style->GetListStyles().GetItem(ListNo)->Levels.Count() - 1);
    // The list reference stands after the closing brace so that it applies to the paragraph, not
    // just to the list text. With list number 2, no prepared tables, level 5 and a list of 3
    // levels, this writes \ls3\ilvl2. The closing space keeps the following text apart from the
    // number.
    RPStreamWrite(Stream, "\\tab}\\ls" + rtl::IntToStr(overrideNo) + "\\ilvl" +
                              rtl::IntToStr(shownLevel) + " ");
}

// ---- HTML ----

std::string TRPMarkerItemInfo::SaveHTMLImage(TCustomRPData& RPData, int32_t ItemNo,
                                             const TRPListLevel& ListLevel, const std::string& Path,
                                             const std::string& ImagesPrefix, int32_t& ImageCounter,
                                             gui::TColor BackColor, TRPSaveOptions SaveOptions,
                                             TRPHTMLBulletInfos& Bullets) const {
    std::string file;
    bool doDefault = true;
    // The view is asked first. Its name counts only if it also clears doDefault; otherwise
    // whatever it put in file is ignored and the engine saves the image.
    RPData.DoHTMLSaveImage(RPData, ItemNo, Path, BackColor, file, doDefault);
    // A name the view gives is made safe for an attribute like the engine's.
    if (!doDefault) return RPPathToHTML(file, SaveOptions, RPData.GetDefaultCodePage());
    if (ListLevel.ListType == rplstPicture)
        return ListLevel.GetPicture()
                   ? RPSaveBulletImageForHTML(nullptr, 0, ListLevel.GetPicture(), Bullets,
                                              SaveOptions, BackColor, ImagesPrefix, ImageCounter,
                                              Path, RPData)
                   : std::string();
    return RPSaveBulletImageForHTML(ListLevel.GetImageList(), GetListImageIndex(ListLevel), nullptr,
                                    Bullets, SaveOptions, BackColor, ImagesPrefix, ImageCounter,
                                    Path, RPData);
}

void TRPMarkerItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                   const std::string& Path, const std::string& ImagesPrefix,
                                   int32_t& ImageCounter, gui::TColor CurrentFileColor,
                                   TRPSaveOptions SaveOptions, bool UseCSS,
                                   TRPHTMLBulletInfos& Bullets) {
    // Without this option the marker writes nothing itself, because the ol/ul tags and the list
    // item then stand for it; writing both would show it twice.
    if (!SaveOptions.Contains(rpsoMarkersAsText)) return;
    const TRPStyle* style = SheetOf(&RPData);
    const TRPListLevel* level = style ? GetLevelInfo(*style) : nullptr;
    if (!level) return;
    switch (level->ListType) {
    case rplstPicture:
    case rplstImageList:
    case rplstImageListCounter: {
        const std::string file =
            SaveHTMLImage(RPData, ItemNo, *level, Path, ImagesPrefix, ImageCounter,
                          CurrentFileColor, SaveOptions, Bullets);
        // No file name means there is no image to show, and an img tag with an empty source would
        // show as broken.
        if (file.empty()) return;
        // Both forms begin and end with a space, so the size and src attributes can be appended
        // without further separators.
        std::string size = SaveOptions.Contains(rpsoNoHypertextImageBorders)
                               ? " border=" + RPHTMLIntAttrValue(0, SaveOptions) + " "
                               : " ";
        // The sizes are the image's unscaled pixels. NoHTMLImageSize lets a single marker leave
        // them out although the option is on.
        if (SaveOptions.Contains(rpsoImageSizes) && !NoHTMLImageSize)
            size += "width=" + RPHTMLIntAttrValue(GetImageWidth(*style), SaveOptions) +
                    " height=" + RPHTMLIntAttrValue(GetImageHeight(*style), SaveOptions) + " ";
        std::string html = "<img" + size + "src=\"" + file + "\"" + RPHTMLTagEnd(SaveOptions) + ">";
        // When the marker does not hang to the left of the text, a span reserves the room up to
        // the first line's text: left indent 24, first indent 30 and marker indent 24 give 30px.
        if (level->ListType != rplstPicture && UseCSS && level->MarkerIndent >= level->LeftIndent)
            html = "<span style=\"width:" +
                   rtl::IntToStr(level->LeftIndent + level->FirstIndent - level->MarkerIndent) +
                   "px\">" + html + "</span>";
        RPStreamWriteLn(Stream, html);
        return;
    }
    case rplstBullet:
    case rplstDecimal:
    case rplstLowerAlpha:
    case rplstUpperAlpha:
    case rplstLowerRoman:
    case rplstUpperRoman:
    case rplstUnicodeBullet:
        break;
    default:
        return;
    }
    const TRPMarkerFont& font = FontOf(*level);
    const bool utf8 = SaveOptions.Contains(rpsoUTF8);
    std::string open, close;
    if (UseCSS) {
        std::string css = RPMarkerFontToCSS(font, true);
        // A font name may hold characters outside ASCII, so the declarations are converted to
        // match a UTF-8 file.
        if (utf8) css = rtl::AnsiToUtf8(css);
        if (level->MarkerIndent >= level->LeftIndent)
            css += " width: " +
                   rtl::IntToStr(level->LeftIndent + level->FirstIndent - level->MarkerIndent) +
                   "px;";
        // The font name comes from the document, so quotes in it must be escaped or they would end
        // the style attribute.
        open = "<span style=\"" + RPEscapeHTMLAttr(css) + "\">";
        close = "</span>";
    } else {
        // Without CSS the font is written as tags relative to text style 0. The closing call gets
        // the same font and base as the opening one, so that the tags pair up.
        const TFontInfo& base = *style->GetTextStyles().GetItem(0);
        open = RPHTMLMarkerFontOpenTags(font, base, true, SaveOptions);
        close = RPHTMLMarkerFontCloseTags(font, base, true);
    }
    std::string text;
    // The order of the tests matters: a Unicode bullet is shown from its own string whatever the
    // font is called, and only then does the font's name decide how the bytes of MarkerText are
    // read.
    if (level->ListType == rplstUnicodeBullet) {
        text = RPUnicodeToHTMLEntities(RPWideStringToRaw(level->FormatStringW), false);
    } else if (FontNamed(*level, "Wingdings")) {
        for (char c : MarkerText)
            text += "&#" + rtl::IntToStr(WingdingsCodePoint(static_cast<uint8_t>(c))) + ";";
    } else if (FontNamed(*level, "Symbol")) {
        // Symbol and Wingdings texts become HTML for the characters they show, so they skip the
        // escaping and the code page conversion of the last branch.
        text = RPSymbolTextToHTML(MarkerText);
    } else {
        // The text comes from the document's list style: markup in it is
        // text, and it is in the font's code page.
        text = RPEscapeHTML(MarkerText, false);
        // Only a UTF-8 file needs converting; otherwise the bytes stay in the code page of the
        // marker font's charset.
        if (utf8)
            text = RPAnsiToUTF8(RPResolveCodePage(RPCharsetToCodePage(font.GetCharset())), text);
    }
    RPStreamWriteLn(Stream, open + text + close);
}

void TRPMarkerItemInfo::SaveHTMLLevelChange(rtl::TStream& Stream, int32_t FromLevel, bool UseCSS,
                                            const TRPStyle& RPStyle, int32_t ToLevel) const {
    // The clamp bounds both loops whatever the levels passed in, and keeps -1 as the place outside
    // the list.
    FromLevel = std::clamp(FromLevel, -1, RPMaxMarkerLevel);
    ToLevel = std::clamp(ToLevel, -1, RPMaxMarkerLevel);
    // Levels are closed from the innermost outward and opened from the outermost inward, so the
    // tags nest. From 2 to 0 closes 2 and 1; from 0 to 2 opens 1 and 2. At most one of the two
    // loops runs, and a level that is not found is skipped in both directions.
    for (int32_t l = FromLevel; l > ToLevel; --l)
        if (const TRPListLevel* level = RPGetListLevel(RPStyle, ListNo, l))
            level->HTMLCloseTag(Stream);
    for (int32_t l = FromLevel + 1; l <= ToLevel; ++l)
        if (const TRPListLevel* level = RPGetListLevel(RPStyle, ListNo, l))
            level->HTMLOpenTag(Stream, UseCSS);
    // The line break is written only when the level changed, so items that follow at the same
    // level add nothing.
    if (FromLevel != ToLevel) RPStreamWriteLn(Stream, "");
}

void TRPMarkerItemInfo::SaveHTMLListSwitch(rtl::TStream& Stream, const TRPMarkerItemInfo* Previous,
                                           bool UseCSS, const TRPStyle& RPStyle) const {
    // Within one list only the difference is written, so the levels both markers share stay open
    // and their numbering goes on.
    if (Previous && Previous->ListNo == ListNo) {
        SaveHTMLLevelChange(Stream, Previous->Level, UseCSS, RPStyle, Level);
        return;
    }
    // The old list is closed by the previous marker, since the tags are looked up by its list
    // number. This has to come before the new list is opened: from list 1 at level 2 to list 3 at
    // level 0, levels 2, 1 and 0 of list 1 are closed, then level 0 of list 3 is opened.
    if (Previous) Previous->SaveHTMLLevelChange(Stream, Previous->Level, UseCSS, RPStyle, -1);
    SaveHTMLLevelChange(Stream, -1, UseCSS, RPStyle, Level);
}

std::string
TRPMarkerItemInfo::GetHTMLListItemCSS(TCustomRPData& RPData, int32_t ItemNo,
                                      TRPHTMLBulletInfos& Bullets, TRPSaveOptions SaveOptions,
                                      const std::string& Path, const std::string& ImagesPrefix,
                                      int32_t& ImageCounter, gui::TColor BackgroundColor) {
    const TRPStyle* style = SheetOf(&RPData);
    const TRPListLevel* level = style ? GetLevelInfo(*style) : nullptr;
    if (!level) return {};
    std::string css;
    // The separator goes before each declaration but the first, so the result has none at its end.
    auto add = [&css](const std::string& part) { css += (css.empty() ? "" : "; ") + part; };
    if (level->ListType == rplstPicture || level->ListType == rplstImageList ||
        level->ListType == rplstImageListCounter) {
        // The name is made safe for the attribute and the quotes around it
        // when the image is saved.
        const std::string file = SaveHTMLImage(RPData, ItemNo, *level, Path, ImagesPrefix,
                                               ImageCounter, BackgroundColor, SaveOptions, Bullets);
        if (!file.empty()) add("list-style-image: url('" + file + "')");
    }
    const TParaInfo& para = *style->GetParaStyles().GetItem(ParaNo);
    // The list item overrides the indents of its paragraph style. A left indent of 0 needs no such
    // line, as there is nothing to cancel.
    if (para.LeftIndent != 0) add("margin-left: 0");
    // With the marker left of the text, the first line keeps the level's first indent; otherwise
    // it moves by the marker's distance from the left indent. Marker 24 and left 48 give the first
    // indent, marker 48 and left 24 give 24.
    const int32_t indent = level->MarkerIndent < level->LeftIndent
                               ? level->FirstIndent
                               : level->MarkerIndent - level->LeftIndent;
    // It is written only where it differs from the paragraph style, which may also mean writing
    // 0px to cancel that style's first indent.
    if (indent != para.FirstIndent) add("text-indent: " + rtl::IntToStr(indent) + "px");
    // The attribute brings its own leading space, so it can be put directly after a tag name, and
    // an empty result leaves the tag unchanged.
    return css.empty() ? std::string() : " style=\"" + css + "\"";
}

} // namespace richtext
