// Reading a QMimeData behind TDataSource.
#include "platform/gui/DataTransfer.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/QtDataSource.h"

#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace gui {

// Mime is borrowed, not owned. QPointer turns null when the QMimeData is destroyed, so the readers
// test it first and answer as if nothing were offered.
struct TDataSource::Impl {
    QPointer<const QMimeData> Mime;
};

namespace {
QString MimeName(std::string_view Mime) {
    return QString::fromUtf8(Mime.data(), qsizetype(Mime.size()));
}

// A CR before an LF is dropped, since the LF is copied on the next turn; any other CR, the last
// character included, becomes an LF itself. So "a\r\nb\rc" gives "a\nb\nc". The result is never
// longer than Text, so the reserve is enough.
template <class Char> std::basic_string<Char> WithLineFeeds(std::basic_string_view<Char> Text) {
    std::basic_string<Char> out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != Char('\r')) {
            out += Text[i];
        } else if (i + 1 == Text.size() || Text[i + 1] != Char('\n')) {
            out += Char('\n');
        }
    }
    return out;
}
} // namespace

std::u16string DesktopPlainText(std::u16string_view Text) {
    return WithLineFeeds(Text);
}

std::string DesktopPlainText(std::string_view Utf8) {
    return WithLineFeeds(Utf8);
}

TDataSource::TDataSource(std::unique_ptr<Impl> Data) : impl_(std::move(Data)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it. A moved-from source has
// no Impl, and the readers use impl_ unchecked, so it may only be destroyed.
TDataSource::TDataSource(TDataSource&&) noexcept = default;
TDataSource::~TDataSource() = default;

std::vector<std::string> TDataSource::Formats() const {
    std::vector<std::string> formats;
    if (impl_->Mime)
        for (const QString& f : impl_->Mime->formats())
            formats.push_back(f.toStdString());
    return formats;
}

bool TDataSource::HasFormat(std::string_view Mime) const {
    return impl_->Mime && impl_->Mime->hasFormat(MimeName(Mime));
}

std::string TDataSource::Bytes(std::string_view Mime) const {
    // This also covers data that is gone, so Mime is not null below.
    if (!HasFormat(Mime)) return {};
    const QByteArray bytes = impl_->Mime->data(MimeName(Mime));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool TDataSource::HasText() const {
    return impl_->Mime && impl_->Mime->hasText();
}

std::u16string TDataSource::Text() const {
    return HasText() ? impl_->Mime->text().toStdU16String() : std::u16string();
}

bool TDataSource::HasImage() const {
    return impl_->Mime && impl_->Mime->hasImage();
}

std::unique_ptr<TBitmap> TDataSource::Image() const {
    if (!HasImage()) return nullptr;
    const QImage image = qvariant_cast<QImage>(impl_->Mime->imageData());
    // The image is null when the variant holds nothing convertible to QImage. A side of exactly
    // kMaxGraphicSide still passes.
    if (image.isNull() || image.width() > kMaxGraphicSide || image.height() > kMaxGraphicSide)
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

namespace {
std::vector<std::string> Urls(const QMimeData* Mime, bool Local) {
    std::vector<std::string> out;
    if (!Mime || !Mime->hasUrls()) return out;
    for (const QUrl& url : Mime->urls())
        if (url.isLocalFile() == Local && url.isValid())
            out.push_back(Local ? url.toLocalFile().toStdString() : url.toString().toStdString());
    return out;
}
} // namespace

std::vector<std::string> TDataSource::FileNames() const {
    return Urls(impl_->Mime, true);
}

std::vector<std::string> TDataSource::Addresses() const {
    return Urls(impl_->Mime, false);
}

// Mime may be null, which gives an empty source; the caller keeps ownership.
TDataSource DataSourceOf(const QMimeData* Mime) {
    auto impl = std::make_unique<TDataSource::Impl>();
    impl->Mime = Mime;
    return TDataSource(std::move(impl));
}

namespace {
// What a drag offers, each format made when a target asks for it; a
// renderer that fails gives no bytes.
class LazyMimeData : public QMimeData {
public:
    // The format list is taken once, here, through data_ because the parameter has been moved
    // from. Data must not be null.
    explicit LazyMimeData(std::shared_ptr<TDragData> data) : data_(std::move(data)) {
        for (const std::string& f : data_->Formats())
            formats_ << QString::fromStdString(f);
    }
    QStringList formats() const override { return formats_; }
    bool hasFormat(const QString& mime) const override { return formats_.contains(mime); }

protected:
    // QMimeData's readers come here for the bytes. Nothing is cached, so each request renders
    // again. A std::exception is stopped here rather than passing through Qt's code, and leaves
    // bytes empty.
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        if (!formats_.contains(mime)) return {};
        std::string bytes;
        try {
            bytes = data_->Render(mime.toStdString());
        } catch (const std::exception& e) {
            qWarning("Rendering %s failed: %s", qPrintable(mime), e.what());
        }
        if (mime == MimeName(MimePlainText)) bytes = DesktopPlainText(std::string_view(bytes));
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }

private:
    std::shared_ptr<TDragData> data_;
    QStringList formats_;
};
} // namespace

// The caller owns the result until it hands it to Qt; the object shares Data and so keeps it
// alive.
QMimeData* NewMimeDataOf(std::shared_ptr<TDragData> Data) {
    return new LazyMimeData(std::move(Data));
}

} // namespace gui
