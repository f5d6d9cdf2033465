#include "RPFuncs.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include <array>
#include <filesystem>

namespace richtext {

int32_t RPScreenPPIOverride = 0;
std::function<bool(std::string_view)> RPCustomURLHook;
bool RPUseHalftoneDrawing = false;
std::function<std::unique_ptr<gui::TGraphic>(rtl::TPersistentClass)> RPGraphicFactory =
    [](rtl::TPersistentClass c) -> std::unique_ptr<gui::TGraphic> {
    std::unique_ptr<rtl::TPersistent> object = rtl::CreateObject(c);
    if (!dynamic_cast<gui::TGraphic*>(object.get())) return nullptr;
    return std::unique_ptr<gui::TGraphic>(static_cast<gui::TGraphic*>(object.release()));
};
std::function<void(gui::TGraphic&)> RPAfterGraphicLoaded = [](gui::TGraphic&) {};

std::unique_ptr<gui::TGraphic> RPCreateGraphic(rtl::TPersistentClass GraphicClass) {
    return RPGraphicFactory(GraphicClass);
}

// ---- tags and text ----

TRPTag RPCopyTag(const TRPTag& Tag, bool TagsAreText) {
    TRPTag copy;
    if (TagsAreText)
        copy.Text = Tag.Text;
    else
        copy.Number = Tag.Number;
    return copy;
}

bool RPAreTagsEqual(const TRPTag& Tag1, const TRPTag& Tag2, bool TagsAreText) {
    return TagsAreText ? Tag1.Text == Tag2.Text : Tag1.Number == Tag2.Number;
}

std::string RPReplaceTabs(std::string_view S, int32_t Count) {
    return RPReplaceOccurrences(S, "\t", std::string(static_cast<size_t>(std::max(Count, 0)), ' '));
}

std::string RPReplaceUnicodeTabs(std::string_view S, int32_t Count) {
    std::string result;
    for (size_t i = 0; i + 1 < S.size(); i += 2) {
        if (S[i] == '\t' && S[i + 1] == 0) {
            for (int32_t k = 0; k < Count; ++k)
                result += std::string(" \0", 2);
        } else {
            result.append(S.substr(i, 2));
        }
    }
    return result;
}

int32_t RPPosInBuffer(const char* Buffer, char Ch, int32_t Length) {
    for (int32_t i = 0; Buffer && i < Length; ++i)
        if (Buffer[i] == Ch) return i + 1;
    return 0;
}

std::string RPReplaceOccurrences(std::string_view S, std::string_view Old, std::string_view New) {
    if (Old.empty()) return std::string(S);
    std::string result;
    size_t from = 0;
    for (size_t at; (at = S.find(Old, from)) != std::string_view::npos; from = at + Old.size()) {
        result.append(S.substr(from, at - from));
        result.append(New);
    }
    result.append(S.substr(from));
    return result;
}

std::string RPReplaceRepeatedly(std::string_view S, std::string_view Old, std::string_view New) {
    // Repeating ends only while every replacement shortens the text; otherwise
    // a replacement can rebuild Old ("aab", "ab" -> "bbaa") and never stop, so
    // a single pass is all that is safe.
    if (Old.empty() || New.size() >= Old.size()) return RPReplaceOccurrences(S, Old, New);
    std::string result(S);
    for (size_t at; (at = result.find(Old)) != std::string::npos;)
        result.replace(at, Old.size(), New);
    return result;
}

std::string RPAppendWithSeparator(std::string_view S, std::string_view Add,
                                  std::string_view Separator) {
    if (S.empty()) return std::string(Add);
    if (Add.empty()) return std::string(S);
    return std::string(S) + std::string(Separator) + std::string(Add);
}

std::string RPAppendWithSpace(std::string_view S, std::string_view Add) {
    return RPAppendWithSeparator(S, Add, " ");
}

std::string RPReplaceCharsInSet(std::string_view S, char Ch, std::string_view Set) {
    std::string result(S);
    for (char& c : result)
        if (Set.find(c) != std::string_view::npos) c = Ch;
    return result;
}

std::string RPPrefixCharsInSet(std::string_view S, char Ch, std::string_view Set) {
    std::string result;
    for (char c : S) {
        if (Set.find(c) != std::string_view::npos) result.push_back(Ch);
        result.push_back(c);
    }
    return result;
}

int32_t RPSign(int32_t N) {
    return (N > 0) - (N < 0);
}

bool RPPointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height) {
    return X >= Left && static_cast<int64_t>(X) < static_cast<int64_t>(Left) + Width && Y >= Top &&
           static_cast<int64_t>(Y) < static_cast<int64_t>(Top) + Height;
}

