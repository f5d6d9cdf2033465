// The sample dialog on a real X server, in Czech and in Farsi (right to
// left), saved as pictures for a reviewer under the build's artifacts.
#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/dialogs/RPItemPropForm.h"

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

// Every page of the properties dialog, each saved as a picture.
TEST_P(DialogScreenshotTest, ShowsThePropertiesPages) {
    RPASelectLanguage(GetParam());
    TfrmRPItemProp dialog;
    dialog.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Widget()));
    QDir().mkpath(RP_ARTIFACTS_DIR);
    for (int32_t i = 0; i < dialog.pc->PageCount(); ++i) {
        dialog.pc->SetActivePage(&dialog.pc->Pages(i));
        QApplication::processEvents();
        const QImage picture = dialog.Widget()->grab().toImage();
        const QString name =
            QString(RP_ARTIFACTS_DIR "/item-properties-%1-%2.png").arg(GetParam()).arg(i);
        EXPECT_TRUE(picture.save(name));
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshotTest, ::testing::Values("Czech", "Farsi"));

} // namespace
