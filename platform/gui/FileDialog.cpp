/*
 * Turns a dialog's fields into a Qt file dialog and writes the user's answer back into them.
 * Execute first offers the run to the installed handler and builds the Qt dialog only when there
 * is none. The stored file name and filter index then preset the next run. GraphicFilter works
 * apart from this and derives a filter text from a picture's class.
 */
#include "platform/gui/FileDialog.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"
#include "platform/rtl/CodePage.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStringList>
#include <utility>

namespace gui {

RTL_DEFINE_CLASS(TOpenDialog, rtl::TComponent);
RTL_DEFINE_CLASS(TSaveDialog, TOpenDialog);
RTL_DEFINE_CLASS(TOpenPictureDialog, TOpenDialog);
RTL_DEFINE_CLASS(TSavePictureDialog, TSaveDialog);

namespace {

TFileDialogHandler& Handler() {
    static TFileDialogHandler handler;
    return handler;
}

QString FromAnsi(const std::string& Text) {
    return QString::fromStdString(rtl::AnsiToUtf8(Text));
}

// "Text|*.txt;*.asc|All|*.*" as the name filters Qt shows.
QStringList NameFilters(const std::string& Filter) {
    // The parts pair up as description and masks, so the sample gives "Text (*.txt *.asc)" and
    // "All (*.*)". A last description without masks is dropped, and an empty Filter yields no
    // filters.
    const QStringList parts = FromAnsi(Filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(u';', u' ');
        filters << parts[i] + " (" + masks + ")";
    }
    return filters;
}

QStringList PictureFilters() {
    QStringList masks;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        masks << "*." + QString::fromLatin1(format);
    return {"Pictures (" + masks.join(u' ') + ")", "All files (*)"};
}

} // namespace

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler_) {
    return std::exchange(Handler(), std::move(Handler_));
}

bool TOpenDialog::Execute() {
    // The handler must set FileName and FilterIndex itself, as nothing below runs.
    if (Handler()) return Handler()(*this);
    QFileDialog dialog(nullptr, FromAnsi(Title));
    const bool save = Kind() == fdkSave;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so a missing option has to switch the
    // question off.
    if (!Options.Contains(ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters =
        Kind() == fdkOpenPicture && Filter.empty() ? PictureFilters() : NameFilters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]; a value out of range leaves Qt's own
    // choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
    if (!InitialDir.empty()) dialog.setDirectory(QString::fromStdString(InitialDir));
    if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
    // Leaving here keeps FileName and FilterIndex as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().first().toStdString();
    FilterIndex = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    // indexOf answers -1 for a filter that is not in the list, which becomes 0 above and 1 here.
    if (FilterIndex < 1) FilterIndex = 1;
    return true;
}

// A null Graphic fails each cast and gets the last filter, as does a class not tested here.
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
