// The list actions on an editor: the toggles make their list style once
// and reuse it, numbering goes on with the list above or takes an unused
// one, each change is one undo step, and the gallery's choice (a style, a
// new list from a number, a customised style) reaches the paragraphs and
// the toggles.
#include "ListTestSupport.h"

#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/dialogs/RPParaListForm.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/list/RPAListActions.h"
#include "richtext/actions/list/RPAPageActions.h"
#include "richtext/table/RPTableItem.h"

#include <QCoreApplication>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Runs the list actions on short documents and reads each paragraph's list, level and marker back
// with Lists(). Where an action opens a dialog, a modal handler sets the controls as a user would
// and returns the result. New list styles are appended to the sheet, so tests note the count
// beforehand and use it as the number of the next style. Start replaces the text but leaves those
// styles in the sheet, which the reuse checks build on. Changes made in the gallery even outlive
// the dialog, so the test that customises a style resets it at the end.
class ListActions : public ListTest {};

TEST_F(ListActions, BulletsMakeTheirStyleOnceReuseItAndToggleOff) {
    Start({"one", "two", "three"}, 0, 0);
    TrvActionParaBullets bullets;
    const int32_t lists = ListCount();
    EXPECT_EQ(Run(bullets), 1);
    ASSERT_EQ(ListCount(), lists + 1);
    const TRPListInfo& made = *sheet.GetListStyles().GetItem(lists);
    EXPECT_EQ(made.StyleName, "2");
    // The levels are what identifies a style: a later run looks for one equal to the action's
    // ListLevels before it adds another.
    EXPECT_TRUE(made.Levels.IsEqual(bullets.ListLevels));
    EXPECT_EQ(made.Levels.GetItem(1)->GetFont().GetName(), "Courier New");
    EXPECT_EQ(made.Levels.GetItem(2)->LeftIndent, 24 + 96);

    CaretIn(1);
    EXPECT_EQ(Run(bullets), 1);
    EXPECT_EQ(ListCount(), lists + 1) << "the second use reuses the style";
    EXPECT_EQ(Lists()[1].ListNo, lists);

    // The toggle counts as checked only if every selected paragraph has its list, so the plain
    // third one is enough to clear it.
    SelectParas(0, 2);
    bullets.Update(editor.get());
    EXPECT_FALSE(bullets.GetChecked()) << "the third paragraph has no list";
    SelectParas(0, 1);
    bullets.Update(editor.get());
    EXPECT_TRUE(bullets.GetChecked());
    TrvActionParaNumbering numbering;
    numbering.SetControl(editor.get());
    numbering.Update(editor.get());
    EXPECT_FALSE(numbering.GetChecked()) << "another definition";
    // Paragraphs 0 and 1 are still selected and both have the bullets, so this run removes them.
    EXPECT_EQ(Run(bullets), 1);
    for (const ParaList& p : Lists())
        EXPECT_EQ(p.ListNo, -1);
}

TEST_F(ListActions, TheApplicationMayNameTheListStyle) {
    Start({"one", "two"}, 0, 0);
    const int32_t lists = ListCount();
    // The added style gets the number lists, which is what answer holds.
    TRPListInfo& own = *sheet.GetListStyles().Add();
    own.Levels.Add();
    int32_t answer = lists;
    RPAEvents().OnStyleNeeded = [&](TrvAction&, TRPStyle&, TCustomRPInfo& Info, int32_t& StyleNo) {
        // The same event serves other kinds of styles too, so the handler answers only when asked
        // for a list style.
        if (dynamic_cast<TRPListInfo*>(&Info)) StyleNo = answer;
    };
    TrvActionParaBullets bullets;
    Run(bullets);
    EXPECT_EQ(Lists()[0].ListNo, lists);
    // An answer past the list styles counts as none, whatever else the
    // sheet holds.
    ASSERT_GT(TextStyleCount(), lists + 2);
    answer = lists + 2;
    CaretIn(1);
    Run(bullets);
    // The sheet held lists + 1 list styles at this point, so the refused answer led to a new style
    // at the next free number.
    EXPECT_EQ(Lists()[1].ListNo, lists + 1);
    EXPECT_EQ(ListCount(), lists + 2);
    // The handler refers to a local variable and the events object is shared, so it must go before
    // the test ends.
    RPAEvents().OnStyleNeeded = nullptr;
}

