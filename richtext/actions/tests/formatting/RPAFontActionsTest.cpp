// The font and text-style actions run on an editor: the styles they give
// the selected text, equal styles reused, protected styles kept, one undo
// step each, and the Checked state the tool buttons show.
#include "ActionTestSupport.h"

#include "platform/gui/FontDialog.h"
#include "richtext/actions/text/RPAFontActions.h"
#include "richtext/actions/text/RPAFontSizeActions.h"
#include "richtext/actions/text/RPAFontStyleActions.h"

#include <functional>
#include <memory>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Tests name text by item number and caret offset, both as Select takes them: Select(0, 1, 0, 7)
// runs from offset 1 to offset 7 of item 0, which is the six characters of "hello ". Items 0 and 2
// start in text style 0 and item 1 in style 1, and the expected numbers below depend on that.
class FontActions : public ActionTest {};

// Runs an action on item 0, then a new instance of it on item 2, and undoes both. The second run
// has to end on the style number the first one made.
TEST_F(FontActions, EachActionChangesTheSelectedStylesOnceAndReusesThem) {
    struct Case {
        const char* name;
        // A factory and not an instance, because a case runs the action twice and wants a fresh
        // object each time.
        std::function<std::unique_ptr<TrvAction>()> make;
        std::function<bool(const TFontInfo&)> applied;
    };
    // Both grow cases go from size 10 to 11 and both shrink cases from 10 to 9, so at this size
    // the plain and the one-point variants give the same result.
    const Case cases[] = {
        {"bold", [] { return std::make_unique<TrvActionFontBold>(); },
         [](const TFontInfo& s) { return s.Style.Contains(gui::fsBold); }},
        {"italic", [] { return std::make_unique<TrvActionFontItalic>(); },
         [](const TFontInfo& s) { return s.Style.Contains(gui::fsItalic); }},
        {"underline", [] { return std::make_unique<TrvActionFontUnderline>(); },
         [](const TFontInfo& s) { return s.Style.Contains(gui::fsUnderline); }},
        {"strike-out", [] { return std::make_unique<TrvActionFontStrikeout>(); },
         [](const TFontInfo& s) { return s.Style.Contains(gui::fsStrikeOut); }},
        {"all caps", [] { return std::make_unique<TrvActionFontAllCaps>(); },
         [](const TFontInfo& s) { return s.StyleEx.Contains(rpfsAllCaps); }},
        {"overline", [] { return std::make_unique<TrvActionFontOverline>(); },
         [](const TFontInfo& s) { return s.StyleEx.Contains(rpfsOverline); }},
        {"right to left", [] { return std::make_unique<TrvActionTextRTL>(); },
         [](const TFontInfo& s) { return s.BiDiMode == rpbdRightToLeft; }},
        {"grow", [] { return std::make_unique<TrvActionFontGrow>(); },
         [](const TFontInfo& s) { return s.Size == 11; }},
        {"shrink", [] { return std::make_unique<TrvActionFontShrink>(); },
         [](const TFontInfo& s) { return s.Size == 9; }},
        {"grow a point", [] { return std::make_unique<TrvActionFontGrowOnePoint>(); },
         [](const TFontInfo& s) { return s.Size == 11; }},
        {"shrink a point", [] { return std::make_unique<TrvActionFontShrinkOnePoint>(); },
         [](const TFontInfo& s) { return s.Size == 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Google Test has already called SetUp once for the test. Calling it again starts the case
        // from the fixture's initial document, so style numbers and counts do not carry over from
        // the case before.
        SetUp();
        const std::string before = Rpf(*editor);
        const int32_t styles = TextStyleCount();
        Select(0, 1, 0, 7); // "hello " of style 0
        auto action = c.make();
        EXPECT_EQ(Run(*action), 1) << "one undo step";
        EXPECT_TRUE(c.applied(TextStyle(0)));
        EXPECT_EQ(StyleOf(1), 1) << "outside the selection";
        EXPECT_EQ(StyleOf(2), 0);
        // The changed copy of style 0 matches no style of the sheet yet, so exactly one is added.
        EXPECT_EQ(TextStyleCount(), styles + 1);
        const int32_t made = StyleOf(0);

        // The same change on other text of style 0 reuses the new style.
        Select(2, 1, 2, 5);
        // A new action object holds nothing from the first run, so the match must come from
        // looking through the sheet's styles.
        EXPECT_EQ(Run(*c.make()), 1);
        EXPECT_EQ(StyleOf(2), made);
        EXPECT_EQ(TextStyleCount(), styles + 1) << "no duplicate style";

        // One undo for each of the two runs, the change to item 2 first and then the one to item
        // 0.
        editor->Undo();
        editor->Undo();
        EXPECT_EQ(Rpf(*editor), before);
    }
}

// Three runs over items 0 and 1: bold on, off, and on again. Each item keeps its own base style
// throughout, and after the first run no further styles are needed.
TEST_F(FontActions, ToggleRemovesWhatEverySelectedStyleHas) {
    TrvActionFontBold bold;
    Select(0, 1, 1, 6);
    Run(bold);
    const int32_t boldNormal = StyleOf(0), boldLarge = StyleOf(1);
    EXPECT_TRUE(TextStyle(0).Style.Contains(gui::fsBold));
    EXPECT_TRUE(TextStyle(1).Style.Contains(gui::fsBold));
    EXPECT_TRUE(bold.GetChecked() == false) << "checked as it was before the run";
    // Checked is worked out by Update and not by the change itself, so the new bold shows on the
    // button from here on.
    bold.Update(editor.get());
    EXPECT_TRUE(bold.GetChecked());
    // Counted after the bold variants exist, so the next run must find styles 0 and 1 again
    // without adding to the sheet.
    const int32_t styles = TextStyleCount();
    Run(bold);
    EXPECT_EQ(StyleOf(0), 0) << "back to the existing style, not a copy";
    EXPECT_EQ(StyleOf(1), 1);
    EXPECT_EQ(TextStyleCount(), styles);
    Select(0, 1, 1, 6);
    Run(bold);
    EXPECT_EQ(StyleOf(0), boldNormal);
    EXPECT_EQ(StyleOf(1), boldLarge);
}

// An underline of another type leaves the button unchecked, so a click turns the plain underline
// on where it would otherwise remove it.
TEST_F(FontActions, UnderlineCountsOnlyAPlainOne) {
    TFontInfo& dotted = *sheet.GetTextStyles().Add();
    dotted.Assign(*sheet.GetTextStyles().GetItem(0));
    dotted.Style.Include(gui::fsUnderline);
    dotted.UnderlineType = rputDotted;
    // Add appends, so the new style has the last number. The item is given it directly and not
    // through an editing operation, which is why the document is formatted again before it is
    // used.
    Data().GetItem(0)->StyleNo = sheet.GetTextStyles().Count() - 1;
    editor->FormatDocument();
    Select(0, 1, 0, 7);
    TrvActionFontUnderline underline;
    underline.SetControl(editor.get());
    underline.Update(editor.get());
    EXPECT_FALSE(underline.GetChecked());
    // The underline flag was set before the run already; what the run changes is the type, from
    // dotted to normal.
    Run(underline);
    EXPECT_TRUE(TextStyle(0).Style.Contains(gui::fsUnderline));
    EXPECT_EQ(TextStyle(0).UnderlineType, rputNormal);
}

// One selection covers an unprotected and a protected style: the first is converted, while the
// second keeps its number and does not stop the run.
TEST_F(FontActions, ProtectedStylesKeepTheirNumbers) {
    sheet.GetTextStyles().GetItem(1)->Protection.Include(rpprStyleProtect);
    Select(0, 1, 1, 6);
    TrvActionFontItalic italic;
    Run(italic);
    EXPECT_TRUE(TextStyle(0).Style.Contains(gui::fsItalic));
    EXPECT_EQ(StyleOf(1), 1);

    // A style that does not switch automatically is converted inside a
    // selection.
    sheet.GetTextStyles().GetItem(1)->Protection = {rpprDoNotAutoSwitch};
    Select(1, 1, 1, 6);
    Run(italic);
    EXPECT_NE(StyleOf(1), 1);
}

TEST_F(FontActions, ReadOnlyDocumentsChangeNothing) {
    editor->SetReadOnly(true);
    // Taken after the editor became read-only, so the comparison shows the effect of the action
    // alone.
    const std::string before = Rpf(*editor);
    Select(0, 1, 1, 6);
    TrvActionFontGrow grow;
    EXPECT_EQ(Run(grow), 0);
    EXPECT_EQ(Rpf(*editor), before);
}

TEST_F(FontActions, ExtendedFontAppliesOnlyItsValidMembers) {
    TrvActionFontEx fontEx;
    fontEx.SetControl(editor.get());
    // Gathering over text of two fonts leaves the name out.
    sheet.GetTextStyles().GetItem(2)->Unicode = false;
    Data().GetItem(2)->StyleNo = 2;
    // Spans an item of style 1 and one of style 2. They differ in name and size and agree on bold,
    // so of these three bold alone stays valid.
    Select(1, 1, 2, 5);
    fontEx.GatherSelection(*editor);
    EXPECT_FALSE(fontEx.Values.ValidProperties.Contains(rpfxFontName));
    EXPECT_FALSE(fontEx.Values.ValidProperties.Contains(rpfxSize));
    EXPECT_TRUE(fontEx.Values.ValidProperties.Contains(rpfxBold));

    fontEx.UserInterface = false;
    // Size is the one valid member. The name set below is not listed, so "Courier" must not reach
    // the text, which keeps "Liberation Sans".
    fontEx.Values.ValidProperties = TRPFontExProperties{rpfxSize};
    fontEx.Font.SetSize(24);
    fontEx.Font.SetName("Courier");
    Select(0, 1, 1, 6);
    EXPECT_EQ(Run(fontEx), 1);
    // Both styles became one: the two items of the paragraph joined.
    ASSERT_EQ(Data().GetItemCount(), 2);
    EXPECT_EQ(TextStyle(0).Size, 24);
    EXPECT_EQ(TextStyle(0).FontName, "Liberation Sans");
    // After the join the former item 2 has become item 1, still with the style 2 it was given
    // above.
    EXPECT_EQ(StyleOf(1), 2);
}

TEST_F(FontActions, FontDialogChoiceIsApplied) {
    // The handler takes the place of the dialog: it receives the font the dialog would open on,
    // changes it, and returns true to accept the choice.
    gui::SetFontDialogHandler([](gui::TFont& font) {
        EXPECT_EQ(font.GetName(), "Liberation Sans") << "opens on the caret's font";
        font.SetName("DejaVu Serif");
        font.SetSize(14);
        return true;
    });
    TrvActionFonts fonts;
    Select(0, 1, 0, 7);
    EXPECT_EQ(Run(fonts), 1);
    // The handler is set for the whole program, so it is removed before another test can meet it.
    gui::SetFontDialogHandler(nullptr);
    EXPECT_EQ(TextStyle(0).FontName, "DejaVu Serif");
    EXPECT_EQ(TextStyle(0).Size, 14);
}

} // namespace
