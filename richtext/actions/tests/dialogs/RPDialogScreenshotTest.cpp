// The sample dialog on a real X server, in Czech and in Farsi (right to
// left), saved as pictures for a reviewer under the build's artifacts.
#include "../controls/ControlTestSupport.h"
#include "SampleDialog.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/dialogs/RPParaListForm.h"
#include "richtext/actions/dialogs/RPPasteFormatForm.h"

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

TEST(ListDialogScreenshotTest, ShowsTheListDialogs) {
    if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
    gui::EnsureWidgetApplication();
    TfrmRPListGallery gallery;
    SaveDialogPicture(gallery, "list-gallery");
    gallery.SetActivePage(1);
    SaveDialogPicture(gallery, "list-gallery-numbered");
    TfrmRPParaList customize;
    customize.SetListStyle(*gallery.RPStyle2.GetListStyles().GetItem(0));
    customize.lstLevels->SetItemIndex(2);
    customize.lstLevelsClick();
    SaveDialogPicture(customize, "customize-list");
    TfrmRPList paste;
    paste.Init("RichPane Format");
    SaveDialogPicture(paste, "paste-special");
}

} // namespace
