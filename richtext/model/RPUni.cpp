#include "RPUni.h"

#include "platform/gui/KeyboardLanguage.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/TextBoundaries.h"
#include "platform/rtl/UnicodeChars.h"
#include "richtext/model/RPStyle.h"

#include <array>

namespace richtext {

void RPRaiseUnicodeError() {
    throw ERichPaneError("Can't perform Unicode operation");
}

void RPCheckUnicodeLength(int64_t ByteLength) {
    if (ByteLength % 2 != 0) RPRaiseUnicodeError();
}

// ---- item text access ----

namespace {
size_t UnitSize(uint8_t options) {
    return RPIsUnicodeText(options) ? 2 : 1;
}
} // namespace

int32_t RPTextLength(std::string_view Text, uint8_t ItemOptions) {
    return static_cast<int32_t>(Text.size() / UnitSize(ItemOptions));
}

std::string RPCopyChars(std::string_view Text, int32_t Position, int32_t Count,
                        uint8_t ItemOptions) {
    size_t unit = UnitSize(ItemOptions);
    size_t start = static_cast<size_t>(std::max(Position, 1) - 1) * unit;
    if (Count <= 0 || start >= Text.size()) return {};
    return std::string(Text.substr(start, static_cast<size_t>(Count) * unit));
}

void RPDeleteChars(std::string& Text, int32_t Position, int32_t Count, uint8_t ItemOptions) {
    size_t unit = UnitSize(ItemOptions);
    if (Position < 1 || Count <= 0) return;
    size_t start = static_cast<size_t>(Position - 1) * unit;
    if (start < Text.size()) Text.erase(start, static_cast<size_t>(Count) * unit);
}

void RPInsertChars(std::string_view Piece, std::string& Text, int32_t Position,
                   uint8_t ItemOptions) {
    size_t start = static_cast<size_t>(std::max(Position, 1) - 1) * UnitSize(ItemOptions);
    Text.insert(std::min(start, Text.size()), Piece);
}

bool RPIsSpaceAt(std::string_view Text, int32_t Position, uint8_t ItemOptions) {
    if (Position < 1 || Position > RPTextLength(Text, ItemOptions)) return false;
    if (!RPIsUnicodeText(ItemOptions)) return Text[Position - 1] == ' ';
    size_t at = static_cast<size_t>(Position - 1) * 2;
    return Text[at] == ' ' && Text[at + 1] == 0;
}

std::u16string RPRawToWideString(std::string_view Text) {
    RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
    std::u16string w(Text.size() / 2, u'\0');
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<char16_t>(static_cast<uint8_t>(Text[2 * i]) |
                                     (static_cast<uint8_t>(Text[2 * i + 1]) << 8));
    return w;
}

std::string RPWideStringToRaw(std::u16string_view Text) {
    std::string raw;
    raw.reserve(Text.size() * 2);
    for (char16_t c : Text) {
        raw.push_back(static_cast<char>(c & 0xFF));
        raw.push_back(static_cast<char>(c >> 8));
    }
    return raw;
}

const char16_t* RPFindWideChar(const char16_t* Buffer, char16_t Ch, int32_t Count) {
    for (int32_t i = 0; Buffer && i < Count; ++i)
        if (Buffer[i] == Ch) return Buffer + i;
    return nullptr;
}

void RPSwapBytes(char16_t* Buffer, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        Buffer[i] = static_cast<char16_t>((Buffer[i] >> 8) | (Buffer[i] << 8));
}

void RPSkipUnicodeBOM(char16_t*& Buffer, int32_t& Count) {
    if (Count <= 0) return;
    if (Buffer[0] == 0xFEFF) {
        ++Buffer;
        --Count;
    } else if (Buffer[0] == 0xFFFE) {
        ++Buffer;
        --Count;
        RPSwapBytes(Buffer, Count);
    }
}

// ---- measuring ----

bool RPIsZeroWidthChar(char16_t Ch) {
    return Ch == 0x200B || Ch == 0x200D || Ch == 0x2060;
}

namespace {

// One-byte text as the canvas font's code page shows it: the UTF-16 units
// and, for each unit, how many bytes it stands for (double-byte code pages
// have two-byte characters).
struct CanvasText {
    std::u16string Text;
    std::vector<int32_t> Bytes;
};

bool IsDoubleByteCodePage(int32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

bool IsLeadByte(int32_t codePage, uint8_t b) {
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
        return false;
    }
}

int32_t CanvasCodePage(gui::TCanvas& canvas) {
    return RPResolveCodePage(RPCharsetToCodePage(canvas.Font.GetCharset()));
}

CanvasText OneByteForCanvas(gui::TCanvas& canvas, std::string_view text) {
    int32_t codePage = CanvasCodePage(canvas);
    CanvasText result;
    if (!IsDoubleByteCodePage(codePage)) {
        // A single-byte code page: one unit per byte.
        result.Text = rtl::AnsiToUnicode(text, codePage);
        result.Bytes.assign(result.Text.size(), 1);
        return result;
    }
    for (size_t i = 0; i < text.size();) {
        size_t length =
            IsLeadByte(codePage, static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
        std::u16string units = rtl::AnsiToUnicode(text.substr(i, length), codePage);
        if (units.empty()) units = u"?";
        for (size_t k = 0; k < units.size(); ++k) {
            result.Text.push_back(units[k]);
            result.Bytes.push_back(k + 1 == units.size() ? static_cast<int32_t>(length) : 0);
        }
        i += length;
    }
    return result;
}

// The width of each zero-width character that occurs in the text, measured
// once per call.
std::array<int32_t, 3> ZeroWidthWidths(gui::TCanvas& canvas, std::u16string_view text) {
    static const char16_t kChars[3] = {0x200B, 0x200D, 0x2060};
    std::array<int32_t, 3> widths{};
    for (int k = 0; k < 3; ++k)
        if (text.find(kChars[k]) != std::u16string_view::npos)
            widths[k] = canvas.TextWidth(std::u16string(1, kChars[k]));
    return widths;
}

int32_t ZeroWidthIndex(char16_t ch) {
    return ch == 0x200B ? 0 : ch == 0x200D ? 1 : 2;
}

} // namespace

gui::TSize RPGetUnicodeTextExtent(gui::TCanvas& Canvas, std::u16string_view Text) {
    gui::TSize size = Canvas.TextExtent(Text);
    std::array<int32_t, 3> widths = ZeroWidthWidths(Canvas, Text);
    for (char16_t c : Text)
        if (RPIsZeroWidthChar(c)) size.cx -= widths[ZeroWidthIndex(c)];
    return size;
}

int32_t RPTextWidth(std::string_view Text, gui::TCanvas& Canvas, uint8_t ItemOptions) {
    if (RPIsUnicodeText(ItemOptions))
        return RPGetUnicodeTextExtent(Canvas, RPRawToWideString(Text)).cx;
    return Canvas.TextWidth(OneByteForCanvas(Canvas, Text).Text);
}

gui::TSize RPGetTextFitPtr(gui::TCanvas& Canvas, std::string_view Text, uint8_t ItemOptions,
                           std::vector<int32_t>* Extents, int32_t& Fit, int32_t MaxExtent) {
    Fit = 0;
    if (Extents) Extents->clear();
    if (Text.empty()) return {};
    std::vector<int32_t> unitExtents;
    if (!RPIsUnicodeText(ItemOptions)) {
        CanvasText m = OneByteForCanvas(Canvas, Text);
        gui::TSize size = Canvas.GetTextExtentExPoint(m.Text, MaxExtent, nullptr, &unitExtents);
        std::vector<int32_t> byteExtents;
        for (size_t u = 0; u < m.Text.size(); ++u)
            byteExtents.insert(byteExtents.end(), m.Bytes[u], unitExtents[u]);
        while (Fit < static_cast<int32_t>(byteExtents.size()) && byteExtents[Fit] <= MaxExtent)
            ++Fit;
        if (Extents) *Extents = std::move(byteExtents);
        return size;
    }
    std::u16string w = RPRawToWideString(Text);
    gui::TSize size = Canvas.GetTextExtentExPoint(w, MaxExtent, &Fit, &unitExtents);
    std::array<int32_t, 3> widths = ZeroWidthWidths(Canvas, w);
    int32_t removed = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        if (RPIsZeroWidthChar(w[i])) removed += widths[ZeroWidthIndex(w[i])];
        unitExtents[i] -= removed;
    }
    if (removed > 0) {
        size.cx -= removed;
        while (Fit < static_cast<int32_t>(w.size()) && unitExtents[Fit] <= MaxExtent)
            ++Fit;
    }
    if (Extents) *Extents = std::move(unitExtents);
    return size;
}

void RPGetTextFit(gui::TCanvas& Canvas, std::string_view Text, int32_t MaxExtent,
                  uint8_t ItemOptions, int32_t& Fit, std::vector<int32_t>& Extents) {
    RPGetTextFitPtr(Canvas, Text, ItemOptions, &Extents, Fit, MaxExtent);
}

// ---- right-to-left text ----

namespace {

// The placement of an item text, usable only when its width is within a
// pixel of the expected one and it has a height; one-byte text must be of a
// single-byte code page (a character per byte).
bool MakePlacement(gui::TCanvas& canvas, std::string_view text, uint8_t options,
                   int32_t expectedWidth, std::u16string& units,
                   gui::TCharacterPlacement& placement) {
    bool unicode = RPIsUnicodeText(options);
    units = unicode ? RPRawToWideString(text) : OneByteForCanvas(canvas, text).Text;
    if (units.empty() || (!unicode && units.size() != text.size())) return false;
    uint32_t flags = gui::GCP_REORDER | gui::GCP_GLYPHSHAPE | gui::GCP_DIACRITIC;
    if (!canvas.GetCharacterPlacement(units, flags, placement)) return false;
    if (unicode)
        for (size_t i = 0; i < units.size(); ++i)
            if (RPIsZeroWidthChar(units[i])) placement.Dx[i] = 0;
    return std::abs(placement.Size.cx - expectedWidth) <= 1 && placement.Size.cy >= 1;
}

std::vector<int32_t> VisualToLogical(const gui::TCharacterPlacement& placement) {
    std::vector<int32_t> logical(placement.Order.size(), -1);
    for (size_t i = 0; i < placement.Order.size(); ++i) {
        int32_t v = placement.Order[i];
        if (v >= 0 && v < static_cast<int32_t>(logical.size()))
            logical[v] = static_cast<int32_t>(i);
    }
    return logical;
}

} // namespace

bool RPGetCaretPositions(gui::TCanvas& Canvas, std::string_view Text,
                         std::vector<int32_t>& Positions, int32_t ExpectedWidth,
                         uint8_t ItemOptions) {
    std::u16string units;
    gui::TCharacterPlacement placement;
    if (!MakePlacement(Canvas, Text, ItemOptions, ExpectedWidth, units, placement)) return false;
    size_t n = units.size();
    Positions.assign(n + 1, -1);
    int32_t x = 0;
    for (int32_t i : VisualToLogical(placement)) {
        if (i < 0) continue;
        int32_t w = placement.Dx[i];
        if (placement.Class[i] == gui::GCPCLASS_RTL) {
            Positions[i + 1] = x;
            if (i == 0) Positions[0] = x + w;
        } else {
            Positions[i + 1] = x + w + 1;
            if (i == 0) Positions[0] = x;
        }
        x += w;
    }
    for (size_t i = 0; i <= n; ++i)
        if (Positions[i] < 0) Positions[i] = i == 0 ? 0 : Positions[i - 1];
    return true;
}

bool RPGetCharRangeBounds(gui::TCanvas& Canvas, std::string_view Text, int32_t Position,
                          int32_t Count, int32_t ExpectedWidth, uint8_t ItemOptions, int32_t& Left,
                          int32_t& Right) {
    std::vector<int32_t> positions;
    if (!RPGetCaretPositions(Canvas, Text, positions, ExpectedWidth, ItemOptions)) return false;
    int32_t n = static_cast<int32_t>(positions.size()) - 1;
    if (Position < 1 || Count < 0 || Position + Count - 1 > n) return false;
    Left = positions[Position - 1];
    Right = positions[Position + Count - 1];
    if (Right < Left) std::swap(Left, Right);
    return true;
}

bool RPDrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, bool Draw, int32_t First,
                         int32_t Last, uint8_t ItemOptions, gui::TCanvas& Canvas,
                         std::string_view Text, int32_t Height) {
    if (!Draw) return false;
    std::u16string units;
    gui::TCharacterPlacement placement;
    if (!MakePlacement(Canvas, Text, ItemOptions, Width, units, placement)) return false;
    int32_t n = static_cast<int32_t>(units.size());
    std::vector<bool> marked(n, false);
    for (int32_t i = std::max(First, 1); i <= std::min(Last, n); ++i)
        marked[i - 1] = true;
    std::vector<int32_t> visual = VisualToLogical(placement);
    auto isMarked = [&](int32_t v) { return visual[v] >= 0 && marked[visual[v]]; };
    // Each pass draws one run of neighbouring marked characters that follow
    // each other in logical order, clipped to their cells.
    for (bool drawn = true; drawn;) {
        drawn = false;
        int32_t x = 0;
        for (int32_t v = 0; v < n && !drawn; ++v) {
            if (!isMarked(v)) {
                x += visual[v] >= 0 ? placement.Dx[visual[v]] : 0;
                continue;
            }
            int32_t end = v, width = placement.Dx[visual[v]];
            while (end + 1 < n && isMarked(end + 1) &&
                   std::abs(visual[end + 1] - visual[end]) == 1) {
                ++end;
                width += placement.Dx[visual[end]];
            }
            for (int32_t k = v; k <= end; ++k)
                marked[visual[k]] = false;
            gui::TRect clip{X + x, Y, X + x + width, Y + Height};
            Canvas.ExtTextOut(X, Y, gui::ETO_OPAQUE | gui::ETO_CLIPPED, &clip, units);
            drawn = true;
        }
    }
    return true;
}

