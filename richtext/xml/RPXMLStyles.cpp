/*
 * Writes a sheet's text, paragraph and list styles as XML tags and reads them back. The writing
 * side leaves out many values that equal a fixed default, and the reading side changes a newly
 * added item only where an attribute names a value, so a default left out here has to equal the
 * item's initial value for a round trip to hold. One set of name tables serves both directions.
 * Reading collects the styles in a temporary sheet first, then replaces or merges the target's
 * collections and fills maps from style numbers in the document to numbers in the target. Text
 * styles are merged before the others, because paragraph and list merging use the text map.
 */
#include "richtext/xml/RPXMLStyles.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/SysUtils.h"

namespace richtext {

namespace {

// Pairs an attribute name with a set member, so one table drives both WriteFlags and ReadFlag.
// Names must be lower case: the readers lower the attribute name before comparing it with the
// table.
template <class E> struct FlagName {
    const char* name;
    E member;
};

// ReadFont tries its flag tables one after another and stops at the first that knows the name, so
// a name must not appear in two of them, nor equal a plain attribute that ReadFont tests earlier.
constexpr FlagName<TRPProtectOption> kProtections[] = {
    {"stylechangeprotect", rpprStyleProtect},
    {"texteditingprotect", rpprModifyProtect},
    {"textdeleteprotect", rpprDeleteProtect},
    {"textconcateprotect", rpprConcateProtect},
    {"styleautoswitchprotect", rpprDoNotAutoSwitch},
    {"parastartprotect", rpprParaStartProtect},
    {"stylesplitprotect", rpprStyleSplitProtect},
    {"sticking", rpprSticking},
    {"sticking2", rpprSticking2},
    {"sticking3", rpprSticking3},
    {"sticktotop", rpprStickToTop},
    {"sticktobottom", rpprStickToBottom},
};
constexpr FlagName<gui::TFontStyle> kFontStyles[] = {
    {"bold", gui::fsBold},
    {"italic", gui::fsItalic},
    {"underline", gui::fsUnderline},
    {"strikeout", gui::fsStrikeOut},
};
constexpr FlagName<TRPFontStyleEx> kFontStylesEx[] = {{"overline", rpfsOverline},
                                                      {"allcaps", rpfsAllCaps}};
constexpr FlagName<TRPTextOption> kTextOptions[] = {{"rtfcode", rpteoRTFCode},
                                                    {"htmlcode", rpteoHTMLCode}};
// The no-wrap option is absent here because it is stored inverted, as wrap="0", and handled by
// hand in WritePara and ReadPara.
constexpr FlagName<TRPParaOption> kParaOptions[] = {
    {"readonly", rppaoReadOnly},
    {"styleprotect", rppaoStyleProtect},
    {"ignoreenter", rppaoDoNotWantReturns},
    {"keeplinestogether", rppaoKeepLinesTogether},
    {"keepwithnext", rppaoKeepWithNext},
};
// Marker fonts share their tag with the level's other attributes, so the style names carry the
// prefix "font" that ReadLevel uses to pick them out.
constexpr FlagName<gui::TFontStyle> kMarkerFontStyles[] = {
    {"fontbold", gui::fsBold},
    {"fontitalic", gui::fsItalic},
    {"fontunderline", gui::fsUnderline},
    {"fontstrikeout", gui::fsStrikeOut},
};

// In this and the next four tables the position is the numeric value of the matching enum: writers
// index with the enum and readers cast the index back. Reordering a table or its enum changes what
// saved documents mean. An empty first entry marks the default value, which is not written.
const char* const kBiDi[] = {"", "ltr", "rtl"};
const char* const kAlign[] = {"", "right", "center", "justify"};
const char* const kBorder[] = {"", "single", "double", "triple", "thickinside", "thickoutside"};
const char* const kTabAlign[] = {"", "right", "center"};
// There is no empty entry here, since the type is always written. Index 0, "bullet", is a real
// result, which is why ReadLevel tests for >= 0 where the other lookups test for > 0.
const char* const kListTypes[] = {"bullet",         "picture",    "imglist",    "decimal",
                                  "loweralpha",     "upperalpha", "lowerroman", "upperroman",
                                  "imglistcounter", "unibullet"};

// Only members in the set produce an attribute. A cleared flag leaves no trace, so "0" is never
// written from these tables, although ReadFlag also handles a value that switches a flag off.
template <class Set, class E, size_t M>
void WriteFlags(TXMLTag& tag, const Set& set, const FlagName<E> (&names)[M]) {
    for (const auto& flag : names)
        if (set.Contains(flag.member)) tag.AddAttr(flag.name, "1");
}

// Sets or clears the member of a flag attribute; False for other names.
template <class Set, class E, size_t M>
bool ReadFlag(std::string_view name, std::string_view value, Set& set,
              const FlagName<E> (&names)[M]) {
    for (const auto& flag : names) {
        if (name != flag.name) continue;
        // A value that is not a valid flag leaves the set as it was, yet the function still
        // answers true: the name has been recognised, and the caller must not try it against
        // further tables.
        if (auto on = RPXMLFlag(value)) *on ? set.Include(flag.member) : set.Exclude(flag.member);
        return true;
    }
    return false;
}

// Finds a value without regard to case, or answers -1. Empty entries are skipped, so an empty
// value never matches the default slot: with kBiDi, "RTL" gives 2 while "" gives -1.
template <size_t N> int32_t IndexOfName(const char* const (&names)[N], std::string_view value) {
    const std::string lower = rtl::LowerCase(value);
    for (size_t i = 0; i < N; ++i)
        if (*names[i] && lower == names[i]) return static_cast<int32_t>(i);
    return -1;
}

// Writes the number unless it equals the omitted value. That value must be what a fresh item
// holds, or the reader will restore something else.
void PutInt(TXMLTag& tag, const char* name, int32_t value, int32_t omitted) {
    if (value != omitted) tag.AddAttr(name, std::to_string(value));
}

void PutColor(TXMLTag& tag, const char* name, gui::TColor value, gui::TColor omitted) {
    if (value != omitted) tag.AddAttr(name, RPXMLColorToText(value));
}

// Reads plain numbers such as style numbers, while ReadLength serves sizes, indents and offsets.
// In both, text that does not convert leaves the target unchanged, so one bad attribute does not
// disturb the rest of the style.
void ReadInt(std::string_view value, int32_t& target) {
    if (auto n = RPXMLTextToInt(value)) target = *n;
}

void ReadLength(std::string_view value, int32_t& target) {
    if (auto n = RPXMLTextToLength(value)) target = *n;
}

void ReadBool(std::string_view value, bool& target) {
    if (auto on = RPXMLFlag(value)) target = *on;
}

// ---- writing ----

void WriteFont(TXMLTag& tag, const TFontInfo& font, bool saveNames) {
    PutColor(tag, "backcolor", font.BackColor, gui::clNone);
    PutInt(tag, "charscale", font.CharScale, 100);
    PutInt(tag, "charspacing", font.CharSpacing, 0);
    // Two cases write nothing: a charset for which there is no name, and the default charset,
    // which is implied by the missing attribute.
    if (const std::string charset = RPXMLCharsetName(font.Charset);
        !charset.empty() && font.Charset != gui::DEFAULT_CHARSET)
        tag.AddAttr("charset", charset);
    PutColor(tag, "color", font.Color, gui::clWindowText);
    if (font.FontName != "Arial") tag.AddAttr("fontname", font.FontName);
    // Hover settings are saved only for a jump style. If the style is not a jump, its hover
    // colours and underline are dropped on saving.
    if (font.Jump) {
        tag.AddAttr("jump", "1");
        PutColor(tag, "hoverbackcolor", font.HoverBackColor, gui::clNone);
        PutColor(tag, "hovercolor", font.HoverColor, gui::clNone);
        if (font.HoverEffects.Contains(rpheUnderline)) tag.AddAttr("hoverunderline", "1");
    }
    // -1 is the omitted value here because 0 is a usable style number and has to be written.
    PutInt(tag, "nextstyleno", font.NextStyleNo, -1);
    WriteFlags(tag, font.Protection, kProtections);
    PutInt(tag, "size", font.Size, 10);
    if (!font.Standard) tag.AddAttr("standard", "0");
    WriteFlags(tag, font.Style, kFontStyles);
    WriteFlags(tag, font.StyleEx, kFontStylesEx);
    if (saveNames && font.StyleName != "Font Style") tag.AddAttr("name", font.StyleName);
    if (font.Unicode) tag.AddAttr("unicode", "1");
    PutInt(tag, "vshift", font.VShift, 0);
    if (font.SubSuperScriptType != rpsssNormal)
        tag.AddAttr("subsuperscripttype",
                    font.SubSuperScriptType == rpsssSubscript ? "sub" : "super");
    // The test keeps index 0, the empty name, from being written as an attribute value.
    if (font.BiDiMode != rpbdUnspecified) tag.AddAttr("bidimode", kBiDi[font.BiDiMode]);
    WriteFlags(tag, font.Options, kTextOptions);
}

// Builds four attribute names from the prefix: "back" gives "backleftoffset", "backrightoffset"
// and so on. ReadRect takes the same names apart, so both must use the same prefixes and side
// names.
void WriteRect(TXMLTag& tag, const char* prefix, const TRPRect& rect) {
    const std::string p(prefix);
    PutInt(tag, (p + "leftoffset").c_str(), rect.Left, 0);
    PutInt(tag, (p + "rightoffset").c_str(), rect.Right, 0);
    PutInt(tag, (p + "topoffset").c_str(), rect.Top, 0);
    PutInt(tag, (p + "bottomoffset").c_str(), rect.Bottom, 0);
}

void WritePara(TXMLTag& tag, const TParaInfo& para, bool saveNames, int32_t codePage) {
    if (para.Alignment != rpaLeft) tag.AddAttr("align", kAlign[para.Alignment]);
    if (para.BiDiMode != rpbdUnspecified) tag.AddAttr("bidimode", kBiDi[para.BiDiMode]);
    WriteRect(tag, "back", para.Background.BorderOffsets);
    PutColor(tag, "backcolor", para.Background.Color, gui::clNone);
    WriteRect(tag, "border", para.Border.BorderOffsets);
    PutColor(tag, "bordercolor", para.Border.Color, gui::clWindowText);
    PutInt(tag, "borderintwidth", para.Border.InternalWidth, 1);
    if (para.Border.Style != rpbNone) tag.AddAttr("borderstyle", kBorder[para.Border.Style]);
    // Border sides count as visible unless stated otherwise, so only hidden ones are written, with
    // "0".
    const TRPBooleanRect& visible = para.Border.VisibleBorders;
    if (!visible.Left) tag.AddAttr("borderleftvisible", "0");
    if (!visible.Right) tag.AddAttr("borderrightvisible", "0");
    if (!visible.Top) tag.AddAttr("bordertopvisible", "0");
    if (!visible.Bottom) tag.AddAttr("borderbottomvisible", "0");
    PutInt(tag, "borderwidth", para.Border.Width, 1);
    PutInt(tag, "firstindent", para.FirstIndent, 0);
    PutInt(tag, "linespacing", para.LineSpacing, 100);
    // Only this one type is written. With any other line spacing type the attribute is missing and
    // the reader keeps the type of the new item.
    if (para.LineSpacingType == rplsSpaceBetween) tag.AddAttr("linespacingtype", "spacebetween");
    PutInt(tag, "leftindent", para.LeftIndent, 0);
    PutInt(tag, "nextparano", para.NextParaNo, -1);
    // The option means "no wrap" but the attribute means "wrap", so a set option becomes "0".
    // ReadPara inverts it again.
    if (para.Options.Contains(rppaoNoWrap)) tag.AddAttr("wrap", "0");
    WriteFlags(tag, para.Options, kParaOptions);
    PutInt(tag, "rightindent", para.RightIndent, 0);
    PutInt(tag, "spaceafter", para.SpaceAfter, 0);
    PutInt(tag, "spacebefore", para.SpaceBefore, 0);
    if (!para.Standard) tag.AddAttr("standard", "0");
    // Tabs become child tags, not attributes, because a paragraph may have several. The position
    // is written even when it is 0, while the alignment and leader appear only when they differ
    // from left and empty.
    for (int32_t i = 0; i < para.Tabs.Count(); ++i) {
        const TRPTabInfo& tab = *para.Tabs.GetItem(i);
        TXMLTag& t = *tag.AddChild("tab", codePage);
        t.AddAttr("position", std::to_string(tab.GetPosition()));
        if (tab.Align != rptaLeft) t.AddAttr("align", kTabAlign[tab.Align]);
        if (!tab.Leader.empty()) t.AddAttr("leader", tab.Leader);
    }
    if (saveNames && para.StyleName != "Paragraph Style") tag.AddAttr("name", para.StyleName);
}

void WriteLevel(TXMLTag& tag, TRPListLevel& level, bool toFiles, const std::string& basePath,
                int32_t codePage) {
    // Written for every level, since the type decides which picture, image list or font data
    // follows and how ReadLevel treats the child tags.
    tag.AddAttr("type", kListTypes[level.ListType]);
    if (!level.FormatString.empty()) tag.AddAttr("formatstr", level.FormatString);
    // The wide string is stored as hexadecimal text of its raw bytes, two for each char16_t, hence
    // the size times 2. ReadLevel joins the pairs with the low byte first.
    if (!level.FormatStringW.empty())
        tag.AddAttr("formatstrw", RPFStringToHex(std::string(
                                      reinterpret_cast<const char*>(level.FormatStringW.data()),
                                      level.FormatStringW.size() * 2)));
    PutInt(tag, "leftindent", level.LeftIndent, 0);
    PutInt(tag, "firstindent", level.FirstIndent, 10);
    PutInt(tag, "markerindent", level.MarkerIndent, 0);
    if (level.MarkerAlignment != rpmaLeft)
        tag.AddAttr("markeralign", level.MarkerAlignment == rpmaRight ? "right" : "center");
    if (!level.Options.Contains(rploContinuous)) tag.AddAttr("continuous", "0");
    if (!level.Options.Contains(rploLevelReset)) tag.AddAttr("levelreset", "0");
    if (level.Options.Contains(rploLegalStyleNumbering)) tag.AddAttr("legalstylenumbering", "1");
    // Saves only the data that the list type uses: a picture, a run of images, or a marker font.
    // Data kept in the level for another type is not written.
    switch (level.ListType) {
    case rplstPicture:
        if (const gui::TGraphic* picture = level.GetPicture()) {
            if (toFiles) {
                tag.AddAttr("imgsource", RPXMLSavePictureFile(*picture, basePath, "marker",
                                                              RPXMLGraphicExtension(*picture)));
            } else {
                // Inline data needs both attributes: ReadLevel makes no graphic from the
                // hexadecimal text unless it also has a class name.
                tag.AddAttr("class", picture->ClassName());
                tag.AddAttr("img", RPFGraphicToHex(*picture));
            }
        }
        break;
    case rplstImageList:
    case rplstImageListCounter:
        // Saving starts at the level's own image, not at the start of the list, and the index
        // itself is not stored. With ImageIndex 2 in a list of 5, images 2, 3 and 4 are written;
        // on loading they become 0, 1 and 2, and ReadLevel sets ImageIndex to 0, which is the same
        // picture. A negative index starts at 0.
        if (level.GetImageList())
            for (int32_t i = std::max(level.ImageIndex, 0); i < level.GetImageList()->Count();
                 ++i) {
                gui::TBitmap bitmap;
                level.GetImageList()->GetBitmap(i, bitmap);
                TXMLTag& img = *tag.AddChild("img", codePage);
                if (toFiles)
                    img.AddAttr("source",
                                RPXMLSavePictureFile(bitmap, basePath, "markeril", "bmp"));
                else
                    img.Value = RPFGraphicToHex(bitmap);
            }
        break;
    default: {
        // A level without a marker font writes no font attributes at all, so the reader does not
        // touch the font of the new level.
        const TRPMarkerFont* font = level.FindFont();
        if (!font) break;
        if (const std::string charset = RPXMLCharsetName(font->GetCharset());
            !charset.empty() && font->GetCharset() != gui::DEFAULT_CHARSET)
            tag.AddAttr("fontcharset", charset);
        PutColor(tag, "fontcolor", font->GetColor(), gui::clWindowText);
        if (font->GetName() != "Arial") tag.AddAttr("fontname", font->GetName());
        PutInt(tag, "fontsize", font->GetSize(), 8);
        WriteFlags(tag, font->GetStyle(), kMarkerFontStyles);
    }
    }
}

// ---- reading ----

void ReadFont(const TXMLTag& tag, TFontInfo& font, bool untrusted) {
    // Attributes are applied in the order they stand in the tag, so when a name is repeated the
    // later value wins. Names that match nothing are passed over without an error.
    for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
        const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
        const std::string name = rtl::LowerCase(attr.Name);
        const std::string& v = attr.Value;
        if (name == "backcolor")
            font.BackColor = RPXMLStrictColor(v);
        else if (name == "charscale")
            ReadLength(v, font.CharScale);
        else if (name == "charspacing")
            ReadLength(v, font.CharSpacing);
        else if (name == "charset") {
            if (auto c = RPXMLCharsetFromName(v)) font.Charset = *c;
        } else if (name == "color")
            font.Color = RPXMLStrictColor(v);
        else if (name == "fontname")
            font.FontName = v;
        else if (name == "jump")
            ReadBool(v, font.Jump);
        else if (name == "hoverbackcolor")
            font.HoverBackColor = RPXMLStrictColor(v);
        else if (name == "hovercolor")
            font.HoverColor = RPXMLStrictColor(v);
        else if (name == "hoverunderline") {
            // The underline is a member of a set, not a bool field, so it is included or excluded
            // here; an invalid flag changes nothing.
            if (auto on = RPXMLFlag(v))
                *on ? font.HoverEffects.Include(rpheUnderline)
                    : font.HoverEffects.Exclude(rpheUnderline);
        } else if (name == "nextstyleno")
            ReadInt(v, font.NextStyleNo);
        else if (name == "size")
            ReadLength(v, font.Size);
        else if (name == "standard")
            ReadBool(v, font.Standard);
        else if (name == "name")
            font.StyleName = v;
        else if (name == "unicode")
            ReadBool(v, font.Unicode);
        else if (name == "vshift")
            ReadLength(v, font.VShift);
        else if (name == "subsuperscripttype") {
            // "normal" is accepted although WriteFont never writes it, so a document can state the
            // default outright. Other unknown words keep the current type.
            const std::string lower = rtl::LowerCase(v);
            if (lower == "sub")
                font.SubSuperScriptType = rpsssSubscript;
            else if (lower == "super")
                font.SubSuperScriptType = rpsssSuperScript;
            else if (lower == "normal")
                font.SubSuperScriptType = rpsssNormal;
        } else if (name == "bidimode") {
            // The flag tests that follow this branch do their work inside the conditions: ReadFlag
            // changes the set and its result ends the chain. The empty body is therefore intended,
            // and the order of the tests matters.
            if (int32_t b = IndexOfName(kBiDi, v); b > 0) font.BiDiMode = TRPBiDiMode(b);
        } else if (ReadFlag(name, v, font.Protection, kProtections) ||
                   ReadFlag(name, v, font.Style, kFontStyles) ||
                   ReadFlag(name, v, font.StyleEx, kFontStylesEx)) {
        } else if (!untrusted) {
            // Raw RTF or HTML code of another user would reach every export.
            ReadFlag(name, v, font.Options, kTextOptions);
        }
    }
}

// Handles a name only if it is the prefix followed by one of four sides. For prefix "back", the
// name "backleftoffset" leaves "leftoffset" and is taken, but "backcolor" leaves "color" and
// answers false, so the caller can go on to its own test for that name. The name must already be
// in lower case.
bool ReadRect(std::string_view name, std::string_view prefix, std::string_view value,
              TRPRect& rect) {
    if (name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view side = name.substr(prefix.size());
    if (side == "leftoffset")
        ReadLength(value, rect.Left);
    else if (side == "rightoffset")
        ReadLength(value, rect.Right);
    else if (side == "topoffset")
        ReadLength(value, rect.Top);
    else if (side == "bottomoffset")
        ReadLength(value, rect.Bottom);
    else
        return false;
    return true;
}

void ReadPara(const TXMLTag& tag, TParaInfo& para) {
    TRPBooleanRect& visible = para.Border.VisibleBorders;
    for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
        const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
        const std::string name = rtl::LowerCase(attr.Name);
        const std::string& v = attr.Value;
        if (name == "align") {
            // "left" needs its own test because its slot in kAlign is empty and IndexOfName skips
            // empty entries. Any other unknown word keeps the current alignment.
            if (int32_t a = IndexOfName(kAlign, v); a > 0)
                para.Alignment = TRPAlignment(a);
            else if (rtl::LowerCase(v) == "left")
                para.Alignment = rpaLeft;
        } else if (name == "bidimode") {
            // ReadRect is called next, before the other back and border attributes are tested.
            // That is harmless to names such as "borderwidth" or "borderleftvisible", because it
            // refuses whatever does not end in one of its offset names.
            if (int32_t b = IndexOfName(kBiDi, v); b > 0) para.BiDiMode = TRPBiDiMode(b);
        } else if (ReadRect(name, "back", v, para.Background.BorderOffsets) ||
                   ReadRect(name, "border", v, para.Border.BorderOffsets)) {
        } else if (name == "backcolor")
            para.Background.Color = RPXMLStrictColor(v);
        else if (name == "bordercolor")
            para.Border.Color = RPXMLStrictColor(v);
        else if (name == "borderintwidth")
            ReadLength(v, para.Border.InternalWidth);
        else if (name == "borderstyle") {
            if (int32_t b = IndexOfName(kBorder, v); b > 0) para.Border.Style = TRPBorderStyle(b);
        } else if (name == "borderleftvisible")
            ReadBool(v, visible.Left);
        else if (name == "borderrightvisible")
            ReadBool(v, visible.Right);
        else if (name == "bordertopvisible")
            ReadBool(v, visible.Top);
        else if (name == "borderbottomvisible")
            ReadBool(v, visible.Bottom);
        else if (name == "borderwidth")
            ReadLength(v, para.Border.Width);
        else if (name == "firstindent")
            ReadLength(v, para.FirstIndent);
        else if (name == "linespacing")
            ReadLength(v, para.LineSpacing);
        else if (name == "linespacingtype") {
            // "%" is accepted as the explicit form of percent spacing, though WritePara leaves
            // that type out.
            const std::string lower = rtl::LowerCase(v);
            if (lower == "%")
                para.LineSpacingType = rplsPercent;
            else if (lower == "spacebetween")
                para.LineSpacingType = rplsSpaceBetween;
        } else if (name == "leftindent")
            ReadLength(v, para.LeftIndent);
        else if (name == "nextparano")
            ReadInt(v, para.NextParaNo);
        else if (name == "wrap") {
            // Inverted on purpose: wrap="1" removes the no-wrap option and wrap="0" adds it.
            if (auto on = RPXMLFlag(v))
                *on ? para.Options.Exclude(rppaoNoWrap) : para.Options.Include(rppaoNoWrap);
        } else if (ReadFlag(name, v, para.Options, kParaOptions)) {
        } else if (name == "rightindent")
            ReadLength(v, para.RightIndent);
        else if (name == "spaceafter")
            ReadLength(v, para.SpaceAfter);
        else if (name == "spacebefore")
            ReadLength(v, para.SpaceBefore);
        else if (name == "standard")
            ReadBool(v, para.Standard);
        else if (name == "name")
            para.StyleName = v;
    }
    for (int32_t i = 0; i < tag.Items.Count(); ++i) {
        const TXMLTag& child = *tag.Items.GetTag(i);
        if (rtl::LowerCase(child.Name) != "tab") continue;
        const TXMLAttr* position = child.Attributes.FindAttr("position");
        // The position is clamped before the search below, so two positions that clamp to the same
        // value count as one tab.
        const int32_t at = RPXMLClampLength(RPXMLStrictInt(position ? position->Value : ""));
        // Keeps one tab for each position, and the first wins: of two tabs at 200, the second is
        // dropped together with its alignment and leader. The check has to come before Add, or an
        // unwanted item would already be in the list.
        if (para.Tabs.Find(at) >= 0) continue;
        TRPTabInfo& tab = *para.Tabs.Add();
        tab.SetPosition(at);
        if (const TXMLAttr* align = child.Attributes.FindAttr("align"))
            if (int32_t a = IndexOfName(kTabAlign, align->Value); a > 0) tab.Align = TRPTabAlign(a);
        if (const TXMLAttr* leader = child.Attributes.FindAttr("leader"))
            tab.Leader = leader->Value;
    }
}

// Reads one level in two passes: attributes first, then the image children if the type calls for
// them. Picture data is gathered during the first pass and applied after it, because the class
// name and the hexadecimal text may come in either order.
void ReadLevel(const TXMLTag& tag, TRPListLevel& level, const TRPXMLFiles& files,
               TRPXMLImageLists& imageLists) {
    std::string className, hex;
    std::unique_ptr<gui::TGraphic> fromFile;
    for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
        const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
        const std::string name = rtl::LowerCase(attr.Name);
        const std::string& v = attr.Value;
        if (name == "type") {
            if (int32_t t = IndexOfName(kListTypes, v); t >= 0) level.ListType = TRPListType(t);
        } else if (name == "formatstr")
            level.FormatString = v;
        else if (name == "formatstrw") {
            const std::string bytes = RPFHexToString(v);
            level.FormatStringW.clear();
            // Joins byte pairs into char16_t units, low byte first: the bytes 41 00 give 0x0041,
            // "A". The casts to uint8_t prevent sign extension of bytes from 0x80 up, which would
            // spoil the high half. An odd last byte is ignored, and an empty value leaves an empty
            // string.
            for (size_t b = 0; b + 1 < bytes.size(); b += 2)
                level.FormatStringW.push_back(static_cast<char16_t>(
                    static_cast<uint8_t>(bytes[b]) | (static_cast<uint8_t>(bytes[b + 1]) << 8)));
        } else if (name == "leftindent")
            ReadLength(v, level.LeftIndent);
        else if (name == "firstindent")
            ReadLength(v, level.FirstIndent);
        else if (name == "markerindent")
            ReadLength(v, level.MarkerIndent);
        else if (name == "markeralign") {
            const std::string lower = rtl::LowerCase(v);
            if (lower == "right")
                level.MarkerAlignment = rpmaRight;
            else if (lower == "center")
                level.MarkerAlignment = rpmaCenter;
            else if (lower == "left")
                level.MarkerAlignment = rpmaLeft;
        } else if (name == "continuous" || name == "levelreset" || name == "legalstylenumbering") {
            const TRPListLevelOption option = name == "continuous"   ? rploContinuous
                                              : name == "levelreset" ? rploLevelReset
                                                                     : rploLegalStyleNumbering;
            if (auto on = RPXMLFlag(v))
                *on ? level.Options.Include(option) : level.Options.Exclude(option);
        } else if (name == "fontcharset") {
            if (auto c = RPXMLCharsetFromName(v)) level.GetFont().SetCharset(*c);
        } else if (name == "fontcolor")
            level.GetFont().SetColor(RPXMLStrictColor(v));
        else if (name == "fontname")
            level.GetFont().SetName(v);
        else if (name == "fontsize") {
            if (auto size = RPXMLTextToLength(v)) level.GetFont().SetSize(*size);
        } else if (name.rfind("font", 0) == 0) {
            // The style set is changed in a copy and set back only if the name was known. The
            // named font attributes are tested above, so this branch sees only the remaining names
            // that begin with "font".
            gui::TFontStyles styles = level.GetFont().GetStyle();
            if (ReadFlag(name, v, styles, kMarkerFontStyles)) level.GetFont().SetStyle(styles);
        } else if (name == "imgsource") {
            // An empty result, as for a file that may not be read, leaves the class name alone, so
            // inline data in the same tag can still supply the picture.
            if ((fromFile = RPXMLReadPictureFile(files, v, {}))) className.clear();
        } else if (name == "img")
            hex = v;
        else if (name == "class")
            className = v;
    }
    // The graphic stays owned by the local unique_ptr and is destroyed when this function returns.
    // Inline data is applied after it and replaces the file's picture if both its parts are
    // present.
    if (fromFile) level.SetPicture(fromFile.get());
    if (!hex.empty() && !className.empty())
        if (auto graphic = RPXMLGraphicFromHex(files, className, hex))
            level.SetPicture(graphic.get());
    // Tested only after all attributes are read, so the place of "type" in the tag does not
    // matter. For other types the image children are ignored.
    if (level.ListType != rplstImageList && level.ListType != rplstImageListCounter) return;
    level.ImageIndex = 0;
    // Detaches whatever list the level has, so that the loop can use a null list as the sign that
    // no image was accepted yet. If no child gives a usable bitmap, the level ends with no image
    // list.
    level.SetImageList(nullptr);
    for (int32_t i = 0; i < tag.Items.Count(); ++i) {
        const TXMLTag& img = *tag.Items.GetTag(i);
        if (rtl::LowerCase(img.Name) != "img") continue;
        const TXMLAttr* source = img.Attributes.FindAttr("source");
        // Data inside the tag takes precedence; the source file is tried only when the tag has no
        // value.
        std::unique_ptr<gui::TBitmap> bitmap =
            !img.Value.empty() ? RPXMLBitmapFromHex(files, img.GetUTF8Value())
                               : RPXMLReadBitmapFile(files, source ? source->Value : "");
        if (!bitmap || bitmap->Empty()) continue; // a picture that cannot be read is skipped
        // The list is created by the first usable bitmap and takes its size. ImageLists owns it
        // and the level holds a plain pointer; growth of the vector moves the unique_ptrs but not
        // the lists, so pointers given to earlier levels stay valid. The vector must outlive the
        // styles that use it.
        if (!level.GetImageList()) {
            imageLists.push_back(std::make_unique<gui::TImageList>());
            level.SetImageList(imageLists.back().get());
            level.GetImageList()->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
        }
        RPXMLAddMasked(*level.GetImageList(), *bitmap);
    }
}

