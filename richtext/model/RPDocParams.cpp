/*
 * Keeps a page setup and turns it into text and back. The eight lengths are handled as a group
 * through Length(index); the index is also the place of the name in kLineNames and, less
 * kFirstLength, that of the default in kDefaultLengths, so these must stay aligned.
 * SaveToDocStream writes only what differs from the defaults and ReadDocLine takes one line at a
 * time, so reading has to start from Reset values to give the same page. SaveRTFHeader and
 * RPRTFPageTextWidth pass lengths through UnitsToTwips, because RTF counts in 1/1440 inch whatever
 * Units says.
 */
#include "RPDocParams.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace richtext {

namespace {
// A4 is 210 by 297 mm; in inches the width is 210 / 25.4 = 8.2677.
constexpr double kA4Width = 8.2677165354;
constexpr double kA4Height = 11.692913386;
// Defaults of the lengths, by line-name index 5..12.
constexpr std::array<double, 8> kDefaultLengths = {kA4Width, kA4Height, 1.25, 1.25, 1, 1, 0.5, 0.5};
// Equal to lnPageWidth. Taken from an index it gives the place in kDefaultLengths: lnLeftMargin is
// 7, so entry 2, 1.25.
constexpr int kFirstLength = 5;
constexpr int kMaxZoomPercent = 10000;

// The real names start at place 1, since ReadDocLine keeps index 0 for an unknown name.
constexpr std::array<std::string_view, 14> kLineNames = {
    "",           "Units",        "Orientation", "ZoomPercent", "ZoomMode",     "PageWidth",
    "PageHeight", "LeftMargin",   "RightMargin", "TopMargin",   "BottomMargin", "HeaderY",
    "FooterY",    "MirrorMargins"};
// The lengths must stay one unbroken run from lnPageWidth to lnFooterY, because the loops below
// walk it.
enum LineName {
    lnUnits = 1,
    lnOrientation,
    lnZoomPercent,
    lnZoomMode,
    lnPageWidth,
    lnPageHeight,
    lnLeftMargin,
    lnRightMargin,
    lnTopMargin,
    lnBottomMargin,
    lnHeaderY,
    lnFooterY,
    lnMirrorMargins
};
// The order in which SaveToDocStream writes the lengths.
constexpr std::array<int, 8> kSavedLengths = {lnPageHeight,  lnPageWidth, lnLeftMargin,
                                              lnRightMargin, lnTopMargin, lnBottomMargin,
                                              lnHeaderY,     lnFooterY};
} // namespace

RTL_DEFINE_CLASS(TRPDocParameters, rtl::TPersistent);

double* TRPDocParameters::Length(int index) {
    return const_cast<double*>(static_cast<const TRPDocParameters*>(this)->Length(index));
}

// Null for an index that is not a length; ReadDocLine uses this to tell lengths from the other
// properties.
const double* TRPDocParameters::Length(int index) const {
    switch (index) {
    case lnPageWidth:
        return &PageWidth;
    case lnPageHeight:
        return &PageHeight;
    case lnLeftMargin:
        return &LeftMargin;
    case lnRightMargin:
        return &RightMargin;
    case lnTopMargin:
        return &TopMargin;
    case lnBottomMargin:
        return &BottomMargin;
    case lnHeaderY:
        return &HeaderY;
    case lnFooterY:
        return &FooterY;
    default:
        return nullptr;
    }
}

// The constructor relies on this to give each field its first value. With Units back at inches the
// default numbers need no scaling.
void TRPDocParameters::Reset() {
    Units = rpuInches;
    ZoomPercent = 100;
    ZoomMode = rpzmCustom;
    for (int i = lnPageWidth; i <= lnFooterY; ++i)
        *Length(i) = kDefaultLengths[i - kFirstLength];
    Orientation = poPortrait;
    MirrorMargins = false;
}

// Units and zoom stay as they are. In centimetres a 1.25 inch margin becomes 1.25 * 2.54 = 3.175,
// which IsLengthStored then counts as changed, since it compares with the unscaled 1.25.
void TRPDocParameters::ResetInUnits() {
    double perInch = UnitsPerInch();
    for (int i = lnPageWidth; i <= lnFooterY; ++i)
        *Length(i) = kDefaultLengths[i - kFirstLength] * perInch;
    Orientation = poPortrait;
    MirrorMargins = false;
}

