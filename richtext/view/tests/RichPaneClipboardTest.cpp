// Copying from the view on a real X server: another program (xclip) finds
// the engine's format, plain text and RTF on the clipboard, the RPF block
// carries its length and reads back into the same document, and the text
// is the selection's.
#include "LayoutTestSupport.h"
#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/Streams.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/view/RichPane.h"

#include <QTest>
#include <cstring>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Copies from a pane on a virtual X server and reads the clipboard back through a separate xclip
// process, so the data has to leave the program to be seen. The fixture skips when Xvfb or xclip
// is missing, then fills the style sheet and hands it to a new pane. The tests add text, format
// it, select by item and offset, and copy. The sheet is declared before the pane, so it is
// destroyed after it.
class RichPaneClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        RPInstallWriters();
        FillLayoutSheet(sheet);
        pane = std::make_unique<TRichPane>();
        pane->SetStyle(&sheet);
        pane->SetBounds(0, 0, 300, 200);
    }
    static std::string Xclip(const std::string& args) { return ReadClipboardWithXclip(args); }
    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
};

TEST_F(RichPaneClipboard, CopyPutsEveryEnabledFormat) {
    pane->AddText("First paragraph", 0, 0);
    pane->AddText("Second one", 1, 0);
    pane->AddText("Third", 0, 0);
    pane->FormatDocument();
    // Offsets are 1-based and lie before a character: 7 in "First paragraph" is before the "p",
    // and 7 in "Second one" is just past the "d".
    pane->SetSelectionBounds(0, 7, 1, 7); // "paragraph" .. "Second"
    ASSERT_TRUE(pane->CopySelection());

    const std::string targets = Xclip("-t TARGETS");
    for (const char* format : {"application/x-richpane-format", "text/plain", "text/rtf"})
        EXPECT_NE(targets.find(format), std::string::npos) << format << " in " << targets;
    EXPECT_EQ(pane->GetSelText(), "paragraph\r\nSecond");
    EXPECT_EQ(Xclip("-t text/plain"), "paragraph\nSecond") << "lines end as the desktop's do";
    EXPECT_NE(Xclip("-t text/rtf").find("{\\rtf1"), std::string::npos);

    const std::string block = Xclip("-t application/x-richpane-format");
    ASSERT_GE(block.size(), 4u);
    uint32_t size = 0;
    // The leading four bytes hold the length of what follows, not counting themselves. The size
    // check above keeps this copy in bounds and the subtraction below from wrapping.
    std::memcpy(&size, block.data(), 4);
    EXPECT_EQ(size, block.size() - 4);
    TRPStyle readSheet;
    TRPLayoutRPData read(&readSheet);
    rtl::TMemoryStream stream;
    stream.WriteString(block.substr(4));
    // Writing leaves the position at the end, so it is rewound before loading.
    stream.SetPosition(0);
    ASSERT_TRUE(read.LoadRPF(stream));
    ASSERT_EQ(read.GetItemCount(), 2);
    EXPECT_EQ(read.GetRawItemText(0), "paragraph");
    EXPECT_EQ(read.GetRawItemText(1), "Second");
    EXPECT_EQ(read.GetItemStyle(1), 1);
}

TEST_F(RichPaneClipboard, NothingToCopyLeavesTheClipboard) {
    pane->AddText("text", 0, 0);
    pane->FormatDocument();
    // Offset 5 lies past the last of the four letters, so the whole item is selected.
    pane->SetSelectionBounds(0, 1, 0, 5);
    ASSERT_TRUE(pane->CopySelection());
    pane->Deselect();
    EXPECT_TRUE(pane->CopySelection()) << "copying is on, with nothing to copy";
    EXPECT_EQ(Xclip("-t text/plain"), "text");
}

} // namespace