// ---- numbering ----

std::string RPIntToRoman(int32_t N) {
    if (N <= 0) return "?";
    static const std::pair<int32_t, const char*> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string result;
    for (const auto& [value, numeral] : kNumerals)
        for (; N >= value; N -= value)
            result += numeral;
    return result;
}

std::string RPIntToAlpha(int32_t N) {
    std::string result;
    while (N > 0) {
        result.insert(result.begin(), static_cast<char>('A' + (N - 1) % 26));
        N = (N - 1) / 26;
    }
    return result;
}

int32_t RPSubSuperScriptSize(int32_t Size) {
    if (Size % 3 == 0) return Size / 3 * 2;
    int32_t third = (Size + 1) % 3 != 0 ? (Size + 2) / 3 : (Size + 1) / 3;
    return third * 2 - 1;
}

// ---- colours ----

std::string RPColorToHTML(gui::TColor Color, bool Quoted) {
    if (Color == gui::clNone) return {};
    gui::TColor rgb = Color == gui::clWindowText ? gui::clBlack : gui::ColorToRGB(Color);
    std::string s = "#";
    for (uint8_t channel : {gui::GetRValue(rgb), gui::GetGValue(rgb), gui::GetBValue(rgb)})
        s += rtl::LowerCase(rtl::IntToHex(channel, 2));
    return Quoted ? "\"" + s + "\"" : s;
}

std::string RPColorToCSS(gui::TColor Color) {
    return Color == gui::clNone ? "transparent" : RPColorToHTML(Color, false);
}

int32_t RPColorBrightness(gui::TColor Color) {
    gui::TColor rgb = gui::ColorToRGB(Color);
    return static_cast<int32_t>(rtl::Round(0.3 * gui::GetRValue(rgb) + 0.59 * gui::GetGValue(rgb) +
                                           0.11 * gui::GetBValue(rgb)));
}

gui::TColor RPColorToGray(gui::TColor Color) {
    if (Color == gui::clNone) return Color;
    auto b = static_cast<uint8_t>(std::min(RPColorBrightness(Color), 255));
    return gui::RGB(b, b, b);
}

gui::TColor RPToPrinterColor(gui::TColor Color) {
    switch (Color) {
    case gui::clScrollBar:
    case gui::clBtnFace:
        return gui::clSilver;
    case gui::clWindow:
    case gui::clBtnHighlight:
        return gui::clWhite;
    case gui::clWindowText:
        return gui::clBlack;
    case gui::clBtnShadow:
        return gui::clGray;
    default:
        return Color;
    }
}

namespace {
gui::TColor ApplyColorMode(gui::TColor color, TRPColorMode mode) {
    switch (mode) {
    case rpcmPrinterColor:
        return RPToPrinterColor(color);
    case rpcmGrayScale:
        return RPColorToGray(RPToPrinterColor(color));
    default:
        return color;
    }
}
bool IsBlackAndWhite(TRPColorMode mode) {
    return mode == rpcmBlackAndWhite || mode == rpcmBlackOnWhite;
}
} // namespace

