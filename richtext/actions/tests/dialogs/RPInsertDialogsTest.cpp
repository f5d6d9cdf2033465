// The hyperlink, link-colour and symbol dialogs driven through QTest, the
// symbol dialog's block table, and the insert actions that open them or
// insert at the caret (pictures, lines, symbols).
#include "../file/ScriptedBoxes.h"
#include "../formatting/ActionTestSupport.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/CodePage.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/dialogs/RPHyperlinkForm.h"
#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/insert/RPAInsertActions.h"
#include "richtext/actions/insert/RPAInsertHyperlink.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/model/RPItemTypes.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Message boxes are answered and recorded by the fixture's own object. The modal and file dialog
// handlers are installed by the tests that need them and cleared here, before the locals they
// capture could be used again.
class InsertDialogsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        gui::SetMessageService(&boxes);
    }
    void TearDown() override {
        gui::SetModalHandler(nullptr);
        gui::SetFileDialogHandler(nullptr);
        gui::SetMessageService(nullptr);
        ActionTest::TearDown();
    }
    // Sends real key events, so the edit's change handling runs as it does for a user. The keys
    // are added to the text already there.
    static void Type(gui::TEdit& Edit, const char* Text) { QTest::keyClicks(Edit.Widget(), Text); }
    // The rows with ink of the grid's cell, as a measure of the character.
    static int32_t InkHeight(TRPGrid& Grid, int32_t Col, int32_t Row) {
        const QImage image = Grid.Widget()->grab().toImage();
        const gui::TRect r = Grid.CellRect(Col, Row);
        int32_t top = -1, bottom = -1;
        // Stops at the edge of the grabbed image, since a cell's rectangle may reach beyond what
        // is visible.
        for (int32_t y = r.Top; y < r.Bottom && y < image.height(); ++y)
            for (int32_t x = r.Left; x < r.Right && x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        // An empty cell gives 0. Otherwise both end rows count, so ink from row 10 to row 19 gives
        // 10.
        return top < 0 ? 0 : bottom - top + 1;
    }
    ScriptedBoxes boxes;
};

TEST_F(InsertDialogsTest, HyperlinkDialogAllowsOkOnlyForATextAndATarget) {
    TfrmRPHyp dialog;
    EXPECT_EQ(dialog.GetCaption(), "Insert Hyperlink");
    // Activation works out the first state of OK; with both boxes empty it must be off.
    dialog.FormActivate();
    EXPECT_FALSE(dialog.btnOk->GetEnabled());
    Type(*dialog.txtText, "web");
    Type(*dialog.txtTarget, "   ");
    EXPECT_FALSE(dialog.btnOk->GetEnabled()) << "a target of blanks is none";
    // The key is added after the three blanks, so the target becomes "   x": blanks in front do
    // not matter once there is something else.
    Type(*dialog.txtTarget, "x");
    EXPECT_TRUE(dialog.btnOk->GetEnabled());
    // Linking a selection: the text box is off, an empty target removes.
    dialog.txtTarget->SetText("");
    dialog.txtText->SetEnabled(false);
    // Disabling the text box is followed by the change handler, because OK is worked out from both
    // boxes when the target changes.
    dialog.txtTargetChange();
    EXPECT_TRUE(dialog.btnOk->GetEnabled());
}

// OK and Cancel read in the dialogs' language in every dialog, also in
// those that caption only their own controls; message boxes take the same
// two captions and leave Yes and No to the desktop.
TEST_F(InsertDialogsTest, OkAndCancelFollowTheLanguage) {
    EXPECT_EQ(RPAMessageButtonCaption(gui::mbCancel), u"Cancel");
    // The language is shared by the whole program, so it is put back at the end of the test;
    // otherwise later tests that expect English captions would read Czech ones.
    RPASelectLanguage("Czech");
    TfrmRPHyp link;
    TfrmRPHypProp colours;
    TfrmRPInsertSymbol symbol;
    for (gui::TForm* form : std::initializer_list<gui::TForm*>{&link, &colours}) {
        auto& dialog = static_cast<TfrmRPBase&>(*form);
        EXPECT_EQ(dialog.GetOkButton()->GetCaption(), "OK");
        // Captions are held in the language's code page and converted for the comparison, while
        // the message box captions below are already wide strings.
        EXPECT_EQ(rtl::AnsiToUtf8(dialog.GetCancelButton()->GetCaption()), "Storno");
    }
    EXPECT_EQ(symbol.btnOk->GetCaption(), RPAGetMessage(211)) << "Insert, not OK";
    EXPECT_EQ(rtl::AnsiToUtf8(symbol.btnCancel->GetCaption()), "Storno");

    EXPECT_EQ(RPAMessageButtonCaption(gui::mbCancel), u"Storno");
    EXPECT_EQ(RPAMessageButtonCaption(gui::mbOK), u"OK");
    EXPECT_EQ(RPAMessageButtonCaption(gui::mbYes), u"");
    RPASelectLanguage("English (US)");
}

