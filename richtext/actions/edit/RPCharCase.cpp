/*
 * Walks the selected text item by item, cutting each item into the parts before, inside and after
 * the selection. One use of the walk only gathers which letter cases occur and stops early; the
 * other converts the selected part and writes the item back whole. Both work on the innermost
 * editor, so they see the same selection.
 */
#include "richtext/actions/edit/RPCharCase.h"

#include "platform/rtl/CaseMapping.h"
#include "platform/rtl/CodePage.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPUni.h"

namespace richtext {

namespace {

// Brings both storage forms to UTF-16 so that one set of letter tests serves them; CodePage
// matters only for text that is not Unicode.
std::u16string WideOf(std::string_view Text, bool Unicode, int CodePage) {
    return Unicode ? RPRawToWideString(Text) : rtl::AnsiToUnicode(Text, CodePage);
}

// The selected part of one text item: characters From..To-1 (1-based),
// with what stands before them.
struct TSelectedText {
    int32_t ItemNo;
    // Joined in this order, the three give the item's whole text again, which RPChangeCharCase
    // relies on.
    std::string Before, Selected, After;
    bool Unicode;
    int CodePage;
    bool FollowsItsItem; // the part goes on from Before (the first item only)
};

// Calls Visit for the selected part of every text item of the normalised
// selection, in order, while it answers True.
template <class F> void ForEachSelectedText(TCustomRichPaneEdit& Editor, F Visit) {
    TRPEditRPData& data = Editor.EditData();
    int32_t first = -1, firstOffs = 0, last = -1, lastOffs = 0;
    // The last argument asks for bounds in document order, which the loop from first to last
    // needs. A negative first means there is nothing to visit.
    data.GetSelectionBounds(first, firstOffs, last, lastOffs, true);
    if (first < 0) return;
    // Cuts one item and answers true for skipped ones so the walk goes on. For "Hello" with from 2
    // and to INT32_MAX, to becomes 6, giving "H", "ello" and an empty rest. The parts are copies,
    // so Visit may replace the item's text, but it must not add or remove items.
    const auto part = [&](int32_t item, int32_t from, int32_t to, bool follows) {
        const int32_t style = data.GetItemStyle(item);
        if (style < 0) return true;
        const std::string& raw = data.GetRawItemText(item);
        const uint8_t options = data.GetItemOptions(item);
        const int32_t length = RPTextLength(raw, options);
        to = std::min(to, length + 1);
        // Nothing is selected here, as when the selection starts behind the last character: from 6
        // in a text of length 5.
        if (from >= to) return true;
        TSelectedText text{item,
                           RPCopyChars(raw, 1, from - 1, options),
                           RPCopyChars(raw, from, to - from, options),
                           RPCopyChars(raw, to, length - to + 1, options),
                           RPIsUnicodeText(options),
                           data.GetStyleCodePage(style),
                           follows};
        return Visit(text);
    };
    if (first == last) {
        part(first, firstOffs, lastOffs, true);
        return;
    }
    if (!part(first, firstOffs, INT32_MAX, true)) return;
    for (int32_t i = first + 1; i < last; ++i)
        if (!part(i, 1, INT32_MAX, false)) return;
    part(last, 1, lastOffs, false);
}

} // namespace

std::string RPChangeTextCase(std::string_view PrevText, std::string_view Text, bool Unicode,
                             int CodePage, TRPCaseType CaseType) {
    if (Text.empty()) return {};
    const rtl::TTextCase textCase = CaseType == rpctLower   ? rtl::TTextCase::Lower
                                    : CaseType == rpctUpper ? rtl::TTextCase::Upper
                                                            : rtl::TTextCase::Title;
    // PrevText is decoded before its last character is judged, as a code page may use several
    // bytes for one character. After "he" the text continues a word; after "he " it starts a new
    // one.
    const std::u16string before = WideOf(PrevText, Unicode, CodePage);
    const bool continuesWord = !before.empty() && rtl::IsWideLetterOrDigit(before.back());
    if (Unicode)
        return RPWideStringToRaw(
            rtl::WideChangeCase(RPRawToWideString(Text), textCase, continuesWord));
    return rtl::AnsiChangeCase(Text, CodePage, textCase, continuesWord);
}

// The flags are only cleared here, so findings add up over several texts; the caller must set both
// to true first.
bool RPScanTextCase(std::string_view Text, bool Unicode, int CodePage, bool& NoLower,
                    bool& NoUpper) {
    if (!Text.empty()) {
        const rtl::TLetterCases cases = rtl::WideLetterCases(WideOf(Text, Unicode, CodePage));
        if (cases.HasLower) NoLower = false;
        if (cases.HasUpper) NoUpper = false;
    }
    return NoLower || NoUpper;
}

void RPGetSelectionCase(TCustomRichPaneEdit& Edit, bool& NoLower, bool& NoUpper) {
    NoLower = NoUpper = true;
    ForEachSelectedText(Edit.GetInnermostEditor(), [&](const TSelectedText& Part) {
        return RPScanTextCase(Part.Selected, Part.Unicode, Part.CodePage, NoLower, NoUpper);
    });
}

void RPChangeCharCase(TCustomRichPaneEdit& Edit, TRPCaseType CaseType) {
    TCustomRichPaneEdit& editor = Edit.GetInnermostEditor();
    int32_t anchor = -1, anchorOffs = 0, moving = -1, movingOffs = 0;
    // The bounds are taken unsorted, so that restoring them keeps the direction in which the
    // selection was made.
    editor.GetSelectionBounds(anchor, anchorOffs, moving, movingOffs, false);
    editor.BeginUndoItem(ugtModifyItem);
    editor.ChangeUndoGroupDepth(true);
    // Runs on every way out, exceptions included, so the undo group is closed even when a change
    // fails. The saved offsets still fit because the texts keep their lengths.
    TRPFinally restore([&] {
        editor.ChangeUndoGroupDepth(false);
        if (anchor >= 0) editor.SetSelectionBounds(anchor, anchorOffs, moving, movingOffs);
        editor.Invalidate();
    });
    ForEachSelectedText(editor, [&](const TSelectedText& Part) {
        const std::string changed =
            RPChangeTextCase(Part.FollowsItsItem ? Part.Before : std::string(), Part.Selected,
                             Part.Unicode, Part.CodePage, CaseType);
        // An item already in the wanted case is not written at all.
        if (changed != Part.Selected)
            editor.ChangeItemText(Part.ItemNo, Part.Before + changed + Part.After);
        return true;
    });
}

} // namespace richtext
