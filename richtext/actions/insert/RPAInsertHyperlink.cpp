/*
 * Makes the selection, or newly inserted text, a hyperlink, or turns a link back into plain text.
 * Running the action first settles the selection and reads the target its items share, then asks
 * for a new one, and last either restyles and tags the selected items or inserts tagged text in a
 * link style. A text link is thus two things kept in step: a text style with Jump set, and the
 * target in the item's tag. Colours chosen in the dialog are stored in the action, where the style
 * conversion that follows reads them.
 */
#include "richtext/actions/insert/RPAInsertHyperlink.h"

#include "platform/gui/StdControls.h"
#include "richtext/actions/dialogs/RPHyperlinkForm.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAStyleConversion.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPItemTypes.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionInsertHyperlink, TrvActionTextStyles);

namespace {

constexpr int MsgSelection = 353;

bool IsPicture(int32_t StyleNo) {
    return StyleNo == rpsPicture || StyleNo == rpsHotPicture;
}

// Selects the whole of item ItemNo of the editor.
void SelectItem(TCustomRichPaneEdit& Edit, int32_t ItemNo) {
    TRPEditRPData& data = Edit.EditData();
    const int32_t start = data.GetItemStartOffset(ItemNo), end = data.GetItemEndOffset(ItemNo);
    data.SetCaretAtItem(ItemNo, end);
    data.SetSelectionBounds(ItemNo, start, ItemNo, end);
    Edit.Invalidate();
}

} // namespace

TrvActionInsertHyperlink::TrvActionInsertHyperlink() {
    MessageId = 62;
}

void TrvActionInsertHyperlink::UpdateTarget(gui::TWinControl* Target) {
    bool enabled = false;
    try {
        TCustomRichPaneEdit* editor = ActionsAllowed() ? GetControl(Target) : nullptr;
        if (editor) {
            TCustomRichPaneEdit& inner = editor->GetInnermostEditor();
            enabled = inner.RPData().TagsArePChars() && !RPAHasMultiCellSelection(*editor);
            int32_t first = -1, last = -1;
            RPAGetTrimmedSelection(inner, first, last);
            for (int32_t i = first; enabled && i >= 0 && i <= last; ++i)
                enabled = inner.GetItemStyle(i) != rpsTable;
        }
    } catch (const std::exception&) {
        enabled = false;
    }
    SetEnabled(enabled);
}

void TrvActionInsertHyperlink::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* editor = GetControl(Target);
    if (!editor) return;
    std::string target;
    // This runs before the text is read, because with nothing selected it may select the link at
    // the caret, and GetSelText must then see that selection.
    const bool hasSelection = GetSelectedLinkTarget(*editor, target);
    std::string text = editor->GetSelText();
    if (text.find_first_of("\r\n") != std::string::npos) text.clear();
    if (!EditLink(!hasSelection, text, target)) return;
    TCustomRichPaneEdit& inner = editor->GetInnermostEditor();
    // Read before a link style is made current, so that the last line can put it back and later
    // typing does not take on the link style.
    const int32_t saved = editor->GetEffectiveCurTextStyle();
    if (hasSelection) {
        ApplyLink(*editor, LinkTargetToText(target));
    } else {
        inner.SetCurTextStyle(FindLinkTextStyle(*editor, -1));
        inner.InsertTaggedText(text, TRPTag{0, LinkTargetToText(target)});
    }
    inner.SetCurTextStyle(saved);
}

void TrvActionInsertHyperlink::ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info,
                                               int32_t StyleNo, int32_t UserData) {
    if (UserData != 0 && UserData != 1) return;
    const bool link = UserData == 1;
    const TFontInfos& styles = Editor.GetStyle()->GetTextStyles();
    const TFontInfo& plain = *styles.GetItem(0);
    // A hyperlink property outside this set keeps the value Info came with, so with the default
    // set a bold text stays bold when it becomes a link.
    const TRPHyperlinkProperties valid = ValidProperties;
    if (valid.Contains(rphlJump)) Info.Jump = link;
    if (valid.Contains(rphlColor)) Info.Color = link ? Color : plain.Color;
    if (valid.Contains(rphlHoverColor)) Info.HoverColor = link ? HoverColor : plain.HoverColor;
    if (valid.Contains(rphlBackColor)) Info.BackColor = link ? BackColor : plain.BackColor;
    if (valid.Contains(rphlHoverBackColor))
        Info.HoverBackColor = link ? HoverBackColor : plain.HoverBackColor;
    if (valid.Contains(rphlCursor)) Info.JumpCursor = link ? Cursor : plain.JumpCursor;
    const gui::TFontStyles wanted = link ? Style : plain.Style;
    const std::pair<TRPHyperlinkProperty, gui::TFontStyle> fontStyles[] = {
        {rphlBold, gui::fsBold},
        {rphlItalic, gui::fsItalic},
        {rphlUnderline, gui::fsUnderline},
        {rphlStrikeout, gui::fsStrikeOut}};
    for (const auto& [property, fontStyle] : fontStyles) {
        if (!valid.Contains(property)) continue;
        if (wanted.Contains(fontStyle))
            Info.Style.Include(fontStyle);
        else
            Info.Style.Exclude(fontStyle);
    }
    if (!link) {
        Info.NextStyleNo = -1;
        return;
    }
    // A link keeps the plain style it names, or none: never itself.
    const TFontInfo& source = *styles.GetItem(StyleNo);
    // For plain style 3 the link form names 3. Converting a link style that already names 3 keeps
    // 3, which lets FindNonLinkTextStyle get back to the style the link came from.
    Info.NextStyleNo = source.Jump ? source.NextStyleNo : StyleNo;
}

