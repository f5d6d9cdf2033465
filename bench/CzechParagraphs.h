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

// The paragraphs, in windows-1250: Czech words in sentences of varied
// length, about kTargetBytes in all.
inline const std::vector<std::string>& Paragraphs() {
    static const std::vector<std::string> paragraphs = [] {
        // Measured in windows-1250, where each Czech letter is one byte.
        std::vector<std::string> words;
        for (const char* word :
             {"příliš", "žluťoučký", "kůň",     "úpěl",      "ďábelské", "ódy",    "na",
              "kraji",  "lesa",      "stála",   "chaloupka", "a",        "v",      "ní",
              "žila",   "stará",     "babička", "se",        "svým",     "vnukem", "který",
              "rád",    "četl",      "knihy",   "o",         "dalekých", "zemích", "moře",
              "hory",   "řeky",      "čas",     "běží",      "dál"})
            words.push_back(rtl::Utf8ToAnsi(word, 1250));
        std::mt19937 random(5);
        std::vector<std::string> result;
        const size_t perParagraph = kTargetBytes / kParagraphs;
        for (int32_t p = 0; p < kParagraphs; ++p) {
            // Between half and one and a half of the average length.
            const size_t length = perParagraph / 2 + random() % perParagraph;
            std::string text;
            while (text.size() < length) {
                if (!text.empty()) text += random() % 9 == 0 ? ", " : " ";
                text += words[random() % words.size()];
            }
            result.push_back(text + ".");
        }
        return result;
    }();
    return paragraphs;
}

inline size_t TotalBytes() {
    size_t total = 0;
    for (const std::string& p : Paragraphs())
        total += p.size();
    return total;
}