TEST_F(ListActions, NumberingGoesOnWithTheListAboveOrTakesAnUnusedOne) {
    Start({"a", "b", "c", "d"}, 0, 0);
    TrvActionParaNumbering numbering;
    const int32_t lists = ListCount();
    Run(numbering);
    CaretIn(1);
    Run(numbering);
    std::vector<ParaList> got = Lists();
    EXPECT_EQ(got[0], (ParaList{lists, 0, "1."}));
    EXPECT_EQ(got[1], (ParaList{lists, 0, "2."})) << "continues the list above";

    CaretIn(3); // a plain paragraph lies between
    Run(numbering);
    got = Lists();
    // The list above is not adjacent, so numbering takes a second style of the same definition and
    // starts at 1 again instead of going on with "3.".
    EXPECT_EQ(got[3], (ParaList{lists + 1, 0, "1."}));
    EXPECT_EQ(sheet.GetListStyles().GetItem(lists + 1)->StyleName, "2");

    // A style of the definition that nothing uses is taken first.
    Start({"x", "y"}, 0, 0);
    const int32_t before = ListCount();
    Run(numbering);
    EXPECT_EQ(ListCount(), before);
    // Both numbered styles are free after Start, and the one with the lower number is taken.
    EXPECT_EQ(Lists()[0].ListNo, lists);
    EXPECT_EQ(Data().UndoList.Count(), 1);
    editor->Undo();
    EXPECT_EQ(Lists()[0].ListNo, -1);
}

TEST_F(ListActions, TheGalleryAppliesItsChoiceAndHandsItToTheToggles) {
    Start({"a", "b", "c"}, 0, 0);
    gui::TActionList actions;
    auto& list = actions.Add(std::make_unique<TrvActionParaList>());
    auto& bullets = actions.Add(std::make_unique<TrvActionParaBullets>());
    auto& other = actions.Add(std::make_unique<TrvActionParaBullets>());
    auto& numbering = actions.Add(std::make_unique<TrvActionParaNumbering>());
    // Only bullets and numbering are linked to the gallery action. The toggle called other is
    // reached merely by being in the same action list.
    list.SetBullets(&bullets);
    list.SetNumbering(&numbering);

    // Bulleted style 2: Symbol, Courier New, Wingdings.
    TRPListInfo chosen;
    AnswerDialogs<TfrmRPListGallery>([&](TfrmRPListGallery& g) {
        g.SetActivePage(0);
        g.rg1->SetItemIndex(2);
        TRPListInfo* style = nullptr;
        int32_t listNo = 0, start = 0;
        bool use = false;
        g.GetResult(style, listNo, use, start);
        // The style pointer comes from the dialog, so its content is copied while the dialog still
        // exists.
        chosen.Assign(*style);
        return gui::mrOk;
    });
    EXPECT_EQ(Run(list), 1);
    const int32_t applied = Lists()[0].ListNo;
    ASSERT_GE(applied, 0);
    EXPECT_TRUE(sheet.GetListStyles().GetItem(applied)->Levels.IsEqual(chosen.Levels));
    EXPECT_TRUE(bullets.ListLevels.IsEqual(chosen.Levels));
    EXPECT_TRUE(other.ListLevels.IsEqual(chosen.Levels)) << "every bullets toggle of the list";

    // Numbered style 7 as a new list from 5 on the second paragraph.
    CaretIn(1);
    AnswerDialogs<TfrmRPListGallery>([](TfrmRPListGallery& g) {
        g.SetActivePage(1);
        g.rg2->SetItemIndex(7);
        // The last entry of the box stands for a new list. The click handler is called by hand,
        // and the start value is set after it.
        g.cmbNumbering->SetItemIndex(g.cmbNumbering->Items().GetCount() - 1);
        g.cmbNumberingClick();
        g.seStartFrom->SetValue(5);
        return gui::mrOk;
    });
    Run(list);
    // Start value 5 put into the format "%0:s)" gives "5)".
    EXPECT_EQ(Lists()[1].Marker, "5)");
    EXPECT_EQ(numbering.ListLevels.GetItem(0)->FormatString, "%0:s)");

    // "None" takes the list away; Cancel changes nothing.
    AnswerDialogs<TfrmRPListGallery>([](TfrmRPListGallery& g) {
        // Item 0 is "None" on either page, so the handler works on whichever page the gallery
        // opened with.
        g.Group(g.ActivePage()).SetItemIndex(0);
        return gui::mrOk;
    });
    Run(list);
    EXPECT_EQ(Lists()[1].ListNo, -1);
    AnswerDialogs<TfrmRPListGallery>([](TfrmRPListGallery&) { return gui::mrCancel; });
    EXPECT_EQ(Run(list), 0);
}

