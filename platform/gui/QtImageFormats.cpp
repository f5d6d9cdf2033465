/*
 * Runs Qt's image readers and writers over in-memory buffers and turns their failures into
 * EInvalidGraphic.
 */
#include "QtImageFormats.h"

#include "platform/gui/Graphic.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

namespace gui {

QImage DecodeWithQt(const std::string& bytes, const char* format) {
    // Wraps the caller's bytes without copying them, so the string must stay unchanged until the
    // read is done.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size is invalid when the format cannot tell it before decoding, so the decoded image is
    // checked again below.
    QSize size = reader.size();
    if (size.isValid()) CheckGraphicSize(size.width(), size.height());
    QImage image = reader.read();
    if (image.isNull()) throw EInvalidGraphic(std::string(format) + " picture is not valid");
    CheckGraphicSize(image.width(), image.height());
    return image;
}

std::string EncodeWithQt(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw EInvalidGraphic(std::string("Cannot write a ") + format + " picture");
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

} // namespace gui
