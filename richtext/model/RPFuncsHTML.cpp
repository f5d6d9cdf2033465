// The HTML and XHTML helpers: attribute and text escaping, paths, font sizes
// and character-set names, symbol-font text, URLs and font tags.
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPUni.h"

#include <filesystem>

namespace richtext {

// ---- HTML and XHTML ----

std::string RPHTMLTagEnd(TRPSaveOptions SaveOptions) {
    // Goes just before the closing ">" of an element without content, giving "<br />" in XHTML and
    // "<br>" in HTML.
    return SaveOptions.Contains(rpsoXHTML) ? " /" : "";
}

std::string RPHTMLFlagAttr(std::string_view Name, TRPSaveOptions SaveOptions) {
    std::string name(Name);
    // XHTML does not allow attributes without a value, so nowrap is written as nowrap="nowrap".
    return SaveOptions.Contains(rpsoXHTML) ? name + "=\"" + name + "\"" : name;
}

std::string RPHTMLIntAttrValue(int32_t N, TRPSaveOptions SaveOptions) {
    std::string s = rtl::IntToStr(N);
    return SaveOptions.Contains(rpsoXHTML) ? "\"" + s + "\"" : s;
}

std::string RPHTMLStrAttrValue(std::string_view S, TRPSaveOptions SaveOptions) {
    // A value that already has its quotes is left alone. The length test keeps a lone quote
    // character from counting as both the opening and the closing one. Nothing is escaped here, so
    // that is up to the caller.
    bool quoted = S.size() >= 2 && S.front() == '"' && S.back() == '"';
    if (!SaveOptions.Contains(rpsoXHTML) || quoted) return std::string(S);
    return "\"" + std::string(S) + "\"";
}

std::string RPEscapeHTMLAttr(std::string_view S) {
    return rtl::EscapeMarkup(S);
}

std::string RPMakeHintAttr(int32_t Kind, std::string_view Hint) {
    if (Hint.empty()) return {};
    // Double quotes become apostrophes for every kind, since a double quote would end the title
    // attribute or the field switch.
    std::string hint = RPReplaceCharsInSet(Hint, '\'', "\"");
    switch (Kind) {
    case 1:
        return "title=\"" + RPEscapeHTMLAttr(hint) + "\"";
    case 2:
        // Field instruction text: the writer escapes it for RTF, so only the
        // characters that would end the switch or a group are replaced.
        return "\\o \"" + RPReplaceCharsInSet(hint, '_', "\\{}") + "\"";
    default:
        return hint;
    }
}

std::string RPPathToHTML(std::string_view Path, TRPSaveOptions SaveOptions, int32_t CodePage) {
    // Separators are unified and the text converted to UTF-8 before the loop, because the loop
    // works on the final bytes. Bytes from 0x80 up are copied unencoded.
    std::string path = RPReplaceCharsInSet(Path, '/', "\\");
    if (SaveOptions.Contains(rpsoUTF8)) path = RPAnsiToUTF8(CodePage, path);
    // Characters that end the attribute, start markup or a query or fragment,
    // or are not allowed in URLs at all.
    static const std::string_view kEncoded = " \"<>#%?'`{}|^&";
    // The percent sign is in the set, so Path must be a plain file name and not an already encoded
    // URL: "a b#1.png" becomes "a%20b%231.png", but "a%20b.png" would become "a%2520b.png".
    std::string out;
    for (char c : path) {
        // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and
        // pass the test for control characters.
        auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F || kEncoded.find(c) != std::string_view::npos)
            out += "%" + rtl::IntToHex(b, 2);
        else
            out.push_back(c);
    }
    return out;
}

// Works on the path text alone, without touching the disk, so neither path has to exist and links
// are not resolved.
std::string RPRelativeFileName(const std::string& fileName, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path file(fileName);
    fs::path base = fs::path(folder).lexically_normal();
    // A folder given with a trailing slash has an empty last component, which would upset the
    // comparison of components; parent_path removes it.
    if (base.has_filename() == false) base = base.parent_path();
    if (!file.is_absolute() || base.empty()) return fileName;
    const fs::path relative = file.lexically_normal().lexically_relative(base);
    // An empty result means there is no relative path, such as between different roots, and a
    // leading ".." means the file lies outside the folder. With folder "/out/", "/out/img/a.png"
    // gives "img/a.png", while "/pics/a.png" is returned unchanged.
    if (relative.empty() || *relative.begin() == "..") return fileName;
    // The generic form has forward slashes on every platform, as a URL needs.
    return relative.generic_string();
}

