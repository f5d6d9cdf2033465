/*
 * Finds and replaces text in the editor a dialog was last opened for. Each action keeps its dialog
 * after it closes, and searches read the text and options from there, which is also how Find Next
 * repeats the last search. Opening one dialog closes the other action's. A search that runs out
 * may go on from the other end of the document, depending on the panel's scope. Replace All does
 * the same in up to two passes and tracks a limit in the flat text, so that the second pass stops
 * where the first began.
 */
#include "richtext/actions/find/RPAFindActions.h"

#include "platform/gui/BusyCursor.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/view/RPLinearPositions.h"

#include <algorithm>

namespace richtext {

RTL_DEFINE_CLASS(TrvCustomSearchAction, TrvAction);
RTL_DEFINE_CLASS(TrvActionFind, TrvCustomSearchAction);
RTL_DEFINE_CLASS(TrvActionFindNext, TrvAction);
RTL_DEFINE_CLASS(TrvActionReplace, TrvCustomSearchAction);

namespace {

constexpr int MsgSearchComplete = 239;
constexpr int MsgNotFound = 240;
constexpr int MsgOneReplaced = 241;
constexpr int MsgManyReplaced = 242;
constexpr int MsgContinueFromStart = 243;
constexpr int MsgContinueFromEnd = 244;

// The editor's search option bits: 1 match case, 2 down, 4 whole word.
uint32_t RPConvertFindOptions(gui::TFindOptions Options) {
    // Match case searching down gives 1 + 2 = 3; whole word searching up gives 4 alone.
    return (Options.Contains(gui::frMatchCase) ? 1u : 0u) |
           (Options.Contains(gui::frDown) ? 2u : 0u) |
           (Options.Contains(gui::frWholeWord) ? 4u : 0u);
}

// Whether going on from the other end of the document would search
// anything new: not inside a table cell, and not already at that end.
bool WrapPossible(TCustomRichPaneEdit& Edit, bool Down) {
    if (Edit.GetInplaceEditor()) return false;
    TRPEditRPData& data = Edit.EditData();
    const int32_t item = data.GetCaretItemNo();
    const int32_t offset = data.GetCaretOffset();
    // With the caret at the start offset of item 0 nothing lies before it, so a downward search
    // has already covered the document. Any later position leaves text unsearched.
    if (Down) return item > 0 || offset > data.GetItemStartOffset(0);
    const int32_t last = data.GetItemCount() - 1;
    return item < last || offset < data.GetItemEndOffset(last);
}

// An empty selection at the document's start (Down) or end.
void MoveToDocumentEnd(TCustomRichPaneEdit& Edit, bool Down) {
    TRPEditRPData& data = Edit.EditData();
    if (data.GetItemCount() == 0) return;
    const int32_t item = Down ? 0 : data.GetItemCount() - 1;
    const int32_t offset = Down ? data.GetItemStartOffset(item) : data.GetItemEndOffset(item);
    Edit.SetSelectionBounds(item, offset, item, offset);
}

bool Ask(const std::string& Text) {
    return gui::MessageService().MessageDlg(Text, RPAGetMessage(MsgSearchComplete),
                                            gui::mtConfirmation,
                                            gui::mbYes | gui::mbNo) == gui::mrYes;
}

void Inform(const std::string& Text) {
    gui::MessageService().MessageDlg(Text, RPAGetMessage(MsgSearchComplete), gui::mtInformation,
                                     gui::mbOK);
}

std::string WrapQuestion(bool Down) {
    return RPAGetMessage(Down ? MsgContinueFromStart : MsgContinueFromEnd);
}

// Searches from the caret, going on from the other end of the document as
// the panel's scope allows; a search that finds nothing says so.
void SearchWithWrap(TCustomRichPaneEdit& Edit, const std::string& Text, gui::TFindOptions Options) {
    const uint32_t options = RPConvertFindOptions(Options);
    const bool down = Options.Contains(gui::frDown);
    bool found = Edit.SearchText(Text, options);
    if (!found && WrapPossible(Edit, down)) {
        const TRPASearchScope scope = RPASettings().SearchScope;
        // The question is asked only in the ask-user scope; the global scope wraps silently, and
        // any other ends the search here.
        if (scope == rpssGlobal || (scope == rpssAskUser && Ask(WrapQuestion(down)))) {
            const int32_t saved = RPGetCaretLinearOffset(Edit);
            MoveToDocumentEnd(Edit, down);
            found = Edit.SearchText(Text, options);
            if (!found) RPSetCaretLinearOffset(Edit, saved);
        }
    }
    if (!found) Inform(rtl::Format(RPAGetMessage(MsgNotFound), {Text}));
}

// Where the selection begins and ends in the flat text.
void SelectionSpan(TCustomRichPaneEdit& Edit, int32_t& Start, int32_t& End) {
    int32_t anchor = 0, length = 0;
    RPGetSelectionLinearBounds(Edit, anchor, length);
    // With a negative length the selection runs back from the anchor: anchor 10 and length -4 give
    // 6 to 10.
    Start = std::min(anchor, anchor + length);
    End = std::max(anchor, anchor + length);
}

// Decides whether the current selection is replaced as a match. The innermost editor is read, so a
// selection inside a table cell counts; the whole word option is not looked at.
bool SelectionMatches(TCustomRichPaneEdit& Edit, const std::string& Text, bool MatchCase) {
    const std::string selected = Edit.GetInnermostEditor().GetSelText();
    return MatchCase ? selected == Text : rtl::AnsiSameText(selected, Text);
}

} // namespace

// A null action, or one of another class, yields no dialog from either cast, so callers can hand
// over a link that may be empty.
void RPACloseDialog(TrvAction* Action) {
    gui::TFindDialog* dialog = nullptr;
    if (auto* find = dynamic_cast<TrvActionFind*>(Action))
        dialog = find->GetDialog();
    else if (auto* replace = dynamic_cast<TrvActionReplace*>(Action))
        dialog = replace->GetDialog();
    if (dialog && dialog->Showing()) dialog->CloseDialog();
}

// ---- what Find and Replace share ----

void TrvCustomSearchAction::UpdateTarget(gui::TWinControl* Target) {
    SetEnabled(ActionsAllowed() && GetControl(Target) != nullptr);
}

void TrvCustomSearchAction::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    edit_.Notification(AComponent, Operation);
}

