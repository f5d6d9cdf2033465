// Save As, Export and Insert File, with the base they share with Insert
// Picture (dialog title and folder, the filter index and file name last
// used). Save As gives the document a new name and format; a web page
// chosen there is exported instead, since only export writes HTML. Export
// writes a copy in any format, HTML pictures into a folder beside the
// page, and leaves the document's name and modified state alone. Insert
// File reads a file in at the caret.
#pragma once

#include "richtext/actions/file/RPAActionLink.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/model/RPTypes.h"

#include <string>

namespace gui {
class TOpenDialog;
}

namespace richtext {

class TRPOfficeConverter;
class TrvActionSave;

class TrvActionCustomIO : public TrvAction {
public:
    RTL_DECLARE_CLASS;

    std::string DialogTitle;
    std::string InitialDir;
    bool AutoUpdateFileName = true;

protected:
    // DialogTitle, else the title made of the caption of MessageId.
    std::string TitleOr(int MessageId) const;
    // The panel's default extension, Options, the title, the filter index
    // last chosen and FileName (InitialDir as the folder without one).
    void PrepareDialog(gui::TOpenDialog& Dialog, int MessageId, const std::string& FileName) const;
    int32_t filterIndex_ = 1;
    std::string fileName_;
};

class TrvActionCustomFileIO : public TrvActionCustomIO {
public:
    RTL_DECLARE_CLASS;
};

class TrvActionSaveAs : public TrvActionCustomFileIO {
public:
    TrvActionSaveAs();
    ~TrvActionSaveAs() override;
    RTL_DECLARE_CLASS;

    TrvFileSaveFilterSet Filter{ffeRPF, ffeRTF, ffeTextANSI, ffeTextUnicode, ffeCustom};
    std::string CustomFilter;

    // The linked Save action, else the first one in this action's list.
    TrvActionSave* GetActionSave() const;
    void SetActionSave(TrvActionSave* Value);

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

private:
    TRPAActionLink<TrvActionSave> saveLink_{*this};
};

class TrvActionExport : public TrvActionCustomFileIO {
public:
    TrvActionExport();
    RTL_DECLARE_CLASS;

    TrvFileExportFilterSet Filter{ffeRPF,    ffeRTF,     ffeTextANSI, ffeTextUnicode,
                                  ffeCustom, ffeHTMLCSS, ffeHTML,     ffeOfficeConverters};
    // The title written into web pages (empty: the file's name).
    std::string FileTitle;
    std::string ImagePrefix = "img";
    TRPSaveOptions SaveOptions;
    bool CreateDirectoryForHTMLImages = true;
    std::string CustomFilter;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // Writes the document as FileName in Format (Converter for the office
    // formats, may be nil otherwise); a failure is reported in a box.
    bool ExportFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                    TrvFileSaveFilter Format, int32_t CustomFilterIndex,
                    TRPOfficeConverter* Converter);

private:
    bool ExportHTML(TCustomRichPaneEdit& Editor, const std::string& FileName, bool WithCSS,
                    const std::string& Title);
};

class TrvActionInsertFile : public TrvActionCustomFileIO {
public:
    TrvActionInsertFile();
    RTL_DECLARE_CLASS;

    TrvFileImportFilterSet Filter{ffiRPF,      ffiRTF,    ffiTextANSI,        ffiTextUnicode,
                                  ffiTextAuto, ffiCustom, ffiOfficeConverters};
    std::string CustomFilter;

    // Off also while the innermost editor has a multi-cell selection.
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
    // Inserts the file at the caret; answers whether it was read.
    bool InsertFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                    TrvFileOpenFilter Format, int32_t SubIndex, TRPOfficeConverter* Converter);
};

// The folder for a web page's pictures: FileName with ".files" for its
// extension, numbered when a file has that name; made when missing
// (Created tells). Empty when it cannot be made: the pictures then go
// beside the page.
std::string RPAMakeImageFolder(const std::string& FileName, bool& Created);

} // namespace richtext
