/*
 * Keeps a page description in millimetres and dots per inch, derives the pixel metrics from it and
 * runs one document at a time. The job_ pointer is the state: BeginDoc creates it, NewPage and
 * Canvas need it, EndDoc and Abort destroy it. While it is set, the setters for output file,
 * paper, margins, resolution, orientation and device settings do nothing, so the metrics cannot
 * shift under an open document. Setters that change the geometry end in UpdateMetrics, and the
 * getters just return what it stored.
 */
#include "platform/gui/Printer.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/Controls.h"
#include "platform/gui/PrinterPaper.h"
#include "platform/gui/QtPrinterPapers.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace gui {

namespace {
constexpr double kMMPerInch = 25.4;

int32_t ToDevice(double MM, int32_t Dpi) {
    // Rounds to the nearest pixel: 210 mm at 300 dpi is 2480.3, so 2480, and 297 mm is 3507.9, so
    // 3508.
    return static_cast<int32_t>(std::lround(MM * Dpi / kMMPerInch));
}

bool HaveSystemPrinter() {
    return DefaultPrinterPaperSize().has_value();
}
} // namespace

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

// The canvas points at the device, so Device must stay declared first: members are built in that
// order and destroyed in reverse, which keeps the device alive for as long as the canvas.
struct TPrinter::Job {
    QPrinter Device;
    TCanvas Canvas;
    explicit Job(const QPrinterInfo& Info)
        : Device(Info, QPrinter::HighResolution), Canvas(&Device) {}
    Job() : Device(QPrinter::HighResolution), Canvas(&Device) {}
};

TPrinter::TPrinter() {
    // The printer's size comes in inches. Without one, the A4 size from the field initialisers
    // stays.
    if (const std::optional<TPaperSize> paper = DefaultPrinterPaperSize()) {
        paperWidthMM_ = paper->Width * kMMPerInch;
        paperHeightMM_ = paper->Height * kMMPerInch;
    }
    UpdateMetrics();
}

TPrinter::~TPrinter() {
    // A document still open is dropped, not sent; only EndDoc completes one.
    if (job_) Abort();
}

bool TPrinter::CanCopy() const {
    return outputFile_.empty() && HaveSystemPrinter();
}

std::string TPrinter::FallbackPdfPath() const {
    EnsureWidgetApplication();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QString name = QString::fromStdU16String(rtl::AnsiToUnicode(Title)).trimmed();
    // A slash would be read as a folder, so the title "Report 1/2" becomes "Report 1_2".
    name.replace(QRegularExpression(QStringLiteral("[/\\x00-\\x1f]")), QStringLiteral("_"));
    // An empty title gives "print.pdf". A leading dot would hide the file on Unix-like systems, so
    // ".x" becomes "print.x.pdf".
    if (name.isEmpty() || name.startsWith(u'.')) name.prepend(QStringLiteral("print"));
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".pdf"));
    // Counts up to the first free name: with "print.pdf" and "print (2).pdf" present the answer is
    // "print (3).pdf". Nothing reserves that name, so a later call can give another one.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    // Offered before anything is printed (the print dialog checks that the
    // file can be written), so the folder is made here, not when printing.
    QDir().mkpath(folder);
    return path.toStdString();
}

void TPrinter::SetOutputFile(const std::string& Path) {
    if (!job_) outputFile_ = Path;
}

void TPrinter::SetPaperSizeMM(double Width, double Height) {
    if (job_ || Width <= 0 || Height <= 0) return;
    paperWidthMM_ = Width;
    paperHeightMM_ = Height;
    UpdateMetrics();
}

void TPrinter::SetUnprintableMarginsMM(double Left, double Top, double Right, double Bottom) {
    // Margins must leave some paper to print on: 100 mm left and 110 mm right on 210 mm paper are
    // refused, since the sum reaches the width. A refused call keeps all four old margins.
    if (job_ || Left < 0 || Top < 0 || Right < 0 || Bottom < 0 || Left + Right >= paperWidthMM_ ||
        Top + Bottom >= paperHeightMM_)
        return;
    marginsMM_[0] = Left;
    marginsMM_[1] = Top;
    marginsMM_[2] = Right;
    marginsMM_[3] = Bottom;
    UpdateMetrics();
}

void TPrinter::SetResolution(int32_t Dpi) {
    if (job_ || Dpi < 10 || Dpi > 2400) return;
    dpi_ = Dpi;
    UpdateMetrics();
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
    if (job_ || Value == orientation_) return;
    orientation_ = Value;
    UpdateMetrics();
}

std::vector<TPrinterChoice> TPrinter::Papers() const {
    std::vector<TPrinterChoice> papers;
    for (const TPrinterPaper& paper : PrinterPapers())
        papers.push_back({paper.Name, paper.Code});
    return papers;
}

std::vector<TPrinterChoice> TPrinter::PaperSources() const {
    std::vector<TPrinterChoice> sources;
    for (const TPaperSource& source : PrinterPaperSources())
        sources.push_back({source.Name, source.Code});
    return sources;
}

