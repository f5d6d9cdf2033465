/*
 * Holds the ruler's stored lengths and settings and the rules for changing them. The constructor
 * wires the owned tabs, editors, font and printer timer back to the ruler, so a change in one of
 * them leads to a repaint and often an event. Margin and indent setters clamp the value, store it,
 * report through a Do* call and then ask the host to repaint. The loading_ flag, set between
 * BeginLoading and Loaded, turns off that clamping and reporting. Lengths are kept in the
 * program's unit, so a change of unit rescales them and then refreshes the cached pixel and point
 * factors.
 */
#include "ruler/CustomRuler.h"

#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"

#include <algorithm>

namespace ruler {

TCustomRuler::TCustomRuler(bool owned)
    : screenDpi_(gui::ScreenPixelsPerInch()), font_(std::make_unique<TScaleFont>()),
      tabs_(std::make_unique<TTabs>(*this)), listEditor_(std::make_unique<TRulerListEditor>()),
      tableEditor_(std::make_unique<TRulerTableEditor>(*this)),
      printerTimer_(std::make_unique<gui::TTimer>()) {
    printerTimer_->SetInterval(500);
    printerTimer_->OnTimer = [this](gui::TTimer&) { UpdatePrinterSize(); };
    // Must run before markerGap_ is computed, because pixelsPerUnit_ is still 0 until then. At 96
    // dpi the factor is 96 / 2.54, so 0.3175 cm gives a gap of 12 pixels.
    UpdateUnitFactors();
    // An eighth of an inch, taken while the unit is still centimetres.
    markerGap_ = Rnd(UnitsToPixels(0.3175L));
    // One inch in the starting unit, written straight to the fields so that no change is reported.
    if (!owned)
        for (TMargin& m : margins_)
            m.Value = 2.54L;
    indents_[itBoth].Graphic = mgBoth;
    indents_[itFirst].Graphic = mgIndentDown;
    indents_[itLeft].Graphic = mgIndentUp;
    indents_[itRight].Graphic = mgIndentUp;

    // The handlers capture this; that holds because the objects calling them are members of the
    // ruler and the ruler cannot be copied.
    auto repaint = [this] { Invalidate(); };
    IndentSettings.OnChange = repaint;
    MarginSettings.OnChange = repaint;
    TabSettings.OnChange = repaint;
    // Without toAdvancedTabs only left alignment remains, so switching it off resets the tabs
    // already placed.
    TabSettings.OnOptionsChange = [this] {
        if (TabSettings.GetOptions().Contains(toAdvancedTabs)) return;
        for (int i = 0; i < tabs_->Count(); ++i)
            (*tabs_)[i].SetAlign(taLeftAlign);
    };
    listEditor_->OnRepaint = repaint;
    font_->OnChange = repaint;
    // Loading and SuppressChange silence the event only; the repaint still happens.
    tabs_->OnChange = [this] {
        if (!loading_ && !tabs_->SuppressChange) DoTabChanged();
        Invalidate();
    };
    // Cells and rows have loading_ as their only mute, which is why ScaleAll raises that flag
    // around their scaling.
    tableEditor_->Cells().OnChange = [this] {
        if (!loading_) DoTableColumnChanged();
        Invalidate();
    };
    tableEditor_->Rows().OnChange = [this] {
        if (!loading_) DoTableRowChanged();
        Invalidate();
    };
}

// Defined here because the header only forward-declares TTimer, and unique_ptr needs the complete
// type to delete it.
TCustomRuler::~TCustomRuler() = default;

// Clears the flag first, so from here on setters clamp and report again.
void TCustomRuler::Loaded() {
    loading_ = false;
    UpdatePrinterSize();
}

void TCustomRuler::Resize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    Invalidate();
}

TRulerFloat TCustomRuler::UnitsPerInch(TRulerUnits units, int32_t screenDpi) {
    switch (units) {
    case ruInches:
        return 1;
    case ruCentimeters:
        return 2.54L;
    case ruMillimeters:
        return 25.4L;
    case ruPicas:
        return 6;
    case ruPixels:
        return screenDpi;
    case ruPoints:
        return 72;
    }
    // Reached only by a value outside the enum; 1 keeps the callers' divisions valid.
    return 1;
}

// Call after a change to screenDpi_ or unitsProgram_, since both factors are cached. In
// centimetres at 96 dpi they come to about 37.8 pixels and 28.35 points per unit.
void TCustomRuler::UpdateUnitFactors() {
    pixelsPerUnit_ = screenDpi_ / UnitsPerInch(unitsProgram_);
    pointsPerUnit_ = 72 / UnitsPerInch(unitsProgram_);
}

