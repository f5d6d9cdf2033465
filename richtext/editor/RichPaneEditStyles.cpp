// The editor's style and list operations: each chooses the conversion of a
// style number (CurStyleConversion) and lets the innermost document apply
// it to the selection, one undo group per operation.
#include "richtext/editor/RichPaneEdit.h"

#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPStyle.h"

namespace richtext {

namespace {

// The number of a style equal to Copy (Old first), or of Copy appended to
// Styles as a style of the document's own.
template <class Infos, class Info, class Mask>
int32_t EqualOrNewStyle(Infos& Styles, int32_t Old, const Info& Copy, const Mask& Properties) {
    // A negative result means no entry matches. Reusing a match keeps the style list from growing
    // when the same change gives the same look for many items.
    const int32_t found = Styles.FindEqualStyle(Old, Copy, Properties);
    if (found >= 0) return found;
    Info& added = *Styles.Add();
    added.Assign(Copy);
    // Set after Assign, so the new entry is not standard whatever the copied style carried.
    added.Standard = false;
    // Add puts the entry last: with 5 styles before the call, the new one gets number 5.
    return Styles.Count() - 1;
}

} // namespace

// Sets no CurStyleConversion, unlike ApplyParaStyleTemplate: ParaNo goes to the core as it is.
void TCustomRichPaneEdit::ApplyParaStyle(int32_t ParaNo) {
    // Returns before this editor asks for permission or opens an undo group, so both happen in the
    // editor that holds the selection.
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->ApplyParaStyle(ParaNo);
    if (!RequestEdit(false)) return;
    TRPEditRPData& data = EditData();
    // Opened only after RequestEdit agrees, so a refusal leaves no group without its EndUndoItem.
    data.BeginUndoItem(ugtPara, true);
    data.ApplyParaStyleCore(ParaNo, 0);
    data.EndUndoItem();
}

void TCustomRichPaneEdit::ApplyTextStyle(int32_t StyleNo) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->ApplyTextStyle(StyleNo);
    if (!RequestEdit(false)) return;
    // The lambda captures nothing; StyleNo reaches it as UserData through ApplyStyleConversion.
    CurStyleConversion = [](TCustomRichPaneEdit& Editor, int32_t Old, int32_t, int32_t UserData,
                            bool AppliedToText, int32_t& New, bool) {
        // Protection counts only for existing text. With StyleNo 3, text in a protected style 1
        // stays 1 and other text becomes 3; when AppliedToText is false the result is 3 either
        // way.
        const bool isProtected =
            AppliedToText && Old >= 0 &&
            Editor.GetStyle()->GetTextStyles().GetItem(Old)->Protection.Contains(rpprStyleProtect);
        New = isProtected ? Old : UserData;
    };
    EditData().ApplyStyleConversion(StyleNo, 1, false);
}

void TCustomRichPaneEdit::ConvertTextStyles(int32_t UserData) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->ConvertTextStyles(UserData);
    // The conversion below calls the handler without testing it, so it must be set by this point.
    if (!OnStyleConversion) return;
    // Permission is asked only when there is a selection; without one the conversion runs unasked.
    if (SelectionExists() && !RequestEdit(false)) return;
    CurStyleConversion = [](TCustomRichPaneEdit& Editor, int32_t Old, int32_t, int32_t User,
                            bool AppliedToText, int32_t& New, bool) {
        // A handler that leaves New alone keeps the old style.
        New = Old;
        Editor.OnStyleConversion(Editor, Old, User, AppliedToText, New);
    };
    EditData().ApplyStyleConversion(UserData, 3, false);
}

void TCustomRichPaneEdit::ConvertParaStyles(int32_t UserData) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor()) return inner->ConvertParaStyles(UserData);
    // The handler is tested first, so without one no permission is asked.
    if (!OnParaStyleConversion || !RequestEdit(false)) return;
    CurStyleConversion = [](TCustomRichPaneEdit& Editor, int32_t Old, int32_t, int32_t User,
                            bool AppliedToText, int32_t& New, bool) {
        New = Old;
        Editor.OnParaStyleConversion(Editor, Old, User, AppliedToText, New);
    };
    TRPEditRPData& data = EditData();
    data.BeginUndoItem(ugtPara, true);
    data.ApplyParaStyleCore(UserData, 2);
    data.EndUndoItem();
}

