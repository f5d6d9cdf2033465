/*
 * Runs the file dialogs and turns the filter entry picked there into a format, then hands the
 * editor's content to the matching writer or reader. The filter builder fills a list of formats
 * parallel to the dialog's entries, and the same list decodes the 1-based index afterwards. Save
 * As passes its result to the linked Save action, while Export and Insert File do the work
 * themselves and remember the filter index and file name for next time. Failures and exceptions
 * while writing or inserting end as a false result and one error message.
 */
#include "richtext/actions/file/RPAFileIOActions.h"

#include "platform/gui/BusyCursor.h"
#include "platform/gui/FileDialog.h"
#include "platform/rtl/RandomSource.h"
#include "richtext/actions/file/RPASaveAction.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/framework/RPAFileFilters.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/RPOfficeConverter.h"
#include "richtext/model/RPUni.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace richtext {

RTL_DEFINE_CLASS(TrvActionCustomIO, TrvAction);
RTL_DEFINE_CLASS(TrvActionCustomFileIO, TrvActionCustomIO);
RTL_DEFINE_CLASS(TrvActionSaveAs, TrvActionCustomFileIO);
RTL_DEFINE_CLASS(TrvActionExport, TrvActionCustomFileIO);
RTL_DEFINE_CLASS(TrvActionInsertFile, TrvActionCustomFileIO);

namespace fs = std::filesystem;

namespace {

constexpr int32_t UnicodeTextFile = 1;
constexpr int MsgLoadError = 227;
constexpr int MsgSaveError = 229;

const gui::TOpenOptions SaveDialogOptions{gui::ofOverwritePrompt, gui::ofHideReadOnly,
                                          gui::ofPathMustExist, gui::ofNoReadOnlyReturn,
                                          gui::ofEnableSizing};
const gui::TOpenOptions OpenDialogOptions{gui::ofHideReadOnly, gui::ofPathMustExist,
                                          gui::ofFileMustExist, gui::ofEnableSizing};

// Only the last extension goes: "report.v2.rtf" becomes "report.v2". An empty name stays empty, so
// PrepareDialog still falls back to InitialDir.
std::string WithoutExtension(const std::string& FileName) {
    return fs::path(FileName).replace_extension().string();
}

// Looks at the entry itself without following links, so a link whose target is gone still counts
// as a name in use.
bool IsEntry(const fs::path& Path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(Path, error));
}

// Gives a number from 0 to Limit - 1; Limit must not be 0.
uint32_t RandomBelow(uint32_t Limit) {
    uint32_t value = 0;
    rtl::FillSystemRandom(reinterpret_cast<uint8_t*>(&value), sizeof value);
    return value % Limit;
}

} // namespace

// Answers the bare folder name, not its path, because the name goes into the page's picture
// references. For "page.htm" that is "page.files". An existing directory is used again with
// Created false, so the caller knows not to remove it.
std::string RPAMakeImageFolder(const std::string& FileName, bool& Created) {
    Created = false;
    fs::path folder = fs::path(FileName).replace_extension(".files");
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder.filename().string();
    if (IsEntry(folder)) {
        const std::string base = folder.string();
        // Starts at a random number and counts up until a name is free, such as "page.files123"
        // when "page.files" is a plain file.
        for (uint32_t number = RandomBelow(0x3FFFFFFF);; ++number) {
            folder = base + std::to_string(number);
            if (!IsEntry(folder)) break;
        }
    }
    // create_directory also answers false without an error when the directory already exists;
    // Created is true only if this call made it.
    Created = fs::create_directory(folder, error) && !error;
    return Created ? folder.filename().string() : std::string();
}

// The actions pass the same number they use as MessageId, so an unset title follows the action's
// own caption.
std::string TrvActionCustomIO::TitleOr(int Id) const {
    return DialogTitle.empty() ? RPACaptionToTitle(RPAGetMessage(Id)) : DialogTitle;
}

