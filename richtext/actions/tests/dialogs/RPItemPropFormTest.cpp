// The properties dialog through its two actions: values read from a
// picture, a line and a table with mixed rows and cells, edited (also
// through the spacing, border and background dialogs), applied with OK as
// one undo step; Cancel changes nothing; the program's colour dialog
// behind every colour combo.
#include "richtext/actions/dialogs/RPItemPropForm.h"

#include "../controls/ControlTestSupport.h"
#include "../controls/PictureChoices.h"
#include "../formatting/ActionTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageService.h"
#include "richtext/actions/color/RPABackgroundAction.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPTableBackForm.h"
#include "richtext/actions/dialogs/RPTableBrdrForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/table/RPAItemPropertiesAction.h"
#include "richtext/actions/table/RPATablePropertiesAction.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/table/RPTableRows.h"

#include <QDir>
#include <QTemporaryDir>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Drives the item properties dialog the way a user would and checks what reaches the document. A
// test builds a document with a fixture helper, then runs an action while a modal handler stands
// in for the user: it gets the form, reads and sets controls and answers OK or Cancel. The handler
// finishes before Execute returns, so undo counts taken around the call show what the action
// added. The modal handler, message service and file dialog handler are global, so TearDown clears
// them. The second fixture also answers dialogs opened from inside the properties dialog, which
// arrive as nested calls of the same handler.
struct RecordedBoxes : gui::TMessageService {
    // Pairs of text and caption, in the order the boxes were shown.
    std::vector<std::pair<std::string, std::string>> Boxes;
    gui::TModalResult MessageDlg(const std::string& Text, const std::string& Caption,
                                 gui::TMsgDlgType, uint32_t) override {
        Boxes.emplace_back(Text, Caption);
        return gui::mrOk;
    }
};

class ItemPropTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor->SetVisible(true);
        // The service is a member of this fixture, so it must be uninstalled before the fixture
        // goes away.
        gui::SetMessageService(&boxes);
    }
    void TearDown() override {
        // The handlers refer to locals of the test that set them, so none may outlive the test.
        gui::SetModalHandler(nullptr);
        gui::SetMessageService(nullptr);
        gui::SetFileDialogHandler(nullptr);
        EditorTest::TearDown();
    }
    // The dialog is answered by Fill; its result is OK when Fill answers
    // True. Answers the undo steps the action added.
    int32_t Run(TrvAction& Action, std::function<bool(TfrmRPItemProp&)> Fill) {
        // Fill is held by reference, so this handler serves only the Execute call below; the next
        // Run replaces it.
        gui::SetModalHandler([&](gui::TForm& Form) {
            // The cast is unchecked: Run suits only tests in which no other form is shown. A test
            // that presses a sub-dialog button needs RunTable, which tells the forms apart.
            auto& dialog = static_cast<TfrmRPItemProp&>(Form);
            return int32_t(Fill(dialog) ? gui::mrOk : gui::mrCancel);
        });
        Action.SetControl(editor.get());
        // Read after the test has built its document, so steps from the setup are not counted.
        const int32_t before = Data().UndoList.Count();
        Action.Execute(editor.get());
        return Data().UndoList.Count() - before;
    }
    // Leaves the text as item 0 and the picture as item 1, the index the tests read it back with.
    TRPGraphicItemInfo& AddPicture(TRPVAlign Align) {
        Data().AddText("x", 0, 0);
        auto picture = TRPGraphicItemInfo::CreateWith(
            &Data(), std::make_unique<gui::TBitmap>(200, 100), Align);
        // A paragraph number of -1 continues the line of the text before it instead of starting a
        // new paragraph.
        picture->ParaNo = -1;
        // Taken before the move, since AddItem takes over the pointer; the object itself stays
        // where it is.
        TRPGraphicItemInfo& raw = *picture;
        Data().AddItem({}, std::move(picture));
        editor->FormatDocument();
        // The actions work on the item at the caret, and placing the caret needs a formatted
        // document.
        Data().SetCaretAtItem(1, 1);
        return raw;
    }
    // A 2 x 2 table after a line of text: row 0 aligned to the top, row 1
    // to the bottom, cell (0,0) red with no bottom border, all selected.
    TRPTableItemInfo& AddTable() {
        Data().AddText("before", 0, 0);
        auto made = TRPTableItemInfo::CreateWith(2, 2, &Data());
        TRPTableItemInfo& table = *made;
        // A flat border one pixel wide makes the dialog show its cell border group; with width 0
        // the group is hidden.
        table.CellBorderWidth = 1;
        table.CellBorderStyle = rptbColor;
        table.Rows->GetRow(1)->VAlign = rpcBottom;
        table.GetCell(0, 0)->Color = gui::clRed;
        // One cell of four without a bottom side is what gives the dialog a mixed state for that
        // side.
        table.GetCell(0, 0)->VisibleBorders->Bottom = false;
        made->ParaNo = 0;
        Data().AddItem({}, std::move(made));
        editor->FormatDocument();
        Data().SetCaretAtItem(1, 1);
        // The cells page reads and changes the selected cells, so selecting all four makes their
        // differences visible to it.
        table.Select(0, 0, 1, 1);
        return table;
    }
    RecordedBoxes boxes;
};

