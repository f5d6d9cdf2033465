// The clipboard on a real X server: one write puts every format on it at
// once, another program (xclip) lists and reads them, and a write with
// nothing in it leaves the clipboard alone.
#include "platform/gui/Clipboard.h"

#include "XvfbServer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace gui;

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
        EnsureWidgetApplication();
    }
    // What xclip reads, while the event loop answers its requests.
    static std::string Xclip(const std::string& args) { return ReadClipboardWithXclip(args); }
};

TEST_F(ClipboardTest, OneWriteOfSeveralFormats) {
    TClipboardWriter writer;
    writer.AddBytes("application/x-test-format", std::string("\x03\0\0\0abc", 7));
    writer.AddText(u"P\u0159\u00edli\u0161");
    TBitmap picture(4, 3);
    writer.AddImage(picture);
    ASSERT_TRUE(writer.Commit());

    const std::string targets = Xclip("-t TARGETS");
    EXPECT_NE(targets.find("application/x-test-format"), std::string::npos) << targets;
    EXPECT_NE(targets.find("text/plain"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_EQ(Xclip("-t application/x-test-format"), std::string("\x03\0\0\0abc", 7));
    EXPECT_EQ(Xclip("-t text/plain"), "P\u0159\u00edli\u0161");
    EXPECT_EQ(ClipboardText(), u"P\u0159\u00edli\u0161");
    EXPECT_TRUE(ClipboardHasFormat("application/x-test-format"));
}

TEST_F(ClipboardTest, AnEmptyWriteChangesNothing) {
    TClipboardWriter first;
    first.AddText(u"kept");
    ASSERT_TRUE(first.Commit());
    TClipboardWriter empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(empty.Commit());
    EXPECT_EQ(ClipboardText(), u"kept");
}

} // namespace