// ---- code pages and languages ----

int32_t RPCharsetToCodePage(gui::TFontCharset Charset) {
    switch (Charset) {
    case 0:
        return 1252;
    case 77:
        return 2;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 1;
    default:
        return 0;
    }
}

// The system's code pages are those of the Czech system the program was
// made for: ANSI windows-1250, OEM 852, Macintosh Central European.
int32_t RPResolveCodePage(int32_t CodePage) {
    switch (CodePage) {
    case 0:
        return rtl::CP_ANSI;
    case 1:
        return 852;
    case 2:
        return 10029;
    default:
        return CodePage;
    }
}

uint16_t RPCharsetToLanguage(gui::TFontCharset Charset) {
    switch (Charset) {
    case 0:
        return 1033;
    case 128:
        return 1041;
    case 129:
        return 1042;
    case 130:
        return 2066;
    case 134:
        return 2052;
    case 136:
        return 1028;
    case 161:
        return 1032;
    case 162:
        return 1055;
    case 163:
        return 1066;
    case 177:
        return 1037;
    case 204:
        return 1049;
    case 222:
        return 1054;
    case 1:
    case 178:
    case 186:
    case 238:
        return 0;
    default:
        return 1024;
    }
}

uint32_t RPMakeLocale(uint16_t LanguageId) {
    return LanguageId | 0x400u;
}