gui::TColor RPApplyColorModeText(gui::TColor Color, TRPColorMode ColorMode) {
    if (Color == gui::clNone) return Color;
    if (IsBlackAndWhite(ColorMode))
        return gui::ColorToRGB(RPToPrinterColor(Color)) == gui::clWhite ? gui::clWhite
                                                                        : gui::clBlack;
    return ApplyColorMode(Color, ColorMode);
}

gui::TColor RPApplyColorModeBack(gui::TColor Color, TRPColorMode ColorMode) {
    if (Color == gui::clNone) return Color;
    return IsBlackAndWhite(ColorMode) ? gui::clWhite : ApplyColorMode(Color, ColorMode);
}

// ---- resolution ----

int32_t RPScreenToDeviceX(int32_t V, const TRPScreenDeviceInfo& Info) {
    return rtl::MulDiv(V, Info.ppixDevice, Info.ppixScreen);
}
int32_t RPScreenToDeviceY(int32_t V, const TRPScreenDeviceInfo& Info) {
    return rtl::MulDiv(V, Info.ppiyDevice, Info.ppiyScreen);
}
int32_t RPDeviceToScreenX(int32_t V, const TRPScreenDeviceInfo& Info) {
    return rtl::MulDiv(V, Info.ppixScreen, Info.ppixDevice);
}
int32_t RPDeviceToScreenY(int32_t V, const TRPScreenDeviceInfo& Info) {
    return rtl::MulDiv(V, Info.ppiyScreen, Info.ppiyDevice);
}

gui::TRect RPDeviceToScreenRect(const gui::TRect& Rect, const TRPScreenDeviceInfo& Info) {
    return {RPDeviceToScreenX(Rect.Left, Info), RPDeviceToScreenY(Rect.Top, Info),
            RPDeviceToScreenX(Rect.Right, Info), RPDeviceToScreenY(Rect.Bottom, Info)};
}

void RPInitResolution(TRPScreenDeviceInfo& Info, const gui::TCanvas& Canvas) {
    Info.ppixDevice = Canvas.PixelsPerInchX();
    Info.ppiyDevice = Canvas.PixelsPerInchY();
    Info.ppixScreen = gui::ScreenPixelsPerInch();
    Info.ppiyScreen = gui::ScreenPixelsPerInch();
}

int32_t RPGetScreenPixelsPerInch() {
    return RPScreenPPIOverride > 0 ? RPScreenPPIOverride : gui::ScreenPixelsPerInch();
}

// ---- HTML and XHTML ----

std::string RPHTMLTagEnd(TRPSaveOptions SaveOptions) {
    return SaveOptions.Contains(rpsoXHTML) ? " /" : "";
}

std::string RPHTMLFlagAttr(std::string_view Name, TRPSaveOptions SaveOptions) {
    std::string name(Name);
    return SaveOptions.Contains(rpsoXHTML) ? name + "=\"" + name + "\"" : name;
}

std::string RPHTMLIntAttrValue(int32_t N, TRPSaveOptions SaveOptions) {
    std::string s = rtl::IntToStr(N);
    return SaveOptions.Contains(rpsoXHTML) ? "\"" + s + "\"" : s;
}

std::string RPHTMLStrAttrValue(std::string_view S, TRPSaveOptions SaveOptions) {
    bool quoted = S.size() >= 2 && S.front() == '"' && S.back() == '"';
    if (!SaveOptions.Contains(rpsoXHTML) || quoted) return std::string(S);
    return "\"" + std::string(S) + "\"";
}

std::string RPEscapeHTMLAttr(std::string_view S) {
    return rtl::EscapeMarkup(S);
}

std::string RPMakeHintAttr(int32_t Kind, std::string_view Hint) {
    if (Hint.empty()) return {};
    std::string hint = RPReplaceCharsInSet(Hint, '\'', "\"");
    switch (Kind) {
    case 1:
        return "title=\"" + RPEscapeHTMLAttr(hint) + "\"";
    case 2:
        return "\\o \"" + RPEscapeRTFName(hint) + "\"";
    default:
        return hint;
    }
}