int32_t TrvActionInsertHyperlink::FindConvertedStyle(TCustomRichPaneEdit& Editor, int32_t StyleNo,
                                                     int32_t UserData) {
    TRPStyle& sheet = *Editor.GetStyle();
    // The index is settled here because the lambda hands it on to ApplyConversion, which looks the
    // style up and needs a real index, not -1.
    if (StyleNo < 0) StyleNo = Editor.GetEffectiveCurTextStyle();
    return RPAConvertedStyleNo<TFontInfo>(
        *this, sheet, sheet.GetTextStyles(), StyleNo, RPAllFontInfoProperties,
        [&](TFontInfo& Info) { ApplyConversion(Editor, Info, StyleNo, UserData); });
}

int32_t TrvActionInsertHyperlink::FindLinkTextStyle(TCustomRichPaneEdit& Editor, int32_t StyleNo) {
    return FindConvertedStyle(Editor, StyleNo, 1);
}

int32_t TrvActionInsertHyperlink::FindNonLinkTextStyle(TCustomRichPaneEdit& Editor,
                                                       int32_t StyleNo) {
    if (StyleNo < 0) StyleNo = Editor.GetEffectiveCurTextStyle();
    const TFontInfos& styles = Editor.GetStyle()->GetTextStyles();
    // A document may name another link as a link's plain style.
    const int32_t plain = styles.GetItem(StyleNo)->NextStyleNo;
    // Going back to the named style restores its own colours and font styles, whereas the
    // conversion below would give those of text style 0. The range check is needed since the
    // number comes from the document and may point past the list.
    if (plain >= 0 && plain < styles.Count() && !styles.GetItem(plain)->Jump) return plain;
    return FindConvertedStyle(Editor, StyleNo, 0);
}

bool TrvActionInsertHyperlink::IsLinkItem(TCustomRichPaneEdit& Editor, int32_t ItemNo) const {
    // Non-text items have negative style numbers, so the sign is tested before the number is used
    // as an index into the text styles.
    const int32_t style = Editor.GetItemStyle(ItemNo);
    return style >= 0 && Editor.GetStyle()->GetTextStyles().GetItem(style)->Jump;
}

std::string TrvActionInsertHyperlink::TargetFromItem(TCustomRichPaneEdit& Editor, int32_t ItemNo) {
    std::string target;
    if (OnGetHyperlinkTargetFromItem)
        OnGetHyperlinkTargetFromItem(*this, Editor, Editor.RPData(), ItemNo, target);
    return target;
}

// Tries the caret's own item, then a neighbour the caret touches, and only then a picture or
// another non-text item with a target. A neighbour counts only when the later of the two items
// continues the earlier: with the caret at the very start of plain item 5, link item 4 is chosen
// if item 5 continues it.
bool TrvActionInsertHyperlink::SelectLinkAtCaret(TCustomRichPaneEdit& Editor) {
    TRPEditRPData& data = Editor.EditData();
    const int32_t item = Editor.GetCaretItemNo(), offset = Editor.GetCaretOffset();
    if (item < 0) return false;
    int32_t chosen = -1;
    if (IsLinkItem(Editor, item))
        chosen = item;
    else if (offset <= data.GetItemStartOffset(item) && item > 0 &&
             data.GetItem(item)->GetContinuesPrevItem() && IsLinkItem(Editor, item - 1))
        chosen = item - 1;
    else if (offset >= data.GetItemEndOffset(item) && item + 1 < data.GetItemCount() &&
             data.GetItem(item + 1)->GetContinuesPrevItem() && IsLinkItem(Editor, item + 1))
        chosen = item + 1;
    else if ((SetToPictures && IsPicture(Editor.GetItemStyle(item))) ||
             (Editor.GetItemStyle(item) < 0 && !TargetFromItem(Editor, item).empty()))
        chosen = item;
    if (chosen < 0) return false;
    SelectItem(Editor, chosen);
    return true;
}

