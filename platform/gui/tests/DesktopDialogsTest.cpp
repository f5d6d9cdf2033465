// The desktop's dialogs as the user meets them: the font dialog closed
// with OK changes only what the user changed.
#include "DesktopTestSupport.h"
#include "platform/gui/Controls.h"
#include "platform/gui/FontDialog.h"

#include <QApplication>
#include <QFontDialog>
#include <functional>
#include <gtest/gtest.h>

using namespace gui;

namespace {

class DesktopDialogs : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }
};

TEST_F(DesktopDialogs, TheFontDialogChangesOnlyWhatTheUserChanged) {
    struct Case {
        const char* what;
        std::function<void(QFontDialog&)> user;
        int32_t size;
    };
    const Case cases[] = {
        {"OK at once", [](QFontDialog& d) { d.accept(); }, 10},
        {"another size",
         [](QFontDialog& d) {
             QFont font = d.currentFont();
             font.setPointSize(14);
             d.setCurrentFont(font);
             d.accept();
         },
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Arial is rarely installed here: the dialog shows another family
        // and none of its styles need be called bold italic.
        TFontDialog dialog;
        dialog.Font.SetName("Arial");
        dialog.Font.SetSize(10);
        dialog.Font.SetStyle(TFontStyles{fsBold, fsItalic});
        WhenModalShows<QFontDialog>(c.user);
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Font.GetName(), "Arial");
        EXPECT_EQ(dialog.Font.GetSize(), c.size);
        EXPECT_EQ(dialog.Font.GetStyle(), (TFontStyles{fsBold, fsItalic}));
    }
    TFontDialog cancelled;
    cancelled.Font.SetName("Arial");
    WhenModalShows<QFontDialog>([](QFontDialog& d) { d.reject(); });
    EXPECT_FALSE(cancelled.Execute());
}

} // namespace
