/*
 * Puts pictures, horizontal lines and symbols into the target editor. The three actions share one
 * enabling rule, UpdateInsertion. The picture and symbol actions first ask in a dialog and then
 * call a method that can also run without it, InsertPictureFile or InsertSymbol. Those two work on
 * the innermost editor, so inside a table cell the insertion lands in that cell, and what was
 * chosen is remembered for the next dialog.
 */
#include "richtext/actions/insert/RPAInsertActions.h"

#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageService.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAStyleConversion.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/interchange/RPPictureFile.h"
#include "richtext/model/RPItemTypes.h"
#include "richtext/model/RPStyle.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionInsertPicture, TrvActionCustomIO);
RTL_DEFINE_CLASS(TrvActionInsertHLine, TrvAction);
RTL_DEFINE_CLASS(TrvActionInsertSymbol, TrvAction);

namespace {

constexpr int MsgPictureError = 228;

// The insert commands' enabling: allowed, and no selection across cells.
void UpdateInsertion(TrvAction& Action, TCustomRichPaneEdit* Editor, bool Allowed) {
    // Editor is tested before it is dereferenced, so a target without an editor just disables the
    // action.
    Action.SetEnabled(Allowed && Editor && !RPAHasMultiCellSelection(*Editor));
}

} // namespace

// ---- Insert Picture ----

TrvActionInsertPicture::TrvActionInsertPicture() {
    MessageId = 58;
}

void TrvActionInsertPicture::UpdateTarget(gui::TWinControl* Target) {
    UpdateInsertion(*this, GetControl(Target), ActionsAllowed());
}

void TrvActionInsertPicture::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    gui::TOpenPictureDialog dialog;
    PrepareDialog(dialog, 58, fileName_);
    // Set after PrepareDialog, so the action's own filter and extension are the ones that count.
    dialog.Filter = Filter;
    dialog.DefaultExt = DefaultExt;
    if (!dialog.Execute()) return;
    filterIndex_ = dialog.FilterIndex;
    InsertPictureFile(*editor, dialog.FileName);
}

bool TrvActionInsertPicture::InsertPictureFile(TCustomRichPaneEdit& Editor,
                                               const std::string& FileName) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    bool inserted = false;
    try {
        // Loading comes before the undo group is opened, so an unreadable file leaves no group
        // behind.
        std::unique_ptr<gui::TGraphic> picture = RPLoadPictureFile(FileName);
        // A null picture takes the same way out as a loader error: the warning below and a False
        // result.
        if (!picture) throw rtl::Exception("no picture");
        // Storing the name is a second change after the insertion; the group makes both one undo
        // step.
        if (StoreFileName) {
            inner.BeginUndoItem(ugtInsert);
            inner.ChangeUndoGroupDepth(true);
        }
        // Lowers the depth at the end of the try block, after the name is stored, or during an
        // exception before the message is shown.
        struct DepthGuard {
            TCustomRichPaneEdit& edit;
            bool grouped;
            ~DepthGuard() {
                if (grouped) edit.ChangeUndoGroupDepth(false);
            }
        } guard{inner, StoreFileName};
        inserted = inner.InsertPicture(StoreFileNameInItemName ? FileName : std::string(),
                                       std::move(picture), VAlign);
        // The property goes to the current item, so this must directly follow a successful
        // insertion.
        if (inserted && StoreFileName)
            inner.ChangeCurrentItemExtraStrProperty(rpespImageFileName, FileName, true);
        // Reached whenever nothing was thrown, even if the editor refused the picture; the next
        // dialog is prepared with this name.
        fileName_ = FileName;
    } catch (const std::exception&) {
        gui::MessageService().MessageDlg(RPAGetMessage(MsgPictureError), RPAGetMessage(MsgError),
                                         gui::mtWarning, gui::mbOK);
    }
    return inserted;
}

// ---- Insert Horizontal Line ----

TrvActionInsertHLine::TrvActionInsertHLine() {
    MessageId = 60;
}

void TrvActionInsertHLine::UpdateTarget(gui::TWinControl* Target) {
    UpdateInsertion(*this, GetControl(Target), ActionsAllowed());
}

void TrvActionInsertHLine::ExecuteTarget(gui::TWinControl* Target) {
    // The width is passed as one byte, so it has to lie between 0 and 255.
    if (TCustomRichPaneEdit* editor = GetControl(Target))
        editor->InsertHLine(static_cast<uint8_t>(Width), blsSolid, Color);
}

// ---- Insert Symbol ----

TrvActionInsertSymbol::TrvActionInsertSymbol() {
    MessageId = 64;
}

void TrvActionInsertSymbol::UpdateTarget(gui::TWinControl* Target) {
    UpdateInsertion(*this, GetControl(Target), ActionsAllowed());
}

void TrvActionInsertSymbol::ExecuteTarget(gui::TWinControl* Target) {
    TfrmRPInsertSymbol dialog;
    // A single-byte action turns the first flag off and a Unicode action the second; any other
    // type leaves both on.
    dialog.Init(SymbolType != rpisSingleByte, SymbolType != rpisUnicode, DisplayUnicodeBlocks);
    if (hasLast_) dialog.SetSymbol(lastCode_, lastFontName_, lastCharset_);
    if (dialog.ShowModal() != gui::mrOk) return;
    // The choice is stored before the editor is looked up, so it is offered again even when there
    // was nothing to insert into.
    dialog.GetSymbol(lastCode_, lastFontName_, lastCharset_);
    hasLast_ = true;
    if (TCustomRichPaneEdit* editor = GetControl(Target))
        InsertSymbol(*editor, lastCode_, lastFontName_, lastCharset_);
}

void TrvActionInsertSymbol::InsertSymbol(TCustomRichPaneEdit& Editor, uint16_t Code,
                                         const std::string& FontName, gui::TFontCharset Charset) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    const int32_t base = inner.GetEffectiveCurTextStyle();
    TFontInfos& styles = inner.GetStyle()->GetTextStyles();
    const bool unicode = Charset == gui::DEFAULT_CHARSET || AlwaysInsertUnicode;
    // The symbol's style is the caret's style with another font, so size and colour carry over.
    // Inserting from the same font again finds the style made the first time instead of appending
    // another.
    const int32_t styleNo = RPAConvertedStyleNo<TFontInfo>(
        *this, *inner.GetStyle(), styles, base, RPAllFontInfoProperties, [&](TFontInfo& Symbol) {
            Symbol.FontName = FontName;
            Symbol.Charset = Charset;
            Symbol.Unicode = unicode;
            // With this option RPAConvertTextStyle leaves the symbol's style alone when only the
            // caret's style is being converted.
            Symbol.Protection.Include(rpprDoNotAutoSwitch);
            Symbol.Standard = false;
        });
    inner.SetCurTextStyle(styleNo);
    if (unicode)
        inner.InsertUnicodeText(std::u16string(1, static_cast<char16_t>(Code)), false);
    else
        inner.InsertText(std::string(1, static_cast<char>(Code & 0xFF)), false);
    // Typing goes on in the style used before the symbol.
    inner.SetCurTextStyle(base);
}

} // namespace richtext