// Used by Export and Insert File, which keep their last filter index and name in the action.
// Dialog.Filter is not touched here; the callers fill it. A remembered name brings its own folder,
// so InitialDir counts only without one.
void TrvActionCustomIO::PrepareDialog(gui::TOpenDialog& Dialog, int Id,
                                      const std::string& FileName) const {
    Dialog.DefaultExt = RPASettings().DefaultExt;
    Dialog.Options = Dialog.Kind() == gui::fdkSave ? SaveDialogOptions : OpenDialogOptions;
    Dialog.Title = TitleOr(Id);
    Dialog.FilterIndex = filterIndex_;
    Dialog.FileName = FileName;
    if (FileName.empty()) Dialog.InitialDir = InitialDir;
}

// ---- Save As ----

TrvActionSaveAs::TrvActionSaveAs() {
    MessageId = 24;
}

// Defined here because destroying saveLink_ calls into TrvActionSave, which the header only
// declares.
TrvActionSaveAs::~TrvActionSaveAs() = default;

TrvActionSave* TrvActionSaveAs::GetActionSave() const {
    return saveLink_.Get();
}

void TrvActionSaveAs::SetActionSave(TrvActionSave* Value) {
    saveLink_.Set(Value);
}

// The link registers for this notice when it is set. Without the call to Removed it would keep a
// pointer to a destroyed Save action.
void TrvActionSaveAs::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvActionCustomFileIO::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove) saveLink_.Removed(AComponent);
}

void TrvActionSaveAs::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    // Raises before the dialog opens when no Save action can be found, so the user does not pick a
    // name in vain.
    TrvActionSave* save = &saveLink_.Require("TrvActionSave object is not assigned!");
    std::vector<int32_t> formats;
    gui::TSaveDialog dialog;
    RPAMakeSaveFilter(Filter, formats, RPASettings().RPFFilter, CustomFilter, nullptr,
                      dialog.Filter);
    dialog.DefaultExt = RPASettings().DefaultExt;
    dialog.Options = SaveDialogOptions;
    dialog.Title = TitleOr(24);
    if (const int32_t index = save->FindDocument(editor); index >= 0) {
        const TrvaDocumentInfo& document = save->GetDocument(index);
        dialog.FileName = WithoutExtension(document.FileName);
        // Custom formats stand in the list as the negative of their index, so the second custom
        // filter is searched as -2, while built-in formats stand under their own value.
        const int32_t entry =
            document.FileFormat == ffeCustom ? -document.CustomFilterIndex : document.FileFormat;
        const auto found = std::find(formats.begin(), formats.end(), entry);
        // List positions count from 0 and filter entries from 1: a format found at position 3
        // selects entry 4. The decoding below subtracts 1 again. A format that is not offered
        // leaves the dialog's own default.
        if (found != formats.end())
            dialog.FilterIndex = static_cast<int32_t>(found - formats.begin()) + 1;
    }
    if (!fs::path(dialog.FileName).has_parent_path()) dialog.InitialDir = InitialDir;
    if (!dialog.Execute()) return;
    int32_t subIndex = 0;
    const TrvFileSaveFilter format =
        RPADecodeSaveFilterIndex(formats, dialog.FilterIndex - 1, subIndex);
    // Web pages are written by export only: the document keeps its name.
    if (format == ffeHTML || format == ffeHTMLCSS) {
        // This temporary action has the default export settings, not those of an Export action in
        // the program. No converter is needed, since only the office formats use one. Returning
        // here keeps SetDocumentInfo from being reached.
        TrvActionExport exporter;
        exporter.ExportFile(*editor, dialog.FileName, format, subIndex, nullptr);
        return;
    }
    // Refusing the warning ends the command before the document has taken on the new name or
    // format.
    if (save->LostFormatWarning.Contains(format) &&
        !TrvActionSave::ConfirmLostFormat(dialog.FileName))
        return;
    // Name, format and sub-index go to the Save action because it holds the document records that
    // FindDocument searches above.
    save->SetDocumentInfo(*editor, dialog.FileName, format, subIndex, true, true, true, true);
}

