// The sample dialog on a real X server, in Czech and in Farsi (right to
// left), and each formatting dialog in Czech, page by page, saved as
// pictures for a reviewer under the build's artifacts.
#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/dialogs/RPFontForm.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPHyperlinkForm.h"
#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"
#include "richtext/actions/dialogs/RPIntegerForm.h"
#include "richtext/actions/dialogs/RPItemPropForm.h"
#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/dialogs/RPParaBorderForm.h"
#include "richtext/actions/dialogs/RPParaForm.h"
#include "richtext/actions/dialogs/RPParaListForm.h"
#include "richtext/actions/dialogs/RPPasteFormatForm.h"
#include "richtext/actions/dialogs/RPSplitForm.h"
#include "richtext/actions/dialogs/RPTableBackForm.h"
#include "richtext/actions/dialogs/RPTableBrdrForm.h"
#include "richtext/actions/dialogs/RPTableSizeForm.h"
#include "richtext/editor/RichPaneEdit.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

using namespace richtext;

namespace {

// The parameter is the language name as RPASelectLanguage takes it; it also becomes part of the
// picture's file name.
class DialogScreenshotTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without Xvfb reports a
        // skip and not a failure. TearDown still runs.
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        gui::EnsureWidgetApplication();
    }
    void TearDown() override { RPASelectLanguage("English (US)"); }
};

TEST_P(DialogScreenshotTest, ShowsTheDialog) {
    RPASelectLanguage(GetParam());
    SampleDialog dialog;
    dialog.Colour.SetChosenColor(gui::clNone);
    dialog.Widget()->show();
    // Grabbing earlier could catch a window that the server has not shown yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Widget()));
    const QImage picture = dialog.Widget()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Saving does not create directories, so the path is made first; mkpath also succeeds when it
    // is already there.
    QDir().mkpath(RP_ARTIFACTS_DIR);
    const QString name = QString(RP_ARTIFACTS_DIR "/dialog-base-%1.png").arg(GetParam());
    EXPECT_TRUE(picture.save(name));
    // Something besides the background was drawn: the buttons and captions.
    EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
}

// Every page of the properties dialog, each saved as a picture.
TEST_P(DialogScreenshotTest, ShowsThePropertiesPages) {
    RPASelectLanguage(GetParam());
    TfrmRPItemProp dialog;
    dialog.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Widget()));
    QDir().mkpath(RP_ARTIFACTS_DIR);
    for (int32_t i = 0; i < dialog.pc->PageCount(); ++i) {
        // Pages are drawn only when active, so each one is brought to the front before its picture
        // is taken.
        dialog.pc->SetActivePage(&dialog.pc->Pages(i));
        // Lets the layout and paint events of the page change run before the grab.
        QApplication::processEvents();
        const QImage picture = dialog.Widget()->grab().toImage();
        const QString name =
            QString(RP_ARTIFACTS_DIR "/item-properties-%1-%2.png").arg(GetParam()).arg(i);
        EXPECT_TRUE(picture.save(name));
        // The conversion builds a table of the colours used. A page left as one flat colour would
        // give a single entry and fail.
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshotTest, ::testing::Values("Czech", "Farsi"));

// The table dialogs and the size picker, in Czech, each filled as an
// action fills it.
std::unique_ptr<gui::TForm> InsertTableDialog() {
    auto form = std::make_unique<TfrmInsTable>();
    form->SetBestWidth(-60);
    return form;
}

std::unique_ptr<gui::TForm> NumberDialog() {
    // The number dialog is a general one: the caption and the label that give it its purpose come
    // from the caller, here as messages of the current language.
    auto form = std::make_unique<TfrmInteger>();
    form->SetFormCaption(RPAGetMessage(592));
    TfrmRPBase::SetControlText(*form->lbl, RPAGetMessage(593));
    return form;
}

std::unique_ptr<gui::TForm> SplitDialog() {
    return std::make_unique<TfrmRPSplit>();
}

std::unique_ptr<gui::TForm> TableBorderDialog() {
    auto form = std::make_unique<TfrmRPTableBrdr>();
    form->SetFormCaption(RPAGetMessage(418));
    form->SetBorder(rptbLoweredColor, gui::clYellow, gui::clNavy, 3);
    // Called by hand after the border is set, so that the activation step already finds the chosen
    // type, colours and width.
    form->FormActivate();
    return form;
}

std::unique_ptr<gui::TForm> TableBackgroundDialog() {
    auto form = std::make_unique<TfrmRPTableBack>();
    gui::TBitmap picture(60, 40);
    picture.Canvas().Brush.Color = gui::clTeal;
    // Painted from (10, 10) to (50, 30) on 60 by 40, the rectangle leaves a border of 10 on every
    // side, which makes the single tiles easy to tell apart.
    picture.Canvas().FillRect({10, 10, 50, 30});
    form->SetBackground(gui::clWhite, rpbsTiled, &picture);
    return form;
}

