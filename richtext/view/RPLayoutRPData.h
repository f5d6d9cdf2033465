// A formatted document laid out on a canvas of its own for a width of its
// own, without a control: what the layout tool, the benchmark and the
// tests lay out and paint. Scrolling is remembered, not shown; events go
// nowhere.
#pragma once

#include "richtext/view/CRPFData.h"

#include <memory>

namespace gui {
class TBitmap;
}

namespace richtext {

class TRPLayoutRPData : public TCustomRPFormattedData {
public:
    // The style sheet is not owned.
    explicit TRPLayoutRPData(TRPStyle* Style);
    ~TRPLayoutRPData() override;

    TRPStyle* Sheet;
    // The client area and the document's margins (screen pixels).
    int32_t ClientWidth = 600;
    int32_t ClientHeight = 400;
    int32_t LeftMargin = 5;
    int32_t RightMargin = 5;
    int32_t TopMargin = 5;
    int32_t BottomMargin = 5;
    int32_t MinTextWidth = 0;
    int32_t MaxTextWidth = 0;
    uint16_t Flags = rpdfViewRoot | rpdfTrimSpaces;
    TRPOptions Options;
    TRPFOptions RPFOptions;
    bool WordWrap = true;
    int32_t MaxLength = 0;
    TRPBiDiMode BiDiMode = rpbdUnspecified;
    // What the last formatting handed over, and where the document is
    // scrolled to.
    int32_t HScrollRange = 0;
    int32_t VScrollRange = 0;
    int32_t HScrollOffset = 0;
    int32_t VScrollOffset = 0;
    int32_t VScrollStep = 10;

    // Loads an RPF document (its styles replace the sheet's); False on a
    // read error.
    bool LoadRPF(rtl::TStream& Stream);
    // Lays the document out for the client width.
    void FormatAt(int32_t Width);
    // Lays the document out for the width and paints all of it, as high
    // as it is laid out, on a picture (background, then the document).
    std::unique_ptr<gui::TBitmap> RenderAt(int32_t Width);

    // What painting shows under the document (not owned) and its colour.
    TRPBackground* Background = nullptr;
    gui::TColor Color = gui::clWindow;

    TRPStyle* GetRPStyle() const override { return Sheet; }
    uint16_t GetFlags() const override { return Flags; }
    void SetFlags(uint16_t Value) override { Flags = Value; }
    TRPOptions GetOptions() const override { return Options; }
    void SetOptions(TRPOptions Value) override { Options = Value; }
    TRPFOptions GetRPFOptions() const override { return RPFOptions; }
    void SetRPFOptions(TRPFOptions Value) override { RPFOptions = Value; }
    bool GetWordWrap() const override { return WordWrap; }
    int32_t GetMaxLength() const override { return MaxLength; }
    TRPBiDiMode GetBiDiMode() const override { return BiDiMode; }
    std::string DoURLNeeded(int32_t) override { return {}; }
    void DoControlAction(TRPControlAction, int32_t, rtl::TComponent*) override {}
    void DoJump(int32_t) override {}
    void DoRPMouseMove(int32_t) override {}
    bool IsAssignedOnCheckpointVisible() const override { return false; }
    void DoCheckpointVisible(TRPCPInfo*) override {}

    int32_t GetHScrollRange() const override { return HScrollRange; }
    int32_t GetVScrollRange() const override { return VScrollRange; }
    int32_t GetLeftMargin() const override { return LeftMargin; }
    int32_t GetRightMargin() const override { return RightMargin; }
    int32_t GetTopMargin() const override { return TopMargin; }
    int32_t GetBottomMargin() const override { return BottomMargin; }
    int32_t GetMinTextWidth() const override { return MinTextWidth; }
    int32_t GetMaxTextWidth() const override { return MaxTextWidth; }
    int32_t GetWidth() const override { return ClientWidth; }
    int32_t GetHeight() const override { return ClientHeight; }
    void AdjustScrollRange(int32_t Width, int32_t Height, bool Redraw) override;
    void AdjustVScrollUnits() override {}
    int32_t GetHScrollOffset() const override { return HScrollOffset; }
    int32_t GetVScrollOffset() const override { return VScrollOffset; }
    void VScrollTo(int32_t Y, bool Redraw) override;
    void HScrollTo(int32_t X) override;
    int32_t GetVScrollStep() const override { return VScrollStep; }
    TRPBackground* GetBackground() override { return Background; }
    gui::TColor GetColor() const override { return Color; }
    gui::TCanvas* GetCanvas() override;

private:
    std::unique_ptr<gui::TBitmap> surface_;
};

} // namespace richtext
