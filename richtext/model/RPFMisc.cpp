/*
 * Reads and writes the pieces an RPF document is made of: lines, hexadecimal, 32-bit numbers,
 * pictures, controls and header fields. Binary data travels either as hex on a line or as bytes
 * behind a 32-bit length, and the hex loaders decode first and then use the same code as the byte
 * loaders. The header readers take a view of the line and on success move its front past the field
 * and one blank, so calls in a row walk along the line. The registry of control classes is shared
 * by the whole program and guarded by its own mutex.
 */
#include "RPFMisc.h"

#include "richtext/model/RPStyle.h"

#include <limits>
#include <map>
#include <mutex>

namespace richtext {

// ---- lines ----

void RPFWrite(rtl::TStream& Stream, std::string_view S) {
    Stream.WriteBuffer(S.data(), S.size());
}

void RPFWriteLine(rtl::TStream& Stream, std::string_view S) {
    RPFWrite(Stream, S);
    RPFWrite(Stream, "\r\n");
}

// Hex counts only together with Unicode. Raw Unicode text does not end in CR LF, because those two
// bytes can also occur inside UTF-16 text, as in U+0A0D.
void RPFWriteText(rtl::TStream& Stream, std::string_view Text, bool Unicode, bool Hex) {
    if (Unicode && Hex) {
        RPFWriteLine(Stream, RPFStringToHex(Text));
    } else if (Unicode) {
        RPFWrite(Stream, Text);
        RPFWrite(Stream, "\x29\x20"); // U+2029, the paragraph separator
    } else {
        RPFWriteLine(Stream, Text);
    }
}

// ---- hexadecimal ----

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

// Takes both cases, although the writers here produce capitals; -1 marks any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes pairs into `out` until a bad digit; answers whether all decoded.
bool DecodeHex(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size() / 2);
    // An odd last digit is left out without a word, so each caller tests for an even length first.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return true;
}
} // namespace

std::string RPFStringToHex(std::string_view S) {
    std::string hex;
    hex.reserve(S.size() * 2);
    for (char c : S) {
        // Made unsigned first, since a plain char above 0x7F may be negative and would give a
        // negative index.
        auto b = static_cast<uint8_t>(c);
        hex.push_back(kHexDigits[b >> 4]);
        hex.push_back(kHexDigits[b & 15]);
    }
    return hex;
}

std::string RPFStreamToHex(const TRPMemoryStream& Stream) {
    return RPFStringToHex(std::string_view(reinterpret_cast<const char*>(Stream.Memory()),
                                           static_cast<size_t>(Stream.Size())));
}

// An odd length returns false with Stream untouched. A bad digit also returns false but leaves
// what came before it: "41G0" leaves the single byte 0x41.
bool RPFHexToStream(std::string_view S, TRPMemoryStream& Stream) {
    if (S.size() % 2 != 0) return false;
    std::string bytes;
    bool complete = DecodeHex(S, bytes);
    // Only what was decoded stays: no bytes of an earlier content survive
    // behind a bad digit.
    Stream.SetSize(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), Stream.Memory());
    Stream.SetPosition(0);
    return complete;
}

// Gives no sign of failure: an odd length returns an empty string, a bad digit the bytes before
// it. RPFHexToBytes tells the two outcomes apart from success.
std::string RPFHexToString(std::string_view S) {
    std::string bytes;
    if (S.size() % 2 == 0) DecodeHex(S, bytes);
    return bytes;
}

bool RPFHexToBytes(std::string_view S, std::string& Bytes) {
    return S.size() % 2 == 0 && DecodeHex(S, Bytes);
}

// Four digits for each unit, highest first, whatever the byte order of the machine: U+0041 becomes
// 0041.
std::string RPFWideToHex(std::u16string_view S) {
    std::string hex;
    hex.reserve(S.size() * 4);
    for (char16_t c : S)
        for (int shift = 12; shift >= 0; shift -= 4)
            hex.push_back(kHexDigits[(c >> shift) & 15]);
    return hex;
}

// A length that is not a multiple of four gives an empty string; a bad digit ends the text before
// the unit it stands in.
std::u16string RPFHexToWide(std::string_view S) {
    std::u16string result;
    if (S.size() % 4 != 0) return result;
    for (size_t i = 0; i < S.size(); i += 4) {
        char16_t unit = 0;
        for (size_t k = 0; k < 4; ++k) {
            int v = HexValue(S[i + k]);
            if (v < 0) return result;
            unit = static_cast<char16_t>((unit << 4) | v);
        }
        result.push_back(unit);
    }
    return result;
}

