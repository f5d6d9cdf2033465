// Decoding and encoding of picture files through Qt's image readers and
// writers, with the size limit of pictures checked before decoding.
#pragma once

#include <QImage>
#include <string>

namespace gui {

// Raises EInvalidGraphic when the data is not a picture of the format.
QImage DecodeWithQt(const std::string& bytes, const char* format);
std::string EncodeWithQt(const QImage& image, const char* format);

} // namespace gui