std::string RPPathToHTML(std::string_view Path, TRPSaveOptions SaveOptions, int32_t CodePage) {
    std::string path = RPReplaceCharsInSet(Path, '/', "\\");
    if (SaveOptions.Contains(rpsoUTF8)) path = RPAnsiToUTF8(CodePage, path);
    // Characters that end the attribute, start markup or a query or fragment,
    // or are not allowed in URLs at all.
    static const std::string_view kEncoded = " \"<>#%?'`{}|^&";
    std::string out;
    for (char c : path) {
        auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F || kEncoded.find(c) != std::string_view::npos)
            out += "%" + rtl::IntToHex(b, 2);
        else
            out.push_back(c);
    }
    return out;
}

std::string RPRelativeFileName(const std::string& fileName, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path file(fileName);
    fs::path base = fs::path(folder).lexically_normal();
    if (base.has_filename() == false) base = base.parent_path();
    if (!file.is_absolute() || base.empty()) return fileName;
    const fs::path relative = file.lexically_normal().lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return fileName;
    return relative.generic_string();
}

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
    std::string s = RPReplaceOccurrences(Text, "&", "&amp;");
    s = RPReplaceOccurrences(s, ">", "&gt;");
    s = RPReplaceOccurrences(s, "<", "&lt;");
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
    default:
        return {};
    }
}

namespace {

// What each character code of the Symbol font is in HTML: an entity name, a
// numeric reference ("#" and digits), the character itself, or nothing.
const std::array<std::string, 256>& SymbolEntities() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c : {32, 33, 35, 37, 38, 91, 93, 95, 123, 124, 125, 126, 176})
            t[c] = std::string(1, static_cast<char>(c));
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
        for (int i = 0; i < 94; ++i)
            if (high[i]) t[161 + i] = high[i];
        return t;
    }();
    return table;
}

void AppendSymbol(std::string& out, unsigned code) {
    if (code < 32 || code > 254) return;
    const std::string& entry = SymbolEntities()[code];
    if (entry.size() > 1)
        out += "&" + entry + ";";
    else if (entry.size() == 1)
        out += RPEscapeHTMLAttr(entry); // "&", "<" and ">" stand for themselves
}

} // namespace

std::string RPSymbolTextToHTML(std::string_view Text) {
    std::string out;
    for (char c : Text)
        AppendSymbol(out, static_cast<uint8_t>(c));
    return out;
}

std::string RPSymbolUnicodeTextToHTML(std::string_view Text) {
    RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
    std::string out;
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
        if (S[i] == '%' && i + 2 < S.size() && hex(S[i + 1]) >= 0 && hex(S[i + 2]) >= 0) {
            int b = hex(S[i + 1]) * 16 + hex(S[i + 2]);
            bool lineBreak = b == 13 || b == 10;
            if (b != 0 && (!lineBreak || DecodeLineBreaks)) {
                out.push_back(static_cast<char>(b));
                i += 2;
                continue;
            }
        }
        out.push_back(S[i]);
    }
    return out;
}

bool RPIsURL(std::string_view Text) {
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
FontTraits TraitsOf(const gui::TFont& f) {
    return {f.GetSize(), f.GetColor(), f.GetName(), f.GetStyle(), rpsssNormal, 0};
}

std::string FontAttributes(const FontTraits& style, const FontTraits& base, bool relative,
                           bool withFace, TRPSaveOptions options) {
    std::string attrs;
    if (!relative || style.Size != base.Size)
        attrs += " size=" + RPHTMLIntAttrValue(RPHTMLFontSize(style.Size), options);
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
        for (int k = 3; k >= 0; --k)
            if (flags.Contains(kOpenOrder[k].first))
                s += std::string("</") + kOpenOrder[k].second + ">";
    } else {
        for (const auto& [flag, tag] : kOpenOrder)
            if (flags.Contains(flag)) s += std::string("<") + tag + ">";
    }
    return s;
}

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
    if (relative)
        s += Tags(base.Style - style.Style, true) + Tags(style.Style - base.Style, false);
    else
        s += Tags(style.Style, false);
    if (const char* tag = withScript ? ScriptTag(style) : nullptr)
        s += std::string("<") + tag + ">";
    return s;
}

