// The text sets of the measuring benchmarks: the Czech paragraphs, the same
// with quotation marks, dashes and an ellipsis among the words, and
// paragraphs of Hebrew and of Chinese words made the same way, in UTF-16;
// and a Hebrew word of any length, as a hostile chat body may hold.
#pragma once

#include "CzechParagraphs.h"
#include "platform/rtl/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

enum TTextSetId : int64_t { tsCzech, tsCzechPunctuated, tsHebrew, tsChinese };

struct TTextSet {
    const char* Name;
    bool Unicode;   // needs a Unicode text style (else windows-1250 holds it)
    char16_t Typed; // the key the typing benchmarks type
    std::vector<std::u16string> Paragraphs;
    size_t Characters = 0;
};

inline std::vector<std::u16string> Utf16Words(const std::vector<std::string>& utf8) {
    std::vector<std::u16string> words;
    for (const std::string& word : utf8)
        words.push_back(rtl::Utf8ToUtf16(word));
    return words;
}

inline TTextSet MakeTextSet(const char* name, bool unicode, char16_t typed,
                            std::vector<std::u16string> paragraphs) {
    TTextSet set{name, unicode, typed, std::move(paragraphs)};
    for (const std::u16string& p : set.Paragraphs)
        set.Characters += p.size();
    return set;
}

inline const TTextSet& TextSet(int64_t id) {
    static const std::vector<TTextSet> sets = [] {
        std::vector<TTextSet> made;
        std::vector<std::u16string> czech;
        for (const std::string& p : Paragraphs())
            czech.push_back(rtl::AnsiToUnicode(p, 1250));
        made.push_back(MakeTextSet("czech", false, u'x', std::move(czech)));
        std::vector<std::string> punctuated = CzechWords();
        punctuated.insert(punctuated.end(), {"„řekla“", "–", "dál…"});
        made.push_back(
            MakeTextSet("czech_punctuated", false, u'x', WordParagraphs(Utf16Words(punctuated))));
        made.push_back(
            MakeTextSet("hebrew", true, u'\u05D0',
                        WordParagraphs(Utf16Words(
                            {"שלום", "עולם", "ספר",  "בית", "ילד", "אבא", "אמא",  "מים", "לחם",
                             "יום",  "לילה", "עיר",  "דרך", "אור", "ים",  "הר",   "עץ",  "פרח",
                             "שמש",  "ירח",  "כוכב", "חבר", "מלך", "ארץ", "אהבה", "זמן", "שנה",
                             "ראש",  "לב",   "עין",  "יד",  "רגל", "קול"}))));
        made.push_back(
            MakeTextSet("chinese", true, u'\u4E2D',
                        WordParagraphs(Utf16Words(
                            {"我们", "你好", "中国", "世界", "今天", "明天", "学习", "工作", "朋友",
                             "时间", "问题", "发展", "经济", "社会", "文化", "历史", "人民", "城市",
                             "山",   "水",   "天",   "地",   "大",   "小",   "书",   "路",   "电脑",
                             "手机", "学校", "老师", "学生", "河流", "风"}))));
        return made;
    }();
    return sets.at(static_cast<size_t>(id));
}

// One word of the Hebrew letters in turn.
inline std::u16string HebrewWord(size_t letters) {
    std::u16string word(letters, u'\0');
    for (size_t i = 0; i < letters; ++i)
        word[i] = static_cast<char16_t>(0x05D0 + i % 27);
    return word;
}
