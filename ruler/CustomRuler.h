// The ruler: a horizontal or vertical scale for one page with its margins,
// the paragraph indents, tab stops, list-level buttons and the current
// table's columns or rows, in plain numbers of the program's unit. It paints
// itself onto a canvas, answers the mouse (hit testing, dragging within
// limits, adding and removing tabs) and reports every change through its
// virtual Do* operations, which call the events. The window it lives in is
// a TRulerHost; without one it runs on calls alone.
#pragma once

#include "ruler/IndentSettings.h"
#include "ruler/MarginSettings.h"
#include "ruler/RulerHost.h"
#include "ruler/RulerListEditor.h"
#include "ruler/RulerTableEditor.h"
#include "ruler/RulerTexts.h"
#include "ruler/RulerTypes.h"
#include "ruler/ScaleFont.h"
#include "ruler/TabSettings.h"
#include "ruler/Tabs.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace gui {
class TCanvas;
}

namespace gui {
class TTimer;
}

namespace ruler {

// Hit zones, numbered as bits of a zone set.
enum THitZone : uint32_t {
    hzTab = 1,
    hzBothIndent,
    hzFirstIndent,
    hzLeftIndent,
    hzRightIndent,
    hzTopMarginArea,
    hzBottomMarginArea,
    hzLeftMarginArea,
    hzRightMarginArea,
    hzTopGrip,
    hzBottomGrip,
    hzLeftGrip,
    hzRightGrip,
    hzTableColumn,
    hzTableRow,
    hzTopBorder,
    hzBottomBorder,
    hzLeftBorder,
    hzRightBorder,
    hzLevelDec,
    hzLevelInc
};
using THitZones = uint32_t;
constexpr THitZones Zone(THitZone z) {
    return THitZones(1) << z;
}

// The tab alignment menu's items in their order, with the alignment each sets.
struct TTabMenuItem {
    int TextIndex;
    TTabAlign Align;
};
constexpr std::array<TTabMenuItem, 5> TabMenuItems{{{TRulerTexts::MenuTabLeft, taLeftAlign},
                                                    {TRulerTexts::MenuTabCenter, taCenterAlign},
                                                    {TRulerTexts::MenuTabRight, taRightAlign},
                                                    {TRulerTexts::MenuTabDecimal, taDecimalAlign},
                                                    {TRulerTexts::MenuTabWordBar, taWordBarAlign}}};

class TCustomRuler {
public:
    // Margins are 2.54 each when the ruler has no owner; an owned ruler
    // starts with 0 until its owner loads it.
    explicit TCustomRuler(bool owned = false);
    virtual ~TCustomRuler();
    TCustomRuler(const TCustomRuler&) = delete;
    TCustomRuler& operator=(const TCustomRuler&) = delete;

    void SetHost(TRulerHost* host) { host_ = host ? host : &inertHost_; }
    TRulerHost& Host() const { return *host_; }

    // Loading from a stored form: setters store without clamping until
    // Loaded, which reads the printer's page size.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();
    bool Loading() const { return loading_; }

    // Size of the control in pixels.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void Resize(int32_t width, int32_t height);

    // Units and conversions.
    static TRulerFloat UnitsPerInch(TRulerUnits units, int32_t screenDpi);
    TRulerFloat UnitsPerInch(TRulerUnits units) const { return UnitsPerInch(units, screenDpi_); }
    TRulerUnits GetUnitsProgram() const { return unitsProgram_; }
    void SetUnitsProgram(TRulerUnits u);
    TRulerUnits GetUnitsDisplay() const { return unitsDisplay_; }
    void SetUnitsDisplay(TRulerUnits u);
    int32_t ScreenDpi() const { return screenDpi_; }
    void SetScreenDpi(int32_t dpi);
    TRulerFloat PixelsPerUnit() const { return pixelsPerUnit_; }
    TRulerFloat PointsPerUnit() const { return pointsPerUnit_; }
    int32_t MarkerGap() const { return markerGap_; }
    TRulerFloat UnitsToPixels(TRulerFloat v) const { return v * pixelsPerUnit_; }
    TRulerFloat PixelsToUnits(TRulerFloat p) const { return p / pixelsPerUnit_; }
    TRulerFloat UnitsToZoomedPixels(TRulerFloat v) const { return UnitsToPixels(v) * zoom_ / 100; }
    TRulerFloat ZoomedPixelsToUnits(TRulerFloat p) const { return PixelsToUnits(p) * 100 / zoom_; }
    int32_t ZoomPixels(TRulerFloat p) const { return Rnd(p * zoom_ / 100); }
    virtual bool IsRightToLeft() const;
    int32_t LogicalX(int32_t x, int32_t offset) const;
    TRect MirrorRect(TRect r) const;

