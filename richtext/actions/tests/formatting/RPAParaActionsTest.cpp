// The paragraph actions run on an editor: the paragraph styles they give
// the selected paragraphs, equal styles reused, protected styles kept,
// one undo step each, and the Checked state of the toggles.
#include "ActionTestSupport.h"

#include "richtext/actions/para/RPAIndentActions.h"
#include "richtext/actions/para/RPAParaToggleActions.h"
#include "richtext/actions/para/RPAParagraphActions.h"

#include <functional>
#include <memory>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Items 0 and 1 form the first paragraph and item 2 the second, and both paragraphs start in
// paragraph style 0. The sheet also brings a justified style 2 and a centred style 3, which some
// tests expect to be found again.
class ParaActions : public ActionTest {};

// No text is selected: a caret inside a paragraph is enough for the action to restyle all of it.
// The run is repeated in the second paragraph and must end on the same style.
TEST_F(ParaActions, EachActionChangesTheSelectedParagraphsOnceAndReusesThem) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TrvAction>()> make;
        std::function<bool(const TParaInfo&)> applied;
        int32_t existing = -1; // an equal style the sheet has already
    };
    // Centre and justify name a style that the sheet has, so they add none; the others leave
    // existing at -1 and must add exactly one. The word wrap toggle adds the no-wrap option
    // because style 0 wraps, which makes its first run a switch off.
    const Case cases[] = {
        {"centre", [] { return std::make_unique<TrvActionAlignCenter>(); },
         [](const TParaInfo& p) { return p.Alignment == rpaCenter; }, 3},
        {"right", [] { return std::make_unique<TrvActionAlignRight>(); },
         [](const TParaInfo& p) { return p.Alignment == rpaRight; }},
        {"justify", [] { return std::make_unique<TrvActionAlignJustify>(); },
         [](const TParaInfo& p) { return p.Alignment == rpaJustify; }, 2},
        {"right to left", [] { return std::make_unique<TrvActionParaRTL>(); },
         [](const TParaInfo& p) {
             // Style 0 is aligned left, and turning the direction round carries that alignment
             // over to the right.
             return p.BiDiMode == rpbdRightToLeft && p.Alignment == rpaRight;
         }},
        {"no wrap", [] { return std::make_unique<TrvActionWordWrap>(); },
         [](const TParaInfo& p) { return p.Options.Contains(rppaoNoWrap); }},
        {"double spacing", [] { return std::make_unique<TrvActionLineSpacing200>(); },
         [](const TParaInfo& p) { return p.LineSpacing == 200; }},
        {"one and a half", [] { return std::make_unique<TrvActionLineSpacing150>(); },
         [](const TParaInfo& p) { return p.LineSpacing == 150; }},
        {"indent", [] { return std::make_unique<TrvActionIndentInc>(); },
         [](const TParaInfo& p) { return p.LeftIndent == 24; }},
        {"borders",
         [] {
             auto a = std::make_unique<TrvActionParaBorder>();
             // With the user interface off the run takes Values as they are set here, and only the
             // members named in ValidProperties are applied.
             a->UserInterface = false;
             a->Values.ValidProperties = {rpabBorderStyle};
             a->Values.Border.Style = rpbSingle;
             return a;
         },
         [](const TParaInfo& p) { return p.Border.Style == rpbSingle; }},
        {"paragraph",
         [] {
             auto a = std::make_unique<TrvActionParagraph>();
             a->UserInterface = false;
             a->Values.ValidProperties = {rpapSpaceAfter, rpapKeepWithNext};
             a->Values.SpaceAfter = 12;
             a->Values.KeepWithNext = true;
             return a;
         },
         [](const TParaInfo& p) {
             return p.SpaceAfter == 12 && p.Options.Contains(rppaoKeepWithNext);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string before = Rpf(*editor);
        const int32_t styles = ParaStyleCount();
        Data().SetCaretAtItem(0, 2);
        EXPECT_EQ(Run(*c.make()), 1) << "one undo step";
        EXPECT_TRUE(c.applied(ParaStyle(0)));
        // The caret stands in item 0, but item 1 belongs to the same paragraph and has to follow
        // it.
        EXPECT_EQ(ParaOf(1), ParaOf(0)) << "the whole paragraph";
        EXPECT_EQ(ParaOf(2), 0) << "the other paragraph";
        // For "centre", existing is 3 and the count stays as it was; for "right", existing is -1
        // and the count goes up by one.
        const int32_t added = c.existing < 0 ? 1 : 0;
        EXPECT_EQ(ParaStyleCount(), styles + added);
        if (c.existing >= 0) {
            EXPECT_EQ(ParaOf(0), c.existing) << "the existing equal style";
        }
        const int32_t made = ParaOf(0);

        // The caret moves to the second paragraph, still in style 0, so the same change must lead
        // to the style found or made above.
        Data().SetCaretAtItem(2, 1);
        EXPECT_EQ(Run(*c.make()), 1);
        EXPECT_EQ(ParaOf(2), made);
        EXPECT_EQ(ParaStyleCount(), styles + added) << "no duplicate style";

        editor->Undo();
        editor->Undo();
        EXPECT_EQ(Rpf(*editor), before);
    }
}

TEST_F(ParaActions, CheckedStates) {
    TrvActionAlignLeft left;
    TrvActionAlignCenter centre;
    TrvActionWordWrap wrap;
    TrvActionLineSpacing100 single;
    // The list type is spelled out because the four addresses have different pointer types, from
    // which a plain braced list could not deduce one.
    for (TrvAction* a : std::initializer_list<TrvAction*>{&left, &centre, &wrap, &single}) {
        a->SetControl(editor.get());
        a->Update(editor.get());
    }
    EXPECT_TRUE(left.GetChecked());
    EXPECT_FALSE(centre.GetChecked());
    // The style stores the opposite, rppaoNoWrap, so Checked here means that the option is absent.
    EXPECT_TRUE(wrap.GetChecked()) << "the paragraph wraps";
    EXPECT_TRUE(single.GetChecked());

    Run(wrap); // Checked: stops the wrapping
    EXPECT_TRUE(ParaStyle(0).Options.Contains(rppaoNoWrap));
    wrap.Update(editor.get());
    EXPECT_FALSE(wrap.GetChecked());
    // Not checked now, so this run takes the no-wrap option out again and must find style 0, not
    // add a copy of it.
    Run(wrap);
    EXPECT_EQ(ParaOf(0), 0) << "wrapping again: the first style";

    // A single spacing given as no space between lines is not 100 %.
    TParaInfo& between = *sheet.GetParaStyles().Add();
    between.LineSpacingType = rplsSpaceBetween;
    // The number equals that of single spacing, so it is the type alone that has to keep the
    // button unchecked.
    between.LineSpacing = 100;
    // Both items of the first paragraph get the new style, since a paragraph has one style for all
    // its items.
    Data().GetItem(0)->ParaNo = Data().GetItem(1)->ParaNo = ParaStyleCount() - 1;
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 1);
    // The paragraph style was set directly on the items, so the test itself announces the change
    // before it asks for the state.
    editor->DoCurParaStyleChanged();
    single.Update(editor.get());
    EXPECT_FALSE(single.GetChecked());
}

