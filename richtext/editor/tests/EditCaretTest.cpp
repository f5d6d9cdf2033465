// The caret positions of a line (per draw item, whole characters only,
// right-to-left text in visual order), the caret asked at an offset, an
// invalid caret index, the current style the caret gives (also at the end
// of a backward selection), and the caret drawn by the control.
#include "EditTestSupport.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Fixture for caret tests that look below the public caret calls. Each test fills Data() through
// AddText or the helpers here, formats, and only then asks for positions, because a position is
// looked up by draw item and draw items come from formatting.
class EditCaretTest : public EditorTest {
public:
    // Para 0 starts a new paragraph, while -1 continues the current line. The callers here pass
    // styles meant for Unicode text.
    void AddUnicode(std::u16string_view Text, int32_t Style, int32_t Para) {
        Data().AppendUnicodeTextWithTag(Text, Style, Para, {});
    }
    void Picture(int32_t Width, int32_t Height) {
        auto picture = TRPGraphicItemInfo::CreateWith(
            &Data(), std::make_unique<gui::TBitmap>(Width, Height), rpvaBaseline);
        picture->Spacing = 0;
        // With -1 the picture joins the line of the item before it, so text, picture and text
        // share one position table.
        picture->ParaNo = -1;
        Data().AddItem({}, std::move(picture));
    }
    // Caret at draw item DrawItemNo asked for Wanted; the positions' draw
    // offsets and shifts.
    std::vector<std::pair<int32_t, int32_t>> Positions(int32_t DrawItemNo, int32_t Wanted) {
        // The draw item is set directly instead of through SetCaretAtItem, so a test can start
        // from a draw item that cannot hold the caret, such as a list marker.
        Data().CaretDrawItemNo = DrawItemNo;
        // Wanted is the zero-based character the caret stands after, and -1 means before the
        // first. For "ab", 1 gives the position after "b", index 2. The call fills CharPositions
        // for the whole line and leaves the caret's index in CaretOffs.
        Data().BuildCaretPositions(Wanted);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const TRPCharPos& p : Data().CharPositions)
            out.emplace_back(p.DrawOffset, p.CaretShift);
        return out;
    }
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
};

TEST_F(EditCaretTest, CaretPositionTables) {
    struct Case {
        const char* what;
        std::function<void(EditCaretTest&)> fill;
        int32_t drawItem, wanted;
        // The expected table covers the whole line, not just drawItem; each pair is a one-based
        // draw offset and its shift.
        Pairs positions;
        // A zero-based index into positions, unlike the draw offsets, which start at 1.
        int32_t caret;
    };
    const Case cases[] = {
        {"two characters",
         [](EditCaretTest& t) { t.Data().AddText("ab", 0, 0); },
         0,
         1,
         {{1, 1}, {2, 1}, {3, 1}},
         2},
        {"start of the line",
         [](EditCaretTest& t) { t.Data().AddText("ab", 0, 0); },
         0,
         -1,
         {{1, 1}, {2, 1}, {3, 1}},
         0},
        {"empty text", [](EditCaretTest& t) { t.Data().AddText("", 0, 0); }, 0, -1, {{1, 1}}, 0},
        {"text, picture, text",
         [](EditCaretTest& t) {
             t.Data().AddText("ab", 0, 0);
             t.Picture(20, 10);
             // The three items give six caret places, since neighbours share the one between them.
             // Asked for the start of "cd" (draw item 2), the caret lands on index 3, after the
             // three places of "ab".
             t.Data().AddText("cd", 0, -1);
         },
         2,
         -1,
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 1}, {3, 1}},
         3},
        {"a combining mark is one step",
         [](EditCaretTest& t) { t.AddUnicode(u"e\u0301x", 2, 0); },
         0,
         0,
         {{1, 1}, {3, 1}, {4, 1}},
         1},
        {"zero-width characters are measured",
         [](EditCaretTest& t) {
             t.Data().AddText("ab", 0, 0);
             // "ab" takes indexes 0 to 2, and its end also serves as the start of this item. The
             // place after the first zero-width character is therefore index 3.
             t.AddUnicode(u"\u200B\u200B", 2, -1);
         },
         1,
         0,
         {{1, 1}, {2, 1}, {3, 1}, {2, 1}, {3, 1}},
         3},
    };
    // Each caret is found among the positions, never set right afterwards
    // (which would be reported).
    std::vector<std::string> reports;
    rtl::LogErrorSink = [&](std::string_view Message) { reports.emplace_back(Message); };
    for (const Case& c : cases) {
        editor->Clear();
        c.fill(*this);
        // Formatting must follow the fill, since Positions needs the draw items of the new
        // content.
        editor->FormatDocument();
        // This comparison has to come before the next one: Positions is what computes CaretOffs.
        EXPECT_EQ(Positions(c.drawItem, c.wanted), c.positions) << c.what;
        EXPECT_EQ(Data().CaretOffs, c.caret) << c.what;
    }
    // The sink holds a reference to the local reports, so it is detached before that goes out of
    // scope.
    rtl::LogErrorSink = nullptr;
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(EditCaretTest, RightToLeftTextRunsInVisualOrder) {
    TFontInfo& hebrew = *sheet.GetTextStyles().Add();
    hebrew.FontName = "DejaVu Sans";
    hebrew.Size = 10;
    hebrew.Unicode = true;
    hebrew.BiDiMode = rpbdRightToLeft;
    // Add appends, so the new style has the last index.
    const int32_t style = sheet.GetTextStyles().Count() - 1;
    AddUnicode(u"\u05D0\u05D1\u05D2", style, 0);
    editor->FormatDocument();
    // Called only for its effect on CharPositions; the returned pairs are not needed.
    Positions(0, -1);
    const TRPCharPosCollection& p = Data().CharPositions;
    // Three letters give four places. The assertion stops the test before p[3] is read from a
    // shorter table.
    ASSERT_EQ(p.size(), 4u);
    // Logical offset 1 (before the first letter) stands at the right.
    EXPECT_EQ(p[0].DrawOffset, 1);
    EXPECT_GT(p[0].CaretX, p[3].CaretX);
    // The left-to-right tables above have a shift of 1 at the line's start; here it is 0.
    EXPECT_EQ(p[0].CaretShift, 0);
}