    // Page and margins.
    TRulerFloat GetPageWidth() const { return pageWidth_; }
    void SetPageWidth(TRulerFloat v);
    TRulerFloat GetPageHeight() const { return pageHeight_; }
    void SetPageHeight(TRulerFloat v);
    TRulerFloat GetMargin(TMarginType m) const { return margins_[m].Value; }
    void SetMargin(TMarginType m, TRulerFloat v);
    TRulerFloat GetLeftMargin() const { return GetMargin(mtLeft); }
    void SetLeftMargin(TRulerFloat v) { SetMargin(mtLeft, v); }
    TRulerFloat GetRightMargin() const { return GetMargin(mtRight); }
    void SetRightMargin(TRulerFloat v) { SetMargin(mtRight, v); }
    TRulerFloat GetTopMargin() const { return GetMargin(mtTop); }
    void SetTopMargin(TRulerFloat v) { SetMargin(mtTop, v); }
    TRulerFloat GetBottomMargin() const { return GetMargin(mtBottom); }
    void SetBottomMargin(TRulerFloat v) { SetMargin(mtBottom, v); }
    TRulerFloat StartMargin() const { return IsRightToLeft() ? GetRightMargin() : GetLeftMargin(); }
    TRulerFloat EndMargin() const { return IsRightToLeft() ? GetLeftMargin() : GetRightMargin(); }
    int32_t StartMarginPos() const { return margins_[IsRightToLeft() ? mtRight : mtLeft].Position; }
    int32_t EndMarginPos() const { return margins_[IsRightToLeft() ? mtLeft : mtRight].Position; }
    int32_t MarginPos(TMarginType m) const { return margins_[m].Position; }

    // Indents.
    TRulerFloat GetFirstIndent() const { return indents_[itFirst].Value; }
    void SetFirstIndent(TRulerFloat v);
    TRulerFloat GetLeftIndent() const { return indents_[itLeft].Value; }
    void SetLeftIndent(TRulerFloat v);
    TRulerFloat GetRightIndent() const { return indents_[itRight].Value; }
    void SetRightIndent(TRulerFloat v);
    const TIndent& Indent(TIndentType t) const { return indents_[t]; }

    // Tabs.
    TRulerFloat GetDefaultTabWidth();
    void SetDefaultTabWidth(TRulerFloat v);
    int32_t GetMaxTabs() const { return maxTabs_; }
    void SetMaxTabs(int32_t n);
    TTabs& Tabs() { return *tabs_; }

    // Look.
    TRulerOptions GetOptions() const { return options_; }
    void SetOptions(TRulerOptions v);
    TBiDiModeRuler GetBiDiModeRuler() const { return biDiModeRuler_; }
    void SetBiDiModeRuler(TBiDiModeRuler v);
    TRulerType GetRulerType() const { return rulerType_; }
    void SetRulerType(TRulerType t);
    int32_t GetZoom() const { return zoom_; }
    void SetZoom(int32_t v);
    int32_t GetInset() const { return inset_; }
    void SetInset(int32_t v);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    TColor GetMarginColor() const { return marginColor_; }
    void SetMarginColor(TColor v);
    TColor GetRulerColor() const { return rulerColor_; }
    void SetRulerColor(TColor v);
    TScaleFont& Font() { return *font_; }
    void SetFont(const gui::TFont& f);
    // The control's own colour behind the ruler, its cursor and its hint.
    TColor Color = gui::clWindow;
    TCursor Cursor = gui::crDefault;
    bool ParentBackground = true;
    bool ShowHint = true;
    std::string Hint;

