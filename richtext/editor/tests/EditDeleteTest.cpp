// Deleting the selection, Backspace, Delete, Enter and Shift+Enter over
// small documents: protection, read-only paragraphs, lists, surrogate
// pairs, combining marks, empty items, checkpoints and joins. Every case
// checks the document after the operation, that its partial layout equals
// a full one, and that one Undo gives back the document and its RPF bytes
// and one Redo the edited ones.
#include "EditTestSupport.h"
#include "platform/gui/Beep.h"
#include "platform/gui/tests/RecordingMessages.h"

#include "richtext/model/RPItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPTabItem.h"
#include "richtext/table/RPTableItem.h"

#include <QTest>
#include <functional>
#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Text styles beyond the layout sheet's four, paragraph styles beyond its
// four.
constexpr int32_t DeleteProtected = 4, ModifyProtected = 5;
constexpr int32_t ReadOnlyPara = 4, NoReturnsPara = 5;

// Each test builds a small document with the short helpers below (T, U, Tab, Marker and so on) on
// the editor that EditorTest sets up. The table-driven tests hand it to Run as a Case, while the
// others drive the editor themselves.
class EditDeleteTest : public EditorTest {
protected:
    // The base set-up has to come first: the styles added here are reached by number, and they get
    // 4 and 5 only when four styles are in place already.
    void SetUp() override {
        EditorTest::SetUp();
        TFontInfos& texts = sheet.GetTextStyles();
        // The order of the two Add calls fixes the numbers: the first style becomes
        // DeleteProtected (4), the second ModifyProtected (5). The paragraph styles below pair up
        // with ReadOnlyPara and NoReturnsPara the same way.
        texts.Add()->Protection.Include(rpprDeleteProtect);
        texts.Add()->Protection.Include(rpprModifyProtect);
        TParaInfos& paras = sheet.GetParaStyles();
        paras.Add()->Options.Include(rppaoReadOnly);
        paras.Add()->Options.Include(rppaoDoNotWantReturns);
        TRPListLevel& level = *sheet.GetListStyles().Add()->Levels.Add();
        level.ListType = rplstDecimal;
        // With decimal numbering this gives "1.", "2." and so on, the strings that the numbers
        // field of a Case joins together, as in "1.2.".
        level.FormatString = "%0:s.";
        level.MarkerIndent = 10;
        level.LeftIndent = 30;
    }

public:
    // Text in a new paragraph of Para, or (Para -1) continuing the line.
    void T(const std::string& Text, int32_t Para = 0, int32_t Style = 0) {
        // AddText takes the style before the paragraph, while T takes the paragraph first, so
        // T("cd", 0, 1) is text style 1 in a new paragraph of style 0.
        Data().AddText(Text, Style, Para);
    }
    void U(std::u16string_view Text, int32_t Para = 0) {
        // The text style is fixed at 2, which is why the expected dumps of Unicode text end in s2.
        Data().AppendUnicodeTextWithTag(Text, 2, Para, {});
    }
    // A table of one cell holding Text, after the items so far.
    TRPTableItemInfo& Table(const char* Text) {
        auto table = TRPTableItemInfo::CreateWith(1, 1, &Data());
        // The reference is taken before the table is moved into the document. Moving the
        // unique_ptr leaves the object where it is, so the reference holds for as long as the item
        // itself lives.
        TRPTableItemInfo& added = *table;
        table->GetCell(0, 0)->Clear();
        table->GetCell(0, 0)->AddText(Text, 0, 0);
        editor->AddItem({}, std::move(table));
        return added;
    }
    // The marker opens a paragraph of its own, so the text of the list item has to follow it with
    // paragraph -1.
    void Marker() { Data().AddItem({}, TRPMarkerItemInfo::CreateWith(&Data(), 0, 0, 1, false)); }
    // A tab: a non-text item that needs no picture.
    void Tab(int32_t Para) {
        auto tab = std::make_unique<TRPTabItemInfo>();
        tab->ParaNo = Para;
        Data().AddItem({}, std::move(tab));
    }
    // Paragraphs of the numbered list 1.
    void Numbered(std::initializer_list<const char*> Texts) {
        for (const char* text : Texts) {
            T(text);
            // Giving the last item list info puts a marker in front of it, so each text takes up
            // two items. For "aa", "bb", "cc" the markers are items 0, 2 and 4 and the texts items
            // 1, 3 and 5.
            Data().SetItemListInfo(Data().GetItemCount() - 1, 1, false, 0, 0, 0);
        }
    }
    // Joins the texts of the markers in document order. The dump shows any marker as [M] whatever
    // its number, so renumbering can only be checked through this string.
    std::string Numbers() {
        std::string out;
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(Data().GetItem(i)))
                out += marker->MarkerText;
        return out;
    }
    // Makes the item start a new line inside its paragraph. Both settings are needed: it stops
    // continuing the previous item, and the break is marked as a line break and not a paragraph.
    // Such an item is dumped with L instead of P.
    void LineBreakAt(int32_t ItemNo) {
        Data().GetItem(ItemNo)->SetContinuesPrevItem(false);
        Data().GetItem(ItemNo)->SetBR(true);
    }
    void PersistentCheckpoint(int32_t ItemNo) {
        Data().CreateCheckpoint(ItemNo, {}, "cp", false);
        // The flag lives on the checkpoint object, so the checkpoint has to be created on the item
        // first.
        Data().GetItem(ItemNo)->Checkpoint->Persistent = true;
    }

    // One operation and what it must leave behind. Text offsets count from 1: in "abc" offset 1 is
    // before the a and 4 is after the c; a tab has 0 before it and 1 after it. In the dumps P
    // opens a paragraph, L a line after a line break and + an item continuing the line; s and p
    // give non-zero text and paragraph styles, cp a checkpoint and pb a page break.
    struct Case {
        const char* what;
        std::function<void(EditDeleteTest&)> fill;
        // The caret (EndItem -1) or the selection from Start to End.
        int32_t startItem, startOffs, endItem, endOffs;
        std::function<bool(TRPEditRPData&)> act;
        std::string after;
        // What act has to return. It tells a refusal from a success only for DeleteSelection,
        // Enter and ShiftEnter, since the Backspace and Delete wrappers return true in either
        // case.
        bool result = true;
        // Where the caret ends; -1 not checked.
        int32_t caretItem = -1, caretOffs = -1;
        // The list numbers after the operation; none not checked.
        const char* numbers = nullptr;
    };

    // Fills and formats a fresh document, places the caret or selection, performs the operation
    // and compares the outcome. If anything changed, it then undoes and redoes once, comparing
    // with the strings saved around the operation. The undo counts are absolute, so filling the
    // document must not leave an undo group of its own.
    void Run(const Case& c) {
        SCOPED_TRACE(c.what);
        editor->Clear();
        c.fill(*this);
        editor->FormatDocument();
        // The caret stands where a selection ends, as the keys leave it.
        if (c.endItem < 0) {
            Data().SetCaretAtItem(c.startItem, c.startOffs);
        } else {
            Data().SetCaretAtItem(c.endItem, c.endOffs);
            Data().SetSelectionBounds(c.startItem, c.startOffs, c.endItem, c.endOffs);
        }
        // Both forms are kept: the dump is short enough to write down as an expected value, and
        // the RPF bytes also have to match after Undo and Redo.
        const std::string before = Dump(Data()), rpfBefore = Rpf(*editor);
        const std::string numbersBefore = Numbers();
        EXPECT_EQ(c.act(Data()), c.result);
        const std::string after = Dump(Data()), rpfAfter = Rpf(*editor);
        EXPECT_EQ(after, c.after);
        if (c.numbers) {
            EXPECT_EQ(Numbers(), c.numbers);
        }
        CheckLayout("after");
        if (c.caretItem >= 0) {
            EXPECT_EQ(Data().GetCaretItemNo(), c.caretItem);
            EXPECT_EQ(Data().GetCaretOffset(), c.caretOffs);
        }
        // A group that was opened but left empty would otherwise be counted below, as if the
        // operation had changed something.
        Data().UndoList.DropEmptyLastGroup();
        // Refused operations and those that have nothing to do end here: there must be no undo
        // group, so there is nothing to undo or redo.
        if (after == before && rpfAfter == rpfBefore) {
            EXPECT_EQ(Data().UndoList.Count(), 0);
            return;
        }
        // An ASSERT leaves only Run, so Undo is not called without a group to take back, and the
        // remaining cases of the table still run.
        ASSERT_EQ(Data().UndoList.Count(), 1);
        Data().UndoList.Undo(Data());
        EXPECT_EQ(Dump(Data()), before);
        EXPECT_EQ(Rpf(*editor), rpfBefore);
        if (c.numbers) {
            EXPECT_EQ(Numbers(), numbersBefore);
        }
        CheckLayout("undo");
        // The one undone group must have moved to the redo list, ready for the Redo that follows.
        ASSERT_EQ(Data().RedoList.Count(), 1);
        Data().RedoList.Redo(Data());
        EXPECT_EQ(Dump(Data()), after);
        EXPECT_EQ(Rpf(*editor), rpfAfter);
        if (c.numbers) {
            EXPECT_EQ(Numbers(), c.numbers);
        }
        CheckLayout("redo");
    }
};

