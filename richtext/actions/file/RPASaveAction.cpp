/*
 * Keeps one record per editor, with the file name and format that a save will use, and writes
 * documents from it. Saving, closing and the New and Open actions find a record by its editor's
 * address and then work with its index. A record without a name of its own sends the save to the
 * Save As action, which is expected to put the name into the record. A free notification removes
 * the record when its editor is destroyed, so that no raw editor pointer is left behind.
 */
#include "richtext/actions/file/RPASaveAction.h"

#include "platform/gui/BusyCursor.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/file/RPAFileIOActions.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RichPaneEdit.h"

#include <filesystem>

namespace richtext {

RTL_DEFINE_CLASS(TrvActionSave, TrvAction);

namespace {
// The first and third texts take the shown file name as their argument; the second is the title of
// both boxes.
constexpr int MsgSaveChanges = 222;
constexpr int MsgConfirm = 223;
constexpr int MsgLostFormat = 224;
constexpr int LineWidth = 80;
} // namespace

// The path "/docs/letter.rtf" is shown as "letter.rtf", turned from UTF-8 into ANSI text for the
// message.
std::string RPAShownFileName(const std::string& FileName) {
    return rtl::Utf8ToAnsi(std::filesystem::path(FileName).filename().string());
}

void RPAShowFileError(int MessageId) {
    gui::MessageService().MessageDlg(RPAGetMessage(MessageId), RPAGetMessage(MsgError),
                                     gui::mtError, gui::mbOK);
}

bool RPAWriteDocument(TrvAction& Sender, TCustomRichPaneEdit& Editor, const std::string& FileName,
                      TrvFileSaveFilter Format, int32_t CustomFilterIndex,
                      TRPAFileOperation Operation) {
    switch (Format) {
    case ffeRPF:
        return Editor.SaveRPF(FileName, false);
    case ffeRTF:
        return Editor.SaveRTF(FileName, false);
    case ffeTextANSI:
        return Editor.SaveText(FileName, LineWidth);
    case ffeTextUnicode:
        return Editor.SaveUnicodeText(FileName, LineWidth);
    case ffeCustom: {
        // The handler works on local copies, so a format or index it changes is dropped here and
        // the editor's record keeps its own.
        TrvFileSaveFilter format = Format;
        int32_t index = CustomFilterIndex;
        return RPAEvents().DoCustomFileOperation(Sender, Editor, FileName, Operation, format,
                                                 index);
    }
    default:
        return false;
    }
}

TrvActionSave::TrvActionSave() {
    MessageId = 22;
}

TrvActionSave::~TrvActionSave() = default;

TrvActionSaveAs* TrvActionSave::GetActionSaveAs() const {
    return saveAsLink_.Get();
}

void TrvActionSave::SetActionSaveAs(TrvActionSaveAs* Value) {
    saveAsLink_.Set(Value);
}

TrvActionSaveAs& TrvActionSave::RequireSaveAs() const {
    return saveAsLink_.Require("TrvActionSaveAs object is not assigned!");
}

void TrvActionSave::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    saveAsLink_.Removed(AComponent);
    // Told from the component's own destructor, where the editor is no
    // longer an editor to a cast: its record is found by address.
    std::erase_if(documents_, [&](const std::unique_ptr<TrvaDocumentInfo>& Document) {
        return static_cast<rtl::TComponent*>(Document->Editor) == &AComponent;
    });
}

void TrvActionSave::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    const int32_t index = FindDocument(editor);
    if (index < 0)
        RequireSaveAs().ExecuteTarget(Target);
    else
        SaveDocument(index, false);
}

int32_t TrvActionSave::FindDocument(const TCustomRichPaneEdit* Editor) const {
    for (size_t i = 0; i < documents_.size(); ++i)
        if (documents_[i]->Editor == Editor) return static_cast<int32_t>(i);
    return -1;
}

int32_t TrvActionSave::SetDocumentInfo(TCustomRichPaneEdit& Editor, const std::string& FileName,
                                       TrvFileSaveFilter FileFormat, int32_t CustomFilterIndex,
                                       bool HasFileName, bool SaveNow, bool NoWarning,
                                       bool FormatWarningGiven) {
    int32_t index = FindDocument(&Editor);
    if (index < 0) {
        documents_.push_back(std::make_unique<TrvaDocumentInfo>());
        documents_.back()->Editor = &Editor;
        // Asks the editor to report its destruction, on which Notification drops the record.
        Editor.FreeNotification(this);
        index = static_cast<int32_t>(documents_.size()) - 1;
    }
    TrvaDocumentInfo& document = *documents_[index];
    document.FileName = FileName;
    document.FileFormat = FileFormat;
    document.CustomFilterIndex = CustomFilterIndex;
    document.HasFileName = HasFileName;
    document.FormatWarningGiven = FormatWarningGiven;
    // The remembered format changes only together with a given answer; without one, SaveDocument
    // ignores the old values and asks again.
    if (FormatWarningGiven) {
        document.WarnedFormat = FileFormat;
        document.WarnedCustomFilterIndex = CustomFilterIndex;
    }
    if (SaveNow)
        SaveDocument(index, NoWarning);
    else
        DoDocumentFileChange(index);
    return index;
}