TEST_F(ItemPropTest, PictureValuesInStretchAndAltOutOneUndoStep) {
    TRPGraphicItemInfo* item = &AddPicture(rpvaMiddle);
    TrvActionItemProperties action;
    action.SetControl(editor.get());
    // Enabled is worked out during the update, so it is asked for by hand before the state is
    // read.
    action.UpdateTarget(editor.get());
    EXPECT_TRUE(action.GetEnabled());
    std::string shownSize;
    const int32_t steps = Run(action, [&](TfrmRPItemProp& d) {
        EXPECT_FALSE(d.IsTabVisible(*d.tsTable));
        EXPECT_TRUE(d.IsTabVisible(*d.tsImgLayout));
        EXPECT_EQ(d.cmbAlignTo->GetItemIndex(), 1);
        // The new picture has an ImageWidth of 0, which stands for its natural size and is shown
        // as an empty field, not as the number 0.
        EXPECT_TRUE(d.seWidth->GetIndeterminate()) << "natural size";
        EXPECT_EQ(d.cmbWType->GetItemIndex(), 1) << "pixels";
        EXPECT_TRUE(d.gbTransp->GetVisible()) << "a bitmap";
        shownSize = d.lblDefSize->GetCaption();
        // 100 pixels of 200 is 50 percent once the unit is switched.
        d.Show();
        // The value goes in while the unit is still pixels. Switching to percent then converts it
        // against the natural width: 100 * 100 / 200 = 50.
        d.seWidth->SetValue(100);
        d.cmbWType->SetItemIndex(0);
        d.cmbWTypeClick();
        EXPECT_EQ(d.seWidth->GetValue(), 50);
        d.Hide();
        d.txtAlt->SetText("a cat");
        return true;
    });
    EXPECT_EQ(shownSize, "Default size: 200 x 100");
    EXPECT_EQ(steps, 1);
    // Fetched from the document again, here and after Undo, rather than relying on the pointer
    // taken before the edit.
    item = static_cast<TRPGraphicItemInfo*>(Data().GetItem(1));
    // The dialog ended on 50 percent, but the item stores pixels: 200 * 50 / 100 = 100. The height
    // was never filled in and stays 0, its natural size.
    EXPECT_EQ(item->ImageWidth, 100);
    EXPECT_EQ(item->ImageHeight, 0);
    EXPECT_EQ(item->Alt, "a cat");
    EXPECT_EQ(item->VAlign, rpvaMiddle);
    // A single Undo has to take back both the size and the text, since they were applied as one
    // step.
    editor->Undo();
    item = static_cast<TRPGraphicItemInfo*>(Data().GetItem(1));
    EXPECT_EQ(item->ImageWidth, 0);
    EXPECT_EQ(item->Alt, "");
}

TEST_F(ItemPropTest, AlignmentWithoutAChoiceStaysTheItems) {
    AddPicture(rpvaAbsTop);
    TrvActionItemProperties action;
    Run(action, [](TfrmRPItemProp& d) {
        // The list has no entry for this alignment, so nothing is chosen. OK must take -1 as
        // "leave it alone" and not as an index to convert.
        EXPECT_EQ(d.cmbAlignTo->GetItemIndex(), -1);
        return true;
    });
    EXPECT_EQ(static_cast<TRPGraphicItemInfo*>(Data().GetItem(1))->VAlign, rpvaAbsTop);
}