// These wrappers give the operations one signature, so that a Case can hold any of them in act.
bool DeleteSelection(TRPEditRPData& d) {
    return d.DeleteSelection();
}
// The call gives no verdict to pass on, so a refusal shows only as an unchanged document in after.
bool Backspace(TRPEditRPData& d) {
    d.BackspaceAtCaret(false, false, false);
    return true;
}
// The first argument makes it work by words. In "hello world  " with the caret at 14, the end,
// "world" and the two spaces go and "hello " stays, with the caret at 7.
bool WordBackspace(TRPEditRPData& d) {
    d.BackspaceAtCaret(true, false, false);
    return true;
}
bool Delete(TRPEditRPData& d) {
    d.DeleteAtCaret(false, false);
    return true;
}
bool Enter(TRPEditRPData& d) {
    return d.InsertParagraphBreak(false);
}
// The argument true asks for a line break, which keeps the text in its paragraph: "abcd" split at
// 3 becomes P'ab' L'cd'.
bool ShiftEnter(TRPEditRPData& d) {
    return d.InsertParagraphBreak(true);
}

using Fill = std::function<void(EditDeleteTest&)>;
// Goes in the endItem place of a Case to say there is no selection; Run then ignores the end
// offset that follows it.
constexpr int32_t Caret = -1;

