// Where a run of text or an attribute value ends: at its first byte that
// is Quote (the value's quote, or "<" for text), "<" or "&"; and where text
// to write first needs escaping. Sixteen bytes are compared at a time with
// SSE2, fewer where SSE2 is missing; both ways are here so that each can be
// tested on any processor.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml {

template <char Quote> constexpr bool IsXmlStop(char c) {
    return c == Quote || c == '<' || c == '&';
}

// The first stop in [p, end), or end.
template <char Quote> const char* FindXmlStopByWords(const char* p, const char* end) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highs = 0x8080808080808080;
    auto zeroBytes = [](uint64_t x) { return (x - ones) & ~x & highs; };
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        // Only a borrow from a zero byte can mark a byte above it, so the
        // lowest mark is exact.
        uint64_t marks = zeroBytes(word ^ (ones * static_cast<unsigned char>(Quote))) |
                         zeroBytes(word ^ (ones * '<')) | zeroBytes(word ^ (ones * '&'));
        if (marks) return p + std::countr_zero(marks) / 8;
    }
    while (p < end && !IsXmlStop<Quote>(*p))
        ++p;
    return p;
}

#if defined(__SSE2__)
template <char Quote>
[[gnu::always_inline]] inline const char* FindXmlStopBySse2(const char* p, const char* end) {
    const __m128i quotes = _mm_set1_epi8(Quote);
    const __m128i lesses = _mm_set1_epi8('<');
    const __m128i amps = _mm_set1_epi8('&');
    for (; end - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, lesses), _mm_cmpeq_epi8(bytes, amps)));
        if (int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(mask));
    }
    return FindXmlStopByWords<Quote>(p, end);
}
#endif

// Inline: it runs for every text and value, mostly over a few bytes.
template <char Quote>
[[gnu::always_inline]] inline const char* FindXmlStop(const char* p, const char* end) {
#if defined(__SSE2__)
    return FindXmlStopBySse2<Quote>(p, end);
#else
    return FindXmlStopByWords<Quote>(p, end);
#endif
}

// Where text written as XML first needs a look: its first "&", "<", ">",
// '"' or byte below 0x20 (a control byte, refused, or TAB, LF or CR, kept),
// or end. Writing passes most bytes of a document through here.
constexpr bool IsXmlSpecial(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '&' || c == '<' || c == '>' || c == '"';
}

inline const char* FindXmlSpecialByBytes(const char* p, const char* end) {
    while (p < end && !IsXmlSpecial(*p))
        ++p;
    return p;
}

#if defined(__SSE2__)
// The marks of the sixteen bytes at p that may need a look.
[[gnu::always_inline]] inline unsigned XmlSpecialMarks(const char* p) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is at most 0x1F when the unsigned minimum leaves it as it is.
    __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
                                 _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')),
                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(controls, marks)));
}

inline const char* FindXmlSpecialBySse2(const char* p, const char* end) {
    if (end - p < 16) return FindXmlSpecialByBytes(p, end);
    for (; end - p > 16; p += 16)
        if (unsigned marks = XmlSpecialMarks(p)) return p + std::countr_zero(marks);
    // The last bytes are read as the sixteen before end, the ones already
    // passed left out: no loop over a short rest.
    const char* last = end - 16;
    unsigned marks = XmlSpecialMarks(last) >> (p - last);
    return marks ? p + std::countr_zero(marks) : end;
}
#endif

inline const char* FindXmlSpecial(const char* p, const char* end) {
#if defined(__SSE2__)
    return FindXmlSpecialBySse2(p, end);
#else
    return FindXmlSpecialByBytes(p, end);
#endif
}

} // namespace xml