void TCustomRichPaneEdit::ApplyParaStyleTemplate(int32_t TemplateNo) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ApplyParaStyleTemplate(TemplateNo);
    if (!RequestEdit(false)) return;
    CurStyleConversion = [](TCustomRichPaneEdit& Editor, int32_t Old, int32_t, int32_t Template,
                            bool, int32_t& New, bool) {
        TParaInfos& styles = Editor.GetStyle()->GetParaStyles();
        // Stands as the result when the protection test returns early.
        New = Old;
        if (styles.GetItem(Old)->Options.Contains(rppaoStyleProtect)) return;
        // Works on a copy, since other paragraphs may share the style Old and must keep their
        // look.
        TParaInfo copy;
        copy.Assign(*styles.GetItem(Old));
        const TRPStyleTemplateCollection& templates = Editor.GetStyle()->GetStyleTemplates();
        // A number outside the list means reset: with 4 templates, 0 to 3 are applied, while -1 or
        // 4 resets the copy.
        if (Template < 0 || Template >= templates.Count())
            templates.ResetParaStyle(copy);
        else
            templates.GetItem(Template)->ApplyToParaStyle(copy, true);
        New = EqualOrNewStyle(styles, Old, copy, RPAllParaInfoProperties);
    };
    TRPEditRPData& data = EditData();
    data.BeginUndoItem(ugtPara, true);
    data.ApplyParaStyleCore(TemplateNo, 4);
    data.EndUndoItem();
}

void TCustomRichPaneEdit::ApplyTextStyleTemplate(int32_t TemplateNo, bool ToWholeParagraphs) {
    if (TCustomRichPaneEdit* inner = GetInplaceEditor())
        return inner->ApplyTextStyleTemplate(TemplateNo, ToWholeParagraphs);
    if (!RequestEdit(false)) return;
    CurStyleConversion = [](TCustomRichPaneEdit& Editor, int32_t Old, int32_t Para,
                            int32_t Template, bool, int32_t& New, bool WholeParagraphs) {
        TFontInfos& styles = Editor.GetStyle()->GetTextStyles();
        New = Old;
        // Tested whether or not the style is meant for existing text, unlike in ApplyTextStyle.
        if (styles.GetItem(Old)->Protection.Contains(rpprStyleProtect)) return;
        TFontInfo copy;
        copy.Assign(*styles.GetItem(Old));
        const TParaInfos& paras = Editor.GetStyle()->GetParaStyles();
        // Null when Para is no valid paragraph style number; the template calls below receive it
        // as it is.
        const TCustomRPParaInfo* paraStyle =
            Para >= 0 && Para < paras.Count() ? paras.GetItem(Para) : nullptr;
        const TRPStyleTemplateCollection& templates = Editor.GetStyle()->GetStyleTemplates();
        if (Template < 0 || Template >= templates.Count())
            templates.ResetTextStyle(copy, paraStyle);
        else
            templates.GetItem(Template)->ApplyToTextStyle(copy, paraStyle, !WholeParagraphs);
        New = EqualOrNewStyle(styles, Old, copy, RPAllFontInfoProperties);
    };
    // ToWholeParagraphs comes back to the conversion as WholeParagraphs, which passes it on
    // negated to ApplyToTextStyle.
    EditData().ApplyStyleConversion(TemplateNo, 5, ToWholeParagraphs);
}

void TCustomRichPaneEdit::ApplyParaList(int32_t ListNo, int32_t ListLevel, int32_t StartFrom,
                                        bool UseStartFrom, bool /*Reserved*/) {
    if (!RequestEdit(false)) return;
    // Goes straight to the innermost document instead of repeating the call editor by editor;
    // permission was asked of this editor.
    GetInnermostEditor().EditData().ApplyListOperation(0, ListNo, ListLevel, StartFrom,
                                                       UseStartFrom);
}

void TCustomRichPaneEdit::RemoveParaLists(bool /*Reserved*/) {
    if (!RequestEdit(false)) return;
    // Removal needs no list, level or start number, so -1, -1 and 0 fill their places.
    GetInnermostEditor().EditData().ApplyListOperation(1, -1, -1, 0, false);
}

void TCustomRichPaneEdit::ShiftListLevels(int32_t Delta) {
    if (!RequestEdit(false)) return;
    // Delta travels in the argument that holds the level in ApplyParaList: a shift by 1 passes 2,
    // -1, 1, 0, false.
    GetInnermostEditor().EditData().ApplyListOperation(2, -1, Delta, 0, false);
}

} // namespace richtext
