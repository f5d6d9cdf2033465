// The editor's keyboard layer: which key becomes a caret movement, a
// selection change, an edit, a clipboard command, an undo or redo, or
// nothing; and how characters (typed, committed by an input method, or
// given as one code) reach the document in the right style. A key that
// types nothing leaves the selection alone.
#include "richtext/editor/RichPaneEdit.h"

#include "platform/gui/Font.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPUni.h"

#include <utility>

namespace richtext {

namespace {

bool IsCaretKey(uint16_t Key) {
    return Key >= gui::VK_PRIOR && Key <= gui::VK_DOWN;
}

// Keys that neither move nor type: modifiers, locks, function keys and
// the system keys. Keys the platform has no number for arrive as 0 and
// are dropped before this.
bool IsInertKey(uint16_t Key) {
    switch (Key) {
    case gui::VK_SHIFT:
    case gui::VK_MENU:
    case gui::VK_PAUSE:
    case gui::VK_CAPITAL:
    case gui::VK_ESCAPE:
    case gui::VK_SNAPSHOT:
    case gui::VK_LWIN:
    case gui::VK_APPS:
    case gui::VK_NUMLOCK:
    case gui::VK_SCROLL:
        return true;
    default:
        return Key >= gui::VK_F1 && Key <= gui::VK_F1 + 23;
    }
}

bool IsHighSurrogate(char16_t C) {
    return C >= 0xD800 && C <= 0xDBFF;
}

bool IsLowSurrogate(char16_t C) {
    return C >= 0xDC00 && C <= 0xDFFF;
}

} // namespace

bool TCustomRichPaneEdit::IsUndoShortcut(gui::TShiftState Shift, uint16_t Key) {
    if (Shift.Contains(gui::ssShift)) return false;
    return (Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) && Key == 'Z') ||
           (Shift.Contains(gui::ssAlt) && Key == gui::VK_BACK);
}

bool TCustomRichPaneEdit::IsRedoShortcut(gui::TShiftState Shift, uint16_t Key) {
    if (!Shift.Contains(gui::ssShift)) return false;
    return (Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) && Key == 'Z') ||
           (Shift.Contains(gui::ssAlt) && Key == gui::VK_BACK);
}

bool TCustomRichPaneEdit::IsCutShortcut(gui::TShiftState Shift, uint16_t Key) {
    return (Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) && Key == 'X') ||
           (Shift.Contains(gui::ssShift) && Key == gui::VK_DELETE);
}

bool TCustomRichPaneEdit::IsPasteShortcut(gui::TShiftState Shift, uint16_t Key) {
    return (Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) && Key == 'V') ||
           (Shift.Contains(gui::ssShift) && Key == gui::VK_INSERT);
}

uint32_t TCustomRichPaneEdit::GetDlgCode() {
    uint32_t code = gui::dlgcWantArrows;
    if (!EditorOptions.Contains(rpoDoNotWantReturns)) code |= gui::dlgcWantAllKeys;
    if (EditorOptions.Contains(rpoWantTabs)) code |= gui::dlgcWantTab;
    return code;
}

bool TCustomRichPaneEdit::MoveCaretByKey(uint16_t Key, gui::TShiftState Shift) {
    TRPEditRPData& data = EditData();
    const bool shift = Shift.Contains(gui::ssShift), ctrl = Shift.Contains(gui::ssCtrl);
    const bool rightToLeft = GetBiDiMode() == rpbdRightToLeft;
    switch (Key) {
    case gui::VK_PRIOR:
        data.CaretPageUp();
        return true;
    case gui::VK_NEXT:
        data.CaretPageDown();
        return true;
    case gui::VK_HOME:
        if (data.CaretHome(ctrl)) DoCaretGetOut(rpdTop);
        return true;
    case gui::VK_END:
        if (data.CaretEnd(ctrl)) DoCaretGetOut(rpdBottom);
        return true;
    case gui::VK_LEFT:
    case gui::VK_RIGHT: {
        const bool forward = (Key == gui::VK_RIGHT) != rightToLeft;
        if (forward ? data.CaretRight(shift, ctrl) : data.CaretLeft(shift, ctrl))
            DoCaretGetOut(forward ? rpdRight : rpdLeft);
        return true;
    }
    case gui::VK_UP:
        if (data.CaretUp(shift, ctrl)) DoCaretGetOut(rpdUp);
        return true;
    case gui::VK_DOWN:
        if (data.CaretDown(shift, ctrl)) DoCaretGetOut(rpdDown);
        return true;
    default:
        return false;
    }
}

