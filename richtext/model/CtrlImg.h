// Pictures of controls for printing: a bitmap of the control's size with
// the control painted on it as it looks (graphic controls leave it blank).
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/rtl/Classes.h"

#include <memory>

namespace richtext {

// The picture of a control of the GUI layer; nil for another component
// and for a control too large for a picture. The caller owns it.
std::unique_ptr<gui::TBitmap> RPGetControlImage(const rtl::TComponent& Control);

} // namespace richtext