// Maps points to the seven sizes of the HTML font tag. Each bound is inclusive, so 12 gives 3 and
// 13 gives 4.
int32_t RPHTMLFontSize(int32_t Size) {
    if (Size <= 8) return 1;
    if (Size <= 10) return 2;
    if (Size <= 12) return 3;
    if (Size <= 14) return 4;
    if (Size <= 18) return 5;
    if (Size <= 24) return 6;
    return 7;
}

std::string RPEscapeHTML(std::string_view Text, bool IsHTMLCode) {
    if (IsHTMLCode) return std::string(Text);
    // The ampersand has to be replaced first; later it would also hit the entities just written
    // and turn "&lt;" into "&amp;lt;".
    std::string s = RPReplaceOccurrences(Text, "&", "&amp;");
    s = RPReplaceOccurrences(s, ">", "&gt;");
    s = RPReplaceOccurrences(s, "<", "&lt;");
    // HTML collapses runs of spaces. Making the first of each pair non-breaking keeps the width,
    // while the plain second one still lets the line wrap. Double quotes are not escaped, so
    // attribute values need RPEscapeHTMLAttr instead.
    return RPReplaceOccurrences(s, "  ", "&nbsp; ");
}

std::string RPCharsetToHTMLName(gui::TFontCharset Charset) {
    switch (Charset) {
    case 0:
        return "Windows-1252";
    case 128:
        return "shift_jis";
    case 129:
        return "EUC-KR";
    case 130:
        return "CP1361";
    case 134:
        return "gb2312";
    case 136:
        return "big5";
    case 161:
        return "Windows-1253";
    case 162:
        return "Windows-1254";
    case 163:
        return "Windows-1258";
    case 177:
        return "Windows-1255";
    case 178:
        return "Windows-1256";
    case 186:
        return "Windows-1257";
    case 204:
        return "Windows-1251";
    case 222:
        return "Windows-874";
    case 238:
        return "Windows-1250";
    case 255:
        return "ascii";
    // Callers must be ready for an empty name, which means that no HTML name is known for the
    // character set.
    default:
        return {};
    }
}