bool TRPDocParameters::IsLengthStored(int index) const {
    const double* value = Length(index);
    // The null test must come first, as it also keeps a wrong index out of the table. The
    // tolerance is far below the spacing of doubles near these defaults, so in effect the
    // comparison is exact.
    return value && std::fabs(*value - kDefaultLengths[index - kFirstLength]) > 1e-20;
}

// True exactly when GetLineCount answers 0; a new property needs its test in both.
bool TRPDocParameters::AreAllDefault() const {
    if (Units != rpuInches || Orientation != poPortrait || ZoomPercent != 100 ||
        ZoomMode != rpzmCustom || MirrorMargins)
        return false;
    for (int i = lnPageWidth; i <= lnFooterY; ++i)
        if (IsLengthStored(i)) return false;
    return true;
}

void TRPDocParameters::Assign(const rtl::TPersistent& Source) {
    auto* other = dynamic_cast<const TRPDocParameters*>(&Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // Lengths are copied as plain numbers, which is right only because Units is copied with them.
    for (int i = lnPageWidth; i <= lnFooterY; ++i)
        *Length(i) = *other->Length(i);
    Units = other->Units;
    Orientation = other->Orientation;
    ZoomPercent = other->ZoomPercent;
    ZoomMode = other->ZoomMode;
    MirrorMargins = other->MirrorMargins;
}

// Uses the same conditions as SaveToDocStream, each adding 0 or 1, and must go on matching it. A
// landscape page at 80 percent zoom, otherwise default, counts 2.
int32_t TRPDocParameters::GetLineCount() const {
    int32_t count = (Units != rpuInches) + (Orientation != poPortrait) + (ZoomPercent != 100) +
                    (ZoomMode != rpzmCustom) + MirrorMargins;
    for (int i = lnPageWidth; i <= lnFooterY; ++i)
        count += IsLengthStored(i);
    return count;
}

// Enums are written as their ordinals and lengths as numbers in the current Units, so reordering
// an enum would change the meaning of saved documents.
void TRPDocParameters::SaveToDocStream(rtl::TStream& Stream) const {
    auto line = [&](int name, const std::string& value) {
        RPFWriteLine(Stream, std::string(kLineNames[name]) + "=" + value);
    };
    if (Units != rpuInches) line(lnUnits, rtl::IntToStr(Units));
    if (Orientation != poPortrait) line(lnOrientation, rtl::IntToStr(Orientation));
    for (int i : kSavedLengths)
        if (IsLengthStored(i)) line(i, rtl::FloatToStr(*Length(i))); // always with "."
    if (ZoomPercent != 100) line(lnZoomPercent, rtl::IntToStr(ZoomPercent));
    if (ZoomMode != rpzmCustom) line(lnZoomMode, rtl::IntToStr(ZoomMode));
    if (MirrorMargins) line(lnMirrorMargins, "1");
}

// Changes at most one property. Lines may come in any order, because a length is stored as read
// and not converted by Units.
void TRPDocParameters::ReadDocLine(std::string_view Line) {
    size_t eq = Line.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view name = Line.substr(0, eq), value = Line.substr(eq + 1);
    int index = 0;
    for (int i = 1; i < static_cast<int>(kLineNames.size()); ++i)
        if (kLineNames[i] == name) index = i;
    if (index == lnMirrorMargins) {
        // Anything but "0" switches it on.
        MirrorMargins = value != "0";
        return;
    }
    if (double* length = Length(index)) {
        // Page sizes must be positive, the other lengths not negative.
        double v = 0;
        bool isPageSize = index == lnPageWidth || index == lnPageHeight;
        // The finite test is needed beside the sign test, which infinity would pass.
        if (rtl::TryStrToFloat(value, v) && std::isfinite(v) && (isPageSize ? v > 0 : v >= 0))
            *length = v;
        return;
    }
    int32_t v = 0;
    if (index == 0 || !rtl::TryStrToInt(value, v)) return;
    switch (index) {
    case lnUnits:
        if (v >= rpuInches && v <= rpuPoints) Units = static_cast<TRPUnits>(v);
        break;
    case lnOrientation:
        if (v == poPortrait || v == poLandscape) Orientation = static_cast<TPrinterOrientation>(v);
        break;
    case lnZoomPercent:
        if (v > 0 && v <= kMaxZoomPercent) ZoomPercent = v;
        break;
    case lnZoomMode:
        // SaveRTFHeader uses ZoomMode as an index into three words, so no value outside the enum
        // may be stored.
        if (v >= rpzmFullPage && v <= rpzmCustom) ZoomMode = static_cast<TRPZoomMode>(v);
        break;
    }
}

double TRPDocParameters::UnitsPerInch() const {
    switch (Units) {
    case rpuCentimeters:
        return 2.54;
    case rpuMillimeters:
        return 25.4;
    case rpuPicas:
        return 6;
    case rpuPixels:
        // Depends on the screen, so the same length in pixels can give other twips on another
        // machine.
        return RPGetScreenPixelsPerInch();
    case rpuPoints:
        return 72;
    default:
        return 1;
    }
}

// Multiplies by 1440 twips an inch: 2.54 in centimetres gives 2.54 * 1440 / 2.54 = 1440.
int32_t TRPDocParameters::UnitsToTwips(double Value) const {
    double twips = Value * 1440 / UnitsPerInch();
    // Written as a negated "less than" so that NaN is caught too and answers the maximum;
    // converting such values to int32_t would be undefined.
    if (!(std::fabs(twips) < std::numeric_limits<int32_t>::max()))
        return twips < 0 ? std::numeric_limits<int32_t>::min()
                         : std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rtl::Round(twips));
}

