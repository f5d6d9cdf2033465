// The paper of the default printer, in inches, as the page size that rulers
// and page layouts start from, and the papers and paper sources it offers.
// The printer is asked once; the answers are kept for the life of the
// program. Without a printer there is no paper size, the papers are the
// common ones and the only source is automatic selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gui {

struct TPaperSize {
    double Width = 0;
    double Height = 0;
};

std::optional<TPaperSize> DefaultPrinterPaperSize();

// A paper with the number that names it in the device settings (the
// classic paper numbers: Letter 1, A4 9; from 257 on for papers without
// one) and its size in millimetres.
struct TPrinterPaper {
    std::string Name;
    int32_t Code = 0;
    double WidthMM = 0;
    double HeightMM = 0;
};

// The default printer's papers; the common papers when no printer is known
// or it names none.
const std::vector<TPrinterPaper>& PrinterPapers();
// Letter, Legal, Executive, A3, A4, A5, B5 (JIS) and two envelopes.
const std::vector<TPrinterPaper>& CommonPapers();

// A paper source with the number that names it in the device settings
// (the classic bin numbers: upper tray 1, manual feed 4, automatic
// selection 7).
struct TPaperSource {
    std::string Name;
    int32_t Code = 0;
};
constexpr int32_t kAutomaticPaperSource = 7;

// The default printer's paper sources, automatic selection first.
const std::vector<TPaperSource>& PrinterPaperSources();

} // namespace gui
