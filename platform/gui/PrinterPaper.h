// The paper of the default printer, in inches, as the page size that rulers
// and page layouts start from. The printer is asked once; the answer is kept
// for the life of the program. None when there is no printer.
#pragma once

#include <optional>

namespace gui {

struct TPaperSize {
    double Width = 0;
    double Height = 0;
};

std::optional<TPaperSize> DefaultPrinterPaperSize();

} // namespace gui
