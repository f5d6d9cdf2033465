/*
 * Supplies the base class with a measuring canvas, client size and scroll position from plain
 * fields, so a document can be laid out with no window. RenderAt formats first, then sizes the
 * picture from the resulting height.
 */
#include "richtext/view/RPLayoutRPData.h"

#include "platform/gui/Bitmap.h"

#include <algorithm>

namespace richtext {

TRPLayoutRPData::TRPLayoutRPData(TRPStyle* Style)
    : Sheet(Style), surface_(std::make_unique<gui::TBitmap>(1, 1)) {}

TRPLayoutRPData::~TRPLayoutRPData() {
    // Cleared here, while this class's overrides and surface_ still exist.
    Clear();
}

gui::TCanvas* TRPLayoutRPData::GetCanvas() {
    return &surface_->Canvas();
}

bool TRPLayoutRPData::LoadRPF(rtl::TStream& Stream) {
    gui::TColor color = gui::clNone;
    return LoadRPFFromStream(Stream, color, nullptr, nullptr);
}

void TRPLayoutRPData::FormatAt(int32_t Width) {
    ClientWidth = Width;
    Format(false);
}

std::unique_ptr<gui::TBitmap> TRPLayoutRPData::RenderAt(int32_t Width) {
    FormatAt(Width);
    // An empty layout still gets a picture one pixel high.
    const int32_t height = std::max(LayoutHeight, 1);
    // The client area and offsets are changed to show the whole document, and stay so afterwards.
    ClientHeight = height;
    HScrollOffset = 0;
    VScrollOffset = 0;
    auto picture = std::make_unique<gui::TBitmap>(Width, height);
    gui::TCanvas& canvas = picture->Canvas();
    const gui::TRect all{0, 0, Width, height};
    DrawBackground(canvas, all);
    PaintDocument(canvas, all, false, false, false, false);
    canvas.ReleasePainter();
    return picture;
}

void TRPLayoutRPData::AdjustScrollRange(int32_t Width, int32_t Height, bool) {
    HScrollRange = Width;
    VScrollRange = Height;
}

void TRPLayoutRPData::VScrollTo(int32_t Y, bool) {
    // With a range of 1000 and a height of 400, Y stops at 600; a document shorter than the client
    // area stays at 0.
    VScrollOffset = std::clamp(Y, 0, std::max(VScrollRange - ClientHeight, 0));
}

void TRPLayoutRPData::HScrollTo(int32_t X) {
    HScrollOffset = std::clamp(X, 0, std::max(HScrollRange - ClientWidth, 0));
}

} // namespace richtext
