// The ruler bound to one rich-text editor: it follows the editor's caret
// paragraph (indents, tab stops, list level), margins, text width and
// scroll position, and writes what is dragged on it back to the editor:
// indents and tabs as paragraph style conversions, list indents as a list
// style, level buttons as a level shift (an undo step each), margins as
// plain values with the document reformatted. While a mark is dragged a
// guide line crosses the editor.
#pragma once

#include "ruler/Ruler.h"

#include "platform/gui/Canvas.h"

#include "platform/rtl/BitSet.h"

#include <functional>
#include <memory>

namespace gui {
class TCustomControl;
}
namespace richtext {
class TCustomRichPane;
class TCustomRichPaneEdit;
class TRPScroller;
class TRPTableItemInfo;
} // namespace richtext

namespace ruler {

enum TRPRulerOption { rproAutoAdjustInset, rproAutoAdjustMargins };
using TRPRulerOptions = rtl::TSet<TRPRulerOption, 2>;

class TRPRuler : public TRuler {
public:
    TRPRuler();
    ~TRPRuler() override;

    richtext::TCustomRichPaneEdit* GetRichPaneEdit() const { return editor_; }
    void SetRichPaneEdit(richtext::TCustomRichPaneEdit* Editor);
    TRPRulerOptions GetRPRulerOptions() const { return rpRulerOptions_; }
    void SetRPRulerOptions(TRPRulerOptions Value);
    void Loaded() override;

    // Editor to ruler.
    void UpdateMargins();
    void UpdateInset();
    void UpdateParagraph();
    void SyncListMarker();
    void SyncTable();
    int32_t GuideOffset() const { return guideOffset_; }
    // The guide line's place in the editor's document; -1 while hidden.
    int32_t GuideLinePos() const { return guideLinePos_; }
    gui::TPenStyle LineStyle = gui::psDot;

    void DoBiDiModeChanged() override;
    void DoMarginChanged() override;
    void DoIndentChanged() override;
    void DoTabChanged() override;
    void DoLevelButtonUp(int direction) override;
    void DoTableColumnChanged() override;
    void DoTableRowChanged() override;
    void DoRulerItemSelect(int32_t x) override;
    void DoRulerItemMove(int32_t x, bool removing) override;
    void DoRulerItemRelease() override;

private:
    class TEditorWatch;
    void HookEditor();
    // The bound editor is being destroyed: forget it without touching it.
    void EditorDestroyed();
    void ForgetSavedHandlers();
    void UnhookEditor();
    void EditorScrolled();
    void EditorResize();
    void EditorParaStyleChanged();
    void DrawGuideLine(gui::TCanvas& Canvas);
    void MoveGuideLine(int32_t Pos);
    // The table whose cell the innermost editor edits, with the editor
    // whose document holds it; False outside tables.
    bool CaretTable(richtext::TRPTableItemInfo*& Table,
                    richtext::TCustomRichPaneEdit*& Owner) const;
    // Table mode's geometry from the caret's table (RPRulerTable.cpp);
    // False when the caret is in no table.
    bool FillTableEditor();
    // The caret paragraph's list marker level indents, when it has one.
    bool GetListMarkerIndents(TRulerFloat& First, TRulerFloat& Left);
    // The marker that begins the caret paragraph of the innermost editor.
    int32_t CaretParaMarker(richtext::TCustomRichPaneEdit& Editor) const;
    void ApplyListIndents(richtext::TCustomRichPaneEdit& Editor, int32_t Start, int32_t First);
    void ParaStyleConversion(richtext::TCustomRichPaneEdit& Sender, int32_t StyleNo,
                             int32_t& NewStyleNo);
    // The ruler's units to editor pixels and back.
    int32_t ToPixels(TRulerFloat v) const { return Rnd(PixelsPerUnit() * v); }
    TRulerFloat ToUnits(int32_t pixels) const { return pixels / PixelsPerUnit(); }
    // The width the editor's document was last formatted to.
    int32_t TextWidth() const;

    richtext::TCustomRichPaneEdit* editor_ = nullptr;
    // Hears of the editor's destruction.
    std::unique_ptr<TEditorWatch> watch_;
    TRPRulerOptions rpRulerOptions_{rproAutoAdjustInset, rproAutoAdjustMargins};
    bool hooked_ = false;
    bool updating_ = false;
    bool tabsChanging_ = false;
    int32_t guideOffset_ = 0;
    int32_t guideLinePos_ = -1;
    // The converted indents: first-line offset, physical left and right.
    int32_t indentF_ = 0, indentL_ = 0, indentR_ = 0;
    // The editor's own handlers while the ruler's are installed.
    std::function<void(richtext::TCustomRichPaneEdit&)> savedCaretMove_, savedParaStyleChanged_;
    std::function<void(richtext::TRPScroller&)> savedHScrolled_, savedVScrolled_;
    std::function<void(gui::TCustomControl&)> savedResize_;
    std::function<void(richtext::TCustomRichPane&, gui::TCanvas&, bool)> savedPaint_;
};

} // namespace ruler