// ---- Export ----

TrvActionExport::TrvActionExport() {
    MessageId = 26;
}

// One converter serves both the filter list and the writing, so the sub-index decoded from the
// list is used with the converter that supplied it. It must outlive the call of ExportFile.
void TrvActionExport::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    std::unique_ptr<TRPOfficeConverter> converter;
    if (Filter.Contains(ffeOfficeConverters)) {
        converter = std::make_unique<TRPOfficeConverter>();
        converter->ExcludeHTMLExportConverter = true;
        converter->ExtensionsInFilter = true;
    }
    std::vector<int32_t> formats;
    gui::TSaveDialog dialog;
    RPAMakeSaveFilter(Filter, formats, RPASettings().RPFFilter, CustomFilter, converter.get(),
                      dialog.Filter);
    PrepareDialog(dialog, 26, WithoutExtension(fileName_));
    if (!dialog.Execute()) return;
    // The filter index is kept even if the export then fails; the file name is kept only after
    // success and with AutoUpdateFileName set.
    filterIndex_ = dialog.FilterIndex;
    int32_t subIndex = 0;
    const TrvFileSaveFilter format =
        RPADecodeSaveFilterIndex(formats, dialog.FilterIndex - 1, subIndex);
    if (ExportFile(*editor, dialog.FileName, format, subIndex, converter.get()) &&
        AutoUpdateFileName)
        fileName_ = dialog.FileName;
}

// Switches the public ImagePrefix for the length of the save. With "page.files" and the default
// "img" the prefix becomes "page.files/img"; without a folder it stays "img".
bool TrvActionExport::ExportHTML(TCustomRichPaneEdit& Editor, const std::string& FileName,
                                 bool WithCSS, const std::string& Title) {
    bool created = false;
    const std::string folder =
        CreateDirectoryForHTMLImages ? RPAMakeImageFolder(FileName, created) : std::string();
    // Must be a copy: a reference would follow the change on the next line and there would be
    // nothing to restore. The guard puts it back even when saving throws.
    const std::string kept = ImagePrefix;
    ImagePrefix = (folder.empty() ? std::string() : folder + "/") + kept;
    struct Restore {
        std::string& prefix;
        const std::string& kept;
        ~Restore() { prefix = kept; }
    } restore{ImagePrefix, kept};
    const bool saved =
        WithCSS ? Editor.SaveCSSHTML(FileName, Title, ImagePrefix, "", "", "", SaveOptions)
                : Editor.SaveHTML(FileName, Title, ImagePrefix, SaveOptions);
    if (created) {
        // Removed again when no picture went into it.
        std::error_code error;
        // A directory that holds files is not deleted by remove; the call only sets error, so a
        // folder with pictures stays. An older folder is not touched, as created is false for it.
        fs::remove(fs::path(FileName).parent_path() / folder, error);
    }
    return saved;
}

// Can be called without the dialog, as Save As does. A missing converter for an office format
// counts as a failed save. The busy cursor object ends with the try block, before the error box
// opens.
bool TrvActionExport::ExportFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                                 TrvFileSaveFilter Format, int32_t CustomFilterIndex,
                                 TRPOfficeConverter* Converter) {
    const std::string title = FileTitle.empty() ? RPAShownFileName(FileName) : FileTitle;
    bool saved = false;
    try {
        const gui::TBusyCursor busy;
        switch (Format) {
        case ffeHTMLCSS:
        case ffeHTML:
            saved = ExportHTML(Editor, FileName, Format == ffeHTMLCSS, title);
            break;
        case ffeOfficeConverters:
            saved =
                Converter && Converter->ExportRichPane(FileName, Editor.RPData(), CustomFilterIndex,
                                                       Editor.Color, &Editor.Background());
            break;
        default:
            saved =
                RPAWriteDocument(*this, Editor, FileName, Format, CustomFilterIndex, rpafoExport);
        }
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) RPAShowFileError(MsgSaveError);
    return saved;
}

