/*
 * Checks the font name, size and script lists against the fonts installed on the machine, so the
 * Liberation and DejaVu families must be present. The size and script combos refill their lists in
 * SetFontName and then select the earlier choice again, which is why the tests make a choice first
 * and change the font afterwards.
 */
#include "richtext/actions/controls/RPFontCombos.h"

#include "ControlTestSupport.h"

#include <QTest>
#include <algorithm>
#include <set>

using namespace richtext;
using namespace gui;

namespace {

class FontCombosTest : public ControlTest {};

TEST_F(FontCombosTest, NamesAndSizesOfInstalledFonts) {
    TRPFontComboBox names;
    const auto list = names.Items().Strings();
    EXPECT_NE(std::find(list.begin(), list.end(), "Liberation Serif"), list.end());

    TRPFontSizeComboBox sizes;
    int clicks = 0;
    // Attached before SetText, so the single click expected below also shows that setting the text
    // raises none.
    sizes.OnClick = [&](TComboBox&) { ++clicks; };
    sizes.SetText("14");
    sizes.SetFontName("Liberation Serif");
    EXPECT_EQ(sizes.Items().GetCount(), 16);
    EXPECT_EQ(sizes.Items().GetString(0), "8");
    EXPECT_EQ(sizes.Items().GetString(15), "72");
    EXPECT_EQ(sizes.GetItemIndex(), 5) << "the size typed before stays selected";
    EXPECT_EQ(clicks, 1) << "one click after the refill, none during it";
}

// A family several foundries make is one entry; a font that is not
// installed (Arial, say) is drawn in an outline font, so it has the
// standard sizes too.
TEST_F(FontCombosTest, EachFamilyOnceAndStandardSizesForAMissingFont) {
    TRPFontComboBox names;
    const auto list = names.Items().Strings();
    const std::set<std::string> unique(list.begin(), list.end());
    // The set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(unique.size(), list.size());
    // Qt adds the foundry in brackets when several share a family name.
    for (const std::string& name : list)
        EXPECT_EQ(name.find(" ["), std::string::npos) << name;

    TRPFontSizeComboBox sizes;
    for (const char* missing : {"Arial", "No Such Font At All"}) {
        SCOPED_TRACE(missing);
        sizes.SetText("10");
        sizes.SetFontName(missing);
        EXPECT_EQ(sizes.Items().GetCount(), 16);
        EXPECT_EQ(sizes.GetItemIndex(), 2);
    }
}

TEST_F(FontCombosTest, OnlyDigitsCanBeTypedAsASize) {
    TRPFontSizeComboBox sizes;
    sizes.SetText("");
    // The one beep counted in the end also shows that neither digit beeped.
    QTest::keyClicks(sizes.Widget(), "12");
    QTest::keyClick(sizes.Widget(), Qt::Key_Return);
    EXPECT_EQ(sizes.GetText(), "12");
    EXPECT_EQ(messages.Beeps, 1) << "the Enter beeps";
}

TEST_F(FontCombosTest, ScriptsSortedByNameWithTheDefaultLast) {
    TRPFontCharsetComboBox charsets;
    charsets.SetAddDefaultCharset(true);
    charsets.SetFontName("DejaVu Sans");
    const auto names = charsets.Items().Strings();
    // Fatal, because end() - 1 below needs a list that is not empty.
    ASSERT_GE(names.size(), 4u);
    // The last entry is left out: "(Default)" would sort ahead of the letters.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end() - 1));
    for (const char* script : {"Central European", "Cyrillic", "Greek", "Western"})
        EXPECT_NE(std::find(names.begin(), names.end(), script), names.end()) << script;
    EXPECT_EQ(names.back(), "(Default)");
    EXPECT_EQ(charsets.GetCharset(charsets.Items().GetCount() - 1), DEFAULT_CHARSET);
    EXPECT_EQ(charsets.GetCharset(charsets.IndexOfCharset(RUSSIAN_CHARSET)), RUSSIAN_CHARSET);

    charsets.SetItemIndex(charsets.IndexOfCharset(RUSSIAN_CHARSET));
    charsets.SetFontName("Liberation Sans");
    // Compared by charset, not by index, since the same script can stand at another place in
    // another font's list.
    EXPECT_EQ(charsets.GetCharset(charsets.GetItemIndex()), RUSSIAN_CHARSET)
        << "the chosen script stays chosen when the new font has it";
}

} // namespace
