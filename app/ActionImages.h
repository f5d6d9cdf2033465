// The pictures of the editing actions and of the main window's tool bars
// and menus: small 16 x 16 pictograms drawn by the program itself when the
// action module is made, one per action that shows a picture.
#pragma once

#include "platform/gui/ImageList.h"

#include <cstdint>
#include <string>

namespace chatapp {

// Fills List (made 16 x 16) with every action picture.
void FillActionImages(gui::TImageList& List);
// The index in a list FillActionImages filled of the picture of the action
// with this component name (such as "rpActionFontBold1"); -1 for none.
int32_t ActionImageIndex(const std::string& ComponentName);

} // namespace chatapp