// A dpi of zero or less is ignored; zero would make pixelsPerUnit_ zero, and PixelsToUnits divides
// by it.
void TCustomRuler::SetScreenDpi(int32_t dpi) {
    if (dpi == screenDpi_ || dpi <= 0) return;
    screenDpi_ = dpi;
    UpdateUnitFactors();
    Invalidate();
}

void TCustomRuler::SetUnitsProgram(TRulerUnits u) {
    if (u != unitsProgram_) {
        // Taken before unitsProgram_ is overwritten. From centimetres to inches it is 1 / 2.54, so
        // a page width of 21.59 becomes 8.5.
        const TRulerFloat ratio = UnitsPerInch(u) / UnitsPerInch(unitsProgram_);
        unitsProgram_ = u;
        SetPageHeight(pageHeight_ * ratio);
        SetPageWidth(pageWidth_ * ratio);
        // While loading only the page size is converted; margins, indents and tabs keep the
        // numbers stored so far.
        if (!loading_) ScaleAll(ratio);
    }
    UpdateUnitFactors();
}

// Every stored length keeps its physical size; nothing reports a change.
void TCustomRuler::ScaleAll(TRulerFloat ratio) {
    // Zero means not set yet; GetDefaultTabWidth later derives it in the new unit.
    if (defaultTabWidth_ > 0) defaultTabWidth_ *= ratio;
    for (int t = itFirst; t <= itRight; ++t)
        indents_[t].Value *= ratio;
    for (TMargin& m : margins_)
        m.Value *= ratio;
    tabs_->SuppressChange = true;
    for (int i = 0; i < tabs_->Count(); ++i)
        (*tabs_)[i].SetPosition((*tabs_)[i].GetPosition() * ratio);
    tabs_->SuppressChange = false;
    const bool wasLoading = loading_;
    loading_ = true; // the cells and rows scale silently
    tableEditor_->Scale(ratio);
    loading_ = wasLoading;
    Invalidate();
}

void TCustomRuler::SetUnitsDisplay(TRulerUnits u) {
    unitsDisplay_ = u;
    Invalidate();
}

bool TCustomRuler::IsRightToLeft() const {
    switch (biDiModeRuler_) {
    case bmLeftToRight:
        return false;
    case bmRightToLeft:
        return true;
    case bmUseBiDiMode:
        break;
    }
    return host_->ControlRightToLeft();
}

// Counts x from the right edge when right to left: with width 600 and offset 0, pixel 0 becomes
// 599.
int32_t TCustomRuler::LogicalX(int32_t x, int32_t offset) const {
    return IsRightToLeft() ? width_ - x - offset - 1 : x - offset;
}

TRect TCustomRuler::MirrorRect(TRect r) const {
    if (!IsRightToLeft()) return r;
    // Left and Right trade places so that Left stays the smaller: at width 600, 10..20 becomes
    // 579..589.
    return {width_ - r.Right - 1, r.Top, width_ - r.Left - 1, r.Bottom};
}

void TCustomRuler::SetPageWidth(TRulerFloat v) {
    if (v == pageWidth_) return;
    pageWidth_ = v;
    Invalidate();
}

void TCustomRuler::SetPageHeight(TRulerFloat v) {
    if (v == pageHeight_) return;
    pageHeight_ = v;
    Invalidate();
}

void TCustomRuler::SetMargin(TMarginType m, TRulerFloat x) {
    if (loading_) {
        margins_[m].Value = x;
        return;
    }
    if (x == margins_[m].Value) return;
    // Indexed by m, so the entries must follow the order of TMarginType.
    static constexpr TMarginType opposite[] = {mtBottom, mtTop, mtRight, mtLeft};
    const TRulerFloat page = (m == mtLeft || m == mtRight) ? pageWidth_ : pageHeight_;
    if (x < 0)
        x = 0;
    else if (x + margins_[opposite[m]].Value > page)
        x = page - margins_[opposite[m]].Value;
    margins_[m].Value = x;
    DoMarginChanged();
    Invalidate();
}

void TCustomRuler::SetFirstIndent(TRulerFloat x) {
    if (loading_) {
        indents_[itFirst].Value = x;
        return;
    }
    if (x == GetFirstIndent()) return;
    // The indent counts from the start margin, so the lower limit is that margin itself, or the
    // page edge when ioKeepWithinMargins is off.
    const TRulerFloat a =
        IndentSettings.GetOptions().Contains(ioKeepWithinMargins) ? 0 : -StartMargin();
    const TRulerFloat b = pageWidth_ - GetLeftMargin() - GetRightMargin();
    // The other lines keep their place when the first line is clamped.
    if (x < a) {
        // The left indent is relative to the first line, so it absorbs the clamped part. With a =
        // 0, asking for -1 stores 0 and lowers the left indent by 1, leaving their sum as
        // requested.
        indents_[itLeft].Value += x - a;
        x = a;
    } else if (x > b) {
        indents_[itLeft].Value += x - b;
        x = b;
    }
    indents_[itFirst].Value = x;
    DoIndentChanged();
    Invalidate();
}

