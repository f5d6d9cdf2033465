/*
 * Replaces an editor's document, either with an empty one or with a file picked in a dialog. Both
 * paths first have the linked Save action agree that the old document may go, then clear the
 * editor, reset it to the panel's defaults and format it. The Save action holds the record of each
 * editor's file name and format, and both paths have to update it, because a later save takes its
 * target from there.
 */
#include "richtext/actions/file/RPANewOpenActions.h"

#include "platform/gui/BusyCursor.h"
#include "platform/gui/FileDialog.h"
#include "richtext/actions/file/RPASaveAction.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/framework/RPAFileFilters.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPDocParams.h"
#include "richtext/model/RPUni.h"

#include <optional>

namespace richtext {

RTL_DEFINE_CLASS(TrvActionNew, TrvAction);
RTL_DEFINE_CLASS(TrvActionOpen, TrvActionNew);

namespace {
constexpr int32_t UnicodeTextFile = 1;
} // namespace

TrvActionNew::TrvActionNew() {
    MessageId = 18;
}

TrvActionNew::~TrvActionNew() = default;

TrvActionSave* TrvActionNew::GetActionSave() const {
    return saveLink_.Get();
}

void TrvActionNew::SetActionSave(TrvActionSave* Value) {
    saveLink_.Set(Value);
}

void TrvActionNew::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove) saveLink_.Removed(AComponent);
}

TrvActionSave& TrvActionNew::RequireActionSave() const {
    return saveLink_.Require("TrvActionSave object is not assigned!");
}

// Called before CheckCanClose, which would otherwise make a missing record itself, with custom
// filter index 0 instead of the panel's. An existing record is left as it is.
void TrvActionNew::EnsureDocument(TrvActionSave& Save, TCustomRichPaneEdit& Editor) {
    if (Save.FindDocument(&Editor) >= 0) return;
    const TRPASettings& settings = RPASettings();
    Save.SetDocumentInfo(Editor, settings.DefaultFileName, settings.DefaultFileFormat,
                         settings.DefaultCustomFilterIndex, false, false, false, false);
}

TrvActionSave* TrvActionNew::AgreeToReplace(TCustomRichPaneEdit& Editor) {
    TrvActionSave& save = RequireActionSave();
    EnsureDocument(save, Editor);
    return save.CheckCanClose(Editor) ? &save : nullptr;
}

// Expects an editor already cleared by ClearDocument. It runs for Open as well, so OnNew is also
// called before a file is loaded.
void TrvActionNew::ResetEditor(TCustomRichPaneEdit& Editor) {
    const TRPASettings& settings = RPASettings();
    Editor.Color = settings.DefaultColor;
    Editor.LeftMargin = Editor.RightMargin = settings.DefaultMargin;
    Editor.TopMargin = Editor.BottomMargin = settings.DefaultMargin;
    Editor.SetBackgroundBitmap(nullptr);
    Editor.SetBackgroundStyle(bsNoBitmap);
    Editor.SetCurTextStyle(0);
    Editor.SetCurParaStyle(0);
    if (Editor.RPFOptions.Contains(rpfoSaveDocProperties)) {
        Editor.DocProperties.Clear();
        if (TRPDocParameters* parameters = Editor.RPData().GetDocParameters(false))
            parameters->ResetInUnits();
    }
    // A fresh document has nothing to save, whatever the one before had.
    Editor.Modified = false;
    // The flag is cleared before the handler runs, so that changes a handler makes to a new
    // document can still mark it modified; LoadFile clears it again after loading.
    if (OnNew) OnNew(*this);
}

void TrvActionNew::FinishDocument(TCustomRichPaneEdit& Editor) {
    RPAEvents().DoMarginsChanged(*this, Editor);
    Editor.FormatDocument();
    // Deleting styles is followed by a second formatting, so that the layout rests on the styles
    // that remain.
    if (RPASettings().AutoDeleteUnusedStyles) {
        Editor.DeleteUnusedStyles(true, true, true);
        Editor.FormatDocument();
    }
}

// Called last by both actions, so that the handlers find the document formatted and the Save
// action's record up to date.
void TrvActionNew::AnnounceCurrentStyles(TCustomRichPaneEdit& Editor) {
    if (Editor.OnCurTextStyleChanged) Editor.OnCurTextStyleChanged(Editor);
    if (Editor.OnCurParaStyleChanged) Editor.OnCurParaStyleChanged(Editor);
}

void TrvActionNew::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    TrvActionSave* save = editor ? AgreeToReplace(*editor) : nullptr;
    if (!save) return;
    editor->ClearDocument();
    ResetEditor(*editor);
    FinishDocument(*editor);
    const TRPASettings& settings = RPASettings();
    // The record may still name the previous file. Without this reset the next Save would write
    // the empty document over it.
    save->SetDocumentInfo(*editor, settings.DefaultFileName, settings.DefaultFileFormat,
                          settings.DefaultCustomFilterIndex, false, false, false, false);
    AnnounceCurrentStyles(*editor);
}