void TCustomRichPaneEdit::KeyDown(uint16_t& Key, gui::TShiftState Shift) {
    // Ctrl without Alt (AltGr) makes a command, never a character.
    keyTyped_ = Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt);
    TRPEditRPData& data = EditData();
    data.EnsureCaretItem();
    if (Key == gui::VK_RETURN && EditorOptions.Contains(rpoDoNotWantReturns)) {
        Key = 0;
        return;
    }
    TCustomRichPane::KeyDown(Key, Shift);
    if (Key == 0) {
        keyTyped_ = true;
        return;
    }
    if (IsUndoShortcut(Shift, Key)) {
        Undo();
        Key = 0;
    } else if (IsRedoShortcut(Shift, Key)) {
        Redo();
        Key = 0;
    }
    if (Key == 0) keyTyped_ = true;
    if (Key == 0 || !GetStyle() || data.DrawLines.Count() == 0) return;
    // Escape ends a resize drag, recording nothing.
    if (Key == gui::VK_ESCAPE && data.CancelResizing()) return;
    const bool ctrl = Shift.Contains(gui::ssCtrl), shift = Shift.Contains(gui::ssShift);
    if (ctrl && (Key == gui::VK_UP || Key == gui::VK_DOWN)) {
        TCustomRichPaneEdit& root = GetRootEditor();
        root.ScrollToPos(root.VScrollPos + (Key == gui::VK_UP ? -1 : 1));
        return;
    }
    bool moved = false;
    if (Key == gui::VK_BACK || Key == gui::VK_DELETE) {
        if (SelectionExists()) {
            if (IsCutShortcut(Shift, Key)) {
                CutSelection();
            } else if (RequestEdit(false)) {
                DeleteSelection();
            }
            return;
        }
    } else if (Key == gui::VK_CONTROL) {
        if (EditorOptions.Contains(rpoCtrlJumps) && !(Flags & rpdfBuildJumps)) {
            data.ActivateJumps(false);
            GenerateMouseMove();
        }
    } else if (IsInertKey(Key)) {
    } else if (IsCaretKey(Key)) {
        LiveSpellingCheckModifiedWord(data, data.GetCaretItemNo());
        const bool exists = SelectionExists();
        if (shift) {
            if (!exists) {
                const TRPCharPos& caret = data.CharPositions[data.CaretOffs];
                data.SelStartDrawItem = data.SelEndDrawItem = caret.DrawItemIndex;
                data.SelStartDrawOffset = data.SelEndDrawOffset = caret.DrawOffset;
            }
            moved = true;
        } else {
            moved = exists;
            if (exists) data.Deselect(nullptr, false);
        }
    } else {
        if (IsCopyShortcut(Shift, Key)) {
            Key = 0;
            return;
        }
        if (IsCutShortcut(Shift, Key)) {
            CutSelection();
            return;
        }
        // A form whose menu has a Paste command takes the key before the
        // editor sees it; without one, the editor pastes itself.
        if (IsPasteShortcut(Shift, Key)) {
            Paste();
            return;
        }
        // Selected text is replaced only when the key types something:
        // KeyPress deletes it then.
        moved = SelectionExists();
    }
    switch (Key) {
    case gui::VK_BACK:
        DoBackspace(ctrl);
        return;
    case gui::VK_DELETE:
        DoDelete(ctrl);
        return;
    case gui::VK_TAB:
        if (ctrl) {
            // Ctrl+Tab types a tab; the key's own character is not typed
            // again.
            keyTyped_ = true;
            TypeText(u"\t");
        }
        return;
    case gui::VK_RETURN:
        Key = 0;
        if (shift && EditorOptions.Contains(rpoDoNotWantShiftReturns)) return;
        // Enter replaces the selection, as a typed character does; a
        // paragraph break beside it would leave it pointing at items that
        // moved.
        if (moved && !ctrl && !Shift.Contains(gui::ssAlt) && !data.PartiallySelectedItem &&
            !ReplaceSelection())
            return;
        DoEnter(shift);
        return;
    default:
        break;
    }
    if (!MoveCaretByKey(Key, Shift)) {
        if (moved) Invalidate();
        return;
    }
    if (shift) {
        const TRPCharPos& caret = data.CharPositions[data.CaretOffs];
        data.SelEndDrawItem = caret.DrawItemIndex;
        data.SelEndDrawOffset = caret.DrawOffset;
        if (GetStyle()->SelectionMode == rpsmParagraph) data.ExpandSelectionToParagraphs(true);
        data.AfterSelectionChange(false);
        data.DoSelect();
    }
    if (moved) {
        data.AfterSelectionChange(true);
        Invalidate();
    }
}

