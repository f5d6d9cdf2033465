// The desktop's dialog that picks an existing file to open. Filter is the
// classic form "Name|*.a;*.b|Other|*.c". Runs go through one replaceable
// handler, so tests answer for the user.
#pragma once

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>

namespace gui {

class TOpenDialog : public rtl::TComponent {
public:
    std::string Filter;
    std::string Title;
    // The chosen file's path as the file system spells it, after Execute.
    std::string FileName;
    // True when the user chose a file.
    bool Execute();
};

// Answers whether the user chose a file, with its path in FileName.
using TOpenDialogHandler = std::function<bool(const TOpenDialog& Dialog, std::string& FileName)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler);

} // namespace gui
