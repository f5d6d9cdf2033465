// The editor control: a view whose document (TRPEditRPData) can be
// changed, with the editing switches, the change protocol (RequestEdit,
// OnChanging, Change, Modified), the current text and paragraph styles,
// deferred undo and redo, keyboard and input-method input and the editing
// API; every caret operation goes to the innermost (in-place) editor.
// RichPaneEdit.cpp holds the protocol, RichPaneEditKeys.cpp the keyboard,
// RichPaneEditOps.cpp the editing API, RPEditPaste.cpp the clipboard and
// RPEditDragDrop.cpp drops.
#pragma once

#include "platform/gui/KeyboardLanguage.h"
#include "platform/rtl/BitSet.h"
#include "richtext/editor/RPUndoList.h"
#include "richtext/view/RichPane.h"

#include <functional>
#include <string>
#include <vector>

namespace richtext {

class TRPEditAccessibleText;
class TRPEditRPData;

enum TRPEditorOption {
    rpoClearTagOnStyleApp,
    rpoCtrlJumps,
    rpoDoNotWantReturns,
    rpoDoNotWantShiftReturns,
    rpoWantTabs,
    rpoAutoSwitchLang,
    rpoHideReadOnlyCaret,
    rpoNoImageResize,
    rpoNoCaretHighlightJumps
};
using TRPEditorOptions = rtl::TSet<TRPEditorOption, 16>;

class TCustomRichPaneEdit;
enum TRPGetOutDirection { rpdLeft, rpdUp, rpdRight, rpdDown, rpdTop, rpdBottom };
using TRPChangingEvent = std::function<void(TCustomRichPaneEdit&, bool& CanEdit)>;
using TRPStyleConversionEvent =
    std::function<void(TCustomRichPaneEdit&, int32_t StyleNo, int32_t UserData, bool AppliedToText,
                       int32_t& NewStyleNo)>;
using TRPOnCaretGetOutEvent = std::function<void(TCustomRichPaneEdit&, TRPGetOutDirection)>;
using TRPItemTextEditEvent =
    std::function<void(TCustomRichPaneEdit&, const std::string& OldText, TCustomRPData& RPData,
                       int32_t ItemNo, TRPTag& NewTag, int32_t& NewStyleNo)>;
using TRPDrawCustomCaretEvent =
    std::function<void(TCustomRichPaneEdit&, gui::TCanvas&, const gui::TRect&)>;
using TRPMeasureCustomCaretEvent = std::function<void(TCustomRichPaneEdit&, gui::TRect&)>;
using TRPItemResizeEvent = std::function<void(TCustomRichPaneEdit&, TCustomRPFormattedData& RPData,
                                              int32_t ItemNo, int32_t Val1, int32_t Val2)>;
enum TRPDropFileAction { rpdfNone, rpdfInsert, rpdfLink };
using TRPPasteEvent = std::function<void(TCustomRichPaneEdit&, bool& DoDefault)>;
using TRPDropFilesEvent =
    std::function<void(TCustomRichPaneEdit&, const std::vector<std::string>& Files,
                       TRPDropFileAction& FileAction, bool& DoDefault)>;
using TRPOleDragEnterEvent =
    std::function<void(TCustomRichPane&, const gui::TDataSource&, gui::TShiftState, int32_t X,
                       int32_t Y, TRPOleDropEffects Possible, TRPOleDropEffect& Effect)>;
using TRPOleDragOverEvent =
    std::function<void(TCustomRichPane&, gui::TShiftState, int32_t X, int32_t Y,
                       TRPOleDropEffects Possible, TRPOleDropEffect& Effect)>;
using TRPOleDropEvent = std::function<void(
    TCustomRichPane&, const gui::TDataSource&, gui::TShiftState, int32_t X, int32_t Y,
    TRPOleDropEffects Possible, TRPOleDropEffect& Effect, bool& DoDefault)>;

// The view flag that marks an editor's document.
constexpr uint16_t rpdfEditor = 0x0080;
// The window timer of the custom caret.
constexpr uint32_t RPCustomCaretTimerId = 3;
// Posted by Undo and Redo to run after an open in-place editor closed.
constexpr uint32_t RPDeferredUndoMessage = 0x0400 + 13;
constexpr uint32_t RPDeferredRedoMessage = 0x0400 + 14;

class TCustomRichPaneEdit : public TCustomRichPane {
public:
    TCustomRichPaneEdit();
    ~TCustomRichPaneEdit() override;