namespace {

// What each character code of the Symbol font is in HTML: an entity name, a
// numeric reference ("#" and digits), the character itself, or nothing.
const std::array<std::string, 256>& SymbolEntities() {
    // Built once, at the first call, and shared from then on. Codes that are never assigned stay
    // empty and produce no output.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c : {32, 33, 35, 37, 38, 91, 93, 95, 123, 124, 125, 126})
            t[c] = std::string(1, static_cast<char>(c));
        // The degree sign by number: as a byte it would stand for another
        // character, or none, in the page's encoding.
        t[176] = "#176";
        for (int c = 40; c <= 63; ++c)
            t[c] = std::string(1, static_cast<char>(c));
        const char* upper[] = {"Alpha",   "Beta",  "Chi",   "Delta", "Epsilon", "Phi", "Gamma",
                               "Eta",     "Iota",  "#977",  "Kappa", "Lambda",  "Mu",  "Nu",
                               "Omicron", "Pi",    "Theta", "Rho",   "Sigma",   "Tau", "Upsilon",
                               "sigmaf",  "Omega", "Xi",    "Psi",   "Zeta"};
        const char* lower[] = {"alpha",   "beta",  "chi",   "delta", "epsilon", "#981", "gamma",
                               "eta",     "iota",  "phi",   "kappa", "lambda",  "mu",   "nu",
                               "omicron", "pi",    "theta", "rho",   "sigma",   "tau",  "upsilon",
                               "#982",    "omega", "xi",    "psi",   "zeta"};
        // The position in each array is the letter's position in the alphabet, so the entries must
        // keep their order: "Chi" is third because the font shows it for "C".
        for (int i = 0; i < 26; ++i) {
            t[65 + i] = upper[i];
            t[97 + i] = lower[i];
        }
        t[34] = "forall";
        t[36] = "exist";
        t[39] = "?";
        t[64] = "cong";
        t[92] = "there4";
        t[94] = "perp";
        t[96] = "-";
        const char* high[] = {
            "#978",   "prime", "le",   "frasl", "infin",   "fnof",   "clubs", "diams",  "hearts",
            "spades", "harr",  "larr", "uarr",  "rarr",    "darr",   nullptr, "plusmn", "Prime",
            "ge",     "times", "prop", "part",  "#8226",   "divide", "ne",    "equiv",  "asymp",
            "hellip", "|",     "-",    "crarr", "alefsym", "image",  "real",  "weierp", "otimes",
            "oplus",  "empty", "cap",  "cup",   "sup",     "supe",   "nsub",  "sub",    "sube",
            "isin",   "notin", "ang",  "nabla", "reg",     "copy",   "trade", "prod",   "radic",
            "sdot",   "not",   "and",  "or",    "hArr",    "lArr",   "uArr",  "rArr",   "dArr",
            "loz",    "lang",  "reg",  "copy",  "trade",   "sum",    "/",     "|",      "\\",
            "/",      "|",     "\\",   "/",     "{",       "\\",     "|",     "euro",   "rang",
            "int",    "#8992", "|",    "#8993", "\\",      "|",      "/",     "\\",     "|",
            "/",      "\\",    "}",    "/"};
        // The entries cover codes 161 to 254 by position, so adding or removing one shifts all
        // that follow. The nullptr at index 15 keeps the degree sign set above for code 176.
        for (int i = 0; i < 94; ++i)
            if (high[i]) t[161 + i] = high[i];
        return t;
    }();
    return table;
}

void AppendSymbol(std::string& out, unsigned code) {
    // Drops control codes and also keeps the index inside the table, since UTF-16 units can be far
    // larger than 254.
    if (code < 32 || code > 254) return;
    const std::string& entry = SymbolEntities()[code];
    // The length tells the two forms apart: "alpha" becomes "&alpha;" and "#176" becomes "&#176;",
    // while a single character is written as text.
    if (entry.size() > 1)
        out += "&" + entry + ";";
    else if (entry.size() == 1)
        out += RPEscapeHTMLAttr(entry); // "&", "<" and ">" stand for themselves
}

} // namespace

std::string RPSymbolTextToHTML(std::string_view Text) {
    std::string out;
    // The cast to uint8_t matters: a negative char would turn into a huge code and be dropped.
    for (char c : Text)
        AppendSymbol(out, static_cast<uint8_t>(c));
    return out;
}

std::string RPSymbolUnicodeTextToHTML(std::string_view Text) {
    RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
    std::string out;
    // Symbol fonts are often addressed through the private use area from 0xF000, so 0xF061 is read
    // as 0x61, the letter "a", and gives "&alpha;". Lower units are used as they are.
    for (char16_t c : RPRawToWideString(Text))
        AppendSymbol(out, c >= 0xF000 ? c - 0xF000u : c);
    return out;
}

std::string RPDecodeURLEscapes(std::string_view S, bool DecodeLineBreaks) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < S.size(); ++i) {
        // Both digits must exist and be valid; otherwise the percent sign is ordinary text, so
        // "100%" comes through unchanged.
        if (S[i] == '%' && i + 2 < S.size() && hex(S[i + 1]) >= 0 && hex(S[i + 2]) >= 0) {
            int b = hex(S[i + 1]) * 16 + hex(S[i + 2]);
            bool lineBreak = b == 13 || b == 10;
            // An escape that is refused falls through to the plain copy below, which keeps its
            // percent sign and then its digits as written.
            if (b != 0 && (!lineBreak || DecodeLineBreaks)) {
                out.push_back(static_cast<char>(b));
                // Together with the loop's own step this skips all three characters. The decoded
                // byte is not looked at again, so "%2541" gives "%41" and not "A".
                i += 2;
                continue;
            }
        }
        out.push_back(S[i]);
    }
    return out;
}

