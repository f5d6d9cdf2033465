// The mouse over a laid-out document, driven through the document's
// handlers: character, word, paragraph and line selection, Shift, the
// start of a drag, right clicks, double clicks, the word under a point,
// hyperlinks with their numbers, hover events and cursors.
#include "platform/gui/Cursors.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

const gui::TShiftState Left{gui::ssLeft};
const gui::TShiftState ShiftLeft{gui::ssShift, gui::ssLeft};

class Mouse : public LayoutTest {
public:
    void SetUp() override {
        LayoutTest::SetUp();
        doc->Options = TRPOptions{rpoAllowSelection, rpoDblClickSelectsWord, rpoRClickDeselects};
        doc->Flags |= rpdfBuildJumps;
        sheet.SelectionMode = rpsmChar;
    }
    // The x of the caret after Chars characters of a draw item, and a y
    // inside the draw item.
    int32_t X(int32_t drawItem, int32_t chars) {
        return D(drawItem).Left + TextWidth(Shown(drawItem).substr(0, chars));
    }
    int32_t Y(int32_t drawItem) const { return D(drawItem).Top + D(drawItem).Height / 2; }

    void Press(int32_t x, int32_t y, gui::TShiftState shift = Left) {
        doc->MouseDown(gui::mbLeft, shift, x, y);
    }
    void Move(int32_t x, int32_t y, gui::TShiftState shift = Left) { doc->MouseMove(shift, x, y); }
    void Release(int32_t x, int32_t y, gui::TMouseButton button = gui::mbLeft) {
        doc->MouseUp(button, {}, x, y);
    }
    void Click(int32_t x, int32_t y) {
        Press(x, y);
        Release(x, y);
    }
    // The selected text, paragraphs joined by "|"; one-byte items only.
    std::string Selected() const {
        int32_t s = 0, so = 0, e = 0, eo = 0;
        doc->GetSelectionBounds(s, so, e, eo, true);
        if (s < 0) return "<none>";
        std::string text;
        for (int32_t i = s; i <= e; ++i) {
            if (i > s && doc->IsParaStart(i)) text += "|";
            const std::string& item = doc->GetRawItemText(i);
            if (doc->GetItemStyle(i) < 0) {
                text += "[item]";
                continue;
            }
            const int32_t from = i == s ? so - 1 : 0;
            const int32_t to = i == e ? eo - 1 : static_cast<int32_t>(item.size());
            text += item.substr(from, to - from);
        }
        return text;
    }
};

TEST_F(Mouse, DraggingSelectsCharactersAndShiftExtends) {
    Text("alpha beta gamma");
    Format(400);
    Press(X(0, 2), Y(0));
    Move(X(0, 8), Y(0));
    EXPECT_EQ(Selected(), "pha be");
    EXPECT_TRUE(doc->State & rpstMouseSelecting);
    Release(X(0, 9), Y(0));
    EXPECT_EQ(Selected(), "pha bet");
    EXPECT_FALSE(doc->State & rpstMouseSelecting);
    // Shift extends from the anchor, backward too.
    Press(X(0, 14), Y(0), ShiftLeft);
    Release(X(0, 14), Y(0));
    EXPECT_EQ(Selected(), "pha beta gam");
    Press(X(0, 0), Y(0), ShiftLeft);
    Release(X(0, 0), Y(0));
    EXPECT_EQ(Selected(), "al");
    // A move without the button ends a selection whose release was lost.
    Press(X(0, 1), Y(0));
    Move(X(0, 3), Y(0), {});
    EXPECT_FALSE(doc->State & rpstMouseSelecting);
}

TEST_F(Mouse, PressesBesideTheTextTakeTheNearestPosition) {
    Text("alpha");
    Format(400);
    // Below and right of the text: the end of the last line.
    Press(390, 300);
    Release(390, 300);
    EXPECT_EQ(doc->SelEndDrawOffset, 6);
    // Shift with nothing selected is a plain press.
    doc->Deselect(nullptr, false);
    Press(X(0, 3), Y(0), ShiftLeft);
    Move(X(0, 5), Y(0));
    Release(X(0, 5), Y(0));
    EXPECT_EQ(Selected(), "ha");
    // An empty document has nothing to select.
    doc->Clear();
    Format(400);
    Press(20, 20);
    EXPECT_FALSE(doc->State & rpstMouseSelecting);
    EXPECT_EQ(doc->SelStartDrawItem, -1);
}