namespace {
// A code page iconv knows, or the system's.
int32_t UsableCodePage(int32_t codePage) {
    int32_t resolved = RPResolveCodePage(codePage);
    return rtl::IsCodePageSupported(resolved) ? resolved : rtl::CP_ANSI;
}
} // namespace

std::string RPAnsiToUnicode(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    return RPWideStringToRaw(rtl::AnsiToUnicode(Text, UsableCodePage(CodePage)));
}

std::string RPAnsiToUTF8(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    return rtl::Utf16ToUtf8(rtl::AnsiToUnicode(Text, UsableCodePage(CodePage)));
}

std::string RPUnicodeToAnsi(int32_t CodePage, std::string_view Text) {
    if (Text.empty()) return {};
    std::u16string w = RPRawToWideString(Text);
    int32_t codePage = UsableCodePage(CodePage);
    // Composite check: decomposed sequences become precomposed characters;
    // marks that still cannot be written are dropped.
    w = rtl::ComposeText(w);
    std::u16string kept;
    kept.reserve(w.size());
    for (char16_t c : w)
        if (!rtl::IsNonSpacingMark(c) || rtl::UnicodeToAnsi(std::u16string(1, c), codePage) != "?")
            kept.push_back(c);
    return rtl::UnicodeToAnsi(kept, codePage);
}

