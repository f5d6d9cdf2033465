// The scroller and the view, driven offscreen: wheel, keys, scroll bars,
// resizing, child controls far outside the window, the drag-scroll timer,
// scroll units of very tall documents, vertical alignment, deferred events,
// painting failures, copying without anything to copy, RPF that loads
// and saves back byte for byte, RTF loaded with the view's options, and
// the view's own content operations against its document's.
#include "richtext/view/RichPane.h"
#include "RichPaneTestSupport.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/interchange/tests/RPDocumentDump.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A view that counts its scroll notices and answers a wheel setting.
class TestPane : public TRichPane {
public:
    int32_t WheelLines = 3;
    int32_t BeforeScrolls = 0;
    int32_t VScrolls = 0;
    int32_t GetWheelScrollLines() const override { return WheelLines; }
    // Only counts and does not call the base, whereas VScrolled counts and then passes the notice
    // on.
    void BeforeScroll() override { ++BeforeScrolls; }
    void VScrolled() override {
        ++VScrolls;
        TRichPane::VScrolled();
    }
    using TRichPane::Scroll;
    QWidget* Client() const { return ClientWidget(); }
};

// The pane comes from ShowPane and uses the fixture's sheet. Tests that need room to scroll call
// FillTo first; others set the layout height or the scroll range directly and so avoid building a
// large document.
class RichPaneTest : public GuiTest {
protected:
    void SetUp() override {
        pane = ShowPane<TestPane>(sheet, 300, 200);
        ASSERT_TRUE(pane);
    }
    // Lines of text until the document is Height pixels or more.
    void FillTo(int32_t Height) {
        // The height is known only after a layout, so lines go in by twenties with a format after
        // each batch. The result can therefore exceed Height by nearly a whole batch.
        while (true) {
            for (int i = 0; i < 20; ++i)
                pane->AddText("Line of text number " + std::to_string(pane->GetItemCount()), 0, 0);
            pane->FormatDocument();
            if (pane->GetDocumentHeight() >= Height) return;
        }
    }
    void Key(Qt::Key key) { QTest::keyClick(pane->Client(), key); }

    // Must stay ahead of the pane, so that the sheet outlives the view that uses it.
    TRPStyle sheet;
    std::unique_ptr<TestPane> pane;
};

TEST_F(RichPaneTest, DefaultsOfTheView) {
    TRichPane view;
    // The masks pin whole option sets, so a single default switched on or off shows up here.
    EXPECT_EQ(view.Options.Mask(), 326949u);
    EXPECT_EQ(view.RTFOptions.Mask(), 14u);
    EXPECT_EQ(view.RPFOptions.Mask(), 49219u);
    EXPECT_EQ(view.Flags, 3331);
    EXPECT_EQ(view.GetBorderStyle(), gui::bsSingle);
    EXPECT_EQ(view.VScrollStep, 10);
    EXPECT_EQ(view.WheelStep, 2);
    EXPECT_EQ(view.LeftMargin, 5);
    EXPECT_EQ(view.Delimiters.size(), 28u);
    EXPECT_EQ(view.NoteText, "?");
    EXPECT_EQ(view.GetColor(), gui::clWindow);
    // Zero and negative steps are refused and the old 10 stays. Pixel heights are divided by this
    // step to get positions, so it must remain positive.
    view.SetVScrollStep(0);
    view.SetVScrollStep(-3);
    EXPECT_EQ(view.VScrollStep, 10);
}

