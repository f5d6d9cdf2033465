/*
 * Checks a group of radio buttons laid out in columns: which button an arrow key leads to, where
 * the buttons stand, how the selected index is clamped and reported, and how a single button
 * paints its selection. Items are added through the group's collection and each is reached as a
 * button under the same index. Columns and bounds are set before positions are read or mouse
 * clicks are sent, because both depend on the finished layout.
 */
#include "richtext/actions/controls/RPOfficeRadioGroup.h"

#include "ControlTestSupport.h"

#include <QTest>

using namespace richtext;
using namespace gui;

namespace {

class OfficeRadioTest : public ControlTest {
protected:
    void Fill(TRPOfficeRadioGroup& group, int count) {
        for (int i = 0; i < count; ++i)
            group.Items().Add().SetCaption("Item " + std::to_string(i));
    }
};

TEST_F(OfficeRadioTest, ArrowsMoveThroughTheColumnsWithWrap) {
    TRPOfficeRadioGroup group;
    group.SetColumns(2);
    Fill(group, 5);
    ASSERT_EQ(group.Rows(), 3);
    // Left and right walk the grid row by row, passing over the empty last cell. Right from 2
    // finds nothing beside it and wraps to 0; left from 0 wraps to the last row, where 2 is the
    // only button. Up and down follow the index, so up from 0 gives 4.
    const struct {
        int32_t From;
        uint16_t Key;
        int32_t To;
    } cases[] = {
        {1, VK_RIGHT, 4}, {2, VK_RIGHT, 0}, {0, VK_LEFT, 2}, {4, VK_LEFT, 1},
        {0, VK_UP, 4},    {4, VK_DOWN, 0},  {1, VK_DOWN, 2}, {3, VK_LEFT, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(group.NextButton(c.From, c.Key), c.To) << c.From << " key " << c.Key;

    group.Items()[4].SetEnabled(false);
    // Right from 1 meets the disabled 4 and goes on to the next row, whose first button is 2.
    EXPECT_EQ(group.NextButton(1, VK_RIGHT), 2) << "a disabled button is passed over";
    for (int i = 0; i < 5; ++i)
        group.Items()[i].SetEnabled(false);
    EXPECT_EQ(group.NextButton(0, VK_RIGHT), -1) << "no button can take the focus: the search ends";
}

TEST_F(OfficeRadioTest, LayoutGoesColumnByColumn) {
    TRPOfficeRadioGroup group;
    group.SetBounds(0, 0, 200, 200);
    group.SetColumns(2);
    Fill(group, 5);
    // Width 200, margin 10: columns of 90, buttons 80 wide, 15 from the left.
    EXPECT_EQ(group.Button(0).GetBoundsRect().Left, 15);
    EXPECT_EQ(group.Button(2).GetBoundsRect().Left, 15);
    // Three rows hold 0 to 2 in the first column, so 3 opens the second, one column further: 15 +
    // 90 = 105.
    EXPECT_EQ(group.Button(3).GetBoundsRect().Left, 105);
    EXPECT_EQ(group.Button(3).GetBoundsRect().Top, group.Button(0).GetBoundsRect().Top);
    EXPECT_EQ(group.Button(0).GetBoundsRect().Width(), 80);

    group.SetBounds(0, 0, 30, 20); // far too small: rows stay a pixel high
    for (int i = 0; i < group.ButtonCount(); ++i)
        EXPECT_GE(group.Button(i).GetBoundsRect().Height(), 1);
}

TEST_F(OfficeRadioTest, IndexAndColumnsAreClamped) {
    TRPOfficeRadioGroup group;
    Fill(group, 4);
    int clicks = 0;
    group.OnClick = [&](TCustomControl&) { ++clicks; };
    group.SetItemIndex(99);
    EXPECT_EQ(group.GetItemIndex(), 3);
    EXPECT_TRUE(group.Button(3).GetChecked());
    // A negative index means no selection and is stored as -1, whatever its size.
    group.SetItemIndex(-5);
    EXPECT_EQ(group.GetItemIndex(), -1);
    EXPECT_FALSE(group.Button(3).GetChecked());
    // Setting the index from code raises OnClick too, once for the selection and once for its
    // clearing.
    EXPECT_EQ(clicks, 2);
    group.SetColumns(0);
    EXPECT_EQ(group.GetColumns(), 1);
    group.SetColumns(40);
    EXPECT_EQ(group.GetColumns(), 16);
}

TEST_F(OfficeRadioTest, AClickOnAButtonSelectsItsItem) {
    TRPOfficeRadioGroup group;
    group.SetBounds(0, 0, 200, 200);
    group.SetColumns(2);
    Fill(group, 4);
    int clicks = 0;
    group.OnClick = [&](TCustomControl&) { ++clicks; };
    // The click is sent to the button's own widget, so the path from the button to the group's
    // index and its OnClick is run as for a user.
    QTest::mouseClick(group.Button(2).ClientWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(group.GetItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(group.Button(1).ClientWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(group.GetItemIndex(), 1);
    EXPECT_FALSE(group.Button(2).GetChecked());
}

TEST_F(OfficeRadioTest, PictureAreaAndSelectionFrame) {
    TRPOfficeRadioButton button;
    button.SetBounds(0, 0, 60, 150);
    button.Square = true;
    button.TextPosition = orbtpTop;
    // 120 high and 60 wide below the caption: a square of 60, (120 - 60) / 2
    // from the control's top edge.
    EXPECT_EQ(button.PictureArea(button.ClientRect()), (TRect{0, 30, 60, 90}));

    button.Square = false;
    button.TextPosition = orbtpBottom;
    button.SelColor = clRed;
    button.SetChecked(true);
    const QImage picture = Picture(button);
    // Not focused: the frame starts 4 pixels inside the picture area.
    EXPECT_EQ(PixelAt(picture, 4, 50), clRed);
    EXPECT_EQ(PixelAt(picture, 5, 50), clRed);
    // The frame covers columns 4 and 5 only. clWindow is a system colour, so it is resolved to RGB
    // before being compared with a pixel.
    EXPECT_EQ(PixelAt(picture, 6, 50), ColorToRGB(clWindow));
}

} // namespace