TEST_F(Mouse, WordModeSnapsToWholeWordsUntilTheMouseComesBack) {
    sheet.SelectionMode = rpsmWord;
    Text("alpha beta gamma");
    Format(400);
    Press(X(0, 2), Y(0)); // inside "alpha"
    Move(X(0, 3), Y(0));
    EXPECT_EQ(Selected(), "p"); // still in the anchor word: characters
    Move(X(0, 8), Y(0));        // into "beta"
    EXPECT_EQ(Selected(), "alpha beta");
    // Retreating inside "beta" stops the snapping...
    Move(X(0, 7), Y(0));
    EXPECT_EQ(Selected(), "alpha b");
    Move(X(0, 8), Y(0));
    EXPECT_EQ(Selected(), "alpha be");
    // ...until the mouse reaches another word.
    Move(X(0, 13), Y(0));
    EXPECT_EQ(Selected(), "alpha beta gamma");
    // Back in the anchor word: from the press position, by character.
    Move(X(0, 4), Y(0));
    EXPECT_EQ(Selected(), "ph");
    Release(X(0, 4), Y(0));
    EXPECT_EQ(doc->SelectingInfo, nullptr);
    // Leftward out of a word snaps the anchor to the word's end.
    Press(X(0, 8), Y(0));
    Move(X(0, 2), Y(0));
    EXPECT_EQ(Selected(), "alpha beta");
    EXPECT_FALSE(doc->IsSelectionForward());
    Release(X(0, 2), Y(0));
}

TEST_F(Mouse, ParagraphModeTakesWholeParagraphsOnceItCrossesOne) {
    sheet.SelectionMode = rpsmParagraph;
    Text("first para");
    Text("second para");
    Format(400);
    Press(X(0, 2), Y(0));
    Move(X(0, 5), Y(0));
    EXPECT_EQ(Selected(), "rst");
    Move(X(1, 3), Y(1));
    EXPECT_EQ(Selected(), "first para|second para");
    Release(X(1, 3), Y(1));
    // Shift-press in paragraph mode extends at once.
    doc->SetSelectionBounds(1, 2, 1, 4);
    Press(X(0, 1), Y(0), ShiftLeft);
    EXPECT_EQ(Selected(), "first para|second para");
    Release(X(0, 1), Y(0));
}

TEST_F(Mouse, TheLeftMarginSelectsWholeLines) {
    Text("first line");
    Text("second line");
    Text("third line");
    Format(400);
    Press(2, Y(1));
    EXPECT_EQ(Selected(), "second line");
    EXPECT_TRUE(doc->State & rpstLineSelecting);
    Move(2, Y(2));
    EXPECT_EQ(Selected(), "second line|third line");
    Release(2, Y(2));
    EXPECT_FALSE(doc->State & rpstLineSelecting);
    // Without a line-selection cursor, and in right-to-left text, the
    // margin is where characters start.
    for (int mode = 0; mode < 2; ++mode) {
        sheet.LineSelectCursor = mode == 0 ? gui::crNone : crRPFlipArrow;
        doc->BiDiMode = mode == 0 ? rpbdUnspecified : rpbdRightToLeft;
        Press(2, Y(1));
        Release(2, Y(1));
        EXPECT_EQ(doc->SelectionExists(false, false), false) << mode;
    }
}

TEST_F(Mouse, APressInsideTheSelectionStartsADragInsteadOfSelecting) {
    Text("alpha beta gamma");
    Format(400);
    doc->SetSelectionBounds(0, 7, 0, 11);
    doc->AllowDrag = true;
    Press(X(0, 8), Y(0));
    EXPECT_TRUE(doc->State & rpstDragPending);
    EXPECT_FALSE(doc->State & rpstMouseSelecting);
    EXPECT_EQ(Selected(), "beta");
    doc->State &= ~rpstDragPending;
    // With Shift the same press extends the selection.
    Press(X(0, 8), Y(0), ShiftLeft);
    EXPECT_FALSE(doc->State & rpstDragPending);
    EXPECT_EQ(Selected(), "be");
    Release(X(0, 8), Y(0));
    // Without dragging a press inside the selection starts a new one.
    doc->SetSelectionBounds(0, 7, 0, 11);
    doc->AllowDrag = false;
    Click(X(0, 8), Y(0));
    EXPECT_FALSE(doc->SelectionExists(false, false));
}

TEST_F(Mouse, ARightClickOutsideTheSelectionMovesTheCaretThere) {
    Text("alpha beta gamma");
    Format(400);
    doc->SetSelectionBounds(0, 7, 0, 11);
    doc->MouseDown(gui::mbRight, {gui::ssRight}, X(0, 9), Y(0));
    Release(X(0, 9), Y(0), gui::mbRight);
    EXPECT_EQ(Selected(), "beta");
    doc->MouseDown(gui::mbRight, {gui::ssRight}, X(0, 2), Y(0));
    Release(X(0, 2), Y(0), gui::mbRight);
    EXPECT_EQ(doc->SelStartDrawOffset, 3);
    EXPECT_FALSE(doc->SelectionExists(false, false));
}

