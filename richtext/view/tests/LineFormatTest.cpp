// Line formatting: where text breaks, how items sit on lines, the passes of
// DoFormat (the one repetition when a scroll bar appears, appending), and
// line finishing: alignment, justification, line spacing, absolute
// vertical alignment and the visual order of right-to-left runs.
#include "richtext/view/tests/LayoutTestSupport.h"

#include "platform/gui/tests/GraphicTestControl.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A non-text item that fills a line of its own, of a fixed size.
class TWideLineItem : public TRPFullLineItemInfo {
public:
    // The negative style number marks this as a non-text item; text items carry the index of a
    // text style there.
    explicit TWideLineItem(int32_t AWidth) : width_(AWidth) { StyleNo = -70; }
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return 20; }

private:
    int32_t width_;
};

} // namespace

// Tests append items, call Format and compare the draw items it leaves. D(i) refers into the
// document's own list, so after another Format the tests fetch the draw items again instead of
// keeping old references.
class LineFormat : public LayoutTest {
protected:
    // One past the last pixel of the draw item, so it equals the Left of a draw item that follows
    // without a gap.
    int32_t Right(int32_t i) const { return D(i).Left + D(i).Width; }
    // The right edge the lines of a default document end at, for Width.
    int32_t LineRight(int32_t width) const { return width - doc->RightMargin; }
};

// ---- breaking text ----

TEST_F(LineFormat, AWordLongerThanTheLineIsCutWhereItStopsFitting) {
    Text("abcdefghijklmnopqrstuvwxyz");
    // The 12 extra pixels have to cover both side margins and still be too few for the letter "i",
    // or the first piece would not stop at eight letters.
    Format(TextWidth("abcdefgh") + 12);
    ASSERT_GT(Lines().size(), 2u);
    EXPECT_EQ(Shown(0), "abcdefgh");
    std::string joined;
    // A piece without characters would mean the cutting makes no progress. Joining the pieces
    // shows that no letter is lost or repeated at a cut.
    for (int32_t i = 0; i < Count(); ++i) {
        EXPECT_GE(D(i).CharCount, 1);
        EXPECT_LE(Right(i), LineRight(doc->ClientWidth));
        joined += Shown(i);
    }
    EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
}

// A word cut across lines keeps each letter with its combining accent, at
// any width, down to one letter and accent on a line.
TEST_F(LineFormat, ACutWordKeepsLettersWithTheirAccents) {
    // Twenty times three UTF-16 units: "a", "e" and the combining accent. That gives the 60 units
    // the CharCount values must add up to at each width.
    std::u16string word;
    for (int i = 0; i < 20; ++i)
        word += u"ae\u0301";
    UnicodeText(word);
    // Starts with a single pixel of room between the margins, where not even one letter fits, and
    // widens in steps of 3 so that the cuts fall at many different places in the word.
    for (int32_t width = doc->LeftMargin + doc->RightMargin + 1; width < 120; width += 3) {
        Format(width);
        int32_t chars = 0;
        for (int32_t i = 0; i < Count(); ++i) {
            const std::u16string shown = rtl::Utf8ToUtf16(Shown(i));
            // This has to stop the test, because front() and back() below are undefined on an
            // empty string.
            ASSERT_FALSE(shown.empty()) << "width " << width;
            EXPECT_NE(shown.front(), u'\u0301') << "width " << width << " draw item " << i;
            EXPECT_NE(shown.back(), u'e') << "width " << width << " draw item " << i;
            chars += D(i).CharCount;
        }
        EXPECT_EQ(chars, 60) << "width " << width;
    }
}

// Zero-width space, joiner and word joiner add nothing to a piece's width,
// whatever the font draws for them.
TEST_F(LineFormat, ZeroWidthCharactersTakeNoRoom) {
    UnicodeText(u"abcd");
    UnicodeText(u"ab\u200B\u200Dcd\u2060");
    UnicodeText(u"\u2060\u200B");
    Format(400);
    ASSERT_EQ(Count(), 3);
    // The zero-width characters still count as characters: four letters, the space and joiner in
    // the middle and the word joiner at the end make 7. Only their width is dropped, so offsets
    // into the text stay right.
    EXPECT_EQ(D(1).CharCount, 7);
    EXPECT_EQ(D(1).Width, D(0).Width);
    EXPECT_EQ(D(2).Width, 0);
}