// ---- Insert File ----

TrvActionInsertFile::TrvActionInsertFile() {
    MessageId = 56;
}

// The base class decides first and its refusal is final; the selection test can only narrow the
// result.
void TrvActionInsertFile::UpdateTarget(gui::TWinControl* Target) {
    TrvAction::UpdateTarget(Target);
    if (!GetEnabled()) return;
    TCustomRichPaneEdit* editor = GetControl(Target);
    SetEnabled(editor && !RPAHasMultiCellSelection(*editor));
}

// Follows the same path as Export, with one converter for both the list and the reading. The
// remembered name is offered with its extension here.
void TrvActionInsertFile::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    std::unique_ptr<TRPOfficeConverter> converter;
    if (Filter.Contains(ffiOfficeConverters)) {
        converter = std::make_unique<TRPOfficeConverter>();
        converter->ExtensionsInFilter = true;
    }
    std::vector<int32_t> formats;
    gui::TOpenDialog dialog;
    RPAMakeOpenFilter(Filter, formats, RPASettings().RPFFilter, CustomFilter, converter.get(),
                      dialog.Filter);
    PrepareDialog(dialog, 56, fileName_);
    if (!dialog.Execute()) return;
    filterIndex_ = dialog.FilterIndex;
    int32_t subIndex = 0;
    const TrvFileOpenFilter format =
        RPADecodeOpenFilterIndex(formats, dialog.FilterIndex - 1, subIndex);
    if (InsertFile(*editor, dialog.FileName, format, subIndex, converter.get()) &&
        AutoUpdateFileName)
        fileName_ = dialog.FileName;
}

bool TrvActionInsertFile::InsertFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                                     TrvFileOpenFilter Format, int32_t SubIndex,
                                     TRPOfficeConverter* Converter) {
    // Settles automatic detection before the switch, which has no case for it. Anything other than
    // the Unicode result is read as ANSI text.
    if (Format == ffiTextAuto)
        Format = RPGetFileTextType(FileName) == UnicodeTextFile ? ffiTextUnicode : ffiTextANSI;
    bool inserted = false;
    try {
        const gui::TBusyCursor busy;
        // All formats are read under the picture loader, and the answer of the inner function
        // becomes the result. Formats without a case answer false and so end in the error message.
        inserted = RPAWithPictureLoader(Editor, [&] {
            switch (Format) {
            case ffiRPF:
                return Editor.InsertDocFile(FileName);
            case ffiRTF:
                return Editor.InsertRTFFile(FileName);
            case ffiTextANSI:
                return Editor.InsertTextFile(FileName, false);
            case ffiTextUnicode:
                return Editor.InsertUnicodeTextFile(FileName);
            case ffiCustom: {
                TrvFileSaveFilter format = ffeCustom;
                return RPAEvents().DoCustomFileOperation(*this, Editor, FileName, rpafoInsert,
                                                         format, SubIndex);
            }
            case ffiOfficeConverters:
                // The converter leaves its result as RTF in its own stream, which has to be set
                // back to the start before the editor reads it. A missing converter or a failed
                // import stops before that.
                if (!Converter || !Converter->ImportFile(FileName, SubIndex)) return false;
                Converter->Stream.SetPosition(0);
                return Editor.InsertRTFStream(Converter->Stream);
            default:
                return false;
            }
        });
    } catch (const std::exception&) {
        inserted = false;
    }
    // Reached both for a false answer and after an exception; the document is formatted again
    // before the message is shown.
    if (!inserted) {
        Editor.FormatDocument();
        RPAShowFileError(MsgLoadError);
    }
    return inserted;
}

} // namespace richtext
