// The find and replace dialogs, both pages of the page setup dialog and
// the print preview window with a printout, shown on a real X server and
// saved as pictures for a reviewer under the build's artifacts.
#include "platform/gui/FindDialog.h"
#include "platform/gui/StdControls.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/dialogs/RPPageSetupForm.h"
#include "richtext/actions/preview/RPPreviewForm.h"
#include "richtext/actions/preview/RPPrintPreview.h"
#include "richtext/interchange/print/tests/PrintTestSupport.h"

#include <QDir>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

// The fixture's printer makes the application, so the server must run
// before any fixture exists.
const bool serverStarted = XvfbServer::Shared().Running();

class PrintScreenshots : public PrintTest {
protected:
    void SetUp() override {
        if (!serverStarted) GTEST_SKIP() << "Xvfb is not installed";
        PrintTest::SetUp();
    }
    // Shows the window, saves its picture and checks that more than the
    // background was drawn.
    static void Shoot(gui::TForm& Form, const char* Name) {
        QWidget* window = Form.Widget();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(50);
        const QImage picture = window->grab().toImage();
        QDir().mkpath(RP_ARTIFACTS_DIR);
        EXPECT_TRUE(picture.save(QString(RP_ARTIFACTS_DIR "/%1.png").arg(Name)));
        EXPECT_GT(picture.convertToFormat(QImage::Format_Indexed8).colorCount(), 3) << Name;
        window->hide();
    }
};

TEST_F(PrintScreenshots, FindAndReplaceDialogs) {
    gui::TFindDialog find;
    find.SetFindText("needle");
    Shoot(find, "find-dialog");
    gui::TReplaceDialog replace;
    replace.SetFindText("cat");
    replace.SetReplaceText("cats");
    replace.SetOptions({gui::frDown, gui::frMatchCase});
    Shoot(replace, "replace-dialog");
}

TEST_F(PrintScreenshots, PageSetupDialog) {
    TfrmRPPageSetup dialog;
    ASSERT_TRUE(dialog.Init(*print));
    Shoot(dialog, "page-setup-page");
    dialog.pc->SetActivePage(dialog.tsHF);
    Shoot(dialog, "page-setup-header-footer");
}

TEST_F(PrintScreenshots, PreviewWindow) {
    Paragraph("Line", 30, 0);
    ASSERT_GE(Format(), 2);
    TfrmRPPreview form;
    form.SetClientSize(640, 480);
    form.rppp->SetRPPrint(print.get());
    form.actFirstExecute();
    form.rppp->SetZoomMode(rpzmFullPage);
    Shoot(form, "print-preview");
    form.rppp->SetRPPrint(nullptr);
}

} // namespace