TEST_F(LineFormat, TheSpaceAtABreakIsSwallowedNotCarried) {
    Text("first go");
    // The room is enough for "first " with its space, so the space disappears because it is
    // trimmed at the break and not because it fails to fit.
    Format(TextWidth("first ") + 10 + 1);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Shown(0), "first");
    EXPECT_EQ(Shown(1), "go");
    // Offsets count from 1 and include the swallowed space: "first " takes 1 to 6, so "go" starts
    // at 7 although no draw item shows character 6.
    EXPECT_EQ(D(1).TextOffset, 7);
    EXPECT_EQ(D(1).Left, doc->LeftMargin);
    // Without trimming the space stays on the first line.
    doc->Flags &= ~rpdfTrimSpaces;
    // The flag takes effect during formatting, so the same width is laid out again.
    Format(TextWidth("first ") + 10 + 1);
    EXPECT_EQ(Shown(0), "first ");
}

TEST_F(LineFormat, TextAfterAListMarkerNeverMovesToALineOfItsOwn) {
    Marker();
    Text("unbreakable", 0, -1);
    // The list level's text indent takes 30 pixels, and the margins come out of the remaining 20,
    // so the word cannot fit beside the marker. It has to be cut there instead of wrapping, which
    // would leave the marker alone on its line.
    Format(20 + 30);
    ASSERT_GE(Count(), 2);
    EXPECT_EQ(D(0).ItemNo, 0);
    EXPECT_EQ(D(1).ItemNo, 1);
    EXPECT_FALSE(D(1).LineStart);
    EXPECT_GE(D(1).CharCount, 1);
}

TEST_F(LineFormat, MaxLengthLimitsTheCharactersOfALine) {
    doc->MaxLength = 10;
    Text("aaaa bbbb cccc dddd eeee ffff");
    // The width is far more than the text needs, so the breaks can come from MaxLength alone. The
    // 29 characters at no more than 10 a line need at least three lines.
    Format(2000);
    for (const auto& line : Lines()) {
        int32_t chars = 0;
        for (int32_t i : line)
            chars += D(i).CharCount;
        EXPECT_LE(chars, 10);
    }
    EXPECT_GT(Lines().size(), 2u);
}

TEST_F(LineFormat, ABreakSpansTheWrapWidthWithBothSpacesAbove) {
    sheet.GetParaStyles().GetItem(0)->SpaceBefore = 3;
    const int32_t spaced = AddPara([](TParaInfo& p) { p.SpaceBefore = 7; });
    Text("above");
    const int32_t breakItem = Break(spaced);
    Text("below");
    Format(300);
    ASSERT_EQ(Count(), 3);
    const TRPDrawLineInfo& line = D(1);
    EXPECT_EQ(line.ItemNo, breakItem);
    EXPECT_EQ(line.Left, doc->LeftMargin);
    EXPECT_EQ(line.Width, doc->WrapWidth);
    EXPECT_EQ(line.Height, 2 * 5 + 1);
    // The gap above the break is 10 pixels: 3 from paragraph style 0 and 7 from the break's own
    // style. Below it there are just the 3 that the next paragraph asks for.
    EXPECT_EQ(line.Top, D(0).Top + D(0).Height + 3 + 7);
    EXPECT_EQ(D(2).Top, line.Top + line.Height + 3);
}