std::string CloseTags(const FontTraits& style, const FontTraits& base, bool relative, bool withFace,
                      bool withScript) {
    std::string s;
    if (const char* tag = withScript ? ScriptTag(style) : nullptr)
        s += std::string("</") + tag + ">";
    if (relative)
        s += Tags(style.Style - base.Style, true) + Tags(base.Style - style.Style, false);
    else
        s += Tags(style.Style, true);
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
    css = RPAppendWithSpace(css, Font.GetSize() >= 1
                                     ? "font-size: " + rtl::IntToStr(Font.GetSize()) + "pt;"
                                     : "font-size: " + rtl::IntToStr(Font.GetHeight()) + "px;");
    if (WithFamily) {
        const std::string& face = Font.GetName();
        std::string family = rtl::SameText(face, "Symbol") || rtl::SameText(face, "Wingdings")
                                 ? "'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial'"
                                 : "'" + RPPrefixCharsInSet(face, '\\', "'\\") + "'";
        css = RPAppendWithSpace(css, "font-family: " + family + ";");
    }
    std::string decoration;
    if (style.Contains(gui::fsUnderline)) decoration = "underline";
    if (style.Contains(gui::fsStrikeOut))
        decoration = RPAppendWithSpace(decoration, "line-through");
    if (!decoration.empty()) css += " text-decoration: " + decoration + ";";
    return css + " color: " + RPColorToHTML(Font.GetColor(), false) + ";";
}

// ---- RTF ----

std::string RPEscapeRTFBytes(std::string_view S, bool BulletAndNbsp) {
    std::string out;
    for (char c : S) {
        auto b = static_cast<uint8_t>(c);
        if (b >= 32 && b <= 127)
            out.push_back(c);
        else if (BulletAndNbsp && b == 0x95)
            out += "\\bullet ";
        else if (BulletAndNbsp && b == 0xA0)
            out += "\\~";
        else
            out += "\\'" + rtl::LowerCase(rtl::IntToHex(b, 2));
    }
    return out;
}

std::string RPEscapeRTF(std::string_view Text, bool IsRTFCode, bool BulletAndNbsp) {
    std::string s = IsRTFCode ? std::string(Text) : RPPrefixCharsInSet(Text, '\\', "\\{}");
    return RPEscapeRTFBytes(s, BulletAndNbsp);
}

std::string RPEscapeRTFFieldArg(std::string_view Text) {
    std::string s = RPPrefixCharsInSet(Text, '\\', "\\{}");
    s = RPPrefixCharsInSet(s, '\\', "\\");
    return RPEscapeRTFBytes(s, false);
}

std::string RPEscapeRTFName(std::string_view Text) {
    return RPEscapeRTFBytes(RPReplaceCharsInSet(Text, '_', "\\{}"), false);
}

std::string RPMakeRTFBookmarkName(std::string_view Text) {
    std::string s(Text);
    for (char& c : s)
        if (!rtl::IsAnsiAlphaNumeric(static_cast<uint8_t>(c))) c = '_';
    return RPEscapeRTFBytes(s, false);
}

