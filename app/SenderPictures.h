// The pictures that mark a sender in the message list and in the profile
// dialog: small faces in different colours, drawn when the window is made.
#pragma once

#include "platform/gui/ImageList.h"

namespace chatapp {

// Fills List with the 16 x 16 sender pictures; picture 0 is the one a
// sender without a profile gets.
void FillSenderPictures(gui::TImageList& List);

} // namespace chatapp