TEST_F(LineFormat, AFullLineItemWiderThanItsRoomStartsAtTheIndent) {
    const int32_t right = AddPara([](TParaInfo& p) {
        p.Alignment = rpaRight;
        p.LeftIndent = 20;
    });
    const int32_t centre = AddPara([](TParaInfo& p) {
        p.Alignment = rpaCenter;
        p.LeftIndent = 20;
    });
    // Keeps lines aligned within the client width. Otherwise an item of 500 pixels could widen the
    // layout itself, and there would be no overflow to test.
    doc->Options.Include(rpoClientTextWidth);
    Item(std::make_unique<TWideLineItem>(500), right);
    Item(std::make_unique<TWideLineItem>(500), centre);
    Item(std::make_unique<TWideLineItem>(100), right);
    Format(300);
    ASSERT_EQ(Count(), 3);
    // The free space is negative here, and aligning by it would put the item's start left of the
    // indent. Full-line items stop at the indent, unlike the inline picture in
    // AlignmentShiftsTheLineByItsFreeSpace.
    EXPECT_EQ(D(0).Left, doc->LeftMargin + 20);
    EXPECT_EQ(D(1).Left, doc->LeftMargin + 20);
    // One that fits is still aligned.
    EXPECT_EQ(Right(2), LineRight(300));
}

TEST_F(LineFormat, ALongItemInAWideLayoutIsFittedWithoutOverflow) {
    // The search's product of width and length passes 32 bits here.
    const int32_t width = 140000;
    Text(std::string(20000, 'W'));
    Format(width);
    ASSERT_GT(TextWidth("W") * 20000, width);
    int32_t chars = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        EXPECT_LE(Right(i), LineRight(width));
        chars += D(i).CharCount;
    }
    EXPECT_EQ(chars, 20000);
    // Two pieces are right for a "W" of 8 to 13 pixels: at 8 the text is 160000 wide and needs a
    // second line, at 13 it is 260000 and still fits on two.
    EXPECT_EQ(Count(), 2);
}

// ---- tabs and rectangles ----

TEST_F(LineFormat, ARightTabEndsTheTextAfterItAtTheStop) {
    const int32_t para = AddPara([](TParaInfo& p) {
        TRPTabInfo& tab = *p.Tabs.Add();
        tab.SetPosition(200);
        tab.Align = rptaRight;
    });
    Text("left", 0, para);
    Tab();
    Text("word", 0, -1);
    Format(400);
    ASSERT_EQ(Count(), 3);
    // The stop is measured from the left margin. The tab's width is not fixed: it becomes whatever
    // remains between "left" and the start of "word" once "word" is placed to end at 200.
    EXPECT_EQ(Right(2), doc->LeftMargin + 200);
    EXPECT_EQ(D(1).Left + D(1).Width, D(2).Left);
    // A stop beyond the line's end counts as the line's end.
    Format(150);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(Right(2), LineRight(150));
}

TEST_F(LineFormat, PicturesSitOnTheBaselineByTheirAlignment) {
    Text("text");
    const int32_t middle = Picture(10, 40, rpvaMiddle);
    Format(300);
    const TRPDrawLineInfo& text = D(0);
    const TRPDrawLineInfo& picture = D(1);
    ASSERT_EQ(picture.ItemNo, middle);
    const int32_t baseline = text.Top + doc->GetCanvas()->GetTextMetrics().tmAscent;
    const gui::TTextMetric tm = [&] {
        // Only the font metrics are read, so a surface of one pixel is enough. The style must be
        // applied first, since the metrics are those of the font selected in the canvas.
        gui::TBitmap surface(1, 1);
        sheet.ApplyTextStyle(surface.Canvas(), 0, false, 0, false, rpbdUnspecified);
        return surface.Canvas().GetTextMetrics();
    }();
    // Half the picture's 40 pixels: the picture's middle lies on the text's baseline.
    EXPECT_EQ(text.Top + tm.tmAscent - picture.Top, 20);
    (void)baseline;

    doc->Clear();
    Text("text");
    Picture(10, 40, rpvaAbsTop);
    Format(300);
    EXPECT_EQ(D(1).Top, D(0).Top);
}

// The picture's bottom is held to the text's bottom, so the part of it taller than the text needs
// room above. If the text were 16 high, the picture of 30 would move the line down by 14.
TEST_F(LineFormat, ATallPictureAlignedToTheBottomPushesItsLineDown) {
    Text("text");
    Picture(10, 30, rpvaAbsBottom);
    Text("next");
    Format(300);
    ASSERT_EQ(Count(), 3);
    const int32_t textHeight = D(0).Height;
    const int32_t down = 30 - textHeight;
    ASSERT_GT(down, 0);
    EXPECT_EQ(D(1).Top + D(1).Height, D(0).Top + D(0).Height);
    EXPECT_EQ(D(0).Top, doc->TopMargin + down);
    // What the line moved down is added below it.
    EXPECT_EQ(D(2).Top, D(0).Top + textHeight);
}