    RTL_DECLARE_CLASS;

    // Set by every recorded change and every change notification.
    bool Modified = false;
    TRPEditorOptions EditorOptions = TRPEditorOptions::FromMask(18);
    uint8_t AcceptDragDropFormats = 191;
    int32_t CustomCaretInterval = 0;
    std::function<void(TCustomRichPaneEdit&)> OnCurParaStyleChanged, OnCurTextStyleChanged,
        OnChange, OnCaretMove;
    TRPChangingEvent OnChanging;
    TRPStyleConversionEvent OnStyleConversion, OnParaStyleConversion;
    TRPOnCaretGetOutEvent OnCaretGetOut;
    TRPItemTextEditEvent OnItemTextEdit;
    TRPDrawCustomCaretEvent OnDrawCustomCaret;
    TRPMeasureCustomCaretEvent OnMeasureCustomCaret;
    // Raised on the root editor after an item was resized by its handles.
    TRPItemResizeEvent OnItemResize;
    TRPPasteEvent OnPaste;
    TRPDropFilesEvent OnDropFiles;
    TRPOleDragEnterEvent OnOleDragEnter;
    TRPOleDragOverEvent OnOleDragOver;
    TRPOleDropEvent OnOleDrop;
    std::function<void(TCustomRichPane&)> OnOleDragLeave;
    // The conversion the style operations ask for each style they change:
    // (editor, old style, paragraph style, user data, applied to text, new
    // style in and out, whole paragraphs).
    std::function<void(TCustomRichPaneEdit&, int32_t, int32_t, int32_t, bool, int32_t&, bool)>
        CurStyleConversion;

    TRPEditRPData& EditData() const;

    virtual void SetReadOnly(bool Value);
    virtual bool GetReadOnly() const { return readOnly_; }
    // -1 no limit, 0 no undo; kept by the undo list.
    int32_t GetUndoLimit() const;
    void SetUndoLimit(int32_t Value);

    // ---- the change protocol (RichPaneEdit.cpp) ----
    // Whether an edit may start now; a refusal beeps.
    virtual bool RequestEdit(bool Forced);
    bool RequestEditForced() { return RequestEdit(true); }
    bool DoChanging();
    bool BeginUndoItem(TRPUndoGroupType GroupType);
    void ChangeUndoGroupDepth(bool Increase);
    TRPUndoGroupType GetUndoType();
    TRPUndoGroupType GetRedoType();
    virtual void Undo();
    virtual void Redo();
    void ClearUndo();
    // The open in-place editor when it is an editor, else nil.
    TCustomRichPaneEdit* GetInplaceEditor() const;
    TCustomRichPaneEdit& GetInnermostEditor();
    TCustomRichPaneEdit& GetRootEditor();
    // Before Unicode input: DefUnicodeStyle becomes current unless the
    // current style already is a Unicode style.
    void SwitchToUnicodeStyle();
    // A Unicode style that looks like the current one, made when the sheet
    // has none, so that text the current code page cannot hold keeps its
    // characters.
    void SwitchToUnicodeVariant();
    bool IsCurTextStyleUnicode();
    void DoCaretGetOut(TRPGetOutDirection Direction);

    // The current styles of the innermost editor: those typed text gets.
    int32_t GetCurTextStyleNo() const;
    int32_t GetCurParaStyleNo() const;
    // The innermost editor's current text style resolved through its
    // current paragraph style: the style inserted text receives.
    int32_t GetEffectiveCurTextStyle();
    // Store the style and notify, unless it is the current one and no
    // re-announcement is asked for.
    void SetCurTextStyle(int32_t StyleNo);
    void SetCurParaStyle(int32_t StyleNo);
    virtual void DoCurTextStyleChanged();
    virtual void DoCurParaStyleChanged();
    // The change notification: Modified, the redo list emptied when
    // ClearRedo, OnChange. The item resizer, soft page breaks and live
    // spelling join it with their own parts of the editor.
    virtual void DoChange(bool ClearRedo);
    void Change() { DoChange(true); }
    void DoCaretMove();
    int32_t GetCaretItemNo() const;
    int32_t GetCaretOffset() const;