TEST_F(Mouse, DoubleClicksSelectTheWordAtTheirOwnPoint) {
    Text("alpha beta gamma");
    Picture(20, 10);
    Format(400);
    // The press of the double click does not disturb the word.
    Click(X(0, 8), Y(0));
    doc->DblClick(X(0, 8), Y(0));
    Press(X(0, 8), Y(0), {gui::ssLeft, gui::ssDouble});
    Release(X(0, 8), Y(0));
    EXPECT_EQ(Selected(), "beta");
    EXPECT_EQ(doc->DblClicks, std::vector<std::string>({"beta"}));
    EXPECT_FALSE(doc->State & rpstDoubleClicked);
    // A picture is selected whole and reported with its negative style.
    doc->DblClick(D(1).Left + 5, Y(1));
    EXPECT_EQ(Selected(), "[item]");
    std::string word;
    TCustomRPFormattedData* where = nullptr;
    int32_t offs = 0, itemNo = 0, styleNo = 0;
    ASSERT_TRUE(doc->FindWordAt(D(1).Left + 5, Y(1), word, where, offs, itemNo, styleNo));
    EXPECT_EQ(styleNo, rpsPicture);
    EXPECT_EQ(itemNo, 1);
}

TEST_F(Mouse, TheWordUnderAPoint) {
    Text("one, two");
    Text("");
    Format(400);
    std::string word;
    TCustomRPFormattedData* where = nullptr;
    int32_t offs = 0, itemNo = 0, styleNo = 0;
    auto find = [&](int32_t x, int32_t y) {
        word = "?";
        return doc->FindWordAt(x, y, word, where, offs, itemNo, styleNo);
    };
    ASSERT_TRUE(find(X(0, 1) + 1, Y(0)));
    EXPECT_EQ(word, "one");
    EXPECT_EQ(offs, 1);
    ASSERT_TRUE(find(X(0, 6) + 1, Y(0)));
    EXPECT_EQ(word, "two");
    EXPECT_EQ(offs, 6);
    // On a delimiter the word is empty and the offset that character's.
    ASSERT_TRUE(find(X(0, 3) + 1, Y(0)));
    EXPECT_EQ(word, "");
    EXPECT_EQ(offs, 4);
    // An empty text item has no character to read: an empty word (its
    // draw item given room, as a wide empty line would have).
    doc->DrawLines.GetItem(1)->Width = 20;
    ASSERT_TRUE(find(D(1).Left + 1, Y(1)));
    EXPECT_EQ(word, "");
    EXPECT_EQ(itemNo, 1);
    EXPECT_EQ(where, doc.get());
    // Outside every draw item there is nothing.
    EXPECT_FALSE(find(590, 390));
}

// In a paragraph marked left-to-right the character under the point is
// the one the point is over, as in one that is not marked: a point in the
// right half of a word's last character still finds the word.
TEST_F(Mouse, TheWordUnderAPointInALeftToRightParagraph) {
    const int32_t ltr = AddPara([](TParaInfo& p) { p.BiDiMode = rpbdLeftToRight; });
    for (const int32_t para : {0, ltr}) {
        SCOPED_TRACE(para);
        doc->Clear();
        Text("hello world", 0, para);
        Format(400);
        std::string word;
        TCustomRPFormattedData* where = nullptr;
        int32_t offs = 0, itemNo = 0, styleNo = 0;
        const int32_t lastOfHello = X(0, 5) - 1;
        ASSERT_TRUE(doc->FindWordAt(lastOfHello, Y(0), word, where, offs, itemNo, styleNo));
        EXPECT_EQ(word, "hello");
        EXPECT_EQ(offs, 1);
    }
}

TEST_F(Mouse, HyperlinksAreNumberedHoveredAndActivated) {
    Text("plain ");
    Text("first link", 3, -1);
    Text(" and ", 0, -1);
    Text("second", 3, -1);
    doc->FirstJumpNo = 100;
    Format(400);
    ASSERT_EQ(doc->Jumps.Count(), 2);
    const int32_t y = Y(0);
    // Hover: entering, moving inside, changing links, leaving.
    Move(X(1, 2), y, {});
    Move(X(1, 4), y, {});
    EXPECT_EQ(doc->Cursor, sheet.GetTextStyles().GetItem(3)->JumpCursor);
    Move(X(3, 2), y, {});
    Move(X(0, 2), y, {});
    Move(X(0, 3), y, {});
    EXPECT_EQ(doc->HoverMoves, std::vector<int32_t>({100, 101, -1}));
    // A click activates; a press on one and a release on the other, or a
    // press-drag that selects, does not.
    Click(X(1, 3), y);
    Press(X(1, 3), y);
    Release(X(3, 3), y);
    Press(X(3, 1), y);
    Move(X(3, 4), y);
    Release(X(3, 4), y);
    Click(X(3, 2), y);
    EXPECT_EQ(doc->JumpsRaised, std::vector<int32_t>({100, 101}));
    EXPECT_EQ(doc->GetJumpItemNo(101), 3);
    EXPECT_EQ(doc->GetJumpItemNo(102), -1);
}