TEST_F(EditDeleteTest, DeletingTheSelection) {
    // Deleting from offset 3 of "first" to offset 4 of "second" keeps "fi" and "ond". They join as
    // "fiond" in paragraph style 1, that of the first paragraph.
    const Fill twoParas = [](EditDeleteTest& t) {
        t.T("first", 1);
        t.T("second");
    };
    const Case cases[] = {
        {"inside one item", [](EditDeleteTest& t) { t.T("abcdefghijk"); }, 0, 3, 0, 10,
         DeleteSelection, "P'abjk'", true, 0, 3},
        {"across two paragraphs: one paragraph of the first's style", twoParas, 0, 3, 1, 4,
         DeleteSelection, "P'fiond'p1", true, 0, 3},
        {"a whole paragraph's text leaves an empty item",
         [](EditDeleteTest& t) {
             // The selection covers the text of the middle paragraph but neither of the breaks
             // around it, so an empty item stays to carry paragraph style 3.
             t.T("a");
             t.T("bc", 3);
             t.T("d");
         },
         1, 1, 1, 3, DeleteSelection, "P'a' P''p3 P'd'", true, 1, 1},
        {"from a paragraph's start into the next one",
         [](EditDeleteTest& t) {
             // The selection takes "cd", the paragraph break and the "e", which leaves "f" in the
             // second paragraph.
             t.T("ab");
             t.T("cd");
             t.T("ef");
         },
         1, 1, 2, 2, DeleteSelection, "P'ab' P'f'", true, 1, 1},
        {"a whole delete-protected item is refused",
         [](EditDeleteTest& t) {
             // The refusal covers the whole selection: the unprotected "b" and "e" at its two ends
             // stay as well.
             t.T("ab");
             t.T("cd", -1, DeleteProtected);
             t.T("ef", -1);
         },
         0, 2, 2, 2, DeleteSelection, "P'ab' +'cd's4 +'ef'", false},
        {"part of a delete-protected item may go",
         [](EditDeleteTest& t) { t.T("abcd", 0, DeleteProtected); }, 0, 2, 0, 4, DeleteSelection,
         "P'ad's4"},
        {"part of a modify-protected item is refused",
         [](EditDeleteTest& t) { t.T("abcd", 0, ModifyProtected); }, 0, 2, 0, 4, DeleteSelection,
         "P'abcd's5", false},
        {"a whole modify-protected item may go",
         [](EditDeleteTest& t) {
             // The selection runs from the end of "ab" to the start of "ef", so only the protected
             // item is in it. Style 1 on "ef" keeps the two neighbours from merging into one text.
             t.T("ab");
             t.T("cd", -1, ModifyProtected);
             t.T("ef", -1, 1);
         },
         0, 3, 2, 1, DeleteSelection, "P'ab' +'ef's1"},
        {"a start inside a read-only paragraph is refused",
         [](EditDeleteTest& t) {
             t.T("abc", ReadOnlyPara);
             t.T("def");
         },
         0, 2, 1, 2, DeleteSelection, "P'abc'p4 P'def'", false},
        {"a whole read-only paragraph may go",
         [](EditDeleteTest& t) {
             // The selection starts at offset 1, so the paragraph goes as a whole. What stays is
             // "def" with its own paragraph style and not, as in a join, the style of the first
             // paragraph.
             t.T("abc", ReadOnlyPara);
             t.T("def");
         },
         0, 1, 1, 1, DeleteSelection, "P'def'"},
        {"a start after a list marker keeps the marker",
         [](EditDeleteTest& t) {
             t.Marker();
             t.T("item", -1);
         },
         1, 1, 1, 5, DeleteSelection, "P[M] +''"},
        {"a surrogate pair and a combining mark go whole",
         [](EditDeleteTest& t) { t.U(u"a\U0001F600e\u0301b"); }, 0, 2, 0, 6, DeleteSelection,
         "P'ab's2"},
        {"a persistent checkpoint survives on the start item",
         [](EditDeleteTest& t) {
             // The item that held the checkpoint goes completely, and the checkpoint has to turn
             // up on "a", the item where the selection started.
             t.T("ab");
             t.T("cd", -1, 1);
             t.PersistentCheckpoint(1);
         },
         0, 2, 1, 3, DeleteSelection, "P'a'cp"},
        {"a join that would bury a persistent checkpoint is refused",
         [](EditDeleteTest& t) {
             // The checkpoint stands on item 2, beyond the end of the selection, and the deletion
             // is still expected to return false and change nothing.
             t.T("ab");
             t.T("cd");
             t.T("ef", -1, 1);
             t.PersistentCheckpoint(2);
         },
         0, 2, 1, 2, DeleteSelection, "P'ab' P'cd' +'ef's1cp", false},
    };
    for (const Case& c : cases)
        Run(c);
}