// ---- Find ----

TrvActionFind::TrvActionFind() {
    MessageId = 50;
    Localize();
}

void TrvActionFind::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvCustomSearchAction::Notification(AComponent, Operation);
    actionReplace_.Notification(AComponent, Operation);
}

void TrvActionFind::ExecuteTarget(gui::TWinControl* Target) {
    RPACloseDialog(GetActionReplace());
    // Made once and then reused, so that the text and options last entered are still there for
    // Find Next.
    if (!dialog_) {
        dialog_ = std::make_unique<TrvaFindDialog>();
        dialog_->Action = this;
        dialog_->OnFind = [this](gui::TFindDialog&) { SearchNext(); };
    }
    SetSearchedEditor(GetControl(Target));
    dialog_->Execute();
}

void TrvActionFind::SearchNext() {
    TCustomRichPaneEdit* edit = GetSearchedEditor();
    if (!edit || !dialog_) return;
    RPACloseDialog(GetActionReplace());
    SearchWithWrap(*edit, dialog_->GetFindText(), dialog_->GetOptions());
}

// ---- Find Next ----

TrvActionFindNext::TrvActionFindNext() {
    MessageId = 52;
    Localize();
}

void TrvActionFindNext::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    actionFind_.Notification(AComponent, Operation);
}

void TrvActionFindNext::ExecuteTarget(gui::TWinControl* Target) {
    TrvActionFind* find = GetActionFind();
    if (!find) throw rtl::Exception("TrvActionFind object is not assigned!");
    // With a text already entered, the search goes on in the editor Find last used, not in Target.
    // Without one, Find opens its dialog for Target.
    if (find->GetDialog() && !find->GetDialog()->GetFindText().empty())
        find->SearchNext();
    else
        find->Execute(Target);
}

// ---- Replace ----

TrvActionReplace::TrvActionReplace() {
    MessageId = 54;
    Localize();
}

void TrvActionReplace::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvCustomSearchAction::Notification(AComponent, Operation);
    actionFind_.Notification(AComponent, Operation);
}

void TrvActionReplace::ExecuteTarget(gui::TWinControl* Target) {
    RPACloseDialog(GetActionFind());
    if (!dialog_) {
        dialog_ = std::make_unique<TrvaReplaceDialog>();
        dialog_->Action = this;
        dialog_->OnFind = [this](gui::TFindDialog&) { SearchNext(); };
        dialog_->OnReplace = [this](gui::TReplaceDialog&) { DoReplace(); };
    }
    SetSearchedEditor(GetControl(Target));
    dialog_->Execute();
}

void TrvActionReplace::SearchNext() {
    TCustomRichPaneEdit* edit = GetSearchedEditor();
    if (!edit || !dialog_) return;
    SearchWithWrap(*edit, dialog_->GetFindText(), dialog_->GetOptions());
}

void TrvActionReplace::DoReplacing(TCustomRichPaneEdit& Edit, const std::string& NewText) {
    if (!OnReplacing) return;
    // For an edit inside a table cell the handler is given the control that holds the whole
    // document; Edit itself is the fallback.
    TCustomRPData* root = Edit.EditData().GetRealRootData();
    auto* control = root ? dynamic_cast<TCustomRichPaneEdit*>(root->GetParentControl()) : nullptr;
    OnReplacing(*this, control ? *control : Edit, NewText);
}

// Returns by how much the flat text grew: "cat" replaced by "horse" gives 2, the other way round
// -2. ReplaceAll moves its limit by this. The dialog must already exist.
int32_t TrvActionReplace::ReplaceSelection(TCustomRichPaneEdit& Edit, bool Down) {
    const std::string text = dialog_->GetReplaceText();
    DoReplacing(Edit, text);
    const int32_t before = RPGetLinearTextLength(Edit);
    // The dialog's text is in the sheet's code page, as the search reads
    // it; the editor reads one-byte text in the current style's.
    const TRPEditRPData& data = Edit.GetInnermostEditor().EditData();
    const std::string replacement =
        RPUnicodeToAnsi(data.CurTextCodePage(), RPAnsiToUnicode(data.GetDefaultCodePage(), text));
    // Searching up, the caret stays before the new text, so that the next
    // search does not find in it.
    Edit.InsertText(replacement, !Down);
    return RPGetLinearTextLength(Edit) - before;
}

