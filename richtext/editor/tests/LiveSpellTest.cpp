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
#include <QTest>

#include <functional>

#include <set>
#include <vector>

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
        editor->SetVisible(true);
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

TEST_F(LiveSpellTest, ChecksAWordTypedIntoWhenTheCaretLeavesIt) {
    using Words = std::multiset<std::u16string>;
    // Each way of leaving the word: caret keys, a selection set by the
    // program, a click elsewhere.
    const std::vector<std::pair<const char*, std::function<void()>>> leaves = {
        {"right key", [&] { QTest::keyClick(editor->ClientWidget(), Qt::Key_Right); }},
        {"end key", [&] { QTest::keyClick(editor->ClientWidget(), Qt::Key_End); }},
        {"selection", [&] { editor->SetSelectionBounds(0, 1, 0, 5); }},
        {"select all", [&] { editor->SelectAll(); }},
        {"click",
         [&] {
             QTest::mouseClick(editor->ClientWidget(), Qt::LeftButton, {}, {2, 5});
         }},
    };
    for (const auto& [name, leave] : leaves) {
        SCOPED_TRACE(name);
        SetText(u"Dnes ráno svítilo slunce a autobuss jel pomalu.");
        editor->StartLiveSpelling();
        WaitUntilChecked();
        ASSERT_EQ(MarkedWords(), Words{u"autobuss"});

        // The typo stays unasked while the caret is in its word.
        PlaceCaret(7); // after "Dnes r"
        editor->TypeText(u"x");
        WaitUntilChecked();
        EXPECT_EQ(MarkedWords(), Words{u"autobuss"});
        leave();
        WaitUntilChecked();
        EXPECT_EQ(MarkedWords(), (Words{u"rxáno", u"autobuss"}));
    }

    // Undo asks the word typed into before it takes the character back.
    PlaceCaret(14); // after "Dnes rxáno sv"
    editor->TypeText(u"x");
    ASSERT_TRUE(editor->SpellThread->ModifiedWordPending);
    editor->Undo();
    EXPECT_FALSE(editor->SpellThread->ModifiedWordPending);
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (Words{u"rxáno", u"autobuss"}));

    // Mending a marked word asks its item again at once.
    PlaceCaret(8); // after "Dnes rx"
    editor->DoBackspace(false);
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), Words{u"autobuss"});

    // A word ended by a space is asked without the caret leaving.
    PlaceCaret(Data().GetItemEndOffset(0) - 1);
    editor->TypeText(u" a vlakk ");
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (Words{u"autobuss", u"vlakk"}));
}

TEST_F(LiveSpellTest, MarksAfterTheEditKeepTheirWords) {
    using Words = std::multiset<std::u16string>;
    SetText(u"autobuss jel přes mostt a vlakk");
    editor->StartLiveSpelling();
    WaitUntilChecked();
    const Words marked{u"autobuss", u"mostt", u"vlakk"};
    ASSERT_EQ(MarkedWords(), marked);
    // Checked as soon as each edit is made (the marks moved with the
    // text) and again once the worker went over the item.
    auto expectMarked = [&](const Words& Expected) {
        EXPECT_EQ(MarkedWords(), Expected);
        WaitUntilChecked();
        EXPECT_EQ(MarkedWords(), Expected);
    };
    PlaceCaret(13); // after "autobuss jel"
    editor->TypeText(u" rychle");
    expectMarked(marked);
    editor->TypeCodePoint(0x1F600); // two UTF-16 units
    expectMarked(marked);
    const std::string before = RPWideStringToRaw(u"autobuss jel přes mostt a vlakk");
    for (int i = 0; i < 12 && Data().GetRawItemText(0) != before; ++i)
        editor->DoBackspace(false);
    EXPECT_EQ(Data().GetRawItemText(0), before);
    expectMarked(marked);
    // Joining two words touches no mark: the new word waits for the caret.
    editor->DoDelete(false); // the space after "jel"
    expectMarked(marked);
    QTest::keyClick(editor->ClientWidget(), Qt::Key_Left);
    WaitUntilChecked();
    EXPECT_EQ(MarkedWords(), (Words{u"autobuss", u"jelpřes", u"mostt", u"vlakk"}));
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
