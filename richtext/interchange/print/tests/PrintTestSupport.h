// What the printing tests share: a view with a style sheet of known fonts
// and paragraph styles (1 keeps its lines together, 2 keeps with the next
// paragraph, 3 has a red background), a PDF printer at 96 dots per inch on
// a small page, the print component, helpers that add paragraphs, pictures
// and notes, and readers of the printed PDF (pdfinfo, pdftotext).
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/tests/RPNoteTestSupport.h"
#include "richtext/view/RichPane.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace richtext::testing {

inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

inline bool HavePopplerTools() {
    return !RunCommand("command -v pdftotext pdfinfo").empty();
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        TFontInfos& texts = sheet.GetTextStyles();
        texts.Clear();
        TFontInfo& body = *texts.Add();
        body.FontName = "Liberation Sans";
        body.Size = 10;
        TFontInfo& big = *texts.Add();
        big.FontName = "Liberation Sans";
        big.Size = 20;
        TParaInfos& paras = sheet.GetParaStyles();
        paras.Clear();
        paras.Add();
        paras.Add()->Options.Include(rppaoKeepLinesTogether);
        paras.Add()->Options.Include(rppaoKeepWithNext);
        paras.Add()->Background.Color = gui::clRed;
        pane = std::make_unique<TRichPane>();
        pane->SetStyle(&sheet);
        pane->SetBounds(0, 0, 300, 200);
        pane->LeftMargin = pane->RightMargin = pane->TopMargin = pane->BottomMargin = 0;
        std::filesystem::create_directories(RP_ARTIFACTS_DIR);
        pdf = std::string(RP_ARTIFACTS_DIR) + "/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
        std::filesystem::remove(pdf);
        printer.SetOutputFile(pdf);
        printer.SetResolution(96);
        printer.SetPaperSizeMM(100, 80);
        print = std::make_unique<TRPPrint>(printer);
        print->LeftMarginMM = print->RightMarginMM = print->TopMarginMM = print->BottomMarginMM =
            10;
    }

    // A paragraph of one line in paragraph style ParaNo; its item number.
    int32_t Line(const std::string& text, int32_t paraNo = 0, int32_t styleNo = 0) {
        pane->AddText(text, styleNo, paraNo);
        return pane->GetItemCount() - 1;
    }
    // A paragraph of Count lines "name 1".."name Count"; its first item.
    int32_t Paragraph(const std::string& name, int32_t count, int32_t paraNo) {
        const int32_t first = Line(name + " 1", paraNo);
        for (int32_t i = 2; i <= count; ++i) {
            pane->AddText(name + " " + std::to_string(i), 0, -1);
            pane->GetItem(pane->GetItemCount() - 1)->SetBR(true);
        }
        return first;
    }
    int32_t Picture(int32_t width, int32_t height, int32_t minHeightOnPage) {
        auto picture = TRPGraphicItemInfo::CreateWith(
            &pane->RPData(), std::make_unique<gui::TBitmap>(width, height), rpvaBaseline);
        picture->Spacing = 0;
        picture->MinHeightOnPage = minHeightOnPage;
        picture->ParaNo = 0;
        pane->AddItem({}, std::move(picture));
        return pane->GetItemCount() - 1;
    }
    // A note at the end of the last paragraph with Lines lines of text.
    template <class Note> int32_t AddNote(const std::string& text, int32_t lines) {
        AppendNote<Note>(pane->RPData(), text, lines);
        return pane->GetItemCount() - 1;
    }

    int32_t Format() {
        print->CopyFromView(*pane);
        return print->FormatPages();
    }
    TPrintableRPData& Data() { return print->GetPrintableData(); }
    // The item at the top of each page of the main text.
    std::vector<int32_t> PageStarts() {
        std::vector<int32_t> starts;
        for (const TRPPageInfo& page : Data().Pages)
            starts.push_back(Data().DrawLines.GetItem(page.StartDrawItemNo)->ItemNo);
        return starts;
    }
    // The height of one line of body text on the printer.
    int32_t LineHeight() {
        gui::TBitmap surface(1, 1);
        sheet.ApplyTextStyle(surface.Canvas(), 0, false, 0, false, rpbdUnspecified);
        return surface.Canvas().TextHeight(u"Wg");
    }
    int32_t LinesPerPage() { return Data().GetTextHeight() / LineHeight(); }

    int32_t PdfPages() {
        const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }
    std::string PdfPageSize() {
        const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
        const size_t at = info.find("Page size:");
        if (at == std::string::npos) return {};
        const size_t end = info.find('\n', at);
        return info.substr(at + 10, end - at - 10);
    }
    std::string PdfText(int32_t page) {
        const std::string n = std::to_string(page);
        return RunCommand("pdftotext -layout -f " + n + " -l " + n + " '" + pdf +
                          "' - 2>/dev/null");
    }

    // The words on a page of the PDF with their left edges (points).
    std::vector<std::pair<std::string, double>> PdfWords(int32_t page) {
        const std::string n = std::to_string(page);
        const std::string boxes =
            RunCommand("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
        std::vector<std::pair<std::string, double>> words;
        for (size_t at = boxes.find("xMin=\""); at != std::string::npos;
             at = boxes.find("xMin=\"", at + 1)) {
            const size_t text = boxes.find('>', at) + 1;
            words.emplace_back(boxes.substr(text, boxes.find('<', text) - text),
                               std::stod(boxes.substr(at + 6)));
        }
        return words;
    }
    // The left edge (points) of the leftmost word on a page of the PDF.
    double PdfLeftmostWord(int32_t page) {
        double left = 1e9;
        for (const auto& word : PdfWords(page))
            left = std::min(left, word.second);
        return left;
    }

    // Page PageNo drawn on a white picture of the printable area.
    QImage Render(int32_t pageNo) {
        gui::TBitmap picture(printer.GetPageWidth(), printer.GetPageHeight());
        gui::TCanvas& canvas = picture.Canvas();
        canvas.Brush.Color = gui::clWhite;
        canvas.FillRect({0, 0, printer.GetPageWidth(), printer.GetPageHeight()});
        canvas.SetPixelsPerInch(printer.GetResolutionX(), printer.GetResolutionY());
        print->DrawPage(pageNo, canvas, false);
        canvas.ReleasePainter();
        return canvas.Image()->copy();
    }
    // Every page drawn and saved as NAME-N.png among the test artifacts.
    void SavePages(const std::string& name) {
        for (int32_t page = 1; page <= print->GetPageCount(); ++page)
            Render(page).save(QString::fromStdString(std::string(RP_ARTIFACTS_DIR) + "/" + name +
                                                     "-" + std::to_string(page) + ".png"),
                              "PNG");
    }
    // How often Needle occurs in Text.
    static int32_t Occurrences(const std::string& text, const std::string& needle) {
        int32_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos;
             at = text.find(needle, at + needle.size()))
            ++n;
        return n;
    }

    TRPStyle sheet;
    std::unique_ptr<TRichPane> pane;
    gui::TPrinter printer;
    std::unique_ptr<TRPPrint> print;
    std::string pdf;
};

} // namespace richtext::testing
