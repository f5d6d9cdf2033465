// Cursor shapes: the standard numbers mapped to Qt's shapes, and the
// registered custom cursors.
#include "platform/gui/Cursors.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/Exception.h"

#include <QCursor>
#include <QPixmap>
#include <map>

namespace gui {

namespace {

// A custom cursor: its picture with the transparent pixels cleared, or the
// standard shape it stands for; the Qt cursor is made when it is used (the
// style sheet registers its cursors before any window exists).
struct TCustomCursor {
    // A null picture marks an entry that stands for a standard shape; CursorShape tests this to
    // choose between the picture and Standard.
    QImage Picture;
    TPoint HotSpot;
    TCursor Standard = crDefault;
};

// Made on the first call, so a registration that runs during static initialization finds the map
// ready.
std::map<TCursor, TCustomCursor>& Custom() {
    static std::map<TCursor, TCustomCursor> cursors;
    return cursors;
}

// Zero and negative numbers belong to the standard shapes, and CursorShape looks those up first,
// so a custom entry there could be hidden by a standard one.
void CheckCustomId(TCursor Id) {
    if (Id <= 0) throw rtl::Exception("Custom cursors need a positive number");
}

// Leaves shape unset when it returns false, so callers must test the result before they read it.
// Numbers without a case, such as -5 and -17, are unknown.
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
    // The standard shapes come first, then the registered ones.
    Qt::CursorShape shape;
    if (StandardShape(Id, shape)) return QCursor(shape);
    auto it = Custom().find(Id);
    if (it == Custom().end()) return QCursor(Qt::ArrowCursor);
    // Goes one level deep: RegisterCursor accepts a Standard only if StandardShape knows it. With
    // 5 registered for crHSplit, CursorShape(5) calls CursorShape(-14), which gives SplitHCursor.
    if (it->second.Picture.isNull()) return CursorShape(it->second.Standard);
    return QCursor(QPixmap::fromImage(it->second.Picture), it->second.HotSpot.X,
                   it->second.HotSpot.Y);
}

// Clears each pixel that has the bitmap's transparent colour and keeps the result as an image,
// which needs no window system yet.
void RegisterCursor(TCursor Id, const TBitmap& Picture, TPoint HotSpot) {
    CheckCustomId(Id);
    // The format needs an alpha channel, or the pixels set to 0 below would turn black instead of
    // transparent.
    QImage picture = Picture.ToImage().convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte, so the comparison is by colour alone: 0xFFFFFFFF and
    // 0x00FFFFFF both count as 0xFFFFFF.
    const QRgb transparent = ToQColor(Picture.GetTransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == transparent) picture.setPixel(x, y, 0);
    // A second registration of the same number replaces the first; a QCursor already handed out
    // keeps its own shape.
    Custom()[Id] = {picture, HotSpot, crDefault};
}

void RegisterCursor(TCursor Id, TCursor Standard) {
    CheckCustomId(Id);
    Qt::CursorShape shape;
    // Refuses a custom number as Standard, even a registered one, which keeps chains and loops out
    // of CursorShape.
    if (!StandardShape(Standard, shape)) throw rtl::Exception("Not a standard cursor");
    Custom()[Id] = {QImage(), {}, Standard};
}

bool IsCursorKnown(TCursor Id) {
    Qt::CursorShape shape;
    return StandardShape(Id, shape) || Custom().count(Id) != 0;
}

} // namespace gui
