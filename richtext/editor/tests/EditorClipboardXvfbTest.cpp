// The clipboard on a private X server: what one editor copies another
// pastes, format by format; RTF that LibreOffice wrote, put on the
// clipboard by another program (xclip), pastes its text; the RTF the
// chat's editor copies reads right in LibreOffice and back in an editor;
// and four cells of a table, selected with the mouse and copied with the
// keys, are four cells in LibreOffice.
#include "EditTestSupport.h"
#include "XvfbEditorSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/interchange/RPChatRTF.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/interchange/tests/RPChatDocument.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"
#include "richtext/table/RPTableItem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditorClipboardXvfbTest : public EditorTest {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
        EditorTest::SetUp();
        RPInstallRTFReader();
        RPInstallWriters();
    }
};

TEST_F(EditorClipboardXvfbTest, WhatOneEditorCopiesAnotherPastes) {
    struct Case {
        const char* what;
        TRPOption format;
        bool picture;
        const char* mime;
        const char* pasted;
    };
    const Case cases[] = {
        {"RPF", rpoAutoCopyRPF, false, "application/x-richpane-format", "Štěně\nand cat"},
        {"RTF", rpoAutoCopyRTF, false, "text/rtf", "Štěně\nand cat"},
        {"text", rpoAutoCopyText, false, "text/plain", "Štěně\nand cat"},
        {"Unicode text", rpoAutoCopyUnicodeText, false, "text/plain", "Štěně\nand cat"},
        {"a picture", rpoAutoCopyImage, true, "image/png", "[picture]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TRichPaneEdit> source = MakeEditor();
        if (c.picture) {
            auto bitmap = std::make_unique<gui::TBitmap>(6, 4);
            source->EditData().AddItem("", TRPGraphicItemInfo::CreateWith(&source->EditData(),
                                                                          std::move(bitmap),
                                                                          rpvaBaseline));
        } else {
            source->EditData().AddText(rtl::Utf8ToAnsi("Štěně"), 0, 0);
            source->EditData().AddText("and cat", 0, 0);
        }
        source->FormatDocument();
        for (TRPOption o : {rpoAutoCopyText, rpoAutoCopyUnicodeText, rpoAutoCopyRPF,
                            rpoAutoCopyImage, rpoAutoCopyRTF})
            source->Options.Exclude(o);
        source->Options.Include(c.format);
        source->SelectAll();
        ASSERT_TRUE(source->CopySelection());
        // Another program sees the format.
        EXPECT_NE(ReadClipboardWithXclip("-t TARGETS").find(c.mime), std::string::npos);

        std::unique_ptr<TRichPaneEdit> target = MakeEditor();
        target->FormatDocument();
        ASSERT_TRUE(target->CanPaste());
        target->Paste();
        EXPECT_EQ(DocumentText(target->EditData()), c.pasted);
    }
}

TEST_F(EditorClipboardXvfbTest, RTFFromLibreOfficeThroughAnotherProgramPastesItsText) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string folder = TempPath("clipboard", "office");
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder + "/page.html", std::ios::binary);
        out << "<html><head><meta charset=\"utf-8\"></head><body>"
               "<p>Příliš žluťoučký kůň</p><p>úpěl <b>ďábelské</b> ódy</p></body></html>";
    }
    RunCommand(SofficeCommand(folder) +
               " --infilter='HTML (StarWriter)' --convert-to rtf --outdir '" + folder + "' '" +
               folder + "/page.html'");
    ASSERT_TRUE(std::filesystem::exists(folder + "/page.rtf"));
    // xclip keeps serving the clipboard in the background until another
    // owner takes it. The clipboard is this program's first, so that the
    // paste waits until xclip has taken it over (an earlier test's content
    // would otherwise be pasted).
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ownsClipboard(); }, 5000));
    RunWhileLooping("xclip -selection clipboard -i -t text/rtf '" + folder +
                    "/page.rtf' >/dev/null 2>&1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->ownsClipboard(); }, 5000));
    ASSERT_TRUE(editor->CanPaste());
    // Characters beyond the style's code page keep a Unicode style.
    editor->GetRTFReadProperties().UnicodeMode = rpruMixed;
    editor->FormatDocument();
    editor->Paste();
    const std::string text = DocumentText(Data());
    EXPECT_NE(text.find("Příliš žluťoučký kůň"), std::string::npos) << text;
    EXPECT_NE(text.find("úpěl ďábelské ódy"), std::string::npos) << text;
    QGuiApplication::clipboard()->setText("done");
    std::filesystem::remove_all(folder);
}

// RTF that another program (xclip) serves pastes with the keys typed on
// the display (xdotool) into an editor whose form has no menu to take
// them: Ctrl+V and Shift+Insert paste it once each.
TEST_F(EditorClipboardXvfbTest, KeysTypedOnTheDisplayPasteAnotherProgramsRTF) {
    if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    editor->GetRTFReadProperties().UnicodeMode = rpruMixed;
    editor->Clear();
    Data().AddText("x", 0, 0);
    editor->FormatDocument();
    ASSERT_TRUE(ShowFocused(*editor));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ownsClipboard(); }, 5000));
    RunWhileLooping("printf '%s' '{\\rtf1 {\\b tu\\u269?n\\u283?} slovo}' | xclip -selection "
                    "clipboard -i -t text/rtf >/dev/null 2>&1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->ownsClipboard(); }, 5000));

    RunWhileLooping("xdotool key ctrl+End ctrl+v");
    EXPECT_TRUE(QTest::qWaitFor([&] { return DocumentText(Data()) == "xtučně slovo"; }, 5000))
        << DocumentText(Data());
    RunWhileLooping("xdotool key shift+Insert");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return DocumentText(Data()) == "xtučně slovotučně slovo"; }, 5000))
        << DocumentText(Data());
    clipboard->setText("done");
}

