/*
 * Asks Qt for the default printer's paper size, papers and paper sources, and turns them into
 * names with classic numbers. Each answer is fetched on first use and kept in a function's static
 * variable, so a default printer changed while the program runs is not noticed. PapersOfPageSizes
 * and SourcesOfPaperSources do the numbering from their arguments alone and need no printer to
 * ask.
 */
#include "platform/gui/PrinterPaper.h"

#include "platform/gui/Controls.h"
#include "platform/gui/QtPrinterPapers.h"
#include "platform/rtl/CodePage.h"

#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <algorithm>
#include <iterator>
#include <set>

namespace gui {

namespace {

// The classic number of a paper of the user's own size: the papers the
// classic numbering does not name are numbered after it.
constexpr int32_t kUserPaperCode = 256;

// The sources the device settings can name, by their classic bin numbers
// and names.
struct TKnownSource {
    QPrinter::PaperSource Qt;
    int32_t Code;
    const char* Name;
};
// Automatic selection must stay the first entry, since SourcesOfPaperSources takes its name from
// index 0.
constexpr TKnownSource kKnownSources[] = {
    {QPrinter::Auto, kAutomaticPaperSource, "Automatically Select"},
    {QPrinter::Upper, 1, "Upper Tray"},
    {QPrinter::Lower, 2, "Lower Tray"},
    {QPrinter::Middle, 3, "Middle Tray"},
    {QPrinter::Manual, 4, "Manual Feed"},
    {QPrinter::Envelope, 5, "Envelope"},
    {QPrinter::EnvelopeManual, 6, "Envelope Manual Feed"},
    {QPrinter::Tractor, 8, "Tractor"},
    {QPrinter::SmallFormat, 9, "Small Format"},
    {QPrinter::LargeFormat, 10, "Large Format"},
    {QPrinter::LargeCapacity, 11, "Large Capacity"},
    {QPrinter::Cassette, 14, "Cassette"},
    {QPrinter::FormSource, 15, "Form Source"},
};

// A printer whose default page has no usable size gives the same empty answer as no printer, and
// TPrinter then treats the system as having none.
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
    // Callers get a list to choose from even without a printer, or with one that reports no usable
    // sizes.
    return papers.empty() ? CommonPapers() : papers;
}

std::vector<TPaperSource> AskPrinterPaperSources() {
    EnsureWidgetApplication();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) return SourcesOfPaperSources({});
    // The print engine lists the sources of the device it prints on.
    QPrinter device(printer);
    QList<QPrinter::PaperSource> listed;
    // An engine that lists no sources leaves the list empty, and the result is then automatic
    // selection alone.
    if (QPrintEngine* engine = device.printEngine())
        for (const QVariant& source : engine->property(QPrintEngine::PPK_PaperSources).toList())
            listed.push_back(static_cast<QPrinter::PaperSource>(source.toInt()));
    return SourcesOfPaperSources(listed);
}

} // namespace

std::optional<TPaperSize> DefaultPrinterPaperSize() {
    // An empty result is remembered too; the printer is not asked again.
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
        // Numbers from 1 to 255 are kept when still free; other sizes are counted up from 257, so
        // the two ranges cannot collide. Sizes with the Windows numbers 9, 0 and 9 get 9, 257 and
        // 258. The insert stands last in the condition so that only numbers in range are marked as
        // taken.
        if (code <= 0 || code >= kUserPaperCode || !taken.insert(code).second) code = next++;
        papers.push_back(
            {rtl::Utf8ToAnsi(size.name().toStdString()), code, mm.width(), mm.height()});
    }
    return papers;
}

std::vector<TPaperSource> SourcesOfPaperSources(const QList<QPrinter::PaperSource>& Sources) {
    std::vector<TPaperSource> sources = {{kKnownSources[0].Name, kAutomaticPaperSource}};
    for (const QPrinter::PaperSource source : Sources) {
        const auto known = std::find_if(std::begin(kKnownSources), std::end(kKnownSources),
                                        [source](const TKnownSource& k) { return k.Qt == source; });
        // A source without a classic number could not be named in the device settings, so it is
        // left out.
        if (known == std::end(kKnownSources)) continue;
        // Keeps each code once, including the automatic entry already in the list: Auto, Lower,
        // Lower gives "Automatically Select" and "Lower Tray".
        if (std::none_of(sources.begin(), sources.end(),
                         [known](const TPaperSource& s) { return s.Code == known->Code; }))
            sources.push_back({known->Name, known->Code});
    }
    return sources;
}

QPrinter::PaperSource QtPaperSource(int32_t Code) {
    // The way back from a classic number: 4 gives Manual, and a number missing from the table,
    // such as 12, falls back to Auto.
    for (const TKnownSource& known : kKnownSources)
        if (known.Code == Code) return known.Qt;
    return QPrinter::Auto;
}

const std::vector<TPaperSource>& PrinterPaperSources() {
    static const std::vector<TPaperSource> sources = AskPrinterPaperSources();
    return sources;
}

const std::vector<TPrinterPaper>& PrinterPapers() {
    static const std::vector<TPrinterPaper> papers = AskPrinterPapers();
    return papers;
}

const std::vector<TPrinterPaper>& CommonPapers() {
    // Millimetres with the width first and the sheet upright; TPrinter compares width with width
    // and height with height, so a turned entry would not match.
    static const std::vector<TPrinterPaper> papers = {
        {"Letter", 1, 215.9, 279.4}, {"Legal", 5, 215.9, 355.6},    {"Executive", 7, 184.15, 266.7},
        {"A3", 8, 297, 420},         {"A4", 9, 210, 297},           {"A5", 11, 148, 210},
        {"B5 (JIS)", 13, 182, 257},  {"Envelope DL", 27, 110, 220}, {"Envelope C5", 28, 162, 229},
    };
    return papers;
}

} // namespace gui
