// A printer: the page and its printable area in device pixels, the job's
// title and copies, and a document of pages drawn on a canvas, sent to the
// system's default printer or written as a PDF file (also when the system
// has no printer). The page metrics are
// worked out from the paper, the unprintable margins and the resolution and
// kept, so asking them never waits for a print service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui {

class TCanvas;

enum TPrinterOrientation { poPortrait, poLandscape };

// A paper or a paper source the printer offers, with the number that
// names it in the device settings (the classic paper and bin numbers:
// A4 is 9, Letter 1; automatic source selection 7).
struct TPrinterChoice {
    std::string Name;
    int32_t Code = 0;
};

// The device settings of a printer: the chosen paper and the default paper
// source, each 0 when the settings name none.
struct TPrinterDeviceSettings {
    int32_t PaperSize = 0;
    int32_t DefaultSource = 0;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Output to a PDF file in place of the system printer (empty: the
    // system printer). Not while a document is open.
    void SetOutputFile(const std::string& Path);
    const std::string& GetOutputFile() const { return outputFile_; }
    // Whether a document can go anywhere: always, since without a system
    // printer (none known when the program asked first) it goes to a PDF
    // file.
    bool HasPrinter() const { return true; }
    // The PDF file a document goes to when no output file is set and the
    // system has no printer: named after the title, in the user's
    // documents folder, and not a file already there. The folder is made
    // when missing (a new home has none), so the file can be written.
    std::string FallbackPdfPath() const;

    // The paper in millimetres (at first the default printer's, else A4),
    // the margins of it the device cannot print on (0 at first) and the
    // resolution in dots per inch (300 at first).
    void SetPaperSizeMM(double Width, double Height);
    void SetUnprintableMarginsMM(double Left, double Top, double Right, double Bottom);
    void SetResolution(int32_t Dpi);
    // Landscape turns the paper: its width and height change places.
    TPrinterOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation Value);

    // The papers and sources that can be chosen: the default printer's
    // own sources after automatic selection, which comes first.
    std::vector<TPrinterChoice> Papers() const;
    std::vector<TPrinterChoice> PaperSources() const;
    // True: the printer always has settings. The paper is the listed paper
    // of the current size, if any; setting a paper gives the printer its
    // size.
    bool GetDeviceSettings(TPrinterDeviceSettings& Settings) const;
    void SetDeviceSettings(const TPrinterDeviceSettings& Settings);
    int32_t GetResolutionX() const { return dpi_; }
    int32_t GetResolutionY() const { return dpi_; }

    // Device pixels: the whole sheet, the printable area and where it
    // lies on the sheet.
    int32_t GetPhysicalWidth() const { return physicalWidth_; }
    int32_t GetPhysicalHeight() const { return physicalHeight_; }
    int32_t GetPageWidth() const { return pageWidth_; }
    int32_t GetPageHeight() const { return pageHeight_; }
    int32_t GetPhysicalOffsetX() const { return offsetX_; }
    int32_t GetPhysicalOffsetY() const { return offsetY_; }

    // The job's name, in the ANSI code page like the texts of controls;
    // a PDF file takes it as its title.
    std::string Title;
    // The copies the device makes of the document.
    int32_t Copies = 1;
    // Whether the device makes copies itself (a PDF file does not).
    bool CanCopy() const;

    // A document: BeginDoc opens it on page 1 (rtl::Exception when the
    // device cannot be opened), NewPage starts the next page, EndDoc sends
    // it, Abort drops it. The canvas draws in device pixels of the
    // printable area and exists only while the document is open.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool IsPrinting() const { return job_ != nullptr; }
    int32_t GetPageNumber() const { return pageNumber_; }
    TCanvas& Canvas();

private:
    void UpdateMetrics();

    struct Job;
    std::unique_ptr<Job> job_;
    std::string outputFile_;
    double paperWidthMM_ = 210;
    double paperHeightMM_ = 297;
    double marginsMM_[4] = {0, 0, 0, 0};
    TPrinterOrientation orientation_ = poPortrait;
    int32_t paperSource_ = 7;
    int32_t dpi_ = 300;
    int32_t physicalWidth_ = 0;
    int32_t physicalHeight_ = 0;
    int32_t pageWidth_ = 0;
    int32_t pageHeight_ = 0;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    int32_t pageNumber_ = 0;
};

// The program's printer, made on first use.
TPrinter& Printer();

} // namespace gui
