// The clipboard on one QMimeData per write; its formats read once per
// change of it.
#include "platform/gui/Clipboard.h"

#include "platform/gui/DataTransfer.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/QtDataSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace gui {

namespace {
// The clipboard's formats as last read, read again after the clipboard
// changed: every idle moment asks whether Paste can run, and asking the
// X server each time floods it.
struct TFormatCache {
    QPointer<QClipboard> Watched;
    std::vector<std::string> Formats;
    bool Valid = false;
};
TFormatCache formatCache;
uint64_t clipboardReads = 0;

// The clipboard, to be asked what it holds; null without a GUI.
QClipboard* AskClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    ++clipboardReads;
    return QGuiApplication::clipboard();
}

const std::vector<std::string>& CachedFormats() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        formatCache = {};
        return formatCache.Formats;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (formatCache.Watched != clipboard) {
        // Another program's write arrives as a change too.
        formatCache.Watched = clipboard;
        formatCache.Valid = false;
        QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode Mode) {
            if (Mode == QClipboard::Clipboard) formatCache.Valid = false;
        });
    }
    if (!formatCache.Valid) {
        formatCache.Formats.clear();
        if (const QMimeData* mime = AskClipboard()->mimeData())
            for (const QString& f : mime->formats())
                formatCache.Formats.push_back(f.toStdString());
        formatCache.Valid = true;
    }
    return formatCache.Formats;
}
} // namespace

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
    // Qt tells of this program's own writes too; not waiting for it costs
    // nothing.
    formatCache.Valid = false;
    data_ = std::make_unique<Data>();
    return true;
}

std::vector<std::string> ClipboardFormats() {
    return CachedFormats();
}

bool ClipboardHasFormat(std::string_view MimeType) {
    const std::vector<std::string>& formats = CachedFormats();
    return std::find(formats.begin(), formats.end(), MimeType) != formats.end();
}

bool ClipboardHasText() {
    // As the platform reads text: plain text, or the text of a URI list.
    return ClipboardHasFormat(MimePlainText) || ClipboardHasFormat(MimeUriList);
}

bool ClipboardHasImage() {
    for (const std::string& format : CachedFormats())
        if (format.starts_with("image/") || format == "application/x-qt-image") return true;
    return false;
}

uint64_t ClipboardReads() {
    return clipboardReads;
}

TDataSource ClipboardData() {
    QClipboard* clipboard = AskClipboard();
    return DataSourceOf(clipboard ? clipboard->mimeData() : nullptr);
}

std::string ClipboardBytes(std::string_view MimeType) {
    QClipboard* clipboard = AskClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime) return {};
    const QByteArray bytes =
        mime->data(QString::fromUtf8(MimeType.data(), qsizetype(MimeType.size())));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::u16string ClipboardText() {
    QClipboard* clipboard = AskClipboard();
    return clipboard ? clipboard->text().toStdU16String() : std::u16string();
}

} // namespace gui
