// Linear character positions: the edge cases of small documents (breaks,
// line breaks, tabs, markers, a table and its cells), and random
// documents on which every position maps to an item position and back to
// itself and every range reads the same slice of the document's UTF-16
// text, built here beside the document; and the same text as assistive
// tools read and set it through Qt's accessibility, where other programs
// also cut, paste, clear, undo and redo through the editor's actions.
#include "EditTestSupport.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPTabItem.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/RPLinearPositions.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Each builder adds to the document and to expected in step, so the order of calls is the order of
// the text. Clearing the editor does not clear expected; a test that starts a second document must
// clear both.
class LinearPositionsTest : public EditorTest {
protected:
    // The flat text the document should read as.
    std::u16string expected;

    // A break goes before a paragraph, not after it, and the first item gets none. ParaNo 0 starts
    // a paragraph and -1 continues the current one. Styles other than 2 narrow the text unit by
    // unit into a std::string, so pass ASCII there, as "ab" and "plain" are.
    void Text(const std::u16string& Text, bool NewParagraph, int32_t Style = 2) {
        if (NewParagraph && Data().GetItemCount() > 0) expected += u'\r';
        if (Style == 2)
            Data().AppendUnicodeTextWithTag(Text, 2, NewParagraph ? 0 : -1, {});
        else
            Data().AddText(std::string(Text.begin(), Text.end()), Style, NewParagraph ? 0 : -1);
        expected += Text;
    }
    void LineBreak(const std::u16string& Text) {
        Data().AppendUnicodeTextWithTag(Text, 2, -1, {});
        // The flags go on the last item, so the append above must have added one, even for the
        // empty word the random test can pass; otherwise they would land on the item before.
        TCustomRPItemInfo& item = *Data().GetItem(Data().GetItemCount() - 1);
        item.SetContinuesPrevItem(false);
        item.SetBR(true);
        expected += u'\r' + Text;
    }
    // The tab is an item of its own that counts as one character; ParaNo -1 keeps it on the
    // current line.
    void Tab() {
        auto tab = std::make_unique<TRPTabItemInfo>();
        tab->ParaNo = -1;
        Data().AddItem({}, std::move(tab));
        expected += u'\t';
    }
    // The marker starts the paragraph and reads as one space, so the text after it continues with
    // -1: "f" after other items adds "\r f".
    void MarkerParagraph(const std::u16string& Text) {
        if (Data().GetItemCount() > 0) expected += u'\r';
        Data().AddItem({}, TRPMarkerItemInfo::CreateWith(&Data(), 0, 0, 1, false));
        expected += u' ';
        Data().AppendUnicodeTextWithTag(Text, 2, -1, {});
        expected += Text;
    }
    // A table whose cells hold the given paragraphs.
    void Table(int32_t Rows, int32_t Cols,
               const std::function<std::vector<std::u16string>(int32_t, int32_t)>& Cell) {
        // A table reads as a break before it if anything precedes it, a break before each cell
        // paragraph, and one closing break. After "ab", a 1x2 table of x and y gives
        // "ab\r\rx\ry\r", 8 units.
        if (Data().GetItemCount() > 0) expected += u'\r';
        auto table = TRPTableItemInfo::CreateWith(Rows, Cols, &Data());
        for (int32_t r = 0; r < Rows; ++r)
            for (int32_t c = 0; c < Cols; ++c) {
                TRPTableCellData& cell = *table->GetCell(r, c);
                // Emptied first so that the cell holds just the given paragraphs, as expected
                // assumes.
                cell.Clear();
                for (const std::u16string& para : Cell(r, c)) {
                    cell.AppendUnicodeTextWithTag(para, 2, 0, {});
                    expected += u'\r' + para;
                }
            }
        expected += u'\r';
        // The table is handed over once its cells are filled; the local pointer is empty
        // afterwards.
        editor->AddItem({}, std::move(table));
    }

    int32_t Length() { return RPGetLinearTextLength(*editor); }
    std::u16string Range(int32_t Start, int32_t Count) {
        return RPGetLinearTextRange(*editor, Start, Count);
    }
    // The item position of linear position Pos: document (0 the root, 1 a
    // cell), item and offset.
    std::tuple<bool, bool, int32_t, int32_t> ToItem(int32_t Pos) {
        TCustomRPData* found = nullptr;
        int32_t item = -1, offset = -1;
        // found stays null if the call fails without setting it, and the second value is then true
        // without meaning a cell. Check the first value before the others.
        const bool ok = RPLinearToItem(Data(), Pos, found, item, offset);
        return {ok, found != &Data(), item, offset};
    }
};

