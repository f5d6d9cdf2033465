// The text the rich-text benchmarks lay out and paint: 10,000 paragraphs of
// Czech words in windows-1250, about 1 MB, the same in every run.
#pragma once

#include "platform/rtl/CodePage.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline constexpr int32_t kParagraphs = 10000;
inline constexpr size_t kTargetBytes = 1u << 20;

// kParagraphs paragraphs of the given words in sentences of varied length,
// about kTargetBytes (code units) in all, the same for the same words.
template <class String> std::vector<String> WordParagraphs(const std::vector<String>& words) {
    std::mt19937 random(5);
    std::vector<String> result;
    const size_t perParagraph = kTargetBytes / kParagraphs;
    const String comma{',', ' '}, space{' '};
    for (int32_t p = 0; p < kParagraphs; ++p) {
        // Between half and one and a half of the average length.
        const size_t length = perParagraph / 2 + random() % perParagraph;
        String text;
        while (text.size() < length) {
            if (!text.empty()) text += random() % 9 == 0 ? comma : space;
            text += words[random() % words.size()];
        }
        result.push_back(text + typename String::value_type('.'));
    }
    return result;
}

// The Czech words, in UTF-8.
inline const std::vector<std::string>& CzechWords() {
    static const std::vector<std::string> words = {
        "příliš", "žluťoučký", "kůň",   "úpěl", "ďábelské", "ódy",   "na",    "kraji",    "lesa",
        "stála",  "chaloupka", "a",     "v",    "ní",       "žila",  "stará", "babička",  "se",
        "svým",   "vnukem",    "který", "rád",  "četl",     "knihy", "o",     "dalekých", "zemích",
        "moře",   "hory",      "řeky",  "čas",  "běží",     "dál"};
    return words;
}

// The paragraphs, in windows-1250: Czech words in sentences of varied
// length, about kTargetBytes in all.
inline const std::vector<std::string>& Paragraphs() {
    static const std::vector<std::string> paragraphs = [] {
        // Measured in windows-1250, where each Czech letter is one byte.
        std::vector<std::string> words;
        for (const std::string& word : CzechWords())
            words.push_back(rtl::Utf8ToAnsi(word, 1250));
        return WordParagraphs(words);
    }();
    return paragraphs;
}

inline size_t TotalBytes() {
    size_t total = 0;
    for (const std::string& p : Paragraphs())
        total += p.size();
    return total;
}