// Assistive tools read the view's text and select in it, but cannot write
// it; without text messages the view is a plain control to them.
TEST_F(RichPaneTest, AssistiveToolsReadAndSelectTheViewsText) {
    pane->AddText("ab", 0, 0);
    pane->AddText("cd", 0, 0);
    pane->FormatDocument();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(pane->Client());
    ASSERT_NE(access, nullptr);
    QAccessibleTextInterface* text = access->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(access->role(), QAccessible::StaticText);
    EXPECT_TRUE(access->state().readOnly);
    // The paragraph break counts as one character here: 2 + 1 + 2 = 5.
    EXPECT_EQ(text->characterCount(), 5);
    EXPECT_EQ(text->text(0, 5), "ab\rcd");
    EXPECT_EQ(text->cursorPosition(), 0) << "a view has no caret";
    text->setSelection(0, 1, 4);
    // Positions 1 to 4 cover "b", the break and "c". The view writes that single break as "\r\n",
    // so its text is one character longer than the range.
    EXPECT_EQ(pane->GetSelText(), "b\r\nc");
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
    access->setText(QAccessible::Value, "ignored");
    EXPECT_EQ(access->text(QAccessible::Value), "ab\rcd");
    // The interface obtained earlier is asked again, so the answer has to follow the flag at the
    // time of the call and not its state when the interface was created.
    pane->Flags = static_cast<uint16_t>(pane->Flags & ~rpdfAnswerTextMessages);
    EXPECT_EQ(access->textInterface(), nullptr);
}

TEST_F(RichPaneTest, WheelScrollsByTheStepAndTheSystemSetting) {
    FillTo(2000);
    // For ordinary settings the smaller of the system's lines and the view's step decides: 3 and 2
    // move 2, 1 and 2 move 1. A step of 0 scrolls nothing and leaves the event unaccepted. The -1
    // in moved is a marker for a page, worked out in the loop.
    struct Case {
        int32_t lines, step, moved;
        bool handled;
    } cases[] = {{3, 2, 2, true}, {1, 2, 1, true}, {3, 0, 0, false}, {-1, 2, -1, true}};
    for (const Case& c : cases) {
        // Back to the top, so that the position after the event is the distance moved.
        pane->SetVScrollPos(0, true);
        pane->WheelLines = c.lines;
        pane->WheelStep = c.step;
        // An angle delta of -120 is one notch downwards. The event is built by hand because its
        // accepted state is read after delivery.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->Client(), &wheel);
        // A page a notch (-1) moves by the client height in steps.
        const int32_t moved = c.moved >= 0 ? c.moved : pane->ClientHeight() / pane->VScrollStep;
        EXPECT_EQ(pane->VScrollPos, moved) << c.lines << " " << c.step;
        EXPECT_EQ(wheel.isAccepted(), c.handled);
    }
}

TEST_F(RichPaneTest, KeysAndScrollBarCodes) {
    FillTo(3000);
    // Positions count steps and not pixels, so a page is the client height divided by the step,
    // with the remainder dropped.
    const int32_t page = pane->ClientHeight() / pane->VScrollStep;
    Key(Qt::Key_PageDown);
    EXPECT_EQ(pane->VScrollPos, page);
    Key(Qt::Key_Down);
    EXPECT_EQ(pane->VScrollPos, page + 1);
    // Takes back the single line first, so that one page up ends exactly at 0.
    Key(Qt::Key_Up);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(pane->VScrollPos, 0);
    Key(Qt::Key_End);
    EXPECT_EQ(pane->VScrollPos, pane->GetVScrollMax());
    Key(Qt::Key_Home);
    EXPECT_EQ(pane->VScrollPos, 0);
    // The thumb is followed only with Tracking; its position is 32-bit.
    pane->Scroll(gui::sbVertical, gui::scTrack, 40);
    EXPECT_EQ(pane->VScrollPos, 40);
    pane->Tracking = false;
    pane->Scroll(gui::sbVertical, gui::scTrack, 60);
    EXPECT_EQ(pane->VScrollPos, 40);
    // The same 60 that was ignored as scTrack is taken as scPosition, so the final thumb position
    // counts even with Tracking off.
    pane->Scroll(gui::sbVertical, gui::scPosition, 60);
    EXPECT_EQ(pane->VScrollPos, 60);
}

