// The sample dialog on a real X server, in Czech and in Farsi (right to
// left), saved as pictures for a reviewer under the build's artifacts.
#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/controls/RPGrid.h"
#include "richtext/actions/dialogs/RPHyperlinkForm.h"
#include "richtext/actions/dialogs/RPHyperlinkPropForm.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"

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
    symbol.SetSymbol(0x0161, "DejaVu Sans", gui::DEFAULT_CHARSET);
    const std::pair<gui::TForm*, const char*> forms[] = {
        {&link, "hyperlink"}, {&colours, "hyperlink-colours"}, {&symbol, "symbol"}};
    QDir().mkpath(RP_ARTIFACTS_DIR);
    for (const auto& [form, name] : forms) {
        form->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        if (form == &symbol) {
            symbol.dg->SetFocus();
            symbol.dgEnter();
        }
        QTest::qWait(50);
        const QImage picture = form->Widget()->grab().toImage();
        EXPECT_TRUE(picture.save(QString(RP_ARTIFACTS_DIR "/dialog-%1.png").arg(name)));
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3) << name;
    }
    RPASelectLanguage("English (US)");
}

} // namespace
