#include "platform/gui/PrinterPaper.h"

#include "platform/gui/Controls.h"

#include <QPageLayout>
#include <QPrinterInfo>

namespace gui {

namespace {
std::optional<TPaperSize> AskPrinter() {
    EnsureWidgetApplication();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) return std::nullopt;
    const QSizeF size = printer.defaultPageSize().size(QPageSize::Inch);
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return TPaperSize{size.width(), size.height()};
}
} // namespace

std::optional<TPaperSize> DefaultPrinterPaperSize() {
    static const std::optional<TPaperSize> paper = AskPrinter();
    return paper;
}

} // namespace gui
