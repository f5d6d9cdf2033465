/*
 * Drives TRPColorCombo without a real picker window. A factory set in SetUp makes the combo create
 * a FakePicker, which stores what Popup was given; the test then plays the user by calling the
 * stored Closed callback with a choice or a cancel. The rest checks the caption, its colour and
 * the lightness scale.
 */
#include "richtext/actions/controls/RPColorCombo.h"

#include "ControlTestSupport.h"
#include "platform/gui/ColorDialog.h"

#include <QTest>

using namespace richtext;
using namespace gui;

namespace {

// A picker that records how it was opened and is closed by the test.
struct FakePicker : TRPColorPickerWindow {
    // The members are static because the combo creates and owns its picker, leaving the test no
    // instance to ask. Open counts the live ones.
    static inline int Open = 0;
    static inline std::function<void(bool, TColor)> Closed;
    static inline TColor Started = clNone;
    static inline TColorDialog* Dialog = nullptr;
    FakePicker() { ++Open; }
    ~FakePicker() override { --Open; }
    void Popup(const TRect&, TColor, TColorDialog* dialog, TColor chosen, const std::string&,
               std::function<void(bool, TColor)> closed) override {
        Started = chosen;
        Dialog = dialog;
        Closed = std::move(closed);
    }
    void Close() override {}
};

class ColorComboTest : public ControlTest {
protected:
    void SetUp() override {
        // The base comes first, since it sets up the application that widgets need.
        ControlTest::SetUp();
        SetColorPickerFactory([] { return std::make_unique<FakePicker>(); });
    }
    void TearDown() override {
        SetColorPickerFactory(nullptr);
        // The callback belongs to a combo that is gone by now, so it must not reach the next test.
        FakePicker::Closed = nullptr;
        ControlTest::TearDown();
    }
};

TEST_F(ColorComboTest, CaptionsOfTheAutomaticColour) {
    TRPColorCombo combo;
    EXPECT_EQ(combo.ShownCaption(), "Transparent");
    EXPECT_EQ(combo.CaptionColor(), clWindowText);
    const QImage transparent = Picture(combo);
    EXPECT_EQ(PixelAt(transparent, 4, combo.ClientHeight() / 2 + 1), ColorToRGB(clWindow));

    combo.AutoColor = clWindowText;
    combo.SetChosenColor(clWindowText);
    EXPECT_EQ(combo.ShownCaption(), "Auto");
    EXPECT_EQ(combo.CaptionColor(), clWindow) << "white on black";

    combo.SetChosenColor(clRed);
    EXPECT_EQ(combo.ShownCaption(), "") << "a colour that is not automatic shows alone";
    combo.DefaultCaption = "Default";
    combo.SetChosenColor(clWindowText);
    EXPECT_EQ(combo.ShownCaption(), "Default");
    combo.SetIndeterminate(true);
    EXPECT_EQ(combo.ShownCaption(), "");
}

TEST_F(ColorComboTest, LightnessOnItsScale) {
    // The expected values equal (largest + smallest channel) * 240 / 510, rounded up: 0x202020
    // gives 64 * 240 / 510 = 30.1, so 31.
    const struct {
        TColor Color;
        int32_t Lightness;
    } cases[] = {{0x000000, 0}, {0xFFFFFF, 240}, {0x0000FF, 120}, {0x808080, 121}, {0x202020, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorLightness(c.Color), c.Lightness) << c.Color;
}

TEST_F(ColorComboTest, ThePickerOpensClosesAndReportsItsColour) {
    TRPColorCombo combo;
    combo.SetChosenColor(clBlue);
    int changes = 0;
    combo.OnColorChange = [&](TRPColorCombo&) { ++changes; };

    QTest::keyClick(combo.ClientWidget(), Qt::Key_F4);
    // Fatal, because without an open picker Closed may be an empty function, and calling that
    // throws.
    ASSERT_TRUE(combo.PickerOpen());
    EXPECT_EQ(FakePicker::Started, clBlue);
    FakePicker::Closed(true, clRed);
    EXPECT_FALSE(combo.PickerOpen());
    EXPECT_EQ(combo.GetChosenColor(), clRed);
    EXPECT_EQ(changes, 1);

    QTest::mousePress(combo.ClientWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(combo.PickerOpen());
    // A colour other than the current one is passed, so a combo that ignored the false would be
    // caught.
    FakePicker::Closed(false, clGreen);
    EXPECT_EQ(combo.GetChosenColor(), clRed) << "closing without a choice changes nothing";
    EXPECT_EQ(changes, 1);

    QTest::keyClick(combo.ClientWidget(), Qt::Key_Down);
    ASSERT_TRUE(combo.PickerOpen());
    EXPECT_EQ(FakePicker::Dialog, nullptr) << "the picker's own full dialog";
    FakePicker::Closed(false, clGreen);
    // A combo given the program's colour dialog hands it to its picker.
    TColorDialog dialog;
    combo.ColorDialog = &dialog;
    combo.DropDown();
    EXPECT_EQ(FakePicker::Dialog, &dialog);
}

TEST_F(ColorComboTest, APickerLeftOpenGoesWithItsCombo) {
    {
        // The block destroys the combo before the count is read again.
        TRPColorCombo combo;
        combo.DropDown();
        EXPECT_EQ(FakePicker::Open, 1);
    }
    EXPECT_EQ(FakePicker::Open, 0);
}

} // namespace
