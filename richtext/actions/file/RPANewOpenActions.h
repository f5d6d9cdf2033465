// New and Open: both reset the editor to the panel's defaults after the
// Save action has agreed that the document may be discarded; Open then
// loads a file in the format chosen in its dialog. A file that cannot be
// read leaves the editor with the default name and unmodified, so that no
// later Save writes the partial document over the unreadable file.
#pragma once

#include "richtext/actions/file/RPAActionLink.h"
#include "richtext/actions/framework/RPAAction.h"

#include <functional>
#include <string>

namespace richtext {

class TrvActionSave;

using TRPOpenFileEvent =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Editor, const std::string& FileName,
                       TrvFileOpenFilter FileFormat, int32_t CustomFilterIndex)>;

class TrvActionNew : public TrvAction {
public:
    TrvActionNew();
    ~TrvActionNew() override;
    RTL_DECLARE_CLASS;

    std::function<void(TrvAction& Sender)> OnNew;

    // The linked Save action, else the first one in this action's list.
    TrvActionSave* GetActionSave() const;
    void SetActionSave(TrvActionSave* Value);

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

protected:
    // The Save action; rtl::Exception when there is none.
    TrvActionSave& RequireActionSave() const;
    // The editor's record, made with the panel's defaults when missing.
    void EnsureDocument(TrvActionSave& Save, TCustomRichPaneEdit& Editor);
    // The Save action once it agreed that the editor's document may go;
    // nil when the user kept it.
    TrvActionSave* AgreeToReplace(TCustomRichPaneEdit& Editor);
    // Colour, margins, background and current styles from the panel's
    // defaults, document properties cleared; then OnNew.
    void ResetEditor(TCustomRichPaneEdit& Editor);
    // Margins announced, formatted, unused styles dropped when the panel
    // says so.
    void FinishDocument(TCustomRichPaneEdit& Editor);
    static void AnnounceCurrentStyles(TCustomRichPaneEdit& Editor);

private:
    TRPAActionLink<TrvActionSave> saveLink_{*this};
};

class TrvActionOpen : public TrvActionNew {
public:
    TrvActionOpen();
    RTL_DECLARE_CLASS;

    std::string DialogTitle;
    std::string InitialDir;
    TrvFileOpenFilterSet Filter{ffiRPF,         ffiRTF,      ffiTextANSI,
                                ffiTextUnicode, ffiTextAuto, ffiCustom};
    std::string CustomFilter;
    TRPOpenFileEvent OnOpenFile;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // Loads the file into the editor as Format; answers whether it was read.
    bool LoadFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                  TrvFileOpenFilter Format, int32_t CustomFilterIndex);

private:
    int32_t filterIndex_ = 1;
};

} // namespace richtext
