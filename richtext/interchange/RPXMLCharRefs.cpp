/*
 * Passes HTML output on to another stream and, when converting, changes what an XML parser would
 * refuse: named references become numeric, and forbidden characters become U+FFFD. Write feeds
 * each byte to Continue if something is held in pending_, otherwise to Start, which passes it on,
 * replaces it or begins holding. What is held survives between calls, so a reference or UTF-8
 * sequence split over two writes is still recognized. Flush must follow the last Write to let go
 * of an unfinished rest.
 */
#include "richtext/interchange/RPXMLCharRefs.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlEscape.h"

#include <charconv>
#include <unordered_map>

namespace richtext {

namespace {

// The longest reference held back, "&" included: a name looked for
// ("thetasym") or a number with leading zeros to spare.
constexpr size_t kMaxReference = 32;

// The names the engine's HTML helpers write: the blank that does not
// break, and the letters and signs of the Symbol font.
const std::unordered_map<std::string_view, char32_t>& EntityTable() {
    // Names are case-sensitive: Alpha is 913, alpha is 945. The names XML defines itself, such as
    // amp and lt, are absent, so references to them stay as written.
    static const std::unordered_map<std::string_view, char32_t> table = {
        {"nbsp", 160},     {"Alpha", 913},   {"Beta", 914},    {"Gamma", 915},    {"Delta", 916},
        {"Epsilon", 917},  {"Zeta", 918},    {"Eta", 919},     {"Theta", 920},    {"Iota", 921},
        {"Kappa", 922},    {"Lambda", 923},  {"Mu", 924},      {"Nu", 925},       {"Xi", 926},
        {"Omicron", 927},  {"Pi", 928},      {"Rho", 929},     {"Sigma", 931},    {"Tau", 932},
        {"Upsilon", 933},  {"Phi", 934},     {"Chi", 935},     {"Psi", 936},      {"Omega", 937},
        {"alpha", 945},    {"beta", 946},    {"gamma", 947},   {"delta", 948},    {"epsilon", 949},
        {"zeta", 950},     {"eta", 951},     {"theta", 952},   {"iota", 953},     {"kappa", 954},
        {"lambda", 955},   {"mu", 956},      {"nu", 957},      {"xi", 958},       {"omicron", 959},
        {"pi", 960},       {"rho", 961},     {"sigmaf", 962},  {"sigma", 963},    {"tau", 964},
        {"upsilon", 965},  {"phi", 966},     {"chi", 967},     {"psi", 968},      {"omega", 969},
        {"thetasym", 977}, {"upsih", 978},   {"piv", 982},     {"forall", 8704},  {"part", 8706},
        {"exist", 8707},   {"empty", 8709},  {"nabla", 8711},  {"isin", 8712},    {"notin", 8713},
        {"prod", 8719},    {"sum", 8721},    {"radic", 8730},  {"prop", 8733},    {"infin", 8734},
        {"ang", 8736},     {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},
        {"int", 8747},     {"there4", 8756}, {"cong", 8773},   {"asymp", 8776},   {"ne", 8800},
        {"equiv", 8801},   {"le", 8804},     {"ge", 8805},     {"sub", 8834},     {"sup", 8835},
        {"nsub", 8836},    {"sube", 8838},   {"supe", 8839},   {"oplus", 8853},   {"otimes", 8855},
        {"perp", 8869},    {"sdot", 8901},   {"lang", 9001},   {"rang", 9002},    {"loz", 9674},
        {"spades", 9824},  {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},   {"prime", 8242},
        {"Prime", 8243},   {"frasl", 8260},  {"fnof", 402},    {"harr", 8596},    {"larr", 8592},
        {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},   {"crarr", 8629},   {"hArr", 8660},
        {"lArr", 8656},    {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"plusmn", 177},
        {"times", 215},    {"divide", 247},  {"hellip", 8230}, {"alefsym", 8501}, {"image", 8465},
        {"real", 8476},    {"weierp", 8472}, {"reg", 174},     {"copy", 169},     {"trade", 8482},
        {"not", 172},      {"euro", 8364},   {"bull", 8226}};
    return table;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool IsHex(char c) {
    return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The reference is plain ASCII and so fits output in a single-byte code page; the raw bytes serve
// inside UTF-8 sequences.
constexpr std::string_view kReplacementReference = "&#65533;";
constexpr std::string_view kReplacementUTF8 = "\xEF\xBF\xBD";

// Whether C may follow Held ("&" and what came after it) in a reference.
bool ReferenceGoesOn(std::string_view Held, char C) {
    // Text that grows this long without a semicolon is given up as a reference and goes out
    // unchanged, which bounds what is held.
    if (Held.size() >= kMaxReference) return false;
    if (Held == "&") return C == '#' || IsNameChar(C);
    // The two comparisons with "&" and "&#" come before the indexing, so Held[1] and Held[2] exist
    // when they are read.
    if (Held[1] != '#') return IsNameChar(C);
    if (Held == "&#") return C == 'x' || C == 'X' || IsDecimal(C);
    return Held[2] == 'x' || Held[2] == 'X' ? IsHex(C) : IsDecimal(C);
}

// What a reference ("&" Body ";") is written as: a numeric one for a name
// HTML has, U+FFFD for a number XML forbids, anything else as it was.
std::string ResolvedReference(std::string_view Body) {
    const std::string written = "&" + std::string(Body) + ";";
    if (Body.empty() || Body[0] != '#') {
        // A name not in the table gives 0 and stays as it was; nbsp gives 160 and is written as
        // &#160;.
        const char32_t code = RPHTMLEntityCodePoint(Body);
        return code ? "&#" + rtl::IntToStr(code) + ";" : written;
    }
    const bool hex = Body.size() > 1 && (Body[1] == 'x' || Body[1] == 'X');
    const std::string_view digits = Body.substr(hex ? 2 : 1);
    uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // Without digits, or with a character left over, this is no number and stays as written, such
    // as "&#x;".
    if (digits.empty() || end != digits.data() + digits.size()) return written;
    // A number too large for 32 bits has its digits consumed but reports an error, so it is
    // replaced just like the forbidden &#1;. A valid &#x41; keeps its own spelling.
    return error == std::errc() && rtl::IsXmlChar(value) ? written
                                                         : std::string(kReplacementReference);
}

} // namespace

char32_t RPHTMLEntityCodePoint(std::string_view Name) {
    const auto& table = EntityTable();
    const auto found = table.find(Name);
    return found == table.end() ? 0 : found->second;
}

TRPXMLCharRefFilter::TRPXMLCharRefFilter(rtl::TStream& Target, bool Convert, int32_t CodePage)
    : target_(Target), convert_(Convert), utf8_(CodePage == rtl::CP_UTF8) {
    // The table of undefined bytes matters for converting to a single-byte code page; in the other
    // cases no byte is marked.
    if (!convert_ || utf8_) return;
    for (int b = 0x80; b < 0x100; ++b)
        undefined_.set(b, !rtl::IsDefinedByte(static_cast<unsigned char>(b), CodePage));
}

TRPXMLCharRefFilter::~TRPXMLCharRefFilter() = default;

int32_t TRPXMLCharRefFilter::Write(const void* Buffer, int32_t Count) {
    const auto* bytes = static_cast<const char*>(Buffer);
    // Counts the bytes received, not those sent on, which can differ in number after replacements.
    written_ += Count;
    if (!convert_) {
        target_.WriteBuffer(bytes, Count);
        return Count;
    }
    std::string out;
    out.reserve(static_cast<size_t>(Count));
    for (int32_t i = 0; i < Count; ++i)
        if (pending_.empty() || !Continue(bytes[i], out)) Start(bytes[i], out);
    target_.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    return Count;
}

void TRPXMLCharRefFilter::Start(char C, std::string& Out) {
    const auto b = static_cast<uint8_t>(C);
    // In UTF-8 the lead bytes ED and EF are held because surrogates, U+FFFE and U+FFFF start with
    // them; the decision needs the whole three-byte sequence.
    if (C == '&' || (utf8_ && (b == 0xED || b == 0xEF)))
        pending_ = C;
    else if (b < 0x20 && !rtl::IsXmlChar(b))
        Out += kReplacementReference;
    else if (undefined_.test(b))
        Out += "&#" + rtl::IntToStr(b) + ";"; // the same-valued character
    else
        Out += C;
}

// Returns whether the byte was used. If not, the held text is written as it stands and the holding
// ends.
bool TRPXMLCharRefFilter::Continue(char C, std::string& Out) {
    const bool goesOn = pending_[0] == '&' ? ContinueReference(C, Out) : ContinueUTF8(C, Out);
    if (!goesOn) {
        Out += pending_;
        pending_.clear();
    }
    return goesOn;
}

bool TRPXMLCharRefFilter::ContinueReference(char C, std::string& Out) {
    // Tested before the length limit, so a reference held at its full 32 characters can still be
    // closed.
    if (C == ';') {
        Out += ResolvedReference(std::string_view(pending_).substr(1));
        pending_.clear();
        return true;
    }
    if (!ReferenceGoesOn(pending_, C)) return false;
    pending_ += C;
    return true;
}

bool TRPXMLCharRefFilter::ContinueUTF8(char C, std::string& Out) {
    // Not a continuation byte, so the sequence is broken off and the byte is handled anew.
    if ((static_cast<uint8_t>(C) & 0xC0) != 0x80) return false;
    pending_ += C;
    if (pending_.size() < 3) return true;
    const auto second = static_cast<uint8_t>(pending_[1]);
    const auto third = static_cast<uint8_t>(pending_[2]);
    // ED A0..BF: a surrogate; EF BF BE and EF BF BF: U+FFFE and U+FFFF.
    const bool forbidden = pending_[0] == '\xED' ? second >= 0xA0 : second == 0xBF && third >= 0xBE;
    Out += forbidden ? std::string_view(kReplacementUTF8) : std::string_view(pending_);
    pending_.clear();
    return true;
}

// Writes an unfinished reference or sequence unchanged, since nothing more can complete it. The
// destructor does not do this.
void TRPXMLCharRefFilter::Flush() {
    if (pending_.empty()) return;
    target_.WriteBuffer(pending_.data(), static_cast<int64_t>(pending_.size()));
    pending_.clear();
}

int64_t TRPXMLCharRefFilter::Seek(int64_t Offset, rtl::TSeekOrigin Origin) {
    // An offset of 0 from the current position or the end is a question for the position, answered
    // with the bytes received so far. Other seeks raise an exception.
    if (Offset == 0 && Origin != rtl::TSeekOrigin::soBeginning) return written_;
    throw rtl::Exception("The HTML output stream cannot seek");
}

} // namespace richtext