TEST_F(ItemPropTest, PictureFileThatCannotBeLoadedKeepsThePicture) {
    AddPicture(rpvaBaseline);
    QTemporaryDir dir;
    // The name promises a bitmap but the content is plain text, so the failure comes from loading
    // the file and not from choosing it.
    const std::string bad = QDir(dir.path()).filePath("bad.bmp").toStdString();
    FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    const std::string good = QDir(dir.path()).filePath("good.bmp").toStdString();
    gui::TBitmap(30, 20).SaveToFile(good);

    // Used directly, without an action or a modal run, so that the button handler can be called
    // twice on the same dialog and its state read in between.
    TfrmRPItemProp dialog;
    ASSERT_TRUE(dialog.SetItem(*editor));
    EXPECT_EQ(richtext::testing::BlankPictureChoices(dialog), std::vector<std::string>{});
    // Kept to compare identity: after a failed load the dialog must hold the very same picture
    // object, not an equal one.
    const gui::TGraphic* before = dialog.Picture();
    // The file handler reads this by reference, so changing it below changes which file the next
    // click picks.
    std::string answer = bad;
    gui::SetFileDialogHandler([&](gui::TOpenDialog& Dialog) {
        Dialog.FileName = answer;
        return true;
    });
    dialog.btnChangeImageClick();
    // Stops the test if no box was shown, because the next lines index the first one.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].first, RPAGetMessage(228));
    EXPECT_EQ(boxes.Boxes[0].second, RPAGetMessage(226));
    EXPECT_EQ(dialog.Picture(), before);
    EXPECT_EQ(dialog.lblDefSize->GetCaption(), "Default size: 200 x 100");

    answer = good;
    dialog.btnChangeImageClick();
    // Still the one box from the first click: a picture that loads is taken without a message.
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(dialog.lblDefSize->GetCaption(), "Default size: 30 x 20");
}

TEST_F(ItemPropTest, LineWidthAndColour) {
    Data().AddText("x", 0, 0);
    // Width 9 lies beyond the list, which offers 1 to 6, to show how the dialog picks an entry for
    // it.
    Data().AddItem({}, TRPBreakItemInfo::CreateWith(&Data(), 9, blsSolid, gui::clBlue));
    editor->FormatDocument();
    Data().SetCaretAtItem(1, 1);
    TrvActionItemProperties action;
    const int32_t steps = Run(action, [&](TfrmRPItemProp& d) {
        EXPECT_TRUE(d.IsTabVisible(*d.tsBreak));
        EXPECT_FALSE(d.IsTabVisible(*d.tsImage));
        EXPECT_EQ(d.cmbWidth->GetItemIndex(), 5) << "a width above 6 shows 6";
        EXPECT_EQ(d.cmbBreakColor->GetChosenColor(), gui::clBlue);
        // Entry i stands for a width of i + 1 and its sample is drawn that tall, from 1 pixel at
        // entry 0 to 6 at entry 5.
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(LineSampleHeight(*d.cmbWidth, i, gui::clBlue), i + 1) << "entry " << i;
        // Entry 2 is width 3, the value expected in the line after OK.
        d.cmbWidth->SetItemIndex(2);
        d.cmbBreakColor->SetChosenColor(gui::clRed);
        EXPECT_EQ(LineSampleHeight(*d.cmbWidth, 2, gui::clRed), 3)
            << "the samples follow the colour";
        return true;
    });
    EXPECT_EQ(steps, 1);
    const auto& line = static_cast<const TRPBreakItemInfo&>(*Data().GetItem(1));
    EXPECT_EQ(line.LineWidth, 3);
    EXPECT_EQ(line.Color, gui::clRed);
}