TEST_F(Mouse, AWrappedHyperlinkKeepsOneNumber) {
    Text("aaaa bbbb cccc dddd", 3);
    Text("after", 3);
    Format(TextWidth("aaaa bbbb ", 3) + 12);
    ASSERT_GE(Lines().size(), 3u);
    // Every area carries the number of its item: 0 for the wrapped one.
    for (int32_t i = 0; i < doc->Jumps.Count(); ++i)
        EXPECT_EQ(doc->Jumps.GetItem(i)->JumpId, D(doc->Jumps.GetItem(i)->DrawItemNo).ItemNo);
    Move(X(0, 2), Y(0), {});
    Move(X(1, 2), Y(1), {});
    EXPECT_EQ(doc->HoverMoves, std::vector<int32_t>({0}));
    // Building the list again gives the same numbers.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < doc->Jumps.Count(); ++i)
        ids.push_back(doc->Jumps.GetItem(i)->JumpId);
    doc->Jumps.Clear();
    int32_t next = 0;
    doc->BuildJumpList(next, 0, 0);
    EXPECT_EQ(next, 2);
    ASSERT_EQ(doc->Jumps.Count(), static_cast<int32_t>(ids.size()));
    for (int32_t i = 0; i < doc->Jumps.Count(); ++i)
        EXPECT_EQ(doc->Jumps.GetItem(i)->JumpId, ids[i]);
}

TEST_F(Mouse, CursorsInTheMarginOverTheSelectionAndElsewhere) {
    Text("alpha beta gamma");
    Format(400);
    Move(2, Y(0), {});
    EXPECT_EQ(doc->Cursor, sheet.LineSelectCursor);
    doc->SetSelectionBounds(0, 7, 0, 11);
    doc->AllowDrag = true;
    Move(X(0, 8), Y(0), {});
    EXPECT_EQ(doc->Cursor, gui::crArrow);
    doc->Cursor = 7;
    Move(X(0, 8), Y(0), {gui::ssShift});
    EXPECT_EQ(doc->Cursor, 7); // Shift leaves the cursor to the item
    Move(X(0, 2), Y(0), {});
    EXPECT_EQ(doc->Cursor, gui::crDefault);
}

TEST_F(Mouse, AnItemThatTookTheMouseKeepsItAndTheOverlayFollowsMoves) {
    Text("alpha");
    Picture(20, 10);
    Format(400);
    int32_t left = -1, top = -1;
    TCustomRPItemInfo* picture = doc->GetItem(1);
    Move(D(1).Left + 2, Y(1), {}); // the item takes the mouse from under it
    doc->CaptureMouse(picture, left, top);
    EXPECT_EQ(std::make_pair(left, top), std::make_pair(D(1).Left, D(1).Top));
    // Presses anywhere leave a caret at the item's draw item and select
    // nothing.
    Press(X(0, 2), Y(0));
    Move(X(0, 4), Y(0));
    EXPECT_EQ(std::vector<int32_t>({doc->SelStartDrawItem, doc->SelStartDrawOffset,
                                    doc->SelEndDrawItem, doc->SelEndDrawOffset}),
              std::vector<int32_t>({1, 1, 1, 1}));
    EXPECT_FALSE(doc->State & rpstMouseSelecting);
    Release(X(0, 4), Y(0));
    doc->ReleaseMouseCapture(doc->GetItem(0)); // not the one that has it
    EXPECT_EQ(doc->MouseCaptureItem, picture);
    doc->DeleteItems(1, 1);
    EXPECT_EQ(doc->MouseCaptureItem, nullptr);

    // The overlay is erased before and drawn after every move.
    std::vector<std::pair<int32_t, int32_t>> drawn;
    int owner = 0;
    doc->SetOverlayDrawer(&owner, [&](TCustomRPFormattedData&, int32_t, int32_t x, int32_t y) {
        drawn.emplace_back(x, y);
    });
    Move(10, 11, {});
    Move(12, 13, {});
    EXPECT_EQ(drawn, (std::vector<std::pair<int32_t, int32_t>>{{10, 11}, {10, 11}, {12, 13}}));
    EXPECT_TRUE(doc->OverlayDrawn);
    doc->RemoveOverlayDrawer(nullptr); // another owner's: kept
    EXPECT_TRUE(doc->IsOverlayDrawer(&owner));
    doc->RemoveOverlayDrawer(&owner);
    EXPECT_FALSE(doc->OverlayDrawn);
    EXPECT_EQ(drawn.size(), 4u);
}

} // namespace