TEST_F(InsertDialogsTest, AsNormalCopiesTheNormalColours) {
    TfrmRPHypProp dialog;
    EXPECT_TRUE(dialog.cmbText->GetIndeterminate());
    dialog.cmbText->SetChosenColor(gui::clRed);
    dialog.cmbTextBack->SetChosenColor(gui::clYellow);
    dialog.cmbHoverText->SetChosenColor(gui::clGreen);
    // The form is shown first so that the check box can take the key presses.
    dialog.Widget()->show();
    QTest::keyClick(dialog.cbAsNormal->Widget(), Qt::Key_Space);
    // Ticking the box copies text to hover text and background to hover background, overwriting
    // the green set before, and locks the hover combo while the box stays ticked.
    EXPECT_EQ(dialog.cmbHoverText->GetChosenColor(), gui::clRed);
    EXPECT_EQ(dialog.cmbHoverTextBack->GetChosenColor(), gui::clYellow);
    EXPECT_FALSE(dialog.cmbHoverText->GetEnabled());
    // Unticking gives back control but not the old value: the hover colour stays red and the green
    // is lost.
    QTest::keyClick(dialog.cbAsNormal->Widget(), Qt::Key_Space);
    EXPECT_TRUE(dialog.cmbHoverText->GetEnabled());
    EXPECT_EQ(dialog.cmbHoverText->GetChosenColor(), gui::clRed) << "nothing restored";
}

// The attributes dialog's combos ask for more colours through the
// program's colour dialog.
TEST_F(InsertDialogsTest, HyperlinkDialogGivesTheActionItsColours) {
    TrvActionInsertHyperlink link;
    gui::TColorDialog programDialog;
    // The settings now point to a local object, so the pointer has to be taken out again before
    // this test returns.
    RPASettings().ColorDialog = &programDialog;
    // One handler serves two nested dialogs. EditLink opens the hyperlink dialog, whose attributes
    // button opens the second form and so enters this handler again before the first call has
    // returned.
    gui::SetModalHandler([&](gui::TForm& Form) {
        if (auto* props = dynamic_cast<TfrmRPHypProp*>(&Form)) {
            for (TRPColorCombo* combo :
                 {props->cmbText, props->cmbTextBack, props->cmbHoverText, props->cmbHoverTextBack})
                EXPECT_EQ(combo->ColorDialog, &programDialog);
            props->cmbText->SetChosenColor(gui::clMaroon);
            return int32_t(gui::mrOk);
        }
        auto& dialog = static_cast<TfrmRPHyp&>(Form);
        EXPECT_FALSE(dialog.txtText->GetEnabled());
        // Linking a selection shows a placeholder in the disabled text box, while the existing
        // target is offered for editing.
        EXPECT_EQ(dialog.txtText->GetText(), "<<selection>>");
        EXPECT_EQ(dialog.txtTarget->GetText(), "old");
        dialog.btnHypPropClick();
        dialog.txtTarget->SetText("new");
        return int32_t(gui::mrOk);
    });
    std::string text, target = "old";
    const bool edited = link.EditLink(false, text, target);
    // Reset ahead of the assertion below, which leaves the test at once on failure and would skip
    // any cleanup placed after it.
    RPASettings().ColorDialog = nullptr;
    ASSERT_TRUE(edited);
    EXPECT_EQ(target, "new");
    // The colour chosen in the inner dialog has to travel through the outer one and end up in the
    // action.
    EXPECT_EQ(link.Color, gui::clMaroon);
}