    // ---- the control among nested editors (RichPaneEditControl.cpp) ----
    // An editor navigates no embedded controls with Tab: any value but
    // rptnNone raises ERichPaneError "Not supported in editor".
    void SetTabNavigation(TRPTabNavigationType Value) override;
    // ReadOnly alone, without the hyperlink and caret updates.
    void SetReadOnlyFlag(bool Value) { readOnly_ = Value; }
    // The view's events, and from an editor its editing events (not
    // OnChange, OnChanging or OnCaretGetOut).
    void AssignEditorEvents(const TCustomRichPane& Source);
    // Repaints the root editor and every nested in-place editor at once,
    // their other child controls shown again over the new background.
    void RefreshAllEditors();
    // Whether the caret item of this editor, or more deeply of a nested
    // in-place editor with a caret, is of ItemClass; the deepest wins.
    bool GetCurrentItemOfClass(rtl::TPersistentClass ItemClass, TCustomRichPaneEdit*& Editor,
                               TCustomRPItemInfo*& Item);
    // With rpoAutoSwitchLang and a one-byte current style, the keyboard's
    // new language makes current a style like it in that language's
    // character set (appended when the sheet has none).
    void InputLanguageChanged(uint16_t LanguageId);

    // ---- the editing API (RichPaneEditOps.cpp); refusals answer False ----
    bool BeginInsertItem();
    void EndInsertItem();
    // Takes the item in every case: inserted, or freed when refused.
    bool InsertItem(const std::string& Name, std::unique_ptr<TCustomRPItemInfo> Item);
    bool InsertHLine(uint8_t Width, TRPBreakLineStyle Style, gui::TColor Color);
    bool InsertTab();
    bool InsertPicture(const std::string& Name, std::unique_ptr<gui::TGraphic> Graphic,
                       TRPVAlign VAlign);
    bool InsertTaggedText(const std::string& Text, const TRPTag& Tag);
    // One-byte text in the current text style's code page.
    bool InsertText(const std::string& Text, bool CaretBefore);
    // Unicode text, the files and streams too, goes in with the sheet's
    // Unicode style (SwitchToUnicodeStyle), as typed Unicode text does.
    bool InsertUnicodeText(std::u16string_view Text, bool CaretBefore);
    // What the focused editor's own input handlers type: no forwarding.
    bool InsertRawUnicodeText(std::u16string_view Text);
    // False when the file cannot be read or the edit was refused.
    bool InsertTextFile(const std::string& FileName, bool OemCharset);
    bool InsertUnicodeTextFile(const std::string& FileName);
    // RPF and RTF fragments at the caret, each one undo step; False when
    // the edit was refused, the data could not be read or the file opened.
    bool InsertDocStream(rtl::TStream& Stream);
    bool InsertRTFStream(rtl::TStream& Stream);
    bool InsertDocFile(const std::string& FileName);
    // Relative picture links resolve against the file's folder.
    bool InsertRTFFile(const std::string& FileName);
    bool InsertTextFromStream(rtl::TStream& Stream, bool OemCharset);
    bool InsertUnicodeTextFromStream(rtl::TStream& Stream);
    virtual void DeleteSelection();
    bool CanDeleteSelection();
    void InsertPageBreak();
    void RemovePageBreak();
    void ChangeItemText(int32_t ItemNo, const std::string& NewText);
    void ChangeItemTag(int32_t ItemNo, const TRPTag& Tag);
    void ChangeCurrentTag(const TRPTag& Tag);
    void ChangeItemExtraIntProperty(int32_t ItemNo, TRPExtraItemProperty Prop, int32_t Value,
                                    bool AutoReformat);
    void ChangeCurrentItemExtraIntProperty(TRPExtraItemProperty Prop, int32_t Value,
                                           bool AutoReformat);
    void ChangeItemExtraStrProperty(int32_t ItemNo, TRPExtraItemStrProperty Prop,
                                    const std::string& Value, bool Notify);
    void ChangeCurrentItemExtraStrProperty(TRPExtraItemStrProperty Prop, const std::string& Value,
                                           bool Notify);
    // The caret item must be a horizontal line: ERichPaneError otherwise.
    void ChangeCurrentBreakInfo(uint8_t Width, TRPBreakLineStyle Style, gui::TColor Color,
                                const TRPTag& Tag);
    // The caret item must be a picture (ERichPaneError otherwise); without
    // Graphic it keeps a copy of its own picture.
    void ChangeCurrentPictureInfo(const std::string& Name, std::unique_ptr<gui::TGraphic> Graphic,
                                  TRPVAlign VAlign, const TRPTag& Tag);
    // A picture becomes a hot picture and back (ItemNo below 0: the caret
    // item, in the innermost editor); other items are left alone.
    void ConvertToHotGraphic(int32_t ItemNo);
    void ConvertToPicture(int32_t ItemNo);
    void CutSelection();
    int32_t MeasureCurrentItemBeforeChange();
    void ReformatCurrentItemAfterChange(int32_t OldWidth);
    TCustomRPItemInfo* GetCurrentItem();
    int32_t GetCurrentItemStyle();
    TRPTag GetCurrentItemTag();
    std::string GetCurrentItemText();
    // Options: 1 match case, 2 downward, 4 whole words only. A search from
    // an open table cell goes on through the cells after it and the rest
    // of the document, so it searches the whole document's data.
    bool SearchText(const std::string& Text, uint32_t Options);
    bool GetMisspellingAtCaret(bool SelectIt, std::string& Word, int32_t& StyleNo);