bool RPUnicodeFitsCodePage(std::string_view, int32_t) {
    return false;
}

int32_t RPLanguageCodePage(uint16_t LanguageId) {
    switch (LanguageId & 0x3FF) {
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x1C: // Albanian
    case 0x24: // Slovenian
        return 1250;
    case 0x1A: // Croatian, Serbian (Cyrillic 0x0C1A)
        return LanguageId == 0x0C1A ? 1251 : 1250;
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x2F: // Macedonian
        return 1251;
    case 0x06: // Danish
    case 0x07: // German
    case 0x09: // English
    case 0x0A: // Spanish
    case 0x0B: // Finnish
    case 0x0C: // French
    case 0x0F: // Icelandic
    case 0x10: // Italian
    case 0x13: // Dutch
    case 0x14: // Norwegian
    case 0x16: // Portuguese
    case 0x1D: // Swedish
        return 1252;
    case 0x08:
        return 1253; // Greek
    case 0x1F:
        return 1254; // Turkish
    case 0x0D:
        return 1255; // Hebrew
    case 0x01:
        return 1256; // Arabic
    case 0x25:       // Estonian
    case 0x26:       // Latvian
    case 0x27:       // Lithuanian
        return 1257;
    case 0x2A:
        return 1258; // Vietnamese
    case 0x1E:
        return 874; // Thai
    case 0x11:
        return 932; // Japanese
    case 0x04:
        return (LanguageId == 0x0404 || LanguageId == 0x0C04) ? 950 : 936; // Chinese
    case 0x12:
        return 949; // Korean
    default:
        return 0;
    }
}