TEST_F(LinearPositionsTest, SmallDocuments) {
    Text(u"ab", true, 0);
    Text(u"cd", true, 0);
    editor->FormatDocument();
    EXPECT_EQ(Length(), 5);
    EXPECT_EQ(Range(0, -1), u"ab\rcd");
    // Offsets in a text item count from 1: in "ab\rcd" position 3 is just before "c", so item 1,
    // offset 1.
    EXPECT_EQ(ToItem(3), std::make_tuple(true, false, 1, 1));
    EXPECT_EQ(ToItem(0), std::make_tuple(true, false, 0, 1));
    // A negative position is taken as the start, while 6, one past the end position 5, is refused.
    EXPECT_EQ(ToItem(-4), std::make_tuple(true, false, 0, 1));
    EXPECT_EQ(std::get<0>(ToItem(6)), false);
    EXPECT_EQ(Range(2, 0), u"");
    EXPECT_EQ(Range(2, -1), u"\rcd");
    // A count past the end is cut off there, and -1 reads all the rest.
    EXPECT_EQ(Range(1, 100), u"b\rcd");

    editor->Clear();
    expected.clear();
    Text(u"ab", true);
    LineBreak(u"cd");
    Tab();
    Text(u"e", false);
    MarkerParagraph(u"f");
    editor->FormatDocument();
    // A line break and a paragraph break both read as one '\r', so the text alone does not tell
    // them apart.
    EXPECT_EQ(Range(0, -1), u"ab\rcd\te\r f");
    EXPECT_EQ(Length(), 10);

    editor->Clear();
    expected.clear();
    Text(u"ab", true);
    Table(1, 2, [](int32_t, int32_t c) { return std::vector<std::u16string>{c ? u"y" : u"x"}; });
    editor->FormatDocument();
    EXPECT_EQ(Range(0, -1), u"ab\r\rx\ry\r");
    EXPECT_EQ(Length(), 8);
    // An item that is not text has two offsets, 0 before it and 1 after it. Position 3 follows
    // "ab\r", 4 stands before "x" past the first cell's break, and 8 is the end of the text.
    EXPECT_EQ(ToItem(3), std::make_tuple(true, false, 1, 0)); // before the table
    EXPECT_EQ(ToItem(4), std::make_tuple(true, true, 0, 1));  // in the first cell
    EXPECT_EQ(ToItem(8), std::make_tuple(true, false, 1, 1)); // after the table

    // A selection across two cells changes nothing; a backward one keeps
    // its direction.
    int32_t start = -1, length = -1;
    // Start 1 with length -1 selects "a" with the moving end at 0. The next call would run from 4,
    // before "x", to 7, after "y" in the other cell, so it is refused and the first selection is
    // read back.
    RPSetSelectionLinearBounds(*editor, 1, -1);
    RPSetSelectionLinearBounds(*editor, 4, 3);
    RPGetSelectionLinearBounds(*editor, start, length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, -1);
    RPSetCaretLinearOffset(*editor, 2);
    EXPECT_EQ(RPGetCaretLinearOffset(*editor), 2);
}

// A cell's items live in its in-place editor while it is open: they still
// count where the cell stands, and a position in a closed cell opens it.
TEST_F(LinearPositionsTest, ACellOpenInItsEditorCountsInPlace) {
    Text(u"ab", true);
    Table(1, 2, [](int32_t, int32_t c) { return std::vector<std::u16string>{c ? u"y" : u"x"}; });
    editor->FormatDocument();
    auto& table = static_cast<TRPTableItemInfo&>(*Data().GetItem(1));
    auto openCell = [&] {
        int32_t row = -1, col = -1;
        table.GetOpenCellEditor(row, col);
        return std::pair(row, col);
    };

    // Position 4 is just before "x", so setting the caret there opens cell (0, 0) with its caret
    // at offset 1.
    RPSetCaretLinearOffset(*editor, 4);
    // Stops the test if the cell did not open, since the next line dereferences the in-place
    // editor.
    ASSERT_EQ(openCell(), std::pair(0, 0));
    TRPEditRPData& cell = editor->GetInplaceEditor()->EditData();
    EXPECT_EQ(std::pair(cell.GetCaretItemNo(), cell.GetCaretOffset()), std::pair(0, 1));
    // Moves the caret past "x" in the cell's own editor; the outer document must report it as 5.
    cell.SetCaretAtItem(0, 2);
    EXPECT_EQ(RPGetCaretLinearOffset(*editor), 5);
    EXPECT_EQ(Length(), 8);
    EXPECT_EQ(Range(0, -1), expected);

    int32_t start = -1, length = -1;
    // Selects "x" backward, from 5 to 4, wholly inside the open cell.
    RPSetSelectionLinearBounds(*editor, 5, -1);
    RPGetSelectionLinearBounds(*editor, start, length);
    EXPECT_EQ(std::pair(start, length), std::pair(5, -1));

    // Position 6 is before "y", so the open editor moves to the second cell. The reference cell
    // belongs to the first one and is not used from here on.
    RPSetCaretLinearOffset(*editor, 6);
    EXPECT_EQ(openCell(), std::pair(0, 1));
    EXPECT_EQ(RPGetCaretLinearOffset(*editor), 6);
}