TEST_F(ItemPropTest, MixedRowsStillApplyTheCellsPage) {
    TRPTableItemInfo& table = AddTable();
    TrvActionTableProperties action;
    action.SetControl(editor.get());
    action.UpdateTarget(editor.get());
    EXPECT_TRUE(action.GetEnabled());
    const int32_t steps = Run(action, [](TfrmRPItemProp& d) {
        EXPECT_TRUE(d.IsTabVisible(*d.tsCells));
        // Row 0 is top and row 1 is bottom, so the group has no choice to show. It is left at -1,
        // and OK must then keep each row's own alignment.
        EXPECT_EQ(d.rgRowVAlign->GetItemIndex(), -1) << "the rows differ";
        EXPECT_TRUE(d.cmbCellColor->GetIndeterminate()) << "the cells' colours differ";
        // Three cells have a bottom side and one has not, which gives the grayed state; all four
        // have a top side, which gives the checked one.
        EXPECT_EQ(d.btnBottom->GetState(), gui::cbGrayed);
        EXPECT_EQ(d.btnTop->GetState(), gui::cbChecked);
        EXPECT_TRUE(d.gbCellBorder->GetVisible());
        EXPECT_EQ(d.lblCellBorderColor->GetCaption(), RPAGetMessage(436));
        d.cmbCellColor->SetChosenColor(gui::clYellow);
        d.rgCellVAlign->SetItemIndex(1);
        // Ctrl+T hides the top side of every cell.
        uint16_t key = 'T';
        // The top button was checked, so the key turns it off and OK hides that side in all
        // selected cells. The handler is called directly, without a real key press.
        d.FormKeyDown(key, {gui::ssCtrl});
        // 150 is entered before the unit becomes percent, so it is a legal pixel width at first
        // and out of range only after the switch.
        d.seTableWidth->SetValue(150);
        d.cmbTWType->SetItemIndex(0);
        return true;
    });
    EXPECT_EQ(steps, 1);
    // A percentage is stored as a negative number, which keeps it apart from pixels: 150 percent
    // is limited to 100 and stored as -100.
    EXPECT_EQ(table.BestWidth, -100) << "percent above 100 is 100";
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const TRPTableCellData& cell = *table.GetCell(r, c);
            EXPECT_EQ(cell.Color, gui::clYellow) << r << c;
            EXPECT_EQ(cell.VAlign, rpcMiddle) << r << c;
            EXPECT_FALSE(cell.VisibleBorders->Top) << r << c;
            // The mixed bottom side keeps each cell's own.
            EXPECT_EQ(cell.VisibleBorders->Bottom, !(r == 0 && c == 0)) << r << c;
        }
    // Both rows keep what they had, although the same OK changed the alignment of their cells: the
    // two settings are separate.
    EXPECT_EQ(table.Rows->GetRow(0)->VAlign, rpcTop);
    EXPECT_EQ(table.Rows->GetRow(1)->VAlign, rpcBottom);

    // Colour, alignment, sides and table width come back together, each cell to its own former
    // value: red for (0,0), none for (1,1).
    editor->Undo();
    EXPECT_EQ(table.GetCell(0, 0)->Color, gui::clRed);
    EXPECT_EQ(table.GetCell(1, 1)->Color, gui::clNone);
    EXPECT_EQ(table.GetCell(1, 1)->VAlign, rpcVDefault);
    EXPECT_TRUE(table.GetCell(1, 1)->VisibleBorders->Top);
    EXPECT_EQ(table.BestWidth, 0);
}

