#include "richtext/interchange/RPXMLCharRefs.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <unordered_map>

namespace richtext {

namespace {

// The longest name looked for ("thetasym") with its "&" and ";".
constexpr size_t kMaxReference = 10;

// The names the engine's HTML helpers write: the blank that does not
// break, and the letters and signs of the Symbol font.
const std::unordered_map<std::string_view, char32_t>& EntityTable() {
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

} // namespace

char32_t RPHTMLEntityCodePoint(std::string_view Name) {
    const auto& table = EntityTable();
    const auto found = table.find(Name);
    return found == table.end() ? 0 : found->second;
}

TRPXMLCharRefFilter::TRPXMLCharRefFilter(rtl::TStream& Target, bool Convert)
    : target_(Target), convert_(Convert) {}

TRPXMLCharRefFilter::~TRPXMLCharRefFilter() = default;

int32_t TRPXMLCharRefFilter::Write(const void* Buffer, int32_t Count) {
    const auto* bytes = static_cast<const char*>(Buffer);
    written_ += Count;
    if (!convert_) {
        target_.WriteBuffer(bytes, Count);
        return Count;
    }
    std::string out;
    out.reserve(static_cast<size_t>(Count));
    for (int32_t i = 0; i < Count; ++i) {
        const char c = bytes[i];
        if (pending_.empty()) {
            if (c == '&')
                pending_ = c;
            else
                out += c;
            continue;
        }
        if (c == ';') {
            const char32_t code = RPHTMLEntityCodePoint(std::string_view(pending_).substr(1));
            out += code ? "&#" + rtl::IntToStr(code) + ";" : pending_ + c;
            pending_.clear();
        } else if (IsNameChar(c) && pending_.size() < kMaxReference) {
            pending_ += c;
        } else {
            // Not a name: what was held back passes as it was.
            out += pending_;
            pending_.clear();
            --i;
        }
    }
    target_.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    return Count;
}

void TRPXMLCharRefFilter::Flush() {
    if (pending_.empty()) return;
    target_.WriteBuffer(pending_.data(), static_cast<int64_t>(pending_.size()));
    pending_.clear();
}

int64_t TRPXMLCharRefFilter::Seek(int64_t Offset, rtl::TSeekOrigin Origin) {
    if (Offset == 0 && Origin != rtl::TSeekOrigin::soBeginning) return written_;
    throw rtl::Exception("The HTML output stream cannot seek");
}

} // namespace richtext