TEST_F(InsertDialogsTest, BlockTable) {
    const std::vector<rtl::TUnicodeBlock>& blocks = TfrmRPInsertSymbol::UnicodeBlocks();
    // The count includes the "All" entry, which spans the other ranges and is not a block of its
    // own.
    ASSERT_EQ(blocks.size(), 122u);
    EXPECT_EQ(blocks[0].Name, "All");
    EXPECT_EQ(blocks[0].First, 0x20);
    EXPECT_EQ(blocks[0].Last, 0xFFFF);
    EXPECT_EQ(blocks[1].Name, "Basic Latin");
    // The range starts at the space, so the control characters below it get no cells.
    EXPECT_EQ(blocks[1].First, 0x20);
    // Starts at 2 because entry 0 overlaps the rest. From entry 1 on the ranges must ascend
    // without overlapping; gaps between them are allowed.
    for (size_t i = 2; i < blocks.size(); ++i) {
        EXPECT_GT(blocks[i].First, blocks[i - 1].Last) << blocks[i].Name;
        EXPECT_LE(blocks[i].First, blocks[i].Last) << blocks[i].Name;
    }
    // Returns a pointer into the dialog's own table, or null for an unknown name, so a missing
    // block fails a check instead of ending the loop unnoticed.
    const auto find = [&](const std::string& Name) -> const rtl::TUnicodeBlock* {
        for (const rtl::TUnicodeBlock& b : blocks)
            if (b.Name == Name) return &b;
        return nullptr;
    };
    for (const char* name : {"Latin-1 Supplement", "Latin Extended-A", "Greek and Coptic",
                             "Halfwidth and Fullwidth Forms", "Arabic Presentation Forms-B",
                             "High Surrogates", "Low Surrogates", "Private Use Area", "Specials"})
        EXPECT_NE(find(name), nullptr) << name;
    const rtl::TUnicodeBlock* half = find("Combining Half Marks");
    ASSERT_NE(half, nullptr);
    // Sixteen codes, which the symbol dialog's test below uses as a block that does not fill one
    // row.
    EXPECT_EQ(half->First, 0xFE20);
    EXPECT_EQ(half->Last, 0xFE2F);
}

TEST_F(InsertDialogsTest, SymbolDialogCellsCodesAndBlocks) {
    TfrmRPInsertSymbol dialog;
    uint16_t code = 0;
    std::string font;
    gui::TFontCharset charset = 0;
    dialog.GetSymbol(code, font, charset);
    EXPECT_EQ(code, 183) << "it opens on the middle dot";
    EXPECT_EQ(dialog.dg->GetColCount(), 28);
    // The code line is bold in the dialog's font; the other labels are not.
    EXPECT_TRUE(dialog.Label1->Widget()->font().bold());
    EXPECT_EQ(dialog.Label1->Widget()->font().family(), dialog.lblFont->Widget()->font().family());
    EXPECT_FALSE(dialog.lblFont->Widget()->font().bold());

    // The block list is used with the default character set, so that set is selected before a
    // block is chosen.
    dialog.cmbCharset->SetItemIndex(dialog.cmbCharset->IndexOfCharset(gui::DEFAULT_CHARSET));
    dialog.cmbCharsetClick();
    const auto& blocks = TfrmRPInsertSymbol::UnicodeBlocks();
    int32_t half = 0;
    // The search has no end check and relies on the name being in the table. The index found is
    // used directly for the combo, whose entries must be in the same order as the table.
    while (blocks[half].Name != "Combining Half Marks")
        ++half;
    dialog.cmbBlock->SetItemIndex(half);
    dialog.cmbBlockClick();
    EXPECT_EQ(dialog.dg->GetRowCount(), 1);
    // The block starts at 0xFE20, so column 15 is 0xFE2F, or 65071, its last code. Column 16
    // exists in the 28-column grid but lies past the block: OK goes off and no code is shown.
    dialog.dg->SelectCell(15, 0);
    EXPECT_TRUE(dialog.btnOk->GetEnabled());
    EXPECT_EQ(dialog.Label1->GetCaption(), "Character code: Unicode 65071");
    dialog.dg->SelectCell(16, 0);
    EXPECT_FALSE(dialog.btnOk->GetEnabled());
    EXPECT_EQ(dialog.Label1->GetCaption(), "(no character)");

    // A single-byte set shows codes 32 to 255 in eight rows.
    const int32_t ansi = dialog.cmbCharset->IndexOfCharset(gui::ANSI_CHARSET);
    // The set may be absent from the combo, which gives a negative index; this part is then
    // skipped.
    if (ansi >= 0) {
        dialog.cmbCharset->SetItemIndex(ansi);
        dialog.cmbCharsetClick();
        EXPECT_EQ(dialog.dg->GetRowCount(), 8);
        // 224 codes in 28 columns fill exactly 8 rows. The last cell has index 7 * 28 + 27 = 223,
        // and 32 + 223 = 255.
        dialog.dg->SelectCell(27, 7);
        EXPECT_EQ(dialog.Label1->GetCaption(), "Character code: 255");
        EXPECT_FALSE(dialog.cmbBlock->GetVisible());
    }
}

