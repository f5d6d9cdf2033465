// Cursor shapes: the standard numbers mapped to Qt's shapes, and the
// registered custom cursors.
#include "platform/gui/Cursors.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/Exception.h"

#include <QBitmap>
#include <QCursor>
#include <QPixmap>
#include <map>

namespace gui {

namespace {

std::map<TCursor, QCursor>& Custom() {
    static std::map<TCursor, QCursor> cursors;
    return cursors;
}

bool StandardShape(TCursor id, Qt::CursorShape& shape) {
    switch (id) {
    case crDefault:
    case crArrow:
        shape = Qt::ArrowCursor;
        return true;
    case crNone:
        shape = Qt::BlankCursor;
        return true;
    case crCross:
        shape = Qt::CrossCursor;
        return true;
    case crIBeam:
        shape = Qt::IBeamCursor;
        return true;
    case crSizeNESW:
        shape = Qt::SizeBDiagCursor;
        return true;
    case crSizeNS:
        shape = Qt::SizeVerCursor;
        return true;
    case crSizeNWSE:
        shape = Qt::SizeFDiagCursor;
        return true;
    case crSizeWE:
        shape = Qt::SizeHorCursor;
        return true;
    case crUpArrow:
        shape = Qt::UpArrowCursor;
        return true;
    case crHourGlass:
        shape = Qt::WaitCursor;
        return true;
    case crDrag:
        shape = Qt::DragCopyCursor;
        return true;
    case crNoDrop:
    case crNo:
        shape = Qt::ForbiddenCursor;
        return true;
    case crHSplit:
        shape = Qt::SplitHCursor;
        return true;
    case crVSplit:
        shape = Qt::SplitVCursor;
        return true;
    case crMultiDrag:
        shape = Qt::DragMoveCursor;
        return true;
    case crAppStart:
        shape = Qt::BusyCursor;
        return true;
    case crHelp:
        shape = Qt::WhatsThisCursor;
        return true;
    case crHandPoint:
        shape = Qt::PointingHandCursor;
        return true;
    case crSizeAll:
        shape = Qt::SizeAllCursor;
        return true;
    default:
        return false;
    }
}

} // namespace

// The Qt cursor of a number; the arrow for an unknown one.
QCursor CursorShape(TCursor Id) {
    Qt::CursorShape shape;
    if (StandardShape(Id, shape)) return QCursor(shape);
    auto it = Custom().find(Id);
    return it != Custom().end() ? it->second : QCursor(Qt::ArrowCursor);
}

void RegisterCursor(TCursor Id, const TBitmap& Picture, TPoint HotSpot) {
    if (Id <= 0) throw rtl::Exception("Custom cursors need a positive number");
    QPixmap pixmap = QPixmap::fromImage(Picture.ToImage());
    const QColor transparent = ToQColor(Picture.GetTransparentColor());
    pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    Custom()[Id] = QCursor(pixmap, HotSpot.X, HotSpot.Y);
}

bool IsCursorKnown(TCursor Id) {
    Qt::CursorShape shape;
    return StandardShape(Id, shape) || Custom().count(Id) != 0;
}

} // namespace gui
