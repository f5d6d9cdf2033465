/*
 * Checks how font attributes are gathered from several text styles, passed through a dialog's
 * state and applied to a style. TakeFirst loads the first style, and each Intersect then takes out
 * of ValidProperties what a further style does not share. RPAFillFontDialog and RPAReadFontDialog
 * carry the values to the dialog's state and back, without a window. ApplyTo writes just the
 * members that are still valid, so everything depends on that set being right.
 */
#include "richtext/actions/styles/RPAFontExValues.h"

#include <gtest/gtest.h>

using namespace richtext;
using namespace gui;

namespace {

TFontInfo Bold(int32_t Size) {
    TFontInfo info;
    info.Size = Size;
    info.Style.Include(fsBold);
    return info;
}

TEST(FontExValues, GatheringKeepsWhatEveryStyleShares) {
    TRPAFontExValues values;
    values.ValidProperties = RPAllFontExProperties;
    TFontInfo first = Bold(10), second = Bold(12);
    second.FontName = "ARIAL";
    second.UnderlineType = rputDotted; // not underlined: the type is not compared
    values.TakeFirst(first);
    values.Intersect(second);
    EXPECT_TRUE(values.ValidProperties.Contains(rpfxFontName)) << "names compare without case";
    EXPECT_FALSE(values.ValidProperties.Contains(rpfxSize));
    EXPECT_TRUE(values.ValidProperties.Contains(rpfxBold));
    // Neither style is underlined, so the dotted type of the second makes no difference yet.
    EXPECT_TRUE(values.ValidProperties.Contains(rpfxUnderlineType));
    second.Style.Include(fsUnderline);
    // Now one style is underlined and the other is not: the underline differs, and its type goes
    // with it.
    values.Intersect(second);
    EXPECT_FALSE(values.ValidProperties.Contains(rpfxUnderline));
    EXPECT_FALSE(values.ValidProperties.Contains(rpfxUnderlineType));
}

TEST(FontExValues, UncheckingInTheDialogClearsTheBit) {
    // Over bold text the dialog shows Bold checked; the user unchecks it.
    TRPAFontExValues values;
    values.ValidProperties = RPAllFontExProperties;
    TFontInfo style = Bold(10);
    style.StyleEx.Include(rpfsAllCaps);
    values.TakeFirst(style);
    TRPAFontDialogValues dialog;
    RPAFillFontDialog(values, dialog);
    EXPECT_EQ(dialog.Bold, cbChecked);
    EXPECT_EQ(dialog.AllCaps, cbChecked);
    EXPECT_EQ(dialog.CharScale, 100);
    dialog.Bold = cbUnchecked;
    dialog.AllCaps = cbUnchecked;
    dialog.CharScale = 150;
    // An unchecked box is an answer of its own: the property stays valid with its bit cleared, so
    // ApplyTo removes the attribute. An indeterminate box would leave it alone.
    RPAReadFontDialog(dialog, values);
    values.ApplyTo(style);
    EXPECT_FALSE(style.Style.Contains(fsBold)) << "un-bolding removes bold";
    EXPECT_FALSE(style.StyleEx.Contains(rpfsAllCaps));
    EXPECT_EQ(style.CharScale, 150) << "the scale is taken";
    EXPECT_EQ(style.Size, 10);
}

TEST(FontExValues, GreyedAndEmptyControlsChangeNothing) {
    TRPAFontDialogValues dialog; // everything greyed, empty or indeterminate
    TRPAFontExValues values;
    RPAReadFontDialog(dialog, values);
    EXPECT_EQ(values.ValidProperties, TRPFontExProperties{});
    TFontInfo style = Bold(14), before = Bold(14);
    values.ApplyTo(style);
    EXPECT_TRUE(style.IsEqualStyle(before, false, true));

    // A size that is no number reads as 10; underline by type.
    dialog.SizeText = "x";
    // The index is the underline type plus one, and choosing a type also switches the underline
    // on.
    dialog.UnderlineIndex = rputDotted + 1;
    // The dialog holds the shift as an amount and a direction: 3 with ShiftUp false becomes -3.
    dialog.Shift = 3;
    dialog.ShiftIndeterminate = false;
    dialog.ShiftUp = false;
    dialog.Script = TRPAFontDialogValues::sSuper;
    RPAReadFontDialog(dialog, values);
    values.ApplyTo(style);
    EXPECT_EQ(style.Size, 10);
    EXPECT_TRUE(style.Style.Contains(fsUnderline));
    EXPECT_EQ(style.UnderlineType, rputDotted);
    EXPECT_EQ(style.VShift, -3);
    EXPECT_EQ(style.SubSuperScriptType, rpsssSuperScript);
}

TEST(FontExValues, OnlyTheValidMembersApply) {
    TRPAFontExValues values;
    // The font below gets a name as well, but without rpfxFontName in the set it must not reach
    // the style.
    values.ValidProperties = TRPFontExProperties{rpfxSize};
    values.Font.SetSize(20);
    values.Font.SetName("Courier New");
    TFontInfo style = Bold(10);
    values.ApplyTo(style);
    EXPECT_EQ(style.Size, 20);
    EXPECT_EQ(style.FontName, "Arial");
    EXPECT_TRUE(style.Style.Contains(fsBold));
}

} // namespace