// Fills a map in which each number stands for itself: a count of 3 gives 0, 1, 2, and a count of 0
// an empty map. It is used where the document's style numbers need no translation.
void FillIdentity(TRPIntegerList& map, int32_t count) {
    map.Clear();
    for (int32_t i = 0; i < count; ++i)
        map.Add(i);
}

} // namespace

// Writes the two selection colours without comparing them to defaults, then the text, paragraph
// and list styles in index order. A style's number is not stored: it is the position of its tag
// among those of the same kind, so the order must be kept.
void RPXMLWriteStyles(TXMLTag& StyleElement, const TRPStyle& Style, bool SaveStyleNames,
                      bool SaveImgToFiles, const std::string& BasePath) {
    const int32_t cp = Style.DefCodePage;
    StyleElement.AddAttr("inactiveselcolor", RPXMLColorToText(Style.InactiveSelColor));
    StyleElement.AddAttr("inactiveseltextcolor", RPXMLColorToText(Style.InactiveSelTextColor));
    const TFontInfos& fonts = Style.GetTextStyles();
    for (int32_t i = 0; i < fonts.Count(); ++i)
        WriteFont(*StyleElement.AddChild("font", cp), *fonts.GetItem(i), SaveStyleNames);
    const TParaInfos& paras = Style.GetParaStyles();
    for (int32_t i = 0; i < paras.Count(); ++i)
        WritePara(*StyleElement.AddChild("para", cp), *paras.GetItem(i), SaveStyleNames, cp);
    const TRPListInfos& lists = Style.GetListStyles();
    for (int32_t i = 0; i < lists.Count(); ++i) {
        const TRPListInfo& list = *lists.GetItem(i);
        TXMLTag& tag = *StyleElement.AddChild("list", cp);
        if (!list.Standard) tag.AddAttr("standard", "0");
        // The name is written only on request and only if it differs from the standard one, as for
        // text and paragraph styles.
        if (SaveStyleNames && list.StyleName != "List Style") tag.AddAttr("name", list.StyleName);
        for (int32_t l = 0; l < list.Levels.Count(); ++l)
            WriteLevel(*tag.AddChild("marker", cp), *list.Levels.GetItem(l), SaveImgToFiles,
                       BasePath, cp);
    }
}

