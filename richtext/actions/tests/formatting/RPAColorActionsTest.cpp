// The colour actions run on an editor: text colour, text background and
// paragraph background through the style conversion (equal styles
// reused, protection respected, one undo step), the editor's background,
// the hints with colour names, the three ways of asking, where the picker
// opens and its sound, the picker that outlives its editor, and the
// fill-colour dialog's targets, a table's among them.
#include "ActionTestSupport.h"

#include "platform/gui/Beep.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ToolBar.h"
#include "richtext/actions/color/RPAColorActions.h"
#include "richtext/actions/color/RPAFillColorAction.h"
#include "richtext/actions/dialogs/RPColorPicker.h"
#include "richtext/actions/dialogs/RPFillColorForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/table/RPTableItem.h"

#include <QCoreApplication>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;
using gui::TColor;

namespace {

// Drives the colour actions on the two-paragraph document of ActionTest and reads the outcome back
// from the styles its items then use. Each test sets how the action asks, runs it on an editor,
// and compares colours, style numbers, undo steps or dialog contents. Handlers take the place of
// the colour dialog and the modal forms, so a test answers them in code and the action goes on at
// once. Those handlers are global and refer to a test's local variables, so they have to be
// cleared before the next test; the sound and beep handlers are reset by the tests that set them.
class ColorActions : public ActionTest {
protected:
    // The locals that the handlers refer to are already gone here, so the hooks are cleared first,
    // before the base class takes the editor down.
    void TearDown() override {
        gui::SetColorDialogHandler(nullptr);
        gui::SetModalHandler(nullptr);
        RPAEvents().OnBackgroundChange = nullptr;
        ActionTest::TearDown();
    }
};

TEST_F(ColorActions, TextAndParagraphColoursThroughTheirStyles) {
    // One colour action per case: make builds a fresh action, result reads the colour from the
    // style item 0 has at the time of the call, and paragraph tells which of the two style tables
    // is expected to grow.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TrvActionCustomColor>()> make;
        std::function<TColor()> result;
        bool paragraph;
    };
    const Case cases[] = {
        {"text colour", [] { return std::make_unique<TrvActionFontColor>(); },
         [this] { return TextStyle(0).Color; }, false},
        {"text background", [] { return std::make_unique<TrvActionFontBackColor>(); },
         [this] { return TextStyle(0).BackColor; }, false},
        {"paragraph background", [] { return std::make_unique<TrvActionParaColor>(); },
         [this] { return ParaStyle(0).Background.Color; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This runs in addition to the framework's own call, once per case. The baseline text and
        // the style counts depend on it, so they are taken after it.
        SetUp();
        const std::string before = Rpf(*editor);
        const int32_t texts = TextStyleCount(), paras = ParaStyleCount();
        // Offsets count from 1 and the end lies one past the last character: "hello " has 6
        // characters, so 1 to 7 covers the whole item. No item is split, and the numbers 0 and 2
        // used below stay valid.
        Select(0, 1, 0, 7);
        auto action = c.make();
        // With rpacNone the action asks nothing and applies the colour given to SetColor.
        action->UserInterface = rpacNone;
        action->SetColor(gui::clRed);
        EXPECT_EQ(Run(*action), 1);
        EXPECT_EQ(c.result(), gui::clRed);
        // The second run colours "next", which started from the same styles as "hello ". It must
        // find the style made by the first run instead of adding an equal one.
        Select(2, 1, 2, 5);
        EXPECT_EQ(Run(*action), 1);
        EXPECT_EQ(c.paragraph ? ParaOf(2) : StyleOf(2), c.paragraph ? ParaOf(0) : StyleOf(0))
            << "the same style reused";
        // Two runs add one style in total: a text action raises the text count by 1 and leaves the
        // paragraph count alone, and the paragraph action does the reverse.
        EXPECT_EQ(TextStyleCount(), texts + (c.paragraph ? 0 : 1));
        EXPECT_EQ(ParaStyleCount(), paras + (c.paragraph ? 1 : 0));
        // One undo for each of the two runs brings back the text taken before the first.
        editor->Undo();
        editor->Undo();
        EXPECT_EQ(Rpf(*editor), before);
    }
}

TEST_F(ColorActions, HyperlinkHoverBackgroundFollowsOnlyWhenItWasTheSame) {
    TFontInfos& styles = sheet.GetTextStyles();
    TFontInfo& own = *styles.Add(); // a link with a hover background of its own
    // The copy is made before the hover colour is changed, so the two link styles differ in the
    // hover background alone.
    own.Assign(*styles.GetItem(3));
    own.HoverBackColor = gui::clYellow;
    Data().GetItem(0)->StyleNo = 3;
    // The added style is the last one in the table, so its number is the count less one.
    Data().GetItem(1)->StyleNo = styles.Count() - 1;
    editor->FormatDocument();
    // Covers both items of the first paragraph in full, one with each link style, so a single run
    // meets both cases.
    Select(0, 1, 1, 6);
    TrvActionFontBackColor back;
    back.UserInterface = rpacNone;
    back.SetColor(gui::clAqua);
    Run(back);
    EXPECT_EQ(TextStyle(0).BackColor, gui::clAqua);
    // Item 0 had the same colour for both backgrounds, so the hover background moves along with
    // the normal one. Item 1 had yellow for hover and keeps it while its normal background turns
    // aqua.
    EXPECT_EQ(TextStyle(0).HoverBackColor, gui::clAqua);
    EXPECT_EQ(TextStyle(1).BackColor, gui::clAqua);
    EXPECT_EQ(TextStyle(1).HoverBackColor, gui::clYellow);
}

TEST_F(ColorActions, ProtectedStylesKeepTheirColour) {
    // Protects style 1, the style of "world"; "hello " with style 0 stays open to change.
    sheet.GetTextStyles().GetItem(1)->Protection.Include(rpprStyleProtect);
    Select(0, 1, 1, 6);
    TrvActionFontColor colour;
    colour.UserInterface = rpacNone;
    colour.SetColor(gui::clBlue);
    Run(colour);
    EXPECT_EQ(TextStyle(0).Color, gui::clBlue);
    // The style number is compared, not just the colour: the protected item must stay on style 1
    // itself and not move to a copy of it.
    EXPECT_EQ(StyleOf(1), 1);
}

TEST_F(ColorActions, HintsNameTheColour) {
    TrvActionFontColor colour;
    colour.UserInterface = rpacNone;
    colour.SetColor(gui::clWindowText);
    // The part before the bar carries the colour's name in brackets; the part after it is the long
    // hint. The window text colour and clNone have messages of their own, 246 and 245, while a
    // colour without a name is written by its parts, as RGB(1,2,3).
    EXPECT_EQ(colour.GetHint(),
              "Text Color (" + RPAGetMessage(246) + ")|Changes color of the selected text");
    colour.SetColor(gui::clNone);
    EXPECT_EQ(colour.GetHint(),
              "Text Color (" + RPAGetMessage(245) + ")|Changes color of the selected text");
    colour.SetColor(gui::RGB(1, 2, 3));
    EXPECT_EQ(colour.GetHint(), "Text Color (RGB(1,2,3))|Changes color of the selected text");
    // In this mode the hint names no colour. Localize is called after the switch, and the hint is
    // then message 185 alone.
    colour.UserInterface = rpacAdvanced;
    colour.Localize();
    EXPECT_EQ(colour.GetHint(), RPAGetMessage(185));
}

TEST_F(ColorActions, EditorBackgroundMarksTheDocumentOnlyWhenSaved) {
    int changes = 0;
    RPAEvents().OnBackgroundChange = [&](TrvAction&, TCustomRichPaneEdit&) { ++changes; };
    TrvActionColor background;
    background.UserInterface = rpacNone;
    background.SetColor(gui::clYellow);
    editor->RPFOptions.Exclude(rpfoSaveBack);
    // Cleared just before the run, so a later true can come only from the action.
    editor->Modified = false;
    Run(background);
    EXPECT_EQ(editor->Color, gui::clYellow);
    EXPECT_FALSE(editor->Modified);
    editor->RPFOptions.Include(rpfoSaveBack);
    // The editor is already yellow here, yet the run still marks the document and still raises the
    // event. That is why the counter ends at 2 although the colour changed once.
    Run(background);
    EXPECT_TRUE(editor->Modified);
    EXPECT_EQ(changes, 2);
}

TEST_F(ColorActions, ColourDialogStartsOnTheCurrentColour) {
    TColor started = 0;
    // The handler gets the dialog's colour by reference: on entry it is the starting colour, on
    // return the chosen one, and true means OK.
    gui::SetColorDialogHandler([&](TColor& c) {
        started = c;
        c = gui::clGreen;
        return true;
    });
    int shown = 0, hidden = 0;
    TrvActionFontBackColor back;
    back.UserInterface = rpacColorDialog;
    back.OnShowColorPicker = [&](TrvActionCustomColor&) { ++shown; };
    back.OnHideColorPicker = [&](TrvActionCustomColor&) { ++hidden; };
    Select(0, 1, 0, 7);
    // The dialog is answered inside Execute, so the undo step is already there when Run returns.
    // With the picker, Run returns 0 and the step comes with the later click.
    EXPECT_EQ(Run(back), 1);
    EXPECT_EQ(started, TColor(0x0000FFFF)) << "no background starts on yellow";
    EXPECT_EQ(TextStyle(0).BackColor, gui::clGreen);
    EXPECT_EQ(back.GetColor(), gui::clGreen);
    // The show and hide events frame the dialog, one of each for one run.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
}

// Without a colour dialog of their own the colour actions ask with the
// control panel's (the dialog, the picker's "More Colors..." and the
// fill-colour dialog); the panel forgets a dialog that is destroyed.
TEST_F(ColorActions, ActionsAskWithThePanelsColourDialog) {
    // This handler answers for whichever dialog is asked, so it can't tell them apart. The test
    // tells by the Color of each dialog object, which turns green on the one that was used.
    gui::SetColorDialogHandler([](TColor& c) {
        c = gui::clGreen;
        return true;
    });
    TRPAControlPanel panel;
    auto panelDialog = std::make_unique<gui::TColorDialog>();
    panel.SetColorDialog(panelDialog.get());
    // The action is never handed the panel or its dialog; it has to find them by itself.
    TrvActionFontBackColor back;
    back.UserInterface = rpacColorDialog;
    Select(0, 1, 0, 7);
    Run(back);
    EXPECT_EQ(panelDialog->Color, gui::clGreen);
    EXPECT_EQ(TextStyle(0).BackColor, gui::clGreen);
    // An action's own dialog comes first.
    gui::TColorDialog own;
    back.ColorDialog = &own;
    // Set to black so that a second use of the panel's dialog would show as green.
    panelDialog->Color = gui::clBlack;
    Run(back);
    EXPECT_EQ(own.Color, gui::clGreen);
    EXPECT_EQ(panelDialog->Color, gui::clBlack);
    // The picker's full dialog.
    TrvActionFontColor colour;
    // No way of asking is set here, and the run opens the picker.
    Run(colour);
    ASSERT_NE(colour.GetColorPicker(), nullptr);
    colour.GetColorPicker()->MoreColorsClick();
    // It was black since the step before, so green shows that the picker's full dialog is the
    // panel's.
    EXPECT_EQ(panelDialog->Color, gui::clGreen);
    EXPECT_EQ(TextStyle(0).Color, gui::clGreen);
    // The fill-colour dialog.
    gui::TColorDialog* given = nullptr;
    // Casting to a reference throws if another kind of form comes up. The handler notes the dialog
    // the form was given and cancels, so nothing is filled.
    gui::SetModalHandler([&](gui::TForm& Form) {
        given = dynamic_cast<TfrmRPFillColor&>(Form).ColorDialog;
        return gui::mrCancel;
    });
    TrvActionFillColor fill;
    Run(fill);
    EXPECT_EQ(given, panelDialog.get());
    // A destroyed dialog is no longer the panel's.
    panelDialog.reset();
    // The panel only refers to the dialog and doesn't own it, so destroying the dialog must clear
    // the reference.
    EXPECT_EQ(panel.GetColorDialog(), nullptr);
    gui::TColorDialog other;
    panel.SetColorDialog(&other);
    {
        // The dialog set through the first panel is seen by the second, because the setting is
        // shared. For the same reason, destroying the second panel clears it for the first one
        // too.
        TRPAControlPanel second;
        EXPECT_EQ(second.GetColorDialog(), &other);
    }
    EXPECT_EQ(panel.GetColorDialog(), nullptr) << "destroying a panel forgets the dialog";
}

TEST_F(ColorActions, PickerOpensClosesAndApplies) {
    TrvActionFontColor colour;
    Select(0, 1, 0, 7);
    // Execute only opens the picker and returns, so no undo step exists yet. The picker remembers
    // the editor it was opened for.
    EXPECT_EQ(Run(colour), 0);
    ASSERT_NE(colour.GetColorPicker(), nullptr);
    EXPECT_EQ(colour.GetPickerEditor(), editor.get());
    EXPECT_EQ(Run(colour), 0) << "a second press closes the picker";
    EXPECT_EQ(colour.GetColorPicker(), nullptr);
    EXPECT_EQ(StyleOf(0), 0) << "nothing applied";

    Run(colour);
    // Counted after the picker is open, so the one new step belongs to the click.
    const int32_t steps = Data().UndoList.Count();
    colour.GetColorPicker()->ColorButtonClick(0); // "Auto": the window text colour
    EXPECT_EQ(Data().UndoList.Count(), steps + 1);
    EXPECT_EQ(TextStyle(0).Color, gui::clWindowText);
    // Once a colour is chosen the action lets go of the editor.
    EXPECT_EQ(colour.GetPickerEditor(), nullptr);

    TrvActionParaColor para;
    Run(para);
    // The same button 0 means a different colour for each action: the window text colour for text,
    // clNone for a paragraph's background.
    para.GetColorPicker()->ColorButtonClick(0);
    EXPECT_EQ(ParaStyle(0).Background.Color, gui::clNone) << "transparent";
}

TEST_F(ColorActions, PickerOpensUnderItsToolButtonOrAtTheMouseWithItsSound) {
    std::vector<std::string> sounds;
    gui::SetSystemSoundHandler([&](const std::string& Name) { sounds.push_back(Name); });
    // Resets the handler even when an ASSERT leaves the test early; TearDown doesn't do it. It is
    // declared after the list of sounds, so it runs before that list is destroyed.
    TRPFinally quiet([] { gui::SetSystemSoundHandler(nullptr); });
    gui::TForm bar;
    bar.SetBounds(40, 30, 300, 60);
    bar.Show();
    auto* button = gui::PlaceControl<gui::TToolButton>(bar, 20, 5, 23, 22);
    TrvActionFontColor colour;
    colour.SetControl(editor.get());
    // Run by its tool button, the picker drops down under the button.
    ASSERT_TRUE(colour.ExecuteFrom(button));
    ASSERT_NE(colour.GetColorPicker(), nullptr);
    // The expected place is asked from the button itself, so the test doesn't depend on where the
    // form really lands on the screen.
    const gui::TRect below = button->ScreenBounds();
    EXPECT_EQ(colour.GetColorPicker()->GetLeft(), below.Left);
    EXPECT_EQ(colour.GetColorPicker()->GetTop(), below.Bottom);
    // A second press closes the picker. Without it the next call would close it instead of opening
    // it at the mouse.
    colour.ExecuteFrom(button);
    ASSERT_EQ(colour.GetColorPicker(), nullptr);
    // Run from a menu, it opens at the mouse.
    gui::SetMouseScreenPos({200, 150});
    // Read back instead of assuming that the position just set was taken unchanged.
    const gui::TPoint mouse = gui::MouseScreenPos();
    ASSERT_TRUE(colour.ExecuteFrom(nullptr));
    ASSERT_NE(colour.GetColorPicker(), nullptr);
    EXPECT_EQ(colour.GetColorPicker()->GetLeft(), mouse.X);
    EXPECT_EQ(colour.GetColorPicker()->GetTop(), mouse.Y);
    colour.GetColorPicker()->FormClose();
    // Two openings give two sounds; the closings in between add none.
    EXPECT_EQ(sounds, (std::vector<std::string>{"MenuPopup", "MenuPopup"}));
    // A colour combo's list opens without it.
    TRPColorPickerPopup combo;
    combo.Popup({10, 10, 40, 30}, gui::clNone, nullptr, gui::clNone, "", nullptr);
    combo.Close();
    // Still 2 after a popup opened directly, so the sound belongs to the action's opening and not
    // to the popup window.
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(ColorActions, PickerWhoseEditorIsGoneAppliesNothing) {
    std::unique_ptr<TRichPaneEdit> other = MakeEditor();
    other->AddText("text", 0, 0);
    other->FormatDocument();
    TrvActionFontColor colour;
    // Run isn't used because it ties the action to the fixture's own editor, and this test needs
    // one that it can destroy.
    colour.SetControl(other.get());
    colour.Execute(other.get());
    ASSERT_NE(colour.GetColorPicker(), nullptr);
    // The action lets go of the editor before it is destroyed, while the picker stays open.
    colour.SetControl(nullptr);
    other.reset();
    EXPECT_EQ(colour.GetPickerEditor(), nullptr);
    int hidden = 0;
    colour.OnHideColorPicker = [&](TrvActionCustomColor&) { ++hidden; };
    // Button 0 is the automatic colour, so button 5 is entry 4 of the colour table. The click
    // still closes the picker and keeps the colour, though there is no editor to apply it to.
    colour.GetColorPicker()->ColorButtonClick(5);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(colour.GetColor(), RPAColors()[4].Color) << "the choice is kept";
}

TEST_F(ColorActions, FillColourTargets) {
    std::vector<std::string> entries;
    int32_t selected = -1;
    TColor shownColor = 0;
    bool shownNone = true;
    std::function<void(TfrmRPFillColor&)> answer;
    // Notes what the form shows before the answer changes it, then cancels if there is no answer.
    // The answer is held by reference, so giving it a new value is enough to change the reply to
    // the next dialog. The casts give all returns one type, which a lambda without a stated return
    // type needs.
    gui::SetModalHandler([&](gui::TForm& form) {
        auto& dialog = static_cast<TfrmRPFillColor&>(form);
        entries = dialog.cmb->Items().Strings();
        selected = dialog.cmb->GetItemIndex();
        shownNone = dialog.NoColor;
        shownColor = dialog.Color;
        if (!answer) return int32_t(gui::mrCancel);
        answer(dialog);
        return int32_t(gui::mrOk);
    });
    TrvActionFillColor fill;

    // A caret outside any table: text and paragraph, the paragraph chosen.
    Data().SetCaretAtItem(0, 1);
    Run(fill);
    EXPECT_EQ(entries, (std::vector<std::string>{RPAGetMessage(307), RPAGetMessage(308)}));
    EXPECT_EQ(selected, 1);
    // NoColor is false although the colour is clNone: one known value is shown here, and
    // transparent counts as such a value.
    EXPECT_FALSE(shownNone) << "one paragraph colour is shown";
    EXPECT_EQ(shownColor, gui::clNone);

    // Over selected text: the text entry, and the colour applied to it.
    Select(0, 1, 0, 7);
    answer = [](TfrmRPFillColor& d) {
        d.NoColor = false;
        d.SetColor(gui::clLime);
    };
    EXPECT_EQ(Run(fill), 1);
    // Noted before the answer ran, so 0 is the action's own choice for a text selection.
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(TextStyle(0).BackColor, gui::clLime);

    // The paragraph entry with padding.
    Data().SetCaretAtItem(2, 1);
    answer = [](TfrmRPFillColor& d) {
        d.NoColor = false;
        d.SetColor(gui::clYellow);
        d.cmb->SetItemIndex(1);
        TRPRect padding;
        padding.SetAll(8);
        d.SetPadding(padding, TRPBooleanRect(true));
    };
    Run(fill);
    EXPECT_EQ(ParaStyle(2).Background.Color, gui::clYellow);
    // The padding of 8 also raises the left indent from 0 to 8, which keeps the text in place
    // relative to its background.
    EXPECT_EQ(ParaStyle(2).Background.BorderOffsets.Left, 8);
    EXPECT_EQ(ParaStyle(2).LeftIndent, 8);

    // Only tables allowed, no table at the caret: a beep and no dialog.
    fill.AllowApplyingTo = {rpafcaTable};
    // Emptied because the handler would fill it again; if it stays empty, no dialog came up.
    entries.clear();
    int beeps = 0;
    gui::SetBeepHandler([&](uint32_t) { ++beeps; });
    Run(fill);
    // Reset right after the run, since the handler refers to a local counter and TearDown leaves
    // it alone.
    gui::SetBeepHandler(nullptr);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(beeps, 1);
}

// The caret in a cell stands in the cell's own editor; the table around it
// is still the one offered, and the colour reaches it as one undo step.
TEST_F(ColorActions, FillColourInATableOffersTheTableOrItsSelectedCells) {
    auto made = TRPTableItemInfo::CreateWith(2, 2, &Data());
    // The document takes over the table with the move below, so a plain pointer is kept to reach
    // it afterwards.
    TRPTableItemInfo* table = made.get();
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    // The table, the first cell and the other cells get different colours (aqua, yellow and
    // clNone), so the colour shown tells which of them the dialog read.
    table->Color = gui::clAqua;
    table->GetCell(0, 0)->Color = gui::clYellow;
    std::vector<std::string> entries;
    int32_t selected = -1;
    TColor shown = 0;
    TColor chosen = gui::clRed;
    gui::SetModalHandler([&](gui::TForm& form) {
        auto& dialog = static_cast<TfrmRPFillColor&>(form);
        entries = dialog.cmb->Items().Strings();
        selected = dialog.cmb->GetItemIndex();
        shown = dialog.NoColor ? gui::clNone : dialog.Color;
        dialog.NoColor = false;
        dialog.SetColor(chosen);
        return int32_t(gui::mrOk);
    });
    // Builds the expected entry list from message numbers, in the order the dialog should list
    // them.
    const auto messages = [](std::initializer_list<int> Ids) {
        std::vector<std::string> out;
        for (int id : Ids)
            out.push_back(RPAGetMessage(id));
        return out;
    };
    // With a cell's editor open the document's undo runs as a posted event.
    const auto undo = [this] {
        // The undo is only queued at this point. Without sending the posted events, the checks
        // that follow would still see the new colour.
        editor->Undo();
        QCoreApplication::sendPostedEvents();
    };
    TrvActionFillColor fill;

    // The caret in a cell without a selection: the whole table.
    table->EditCell(0, 0);
    // The test is about a caret inside a cell's own editor, so it stops here if none was opened.
    ASSERT_NE(editor->GetInplaceEditor(), nullptr);
    EXPECT_EQ(Run(fill), 1);
    EXPECT_EQ(entries, messages({307, 308, 309}));
    // Entry 2 is the table (message 309), and the colour shown is the table's aqua, not the yellow
    // of the cell that holds the caret.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(shown, gui::clAqua);
    EXPECT_EQ(table->Color, gui::clRed);
    EXPECT_EQ(table->GetCell(0, 0)->Color, gui::clYellow);
    undo();
    EXPECT_EQ(table->Color, gui::clAqua);

    // One selected cell: the cell entry, showing the cell's colour.
    table->Select(0, 0, 0, 0);
    chosen = gui::clLime;
    EXPECT_EQ(Run(fill), 1);
    // The entry for cells (310) comes before the one for the table (309), so index 2 now means the
    // cells where it meant the table above. Code that goes by the index has to allow for this.
    EXPECT_EQ(entries, messages({307, 308, 310, 309}));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(shown, gui::clYellow);
    EXPECT_EQ(table->GetCell(0, 0)->Color, gui::clLime);
    // The neighbour and the table keep their colours; the fill stays within the selected cell.
    EXPECT_EQ(table->GetCell(0, 1)->Color, gui::clNone);
    EXPECT_EQ(table->Color, gui::clAqua);
    undo();
    EXPECT_EQ(table->GetCell(0, 0)->Color, gui::clYellow);
}

} // namespace