TEST_F(InsertDialogsTest, EnlargingTheSymbolDialogEnlargesTheCharacters) {
    TfrmRPInsertSymbol dialog;
    dialog.SetSymbol(0x41, "Liberation Sans", gui::DEFAULT_CHARSET);
    // Entry 1 starts at 0x20, so with 28 columns the cell at column 1, row 1 is 0x20 + 28 + 1 =
    // 0x3D, the equals sign measured below.
    dialog.cmbBlock->SetItemIndex(1);
    dialog.cmbBlockClick();
    const int32_t before = InkHeight(*dialog.dg, 1, 1); // "="
    const int32_t widthBefore = dialog.dg->GetWidth();
    // The user drags the frame: the grid lays itself out again.
    EXPECT_EQ(dialog.GetBorderStyle(), gui::bsSizeable);
    dialog.Show();
    dialog.Widget()->resize(1000, 600);
    // The grid lays itself out in answer to the resize, so pending events are handled before it is
    // measured.
    QApplication::processEvents();
    EXPECT_GT(dialog.dg->GetWidth(), widthBefore);
    EXPECT_GT(InkHeight(*dialog.dg, 1, 1), before);
    // Never narrower than the table was designed.
    dialog.Widget()->resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(dialog.ClientWidth(), 622);
    EXPECT_GE(dialog.dg->GetWidth(), widthBefore);
    dialog.Hide();
    // The other dialogs keep their designed size.
    EXPECT_EQ(TfrmRPHypProp().GetBorderStyle(), gui::bsDialog);
}

TEST_F(InsertDialogsTest, InsertSymbolTwiceStartsOnTheLastSymbol) {
    TrvActionInsertSymbol symbol;
    std::vector<uint16_t> shown;
    gui::SetModalHandler([&](gui::TForm& Form) {
        auto& dialog = static_cast<TfrmRPInsertSymbol&>(Form);
        uint16_t code = 0;
        std::string font;
        gui::TFontCharset charset = 0;
        dialog.GetSymbol(code, font, charset);
        // Records the code the dialog opened on, before the handler changes anything.
        shown.push_back(code);
        // Just the first run picks a symbol. The second accepts the dialog as it finds it, so the
        // same symbol is inserted again if the action remembered it.
        if (shown.size() == 1) dialog.SetSymbol(0x2713, "DejaVu Sans", gui::DEFAULT_CHARSET);
        return int32_t(gui::mrOk);
    });
    Start({"ab"}, 0, 2);
    Run(symbol);
    Run(symbol);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], 0x2713);
    // The first text, one item for both symbols and a closing item. The two symbols share an item,
    // so the second run reused the style made by the first.
    ASSERT_EQ(Data().GetItemCount(), 3);
    EXPECT_EQ(RPRawToWideString(Data().GetRawItemText(1)), u"\u2713\u2713");
    const TFontInfo& style = TextStyle(1);
    EXPECT_TRUE(style.Unicode);
    EXPECT_EQ(style.FontName, "DejaVu Sans");
    EXPECT_TRUE(style.Protection.Contains(rpprDoNotAutoSwitch));
    EXPECT_EQ(StyleOf(2), 0) << "the current style is put back";
}