// The counterpart of the "right to left" case above: a centred paragraph changes its direction and
// keeps its alignment.
TEST_F(ParaActions, DirectionSwapsOnlyLeftAndRight) {
    Data().GetItem(0)->ParaNo = Data().GetItem(1)->ParaNo = 3; // centred
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 1);
    TrvActionParaRTL rtl;
    Run(rtl);
    EXPECT_EQ(ParaStyle(0).Alignment, rpaCenter);
    EXPECT_EQ(ParaStyle(0).BiDiMode, rpbdRightToLeft);
}

TEST_F(ParaActions, IndentStepsAndTheirLimits) {
    TrvActionIndentInc inc;
    EXPECT_EQ(inc.IndentMax, TrvActionIndentInc::DefaultIndentMax);
    EXPECT_EQ(inc.IndentMax, 200) << "constructor and published default agree";
    Data().SetCaretAtItem(0, 1);
    std::vector<int32_t> indents;
    for (int i = 0; i < 10; ++i) {
        // Also expected of the tenth run, which finds the indent at its limit: it still makes one
        // undo step.
        EXPECT_EQ(Run(inc), 1);
        indents.push_back(ParaStyle(0).LeftIndent);
    }
    // Steps of 24 up to the limit: the eighth gives 192, the ninth would give 216 and is cut to
    // 200, and the tenth stays there.
    EXPECT_EQ(indents, (std::vector<int32_t>{24, 48, 72, 96, 120, 144, 168, 192, 200, 200}));

    TrvActionIndentDec dec;
    Run(dec);
    // The step counts from the limited value, 200 - 24 = 176, and does not return to the 192 that
    // came before the limit.
    EXPECT_EQ(ParaStyle(0).LeftIndent, 176);

    // Right to left: the right indent moves.
    editor->SetBiDiMode(rpbdRightToLeft);
    // The second paragraph has not been touched yet, so both of its indents start at 0. The
    // direction comes from the editor, not from a change to the paragraph's own style.
    Data().SetCaretAtItem(2, 1);
    Run(inc);
    EXPECT_EQ(ParaStyle(2).RightIndent, 24);
    EXPECT_EQ(ParaStyle(2).LeftIndent, 0);
}