bool TPrinter::GetDeviceSettings(TPrinterDeviceSettings& Settings) const {
    Settings = {};
    // Half a millimetre of tolerance absorbs rounding between inches and millimetres, so 210.1 x
    // 297.2 still counts as A4. If several papers match, the last one wins; if none does,
    // PaperSize stays 0.
    for (const TPrinterPaper& paper : PrinterPapers())
        if (std::abs(paper.WidthMM - paperWidthMM_) < 0.5 &&
            std::abs(paper.HeightMM - paperHeightMM_) < 0.5)
            Settings.PaperSize = paper.Code;
    Settings.DefaultSource = paperSource_;
    return true;
}

void TPrinter::SetDeviceSettings(const TPrinterDeviceSettings& Settings) {
    if (job_) return;
    // A code that is not in the list leaves the paper unchanged, just as a source of 0 leaves the
    // source.
    for (const TPrinterPaper& paper : PrinterPapers())
        if (paper.Code == Settings.PaperSize) SetPaperSizeMM(paper.WidthMM, paper.HeightMM);
    if (Settings.DefaultSource != 0) paperSource_ = Settings.DefaultSource;
}

// Landscape swaps the sheet's sides, while the left margin stays left and the top margin stays on
// top. A4 at 300 dpi with 5 mm (59 pixels) left and right gives a landscape page width of 3508 -
// 59 - 59 = 3390.
void TPrinter::UpdateMetrics() {
    const bool turned = orientation_ == poLandscape;
    physicalWidth_ = ToDevice(turned ? paperHeightMM_ : paperWidthMM_, dpi_);
    physicalHeight_ = ToDevice(turned ? paperWidthMM_ : paperHeightMM_, dpi_);
    offsetX_ = ToDevice(marginsMM_[0], dpi_);
    offsetY_ = ToDevice(marginsMM_[1], dpi_);
    pageWidth_ = physicalWidth_ - offsetX_ - ToDevice(marginsMM_[2], dpi_);
    pageHeight_ = physicalHeight_ - offsetY_ - ToDevice(marginsMM_[3], dpi_);
}

void TPrinter::BeginDoc() {
    if (job_) throw rtl::Exception("Printing in progress");
    EnsureWidgetApplication();
    std::string file = outputFile_;
    // The output file comes first, then the system printer, then the fallback PDF. From here on an
    // empty file means the system printer.
    if (file.empty() && !HaveSystemPrinter()) file = FallbackPdfPath();
    if (file.empty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // HaveSystemPrinter repeats the answer of its first call, so the printer can be gone by
        // now.
        if (info.isNull()) throw rtl::Exception("There is no default printer currently selected");
        job_ = std::make_unique<Job>(info);
        job_->Device.setPaperSource(QtPaperSource(paperSource_));
    } else {
        job_ = std::make_unique<Job>();
        job_->Device.setOutputFormat(QPrinter::PdfFormat);
        job_->Device.setOutputFileName(QString::fromStdString(file));
    }
    QPrinter& device = job_->Device;
    // Resolution, layout and copies have to be set before the painter opens the device below.
    device.setResolution(dpi_);
    // Puts the canvas origin at the corner of the printable area instead of the sheet, which is
    // what the page width and height measure.
    device.setFullPage(false);
    device.setPageLayout(
        QPageLayout(QPageSize(QSizeF(paperWidthMM_, paperHeightMM_), QPageSize::Millimeter,
                              QString(), QPageSize::ExactMatch),
                    orientation_ == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(marginsMM_[0], marginsMM_[1], marginsMM_[2], marginsMM_[3]),
                    QPageLayout::Millimeter));
    device.setDocName(QString::fromStdU16String(rtl::AnsiToUnicode(Title)));
    device.setCopyCount(CanCopy() ? std::max(Copies, 1) : 1);
    job_->Canvas.SetPixelsPerInch(dpi_, dpi_);
    // Opening the painter opens the device: a file that cannot be written
    // fails here.
    if (!job_->Canvas.Painter().isActive()) {
        // Dropping the job makes IsPrinting false again, so a later BeginDoc can retry.
        job_.reset();
        throw rtl::Exception("Printer is not available: " + file);
    }
    pageNumber_ = 1;
}

void TPrinter::NewPage() {
    if (!job_) throw rtl::Exception("Printer is not printing");
    // The page number moves on only after the device has started the page.
    if (!job_->Device.newPage()) throw rtl::Exception("Printer could not start a new page");
    ++pageNumber_;
}

void TPrinter::EndDoc() {
    if (!job_) throw rtl::Exception("Printer is not printing");
    // The painter has to finish while its device still exists, so it is released before the job is
    // destroyed.
    job_->Canvas.ReleasePainter();
    job_.reset();
    pageNumber_ = 0;
}

void TPrinter::Abort() {
    if (!job_) return;
    // Must come before the painter is released: releasing it first would complete the document, as
    // in EndDoc.
    job_->Device.abort();
    job_->Canvas.ReleasePainter();
    job_.reset();
    pageNumber_ = 0;
}

TCanvas& TPrinter::Canvas() {
    if (!job_) throw rtl::Exception("Printer is not printing");
    return job_->Canvas;
}

} // namespace gui