TEST_F(LinearPositionsTest, RandomDocumentsMapBothWaysAndReadTheirText) {
    // The seed is fixed, so a failing round comes back in the same build.
    std::mt19937 rng(7);
    auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
    // The words cover surrogate pairs, a combining accent, spaces at the edges and an empty text.
    // Their count must match the 8 passed to pick below.
    const std::u16string words[] = {u"a",          u"slovo ",     u"\u017Elu\u0165ou\u010Dk\u00FD",
                                    u"\U0001F600", u"e\u0301",    u" k\u016F\u0148 ",
                                    u"",           u"\U00010348x"};
    auto word = [&] { return words[pick(8)]; };
    for (int32_t round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        editor->Clear();
        expected.clear();
        bool afterTable = false;
        for (int32_t n = 4 + pick(12); n > 0; --n) {
            // The first item and the one after a table are forced to be a new text paragraph: the
            // continuing kinds need a line to continue, and two tables never adjoin.
            const int32_t kind = Data().GetItemCount() == 0 || afterTable ? 0 : pick(7);
            afterTable = false;
            switch (kind) {
            case 0:
                Text(word(), true);
                break;
            case 1:
                Text(word(), false);
                break;
            case 2:
                // The style is 0 or 1, never 2, so this takes the narrow text path.
                Text(u"plain", pick(2) == 0, pick(2));
                break;
            case 3:
                LineBreak(word());
                break;
            case 4:
                Tab();
                break;
            case 5:
                MarkerParagraph(word());
                break;
            default:
                Table(1 + pick(2), 1 + pick(2), [&](int32_t, int32_t) {
                    // One or two paragraphs of two words; both words can be empty, which also
                    // gives empty cell paragraphs.
                    std::vector<std::u16string> paras(1 + pick(2));
                    for (std::u16string& para : paras)
                        para = word() + word();
                    return paras;
                });
                afterTable = true;
            }
        }
        editor->FormatDocument();
        const int32_t length = Length();
        // Checked before the loops, which use length as the bound for positions in expected. Both
        // count UTF-16 units, so a character beyond U+FFFF counts as two.
        ASSERT_EQ(length, static_cast<int32_t>(expected.size()));
        ASSERT_EQ(Range(0, -1), expected);
        for (int32_t pos = 0; pos <= length; ++pos) {
            // A copy goes into the call so that pos stays the loop's own counter.
            int32_t rest = pos;
            TCustomRPData* found = nullptr;
            int32_t item = -1, offset = -1, back = -1;
            ASSERT_TRUE(RPLinearToItem(Data(), rest, found, item, offset)) << pos;
            ASSERT_TRUE(RPItemToLinear(Data(), *found, item, offset, back));
            // The way back counts one paragraph break more than the way there takes, so it is
            // subtracted before comparing.
            ASSERT_EQ(back - RPParaBreakLength, pos);
            // The caret stands only between whole characters of a text.
            const std::string& text = found->GetRawItemText(item);
            // Items with a negative style are not text and are skipped. In a text, a step back and
            // a step forward return to the same offset only at a character's edge: inside U+1F600,
            // offset 2 steps back to 1 and forward to 3. Offset 1 is accepted first, as there is
            // nothing to step back over.
            const bool boundary =
                found->GetItemStyle(item) >= 0 &&
                (offset == 1 ||
                 found->GetNextCharPos(text, item, found->GetPrevCharPos(text, item, offset)) ==
                     offset);
            // Cell positions are left out because setting the caret there would open the cell's
            // editor in the middle of the walk.
            if (found == &Data() && boundary) {
                RPSetCaretLinearOffset(*editor, pos);
                ASSERT_EQ(RPGetCaretLinearOffset(*editor), pos);
            }
        }
        for (int32_t k = 0; k < 20; ++k) {
            // start runs from 0 to length, which substr still accepts, and count from -1 to
            // length. A range may reach past the end, where both sides cut it off.
            const int32_t start = pick(length + 1), count = pick(length + 2) - 1;
            ASSERT_EQ(Range(start, count),
                      count == 0 ? u""
                                 : expected.substr(start, count < 0 ? std::u16string::npos : count))
                << start << "+" << count;
        }
    }
}