// UnitsPerInch is a double, so the product cannot overflow an integer. 1800 twips in millimetres
// are 25.4 * 1800 / 1440 = 31.75.
double TRPDocParameters::TwipsToUnits(int32_t Value) const {
    return UnitsPerInch() * Value / 1440;
}

void TRPDocParameters::SaveRTFHeader(rtl::TStream& Stream) const {
    std::string s;
    if (Orientation == poLandscape) s += "\\landscape";
    auto twips = [&](const char* word, double value) {
        s += word;
        s += rtl::IntToStr(UnitsToTwips(value));
    };
    // The default A4 width gives 8.2677 * 1440 = 11905.5, written as \paperw11906.
    twips("\\paperw", PageWidth);
    twips("\\paperh", PageHeight);
    twips("\\margl", LeftMargin);
    twips("\\margr", RightMargin);
    twips("\\margt", TopMargin);
    twips("\\margb", BottomMargin);
    if (HeaderY != 0.5) twips("\\headery", HeaderY);
    if (FooterY != 0.5) twips("\\footery", FooterY);
    s += "\\viewscale" + rtl::IntToStr(ZoomPercent);
    // In the order of TRPZoomMode, so rpzmCustom, 2, finds \viewzk0.
    static const char* const zoomWords[] = {"\\viewzk1", "\\viewzk2", "\\viewzk0"};
    s += zoomWords[ZoomMode];
    if (MirrorMargins) s += "\\margmirror";
    RPFWriteLine(Stream, s);
}

int32_t RPRTFPageTextWidth(TCustomRPData& Data) {
    constexpr int32_t kInch = 1440;
    // A file that states no page has RTF's default: Letter, 1.25-inch margins.
    int64_t width = 12240 - 2 * 1800;
    if (Data.GetRTFOptions().Contains(rprtfSaveDocParameters)) {
        const TRPDocParameters defaults;
        const TRPDocParameters* page = Data.GetDocParameters(false);
        if (!page) page = &defaults;
        // Computed in 64 bits, because each length may be clamped to the int32_t limits and wide
        // margins can make the result negative; the clamp below then lifts it to 1440. The default
        // page gives 11906 - 1800 - 1800 = 8306.
        width = int64_t{page->UnitsToTwips(page->PageWidth)} -
                page->UnitsToTwips(page->LeftMargin) - page->UnitsToTwips(page->RightMargin);
    }
    return static_cast<int32_t>(
        std::clamp<int64_t>(width, kInch, std::numeric_limits<int32_t>::max()));
}

} // namespace richtext