TEST_F(ListActions, EachGalleryChoiceGivesItsList) {
    struct Case {
        int32_t page, item;
        TRPListType type;
        const char* marker; // the first number, or the bullet character
    };
    // Page 0 holds the bullets and page 1 the numbering. Item 0, "None", is left out because it
    // gives no list to look at.
    const Case cases[] = {
        {0, 1, rplstBullet, "\x76"},   {0, 2, rplstBullet, "\xB7"}, {0, 3, rplstBullet, "\x71"},
        {0, 4, rplstBullet, "\xFC"},   {0, 5, rplstBullet, "\xD8"}, {0, 6, rplstPicture, ""},
        {0, 7, rplstPicture, ""},      {1, 1, rplstDecimal, "1."},  {1, 2, rplstDecimal, "1."},
        {1, 3, rplstDecimal, "1."},    {1, 4, rplstDecimal, "1)"},  {1, 5, rplstUpperRoman, "I."},
        {1, 6, rplstLowerAlpha, "a)"}, {1, 7, rplstDecimal, "1)"},
    };
    TrvActionParaList list;
    for (const Case& c : cases) {
        // Shows page and item as one number in a failure message: 17 is page 1, item 7.
        SCOPED_TRACE(c.page * 10 + c.item);
        // A fresh paragraph for each case, so that no list from the case before affects the
        // result.
        Start({"a"}, 0, 0);
        AnswerDialogs<TfrmRPListGallery>([&](TfrmRPListGallery& g) {
            g.SetActivePage(c.page);
            g.Group(c.page).SetItemIndex(c.item);
            return gui::mrOk;
        });
        ASSERT_EQ(Run(list), 1);
        const ParaList got = Lists()[0];
        // Stops here if no list was applied, since -1 must not be used as an index below.
        ASSERT_GE(got.ListNo, 0);
        const TRPListLevel& level = *sheet.GetListStyles().GetItem(got.ListNo)->Levels.GetItem(0);
        EXPECT_EQ(level.ListType, c.type);
        if (c.type == rplstBullet) {
            // The bullet character is read from the level's format, while a number is read from
            // the paragraph's marker, where the counting has been applied.
            EXPECT_EQ(level.FormatString, c.marker);
        } else if (c.type == rplstPicture) {
            EXPECT_NE(level.GetPicture(), nullptr);
        } else {
            EXPECT_EQ(got.Marker, c.marker);
        }
    }
}