void TCustomRichPaneEdit::KeyUp(uint16_t& Key, gui::TShiftState Shift) {
    if (Key == gui::VK_CONTROL) {
        EditData().DeactivateJumps();
        GenerateMouseMove();
    }
    TCustomRichPane::KeyUp(Key, Shift);
}

void TCustomRichPaneEdit::KeyPress(char16_t& Key) {
    TRPEditRPData& data = EditData();
    if (Key == u'\r' && EditorOptions.Contains(rpoDoNotWantReturns)) {
        Key = 0;
        data.Beep();
        return;
    }
    if ((Key < 32 && Key != u'\t') || Key == 127) {
        TCustomRichPane::KeyPress(Key);
        return;
    }
    if (!RequestTypingEdit()) return;
    TCustomRichPane::KeyPress(Key);
    if (Key == 0) return;
    TypeCharacter(std::u16string_view(&Key, 1));
}

bool TCustomRichPaneEdit::RequestTypingEdit() {
    TRPEditRPData& data = GetInnermostEditor().EditData();
    data.State |= rpstTyping;
    bool allowed = false;
    try {
        allowed = RequestEdit(false);
    } catch (...) {
        data.State &= ~rpstTyping;
        throw;
    }
    data.State &= ~rpstTyping;
    return allowed;
}

void TCustomRichPaneEdit::TextInput(std::u16string_view Text) {
    // The mark belongs to the key whose key-down set it, never to a later
    // one.
    if (std::exchange(keyTyped_, false)) return;
    TypeText(Text);
}

void TCustomRichPaneEdit::TypeText(std::u16string_view Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
        if (IsHighSurrogate(Text[i]) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
            if (RequestTypingEdit()) TypeCharacter(Text.substr(i, 2));
            ++i;
            continue;
        }
        char16_t key = Text[i];
        KeyPress(key);
    }
}

void TCustomRichPaneEdit::TypeCodePoint(uint32_t Code) {
    if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return;
    if (Code < 0x10000) {
        const char16_t unit = static_cast<char16_t>(Code);
        return TypeText(std::u16string_view(&unit, 1));
    }
    const uint32_t v = Code - 0x10000;
    const char16_t pair[2] = {static_cast<char16_t>(0xD800 + (v >> 10)),
                              static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    TypeText(std::u16string_view(pair, 2));
}

void TCustomRichPaneEdit::TypeCharacter(std::u16string_view Character) {
    TRPEditRPData& data = EditData();
    if (data.PartiallySelectedItem) {
        data.Beep();
        return;
    }
    if (!ReplaceSelection()) return;
    if (Character == u"\t") {
        const int32_t spaces = GetStyle()->SpacesInTab;
        if (spaces > 0)
            InsertText(std::string(static_cast<size_t>(spaces), ' '), false);
        else
            InsertTab();
        return;
    }
    int32_t style = data.CurTextStyleNo;
    std::string raw = data.EncodeForStyle(Character, style);
    if (style != data.CurTextStyleNo) {
        // Text the current code page cannot hold stays Unicode.
        SwitchToUnicodeVariant();
        raw = RPWideStringToRaw(Character);
    }
    data.InsertStringAtCaret(raw);
}

bool TCustomRichPaneEdit::ReplaceSelection() {
    if (!SelectionExists()) return true;
    DeleteSelection();
    // A selection that may not go (protected text, a refused edit) stays,
    // and what would have replaced it is dropped; the refusal has beeped.
    return !SelectionExists();
}

void TCustomRichPaneEdit::InputMethodCommit(std::u16string_view Text) {
    if (!RequestEdit(false)) return;
    InsertRawUnicodeText(Text);
}

void TCustomRichPaneEdit::GetInputMethodFont(gui::TFont& Font) {
    const TFontInfo& style = *GetStyle()->GetTextStyles().GetItem(GetEffectiveCurTextStyle());
    Font.SetName(style.FontName);
    Font.SetSize(style.Size);
    Font.SetStyle(style.Style);
}

bool TCustomRichPaneEdit::InputMethodFont(gui::TFont& Font) {
    if (!GetStyle()) return false;
    GetInputMethodFont(Font);
    return true;
}

} // namespace richtext
