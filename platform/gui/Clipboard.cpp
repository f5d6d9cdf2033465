// The clipboard on one QMimeData per write.
#include "platform/gui/Clipboard.h"

#include "platform/gui/DataTransfer.h"
#include "platform/gui/Graphic.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace gui {

struct TClipboardWriter::Data {
    std::unique_ptr<QMimeData> Mime = std::make_unique<QMimeData>();
    bool Added = false;
};

TClipboardWriter::TClipboardWriter() : data_(std::make_unique<Data>()) {}
TClipboardWriter::~TClipboardWriter() = default;

void TClipboardWriter::AddBytes(std::string_view MimeType, std::string Bytes) {
    data_->Mime->setData(QString::fromUtf8(MimeType.data(), qsizetype(MimeType.size())),
                         QByteArray(Bytes.data(), qsizetype(Bytes.size())));
    data_->Added = true;
}

void TClipboardWriter::AddText(const std::u16string& Text) {
    data_->Mime->setText(QString::fromStdU16String(DesktopPlainText(Text)));
    data_->Added = true;
}

void TClipboardWriter::AddImage(const TGraphic& Picture) {
    const QImage image = Picture.ToImage();
    if (image.isNull()) return;
    data_->Mime->setImageData(image);
    data_->Added = true;
}

bool TClipboardWriter::Empty() const {
    return !data_->Added;
}

bool TClipboardWriter::Commit() {
    if (!data_->Added) return false;
    QGuiApplication::clipboard()->setMimeData(data_->Mime.release());
    data_ = std::make_unique<Data>();
    return true;
}

std::vector<std::string> ClipboardFormats() {
    std::vector<std::string> formats;
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
        for (const QString& f : mime->formats())
            formats.push_back(f.toStdString());
    return formats;
}

bool ClipboardHasFormat(std::string_view MimeType) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QString::fromUtf8(MimeType.data(), qsizetype(MimeType.size())));
}

std::string ClipboardBytes(std::string_view MimeType) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return {};
    const QByteArray bytes =
        mime->data(QString::fromUtf8(MimeType.data(), qsizetype(MimeType.size())));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::u16string ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdU16String();
}

} // namespace gui