bool TrvActionSave::ConfirmLostFormat(const std::string& FileName) {
    return gui::MessageService().MessageDlg(
               rtl::Format(RPAGetMessage(MsgLostFormat), {RPAShownFileName(FileName)}),
               RPAGetMessage(MsgConfirm), gui::mtConfirmation,
               gui::mbYes | gui::mbNo) == gui::mrYes;
}

bool TrvActionSave::SaveDocument(int32_t Index, bool NoWarning) {
    // The editor is taken out first because Save As can change the records, after which Index may
    // point at another one.
    TCustomRichPaneEdit& editor = *documents_.at(Index)->Editor;
    if (!documents_[Index]->HasFileName) {
        RequireSaveAs().Execute(&editor);
        // Execute's outcome is read from the record, looked up anew: the save counts if the editor
        // now has a name.
        const int32_t after = FindDocument(&editor);
        return after >= 0 && documents_[after]->HasFileName;
    }
    TrvaDocumentInfo& document = *documents_[Index];
    // A yes holds for one format: after agreeing to RTF the next RTF save is silent. For ffeCustom
    // the filter index has to match as well, so a yes at index 1 does not cover index 2.
    if (!NoWarning && LostFormatWarning.Contains(document.FileFormat) &&
        (!document.FormatWarningGiven || document.WarnedFormat != document.FileFormat ||
         (document.FileFormat == ffeCustom &&
          document.WarnedCustomFilterIndex != document.CustomFilterIndex))) {
        if (!ConfirmLostFormat(document.FileName)) return false;
        document.FormatWarningGiven = true;
        document.WarnedFormat = document.FileFormat;
        document.WarnedCustomFilterIndex = document.CustomFilterIndex;
    }
    bool saved;
    {
        // The inner block ends the busy cursor before the error box can open.
        const gui::TBusyCursor busy;
        saved = RPAWriteDocument(*this, editor, document.FileName, document.FileFormat,
                                 document.CustomFilterIndex, rpafoSave);
    }
    // After a failed write the name is given up, so the next save goes through Save As, and the
    // event below reports the document as new.
    if (saved)
        editor.Modified = false;
    else
        document.HasFileName = false;
    if (!saved) RPAShowFileError(229);
    DoDocumentFileChange(Index);
    return saved;
}

bool TrvActionSave::CheckCanClose(TCustomRichPaneEdit& Editor) {
    int32_t index = FindDocument(&Editor);
    // The record is needed before the question, for the name in its text and for the index
    // SaveDocument takes.
    if (index < 0)
        index = SetDocumentInfo(Editor, RPASettings().DefaultFileName,
                                RPASettings().DefaultFileFormat, 0, false, false, false, false);
    if (!Editor.Modified) return true;
    switch (gui::MessageService().MessageDlg(
        rtl::Format(RPAGetMessage(MsgSaveChanges), {RPAShownFileName(documents_[index]->FileName)}),
        RPAGetMessage(MsgConfirm), gui::mtConfirmation, gui::mbYes | gui::mbNo | gui::mbCancel)) {
    case gui::mrYes:
        // Yes alone is not enough: a refused format question, a cancelled Save As or a failed
        // write answers False, and the document stays.
        return SaveDocument(index, false);
    case gui::mrNo:
        return true;
    default:
        return false;
    }
}

bool TrvActionSave::AskSaveBeforeClose(TRichPaneEdit& Edit) {
    return CheckCanClose(Edit);
}

void TrvActionSave::DoDocumentFileChange(int32_t Index) {
    if (!OnDocumentFileChange) return;
    const TrvaDocumentInfo& document = *documents_.at(Index);
    OnDocumentFileChange(*this, *document.Editor, document.FileName, document.FileFormat,
                         !document.HasFileName);
}

void TrvActionSave::RemoveEditor(TCustomRichPaneEdit& Editor) {
    const int32_t index = FindDocument(&Editor);
    if (index < 0) return;
    // The link stays while the editor is also the action's own control.
    if (&Editor != GetControl()) Editor.RemoveFreeNotification(this);
    // Later records move down by one: after removing index 1 of three, the old index 2 becomes 1.
    // Indexes kept by callers must be looked up again.
    documents_.erase(documents_.begin() + index);
}

} // namespace richtext
