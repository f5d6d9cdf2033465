/*
 * Checks the pop-up colour picker: one first button for no colour or the automatic colour, then
 * the palette, then a button that opens the full colour dialog. Init builds the buttons and
 * presses the one that matches the current colour; arrow keys then move the pressed button and the
 * selected colour together. Only Enter, a click or an accepted dialog sets Chosen, so a caller has
 * to look at Chosen before using SelectedColor. Closing is reported once through OnClosed.
 * Placement is tested as plain arithmetic on rectangles, without a window.
 */
#include "richtext/actions/dialogs/RPColorPicker.h"

#include "../controls/ControlTestSupport.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Input.h"
#include "platform/gui/QtFont.h"
#include "platform/rtl/CodePage.h"
#include "richtext/actions/lang/RPALanguages.h"

#include <QColor>
#include <QFontMetrics>

using namespace richtext;
using namespace gui;

namespace {

class ColorPickerTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        picker.OnClosed = [this](TfrmColor&) { ++closed; };
    }
    // The colour dialog handler is global and may capture a test's locals, so it is removed before
    // the next test.
    void TearDown() override {
        SetColorDialogHandler(nullptr);
        ControlTest::TearDown();
    }
    // Gives the index of the pressed button, or -1 if there is none. It walks the whole list
    // instead of stopping at the first hit, so that a second pressed button is noticed.
    int32_t Pressed() const {
        int32_t found = -1;
        for (size_t i = 0; i < picker.Buttons().size(); ++i)
            if (picker.Buttons()[i].Down) {
                EXPECT_EQ(found, -1) << "one pressed button at most";
                found = static_cast<int32_t>(i);
            }
        return found;
    }

    TfrmColor picker;
    int closed = 0;
};

TEST_F(ColorPickerTest, TransparentFirstButtonAndEnter) {
    picker.Init(clNone, nullptr, clNone);
    // One first button and 40 palette colours. Button i therefore shows palette entry i - 1, a
    // shift that the other tests use as well.
    ASSERT_EQ(picker.Buttons().size(), 41u);
    EXPECT_EQ(picker.Buttons()[0].Caption, "Tr&ansparent");
    EXPECT_EQ(Pressed(), 0);
    EXPECT_EQ(picker.FocusedIndex(), 0);
    // Eight buttons of 18 in a row and 12 of margin make 156, the width used in the placement
    // test.
    EXPECT_EQ(picker.ClientWidth(), 8 * 18 + 12);
    EXPECT_EQ(picker.Buttons()[1].Tag, RPAColors()[0].Color);
    EXPECT_EQ(picker.Buttons()[40].Tag, RPAColors()[39].Color);
    picker.FormKeyDown(VK_RETURN);
    EXPECT_TRUE(picker.Chosen);
    EXPECT_EQ(picker.SelectedColor, clNone);
    EXPECT_EQ(closed, 1);

    TfrmColor automatic;
    automatic.AutoCaption = "Default";
    automatic.Init(clWindowText, nullptr, clRed);
    EXPECT_EQ(automatic.Buttons()[0].Caption, "Default");
    // An automatic colour is a real colour and gets a swatch, unlike the transparent button's
    // clNone.
    EXPECT_TRUE(automatic.Buttons()[0].HasSwatch);
    EXPECT_EQ(automatic.Buttons()[0].Tag, clWindowText);
    EXPECT_EQ(automatic.SelectedColor, clRed);
}