std::unique_ptr<gui::TForm> TableSizePicker() {
    auto form = std::make_unique<TfrmRPTableSize>();
    form->Init(RPAGetMessage(209), "Sans", RPALanguageCharset());
    // Passes a pointer position straight to the grid's handler, so the picture shows the picker as
    // it looks while the mouse is over it.
    form->GridMouseMove(70, 40);
    return form;
}

// Make is a function and not a finished dialog because the parameters are created before any test
// runs, when neither the application nor the language is set up. The dialog is built inside the
// test instead.
struct TableDialogShot {
    const char* Name;
    std::unique_ptr<gui::TForm> (*Make)();
};

class TableDialogScreenshotTest : public ::testing::TestWithParam<TableDialogShot> {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        gui::EnsureWidgetApplication();
        // Set here, before the test body calls Make, so that messages fetched while a dialog is
        // being built are Czech already.
        RPASelectLanguage("Czech");
    }
    void TearDown() override { RPASelectLanguage("English (US)"); }
};

// Shows a dialog and saves its picture as dialog-NAME.png.
void SaveDialogPicture(gui::TForm& Dialog, const char* Name) {
    Dialog.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.Widget()));
    const QImage picture = Dialog.Widget()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    QDir().mkpath(RP_ARTIFACTS_DIR);
    EXPECT_TRUE(picture.save(QString(RP_ARTIFACTS_DIR "/dialog-%1.png").arg(Name)));
    EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
}

TEST_P(TableDialogScreenshotTest, ShowsTheDialog) {
    std::unique_ptr<gui::TForm> form = GetParam().Make();
    SaveDialogPicture(*form, GetParam().Name);
    // Takes the window off the screen before the form is destroyed at the end of the scope.
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Table, TableDialogScreenshotTest,
                         ::testing::Values(TableDialogShot{"insert-table", InsertTableDialog},
                                           TableDialogShot{"number", NumberDialog},
                                           TableDialogShot{"split", SplitDialog},
                                           TableDialogShot{"table-border", TableBorderDialog},
                                           TableDialogShot{"table-background",
                                                           TableBackgroundDialog},
                                           TableDialogShot{"table-size", TableSizePicker}),
                         [](const ::testing::TestParamInfo<TableDialogShot>& Info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphens that suit a file name are removed: "table-border" becomes
                             // "tableborder".
                             std::string name = Info.param.Name;
                             std::erase(name, '-');
                             return name;
                         });

TEST(ListDialogScreenshotTest, ShowsTheListDialogs) {
    if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
    gui::EnsureWidgetApplication();
    // No language is selected here, so the captions are in the one currently in force.
    TfrmRPListGallery gallery;
    SaveDialogPicture(gallery, "list-gallery");
    // The gallery stays open between the two pictures; only its page changes, and the second file
    // gets its own name.
    gallery.SetActivePage(1);
    SaveDialogPicture(gallery, "list-gallery-numbered");
    TfrmRPParaList customize;
    // The customize dialog starts from the gallery's first list style. The gallery is declared
    // earlier and so is destroyed later than the dialog that was filled from it.
    customize.SetListStyle(*gallery.RPStyle2.GetListStyles().GetItem(0));
    customize.lstLevels->SetItemIndex(2);
    // The index is set from code, so the click handler is called by hand to do what a user's click
    // on the third level would do.
    customize.lstLevelsClick();
    SaveDialogPicture(customize, "customize-list");
    TfrmRPList paste;
    paste.Init("RichPane Format");
    SaveDialogPicture(paste, "paste-special");
}

// The dialogs of the insert commands, in Czech, with the symbol dialog's
// zoomed character shown over its cell.
TEST(InsertDialogScreenshots, ShowTheDialogs) {
    if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
    gui::EnsureWidgetApplication();
    RPASelectLanguage("Czech");
    TfrmRPHyp link;
    link.txtText->SetText("qvChat");
    link.txtTarget->SetText("http://www.example.cz");
    TfrmRPHypProp colours;
    colours.cmbText->SetChosenColor(gui::clBlue);
    colours.cmbHoverText->SetChosenColor(gui::clRed);
    TfrmRPInsertSymbol symbol;
    // 0x0161 is the Unicode value of the Czech letter š, so the dialog opens on a character
    // outside the basic Latin range.
    symbol.SetSymbol(0x0161, "DejaVu Sans", gui::DEFAULT_CHARSET);
    // The three forms have different classes; pointers to their common base let one loop save them
    // all. The forms themselves stay owned by this function.
    const std::pair<gui::TForm*, const char*> forms[] = {
        {&link, "hyperlink"}, {&colours, "hyperlink-colours"}, {&symbol, "symbol"}};
    // The zoomed character shows over the focused cell.
    symbol.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(symbol.Widget()));
    symbol.dg->SetFocus();
    symbol.dgEnter();
    // The short wait runs the event loop, giving the zoomed character time to appear and be
    // painted before the pictures are taken.
    QTest::qWait(50);
    for (const auto& [form, name] : forms)
        SaveDialogPicture(*form, name);
    // Dragged larger by the user, the table's characters grow with it.
    symbol.Widget()->resize(900, 480);
    QApplication::processEvents();
    SaveDialogPicture(symbol, "symbol-enlarged");
    // A plain TEST has no fixture to clean up after it, so the language is put back here.
    RPASelectLanguage("English (US)");
}