// A key that would replace a selection holding delete-protected text
// changes nothing: the refusal beeps once, and neither the character nor
// the paragraph break goes in beside the selection.
TEST_F(EditDeleteTest, KeysOverASelectionThatMayNotGoChangeNothing) {
    int beeps = 0;
    gui::SetDefaultBeepHandler([&](uint32_t) { ++beeps; });
    sheet.UseSound = true;
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        editor->Clear();
        T("ab");
        T("cd", -1, DeleteProtected);
        T("ef", -1);
        editor->FormatDocument();
        Data().SetCaretAtItem(2, 2);
        Data().SetSelectionBounds(0, 2, 2, 2);
        const std::string before = Rpf(*editor);
        // Reset just before the key, so that only beeps caused by that key press are counted.
        beeps = 0;
        QTest::keyClick(editor->ClientWidget(), key);
        EXPECT_EQ(Rpf(*editor), before);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(Data().UndoList.Count(), 0);
    }
    // The handler refers to the local counter, so it has to be removed before the test returns, or
    // a later beep would write to a variable that is gone.
    gui::SetDefaultBeepHandler(nullptr);
}

TEST_F(EditDeleteTest, Backspace) {
    const Case cases[] = {
        {"the character before the caret", [](EditDeleteTest& t) { t.T("abc"); }, 0, 4, Caret, 0,
         Backspace, "P'ab'", true, 0, 3},
        {"a word and the spaces after it", [](EditDeleteTest& t) { t.T("hello world  "); }, 0, 14,
         Caret, 0, WordBackspace, "P'hello '", true, 0, 7},
        {"a character beyond U+FFFF goes whole", [](EditDeleteTest& t) { t.U(u"a\U0001F600"); }, 0,
         4, Caret, 0, Backspace, "P'a's2", true, 0, 2},
        {"after a combining mark only the mark goes", [](EditDeleteTest& t) { t.U(u"ae\u0301"); },
         0, 4, Caret, 0, Backspace, "P'ae's2", true, 0, 3},
        {"the only character leaves an empty item", [](EditDeleteTest& t) { t.T("a", 3); }, 0, 2,
         Caret, 0, Backspace, "P''p3", true, 0, 1},
        {"a paragraph start merges texts of one style",
         [](EditDeleteTest& t) {
             // Both texts have style 0, so they become one item. The caret at 3 marks the seam
             // between "ab" and "cd".
             t.T("ab", 1);
             t.T("cd");
         },
         1, 1, Caret, 0, Backspace, "P'abcd'p1", true, 0, 3},
        {"a paragraph start joins texts of two styles",
         [](EditDeleteTest& t) {
             // Different text styles keep two items, but the second one now continues the line and
             // takes over paragraph style 1.
             t.T("ab", 1);
             t.T("cd", 0, 1);
         },
         1, 1, Caret, 0, Backspace, "P'ab'p1 +'cd's1p1", true, 0, 3},
        {"a list item's start removes the marker",
         [](EditDeleteTest& t) {
             // Only the marker goes and the paragraphs stay apart. The caret does not move in the
             // text, but its item number drops from 2 to 1 because the marker item before it is
             // gone.
             t.T("ab");
             t.Marker();
             t.T("cd", -1);
         },
         2, 1, Caret, 0, Backspace, "P'ab' P'cd'", true, 1, 1},
        {"a page break goes first",
         [](EditDeleteTest& t) {
             // The first Backspace clears the page break only, so the two paragraphs are not
             // joined yet.
             t.T("ab");
             t.T("cd");
             t.Data().GetItem(1)->SetPageBreakBefore(true);
         },
         1, 1, Caret, 0, Backspace, "P'ab' P'cd'"},
        {"the document start removes its page break",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.Data().GetItem(0)->SetPageBreakBefore(true);
         },
         0, 1, Caret, 0, Backspace, "P'ab'"},
        {"the document start without a page break does nothing",
         [](EditDeleteTest& t) { t.T("ab"); }, 0, 1, Caret, 0, Backspace, "P'ab'"},
        {"a non-text item alone in its paragraph becomes an empty item",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.Tab(0);
             // Makes sure the tab opens a paragraph, so that it is alone between "ab" and "cd".
             // Taking it away then has to leave an empty item, or the paragraph would vanish with
             // it.
             t.Data().GetItem(1)->SetContinuesPrevItem(false);
             t.T("cd");
         },
         1, 1, Caret, 0, Backspace, "P'ab' P'' P'cd'", true, 1, 1},
        {"a non-text item inside a line goes",
         [](EditDeleteTest& t) {
             // The texts differ in style, so they stay two items once the tab between them is
             // gone, and the caret can be checked at the end of the first.
             t.T("ab", 0, 1);
             t.Tab(-1);
             t.T("cd", -1);
         },
         1, 1, Caret, 0, Backspace, "P'ab's1 +'cd'", true, 0, 3},
        {"a line break joins the line inside its paragraph",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.T("cd", -1, 1);
             t.LineBreakAt(1);
         },
         1, 1, Caret, 0, Backspace, "P'ab' +'cd's1", true, 0, 3},
        {"an empty paragraph goes",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.T("");
         },
         1, 1, Caret, 0, Backspace, "P'ab'", true, 0, 3},
        {"a read-only paragraph refuses", [](EditDeleteTest& t) { t.T("ab", ReadOnlyPara); }, 0, 3,
         Caret, 0, Backspace, "P'ab'p4"},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(EditDeleteTest, Delete) {
    const Case cases[] = {
        {"the character after the caret", [](EditDeleteTest& t) { t.T("abc"); }, 0, 2, Caret, 0,
         Delete, "P'ac'", true, 0, 2},
        {"a letter with its combining mark", [](EditDeleteTest& t) { t.U(u"ae\u0301b"); }, 0, 2,
         Caret, 0, Delete, "P'ab's2", true, 0, 2},
        {"a surrogate pair", [](EditDeleteTest& t) { t.U(u"a\U0001F600b"); }, 0, 2, Caret, 0,
         Delete, "P'ab's2", true, 0, 2},
        {"a paragraph end merges texts of one style",
         [](EditDeleteTest& t) {
             // As with Backspace at a paragraph start, the joined paragraph keeps the style of the
             // first one, here 3.
             t.T("ab", 3);
             t.T("cd");
         },
         0, 3, Caret, 0, Delete, "P'abcd'p3", true, 0, 3},
        {"a paragraph end before a list item removes the marker",
         [](EditDeleteTest& t) {
             // One Delete takes both the marker and the paragraph break, whereas Backspace at the
             // start of the same list item takes only the marker.
             t.T("ab");
             t.Marker();
             t.T("cd", -1);
         },
         0, 3, Caret, 0, Delete, "P'abcd'", true, 0, 3},
        {"the end of the last paragraph does nothing", [](EditDeleteTest& t) { t.T("ab"); }, 0, 3,
         Caret, 0, Delete, "P'ab'"},
        {"an empty paragraph goes; the caret starts the next one",
         [](EditDeleteTest& t) {
             // The empty paragraph is removed rather than joined, so "cd" keeps its own paragraph
             // style 1 and does not take the 0 of the empty one.
             t.T("ab");
             t.T("");
             t.T("cd", 1);
         },
         1, 1, Caret, 0, Delete, "P'ab' P'cd'p1", true, 1, 1},
        {"an empty last paragraph goes",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.T("");
         },
         1, 1, Caret, 0, Delete, "P'ab'"},
        {"an empty next paragraph goes",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.T("");
             t.T("cd");
         },
         0, 3, Caret, 0, Delete, "P'ab' P'cd'", true, 0, 3},
        {"a modify-protected text refuses",
         [](EditDeleteTest& t) { t.T("abc", 0, ModifyProtected); }, 0, 2, Caret, 0, Delete,
         "P'abc's5"},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(EditDeleteTest, NumberedListsRenumberInTheSameUndoStep) {
    // The items are marker, "aa", marker, "bb", marker, "cc", so the texts the cases point at are
    // items 1, 3 and 5.
    const Fill list = [](EditDeleteTest& t) { t.Numbered({"aa", "bb", "cc"}); };
    const Case cases[] = {
        {"a selection across two list items", list, 1, 2, 3, 2, DeleteSelection,
         "P[M] +'ab' P[M] +'cc'", true, 1, 2, "1.2."},
        // The whole items between go out and come back as one run.
        {"a selection over whole list items",
         [](EditDeleteTest& t) {
             // The texts are items 1, 3, 5, 7 and 9. From 3,2 to 7,2 the selection takes a "b",
             // all of "cc", a "d" and the markers of "cc" and "dd". "bd" stays, and the old fifth
             // item is renumbered to 3.
             t.Numbered({"aa", "bb", "cc", "dd", "ee"});
         },
         3, 2, 7, 2, DeleteSelection, "P[M] +'aa' P[M] +'bd' P[M] +'ee'", true, 3, 2, "1.2.3."},
        {"Backspace at a list item's start", list, 3, 1, Caret, 0, Backspace,
         "P[M] +'aa' P'bb' P[M] +'cc'", true, 2, 1, "1.2."},
        {"Delete before a list item", list, 1, 3, Caret, 0, Delete, "P[M] +'aabb' P[M] +'cc'", true,
         1, 3, "1.2."},
        {"Enter inside a list item", list, 1, 2, Caret, 0, Enter,
         "P[M] +'a' P[M] +'a' P[M] +'bb' P[M] +'cc'", true, 3, 1, "1.2.3.4."},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(EditDeleteTest, APageBreakInsideATextIsOneUndoStep) {
    // The split and the page break on the new paragraph have to form a single undo group, because
    // Run accepts exactly one.
    Run({"a page break splits the paragraph", [](EditDeleteTest& t) { t.T("abcd"); }, 0, 3, Caret,
         0,
         [](TRPEditRPData& d) {
             d.InsertPageBreak();
             return true;
         },
         "P'ab' P'cd'pb", true, 1, 1});
}

TEST_F(EditDeleteTest, DeletingEverythingLeavesOneEmptyItem) {
    T("ab", 1);
    Marker();
    T("cd", -1);
    T("ef", 3, 1);
    editor->FormatDocument();
    const std::string before = Rpf(*editor);
    // The paragraph style of the item left over comes from the first paragraph, 1, and not from
    // the last one, 3.
    Data().SelectAll();
    ASSERT_TRUE(Data().DeleteSelection());
    // The caret went to the selection's end: its style is the current one.
    EXPECT_EQ(Dump(Data()), "P''s1p1");
    CheckLayout("after");
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Rpf(*editor), before);
    CheckLayout("undo");
}

// A table whose cell was active leaves the document when Delete takes it:
// nothing goes on pointing at it, and the keys after it edit the text.
TEST_F(EditDeleteTest, ATableDeletedWhileItsCellIsActiveLeavesNoSelectionBehind) {
    TRPTableItemInfo& cells = Table("x");
    T("after");
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 0);
    // Makes the table the item whose cell is active, so that deleting it would leave this pointer
    // dangling if the deletion did not clear it.
    Data().SetPartiallySelectedItem(&cells);
    RecordingMessages errors;
    QWidget* keys = editor->ClientWidget();
    QTest::keyClick(keys, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_NE(Data().GetItemStyle(0), rpsTable);
    EXPECT_EQ(Data().PartiallySelectedItem, nullptr);
    QTest::keyClick(keys, Qt::Key_Return);
    // The deletion leaves two items, an empty one in place of the table and "after", and Return
    // adds a third.
    EXPECT_EQ(Data().GetItemCount(), 3);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
    // The first Undo takes back the paragraph break, the second the deletion of the table.
    Data().UndoList.Undo(Data());
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Data().GetItemStyle(0), rpsTable);
}