TEST_F(ItemPropTest, RowAlignmentGoesBackWithTheUndoStep) {
    TRPTableItemInfo& table = AddTable();
    TrvActionTableProperties action;
    const int32_t steps = Run(action, [](TfrmRPItemProp& d) {
        // Choosing an entry replaces the mixed state, so both rows become middle.
        d.rgRowVAlign->SetItemIndex(1);
        // Changing a property of the table in the same run checks that row alignment shares its
        // undo step and does not add a second one.
        d.cmbTableColor->SetChosenColor(gui::clGreen);
        return true;
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(table.Rows->GetRow(0)->VAlign, rpcMiddle);
    EXPECT_EQ(table.Rows->GetRow(1)->VAlign, rpcMiddle);
    editor->Undo();
    EXPECT_EQ(table.Color, gui::clWindow);
    // The rows differed before the change, so the undo step has to remember an alignment for each
    // row, not one for the table.
    EXPECT_EQ(table.Rows->GetRow(0)->VAlign, rpcTop);
    EXPECT_EQ(table.Rows->GetRow(1)->VAlign, rpcBottom);
    editor->Redo();
    EXPECT_EQ(table.Rows->GetRow(0)->VAlign, rpcMiddle);
    EXPECT_EQ(table.Rows->GetRow(1)->VAlign, rpcMiddle);
}

// "More Colors..." of every colour combo opens the program's colour
// dialog, in the properties dialog of both actions, in the border dialog
// it opens and in the background dialog.
TEST_F(ItemPropTest, ColourCombosAskThroughTheProgramsColourDialog) {
    // A table serves all three actions: both properties actions open the dialog on it, and the
    // background action has something to work on.
    AddTable();
    gui::TColorDialog programDialog;
    RPASettings().ColorDialog = &programDialog;
    std::vector<std::string> seen;
    // The same handler gets nested forms too, so it finds out by type which dialog it was given.
    gui::SetModalHandler([&](gui::TForm& Form) {
        std::vector<TRPColorCombo*> combos;
        if (auto* props = dynamic_cast<TfrmRPItemProp*>(&Form)) {
            seen.push_back("properties");
            combos = {props->cmbColor,           props->cmbBreakColor,
                      props->cmbTableColor,      props->cmbCellColor,
                      props->cmbCellBorderColor, props->cmbCellBorderLightColor};
            // Shows the border dialog from within this call, so "border" is recorded before this
            // form's own combos are compared. The list is local to each call and is not disturbed
            // by the nested one.
            props->btnTableBorderClick();
        } else if (auto* border = dynamic_cast<TfrmRPTableBrdr*>(&Form)) {
            seen.push_back("border");
            combos = {border->cmbBorderColor, border->cmbBorderLightColor};
        } else if (auto* back = dynamic_cast<TfrmRPBack*>(&Form)) {
            seen.push_back("background");
            combos = {back->cmbColor};
        }
        for (TRPColorCombo* combo : combos)
            EXPECT_EQ(combo->ColorDialog, &programDialog) << seen.back();
        // Cancelling each form leaves the table unchanged for the next action.
        return int32_t(gui::mrCancel);
    });
    TrvActionItemProperties item;
    TrvActionTableProperties table;
    TrvActionBackground background;
    // The two properties actions record two names each and the background action one, giving the
    // five names expected below in this order.
    for (TrvAction* action : std::initializer_list<TrvAction*>{&item, &table, &background}) {
        action->SetControl(editor.get());
        action->Execute(editor.get());
    }
    // The settings are shared by the whole program and the dialog is a local, so the pointer must
    // not stay behind.
    RPASettings().ColorDialog = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"properties", "border", "properties", "border",
                                              "background"}));
}

TEST_F(ItemPropTest, CancelChangesNothing) {
    TRPTableItemInfo& table = AddTable();
    TrvActionItemProperties action;
    // Building the document may have set the flag already, so it is compared with its earlier
    // value rather than with false.
    const bool modified = editor->Modified;
    const int32_t steps = Run(action, [](TfrmRPItemProp& d) {
        // Changes on the cell, table and row level, so that each would show up if Cancel let it
        // through.
        d.cmbCellColor->SetChosenColor(gui::clYellow);
        d.cmbTableColor->SetChosenColor(gui::clGreen);
        d.rgRowVAlign->SetItemIndex(2);
        return false;
    });
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(editor->Modified, modified);
    EXPECT_EQ(table.GetCell(1, 1)->Color, gui::clNone);
    EXPECT_EQ(table.Color, gui::clWindow);
    EXPECT_EQ(table.Rows->GetRow(0)->VAlign, rpcTop);
}

} // namespace

