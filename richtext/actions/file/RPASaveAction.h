// The Save action and its records of the editors it has seen: each
// document's file name and format, whether it has a name of its own, and
// the answered question about formats that may lose formatting. It asks
// before an unsaved document is discarded (CheckCanClose), which the chat
// window's close query uses through AskSaveBeforeClose.
#pragma once

#include "richtext/actions/file/RPAActionLink.h"
#include "richtext/actions/framework/RPAAction.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

class TRichPaneEdit;
class TrvActionSaveAs;

struct TrvaDocumentInfo {
    TCustomRichPaneEdit* Editor = nullptr;
    std::string FileName;
    TrvFileSaveFilter FileFormat = ffeRPF;
    int32_t CustomFilterIndex = 0;
    bool HasFileName = false;
    bool FormatWarningGiven = false;
    TrvFileSaveFilter WarnedFormat = ffeRPF;
    int32_t WarnedCustomFilterIndex = 0;
};

using TRPFileChangeEvent =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Editor, const std::string& FileName,
                       TrvFileSaveFilter FileFormat, bool IsNew)>;

class TrvActionSave : public TrvAction {
public:
    TrvActionSave();
    ~TrvActionSave() override;
    RTL_DECLARE_CLASS;

    TRPFileChangeEvent OnDocumentFileChange;
    TrvFileSaveFilterSet LostFormatWarning{ffeRTF, ffeTextANSI, ffeTextUnicode, ffeCustom};

    // The linked Save As action, else the first one in this action's list.
    TrvActionSaveAs* GetActionSaveAs() const;
    void SetActionSaveAs(TrvActionSaveAs* Value);

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

    // -1 when the editor has no record.
    int32_t FindDocument(const TCustomRichPaneEdit* Editor) const;
    const TrvaDocumentInfo& GetDocument(int32_t Index) const { return *documents_.at(Index); }
    // Makes or updates the editor's record; with SaveNow it is saved at
    // once, else OnDocumentFileChange tells of it. Answers its index.
    int32_t SetDocumentInfo(TCustomRichPaneEdit& Editor, const std::string& FileName,
                            TrvFileSaveFilter FileFormat, int32_t CustomFilterIndex,
                            bool HasFileName, bool SaveNow, bool NoWarning,
                            bool FormatWarningGiven);
    // Saves record Index (through Save As when it has no name); False when
    // nothing was saved.
    bool SaveDocument(int32_t Index, bool NoWarning);
    // Whether the editor's document may be discarded: not modified, saved
    // now, or the user said No to saving; Cancel answers False.
    bool CheckCanClose(TCustomRichPaneEdit& Editor);
    bool AskSaveBeforeClose(TRichPaneEdit& Edit);
    void DoDocumentFileChange(int32_t Index);
    void RemoveEditor(TCustomRichPaneEdit& Editor);
    // Asks about saving FileName in a format that may lose formatting;
    // answers whether the user agreed.
    static bool ConfirmLostFormat(const std::string& FileName);

private:
    TrvActionSaveAs& RequireSaveAs() const;
    TRPAActionLink<TrvActionSaveAs> saveAsLink_{*this};
    std::vector<std::unique_ptr<TrvaDocumentInfo>> documents_;
};

// The file name without its folder, as the messages show it.
std::string RPAShownFileName(const std::string& FileName);
// Writes the whole document of Editor as FileName in one of the formats
// that need no options (the engine's, RTF, the two text formats at 80
// characters a line) or through the application's custom operation;
// False for any other format and on failure.
bool RPAWriteDocument(TrvAction& Sender, TCustomRichPaneEdit& Editor, const std::string& FileName,
                      TrvFileSaveFilter Format, int32_t CustomFilterIndex,
                      TRPAFileOperation Operation);
// The error box of a file that could not be read (227) or written (229).
void RPAShowFileError(int MessageId);

} // namespace richtext