    // ---- the clipboard (RPEditPaste.cpp); each answers whether it
    // inserted ----
    // RPF, RTF, text, files or a picture there.
    virtual bool CanPaste();
    // The richest format there: RPF, else RTF, else (and when RTF fails)
    // text, files, a bitmap or a metafile.
    virtual void Paste();
    bool PasteText();
    bool PasteUnicodeText();
    bool PasteBitmap(bool UseTextAsName);
    bool PasteMetafile(bool UseTextAsName);
    bool PasteFiles(bool UseFileNameAsName);
    bool PasteDoc();
    bool PasteRTF();

    // ---- drops (RPEditDragDrop.cpp) ----
    bool OleDragEnter(int32_t X, int32_t Y) override;
    void DoOleDragEnter(const gui::TDataSource& Data, gui::TShiftState Shift, uint32_t Allowed,
                        uint32_t& Effect, gui::TPoint Point) override;
    bool OleDragOver(int32_t X, int32_t Y) override;
    void DoOleDragOver(gui::TShiftState Shift, uint32_t Allowed, uint32_t& Effect,
                       gui::TPoint Point) override;
    void OleDragLeave() override;
    uint32_t OleDrop(const gui::TDataSource& Data, bool Move, uint32_t Allowed, gui::TPoint Point,
                     gui::TShiftState Shift) override;
    bool OleCanAcceptFormat(TRPDragDropFormat Format) const override;
    // A dropped file: a picture, or an RTF, RPF or text file by its
    // extension; whether it was inserted.
    bool InsertDroppedFile(const std::string& FileName);

    // ---- styles and lists (RichPaneEditStyles.cpp) ----
    void ApplyParaStyle(int32_t ParaNo);
    // A text style with style protection keeps its number in the text.
    void ApplyTextStyle(int32_t StyleNo);
    // Through OnStyleConversion / OnParaStyleConversion with UserData.
    void ConvertTextStyles(int32_t UserData);
    void ConvertParaStyles(int32_t UserData);
    // The template (an index of the sheet's templates; below 0 the normal
    // one) applied to copies of the styles, equal styles reused.
    void ApplyParaStyleTemplate(int32_t TemplateNo);
    void ApplyTextStyleTemplate(int32_t TemplateNo, bool ToWholeParagraphs);
    // The last argument of ApplyParaList and RemoveParaLists has no effect.
    void ApplyParaList(int32_t ListNo, int32_t ListLevel, int32_t StartFrom, bool UseStartFrom,
                       bool Reserved);
    void RemoveParaLists(bool Reserved);
    void ShiftListLevels(int32_t Delta);

