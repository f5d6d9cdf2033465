// The desktop's file dialogs: open, save and open-picture. Execute shows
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

// Answers whether the user confirmed, with FileName and FilterIndex set.
using TFileDialogHandler = std::function<bool(TOpenDialog& Dialog)>;
// Installs a handler (an empty one goes back to the screen); answers the
// handler it replaced.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler);

} // namespace gui
