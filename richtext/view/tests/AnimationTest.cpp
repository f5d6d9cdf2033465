// Picture animation: which pictures get an animator, the frames shown in
// turn on the view's timer (read back from the painted widget), in the
// document and in table cells, and the timer's pace with pictures of
// different intervals.
#include "richtext/view/RPAnimation.h"
#include "richtext/view/tests/RichPaneTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/table/RPTableCell.h"
#include "richtext/table/RPTableItem.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTest>

namespace richtext::testing {
namespace {

// Width / 32 frames side by side, each of one colour.
std::unique_ptr<gui::TBitmap> Frames(std::initializer_list<gui::TColor> Colors) {
    auto bitmap = std::make_unique<gui::TBitmap>(32 * static_cast<int32_t>(Colors.size()), 32);
    int32_t x = 0;
    for (gui::TColor color : Colors) {
        bitmap->Canvas().Brush.Color = color;
        bitmap->Canvas().FillRect(gui::Bounds(x, 0, 32, 32));
        x += 32;
    }
    return bitmap;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane = ShowPane<TRichPane>(sheet, 200, 120);
        ASSERT_NE(pane, nullptr);
    }
    // A picture shown at 32 x 32 with an interval in hundredths of a second.
    TRPGraphicItemInfo& AddPicture(std::unique_ptr<gui::TBitmap> Bitmap, int32_t Interval,
                                   int32_t Size = 32) {
        auto item =
            TRPGraphicItemInfo::CreateWith(&pane->RPData(), std::move(Bitmap), rpvaBaseline);
        item->ImageWidth = Size;
        item->ImageHeight = Size;
        item->Interval = Interval;
        TRPGraphicItemInfo& picture = *item;
        pane->AddItem("", std::move(item));
        return picture;
    }
    // The colour painted in the middle of the first picture of Document
    // (the view's own or a cell's).
    QColor Shown(TCustomRPFormattedData& Document) {
        const TRPDrawLineInfo& d = *Document.DrawLines.GetItem(0);
        const QImage image = pane->Widget()->grab().toImage();
        int32_t x = 0, y = 0;
        Document.GetOrigin(x, y);
        const int32_t border = pane->Widget()->width() - pane->ClientWidth();
        return image.pixelColor(x + d.Left + 17 + border / 2, y + d.Top + 17 + border / 2);
    }
    bool WaitFor(Qt::GlobalColor Color) { return WaitFor(Color, pane->RPData()); }
    bool WaitFor(Qt::GlobalColor Color, TCustomRPFormattedData& Document) {
        return QTest::qWaitFor([&] { return Shown(Document) == QColor(Color); }, 5000);
    }
    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
};

TEST_F(AnimationTest, FramesAppearInTurnOnTheTimer) {
    TRPGraphicItemInfo& picture = AddPicture(Frames({gui::clRed, gui::clBlue}), 10);
    pane->FormatDocument();
    ASSERT_NE(picture.Animator, nullptr);
    EXPECT_EQ(picture.Animator->GetFrameCount(), 2);
    EXPECT_TRUE(WaitFor(Qt::red)); // frame 0 before the timer runs
    pane->StartAnimation();
    EXPECT_EQ(pane->GetAnimatorList()->TimerInterval, 100);
    EXPECT_TRUE(WaitFor(Qt::blue));
    EXPECT_TRUE(WaitFor(Qt::red));
    EXPECT_TRUE(WaitFor(Qt::blue));
    pane->StopAnimation();
    EXPECT_FALSE(pane->GetAnimatorList()->TimerRunning);
}

TEST_F(AnimationTest, PicturesInTableCellsAnimateInTheirCells) {
    auto table = TRPTableItemInfo::CreateWith(1, 2, &pane->RPData());
    TRPTableCellData& cell = *table->GetCell(0, 1);
    cell.Clear();
    auto item =
        TRPGraphicItemInfo::CreateWith(&cell, Frames({gui::clRed, gui::clBlue}), rpvaBaseline);
    item->ImageWidth = item->ImageHeight = 32;
    item->Interval = 10;
    TRPGraphicItemInfo& picture = *item;
    cell.AddItem({}, std::move(item));
    table->ParaNo = 0;
    pane->AddItem("", std::move(table));
    pane->FormatDocument();
    ASSERT_NE(picture.Animator, nullptr);
    EXPECT_EQ(picture.Animator->RPData, &cell);
    EXPECT_TRUE(WaitFor(Qt::red, cell));
    pane->StartAnimation();
    EXPECT_TRUE(WaitFor(Qt::blue, cell));
    EXPECT_TRUE(WaitFor(Qt::red, cell));
    // The table going away takes its pictures' animators with it.
    pane->ClearDocument();
    EXPECT_TRUE(pane->GetAnimatorList()->IsEmpty());
}

TEST_F(AnimationTest, OnlyMultiFramePicturesWithAnIntervalAnimate) {
    EXPECT_EQ(AddPicture(Frames({gui::clRed}), 10).Animator, nullptr);             // one frame
    EXPECT_EQ(AddPicture(Frames({gui::clRed, gui::clBlue}), 0).Animator, nullptr); // no interval
    // Shown at 16 x 16, the 64 x 32 bitmap is a grid of 4 x 2 frames.
    EXPECT_EQ(AddPicture(Frames({gui::clRed, gui::clBlue}), 10, 16).Animator->GetFrameCount(), 8);
    TRPGraphicItemInfo& animated = AddPicture(Frames({gui::clRed, gui::clBlue}), 10);
    ASSERT_NE(animated.Animator, nullptr);
    // Disabled: the animators go, and none comes back at the next update.
    pane->SetAnimationMode(rpaniDisabled);
    EXPECT_EQ(animated.Animator, nullptr);
    EXPECT_EQ(pane->GetAnimatorList(), nullptr);
    animated.UpdateAnimator(&pane->RPData());
    EXPECT_EQ(animated.Animator, nullptr);
}

TEST_F(AnimationTest, TimerFiresForTheNearestAnimator) {
    TRPGraphicItemInfo& fast = AddPicture(Frames({gui::clRed, gui::clBlue}), 5);
    TRPGraphicItemInfo& slow = AddPicture(Frames({gui::clRed, gui::clBlue}), 20);
    pane->FormatDocument();
    TRPAnimatorList& list = *pane->GetAnimatorList();
    EXPECT_EQ(list.NextDue, 50);
    std::vector<int32_t> slowFrames;
    for (int tick = 0; tick < 8; ++tick) {
        list.Tick([](TRPAnimator&) {});
        EXPECT_EQ(list.NextDue, 50);
        slowFrames.push_back(slow.Animator->FrameIndex);
    }
    EXPECT_EQ(slowFrames, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(fast.Animator->FrameIndex, 0); // eight changes of two frames
}

TEST_F(AnimationTest, RemovingTheLastPictureStopsTheTimer) {
    AddPicture(Frames({gui::clRed, gui::clBlue}), 10);
    pane->FormatDocument();
    pane->StartAnimation();
    ASSERT_TRUE(pane->GetAnimatorList()->TimerRunning);
    pane->ClearDocument();
    EXPECT_TRUE(pane->GetAnimatorList()->IsEmpty());
    EXPECT_FALSE(pane->GetAnimatorList()->TimerRunning);
}

} // namespace
} // namespace richtext::testing