TEST_F(EditDeleteTest, DeleteBeforeATableOnlyMovesTheCaret) {
    T("ab");
    Table("x");
    T("cd");
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 3);
    const std::string before = Dump(Data());
    Delete(Data());
    EXPECT_EQ(Dump(Data()), before);
    EXPECT_EQ(Data().GetCaretItemNo(), 1);
    // Moving the caret must not even open an undo group; unlike in Run, no empty group is dropped
    // before this count.
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(EditDeleteTest, DeleteAtTheEndOfAWrappedLine) {
    editor->SetBounds(0, 0, 120, 300);
    const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg";
    T(text);
    editor->FormatDocument();
    // The next line reads the second drawn line, so the text must really have wrapped at this
    // width.
    ASSERT_GT(Data().DrawLines.Count(), 1);
    const int32_t secondStart = Data().DrawLines.GetItem(1)->TextOffset;
    Data().SetCaretAtItem(0, secondStart);
    Data().CaretDrawItemNo = 0;
    Data().BuildCaretPositions(INT32_MAX / 2);
    ASSERT_TRUE(Data().IsCaretAtLastPosition());
    Delete(Data());
    // Offsets count from 1 and substr from 0, so the character that goes is text[secondStart - 1],
    // the first one of the second line. If that line starts at offset 11, characters 0 to 9 stay,
    // the "c" at index 10 goes, and the rest follows from index 11.
    EXPECT_EQ(Data().GetRawItemText(0), text.substr(0, secondStart - 1) + text.substr(secondStart));
    CheckLayout("wrapped");
}