TEST_F(ListActions, ACustomisedStyleIsAppliedAtOnce) {
    Start({"a"}, 0, 0);
    TrvActionParaList list;
    // One handler answers two nested dialogs. The gallery comes first; its Customize call opens
    // the second dialog, which enters this handler again and takes the first branch.
    gui::SetModalHandler([](gui::TForm& Form) -> int32_t {
        if (auto* custom = dynamic_cast<TfrmRPParaList*>(&Form)) {
            custom->cmbNumbers->SetItemIndex(1); // "1, 2, 3, ..."
            custom->cmbNumbersClick();
            return gui::mrOk;
        }
        auto& g = dynamic_cast<TfrmRPListGallery&>(Form);
        g.SetActivePage(0);
        g.rg1->SetItemIndex(2);
        g.Customize(0);
        EXPECT_EQ(g.ActivePage(), 1) << "a numbered style goes to its page";
        EXPECT_EQ(g.rg2->GetItemIndex(), 2);
        // The handler passes on the result that Customize left in the gallery instead of choosing
        // OK itself; this shows that the customised style is accepted without a further click.
        return g.GetModalResult();
    });
    EXPECT_EQ(Run(list), 1);
    EXPECT_EQ(Lists()[0].Marker, "1.");
    // The gallery keeps the change for later galleries; put it back.
    TfrmRPListGallery later;
    // Gallery item 2 is list style 1, because item 0 is "None" and has no style.
    EXPECT_EQ(later.RPStyle2.GetListStyles().GetItem(1)->Levels.GetItem(0)->ListType, rplstDecimal);
    later.SetActivePage(1);
    later.rg2->SetItemIndex(2);
    EXPECT_TRUE(later.btnReset->GetEnabled());
    later.btnResetClick();
    // A further gallery is opened to show that the reset itself is kept and not just displayed in
    // the one where it was clicked.
    TfrmRPListGallery reset;
    EXPECT_TRUE(reset.RPStyle2.GetListStyles().GetItem(1)->IsEqualStyle(
        *reset.rpsTemplate2.GetListStyles().GetItem(1), false, true));
}

TEST_F(ListActions, PageBreaksAndNonPrintingCharacters) {
    Start({"a", "b"}, 0, 0);
    TrvActionInsertPageBreak insert;
    TrvActionRemovePageBreak remove;
    remove.SetControl(editor.get());
    CaretIn(1);
    remove.Update(editor.get());
    EXPECT_FALSE(remove.GetEnabled());
    Run(insert);
    EXPECT_TRUE(Data().GetPageBreakBefore(ParaItem(1)));
    // The enabled state is worked out in Update, so it has to be called again after the break was
    // inserted.
    remove.Update(editor.get());
    EXPECT_TRUE(remove.GetEnabled());
    Run(remove);
    EXPECT_FALSE(Data().GetPageBreakBefore(ParaItem(1)));

    TrvActionShowSpecialCharacters show;
    // Starts from a known state, so that the first run must switch the marks on and the second
    // off.
    editor->Options.Exclude(rpoShowSpecialCharacters);
    Run(show);
    EXPECT_TRUE(editor->Options.Contains(rpoShowSpecialCharacters));
    show.Update(editor.get());
    EXPECT_TRUE(show.GetChecked());
    Run(show);
    EXPECT_FALSE(editor->Options.Contains(rpoShowSpecialCharacters));
}

TEST_F(ListActions, InATableCellNoPageBreakAndBothEditorsShowTheMarks) {
    Start({"before"}, 0, 0);
    editor->SetVisible(true);
    auto made = TRPTableItemInfo::CreateWith(1, 2, &Data());
    // The plain pointer is taken before ownership moves to the document; it is needed for EditCell
    // below.
    TRPTableItemInfo* table = made.get();
    made->ParaNo = 0;
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    table->EditCell(0, 1);
    // Lets events that were posted while the cell was being opened run before its editor is used.
    QCoreApplication::sendPostedEvents();
    TCustomRichPaneEdit* cell = editor->GetInplaceEditor();
    ASSERT_NE(cell, nullptr);

    TrvActionInsertPageBreak insert;
    insert.SetControl(editor.get());
    insert.Update(editor.get());
    // The action is bound to the outer editor, yet an open cell is enough to disable it.
    EXPECT_FALSE(insert.GetEnabled());

    TrvActionShowSpecialCharacters show;
    editor->Options.Exclude(rpoShowSpecialCharacters);
    Run(show);
    EXPECT_TRUE(editor->Options.Contains(rpoShowSpecialCharacters));
    // The action ran on the outer editor, but the option must reach the open cell's editor as
    // well, or the marks would show in one and not the other.
    EXPECT_TRUE(cell->Options.Contains(rpoShowSpecialCharacters));
}

} // namespace
