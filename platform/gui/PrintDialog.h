// The desktop's print dialog: which pages (all, the selection or a range
// within MinPage..MaxPage), how many copies and whether they are collated.
// Runs go through one replaceable handler, so tests answer for the user.
#pragma once

#include "platform/rtl/BitSet.h"

#include <cstdint>
#include <functional>

namespace gui {

class TPrinter;

enum TPrintDialogOption { poPageNums, poSelection };
using TPrintDialogOptions = rtl::TSet<TPrintDialogOption, 8>;
enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog {
public:
    // What the user may choose besides all pages.
    TPrintDialogOptions Options;
    int32_t MinPage = 0;
    int32_t MaxPage = 0;
    int32_t FromPage = 0;
    int32_t ToPage = 0;
    TPrintRange PrintRange = prAllPages;
    int32_t Copies = 1;
    bool Collate = false;
    // The printer that prints to the file the user names, if any (none:
    // the program's).
    TPrinter* Printer = nullptr;
    // True when the user confirmed; the choice is in the fields.
    bool Execute();
};

using TPrintDialogHandler = std::function<bool(TPrintDialog& Dialog)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TPrintDialogHandler SetPrintDialogHandler(TPrintDialogHandler Handler);

} // namespace gui
