// The desktop's dialogs for choosing a picture file to open or a file to
// save a picture to, with Windows-style filters ("Bitmaps (*.bmp)|*.bmp");
// runs go through one replaceable handler, so tests answer for the user.
// GraphicFilter gives the filter of a picture's own file format.
#pragma once

#include "platform/rtl/Classes.h"

#include <functional>
#include <string>

namespace gui {

class TGraphic;

class TPictureFileDialog : public rtl::TComponent {
public:
    std::string Filter;
    std::string DefaultExt;
    // The chosen file (UTF-8); the start of the next run.
    std::string FileName;
    // True when the user chose a file.
    bool Execute();

protected:
    explicit TPictureFileDialog(bool Saving) : saving_(Saving) {}

private:
    bool saving_;
};

// Opening asks for an existing file.
class TOpenPictureDialog : public TPictureFileDialog {
public:
    TOpenPictureDialog() : TPictureFileDialog(false) {}
};

// Saving asks before an existing file is overwritten.
class TSavePictureDialog : public TPictureFileDialog {
public:
    TSavePictureDialog() : TPictureFileDialog(true) {}
};

// Answers whether the user chose a file, with its name in FileName.
using TPictureFileDialogHandler =
    std::function<bool(bool Saving, const std::string& Filter, std::string& FileName)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TPictureFileDialogHandler SetPictureFileDialogHandler(TPictureFileDialogHandler Handler);

// The filter of the picture's file format; every picture format the
// platform reads for an empty picture.
std::string GraphicFilter(const TGraphic* Graphic);

} // namespace gui