// ---- passes ----

TEST_F(LineFormat, AScrollBarThatAppearsMakesOneMorePassAtTheNarrowerWidth) {
    // The bar's room comes off WidthWithoutBar, whose default of 600 must match the width given to
    // Format. The first pass finds the text taller than 40 and the client shrinks to 584; the
    // second hands over its height, the width stays 584 and no third pass follows.
    doc->ScrollBarWidth = 16;
    doc->ClientHeight = 40;
    for (int i = 0; i < 8; ++i)
        Text("a line of some words " + std::to_string(i));
    Format(600);
    EXPECT_EQ(doc->ScrollRangeCalls, 2);
    EXPECT_EQ(doc->ClientWidth, 584);
    EXPECT_EQ(doc->LayoutWidth, 584 - doc->LeftMargin - doc->RightMargin);
}

// After a pass the embedded controls move to their draw items, less the
// scroll offsets; not while they are locked, not without a window to show
// them in, and not for printing.
TEST_F(LineFormat, EmbeddedControlsArePlacedAtTheirDrawItems) {
    gui::TGraphicTestControl window(600, 400);
    Text("before");
    auto item = std::make_unique<TRPControlItemInfo>();
    item->Control = std::make_unique<gui::TGraphicTestControl>(50, 20);
    item->Spacing = 2;
    // Taken before the item is moved into the document, because the local pointer is empty
    // afterwards. The control itself stays where it is.
    auto& control = static_cast<gui::TControl&>(*item->Control);
    control.SetVisible(false);
    const int32_t n = Item(std::move(item), -1);
    doc->ParentControl = &window;
    doc->HScrollOffset = 3;
    doc->VScrollOffset = 4;
    Format(400);
    ASSERT_EQ(Count(), 2);
    ASSERT_EQ(D(1).ItemNo, n);
    EXPECT_EQ(control.GetLeft(), D(1).Left - 3 + 2);
    // The vertical position is read from the control's Tag, which holds it after placement.
    EXPECT_EQ(control.Tag, D(1).Top - 4 + 2);
    EXPECT_TRUE(control.GetVisible());

    const auto placedAt = [&] { return std::make_pair(control.GetLeft(), control.Tag); };
    const auto before = placedAt();
    // Any placement from here on would move the control 3 pixels to the right, so an unchanged
    // position proves that none took place. The three obstacles are tested one at a time, each
    // lifted before the next is set.
    doc->HScrollOffset = 0;
    doc->State |= rpstControlsLocked;
    Format(400);
    EXPECT_EQ(placedAt(), before);
    doc->State &= ~rpstControlsLocked;
    doc->Flags |= rpdfNoControlPlacement;
    Format(400);
    EXPECT_EQ(placedAt(), before);
    doc->Flags &= ~rpdfNoControlPlacement;
    doc->ParentControl = nullptr;
    Format(400);
    EXPECT_EQ(placedAt(), before);
    doc->ParentControl = &window;
    Format(400);
    // With nothing in the way the control moves again, which shows that the obstacles were what
    // held it.
    EXPECT_EQ(control.GetLeft(), D(1).Left + 2);
}

TEST_F(LineFormat, AppendingLaysOutOnlyTheNewItemsBelowTheOld) {
    const int32_t spaced = AddPara([](TParaInfo& p) { p.SpaceAfter = 6; });
    Text("first", 0, spaced);
    Format(300);
    // Comparing the pointer later shows that the old draw item was kept, not built anew with equal
    // values.
    const TRPDrawLineInfo* old = doc->DrawLines.GetItem(0);
    const int32_t oldHeight = doc->LayoutHeight;
    Text("second", 0, spaced);
    doc->Options.Include(rpoScrollToEnd);
    // Lower than the text, so that there is something to scroll and rpoScrollToEnd has an effect.
    doc->ClientHeight = 10;
    doc->DoFormat(false, false, false, 0, nullptr, true, false, false);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(doc->DrawLines.GetItem(0), old);
    EXPECT_EQ(D(1).Top, D(0).Top + D(0).Height + 6);
    EXPECT_EQ(doc->LayoutHeight, oldHeight + D(1).Height + 6);
    EXPECT_EQ(doc->VScrollOffset, doc->LayoutHeight - doc->ClientHeight);
}

