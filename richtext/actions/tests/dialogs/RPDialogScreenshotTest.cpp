// The sample dialog on a real X server, in Czech and in Farsi (right to
// left), and each formatting dialog in Czech, page by page, saved as
// pictures for a reviewer under the build's artifacts.
#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPBackForm.h"
#include "richtext/actions/dialogs/RPFontForm.h"
#include "richtext/actions/dialogs/RPFourSidesForm.h"
#include "richtext/actions/dialogs/RPParaBorderForm.h"
#include "richtext/actions/dialogs/RPParaForm.h"
#include "richtext/editor/RichPaneEdit.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace richtext;

namespace {

class DialogScreenshotTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Widget()));
    const QImage picture = dialog.Widget()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    QDir().mkpath(RP_ARTIFACTS_DIR);
    const QString name = QString(RP_ARTIFACTS_DIR "/dialog-base-%1.png").arg(GetParam());
    EXPECT_TRUE(picture.save(name));
    // Something besides the background was drawn: the buttons and captions.
    EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshotTest, ::testing::Values("Czech", "Farsi"));

// Shows the form, saves a picture of each of its pages (or of the form).
void SaveEveryPage(gui::TForm& form, gui::TPageControl* pages, const QString& name) {
    form.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    QDir().mkpath(RP_ARTIFACTS_DIR);
    const int32_t count = pages ? pages->PageCount() : 1;
    for (int32_t i = 0; i < count; ++i) {
        if (pages) pages->SetActivePage(&pages->Pages(i));
        QApplication::processEvents();
        const QImage picture = form.Widget()->grab().toImage();
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
        EXPECT_TRUE(picture.save(QString(RP_ARTIFACTS_DIR "/%1-%2.png").arg(name).arg(i + 1)));
    }
    form.Widget()->hide();
}

class FormattingDialogScreenshots : public DialogScreenshotTest {};

TEST_F(FormattingDialogScreenshots, EachDialogInCzech) {
    RPASelectLanguage("Czech");
    {
        TfrmRPFont font;
        TRPAFontDialogValues values;
        values.FontName = "DejaVu Sans";
        values.SizeText = "12";
        values.Bold = gui::cbChecked;
        values.UnderlineIndex = 1 + rputDashed;
        font.SetDialogValues(values);
        font.FormActivate();
        SaveEveryPage(font, font.pc, "dialog-font");
    }
    {
        TfrmRPPara para;
        TRPTabInfos tabs(nullptr);
        tabs.Add()->SetPosition(40);
        para.SetTabs(tabs);
        para.FormActivate();
        SaveEveryPage(para, para.pc, "dialog-paragraph");
    }
    {
        TfrmRPParaBrdr border;
        border.FormActivate();
        border.rgBorderType->SetItemIndex(rpbDouble);
        border.cmbWidth->SetItemIndex(1);
        border.cmbColor->SetChosenColor(gui::clNavy);
        border.NoColor = false;
        border.SetColor(gui::clYellow);
        SaveEveryPage(border, border.PageControl1, "dialog-paragraph-border");
    }
    {
        TfrmRPFourSides padding;
        padding.SetValues(4, 4, 4, 0, true, true, true, false);
        SaveEveryPage(padding, nullptr, "dialog-padding");
        TfrmRPSpacing spacing;
        SaveEveryPage(spacing, nullptr, "dialog-cell-spacing");
    }
    {
        // Filled from an editor with a tiled picture and a coloured page.
        TRPStyle sheet;
        TRichPaneEdit editor;
        editor.SetStyle(&sheet);
        editor.Color = gui::clInfoBk;
        gui::TBitmap tile(16, 16);
        tile.Canvas().Brush.Color = gui::clAqua;
        tile.Canvas().FillRect({0, 0, 8, 8});
        editor.SetBackgroundBitmap(&tile);
        editor.SetBackgroundStyle(bsTiled);
        TfrmRPBack back;
        back.SetFromEditor(editor, nullptr, nullptr);
        SaveEveryPage(back, nullptr, "dialog-background");
    }
}

} // namespace