TEST_F(EditDeleteTest, ParagraphAndLineBreaks) {
    const Case cases[] = {
        {"at a paragraph's end: an empty paragraph after it", [](EditDeleteTest& t) { t.T("ab"); },
         0, 3, Caret, 0, Enter, "P'ab' P''", true, 1, 1},
        {"at a paragraph's start: an empty one before it, which takes the checkpoint",
         [](EditDeleteTest& t) {
             // The empty paragraph goes in before the text and takes the checkpoint, while the
             // caret stays with "ab", which is now item 1.
             t.T("ab");
             t.PersistentCheckpoint(0);
         },
         0, 1, Caret, 0, Enter, "P''cp P'ab'", true, 1, 1},
        {"inside a text: two paragraphs", [](EditDeleteTest& t) { t.T("abcd", 3); }, 0, 3, Caret, 0,
         Enter, "P'ab'p3 P'cd'p3", true, 1, 1},
        {"between two items",
         [](EditDeleteTest& t) {
             t.T("ab");
             t.T("cd", -1, 1);
         },
         0, 3, Caret, 0, Enter, "P'ab' P'cd's1", true, 1, 1},
        {"Shift+Enter inside a text: a new line", [](EditDeleteTest& t) { t.T("abcd"); }, 0, 3,
         Caret, 0, ShiftEnter, "P'ab' L'cd'", true, 1, 1},
        {"Shift+Enter at the end", [](EditDeleteTest& t) { t.T("ab"); }, 0, 3, Caret, 0, ShiftEnter,
         "P'ab' L''", true, 1, 1},
        {"inside a list item: the new paragraph gets a marker",
         [](EditDeleteTest& t) {
             // The new paragraph begins with a marker of its own, so the second half of the text
             // is item 3 and not item 2.
             t.Marker();
             t.T("abcd", -1);
         },
         1, 3, Caret, 0, Enter, "P[M] +'ab' P[M] +'cd'", true, 3, 1},
        {"at a list item's end",
         [](EditDeleteTest& t) {
             t.Marker();
             t.T("ab", -1);
         },
         1, 3, Caret, 0, Enter, "P[M] +'ab' P[M] +''", true, 3, 1},
        {"at a list item's start",
         [](EditDeleteTest& t) {
             t.Marker();
             t.T("ab", -1);
         },
         1, 1, Caret, 0, Enter, "P[M] +'' P[M] +'ab'", true, 3, 1},
        {"on an empty list item: the list ends",
         [](EditDeleteTest& t) {
             // No paragraph is added here: the marker goes and the empty item stays as a plain
             // paragraph, so the caret moves from item 2 to item 1.
             t.T("ab");
             t.Marker();
             t.T("", -1);
         },
         2, 1, Caret, 0, Enter, "P'ab' P''", true, 1, 1},
        {"inside a read-only paragraph is refused",
         [](EditDeleteTest& t) { t.T("abcd", ReadOnlyPara); }, 0, 3, Caret, 0, Enter, "P'abcd'p4",
         false},
        {"at a read-only paragraph's end", [](EditDeleteTest& t) { t.T("ab", ReadOnlyPara); }, 0, 3,
         Caret, 0, Enter, "P'ab'p4 P''", true, 1, 1},
        {"Shift+Enter in a read-only paragraph is refused",
         [](EditDeleteTest& t) { t.T("ab", ReadOnlyPara); }, 0, 3, Caret, 0, ShiftEnter, "P'ab'p4",
         false},
        {"a paragraph that wants no returns refuses",
         [](EditDeleteTest& t) { t.T("ab", NoReturnsPara); }, 0, 2, Caret, 0, Enter, "P'ab'p5",
         false},
    };
    for (const Case& c : cases)
        Run(c);
}

} // namespace