    // ---- keyboard and input methods (RichPaneEditKeys.cpp) ----
    static bool IsUndoShortcut(gui::TShiftState Shift, uint16_t Key);
    static bool IsRedoShortcut(gui::TShiftState Shift, uint16_t Key);
    static bool IsCutShortcut(gui::TShiftState Shift, uint16_t Key);
    static bool IsPasteShortcut(gui::TShiftState Shift, uint16_t Key);
    // Types text that arrived as characters (a key, a composed string):
    // each character, a surrogate pair as one, with its own undo step.
    void TypeText(std::u16string_view Text);
    // A character given as one code; beyond U+FFFF it is a surrogate pair.
    void TypeCodePoint(uint32_t Code);
    // The keys' edits (RichPaneEditDeleting.cpp): the character or word
    // before or after the caret, a new paragraph or line.
    void DoBackspace(bool Ctrl);
    void DoDelete(bool Ctrl);
    void DoEnter(bool Shift);
    // The font an input method composes in: the current text style's.
    void GetInputMethodFont(gui::TFont& Font);

protected:
    // For an editor whose document is of a class of its own.
    explicit TCustomRichPaneEdit(const TRPDataFactory& MakeData);

    void KeyDown(uint16_t& Key, gui::TShiftState Shift) override;
    void KeyUp(uint16_t& Key, gui::TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void TextInput(std::u16string_view Text) override;
    void InputMethodCommit(std::u16string_view Text) override;
    bool InputMethodFont(gui::TFont& Font) override;
    uint32_t GetDlgCode() override;
    void PostedEvent(uint32_t Message, std::unique_ptr<gui::TPostedPayload> Payload) override;

    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Timer(uint32_t Id) override;
    void FocusIn(gui::TWinControl* Previous) override;
    void FocusOut() override;
    void BeforeScroll() override;

public:
    // A keyboard-opened menu opens below the caret's line; over a
    // misspelled word at the caret (or at the start of the text item after
    // a caret on another item) the point drops below that word's line.
    void AdjustKeyboardPopupPoint(gui::TPoint& Point) override;
    // A shown smart popup button goes to the innermost editor's caret item.
    void AdjustSmartPopup() override;

protected:
    void VScrolled() override;
    void HScrolled() override;

private:
    // The caret follows a scroll (re-placed without scrolling to it).
    void AfterCaretScrolled();
    // Before a change (undo and redo too): live spelling checks a word
    // typed into unless this is typing, and its work in hand is dropped.
    void HoldSpellingForEdit();
    // RequestEdit for a typed key: live spelling keeps its place.
    bool RequestTypingEdit();
    // Types one character (one or two UTF-16 units) at the caret.
    void TypeCharacter(std::u16string_view Character);
    // Deletes the selection a typed key replaces; False when it stays.
    bool ReplaceSelection();
    bool MoveCaretByKey(uint16_t Key, gui::TShiftState Shift);
    // The insertion protocol around Insert: BeginInsertItem, then
    // EndInsertItem whatever happens; False when refused.
    bool RunInsertion(bool InsertingText, const std::function<bool()>& Insert);
    void ConvertPictureItem(int32_t ItemNo, bool ToHotPicture);
    // Undo (Redo false) or Redo of this editor or of the open cell editor.
    void UndoOrRedo(bool Redo);
    // Paste's fall-back to the plain formats.
    void PastePlainFormats();
    // A picture from the clipboard, named by its text when asked.
    bool PastePicture(std::unique_ptr<gui::TGraphic> Picture, bool UseTextAsName);
    // The current key's characters were typed by its key-down handling.
    bool keyTyped_ = false;
    std::unique_ptr<gui::TKeyboardLanguageWatch> languageWatch_;
    // What other programs read of the document and ask of the editor.
    std::unique_ptr<TRPEditAccessibleText> accessibleText_;
    bool readOnly_ = false;
    bool destroying_ = false;
};

class TRichPaneEdit : public TCustomRichPaneEdit {
public:
    RTL_DECLARE_CLASS;
};

} // namespace richtext