// An appending pass lays out just the new items, so the widest line so far has to be carried over
// from the layout. Starting from zero would shrink the scroll range and put the 900-pixel picture
// out of reach.
TEST_F(LineFormat, AppendingKeepsTheWidthOfEarlierWideLines) {
    Picture(900, 10, rpvaBaseline, 0);
    Format(300);
    const int32_t wide = doc->LayoutWidth;
    ASSERT_GE(wide, 900);
    Text("appended");
    doc->DoFormat(false, false, false, 0, nullptr, true, false, false);
    EXPECT_EQ(doc->LayoutWidth, wide);
    EXPECT_EQ(doc->HScrollRange, doc->LeftMargin + wide + doc->RightMargin);
}

// ---- finishing lines ----

TEST_F(LineFormat, AlignmentShiftsTheLineByItsFreeSpace) {
    const int32_t centre = AddPara([](TParaInfo& p) { p.Alignment = rpaCenter; });
    const int32_t right = AddPara([](TParaInfo& p) { p.Alignment = rpaRight; });
    Text("centred", 0, centre);
    Text("right", 0, right);
    doc->Options.Include(rpoClientTextWidth);
    Picture(500, 10, rpvaBaseline, right);
    Format(300);
    const int32_t room = 300 - doc->LeftMargin - doc->RightMargin;
    EXPECT_EQ(D(0).Left, doc->LeftMargin + (room - D(0).Width) / 2);
    EXPECT_EQ(Right(1), LineRight(300));
    // Wider than the line: moved to the left of the margin.
    EXPECT_EQ(D(2).Left, doc->LeftMargin + room - 500);
}

TEST_F(LineFormat, JustifiedLinesEndAtTheRightEdgeButTheLast) {
    const int32_t justify = AddPara([](TParaInfo& p) { p.Alignment = rpaJustify; });
    Text("the quick brown fox jumps over the lazy dog and runs far away", 0, justify);
    Format(150);
    const auto lines = Lines();
    ASSERT_GT(lines.size(), 2u);
    // Leaves out the paragraph's last line, which keeps its natural width and is checked
    // separately below.
    for (size_t l = 0; l + 1 < lines.size(); ++l)
        EXPECT_EQ(Right(lines[l].back()), LineRight(150)) << l;
    EXPECT_LT(Right(lines.back().back()), LineRight(150));
    int32_t extra = 0;
    for (int32_t i : lines[0])
        extra += D(i).JustifyExtra;
    EXPECT_GT(extra, 0);
    // With a direction the paragraph is left-aligned instead.
    sheet.GetParaStyles().GetItem(justify)->BiDiMode = rpbdLeftToRight;
    Format(150);
    EXPECT_LT(Right(Lines()[0].back()), LineRight(150));
}

// Widening a gap before the tab would move text against the stop, so the extra space goes to the
// gaps behind it.
TEST_F(LineFormat, JustificationOnlyWidensGapsAfterTheLastTab) {
    const int32_t justify = AddPara([](TParaInfo& p) { p.Alignment = rpaJustify; });
    Text("a b", 0, justify);
    Tab();
    Text("c d e f g h i j k l m n o p q r s t u v w x y z", 0, -1);
    Format(200);
    ASSERT_GE(Count(), 4);
    EXPECT_EQ(D(0).JustifyExtra + D(1).JustifyExtra, 0);
    // Justified text is split at its word gaps: "a b" makes draw items 0 and 1, and the tab is
    // draw item 2 though it is item 1 of the document.
    EXPECT_EQ(doc->GetItemStyle(D(2).ItemNo), rpsTab);
    int32_t extra = 0;
    const auto lines = Lines();
    for (int32_t i : lines[0])
        extra += D(i).JustifyExtra;
    EXPECT_GT(extra, 0);
}

