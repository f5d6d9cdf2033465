/*
 * Loads the dialog's fields into a temporary QPrinter, lets the user edit them in Qt's print
 * dialog and copies the result back on acceptance. The temporary device only carries settings;
 * nothing is printed here. Besides the fields, an accepted run also sets the target printer's
 * output file. An installed handler replaces all of these steps.
 */
#include "platform/gui/PrintDialog.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <utility>

namespace gui {

namespace {
TPrintDialogHandler& Handler() {
    static TPrintDialogHandler handler;
    return handler;
}
} // namespace

TPrintDialogHandler SetPrintDialogHandler(TPrintDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TPrintDialog::Execute() {
    if (Handler()) return Handler()(*this);
    EnsureWidgetApplication();
    // Inside the class the name Printer means the field, so the program's printer needs the gui::
    // prefix.
    TPrinter& target = Printer ? *Printer : gui::Printer();
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    QPrinter device(system);
    // Without a system printer the dialog offers the PDF file the printer
    // would write.
    if (system.isNull()) {
        const std::string& chosen = target.GetOutputFile();
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(
            QString::fromStdString(chosen.empty() ? target.FallbackPdfPath() : chosen));
    }
    device.setFromTo(FromPage, ToPage);
    device.setCopyCount(std::max(Copies, 1));
    device.setCollateCopies(Collate);
    QPrintDialog dialog(&device);
    dialog.setMinMax(MinPage, MaxPage);
    // Printing to a file is offered in every run, page range and selection only when Options
    // contains them.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (Options.Contains(poPageNums)) options |= QAbstractPrintDialog::PrintPageRange;
    if (Options.Contains(poSelection)) options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted) return false;
    // FromPage and ToPage are written just for a page range; with the other choices they keep the
    // values the caller set.
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        PrintRange = prSelection;
        break;
    case QAbstractPrintDialog::PageRange:
        PrintRange = prPageNums;
        FromPage = device.fromPage();
        ToPage = device.toPage();
        break;
    default:
        PrintRange = prAllPages;
    }
    Copies = device.copyCount();
    Collate = device.collateCopies();
    // "Print to file" writes a PDF file in place of the printer.
    target.SetOutputFile(device.outputFormat() == QPrinter::PdfFormat
                             ? device.outputFileName().toStdString()
                             : std::string());
    return true;
}

} // namespace gui