    TIndentSettings IndentSettings;
    TMarginSettings MarginSettings;
    TTabSettings TabSettings;
    TRulerTexts RulerTexts;
    TRulerListEditor& ListEditor() { return *listEditor_; }
    TRulerTableEditor& TableEditor() { return *tableEditor_; }

    // The page size from the program's printer (its paper as set up, in
    // either orientation), Letter without a printer; a size that differs
    // from the last one read sets the page. With roAutoUpdatePrinterWidth
    // a timer asks again every 500 ms.
    virtual void UpdatePrinterSize();

    // Painting, onto the control's canvas or any other.
    void Paint(gui::TCanvas& canvas);

    // Mouse handling in client pixels.
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int32_t x, int32_t y);
    void MouseMove(gui::TShiftState shift, int32_t x, int32_t y);
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int32_t x, int32_t y);
    THitZones HitTest(int32_t x, int32_t y, int& index) const;
    static int HitZoneIndex(THitZones zones);
    int32_t SnapToRuler(int32_t x, bool fromMargin) const;
    // The tab alignment menu chose item i for the tab it was shown for.
    void TabAlignMenuClick(int item);
    int TabMenuTag() const { return tabMenuTag_; }

    TRect IndentRect(TIndentType t) const;
    TRect LevelButtonRect(bool increase) const;
    TRect MarginRect(TMarginType m) const;
    TRect MarginGripRect(TMarginType m) const;
    int TabAtPos(int32_t x, int32_t y) const;
    TDragItem DragKind() const { return dragKind_; }
    TCursor ScreenCursor() const { return screenCursor_; }

    // Events (Sender is the ruler).
    std::function<void(TCustomRuler&)> OnBiDiModeChanged, OnIndentChanged, OnMarginChanged,
        OnTabChanged, OnTableColumnChanged, OnTableRowChanged, OnRulerItemRelease;
    std::function<void(TCustomRuler&, TIndentType)> OnIndentClick, OnIndentDblClick;
    std::function<void(TCustomRuler&, TMarginType)> OnMarginClick, OnMarginDblClick;
    std::function<void(TCustomRuler&, int)> OnTabClick, OnTabDblClick;
    std::function<void(TCustomRuler&, TBorderType)> OnTableBorderClick, OnTableBorderDblClick;
    std::function<void(TCustomRuler&, int)> OnTableColumnClick, OnTableColumnDblClick;
    std::function<void(TCustomRuler&, int)> OnTableRowClick, OnTableRowDblClick;
    std::function<void(TCustomRuler&, int32_t)> OnRulerItemSelect;
    std::function<void(TCustomRuler&, int32_t, bool)> OnRulerItemMove;

    // Notifications; every change goes through these.
    virtual void DoBiDiModeChanged();
    virtual void DoIndentChanged();
    virtual void DoIndentClick(TIndentType indent);
    virtual void DoIndentDblClick(TIndentType indent);
    virtual void DoLevelButtonDown(int direction);
    virtual void DoLevelButtonUp(int direction);
    virtual void DoMarginChanged();
    virtual void DoMarginClick(TMarginType margin);
    virtual void DoMarginDblClick(TMarginType margin);
    virtual void DoRulerItemMove(int32_t x, bool removing);
    virtual void DoRulerItemRelease();
    virtual void DoRulerItemSelect(int32_t x);
    virtual void DoTabClick(int tab);
    virtual void DoTabDblClick(int tab);
    virtual void DoTabChanged();
    virtual void DoTableBorderClick(TBorderType border);
    virtual void DoTableBorderDblClick(TBorderType border);
    virtual void DoTableColumnChanged();
    virtual void DoTableColumnClick(int column);
    virtual void DoTableColumnDblClick(int column);
    virtual void DoTableRowChanged();
    virtual void DoTableRowClick(int row);
    virtual void DoTableRowDblClick(int row);

    void Invalidate() { host_->Invalidate(); }

