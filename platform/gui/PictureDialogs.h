// The desktop's dialogs that ask for a picture file to open or a file to
// save a picture in: Execute shows the dialog on FileName with the filter
// lines ("Text|*.ext|..."), and on confirmation stores the chosen name.
// Runs go through one replaceable handler, so tests answer for the user.
#pragma once

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>

namespace gui {

class TPictureFileDialog : public rtl::TComponent {
public:
    std::string FileName;
    std::string Filter;
    // Added to a typed name that has no extension.
    std::string DefaultExt;
    // True when the user confirmed a file.
    bool Execute();

protected:
    explicit TPictureFileDialog(bool Save) : save_(Save) {}

private:
    bool save_;
};

// Only existing files can be chosen.
class TOpenPictureDialog : public TPictureFileDialog {
public:
    TOpenPictureDialog() : TPictureFileDialog(false) {}
};

// An existing file is replaced only when the user agrees.
class TSavePictureDialog : public TPictureFileDialog {
public:
    TSavePictureDialog() : TPictureFileDialog(true) {}
};

// Answers whether the user confirmed, with the name in FileName; Save
// tells which of the two dialogs runs.
using TPictureDialogHandler = std::function<bool(bool Save, std::string& FileName)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TPictureDialogHandler SetPictureDialogHandler(TPictureDialogHandler Handler);

} // namespace gui