// A message as wide as the chat editor's window, copied with the editor's
// RTF options: LibreOffice shows every line of it, and an editor reading
// RTF as the chat's does pastes the same paragraphs, runs and styles.
TEST_F(EditorClipboardXvfbTest, TheChatEditorsRTFReadsRightElsewhereAndHere) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    auto chatEditor = [&] {
        std::unique_ptr<TRichPaneEdit> e = MakeEditor();
        e->SetBounds(0, 0, 1100, 400);
        e->RTFOptions = RPChatRTFOptions();
        RPUseChatRTFReading(e->GetRTFReadProperties());
        for (TRPOption o :
             {rpoAutoCopyText, rpoAutoCopyUnicodeText, rpoAutoCopyRPF, rpoAutoCopyImage})
            e->Options.Exclude(o);
        e->Options.Include(rpoAutoCopyRTF);
        return e;
    };
    std::unique_ptr<TRichPaneEdit> source = chatEditor();
    BuildChatMessage(source->EditData(), sheet, source->ClientWidth());
    source->FormatDocument();
    source->SelectAll();
    ASSERT_TRUE(source->CopySelection());
    const std::string folder = TempPath("clipboard", "message");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/message.rtf", std::ios::binary)
        << ReadClipboardWithXclip("-t text/rtf");
    RunCommand(SofficeCommand(folder) + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
               folder + "' '" + folder + "/message.rtf'");
    EXPECT_EQ(TextFileLines(folder + "/message.txt"), ChatMessageLines());

    std::unique_ptr<TRichPaneEdit> target = chatEditor();
    target->FormatDocument();
    ASSERT_TRUE(target->CanPaste());
    target->Paste();
    EXPECT_EQ(MessageLines(target->EditData()), MessageLines(source->EditData()));
    std::filesystem::remove_all(folder);
}

// Cells e, f, h and i of a 3 x 3 table of "a".."i", selected by another
// program's mouse (xdotool) and copied with Ctrl+C: the RTF that another
// program (xclip) reads from the clipboard holds those four cells alone,
// as LibreOffice, converting it to HTML, shows.
TEST_F(EditorClipboardXvfbTest, FourSelectedCellsCopiedAreFourCellsInLibreOffice) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    editor->SetBounds(0, 0, 400, 300);
    editor->Clear();
    Data().AddText("Cells:", 0, 0);
    auto made = LetteredTable(Data());
    TRPTableItemInfo& table = *made;
    Data().AddItem({}, std::move(made));
    Data().AddText("after", 0, 0);
    editor->FormatDocument();
    ASSERT_TRUE(ShowFocused(*editor));

    const auto inCell = [&](int32_t row, int32_t col) {
        int32_t left = 0, top = 0;
        EXPECT_TRUE(Data().GetItemClientCoords(table.GetOwnItemNo(), left, top));
        const TRPTableCellData& cell = *table.GetCell(row, col);
        const QPoint p = editor->ClientWidget()->mapToGlobal(
            QPoint(left + cell.Left + table.CellHPadding + 2, top + cell.Top + cell.Height / 2));
        return std::to_string(p.x()) + " " + std::to_string(p.y());
    };
    RunWhileLooping("xdotool mousemove " + inCell(1, 1) + " mousedown 1 mousemove " + inCell(2, 1) +
                    " mousemove " + inCell(2, 2) + " mouseup 1");
    TRPCellRect selected;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return table.GetSelectionBounds(false, selected) && selected.Row == 1 &&
                   selected.Col == 1 && selected.RowCount == 2 && selected.ColCount == 2;
        },
        5000));
    QGuiApplication::clipboard()->setText("before");
    RunWhileLooping("xdotool key ctrl+c");
    std::string rtf;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            rtf = ReadClipboardWithXclip("-t text/rtf");
            return rtf.starts_with("{\\rtf");
        },
        5000));

    const std::string folder = TempPath("clipboard", "cells");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/cells.rtf", std::ios::binary) << rtf;
    RunCommand(SofficeCommand(folder) + " --convert-to html --outdir '" + folder + "' '" + folder +
               "/cells.rtf'");
    std::ifstream in(folder + "/cells.html", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(page.empty()) << "LibreOffice made no page of:\n" << rtf;
    int32_t cells = 0;
    for (size_t at = page.find("<td"); at != std::string::npos; at = page.find("<td", at + 1))
        ++cells;
    EXPECT_EQ(cells, 4) << page;
    EXPECT_EQ(page.find("<table", page.find("<table") + 1), std::string::npos) << "one table";
    // The letters as cell texts: each alone between a tag's end and the
    // next tag.
    for (char letter = 'a'; letter <= 'i'; ++letter) {
        const bool copied = std::string("efhi").find(letter) != std::string::npos;
        EXPECT_EQ(page.find(std::string(">") + letter + "<") != std::string::npos, copied)
            << letter << " in\n"
            << page;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