// ---- pictures ----

std::string RPFGraphicToString(const gui::TGraphic& Graphic) {
    rtl::TMemoryStream stream;
    Graphic.SaveToStream(stream);
    return stream.DataString();
}

std::string RPFGraphicToHex(const gui::TGraphic& Graphic) {
    return RPFStringToHex(RPFGraphicToString(Graphic));
}

void RPFLoadGraphicFromString(std::string_view S, gui::TGraphic& Graphic) {
    rtl::TMemoryStream stream{std::string(S)};
    Graphic.LoadFromStream(stream);
}

// False speaks of the hex alone, and Graphic is then untouched. Errors in the picture data are not
// caught here.
bool RPFLoadGraphicFromHex(std::string_view S, gui::TGraphic& Graphic) {
    std::string bytes;
    if (S.size() % 2 != 0 || !DecodeHex(S, bytes)) return false;
    RPFLoadGraphicFromString(bytes, Graphic);
    return true;
}

// Low byte first on any machine: 0x12345678 is written as 78 56 34 12.
void RPFWriteInt32(rtl::TStream& Stream, int32_t Value) {
    const auto n = static_cast<uint32_t>(Value);
    const uint8_t b[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    Stream.WriteBuffer(b, 4);
}

int32_t RPFReadInt32(rtl::TStream& Stream) {
    uint8_t b[4];
    Stream.ReadBuffer(b, 4);
    // The top byte is shifted as unsigned, because from 0x80 up it would not fit a signed int.
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

namespace {
void WriteLength(rtl::TStream& stream, int64_t length) {
    // Refused before a byte is written, since the field holds 32 bits.
    if (length < 0 || length > std::numeric_limits<int32_t>::max())
        throw rtl::EWriteError("Stream write error");
    RPFWriteInt32(stream, static_cast<int32_t>(length));
}
} // namespace

// Writes a zero length, lets Body write, then goes back to fill in the real one, so Stream must be
// able to seek. Ten bytes written from position 100 end at 114, and 114 - 100 - 4 = 10. At last
// the position returns to the end, so that later writes follow the body.
void RPFWriteWithLength(rtl::TStream& Stream, const std::function<void()>& Body) {
    int64_t start = Stream.GetPosition();
    WriteLength(Stream, 0);
    Body();
    int64_t end = Stream.GetPosition();
    Stream.SetPosition(start);
    WriteLength(Stream, end - start - 4);
    Stream.SetPosition(end);
}

void RPFWriteGraphicBytes(rtl::TStream& Stream, const gui::TGraphic& Graphic) {
    RPFWriteWithLength(Stream, [&] { Graphic.SaveToStream(Stream); });
}

void RPFReadGraphicBytes(rtl::TStream& Stream, gui::TGraphic& Graphic) {
    const int64_t length = RPFReadInt32(Stream);
    // Checked against the bytes there are before the string is allocated, so a damaged length
    // cannot ask for up to 2 GB.
    if (length < 0 || length > Stream.GetSize() - Stream.GetPosition())
        throw rtl::EReadError("Stream read error");
    std::string bytes(static_cast<size_t>(length), '\0');
    Stream.ReadBuffer(bytes.data(), length);
    // Loading from a copy keeps the picture's reader within its own bytes, and Stream stands
    // behind the picture however much that reader uses.
    RPFLoadGraphicFromString(bytes, Graphic);
}

void RPFWriteStreamWithSize(const TRPMemoryStream& Source, rtl::TStream& Stream) {
    WriteLength(Stream, Source.Size());
    Source.SaveToStream(Stream);
}

// ---- embedded controls ----

namespace {
struct ControlRegistry {
    std::mutex lock;
    // With std::less<> the lookup takes a string_view without building a string.
    std::map<std::string, rtl::TPersistentClass, std::less<>> classes;
};
ControlRegistry& Controls() {
    // Built on first use, so classes can also be registered while static objects of other files
    // are being constructed.
    static ControlRegistry registry;
    return registry;
}
} // namespace

// A class registered under a name already taken replaces the former one.
void RPRegisterDocumentControlClass(rtl::TPersistentClass ControlClass) {
    std::lock_guard guard(Controls().lock);
    Controls().classes[std::string(ControlClass->ClassName)] = ControlClass;
}

void RPUnregisterDocumentControlClass(rtl::TPersistentClass ControlClass) {
    std::lock_guard guard(Controls().lock);
    Controls().classes.erase(std::string(ControlClass->ClassName));
}

rtl::TPersistentClass RPFindDocumentControlClass(std::string_view ClassName) {
    std::lock_guard guard(Controls().lock);
    auto it = Controls().classes.find(ClassName);
    return it == Controls().classes.end() ? nullptr : it->second;
}

std::string RPFSaveControlToHex(const rtl::TComponent& Component) {
    rtl::TMemoryStream stream;
    rtl::WriteComponent(stream, Component);
    return RPFStringToHex(stream.DataString());
}

void RPFWriteControlBytes(rtl::TStream& Stream, const rtl::TComponent& Component) {
    RPFWriteWithLength(Stream, [&] { rtl::WriteComponent(Stream, Component); });
}

// With a ClassName a new object of that registered class takes the place of Component; with an
// empty one Component must already hold the object to fill. Each false leaves Component empty, so
// a half-read control does not reach the caller.
bool RPFReadControlBytes(std::string_view S, std::unique_ptr<rtl::TComponent>& Component,
                         std::string_view ClassName, rtl::TComponent* Parent) {
    if (!ClassName.empty()) {
        std::unique_ptr<rtl::TPersistent> object =
            rtl::CreateObject(RPFindDocumentControlClass(ClassName));
        auto* component = dynamic_cast<rtl::TComponent*>(object.get());
        if (!component) {
            Component.reset();
            return false;
        }
        // Ownership moves only after the cast has succeeded; until then an object that is no
        // component is freed by its own pointer.
        Component.reset(static_cast<rtl::TComponent*>(object.release()));
    }
    if (!Component) return false;
    // The parent is in place while the properties are read, and is set again afterwards so that it
    // holds whatever the read did to it.
    if (Parent) Component->SetParentComponent(Parent);
    try {
        rtl::TMemoryStream stream{std::string(S)};
        // Only rtl::Exception is turned into false; other exceptions pass through.
        rtl::ReadComponent(stream, *Component);
    } catch (const rtl::Exception&) {
        Component.reset();
        return false;
    }
    if (Parent) Component->SetParentComponent(Parent);
    return true;
}

bool RPFLoadControlFromHex(std::string_view S, std::unique_ptr<rtl::TComponent>& Component,
                           std::string_view ClassName, rtl::TComponent* Parent) {
    std::string bytes;
    if (S.size() % 2 != 0 || !DecodeHex(S, bytes)) {
        // Bad hex also drops a component the caller handed in, as a failed read does.
        Component.reset();
        return false;
    }
    return RPFReadControlBytes(bytes, Component, ClassName, Parent);
}

// ---- header fields ----

namespace {
// Takes one blank and no more, so a second one makes the next RPFReadToken find an empty token and
// fail.
void SkipOneBlank(std::string_view& p) {
    if (!p.empty() && p.front() == ' ') p.remove_prefix(1);
}
} // namespace

// A quoted text stays on its header line: its line breaks are encoded as
// in property lines and a NUL, which would end the line, becomes "?".
std::string RPFQuote(std::string_view S) {
    std::string q = "\"";
    for (char c : RPFEncodeLineBreaks(S)) {
        // Doubled so that RPFReadQuoted can tell it from the closing quote: a"b is written as
        // "a""b".
        if (c == '"') q.push_back('"');
        q.push_back(c);
    }
    q.push_back('"');
    return q;
}

// Without a blank the whole rest is the token. False means that it was empty, at the end of the
// line or before a blank.
bool RPFReadToken(std::string_view& P, std::string& Token) {
    size_t end = P.find(' ');
    Token.assign(P.substr(0, end));
    P.remove_prefix(end == std::string_view::npos ? P.size() : end);
    SkipOneBlank(P);
    return !Token.empty();
}

// Works on a copy of the view, so P and Value change only on success.
bool RPFReadInteger(std::string_view& P, int32_t& Value) {
    std::string_view p = P;
    bool negative = !p.empty() && p.front() == '-';
    if (negative) p.remove_prefix(1);
    int64_t v = 0;
    size_t digits = 0;
    while (digits < p.size() && p[digits] >= '0' && p[digits] <= '9') {
        v = v * 10 + (p[digits] - '0');
        // Lets 2147483648 through, since with a minus sign it is the smallest int32_t; without one
        // the test below refuses it. Stopping here also keeps v from overflowing on a long row of
        // digits.
        if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
        ++digits;
    }
    // The number must end at a blank or at the end of the text: "12 a" gives 12 and leaves "a",
    // while "12a" is refused.
    if (digits == 0 || (digits < p.size() && p[digits] != ' ')) return false;
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return false;
    Value = static_cast<int32_t>(v);
    p.remove_prefix(digits);
    SkipOneBlank(p);
    P = p;
    return true;
}

// Value may already be set when other text behind the number makes the answer false.
bool RPFReadIntegerLine(std::string_view Line, int32_t& Value) {
    return RPFReadInteger(Line, Value) && Line.empty();
}

// A doubled quote stands for one, a single one closes the text: from "a""b" 5 it reads a"b and
// leaves 5. P and Text are unchanged when the answer is false.
bool RPFReadQuoted(std::string_view& P, std::string& Text) {
    if (P.empty() || P.front() != '"') return false;
    std::string text;
    for (size_t i = 1; i < P.size(); ++i) {
        if (P[i] != '"') {
            text.push_back(P[i]);
        } else if (i + 1 < P.size() && P[i + 1] == '"') {
            text.push_back('"');
            ++i;
        } else {
            P.remove_prefix(i + 1);
            SkipOneBlank(P);
            Text = RPFDecodeLineBreaks(text);
            return true;
        }
    }
    return false; // no closing quote
}

bool RPFReadTag(std::string_view& P, bool TagsAreTexts, bool QuotesAllowed, TRPTag& Tag) {
    std::string text;
    bool quoted = QuotesAllowed && !P.empty() && P.front() == '"';
    if (quoted ? !RPFReadQuoted(P, text) : !RPFReadToken(P, text)) return false;
    Tag = TRPTag();
    if (TagsAreTexts) {
        // A bare 0 stands for the empty tag, as RPFTagToText writes it, while a quoted "0" is a
        // text of its own.
        if (quoted || text != "0") Tag.Text = std::move(text);
        return true;
    }
    std::string_view digits = text;
    // The number has to fill the whole field. If it does not, P has already moved past the field
    // and Tag has been reset.
    return RPFReadInteger(digits, Tag.Number) && digits.empty();
}

namespace {
// Takes a number or a quoted style name. A number is returned as read, without comparing it with
// Count; an unknown name gives style 0, and of equal names the first wins.
bool ReadStyleRef(const TCustomRPInfos& styles, std::string_view& p, int32_t& no) {
    if (RPFReadInteger(p, no)) return true;
    std::string name;
    if (!RPFReadQuoted(p, name)) return false;
    no = 0;
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (styles.GetInfo(i)->StyleName == name) {
            no = i;
            break;
        }
    return true;
}

std::string StyleRefToText(const TCustomRPInfos& styles, bool useNames, int32_t no) {
    // A number outside the list has no name to look up and is written as a number, which
    // ReadStyleRef accepts as well.
    if (useNames && no >= 0 && no < styles.Count()) return RPFQuote(styles.GetInfo(no)->StyleName);
    return rtl::IntToStr(no);
}
} // namespace

bool RPFReadTextStyle(const TRPStyle& Style, std::string_view& P, int32_t& StyleNo) {
    return ReadStyleRef(Style.GetTextStyles(), P, StyleNo);
}

bool RPFReadParaStyle(const TRPStyle& Style, std::string_view& P, int32_t& ParaNo) {
    return ReadStyleRef(Style.GetParaStyles(), P, ParaNo);
}

std::string RPFTagToText(bool TagsAreTexts, const TRPTag& Tag) {
    if (!TagsAreTexts) return rtl::IntToStr(Tag.Number);
    // Quoting keeps the text "0" apart from the empty tag.
    return Tag.Text.empty() ? "0" : RPFQuote(Tag.Text);
}

std::string RPFTextStyleToText(const TRPStyle& Style, bool UseStyleNames, int32_t StyleNo) {
    return StyleRefToText(Style.GetTextStyles(), UseStyleNames, StyleNo);
}

std::string RPFParaStyleToText(const TRPStyle& Style, bool UseStyleNames, int32_t ParaNo) {
    return StyleRefToText(Style.GetParaStyles(), UseStyleNames, ParaNo);
}

// Replaces one character with one, so the length stays. CR and LF come back through
// RPFDecodeLineBreaks, but a NUL has become "?" for good.
std::string RPFEncodeLineBreaks(std::string_view S) {
    std::string r(S);
    for (char& c : r)
        if (c == '\r')
            c = '\x01';
        else if (c == '\n')
            c = '\x02';
        else if (c == '\0')
            c = '?';
    return r;
}

std::string RPFDecodeLineBreaks(std::string_view S) {
    std::string r(S);
    for (char& c : r)
        if (c == '\x01')
            c = '\r';
        else if (c == '\x02')
            c = '\n';
    return r;
}

} // namespace richtext
