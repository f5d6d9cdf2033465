// Seeded random edit scripts made of the recorded primitives, each step in
// its own undo group and followed by the partial reformat of the touched
// paragraphs. After every step, every Undo and every Redo the layout must
// equal a full layout of a copy of the document; undoing everything gives
// back the RPF bytes from before the script, redoing everything those from
// after it.
#include "EditTestSupport.h"

#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"

#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditInvariantTest : public EditorTest {
protected:
    std::mt19937 rng;
    int32_t Pick(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); }

    std::string Word() {
        static const char* words[] = {"a",      "lorem ",      "ipsum", " dolor sit",
                                      "amet, ", "consectetur", " x",    "elit sed do"};
        return words[Pick(8)];
    }
    std::string TextFor(int32_t ItemNo, const std::string& Ansi) {
        return RPIsUnicodeText(Data().GetItemOptions(ItemNo))
                   ? RPWideStringToRaw(std::u16string(Ansi.begin(), Ansi.end()))
                   : Ansi;
    }

    void Fill(int32_t Paragraphs) {
        for (int32_t p = 0; p < Paragraphs; ++p) {
            const int32_t para = Pick(4);
            const int32_t items = 1 + Pick(3);
            for (int32_t i = 0; i < items; ++i) {
                std::string text;
                for (int32_t w = Pick(6); w >= 0; --w)
                    text += Word();
                Data().AppendRawText(text, Pick(2), i == 0 ? para : -1, {});
            }
        }
        editor->FormatDocument();
    }

    // One random edit in items First..Last (old numbering), which it
    // reports; answers the change in the item count.
    int32_t Edit(int32_t& First, int32_t& Last) {
        TRPEditRPData& d = Data();
        const int32_t count = d.GetItemCount();
        const int32_t i = Pick(count);
        First = Last = i;
        bool changed = false;
        const bool text = d.GetItemStyle(i) >= 0;
        const int32_t length = text ? RPTextLength(d.GetRawItemText(i), d.GetItemOptions(i)) : 0;
        switch (Pick(9)) {
        case 0:
            if (text) d.UndoableInsertSubstring(i, 1 + Pick(length + 1), TextFor(i, Word()));
            return 0;
        case 1:
            if (length > 0) {
                const int32_t pos = 1 + Pick(length);
                d.UndoableDeleteSubstring(i, pos, 1 + Pick(length - pos + 1));
            }
            return 0;
        case 2: {
            const bool newPara = Pick(2) == 0;
            if (i + 1 < count && !d.GetItem(i + 1)->IsParaStart())
                Last = d.GetLastItemOfPara(i + 1);
            const int32_t style = Pick(4);
            std::string word = Word();
            if (sheet.GetTextStyles().GetItem(style)->Unicode)
                word = RPWideStringToRaw(std::u16string(word.begin(), word.end()));
            d.UndoableInsertNewTextItem(word, i + 1, {}, d.GetItemPara(i), style, !newPara, false,
                                        changed);
            return 1;
        }
        case 3:
            if (count < 2) return 0;
            if (i + 1 < count && d.GetItem(i)->IsParaStart() && !d.GetItem(i + 1)->IsParaStart()) {
                // The paragraph keeps a start: the next item takes it over.
                Last = d.GetLastItemOfPara(i + 1);
                d.UndoableSetNewLine(i + 1, false, d.GetItemPara(i), changed);
            }
            d.UndoableDeleteItem(i, changed);
            return -1;
        case 4:
            if (i + 1 < count && text && d.GetItemStyle(i + 1) >= 0 &&
                !d.GetItem(i + 1)->IsParaStart() &&
                RPIsUnicodeText(d.GetItemOptions(i)) == RPIsUnicodeText(d.GetItemOptions(i + 1))) {
                Last = i + 1;
                d.UndoableJoinItems(i, changed);
                return -1;
            }
            return 0;
        case 5:
            if (i > 0) {
                Last = d.GetLastItemOfPara(i);
                First = d.GetFirstParaItem(i - 1);
                d.UndoableSetNewLine(i, !d.GetItem(i)->GetContinuesPrevItem(), Pick(4), changed);
            }
            return 0;
        case 6:
            if (text) d.UndoableSetStyleNo(i, Pick(4));
            return 0;
        case 7:
            First = d.GetFirstParaItem(i);
            Last = d.GetLastItemOfPara(i);
            d.UndoableSetParaNo(First, Last, Pick(4), changed);
            return 0;
        default:
            if (i > 0) {
                Last = d.GetLastItemOfPara(i);
                First = d.GetFirstParaItem(i - 1);
                const bool lineBreak = !d.GetItem(i)->GetBR();
                d.UndoableSetLineBreak(i, lineBreak, changed);
                // A paragraph has one style: the joined lines take it.
                if (lineBreak) d.UndoableSetParaNo(i, Last, d.GetItemPara(i - 1), changed);
            }
            return 0;
        }
    }

    void Step() {
        TRPEditRPData& d = Data();
        ASSERT_TRUE(d.BeginUndoItem(ugtInsert, false));
        // Where items and paragraphs stood before the edit.
        const int32_t before = d.GetItemCount();
        std::vector<int32_t> firstDraws(before + 1, d.DrawLines.Count());
        std::vector<bool> paraStarts(before + 1, true);
        for (int32_t i = 0; i < before; ++i) {
            d.ItemToFirstDrawItem(i, firstDraws[i]);
            paraStarts[i] = d.GetItem(i)->IsParaStart();
        }
        int32_t first = 0, last = 0;
        const int32_t delta = Edit(first, last);
        d.EndUndoItem();
        d.UndoList.DropEmptyLastGroup();
        // The touched paragraphs and one more on each side.
        first = std::clamp(first, 0, before - 1);
        last = std::clamp(last, first, before - 1);
        for (int32_t round = 0; round < 2; ++round) {
            while (first > 0 && !paraStarts[first])
                --first;
            if (round == 0 && first > 0) --first;
        }
        for (int32_t round = 0; round < 2; ++round) {
            while (last + 1 < before && !paraStarts[last + 1])
                ++last;
            if (round == 0 && last + 1 < before) ++last;
        }
        // A new widest line needs the full layout, as the editor's
        // reformat decides.
        if (d.LayoutWidthOutdated())
            d.Format(false);
        else
            d.FormatParasAroundDrawItems(firstDraws[first], firstDraws[last + 1] - 1, delta, false);
    }

    void RunScript(uint32_t Seed) {
        rng.seed(Seed);
        editor->Clear();
        Fill(8 + Pick(8));
        const std::string start = Rpf(*editor);
        for (int32_t step = 0; step < 40; ++step) {
            Step();
            CheckLayout("seed " + std::to_string(Seed) + " step " + std::to_string(step));
        }
        CheckUndoRedo(start, "seed " + std::to_string(Seed));
    }
};

TEST_F(EditInvariantTest, RandomScriptsKeepLayoutAndUndoRedo) {
    for (uint32_t seed = 1; seed <= 20; ++seed)
        RunScript(seed);
}

} // namespace