bool RPIsURL(std::string_view Text) {
    // The hook can only add hyperlinks: when it returns false, the built-in prefixes still decide.
    if (RPCustomURLHook && RPCustomURLHook(Text)) return true;
    std::string lower = rtl::LowerCase(Text);
    for (std::string_view prefix : {"http://", "ftp://", "file://", "gopher://", "mailto:",
                                    "https://", "news:", "telnet:", "wais:", "www.", "ftp."})
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

bool RPIsEmail(std::string_view Text) {
    size_t at = Text.find('@');
    size_t dot = Text.rfind('.');
    return at != std::string_view::npos && dot != std::string_view::npos && dot > at;
}

namespace {

// What the HTML font tags compare of a text style or a marker font.
struct FontTraits {
    int32_t Size;
    gui::TColor Color;
    std::string Face;
    gui::TFontStyles Style;
    TRPSubSuperScriptType Script;
    int32_t VShift;
};

FontTraits TraitsOf(const TCustomRPFontInfo& f) {
    return {f.Size, f.Color, f.FontName, f.Style, f.SubSuperScriptType, f.VShift};
}
// A plain font has no script type or vertical shift, so neutral values are filled in.
FontTraits TraitsOf(const gui::TFont& f) {
    return {f.GetSize(), f.GetColor(), f.GetName(), f.GetStyle(), rpsssNormal, 0};
}

// With relative set, only what differs from base is written; otherwise everything is. An empty
// result means that no font tag is needed, and both OpenTags and CloseTags rely on this.
std::string FontAttributes(const FontTraits& style, const FontTraits& base, bool relative,
                           bool withFace, TRPSaveOptions options) {
    std::string attrs;
    if (!relative || style.Size != base.Size)
        attrs += " size=" + RPHTMLIntAttrValue(RPHTMLFontSize(style.Size), options);
    // RPColorToHTML returns nothing for clNone, which would leave an attribute without a value, so
    // the colour is left out.
    if ((!relative || style.Color != base.Color) && style.Color != gui::clNone)
        attrs += " color=" + RPColorToHTML(style.Color, true);
    if (withFace && (!relative || !rtl::AnsiSameText(style.Face, base.Face)))
        attrs += " face=\"" + RPEscapeHTMLAttr(style.Face) + "\"";
    return attrs;
}

const std::pair<gui::TFontStyle, const char*> kOpenOrder[] = {
    {gui::fsBold, "b"}, {gui::fsItalic, "i"}, {gui::fsUnderline, "u"}, {gui::fsStrikeOut, "s"}};

std::string Tags(gui::TFontStyles flags, bool closing) {
    std::string s;
    if (closing) {
        // Closing runs backwards through kOpenOrder so that the tags nest: "<b><i>" is closed by
        // "</i></b>". The start index 3 is tied to the four entries of that table.
        for (int k = 3; k >= 0; --k)
            if (flags.Contains(kOpenOrder[k].first))
                s += std::string("</") + kOpenOrder[k].second + ">";
    } else {
        for (const auto& [flag, tag] : kOpenOrder)
            if (flags.Contains(flag)) s += std::string("<") + tag + ">";
    }
    return s;
}

// An explicit script type wins; the sign of the vertical shift counts only when the type is
// normal. Null means no tag.
const char* ScriptTag(const FontTraits& style) {
    if (style.Script == rpsssSubscript || (style.Script == rpsssNormal && style.VShift < 0))
        return "sub";
    if (style.Script == rpsssSuperScript || (style.Script == rpsssNormal && style.VShift > 0))
        return "sup";
    return nullptr;
}

std::string OpenTags(const FontTraits& style, const FontTraits& base, bool relative, bool withFace,
                     bool withScript, TRPSaveOptions options) {
    std::string s;
    std::string attrs = FontAttributes(style, base, relative, withFace, options);
    if (!attrs.empty()) s = "<font" + attrs + ">";
    // Relative output assumes the base's tags are already open around the text. With a bold base
    // and an italic style it writes "</b><i>", and CloseTags later writes "</i><b>" to restore the
    // base.
    if (relative)
        s += Tags(base.Style - style.Style, true) + Tags(style.Style - base.Style, false);
    else
        s += Tags(style.Style, false);
    if (const char* tag = withScript ? ScriptTag(style) : nullptr)
        s += std::string("<") + tag + ">";
    return s;
}

// Mirrors OpenTags in reverse order: script, then styles, then font. It recomputes what was opened
// instead of remembering it, so it must get the same style, base and flags as the opening call.
std::string CloseTags(const FontTraits& style, const FontTraits& base, bool relative, bool withFace,
                      bool withScript) {
    std::string s;
    if (const char* tag = withScript ? ScriptTag(style) : nullptr)
        s += std::string("</") + tag + ">";
    if (relative)
        s += Tags(style.Style - base.Style, true) + Tags(base.Style - style.Style, false);
    else
        s += Tags(style.Style, true);
    // The options only affect quoting, never whether an attribute is present, so an empty set is
    // enough to find out if a font tag was opened.
    if (!FontAttributes(style, base, relative, withFace, {}).empty()) s += "</font>";
    return s;
}

} // namespace

std::string RPHTMLFontOpenTags(const TCustomRPFontInfo& Style, const TCustomRPFontInfo& Base,
                               bool Relative, TRPSaveOptions SaveOptions) {
    return OpenTags(TraitsOf(Style), TraitsOf(Base), Relative, true, true, SaveOptions);
}

std::string RPHTMLFontCloseTags(const TCustomRPFontInfo& Style, const TCustomRPFontInfo& Base,
                                bool Relative) {
    return CloseTags(TraitsOf(Style), TraitsOf(Base), Relative, true, true);
}

std::string RPHTMLMarkerFontOpenTags(const gui::TFont& Font, const TCustomRPFontInfo& Base,
                                     bool WithFace, TRPSaveOptions SaveOptions) {
    // Markers are always written relative to Base and without a script tag. WithFace has to match
    // in the closing call, or the font tags may not pair up.
    return OpenTags(TraitsOf(Font), TraitsOf(Base), true, WithFace, false, SaveOptions);
}

std::string RPHTMLMarkerFontCloseTags(const gui::TFont& Font, const TCustomRPFontInfo& Base,
                                      bool WithFace) {
    return CloseTags(TraitsOf(Font), TraitsOf(Base), true, WithFace, false);
}

std::string RPMarkerFontToCSS(const gui::TFont& Font, bool WithFamily) {
    std::string css;
    gui::TFontStyles style = Font.GetStyle();
    if (style.Contains(gui::fsBold)) css = RPAppendWithSpace(css, "font-weight: bold;");
    if (style.Contains(gui::fsItalic)) css = RPAppendWithSpace(css, "font-style: italic;");
    // A size below 1 gives no usable point size, so the font's height in pixels is written
    // instead.
    css = RPAppendWithSpace(css, Font.GetSize() >= 1
                                     ? "font-size: " + rtl::IntToStr(Font.GetSize()) + "pt;"
                                     : "font-size: " + rtl::IntToStr(Font.GetHeight()) + "px;");
    if (WithFamily) {
        const std::string& face = Font.GetName();
        // Symbol fonts are replaced by families with wide Unicode coverage. In other names,
        // apostrophes and backslashes get a backslash in front, so that they cannot end the quoted
        // CSS string: Bob's becomes 'Bob\'s'.
        std::string family = rtl::SameText(face, "Symbol") || rtl::SameText(face, "Wingdings")
                                 ? "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'"
                                 : "'" + RPPrefixCharsInSet(face, '\\', "'\\") + "'";
        css = RPAppendWithSpace(css, "font-family: " + family + ";");
    }
    // Both decorations go into one declaration, because a second text-decoration would override
    // the first.
    std::string decoration;
    if (style.Contains(gui::fsUnderline)) decoration = "underline";
    if (style.Contains(gui::fsStrikeOut))
        decoration = RPAppendWithSpace(decoration, "line-through");
    // The leading space can be fixed here and below, as css already holds at least the font size.
    if (!decoration.empty()) css += " text-decoration: " + decoration + ";";
    return css + " color: " + RPColorToHTML(Font.GetColor(), false) + ";";
}

} // namespace richtext
