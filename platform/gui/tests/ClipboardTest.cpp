// The clipboard on a real X server: one write puts every format on it at
// once, another program (xclip) lists and reads them, plain text ends its
// lines as the desktop does (LF), a write with nothing in it leaves the
// clipboard alone, and its formats are read once per change of it.
#include "platform/gui/Clipboard.h"

#include "XvfbServer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/QtDataSource.h"

#include <QApplication>
#include <QMimeData>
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

// The engines end lines in CR LF; other programs here read LF, from the
// clipboard and from a drag alike.
TEST_F(ClipboardTest, PlainTextEndsItsLinesWithLineFeeds) {
    TClipboardWriter writer;
    writer.AddText(u"\u0160t\u011bn\u011b\r\nand cat\rend\r\n");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Xclip("-t text/plain"), "\u0160t\u011bn\u011b\nand cat\nend\n");

    struct Drag : TDragData {
        std::vector<std::string> Formats() override { return {"text/plain", "text/rtf"}; }
        std::string Render(std::string_view) override { return "a\r\nb"; }
    };
    std::unique_ptr<QMimeData> dragged(NewMimeDataOf(std::make_shared<Drag>()));
    EXPECT_EQ(dragged->data("text/plain").toStdString(), "a\nb");
    EXPECT_EQ(dragged->data("text/rtf").toStdString(), "a\r\nb");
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

// Actions ask on every idle moment: the formats come from one read per
// change of the clipboard, another program's write or this program's.
TEST_F(ClipboardTest, FormatsAreReadOncePerChange) {
    TClipboardWriter ours;
    ours.AddText(u"ours");
    ASSERT_TRUE(ours.Commit());
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_FALSE(ClipboardHasImage());
    uint64_t reads = ClipboardReads();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(ClipboardHasFormat("text/rtf"));
    EXPECT_EQ(ClipboardReads(), reads);

    RunWhileLooping("printf x | xclip -selection clipboard -i -t text/rtf >/dev/null 2>&1");
    ASSERT_TRUE(QTest::qWaitFor([] { return ClipboardHasFormat("text/rtf"); }, 5000));
    EXPECT_FALSE(ClipboardHasText());
    reads = ClipboardReads();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(ClipboardHasFormat("text/rtf"));
    EXPECT_EQ(ClipboardReads(), reads);

    // This program's write is seen at once.
    TClipboardWriter picture;
    picture.AddImage(TBitmap(2, 2));
    ASSERT_TRUE(picture.Commit());
    EXPECT_TRUE(ClipboardHasImage());
    EXPECT_FALSE(ClipboardHasFormat("text/rtf"));
}

} // namespace