TEST_F(RichPaneTest, HorizontalPagesLinesAndThumbsBeyond16Bits) {
    // The bare scroller: a page is the client width in pixels, a line the
    // step, and a thumb dragged beyond 32767 pixels goes where it points.
    struct Scroller : TRPScroller {
        using TRPScroller::Scroll;
    } scroller;
    scroller.SetBounds(0, 0, 300, 200);
    scroller.Widget()->show();
    // The first argument is the content width in pixels. 100000 leaves enough range for the thumb
    // position of 70000 used below.
    scroller.UpdateScrollBars(100000, 10, true, true);
    scroller.Scroll(gui::sbHorizontal, gui::scPageDown, 0);
    EXPECT_EQ(scroller.HScrollPos, scroller.ClientWidth());
    scroller.Scroll(gui::sbHorizontal, gui::scLineUp, 0);
    // The horizontal line step is VScrollStep too; the scroller uses that one step in both
    // directions.
    EXPECT_EQ(scroller.HScrollPos, scroller.ClientWidth() - scroller.VScrollStep);
    // 70000 fits neither a signed nor an unsigned 16-bit value; cut to 16 bits it would arrive as
    // 4464.
    scroller.Scroll(gui::sbHorizontal, gui::scTrack, 70000);
    EXPECT_EQ(scroller.HScrollPos, 70000);
    scroller.Scroll(gui::sbHorizontal, gui::scBottom, 0);
    // The last position shows the right edge of the content at the right edge of the client area,
    // so the range ends one client width early.
    EXPECT_EQ(scroller.HScrollPos, 100000 - scroller.ClientWidth());
}

TEST_F(RichPaneTest, ScrollingToTheSamePositionNotifiesNothing) {
    FillTo(1000);
    pane->SetVScrollPos(5, true);
    // Read after the real move to 5, so the second, equal request must leave both counts as they
    // are.
    const int32_t before = pane->BeforeScrolls, scrolled = pane->VScrolls;
    pane->SetVScrollPos(5, true);
    EXPECT_EQ(pane->BeforeScrolls, before);
    EXPECT_EQ(pane->VScrolls, scrolled);
}

TEST_F(RichPaneTest, ShortDocumentHidesTheBarAndClampsThePosition) {
    pane->AddText("short", 0, 0);
    pane->FormatDocument();
    EXPECT_FALSE(pane->ScrollBarVisible(gui::sbVertical));
    EXPECT_EQ(pane->VScrollPos, 0);
    pane->SetHScrollVisible(false);
    EXPECT_EQ(pane->GetScrollInfo(gui::sbHorizontal), (gui::TScrollInfo{0, 1, 2, 0}));
    // With the editor's setting the vertical bar stays, disabled.
    pane->VScrollDisableNoScroll = true;
    // Content this small fits the pane and leaves nothing to scroll, so the update has to choose
    // between hiding the bar and disabling it.
    pane->UpdateScrollBars(100, 2, true, true);
    EXPECT_TRUE(pane->ScrollBarVisible(gui::sbVertical));
    EXPECT_FALSE(pane->ScrollBarEnabled(gui::sbVertical));
}

TEST_F(RichPaneTest, ChildControlsKeepTheirTrueTopApart) {
    // Sets a large scroll range directly, without a document of that height.
    pane->UpdateScrollBars(300, 100000, true, true);
    gui::TButton child;
    child.Tag = 77; // the application's own
    child.SetParent(pane.get());
    pane->SetControlTop(child, 50000);
    // The control itself is placed no lower than 10000, while the pane remembers the true top of
    // 50000.
    EXPECT_EQ(child.GetTop(), 10000);
    pane->SetVScrollPos(4500, true); // a shift of -45000 pixels
    EXPECT_EQ(pane->GetControlTop(child), 5000);
    // 50000 less the shift of 45000 is 5000. That is below the limit, so the control's own top and
    // its true top agree again. Working from the limited 10000 would have given -35000.
    EXPECT_EQ(child.GetTop(), 5000);
    // The true top must not be kept in Tag, which belongs to the application.
    EXPECT_EQ(child.Tag, 77);
    // The button is a local and ends before the pane does, so it is taken out of the pane first.
    child.SetParent(nullptr);
}

TEST_F(RichPaneTest, FullRedrawRepaintsInsteadOfMovingPixels) {
    FillTo(1000);
    auto picture = std::make_unique<gui::TBitmap>(8, 8);
    pane->SetBackgroundBitmap(picture.get());
    pane->SetBackgroundStyle(bsTiled);
    // Fixed tiles stay in place while the text scrolls, so shifting the pixels already drawn would
    // drag the background along. Tiles that scroll with the text allow the shift, which is why the
    // flag goes off again below.
    EXPECT_TRUE(pane->FullRedraw);
    pane->SetBackgroundStyle(bsTiledAndScrolled);
    EXPECT_FALSE(pane->FullRedraw);
}

