// A picture file the user chose in a dialog: the picture it holds, or,
// when the file holds none the engine can read, the loading error shown
// to the user (the dialog then keeps what it showed before).
#pragma once

#include "platform/gui/Graphic.h"

#include <memory>
#include <string>

namespace richtext {

// Nil after the error box when FileName holds no readable picture.
std::unique_ptr<gui::TGraphic> RPALoadChosenPicture(const std::string& FileName);

} // namespace richtext