TrvActionOpen::TrvActionOpen() {
    MessageId = 20;
}

void TrvActionOpen::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    // The question about unsaved changes comes before the dialog. Cancelling the dialog loses
    // nothing, since only LoadFile clears the editor.
    if (!editor || !AgreeToReplace(*editor)) return;
    std::vector<int32_t> formats;
    gui::TOpenDialog dialog;
    RPAMakeOpenFilter(Filter, formats, RPASettings().RPFFilter, CustomFilter, nullptr,
                      dialog.Filter);
    dialog.DefaultExt = RPASettings().DefaultExt;
    dialog.Options = {gui::ofHideReadOnly, gui::ofPathMustExist, gui::ofFileMustExist,
                      gui::ofEnableSizing};
    dialog.Title = DialogTitle.empty() ? RPACaptionToTitle(RPAGetMessage(20)) : DialogTitle;
    dialog.FilterIndex = filterIndex_;
    dialog.InitialDir = InitialDir;
    if (!dialog.Execute()) return;
    filterIndex_ = dialog.FilterIndex;
    int32_t subIndex = 0;
    // FilterIndex counts from 1 and the decoder from 0, so the dialog's first entry is decoded as
    // 0. The formats list must be the one RPAMakeOpenFilter filled for this dialog.
    const TrvFileOpenFilter format =
        RPADecodeOpenFilterIndex(formats, dialog.FilterIndex - 1, subIndex);
    LoadFile(*editor, dialog.FileName, format, subIndex);
}

// Asks nothing about unsaved changes: a direct caller has to do that first, as ExecuteTarget does
// through AgreeToReplace.
bool TrvActionOpen::LoadFile(TCustomRichPaneEdit& Editor, const std::string& FileName,
                             TrvFileOpenFilter Format, int32_t CustomFilterIndex) {
    TrvActionSave& save = RequireActionSave();
    // Held in an optional so that it can end before the error box; on an exception its destructor
    // ends it.
    std::optional<gui::TBusyCursor> busy(std::in_place);
    Editor.ClearDocument();
    ResetEditor(Editor);
    // Settled before the switch, which has no case for it; OnOpenFile is then also given the
    // settled format.
    if (Format == ffiTextAuto)
        Format = RPGetFileTextType(FileName) == UnicodeTextFile ? ffiTextUnicode : ffiTextANSI;
    // The format a later Save will use. The start value serves ffiRPF, whose case does not set it.
    TrvFileSaveFilter recorded = ffeRPF;
    int32_t customIndex = CustomFilterIndex;
    bool loaded = false;
    try {
        // Pictures the document names by location come through the
        // program's loader, unless the editor has its own.
        loaded = RPAWithPictureLoader(Editor, [&] {
            switch (Format) {
            case ffiRPF:
                return Editor.LoadRPF(FileName);
            case ffiRTF:
                recorded = ffeRTF;
                return Editor.LoadRTF(FileName);
            case ffiTextANSI:
                recorded = ffeTextANSI;
                return Editor.LoadText(FileName, Editor.GetEffectiveCurTextStyle(),
                                       Editor.GetCurParaStyleNo(), false);
            case ffiTextUnicode:
                recorded = ffeTextUnicode;
                return Editor.LoadUnicodeText(FileName, Editor.GetEffectiveCurTextStyle(),
                                              Editor.GetCurParaStyleNo(), false);
            case ffiCustom:
                recorded = ffeCustom;
                return RPAEvents().DoCustomFileOperation(*this, Editor, FileName, rpafoOpen,
                                                         recorded, customIndex);
            default:
                return false;
            }
        });
    } catch (const std::exception&) {
        loaded = false;
    }
    const TRPASettings& settings = RPASettings();
    // A file that could not be read keeps the default name: a later Save
    // must not write the partial document over it.
    if (loaded)
        save.SetDocumentInfo(Editor, FileName, recorded, customIndex, true, false, false, false);
    else
        save.SetDocumentInfo(Editor, settings.DefaultFileName, settings.DefaultFileFormat,
                             settings.DefaultCustomFilterIndex, false, false, false, false);
    // Whatever loading did to the flag, the document counts as unchanged from here, after a failed
    // load too.
    Editor.Modified = false;
    busy.reset();
    if (!loaded) RPAShowFileError(227);
    FinishDocument(Editor);
    if (OnOpenFile) OnOpenFile(*this, Editor, FileName, Format, CustomFilterIndex);
    AnnounceCurrentStyles(Editor);
    return loaded;
}

} // namespace richtext
