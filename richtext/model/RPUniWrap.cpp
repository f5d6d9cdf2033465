// Line wrapping: the Unicode line-break classes and the break search.
#include "platform/rtl/TextBoundaries.h"
#include "richtext/model/RPUni.h"

namespace richtext {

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
