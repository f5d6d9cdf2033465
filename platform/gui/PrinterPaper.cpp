#include "platform/gui/PrinterPaper.h"

#include "platform/gui/Controls.h"
#include "platform/gui/QtPrinterPapers.h"
#include "platform/rtl/CodePage.h"

#include <QPageLayout>
#include <QPrinterInfo>
#include <set>

namespace gui {

namespace {

// The classic number of a paper of the user's own size: the papers the
// classic numbering does not name are numbered after it.
constexpr int32_t kUserPaperCode = 256;

std::optional<TPaperSize> AskPrinter() {
    EnsureWidgetApplication();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) return std::nullopt;
    const QSizeF size = printer.defaultPageSize().size(QPageSize::Inch);
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return TPaperSize{size.width(), size.height()};
}

std::vector<TPrinterPaper> AskPrinterPapers() {
    EnsureWidgetApplication();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    std::vector<TPrinterPaper> papers;
    if (!printer.isNull()) papers = PapersOfPageSizes(printer.supportedPageSizes());
    return papers.empty() ? CommonPapers() : papers;
}

} // namespace

std::optional<TPaperSize> DefaultPrinterPaperSize() {
    static const std::optional<TPaperSize> paper = AskPrinter();
    return paper;
}

std::vector<TPrinterPaper> PapersOfPageSizes(const QList<QPageSize>& Sizes) {
    std::vector<TPrinterPaper> papers;
    std::set<int32_t> taken;
    int32_t next = kUserPaperCode + 1;
    for (const QPageSize& size : Sizes) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (!size.isValid() || mm.width() <= 0 || mm.height() <= 0) continue;
        int32_t code = size.windowsId();
        if (code <= 0 || code >= kUserPaperCode || !taken.insert(code).second) code = next++;
        papers.push_back(
            {rtl::Utf8ToAnsi(size.name().toStdString()), code, mm.width(), mm.height()});
    }
    return papers;
}

const std::vector<TPrinterPaper>& PrinterPapers() {
    static const std::vector<TPrinterPaper> papers = AskPrinterPapers();
    return papers;
}

const std::vector<TPrinterPaper>& CommonPapers() {
    static const std::vector<TPrinterPaper> papers = {
        {"Letter", 1, 215.9, 279.4}, {"Legal", 5, 215.9, 355.6},    {"Executive", 7, 184.15, 266.7},
        {"A3", 8, 297, 420},         {"A4", 9, 210, 297},           {"A5", 11, 148, 210},
        {"B5 (JIS)", 13, 182, 257},  {"Envelope DL", 27, 110, 220}, {"Envelope C5", 28, 162, 229},
    };
    return papers;
}

} // namespace gui