bool TrvActionInsertHyperlink::GetSelectedLinkTarget(TCustomRichPaneEdit& Editor,
                                                     std::string& Target) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    if (!inner.SelectionExists()) SelectLinkAtCaret(inner);
    Target.clear();
    if (!inner.SelectionExists()) return false;
    int32_t first = 0, firstOffs = 0, last = 0, lastOffs = 0;
    inner.GetSelectionBounds(first, firstOffs, last, lastOffs, true);
    bool taken = false;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t style = inner.GetItemStyle(i);
        std::string value;
        if (style >= 0 || (SetToPictures && IsPicture(style))) {
            value = inner.GetItemTag(i).Text;
        } else {
            value = TargetFromItem(inner, i);
            // A non-text item without a target is passed over, so it does not break the agreement
            // between the links around it.
            if (value.empty()) continue;
        }
        // The first item sets the answer and later ones must agree: tags "a" and "a" give "a",
        // while "a" followed by an untagged text gives an empty target and ends the search.
        if (!taken) {
            Target = value;
            taken = true;
        } else if (value != Target) {
            Target.clear();
            break;
        }
    }
    return true;
}

bool TrvActionInsertHyperlink::EditLink(bool InsertNew, std::string& Text, std::string& Target) {
    if (OnHyperlinkForm) {
        bool proceed = true;
        OnHyperlinkForm(*this, InsertNew, Text, Target, proceed);
        return proceed;
    }
    TfrmRPHyp dialog;
    dialog.TextColor = Color;
    dialog.BackColor = BackColor;
    dialog.HoverTextColor = HoverColor;
    dialog.HoverBackColor = HoverBackColor;
    if (!InsertNew) {
        // With a selection the text box is only for show: it is disabled, and ExecuteTarget does
        // not use the text that comes back.
        dialog.txtText->SetText(Text.empty() ? RPAGetMessage(MsgSelection) : Text);
        dialog.txtText->SetEnabled(false);
        dialog.txtText->SetColor(gui::clBtnFace);
        dialog.txtTarget->SetText(Target);
    }
    dialog.FormActivate();
    if (dialog.ShowModal() != gui::mrOk) return false;
    // Stored before the caller makes or applies a link style, since ApplyConversion reads these
    // fields; a cancelled dialog has left them untouched.
    Color = dialog.TextColor;
    BackColor = dialog.BackColor;
    HoverColor = dialog.HoverTextColor;
    HoverBackColor = dialog.HoverBackColor;
    Text = dialog.txtText->GetText();
    Target = dialog.txtTarget->GetText();
    return true;
}

void TrvActionInsertHyperlink::ApplyLink(TCustomRichPaneEdit& Editor, const std::string& Target) {
    TCustomRichPaneEdit& inner = Editor.GetInnermostEditor();
    inner.BeginUndoItem(ugtTag);
    inner.ChangeUndoGroupDepth(true);
    // Closes the undo group on every way out, also when one of the calls below throws.
    struct DepthGuard {
        TCustomRichPaneEdit& edit;
        ~DepthGuard() { edit.ChangeUndoGroupDepth(false); }
    } guard{inner};
    ConvertSelection(Editor, Target.empty() ? 0 : 1);
    const bool convertPictures = SetToPictures && ValidProperties.Contains(rphlJump);
    // The range is read after the conversion, so that the indexes fit the items as it left them;
    // tags are set on whole items.
    int32_t first = -1, last = -1;
    RPAGetTrimmedSelection(inner, first, last);
    for (int32_t i = first; i >= 0 && i <= last; ++i) {
        if (convertPictures && !Target.empty() && inner.GetItemStyle(i) == rpsPicture)
            inner.ConvertToHotGraphic(i);
        else if (convertPictures && Target.empty() && inner.GetItemStyle(i) == rpsHotPicture)
            inner.ConvertToPicture(i);
        const int32_t style = inner.GetItemStyle(i);
        if (style >= 0 || (SetToPictures && IsPicture(style)))
            inner.ChangeItemTag(i, TRPTag{0, Target});
        else if (OnApplyHyperlinkToItem)
            OnApplyHyperlinkToItem(*this, inner, inner.RPData(), i, Target);
    }
}

// With SpaceFiller "%20" the target "a b" becomes "a%20b"; with the default single blank it stays
// "a b".
std::string TrvActionInsertHyperlink::LinkTargetToText(const std::string& Target) const {
    const bool keepBlanks = SpaceFiller.find(' ') != std::string::npos;
    std::string out;
    for (char c : Target) {
        if (c == '\r' || c == '\n') continue;
        if (c == ' ' && !keepBlanks)
            out += SpaceFiller;
        else
            out += c;
    }
    return out;
}

} // namespace richtext
