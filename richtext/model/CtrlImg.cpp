// Pictures of controls for printing.
#include "richtext/model/CtrlImg.h"

#include "platform/gui/Control.h"

namespace richtext {

// Paints a control into a new bitmap of its size, giving null when the component isn't a TControl
// or the bitmap can't be created.
std::unique_ptr<gui::TBitmap> RPGetControlImage(const rtl::TComponent& Control) {
    const auto* control = dynamic_cast<const gui::TControl*>(&Control);
    if (!control) return nullptr;
    std::unique_ptr<gui::TBitmap> bitmap;
    try {
        bitmap = std::make_unique<gui::TBitmap>(control->GetWidth(), control->GetHeight());
    } catch (const gui::EInvalidGraphic&) {
        return nullptr;
    }
    // A control without area gives an empty bitmap, returned unpainted rather than as null.
    if (!bitmap->Empty()) {
        gui::DrawControl(*control, bitmap->Canvas(), 0, 0);
        bitmap->Canvas().ReleasePainter();
    }
    return bitmap;
}

} // namespace richtext