TEST_F(RichPaneTest, DragScrollTimer) {
    FillTo(3000);
    // Leaves 100 positions above, so that the ticks have room to scroll up.
    pane->SetVScrollPos(100, true);
    QTest::mousePress(pane->Client(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(pane->ScrollTimerActive);
    // dy is the scroll for each tick and grows with the distance above the view: 25 pixels give
    // -10 and 5 pixels give -1. Inside the view it is 0, while the button is still down.
    struct Case {
        int y, dy;
    } cases[] = {{-25, -10}, {-5, -1}, {50, 0}};
    for (const Case& c : cases) {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, c.y), QPointF(10, c.y), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->Client(), &move);
        EXPECT_EQ(pane->DragScrollDY, c.dy) << c.y;
    }
    // The last case left the speed at 0, so one more move above the view is needed to bring back
    // -10 before the ticks are watched.
    QMouseEvent above(QEvent::MouseMove, QPointF(10, -25), QPointF(10, -25), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->Client(), &above);
    // Each tick scrolls 10 positions (the mouse stays above the view).
    QCursor::setPos(pane->Client()->mapToGlobal(QPoint(10, -25)));
    const int32_t start = pane->VScrollPos;
    // Two ticks of 10 are enough, and the wait gives up after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->VScrollPos <= start - 20; }, 2000));
    // More ticks than two may have run by now, so only a whole number of steps of 10 is required,
    // not an exact position.
    EXPECT_EQ((start - pane->VScrollPos) % 10, 0);
    QTest::mouseRelease(pane->Client(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(pane->ScrollTimerActive);
}

TEST_F(RichPaneTest, ScrollUnitsKeepTheRangeWithin32000Positions) {
    pane->AddText("x", 0, 0);
    pane->FormatDocument();
    // Setting the layout height by hand spares building a document that tall. 400000 / 32000 is
    // 12.5, which rounds up to a step of 13; 12 would still give 33333 positions.
    pane->RPData().LayoutHeight = 400000;
    pane->RPData().AdjustVScrollUnits();
    EXPECT_EQ(pane->VScrollStep, 13);
    // At 10 pixels a step this is 30000 positions, within the limit, so the step returns from 13
    // to 10 and not to the 9.375 that the division would give.
    pane->RPData().LayoutHeight = 300000;
    pane->RPData().AdjustVScrollUnits();
    EXPECT_EQ(pane->VScrollStep, 10);
}

TEST_F(RichPaneTest, VerticalAlignmentOfAShortDocument) {
    // Adds what the frame takes from the height, so that the client area is 301 pixels high. The
    // odd number brings in the rounding: (301 - 100) / 2 is 100.
    pane->SetBounds(0, 0, 300, 301 + (pane->GetHeight() - pane->ClientHeight()));
    pane->AddText("x", 0, 0);
    pane->FormatDocument();
    pane->VAlign = tlCenter;
    pane->RPData().LayoutHeight = 100;
    EXPECT_EQ(pane->RPData().GetVAlignOffset(), (pane->ClientHeight() - 100) / 2);
    // A document taller than the view starts at the top. The centring formula alone would give a
    // negative offset and hide the first lines.
    pane->RPData().LayoutHeight = 1000;
    EXPECT_EQ(pane->RPData().GetVAlignOffset(), 0);
}

TEST_F(RichPaneTest, DeferredEventsRaiseAndFreeTheirRecords) {
    int32_t jumped = -1;
    pane->OnJump = [&](TCustomRichPane&, int32_t id) { jumped = id; };
    // A record of kind 1 raises OnJump with its Id.
    auto jump = std::make_unique<TRPMessageData>(1);
    jump->Id = 7;
    // The record's ownership moves into the queue with the call, so the test does not free it.
    gui::TCustomControl::PostEvent(*pane, RPDeferredEventMessage, std::move(jump));
    // A kind that raises no event here; it has to pass through delivery without disturbing the
    // jump posted before it.
    gui::TCustomControl::PostEvent(*pane, RPDeferredEventMessage,
                                   std::make_unique<TRPMessageData>(99));
    // Delivers the queue at once, without running an event loop.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(jumped, 7);
    // A view destroyed with a record still queued frees it (the sanitizer
    // reports a leak otherwise).
    TCustomRichPane* doomed = pane.get();
    gui::TCustomControl::PostEvent(*doomed, RPDeferredEventMessage,
                                   std::make_unique<TRPMessageData>(1));
    pane.reset();
    // Emptying the queue after the view is gone must not bring the record to the destroyed view.
    QCoreApplication::sendPostedEvents();
}

TEST_F(RichPaneTest, PaintingWithoutStyleAndAFailingPaint) {
    // This view never gets a style, so its paint has no fonts or colours of a sheet to work with.
    TRichPane bare;
    bare.Name = "RichPane1";
    bare.SetBounds(0, 0, 300, 100);
    bare.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bare.Widget()));
    bare.Refresh(); // the message, no crash

    std::vector<std::string> logged;
    rtl::LogErrorSink = [&](std::string_view m) { logged.emplace_back(m); };
    // Throws whenever text is drawn, so the failure comes from the middle of a paint.
    sheet.OnDrawStyleText = [](TRPStyle&, std::string_view, gui::TCanvas&, int32_t, int32_t,
                               int32_t, int32_t, int32_t, int32_t, TRPTextDrawStates,
                               bool&) { throw rtl::Exception("broken style"); };
    pane->AddText("text", 0, 0);
    pane->FormatDocument();
    // The grab paints at once into an image, so both the exception and the message drawn in its
    // place happen during this call.
    const QImage image = pane->Widget()->grab().toImage();
    // The sink is shared by the whole program and holds a reference to the local vector. It is
    // cleared before the ASSERT below, which could leave the test early.
    rtl::LogErrorSink = nullptr;
    sheet.OnDrawStyleText = nullptr;
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged[0].find("broken style"), std::string::npos);
    bool red = false;
    for (int y = 0; y < 20 && !red; ++y)
        for (int x = 0; x < 80 && !red; ++x) {
            const QColor c = image.pixelColor(x + 1, y + 1);
            // Smoothed letter edges mix with the background, so a range of reds is accepted
            // instead of one exact colour.
            red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(red) << "the red message at the top left";
}

