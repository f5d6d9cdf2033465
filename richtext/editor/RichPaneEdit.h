// The editor control: a view whose document (TRPEditRPData) can be
// changed, with the editing switches, the current text and paragraph styles
// and their notifications, the change notification and the caret events.
// Keyboard input, the editing API and the clipboard come later; what the
// document data already calls is here.
#pragma once

#include "platform/rtl/BitSet.h"
#include "richtext/view/RichPane.h"

#include <functional>

namespace richtext {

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
using TRPDrawCustomCaretEvent =
    std::function<void(TCustomRichPaneEdit&, gui::TCanvas&, const gui::TRect&)>;
using TRPMeasureCustomCaretEvent = std::function<void(TCustomRichPaneEdit&, gui::TRect&)>;

// The view flag that marks an editor's document.
constexpr uint16_t rpdfEditor = 0x0080;
// The window timer of the custom caret.
constexpr uint32_t RPCustomCaretTimerId = 3;

class TCustomRichPaneEdit : public TCustomRichPane {
public:
    TCustomRichPaneEdit();
    ~TCustomRichPaneEdit() override;

    RTL_DECLARE_CLASS;

    bool Modified = false;
    TRPEditorOptions EditorOptions = TRPEditorOptions::FromMask(18);
    int32_t CustomCaretInterval = 0;
    std::function<void(TCustomRichPaneEdit&)> OnCurParaStyleChanged, OnCurTextStyleChanged,
        OnChange, OnCaretMove;
    TRPDrawCustomCaretEvent OnDrawCustomCaret;
    TRPMeasureCustomCaretEvent OnMeasureCustomCaret;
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

    int32_t GetCurTextStyleNo() const;
    int32_t GetCurParaStyleNo() const;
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

protected:
    // For an editor whose document is of a class of its own.
    explicit TCustomRichPaneEdit(const TRPDataFactory& MakeData);
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Timer(uint32_t Id) override;
    void FocusIn(gui::TWinControl* Previous) override;
    void FocusOut() override;
    void VScrolled() override;
    void HScrolled() override;

private:
    bool readOnly_ = false;
    bool destroying_ = false;
};

class TRichPaneEdit : public TCustomRichPaneEdit {
public:
    RTL_DECLARE_CLASS;
};

} // namespace richtext