TEST_F(LineFormat, LineSpacingAddsBelowTheLine) {
    struct Case {
        TRPLineSpacingType type;
        int32_t spacing;
        int32_t expectedHalves; // of the text height, or pixels for space-between
    };
    // 150 percent adds half the line's height, for instance 8 pixels to a line of 16. A percentage
    // under 100 does not pull lines together: 40 adds 0 and not a negative space.
    const Case cases[] = {{rplsPercent, 150, 1}, {rplsPercent, 40, 0}, {rplsSpaceBetween, 0, 0}};
    for (const Case& c : cases) {
        doc->Clear();
        // Starting the styles afresh gives the added style number 1 in every round, which the code
        // after the loop relies on.
        sheet.GetParaStyles().Clear();
        sheet.GetParaStyles().Add();
        const int32_t para = AddPara([&](TParaInfo& p) {
            p.LineSpacingType = c.type;
            p.LineSpacing = c.spacing;
        });
        Text("one", 0, para);
        Text("two", 0, para);
        Format(300);
        const int32_t expected = c.expectedHalves * D(0).Height / 2;
        EXPECT_EQ(D(0).ExtraSpaceBelow, expected) << c.spacing;
        EXPECT_EQ(D(1).Top, D(0).Top + D(0).Height + expected) << c.spacing;
    }
    // A spacing of any size a file may give ends at the layout's extent.
    sheet.GetParaStyles().GetItem(1)->LineSpacingType = rplsPercent;
    sheet.GetParaStyles().GetItem(1)->LineSpacing = INT32_MAX;
    Format(300);
    EXPECT_EQ(D(0).ExtraSpaceBelow, gui::kMaxExtent);
    EXPECT_GE(D(1).Top, gui::kMaxExtent);
    // The plain sum of the first line's top, its height and the capped space would reach this
    // bound or pass it, so the position is capped as well as the space.
    EXPECT_LT(D(1).Top, gui::kMaxExtent + D(0).Height);
}

// Draw items keep the order of the text and only their Left changes: the second Hebrew run stands
// directly after "abc " and the first one to its right. On such a line the neighbour by index need
// not be the neighbour on screen.
TEST_F(LineFormat, RightToLeftRunsOfALeftToRightLineShowReversed) {
    const int32_t para = AddPara([](TParaInfo& p) { p.BiDiMode = rpbdLeftToRight; });
    UnicodeText(u"abc ", para);
    doc->AppendUnicodeTextWithTag(u"\u05D0\u05D1", 2, -1, {});
    doc->AppendUnicodeTextWithTag(u"\u05D2\u05D3", 2, -1, {});
    Format(400);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(D(0).Left, doc->LeftMargin);
    EXPECT_EQ(D(2).Left, Right(0));
    EXPECT_EQ(D(1).Left, Right(2));
}

TEST_F(LineFormat, ChangingADrawItemsWidthRealignsItsLine) {
    struct Case {
        TRPAlignment alignment;
        std::vector<int32_t> shifts; // of the three draw items' Left
    };
    // Widening the middle draw item by 6 moves what follows it to the right, also on a centred
    // line, which is not centred again. On a right-aligned line the first two move left instead,
    // so the right edge stays.
    const Case cases[] = {{rpaLeft, {0, 0, 6}}, {rpaCenter, {0, 0, 6}}, {rpaRight, {-6, -6, 0}}};
    for (const Case& c : cases) {
        doc->Clear();
        const int32_t para = AddPara([&](TParaInfo& p) { p.Alignment = c.alignment; });
        Text("one", 0, para);
        Text("two", 1, -1);
        Text("three", 0, -1);
        Format(400);
        ASSERT_EQ(Count(), 3);
        std::vector<int32_t> before;
        for (int32_t i = 0; i < 3; ++i)
            before.push_back(D(i).Left);
        doc->ChangeDrawItemWidth(1, D(1).Width + 6);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(D(i).Left - before[i], c.shifts[i]) << c.alignment << " " << i;
    }
    // Justified: the gaps give back what the wider draw item takes.
    doc->Clear();
    const int32_t justify = AddPara([](TParaInfo& p) { p.Alignment = rpaJustify; });
    Text("aa bb cc dd ee ff gg hh ii jj kk ll mm nn", 0, justify);
    Format(120);
    int32_t first = 0, last = 0;
    doc->GetLineDrawItems(0, first, last);
    // At least four draw items, so there are gaps between words from which the 4 pixels can be
    // taken.
    ASSERT_GT(last, first + 2);
    const int32_t right = Right(last);
    doc->ChangeDrawItemWidth(first, D(first).Width + 4);
    EXPECT_EQ(Right(last), right);
}