uint16_t RPGetKeyboardLanguage() {
    return gui::KeyboardLanguageId();
}

int32_t RPGetKeyboardCodePage() {
    int32_t codePage = RPLanguageCodePage(RPGetKeyboardLanguage());
    return codePage != 0 ? codePage : rtl::CP_ANSI;
}

std::string RPKeyboardAnsiToUnicode(std::string_view Text) {
    return RPAnsiToUnicode(RPGetKeyboardCodePage(), Text);
}

int32_t RPGetFileTextType(const std::string& FileName) {
    try {
        rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        int64_t size = file.GetSize();
        if (size == 0) return 3;
        if (size % 2 != 0) return 0;
        std::string head(static_cast<size_t>(std::min<int64_t>(size, 502)), '\0');
        file.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
        if (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0) return 1;
        return head.find('\0', 2) != std::string::npos ? 1 : 2;
    } catch (const rtl::Exception&) {
        return 4;
    }
}

// ---- HTML ----

namespace {
// Blanks that HTML would collapse are written as "&nbsp;": the first and the
// last, and every blank after one that was kept.
struct BlankRule {
    bool prevKept = false;
    bool Keep(size_t i, size_t n) {
        bool keep = i != 0 && i + 1 != n && !prevKept;
        prevKept = keep;
        return keep;
    }
};

const char* AsciiEntity(char16_t c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case 0xA0:
        return "&nbsp;";
    default:
        return nullptr;
    }
}