TEST_F(EditCaretTest, AListMarkerGetsNoPosition) {
    auto marker = TRPMarkerItemInfo::CreateWith(&Data(), 0, 0, 1, false);
    Data().AddItem({}, std::move(marker));
    Data().AddText("ab", 0, -1);
    editor->FormatDocument();
    EXPECT_EQ(Positions(0, -1), (Pairs{{1, 1}, {2, 1}, {3, 1}}));
    // Asked at the marker, draw item 0, the caret moves on to the text, draw item 1, and stands at
    // its first place.
    EXPECT_EQ(Data().CaretDrawItemNo, 1);
    EXPECT_EQ(Data().CaretOffs, 0);
}

TEST_F(EditCaretTest, AnInvalidCaretIndexResetsToTheStartAndRaises) {
    Data().AddText("first line", 0, 0);
    Data().AddText("second", 0, 0);
    editor->FormatDocument();
    Data().SetCaretAtItem(1, 3);
    EXPECT_EQ(Data().GetCaretItemNo(), 1);
    EXPECT_EQ(Data().GetCaretOffset(), 3);
    // "second" has seven places, indexes 0 to 6, so 99 lies outside the table.
    Data().CaretOffs = 99;
    EXPECT_THROW(Data().ChangeCaret(false, false, true, false), ERichPaneError);
    EXPECT_EQ(Data().GetCaretItemNo(), 0);
    EXPECT_EQ(Data().GetCaretOffset(), 1);
    // The same call now succeeds, which shows that the caret was already reset when the exception
    // was thrown.
    EXPECT_NO_THROW(Data().ChangeCaret(false, false, true, false));
}

TEST_F(EditCaretTest, FormattingKeepsTheCaretCharacter) {
    Data().AddText("one two three four five six seven eight nine ten", 0, 0);
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 30);
    // The narrower width wraps the text, so offset 30, after the "s" of "seven", falls in a later
    // draw item while item and offset stay the same.
    editor->SetBounds(0, 0, 120, 300);
    editor->ReformatDocument();
    EXPECT_EQ(Data().GetCaretItemNo(), 0);
    EXPECT_EQ(Data().GetCaretOffset(), 30);
    EXPECT_GT(Data().CaretDrawItemNo, 0);
}

TEST_F(EditCaretTest, AnEmptyDocumentGetsItsItemAndCaret) {
    editor->FormatDocument();
    EXPECT_EQ(Data().GetCaretItemNo(), 0);
    // Formatting gives the empty document one item, so the caret has somewhere to stand.
    EXPECT_EQ(Data().GetItemCount(), 1);
    EXPECT_EQ(Data().GetCaretOffset(), 1);
}

TEST_F(EditCaretTest, CurrentTextStyleFollowsTheCaretUnlessProtected) {
    sheet.GetTextStyles().GetItem(1)->Protection.Include(rpprDoNotAutoSwitch);
    Data().AddText("plain", 0, 0);
    Data().AddText("kept", 1, -1);
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 2);
    EXPECT_EQ(editor->GetCurTextStyleNo(), 0);
    Data().SetCaretAtItem(1, 2);
    // The caret is inside "kept", which has style 1, yet style 0 stays current because style 1 is
    // excluded from automatic switching.
    EXPECT_EQ(editor->GetCurTextStyleNo(), 0);
    EXPECT_EQ(Data().LastSwitchableTextStyleNo, 0);
}