// Nothing is formatted here: the widths come from the items and their styles, not from draw items.
TEST_F(LineFormat, MinimalWidthsOfLines) {
    const int32_t wrapping = AddPara([](TParaInfo& p) {
        p.LeftIndent = 10;
        p.RightIndent = 5;
        p.FirstIndent = 7;
    });
    const int32_t noWrap = AddPara([](TParaInfo& p) {
        p.LeftIndent = 10;
        p.RightIndent = 5;
        p.Options.Include(rppaoNoWrap);
    });
    const int32_t words = Text("several words here", 0, wrapping);
    const int32_t whole = Text("never broken", 0, noWrap);
    const int32_t more = Text(" tail", 0, -1);
    Marker(0);
    const int32_t listed = Text("listed", 0, -1);
    // Text items are at least 20 pixels; a paragraph that does not wrap
    // needs all of its line.
    EXPECT_EQ(doc->GetItemMinWidth(words), 10 + 5 + 7 + 20);
    // Neither text may wrap, so both count in full, whichever item of the line is asked about.
    EXPECT_EQ(doc->GetItemMinWidth(whole), 10 + 5 + TextWidth("never broken") + TextWidth(" tail"));
    EXPECT_EQ(doc->GetRangeMinWidth(more, more), doc->GetItemMinWidth(whole));
    // A list paragraph: the level's indent, the marker before the text.
    const int32_t marker =
        doc->GetItem(listed - 1)->GetMinWidth(nullptr, doc->GetCanvas(), doc.get());
    EXPECT_EQ(doc->GetItemMinWidth(listed), 30 + 20 + marker);
    // A range needs the width of its most demanding line, here the one that does not wrap. A range
    // whose end lies before its start gives 0.
    EXPECT_EQ(doc->GetRangeMinWidth(words, listed), doc->GetItemMinWidth(whole));
    EXPECT_EQ(doc->GetRangeMinWidth(listed, words), 0);
}

TEST_F(LineFormat, ReformattingKeepsTheSelectionAndTheItemAtTheTop) {
    for (int i = 0; i < 30; ++i)
        Text("paragraph " + std::to_string(i) + " with a few words to wrap at narrow widths");
    Format(600);
    doc->ClientHeight = 100;
    // Four pixels into the item, so that the distance kept below is not trivially zero.
    doc->VScrollTo(D(doc->GetItem(12)->DrawItemIndex).Top + 4, false);
    doc->SetSelectionFromItems(20, 21, 3, 7);
    // The item kept in place is the one painting would start with.
    const int32_t kept = D(doc->FindDrawItemAtY(doc->VScrollOffset, rpfdLineMode)).ItemNo;
    const int32_t distance = doc->VScrollOffset - D(doc->GetItem(kept)->DrawItemIndex).Top;
    doc->ClientWidth = 200;
    doc->DoFormat(true, false, false, 0, nullptr, false, false, false);
    // Thirty paragraphs in more than thirty draw items means that some wrapped. The draw item
    // indexes have changed, so the selection and the top position can survive only by way of item
    // numbers and offsets.
    ASSERT_GT(Count(), 30);
    EXPECT_EQ(doc->VScrollOffset, D(doc->GetItem(kept)->DrawItemIndex).Top + distance);
    int32_t s = 0, e = 0, so = 0, eo = 0;
    // The bounds come back as item and offset in turn, whereas SetSelectionFromItems takes both
    // items first and then both offsets.
    doc->GetSelectionBounds(s, so, e, eo, false);
    EXPECT_EQ(std::vector<int32_t>({s, so, e, eo}), std::vector<int32_t>({20, 3, 21, 7}));
}
