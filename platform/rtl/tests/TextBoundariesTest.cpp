#include "platform/rtl/TextBoundaries.h"

#include <gtest/gtest.h>
#include <string>

using namespace rtl;

TEST(TextBoundaries, PairsSaidToBreakBreakInEveryContext) {
    // Every pair said to hold a boundary is one where the full search finds
    // it; marks, joiners, flags, jamo and line ends are never said to.
    const std::u16string texts[] = {
        u"Příliš e\u0301a\u0308 „x“ – dál…",
        u"שָׁלוֹם עולם",
        u"नमस्ते दुनिया",
        u"\U0001F469\u200D\U0001F4BB \U0001F1E8\U0001F1FF\U0001F1E8\U0001F1FF",
        u"\u1100\u1161\u11A8 한국어",
        u"a\r\nb\u0001c\u200Bd",
        u"你好，世界。"};
    for (const std::u16string& text : texts)
        for (size_t i = 1; i < text.size(); ++i) {
            if (!IsBoundaryBetween(text[i - 1], text[i])) continue;
            EXPECT_EQ(NextCharacterBoundary(text, static_cast<int32_t>(i - 1)),
                      static_cast<int32_t>(i))
                << i;
        }
    EXPECT_TRUE(IsBoundaryBetween(u'a', u'b'));
    EXPECT_TRUE(IsBoundaryBetween(u'\u05E9', u' '));
    for (auto [before, after] : {std::pair{u'e', u'\u0301'},
                                 {u'\r', u'\n'},
                                 {u'a', u'\u200D'},
                                 {u'\u1100', u'\u1161'},
                                 {char16_t{0xD83C}, char16_t{0xDDE8}}})
        EXPECT_FALSE(IsBoundaryBetween(before, after));
}