// Shows the form, saves a picture of each of its pages (or of the form).
void SaveEveryPage(gui::TForm& form, gui::TPageControl* pages, const QString& name) {
    form.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    QDir().mkpath(RP_ARTIFACTS_DIR);
    // A form without pages is passed with a null control and counts as one page, so its file name
    // ends in -1.
    const int32_t count = pages ? pages->PageCount() : 1;
    for (int32_t i = 0; i < count; ++i) {
        if (pages) pages->SetActivePage(&pages->Pages(i));
        QApplication::processEvents();
        const QImage picture = form.Widget()->grab().toImage();
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
        // Files are numbered from 1 while the pages are counted from 0: the first page of
        // "dialog-font" becomes dialog-font-1.png.
        EXPECT_TRUE(picture.save(QString(RP_ARTIFACTS_DIR "/%1-%2.png").arg(name).arg(i + 1)));
    }
    // Each form is hidden once it is done, so the next dialog is not shown among the windows of
    // the earlier ones.
    form.Widget()->hide();
}

// Borrows the Xvfb check and the language reset of its base. The tests are written with TEST_F and
// have no parameter, so they must not call GetParam.
class FormattingDialogScreenshots : public DialogScreenshotTest {};

TEST_F(FormattingDialogScreenshots, EachDialogInCzech) {
    RPASelectLanguage("Czech");
    {
        TfrmRPFont font;
        TRPAFontDialogValues values;
        values.FontName = "DejaVu Sans";
        values.SizeText = "12";
        values.Bold = gui::cbChecked;
        // The underline list is shifted by one against the enumeration, hence the 1 added to the
        // type.
        values.UnderlineIndex = 1 + rputDashed;
        font.SetDialogValues(values);
        font.FormActivate();
        SaveEveryPage(font, font.pc, "dialog-font");
    }
    {
        TfrmRPPara para;
        // A tab of each alignment, each with its picture in the list.
        TRPTabInfos tabs(nullptr);
        for (TRPTabAlign align : {rptaLeft, rptaCenter, rptaRight}) {
            TRPTabInfo& tab = *tabs.Add();
            // Count already includes the tab just added, so the three positions are 40, 80 and
            // 120.
            tab.SetPosition(40 * tabs.Count());
            tab.Align = align;
        }
        para.SetTabs(tabs);
        para.FormActivate();
        SaveEveryPage(para, para.pc, "dialog-paragraph");
    }
    {
        TfrmRPParaBrdr border;
        border.FormActivate();
        // Here the controls are set after the activation, so the pictures show these values and
        // not what activation put there.
        border.rgBorderType->SetItemIndex(rpbDouble);
        border.cmbWidth->SetItemIndex(1);
        border.cmbColor->SetChosenColor(gui::clNavy);
        border.NoColor = false;
        border.SetColor(gui::clYellow);
        SaveEveryPage(border, border.PageControl1, "dialog-paragraph-border");
    }
    {
        TfrmRPFourSides padding;
        // The fourth side differs from the others in both its value and its flag, so the picture
        // shows the two cases side by side.
        padding.SetValues(4, 4, 4, 0, true, true, true, false);
        SaveEveryPage(padding, nullptr, "dialog-padding");
        TfrmRPSpacing spacing;
        SaveEveryPage(spacing, nullptr, "dialog-cell-spacing");
    }
    {
        // Filled from an editor with a tiled picture and a coloured page.
        TRPStyle sheet;
        // The style sheet is declared before the editor that points to it, and locals are
        // destroyed in reverse order, so it outlives the editor.
        TRichPaneEdit editor;
        editor.SetStyle(&sheet);
        editor.Color = gui::clInfoBk;
        gui::TBitmap tile(16, 16);
        tile.Canvas().Brush.Color = gui::clAqua;
        // Only the top left quarter of the 16 by 16 tile is painted, which makes the repetition
        // visible once it is tiled.
        tile.Canvas().FillRect({0, 0, 8, 8});
        editor.SetBackgroundBitmap(&tile);
        editor.SetBackgroundStyle(bsTiled);
        TfrmRPBack back;
        // The dialog reads its state from the editor, so colour, bitmap and style all have to be
        // set before this call.
        back.SetFromEditor(editor, nullptr, nullptr);
        SaveEveryPage(back, nullptr, "dialog-background");
    }
}

} // namespace
