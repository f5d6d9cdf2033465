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
        static const char* const words[] = {
            "příliš", "žluťoučký", "kůň",     "úpěl",      "ďábelské", "ódy",    "na",
            "kraji",  "lesa",      "stála",   "chaloupka", "a",        "v",      "ní",
            "žila",   "stará",     "babička", "se",        "svým",     "vnukem", "který",
            "rád",    "četl",      "knihy",   "o",         "dalekých", "zemích", "moře",
            "hory",   "řeky",      "čas",     "běží",      "dál"};
        std::mt19937 random(5);
        std::vector<std::string> result;
        const size_t perParagraph = kTargetBytes / kParagraphs;
        for (int32_t p = 0; p < kParagraphs; ++p) {
            // Between half and one and a half of the average length.
            const size_t length = perParagraph / 2 + random() % perParagraph;
            std::string utf8;
            while (utf8.size() < length) {
                if (!utf8.empty()) utf8 += random() % 9 == 0 ? ", " : " ";
                utf8 += words[random() % (sizeof words / sizeof *words)];
            }
            result.push_back(rtl::Utf8ToAnsi(utf8 + ".", 1250));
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
