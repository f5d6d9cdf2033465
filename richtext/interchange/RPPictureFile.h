// A picture read from a file by its first bytes (BMP, JPEG, PNG, icon or
// metafile), for pictures that documents name by location.
#pragma once

#include "platform/gui/Graphic.h"

#include <memory>
#include <string>

namespace richtext {

// The picture of the file at Path; nil when the file cannot be read, is
// empty or larger than kMaxLinkedPictureBytes, or holds no picture.
std::unique_ptr<gui::TGraphic> RPLoadPictureFile(const std::string& Path);

} // namespace richtext