private:
    friend class TRulerTableEditor;

    void SetScreenCursorTo(TCursor c);
    void ShowRulerHint(const std::string& text);
    void HideRulerHint();
    void SetDragBackground(bool on);
    void FinishDrag();
    int32_t PageClamp(int32_t v, int32_t offset) const;
    // Indent values written without their setters (keeping other lines).
    void StoreLeftIndent(TRulerFloat v) { indents_[itLeft].Value = v; }
    void ScaleAll(TRulerFloat ratio);
    void UpdateUnitFactors();

    // Painting (RulerPaint.cpp).
    TRect PaintRect() const;
    void PaintHorizontal(gui::TCanvas& c);
    void PaintVertical(gui::TCanvas& c);
    void PaintBackground(gui::TCanvas& c);
    void PaintMargins(gui::TCanvas& c);
    void PaintScale(gui::TCanvas& c);
    void PaintDefaultTabs(gui::TCanvas& c);
    void PaintTabs(gui::TCanvas& c);
    void PaintIndents(gui::TCanvas& c);
    void PaintLevelButtons(gui::TCanvas& c, const TIndent& both, bool ghost);
    int32_t IndentMarkerLeft(TIndentType t) const;

    // Mouse steps (RulerMouse.cpp).
    void TryAddTab(int32_t x);
    void PressItem(THitZones zones, int index, gui::TShiftState shift, int32_t x, int32_t y);
    void Hover(int32_t x, int32_t y);
    void DragIndent(int32_t x);
    void DragTab(int32_t x, int32_t y);
    void DragMarginGrip(int32_t x, int32_t y);
    void ReleaseIndent(int32_t x, int32_t y);
    void ReleaseTab(int32_t x, int32_t y);
    void ReleaseMarginGrip(int32_t x, int32_t y);

    TRulerHost inertHost_;
    TRulerHost* host_ = &inertHost_;
    bool loading_ = false;
    int32_t width_ = 600;
    int32_t height_ = 25;

    TRulerUnits unitsProgram_ = ruCentimeters;
    TRulerUnits unitsDisplay_ = ruCentimeters;
    int32_t screenDpi_;
    TRulerFloat pixelsPerUnit_ = 0;
    TRulerFloat pointsPerUnit_ = 0;
    int32_t markerGap_ = 0;

    TRulerFloat pageWidth_ = 21.59L;
    TRulerFloat pageHeight_ = 27.94L;
    std::optional<std::pair<TRulerFloat, TRulerFloat>> printerPaper_; // last read, inches
    std::array<TMargin, 4> margins_;
    TIndents indents_;
    TRulerFloat defaultTabWidth_ = 0;
    int32_t maxTabs_ = 32;

    TRulerOptions options_{roUseDefaultPrinterWidth};
    TBiDiModeRuler biDiModeRuler_ = bmUseBiDiMode;
    TRulerType rulerType_ = rtHorizontal;
    int32_t zoom_ = 100;
    int32_t inset_ = 10;
    bool flat_ = false;
    TColor marginColor_ = gui::clInfoBk;
    TColor rulerColor_ = gui::clWindow;

    std::unique_ptr<TScaleFont> font_;
    std::unique_ptr<TTabs> tabs_;
    std::unique_ptr<TRulerListEditor> listEditor_;
    std::unique_ptr<TRulerTableEditor> tableEditor_;
    std::unique_ptr<gui::TTimer> printerTimer_;

    // Drag state.
    TDragItem dragKind_ = diNone;
    TDragItem lastClickKind_ = diNone;
    int dragIndex_ = 0;
    int32_t dragOffset_ = 0;
    int32_t bothOffset_ = 0;
    std::unique_ptr<TTab> ghostTab_;
    std::unique_ptr<TTabs> ghostOwner_; // makes the ghost, never holds it
    TIndents savedIndents_;             // the ghosts of an indent drag
    TCursor screenCursor_ = gui::crDefault;
    bool savedShowHint_ = true;
    bool savedParentBackground_ = false;
    bool rulerHintShowing_ = false;
    std::string savedHint_;
    int tabMenuTag_ = -1;
};

} // namespace ruler