void RPWriteRTFUnicodeText(rtl::TStream& Stream, std::string_view Text, int32_t CodePage,
                           bool IsRTFCode, bool WriteAnsiEquivalent) {
    static const std::pair<char16_t, const char*> kControlWords[] = {
        {149, "\\bullet "},   {160, "\\~"},         {173, "\\-"},           {8194, "\\enspace "},
        {8195, "\\emspace "}, {8197, "\\qmspace "}, {8211, "\\endash "},    {8212, "\\emdash "},
        {8216, "\\lquote "},  {8217, "\\rquote "},  {8220, "\\ldblquote "}, {8221, "\\rdblquote "}};
    for (char16_t c : RPRawToWideString(Text)) {
        if (c >= 1 && c <= 127) {
            RPFWrite(Stream, RPEscapeRTF(std::string(1, static_cast<char>(c)), IsRTFCode, true));
            continue;
        }
        const char* word = nullptr;
        if (!IsRTFCode)
            for (const auto& [unit, controlWord] : kControlWords)
                if (unit == c) word = controlWord;
        if (word) {
            RPFWrite(Stream, word);
            continue;
        }
        // A reader that does not know \u shows the fallback that follows it;
        // one that does skips it, so there is always a one-byte fallback.
        std::string fallback = "?";
        if (WriteAnsiEquivalent) {
            std::string ansi = RPUnicodeToAnsi(CodePage, RPWideStringToRaw(std::u16string(1, c)));
            if (!ansi.empty()) fallback = ansi;
        }
        bool uc = fallback.size() != 1;
        if (uc) RPFWrite(Stream, "\\uc" + rtl::IntToStr(static_cast<int64_t>(fallback.size())));
        RPFWrite(Stream, "\\u" + rtl::IntToStr(static_cast<int16_t>(c)) + " ");
        RPFWrite(Stream, RPEscapeRTF(fallback, false, true));
        if (uc) RPFWrite(Stream, "\\uc1 ");
    }
}

// ---- graphics ----

namespace {
bool IsThick(TRPUnderlineType t) {
    return t == rputThick || t == rputThickDotted || t == rputThickDashed ||
           t == rputThickLongDashed || t == rputThickDashDotted || t == rputThickDashDotDotted;
}
} // namespace

void RPDrawUnderline(gui::TCanvas& Canvas, TRPUnderlineType UnderlineType, gui::TColor Color,
                     int32_t Thickness, int32_t Y, int32_t Right, int32_t Left) {
    if (IsThick(UnderlineType)) Thickness *= 2;
    int32_t kind = 0, period = 0;
    switch (UnderlineType) {
    case rputDotted:
    case rputThickDotted:
        kind = 2;
        period = 4;
        break;
    case rputDashed:
    case rputThickDashed:
        kind = 3;
        period = 12;
        break;
    case rputLongDashed:
    case rputThickLongDashed:
        kind = 3;
        period = 24;
        break;
    case rputDashDotted:
    case rputThickDashDotted:
        kind = 4;
        period = 14;
        break;
    case rputDashDotDotted:
    case rputThickDashDotDotted:
        kind = 5;
        period = 16;
        break;
    case rputDouble: {
        int32_t half = std::max<int32_t>(static_cast<int32_t>(rtl::Round(Thickness / 2.0)), 1);
        RPDrawStyledLine(Canvas, Color, 0, 0, Y - Thickness, Right, Left, half);
        RPDrawStyledLine(Canvas, Color, 0, 0, Y + Thickness, Right, Left, half);
        return;
    }
    default:
        break;
    }
    RPDrawStyledLine(Canvas, Color, kind, period, Y, Right, Left, Thickness);
}

std::optional<gui::TOutlineTextMetric> RPGetOutlineTextMetrics(gui::TCanvas& Canvas) {
    return Canvas.GetOutlineTextMetrics();
}

bool RPIsGraphicTransparent(const gui::TGraphic& Graphic) {
    if (auto* bitmap = dynamic_cast<const gui::TBitmap*>(&Graphic)) return bitmap->GetTransparent();
    return dynamic_cast<const gui::TJPEGImage*>(&Graphic) == nullptr;
}