// The whole paragraph is in the protected style, so the run neither moves it to the existing
// centred style nor adds a style.
TEST_F(ParaActions, ProtectedParagraphStylesStay) {
    sheet.GetParaStyles().GetItem(0)->Options.Include(rppaoStyleProtect);
    const int32_t styles = ParaStyleCount();
    Data().SetCaretAtItem(0, 1);
    TrvActionAlignCenter centre;
    Run(centre);
    EXPECT_EQ(ParaOf(0), 0);
    EXPECT_EQ(ParaStyleCount(), styles);
}

TEST_F(ParaActions, ParagraphValuesGatheredOverTheSelection) {
    TParaInfo& indented = *sheet.GetParaStyles().Add();
    indented.LeftIndent = 30;
    Data().GetItem(2)->ParaNo = ParaStyleCount() - 1;
    editor->FormatDocument();
    Select(0, 1, 2, 5);
    TrvActionParagraph paragraph;
    paragraph.SetControl(editor.get());
    paragraph.GatherSelection(*editor);
    // The selected paragraphs have left indents of 0 and 30, so there is no common value; their
    // right indents agree.
    EXPECT_FALSE(paragraph.Values.ValidProperties.Contains(rpapLeftIndent));
    EXPECT_TRUE(paragraph.Values.ValidProperties.Contains(rpapRightIndent));
    // Applied with the left indent untouched, each keeps its own.
    paragraph.UserInterface = false;
    // The gathered ValidProperties stay as they are. Space before was equal in both paragraphs and
    // is therefore valid, so the 5 set here reaches both, each through a style of its own.
    paragraph.Values.SpaceBefore = 5;
    Run(paragraph);
    EXPECT_EQ(ParaStyle(0).LeftIndent, 0);
    EXPECT_EQ(ParaStyle(2).LeftIndent, 30);
    EXPECT_EQ(ParaStyle(0).SpaceBefore, 5);
    EXPECT_EQ(ParaStyle(2).SpaceBefore, 5);

    // With a number of spaces set for the tab key, gathering leaves the tab stops out of the valid
    // members.
    sheet.SpacesInTab = 4;
    paragraph.GatherSelection(*editor);
    EXPECT_FALSE(paragraph.Values.ValidProperties.Contains(rpapTabs));
}

} // namespace