// The code point at i (a surrogate pair as one; a lone surrogate as U+FFFD)
// and the number of units it takes.
char32_t CodePointAt(std::u16string_view w, size_t i, size_t& units) {
    units = 1;
    char16_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
        w[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
    }
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
}
} // namespace

std::string RPCharToHTMLEntity(char16_t Ch) {
    const char* e = AsciiEntity(Ch);
    return e ? e : "";
}

std::string RPUnicodeToHTMLEntities(std::string_view Text, bool RawCode) {
    std::u16string w = RPRawToWideString(Text);
    std::string out;
    BlankRule blanks;
    for (size_t i = 0; i < w.size();) {
        char16_t c = w[i];
        size_t units = 1;
        if (c < 128 && RawCode) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out += blanks.Keep(i, w.size()) ? " " : "&nbsp;";
        } else if (c < 128) {
            const char* e = AsciiEntity(c);
            out += e ? e : std::string(1, static_cast<char>(c));
            blanks.prevKept = false;
        } else if (c == 0xA0) {
            out += "&nbsp;"; // leaves the blank rule as it was
        } else {
            out += "&#" + rtl::IntToStr(CodePointAt(w, i, units)) + ";";
            blanks.prevKept = false;
        }
        i += units;
    }
    return out;
}

std::string RPUnicodeToHTML(std::string_view Text, bool Plain) {
    std::u16string w = RPRawToWideString(Text);
    if (Plain) return rtl::Utf16ToUtf8(w);
    std::string out;
    std::u16string run;
    BlankRule blanks;
    auto flush = [&] {
        out += rtl::Utf16ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < w.size(); ++i) {
        char16_t c = w[i];
        if (c == ' ') {
            if (blanks.Keep(i, w.size())) {
                run.push_back(c);
            } else {
                flush();
                out += "&nbsp;";
            }
            continue;
        }
        blanks.prevKept = false;
        if (const char* e = AsciiEntity(c)) {
            flush();
            out += e;
        } else {
            run.push_back(c);
        }
    }
    flush();
    return out;
}

// ---- display form ----

std::string RPPrepareDrawText(std::string_view Text, const TCustomRPFontInfo& Style,
                              uint8_t ItemOptions, bool AtLineEnd, bool ShowSpecialChars,
                              bool DropZeroWidth) {
    bool allCaps = Style.StyleEx.Contains(rpfsAllCaps);
    if (!RPIsUnicodeText(ItemOptions))
        return allCaps
                   ? rtl::AnsiUpperCase(Text, UsableCodePage(RPCharsetToCodePage(Style.Charset)))
                   : std::string(Text);
    std::u16string w = RPRawToWideString(Text);
    if (allCaps) {
        // Character by character, so that offsets into the text stay valid.
        for (size_t i = 0; i < w.size(); ++i) {
            size_t units = 1;
            char32_t cp = CodePointAt(w, i, units);
            char32_t upper = rtl::UpperCaseChar(cp);
            if (units == 1 && upper <= 0xFFFF && !(upper >= 0xD800 && upper <= 0xDFFF))
                w[i] = static_cast<char16_t>(upper);
            else if (units == 2 && upper > 0xFFFF) {
                w[i] = static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10));
                w[i + 1] = static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF));
            }
            i += units - 1;
        }
    }
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == 0xAD && !(AtLineEnd && !ShowSpecialChars && i + 1 == w.size()))
            w[i] = ShowSpecialChars ? 0xAC : 0x200B;
    if (DropZeroWidth) std::erase_if(w, RPIsZeroWidthChar);
    return RPWideStringToRaw(w);
}