// A selection ending between two items of a line shows the caret at the
// end of the left one; made backwards, it selected the right one, whose
// style becomes current and whose link is highlighted.
TEST_F(EditCaretTest, ABackwardSelectionTakesTheStyleOfTheItemItSelected) {
    sheet.GetTextStyles().Add()->Jump = true;
    const int32_t link = sheet.GetTextStyles().Count() - 1;
    struct Case {
        const char* what;
        // Offset 5 is the end of "LINK", four steps from its start; offset 1 is the start of
        // "plain ", six steps from its end.
        int32_t itemNo, offset;
        Qt::Key key;
        int32_t presses, style;
        bool highlighted;
    };
    const Case cases[] = {
        {"backwards over the link", 1, 5, Qt::Key_Left, 4, link, true},
        {"forwards over the plain item", 0, 1, Qt::Key_Right, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->Clear();
        Data().AddText("plain ", 0, 0);
        Data().AddText("LINK", link, -1);
        editor->FormatDocument();
        Data().SetCaretAtItem(c.itemNo, c.offset);
        for (int32_t i = 0; i < c.presses; ++i)
            QTest::keyClick(editor->ClientWidget(), c.key, Qt::ShiftModifier);
        // Both cases must end at the same caret, after "plain ". Only then can the differing style
        // and highlight come from the selection's direction.
        ASSERT_EQ(Data().CaretDrawItemNo, 0);
        ASSERT_EQ(Data().GetCaretOffset(), 7);
        EXPECT_EQ(editor->GetCurTextStyleNo(), c.style);
        EXPECT_EQ((Data().State & rpstHoverActive) != 0, c.highlighted);
    }
}

TEST_F(EditCaretTest, TheControlDrawsItsCaretWhereTheInputMethodIsTold) {
    Data().AddText("caret here", 0, 0);
    editor->Widget()->show();
    editor->SetFocus();
    // Lets the show and focus events arrive before focus is tested below.
    QApplication::processEvents();
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 3);
    if (!editor->Focused()) GTEST_SKIP() << "no focus offscreen";
    EXPECT_TRUE(editor->CaretShown());
    const gui::TRect caret = editor->CaretRect();
    const gui::TPoint point = Data().GetCaretClientPoint();
    EXPECT_EQ(caret.Left, point.X);
    EXPECT_EQ(caret.Width(), 1);
    editor->CustomCaretInterval = 100;
    // The caret is moved after the interval is set, so the checks below see a caret placed in
    // custom mode.
    Data().SetCaretAtItem(0, 5);
    // An application's caret: no caret of the control, the rectangle kept.
    EXPECT_FALSE(editor->CaretShown());
    EXPECT_EQ(Data().CustomCaretRect.Left, Data().GetCaretClientPoint().X);
}

TEST_F(EditCaretTest, ScrollingDrawsTheCustomCaretOnlyAtItsNewPlace) {
    // Enough paragraphs to give the view something to scroll.
    for (int i = 0; i < 60; ++i)
        Data().AddText("line", 0, 0);
    std::vector<gui::TRect> drawn;
    editor->OnDrawCustomCaret = [&](TCustomRichPaneEdit&, gui::TCanvas&, const gui::TRect& R) {
        drawn.push_back(R);
    };
    editor->CustomCaretInterval = 1000;
    editor->Widget()->show();
    editor->SetFocus();
    QApplication::processEvents();
    editor->FormatDocument();
    Data().SetCaretAtItem(8, 2); // still in sight after the scroll
    if (!editor->Focused()) GTEST_SKIP() << "no focus offscreen";
    editor->Invalidate();
    // Forces a paint before the scroll, proving that the handler is called at all.
    editor->Update();
    ASSERT_FALSE(drawn.empty());
    const gui::TRect before = Data().CustomCaretRect;
    // Drops the earlier rectangles, so that only paints caused by the scroll are judged.
    drawn.clear();
    // No paint during the scroll draws the caret where it was; the window
    // shows it again where the scroll took it.
    editor->SetVScrollPos(editor->VScrollPos + 3, true);
    editor->Update();
    // If the scroll had not moved the caret, the comparison in the loop could not tell the old
    // place from the new.
    ASSERT_NE(Data().CustomCaretRect.Top, before.Top);
    ASSERT_FALSE(drawn.empty());
    for (const gui::TRect& r : drawn)
        EXPECT_EQ(r.Top, Data().CustomCaretRect.Top);
}

} // namespace