void TCustomRuler::SetLeftIndent(TRulerFloat x) {
    if (loading_) {
        indents_[itLeft].Value = x;
        return;
    }
    if (x == GetLeftIndent()) return;
    const TRulerFloat a =
        IndentSettings.GetOptions().Contains(ioKeepWithinMargins) ? 0 : -StartMargin();
    const TRulerFloat first = GetFirstIndent();
    if (first + x < a) {
        x = a - first;
    } else {
        const TRulerFloat c = pageWidth_ - GetLeftMargin() - GetRightMargin() - GetRightIndent();
        if (first + x >= c) x = c - first;
    }
    indents_[itLeft].Value = x;
    DoIndentChanged();
    Invalidate();
}

// Measured inwards from the end margin. The upper limit is where the right edge meets the first
// line's start; the left indent is not considered.
void TCustomRuler::SetRightIndent(TRulerFloat x) {
    if (loading_) {
        indents_[itRight].Value = x;
        return;
    }
    if (x == GetRightIndent()) return;
    const TRulerFloat low =
        IndentSettings.GetOptions().Contains(ioKeepWithinMargins) ? 0 : -EndMargin();
    if (x < low)
        x = low;
    else if (pageWidth_ - EndMargin() - x <= StartMargin() + GetFirstIndent())
        x = pageWidth_ - EndMargin() - StartMargin() - GetFirstIndent();
    indents_[itRight].Value = x;
    DoIndentChanged();
    Invalidate();
}

TRulerFloat TCustomRuler::GetDefaultTabWidth() {
    // Half an inch unless set, for instance 1.27 in centimetres; the result is stored and scales
    // with later unit changes.
    if (defaultTabWidth_ <= 0) defaultTabWidth_ = UnitsPerInch(unitsProgram_) / 2;
    return defaultTabWidth_;
}

void TCustomRuler::SetDefaultTabWidth(TRulerFloat v) {
    if (v != defaultTabWidth_ && v > 0) defaultTabWidth_ = v;
    Invalidate();
}

void TCustomRuler::SetMaxTabs(int32_t n) {
    maxTabs_ = n;
    // Drops tabs from the end of the list; a negative maximum removes them all.
    while (tabs_->Count() > std::max(n, 0))
        tabs_->Delete(tabs_->Count() - 1);
}

void TCustomRuler::SetOptions(TRulerOptions v) {
    const bool startsFollowingPrinter =
        v.Contains(roAutoUpdatePrinterWidth) && !options_.Contains(roAutoUpdatePrinterWidth);
    options_ = v;
    printerTimer_->SetEnabled(v.Contains(roAutoUpdatePrinterWidth));
    // Read at once when following begins, not at the next timer tick; during loading this is left
    // to Loaded.
    if (startsFollowingPrinter && !loading_) UpdatePrinterSize();
    Invalidate();
}

void TCustomRuler::SetBiDiModeRuler(TBiDiModeRuler v) {
    biDiModeRuler_ = v;
    DoBiDiModeChanged();
    Invalidate();
}

void TCustomRuler::SetRulerType(TRulerType t) {
    if (t == rulerType_) return;
    rulerType_ = t;
    Invalidate();
    // While loading, width and height stay as they were set; later a change of type swaps them and
    // tells the host.
    if (loading_) return;
    std::swap(width_, height_);
    host_->SizeChanged(width_, height_);
}

void TCustomRuler::SetZoom(int32_t v) {
    // The lower bound of 1 matters because ZoomedPixelsToUnits divides by the zoom.
    zoom_ = std::clamp(v, 1, 10000);
    Invalidate();
}

void TCustomRuler::SetInset(int32_t v) {
    inset_ = v;
    Invalidate();
}

void TCustomRuler::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TCustomRuler::SetMarginColor(TColor v) {
    marginColor_ = v;
    Invalidate();
}

void TCustomRuler::SetRulerColor(TColor v) {
    rulerColor_ = v;
    Invalidate();
}

void TCustomRuler::SetFont(const gui::TFont& f) {
    font_->Assign(f);
}