void RPSetGraphicPalette(gui::TGraphic& Graphic, const gui::TLogPalette* LogPalette) {
    if (!LogPalette) return;
    if (auto* jpeg = dynamic_cast<gui::TJPEGImage*>(&Graphic)) jpeg->PixelFormat = gui::jf8Bit;
    Graphic.SetPalette(*LogPalette);
}

void RPDrawGraphic(gui::TCanvas& Canvas, int32_t X, int32_t Y, bool Stretch,
                   const gui::TGraphic& Graphic, const TRPScreenDeviceInfo* Info, int32_t Width,
                   int32_t Height) {
    if (Width < 0) Width = Graphic.GetWidth();
    if (Height < 0) Height = Graphic.GetHeight();
    if (Info) {
        Width = RPScreenToDeviceX(Width, *Info);
        Height = RPScreenToDeviceY(Height, *Info);
    }
    gui::TRect rect = gui::Bounds(X, Y, Width, Height);
    if (Stretch) {
        Canvas.StretchDraw(rect, Graphic);
        return;
    }
    // On a true-colour device the halftone and the device-independent paths
    // give the same picture: the bitmap's pixels copied into the rectangle.
    if (auto* bitmap = dynamic_cast<const gui::TBitmap*>(&Graphic))
        bitmap->DrawOpaque(Canvas, rect);
}

void RPFrameRect(gui::TCanvas& Canvas, gui::TColor Color, const gui::TRect& Rect) {
    if (Color == gui::clNone) return;
    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Rectangle(Rect);
}

void RPDrawStyledLine(gui::TCanvas& Canvas, gui::TColor Color, int32_t Kind, int32_t Period,
                      int32_t Y, int32_t Right, int32_t Left, int32_t Width) {
    Width = std::max(Width, 1);
    int32_t top = Y - Width / 2;
    if (Kind == 0 && Width == 1) {
        Canvas.Pen.Color = Color;
        Canvas.Pen.Width = 1;
        Canvas.Pen.Style = gui::psSolid;
        Canvas.MoveTo(Left, Y);
        Canvas.LineTo(Right, Y);
        return;
    }
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Pen.Style = gui::psClear;
    auto dash = [&](int32_t x, int32_t length) {
        if (length > 0 && x < Right)
            Canvas.FillRect({x, top, std::min(x + length, Right), top + Width});
    };
    if (Kind == 0) {
        dash(Left, Right - Left);
        return;
    }
    if (Kind == 1) {
        for (int32_t x = Left; x < Right; x += 2 * Width) {
            if (Width > 2)
                Canvas.Ellipse(x, top, std::min(x + Width + 1, Right), top + Width + 1);
            else
                dash(x, Width);
        }
        return;
    }
    int32_t p = static_cast<int32_t>(rtl::Round(Period * Canvas.PixelsPerInchX() / 96.0));
    auto part = [&](double numerator, double denominator, int32_t widths) {
        return p > 0 ? static_cast<int32_t>(rtl::Round(p * numerator / denominator))
                     : widths * Width;
    };
    // Each kind is a list of (dash length, advance) steps, repeated.
    std::vector<std::pair<int32_t, int32_t>> steps;
    switch (Kind) {
    case 2:
        steps = {{part(1, 2, 1), p > 0 ? p : 2 * Width}};
        break;
    case 3:
        steps = {{part(2, 3, 2), p > 0 ? p : 3 * Width}};
        break;
    case 4:
        steps = {{part(4, 7, 2), part(5, 7, 3)}, {part(1, 7, 1), part(2, 7, 2)}};
        break;
    case 5:
        steps = {{part(3, 8, 2), part(1, 2, 3)},
                 {part(1, 8, 1), part(1, 4, 2)},
                 {part(1, 8, 1), part(1, 4, 2)}};
        break;
    default:
        dash(Left, Right - Left);
        return;
    }
    for (int32_t x = Left; x < Right;)
        for (const auto& [length, advance] : steps) {
            dash(x, length);
            x += std::max(advance, 1);
        }
}

} // namespace richtext
