// The editor control among other controls and editors: Tab navigation
// refused, the read-only flag set alone, event handlers taken over from
// another view or editor, every nested editor repainted at once, the
// deepest caret item of a class, and text styles that follow the
// keyboard's input language.
#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

#include <array>

namespace richtext {

namespace {

// The character set of the language's code page; none (-1) for a language
// without one.
int32_t LanguageCharset(uint16_t LanguageId) {
    // Code page 0 means the language has none, and the answer is -1, which InputLanguageChanged
    // takes as "change nothing".
    const int32_t codePage = RPLanguageCodePage(LanguageId);
    if (codePage == 0) return -1;
    static constexpr std::array<gui::TFontCharset, 14> kCharsets{0,   238, 204, 161, 162, 177, 178,
                                                                 186, 163, 222, 128, 129, 134, 136};
    // The mapping runs only from character set to code page, so each candidate is converted and
    // compared. The first match wins, so the order of the table decides between two sets that
    // share a code page.
    for (const gui::TFontCharset charset : kCharsets)
        if (RPCharsetToCodePage(charset) == codePage) return charset;
    return -1;
}

} // namespace

// Any value but rptnNone throws, and rptnNone itself changes nothing, so no value is stored here.
void TCustomRichPaneEdit::SetTabNavigation(TRPTabNavigationType Value) {
    if (Value != rptnNone) throw ERichPaneError("Not supported in editor");
}

void TCustomRichPaneEdit::AssignEditorEvents(const TCustomRichPane& Source) {
    // The handlers every view has come first. If Source is not an editor, the copying ends there
    // and this editor's own editing handlers stay as they were.
    AssignEvents(Source);
    const auto* editor = dynamic_cast<const TCustomRichPaneEdit*>(&Source);
    if (!editor) return;
    OnStyleConversion = editor->OnStyleConversion;
    OnParaStyleConversion = editor->OnParaStyleConversion;
    OnPaste = editor->OnPaste;
    OnItemTextEdit = editor->OnItemTextEdit;
    OnCurParaStyleChanged = editor->OnCurParaStyleChanged;
    OnCurTextStyleChanged = editor->OnCurTextStyleChanged;
    OnCaretMove = editor->OnCaretMove;
    OnDropFiles = editor->OnDropFiles;
    OnOleDragEnter = editor->OnOleDragEnter;
    OnOleDragOver = editor->OnOleDragOver;
    OnOleDrop = editor->OnOleDrop;
    OnOleDragLeave = editor->OnOleDragLeave;
    OnDrawCustomCaret = editor->OnDrawCustomCaret;
    OnMeasureCustomCaret = editor->OnMeasureCustomCaret;
    OnItemResize = editor->OnItemResize;
}

void TCustomRichPaneEdit::RefreshAllEditors() {
    // The walk starts at the root and follows the chain of inplace editors inwards, whichever
    // editor the call was made on.
    for (TCustomRichPaneEdit* editor = &GetRootEditor(); editor;
         editor = editor->GetInplaceEditor()) {
        editor->Refresh();
        TCustomRichPaneEdit* inner = editor->GetInplaceEditor();
        // The inner editor is passed over because the outer loop reaches it next. Hidden children
        // are passed over too, since the toggle below would leave them showing.
        for (gui::TControl* child : editor->Controls())
            if (child != inner && child->GetVisible()) {
                child->SetVisible(false);
                child->SetVisible(true);
            }
    }
}

bool TCustomRichPaneEdit::GetCurrentItemOfClass(rtl::TPersistentClass ItemClass,
                                                TCustomRichPaneEdit*& Editor,
                                                TCustomRPItemInfo*& Item) {
    // The inner editor is asked first, so the deepest match wins. If its caret draw item is
    // negative, or its search fails, this editor's own caret item is tried instead.
    if (TCustomRichPaneEdit* inner = GetInplaceEditor();
        inner && inner->EditData().CaretDrawItemNo >= 0 &&
        inner->GetCurrentItemOfClass(ItemClass, Editor, Item))
        return true;
    const int32_t itemNo = EditData().GetCaretItemNo();
    // Editor and Item are written only on success, so after False they hold what the caller put in
    // them.
    if (itemNo < 0 || !GetItem(itemNo)->InheritsFrom(ItemClass)) return false;
    Editor = this;
    Item = GetItem(itemNo);
    return true;
}

void TCustomRichPaneEdit::InputLanguageChanged(uint16_t LanguageId) {
    TRPStyle* sheet = GetStyle();
    if (!sheet || GetInnermostEditor().GetItemCount() == 0 ||
        !EditorOptions.Contains(rpoAutoSwitchLang) || IsCurTextStyleUnicode())
        return;
    const int32_t charset = LanguageCharset(LanguageId);
    if (charset < 0) return;
    TFontInfos& styles = sheet->GetTextStyles();
    const int32_t current = GetEffectiveCurTextStyle();
    // A negative result means that no suitable style exists yet, and one is made from the current
    // style.
    int32_t style = styles.FindStyleForCharset(current, static_cast<gui::TFontCharset>(charset));
    if (style < 0) {
        TFontInfo& copy = *styles.Add();
        // Assign has to come before the two settings after it, or it would overwrite them with the
        // values of the current style.
        copy.Assign(*styles.GetItem(current));
        copy.Standard = false;
        copy.Charset = static_cast<gui::TFontCharset>(charset);
        // The new style is the last one: with five styles before, the copy gets index 5 and
        // becomes the current style.
        style = styles.Count() - 1;
    }
    SetCurTextStyle(style);
}

} // namespace richtext