namespace {

// Random documents (styles, lists, line breaks, tabs, UTF-16 text with
// surrogate pairs and combining marks) edited by random deletions,
// Backspaces, Deletes and breaks at random places, in wide and in narrow
// editors: after each the layout equals a full one; undoing everything
// gives back the first RPF bytes, redoing everything the last, and every
// Undo and Redo leaves a layout equal to a full one too (in a narrow
// editor a list marker that comes or goes moves the widest line).
TEST_F(EditDeleteTest, RandomEditsKeepLayoutAndUndoRedo) {
    // The fixed seed repeats the same documents and edits on every run, so a failing round and
    // step can be found again.
    std::mt19937 rng(11);
    // Returns a number from 0 to n - 1, so n must be at least 1.
    auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
    const std::u16string words[] = {
        u"ab", u"slovo ", u"\u017Elu\u0165ou\u010Dk\u00FD", u"\U0001F600", u"e\u0301", u" x ", u""};
    for (int32_t round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Narrow editors wrap lines inside items and between them.
        editor->SetBounds(0, 0, round % 2 ? 90 : 260, 300);
        editor->Clear();
        for (int32_t n = 3 + pick(8); n > 0; --n) {
            // The first item has to be a text that opens a paragraph, since several of the other
            // choices continue a line and need an item before them.
            const bool first = Data().GetItemCount() == 0;
            switch (first ? 0 : pick(6)) {
            case 0:
                T("text " + std::to_string(n), pick(4), pick(2));
                break;
            case 1:
                U(words[pick(7)] + words[pick(7)], pick(2) ? 0 : -1);
                break;
            case 2:
                U(words[pick(7)], -1);
                LineBreakAt(Data().GetItemCount() - 1);
                break;
            case 3:
                Tab(-1);
                break;
            case 4:
                Numbered({"li"});
                break;
            default:
                Marker();
                U(words[pick(7)], -1);
            }
        }
        editor->FormatDocument();
        const std::string start = Rpf(*editor);
        for (int32_t step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            const int32_t count = Data().GetItemCount();
            // Picked from the current item count, because the previous step may have added or
            // removed items.
            const int32_t a = pick(count), b = pick(count);
            auto offsetIn = [&](int32_t i) {
                // Both ends are possible results: for the text "ab", with offsets 1 to 3, this is
                // 1 plus a number from 0 to 2.
                return Data().GetItemStartOffset(i) +
                       pick(Data().GetItemEndOffset(i) - Data().GetItemStartOffset(i) + 1);
            };
            const int32_t aOffs = offsetIn(a), bOffs = offsetIn(b);
            Data().SetCaretAtItem(b, bOffs);
            const int32_t groups = Data().UndoList.Count();
            switch (pick(6)) {
            case 0:
                // The two places are picked independently, so the selection may run backwards or
                // be empty.
                Data().SetSelectionBounds(a, aOffs, b, bOffs);
                Data().DeleteSelection();
                break;
            case 1:
                Backspace(Data());
                break;
            case 2:
                WordBackspace(Data());
                break;
            case 3:
                Delete(Data());
                break;
            case 4:
                Enter(Data());
                break;
            default:
                ShiftEnter(Data());
            }
            Data().EndUndoItem();
            Data().UndoList.DropEmptyLastGroup();
            // A step may be refused or find nothing to do, so it adds either one undo group or
            // none, but not two.
            ASSERT_LE(Data().UndoList.Count(), groups + 1);
            CheckLayout("step");
            // A fatal failure inside CheckLayout leaves only that function, so the test has to
            // stop itself here.
            if (HasFatalFailure()) return;
        }
        // Taken before the undoing starts, as the state that redoing everything must bring back.
        const std::string end = Rpf(*editor);
        while (Data().UndoList.Count() > 0) {
            Data().UndoList.Undo(Data());
            CheckLayout("undo");
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(Rpf(*editor), start);
        while (Data().RedoList.Count() > 0) {
            Data().RedoList.Redo(Data());
            CheckLayout("redo");
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(Rpf(*editor), end);
    }
}

} // namespace