TEST_F(ColorPickerTest, ArrowKeysWrapThroughTheButtons) {
    // From the opening colour (outside the palette: nothing pressed), each
    // key leads to the focused index given.
    struct Case {
        int32_t from; // -1: nothing focused
        uint16_t key;
        int32_t to;
    };
    // The first button is a row of its own above five rows of eight. Up from 3 therefore lands in
    // the same column of the last row, 3 + 32 = 35, and down from 33 returns to 1. Inside the
    // palette a step up or down is 8, so 12 leads to 4 and 20. Without a focused button any arrow
    // goes to 0.
    const Case cases[] = {
        {-1, VK_LEFT, 0},  {-1, VK_RIGHT, 0}, {-1, VK_UP, 0}, {-1, VK_DOWN, 0},  {0, VK_LEFT, 40},
        {40, VK_RIGHT, 0}, {0, VK_UP, 40},    {1, VK_UP, 0},  {3, VK_UP, 35},    {0, VK_DOWN, 1},
        {33, VK_DOWN, 1},  {40, VK_DOWN, 0},  {12, VK_UP, 4}, {12, VK_DOWN, 20}, {5, VK_RIGHT, 6},
    };
    for (const Case& c : cases) {
        TfrmColor p;
        // The starting button is set through the opening colour: one outside the palette for none,
        // clNone for the first button, otherwise the palette entry of that index.
        const TColor start = c.from < 0    ? RGB(1, 2, 3)
                             : c.from == 0 ? clNone
                                           : RPAColors()[static_cast<size_t>(c.from - 1)].Color;
        p.Init(clNone, nullptr, start);
        EXPECT_EQ(p.FocusedIndex(), c.from);
        p.FormKeyDown(c.key);
        EXPECT_EQ(p.FocusedIndex(), c.to) << "from " << c.from << " key " << c.key;
        // The selected colour follows the focus at once, even though nothing has been chosen yet.
        EXPECT_EQ(p.SelectedColor, p.Buttons()[static_cast<size_t>(c.to)].Tag);
        EXPECT_TRUE(p.Buttons()[static_cast<size_t>(c.to)].Down);
        EXPECT_FALSE(p.Chosen) << "moving chooses nothing";
    }
}

TEST_F(ColorPickerTest, ClosingWithoutAChoice) {
    picker.Init(clWindowText, nullptr, clRed);
    picker.FormKeyDown(VK_ESCAPE);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(picker.Chosen);
    picker.FormKeyDown(VK_ESCAPE);
    EXPECT_EQ(closed, 1) << "told once";

    // A click outside: the desktop closes the pop-up window.
    TfrmColor other;
    int otherClosed = 0;
    other.OnClosed = [&](TfrmColor&) { ++otherClosed; };
    other.Init(clNone, nullptr, clNone);
    other.PopupBelow({10, 10, 40, 30});
    EXPECT_TRUE(other.Showing());
    // Closing the widget directly takes the same path as the desktop does, without a call to the
    // picker itself.
    other.Widget()->close();
    EXPECT_EQ(otherClosed, 1);
    EXPECT_FALSE(other.Chosen);
    EXPECT_FALSE(other.Showing());
}

TEST_F(ColorPickerTest, ClickAndMoreColors) {
    picker.Init(clNone, nullptr, clNone);
    TColor started = 0;
    bool confirm = false;
    // Stands in for the colour dialog. It changes the colour even when it reports a cancel, so the
    // picker must go by the returned flag and not by the colour.
    SetColorDialogHandler([&](TColor& c) {
        started = c;
        c = RGB(10, 20, 30);
        return confirm;
    });
    picker.MoreColorsClick();
    // TColor keeps red in the lowest byte, then green, then blue, so 0x0000FFFF is full red and
    // green: yellow.
    EXPECT_EQ(started, TColor(0x0000FFFF)) << "no colour starts the dialog on yellow";
    EXPECT_EQ(closed, 0) << "a cancelled dialog leaves the picker open";
    EXPECT_FALSE(picker.Chosen);
    confirm = true;
    picker.MoreColorsClick();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(picker.Chosen);
    EXPECT_EQ(picker.SelectedColor, RGB(10, 20, 30));

    TfrmColor clicked;
    clicked.Init(clNone, nullptr, clNone);
    clicked.ColorButtonClick(17);
    EXPECT_TRUE(clicked.Chosen);
    EXPECT_EQ(clicked.SelectedColor, RPAColors()[16].Color);
}

