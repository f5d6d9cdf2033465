// The desktop's file dialogs: open, save, open-picture and save-picture,
// and the filter of a picture's own file format. Execute shows
// the dialog with its filter ("description|mask;mask|..."), filter index
// (from 1), file name, folder and title and, when the user confirms,
// stores the chosen file and filter index. Texts are code-page texts, file
// names are the system's. Runs go through one replaceable handler, so
// tests answer for the user.
#pragma once

#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gui {

enum TOpenOption {
    ofOverwritePrompt,
    ofHideReadOnly,
    ofPathMustExist,
    ofFileMustExist,
    ofNoReadOnlyReturn,
    ofEnableSizing
};
using TOpenOptions = rtl::TSet<TOpenOption, 8>;

enum TFileDialogKind { fdkOpen, fdkSave, fdkOpenPicture };

class TOpenDialog : public rtl::TComponent {
public:
    RTL_DECLARE_CLASS;

    std::string DefaultExt;
    std::string Filter;
    int32_t FilterIndex = 1;
    std::string FileName;
    std::string InitialDir;
    std::string Title;
    TOpenOptions Options;

    // True when the user chose a file.
    bool Execute();
    virtual TFileDialogKind Kind() const { return fdkOpen; }
};

class TSaveDialog : public TOpenDialog {
public:
    RTL_DECLARE_CLASS;
    TFileDialogKind Kind() const override { return fdkSave; }
};

// An open dialog for pictures; an empty Filter offers every picture format.
class TOpenPictureDialog : public TOpenDialog {
public:
    RTL_DECLARE_CLASS;
    TFileDialogKind Kind() const override { return fdkOpenPicture; }
};

// A save dialog for a picture, whose Filter names the picture's format; it
// asks before an existing file is overwritten.
class TSavePictureDialog : public TSaveDialog {
public:
    RTL_DECLARE_CLASS;
    TSavePictureDialog() { Options.Include(ofOverwritePrompt); }
};

class TGraphic;
// The filter of the picture's file format; every picture format the
// platform reads for no picture.
std::string GraphicFilter(const TGraphic* Graphic);

// Answers whether the user confirmed, with FileName and FilterIndex set.
using TFileDialogHandler = std::function<bool(TOpenDialog& Dialog)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler);

} // namespace gui