void TrvActionReplace::DoReplace() {
    TCustomRichPaneEdit* edit = GetSearchedEditor();
    if (!edit || !dialog_) return;
    const gui::TFindOptions options = dialog_->GetOptions();
    if (options.Contains(gui::frReplaceAll)) {
        ReplaceAll();
        return;
    }
    // The first click on Replace normally only finds a match; the next one replaces the selected
    // match and goes on to the following one.
    if (SelectionMatches(*edit, dialog_->GetFindText(), options.Contains(gui::frMatchCase))) {
        ReplaceSelection(*edit, options.Contains(gui::frDown));
    }
    SearchNext();
}

void TrvActionReplace::ReplaceAll() {
    TCustomRichPaneEdit& edit = *GetSearchedEditor();
    const std::string findText = dialog_->GetFindText();
    const gui::TFindOptions options = dialog_->GetOptions();
    const bool down = options.Contains(gui::frDown);
    const uint32_t bits = RPConvertFindOptions(options);
    const TRPASearchScope scope = RPASettings().SearchScope;
    // The count runs over both passes. A saved value of -1 means there is no caret to go back to.
    int32_t count = 0, saved = -1, pass = 1;
    // Where the first pass began in the flat text: the second pass, from
    // the other end, stops there, so that it never meets the first pass's
    // replacements. Replacements made between the limit and the start of
    // the document move it.
    int32_t limit = 0;
    for (;;) {
        if (OnReplaceAllStart) OnReplaceAllStart(*this, edit);
        // The global scope starts from the document's edge, so one pass covers everything and no
        // question follows.
        if (scope == rpssGlobal) MoveToDocumentEnd(edit, down);
        // Only replacements before the limit move it. Going down, the first pass works after it
        // and the second before it; going up it is the reverse. So pass 1 down gives false, pass 2
        // down true, pass 1 up true and pass 2 up false.
        const bool shiftsLimit = (pass == 2) == down;
        {
            // The hourglass from the first replacement until the end handler
            // has run; never over the questions that follow.
            const gui::TBusyCursor busy;
            try {
                if (pass == 1) {
                    int32_t start = 0, end = 0;
                    SelectionSpan(edit, start, end);
                    limit = RPGetCaretLinearOffset(edit);
                    if (SelectionMatches(edit, findText, options.Contains(gui::frMatchCase))) {
                        const int32_t delta = ReplaceSelection(edit, down);
                        // This replacement belongs to the first pass, so the limit goes behind it.
                        // Going up, a selection from 10 to 13 replaced by five characters has
                        // delta 2 and puts the limit at 15; going down, the limit is 10.
                        limit = down ? start : end + delta;
                        ++count;
                    }
                }
                // Each replacement leaves the caret past the new text in the search direction, so
                // a replacement that contains the searched text is not found again.
                while (edit.SearchText(findText, bits)) {
                    int32_t start = 0, end = 0;
                    SelectionSpan(edit, start, end);
                    // With the limit at 20, a second pass going down stops at a match that starts
                    // at 20 or later, and one going up at a match that ends at 20 or earlier.
                    if (pass == 2 && (down ? start >= limit : end <= limit)) {
                        RPSetCaretLinearOffset(edit, down ? start : end);
                        break;
                    }
                    const int32_t delta = ReplaceSelection(edit, down);
                    if (shiftsLimit) limit += delta;
                    ++count;
                    // A replacement in the second pass cancels the return to the saved caret,
                    // which may no longer fit the changed text.
                    saved = -1;
                }
            } catch (...) {
                // The end handler has to run on this path too, to pair with the start handler of
                // the same pass.
                if (OnReplaceAllEnd) OnReplaceAllEnd(*this, edit);
                edit.Refresh();
                throw;
            }
            if (OnReplaceAllEnd) OnReplaceAllEnd(*this, edit);
            edit.Refresh();
        }
        const bool wrap = pass == 1 && scope == rpssAskUser && WrapPossible(edit, down);
        const std::string summary =
            count == 1 ? RPAGetMessage(MsgOneReplaced)
                       : rtl::Format(RPAGetMessage(MsgManyReplaced), {int64_t(count)});
        if (!wrap) {
            if (ShowReplaceAllSummary) Inform(summary);
            break;
        }
        if (!Ask((ShowReplaceAllSummary ? summary + "\n" : std::string()) + WrapQuestion(down)))
            break;
        saved = RPGetCaretLinearOffset(edit);
        MoveToDocumentEnd(edit, down);
        pass = 2;
    }
    // Applies only when a second pass ran and replaced nothing; otherwise the caret stays where
    // the last pass left it.
    if (saved >= 0) RPSetCaretLinearOffset(edit, saved);
}

} // namespace richtext