// "&Další barvy..." shows its D underlined, as a menu would, not an "&":
// the caption's ink is as wide as the text without the ampersand.
TEST_F(ColorPickerTest, CaptionsShowTheirAcceleratorNotAnAmpersand) {
    // The caption is fixed by Init, so the language can be switched back straight after it and the
    // Czech text stays.
    RPASelectLanguage("Czech");
    picker.Init(clWindowText, nullptr, clRed);
    RPASelectLanguage("English (US)");
    const TRPColorPickerButton& more = picker.MoreColorsButton();
    ASSERT_EQ(rtl::AnsiToUtf8(more.Caption), "&Další barvy...");
    const QImage image = Picture(picker);
    QRect ink;
    const TRect r = more.Bounds;
    // Collects the dark pixels inside the button into one rectangle. The outermost pixel on each
    // side is left out so that the border does not count as ink.
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 100) ink |= QRect(x, y, 1, 1);
    const QFontMetrics metrics(QtFontOf(picker.Font));
    const int plain = metrics.boundingRect(QString::fromUtf8("Další barvy...")).width();
    EXPECT_NEAR(ink.width(), plain, 3);
    // The drawn text must be clearly narrower than one with a visible ampersand; otherwise the
    // tolerance above could hide the mistake.
    EXPECT_LT(ink.width(), metrics.boundingRect(QString::fromUtf8("&Další barvy...")).width() - 3);
}

// The arguments are the button's rectangle, the picker's width and height, and the screen. In the
// second case 1022 + 160 passes 1080, so the top becomes 1000 - 160 = 840, and 1900 + 156 passes
// 1920, so the left edge becomes 1915 - 156 = 1759.
TEST_F(ColorPickerTest, PlacedOnTheScreenThatHoldsTheButton) {
    const TRect firstScreen{0, 0, 1920, 1080};
    const TRect secondScreen{1920, 0, 3200, 1024};
    // Room below: under the button.
    EXPECT_EQ(TfrmColor::PlaceBelow({100, 100, 123, 122}, 156, 160, firstScreen),
              (TPoint{100, 122}));
    // Past the bottom: above it; past the right edge: right-aligned with it.
    EXPECT_EQ(TfrmColor::PlaceBelow({1900, 1000, 1915, 1022}, 156, 160, firstScreen),
              (TPoint{1915 - 156, 1000 - 160}));
    // On a second screen the right edge is that screen's, and the picker
    // is kept on it instead of being clamped at 0.
    EXPECT_EQ(TfrmColor::PlaceBelow({3150, 100, 3190, 122}, 156, 160, secondScreen),
              (TPoint{3190 - 156, 122}));
    EXPECT_EQ(TfrmColor::PlaceBelow({1925, 10, 1940, 30}, 156, 160, secondScreen),
              (TPoint{1925, 30}));
    // This screen lies above the main one, so its coordinates are negative. Below the button -8 +
    // 160 would pass the bottom at 0, and the picker goes above it, to -190.
    const TRect raisedScreen{0, -1024, 1280, 0};
    EXPECT_EQ(TfrmColor::PlaceBelow({10, -30, 40, -8}, 156, 160, raisedScreen),
              (TPoint{10, -30 - 160}))
        << "negative places are kept";
    // At the cursor: moved back so that it ends at the edges.
    EXPECT_EQ(TfrmColor::PlaceAt({3190, 1000}, 156, 160, secondScreen),
              (TPoint{3200 - 156, 1024 - 160}));
}

TEST_F(ColorPickerTest, TheComboOpensThePicker) {
    TRPColorPickerPopup popup;
    int calls = 0;
    bool chosen = false;
    TColor color = clNone;
    popup.Popup({10, 10, 60, 30}, clWindowText, nullptr, clRed, "Default", [&](bool c, TColor v) {
        ++calls;
        chosen = c;
        color = v;
    });
    // Closing without a choice still calls back, exactly once, and hands over the colour that was
    // passed in, so the caller needs no copy of it.
    popup.Close();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(color, clRed);
}

} // namespace
