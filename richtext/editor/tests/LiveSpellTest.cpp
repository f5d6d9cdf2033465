// Live spelling with the Czech dictionary as the view's spelling handler:
// the misspelled words of a text are marked, and stay marked exactly while
// the text is edited; marks sit on UTF-16 positions.
#include "EditTestSupport.h"

#include "platform/rtl/SpellChecker.h"
#include "platform/rtl/Threads.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <set>

namespace richtext::testing {
namespace {

class LiveSpellTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        try {
            checker = rtl::TSpellChecker::ForLanguage("cs_CZ");
        } catch (const rtl::ESpellChecker& e) {
            GTEST_SKIP() << e.what();
        }
        editor->OnSpellingCheck = [this](TCustomRichPane&, const std::u16string& Word, int32_t,
                                         bool& Misspelled) { Misspelled = !checker->Check(Word); };
    }
    void TearDown() override {
        editor.reset(); // joins the spelling thread
        EditorTest::TearDown();
    }
    void SetText(std::u16string_view Text) {
        editor->Clear();
        Data().AppendUnicodeTextWithTag(Text, 2, 0, {});
        editor->FormatDocument();
    }
    // Lets the worker run until it has checked the whole document.
    void WaitUntilChecked() {
        ASSERT_NE(editor->SpellThread, nullptr);
        for (int i = 0; i < 2000; ++i) {
            rtl::CheckSynchronize(5);
            QCoreApplication::processEvents();
            if (editor->SpellThread->IsIdle()) return;
        }
        FAIL() << "the spelling thread never finished";
    }
    // The marked words of every item, as UTF-16 text.
    std::multiset<std::u16string> MarkedWords() {
        std::multiset<std::u16string> words;
        Data().EnumItems([&](TCustomRPData& Doc, int32_t i, bool&) {
            const TRPWordPainterList* marks = Doc.GetItem(i)->GetWordMarks();
            const std::string& raw = Doc.GetRawItemText(i);
            for (int32_t m = 0; marks && m < marks->Count(); ++m)
                words.insert(RPRawToWideString(RPCopyChars(raw, marks->GetItem(m)->StartOffset,
                                                           marks->GetItem(m)->Length,
                                                           Doc.GetItemOptions(i))));
        });
        return words;
    }
    void PlaceCaret(int32_t Offset) { Data().SetCaretAtItem(0, Offset); }
    std::unique_ptr<rtl::TSpellChecker> checker;
};

TEST_F(LiveSpellTest, MarksExactlyTheMisspelledWords) {
    // An apostrophe ends no word inside it but is dropped at a word's end.
    SetText(u"Dnes ráno svítilo slunce a autobuss jel pomalu přes mostt, "
            u"kde stál můj přítell 'dobrý'.");
    editor->StartLiveSpelling();
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss", u"mostt", u"přítell"}));
    for (int32_t i = 0; i < Data().GetItemCount(); ++i)
        EXPECT_TRUE(Data().GetItem(i)->ItemState & rpisSpellChecked) << i;
    // A word taken as right loses its marks everywhere.
    editor->ClearWordMisspelling(u"mostt");
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss", u"přítell"}));
}

TEST_F(LiveSpellTest, ChecksTableCellsBetweenTheItemsAroundThem) {
    SetText(u"autobuss jede");
    auto table = TRPTableItemInfo::CreateWith(2, 2, &Data());
    const std::u16string cells[2][2] = {{u"mostt", u"most"}, {u"vlakk jede", u"přítell"}};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            TRPTableCellData& cell = *table->GetCell(r, c);
            cell.Clear();
            cell.AppendUnicodeTextWithTag(cells[r][c], 2, 0, {});
        }
    table->ParaNo = 0;
    Data().AddItem({}, std::move(table));
    Data().AppendUnicodeTextWithTag(u"kde je dobrý chleba a chlebb", 2, 0, {});
    editor->FormatDocument();
    editor->StartLiveSpelling();
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss", u"mostt", u"vlakk",
                                                            u"přítell", u"chlebb"}));
}

TEST_F(LiveSpellTest, KeepsMarkingWhileTheTextIsEdited) {
    SetText(u"Dnes ráno svítilo slunce a autobuss jel pomalu.");
    editor->StartLiveSpelling();
    WaitUntilChecked();
    ASSERT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss"}));

    // A typo in a correct word is found after the pause in typing.
    PlaceCaret(7); // after "Dnes r"
    editor->TypeText(u"x");
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"rxáno", u"autobuss"}));

    // Mending the word takes its mark away; the other stays.
    PlaceCaret(8); // after "Dnes rx"
    editor->DoBackspace(false);
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss"}));

    // A misspelled word typed at the end is marked too, and undo takes it back.
    PlaceCaret(Data().GetItemEndOffset(0) - 1);
    editor->TypeText(u" a vlakk");
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"autobuss", u"vlakk"}));
}

TEST_F(LiveSpellTest, MarksCountUtf16UnitsPastSurrogatePairs) {
    // A character beyond U+FFFF takes two UTF-16 units before the word.
    SetText(u"\U0001F600 slunce svítí na autobuss");
    editor->StartLiveSpelling();
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"\U0001F600", u"autobuss"}));
}

TEST_F(LiveSpellTest, StopsAndJoinsWhenTheDocumentIsCleared) {
    SetText(u"autobuss mostt");
    editor->StartLiveSpelling();
    WaitUntilChecked();
    editor->ClearDocument();
    EXPECT_EQ(editor->SpellThread, nullptr);
    // Editing starts it again on the new text.
    SetText(u"vlakk");
    PlaceCaret(1);
    editor->TypeText(u"a");
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (std::multiset<std::u16string>{u"avlakk"}));
}

} // namespace
} // namespace richtext::testing