void TCustomRuler::UpdatePrinterSize() {
    TRulerFloat width = 8.5L, height = 11;
    if (options_.Contains(roUseDefaultPrinterWidth) ||
        options_.Contains(roAutoUpdatePrinterWidth)) {
        try {
            const gui::TPrinter& printer = gui::Printer();
            if (printer.HasPrinter() && printer.GetResolutionX() > 0 &&
                printer.GetResolutionY() > 0) {
                // Device pixels over pixels per inch gives inches: 5100 at 600 per inch is 8.5.
                width =
                    static_cast<TRulerFloat>(printer.GetPhysicalWidth()) / printer.GetResolutionX();
                height = static_cast<TRulerFloat>(printer.GetPhysicalHeight()) /
                         printer.GetResolutionY();
            }
        } catch (...) {
            // A printer that cannot answer counts as none.
        }
    }
    const TRulerFloat perInch = UnitsPerInch(unitsProgram_);
    // Compared with the last reading and not with the page, so a page size set by the program
    // survives the timer until the paper changes. The reading is kept in inches, so a change of
    // unit does not look like new paper. The first reading always sets the page.
    if (!printerPaper_ || printerPaper_->first != width) SetPageWidth(width * perInch);
    if (!printerPaper_ || printerPaper_->second != height) SetPageHeight(height * perInch);
    printerPaper_ = std::make_pair(width, height);
}

// Notifications: each calls its event when one is set.
void TCustomRuler::DoBiDiModeChanged() {
    if (OnBiDiModeChanged) OnBiDiModeChanged(*this);
}
// The indent setters call this after storing the clamped value, so a handler reads the final one.
void TCustomRuler::DoIndentChanged() {
    if (OnIndentChanged) OnIndentChanged(*this);
}
void TCustomRuler::DoIndentClick(TIndentType i) {
    if (OnIndentClick) OnIndentClick(*this, i);
}
void TCustomRuler::DoIndentDblClick(TIndentType i) {
    if (OnIndentDblClick) OnIndentDblClick(*this, i);
}
// The level buttons have no event here; an override is needed to act on them.
void TCustomRuler::DoLevelButtonDown(int) {}
void TCustomRuler::DoLevelButtonUp(int) {}
void TCustomRuler::DoMarginChanged() {
    if (OnMarginChanged) OnMarginChanged(*this);
}
void TCustomRuler::DoMarginClick(TMarginType m) {
    if (OnMarginClick) OnMarginClick(*this, m);
}
void TCustomRuler::DoMarginDblClick(TMarginType m) {
    if (OnMarginDblClick) OnMarginDblClick(*this, m);
}
void TCustomRuler::DoRulerItemMove(int32_t x, bool removing) {
    if (OnRulerItemMove) OnRulerItemMove(*this, x, removing);
}
void TCustomRuler::DoRulerItemRelease() {
    if (OnRulerItemRelease) OnRulerItemRelease(*this);
}
void TCustomRuler::DoRulerItemSelect(int32_t x) {
    if (OnRulerItemSelect) OnRulerItemSelect(*this, x);
}
void TCustomRuler::DoTabClick(int t) {
    if (OnTabClick) OnTabClick(*this, t);
}
void TCustomRuler::DoTabDblClick(int t) {
    if (OnTabDblClick) OnTabDblClick(*this, t);
}
// Tab list changes arrive here through the handler set in the constructor, unless loading or
// suppressed.
void TCustomRuler::DoTabChanged() {
    if (OnTabChanged) OnTabChanged(*this);
}
void TCustomRuler::DoTableBorderClick(TBorderType b) {
    if (OnTableBorderClick) OnTableBorderClick(*this, b);
}
void TCustomRuler::DoTableBorderDblClick(TBorderType b) {
    if (OnTableBorderDblClick) OnTableBorderDblClick(*this, b);
}
void TCustomRuler::DoTableColumnChanged() {
    if (OnTableColumnChanged) OnTableColumnChanged(*this);
}
void TCustomRuler::DoTableColumnClick(int c) {
    if (OnTableColumnClick) OnTableColumnClick(*this, c);
}
void TCustomRuler::DoTableColumnDblClick(int c) {
    if (OnTableColumnDblClick) OnTableColumnDblClick(*this, c);
}
// Like the column notification, not raised while loading or during a unit change.
void TCustomRuler::DoTableRowChanged() {
    if (OnTableRowChanged) OnTableRowChanged(*this);
}
void TCustomRuler::DoTableRowClick(int r) {
    if (OnTableRowClick) OnTableRowClick(*this, r);
}
void TCustomRuler::DoTableRowDblClick(int r) {
    if (OnTableRowDblClick) OnTableRowDblClick(*this, r);
}

} // namespace ruler