TEST_F(RichPaneTest, CopyAnswersWhetherCopyingIsOn) {
    pane->AddText("some text", 0, 0);
    pane->FormatDocument();
    // Options on but no selection: nothing is written, yet copying is on.
    EXPECT_TRUE(pane->CopySelection());
    // Offsets count from 1 and the end lies before its character, so 1 to 5 selects the four
    // letters of "some".
    pane->SetSelectionBounds(0, 1, 0, 5);
    pane->Options = {};
    EXPECT_FALSE(pane->CopySelection()); // no format enabled and no OnCopy
    EXPECT_EQ(pane->GetSelText(), "some");
    EXPECT_EQ(pane->GetSelUnicodeText(), u"some");
}

TEST_F(RichPaneTest, RPFLoadsAndSavesBackByteForByte) {
    for (const char* name : {"align", "lists", "justify"}) {
        rtl::TFileStream file(std::string(RP_VIEW_TEST_DATA_DIR) + "/" + name + ".rpf",
                              rtl::fmOpenRead);
        // The pane is reused for the three files, so each load also has to replace the content of
        // the one before.
        ASSERT_TRUE(pane->LoadRPFFromStream(file)) << name;
        pane->FormatDocument();
        rtl::TMemoryStream first, second;
        ASSERT_TRUE(pane->SaveRPFToStream(first, false));
        // Writing left the position at the end of the stream; without the rewind the load would
        // find nothing to read.
        first.SetPosition(0);
        ASSERT_TRUE(pane->LoadRPFFromStream(first));
        ASSERT_TRUE(pane->SaveRPFToStream(second, false));
        // The two saves are compared with each other and not with the bytes of the file: whatever
        // the first save writes must survive a load and a second save unchanged.
        EXPECT_EQ(first.DataString(), second.DataString()) << name;
    }
    // A file that is not there: False, no exception.
    EXPECT_FALSE(pane->LoadRPF("/nonexistent/file.rpf"));
    EXPECT_FALSE(pane->LoadRTF("/nonexistent/file.rtf"));
    EXPECT_EQ(pane->GetRTFReadProperties().ErrorCode, 8); // could not be opened
    // A file another reader has open still loads; one being written not.
    const std::string lists = std::string(RP_VIEW_TEST_DATA_DIR) + "/lists.rpf";
    {
        rtl::TFileStream reader(lists, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        EXPECT_TRUE(pane->LoadRPF(lists));
    }
    // The reader above was closed at the end of its block, so this exclusive handle is the only
    // one open when LoadRPF tries the file.
    rtl::TFileStream writer(lists, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    EXPECT_FALSE(pane->LoadRPF(lists));
}

TEST_F(RichPaneTest, RTFLoadsThroughTheViewsOptions) {
    RPInstallRTFReader();
    // The setter copies every option, the six older views lost included.
    TRPRTFReaderProperties options;
    options.TextStyleMode = options.ParaStyleMode = rprsAddIfNeeded;
    // With this option the relative "page.htm" in the file is expected back with the folder of the
    // loaded file in front of it.
    options.BasePathLinks = true;
    options.ReadDocParameters = true;
    pane->SetRTFReadProperties(&options);
    EXPECT_TRUE(pane->GetRTFReadProperties().ReadDocParameters);
    const std::string file = TempPath("view", "load.rtf");
    {
        // The stream closes at the end of this block, so LoadRTF meets a complete file that is no
        // longer open for writing.
        rtl::TFileStream out(file, rtl::fmCreate);
        const std::string rtf =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before "
            "{\\field{\\*\\fldinst HYPERLINK \"page.htm\"}{\\fldrslt link}}\\par"
            "\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\\pard After\\par}";
        out.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
    }
    // Content that the load must remove; the dump below has no trace of it.
    pane->AddText("replaced", 0, 0);
    ASSERT_TRUE(pane->LoadRTF(file));
    // Keeps the trailing slash, since the link's address is expected to be the folder directly
    // followed by "page.htm".
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    // The link continues the paragraph of "Before ", each table cell holds a paragraph of its own,
    // and "After" starts a new one behind the table.
    EXPECT_EQ(Dump(pane->RPData()), "P 'Before '\n+ 'link' link:" + folder +
                                        "page.htm\nP table 1x2\n  cell 0,0\n    P 'a'\n"
                                        "  cell 0,1\n    P 'b'\nP 'After'\n");
    pane->FormatDocument();
    EXPECT_GT(pane->GetDocumentHeight(), 0);
    // Given none, the view goes back to the defaults.
    pane->SetRTFReadProperties(nullptr);
    EXPECT_FALSE(pane->GetRTFReadProperties().ReadDocParameters);
    std::remove(file.c_str());
}

// A view that writes the pictures of its HTML exports itself.
class TPictureWritingPane : public TRichPane {
public:
    std::vector<std::string> Written; // prefix and counter of each
    // Writes no file: it records the name it would have used and answers a fixed location, which
    // goes into the page. Raising the counter is this method's own task; with the prefix "img" the
    // first two names are "img0" and "img1".
    std::string SaveImageForHTML(int32_t, const std::string&, const gui::TGraphic&) override {
        Written.push_back(HTMLImagePrefix + std::to_string(HTMLImageCounter++));
        return "mine.png";
    }
};

// Printed pages that break before items 2 and 4.
class TTwoBreaks : public IRPPrintedPages {
public:
    int32_t GetPageCount() const override { return 3; }
    bool PageStartsInSplitCells(int32_t) override { return false; }
    void AssignSplitCellsPageBreak(int32_t, TCustomRPFormattedData&) override {}
    void GetSoftPageBreakInfo(int32_t PageNo, int32_t& ItemNo, int32_t& Offset,
                              int32_t& ExtraData) override {
        // Page 2 starts at item 2 and page 3 at item 4. Page 1 gives item 0, the start of the
        // document.
        ItemNo = 2 * (PageNo - 1);
        Offset = 1;
        ExtraData = -1;
    }
};

// Builds the same content twice, through the view's methods and directly on another view's
// document, and compares the results. Each step has to be done on both sides in the same order, or
// the dumps and the item-by-item answers no longer match.
TEST_F(RichPaneTest, ContentOperationsBuildWhatTheDocumentsOwnDo) {
    TRichPane other;
    other.SetStyle(&sheet);
    TCustomRPData& doc = other.RPData();
    const TRPTag tag{7, "seven"};
    pane->AppendTextWithTag("first", 1, 0, tag);
    doc.AppendTextWithTag("first", 1, 0, tag);
    // Its counterpart on the document is an append with paragraph number -1, which stays in the
    // last paragraph.
    pane->AppendTextToLastPara("\tgoes on", 0, {});
    doc.AppendTextWithTag("\tgoes on", 0, -1, {});
    // The e is written as \x65 because a plain e straight after \xe8 would be read as a further
    // digit of that escape.
    const std::string black = "\xe8\x65rn\xfd"; // "černý" in the one-byte code page
    pane->AppendAnsiTextWithTag(black, 2, 0, {});
    doc.AppendAnsiTextWithTag(black, 2, 0, {});
    pane->SetAppendParaMode(false);
    doc.SetAppendParaMode(false);
    pane->AddText("kept on the line", 0, 0);
    doc.AddText("kept on the line", 0, 0);
    // Restored on both sides before the link, so that the mode affects only the text in between.
    pane->SetAppendParaMode(true);
    doc.SetAppendParaMode(true);
    pane->AppendTextWithTag("link", 3, 0, {0, "http://example.com/"});
    doc.AppendTextWithTag("link", 3, 0, {0, "http://example.com/"});
    // The two calls order their arguments differently: the view takes the start flag last, the
    // document takes it third. Both ask for list 0, level 0 and a start from 3.
    EXPECT_EQ(pane->SetItemListInfo(4, 0, 0, 3, true), doc.SetItemListInfo(4, 0, true, 0, 3, 0));
    EXPECT_EQ(Dump(pane->RPData()), Dump(doc));
    // Nothing is laid out until the caller formats.
    EXPECT_EQ(pane->RPData().DrawLines.Count(), 0);

    for (int32_t i = 0; i < pane->GetItemCount(); ++i) {
        EXPECT_EQ(pane->StartsNewLine(i), doc.StartsNewLine(i)) << i;
        EXPECT_EQ(pane->IsParaStart(i), doc.IsParaStart(i)) << i;
        EXPECT_EQ(pane->GetItemAnsiText(i), doc.GetItemAnsiText(i)) << i;
        EXPECT_EQ(pane->GetRawItemText(i), doc.GetRawItemText(i)) << i;
        EXPECT_EQ(pane->GetItemTag(i), doc.GetItemTag(i)) << i;
        EXPECT_EQ(pane->GetItemEndOffset(i), doc.GetItemEndOffset(i)) << i;
        // GetItem and GetItemNo must undo each other, from index to item and back.
        EXPECT_EQ(pane->GetItemNo(pane->GetItem(i)), i);
    }
    int32_t listNo = -1, level = -1, startFrom = -1;
    bool useStart = false;
    // Asked about item 5, the view answers 4, the index that was given to SetItemListInfo,
    // together with the settings stored there.
    EXPECT_EQ(pane->GetItemListInfo(5, listNo, level, startFrom, useStart), 4);
    EXPECT_EQ(std::tuple(listNo, level, startFrom, useStart), std::tuple(0, 0, 3, true));

    // Links are found by their jump number once the document is laid out.
    pane->FormatDocument();
    // The link was appended last, and as the only one it has jump number 0. Number 1 therefore
    // finds nothing and gives -1 below.
    const int32_t linkNo = pane->GetItemCount() - 1;
    EXPECT_EQ(pane->GetLinkItemNo(0), linkNo);
    TCustomRPFormattedData* holder = nullptr;
    int32_t itemNo = -1;
    ASSERT_TRUE(pane->GetLinkLocation(0, holder, itemNo));
    EXPECT_EQ(holder, &pane->RPData());
    EXPECT_EQ(itemNo, linkNo);
    EXPECT_EQ(pane->GetLinkItemNo(1), -1);

    // Soft page breaks come from printed pages and go again.
    TTwoBreaks pages;
    pane->TakeSoftPageBreaks(pages);
    ASSERT_NE(pane->RPData().GetSoftPageBreaks(), nullptr);
    // Three pages have two breaks between them, as the first page begins with the document itself.
    EXPECT_EQ(pane->RPData().GetSoftPageBreaks()->Count(), 2);
    pane->ClearSoftPageBreaks();
    EXPECT_EQ(pane->RPData().GetSoftPageBreaks(), nullptr);

    // Unused styles go as the document's own removal takes them: a style
    // of the user's own that no item uses, not the standard ones.
    TRPStyle otherSheet;
    FillLayoutSheet(otherSheet);
    // Each view needs its own sheet from here on. Removal changes the sheet, so with a shared one
    // the first call would leave nothing for the second to remove.
    other.SetStyle(&otherSheet);
    for (TCustomRichPane* view : std::vector<TCustomRichPane*>{pane.get(), &other}) {
        TFontInfos& styles = view->GetStyle()->GetTextStyles();
        for (int i = 0; i < 2; ++i)
            styles.Add()->Standard = false;
        // The new item takes the second added style, number 5, and leaves number 4 unused.
        view->Clear();
        view->AddText("the second own style", styles.Count() - 1, 0);
    }
    pane->DeleteUnusedStyles(true, false, false);
    doc.DeleteUnusedStyles(true, false, false);
    // Of six styles only the unused number 4 goes. The one in use moves down from 5 to 4, and the
    // item's style number has to follow it.
    EXPECT_EQ(sheet.GetTextStyles().Count(), 5);
    EXPECT_EQ(otherSheet.GetTextStyles().Count(), 5);
    EXPECT_EQ(pane->GetItemStyle(0), 4);
    EXPECT_EQ(doc.GetItemStyle(0), 4);
}

TEST_F(RichPaneTest, HTMLPicturesAreWrittenThroughTheView) {
    RPInstallWriters();
    TPictureWritingPane writer;
    writer.SetStyle(&sheet);
    // The text is item 0, which makes the two pictures items 1 and 2; the direct save further down
    // asks for item 1.
    writer.AddText("before", 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto bitmap = std::make_unique<gui::TBitmap>(8, 8);
        writer.AddItem(
            "", TRPGraphicItemInfo::CreateWith(&writer.RPData(), std::move(bitmap), rpvaBaseline));
    }
    const std::string file = TempPath("view", "pictures.htm");
    ASSERT_TRUE(writer.SaveHTML(file, "Pictures", "img", {}));
    EXPECT_EQ(writer.Written, (std::vector<std::string>{"img0", "img1"}));
    std::ifstream page(file);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string html((std::istreambuf_iterator<char>(page)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("mine.png"), std::string::npos);
    ASSERT_TRUE(writer.SaveCSSHTML(file, "Pictures", "pic", "", "", "", {}));
    EXPECT_EQ(writer.Written.back(), "pic1"); // the counter starts again
    std::remove(file.c_str());

    // Without an export of the view the document writes its files itself.
    const std::string folder = TempPath("view", "pictures");
    // The direct save below is given this folder to write into, so it is made beforehand.
    std::filesystem::create_directories(folder);
    int32_t counter = 0;
    // The document raises the counter before using it, so a start at 0 gives "own1", unlike the
    // override above, which uses the number first.
    const std::string location = writer.RPData().SaveImage(
        0, folder, *writer.GetItem(1)->GetImage(), gui::clWhite, "own", counter, false);
    EXPECT_EQ(location, "own1.bmp");
    // Two exports of two pictures made four entries. The direct save adds none, which shows that
    // the override was not asked.
    EXPECT_EQ(writer.Written.size(), 4u);
    std::filesystem::remove_all(folder);
}

} // namespace