TEST_F(LinearPositionsTest, AssistiveToolsReadAndSetTheTextThroughQtsAccessibility) {
    Text(u"Žluťoučký kůň", true);
    Table(1, 2,
          [](int32_t, int32_t Col) { return std::vector<std::u16string>{Col ? u"b" : u"a"}; });
    Text(u"úpěl", true);
    editor->FormatDocument();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(editor->ClientWidget());
    ASSERT_NE(access, nullptr);
    QAccessibleTextInterface* text = access->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(access->role(), QAccessible::EditableText);
    auto wide = [](const QString& s) { return s.toStdU16String(); };
    EXPECT_EQ(text->characterCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(wide(text->text(0, text->characterCount())), expected);
    EXPECT_EQ(wide(access->text(QAccessible::Value)), expected);
    // Qt takes a start and an end offset, not a count: 6 to 16 is ten units, from "č" across the
    // breaks to "a" in the first cell.
    EXPECT_EQ(wide(text->text(6, 16)), expected.substr(6, 10));

    // The selection both ways, as the tools see it and set it.
    text->setSelection(0, 2, 6);
    EXPECT_EQ(editor->GetSelUnicodeText(), u"uťou");
    // The anchor is 9 and the moving end 4; Qt's interface reports the two in ascending order, so
    // the direction is lost there.
    RPSetSelectionLinearBounds(*editor, 9, -5);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 9));
    EXPECT_EQ(text->selectionCount(), 1);
    text->setCursorPosition(3);
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);

    // Setting the text replaces the document with its lines.
    access->setText(QAccessible::Value, QString::fromUtf8("první\nDruhý"));
    EXPECT_EQ(wide(access->text(QAccessible::Value)), u"první\rDruhý");
    EXPECT_EQ(editor->GetItemCount(), 2);
    EXPECT_TRUE(editor->IsParaStart(1));

    // A read-only editor is read, not written; without text messages the
    // tools see a plain control.
    editor->SetReadOnly(true);
    EXPECT_EQ(access->role(), QAccessible::StaticText);
    access->setText(QAccessible::Value, "ignored");
    // Still the 11 units of "první\rDruhý"; the text passed above would have made it 7.
    EXPECT_EQ(text->characterCount(), 11);
    // From here the interface gives no text part, so the pointer text is not used again.
    editor->Flags = static_cast<uint16_t>(editor->Flags & ~rpdfAnswerTextMessages);
    EXPECT_EQ(access->textInterface(), nullptr);
    EXPECT_EQ(access->text(QAccessible::Value), QString());
}

TEST_F(LinearPositionsTest, OtherProgramsCutPasteClearUndoAndRedoThroughTheActions) {
    Text(u"abcdef", true);
    editor->FormatDocument();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(editor->ClientWidget());
    ASSERT_NE(access, nullptr);
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Asks for the names anew at each call, since they change with the clipboard, the undo state
    // and read-only mode.
    auto offered = [&](const char* Name) { return actions->actionNames().contains(Name); };
    // The clipboard is shared with whatever ran before; text left in it could make paste available
    // too early.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(offered("cut") && offered("clear"));
    EXPECT_FALSE(offered("paste") || offered("undo") || offered("redo"));

    RPSetSelectionLinearBounds(*editor, 1, 2);
    actions->doAction("cut");
    EXPECT_EQ(Range(0, -1), u"adef");
    EXPECT_EQ(QApplication::clipboard()->text(), "bc");
    EXPECT_TRUE(offered("paste") && offered("undo"));
    // The end of "adef", so the pasted "bc" lands after "f".
    RPSetCaretLinearOffset(*editor, 4);
    actions->doAction("paste");
    EXPECT_EQ(Range(0, -1), u"adefbc");
    RPSetSelectionLinearBounds(*editor, 0, 1);
    actions->doAction("clear");
    EXPECT_EQ(Range(0, -1), u"defbc");
    actions->doAction("undo");
    EXPECT_EQ(Range(0, -1), u"adefbc");
    ASSERT_TRUE(offered("redo"));
    actions->doAction("redo");
    EXPECT_EQ(Range(0, -1), u"defbc");

    // A read-only editor is not changed, and offers nothing to paste.
    editor->SetReadOnly(true);
    // The cut above filled the clipboard, so it is read-only mode that withholds paste here.
    EXPECT_FALSE(offered("cut") || offered("clear") || offered("paste"));
    RPSetSelectionLinearBounds(*editor, 0, 2);
    // Called although it is not offered and "de" is selected: the action itself must leave the
    // text alone.
    actions->doAction("cut");
    EXPECT_EQ(Range(0, -1), u"defbc");
}

} // namespace