TEST_F(InsertDialogsTest, AOneByteSymbolKeepsTheCharacterPicked) {
    TrvActionInsertSymbol symbol;
    // Cell 0xC0 of the Cyrillic character set (windows-1251) is "А".
    gui::SetModalHandler([&](gui::TForm& Form) {
        // The code is a byte in the given character set, not a Unicode value, and has to reach the
        // document unchanged.
        static_cast<TfrmRPInsertSymbol&>(Form).SetSymbol(0xC0, "Liberation Sans", 204);
        return int32_t(gui::mrOk);
    });
    Start({"ab"}, 0, 2);
    Run(symbol);
    ASSERT_EQ(Data().GetItemCount(), 3);
    const TFontInfo& style = TextStyle(1);
    EXPECT_EQ(style.Charset, 204);
    // Both the style and the item must be marked as not Unicode, because the single stored byte
    // gets its meaning from the style's character set.
    EXPECT_FALSE(style.Unicode);
    EXPECT_FALSE(RPIsUnicodeText(Data().GetItemOptions(1)));
    EXPECT_EQ(Data().GetRawItemText(1), "\xC0");
}

TEST_F(InsertDialogsTest, InsertPictureAndLine) {
    // A one-pixel 24-bit picture.
    const std::string file = TempPath("fileact", "dot.bmp");
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,   54, 0, 0, 0,  40,
                                 0,   0,   0,  1, 0, 0, 0, 1, 0, 0,   0,  1, 0, 24, 0,
                                 0,   0,   0,  0, 4, 0, 0, 0, 0, 0,   0,  0, 0, 0,  0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0, 255, 0,  0, 0};
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the action reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    TrvActionInsertPicture picture;
    // Makes the action store the file's name with the picture, which is read back as an extra
    // property below.
    picture.StoreFileName = true;
    gui::SetFileDialogHandler([&](gui::TOpenDialog& Dialog) {
        EXPECT_EQ(Dialog.Kind(), gui::fdkOpenPicture);
        Dialog.FileName = file;
        return true;
    });
    Start({"ab"}, 0, 2);
    EXPECT_EQ(Run(picture), 1) << "the picture and its file name are one step";
    ASSERT_EQ(Data().GetItemStyle(1), rpsPicture);
    std::string stored;
    Data().GetItem(1)->GetExtraStrProperty(rpespImageFileName, stored);
    EXPECT_EQ(stored, file);

    // Overwrites the same file with text. The file dialog handler still picks it, so loading fails
    // on the content and not on a missing file.
    std::ofstream(file) << "no picture";
    // A failed load changes nothing in the document and so adds no step.
    EXPECT_EQ(Run(picture), 0);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    // Compares just the start of the message, leaving room for details after it.
    EXPECT_EQ(boxes.Texts[0].rfind("Error loading image file.", 0), 0u);
    std::remove(file.c_str());

    TrvActionInsertHLine line;
    line.Color = gui::clRed;
    line.Width = 3;
    Run(line);
    EXPECT_EQ(Data().GetItemStyle(Data().GetCaretItemNo()), rpsBreak);
}

TEST_F(InsertDialogsTest, InsertCommandsAreOffAcrossCells) {
    TrvActionInsertHLine line;
    TrvActionInsertHyperlink link;
    TrvActionInsertFile file;
    // Text tags are switched on first because the hyperlink action needs them; without them it
    // would be off for a reason unrelated to cells.
    editor->Options.Include(rpoTagsArePChars);
    for (TrvAction* action : std::initializer_list<TrvAction*>{&line, &link, &file}) {
        // Each action is first seen enabled under the same conditions, so the later change can
        // come only from the partly selected item.
        action->SetControl(editor.get());
        action->Update(editor.get());
        EXPECT_TRUE(action->GetEnabled());
        Data().PartiallySelectedItem = Data().GetItem(0); // stands for a table's cells
        action->Update(editor.get());
        EXPECT_FALSE(action->GetEnabled());
        // Cleared in each round, since the next action has to start from the enabled state.
        Data().PartiallySelectedItem = nullptr;
    }
    editor->Options.Exclude(rpoTagsArePChars);
    // No item is partly selected at this point, so the missing tag option alone turns the link
    // action off.
    link.Update(editor.get());
    EXPECT_FALSE(link.GetEnabled()) << "links need text tags";
}

} // namespace