namespace {

// The properties dialog with the sub-dialogs its buttons open, answered
// by kind: each sub-dialog's OK changes the values the properties dialog
// holds, and only the properties dialog's OK reaches the table.
class ItemPropSubDialogs : public ItemPropTest {
protected:
    // Answers every modal run: the properties dialog by Props, a
    // sub-dialog by Sub (OK when it answers True).
    int32_t RunTable(std::function<bool(TfrmRPItemProp&)> Props,
                     std::function<bool(gui::TForm&)> Sub) {
        // A button pressed in Props runs its sub-dialog as a nested call that ends before the
        // button's handler returns. Props can therefore check the new values right after the
        // click.
        gui::SetModalHandler([&](gui::TForm& Form) {
            auto* props = dynamic_cast<TfrmRPItemProp*>(&Form);
            const bool ok = props ? Props(*props) : Sub(Form);
            return int32_t(ok ? gui::mrOk : gui::mrCancel);
        });
        TrvActionTableProperties action;
        action.SetControl(editor.get());
        const int32_t before = Data().UndoList.Count();
        action.Execute(editor.get());
        return Data().UndoList.Count() - before;
    }
};

TEST_F(ItemPropSubDialogs, SpacingBordersAndPicturesComeBackAndApplyAsOneStep) {
    TRPTableItemInfo& table = AddTable();
    // Without a cell border the group starts hidden and the cell border dialog opens with no type
    // chosen, so this run covers turning the border on.
    table.CellBorderWidth = 0;
    // The four distances must be equal for the one spacing field to show a number; here it shows
    // 2.
    table.CellHSpacing = table.CellVSpacing = table.BorderHSpacing = table.BorderVSpacing = 2;
    table.BorderWidth = 1;
    table.BorderStyle = rptbRaised;
    gui::TBitmap tile(4, 3);
    std::vector<std::string> seen;
    const int32_t steps = RunTable(
        [&](TfrmRPItemProp& d) {
            EXPECT_EQ(d.seCellSpacing->GetValue(), 2);
            d.btnSpacingClick();
            // The spacing dialog answered 3, 4 and 5 and left the last open at 2, so one number
            // can no longer stand for all four.
            EXPECT_TRUE(d.seCellSpacing->GetIndeterminate()) << "the four differ now";
            d.btnTableBorderClick();
            EXPECT_FALSE(d.gbCellBorder->GetVisible()) << "cells without a border";
            d.btnCellBordersClick();
            EXPECT_TRUE(d.gbCellBorder->GetVisible());
            EXPECT_TRUE(d.cmbCellBorderColor->GetVisible());
            EXPECT_FALSE(d.cmbCellBorderLightColor->GetVisible()) << "a flat border";
            EXPECT_EQ(d.lblCellBorderColor->GetCaption(), RPAGetMessage(436));
            d.cmbTableColor->SetChosenColor(gui::clYellow);
            d.btnTableBackClick();
            d.btnCellBackClick();
            return true;
        },
        [&](gui::TForm& Form) {
            if (auto* spacing = dynamic_cast<TfrmRPSpacing*>(&Form)) {
                seen.push_back("spacing");
                EXPECT_EQ(spacing->seTop->GetValue(), 2);
                // Between cells: 3 across, 4 down; from the border: 5 across,
                // down left open (it keeps its value).
                spacing->seTop->SetValue(3);
                spacing->seBottom->SetValue(4);
                spacing->seLeft->SetValue(5);
                // An empty field means "no change", so BorderVSpacing is still 2 at the end.
                spacing->seRight->SetIndeterminate(true);
                return true;
            }
            if (auto* border = dynamic_cast<TfrmRPTableBrdr*>(&Form)) {
                // Both border dialogs are the same form class, so only the caption tells the
                // table's from the cells'.
                seen.push_back(border->GetCaption());
                if (border->GetCaption() == RPAGetMessage(418)) {
                    EXPECT_EQ(border->rgBorderType->GetItemIndex(), rpabtRaised);
                    // Entry 3 is width 4. The type is not touched, so the border must stay raised.
                    border->cmbBorderWidth->SetItemIndex(3);
                } else {
                    EXPECT_EQ(border->rgBorderType->GetItemIndex(), rpabtNone);
                    border->rgBorderType->SetItemIndex(rpabtFlat);
                    // Entry 1 is width 2, which together with the flat type gives the cells the
                    // border they lacked.
                    border->cmbBorderWidth->SetItemIndex(1);
                }
                return true;
            }
            if (auto* back = dynamic_cast<TfrmRPTableBack*>(&Form)) {
                seen.push_back("background");
                EXPECT_EQ(back->GetPicture(), nullptr);
                // The name was just added, so the count is 4 for the table's background, after
                // spacing and two borders, and 5 for the cells'. The differing styles show that
                // the two results are not mixed up.
                back->SetBackground(gui::clNone, seen.size() == 4 ? rpbsTiled : rpbsCentered,
                                    &tile);
                return true;
            }
            ADD_FAILURE() << "an unexpected dialog";
            return false;
        });
    const std::vector<std::string> expected = {"spacing", RPAGetMessage(418), RPAGetMessage(419),
                                               "background", "background"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(table.CellHSpacing, 3);
    EXPECT_EQ(table.CellVSpacing, 4);
    EXPECT_EQ(table.BorderHSpacing, 5);
    EXPECT_EQ(table.BorderVSpacing, 2);
    EXPECT_EQ(table.BorderWidth, 4);
    EXPECT_EQ(table.BorderStyle, rptbRaised);
    EXPECT_EQ(table.CellBorderWidth, 2);
    EXPECT_EQ(table.CellBorderStyle, rptbColor);
    // The background dialog was given no colour, yet the yellow chosen in the combo stays; the
    // picture and its style are what it adds.
    EXPECT_EQ(table.Color, gui::clYellow);
    EXPECT_EQ(table.GetBackgroundStyle(), rpbsTiled);
    ASSERT_NE(table.GetBackgroundImage(), nullptr);
    EXPECT_EQ(table.GetBackgroundImage()->GetWidth(), 4);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(table.GetCell(r, c)->GetBackgroundStyle(), rpbsCentered) << r << c;
            ASSERT_NE(table.GetCell(r, c)->GetBackgroundImage(), nullptr) << r << c;
        }

    // One Undo also has to take away the pictures, which the table and its cells did not have
    // before.
    editor->Undo();
    EXPECT_EQ(table.CellHSpacing, 2);
    EXPECT_EQ(table.BorderHSpacing, 2);
    EXPECT_EQ(table.BorderWidth, 1);
    EXPECT_EQ(table.CellBorderWidth, 0);
    EXPECT_EQ(table.GetBackgroundImage(), nullptr);
    EXPECT_EQ(table.GetCell(1, 1)->GetBackgroundImage(), nullptr);
}

TEST_F(ItemPropSubDialogs, CancelledSubDialogsAndACancelledDialogChangeNothing) {
    TRPTableItemInfo& table = AddTable();
    table.BorderWidth = 1;
    gui::TBitmap tile(4, 3);
    // The handler reads this by reference, so the same answers serve both rounds: first cancelled,
    // then confirmed.
    bool subOk = false;
    auto sub = [&](gui::TForm& Form) {
        // Each form gets a value unlike the table's own before the answer, so a cancelled form
        // whose values were still used would be noticed.
        if (auto* spacing = dynamic_cast<TfrmRPSpacing*>(&Form)) spacing->seTop->SetValue(9);
        if (auto* border = dynamic_cast<TfrmRPTableBrdr*>(&Form))
            border->rgBorderType->SetItemIndex(rpabtNone);
        if (auto* back = dynamic_cast<TfrmRPTableBack*>(&Form))
            back->SetBackground(gui::clNone, rpbsStretched, &tile);
        return subOk;
    };
    // Opens all five sub-dialogs in one go; each is closed before the next button is pressed.
    auto pressAll = [](TfrmRPItemProp& d) {
        d.btnSpacingClick();
        d.btnTableBorderClick();
        d.btnCellBordersClick();
        d.btnTableBackClick();
        d.btnCellBackClick();
    };
    // Sub-dialogs cancelled: OK keeps the table's own values.
    int32_t steps = RunTable(
        [&](TfrmRPItemProp& d) {
            pressAll(d);
            // The dialog keeps pending values of its own, and a cancelled sub-dialog must not
            // touch them.
            EXPECT_FALSE(d.TableBackground.Changed);
            EXPECT_EQ(d.TableBorder.Width, 1);
            return true;
        },
        sub);
    // OK adds its step even though the values come out the same as before.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(table.CellHSpacing, 2) << "the default spacing";
    EXPECT_EQ(table.BorderWidth, 1);
    EXPECT_EQ(table.CellBorderWidth, 1);
    EXPECT_EQ(table.GetBackgroundImage(), nullptr);
    // Sub-dialogs confirmed, the properties dialog cancelled.
    subOk = true;
    steps = RunTable(
        [&](TfrmRPItemProp& d) {
            pressAll(d);
            EXPECT_TRUE(d.TableBackground.Changed);
            // Choosing no border type is held as width 0, and the same answer for the cells hides
            // their border group.
            EXPECT_EQ(d.TableBorder.Width, 0);
            EXPECT_FALSE(d.gbCellBorder->GetVisible());
            return false;
        },
        sub);
    // The confirmed sub-dialogs changed only what the properties dialog held, so its Cancel drops
    // all of it and the table stays as it was.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(table.CellHSpacing, 2);
    EXPECT_EQ(table.BorderWidth, 1);
    EXPECT_EQ(table.CellBorderWidth, 1);
    EXPECT_EQ(table.GetBackgroundImage(), nullptr);
    EXPECT_EQ(table.GetCell(0, 1)->GetBackgroundImage(), nullptr);
}

} // namespace