// Fills the three maps so that entry n gives the target number for style n of the document;
// whoever reads the items must pass style numbers through them. Files governs picture access for
// the levels, and ImageLists receives the lists made for them.
void RPXMLReadStyles(const TXMLTag* StyleElement, TRPStyle& Style, TStyleLoadingMode Mode,
                     TRPIntegerList& ListMap, TRPIntegerList& ParaMap, TRPIntegerList& TextMap,
                     const TRPXMLFiles& Files, TRPXMLImageLists& ImageLists) {
    // With no styles to take over, the document's numbers are read as numbers in the existing
    // sheet, so the maps cover exactly the styles that Style has now.
    if (Mode == slmIgnore || !StyleElement) {
        FillIdentity(TextMap, Style.GetTextStyles().Count());
        FillIdentity(ParaMap, Style.GetParaStyles().Count());
        FillIdentity(ListMap, Style.GetListStyles().Count());
        return;
    }
    // Set directly in the target, so these colours take effect when merging as well as when
    // replacing. A missing attribute keeps the present colour.
    if (const TXMLAttr* a = StyleElement->Attributes.FindAttr("inactiveselcolor"))
        Style.InactiveSelColor = RPXMLStrictColor(a->Value);
    if (const TXMLAttr* a = StyleElement->Attributes.FindAttr("inactiveseltextcolor"))
        Style.InactiveSelTextColor = RPXMLStrictColor(a->Value);

    TRPStyle loaded;
    TFontInfos& fonts = loaded.GetTextStyles();
    TParaInfos& paras = loaded.GetParaStyles();
    TRPListInfos& lists = loaded.GetListStyles();
    // Emptied so that numbering follows the document alone: the first font tag must become text
    // style 0, whatever a new TRPStyle contains.
    fonts.Clear();
    paras.Clear();
    lists.Clear();
    // The three kinds are counted separately, so their tags may be mixed in any order as long as
    // the order within a kind is right. Tags with other names are skipped and take no number.
    for (int32_t i = 0; i < StyleElement->Items.Count(); ++i) {
        const TXMLTag& child = *StyleElement->Items.GetTag(i);
        const std::string name = rtl::LowerCase(child.Name);
        if (name == "font") {
            ReadFont(child, *fonts.Add(), Files.Untrusted);
        } else if (name == "para") {
            ReadPara(child, *paras.Add());
        } else if (name == "list") {
            TRPListInfo& list = *lists.Add();
            if (const TXMLAttr* a = child.Attributes.FindAttr("standard"))
                ReadBool(a->Value, list.Standard);
            if (const TXMLAttr* a = child.Attributes.FindAttr("name")) list.StyleName = a->Value;
            for (int32_t l = 0; l < child.Items.Count(); ++l)
                if (rtl::LowerCase(child.Items.GetTag(l)->Name) == "marker")
                    ReadLevel(*child.Items.GetTag(l), *list.Levels.Add(), Files, ImageLists);
        }
    }
    switch (Mode) {
    case slmReplace:
        // A sheet without text or paragraph styles cannot show anything.
        if (fonts.Count() == 0) fonts.Add();
        if (paras.Count() == 0) paras.Add();
        Style.SetTextStyles(fonts);
        Style.SetParaStyles(paras);
        Style.SetListStyles(lists);
        // Counted after the fallback styles were added, so a document without font tags still gets
        // a text map with the single entry 0.
        FillIdentity(TextMap, fonts.Count());
        FillIdentity(ParaMap, paras.Count());
        FillIdentity(ListMap, lists.Count());
        break;
    default: {
        // slmMerge gives mode 0 and each remaining mode gives 1; replacing and ignoring were dealt
        // with above.
        const int32_t mergeMode = Mode == slmMerge ? 0 : 1;
        // Must run first: it fills TextMap, which the next two calls take to translate the text
        // style numbers held in paragraph and list styles. In another order they would work with a
        // map not yet filled for this document.
        Style.GetTextStyles().MergeCollection(fonts, mergeMode, TextMap, nullptr);
        Style.GetParaStyles().MergeCollection(paras, mergeMode, ParaMap, &TextMap);
        Style.GetListStyles().MergeCollection(lists, mergeMode, ListMap, &TextMap);
    }
    }
}

} // namespace richtext
