#include "platform/gui/PictureDialogs.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"

#include <QFileDialog>
#include <QStringList>
#include <utility>

namespace gui {

namespace {

TPictureFileDialogHandler& Handler() {
    static TPictureFileDialogHandler handler;
    return handler;
}

// "Text|*.a;*.b|..." as the desktop's "Text (*.a *.b);;...".
QString DesktopFilter(const std::string& Filter) {
    const QStringList parts = QString::fromUtf8(Filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(';', ' ');
        QString text = parts[i];
        // The description names its masks in brackets already, or gets them.
        const qsizetype bracket = text.indexOf('(');
        if (bracket >= 0) text = text.left(bracket).trimmed();
        entries << text + " (" + masks + ")";
    }
    return entries.join(";;");
}

} // namespace

TPictureFileDialogHandler SetPictureFileDialogHandler(TPictureFileDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TPictureFileDialog::Execute() {
    if (Handler()) return Handler()(saving_, Filter, FileName);
    QFileDialog dialog(nullptr, QString(), QString::fromUtf8(FileName), DesktopFilter(Filter));
    dialog.setAcceptMode(saving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromUtf8(DefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().front().toUtf8().toStdString();
    return true;
}

std::string GraphicFilter(const TGraphic* Graphic) {
    if (dynamic_cast<const TBitmap*>(Graphic)) return "Bitmaps (*.bmp)|*.bmp";
    if (dynamic_cast<const TPngImage*>(Graphic)) return "PNG Images (*.png)|*.png";
    if (dynamic_cast<const TJPEGImage*>(Graphic)) return "JPEG Images (*.jpg;*.jpeg)|*.jpg;*.jpeg";
    if (dynamic_cast<const TIcon*>(Graphic)) return "Icons (*.ico)|*.ico";
    if (const auto* metafile = dynamic_cast<const TMetafile*>(Graphic))
        return metafile->Enhanced() ? "Enhanced Metafiles (*.emf)|*.emf"
                                    : "Metafiles (*.wmf)|*.wmf";
    return "All pictures (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf;*.wmf)|"
           "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf;*.wmf";
}

} // namespace gui
