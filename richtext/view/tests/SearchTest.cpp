// Text search checked against a small reference search over the same
// texts: one-byte and Unicode items, case, whole words, overlapping
// occurrences, tabs, both directions; and where a search starts and that
// it never wraps.
#include "platform/rtl/CodePage.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A match: item, first caret offset, caret offset after it.
using Match = std::vector<int32_t>;

class Search : public LayoutTest {
public:
    // The items: one-byte text in windows-1250 or UTF-16, and tabs (empty).
    struct Piece {
        std::u16string Text;
        bool Unicode = false;
        bool Tab = false;
    };
    std::vector<Piece> pieces;

    void Add(std::u16string text, bool unicode = false) {
        if (unicode)
            UnicodeText(text, pieces.empty() ? 0 : -1);
        else
            Text(rtl::UnicodeToAnsi(text, 1250), 0, pieces.empty() ? 0 : -1);
        pieces.push_back({std::move(text), unicode, false});
    }
    void AddTab() {
        Tab();
        pieces.push_back({u"", false, true});
    }

    // Every occurrence in document order, as the reference sees them.
    std::vector<Match> Occurrences(const std::u16string& what, bool matchCase, bool wholeWord) {
        std::vector<Match> all;
        const std::u16string delimiters = rtl::AnsiToUnicode(doc->GetDelimiters(), 1250);
        auto isDelimiter = [&](char16_t c) { return delimiters.find(c) != std::u16string::npos; };
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].Tab) {
                if (what == u"\t") all.push_back({static_cast<int32_t>(i), 0, 1});
                continue;
            }
            std::u16string text = pieces[i].Text, sub = what;
            if (!matchCase) {
                text = rtl::WideUpperCase(text);
                sub = rtl::WideUpperCase(sub);
            }
            for (size_t p = 0; p + sub.size() <= text.size(); ++p) {
                if (text.compare(p, sub.size(), sub) != 0) continue;
                const size_t end = p + sub.size();
                if (wholeWord && !((p == 0 || isDelimiter(text[p - 1])) &&
                                   (end == text.size() || isDelimiter(text[end]))))
                    continue;
                all.push_back({static_cast<int32_t>(i), static_cast<int32_t>(p) + 1,
                               static_cast<int32_t>(end) + 1});
            }
        }
        return all;
    }
    // The reference's sequence of repeated searches from the document's
    // start (down) or end (up).
    std::vector<Match> Expected(const std::u16string& what, bool down, bool matchCase,
                                bool wholeWord) {
        std::vector<Match> found;
        std::vector<Match> all = Occurrences(what, matchCase, wholeWord);
        int32_t item = down ? 0 : 1 << 20, caret = down ? 0 : 1 << 20;
        while (true) {
            const Match* next = nullptr;
            for (const Match& m : all) {
                const bool ok = down ? (m[0] > item || (m[0] == item && m[1] >= caret))
                                     : (m[0] < item || (m[0] == item && m[2] <= caret));
                if (ok && (!next || !down)) next = &m;
                if (ok && down) break;
            }
            if (!next) return found;
            found.push_back(*next);
            item = (*next)[0];
            // A tab item is passed whole.
            caret = down ? (*next)[2] + (pieces[item].Tab ? 1 : 0) : (*next)[1];
            if (!down && pieces[item].Tab) caret = -1;
        }
    }
    // What the document finds, search after search.
    std::vector<Match> Actual(const std::u16string& what, bool down, bool matchCase,
                              bool wholeWord) {
        std::vector<Match> found;
        doc->Deselect(nullptr, false);
        bool fromStart = true;
        while (doc->SearchUnicodeText(down, matchCase, wholeWord, fromStart, what)) {
            fromStart = false;
            int32_t s = 0, so = 0, e = 0, eo = 0;
            doc->GetSelectionBounds(s, so, e, eo, true);
            EXPECT_EQ(s, e);
            found.push_back({s, so, eo});
            if (found.size() > 50) break;
        }
        return found;
    }
};

TEST_F(Search, RepeatedSearchesAgreeWithTheReference) {
    Add(u"Alpha aaa beta");
    AddTab();
    Add(u"Ωmega αβγ aaa 日本 😀x ΑΒΓ", true);
    Add(u"Beta alpha-beta, ALPHA");
    Add(u"čeština Čeština aa");
    AddTab();
    Format(2000);
    for (const char16_t* what : {u"a", u"aa", u"alpha", u"ALPHA", u"beta", u"αβγ", u"日本", u"😀",
                                 u"?", u"\t", u"čeština", u"a a", u"x"})
        for (bool down : {true, false})
            for (bool matchCase : {false, true})
                for (bool wholeWord : {false, true})
                    EXPECT_EQ(Actual(what, down, matchCase, wholeWord),
                              Expected(what, down, matchCase, wholeWord))
                        << rtl::Utf16ToUtf8(what) << " down " << down << " case " << matchCase
                        << " whole " << wholeWord;
    // Characters outside the one-byte code page match as themselves, a
    // question mark matches nothing that is not one.
    EXPECT_EQ(Actual(u"αβγ", true, false, false), std::vector<Match>({{2, 7, 10}, {2, 22, 25}}));
    EXPECT_EQ(Actual(u"日本", false, true, false), std::vector<Match>({{2, 15, 17}}));
    EXPECT_TRUE(Actual(u"?", true, false, false).empty());
    EXPECT_EQ(Actual(u"\t", true, false, false), std::vector<Match>({{1, 0, 1}, {5, 0, 1}}));
}

TEST_F(Search, OverlappingOccurrencesUpwardEndAtTheLastOne) {
    Add(u"aaa");
    Format(400);
    EXPECT_TRUE(doc->SearchUnicodeText(false, true, false, true, u"aa"));
    int32_t s = 0, so = 0, e = 0, eo = 0;
    doc->GetSelectionBounds(s, so, e, eo, false);
    // Backward: the moving end at the match's start.
    EXPECT_EQ(Match({s, so, e, eo}), Match({0, 4, 0, 2}));
    EXPECT_EQ(doc->FindLastMatch(u"aa", u"aaa", false), 2);
    EXPECT_EQ(doc->FindFirstMatch(u"an", u"band an", true), 6);
    EXPECT_EQ(doc->FindLastMatch(u"an", u"an band", true), 1);
    // A word that does not count may overlap one that does.
    EXPECT_EQ(doc->FindFirstMatch(u"a-a", u"xa-a-a", true), 4);
}

TEST_F(Search, WithoutASelectionTheSearchStartsAtTheFirstVisibleItem) {
    for (int i = 0; i < 60; ++i)
        Text("needle " + std::to_string(i));
    Format(400);
    doc->VScrollOffset = D(30).Top;
    const int32_t first = doc->GetFirstVisibleItem();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(doc->SearchText(true, false, true, false, "NEEDLE"));
    int32_t s = 0, so = 0, e = 0, eo = 0;
    doc->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(s, first);
    // It never wraps: after the last match the selection stays.
    doc->SetSelectionBounds(59, 1, 59, 7);
    EXPECT_FALSE(doc->SearchText(true, false, false, false, "needle"));
    doc->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(Match({s, so, e, eo}), Match({59, 1, 59, 7}));
    EXPECT_FALSE(doc->SearchText(true, false, false, false, ""));
}

} // namespace