// ---- line wrapping ----

namespace {

// The class of a Line_Break value: the twenty classes kept, the classes of
// later Unicode versions as the ones they were split from, everything else
// AL.
TRPLineBreakClass ClassOf(rtl::TUnicodeLineBreak lb) {
    switch (lb) {
    case rtl::lbOpenPunctuation:
        return rplbOP;
    case rtl::lbClosePunctuation:
    case rtl::lbCloseParenthesis:
        return rplbCL;
    case rtl::lbQuotation:
        return rplbQU;
    case rtl::lbGlue:
    case rtl::lbWordJoiner:
        return rplbGL;
    case rtl::lbNonstarter:
    case rtl::lbConditionalJapaneseStarter:
        return rplbNS;
    case rtl::lbExclamation:
        return rplbEX;
    case rtl::lbBreakSymbols:
        return rplbSY;
    case rtl::lbInfixNumeric:
        return rplbIS;
    case rtl::lbPrefixNumeric:
        return rplbPR;
    case rtl::lbPostfixNumeric:
        return rplbPO;
    case rtl::lbNumeric:
        return rplbNU;
    case rtl::lbIdeographic:
    case rtl::lbHangulLV:
    case rtl::lbHangulLVT:
    case rtl::lbHangulL:
    case rtl::lbHangulV:
    case rtl::lbHangulT:
        return rplbID;
    case rtl::lbInseparable:
        return rplbIN;
    case rtl::lbHyphen:
        return rplbHY;
    case rtl::lbBreakAfter:
        return rplbBA;
    case rtl::lbBreakBefore:
        return rplbBB;
    case rtl::lbBreakBoth:
        return rplbB2;
    case rtl::lbZeroWidthSpace:
        return rplbZW;
    case rtl::lbCombiningMark:
    case rtl::lbZeroWidthJoiner:
        return rplbCM;
    default:
        return rplbAL;
    }
}

const std::array<TRPLineBreakClass, 0x10000>& ClassTable() {
    static const auto table = [] {
        std::array<TRPLineBreakClass, 0x10000> t{};
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = ClassOf(rtl::LineBreakClass(c));
        // The line tabulation and the next-line control are mandatory breaks
        // in later Unicode versions; the wrap search treats them as the other
        // control characters.
        t[0x0B] = rplbCM;
        t[0x85] = rplbCM;
        return t;
    }();
    return table;
}

// Rows: the class before a possible break; columns: the class after it.
// 0 a break is allowed, 1 only with a blank between, 2 none.
constexpr uint8_t kPairTable[20][20] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1},
    {0, 2, 1, 1, 2, 2, 2, 2, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {1, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1},
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1},
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1}};

} // namespace

TRPLineBreakClass RPGetLineBreakClass(char16_t Ch) {
    return ClassTable()[Ch];
}

int32_t RPFindUnicodeWrapPos(std::u16string_view Text, int32_t Index, bool Space) {
    int32_t n = static_cast<int32_t>(Text.size());
    if (Index < 1 || Index > n) return 0;
    int32_t start = Index;
    if (Text[start - 1] == ' ' && Space) {
        if (start == 1) return 0;
        --start;
    }
    auto at = [&](int32_t pos) { return Text[pos - 1]; }; // 1-based
    TRPLineBreakClass column = RPGetLineBreakClass(at(start));
    for (int32_t i = start - 1; i >= 1; --i) {
        if (at(i) == ' ') continue;
        TRPLineBreakClass row = RPGetLineBreakClass(at(i));
        bool blankFollows = at(i + 1) == ' ';
        uint8_t v = kPairTable[row][column];
        if (v == 1 && !blankFollows) v = 2;
        if (v < 2) {
            int32_t pos = i;
            while (pos + 1 <= start && at(pos + 1) == ' ')
                ++pos;
            return pos;
        }
        column = row;
    }
    return 0;
}

} // namespace richtext
