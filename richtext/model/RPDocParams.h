// A document's page setup: units, orientation, page size, margins, header
// and footer positions, zoom and mirrored margins. It travels in RPF as
// name=value lines of what differs from the defaults, and in RTF as the
// page parameters of the document header. Lines that do not hold a usable
// value are ignored, so a document cannot set a zero page or zoom.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <string_view>

namespace richtext {

enum TPrinterOrientation { poPortrait, poLandscape };
enum TRPZoomMode { rpzmFullPage, rpzmPageWidth, rpzmCustom };

class TRPDocParameters : public rtl::TPersistent {
public:
    TRPDocParameters() { Reset(); }

    RTL_DECLARE_CLASS;

    // Lengths in Units.
    double PageWidth;
    double PageHeight;
    double LeftMargin;
    double RightMargin;
    double TopMargin;
    double BottomMargin;
    double HeaderY;
    double FooterY;
    TRPUnits Units;
    TPrinterOrientation Orientation;
    int32_t ZoomPercent;
    TRPZoomMode ZoomMode;
    bool MirrorMargins;

    void Reset();        // every property to its default, Units included
    void ResetInUnits(); // the default page in the current Units
    bool AreAllDefault() const;
    void Assign(const rtl::TPersistent& Source) override;

    // Whether a length differs from its default number (whatever the
    // units) and so is stored; index as in the RPF line names (5..12).
    bool IsLengthStored(int index) const;

    int32_t GetLineCount() const;
    void SaveToDocStream(rtl::TStream& Stream) const;
    void ReadDocLine(std::string_view Line);

    double UnitsPerInch() const;
    int32_t UnitsToTwips(double Value) const;
    double TwipsToUnits(int32_t Value) const;
    void SaveRTFHeader(rtl::TStream& Stream) const;

private:
    double* Length(int index);
    const double* Length(int index) const;
};

class TCustomRPData;

// The width of the text on the page the document's RTF states, in twips:
// its page parameters' page less the side margins when the document writes
// them (rprtfSaveDocParameters; a document without parameters writes the
// default ones), else RTF's own default page. At least an inch.
int32_t RPRTFPageTextWidth(TCustomRPData& Data);

} // namespace richtext
